// Image files in memory: any common format (PNG, JPEG, BMP, GIF, TGA) read into pixels, and pixels
// written as PNG.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

struct ImageCodec {
  // The PNG of the image held in `bytes`; nullopt when they are not an image this reads.
  static std::optional<std::string> ToPng(std::string_view bytes);
};

}  // namespace eng

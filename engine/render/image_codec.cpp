/*
 * Re-encodes an in-memory image as PNG by decoding it to pixels with stb_image and writing those
 * out with stb_image_write.
 */
#include "engine/render/image_codec.h"


#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb_image.h>
#pragma GCC diagnostic pop
#include <stb_image_write.h>

namespace eng {

std::optional<std::string> ImageCodec::ToPng(std::string_view bytes) {
  // The cap of 1 GiB keeps the size within the int that stb takes.
  if (bytes.empty() || bytes.size() > static_cast<size_t>(1) << 30) return std::nullopt;
  int w = 0, h = 0, channels = 0;
  // Asking for 4 channels gives RGBA whatever the file holds, which the writer's w * 4 row stride
  // depends on.
  stbi_uc* px = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()),
                                      &w, &h, &channels, 4);
  if (!px) return std::nullopt;
  std::string out;
  auto append = [](void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
  };
  const int ok = stbi_write_png_to_func(append, &out, w, h, 4, px, w * 4);
  // Freed before the result is checked, so both exits release the pixels.
  stbi_image_free(px);
  if (!ok || out.empty()) return std::nullopt;
  return out;
}

}  // namespace eng

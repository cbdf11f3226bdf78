// Internal to engine/render: an exact software rasteriser for the offscreen target (and windows
// without a GPU renderer). Texels are sampled at pixel centres, edges follow the top-left rule in
// fixed point, so shared quad diagonals are neither doubled nor missed; pixel art comes out texel
// for texel.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/draw.h"

namespace eng::detail {

// A texture's pixels as RGBA8, rows bottom-up like Texture's.
struct SoftTexture {
  int w = 0, h = 0;
  bool bilinear = false;
  std::vector<uint32_t> px;  // R | G << 8 | B << 16 | A << 24
};

// Draws `list` into a w x h RGBA8 frame whose rows run top-down with `pitch` bytes per row.
// `lookup` gives the texture copy for a command (nullptr: skip the command).
class SoftRaster {
 public:
  template <class Lookup>
  static void Draw(const DrawList& list, uint8_t* frame, int w, int h, int pitch, Lookup&& lookup) {
    for (const DrawCommand& c : list.commands()) {
      const SoftTexture* tex = nullptr;
      if (c.texture) {
        tex = lookup(c.texture);
        if (!tex) continue;
      }
      DrawCommandTris(list, c, tex, frame, w, h, pitch);
    }
  }
  static void Clear(uint8_t* frame, int w, int h, int pitch, uint32_t rgba);

 private:
  static void DrawCommandTris(const DrawList& list, const DrawCommand& c, const SoftTexture* tex, uint8_t* frame,
                              int w, int h, int pitch);
};

}  // namespace eng::detail

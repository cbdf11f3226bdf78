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
  // This texture's pixels and filter, converted.
  void CopyFrom(const Texture& t);
};

// Draws `list` into a w x h RGBA8 frame whose rows run top-down with `pitch` bytes per row.
// `lookup` gives the texture copy for a command (nullptr: skip the command).
class SoftRaster {
 public:
  template <class Lookup>
  static void Draw(const DrawList& list, uint8_t* frame, int w, int h, int pitch, Lookup&& lookup) {
    DrawRange(list, 0, list.commands().size(), frame, w, h, pitch, lookup);
  }
  // Commands [begin, end) only.
  template <class Lookup>
  static void DrawRange(const DrawList& list, size_t begin, size_t end, uint8_t* frame, int w, int h, int pitch,
                        Lookup&& lookup) {
    for (size_t i = begin; i < end; ++i) {
      const DrawCommand& c = list.commands()[i];
      const SoftTexture* tex = nullptr;
      if (c.texture) {
        tex = lookup(c.texture);
        if (!tex) continue;
      }
      DrawCommandTris(list, c, tex, frame, w, h, pitch);
    }
  }
  // A whole frame: cleared to `clear` unless the list's first command fills it opaquely already
  // (the camera's background), then drawn.
  template <class Lookup>
  static void Render(const DrawList& list, uint8_t* frame, int w, int h, int pitch, uint32_t clear, Lookup&& lookup) {
    if (!CoversFrame(list, w, h)) Clear(frame, w, h, pitch, clear);
    Draw(list, frame, w, h, pitch, lookup);
  }
  static void Clear(uint8_t* frame, int w, int h, int pitch, uint32_t rgba);
  // True when the first command is one opaque untextured rectangle over every pixel.
  static bool CoversFrame(const DrawList& list, int w, int h);

 private:
  static void DrawCommandTris(const DrawList& list, const DrawCommand& c, const SoftTexture* tex, uint8_t* frame,
                              int w, int h, int pitch);
};

// Frames drawn one after another onto the same surface: the leading commands that are the same as
// the last frame's (same triangles, same texture pictures; the backdrop, whatever stood still) are
// drawn once and copied from a kept picture, so a steady scene pays for what moved only. The result
// is the same as drawing the whole list.
class SoftFrameCache {
 public:
  template <class Lookup>
  void Render(const DrawList& list, uint8_t* frame, int w, int h, int pitch, uint32_t clear, Lookup&& lookup) {
    const bool sameTarget = w == w_ && h == h_ && pitch == pitch_ && clear == clear_;
    const size_t same = sameTarget ? SamePrefix(list) : 0;
    const size_t total = list.commands().size();
    size_t from = 0;
    if (kept_ > 0 && same >= kept_) {
      CopyKept(frame);
      from = kept_;
    } else {
      kept_ = 0;
      if (!SoftRaster::CoversFrame(list, w, h)) SoftRaster::Clear(frame, w, h, pitch, clear);
    }
    if (same > from) {
      SoftRaster::DrawRange(list, from, same, frame, w, h, pitch, lookup);
      Keep(frame, static_cast<size_t>(h) * pitch, same);
      from = same;
    }
    SoftRaster::DrawRange(list, from, total, frame, w, h, pitch, lookup);
    Remember(list);
    w_ = w, h_ = h, pitch_ = pitch, clear_ = clear;
  }
  // Forgets the kept picture (the surface was drawn on by something else).
  void Reset() { kept_ = 0, w_ = 0; }
  size_t keptCommands() const { return kept_; }

 private:
  size_t SamePrefix(const DrawList& list) const;
  void Remember(const DrawList& list);
  void Keep(const uint8_t* frame, size_t bytes, size_t commands);
  void CopyKept(uint8_t* frame) const;

  // The last frame's list, with the revision of each command's texture then.
  std::vector<DrawCommand> commands_;
  std::vector<uint64_t> revisions_;
  std::vector<Vertex2D> vertices_;
  std::vector<int> indices_;
  std::vector<uint8_t> picture_;  // the frame after the first kept_ commands
  size_t kept_ = 0;
  int w_ = 0, h_ = 0, pitch_ = 0;
  uint32_t clear_ = 0;
};

}  // namespace eng::detail

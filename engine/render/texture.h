// Textures keep their pixels on the CPU as float RGBA, so painting code reads back exactly the
// colours it wrote; the GPU copy (or the software renderer's) is refreshed at most once per frame
// after Apply(). Owned by whoever made them (shared_ptr); sprites share them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/math.h"

namespace eng {

enum class FilterMode { Point, Bilinear };

class Texture {
 public:
  // A w x h texture filled with clear pixels. Sizes are clamped to 1..8192 (logged).
  static std::shared_ptr<Texture> Create(int w, int h, FilterMode filter = FilterMode::Point);
  ~Texture();

  int width() const { return width_; }
  int height() const { return height_; }
  FilterMode filterMode() const { return filter_; }
  void set_filterMode(FilterMode f) { filter_ = f; MarkDirty(); }
  std::string name;

  // Pixel (x, y) with y up from the bottom row. Out-of-range reads give clear, writes are ignored.
  Color GetPixel(int x, int y) const;
  void SetPixel(int x, int y, Color c);
  // Block reads and writes, row by row from the bottom-left of the block.
  std::vector<Color> GetPixels(RectInt r) const;
  std::vector<Color> GetPixels() const { return pixels_; }
  void SetPixels(RectInt r, const std::vector<Color>& colors);
  void SetPixels(const std::vector<Color>& colors);
  void Fill(Color c);
  const std::vector<Color>& pixels() const { return pixels_; }
  // Makes an independent copy with the same pixels.
  std::shared_ptr<Texture> Copy() const;

  // Marks the texture for upload before the next draw (pixel writes mark it too, so a forgotten
  // Apply never leaves a stale picture).
  void Apply() { MarkDirty(); }
  bool dirty() const { return dirty_; }
  // Upload bookkeeping for the back-end: a new value each time the pixels change, never shared
  // with another texture (one made later at the same address cannot pass for this one).
  uint64_t revision() const { return revision_; }
  // Back-end handle (owned by the renderer back-end).
  void* backendHandle = nullptr;
  uint64_t uploadedRevision = 0;
  void ClearDirty() { dirty_ = false; }

 private:
  Texture(int w, int h, FilterMode f);
  static uint64_t NextRevision();
  void MarkDirty() {
    dirty_ = true;
    revision_ = NextRevision();
  }
  int width_, height_;
  FilterMode filter_;
  std::vector<Color> pixels_;
  bool dirty_ = true;
  uint64_t revision_ = NextRevision();
};

}  // namespace eng

// A sprite: a rectangle of a texture with a pivot and a pixels-per-unit scale. Sprites share their
// texture (shared_ptr) and are shared by the renderers that show them; painting the texture changes
// every sprite cut from it.
#pragma once

#include <memory>
#include <string>

#include "engine/math/math.h"
#include "engine/render/texture.h"

namespace eng {

class Sprite {
 public:
  // The art's scale: 16 texture pixels to a world unit.
  static constexpr float kDefaultPixelsPerUnit = 16.0f;

  // rect is in texture pixels (y up from the bottom row), pivot normalised within the rect.
  // A null texture gives nullptr; a rect reaching outside the texture is cut to it and a bad
  // pixels-per-unit falls back to 16 (both logged).
  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot = {0.5f, 0.5f},
                                        float pixelsPerUnit = kDefaultPixelsPerUnit);
  // The whole texture, centred.
  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture,
                                        float pixelsPerUnit = kDefaultPixelsPerUnit);

  const std::shared_ptr<Texture>& texture() const { return texture_; }
  Rect rect() const { return rect_; }
  Rect textureRect() const { return rect_; }
  // Normalised pivot, and the same in pixels from the rect's bottom-left corner.
  Vector2 pivot() const { return pivot_; }
  Vector2 pivotPixels() const { return {pivot_.x * rect_.width, pivot_.y * rect_.height}; }
  float pixelsPerUnit() const { return ppu_; }
  // Local bounds around the pivot: extents = rect / pixels per unit / 2.
  Bounds bounds() const;
  // Rect in 0..1 texture coordinates.
  Rect uvRect() const;
  // Texture coordinates of a local point (units from the pivot), for polygons cut from the sprite.
  Vector2 LocalToUV(Vector2 local) const;
  std::string name;

 private:
  Sprite() = default;
  std::shared_ptr<Texture> texture_;
  Rect rect_;
  Vector2 pivot_{0.5f, 0.5f};
  float ppu_ = kDefaultPixelsPerUnit;
};

}  // namespace eng

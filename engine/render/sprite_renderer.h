// Draws one sprite as a quad through the object's full world matrix: 3D turns are projected on the
// screen plane (a half turn about x or y mirrors it), and nothing is culled by facing. Holds its
// sprite by shared_ptr, so a sprite lives while anything shows it.
#pragma once

#include <memory>

#include "engine/render/renderer2d.h"
#include "engine/render/sprite.h"

namespace eng {

class SpriteRenderer : public Renderer2D {
 public:
  SpriteRenderer() = default;
  explicit SpriteRenderer(std::shared_ptr<Sprite> s) : sprite(std::move(s)) {}
  std::string TypeName() const override { return "SpriteRenderer"; }

  std::shared_ptr<Sprite> sprite;
  // Tint multiplied into the texture, alpha included.
  Color color = Color::white();
  // Mirror about the object's origin.
  bool flipX = false;
  bool flipY = false;

  // World box of the quad (the object's origin, size zero, without a sprite).
  Bounds bounds() const override;
  // Local corners, bottom-left first, counter-clockwise (flips applied).
  void LocalCorners(Vector3 out[4]) const;
  void Draw(DrawContext& ctx) override;
};

}  // namespace eng

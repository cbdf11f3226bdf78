// Building a physical piece of a sprite: an object with a textured polygon renderer (its pixels
// mapped from the source sprite), a polygon collider and a dynamic body. The shatterer and the
// slicer both make their fragments through here, so the pieces look and behave alike.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/render/fx_geometry.h"
#include "engine/render/sprite.h"

namespace eng {
class Renderer2D;
class Collider2D;
}  // namespace eng

namespace eng::fx {

// What a piece copies from the object it was cut from.
struct PieceLook {
  std::shared_ptr<Sprite> sprite;  // the source's sprite, mapping source-local units to texels
  Color color = Color::white();
  int sortingLayerID = 0;
  int sortingOrder = 0;
  int layer = 0;
  std::string tag = "Untagged";
  bool hasMaterial = false;
  float density = 1, friction = 0.4f, bounciness = 0;
};

// The look of a sprite or polygon renderer on `source` and the material of its first solid
// collider; false when it has neither renderer.
bool ReadLook(const Object* source, PieceLook* out);

// A sprite showing the same texels as `s`, with its origin moved to `origin` (units in s's local
// frame), so polygons given relative to that origin keep their pixels.
std::shared_ptr<Sprite> ShiftedSprite(const std::shared_ptr<Sprite>& s, Vector2 origin);

// Makes the piece under `parent` (nullptr: scene root) with identity local pose. `parts` are the
// convex outlines relative to the piece origin, which sits at `origin` in the source's frame.
// The renderer shows their union; the collider has one path per part.
Object* MakePiece(const std::string& name, Object* parent, const std::vector<Poly>& parts, Vector2 origin,
                  const PieceLook& look);

}  // namespace eng::fx

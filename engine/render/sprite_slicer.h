// Straight cuts through sprite objects. Sliceable marks an object that can be cut and holds its
// outline (convex parts in local units); SpriteSlicer::SliceLine cuts every active sliceable the
// segment fully crosses into one piece per side, each a textured polygon with a collider and a
// dynamic body that keeps the source's motion, and deactivates the original. Pieces are sliceable
// again. The pieces belong to the scene; whoever listens to OnSliced decides when they go.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/math/math.h"

namespace eng {

class Sliceable final : public Component {
 public:
  Sliceable() { SetTickFlags(kTickNone); }
  std::string TypeName() const override { return "Sliceable"; }

  // Convex parts in local units. Empty until first needed, then the sprite renderer's rect.
  const std::vector<std::vector<Vector2>>& outline();
  // Any simple polygon (either winding), split into convex parts here; false (logged, outline
  // unchanged) when it has no area.
  bool SetOutline(const std::vector<Vector2>& polygon);
  void SetOutlineParts(std::vector<std::vector<Vector2>> parts) { parts_ = std::move(parts); }
  // Area of the outline in local units.
  float area();

 private:
  std::vector<std::vector<Vector2>> parts_;
};

// One cut object: the source (now inactive) and its pieces (one or two; none when the cut strip
// swallowed it whole).
struct SliceResult {
  Object* source = nullptr;
  std::vector<Object*> pieces;
  Vector2 a, b;
  float width = 0;
};

struct SpriteSlicer {
  // Cuts every active, enabled sliceable on a layer of `layerMask` (bit n = layer n) whose outline
  // the segment a-b fully crosses (both ends outside it). Each side loses width/2 along the cut.
  // A segment ending inside an outline cuts nothing there. OnSliced is raised once per cut object.
  static std::vector<SliceResult> SliceLine(Vector2 a, Vector2 b, float width, uint32_t layerMask);
  // One object, whatever its layer; false when the segment does not fully cross it.
  static bool Slice(Sliceable* target, Vector2 a, Vector2 b, float width, SliceResult* out = nullptr);
  // Raised after each cut, with the pieces active and in place.
  static Multicast<const SliceResult&>& OnSliced();
  static void ResetForTests();

  // Leftovers smaller than this (local units squared) are dropped.
  static constexpr float kMinPieceArea = 1e-4f;
};

}  // namespace eng

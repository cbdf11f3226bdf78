// Cuts a sprite object into physical fragments: Voronoi cells or Delaunay triangles of the sprite's
// outline, each a child object with a textured polygon renderer (the source's texels), a convex
// polygon collider of at most 8 vertices and a dynamic body, on the source's layer and sorting.
// Deterministic for a seed (its own generator: the game's random sequence is never touched).
// The fragments belong to the scene like any object; ShatterFragment on each remembers its rest pose.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/math.h"

namespace eng {

class SpriteRenderer;

// Told the new fragments when its object is shattered (every enabled one on the source).
class IShatterListener {
 public:
  virtual ~IShatterListener() = default;
  virtual void OnShatter(const std::vector<Object*>& fragments) = 0;
};

// Which part of the sprite is cut: the box around its opaque texels, or the whole rect.
enum class ShatterOutline { OpaqueRect, FullRect };

// Marks a fragment and keeps where it rests under its source, and its outline.
class ShatterFragment final : public Component {
 public:
  ShatterFragment() { SetTickFlags(kTickNone); }
  std::string TypeName() const override { return "ShatterFragment"; }

  Ref<Object> source;
  int index = 0;
  Vector3 restPosition;       // local, under the source
  Quaternion restRotation;
  Vector3 restScale = Vector3::one();
  std::vector<Vector2> outline;  // convex, counter-clockwise, fragment-local
};

struct SpriteShatter {
  static constexpr int kMaxVertices = 8;
  // Site and point counts and split rounds are cut so a split stays within this.
  static constexpr int kMaxFragments = 512;

  // `points` Voronoi sites in the outline; every cell is split again `subSteps` times (three sites
  // a round). Returns the fragments, active children of the source in cell order; empty (logged)
  // without a sprite renderer with a sprite.
  static std::vector<Object*> SplitVoronoi(Object* source, int points, int subSteps, uint32_t seed,
                                           ShatterOutline outline = ShatterOutline::OpaqueRect);
  // Delaunay triangles of the outline's corners and `points` random points inside it.
  static std::vector<Object*> SplitTriangles(Object* source, int points, uint32_t seed,
                                             ShatterOutline outline = ShatterOutline::OpaqueRect);

  // The cells alone (convex, counter-clockwise, at most kMaxVertices each, in the rect's frame).
  static std::vector<std::vector<Vector2>> VoronoiCells(Rect area, int points, int subSteps, uint32_t seed);
  static std::vector<std::vector<Vector2>> TriangleCells(Rect area, int points, uint32_t seed);
  // The renderer's outline in its object's local units; false without a sprite.
  static bool OutlineRect(const SpriteRenderer* renderer, ShatterOutline outline, Rect* out);

  // Puts each fragment back under its source at its rest pose, at rest (zero velocity); with
  // `park` they are also deactivated, ready for the next shatter. Fragments whose source is gone
  // are left alone.
  static void Reassemble(const std::vector<Object*>& fragments, bool park = true);
  // Detaches fragments from their source keeping their world pose, and shows them.
  static void Release(const std::vector<Object*>& fragments);
};

}  // namespace eng

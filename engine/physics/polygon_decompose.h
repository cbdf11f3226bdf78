// Splitting of simple polygons into convex pieces small enough for Box2D: ear clipping into
// triangles, then Hertel-Mehlhorn merging of neighbours while the union stays convex and within the
// vertex limit. Pure geometry, no Box2D.
#pragma once

#include <vector>

#include "engine/math/math.h"

namespace eng::polygon {

// Twice the signed area (positive = counter-clockwise).
float SignedArea2(const std::vector<Vector2>& pts);

// Drops repeated points (closer than `weld`), a closing copy of the first point and collinear
// points; the result keeps the input winding.
std::vector<Vector2> Clean(const std::vector<Vector2>& pts, float weld);

// Splits `outline` (either winding, repeated and collinear points tolerated) into convex
// counter-clockwise pieces of at most maxVertices (>= 3). Returns false with `out` empty when no
// area is left. A self-crossing outline still yields pieces covering most of it.
bool Decompose(const std::vector<Vector2>& outline, int maxVertices, std::vector<std::vector<Vector2>>& out);

// Convex hull, counter-clockwise, without collinear points; points closer than `weld` count as one.
std::vector<Vector2> ConvexHull(std::vector<Vector2> pts, float weld);
// The same into `hull`, with `scratch` for the welded points; both keep their capacity between calls
// so a caller building shapes every frame does not allocate. `pts` must not alias either buffer.
void ConvexHullInto(const Vector2* pts, size_t n, float weld, std::vector<Vector2>& scratch, std::vector<Vector2>& hull);

}  // namespace eng::polygon

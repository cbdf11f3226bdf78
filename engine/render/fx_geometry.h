// Small polygon tools shared by the sprite shatterer and the slicer: convex clipping by half-planes,
// areas and centroids, splitting big convex cells, Delaunay triangles and seeded sampling. Pure
// geometry on local 2D points; nothing here touches objects.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/random.h"
#include "engine/math/math.h"

namespace eng::fx {

using Poly = std::vector<Vector2>;

// Signed area (positive = counter-clockwise) and centroid (the mean of the points for a
// zero-area polygon).
float SignedArea(const Poly& p);
Vector2 Centroid(const Poly& p);
// Counter-clockwise copy.
Poly MakeCCW(Poly p);

// Keeps the part of the convex polygon where Dot(n, p) >= c. Repeated points are dropped; fewer
// than three points left means nothing is left.
Poly ClipHalfPlane(const Poly& poly, Vector2 n, float c);

// Point inside (or on) a convex polygon of either winding.
bool ConvexContains(const Poly& poly, Vector2 p, float eps = 0.0f);

// Splits a convex polygon into convex pieces of at most maxVertices (>= 3) by chords.
void SplitConvex(const Poly& poly, int maxVertices, std::vector<Poly>& out);

// Uniform point inside a convex polygon.
Vector2 SampleConvex(const Poly& poly, RandomStream& rng);

// Voronoi cells of `sites` inside the convex `region` (one per site, empty cells dropped).
std::vector<Poly> VoronoiCells(const Poly& region, const std::vector<Vector2>& sites);

// Delaunay triangles (counter-clockwise) of a point set; degenerate triangles are dropped.
std::vector<Poly> DelaunayTriangles(const std::vector<Vector2>& pts);

// Drops points closer than `weld` to the one before and straight-through points.
Poly Simplify(const Poly& p, float weld);

}  // namespace eng::fx

/*
 * Cuts, measures and samples 2D polygons held as plain point lists. SignedArea underlies much of
 * the rest: its sign gives the winding and its size exposes slivers. VoronoiCells is built by
 * repeated ClipHalfPlane calls, while DelaunayTriangles inserts points one at a time into a
 * growing mesh. The functions keep no state between calls, and the clipping, splitting and
 * sampling rely on convex input.
 */
#include "engine/render/fx_geometry.h"

#include <algorithm>
#include <cmath>

namespace eng::fx {

// Shoelace sum with `j` trailing `i` by one vertex, so the closing edge comes first. The unit
// square taken counter-clockwise sums to 2 and returns 1. Doubles limit the cancellation when
// coordinates are large and the area is small.
float SignedArea(const Poly& p) {
  if (p.size() < 3) return 0.0f;
  double a = 0;
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
    a += double(p[j].x) * p[i].y - double(p[i].x) * p[j].y;
  return static_cast<float>(a * 0.5);
}

Vector2 Centroid(const Poly& p) {
  if (p.empty()) return {};
  double a = 0, cx = 0, cy = 0;
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
    double cr = double(p[j].x) * p[i].y - double(p[i].x) * p[j].y;
    a += cr;
    cx += (double(p[j].x) + p[i].x) * cr;
    cy += (double(p[j].y) + p[i].y) * cr;
  }
  // `a` is twice the area, hence the divisor 3a below rather than 6 times the area. Near zero that
  // division would blow up, so the plain mean is used.
  if (std::fabs(a) < 1e-12) {
    Vector2 m;
    for (const Vector2& v : p) m += v;
    return m / static_cast<float>(p.size());
  }
  return {static_cast<float>(cx / (3.0 * a)), static_cast<float>(cy / (3.0 * a))};
}

Poly MakeCCW(Poly p) {
  if (SignedArea(p) < 0) std::reverse(p.begin(), p.end());
  return p;
}

// Walks the edges, keeping each inside vertex and adding a point where an edge crosses the line.
// The order of points is kept, so the winding is too. One cut adds at most one vertex to a convex
// polygon, hence the reserve of m + 1.
Poly ClipHalfPlane(const Poly& poly, Vector2 n, float c) {
  Poly out;
  const size_t m = poly.size();
  if (m < 3) return out;
  out.reserve(m + 1);
  auto push = [&out](Vector2 v) {
    // A vertex lying on the line can also be produced as a crossing; dropping points within 1e-6
    // of the last avoids zero-length edges.
    if (out.empty() || (out.back() - v).sqrMagnitude() > 1e-12f) out.push_back(v);
  };
  for (size_t i = 0; i < m; ++i) {
    Vector2 a = poly[i], b = poly[(i + 1) % m];
    float da = Vector2::Dot(n, a) - c, db = Vector2::Dot(n, b) - c;
    if (da >= 0) push(a);
    if ((da >= 0) != (db >= 0)) {
      // The signs differ here, so the divisor is not zero. With da = 3 and db = -1, t is 0.75,
      // three quarters of the way from a to b.
      float t = da / (da - db);
      push(a + (b - a) * t);
    }
  }
  if (out.size() > 1 && (out.front() - out.back()).sqrMagnitude() <= 1e-12f) out.pop_back();
  if (out.size() < 3) out.clear();
  return out;
}

bool ConvexContains(const Poly& poly, Vector2 p, float eps) {
  if (poly.size() < 3) return false;
  // The sign makes the inside count as positive for both windings. Dividing the cross product by
  // the edge length gives a distance, so `eps` is in the units of the points; a positive value
  // accepts points slightly outside.
  float s = SignedArea(poly) >= 0 ? 1.0f : -1.0f;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    Vector2 e = poly[i] - poly[j];
    float len = e.magnitude();
    if (len <= 0) continue;
    if (s * Vector2::Cross(e, p - poly[j]) / len < -eps) return false;
  }
  return true;
}

void SplitConvex(const Poly& poly, int maxVertices, std::vector<Poly>& out) {
  // Below 3 the recursion would not end: a triangle would split into two points and another
  // triangle.
  maxVertices = std::max(3, maxVertices);
  const int n = static_cast<int>(poly.size());
  if (n < 3) return;
  if (n <= maxVertices) {
    out.push_back(poly);
    return;
  }
  // A chord from vertex 0 to the middle one halves the vertex count each time.
  int k = n / 2;
  // Both halves keep the two chord ends, so they meet without a gap. Eight vertices with a limit
  // of 4 become 5 and 5, then 3, 4, 3 and 4.
  Poly a(poly.begin(), poly.begin() + k + 1);
  Poly b(poly.begin() + k, poly.end());
  b.push_back(poly[0]);
  SplitConvex(a, maxVertices, out);
  SplitConvex(b, maxVertices, out);
}

Vector2 SampleConvex(const Poly& poly, RandomStream& rng) {
  if (poly.empty()) return {};
  if (poly.size() < 3) return poly[0];
  // Pick a fan triangle by area, then a uniform point in it.
  float total = 0;
  for (size_t i = 1; i + 1 < poly.size(); ++i)
    total += std::fabs(Vector2::Cross(poly[i] - poly[0], poly[i + 1] - poly[0]));
  float pick = rng.value() * total;
  size_t tri = 1;
  // Stops short of the last triangle, so a remainder left by rounding still lands on a valid one.
  for (; tri + 2 < poly.size(); ++tri) {
    float a = std::fabs(Vector2::Cross(poly[tri] - poly[0], poly[tri + 1] - poly[0]));
    if (pick <= a) break;
    pick -= a;
  }
  float u = rng.value(), v = rng.value();
  // u and v span a parallelogram; the half beyond the triangle is folded back, so (0.8, 0.7)
  // becomes (0.2, 0.3) and the density stays even.
  if (u + v > 1) {
    u = 1 - u;
    v = 1 - v;
  }
  return poly[0] + (poly[tri] - poly[0]) * u + (poly[tri + 1] - poly[0]) * v;
}

// Starts each cell as the whole region and cuts it once against every other distinct site. Dropped
// cells leave no placeholder, so an index in the result need not match the index of its site.
std::vector<Poly> VoronoiCells(const Poly& region, const std::vector<Vector2>& sites) {
  std::vector<Poly> cells;
  cells.reserve(sites.size());
  for (size_t i = 0; i < sites.size(); ++i) {
    Poly cell = region;
    for (size_t j = 0; j < sites.size() && !cell.empty(); ++j) {
      if (i == j) continue;
      Vector2 d = sites[i] - sites[j];
      if (d.sqrMagnitude() < 1e-12f) {
        if (j < i) cell.clear();  // a repeated site: the first copy keeps the cell
        continue;
      }
      // Points nearer site i than site j.
      Vector2 mid = (sites[i] + sites[j]) * 0.5f;
      // The boundary is the perpendicular bisector: sites (2,0) and (0,0) give d = (2,0) and c =
      // 2, keeping x >= 1 for the first.
      cell = ClipHalfPlane(cell, d, Vector2::Dot(d, mid));
    }
    if (cell.size() >= 3 && std::fabs(SignedArea(cell)) > 1e-9f) cells.push_back(std::move(cell));
  }
  return cells;
}

// Incremental insertion: each point removes the triangles whose circumcircle holds it, then the
// hole is refilled with triangles from its boundary to the point.
std::vector<Poly> DelaunayTriangles(const std::vector<Vector2>& pts) {
  std::vector<Poly> out;
  const int n = static_cast<int>(pts.size());
  if (n < 3) return out;
  struct P { double x, y; };
  std::vector<P> v(pts.size());
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (int i = 0; i < n; ++i) {
    v[i] = {pts[i].x, pts[i].y};
    x0 = std::min(x0, v[i].x);
    y0 = std::min(y0, v[i].y);
    x1 = std::max(x1, v[i].x);
    y1 = std::max(y1, v[i].y);
  }
  double span = std::max({x1 - x0, y1 - y0, 1e-6});
  double cx = (x0 + x1) * 0.5, cy = (y0 + y1) * 0.5;
  // A triangle far around everything; its corners are removed at the end.
  v.push_back({cx - 40 * span, cy - 30 * span});
  v.push_back({cx + 40 * span, cy - 30 * span});
  v.push_back({cx, cy + 40 * span});
  struct Tri {
    int a, b, c;
    double ccx, ccy, r2;
  };
  // Computes the circumcircle once per triangle. A radius squared of -1 marks corners in a line,
  // which have no circle, and the r2 >= 0 test then skips them.
  auto make = [&v](int a, int b, int c) {
    Tri t{a, b, c, 0, 0, -1};
    const P &A = v[a], &B = v[b], &C = v[c];
    double d = 2 * (A.x * (B.y - C.y) + B.x * (C.y - A.y) + C.x * (A.y - B.y));
    if (std::fabs(d) < 1e-300) return t;
    double a2 = A.x * A.x + A.y * A.y, b2 = B.x * B.x + B.y * B.y, c2 = C.x * C.x + C.y * C.y;
    t.ccx = (a2 * (B.y - C.y) + b2 * (C.y - A.y) + c2 * (A.y - B.y)) / d;
    t.ccy = (a2 * (C.x - B.x) + b2 * (A.x - C.x) + c2 * (B.x - A.x)) / d;
    t.r2 = (A.x - t.ccx) * (A.x - t.ccx) + (A.y - t.ccy) * (A.y - t.ccy);
    return t;
  };
  std::vector<Tri> tris{make(n, n + 1, n + 2)};
  std::vector<std::pair<int, int>> edges;
  for (int i = 0; i < n; ++i) {
    const P& p = v[i];
    edges.clear();
    std::vector<Tri> keep;
    keep.reserve(tris.size() + 2);
    for (const Tri& t : tris) {
      double dx = p.x - t.ccx, dy = p.y - t.ccy;
      if (t.r2 >= 0 && dx * dx + dy * dy < t.r2 * (1 + 1e-12)) {
        edges.push_back({t.a, t.b});
        edges.push_back({t.b, t.c});
        edges.push_back({t.c, t.a});
      } else {
        keep.push_back(t);
      }
    }
    // The hole's boundary: edges seen once.
    for (size_t e = 0; e < edges.size(); ++e) {
      bool shared = false;
      for (size_t f = 0; f < edges.size() && !shared; ++f)
        shared = e != f && ((edges[e].first == edges[f].second && edges[e].second == edges[f].first) ||
                            (edges[e].first == edges[f].first && edges[e].second == edges[f].second));
      if (!shared) keep.push_back(make(edges[e].first, edges[e].second, i));
    }
    tris = std::move(keep);
  }
  for (const Tri& t : tris) {
    // Indices from n upward are the corners of the enclosing triangle, which have no entry in
    // `pts`.
    if (t.a >= n || t.b >= n || t.c >= n) continue;
    Poly tri{pts[t.a], pts[t.b], pts[t.c]};
    float area = SignedArea(tri);
    if (std::fabs(area) < 1e-9f) continue;
    out.push_back(MakeCCW(std::move(tri)));
  }
  return out;
}

Poly Simplify(const Poly& p, float weld) {
  Poly out;
  for (const Vector2& v : p)
    if (out.empty() || (out.back() - v).magnitude() > weld) out.push_back(v);
  while (out.size() > 1 && (out.front() - out.back()).magnitude() <= weld) out.pop_back();
  // Straight-through points add nothing to a convex cell.
  bool changed = true;
  while (changed && out.size() > 3) {
    changed = false;
    for (size_t i = 0; i < out.size() && out.size() > 3; ++i) {
      Vector2 a = out[(i + out.size() - 1) % out.size()], b = out[i], c = out[(i + 1) % out.size()];
      float len = (c - a).magnitude();
      // Measures how far b lies from the line a-c. With a weld of 0.1, a point 0.005 off is
      // removed and one 0.02 off stays. The scan restarts after an erase because the neighbours
      // have changed.
      if (len <= 0 || std::fabs(Vector2::Cross(b - a, c - a)) / len < weld * 0.1f) {
        out.erase(out.begin() + static_cast<long>(i));
        changed = true;
        break;
      }
    }
  }
  if (out.size() < 3) out.clear();
  return out;
}

}  // namespace eng::fx

/*
 * Turns a polygon outline into convex counter-clockwise pieces and builds convex hulls. Decompose
 * passes the outline through Clean, flips it to counter-clockwise if needed, returns it whole when
 * it is already convex and small enough, and otherwise cuts off triangles and merges them again.
 * Pieces are held as indices into the cleaned points until the end, so shared corners compare
 * exactly instead of by float position. Tolerances on Cross scale with the squared extent because
 * Cross yields an area. Nothing is kept between calls.
 */
#include "engine/physics/polygon_decompose.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace eng::polygon {

namespace {

// Twice the signed area of triangle o, a, b: positive for a left turn, negative for a right turn,
// 0 on a line. With o (0,0), a (2,0) and b (0,3) it gives 2*3 - 0*0 = 6. Widening to double before
// subtracting keeps small turns from drowning in float rounding.
double Cross(Vector2 o, Vector2 a, Vector2 b) {
  return (static_cast<double>(a.x) - o.x) * (static_cast<double>(b.y) - o.y) -
         (static_cast<double>(a.y) - o.y) * (static_cast<double>(b.x) - o.x);
}

float Extent(const std::vector<Vector2>& pts) {
  if (pts.empty()) return 0.0f;
  Vector2 lo = pts[0], hi = pts[0];
  for (Vector2 p : pts) {
    lo = Vector2::Min(lo, p);
    hi = Vector2::Max(hi, p);
  }
  return std::max(hi.x - lo.x, hi.y - lo.y);
}

// Strictly inside or on the boundary of the CCW triangle abc.
bool InTriangle(Vector2 p, Vector2 a, Vector2 b, Vector2 c, double eps) {
  return Cross(a, b, p) >= -eps && Cross(b, c, p) >= -eps && Cross(c, a, p) >= -eps;
}

// A corner that is flat within eps still passes, so collinear vertices can remain afterwards;
// DropCollinear deals with those.
bool IsConvexCCW(const std::vector<Vector2>& poly, const std::vector<int>& idx, double eps) {
  size_t n = idx.size();
  for (size_t i = 0; i < n; ++i) {
    Vector2 a = poly[idx[(i + n - 1) % n]], b = poly[idx[i]], c = poly[idx[(i + 1) % n]];
    if (Cross(a, b, c) < -eps) return false;
  }
  return true;
}

// Removes vertices lying on the line through their neighbours.
void DropCollinear(const std::vector<Vector2>& poly, std::vector<int>& idx, double eps) {
  // The scan restarts after a removal, since dropping a vertex gives its neighbours new corners to
  // test. It stops at three vertices so the piece stays a polygon.
  bool changed = true;
  while (changed && idx.size() > 3) {
    changed = false;
    for (size_t i = 0; i < idx.size() && idx.size() > 3; ++i) {
      size_t n = idx.size();
      Vector2 a = poly[idx[(i + n - 1) % n]], b = poly[idx[i]], c = poly[idx[(i + 1) % n]];
      if (std::fabs(Cross(a, b, c)) <= eps) {
        idx.erase(idx.begin() + static_cast<long>(i));
        changed = true;
        break;
      }
    }
  }
}

}  // namespace

float SignedArea2(const std::vector<Vector2>& pts) {
  double a = 0.0;
  size_t n = pts.size();
  for (size_t i = 0; i < n; ++i) {
    Vector2 p = pts[i], q = pts[(i + 1) % n];
    a += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
  }
  return static_cast<float>(a);
}

std::vector<Vector2> Clean(const std::vector<Vector2>& in, float weld) {
  std::vector<Vector2> pts;
  pts.reserve(in.size());
  float w2 = weld * weld;
  for (Vector2 p : in) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
    // Compares with the last kept point, not the last input point, so a run of tiny steps still
    // yields a point once it has moved farther than weld.
    if (!pts.empty() && (p - pts.back()).sqrMagnitude() <= w2) continue;
    pts.push_back(p);
  }
  while (pts.size() > 1 && (pts.front() - pts.back()).sqrMagnitude() <= w2) pts.pop_back();
  double ext = Extent(pts);
  double eps = ext * ext * 1e-9;
  bool changed = true;
  while (changed && pts.size() >= 3) {
    changed = false;
    for (size_t i = 0; i < pts.size() && pts.size() >= 3; ++i) {
      size_t n = pts.size();
      Vector2 a = pts[(i + n - 1) % n], b = pts[i], c = pts[(i + 1) % n];
      // The outline runs out to b and straight back. The area test alone can miss this: with
      // extent 1 and weld 1e-6, a spike of length 1 whose ends lie 1e-6 apart has a doubled area
      // near 1e-6, well above the eps of 1e-9.
      bool spike = (a - c).sqrMagnitude() <= w2;
      if (spike || std::fabs(Cross(a, b, c)) <= eps) {
        pts.erase(pts.begin() + static_cast<long>(i));
        changed = true;
        break;
      }
    }
  }
  // The loop above can shrink a shape without area to two points; callers then get an empty list
  // instead of a degenerate one.
  if (pts.size() < 3) pts.clear();
  return pts;
}

void ConvexHullInto(const Vector2* pts, size_t n, float weld, std::vector<Vector2>& welded, std::vector<Vector2>& h) {
  welded.clear();
  h.clear();
  float w2 = weld * weld;
  for (size_t i = 0; i < n; ++i) {
    Vector2 p = pts[i];
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
    // Checked against all points kept so far, because near-equal points need not be neighbours in
    // the input. The cost grows with the square of the point count.
    bool near = false;
    for (Vector2 q : welded)
      if ((p - q).sqrMagnitude() <= w2) { near = true; break; }
    if (!near) welded.push_back(p);
  }
  if (welded.size() < 3) return;
  std::sort(welded.begin(), welded.end(),
            [](Vector2 a, Vector2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  // Room for both chains: the lower one uses at most n entries and the upper one adds at most n -
  // 1.
  h.resize(2 * welded.size());
  size_t k = 0;
  for (size_t i = 0; i < welded.size(); ++i) {
    while (k >= 2 && Cross(h[k - 2], h[k - 1], welded[i]) <= 0) --k;
    h[k++] = welded[i];
  }
  // The upper chain walks back from the rightmost point. Starting t at k + 1 stops it from popping
  // that point, which ends the lower chain.
  for (size_t i = welded.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && Cross(h[k - 2], h[k - 1], welded[i - 1]) <= 0) --k;
    h[k++] = welded[i - 1];
  }
  // The upper chain finishes on the starting point again, so the last entry is a repeat and is cut
  // off.
  h.resize(k > 0 ? k - 1 : 0);
  if (h.size() < 3) h.clear();
}

std::vector<Vector2> ConvexHull(std::vector<Vector2> pts, float weld) {
  std::vector<Vector2> scratch, hull;
  ConvexHullInto(pts.data(), pts.size(), weld, scratch, hull);
  return hull;
}

bool Decompose(const std::vector<Vector2>& outline, int maxVertices, std::vector<std::vector<Vector2>>& out) {
  out.clear();
  maxVertices = std::max(3, maxVertices);
  float ext = Extent(outline);
  // Written as a negated test so that a NaN extent fails too; the weld distance and eps below are
  // both derived from this value.
  if (!(ext > 0.0f) || !std::isfinite(ext)) return false;
  std::vector<Vector2> poly = Clean(outline, ext * 1e-6f);
  if (poly.size() < 3) return false;
  // The ear test, the convexity test and the opposite-edge lookup in the merge all assume
  // counter-clockwise order.
  if (SignedArea2(poly) < 0.0f) std::reverse(poly.begin(), poly.end());
  double eps = static_cast<double>(ext) * ext * 1e-9;
  int n = static_cast<int>(poly.size());

  std::vector<int> all(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) all[static_cast<size_t>(i)] = i;
  if (n <= maxVertices && IsConvexCCW(poly, all, eps)) {
    out.push_back(poly);
    return true;
  }

  // Ear clipping.
  std::vector<std::vector<int>> pieces;
  std::vector<int> ring = all;
  int guard = 0;
  // Each pass erases one vertex, either an ear or the flattest one, so the ring shrinks steadily
  // to three; the guard is a further bound on the work.
  while (ring.size() > 3 && guard++ < n * n + 16) {
    int m = static_cast<int>(ring.size());
    int ear = -1;
    for (int i = 0; i < m && ear < 0; ++i) {
      int ia = ring[static_cast<size_t>((i + m - 1) % m)], ib = ring[static_cast<size_t>(i)],
          ic = ring[static_cast<size_t>((i + 1) % m)];
      Vector2 a = poly[static_cast<size_t>(ia)], b = poly[static_cast<size_t>(ib)], c = poly[static_cast<size_t>(ic)];
      if (Cross(a, b, c) <= eps) continue;  // reflex or flat
      bool blocked = false;
      for (int j = 0; j < m && !blocked; ++j) {
        int ip = ring[static_cast<size_t>(j)];
        if (ip == ia || ip == ib || ip == ic) continue;
        Vector2 p = poly[static_cast<size_t>(ip)];
        if (p == a || p == b || p == c) continue;  // a touching vertex of the same outline
        // Points on the boundary block as well. In the L (0,0), (2,0), (2,1), (1,1), (1,2), (0,2)
        // the corner at (0,0) is refused, because (1,1) lies on the cut from (0,2) to (2,0).
        blocked = InTriangle(p, a, b, c, eps);
      }
      if (!blocked) ear = i;
    }
    if (ear < 0) {
      // No clean ear (a self-crossing or numerically tangled outline): drop the flattest vertex
      // and carry on, so we always finish.
      int worst = 0;
      double best = 1e300;
      for (int i = 0; i < m; ++i) {
        Vector2 a = poly[static_cast<size_t>(ring[static_cast<size_t>((i + m - 1) % m)])];
        Vector2 b = poly[static_cast<size_t>(ring[static_cast<size_t>(i)])];
        Vector2 c = poly[static_cast<size_t>(ring[static_cast<size_t>((i + 1) % m)])];
        double cr = std::fabs(Cross(a, b, c));
        if (cr < best) { best = cr; worst = i; }
      }
      ring.erase(ring.begin() + worst);
      continue;
    }
    int ia = ring[static_cast<size_t>((ear + m - 1) % m)], ib = ring[static_cast<size_t>(ear)],
        ic = ring[static_cast<size_t>((ear + 1) % m)];
    pieces.push_back({ia, ib, ic});
    ring.erase(ring.begin() + ear);
  }
  if (ring.size() == 3) {
    Vector2 a = poly[static_cast<size_t>(ring[0])], b = poly[static_cast<size_t>(ring[1])],
            c = poly[static_cast<size_t>(ring[2])];
    // A flat last triangle is dropped, since it adds no area and would make a degenerate shape.
    if (Cross(a, b, c) > eps) pieces.push_back(ring);
  }

  // Hertel-Mehlhorn: remove diagonals while the two sides merge into a convex piece that fits.
  bool merged = true;
  // One merge per pass, because a merge makes the edge map stale. The L above clips into four
  // triangles, which join into two four-sided pieces; joining those would leave a reflex corner at
  // (1,1).
  while (merged) {
    merged = false;
    // Maps a directed edge to its piece. Counter-clockwise neighbours run along a shared diagonal
    // in opposite directions, so looking up {b, a} finds the piece across a -> b, and an outline
    // edge finds none.
    std::map<std::pair<int, int>, int> edgeOwner;
    for (size_t p = 0; p < pieces.size(); ++p) {
      const auto& pc = pieces[p];
      for (size_t i = 0; i < pc.size(); ++i) edgeOwner[{pc[i], pc[(i + 1) % pc.size()]}] = static_cast<int>(p);
    }
    for (size_t p = 0; p < pieces.size() && !merged; ++p) {
      const auto& pc = pieces[p];
      if (pc.empty()) continue;
      for (size_t i = 0; i < pc.size() && !merged; ++i) {
        int a = pc[i], b = pc[(i + 1) % pc.size()];
        auto it = edgeOwner.find({b, a});
        if (it == edgeOwner.end() || it->second == static_cast<int>(p)) continue;
        auto& qc = pieces[static_cast<size_t>(it->second)];
        // The union has two vertices fewer than the sum, as a and b are shared. Two over the limit
        // are let through because the joined corners may turn out collinear and be dropped; the
        // real limit is tested after that.
        if (qc.empty() || pc.size() + qc.size() - 2 > static_cast<size_t>(maxVertices) + 2) continue;
        // p from b round to a, then q from a (exclusive) round to b (exclusive).
        std::vector<int> m;
        size_t start = (i + 1) % pc.size();
        for (size_t k = 0; k < pc.size(); ++k) m.push_back(pc[(start + k) % pc.size()]);
        // For p = {0,1,2} and q = {0,2,3} with a = 2 and b = 0, p contributes 0, 1, 2 and q adds
        // 3, giving {0,1,2,3}.
        size_t qa = static_cast<size_t>(std::find(qc.begin(), qc.end(), a) - qc.begin());
        for (size_t k = 1; k + 1 < qc.size(); ++k) m.push_back(qc[(qa + k) % qc.size()]);
        if (!IsConvexCCW(poly, m, eps)) continue;
        DropCollinear(poly, m, eps);
        if (m.size() > static_cast<size_t>(maxVertices)) continue;
        pieces[p] = std::move(m);
        qc.clear();
        merged = true;
      }
    }
    pieces.erase(std::remove_if(pieces.begin(), pieces.end(), [](const std::vector<int>& v) { return v.empty(); }),
                 pieces.end());
  }

  for (const auto& pc : pieces) {
    std::vector<Vector2> v;
    v.reserve(pc.size());
    for (int i : pc) v.push_back(poly[static_cast<size_t>(i)]);
    out.push_back(std::move(v));
  }
  return !out.empty();
}

}  // namespace eng::polygon

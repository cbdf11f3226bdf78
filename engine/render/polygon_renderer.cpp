/*
 * Draws a flat-coloured or textured 2D shape held as local points and triangle indices. SetPolygon
 * derives the triangles by cutting ears off the outline, while SetMesh takes ready ones after
 * checking them. Draw and bounds then move the stored points through the transform on each call,
 * so moving the object needs no rebuild.
 */
#include "engine/render/polygon_renderer.h"

#include <cmath>

#include "engine/core/log.h"

namespace eng {

namespace {
float SignedArea(const std::vector<Vector2>& p) {
  // Shoelace sum, positive for counter-clockwise outlines: the unit square from (0, 0) through (1,
  // 0) gives 1. Doubles limit rounding when large products cancel.
  double a = 0;
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) a += double(p[j].x) * p[i].y - double(p[i].x) * p[j].y;
  return static_cast<float>(a * 0.5);
}

// Twice the signed area of the triangle; positive when o, a, b turn left.
float Cross(Vector2 o, Vector2 a, Vector2 b) { return Vector2::Cross(a - o, b - o); }

bool InTriangle(Vector2 p, Vector2 a, Vector2 b, Vector2 c) {
  // Boundary counts as inside, so a reflex vertex touching the ear blocks it.
  return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}
}  // namespace

std::vector<int> PolygonRenderer::Triangulate(const std::vector<Vector2>& pts) {
  std::vector<int> out;
  const int n = static_cast<int>(pts.size());
  if (n < 3) return out;
  for (const Vector2& p : pts)
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return out;
  float area = SignedArea(pts);
  if (std::fabs(area) < 1e-12f) return out;
  std::vector<int> ring(n);
  // Clockwise input is walked backwards so convex corners give a positive cross product. The
  // indices still refer to the caller's order.
  for (int i = 0; i < n; ++i) ring[i] = area > 0 ? i : n - 1 - i;  // walk counter-clockwise
  out.reserve(static_cast<size_t>(n - 2) * 3);
  int guard = 0;
  size_t i = 0;
  while (ring.size() > 3) {
    const size_t m = ring.size();
    // The count restarts at each removal, so this means about two full rounds without progress.
    if (++guard > static_cast<int>(m) * 2) {
      // No ear left: the polygon crosses itself.
      return {};
    }
    int ia = ring[(i + m - 1) % m], ib = ring[i % m], ic = ring[(i + 1) % m];
    Vector2 a = pts[ia], b = pts[ib], c = pts[ic];
    bool ear = Cross(a, b, c) > 1e-12f;
    if (ear) {
      for (size_t k = 0; k < m && ear; ++k) {
        int ik = ring[k];
        if (ik == ia || ik == ib || ik == ic) continue;
        Vector2 p = pts[ik];
        // A repeated point lies on the ear's boundary and would block it, so outlines that touch
        // themselves at a vertex could not be cut.
        if (p == a || p == b || p == c) continue;
        if (InTriangle(p, a, b, c)) ear = false;
      }
    } else if (std::fabs(Cross(a, b, c)) <= 1e-12f) {
      // A straight-through vertex adds nothing: drop it.
      ring.erase(ring.begin() + static_cast<long>(i % m));
      // i may now equal the ring's size; the remainders at the top of the loop wrap it.
      guard = 0;
      continue;
    }
    if (ear) {
      // For the square 0, 1, 2, 3 the first ear is 3, 0, 1, and the remaining 1, 2, 3 is added
      // after the loop.
      out.insert(out.end(), {ia, ib, ic});
      ring.erase(ring.begin() + static_cast<long>(i % m));
      guard = 0;
      if (i >= ring.size()) i = 0;
    } else {
      i = (i + 1) % m;
    }
  }
  if (Cross(pts[ring[0]], pts[ring[1]], pts[ring[2]]) > 1e-12f) out.insert(out.end(), {ring[0], ring[1], ring[2]});
  return out;
}

bool PolygonRenderer::SetPolygon(const std::vector<Vector2>& points) {
  std::vector<int> tris = Triangulate(points);
  if (tris.empty()) {
    Log::Warning("PolygonRenderer.SetPolygon: " + std::to_string(points.size()) +
                 " points do not make a simple polygon");
    // A refused polygon empties the renderer, whereas a refused SetMesh keeps the previous shape.
    Clear();
    return false;
  }
  vertices_ = points;
  triangles_ = std::move(tris);
  return true;
}

bool PolygonRenderer::SetMesh(const std::vector<Vector2>& vertices, const std::vector<int>& triangles) {
  bool ok = triangles.size() % 3 == 0;
  // Draw passes these indices on unchecked, so the range must be settled here.
  for (int t : triangles) ok = ok && t >= 0 && t < static_cast<int>(vertices.size());
  for (const Vector2& p : vertices) ok = ok && std::isfinite(p.x) && std::isfinite(p.y);
  if (!ok) {
    Log::Warning("PolygonRenderer.SetMesh: bad triangles refused");
    return false;
  }
  vertices_ = vertices;
  triangles_ = triangles;
  return true;
}

void PolygonRenderer::Clear() {
  vertices_.clear();
  triangles_.clear();
}

Bounds PolygonRenderer::bounds() const {
  const Matrix4x4& m = transform()->localToWorldMatrix();
  if (vertices_.empty()) return {m.GetPosition(), Vector3::zero()};
  Bounds b{m.MultiplyPoint(vertices_[0]), Vector3::zero()};
  for (const Vector2& v : vertices_) b.Encapsulate(m.MultiplyPoint(v));
  return b;
}

void PolygonRenderer::Draw(DrawContext& ctx) {
  if (triangles_.empty() || color.a <= 0.0f) return;
  ScreenMap m = ctx.worldToScreen * transform()->localToWorldMatrix();
  const Texture* tex = sprite && sprite->texture() ? sprite->texture().get() : nullptr;
  // One screen vertex per stored point, in the same order, so triangles_ can be used unchanged.
  scratch_.resize(vertices_.size());
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (size_t i = 0; i < vertices_.size(); ++i) {
    Vector2 p = m.Apply(vertices_[i]);
    // Texture coordinates come from the local position, so the image moves and turns with the
    // shape.
    scratch_[i] = {p, color, tex ? sprite->LocalToUV(vertices_[i]) : Vector2{}};
    x0 = std::fmin(x0, p.x);
    y0 = std::fmin(y0, p.y);
    x1 = std::fmax(x1, p.x);
    y1 = std::fmax(y1, p.y);
  }
  const Vector2 box[2] = {{x0, y0}, {x1, y1}};
  if (ctx.AllOutside(box, 2)) return;
  ctx.list.AddTriangles(tex, scratch_.data(), static_cast<int>(scratch_.size()), triangles_.data(),
                        static_cast<int>(triangles_.size()));
}

}  // namespace eng

#include "engine/render/sprite_slicer.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/polygon_decompose.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/fx_geometry.h"
#include "engine/render/fx_cutout.h"
#include "engine/render/sprite_renderer.h"

namespace eng {

namespace {

using fx::Poly;

bool Finite(Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Part of the segment p + t (q - p), t in [0, 1], inside the convex polygon: true when it is
// more than a point.
bool SegmentCrossesConvex(const Poly& poly, Vector2 p, Vector2 q) {
  if (poly.size() < 3) return false;
  float s = fx::SignedArea(poly) >= 0 ? 1.0f : -1.0f;
  float t0 = 0, t1 = 1;
  Vector2 d = q - p;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    Vector2 e = poly[i] - poly[j];
    // Inside: s * cross(e, x - poly[j]) >= 0, linear in t.
    float f0 = s * Vector2::Cross(e, p - poly[j]);
    float fd = s * Vector2::Cross(e, d);
    if (std::fabs(fd) < 1e-12f) {
      if (f0 < 0) return false;
      continue;
    }
    float t = -f0 / fd;
    if (fd > 0)
      t0 = std::fmax(t0, t);
    else
      t1 = std::fmin(t1, t);
    if (t0 >= t1) return false;
  }
  return (t1 - t0) * d.magnitude() > 1e-6f;
}

float PartsArea(const std::vector<Poly>& parts) {
  float a = 0;
  for (const Poly& p : parts) a += std::fabs(fx::SignedArea(p));
  return a;
}

// Area-weighted centre of several parts.
Vector2 PartsCentroid(const std::vector<Poly>& parts) {
  double a = 0, x = 0, y = 0;
  for (const Poly& p : parts) {
    double w = std::fabs(fx::SignedArea(p));
    Vector2 c = fx::Centroid(p);
    a += w;
    x += c.x * w;
    y += c.y * w;
  }
  if (a <= 0) return {};
  return {static_cast<float>(x / a), static_cast<float>(y / a)};
}

Rigidbody2D* SourceBody(Object* o) {
  if (auto* rb = o->GetComponent<Rigidbody2D>()) return rb;
  for (Collider2D* c : o->GetComponents<Collider2D>())
    if (Rigidbody2D* rb = c->attachedRigidbody()) return rb;
  return nullptr;
}

}  // namespace

const std::vector<std::vector<Vector2>>& Sliceable::outline() {
  if (parts_.empty()) {
    auto* sr = GetComponent<SpriteRenderer>();
    if (sr && sr->sprite) {
      Bounds b = sr->sprite->bounds();
      Vector3 lo = b.min(), hi = b.max();
      if (hi.x > lo.x && hi.y > lo.y) parts_.push_back({{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}});
    }
  }
  return parts_;
}

bool Sliceable::SetOutline(const std::vector<Vector2>& polygon) {
  std::vector<std::vector<Vector2>> parts;
  if (!polygon::Decompose(polygon, 8, parts) || parts.empty()) {
    Log::Warning("Sliceable.SetOutline: the outline of \"" + name() + "\" has no area");
    return false;
  }
  parts_ = std::move(parts);
  return true;
}

float Sliceable::area() { return PartsArea(outline()); }

Multicast<const SliceResult&>& SpriteSlicer::OnSliced() {
  static Multicast<const SliceResult&> e;
  return e;
}

void SpriteSlicer::ResetForTests() { OnSliced().Clear(); }

bool SpriteSlicer::Slice(Sliceable* target, Vector2 a, Vector2 b, float width, SliceResult* out) {
  if (!target || !target->gameObject()) return false;
  if (!Finite(a) || !Finite(b) || (b - a).magnitude() < 1e-6f) return false;
  if (!std::isfinite(width) || width < 0) width = 0;
  Object* src = target->gameObject();
  const std::vector<Poly>& parts = target->outline();
  if (parts.empty()) return false;

  // The object's 2D map: world = M local + t. The cut's half-planes map back exactly.
  const Matrix4x4& m = src->transform()->localToWorldMatrix();
  float ma = m.m[0][0], mb = m.m[1][0], mc = m.m[0][1], md = m.m[1][1];
  Vector2 t{m.m[0][3], m.m[1][3]};
  float det = ma * md - mb * mc;
  if (std::fabs(det) < 1e-12f) return false;
  auto toLocal = [&](Vector2 w) {
    Vector2 r = w - t;
    return Vector2{(md * r.x - mc * r.y) / det, (-mb * r.x + ma * r.y) / det};
  };
  Vector2 la = toLocal(a), lb = toLocal(b);

  // Both ends outside, and the segment runs through some part.
  bool crosses = false;
  for (const Poly& p : parts) {
    if (fx::ConvexContains(p, la) || fx::ConvexContains(p, lb)) return false;
    crosses = crosses || SegmentCrossesConvex(p, la, lb);
  }
  if (!crosses) return false;

  Vector2 dir = (b - a).normalized();
  Vector2 n{-dir.y, dir.x};                            // world normal, toward side 0
  Vector2 ln{ma * n.x + mb * n.y, mc * n.x + md * n.y};  // M^T n
  float off = Vector2::Dot(a - t, n);
  float half = width * 0.5f;
  std::vector<Poly> side[2];
  for (const Poly& p : parts) {
    if (SegmentCrossesConvex(p, la, lb)) {
      Poly s0 = fx::ClipHalfPlane(p, ln, half + off);
      Poly s1 = fx::ClipHalfPlane(p, -ln, half - off);
      if (s0.size() >= 3) side[0].push_back(std::move(s0));
      if (s1.size() >= 3) side[1].push_back(std::move(s1));
    } else {
      // Beside the segment, a part stays whole with the side its centre lies on.
      float d = Vector2::Dot(fx::Centroid(p), ln) - off;
      side[d >= 0 ? 0 : 1].push_back(p);
    }
  }

  SliceResult result;
  result.source = src;
  result.a = a;
  result.b = b;
  result.width = width;
  fx::PieceLook look;
  bool hasLook = fx::ReadLook(src, &look);
  if (!hasLook) Log::Warning("SpriteSlicer: \"" + src->name() + "\" has no renderer; its pieces are not drawn");
  Rigidbody2D* srcBody = SourceBody(src);
  Transform* st = src->transform();
  for (int s = 0; s < 2; ++s) {
    std::vector<Poly> kept;
    for (Poly& p : side[s])
      if (std::fabs(fx::SignedArea(p)) >= kMinPieceArea) kept.push_back(std::move(p));
    if (kept.empty()) continue;
    Vector2 c = PartsCentroid(kept);
    for (Poly& p : kept)
      for (Vector2& v : p) v -= c;
    Object* piece = fx::MakePiece(src->name() + " piece " + std::to_string(s), nullptr, kept, c, look);
    // A sibling of the source with its turn and scale, so the local outline maps the same way.
    piece->transform()->SetParent(st->parent(), false);
    piece->transform()->SetLocalRotation(st->localRotation());
    piece->transform()->SetLocalScale(st->localScale());
    piece->transform()->SetPosition(st->TransformPoint(Vector3(c.x, c.y, 0)));
    piece->AddComponent<Sliceable>()->SetOutlineParts(kept);
    auto* rb = piece->GetComponent<Rigidbody2D>();
    if (srcBody && rb) {
      Vector3 wc = st->TransformPoint(Vector3(c.x, c.y, 0));
      // The piece moves as its part of the body did: linear plus the spin about the body's centre.
      rb->set_velocity(srcBody->GetPointVelocity({wc.x, wc.y}));
      rb->set_angularVelocity(srcBody->angularVelocity());
      rb->set_gravityScale(srcBody->gravityScale());
      rb->set_drag(srcBody->drag());
      rb->set_angularDrag(srcBody->angularDrag());
    }
    result.pieces.push_back(piece);
  }
  src->SetActive(false);
  for (Object* p : result.pieces) p->SetActive(true);
  // Live bodies now, so a handler can push the pieces at once.
  if (!result.pieces.empty()) Physics2D::SyncTransforms();
  if (result.pieces.empty())
    Log::Debug("SpriteSlicer: the cut strip covered all of \"" + src->name() + "\"");
  OnSliced().Raise(result);
  if (out) *out = std::move(result);
  return true;
}

std::vector<SliceResult> SpriteSlicer::SliceLine(Vector2 a, Vector2 b, float width, uint32_t layerMask) {
  std::vector<SliceResult> results;
  if (!Finite(a) || !Finite(b)) {
    Log::Warning("SpriteSlicer.SliceLine: non-finite end point ignored");
    return results;
  }
  if (!std::isfinite(width) || width < 0) {
    Log::Warning("SpriteSlicer.SliceLine: bad width " + std::to_string(width) + ", cutting with 0");
    width = 0;
  }
  // A snapshot with checked handles: the pieces made here are not cut again by this line, and a
  // result handler may deactivate or destroy later targets.
  std::vector<Ref<Sliceable>> targets;
  for (Sliceable* s : World::Get().FindObjectsOfType<Sliceable>()) targets.emplace_back(s);
  for (const Ref<Sliceable>& ref : targets) {
    Sliceable* s = ref.Get();
    if (!s || !s->isActiveAndEnabled()) continue;
    int layer = s->gameObject()->layer();
    if (!(layerMask & (1u << static_cast<unsigned>(layer)))) continue;
    SliceResult r;
    if (Slice(s, a, b, width, &r)) results.push_back(std::move(r));
  }
  return results;
}

}  // namespace eng

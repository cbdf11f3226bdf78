/*
 * Turns the settings of the collider components into Box2D shapes and answers point, touch and
 * bounds queries on the result. Setters reject bad values, store good ones and mostly just raise a
 * dirty flag; friction and bounciness go straight to the live fixtures. At a sync, BuildShapes
 * maps the local outline through the given transform into a ShapeSink, which counts degenerate
 * pieces as dropped rather than passing them to Box2D. The physics world owns the timing:
 * colliders register on enable, and the getters that read fixtures or the attached body ask it to
 * sync first.
 */
#include "engine/physics/collider2d.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/polygon_decompose.h"
#include "engine/physics/rigidbody2d.h"

namespace eng {

// ---------------------------------------------------------------- value types

float Affine2D::scaleX() const { return std::sqrt(a * a + b * b); }
// The root of a sum of squares, so a mirrored axis still reports a positive scale: c = 0, d = -2
// gives 2.
float Affine2D::scaleY() const { return std::sqrt(c * c + d * d); }
// Takes the largest absolute difference over the six entries, so a caller can compare two mappings
// against one tolerance. Scale, rotation and translation entries count alike.
float Affine2D::MaxDifference(const Affine2D& o) const {
  float m = std::fabs(a - o.a);
  m = std::max(m, std::fabs(b - o.b));
  m = std::max(m, std::fabs(c - o.c));
  m = std::max(m, std::fabs(d - o.d));
  m = std::max(m, std::fabs(tx - o.tx));
  m = std::max(m, std::fabs(ty - o.ty));
  return std::isfinite(m) ? m : 1e30f;
}

Transform* Collision2D::transform() const { return gameObject ? gameObject->transform() : nullptr; }

// An index outside 0..contactCount-1 yields a shared default contact. It is static, so the
// returned reference stays valid, and the warning is logged once so that a bad loop does not flood
// the log.
const ContactPoint2D& Collision2D::GetContact(int i) const {
  static const ContactPoint2D kNone;
  if (i < 0 || i >= contactCount) {
    Log::LogOnce(LogLevel::Warning, "collision2d-contact-index", "Collision2D::GetContact index out of range");
    return kNone;
  }
  return contacts[i];
}

Object* RaycastHit2D::gameObject() const { return collider ? collider->gameObject() : nullptr; }
Transform* RaycastHit2D::transform() const { return collider ? collider->transform() : nullptr; }

// ---------------------------------------------------------------- shape sink

ShapeSink::Item& ShapeSink::Next() {
  // Slots are reused: the list grows only when count_ has reached its size. A reused slot still
  // holds what was last written to it, so each Add method must set kind and every field it depends
  // on.
  if (count_ == static_cast<int>(items_.size())) items_.emplace_back();
  return items_[static_cast<size_t>(count_++)];
}

// The index is not checked. The pointer leads into the sink's own item, so it must be used before
// that slot is filled again.
const b2Shape* ShapeSink::shape(int i) const {
  const Item& it = items_[static_cast<size_t>(i)];
  switch (it.kind) {
    case Kind::Polygon: return &it.polygon;
    case Kind::Circle: return &it.circle;
    case Kind::Edge: return &it.edge;
  }
  return &it.polygon;
}

// A shape far from the body origin compared with its own size would have its inertia cancel in
// the library's parallel-axis step (and trip its assertion).
bool ShapeSink::FarFromOrigin(Vector2 center, float extent) {
  // The limit is a thousandth of the distance: with the centre 50 units out, a shape reaching less
  // than 0.05 from its centre is refused.
  return extent < 1e-3f * center.magnitude();
}

// Reduces the points to a convex hull, then measures area, centroid and reach, and takes a slot
// only after all tests pass. A refused polygon therefore adds to dropped_ but leaves no
// half-filled item behind.
void ShapeSink::AddPolygon(const Vector2* pts, int n, float skin) {
  if (n < 3) { ++dropped_; return; }
  polygon::ConvexHullInto(pts, static_cast<size_t>(n), kWeld, weldScratch_, hull_);
  const std::vector<Vector2>& hull = hull_;
  // The upper bound also protects the fixed array v below, which holds b2_maxPolygonVertices
  // entries.
  if (hull.size() < 3 || hull.size() > static_cast<size_t>(b2_maxPolygonVertices)) { ++dropped_; return; }
  // Area and centroid relative to the first point, in double.
  double area = 0, cx = 0, cy = 0;
  Vector2 o = hull[0];
  // Fans the hull into triangles from its first point and weights each triangle's centroid by its
  // signed area. A unit square from (0,0) gives two triangles of 0.5, so area = 1, cx = 0.5 and cy
  // = 0.5. Working relative to o keeps precision when the shape lies far out.
  for (size_t i = 1; i + 1 < hull.size(); ++i) {
    double ex1 = hull[i].x - o.x, ey1 = hull[i].y - o.y, ex2 = hull[i + 1].x - o.x, ey2 = hull[i + 1].y - o.y;
    double tri = 0.5 * (ex1 * ey2 - ey1 * ex2);
    area += tri;
    cx += tri * (ex1 + ex2) / 3.0;
    cy += tri * (ey1 + ey2) / 3.0;
  }
  // Written as a negated comparison so that a NaN area is refused too. It also keeps the division
  // by area below away from zero.
  if (!(area > kMinArea)) { ++dropped_; return; }
  Vector2 centroid(static_cast<float>(o.x + cx / area), static_cast<float>(o.y + cy / area));
  float extent = 0;
  for (Vector2 p : hull) extent = std::max(extent, (p - centroid).magnitude());
  if (FarFromOrigin(centroid, extent)) { ++dropped_; return; }
  b2Vec2 v[b2_maxPolygonVertices];
  for (size_t i = 0; i < hull.size(); ++i) v[i] = ToB2(hull[i]);
  Item& it = Next();
  it.kind = Kind::Polygon;
  it.polygon.Set(v, static_cast<int32>(hull.size()));
  // Must be written each time, because a reused slot keeps the radius of its previous polygon. A
  // negative or non-finite skin counts as 0, leaving Box2D's usual polygon radius.
  it.polygon.m_radius = b2_polygonRadius + std::max(0.0f, std::isfinite(skin) ? skin : 0.0f);
}

void ShapeSink::AddCircle(Vector2 center, float radius) {
  // The finite tests come first, so the distance test works on real numbers only.
  if (!Finite(center) || !std::isfinite(radius) || radius < kMinRadius || FarFromOrigin(center, radius)) {
    ++dropped_;
    return;
  }
  Item& it = Next();
  it.kind = Kind::Circle;
  it.circle.m_p = ToB2(center);
  it.circle.m_radius = radius;
}

void ShapeSink::AddEdge(Vector2 a, Vector2 b, float radius) {
  // Points closer together than Box2D's linear slop make no usable edge. There is no
  // far-from-origin test here, since edge shapes have no mass or inertia in Box2D.
  if (!Finite(a) || !Finite(b) || (b - a).magnitude() < b2_linearSlop) { ++dropped_; return; }
  Item& it = Next();
  it.kind = Kind::Edge;
  // Two-sided means bodies collide from either side and no neighbouring vertices are given, so
  // each segment stands alone.
  it.edge.SetTwoSided(ToB2(a), ToB2(b));
  it.edge.m_radius = b2_polygonRadius + std::max(0.0f, std::isfinite(radius) ? radius : 0.0f);
}

// ---------------------------------------------------------------- Collider2D

Collider2D::Collider2D() { SetTickFlags(kTickNone); }

// Covers a collider destroyed while still registered (index_ >= 0) or while ignore partners
// remain, so that the world keeps no pointer to it. The derived part is already gone here, so
// nothing reached from this point may call BuildShapes.
Collider2D::~Collider2D() {
  if (index_ >= 0) PhysicsWorld::Get().RemoveCollider(this);
  if (!ignoreWith_.empty()) PhysicsWorld::Get().ForgetCollider(this);
}

void Collider2D::OnEnable() { PhysicsWorld::Get().AddCollider(this); }
void Collider2D::OnDisable() { PhysicsWorld::Get().RemoveCollider(this); }
void Collider2D::OnDestroy() { PhysicsWorld::Get().ForgetCollider(this); }

// Only raises the flag; the old fixtures stay in use until the sync, so several setters in a row
// cost one rebuild.
void Collider2D::MarkShapeDirty() { shapeDirty_ = true; }

void Collider2D::set_isTrigger(bool t) {
  // Setting the same value must not cause a rebuild, as that would give pairs already touching
  // another enter.
  if (t == trigger_) return;
  trigger_ = t;
  MarkShapeDirty();
}

void Collider2D::set_density(float d) {
  if (!std::isfinite(d) || d < 0.0f) {
    Log::Error("Collider2D density must be finite and >= 0 on " + name());
    return;
  }
  density_ = d;
  // Box2D does not update a body's mass when a fixture's density changes, so this goes through a
  // rebuild instead of the direct path that friction takes.
  MarkShapeDirty();
}

void Collider2D::set_friction(float f) {
  if (!std::isfinite(f) || f < 0.0f) {
    Log::Error("Collider2D friction must be finite and >= 0 on " + name());
    return;
  }
  friction_ = f;
  // No rebuild is needed, so touching pairs stay in contact. Box2D mixes the friction of both
  // fixtures when a contact is created, so this call alone does not alter contacts that already
  // exist.
  for (b2Fixture* fx : fixtures_) fx->SetFriction(f);
}

void Collider2D::set_bounciness(float b) {
  if (!std::isfinite(b) || b < 0.0f) {
    Log::Error("Collider2D bounciness must be finite and >= 0 on " + name());
    return;
  }
  bounciness_ = b;
  for (b2Fixture* fx : fixtures_) fx->SetRestitution(b);
}

void Collider2D::set_offset(Vector2 o) {
  if (!Finite(o)) {
    Log::Error("Collider2D offset must be finite on " + name());
    return;
  }
  offset_ = o;
  MarkShapeDirty();
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
  // body_ is set by the sync, so a pending change of parent or body has to be applied before it is
  // read. Within a step the world is locked against fixture changes, and the last known body is
  // returned.
  if (index_ >= 0 && !PhysicsWorld::Get().inStep()) PhysicsWorld::Get().SyncTransforms();
  return body_;
}

int Collider2D::shapeCount() const {
  if (index_ >= 0 && !PhysicsWorld::Get().inStep()) PhysicsWorld::Get().SyncTransforms();
  return static_cast<int>(fixtures_.size());
}

bool Collider2D::OverlapPoint(Vector2 p) const {
  if (index_ >= 0) PhysicsWorld::Get().SyncTransforms();
  // One hit in any piece is enough. Box2D's point test is false for edge shapes, so an
  // EdgeCollider2D never contains a point.
  for (b2Fixture* f : fixtures_)
    if (f->TestPoint(ToB2(p))) return true;
  return false;
}

bool Collider2D::IsTouching(const Collider2D* other) const { return PhysicsWorld::Get().IsTouching(this, other); }

// Merges the boxes of all fixtures at their body's current pose. Either pointer may be null, and
// when false is returned neither output is written.
bool Collider2D::GetBounds(Vector2* min, Vector2* max) const {
  if (index_ >= 0) PhysicsWorld::Get().SyncTransforms();
  if (fixtures_.empty()) return false;
  b2AABB box;
  box.lowerBound.SetZero();
  box.upperBound.SetZero();
  bool first = true;
  for (b2Fixture* f : fixtures_) {
    const b2Shape* s = f->GetShape();
    for (int32 i = 0; i < s->GetChildCount(); ++i) {
      b2AABB a;
      s->ComputeAABB(&a, f->GetBody()->GetTransform(), i);
      // The first box is copied, not combined, because the zero start value would pull the result
      // to the origin: a shape spanning 5..6 would report 0..6.
      if (first) box = a; else box.Combine(a);
      first = false;
    }
  }
  if (min) *min = FromB2(box.lowerBound);
  if (max) *max = FromB2(box.upperBound);
  return true;
}

// ---------------------------------------------------------------- shapes

void BoxCollider2D::set_size(Vector2 s) {
  // A zero size is accepted here; the flat outline is then dropped in AddPolygon and the collider
  // has no fixtures.
  if (!Finite(s) || s.x < 0.0f || s.y < 0.0f) {
    Log::Error("BoxCollider2D size must be finite and >= 0 on " + name());
    return;
  }
  size_ = s;
  MarkShapeDirty();
}

void BoxCollider2D::set_edgeRadius(float r) {
  if (!std::isfinite(r) || r < 0.0f) {
    Log::Error("BoxCollider2D edgeRadius must be finite and >= 0 on " + name());
    return;
  }
  edgeRadius_ = r;
  MarkShapeDirty();
}

// Corners are mapped one by one, so rotation, mirroring and skew all carry over into the outline.
void BoxCollider2D::BuildShapes(const Affine2D& m, ShapeSink& out) {
  Vector2 h = size_ * 0.5f, o = offset();
  Vector2 pts[4] = {m.Apply(o + Vector2(-h.x, -h.y)), m.Apply(o + Vector2(h.x, -h.y)), m.Apply(o + Vector2(h.x, h.y)),
                    m.Apply(o + Vector2(-h.x, h.y))};
  // A radius cannot stretch per axis, so it grows by the square root of the area change. Scale 4
  // by 1 gives det 4 and a factor of 2, turning 0.1 into 0.2; fabs covers mirrored transforms.
  out.AddPolygon(pts, 4, edgeRadius_ * std::sqrt(std::fabs(m.det())));
}

void CircleCollider2D::set_radius(float r) {
  if (!std::isfinite(r) || r < 0.0f) {
    Log::Error("CircleCollider2D radius must be finite and >= 0 on " + name());
    return;
  }
  radius_ = r;
  MarkShapeDirty();
}

void CircleCollider2D::BuildShapes(const Affine2D& m, ShapeSink& out) {
  // A circle stays a circle under uneven scale by taking the larger axis: radius 0.5 at scale 2 by
  // 3 becomes 1.5.
  out.AddCircle(m.Apply(offset()), radius_ * std::max(m.scaleX(), m.scaleY()));
}

void CapsuleCollider2D::set_size(Vector2 s) {
  if (!Finite(s) || s.x < 0.0f || s.y < 0.0f) {
    Log::Error("CapsuleCollider2D size must be finite and >= 0 on " + name());
    return;
  }
  size_ = s;
  MarkShapeDirty();
}

void CapsuleCollider2D::set_direction(CapsuleDirection2D d) {
  direction_ = d;
  MarkShapeDirty();
}

// Expresses both directions as along and across, so one path builds either: a rectangle plus a
// circle at each end, three pieces in all.
void CapsuleCollider2D::BuildShapes(const Affine2D& m, ShapeSink& out) {
  bool vertical = direction_ == CapsuleDirection2D::Vertical;
  float width = vertical ? size_.x : size_.y;    // across
  float length = vertical ? size_.y : size_.x;   // along
  Vector2 along = vertical ? Vector2(0, 1) : Vector2(1, 0);
  Vector2 across = vertical ? Vector2(1, 0) : Vector2(0, 1);
  float r = width * 0.5f;
  float acrossScale = vertical ? m.scaleX() : m.scaleY();
  Vector2 o = offset();
  // No straight part is left, so one circle of the full width replaces the capsule. A vertical
  // size of 2 by 1 gives radius 1, and the length no longer matters.
  if (length <= width) {
    out.AddCircle(m.Apply(o), r * acrossScale);
    return;
  }
  // Distance from the centre to each cap's centre. The default 0.5 by 1 has r = 0.25 and half =
  // 0.25, so the caps end at 0.5 either way.
  float half = length * 0.5f - r;
  Vector2 pts[4] = {m.Apply(o - along * half - across * r), m.Apply(o - along * half + across * r),
                    m.Apply(o + along * half + across * r), m.Apply(o + along * half - across * r)};
  out.AddPolygon(pts, 4);
  out.AddCircle(m.Apply(o + along * half), r * acrossScale);
  out.AddCircle(m.Apply(o - along * half), r * acrossScale);
}

PolygonCollider2D::PolygonCollider2D() {
  // The default outline: a unit square.
  paths_.push_back({{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}});
}

void PolygonCollider2D::set_pathCount(int n) {
  if (n < 0 || n > 4096) {
    Log::Error("PolygonCollider2D pathCount out of range on " + name());
    return;
  }
  // Paths added by growing are empty, and convexPieces skips them until SetPath fills them.
  paths_.resize(static_cast<size_t>(n));
  // Two flags, because splitting outlines is separate from building fixtures: a new offset or
  // transform rebuilds the fixtures from the cached pieces without splitting again.
  piecesDirty_ = true;
  MarkShapeDirty();
}

std::vector<Vector2> PolygonCollider2D::GetPath(int i) const {
  if (i < 0 || i >= pathCount()) {
    Log::Error("PolygonCollider2D::GetPath(" + std::to_string(i) + ") out of range on " + name());
    return {};
  }
  return paths_[static_cast<size_t>(i)];
}

void PolygonCollider2D::SetPath(int i, std::vector<Vector2> points) {
  if (i < 0 || i > 4096) {
    Log::Error("PolygonCollider2D::SetPath(" + std::to_string(i) + ") out of range on " + name());
    return;
  }
  // All points are checked before anything is stored, so a refused call leaves the old path as it
  // was.
  for (Vector2 p : points)
    if (!Finite(p)) {
      Log::Error("PolygonCollider2D path has a non-finite point on " + name());
      return;
    }
  if (i >= pathCount()) paths_.resize(static_cast<size_t>(i) + 1);
  paths_[static_cast<size_t>(i)] = std::move(points);
  piecesDirty_ = true;
  MarkShapeDirty();
}

// Returns a reference into paths_, so it must not be kept across a call that changes the paths.
// With no paths it refers to a shared empty list.
const std::vector<Vector2>& PolygonCollider2D::points() const {
  static const std::vector<Vector2> kEmpty;
  return paths_.empty() ? kEmpty : paths_[0];
}

int PolygonCollider2D::GetTotalPointCount() const {
  size_t n = 0;
  for (const auto& p : paths_) n += p.size();
  return static_cast<int>(n);
}

void PolygonCollider2D::CreatePrimitive(int sides, Vector2 scale, Vector2 offset) {
  if (sides < 3 || sides > 64 || !Finite(scale) || !Finite(offset)) {
    Log::Error("PolygonCollider2D::CreatePrimitive needs 3-64 sides on " + name());
    return;
  }
  std::vector<Vector2> pts;
  for (int i = 0; i < sides; ++i) {
    // Starts on the positive x axis and runs counter-clockwise. Four sides at scale 1 give (1,0),
    // (0,1), (-1,0), (0,-1), a diamond and not an upright square; unequal scale stretches the
    // ring.
    float a = 2.0f * Mathf::PI * static_cast<float>(i) / static_cast<float>(sides);
    pts.push_back(offset + Vector2(std::cos(a) * scale.x, std::sin(a) * scale.y));
  }
  paths_.assign(1, std::move(pts));
  piecesDirty_ = true;
  MarkShapeDirty();
}

// Splits the outlines on first use after a change and caches the result. An outline with under
// three points or without area adds no pieces, while the remaining paths are still used.
const std::vector<std::vector<Vector2>>& PolygonCollider2D::convexPieces() {
  if (piecesDirty_) {
    pieces_.clear();
    std::vector<std::vector<Vector2>> part;
    for (const auto& path : paths_) {
      if (path.size() < 3) continue;
      if (!polygon::Decompose(path, b2_maxPolygonVertices, part)) {
        Log::LogOnce(LogLevel::Debug, "polygon-empty:" + name(), "PolygonCollider2D outline has no area on " + name());
        continue;
      }
      for (auto& p : part) pieces_.push_back(std::move(p));
    }
    piecesDirty_ = false;
  }
  return pieces_;
}

void PolygonCollider2D::BuildShapes(const Affine2D& m, ShapeSink& out) {
  Vector2 o = offset();
  Vector2 buf[b2_maxPolygonVertices];
  for (const auto& piece : convexPieces()) {
    int n = std::min(static_cast<int>(piece.size()), static_cast<int>(b2_maxPolygonVertices));
    // The offset is added here and not in the cached pieces, which is why set_offset leaves
    // piecesDirty_ alone.
    for (int i = 0; i < n; ++i) buf[i] = m.Apply(piece[static_cast<size_t>(i)] + o);
    out.AddPolygon(buf, n);
  }
}

EdgeCollider2D::EdgeCollider2D() { points_ = {{-0.5f, 0.0f}, {0.5f, 0.0f}}; }

void EdgeCollider2D::set_points(std::vector<Vector2> pts) {
  for (Vector2 p : pts)
    if (!Finite(p)) {
      Log::Error("EdgeCollider2D has a non-finite point on " + name());
      return;
    }
  points_ = std::move(pts);
  MarkShapeDirty();
}

void EdgeCollider2D::set_edgeRadius(float r) {
  if (!std::isfinite(r) || r < 0.0f) {
    Log::Error("EdgeCollider2D edgeRadius must be finite and >= 0 on " + name());
    return;
  }
  edgeRadius_ = r;
  MarkShapeDirty();
}

void EdgeCollider2D::BuildShapes(const Affine2D& m, ShapeSink& out) {
  Vector2 o = offset();
  float r = edgeRadius_ * std::sqrt(std::fabs(m.det()));
  // Writing i + 1 < size avoids wrapping below zero on an empty list. Three points give two edges,
  // and a single point gives none.
  for (size_t i = 0; i + 1 < points_.size(); ++i) out.AddEdge(m.Apply(points_[i] + o), m.Apply(points_[i + 1] + o), r);
}

}  // namespace eng

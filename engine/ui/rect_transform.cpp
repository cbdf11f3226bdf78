/*
 * Turns anchors, pivot, anchored position and size delta into a rect and a Transform local
 * position. Rects are worked out on demand from the parent's rect, up the chain, with nothing
 * cached. The setters reject non-finite input, call Sync to take in any outside move, store the
 * field, then write the position. Sync recognises such a move by comparing the Transform with
 * lastWritten_, which WritePosition keeps current.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace eng {

namespace {
// One NaN or infinity stored here would spread through rect() to the descendants, so input is
// tested first.
bool Finite(Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
// Exact, unlike the vector's own comparison: the layout must hear of every change, however small.
bool Differs(Vector2 a, Vector2 b) { return a.x != b.x || a.y != b.y; }
// Stores a layout field, telling the interface when it really changed.
void Store(Vector2& field, Vector2 v) {
  if (Differs(field, v)) interface_epoch::Bump();
  field = v;
}
bool Check(Vector2 v, const char* what) {
  if (Finite(v)) return true;
  Log::Error(std::string("RectTransform: non-finite ") + what + " ignored");
  return false;
}
}  // namespace

RectTransform::RectTransform() { SetTickFlags(kTickNone); }

// May add a component to the object, so calling it is not a pure lookup.
RectTransform* RectTransform::Of(Object* o) {
  if (!o) return nullptr;
  if (auto* r = o->GetComponent<RectTransform>()) return r;
  return o->AddComponent<RectTransform>();
}

RectTransform* RectTransform::parentRect() const {
  Object* p = gameObject() ? gameObject()->parent() : nullptr;
  return p ? p->GetComponent<RectTransform>() : nullptr;
}

// Without a parent RectTransform this is an empty rect at the origin: anchors then have no effect
// and the size delta is the size.
Rect RectTransform::ParentRect() const {
  RectTransform* p = parentRect();
  return p ? p->rect() : Rect{};
}

// The anchors claim a share of the parent and the size delta adds to it. In a parent 800 wide,
// anchors 0.25 and 0.75 with a delta of -20 give 400 - 20 = 380, and a centred pivot puts x at
// -190.
Rect RectTransform::rect() const {
  Rect pr = ParentRect();
  float w = pr.width * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x;
  float h = pr.height * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y;
  return {-pivot_.x * w, -pivot_.y * h, w, h};
}

// The point between the two anchors, weighted by the pivot, in the parent's space. For a parent
// spanning -400 to 400 and anchors 0.25 and 0.75, pivot 0 gives -200 and pivot 0.5 gives 0.
Vector2 RectTransform::AnchorReference(const Rect& pr) const {
  Vector2 amin{pr.x + pr.width * anchorMin_.x, pr.y + pr.height * anchorMin_.y};
  Vector2 amax{pr.x + pr.width * anchorMax_.x, pr.y + pr.height * anchorMax_.y};
  return {amin.x + (amax.x - amin.x) * pivot_.x, amin.y + (amax.y - amin.y) * pivot_.y};
}

void RectTransform::Sync() {
  Transform* t = transform();
  if (!t) return;
  Vector3 lp = t->localPosition();
  // Before the first write there is nothing to compare with, so the Transform's initial place is
  // overwritten rather than adopted. This tolerance must stay wider than the one in WritePosition,
  // which may leave the Transform slightly off lastWritten_; otherwise that gap would look like an
  // outside move.
  if (wrote_ && (std::fabs(lp.x - lastWritten_.x) > 1e-4f || std::fabs(lp.y - lastWritten_.y) > 1e-4f)) {
    // Somebody placed the object through its Transform: keep that place.
    Store(anchoredPosition_, Vector2{lp.x, lp.y} - AnchorReference(ParentRect()));
  }
  WritePosition();
}

void RectTransform::WritePosition() {
  Transform* t = transform();
  if (!t) return;
  Vector2 p = AnchorReference(ParentRect()) + anchoredPosition_;
  Vector3 lp = t->localPosition();
  // Only x and y belong to layout; z is passed through unchanged.
  if (!wrote_ || std::fabs(lp.x - p.x) > 1e-5f || std::fabs(lp.y - p.y) > 1e-5f) t->SetLocalPosition({p.x, p.y, lp.z});
  lastWritten_ = p;
  wrote_ = true;
}

RectTransform::LayoutState RectTransform::layoutState() const {
  return {anchorMin_, anchorMax_, pivot_, anchoredPosition_, sizeDelta_, transform()->localPosition()};
}

// Reading can write: Sync may store a new anchored position and move the Transform. layoutState()
// avoids this by reading the fields directly.
Vector2 RectTransform::anchoredPosition() const {
  const_cast<RectTransform*>(this)->Sync();
  return anchoredPosition_;
}

// Sync has to come before the store, so that an outside move is worked back against the old
// anchors. The anchored position is kept, so the object itself moves.
void RectTransform::set_anchorMin(Vector2 v) {
  if (!Check(v, "anchorMin")) return;
  Sync();
  Store(anchorMin_, v);
  WritePosition();
}
void RectTransform::set_anchorMax(Vector2 v) {
  if (!Check(v, "anchorMax")) return;
  Sync();
  Store(anchorMax_, v);
  WritePosition();
}
void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
  // Both values are checked before either is stored, so a bad pair changes nothing.
  if (!Check(min, "anchorMin") || !Check(max, "anchorMax")) return;
  Sync();
  Store(anchorMin_, min);
  Store(anchorMax_, max);
  WritePosition();
}
// The anchored position is kept, so the rect shifts around its pivot: with coinciding anchors and
// width 100, going from 0.5 to 0 moves its left edge from -50 to 0.
void RectTransform::set_pivot(Vector2 v) {
  if (!Check(v, "pivot")) return;
  Sync();
  Store(pivot_, v);
  WritePosition();
}
void RectTransform::set_anchoredPosition(Vector2 v) {
  if (!Check(v, "anchoredPosition")) return;
  Sync();
  Store(anchoredPosition_, v);
  WritePosition();
}
// Reading the other axis through the getter first takes in an outside move, so that axis is
// preserved.
void RectTransform::SetAnchoredX(float x) { set_anchoredPosition({x, anchoredPosition().y}); }
void RectTransform::SetAnchoredY(float y) { set_anchoredPosition({anchoredPosition().x, y}); }
// Children are not touched here; their positions follow the new size when they are next synced.
void RectTransform::set_sizeDelta(Vector2 v) {
  if (!Check(v, "sizeDelta")) return;
  Sync();
  Store(sizeDelta_, v);
  WritePosition();
}

void RectTransform::SetStretch(Vector2 offsetMin, Vector2 offsetMax) {
  if (!Check(offsetMin, "offset") || !Check(offsetMax, "offset")) return;
  Sync();
  Store(anchorMin_, {0, 0});
  Store(anchorMax_, {1, 1});
  // offsetMin = anchoredPosition - sizeDelta * pivot; offsetMax = anchoredPosition + sizeDelta * (1 - pivot).
  Store(sizeDelta_, offsetMax - offsetMin);
  // Needs the size delta stored just above. Margins (10, 20) and (-30, -40) with a centred pivot
  // give a delta of (-40, -60) and a position of (-10, -10).
  Store(anchoredPosition_, offsetMin + Vector2{sizeDelta_.x * pivot_.x, sizeDelta_.y * pivot_.y});
  WritePosition();
}

void RectTransform::SetSize(Vector2 s) {
  // Testing both parts first keeps a bad one from leaving only one axis resized.
  if (!Check(s, "size")) return;
  SetSizeWithCurrentAnchors(0, s.x);
  SetSizeWithCurrentAnchors(1, s.y);
}

// Axis 0 is x and 1 is y. The share the anchors already give is subtracted: 300 wide under a fully
// stretched parent of 800 stores -500. The delta stays fixed, so a later parent resize changes the
// size again.
void RectTransform::SetSizeWithCurrentAnchors(int axis, float s) {
  if (axis < 0 || axis > 1 || !std::isfinite(s)) {
    Log::Error("RectTransform::SetSizeWithCurrentAnchors: bad axis or size");
    return;
  }
  Sync();
  Rect pr = ParentRect();
  Vector2 d = sizeDelta_;
  if (axis == 0)
    d.x = s - pr.width * (anchorMax_.x - anchorMin_.x);
  else
    d.y = s - pr.height * (anchorMax_.y - anchorMin_.y);
  Store(sizeDelta_, d);
  WritePosition();
}

std::array<Vector2, 4> RectTransform::WorldCorners() const {
  Rect r = rect();
  const Matrix4x4& m = transform()->localToWorldMatrix();
  auto P = [&](float x, float y) {
    Vector3 w = m.MultiplyPoint({x, y, 0});
    return Vector2{w.x, w.y};
  };
  return {P(r.x, r.y), P(r.x, r.y + r.height), P(r.x + r.width, r.y + r.height), P(r.x + r.width, r.y)};
}

// The caller's array must have room for four corners.
void RectTransform::GetWorldCorners(Vector3 out[4]) const {
  if (!out) return;
  auto c = WorldCorners();
  for (int i = 0; i < 4; ++i) out[i] = Vector3{c[i].x, c[i].y, 0};
}

// A turned rect gets a box larger than itself: a 100-pixel square at 45 degrees yields about 141
// on each side.
Rect RectTransform::WorldBounds() const {
  auto c = WorldCorners();
  Vector2 lo = c[0], hi = c[0];
  for (const auto& p : c) {
    lo = Vector2::Min(lo, p);
    hi = Vector2::Max(hi, p);
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

Vector2 RectTransform::ScreenToLocal(Vector2 screen) const {
  Vector3 l = transform()->InverseTransformPoint({screen.x, screen.y, 0});
  return {l.x, l.y};
}

bool RectTransform::ContainsScreenPoint(Vector2 screen) const {
  // A collapsed rect (scale 0 on x or y) holds nothing.
  if (std::fabs(transform()->localToWorldMatrix().Det2()) < 1e-12f) return false;
  Rect r = rect();
  Vector2 l = ScreenToLocal(screen);
  // Testing in local space respects rotation, unlike WorldBounds. Edges count as inside, so a
  // point on a shared edge is in both neighbours, and a rect of negative size contains nothing.
  return l.x >= r.x && l.x <= r.x + r.width && l.y >= r.y && l.y <= r.y + r.height;
}

}  // namespace eng

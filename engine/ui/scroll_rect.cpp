/*
 * Scrolls a content rect inside a viewport by changing its anchored position. Boxes brings both
 * rects into viewport space; the drag, wheel and position setters work out a shift there and hand
 * it to MoveContent, which converts it for the content's parent. Clamp closes gaps at the edges
 * after a drag step, a wheel step and a layout pass.
 */
#include "engine/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace eng {

ScrollRect::ScrollRect() { SetTickFlags(kTickNone); }

RectTransform* ScrollRect::viewport() const {
  if (RectTransform* v = viewport_.Get()) return v;
  return RectTransform::Of(gameObject());
}

// Bounds the content by its four transformed corners, so scaled or rotated content gets its full
// extent. Returns false, with both outputs untouched, when either rect is missing.
bool ScrollRect::Boxes(Rect* view, Rect* content) const {
  RectTransform* c = content_.Get();
  RectTransform* v = viewport();
  if (!c || !v) return false;
  *view = v->rect();
  auto corners = c->WorldCorners();
  Vector2 lo = v->ScreenToLocal(corners[0]), hi = lo;
  for (const Vector2& p : corners) {
    Vector2 l = v->ScreenToLocal(p);
    lo = Vector2::Min(lo, l);
    hi = Vector2::Max(hi, l);
  }
  *content = {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
  return true;
}

void ScrollRect::MoveContent(Vector2 d) {
  RectTransform* c = content_.Get();
  if (!c || (d.x == 0 && d.y == 0)) return;
  // Viewport units to the content parent's units (the same when the content sits in the viewport).
  RectTransform* v = viewport();
  Transform* cp = c->transform()->parent();
  if (cp && v && cp != v->transform()) {
    // Converting two points and subtracting cancels the offset between the spaces and keeps scale
    // and rotation. A parent at twice the viewport's scale halves d.
    Vector3 a = cp->InverseTransformPoint(v->transform()->TransformPoint({0, 0, 0}));
    Vector3 b = cp->InverseTransformPoint(v->transform()->TransformPoint({d.x, d.y, 0}));
    d = Vector2{b.x - a.x, b.y - a.y};
  }
  c->set_anchoredPosition(c->anchoredPosition() + d);
}

void ScrollRect::Clamp() {
  Rect view, box;
  if (!Boxes(&view, &box)) return;
  Vector2 off;
  // Gives the shift for one axis. Content that fits is lined up with one edge: the minimum for x,
  // the maximum for y, as y grows upward. Larger content moves only to close a gap: view 0..100
  // with content 10..300 gives -10.
  auto axis = [](float vmin, float vmax, float cmin, float cmax, bool alignMax) {
    float vs = vmax - vmin, cs = cmax - cmin;
    if (cs <= vs + 1e-4f) return alignMax ? vmax - cmax : vmin - cmin;
    if (cmin > vmin) return vmin - cmin;
    if (cmax < vmax) return vmax - cmax;
    return 0.0f;
  };
  if (horizontal) off.x = axis(view.x, view.x + view.width, box.x, box.x + box.width, false);
  if (vertical) off.y = axis(view.y, view.y + view.height, box.y, box.y + box.height, true);
  // The tolerance keeps rounding noise from moving the content and notifying listeners on every
  // layout pass.
  if (std::fabs(off.x) > 1e-4f || std::fabs(off.y) > 1e-4f) {
    MoveContent(off);
    onValueChanged.Invoke(normalizedPosition());
  }
}

// With a view 100 high at 0 and content 300 high starting at -50, y is 50 / 200 = 0.25. Content
// that fits reports left and top, 0 and 1.
Vector2 ScrollRect::normalizedPosition() {
  Rect view, box;
  if (!Boxes(&view, &box)) return {};
  Vector2 n;
  float ex = box.width - view.width, ey = box.height - view.height;
  n.x = ex > 1e-4f ? (view.x - box.x) / ex : 0.0f;
  n.y = ey > 1e-4f ? (view.y - box.y) / ey : 1.0f;
  return n;
}

// Solves the formula of normalizedPosition for the content's position. An axis whose content fits
// is left alone, and listeners run even when nothing moved.
void ScrollRect::set_normalizedPosition(Vector2 n) {
  if (!std::isfinite(n.x) || !std::isfinite(n.y)) return;
  Rect view, box;
  if (!Boxes(&view, &box)) return;
  n = {Mathf::Clamp01(n.x), Mathf::Clamp01(n.y)};
  Vector2 d;
  float ex = box.width - view.width, ey = box.height - view.height;
  if (ex > 1e-4f) d.x = (view.x - n.x * ex) - box.x;
  if (ey > 1e-4f) d.y = (view.y - n.y * ey) - box.y;
  MoveContent(d);
  onValueChanged.Invoke(normalizedPosition());
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
  if (!content_.Get()) return;
  dragging_ = true;
  dragPointer_ = e.pointerId;
  // From where the press began, so the content stays under the finger past the drag threshold.
  startPointer_ = viewport()->ScreenToLocal(e.pressPosition);
  Rect view, box;
  Boxes(&view, &box);
  startContent_ = box.min();
}

void ScrollRect::OnDrag(PointerEventData& e) {
  if (!dragging_ || e.pointerId != dragPointer_) return;
  Vector2 now = viewport()->ScreenToLocal(e.position);
  // Works from the drag's start rather than adding up steps, so after overshooting an edge the
  // content meets the finger again on the way back.
  Vector2 want = startContent_ + (now - startPointer_);
  Rect view, box;
  if (!Boxes(&view, &box)) return;
  Vector2 d = want - box.min();
  if (!horizontal) d.x = 0;
  if (!vertical) d.y = 0;
  MoveContent(d);
  Clamp();
  // Clamp may already have notified, so listeners can run twice for one step.
  onValueChanged.Invoke(normalizedPosition());
}

void ScrollRect::OnEndDrag(PointerEventData& e) {
  // The end of another pointer's drag leaves this one going.
  if (e.pointerId == dragPointer_) dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& e) {
  Vector2 d = e.scrollDelta;
  // A plain wheel scrolls whichever axis is enabled; wheel up shows what is above.
  if (vertical && !horizontal && d.y == 0) d.y = d.x;
  if (horizontal && !vertical && d.x == 0) d.x = d.y;
  // A wheel delta of 1 at sensitivity 40 moves the content 40 units down.
  Vector2 move{horizontal ? -d.x * scrollSensitivity : 0.0f, vertical ? -d.y * scrollSensitivity : 0.0f};
  if (!horizontal || !vertical) {
    if (!horizontal) move.x = 0;
    if (!vertical) move.y = 0;
  }
  MoveContent(move);
  Clamp();
  onValueChanged.Invoke(normalizedPosition());
}

}  // namespace eng

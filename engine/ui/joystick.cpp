/*
 * Turns a held pointer or four direction keys into a vector of length at most 1, moves the handle
 * to match and reports changes through onMove. The first pointer to press owns the stick until it
 * is released or the component is disabled, and keys are read only while no pointer holds it.
 */
#include "engine/ui/joystick.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/ui/canvas.h"

namespace eng {

Joystick::Joystick() { SetTickFlags(kTickUpdate); }

float Joystick::EffectiveRadius() const {
  if (radius > 0 && std::isfinite(radius)) return radius;
  Vector2 s = RectTransform::Of(gameObject())->size();
  // The floor of 1 keeps Follow's division valid for a rect with no size.
  return std::max(1.0f, std::min(s.x, s.y) * 0.5f);
}

void Joystick::SetKeys(KeyCode up, KeyCode down, KeyCode left, KeyCode right) {
  keys_[0] = up;
  keys_[1] = down;
  keys_[2] = left;
  keys_[3] = right;
}

void Joystick::Set(Vector2 v, bool notify) {
  // The handle moves before the equality test, so it is placed correctly even if only the radius
  // changed.
  if (RectTransform* h = handle_.Get()) h->set_anchoredPosition(v * EffectiveRadius());
  if (v == value_) return;
  value_ = v;
  if (notify) onMove.Invoke(v);
}

void Joystick::Follow(Vector2 screen) {
  RectTransform* rt = RectTransform::Of(gameObject());
  Rect r = rt->rect();
  Vector2 local = rt->ScreenToLocal(screen) - r.center();
  Vector2 v = Vector2::ClampMagnitude(local / EffectiveRadius(), 1.0f);
  // Values past the dead zone are not rescaled: with 0.2, a length of 0.19 becomes 0 and 0.2 stays
  // 0.2.
  if (v.magnitude() < deadZone) v = {};
  Set(v);
}

void Joystick::OnPointerDown(PointerEventData& e) {
  if (!isActiveAndEnabled() || !CanvasGroup::InteractableAt(gameObject())) return;
  if (pointerId_ != kNoPointer) return;  // already held by another finger
  pointerId_ = e.pointerId;
  keysDriving_ = false;
  Follow(e.position);
}

void Joystick::OnDrag(PointerEventData& e) {
  if (e.pointerId != pointerId_) return;
  Follow(e.position);
}

void Joystick::OnPointerUp(PointerEventData& e) {
  if (e.pointerId != pointerId_) return;
  pointerId_ = kNoPointer;
  if (RectTransform* h = handle_.Get()) h->set_anchoredPosition({});
  value_ = {};
  // Sent even if the value was already zero, unlike in Set, so listeners hear of each release.
  onMove.Invoke(Vector2{});
}

void Joystick::Update() {
  if (pointerId_ != kNoPointer) return;
  bool any = false;
  for (KeyCode k : keys_) any = any || k != KeyCode::None;
  if (!any) return;
  auto held = [](KeyCode k) { return k != KeyCode::None && Input::GetKey(k); };
  Vector2 v{(held(keys_[3]) ? 1.0f : 0.0f) - (held(keys_[2]) ? 1.0f : 0.0f),
            (held(keys_[0]) ? 1.0f : 0.0f) - (held(keys_[1]) ? 1.0f : 0.0f)};
  // Opposite keys cancel, and a diagonal (1, 1) becomes about (0.71, 0.71), no faster than a
  // straight push.
  v = v.normalized();
  // keysDriving_ lets one zero through after the keys are released; after that, a value set from
  // elsewhere is left alone.
  if (v.x == 0 && v.y == 0 && !keysDriving_) return;
  keysDriving_ = v.x != 0 || v.y != 0;
  Set(v);
}

// Resets without calling onMove. A finger still down no longer matches pointerId_, so its drags
// are ignored until a new press.
void Joystick::OnDisable() {
  pointerId_ = kNoPointer;
  keysDriving_ = false;
  value_ = {};
  if (RectTransform* h = handle_.Get()) h->set_anchoredPosition({});
}

}  // namespace eng

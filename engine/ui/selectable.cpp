/*
 * Keeps the state of interactive widgets and passes their changes to listeners. Pointer events set
 * pressed and hovered flags in a shared base, which picks the tint from them; buttons, toggles and
 * sliders build on that and act on presses, clicks and drags only while IsInteractable holds. A
 * toggle going on has its group switch the others off. Slider changes all go through Set, which
 * clamps, redraws and then notifies.
 */
#include "engine/ui/selectable.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/ui/canvas.h"

namespace eng {

// ---- Selectable ----

Selectable::Selectable() { SetTickFlags(kTickNone); }

// Hover is kept, so the highlight returns if the widget is switched on again under the pointer.
void Selectable::set_interactable(bool b) {
  interactable_ = b;
  if (!b) pressed_ = false;
  RefreshTint();
}

bool Selectable::IsInteractable() const {
  return interactable_ && isActiveAndEnabled() && CanvasGroup::InteractableAt(gameObject());
}

void Selectable::OnPointerDown(PointerEventData&) {
  if (!IsInteractable()) return;
  // Counts presses rather than storing a flag, so with two fingers down the widget stays pressed
  // until both lift.
  ++pressCount_;
  pressed_ = true;
  RefreshTint();
}

void Selectable::OnPointerUp(PointerEventData&) {
  // The floor at 0 is needed because a release can arrive for a press that was refused, or whose
  // count OnDisable has cleared.
  pressCount_ = std::max(0, pressCount_ - 1);
  pressed_ = pressCount_ > 0;
  RefreshTint();
}

void Selectable::OnPointerEnter(PointerEventData&) {
  hovered_ = true;
  RefreshTint();
}

void Selectable::OnPointerExit(PointerEventData&) {
  hovered_ = false;
  RefreshTint();
}

void Selectable::OnEnable() { RefreshTint(); }

// Clears the state so that the widget does not come back pressed or highlighted.
void Selectable::OnDisable() {
  pressed_ = false;
  pressCount_ = 0;
  hovered_ = false;
  RefreshTint();
}

void Selectable::RefreshTint() {
  Graphic* g = target_.Get();
  if (!g) return;
  Color c = colors.normalColor;
  // The order sets the precedence: disabled beats pressed, and pressed beats hovered.
  if (!IsInteractable())
    c = colors.disabledColor;
  else if (pressed_)
    c = colors.pressedColor;
  else if (hovered_)
    c = colors.highlightedColor;
  g->set_tint(c * colors.colorMultiplier);
}

// ---- Button ----

void Button::OnPointerDown(PointerEventData& e) {
  // The base runs first, so the pressed state and tint are set before listeners run.
  Selectable::OnPointerDown(e);
  if (IsInteractable()) onPointerDown.Invoke();
}

void Button::OnPointerClick(PointerEventData&) { Press(); }

void Button::Press() {
  if (!IsInteractable()) return;
  onClick.Invoke();
}

// ---- ToggleGroup / Toggle ----

ToggleGroup::ToggleGroup() { SetTickFlags(kTickNone); }

void ToggleGroup::Register(Toggle* t) {
  for (auto& r : toggles_)
    if (r.Get() == t) return;
  toggles_.push_back(t);
}

void ToggleGroup::Unregister(Toggle* t) {
  // Also sweeps out references whose toggle is gone.
  toggles_.erase(std::remove_if(toggles_.begin(), toggles_.end(),
                                [&](const Ref<Toggle>& r) { return !r || r.Get() == t; }),
                 toggles_.end());
}

void ToggleGroup::NotifyOn(Toggle* on) {
  // Works on a copy, because set_isOn runs listeners that may add or remove toggles and so
  // invalidate the loop.
  auto copy = toggles_;
  for (auto& r : copy)
    if (Toggle* t = r.Get(); t && t != on && t->isOn()) t->set_isOn(false);
}

bool ToggleGroup::AnyOnExcept(const Toggle* except) const {
  for (auto& r : toggles_)
    if (Toggle* t = r.Get(); t && t != except && t->isOn()) return true;
  return false;
}

bool ToggleGroup::AnyOn() const {
  for (auto& r : toggles_)
    if (Toggle* t = r.Get(); t && t->isOn()) return true;
  return false;
}

// Leaves the group so that its list does not keep an entry for a dead toggle.
Toggle::~Toggle() {
  if (ToggleGroup* g = group_.Get()) g->Unregister(this);
}

void Toggle::set_graphic(Graphic* g) {
  graphic_ = g;
  UpdateGraphic();
}

void Toggle::set_group(ToggleGroup* g) {
  if (ToggleGroup* old = group_.Get()) old->Unregister(this);
  group_ = g;
  if (g) {
    // Must come before NotifyOn: the others may go off only if the group's list already holds a
    // toggle that is on.
    g->Register(this);
    if (isOn_) g->NotifyOn(this);
  }
}

// A silent change skips the rule about the last toggle. Others that are switched off as a result
// still notify their own listeners.
void Toggle::Set(bool on, bool notify) {
  if (on == isOn_) return;
  ToggleGroup* g = group_.Get();
  // The last toggle of a group that may not be empty stays on.
  if (!on && g && !g->allowSwitchOff && notify && !g->AnyOnExcept(this)) return;
  // Set before NotifyOn, since each toggle it switches off asks AnyOnExcept and must find this one
  // on. Otherwise the last-toggle rule would refuse.
  isOn_ = on;
  UpdateGraphic();
  if (on && g) g->NotifyOn(this);
  if (notify) onValueChanged.Invoke(on);
}

void Toggle::UpdateGraphic() {
  // Switches the graphic's whole object, so the graphic needs an object other than the toggle's
  // own, or going off would deactivate the toggle too.
  if (Graphic* gr = graphic_.Get()) gr->gameObject()->SetActive(isOn_);
}

void Toggle::OnPointerClick(PointerEventData&) {
  if (!IsInteractable()) return;
  set_isOn(!isOn_);
}

// ---- Slider ----

float Slider::Clamp(float v) const {
  // Sorted because the two setters are independent and may leave min_ above max_.
  float lo = std::min(min_, max_), hi = std::max(min_, max_);
  v = Mathf::Clamp(v, lo, hi);
  if (whole_) v = std::round(v);
  return v;
}

void Slider::Set(float v, bool notify) {
  if (!std::isfinite(v)) {
    Log::Error("Slider: non-finite value ignored");
    return;
  }
  v = Clamp(v);
  // Redraws even for an equal value, as the range may have changed: 5 in 0..10 sits at 0.5, but in
  // 0..20 at 0.25.
  if (v == value_) {
    UpdateVisuals();
    return;
  }
  value_ = v;
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(v);
}

void Slider::set_minValue(float v) {
  if (!std::isfinite(v)) return;
  min_ = v;
  // Runs the old value through Set again, which pulls it into the new range and notifies if it
  // moved.
  Set(value_, true);
}

void Slider::set_maxValue(float v) {
  if (!std::isfinite(v)) return;
  max_ = v;
  Set(value_, true);
}

void Slider::set_wholeNumbers(bool w) {
  whole_ = w;
  Set(value_, true);
}

float Slider::normalizedValue() const {
  // An empty range has no position to compute, so it counts as 0.
  if (max_ == min_) return 0.0f;
  return Mathf::InverseLerp(min_, max_, value_);
}

// On a range of 0..10, 0.25 gives 2.5, or 3 with whole numbers.
void Slider::set_normalizedValue(float n) {
  if (!std::isfinite(n)) return;
  set_value(Mathf::Lerp(min_, max_, n));
}

void Slider::UpdateVisuals() {
  float n = normalizedValue();
  if (Reversed()) n = 1.0f - n;
  if (RectTransform* f = fill_.Get()) {
    Vector2 lo{0, 0}, hi{1, 1};
    int axis = Horizontal() ? 0 : 1;
    // A reversed slider fills from the far end: value 0.25 gives n = 0.75 and a fill from 0.75 to
    // 1.
    if (Reversed())
      (axis == 0 ? lo.x : lo.y) = n;
    else
      (axis == 0 ? hi.x : hi.y) = n;
    f->SetAnchors(lo, hi);
  }
  if (RectTransform* h = handle_.Get()) {
    // Both anchors meet at n along the slider's axis, so the handle moves without being stretched;
    // across it the handle spans its parent.
    Vector2 lo{0, 0}, hi{1, 1};
    if (Horizontal())
      lo.x = hi.x = n;
    else
      lo.y = hi.y = n;
    h->SetAnchors(lo, hi);
  }
}

void Slider::OnEnable() {
  Selectable::OnEnable();
  UpdateVisuals();
}

// Anchors are fractions of the parent, so the pointer must be measured in the parent of the
// handle, or failing that of the fill.
RectTransform* Slider::DragArea() const {
  if (RectTransform* h = handle_.Get())
    if (RectTransform* p = h->parentRect()) return p;
  if (RectTransform* f = fill_.Get())
    if (RectTransform* p = f->parentRect()) return p;
  return RectTransform::Of(gameObject());
}

void Slider::UpdateDrag(Vector2 screen) {
  RectTransform* area = DragArea();
  if (!area) return;
  Rect r = area->rect();
  Vector2 l = area->ScreenToLocal(screen) - grabOffset_;
  float len = Horizontal() ? r.width : r.height;
  if (len <= 0) return;
  // Subtracts r.x or r.y because a rect need not start at 0. In an area of length 200 a pointer 50
  // units in gives 0.25.
  float n = Horizontal() ? (l.x - r.x) / len : (l.y - r.y) / len;
  n = Mathf::Clamp01(n);
  // Undoes the mirroring that UpdateVisuals applies.
  if (Reversed()) n = 1.0f - n;
  set_normalizedValue(n);
}

void Slider::OnPointerDown(PointerEventData& e) {
  Selectable::OnPointerDown(e);
  if (!IsInteractable()) return;
  dragPointer_ = e.pointerId;
  // Cleared first, or a press on the track would be shifted by the offset of an earlier grab.
  grabOffset_ = {};
  RectTransform* h = handle_.Get();
  if (h && h->gameObject()->activeInHierarchy() && h->ContainsScreenPoint(e.position)) {
    // Grabbing the handle keeps the value where it is; drags move it from there.
    RectTransform* area = DragArea();
    Vector2 handleCentre = area->ScreenToLocal(h->transform()->position());
    Vector2 p = area->ScreenToLocal(e.position);
    // A press 6 units right of the handle's position stores 6, which UpdateDrag takes off again,
    // so the handle does not jump.
    grabOffset_ = p - handleCentre;
    if (!Horizontal()) grabOffset_.x = 0;
    else grabOffset_.y = 0;
    return;
  }
  UpdateDrag(e.position);
}

// Without the threshold a drag follows from the first movement, which small adjustments need.
void Slider::OnInitializePotentialDrag(PointerEventData& e) { e.useDragThreshold = false; }

void Slider::OnDrag(PointerEventData& e) {
  if (!IsInteractable() || e.pointerId != dragPointer_) return;
  UpdateDrag(e.position);
}

}  // namespace eng

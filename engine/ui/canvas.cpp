/*
 * Holds enabled canvases in a registry that OnEnable and OnDisable maintain, and sorts the active
 * roots among them into draw order. One scale, computed from the window size and the reference
 * resolution, serves both to fit a canvas to the window and to convert units for its elements. The
 * other lookups walk up the parent chain to find the root canvas or to combine canvas groups.
 * Changing a scaling input, or enabling or disabling a canvas, bumps the interface epoch.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/ui/ui_system.h"

namespace eng {

namespace {
std::vector<Canvas*>& Registry() {
  static std::vector<Canvas*> r;
  return r;
}
uint64_t g_sequence = 0;
}  // namespace

Canvas::Canvas() : sequence_(++g_sequence) { SetTickFlags(kTickNone); }

// Erases here as well as in OnDisable, because the registry holds raw pointers that must not
// outlive the canvas.
Canvas::~Canvas() {
  auto& r = Registry();
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

void Canvas::set_matchWidthOrHeight(float m) {
  if (!std::isfinite(m)) {
    Log::Error("Canvas: non-finite matchWidthOrHeight ignored");
    return;
  }
  float v = Mathf::Clamp01(m);
  if (v != match_) interface_epoch::Bump();
  match_ = v;
}

void Canvas::set_referenceResolution(Vector2 r) {
  // The size test is a negated comparison so that NaN fails it too.
  if (!(r.x >= 1.0f && r.y >= 1.0f) || !std::isfinite(r.x) || !std::isfinite(r.y)) {
    Log::Error("Canvas: reference resolution must be at least 1x1");
    return;
  }
  if (r.x != reference_.x || r.y != reference_.y) interface_epoch::Bump();
  reference_ = r;
}

// Blends the two ratios as logarithms, so at match 0.5 doubling one side and halving the other
// cancel out. For 3840x1080 against 1920x1080 at 0.5, lw is 1 and lh is 0, giving 2^0.5, about
// 1.41. A window with no area gives 1, so FitToScreen never divides by zero on its account.
float Canvas::ScaleFor(int w, int h, Vector2 reference, float match) {
  if (w <= 0 || h <= 0 || reference.x <= 0 || reference.y <= 0) return 1.0f;
  float lw = std::log2(static_cast<float>(w) / reference.x);
  float lh = std::log2(static_cast<float>(h) / reference.y);
  return std::exp2(lw + (lh - lw) * Mathf::Clamp01(match));
}

float Canvas::scaleFactor() const {
  Vector2Int s = UI::screenSize();
  return ScaleFor(s.x, s.y, reference_, match_);
}

// Does not ask whether the outer canvas is enabled, so under a disabled one the inner canvas is
// still not a root and DrawOrder lists neither.
bool Canvas::isRootCanvas() const {
  for (Object* p = gameObject()->parent(); p; p = p->parent())
    if (p->GetComponent<Canvas>()) return false;
  return true;
}

void Canvas::FitToScreen() {
  Vector2Int s = UI::screenSize();
  float k = scaleFactor();
  RectTransform* rt = RectTransform::Of(gameObject());
  Transform* t = transform();
  Vector3 sc{k, k, 1.0f};
  if (t->localScale() != sc) t->SetLocalScale(sc);
  if (t->localRotation() != Quaternion::identity()) t->SetLocalRotation(Quaternion::identity());
  if (rt->anchorMin() != Vector2{} || rt->anchorMax() != Vector2{}) rt->SetAnchors({}, {});
  if (rt->pivot() != Vector2{0.5f, 0.5f}) rt->set_pivot({0.5f, 0.5f});
  // At 1280x720 with the default reference, k is 2/3 and the size comes out as 1920x1080 units.
  Vector2 size{s.x / k, s.y / k};
  if (rt->sizeDelta() != size) rt->set_sizeDelta(size);
  Vector2 centre{s.x * 0.5f, s.y * 0.5f};
  if (rt->anchoredPosition() != centre) rt->set_anchoredPosition(centre);
}

void Canvas::Awake() {
  FitToScreen();
}

void Canvas::OnEnable() {
  interface_epoch::Bump();  // a canvas coming back may have missed a change of screen size
  auto& r = Registry();
  if (std::find(r.begin(), r.end(), this) == r.end()) r.push_back(this);
}

void Canvas::OnDisable() {
  interface_epoch::Bump();
  auto& r = Registry();
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

std::vector<Canvas*> Canvas::DrawOrder() {
  std::vector<Canvas*> out;
  DrawOrder(out);
  return out;
}

void Canvas::DrawOrder(std::vector<Canvas*>& out) {
  out.clear();
  for (Canvas* c : Registry())
    if (c->isActiveAndEnabled() && c->isRootCanvas()) out.push_back(c);
  // Sequences are unique, so the order is total and a plain sort keeps ties as made.
  std::sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
    if (a->sortingOrder() != b->sortingOrder()) return a->sortingOrder() < b->sortingOrder();
    return a->sequence() < b->sequence();
  });
}

// Overwrites found on the way up, so the outermost canvas wins.
Canvas* RootCanvasOf(const Object* o) {
  Canvas* found = nullptr;
  for (; o; o = o->parent())
    if (auto* c = o->GetComponent<Canvas>()) found = c;
  return found;
}

float UiScaleOf(const Object* o) {
  Canvas* c = RootCanvasOf(o);
  return c ? c->scaleFactor() : 1.0f;
}

CanvasGroup::CanvasGroup() { SetTickFlags(kTickNone); }

void CanvasGroup::set_alpha(float a) {
  if (!std::isfinite(a)) {
    Log::Error("CanvasGroup: non-finite alpha ignored");
    return;
  }
  alpha_ = Mathf::Clamp01(a);
}

float CanvasGroup::AlphaOf(const Object* o) {
  float a = 1.0f;
  for (; o; o = o->parent()) {
    for (const auto& c : o->components())  // in place: this runs for every element each frame
      if (auto* g = dynamic_cast<CanvasGroup*>(c.get()); g && g->enabled()) a *= g->alpha();
    // Checked after this object's groups, so a group on the root canvas itself still counts.
    if (o->GetComponent<Canvas>() && o->GetComponent<Canvas>()->isRootCanvas()) break;
  }
  return a;
}

// Unlike AlphaOf, this carries on past the root canvas to the top of the tree.
bool CanvasGroup::InteractableAt(const Object* o) {
  for (; o; o = o->parent())
    for (const auto& c : o->components())
      if (auto* g = dynamic_cast<CanvasGroup*>(c.get()); g && g->enabled() && !g->interactable()) return false;
  return true;
}

RectMask::RectMask() { SetTickFlags(kTickNone); }

}  // namespace eng

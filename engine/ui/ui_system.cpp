/*
 * Lays out and draws the canvases and turns touches and the mouse into handler calls. The shared
 * data sits in one State reached through S(), with a PointerState for each touch that is down.
 * ProcessPointers updates the layout before it hit-tests, then Press picks the targets of a touch,
 * and Move and Release send to those same targets until it lifts. Draw updates the layout again
 * and walks the canvases in the order that Raycast walks backwards. Nothing here takes a lock, so
 * calls must come from one thread.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <string>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/pointer.h"
#include "engine/ui/selectable.h"

namespace eng {

namespace {

// One touch from press to release. Its targets are picked once, at the press, and held as Refs, so
// an object destroyed in between reads as null and gets no more events.
struct PointerState {
  int id = 0;
  Ref<Object> press;  // receives down, up and click
  Ref<Object> drag;   // receives drags
  Vector2 pressPosition;
  Vector2 last;
  bool dragging = false;
  bool useThreshold = true;
  bool eligibleForClick = false;
  bool overUI = false;
};

struct State {
  Vector2Int screen{1920, 1080};
  std::map<int, PointerState> pointers;
  // Per frame, whether each pointer is over the interface. A flat list: a frame has a few pointers,
  // and the list keeps its capacity, so a steady frame does not allocate.
  std::vector<std::pair<int, bool>> overThisFrame;
  std::vector<int> seen;  // pointers present this frame
  bool pressBeganOverUI = false;
  bool mouseOver = false;
  Ref<Object> hover;
  // Canvas orders, one per use so a use inside another cannot change the list it walks.
  std::vector<Canvas*> layoutOrder, drawOrder, hitOrder;
  UI::LayoutCounts layoutCounts;
  // The layout check's record of a canvas before its pass: each rect and what it held.
  std::vector<std::pair<Ref<Object>, RectTransform::LayoutState>> checkBefore;
};

// Returns a reference so that SetLayoutCheck can assign through it. The environment is read once,
// on the first call, and nothing but the exact text "1" selects Abort.
UI::LayoutCheck& CheckMode() {
  static UI::LayoutCheck mode = [] {
    const char* v = std::getenv("RAGYARD_UI_LAYOUT_CHECK");
    return v && std::strcmp(v, "1") == 0 ? UI::LayoutCheck::Abort : UI::LayoutCheck::Off;
  }();
  return mode;
}

State& S() {
  static State s;
  return s;
}

// Null means that nothing is recorded yet for this pointer, which differs from a recorded false.
// The result points into the list, so read it before the list is changed.
const bool* OverThisFrame(int pointerId) {
  for (const auto& [id, over] : S().overThisFrame)
    if (id == pointerId) return &over;
  return nullptr;
}

void SetOverThisFrame(int pointerId, bool over) {
  for (auto& [id, o] : S().overThisFrame)
    if (id == pointerId) {
      o = over;
      return;
    }
  S().overThisFrame.emplace_back(pointerId, over);
}

// Calls fn on every component of o implementing H; an exception ends only that call.
template <class H, class Fn>
void Send(Object* o, Fn fn) {
  if (!o) return;
  // The matching components are gathered as Refs before the first call, because a handler may add,
  // remove or destroy components while the loop runs. Each one is checked again just before its
  // turn.
  std::vector<Ref<Component>> comps;
  for (const auto& c : o->components())
    if (dynamic_cast<H*>(c.get())) comps.emplace_back(c.get());
  for (auto& r : comps) {
    Component* c = r.Get();
    if (!c || !c->isActiveAndEnabled()) continue;
    try {
      fn(dynamic_cast<H*>(c));
    } catch (const std::exception& ex) {
      Log::Exception(std::string("UI pointer handler ") + c->TypeName() + ": " + ex.what());
    } catch (...) {
      Log::Exception("UI pointer handler " + c->TypeName() + ": unknown exception");
    }
  }
}

// Looks at the component's own enabled flag; Send also asks whether the object is active.
template <class H>
bool Has(const Object* o) {
  for (const auto& c : o->components())
    if (dynamic_cast<H*>(c.get()) && c->enabled()) return true;
  return false;
}

// Nearest object, from o up, with an enabled component implementing any of Hs.
template <class... Hs>
Object* FindHandler(Object* o) {
  for (; o; o = o->parent()) {
    if ((Has<Hs>(o) || ...)) return o;
    // The root canvas is itself tested before the walk stops, so events cannot climb to objects
    // above the interface.
    if (o->GetComponent<Canvas>() && o->GetComponent<Canvas>()->isRootCanvas()) break;
  }
  return nullptr;
}

// Walks in drawing order and lets each hit overwrite the one before, so what remains is the
// topmost: a child wins over its parent and a later sibling over an earlier one. That is why a hit
// does not end the walk. A mask cuts off its children but not its own graphic, as in DrawNode.
void WalkHits(Object* o, Vector2 p, UiHit* out) {
  if (!o->activeInHierarchy()) return;
  // Straight over the component list: hit tests run for every element more than once a frame.
  for (const auto& c : o->components())
    if (auto* g = dynamic_cast<CanvasGroup*>(c.get()); g && g->enabled() && !g->blocksRaycasts()) return;
  auto* rt = o->GetComponent<RectTransform>();
  for (const auto& c : o->components())
    if (auto* g = dynamic_cast<Graphic*>(c.get());
        g && g->enabled() && g->raycastTarget() && rt && rt->ContainsScreenPoint(p)) {
      out->object = o;
      out->graphic = g;
    }
  if (auto* m = o->GetComponent<RectMask>(); m && m->enabled() && rt && !rt->ContainsScreenPoint(p)) return;
  for (Transform* t : o->transform()->children()) WalkHits(t->gameObject(), p, out);
}

RectInt ToPixels(Rect r) {
  int x0 = static_cast<int>(std::floor(r.x)), y0 = static_cast<int>(std::floor(r.y));
  int x1 = static_cast<int>(std::ceil(r.x + r.width)), y1 = static_cast<int>(std::ceil(r.y + r.height));
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

void DrawNode(Object* o, UiDrawContext& ctx) {
  if (!o->activeSelf()) return;
  float saved = ctx.alpha;
  // Straight over the component list: no per-node lists are made in a frame.
  RectMask* mask = nullptr;
  // This loop must finish before any graphic draws, since a group or a selectable may stand after
  // the graphic in the list. Alphas multiply on the way down: a group at 0.5 inside another at 0.5
  // gives 0.25. Both ways out below restore the saved value for the siblings.
  for (const auto& c : o->components()) {
    if (auto* g = dynamic_cast<CanvasGroup*>(c.get()); g && g->enabled()) ctx.alpha *= g->alpha();
    if (auto* s = dynamic_cast<Selectable*>(c.get())) s->RefreshTint();
    if (!mask) mask = dynamic_cast<RectMask*>(c.get());
  }
  if (ctx.alpha <= 0.0f) {  // a faded-out screen draws nothing below it
    ctx.alpha = saved;
    return;
  }
  for (size_t i = 0; i < o->components().size(); ++i) {
    auto* g = dynamic_cast<Graphic*>(o->components()[i].get());
    if (!g || !g->enabled()) continue;
    try {
      g->Draw(ctx);
    } catch (const std::exception& ex) {
      Log::Exception(std::string("UI draw: ") + ex.what());
    }
  }
  auto* rt = o->GetComponent<RectTransform>();
  bool clip = mask && mask->enabled() && rt;
  // Pushed after the object's own graphics have drawn, so the mask clips its children alone.
  if (clip) ctx.list->PushClip(ToPixels(rt->WorldBounds()));
  // By index: the list is read again each step, so a change made while drawing cannot leave it.
  Transform* tf = o->transform();
  for (int i = 0; i < tf->childCount(); ++i) DrawNode(tf->GetChild(i)->gameObject(), ctx);
  if (clip) ctx.list->PopClip();
  ctx.alpha = saved;
}

PointerEventData MakeEvent(const PointerState& st, Vector2 pos, Vector2 delta) {
  PointerEventData e;
  e.pointerId = st.id;
  e.position = pos;
  e.delta = delta;
  e.pressPosition = st.pressPosition;
  e.dragging = st.dragging;
  e.useDragThreshold = st.useThreshold;
  e.eligibleForClick = st.eligibleForClick;
  e.pointerPress = st.press.Get();
  e.pointerDrag = st.drag.Get();
  return e;
}

// A drag begins once the pointer is more than kDragThreshold from the press point. Pressed at x =
// 100, a move to 106 sends nothing; a move to 112 is 12 away and begins the drag. Its delta is 6,
// not 12, because st.last follows the pointer even below the threshold.
void Move(PointerState& st, Vector2 pos) {
  Vector2 delta = pos - st.last;
  if (delta.x == 0 && delta.y == 0) return;
  st.last = pos;
  Object* d = st.drag.Get();
  if (!d) return;
  if (!st.dragging) {
    bool far = (pos - st.pressPosition).magnitude() > UI::kDragThreshold;
    if (st.useThreshold && !far) return;
    st.dragging = true;
    PointerEventData e = MakeEvent(st, pos, delta);
    Send<IBeginDragHandler>(d, [&](IBeginDragHandler* h) { h->OnBeginDrag(e); });
    // A drag taken by another element (a scroll view around a button) ends the press there.
    if (Object* p = st.press.Get(); p && p != d) {
      Send<IPointerUpHandler>(p, [&](IPointerUpHandler* h) { h->OnPointerUp(e); });
      st.press.Reset();
      st.eligibleForClick = false;
    }
  }
  // Read again, because the handlers just called may have destroyed the target. The step that
  // begins a drag goes on to send its first OnDrag too.
  d = st.drag.Get();
  if (!d) return;
  PointerEventData e = MakeEvent(st, pos, delta);
  Send<IDragHandler>(d, [&](IDragHandler* h) { h->OnDrag(e); });
}

// Ends a press. The last move is delivered first, so it can still begin a drag, and the event made
// after it carries the final flags. A canceled press gets its pointer up and end of drag, but
// neither the move nor a click.
void Release(PointerState& st, Vector2 pos, bool canceled) {
  if (!canceled) Move(st, pos);
  PointerEventData e = MakeEvent(st, pos, {});
  if (Object* p = st.press.Get()) {
    Send<IPointerUpHandler>(p, [&](IPointerUpHandler* h) { h->OnPointerUp(e); });
    if (!canceled && st.eligibleForClick) {
      UiHit now = UI::Raycast(pos);
      Object* target = FindHandler<IPointerClickHandler>(now.object);
      // A click needs the same object under the pointer at both ends, so sliding off a button
      // before lifting gives none. The press target is read again in case OnPointerUp destroyed
      // it.
      if (target && target == st.press.Get())
        Send<IPointerClickHandler>(target, [&](IPointerClickHandler* h) { h->OnPointerClick(e); });
    }
  }
  if (st.dragging)
    if (Object* d = st.drag.Get()) Send<IEndDragHandler>(d, [&](IEndDragHandler* h) { h->OnEndDrag(e); });
}

void Press(const Touch& t, bool isPrimary) {
  State& s = S();
  // The finger began again without an end in between. The old press is canceled first, so its
  // target gets an up before the new down.
  if (auto it = s.pointers.find(t.fingerId); it != s.pointers.end()) {
    Release(it->second, it->second.last, true);
    s.pointers.erase(it);
  }
  UiHit hit = UI::Raycast(t.position);
  if (isPrimary) s.pressBeganOverUI = hit.blocked;
  PointerState st;
  st.id = t.fingerId;
  st.pressPosition = st.last = t.position;
  st.overUI = hit.blocked;
  if (hit.object) {
    st.press = FindHandler<IPointerDownHandler, IPointerUpHandler, IPointerClickHandler>(hit.object);
    st.drag = FindHandler<IBeginDragHandler, IDragHandler, IEndDragHandler>(hit.object);
    st.eligibleForClick = true;
    PointerEventData e = MakeEvent(st, t.position, {});
    if (Object* d = st.drag.Get()) {
      Send<IInitializePotentialDragHandler>(d, [&](IInitializePotentialDragHandler* h) {
        h->OnInitializePotentialDrag(e);
      });
      // The handler can switch the threshold off in the event, so its answer is copied back into
      // the state. The event is then rebuilt below, and OnPointerDown sees the new value.
      st.useThreshold = e.useDragThreshold;
    }
    if (Object* p = st.press.Get()) {
      e = MakeEvent(st, t.position, {});
      Send<IPointerDownHandler>(p, [&](IPointerDownHandler* h) { h->OnPointerDown(e); });
    }
  }
  // Stored even when no element was hit: the targets stay empty, but overUI still tells whether
  // the touch began over a modal canvas.
  s.pointers[t.fingerId] = st;
}

}  // namespace

Vector2Int UI::screenSize() { return S().screen; }

void UI::SetScreenSize(int w, int h) {
  if (w <= 0 || h <= 0) {
    Log::LogOnce(LogLevel::Warning, "ui.screen", "UI::SetScreenSize: window size must be positive");
    return;
  }
  // Bumped for a real change alone. The size is set again each frame, and a bump each time would
  // keep every canvas from being skipped.
  if (S().screen != Vector2Int{w, h}) interface_epoch::Bump();
  S().screen = {w, h};
}

namespace {

void LayOut(Canvas* c) {
  c->FitToScreen();
  UiLayout::Run(RectTransform::Of(c->gameObject()));
}

// "Canvas/Panel/Button" for the check's messages.
std::string PathOf(const Object* o, const Object* root) {
  std::string path = o->name();
  // Stops once o is the root, so the path starts with the root's name and holds nothing above it.
  for (const Object* p = o->parent(); p && o != root; o = p, p = p->parent()) path = p->name() + "/" + path;
  return path;
}

// Parents come before their children, so the first difference the check finds is the earliest in
// the tree walk. Objects without a rect are passed over, but their children are still visited.
void Collect(Object* o, std::vector<std::pair<Ref<Object>, RectTransform::LayoutState>>& out) {
  if (auto* rt = o->GetComponent<RectTransform>()) out.emplace_back(o, rt->layoutState());
  for (Transform* t : o->transform()->children()) Collect(t->gameObject(), out);
}

// Exact on purpose: a pass over a settled canvas must give the same numbers, and a tolerance would
// hide small changes.
bool Same(Vector2 a, Vector2 b) { return a.x == b.x && a.y == b.y; }

// A canvas the skip would have left as it stands, laid out anyway: whatever its pass changes was
// missed by the change marks.
void CheckSkippedCanvas(Canvas* c) {
  State& s = S();
  Object* root = c->gameObject();
  auto& before = s.checkBefore;
  before.clear();
  Collect(root, before);
  uint64_t epoch = interface_epoch::Current();
  LayOut(c);
  // The rects themselves are compared, not only the epoch, so the check does not lean on the marks
  // it checks.
  std::string what;
  for (auto& [ref, was] : before) {
    Object* o = ref.Get();
    auto* rt = o ? o->GetComponent<RectTransform>() : nullptr;
    if (!rt) continue;
    RectTransform::LayoutState now = rt->layoutState();
    const char* field = !Same(was.anchorMin, now.anchorMin) || !Same(was.anchorMax, now.anchorMax) ? "anchors"
                        : !Same(was.pivot, now.pivot)                                              ? "pivot"
                        : !Same(was.sizeDelta, now.sizeDelta)                                      ? "size"
                        : !Same(was.anchoredPosition, now.anchoredPosition)                        ? "position"
                        : was.localPosition.x != now.localPosition.x || was.localPosition.y != now.localPosition.y ||
                                was.localPosition.z != now.localPosition.z
                            ? "local position"
                            : nullptr;
    if (!field) continue;
    what = PathOf(o, root) + " (" + field + ")";
    break;
  }
  if (what.empty()) {
    // No rect differs and no change was marked, so the skip would have been right. The extra pass
    // is not undone, so in Report mode the canvas keeps the new layout.
    if (interface_epoch::Current() == epoch) return;
    what = "something under " + root->name() + " (no rect differs: a change outside the rects)";
  }
  ++s.layoutCounts.checkMisses;
  Log::Error("Interface layout check: a skipped layout would have left " + what + " stale");
  if (CheckMode() == UI::LayoutCheck::Abort) std::abort();
}

}  // namespace

void UI::UpdateLayout() {
  State& s = S();
  // Settings game code writes in place are compared here, every watch each time.
  if (LayoutSettingsWatch::AnyChanged()) interface_epoch::Bump();
  std::vector<Canvas*>& order = s.layoutOrder;
  Canvas::DrawOrder(order);
  for (Canvas* c : order) {
    // The epoch is shared by all canvases. Say it is 7 and A is settled at 7: A is skipped. If B's
    // pass then moves the epoch to 8, B stays unsettled and A no longer matches, so the next call
    // lays out both. Once a pass leaves 8 as it is, its canvas is settled at 8.
    uint64_t epoch = interface_epoch::Current();
    if (c->settledEpoch() == epoch) {
      ++s.layoutCounts.skipped;
      if (CheckMode() != LayoutCheck::Off) CheckSkippedCanvas(c);
      continue;
    }
    ++s.layoutCounts.passes;
    LayOut(c);
    // Settled only by a pass that changed nothing: the next one, from the same state, would not either.
    if (interface_epoch::Current() == epoch) c->set_settledEpoch(epoch);
  }
}

void UI::SetLayoutCheck(LayoutCheck mode) { CheckMode() = mode; }
UI::LayoutCheck UI::layoutCheck() { return CheckMode(); }
UI::LayoutCounts UI::layoutCounts() { return S().layoutCounts; }

void UI::SettleLayoutForTests() {
  interface_epoch::Bump();
  uint64_t epoch = interface_epoch::Current();
  // Marked with the epoch read after the bump, so UpdateLayout skips these canvases until the next
  // bump.
  for (Canvas* c : Canvas::DrawOrder()) c->set_settledEpoch(epoch);
}

void UI::Draw(DrawList& list) {
  // Laid out again here, because handlers and game code may have changed something since the input
  // phase.
  UpdateLayout();
  std::vector<Canvas*>& order = S().drawOrder;
  Canvas::DrawOrder(order);
  for (Canvas* c : order) {
    // A new context for each canvas, so alpha and scale do not carry over from the one before.
    UiDrawContext ctx;
    ctx.list = &list;
    ctx.canvasScale = c->scaleFactor();
    DrawNode(c->gameObject(), ctx);
  }
}

// Tests the rects as they were last laid out and does not update them itself. Canvases are tried
// from the last drawn back, and the first with a hit wins.
UiHit UI::Raycast(Vector2 p) {
  std::vector<Canvas*>& order = S().hitOrder;
  Canvas::DrawOrder(order);
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    UiHit h;
    WalkHits((*it)->gameObject(), p, &h);
    if (h.object) {
      h.canvas = *it;
      h.blocked = true;
      return h;
    }
    // A modal canvas blocks the point even where none of its elements was hit, and canvases below
    // it are not searched.
    if ((*it)->modal()) return {nullptr, nullptr, *it, true};
  }
  return {};
}

bool UI::modalActive() {
  for (Canvas* c : Canvas::DrawOrder())
    if (c->modal()) return true;
  return false;
}

bool UI::PressBeganOverUI() { return S().pressBeganOverUI; }

bool UI::IsPointerOverUI(int pointerId) {
  State& s = S();
  if (pointerId == -1) return s.mouseOver || modalActive();
  if (const bool* over = OverThisFrame(pointerId)) return *over;
  // Reached when a held finger has no record yet, for example when a handler asks during
  // ProcessPointers before that finger's turn. An unknown id gives false.
  if (auto it = s.pointers.find(pointerId); it != s.pointers.end()) return it->second.overUI || modalActive();
  return false;
}

void UI::ProcessPointers(const std::vector<Touch>& touches, int primaryId) {
  State& s = S();
  UpdateLayout();
  s.pressBeganOverUI = false;
  s.overThisFrame.clear();
  bool primaryTaken = false;
  std::vector<int>& seen = s.seen;
  seen.clear();
  for (const Touch& t : touches) {
    seen.push_back(t.fingerId);
    switch (t.phase) {
      case TouchPhase::Began: {
        // With primaryId = -1 and fingers 4 and 7 beginning in that order, 4 is primary; with
        // primaryId = 7 it is 7, whatever the order.
        bool primary = primaryId >= 0 ? t.fingerId == primaryId : !primaryTaken;
        primaryTaken = true;
        Press(t, primary);
        break;
      }
      case TouchPhase::Moved:
      case TouchPhase::Stationary:
        if (auto it = s.pointers.find(t.fingerId); it != s.pointers.end()) Move(it->second, t.position);
        break;
      case TouchPhase::Ended:
      case TouchPhase::Canceled:
        if (auto it = s.pointers.find(t.fingerId); it != s.pointers.end()) {
          // Recorded before Release, because a click may close the screen. A hit test after that
          // would find the world, and the game could take the lift for a world touch.
          SetOverThisFrame(t.fingerId, it->second.overUI || Raycast(t.position).blocked);
          PointerState st = it->second;
          s.pointers.erase(it);
          Release(st, t.position, t.phase == TouchPhase::Canceled);
        }
        break;
    }
    if (!OverThisFrame(t.fingerId)) {
      auto it = s.pointers.find(t.fingerId);
      // A touch that began on the interface still counts as over it after sliding off. Without a
      // stored press, the point alone decides.
      bool captured = it != s.pointers.end() && it->second.overUI;
      SetOverThisFrame(t.fingerId, captured || Raycast(t.position).blocked);
    }
  }
  // Pointers that vanished without an end (input reset) are released without a click.
  for (auto it = s.pointers.begin(); it != s.pointers.end();) {
    if (std::find(seen.begin(), seen.end(), it->first) == seen.end()) {
      // Copied before the erase destroys it, as the release needs the state afterwards.
      PointerState st = it->second;
      it = s.pointers.erase(it);
      Release(st, st.last, true);
    } else {
      ++it;
    }
  }
}

void UI::ProcessMouse(Vector2 position, Vector2 wheel) {
  State& s = S();
  // Relies on the layout that ProcessPointers has just updated; this method does not run one.
  UiHit hit = Raycast(position);
  s.mouseOver = hit.blocked;
  Object* target = FindHandler<IPointerEnterHandler, IPointerExitHandler>(hit.object);
  Object* old = s.hover.Get();
  PointerEventData e;
  e.pointerId = -1;
  e.position = position;
  // Targets are compared, not the elements hit, so moving between two children of the same handler
  // sends no exit or enter.
  if (target != old) {
    if (old) Send<IPointerExitHandler>(old, [&](IPointerExitHandler* h) { h->OnPointerExit(e); });
    s.hover = target;
    if (target) Send<IPointerEnterHandler>(target, [&](IPointerEnterHandler* h) { h->OnPointerEnter(e); });
  }
  if ((wheel.x != 0 || wheel.y != 0) && hit.object) {
    e.scrollDelta = wheel;
    // The wheel climbs from the element hit to the nearest scroll handler, so a child without one
    // does not stop it.
    if (Object* sc = FindHandler<IScrollHandler>(hit.object))
      Send<IScrollHandler>(sc, [&](IScrollHandler* h) { h->OnScroll(e); });
  }
}

// Held presses are dropped without an up or an end of drag. The layout counts and the check mode
// are kept.
void UI::ResetForTests() {
  State& s = S();
  s.pointers.clear();
  s.overThisFrame.clear();
  s.pressBeganOverUI = false;
  s.mouseOver = false;
  s.hover.Reset();
  if (s.screen != Vector2Int{1920, 1080}) interface_epoch::Bump();
  s.screen = {1920, 1080};
}

}  // namespace eng

// Input state: the raw contacts every source feeds, and the per-frame snapshot built from them.
#include <algorithm>
#include <bitset>
#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/input_module.h"

namespace eng {

const EnumTable<KeyCode>& EngEnumNames(KeyCode) {
  using K = KeyCode;
  static const EnumTable<KeyCode> table{
      {K::None, "None"},
      {K::A, "A"}, {K::B, "B"}, {K::C, "C"}, {K::D, "D"}, {K::E, "E"}, {K::F, "F"}, {K::G, "G"},
      {K::H, "H"}, {K::I, "I"}, {K::J, "J"}, {K::K, "K"}, {K::L, "L"}, {K::M, "M"}, {K::N, "N"},
      {K::O, "O"}, {K::P, "P"}, {K::Q, "Q"}, {K::R, "R"}, {K::S, "S"}, {K::T, "T"}, {K::U, "U"},
      {K::V, "V"}, {K::W, "W"}, {K::X, "X"}, {K::Y, "Y"}, {K::Z, "Z"},
      {K::Alpha0, "Alpha0"}, {K::Alpha1, "Alpha1"}, {K::Alpha2, "Alpha2"}, {K::Alpha3, "Alpha3"},
      {K::Alpha4, "Alpha4"}, {K::Alpha5, "Alpha5"}, {K::Alpha6, "Alpha6"}, {K::Alpha7, "Alpha7"},
      {K::Alpha8, "Alpha8"}, {K::Alpha9, "Alpha9"},
      {K::Space, "Space"}, {K::Return, "Return"}, {K::Escape, "Escape"}, {K::Backspace, "Backspace"},
      {K::Tab, "Tab"}, {K::Delete, "Delete"}, {K::Insert, "Insert"}, {K::Home, "Home"}, {K::End, "End"},
      {K::PageUp, "PageUp"}, {K::PageDown, "PageDown"},
      {K::UpArrow, "UpArrow"}, {K::DownArrow, "DownArrow"}, {K::LeftArrow, "LeftArrow"},
      {K::RightArrow, "RightArrow"},
      {K::LeftShift, "LeftShift"}, {K::RightShift, "RightShift"}, {K::LeftControl, "LeftControl"},
      {K::RightControl, "RightControl"}, {K::LeftAlt, "LeftAlt"}, {K::RightAlt, "RightAlt"},
      {K::F1, "F1"}, {K::F2, "F2"}, {K::F3, "F3"}, {K::F4, "F4"}, {K::F5, "F5"}, {K::F6, "F6"},
      {K::F7, "F7"}, {K::F8, "F8"}, {K::F9, "F9"}, {K::F10, "F10"}, {K::F11, "F11"}, {K::F12, "F12"},
      {K::Minus, "Minus"}, {K::Equals, "Equals"}, {K::LeftBracket, "LeftBracket"},
      {K::RightBracket, "RightBracket"}, {K::Semicolon, "Semicolon"}, {K::Quote, "Quote"},
      {K::Comma, "Comma"}, {K::Period, "Period"}, {K::Slash, "Slash"}, {K::Backslash, "Backslash"},
      {K::BackQuote, "BackQuote"},
      // Aliases (the first name above stays the one printed).
      {K::Return, "Enter"}, {K::Escape, "Esc"}, {K::UpArrow, "Up"}, {K::DownArrow, "Down"},
      {K::LeftArrow, "Left"}, {K::RightArrow, "Right"}, {K::LeftControl, "LeftCtrl"},
      {K::RightControl, "RightCtrl"}, {K::Alpha0, "0"}, {K::Alpha1, "1"}, {K::Alpha2, "2"},
      {K::Alpha3, "3"}, {K::Alpha4, "4"}, {K::Alpha5, "5"}, {K::Alpha6, "6"}, {K::Alpha7, "7"},
      {K::Alpha8, "8"}, {K::Alpha9, "9"},
  };
  return table;
}

namespace {

constexpr int kMouseButtons = 3;

// One finger as its source reports it, before the frame's snapshot.
struct Contact {
  int fingerId = 0;
  uint64_t serial = 0;  // tells apart two lives of the same finger id
  Vector2 position;
  bool up = false;
  bool canceled = false;
};

struct LiveTouch {
  uint64_t serial = 0;
  Touch touch;
};

// Left button = a finger; while it is held, the modifier (right button or Left Ctrl) pins that
// finger and makes the cursor a second one.
struct MouseEmulation {
  bool buttons[kMouseButtons] = {false, false, false};
  bool ctrl = false;
  int first = -1;   // finger id of the left-button finger, -1 when none
  int second = -1;  // finger id of the cursor finger while the modifier is held
  bool pinned = false;
  // The modifier is held over a pinned finger 0 and the cursor has not moved since: the cursor
  // finger comes down at the first move, not on top of finger 0.
  bool cursorPending = false;
  bool modifier() const { return buttons[1] || ctrl; }
};

// A touch-screen finger mapped to our small finger ids.
struct ScreenFinger {
  int64_t touchId = 0;
  int64_t fingerId = 0;
  int id = 0;
};

struct State {
  std::vector<Contact> contacts;  // creation order
  std::vector<LiveTouch> live;    // this frame's touches, oldest first
  std::vector<Touch> touches;     // the public copy of live
  uint64_t nextSerial = 1;

  uint64_t primarySerial = 0;
  bool primaryDown = false, primaryUp = false;

  // Raw key and button state, and what happened since the last snapshot.
  std::bitset<kKeyCodeCount> keyRaw, keyPressed, keyReleased;
  std::bitset<kKeyCodeCount> keyHeld, keyDown, keyUp;  // snapshot
  std::bitset<kMouseButtons> buttonRaw, buttonPressed, buttonReleased;
  std::bitset<kMouseButtons> buttonHeld, buttonDown, buttonUp;  // snapshot

  Vector2 mouseRaw, mouse;
  Vector2 scrollRaw, scroll;
  MouseEmulation emu;
  std::vector<ScreenFinger> screenFingers;
  int windowW = 1280, windowH = 720;
  bool pausedByWindow = false;
  InputScript script;
};

State& S() {
  static State s;
  return s;
}

bool ValidPos(Vector2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

Contact* FindHeld(int fingerId) {
  for (auto& c : S().contacts)
    if (c.fingerId == fingerId && !c.up && !c.canceled) return &c;
  return nullptr;
}

bool IdInUse(int id) {
  State& s = S();
  for (const auto& c : s.contacts)
    if (c.fingerId == id) return true;
  for (const auto& t : s.live)
    if (t.touch.fingerId == id) return true;
  return s.emu.first == id || s.emu.second == id;
}

// The preferred id when free, else the lowest free one.
int AllocateId(int preferred) {
  if (preferred >= 0 && !IdInUse(preferred)) return preferred;
  int id = 0;
  while (IdInUse(id)) ++id;
  return id;
}

bool ValidKey(KeyCode k) {
  int i = static_cast<int>(k);
  return i > 0 && i < kKeyCodeCount;
}
bool ValidButton(int b) { return b >= 0 && b < kMouseButtons; }

}  // namespace

// ---------------------------------------------------------------- raw contacts

void InputModule::ContactDown(int fingerId, Vector2 pos) {
  if (fingerId < 0 || !ValidPos(pos)) {
    Log::Warning("Input: refused touch down for finger " + std::to_string(fingerId));
    return;
  }
  // A second down for a finger already held is only a move.
  if (Contact* c = FindHeld(fingerId)) {
    c->position = pos;
    return;
  }
  State& s = S();
  s.contacts.push_back({fingerId, s.nextSerial++, pos, false, false});
}

void InputModule::ContactMove(int fingerId, Vector2 pos) {
  if (!ValidPos(pos)) return;
  if (Contact* c = FindHeld(fingerId)) c->position = pos;
}

void InputModule::ContactUp(int fingerId) {
  if (Contact* c = FindHeld(fingerId)) c->up = true;
}

void Input::CancelAllTouches() {
  State& s = S();
  for (auto& c : s.contacts) c.canceled = true;
  // The mouse's fingers are gone; the held left button makes no new one until pressed again.
  s.emu.first = s.emu.second = -1;
  s.emu.pinned = false;
  s.emu.cursorPending = false;
  s.screenFingers.clear();
}

// ---------------------------------------------------------------- mouse, keys, wheel

void InputModule::MouseMotion(Vector2 pos) {
  if (!ValidPos(pos)) return;
  State& s = S();
  const bool moved = pos != s.mouseRaw;
  s.mouseRaw = pos;
  MouseEmulation& e = s.emu;
  if (e.cursorPending) {
    if (!moved || e.first < 0) return;
    e.cursorPending = false;
    e.second = AllocateId(1);
    ContactDown(e.second, pos);
  } else if (e.second >= 0) {
    ContactMove(e.second, pos);
  } else if (e.first >= 0 && !e.pinned) {
    ContactMove(e.first, pos);
  }
}

namespace {
// The modifier went down or up: start or end the cursor finger.
void ModifierChanged(bool wasHeld) {
  State& s = S();
  MouseEmulation& e = s.emu;
  bool now = e.modifier();
  if (now == wasHeld) return;
  if (now && e.first >= 0 && e.second < 0) {
    // Finger 0 stays where it is for the rest of its life; the cursor becomes a new finger once it
    // moves away.
    e.pinned = true;
    e.cursorPending = true;
  } else if (!now) {
    e.cursorPending = false;
    if (e.second >= 0) {
      InputModule::ContactUp(e.second);
      e.second = -1;
    }
  }
}
}  // namespace

void InputModule::MouseButton(int button, bool down, Vector2 pos) {
  if (!ValidButton(button)) return;
  State& s = S();
  if (ValidPos(pos)) MouseMotion(pos);
  MouseEmulation& e = s.emu;
  if (down != s.buttonRaw[button]) {
    s.buttonRaw[button] = down;
    if (down) s.buttonPressed[button] = true;
    else s.buttonReleased[button] = true;
  }
  bool modBefore = e.buttons[1] || e.ctrl;
  bool was = e.buttons[button];
  e.buttons[button] = down;
  if (button == 0 && down != was) {
    if (down) {
      if (e.first < 0) {
        e.first = AllocateId(0);
        // Pressed while the cursor finger is out: this finger starts pinned under it.
        e.pinned = e.second >= 0;
        ContactDown(e.first, s.mouseRaw);
      }
    } else if (e.first >= 0) {
      ContactUp(e.first);
      e.first = -1;
      e.pinned = false;
      e.cursorPending = false;
    }
  }
  if (button == 1) ModifierChanged(modBefore);
}

void InputModule::Key(KeyCode k, bool down) {
  if (!ValidKey(k)) return;
  State& s = S();
  int i = static_cast<int>(k);
  if (down != s.keyRaw[i]) {
    s.keyRaw[i] = down;
    if (down) s.keyPressed[i] = true;
    else s.keyReleased[i] = true;
  }
  if (k == KeyCode::LeftControl) {
    bool modBefore = s.emu.modifier();
    s.emu.ctrl = down;
    ModifierChanged(modBefore);
  }
}

void InputModule::Scroll(Vector2 delta) {
  if (ValidPos(delta)) S().scrollRaw += delta;
}

void InputModule::ReleaseAll() {
  State& s = S();
  for (int i = 1; i < kKeyCodeCount; ++i)
    if (s.keyRaw[i]) Key(static_cast<KeyCode>(i), false);
  for (int b = 0; b < kMouseButtons; ++b)
    if (s.buttonRaw[b]) {
      s.buttonRaw[b] = false;
      s.buttonReleased[b] = true;
    }
  s.emu.buttons[0] = s.emu.buttons[1] = s.emu.buttons[2] = false;
  s.emu.ctrl = false;
  Input::CancelAllTouches();
}

void InputModule::SetWindowSize(int w, int h) {
  if (w <= 0 || h <= 0) return;
  S().windowW = w;
  S().windowH = h;
}

// ---------------------------------------------------------------- snapshot

void InputModule::BuildSnapshot() {
  State& s = S();
  // Fingers shown as ended last frame are gone now.
  std::erase_if(s.live, [](const LiveTouch& t) {
    return t.touch.phase == TouchPhase::Ended || t.touch.phase == TouchPhase::Canceled;
  });
  if (s.primaryUp) s.primarySerial = 0;
  s.primaryDown = s.primaryUp = false;

  for (LiveTouch& t : s.live) {
    auto it = std::find_if(s.contacts.begin(), s.contacts.end(),
                           [&](const Contact& c) { return c.serial == t.serial; });
    if (it == s.contacts.end()) {  // cannot happen: a contact lives until its end is shown
      t.touch.phase = TouchPhase::Canceled;
      t.touch.deltaPosition = Vector2::zero();
      continue;
    }
    Vector2 prev = t.touch.position;
    t.touch.position = it->position;
    t.touch.deltaPosition = it->position - prev;
    if (it->canceled) t.touch.phase = TouchPhase::Canceled;
    else if (it->up) t.touch.phase = TouchPhase::Ended;
    else if (it->position != prev) t.touch.phase = TouchPhase::Moved;
    else {
      t.touch.phase = TouchPhase::Stationary;
      t.touch.deltaPosition = Vector2::zero();
    }
    if (it->canceled || it->up) s.contacts.erase(it);
  }

  // New fingers, in the order they went down. One whose id is still shown (ended this frame)
  // waits a frame, so a finger id appears once per frame.
  for (auto it = s.contacts.begin(); it != s.contacts.end();) {
    bool known = std::any_of(s.live.begin(), s.live.end(), [&](const LiveTouch& t) { return t.serial == it->serial; });
    if (known) { ++it; continue; }
    if (it->canceled) { it = s.contacts.erase(it); continue; }  // never seen: nothing to report
    bool idShown = std::any_of(s.live.begin(), s.live.end(),
                               [&](const LiveTouch& t) { return t.touch.fingerId == it->fingerId; });
    if (!idShown) s.live.push_back({it->serial, Touch{it->fingerId, TouchPhase::Began, it->position, {}}});
    ++it;
  }

  if (s.primarySerial != 0) {
    auto p = std::find_if(s.live.begin(), s.live.end(), [&](const LiveTouch& t) { return t.serial == s.primarySerial; });
    if (p == s.live.end()) s.primarySerial = 0;
    else if (p->touch.phase == TouchPhase::Ended || p->touch.phase == TouchPhase::Canceled) s.primaryUp = true;
  }
  if (s.primarySerial == 0) {
    for (const LiveTouch& t : s.live)
      if (t.touch.phase == TouchPhase::Began) {
        s.primarySerial = t.serial;
        s.primaryDown = true;
        break;
      }
  }

  s.touches.clear();
  for (const LiveTouch& t : s.live) s.touches.push_back(t.touch);

  s.keyHeld = s.keyRaw;
  s.keyDown = s.keyPressed;
  s.keyUp = s.keyReleased;
  s.keyPressed.reset();
  s.keyReleased.reset();
  s.buttonHeld = s.buttonRaw;
  s.buttonDown = s.buttonPressed;
  s.buttonUp = s.buttonReleased;
  s.buttonPressed.reset();
  s.buttonReleased.reset();
  s.mouse = s.mouseRaw;
  s.scroll = s.scrollRaw;
  s.scrollRaw = Vector2::zero();
}

void InputModule::ApplyScript(int frame) {
  for (const InputScript::Event& e : S().script.TakeDue(frame)) {
    using K = InputScript::Kind;
    switch (e.kind) {
      case K::TouchDown: ContactDown(e.id, e.position); break;
      case K::TouchMove: ContactMove(e.id, e.position); break;
      case K::TouchUp: ContactUp(e.id); break;
      case K::KeyDown: Key(e.key, true); break;
      case K::KeyUp: Key(e.key, false); break;
      case K::MouseDown: MouseButton(e.id, true, e.position); break;
      case K::MouseUp: MouseButton(e.id, false, e.position); break;
      case K::MouseMove: MouseMotion(e.position); break;
      case K::Scroll: Scroll(e.position); break;
    }
  }
}

// ---------------------------------------------------------------- readers

int Input::touchCount() { return static_cast<int>(S().touches.size()); }

Touch Input::GetTouch(int i) {
  const auto& t = S().touches;
  if (i < 0 || i >= static_cast<int>(t.size())) {
    Log::Error("Input::GetTouch: index " + std::to_string(i) + " out of range (" + std::to_string(t.size()) +
               " touches)");
    return Touch{};
  }
  return t[static_cast<size_t>(i)];
}

const std::vector<Touch>& Input::touches() { return S().touches; }

const Touch* Input::FindTouch(int fingerId) {
  for (const Touch& t : S().touches)
    if (t.fingerId == fingerId) return &t;
  return nullptr;
}

bool Input::GetPrimaryDown() { return S().primaryDown; }
bool Input::GetPrimaryUp() { return S().primaryUp; }
bool Input::GetPrimary() { return S().primarySerial != 0 && !S().primaryUp; }

int Input::primaryFingerId() {
  const State& s = S();
  for (const LiveTouch& t : s.live)
    if (t.serial == s.primarySerial) return t.touch.fingerId;
  return -1;
}

Vector2 Input::primaryPosition() {
  const State& s = S();
  for (const LiveTouch& t : s.live)
    if (t.serial == s.primarySerial) return t.touch.position;
  return s.mouse;
}

bool Input::GetMouseButtonDown(int b) { return ValidButton(b) && S().buttonDown[b]; }
bool Input::GetMouseButton(int b) { return ValidButton(b) && S().buttonHeld[b]; }
bool Input::GetMouseButtonUp(int b) { return ValidButton(b) && S().buttonUp[b]; }
Vector2 Input::mousePosition() { return S().mouse; }
Vector2 Input::mouseScrollDelta() { return S().scroll; }

bool Input::GetKeyDown(KeyCode k) { return ValidKey(k) && S().keyDown[static_cast<int>(k)]; }
bool Input::GetKey(KeyCode k) { return ValidKey(k) && S().keyHeld[static_cast<int>(k)]; }
bool Input::GetKeyUp(KeyCode k) { return ValidKey(k) && S().keyUp[static_cast<int>(k)]; }
bool Input::anyKey() { return S().keyHeld.any() || S().buttonHeld.any(); }
bool Input::anyKeyDown() { return S().keyDown.any() || S().buttonDown.any(); }

InputScript& Input::Script() { return S().script; }

void Input::ResetForTests() { S() = State{}; }

// ---------------------------------------------------------------- script queue

void InputScript::Add(const Event& e) {
  // Keep the queue sorted by frame, later additions after earlier ones of the same frame.
  auto at = std::upper_bound(events_.begin(), events_.end(), e.frame,
                             [](int f, const Event& x) { return f < x.frame; });
  events_.insert(at, e);
}

void InputScript::TouchDown(int frame, int fingerId, Vector2 p) { Add({frame, Kind::TouchDown, fingerId, KeyCode::None, p}); }
void InputScript::TouchMove(int frame, int fingerId, Vector2 p) { Add({frame, Kind::TouchMove, fingerId, KeyCode::None, p}); }
void InputScript::TouchUp(int frame, int fingerId) { Add({frame, Kind::TouchUp, fingerId, KeyCode::None, {}}); }
void InputScript::KeyDown(int frame, KeyCode k) { Add({frame, Kind::KeyDown, 0, k, {}}); }
void InputScript::KeyUp(int frame, KeyCode k) { Add({frame, Kind::KeyUp, 0, k, {}}); }
void InputScript::KeyPress(int frame, KeyCode k) {
  KeyDown(frame, k);
  KeyUp(frame + 1, k);
}
void InputScript::MouseDown(int frame, int button, Vector2 p) { Add({frame, Kind::MouseDown, button, KeyCode::None, p}); }
void InputScript::MouseUp(int frame, int button, Vector2 p) { Add({frame, Kind::MouseUp, button, KeyCode::None, p}); }
void InputScript::MouseMove(int frame, Vector2 p) { Add({frame, Kind::MouseMove, 0, KeyCode::None, p}); }
void InputScript::Scroll(int frame, Vector2 d) { Add({frame, Kind::Scroll, 0, KeyCode::None, d}); }

const std::vector<InputScript::Event>& InputScript::TakeDue(int frame) {
  auto end = std::upper_bound(events_.begin(), events_.end(), frame,
                              [](int f, const Event& x) { return f < x.frame; });
  due_.assign(events_.begin(), end);
  events_.erase(events_.begin(), end);
  return due_;
}

int InputScript::lastFrame() const { return events_.empty() ? 0 : events_.back().frame; }

// ---------------------------------------------------------------- shared with the SDL side

namespace detail {
// Touch-screen finger bookkeeping for the SDL event converter.
int ScreenFingerDown(int64_t touchId, int64_t fingerId) {
  State& s = S();
  for (const auto& f : s.screenFingers)
    if (f.touchId == touchId && f.fingerId == fingerId) return f.id;
  int id = AllocateId(-1);
  s.screenFingers.push_back({touchId, fingerId, id});
  return id;
}
int ScreenFingerFind(int64_t touchId, int64_t fingerId, bool release) {
  State& s = S();
  for (auto it = s.screenFingers.begin(); it != s.screenFingers.end(); ++it)
    if (it->touchId == touchId && it->fingerId == fingerId) {
      int id = it->id;
      if (release) s.screenFingers.erase(it);
      return id;
    }
  return -1;
}
Vector2Int WindowSize() { return {S().windowW, S().windowH}; }
bool& PausedByWindow() { return S().pausedByWindow; }
}  // namespace detail

}  // namespace eng

// Player input as game code reads it: touches (the mouse and touch screens both become fingers),
// mouse buttons, wheel and keys. Everything here is a snapshot taken once per frame by the input
// module, so every reader in a frame sees the same state. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/enum_table.h"
#include "engine/math/math.h"

namespace eng {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };
ENG_ENUM_NAMES(TouchPhase, {TouchPhase::Began, "Began"}, {TouchPhase::Moved, "Moved"},
               {TouchPhase::Stationary, "Stationary"}, {TouchPhase::Ended, "Ended"},
               {TouchPhase::Canceled, "Canceled"})

struct Touch {
  int fingerId = 0;
  TouchPhase phase = TouchPhase::Began;
  Vector2 position;       // window pixels, origin bottom-left, y up
  Vector2 deltaPosition;  // since the previous frame (zero on Began)
};

// Keys the game and its debug tools use. Letters and the digit row go by their place on the
// keyboard, not by the layout's symbols.
enum class KeyCode : uint8_t {
  None,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  Space, Return, Escape, Backspace, Tab, Delete, Insert, Home, End, PageUp, PageDown,
  UpArrow, DownArrow, LeftArrow, RightArrow,
  LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Minus, Equals, LeftBracket, RightBracket, Semicolon, Quote, Comma, Period, Slash, Backslash,
  BackQuote,
  Count
};
constexpr int kKeyCodeCount = static_cast<int>(KeyCode::Count);

// The names scripts and logs use ("F11", "Space", "Alpha1", "LeftArrow"); a few common aliases
// ("Enter", "Esc", "Up", "1") parse too.
const EnumTable<KeyCode>& EngEnumNames(KeyCode);

class InputScript;

class Input {
 public:
  // Touches this frame, oldest first. A finger reads Began on its first frame, then Moved or
  // Stationary, then Ended (or Canceled) for exactly one frame at its last position.
  static int touchCount();
  // The i-th touch; an index out of range logs and gives a default touch.
  static Touch GetTouch(int i);
  static const std::vector<Touch>& touches();
  // The touch of this finger this frame, or nullptr.
  static const Touch* FindTouch(int fingerId);

  // Ends every live touch as Canceled on the next snapshot (focus loss, minimise, a modal
  // overlay). A mouse finger stays up until its button is pressed again.
  static void CancelAllTouches();

  // The primary pointer: the first finger to go down while no other was the primary, followed
  // until it lifts. Covers the mouse's left button, since that is finger 0. Down on its Began
  // frame, held from then until it ends, up on the frame it reads Ended or Canceled.
  static bool GetPrimaryDown();
  static bool GetPrimary();
  static bool GetPrimaryUp();
  // Position of the primary pointer, or of the mouse when there is none.
  static Vector2 primaryPosition();
  static int primaryFingerId();  // -1 when there is no primary pointer

  // Mouse buttons 0 left, 1 right, 2 middle; anything else reads false.
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButton(int button);
  static bool GetMouseButtonUp(int button);
  // Window pixels, origin bottom-left.
  static Vector2 mousePosition();
  // Wheel movement this frame (y > 0 away from the user).
  static Vector2 mouseScrollDelta();

  static bool GetKeyDown(KeyCode k);
  static bool GetKey(KeyCode k);
  static bool GetKeyUp(KeyCode k);
  // Any key or mouse button held.
  static bool anyKey();
  static bool anyKeyDown();

  // The queue of timed events scripts and tests feed in; applied at frame boundaries.
  static InputScript& Script();

  // Forgets every touch, key, button and queued script event.
  static void ResetForTests();
};

// Timed input events, keyed by frame number (Time::frameCount(); the first frame is 1). Events
// due on a frame are applied, in the order they were added, at the start of that frame's input
// phase, before its snapshot, so a "down" on frame 30 reads Began on frame 30. Events whose frame
// has already passed apply on the next frame.
class InputScript {
 public:
  enum class Kind { TouchDown, TouchMove, TouchUp, KeyDown, KeyUp, MouseDown, MouseUp, MouseMove, Scroll };
  struct Event {
    int frame = 0;
    Kind kind = Kind::TouchDown;
    int id = 0;          // finger id or mouse button
    KeyCode key = KeyCode::None;
    Vector2 position;    // window pixels, bottom-left origin (or the wheel delta for Scroll)
  };

  void TouchDown(int frame, int fingerId, Vector2 position);
  void TouchMove(int frame, int fingerId, Vector2 position);
  void TouchUp(int frame, int fingerId);
  void KeyDown(int frame, KeyCode k);
  void KeyUp(int frame, KeyCode k);
  // Down on this frame, up on the next.
  void KeyPress(int frame, KeyCode k);
  // Drives the mouse (and through it fingers 0 and 1, as the real mouse would).
  void MouseDown(int frame, int button, Vector2 position);
  void MouseUp(int frame, int button, Vector2 position);
  void MouseMove(int frame, Vector2 position);
  void Scroll(int frame, Vector2 delta);
  void Add(const Event& e);

  // Removes and returns the events due by this frame, in order (valid until the next call).
  const std::vector<Event>& TakeDue(int frame);
  bool empty() const { return events_.empty(); }
  size_t size() const { return events_.size(); }
  // Frame of the last queued event, 0 when empty.
  int lastFrame() const;
  void Clear() { events_.clear(); }

 private:
  std::vector<Event> events_;  // sorted by frame; stable for equal frames
  std::vector<Event> due_;     // the last TakeDue's events, kept for its capacity
};

}  // namespace eng

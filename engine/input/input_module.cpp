// The SDL side of input: event pumping, window events, and the conversion of mouse, touch-screen
// and keyboard events into the engine's contacts and keys.
#include "engine/input/input_module.h"

#include <SDL.h>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/render/display.h"

namespace eng {

namespace detail {
// Gives the same small id when the pair is already mapped, otherwise records it under the lowest
// free id. With the mouse holding finger 0, the first screen finger gets 1.
int ScreenFingerDown(int64_t touchId, int64_t fingerId);
// Gives -1 for an unmapped pair. CancelAllTouches empties the map, so a finger still on the glass
// after a focus loss is ignored until it goes down again.
int ScreenFingerFind(int64_t touchId, int64_t fingerId, bool release);
Vector2Int WindowSize();
bool& PausedByWindow();
}  // namespace detail

namespace {

// SDL reports the top-left corner as the origin; the engine uses the bottom-left.
Vector2 FromWindow(int x, int y) {
  Vector2Int size = detail::WindowSize();
  // With a window 720 high, SDL's y of 700 becomes 20.
  return {static_cast<float>(x), static_cast<float>(size.y - y)};
}

// Touch-screen positions arrive normalised to the window.
Vector2 FromNormalised(float x, float y) {
  Vector2Int size = detail::WindowSize();
  // On a 1280x720 window, (0.25, 0.25) becomes (320, 540).
  return {x * static_cast<float>(size.x), (1.0f - y) * static_cast<float>(size.y)};
}

// Maps to the engine's 0 left, 1 right, 2 middle; -1 tells the caller to drop the event.
int MouseButtonIndex(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
  }
}

void WindowEvent(const SDL_WindowEvent& w) {
  switch (w.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      // Takes effect at once, so mouse and finger events later in the same pump are converted with
      // the new height.
      InputModule::SetWindowSize(w.data1, w.data2);
      Display::OnWindowResized(w.data1, w.data2);
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
      // Keys and buttons held now read as released in the next snapshot, and live touches as
      // Canceled.
      InputModule::ReleaseAll();
      // The flag is set only when this event causes the pause, so an application that was already
      // paused is not resumed when the window returns.
      if (!Engine::Get().applicationPaused()) {
        detail::PausedByWindow() = true;
        Engine::Get().SetApplicationPaused(true);
      }
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_MAXIMIZED:
      // Only undo a pause the window made; a pause from elsewhere (an ad leaving the app) stays.
      if (detail::PausedByWindow()) {
        // Cleared first, so when several of these events arrive together only the first one
        // resumes.
        detail::PausedByWindow() = false;
        Engine::Get().SetApplicationPaused(false);
      }
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      // Losing focus drops held input but does not pause.
      InputModule::ReleaseAll();
      break;
    default:
      break;
  }
}

}  // namespace

KeyCode KeyFromScancode(int sc) {
  using K = KeyCode;
  // The range shortcuts need letters, 1 to 9 and F1 to F12 to be consecutive in both enums:
  // SDL_SCANCODE_C is A + 2, which lands on K::C. Reordering KeyCode would break them silently.
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
    return static_cast<K>(static_cast<int>(K::A) + (sc - SDL_SCANCODE_A));
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
    return static_cast<K>(static_cast<int>(K::Alpha1) + (sc - SDL_SCANCODE_1));
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
    return static_cast<K>(static_cast<int>(K::F1) + (sc - SDL_SCANCODE_F1));
  switch (sc) {
    // Outside the digit range because SDL places 0 after 9, while KeyCode places Alpha0 before
    // Alpha1.
    case SDL_SCANCODE_0: return K::Alpha0;
    case SDL_SCANCODE_SPACE: return K::Space;
    case SDL_SCANCODE_RETURN: return K::Return;
    // Shares Return's single held state with the main key.
    case SDL_SCANCODE_KP_ENTER: return K::Return;
    case SDL_SCANCODE_ESCAPE: return K::Escape;
    case SDL_SCANCODE_BACKSPACE: return K::Backspace;
    case SDL_SCANCODE_TAB: return K::Tab;
    case SDL_SCANCODE_DELETE: return K::Delete;
    case SDL_SCANCODE_INSERT: return K::Insert;
    case SDL_SCANCODE_HOME: return K::Home;
    case SDL_SCANCODE_END: return K::End;
    case SDL_SCANCODE_PAGEUP: return K::PageUp;
    case SDL_SCANCODE_PAGEDOWN: return K::PageDown;
    case SDL_SCANCODE_UP: return K::UpArrow;
    case SDL_SCANCODE_DOWN: return K::DownArrow;
    case SDL_SCANCODE_LEFT: return K::LeftArrow;
    case SDL_SCANCODE_RIGHT: return K::RightArrow;
    case SDL_SCANCODE_LSHIFT: return K::LeftShift;
    case SDL_SCANCODE_RSHIFT: return K::RightShift;
    case SDL_SCANCODE_LCTRL: return K::LeftControl;
    case SDL_SCANCODE_RCTRL: return K::RightControl;
    case SDL_SCANCODE_LALT: return K::LeftAlt;
    case SDL_SCANCODE_RALT: return K::RightAlt;
    case SDL_SCANCODE_MINUS: return K::Minus;
    case SDL_SCANCODE_EQUALS: return K::Equals;
    case SDL_SCANCODE_LEFTBRACKET: return K::LeftBracket;
    case SDL_SCANCODE_RIGHTBRACKET: return K::RightBracket;
    case SDL_SCANCODE_SEMICOLON: return K::Semicolon;
    case SDL_SCANCODE_APOSTROPHE: return K::Quote;
    case SDL_SCANCODE_COMMA: return K::Comma;
    case SDL_SCANCODE_PERIOD: return K::Period;
    case SDL_SCANCODE_SLASH: return K::Slash;
    case SDL_SCANCODE_BACKSLASH: return K::Backslash;
    case SDL_SCANCODE_GRAVE: return K::BackQuote;
    // Key() refuses None, so unmapped keys leave no trace.
    default: return K::None;
  }
}

// With pollPlatform false the SDL queue is left alone, and input comes from the script or from
// direct calls.
InputModule::InputModule(bool pollPlatform) : poll_(pollPlatform) { Engine::Get().AddModule(this); }

InputModule::~InputModule() { Engine::Get().RemoveModule(this); }

// The order matters: window size first because event positions are converted with it, then real
// events, then scripted ones, and the snapshot last so that everything fed this frame is visible
// in it.
void InputModule::OnPhase(Phase phase) {
  if (phase != Phase::Input) return;
  if (Display::width() > 0 && Display::height() > 0) SetWindowSize(Display::width(), Display::height());
  if (poll_) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(&e);
  }
  // Runs after the real events, so a scripted mouse position wins over a real one from the same
  // frame.
  ApplyScript(Time::frameCount());
  // A tap that went down and up within one pump still shows as Began now and Ended next frame.
  BuildSnapshot();
}

// The pointer must be to an SDL_Event; null is ignored.
void InputModule::HandleEvent(const void* sdlEvent) {
  if (!sdlEvent) return;
  const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
  switch (e.type) {
    case SDL_QUIT:
      Engine::Get().Quit();
      break;
    case SDL_WINDOWEVENT:
      WindowEvent(e.window);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Key() would ignore a repeated down anyway, but without this check holding F11 would toggle
      // fullscreen on each repeat.
      if (e.key.repeat) break;
      KeyCode k = KeyFromScancode(e.key.keysym.scancode);
      bool down = e.type == SDL_KEYDOWN;
      Key(k, down);
      if (down && k == KeyCode::F11) Display::ToggleFullscreen();
      break;
    }
    // SDL also reports each touch-screen finger as a mouse; those copies carry SDL_TOUCH_MOUSEID
    // and are dropped, so a finger is never seen twice.
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      MouseMotion(FromWindow(e.motion.x, e.motion.y));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      int b = MouseButtonIndex(e.button.button);
      if (b >= 0) MouseButton(b, e.type == SDL_MOUSEBUTTONDOWN, FromWindow(e.button.x, e.button.y));
      break;
    }
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
      Vector2 d{e.wheel.preciseX, e.wheel.preciseY};
      // A flipped wheel reports opposite signs, so negating keeps y > 0 as away from the user.
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) d = -d;
      Scroll(d);
      break;
    }
    // And the reverse: touches SDL makes up from the mouse (when that hint is on) are not fingers.
    case SDL_FINGERDOWN:
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
      ContactDown(detail::ScreenFingerDown(e.tfinger.touchId, e.tfinger.fingerId),
                  FromNormalised(e.tfinger.x, e.tfinger.y));
      break;
    case SDL_FINGERMOTION: {
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
      int id = detail::ScreenFingerFind(e.tfinger.touchId, e.tfinger.fingerId, false);
      // An id of -1 means the finger has no mapping, so its motion is dropped.
      if (id >= 0) ContactMove(id, FromNormalised(e.tfinger.x, e.tfinger.y));
      break;
    }
    case SDL_FINGERUP: {
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
      // Release removes the mapping, yet the small id stays taken until the touch has been shown
      // as Ended, because the contact and the live touch still hold it.
      int id = detail::ScreenFingerFind(e.tfinger.touchId, e.tfinger.fingerId, true);
      if (id >= 0) {
        // The move must come before the up: a lifted contact no longer accepts moves, and the
        // Ended touch would miss the lift position.
        ContactMove(id, FromNormalised(e.tfinger.x, e.tfinger.y));
        ContactUp(id);
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace eng

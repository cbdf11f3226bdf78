// The input module: at the start of every frame it drains the platform's events (window, mouse,
// touch screen, keyboard) and the script queue, then builds the frame's input snapshot. It owns
// the raw contact list and the mouse-to-finger emulation. Internal to the engine, the program and
// tests; game code reads eng::Input.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/input.h"

namespace eng {

class InputModule : public EngineModule {
 public:
  // pollPlatform: pump SDL's event queue each frame (a window); headless runs only read scripts.
  explicit InputModule(bool pollPlatform);
  ~InputModule() override;
  InputModule(const InputModule&) = delete;
  InputModule& operator=(const InputModule&) = delete;

  void OnPhase(Phase phase) override;
  int order() const override { return -100; }

  // Applies one SDL_Event (passed as const SDL_Event*); unknown events are ignored.
  static void HandleEvent(const void* sdlEvent);
  // Applies the due script events and builds the snapshot; the Input phase calls both.
  static void ApplyScript(int frame);
  static void BuildSnapshot();
  // Window size used to flip SDL's top-left coordinates and scale touch-screen positions. The
  // module reads it from the display each frame; tests set it directly.
  static void SetWindowSize(int w, int h);

  // Raw contact operations every source goes through (positions bottom-left origin).
  static void ContactDown(int fingerId, Vector2 pos);
  static void ContactMove(int fingerId, Vector2 pos);
  static void ContactUp(int fingerId);

  // Mouse emulation entry points (window pixels, bottom-left origin).
  static void MouseButton(int button, bool down, Vector2 pos);
  static void MouseMotion(Vector2 pos);
  static void Key(KeyCode k, bool down);
  static void Scroll(Vector2 delta);
  // Releases held keys and buttons and cancels the touches (focus loss).
  static void ReleaseAll();

 private:
  bool poll_;
};

// SDL scancode to our key code (KeyCode::None when unmapped).
KeyCode KeyFromScancode(int sdlScancode);

}  // namespace eng

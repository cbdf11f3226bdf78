// Input snapshots: touch phases from scripts and from SDL events, the mouse's second finger,
// dropped synthesised events, cancels, keys and window events.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/input/input_module.h"

namespace {

using eng::Input;
using eng::InputModule;
using eng::KeyCode;
using eng::Touch;
using eng::TouchPhase;
using eng::Vector2;

// Checks how raw input becomes the per-frame snapshot that Input's static queries read. Events
// come in by two routes: scripts queue them under a frame number, and SDL events are passed to
// InputModule. Running a frame turns what has arrived into touch phases, button and key edges and
// positions, so a test queues first, runs a frame and then reads. Input and the engine are global
// state, so both are reset around each test, which also makes script frame numbers start again
// from 1.
class InputTest : public ::testing::Test {
 protected:
  // The resets come before the module is created, so it starts from clean state. The fixed 720
  // height is what the SDL tests rely on when they expect y to be flipped as 720 - y.
  void SetUp() override {
    eng::Engine::Get().ResetForTests();
    Input::ResetForTests();
    module_.emplace(false);
    InputModule::SetWindowSize(1280, 720);
  }
  // Undoes SetUp in reverse order: the module goes first, then the input state, then the engine.
  void TearDown() override {
    module_.reset();
    Input::ResetForTests();
    eng::Engine::Get().ResetForTests();
  }
  // Runs one frame; the script's frame numbers are Time::frameCount() values (first frame = 1).
  static void Frame() { eng::Engine::Get().RunFrame(1.0f / 60.0f); }
  static int next() { return eng::Time::frameCount() + 1; }

  // Hands back a copy of the touch, or nullopt when that finger is not in the current frame. Tests
  // that dereference the result directly assert the touch count first.
  static std::optional<Touch> Finger(int id) {
    const Touch* t = Input::FindTouch(id);
    return t ? std::optional<Touch>(*t) : std::nullopt;
  }

  std::optional<InputModule> module_;
};

// The state expected after one frame; the steps of a table are consecutive frames.
struct PhaseStep {
  const char* what;
  int count;
  TouchPhase phase;
  Vector2 position;
  Vector2 delta;
};

TEST_F(InputTest, ScriptedTouchGoesThroughEveryPhaseOnce) {
  auto& s = Input::Script();
  s.TouchDown(1, 0, {100, 200});
  s.TouchMove(2, 0, {110, 205});
  // frame 3: nothing happens, so the finger is stationary
  s.TouchUp(4, 0);
  // The delta is measured from the previous frame: the move from (100, 200) to (110, 205) gives
  // (10, 5), and it falls back to zero once the finger rests or lifts.
  const PhaseStep steps[] = {
      {"down", 1, TouchPhase::Began, {100, 200}, {0, 0}},
      {"move", 1, TouchPhase::Moved, {110, 205}, {10, 5}},
      {"still", 1, TouchPhase::Stationary, {110, 205}, {0, 0}},
      {"up", 1, TouchPhase::Ended, {110, 205}, {0, 0}},
  };
  for (const auto& st : steps) {
    Frame();
    SCOPED_TRACE(st.what);
    // Stops the test here on a wrong count, before GetTouch(0) could read a touch that is not
    // there.
    ASSERT_EQ(Input::touchCount(), st.count);
    Touch t = Input::GetTouch(0);
    EXPECT_EQ(t.fingerId, 0);
    EXPECT_EQ(t.phase, st.phase);
    EXPECT_EQ(t.position, st.position);
    EXPECT_EQ(t.deltaPosition, st.delta);
  }
  Frame();
  EXPECT_EQ(Input::touchCount(), 0) << "Ended shows for exactly one frame";
}

// A tap shorter than a frame is spread over two: the up waits a frame, so code that looks for
// Began does not miss the tap.
TEST_F(InputTest, DownAndUpInOneFrameStillBeginsThenEnds) {
  Input::Script().TouchDown(1, 3, {5, 5});
  Input::Script().TouchUp(1, 3);
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  Frame();
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, TouchesAreOldestFirstAndAReusedIdWaitsForItsEnd) {
  auto& s = Input::Script();
  s.TouchDown(1, 5, {1, 1});
  s.TouchDown(2, 2, {2, 2});
  s.TouchUp(3, 5);
  s.TouchDown(3, 5, {9, 9});  // same finger id lands again in the frame it lifted
  Frame();
  Frame();
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 5);
  EXPECT_EQ(Input::GetTouch(1).fingerId, 2);
  // Frame 3 holds both the lift and the new landing of finger 5. The lift shows now at the old
  // position (1, 1), and the landing is held back to frame 4.
  Frame();
  ASSERT_EQ(Input::touchCount(), 2) << "a finger id is shown once per frame";
  EXPECT_EQ(Finger(5)->phase, TouchPhase::Ended);
  EXPECT_EQ(Finger(5)->position, Vector2(1, 1));
  Frame();
  ASSERT_EQ(Input::touchCount(), 2);
  // The returning finger 5 counts as new, so it now sorts behind finger 2, which has been down
  // since frame 2.
  EXPECT_EQ(Input::GetTouch(0).fingerId, 2);
  EXPECT_EQ(Input::GetTouch(1).fingerId, 5);
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
  EXPECT_EQ(Input::GetTouch(1).position, Vector2(9, 9));
}

TEST_F(InputTest, EventsQueuedForAPastFrameApplyOnTheNextOne) {
  Frame();
  Frame();
  // Two frames have already run, so frame 1 is in the past; the event must show on the third frame
  // instead of being lost.
  Input::Script().TouchDown(1, 0, {3, 4});
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  EXPECT_TRUE(Input::Script().empty());
}

// An empty phase means the finger must be absent, and its position is then not compared, so those
// entries are left as {}.
struct TwoFingerStep {
  const char* what;
  std::optional<TouchPhase> first, second;
  Vector2 firstPos, secondPos;
};

// Each case drives the modifier differently: the right button, or Left Ctrl.
class InputSecondFingerTest : public InputTest, public ::testing::WithParamInterface<bool> {};

// Finger 1 comes down where the cursor first moves to, never on the pinned finger 0: a gun held by
// finger 0 is aimed by finger 1, and an aim point on the gun itself points nowhere.
TEST_P(InputSecondFingerTest, ModifierPinsFingerZeroAndTheCursorBecomesFingerOne) {
  bool useCtrl = GetParam();
  auto& s = Input::Script();
  // Both variants act on the same frames. The right button's events carry the place the cursor has
  // already reached, (150, 100) on frame 3 and (230, 125) on frame 6, so pressing or releasing it
  // adds no movement that the Ctrl variant lacks.
  auto modifier = [&](int frame, bool down) {
    if (useCtrl) down ? s.KeyDown(frame, KeyCode::LeftControl) : s.KeyUp(frame, KeyCode::LeftControl);
    else down ? s.MouseDown(frame, 1, {150, 100}) : s.MouseUp(frame, 1, {230, 125});
  };
  s.MouseDown(1, 0, {100, 100});
  s.MouseMove(2, {150, 100});
  modifier(3, true);
  s.MouseMove(4, {200, 120});
  s.MouseMove(5, {230, 125});
  modifier(6, false);
  s.MouseMove(7, {260, 130});
  s.MouseUp(8, 0, {260, 130});
  // One row per frame, 1 to 8. Finger 0 is pinned at (150, 100) on frame 3 and keeps that place to
  // the end: neither the release of the modifier nor the left button's up at (260, 130) makes it
  // jump to the cursor.
  const TwoFingerStep steps[] = {
      {"left down", TouchPhase::Began, std::nullopt, {100, 100}, {}},
      {"drag", TouchPhase::Moved, std::nullopt, {150, 100}, {}},
      {"modifier down pins finger 0", TouchPhase::Stationary, std::nullopt, {150, 100}, {}},
      {"the cursor's first move puts finger 1 down there", TouchPhase::Stationary, TouchPhase::Began, {150, 100},
       {200, 120}},
      {"cursor moves finger 1 only", TouchPhase::Stationary, TouchPhase::Moved, {150, 100}, {230, 125}},
      {"modifier up ends finger 1", TouchPhase::Stationary, TouchPhase::Ended, {150, 100}, {230, 125}},
      {"finger 0 stays pinned", TouchPhase::Stationary, std::nullopt, {150, 100}, {}},
      {"left up ends finger 0", TouchPhase::Ended, std::nullopt, {150, 100}, {}},
  };
  for (const auto& st : steps) {
    Frame();
    SCOPED_TRACE(st.what);
    auto f0 = Finger(0), f1 = Finger(1);
    // Matching presence first is what makes the dereferences of st.first and st.second below
    // valid.
    ASSERT_EQ(f0.has_value(), st.first.has_value());
    ASSERT_EQ(f1.has_value(), st.second.has_value());
    if (f0) {
      EXPECT_EQ(f0->phase, *st.first);
      EXPECT_EQ(f0->position, st.firstPos);
    }
    if (f1) {
      EXPECT_EQ(f1->phase, *st.second);
      EXPECT_EQ(f1->position, st.secondPos);
    }
  }
  Frame();
  EXPECT_EQ(Input::touchCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Input, InputSecondFingerTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "LeftCtrl" : "RightButton"; });

// The right button goes down a frame before the left and stays down. The move on frame 3 still
// drags finger 0, so a modifier pins the finger when it is pressed during a left drag, not merely
// by being held.
TEST_F(InputTest, ModifierAloneOrBeforeTheLeftButtonMakesNoSecondFinger) {
  auto& s = Input::Script();
  s.MouseDown(1, 1, {10, 10});
  s.MouseDown(2, 0, {10, 10});
  s.MouseMove(3, {40, 10});
  Frame();
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_TRUE(Input::GetMouseButton(1));
  Frame();
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved) << "finger 0 follows the cursor";
}

// ---------------------------------------------------------------- SDL events

SDL_Event MouseButtonEvent(bool down, Uint8 button, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  // The device id matters: SDL_TOUCH_MOUSEID marks a mouse event that SDL made up from a touch,
  // while the default 0 stands for a real mouse.
  e.button.which = which;
  e.button.button = button;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = x;
  e.button.y = y;
  return e;
}

SDL_Event MouseMotionEvent(int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.which = which;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

// SDL gives finger positions as fractions of the window, 0 to 1 from the top left, unlike the
// pixels of mouse events. The default touch id is just a device other than SDL_MOUSE_TOUCHID.
SDL_Event FingerEvent(Uint32 type, SDL_FingerID finger, float x, float y, SDL_TouchID touch = 7) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = touch;
  e.tfinger.fingerId = finger;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

SDL_Event KeyEvent(bool down, SDL_Scancode sc, bool repeat = false) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.scancode = sc;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

SDL_Event WindowEvent(Uint8 what, int a = 0, int b = 0) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  // For a size change SDL puts the new width and height here; the minimise and restore events
  // leave both at zero.
  e.window.data1 = a;
  e.window.data2 = b;
  return e;
}

// Touches, buttons and keys are read after the next frame builds its snapshot. Pausing and
// quitting take effect during this call, so tests check those without running a frame.
void Send(const SDL_Event& e) { InputModule::HandleEvent(&e); }

TEST_F(InputTest, MouseEventsBecomeFingerZeroWithTheOriginAtTheBottomLeft) {
  Send(MouseButtonEvent(true, SDL_BUTTON_LEFT, 100, 20));
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  // SDL counts y down from the top, so 20 becomes 720 - 20 = 700.
  EXPECT_EQ(Input::GetTouch(0).position, Vector2(100, 700));
  EXPECT_EQ(Input::mousePosition(), Vector2(100, 700));
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButton(0));
  Send(MouseMotionEvent(130, 60));
  Frame();
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
  // Moving down the screen from 20 to 60 takes the flipped y from 700 to 660, hence -40.
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(30, -40));
  Send(MouseButtonEvent(false, SDL_BUTTON_LEFT, 130, 60));
  Frame();
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
}

TEST_F(InputTest, RightButtonEventsMakeTheSecondFinger) {
  Send(MouseButtonEvent(true, SDL_BUTTON_LEFT, 100, 100));
  Frame();
  Send(MouseButtonEvent(true, SDL_BUTTON_RIGHT, 100, 100));
  // Press and motion arrive in the same frame, so their order counts: finger 0 is pinned at x 100
  // before the cursor moves on, and finger 1 begins at 300.
  Send(MouseMotionEvent(300, 100));
  Frame();
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Finger(0)->phase, TouchPhase::Stationary);
  EXPECT_EQ(Finger(0)->position, Vector2(100, 620));
  EXPECT_EQ(Finger(1)->phase, TouchPhase::Began);
  EXPECT_EQ(Finger(1)->position, Vector2(300, 620));
}

TEST_F(InputTest, TouchScreenFingersCountOnceAndTheirMouseCopiesAreDropped) {
  // What SDL sends for one tap on a touch screen: the finger, and a mouse made up from it.
  Send(FingerEvent(SDL_FINGERDOWN, 42, 0.5f, 0.25f));
  Send(MouseMotionEvent(640, 180, SDL_TOUCH_MOUSEID));
  Send(MouseButtonEvent(true, SDL_BUTTON_LEFT, 640, 180, SDL_TOUCH_MOUSEID));
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  // 0.5 x 1280 = 640 across; 0.25 x 720 = 180 from the top, which is 540 from the bottom.
  EXPECT_EQ(Input::GetTouch(0).position, Vector2(640, 540));
  EXPECT_FALSE(Input::GetMouseButton(0));
  // The id the game sees need not be SDL's 42, so the test fixes no value and later checks that it
  // stays the same until the finger lifts.
  int id = Input::GetTouch(0).fingerId;

  Send(FingerEvent(SDL_FINGERMOTION, 42, 0.75f, 0.25f));
  Send(MouseMotionEvent(960, 180, SDL_TOUCH_MOUSEID));
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(Input::GetTouch(0).position, Vector2(960, 540));

  Send(FingerEvent(SDL_FINGERUP, 42, 0.75f, 0.25f));
  Send(MouseButtonEvent(false, SDL_BUTTON_LEFT, 960, 180, SDL_TOUCH_MOUSEID));
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, id);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  // The made-up mouse release must be dropped like its press, or game code would see a button go
  // up that had not gone down.
  EXPECT_FALSE(Input::GetMouseButtonUp(0));
}

// The reverse duplicate: SDL can also make up a finger from the mouse, marked with
// SDL_MOUSE_TOUCHID. Counting it would give one click two touches.
TEST_F(InputTest, TouchesMadeUpFromTheMouseAreNotFingers) {
  Send(FingerEvent(SDL_FINGERDOWN, 0, 0.5f, 0.5f, SDL_MOUSE_TOUCHID));
  Send(MouseButtonEvent(true, SDL_BUTTON_LEFT, 640, 360));
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
}

TEST_F(InputTest, TwoScreenFingersAndTheMouseGetDistinctIds) {
  Send(MouseButtonEvent(true, SDL_BUTTON_LEFT, 10, 10));
  Send(FingerEvent(SDL_FINGERDOWN, 1000, 0.1f, 0.1f));
  Send(FingerEvent(SDL_FINGERDOWN, 2000, 0.2f, 0.2f));
  Frame();
  ASSERT_EQ(Input::touchCount(), 3);
  // Touches come oldest first, so the mouse, pressed before the fingers, is at index 0. It owns id
  // 0, which the screen fingers must therefore avoid.
  EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
  EXPECT_NE(Input::GetTouch(1).fingerId, Input::GetTouch(2).fingerId);
  EXPECT_NE(Input::GetTouch(1).fingerId, 0);
  EXPECT_NE(Input::GetTouch(2).fingerId, 0);
}

TEST_F(InputTest, CancelEndsTouchesAsCanceledAndTheHeldButtonMakesNoNewFinger) {
  Send(MouseButtonEvent(true, SDL_BUTTON_LEFT, 10, 10));
  Send(FingerEvent(SDL_FINGERDOWN, 5, 0.5f, 0.5f));
  Frame();
  ASSERT_EQ(Input::touchCount(), 2);
  Input::CancelAllTouches();
  // Movement that arrives after the cancel but before the next frame must not turn Canceled back
  // into Moved.
  Send(MouseMotionEvent(50, 50));
  Send(FingerEvent(SDL_FINGERMOTION, 5, 0.6f, 0.6f));
  Frame();
  ASSERT_EQ(Input::touchCount(), 2);
  for (const Touch& t : Input::touches()) EXPECT_EQ(t.phase, TouchPhase::Canceled);
  // The left button is still held here, yet moving it brings no finger back; it takes a release
  // and a fresh press to start one.
  Send(MouseMotionEvent(60, 60));
  Frame();
  EXPECT_EQ(Input::touchCount(), 0);
  // Both events fall in one frame. The release has no finger left to end, so the new press shows
  // as Began at once.
  Send(MouseButtonEvent(false, SDL_BUTTON_LEFT, 60, 60));
  Send(MouseButtonEvent(true, SDL_BUTTON_LEFT, 60, 60));
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
}

TEST_F(InputTest, MinimiseCancelsAndPausesRestoreResumes) {
  Send(MouseButtonEvent(true, SDL_BUTTON_LEFT, 10, 10));
  Send(KeyEvent(true, SDL_SCANCODE_W));
  Frame();
  Send(WindowEvent(SDL_WINDOWEVENT_MINIMIZED));
  EXPECT_TRUE(eng::Engine::Get().applicationPaused());
  // The cancelled touch and the key and button releases appear in the snapshot of this frame,
  // though the application is already paused.
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::W)) << "keys held when the window went away are released";
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  Send(WindowEvent(SDL_WINDOWEVENT_RESTORED));
  EXPECT_FALSE(eng::Engine::Get().applicationPaused());
}

// Restoring lifts a pause that minimising itself made. Here the engine was paused beforehand, so
// that pause has to outlast the minimise and restore pair.
TEST_F(InputTest, RestoringTheWindowKeepsAPauseMadeElsewhere) {
  eng::Engine::Get().SetApplicationPaused(true);
  Send(WindowEvent(SDL_WINDOWEVENT_MINIMIZED));
  Send(WindowEvent(SDL_WINDOWEVENT_RESTORED));
  EXPECT_TRUE(eng::Engine::Get().applicationPaused());
}

TEST_F(InputTest, QuitEventAsksTheEngineToQuit) {
  SDL_Event e{};
  e.type = SDL_QUIT;
  Send(e);
  EXPECT_TRUE(eng::Engine::Get().quitRequested());
}

TEST_F(InputTest, ResizeChangesTheCoordinateFlip) {
  Send(WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 800, 600));
  Send(MouseMotionEvent(0, 0));
  // Builds the snapshot directly, without running an engine frame. The top row, y 0, maps to the
  // new height of 600 instead of the 720 set in SetUp.
  InputModule::BuildSnapshot();
  EXPECT_EQ(Input::mousePosition(), Vector2(0, 600));
}

TEST_F(InputTest, KeysReadDownHeldAndUpAndIgnoreRepeats) {
  Send(KeyEvent(true, SDL_SCANCODE_SPACE));
  Frame();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
  EXPECT_TRUE(Input::GetKey(KeyCode::Space));
  EXPECT_TRUE(Input::anyKey());
  // The repeat flag tells this event from a real press; without that check a held key would read
  // as pressed again with each repeat.
  Send(KeyEvent(true, SDL_SCANCODE_SPACE, true));
  Frame();
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space)) << "auto-repeat is not a new press";
  EXPECT_TRUE(Input::GetKey(KeyCode::Space));
  Send(KeyEvent(false, SDL_SCANCODE_SPACE));
  Frame();
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
  EXPECT_FALSE(Input::GetKey(KeyCode::Space));
  // The up edge lasts a single frame, like the down edge.
  Frame();
  EXPECT_FALSE(Input::GetKeyUp(KeyCode::Space));
  EXPECT_FALSE(Input::anyKey());
}

// One KeyPress call covers two frames: the key goes down on the given frame and comes up on the
// following one without a separate KeyUp.
TEST_F(InputTest, ScriptedKeyPressLastsOneFrame) {
  Input::Script().KeyPress(1, KeyCode::F3);
  Frame();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::F3));
  EXPECT_TRUE(Input::GetKey(KeyCode::F3));
  Frame();
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::F3));
  EXPECT_FALSE(Input::GetKey(KeyCode::F3));
}

// Scancodes name the physical position of a key, whatever letter the keyboard layout puts there.
// F13 stands for keys without a KeyCode, which must map to None.
TEST_F(InputTest, ScancodesMapByPlace) {
  struct Case {
    SDL_Scancode sc;
    KeyCode key;
  } cases[] = {{SDL_SCANCODE_A, KeyCode::A},          {SDL_SCANCODE_Z, KeyCode::Z},
               {SDL_SCANCODE_1, KeyCode::Alpha1},     {SDL_SCANCODE_9, KeyCode::Alpha9},
               {SDL_SCANCODE_0, KeyCode::Alpha0},     {SDL_SCANCODE_F1, KeyCode::F1},
               {SDL_SCANCODE_F12, KeyCode::F12},      {SDL_SCANCODE_ESCAPE, KeyCode::Escape},
               {SDL_SCANCODE_LCTRL, KeyCode::LeftControl}, {SDL_SCANCODE_UP, KeyCode::UpArrow},
               {SDL_SCANCODE_F13, KeyCode::None}};
  for (const auto& c : cases) EXPECT_EQ(eng::KeyFromScancode(c.sc), c.key) << SDL_GetScancodeName(c.sc);
}

TEST_F(InputTest, KeyNamesParseWithAliases) {
  struct Case {
    const char* text;
    KeyCode key;
  } cases[] = {{"F11", KeyCode::F11}, {"space", KeyCode::Space}, {"Esc", KeyCode::Escape},
               {"enter", KeyCode::Return}, {"1", KeyCode::Alpha1}, {"LeftCtrl", KeyCode::LeftControl}};
  for (const auto& c : cases) EXPECT_EQ(eng::EnumTableOf<KeyCode>().ParseIgnoreCase(c.text), c.key) << c.text;
  // Several texts parse to one key, so printing has to settle on a single name: "enter" is
  // accepted, but Return is what comes out.
  EXPECT_EQ(eng::EnumName(KeyCode::Return), "Return") << "the alias is not the printed name";
}

// The primary role is given to a finger that lands while no other holds it. Finger 4 takes it on
// frame 1 and gives it up on frame 3; finger 6, down since frame 2, is passed over, and finger 8
// takes the role on frame 5 although 6 is still down.
TEST_F(InputTest, PrimaryPointerIsTheFirstFingerUntilItLifts) {
  auto& s = Input::Script();
  s.TouchDown(1, 4, {10, 10});
  s.TouchDown(2, 6, {20, 20});
  s.TouchUp(3, 4);
  s.TouchDown(5, 8, {30, 30});
  Frame();
  EXPECT_TRUE(Input::GetPrimaryDown());
  EXPECT_TRUE(Input::GetPrimary());
  EXPECT_EQ(Input::primaryFingerId(), 4);
  Frame();
  EXPECT_FALSE(Input::GetPrimaryDown()) << "a second finger is not the primary";
  EXPECT_EQ(Input::primaryPosition(), Vector2(10, 10));
  Frame();
  // The lift frame reports up and no longer held, so the two do not overlap.
  EXPECT_TRUE(Input::GetPrimaryUp());
  EXPECT_FALSE(Input::GetPrimary());
  Frame();
  EXPECT_FALSE(Input::GetPrimaryUp());
  EXPECT_EQ(Input::primaryFingerId(), -1) << "finger 6 went down while 4 was primary";
  Frame();
  EXPECT_TRUE(Input::GetPrimaryDown());
  EXPECT_EQ(Input::primaryFingerId(), 8);
}

TEST_F(InputTest, WheelIsPerFrame) {
  Input::Script().Scroll(1, {0, 1});
  Input::Script().Scroll(1, {0, 2});
  Frame();
  // Scrolls within one frame add up, 1 + 2 = 3, and the sum starts from zero again on the next
  // frame.
  EXPECT_EQ(Input::mouseScrollDelta(), Vector2(0, 3));
  Frame();
  EXPECT_EQ(Input::mouseScrollDelta(), Vector2(0, 0));
}

TEST_F(InputTest, BadReadsAndWritesAreRefused) {
  eng::LogCapture log;
  // With no touches down, a bad index logs an error and yields a default touch, finger 0 in phase
  // Began. That looks like a real landing, so callers must check touchCount() first.
  EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
  EXPECT_EQ(Input::GetTouch(-1).phase, TouchPhase::Began);
  EXPECT_EQ(log.Count(eng::LogLevel::Error), 2);
  EXPECT_FALSE(Input::GetMouseButton(3));
  EXPECT_FALSE(Input::GetMouseButton(-1));
  EXPECT_FALSE(Input::GetKey(KeyCode::None));
  // Count is the enum's end marker, not a key, so it reads as not pressed, like None.
  EXPECT_FALSE(Input::GetKey(KeyCode::Count));
  // A position that is not a number and a negative finger id are both turned away on entry, so
  // neither reaches the snapshot built by the next frame.
  InputModule::ContactDown(0, {std::nanf(""), 1});
  InputModule::ContactDown(-3, {1, 1});
  Frame();
  EXPECT_EQ(Input::touchCount(), 0);
}

}  // namespace

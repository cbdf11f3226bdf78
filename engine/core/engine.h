// The frame loop. Each frame runs its phases in a fixed order; systems (input, physics, routines,
// tweens, drawing...) plug in as modules called at their phase, so the core knows none of them.
//
//   Input -> MainQueue -> starts -> fixed steps (starts, step hooks, PhysicsStep) -> starts, updates
//   -> Routines -> Tweens -> Animation -> late updates -> Draw -> EndOfFrame -> destroys, scene load
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace eng {

enum class Phase {
  Input,        // platform events, input snapshot, interface pointer dispatch
  MainQueue,    // work posted from other threads, stand-in deliveries
  PhysicsStep,  // once per fixed step, after the step hooks: sync, step, write back, contacts
  Routines,
  Tweens,
  Animation,
  Draw,
  EndOfFrame,   // screenshots, end-of-frame waits
  FrameDone,    // after destroys and scene loads
};

class EngineModule {
 public:
  virtual ~EngineModule() = default;
  virtual void OnPhase(Phase phase) = 0;
  // Lower runs first within a phase.
  virtual int order() const { return 0; }
};

class Engine {
 public:
  static Engine& Get();

  void AddModule(EngineModule* m);
  void RemoveModule(EngineModule* m);

  // Runs one frame with this real elapsed time.
  void RunFrame(float unscaledDelta);
  // Quit requested (window close, signal, game): quit hooks run at the end of the frame.
  void Quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }
  bool isQuitting() const { return quitting_; }
  bool isPlaying() const { return playing_ && !quitting_; }
  // Runs the quit hooks, then destroys everything (persistent objects too).
  void Shutdown();

  // Application pause (minimise, or a stand-in ad leaving the app). A repeated state is ignored.
  void SetApplicationPaused(bool paused);
  bool applicationPaused() const { return appPaused_; }

  bool headless() const { return headless_; }
  void set_headless(bool h) { headless_ = h; }

  // Upper bound on fixed steps one frame may run, so a slow frame cannot spiral.
  static constexpr int kMaxStepsPerFrame = 17;

  void ResetForTests();

 private:
  Engine() = default;
  void RunPhase(Phase p);
  std::vector<EngineModule*> modules_;
  std::vector<EngineModule*> phaseScratch_;  // the outermost phase's snapshot of modules_
  int phaseDepth_ = 0;
  float accumulator_ = 0.0f;
  bool quitRequested_ = false;
  bool quitting_ = false;
  bool playing_ = false;
  bool appPaused_ = false;
  bool headless_ = false;
};

}  // namespace eng

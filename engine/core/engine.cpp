/*
 * Drives each frame by alternating module phases with the World's own start, update and destroy
 * passes. RunFrame turns the frame's time into whole fixed steps and carries the remainder over in
 * accumulator_. RunPhase calls the modules in sorted order and logs their standard exceptions, so
 * one failing module doesn't stop the others.
 */
#include "engine/core/engine.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/core/tween.h"
#include "engine/core/time.h"
#include "engine/core/world.h"

namespace eng {

Engine& Engine::Get() {
  static Engine e;
  return e;
}

void Engine::AddModule(EngineModule* m) {
  if (std::find(modules_.begin(), modules_.end(), m) != modules_.end()) return;
  modules_.push_back(m);
  // Modules of equal order keep the sequence in which they were added.
  std::stable_sort(modules_.begin(), modules_.end(),
                   [](EngineModule* a, EngineModule* b) { return a->order() < b->order(); });
}

void Engine::RemoveModule(EngineModule* m) {
  modules_.erase(std::remove(modules_.begin(), modules_.end(), m), modules_.end());
}

void Engine::RunPhase(Phase p) {
  // A snapshot: a module may add or remove modules during its phase. The outermost phase reuses one
  // buffer, so a steady frame allocates nothing here; a phase run from inside another takes its own.
  std::vector<EngineModule*> nested;
  std::vector<EngineModule*>& mods = phaseDepth_ == 0 ? phaseScratch_ : nested;
  // A module removed during the phase still gets its call from this copy, so it must stay alive
  // until the phase ends.
  mods.assign(modules_.begin(), modules_.end());
  ++phaseDepth_;
  for (EngineModule* m : mods) {
    try {
      m->OnPhase(p);
    } catch (const std::exception& e) {
      Log::Exception(std::string("Engine module: ") + e.what());
    }
  }
  --phaseDepth_;
}

void Engine::RunFrame(float unscaledDelta) {
  playing_ = true;
  World& w = World::Get();
  Time::BeginFrame(unscaledDelta);

  RunPhase(Phase::Input);
  RunPhase(Phase::MainQueue);
  w.RunPendingStarts();

  accumulator_ += Time::deltaTime();
  int steps = 0;
  // The small tolerance keeps float rounding from delaying a step that is due.
  while (accumulator_ >= Time::kFixedDelta - 1e-6f && steps < kMaxStepsPerFrame) {
    accumulator_ -= Time::kFixedDelta;
    ++steps;
    Time::BeginFixedStep();
    // Repeated in each step so that objects created by the previous one are started before their
    // first fixed update.
    w.RunPendingStarts();
    w.RunFixedUpdates();
    RunPhase(Phase::PhysicsStep);
    Time::EndFixedStep();
  }
  // At the cap, the backlog is cut to at most one step, and the rest of the time is dropped.
  if (steps == kMaxStepsPerFrame) accumulator_ = std::min(accumulator_, Time::kFixedDelta);

  w.RunPendingStarts();
  w.RunUpdates();
  RunPhase(Phase::Routines);
  RunPhase(Phase::Tweens);
  RunPhase(Phase::Animation);
  w.RunLateUpdates();
  RunPhase(Phase::Draw);
  RunPhase(Phase::EndOfFrame);
  w.EndOfFrame();
  RunPhase(Phase::FrameDone);
}

void Engine::SetApplicationPaused(bool paused) {
  if (paused == appPaused_) return;
  appPaused_ = paused;
  World::Get().BroadcastApplicationPause(paused);
}

void Engine::Shutdown() {
  if (quitting_) return;
  // Set before the broadcast, so a quit hook that calls Shutdown again returns at once.
  quitting_ = true;
  World::Get().BroadcastApplicationQuit();
  World::Get().Clear();
}

void Engine::ResetForTests() {
  World::Get().Clear();
  Routines::ResetForTests();
  Tweens::ResetForTests();
  // Registered modules stay in place through a reset.
  accumulator_ = 0.0f;
  quitRequested_ = false;
  quitting_ = false;
  playing_ = false;
  appPaused_ = false;
  headless_ = false;
  Time::ResetForTests();
}

}  // namespace eng

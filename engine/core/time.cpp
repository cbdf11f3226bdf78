/*
 * Keeps one set of clock values in a file-local struct that the frame loop advances and the static
 * getters read. BeginFrame cleans and clamps the raw delta, then adds it to the scaled and
 * unscaled sums. Between BeginFixedStep and EndFixedStep, deltaTime and time answer from the fixed
 * clock instead.
 */
#include "engine/core/time.h"

#include <cmath>

#include "engine/core/log.h"

namespace eng {
namespace {
struct Clock {
  float delta = 0, unscaledDelta = 0, time = 0, unscaledTime = 0, fixedTime = 0, scale = 1;
  int frames = 0;
  bool inStep = false;
};
Clock g;
}  // namespace

float Time::deltaTime() { return g.inStep ? kFixedDelta : g.delta; }
float Time::unscaledDeltaTime() { return g.unscaledDelta; }
float Time::time() { return g.inStep ? g.fixedTime : g.time; }
float Time::unscaledTime() { return g.unscaledTime; }
float Time::fixedTime() { return g.fixedTime; }
int Time::frameCount() { return g.frames; }
float Time::timeScale() { return g.scale; }
bool Time::inFixedStep() { return g.inStep; }

void Time::SetTimeScale(float s) {
  if (!std::isfinite(s) || s < 0.0f) {
    Log::Warning("Refused time scale " + std::to_string(s));
    s = 0.0f;
  }
  g.scale = s;
}

void Time::BeginFrame(float unscaledDelta) {
  if (!std::isfinite(unscaledDelta) || unscaledDelta < 0.0f) unscaledDelta = 0.0f;
  // Cut before the sums, so a 2 s hitch moves unscaledTime by a third of a second too.
  if (unscaledDelta > kMaxDelta) unscaledDelta = kMaxDelta;
  g.unscaledDelta = unscaledDelta;
  g.delta = unscaledDelta * g.scale;
  g.time += g.delta;
  g.unscaledTime += unscaledDelta;
  ++g.frames;
}

void Time::BeginFixedStep() {
  g.fixedTime += kFixedDelta;
  g.inStep = true;
}
void Time::EndFixedStep() { g.inStep = false; }
void Time::ResetForTests() { g = Clock{}; }

}  // namespace eng

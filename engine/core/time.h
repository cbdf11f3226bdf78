// Frame and physics clocks. The frame loop writes them; everybody reads them. Inside a physics step
// deltaTime() reads the fixed delta and time() the fixed time, as step code expects.
#pragma once

#include <cstdint>

namespace eng {

struct Time {
  // Scaled frame delta (the fixed delta inside a physics step).
  static float deltaTime();
  static float unscaledDeltaTime();
  // Sum of scaled deltas since start (the fixed time inside a physics step).
  static float time();
  static float unscaledTime();
  static float realtimeSinceStartup() { return unscaledTime(); }
  static float fixedDeltaTime() { return kFixedDelta; }
  static float fixedTime();
  static int frameCount();
  static float timeScale();
  // Negative or NaN scales are refused and read as 0.
  static void SetTimeScale(float s);
  static bool inFixedStep();

  static constexpr float kFixedDelta = 0.02f;
  // Frame deltas longer than this (a hitch, a debugger break) are cut before scaling.
  static constexpr float kMaxDelta = 1.0f / 3.0f;

  // Loop-side writers.
  static void BeginFrame(float unscaledDelta);
  static void BeginFixedStep();
  static void EndFixedStep();
  static void ResetForTests();
};

}  // namespace eng

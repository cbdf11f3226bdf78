// The shared ground of our stand-ins for outside services (ads network, consent, attribution): one
// clock (the engine's real time, so a test drives it frame by frame), a seeded generator and the
// delivery of their callbacks on the thread a real service would use.
//
// Deliveries fall due on the clock and run in the main-queue phase, before posted main-thread work
// is drained: a Main delivery runs there, a Worker delivery runs on the one worker thread while the
// main thread waits for it, so whatever it posts back to the main thread runs in the same frame.
// Everything here is deterministic for a given sequence of frames.
#pragma once

#include <cstdint>
#include <functional>

namespace eng::services {

enum class Delivery {
  Inline,  // on the calling thread, at once
  Main,    // on the main thread
  Worker,  // on the stand-ins' worker thread, as the real services call back
};

class SimWorld {
 public:
  static SimWorld& Get();

  // Seconds on the stand-ins' clock (the engine's unscaled time).
  double now() const;
  // Runs fn on the chosen thread once `seconds` have passed (0: at the next main-queue phase;
  // Inline with 0 runs at once). Call from the main thread.
  void After(double seconds, Delivery d, std::function<void()> fn);
  // Deliveries scheduled and not yet run.
  int pending() const;
  // Runs the due deliveries (the engine calls it every frame).
  void Tick();
  // Waits until the worker thread has run everything handed to it.
  void SyncWorker();
  bool OnWorkerThread() const;

  // Uniform in [0, 1) from the stand-ins' own seeded stream (never the game's).
  float Random01();
  void Seed(uint64_t seed);

  // Drops every pending delivery, waits for the worker and re-seeds.
  void ResetForTests();

 private:
  SimWorld();
  ~SimWorld();
  struct Impl;
  Impl* impl_;
};

}  // namespace eng::services

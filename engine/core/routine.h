// Routines: C++20 coroutines stepped by the frame loop, owned by a host component (they end with it)
// or by the application host (they outlive scene loads). Also the main-thread check and the queue
// other threads post work to.
//
//   eng::Routine Blink(Sprite* s) {
//     for (int i = 0; i < 3; ++i) { s->Hide(); co_await eng::WaitSeconds{0.1f}; s->Show(); co_await eng::NextFrame{}; }
//   }
//   eng::RoutineHandle h = eng::Routines::Start(this, Blink(sprite));
//
// A routine ends, and its frame is freed, when its host object leaves the active hierarchy, its host
// component is destroyed, its LifeToken goes invalid, it returns, it throws (logged) or it is
// stopped. It is never resumed after reactivation. Disabling the host component alone does not stop
// it. Main thread only, except RunOnMain.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

#include "engine/core/life_token.h"

namespace eng {

class Component;

namespace detail {
struct RoutineEntry;
}

// The coroutine type every routine function returns. Lazy: nothing runs until it is started (or
// awaited from another routine). Move-only; an unstarted one frees its frame when dropped.
class Routine {
 public:
  struct promise_type {
    detail::RoutineEntry* entry = nullptr;
    std::exception_ptr error;       // what the body threw; logged when it reaches the top
    std::exception_ptr childError;  // rethrown into this frame by the awaiter of a failed child
    Routine get_return_object() noexcept {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }
    // Frames come from a recycling pool: routines start every frame (timed returns to a pool,
    // effects), and the pool keeps that from reaching the heap once it has warmed up.
    static void* operator new(std::size_t size);
    static void operator delete(void* frame, std::size_t size) noexcept;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  bool valid() const { return static_cast<bool>(h_); }
  // Gives the frame away (the scheduler owns it from then on).
  Handle Release() { return std::exchange(h_, {}); }

  // Awaiting a Routine runs it inline as a child: the parent resumes when it returns, and whatever
  // it throws is rethrown in the parent. Stopping the parent destroys the child with it.
  struct ChildAwaiter {
    Handle child;
    Handle parent;
    bool await_ready() const noexcept { return !child; }
    bool await_suspend(Handle p) noexcept;
    void await_resume();
  };
  ChildAwaiter operator co_await() && noexcept { return ChildAwaiter{Release()}; }

 private:
  explicit Routine(Handle h) : h_(h) {}
  void Reset() {
    if (h_) h_.destroy();
    h_ = {};
  }
  Handle h_;
};

// A checked id of a started routine. Copyable; a stale one (the routine ended) is inert.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  bool IsRunning() const;
  void Stop() const;
  explicit operator bool() const { return IsRunning(); }
  bool operator==(const RoutineHandle&) const = default;

  // Awaiting a handle waits until that routine ends (checked once per routines phase). The awaited
  // routine keeps its own owner: stopping the waiter leaves it running.
  bool await_ready() const noexcept { return !IsRunning(); }
  bool await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}

 private:
  friend struct Routines;
  RoutineHandle(uint32_t slot, uint32_t gen) : slot_(slot), gen_(gen) {}
  uint32_t slot_ = 0;
  uint32_t gen_ = 0;  // 0: never started
};

// ---- wait objects (immutable, so one object may be awaited by many routines) ----

// Resumes at the next frame's routines phase.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  bool await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

// Resumes at the first routines phase whose game clock (Time::time, stopped at time scale 0) reaches
// the start plus `seconds`; seconds <= 0 resumes next frame.
struct WaitSeconds {
  float seconds = 0.0f;
  bool await_ready() const noexcept { return false; }
  bool await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

// The same on the real clock (Time::unscaledTime), which runs on at time scale 0.
struct WaitRealSeconds {
  float seconds = 0.0f;
  bool await_ready() const noexcept { return false; }
  bool await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

// Tests the predicate at once (no suspension when it already holds), then once per routines phase.
// A predicate that throws ends the routine (logged).
// g++ 12 destroys a closure temporary twice when it sits inside a co_await expression across the
// suspension (a lambda capturing a shared_ptr then double-frees). Build the wait as a named local
// first: `WaitUntil until{[p] { return *p; }}; co_await until;`. Captures of plain values are safe.
struct WaitUntil {
  std::function<bool()> predicate;
  bool await_ready() const;
  bool await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

// Waits while the predicate holds; same timing as WaitUntil.
struct WaitWhile {
  std::function<bool()> predicate;
  bool await_ready() const;
  bool await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

// Resumes in the end-of-frame phase of this frame (after drawing), or of the next frame when awaited
// during that phase.
struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  bool await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

// Shared wait objects: one per distinct duration, kept for the whole run (routines that wait the
// same few durations every frame allocate nothing).
struct WaitCache {
  static const WaitSeconds& Get(float seconds);
  static const WaitRealSeconds& GetReal(float seconds);
  static const NextFrame& nextFrame();
  static const EndOfFrame& endOfFrame();
};

// The scheduler. Start runs the routine up to its first suspension before returning.
struct Routines {
  // Owned by host (a component on an object active in the hierarchy; otherwise nothing runs and the
  // handle is inert).
  static RoutineHandle Start(Component* host, Routine r, LifeToken life = {});
  // Owned by the application: survives scene loads; ends on its own, on Stop, or with the token.
  static RoutineHandle Start(Routine r, LifeToken life = {});
  // Idempotent; a stale or empty handle does nothing. A routine stopping itself ends at its next
  // suspension (the code after the Stop call still runs up to there).
  static void Stop(RoutineHandle h);
  // Every routine owned by this component.
  static void StopAll(const Component* host);
  static bool IsRunning(RoutineHandle h);
  // Routines alive right now (ended ones whose frames are not yet freed excluded).
  static int RunningCount();

  // The thread that loaded the engine (the test thread in tests).
  static bool IsMainThread();
  // Runs fn at once on the main thread; from another thread, queues it for the next main-queue phase,
  // which drains the queue until it is empty. Exceptions are logged.
  static void RunOnMain(std::function<void()> fn);

  // Frees every routine frame and the main-thread queue.
  static void ResetForTests();
};

}  // namespace eng

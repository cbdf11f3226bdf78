// Timed routines for code that has no host of its own: two application-lifetime runners
// (CoroutineHandler and DelayCall's runner, independent of each other), the delay and stepping
// utilities of CoroutineUtils, the shared wait objects of WaitForSecondCache and the
// fire-and-forget TaskUtils.
//
// Clocks: PlayCoroutine and MoveTowardsUnscaleTime count real time (they run on during a pause);
// everything else counts game time, which stops at time scale 0. Callbacks are optional (an absent
// one is skipped); the actions of PlayCoroutine, PlayManyCoroutine, PlayCoroutineRequire,
// DelaySeconds and Do are required. Every starter takes an optional LifeToken: work made for one
// life of a pooled object does nothing once that object has been pushed back or popped again.
// Main thread only.
#pragma once

#include <functional>
#include <future>
#include <map>
#include <vector>

#include "engine/core/life_token.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/tween.h"
#include "engine/math/math.h"

// The hidden application-lifetime host on which static code starts routines. It lives on an
// object named "CoroutineHandler", made on first use and kept across scene loads; when it is
// disabled (application end) it stops its routines and removes its object.
class CoroutineHandler : public eng::Component {
 public:
  std::string TypeName() const override { return "CoroutineHandler"; }
  void OnDisable() override;

  static eng::RoutineHandle StartStaticCoroutine(eng::Routine routine, eng::LifeToken life = {});
  static void StopStaticCoroutine(eng::RoutineHandle handle);
  // The runner, made when there is none.
  static CoroutineHandler* Runner();

  static inline eng::Ref<CoroutineHandler> m_Instance;
};

// Runs a callback after a delay of game time on its own runner ("DelayCallRunner").
class DelayCall {
 public:
  class DelayCallRunner : public eng::Component {
   public:
    std::string TypeName() const override { return "DelayCallRunner"; }
  };

  // The first test of the clock happens at once, so a delay of 0 or less runs the callback before
  // Call returns.
  static eng::RoutineHandle Call(float delaySeconds, std::function<void()> callback, eng::LifeToken life = {});

  static inline eng::Ref<DelayCallRunner> delayCallRunner;
};

// Reusable wait objects of game time. The presets are not entries of the map.
class WaitForSecondCache {
 public:
  static const eng::WaitSeconds WAIT_TIME_MIN;                     // 0.05
  static const eng::WaitSeconds WAIT_TIME_ZERO_POINT_ONE;          // 0.1
  static const eng::WaitSeconds WAIT_TIME_QUARTER;                 // 0.25
  static const eng::WaitSeconds WAIT_TIME_ZERO_POINT_THIRTY_FIVE;  // 0.35
  static const eng::WaitSeconds WAIT_TIME_HAFT;                    // 0.5
  static const eng::WaitSeconds WAIT_TIME_ONE;                     // 1
  static const eng::WaitSeconds WAIT_TIME_ONE_POINT_FIVE;          // 1.5
  static const eng::WaitSeconds WAIT_TIME_TWO;                     // 2
  static const eng::WaitSeconds WAIT_TIME_THREE;                   // 3
  static const eng::WaitSeconds WAIT_TIME_FOUR;                    // 4
  static const eng::WaitSeconds WAIT_TIME_FIVE;                    // 5
  static const eng::WaitSeconds WAIT_TIME_EIGHT;                   // 8

  // The map's wait object for exactly this duration, made on the first request. A NaN duration
  // gets a shared zero wait (it cannot be a map key).
  static const eng::WaitSeconds& GetWFSCache(float seconds);
  static size_t CachedCount() { return _dictionaryWPS.size(); }

 private:
  static inline std::map<float, eng::WaitSeconds> _dictionaryWPS;
};

class CoroutineUtils {
 public:
  using Action = std::function<void()>;
  using FloatCallback = std::function<void(float)>;
  using SpeedFunction = std::function<float(float)>;

  // The action once after `delay` seconds of real time, as a delayed call of the tween scheduler;
  // kill the returned handle (without completing it) to cancel.
  static eng::Tween PlayCoroutine(Action action, float delay, eng::LifeToken life = {});

  // Waits timeDelay, then runs the actions in order with a wait of timeBetween after each one (the
  // last too), on game time.
  static eng::RoutineHandle PlayManyCoroutine(float timeDelay, float timeBetween, std::vector<Action> actions,
                                              eng::LifeToken life = {});
  static eng::Routine DelayManySeconds(float timeDelay, float timeBetween, std::vector<Action> actions);

  // Waits `delay`, then until the condition holds (polled once per frame), then runs the action.
  static eng::RoutineHandle PlayCoroutineRequire(Action action, float delay, std::function<bool()> condition,
                                                 eng::LifeToken life = {});
  static eng::Routine DelaySecondsAndRequire(Action action, float delay, std::function<bool()> condition);

  // Not started: wait `delay` (cached wait), then the action.
  static eng::Routine DelaySeconds(Action action, float delay);
  // Not started: the action at once, then one frame.
  static eng::Routine Do(Action action);

  // Exponential approach toward targetNormalized; ends when the value reaches 1 (within 1e-4 it
  // snaps to 1), so it is meant for progress toward 1: a lower target never ends.
  static eng::RoutineHandle LerpNormalized(FloatCallback onUpdate, Action onFinished, float lerpSpeed,
                                           float startNormalized, float targetNormalized, eng::LifeToken life = {});
  static eng::Routine LerpNormalizedEnumerator(FloatCallback onUpdate, Action onFinished, float lerpSpeed,
                                               float startNormalized, float targetNormalized);

  // Linear stepping from start to end at speed(current) units per second of game time; the last
  // frame callback gets exactly `end`, then the finished callback runs. start == end runs only the
  // finished callback. A speed function must return a positive speed (zero never arrives).
  static eng::RoutineHandle MoveTowards(float start, float end, FloatCallback onUpdate, Action onFinished,
                                        SpeedFunction speed, eng::LifeToken life = {});
  static eng::RoutineHandle MoveTowards(float start, float end, FloatCallback onUpdate, Action onFinished,
                                        float speed, eng::LifeToken life = {});
  // n from 0 to 1 at speed / distance per second; the callback gets start + (end - start)·n. A zero
  // distance runs only the finished callback.
  static eng::RoutineHandle MoveTowards(eng::Vector3 start, eng::Vector3 end, std::function<void(eng::Vector3)> onUpdate,
                                        Action onFinished, float speed, eng::LifeToken life = {});
  // n from 0 to 1 at normalizedSpeed per second; the callback gets the normalised linear
  // interpolation of the rotations at n.
  static eng::RoutineHandle MoveTowards(eng::Quaternion start, eng::Quaternion end,
                                        std::function<void(eng::Quaternion)> onUpdate, Action onFinished,
                                        float normalizedSpeed, eng::LifeToken life = {});

  // The same on real time.
  static eng::RoutineHandle MoveTowardsUnscaleTime(float start, float end, FloatCallback onUpdate, Action onFinished,
                                                   SpeedFunction speed, eng::LifeToken life = {});
  static eng::RoutineHandle MoveTowardsUnscaleTime(float start, float end, FloatCallback onUpdate, Action onFinished,
                                                   float speed, eng::LifeToken life = {});
  static eng::RoutineHandle MoveTowardsUnscaleTime(eng::Vector3 start, eng::Vector3 end,
                                                   std::function<void(eng::Vector3)> onUpdate, Action onFinished,
                                                   float speed, eng::LifeToken life = {});

  // The stepping routines themselves, not started.
  static eng::Routine MoveTowardsEnumerator(float start, float end, FloatCallback onUpdate, Action onFinished,
                                            SpeedFunction speed);
  static eng::Routine MoveTowardsUnscaleTimeEnumerator(float start, float end, FloatCallback onUpdate,
                                                       Action onFinished, SpeedFunction speed);

 private:
  static eng::Routine Stepping(float start, float end, FloatCallback onUpdate, Action onFinished, SpeedFunction speed,
                               bool realTime);
};

// Fire and forget for asynchronous work: returns at once; the outcome is checked once per frame on
// the main thread, where a failure is logged (never raised into game code).
class TaskUtils {
 public:
  static void PlayTask(std::future<void> task);
};

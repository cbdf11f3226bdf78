/*
 * Builds timed routines and starts them on runner objects that are made when first needed. Most
 * starters in CoroutineUtils wrap a routine and pass it through CoroutineHandler, while DelayCall
 * keeps a runner of its own and PlayCoroutine goes to the tween scheduler instead. The linear
 * moves, whether of floats, points or rotations, all end up in Stepping, which differs between
 * game and real time only by a flag. A point move is first reduced to a progress from 0 to 1, so
 * one loop serves every type.
 */
#include "game/framework/coroutine_utils.h"

#include <chrono>
#include <cmath>
#include <exception>
#include <limits>
#include <memory>

#include "engine/core/log.h"
#include "engine/core/time.h"

// ---------------------------------------------------------------- CoroutineHandler

void CoroutineHandler::OnDisable() {
  eng::Routines::StopAll(this);
  // The shared reference is cleared only while it still names this runner, so an old one that goes
  // down late cannot drop its replacement.
  if (m_Instance.Get() == this) m_Instance.Reset();
  eng::Object::Destroy(gameObject());
}

// A runner that is disabled or being destroyed counts as none: a start made during its teardown
// gets a new host instead of one about to stop its routines.
CoroutineHandler* CoroutineHandler::Runner() {
  if (CoroutineHandler* r = m_Instance.Get(); r && r->isActiveAndEnabled() && !r->IsDestroying()) return r;
  eng::Object* o = eng::Object::Create("CoroutineHandler");
  eng::Object::KeepAcrossLoads(o);
  CoroutineHandler* r = o->AddComponent<CoroutineHandler>();
  m_Instance = r;
  return r;
}

eng::RoutineHandle CoroutineHandler::StartStaticCoroutine(eng::Routine routine, eng::LifeToken life) {
  return eng::Routines::Start(Runner(), std::move(routine), life);
}

void CoroutineHandler::StopStaticCoroutine(eng::RoutineHandle handle) {
  // The result is not used: the stop goes by the handle alone, and this call only makes sure that
  // a runner exists afterwards.
  Runner();
  eng::Routines::Stop(handle);
}

// ---------------------------------------------------------------- DelayCall

namespace {

eng::Routine DelayCallRoutine(float delaySeconds, std::function<void()> callback) {
  // NaN never comes due; say so instead of waiting for ever.
  if (std::isnan(delaySeconds)) {
    eng::Log::Error("DelayCall.Call: the delay is not a number");
    co_return;
  }
  // The due time is measured from the clock at the first run, not summed from frame times. Started
  // at 10 s with a delay of 0.5, the callback runs in the first frame whose time is 10.5 or later.
  const float t0 = eng::Time::time();
  while (!(eng::Time::time() >= t0 + delaySeconds)) co_await eng::WaitCache::nextFrame();
  if (callback) callback();
}

}  // namespace

eng::RoutineHandle DelayCall::Call(float delaySeconds, std::function<void()> callback, eng::LifeToken life) {
  DelayCallRunner* runner = delayCallRunner.Get();
  // The same test as in CoroutineHandler::Runner, on a separate reference, so losing one runner
  // leaves the other's routines alone.
  if (!runner || !runner->isActiveAndEnabled() || runner->IsDestroying()) {
    eng::Object* o = eng::Object::Create("DelayCallRunner");
    runner = o->AddComponent<DelayCallRunner>();
    delayCallRunner = runner;
    eng::Object::KeepAcrossLoads(o);
  }
  return eng::Routines::Start(runner, DelayCallRoutine(delaySeconds, std::move(callback)), life);
}

// ---------------------------------------------------------------- WaitForSecondCache

const eng::WaitSeconds WaitForSecondCache::WAIT_TIME_MIN{0.05f};
const eng::WaitSeconds WaitForSecondCache::WAIT_TIME_ZERO_POINT_ONE{0.1f};
const eng::WaitSeconds WaitForSecondCache::WAIT_TIME_QUARTER{0.25f};
const eng::WaitSeconds WaitForSecondCache::WAIT_TIME_ZERO_POINT_THIRTY_FIVE{0.35f};
const eng::WaitSeconds WaitForSecondCache::WAIT_TIME_HAFT{0.5f};
const eng::WaitSeconds WaitForSecondCache::WAIT_TIME_ONE{1.0f};
const eng::WaitSeconds WaitForSecondCache::WAIT_TIME_ONE_POINT_FIVE{1.5f};
const eng::WaitSeconds WaitForSecondCache::WAIT_TIME_TWO{2.0f};
const eng::WaitSeconds WaitForSecondCache::WAIT_TIME_THREE{3.0f};
const eng::WaitSeconds WaitForSecondCache::WAIT_TIME_FOUR{4.0f};
const eng::WaitSeconds WaitForSecondCache::WAIT_TIME_FIVE{5.0f};
const eng::WaitSeconds WaitForSecondCache::WAIT_TIME_EIGHT{8.0f};

const eng::WaitSeconds& WaitForSecondCache::GetWFSCache(float seconds) {
  // NaN compares false with every key, so the map's find would take it as equal to an entry it
  // meets and return that entry's duration.
  if (std::isnan(seconds)) {
    static const eng::WaitSeconds zero{0.0f};
    return zero;
  }
  // Entries are never erased and std::map does not move its nodes on insert, so a returned
  // reference stays valid while later durations are added. The map grows by one entry per distinct
  // duration.
  auto it = _dictionaryWPS.find(seconds);
  if (it == _dictionaryWPS.end()) it = _dictionaryWPS.emplace(seconds, eng::WaitSeconds{seconds}).first;
  return it->second;
}

// ---------------------------------------------------------------- CoroutineUtils

eng::Tween CoroutineUtils::PlayCoroutine(Action action, float delay, eng::LifeToken life) {
  return eng::Tweens::DelayedCall(delay, std::move(action), /*realTime=*/true, life);
}

// The actions are taken by value so that they live in the routine across its waits. With a delay
// of 1, a gap of 0.5 and three actions, they run at about 1, 1.5 and 2 s, and the routine ends at
// about 2.5 s.
eng::Routine CoroutineUtils::DelayManySeconds(float timeDelay, float timeBetween, std::vector<Action> actions) {
  co_await WaitForSecondCache::GetWFSCache(timeDelay);
  for (size_t i = 0; i < actions.size(); ++i) {
    // An empty action is skipped but its gap is still waited out, so the later ones keep their
    // places in time.
    if (actions[i]) actions[i]();
    co_await WaitForSecondCache::GetWFSCache(timeBetween);
  }
}

eng::RoutineHandle CoroutineUtils::PlayManyCoroutine(float timeDelay, float timeBetween, std::vector<Action> actions,
                                                     eng::LifeToken life) {
  return CoroutineHandler::StartStaticCoroutine(DelayManySeconds(timeDelay, timeBetween, std::move(actions)), life);
}

// The condition is not looked at during the delay, so one that holds only in that period does not
// count. Without a condition the action follows the delay directly.
eng::Routine CoroutineUtils::DelaySecondsAndRequire(Action action, float delay, std::function<bool()> condition) {
  co_await WaitForSecondCache::GetWFSCache(delay);
  if (condition) {
    // A named awaitable: GCC 12 mishandles temporaries that own a std::function across co_await.
    eng::WaitUntil until{condition};
    co_await until;
  }
  if (action) action();
}

eng::RoutineHandle CoroutineUtils::PlayCoroutineRequire(Action action, float delay, std::function<bool()> condition,
                                                        eng::LifeToken life) {
  return CoroutineHandler::StartStaticCoroutine(DelaySecondsAndRequire(std::move(action), delay, std::move(condition)),
                                                life);
}

eng::Routine CoroutineUtils::DelaySeconds(Action action, float delay) {
  co_await WaitForSecondCache::GetWFSCache(delay);
  if (action) action();
}

eng::Routine CoroutineUtils::Do(Action action) {
  if (action) action();
  co_await eng::WaitCache::nextFrame();
}

eng::Routine CoroutineUtils::LerpNormalizedEnumerator(FloatCallback onUpdate, Action onFinished, float lerpSpeed,
                                                      float startNormalized, float targetNormalized) {
  float current = startNormalized;
  while (true) {
    // k is the share of the remaining gap covered this frame. With speed 5 and a frame of 0.02 s
    // it is 0.1, so going from 0 to 1 gives 0.1, 0.19, 0.271 and so on.
    float k = lerpSpeed * eng::Time::deltaTime();
    // The upper clamp keeps a long frame from overshooting the target; a negative, infinite or NaN
    // product moves nothing this frame.
    k = std::isfinite(k) ? eng::Mathf::Clamp(k, 0.0f, 1.0f) : 0.0f;
    current += (targetNormalized - current) * k;
    // In floats the approach stalls a few ulps short of 1; close enough is there.
    if (targetNormalized >= 1.0f && 1.0f - current < 1e-4f) current = 1.0f;
    // The end is tested against 1, not against the target: with a target of 1.5 the routine
    // finishes on reaching 1, and the callback gets exactly 1.
    if (current >= 1.0f) {
      if (onUpdate) onUpdate(1.0f);
      if (onFinished) onFinished();
      co_return;
    }
    if (onUpdate) onUpdate(current);
    co_await eng::WaitCache::nextFrame();
  }
}

eng::RoutineHandle CoroutineUtils::LerpNormalized(FloatCallback onUpdate, Action onFinished, float lerpSpeed,
                                                  float startNormalized, float targetNormalized, eng::LifeToken life) {
  return CoroutineHandler::StartStaticCoroutine(
      LerpNormalizedEnumerator(std::move(onUpdate), std::move(onFinished), lerpSpeed, startNormalized,
                               targetNormalized),
      life);
}

// The loop behind every linear move. The first step is taken as soon as the routine runs, before
// any wait, using the current frame's delta.
eng::Routine CoroutineUtils::Stepping(float start, float end, FloatCallback onUpdate, Action onFinished,
                                      SpeedFunction speed, bool realTime) {
  if (!speed) speed = [](float) { return 1.0f; };
  // Equal ends must leave here: the reached test below needs start to lie strictly on one side of
  // end and would never pass.
  if (std::fabs(start - end) < eng::Mathf::Epsilon) {
    if (onFinished) onFinished();
    co_return;
  }
  float current = start;
  while (true) {
    float dt = realTime ? eng::Time::unscaledDeltaTime() : eng::Time::deltaTime();
    // The speed is asked again each frame with the current value, so a function can ease the
    // movement along the way.
    float step = speed(current) * dt;
    // An infinite speed over a frame of zero length would make NaN: no time, no step.
    if (std::isnan(step)) step = 0.0f;
    // Lands on end when the rest fits in one step: at 9.95 heading for 10 with a step of 0.2, the
    // value becomes 10, not 10.15.
    if (std::fabs(end - current) <= step)
      current = end;
    else
      current += (end - current >= 0.0f) ? step : -step;
    bool reached = (start < end && current >= end) || (start > end && current <= end);
    if (reached) {
      current = end;
      if (onUpdate) onUpdate(end);
      if (onFinished) onFinished();
      co_return;
    }
    if (onUpdate) onUpdate(current);
    co_await eng::WaitCache::nextFrame();
  }
}

eng::Routine CoroutineUtils::MoveTowardsEnumerator(float start, float end, FloatCallback onUpdate, Action onFinished,
                                                   SpeedFunction speed) {
  return Stepping(start, end, std::move(onUpdate), std::move(onFinished), std::move(speed), false);
}

eng::Routine CoroutineUtils::MoveTowardsUnscaleTimeEnumerator(float start, float end, FloatCallback onUpdate,
                                                              Action onFinished, SpeedFunction speed) {
  return Stepping(start, end, std::move(onUpdate), std::move(onFinished), std::move(speed), true);
}

namespace {
CoroutineUtils::SpeedFunction Constant(float speed) {
  return [speed](float) { return speed; };
}

// Maps a 0..1 stepping onto points; a zero distance finishes at once (its speed would be infinite).
struct PointStepping {
  float from = 0.0f, to = 1.0f, speed = 0.0f;
  static PointStepping Make(eng::Vector3 start, eng::Vector3 end, float speed) {
    float distance = (end - start).magnitude();
    // Written as a negated comparison so that a NaN distance is caught too. Equal from and to make
    // Stepping finish at once, so the zero speed is never used.
    if (!(distance > 1e-6f)) return {0.0f, 0.0f, 0.0f};
    // Dividing by the distance turns units per second into progress per second: speed 5 over a
    // distance of 10 gives 0.5, so the move takes 2 s.
    return {0.0f, 1.0f, speed / distance};
  }
};
}  // namespace

eng::RoutineHandle CoroutineUtils::MoveTowards(float start, float end, FloatCallback onUpdate, Action onFinished,
                                               SpeedFunction speed, eng::LifeToken life) {
  return CoroutineHandler::StartStaticCoroutine(
      MoveTowardsEnumerator(start, end, std::move(onUpdate), std::move(onFinished), std::move(speed)), life);
}

eng::RoutineHandle CoroutineUtils::MoveTowards(float start, float end, FloatCallback onUpdate, Action onFinished,
                                               float speed, eng::LifeToken life) {
  return MoveTowards(start, end, std::move(onUpdate), std::move(onFinished), Constant(speed), life);
}

eng::RoutineHandle CoroutineUtils::MoveTowards(eng::Vector3 start, eng::Vector3 end,
                                               std::function<void(eng::Vector3)> onUpdate, Action onFinished,
                                               float speed, eng::LifeToken life) {
  PointStepping s = PointStepping::Make(start, end, speed);
  FloatCallback frame;
  // An absent callback leaves frame empty, which Stepping skips; wrapped in the lambda it would
  // look present, and calling it would throw std::bad_function_call.
  if (onUpdate)
    frame = [start, end, onUpdate = std::move(onUpdate)](float n) {
      onUpdate(eng::Vector3::Lerp(start, end, eng::Mathf::Clamp01(n)));
    };
  return MoveTowards(s.from, s.to, std::move(frame), std::move(onFinished), Constant(s.speed), life);
}

// The speed is not divided by the angle, so the time depends on it alone: 4 takes about 0.25 s for
// a small or a large turn, and equal rotations still run the full course.
eng::RoutineHandle CoroutineUtils::MoveTowards(eng::Quaternion start, eng::Quaternion end,
                                               std::function<void(eng::Quaternion)> onUpdate, Action onFinished,
                                               float normalizedSpeed, eng::LifeToken life) {
  FloatCallback frame;
  if (onUpdate)
    frame = [start, end, onUpdate = std::move(onUpdate)](float n) { onUpdate(eng::Quaternion::Nlerp(start, end, n)); };
  return MoveTowards(0.0f, 1.0f, std::move(frame), std::move(onFinished), Constant(normalizedSpeed), life);
}

eng::RoutineHandle CoroutineUtils::MoveTowardsUnscaleTime(float start, float end, FloatCallback onUpdate,
                                                          Action onFinished, SpeedFunction speed, eng::LifeToken life) {
  return CoroutineHandler::StartStaticCoroutine(
      MoveTowardsUnscaleTimeEnumerator(start, end, std::move(onUpdate), std::move(onFinished), std::move(speed)), life);
}

eng::RoutineHandle CoroutineUtils::MoveTowardsUnscaleTime(float start, float end, FloatCallback onUpdate,
                                                          Action onFinished, float speed, eng::LifeToken life) {
  return MoveTowardsUnscaleTime(start, end, std::move(onUpdate), std::move(onFinished), Constant(speed), life);
}

eng::RoutineHandle CoroutineUtils::MoveTowardsUnscaleTime(eng::Vector3 start, eng::Vector3 end,
                                                          std::function<void(eng::Vector3)> onUpdate,
                                                          Action onFinished, float speed, eng::LifeToken life) {
  // Progress and speed are worked out as for the game-time move; only the clock that Stepping
  // reads differs.
  PointStepping s = PointStepping::Make(start, end, speed);
  FloatCallback frame;
  if (onUpdate)
    frame = [start, end, onUpdate = std::move(onUpdate)](float n) {
      onUpdate(eng::Vector3::Lerp(start, end, eng::Mathf::Clamp01(n)));
    };
  return MoveTowardsUnscaleTime(s.from, s.to, std::move(frame), std::move(onFinished), Constant(s.speed), life);
}

// ---------------------------------------------------------------- TaskUtils

namespace {
// A std::future can only be moved while std::function needs a copyable target, so the polling
// lambda and the routine share the future through a shared_ptr.
eng::Routine WatchTask(std::shared_ptr<std::future<void>> task) {
  // The zero timeout makes this a poll that does not block the frame. A deferred std::async task
  // never reports ready here, so the work must be launched to run on its own.
  eng::WaitUntil ready{[task] { return task->wait_for(std::chrono::seconds(0)) == std::future_status::ready; }};
  co_await ready;
  try {
    // get() rethrows whatever the task threw, which is how a failure reaches the log.
    task->get();
  } catch (const std::exception& e) {
    eng::Log::Exception(std::string("TaskUtils.PlayTask: ") + e.what());
  } catch (...) {
    eng::Log::Exception("TaskUtils.PlayTask: unknown failure");
  }
}
}  // namespace

void TaskUtils::PlayTask(std::future<void> task) {
  // A default-made or already consumed future has no result to wait for and is ignored without a
  // log entry.
  if (!task.valid()) return;
  CoroutineHandler::StartStaticCoroutine(WatchTask(std::make_shared<std::future<void>>(std::move(task))));
}

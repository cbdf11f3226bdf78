/*
 * Checks the delay, stepping and task helpers by driving the engine frame by frame and watching
 * when their callbacks run. Each test starts from the clean state of SpineTest, starts some work,
 * advances time with Frames or RunSeconds, then looks at flags or recorded values. Setting the
 * time scale to 0 separates work that counts game time from work that counts real time. Callbacks
 * write into locals of the test, so those locals have to outlive the frames that may still call
 * them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/framework/coroutine_utils.h"
#include "game/framework/pool_by_id.h"
#include "tests/framework/spine_fixture.h"

namespace {

using eng::Time;

class TimedRoutinesTest : public SpineTest {
 protected:
  void SetUp() override {
    SpineTest::SetUp();
    // Starts each test one frame into the engine's run, not before its first frame.
    Frames(1);
  }
};

// ---- which clock every delay counts: one second of delay through each operation, run for 1.5 s
// with the time scale at 0, then 1.5 s more with it back at 1.

struct ClockCase {
  const char* name;
  bool realTime;  // expected to fire while the game is paused
  // Starts the work and hands it a raw pointer, so the flag has to stay alive until the callback
  // has run.
  std::function<void(bool* fired)> start;
};

// The stepping rows reach one second through distance divided by speed, for example 1 / 1. A new
// row has to finish between 0 and 1.5 s of its own clock, or the checks in
// EveryDelayCountsItsClock cannot tell the clocks apart.
std::vector<ClockCase> ClockCases() {
  return {
      {"DelayCall.Call", false, [](bool* f) { DelayCall::Call(1.0f, [f] { *f = true; }); }},
      {"PlayCoroutine", true, [](bool* f) { CoroutineUtils::PlayCoroutine([f] { *f = true; }, 1.0f); }},
      {"PlayManyCoroutine", false,
       [](bool* f) { CoroutineUtils::PlayManyCoroutine(1.0f, 0.0f, {[f] { *f = true; }}); }},
      {"PlayCoroutineRequire", false,
       [](bool* f) { CoroutineUtils::PlayCoroutineRequire([f] { *f = true; }, 1.0f, [] { return true; }); }},
      {"DelaySeconds", false,
       [](bool* f) { CoroutineHandler::StartStaticCoroutine(CoroutineUtils::DelaySeconds([f] { *f = true; }, 1.0f)); }},
      {"MoveTowards", false,
       [](bool* f) { CoroutineUtils::MoveTowards(0.0f, 1.0f, nullptr, [f] { *f = true; }, 1.0f); }},
      {"MoveTowardsUnscaleTime", true,
       [](bool* f) { CoroutineUtils::MoveTowardsUnscaleTime(0.0f, 1.0f, nullptr, [f] { *f = true; }, 1.0f); }},
      {"MoveTowards points", false,
       [](bool* f) {
         // Two units at speed 2 take one second; a helper that ignored the distance or the speed
         // would be off.
         CoroutineUtils::MoveTowards(eng::Vector3(0, 0, 0), eng::Vector3(2, 0, 0), nullptr, [f] { *f = true; }, 2.0f);
       }},
      {"MoveTowardsUnscaleTime points", true,
       [](bool* f) {
         // Three units at speed 3, again one second, this time along y.
         CoroutineUtils::MoveTowardsUnscaleTime(eng::Vector3(0, 0, 0), eng::Vector3(0, 3, 0), nullptr,
                                                [f] { *f = true; }, 3.0f);
       }},
      {"LerpNormalized", false,
       [](bool* f) { CoroutineUtils::LerpNormalized(nullptr, [f] { *f = true; }, 20.0f, 0.0f, 1.0f); }},
  };
}

TEST_F(TimedRoutinesTest, EveryDelayCountsItsClock) {
  for (const ClockCase& c : ClockCases()) {
    SCOPED_TRACE(c.name);
    // The cases share one test body, so the engine state is cleared by hand between them, and the
    // frame that SetUp runs is repeated.
    Reset();
    Frames(1);
    bool fired = false;
    // The scale drops to 0 before the work starts, so a game-time delay cannot gain even one frame
    // during the pause.
    Time::SetTimeScale(0.0f);
    c.start(&fired);
    RunSeconds(1.5f);
    // After 90 paused frames, a one-second delay on real time is done and one on game time has not
    // moved.
    EXPECT_EQ(fired, c.realTime);
    Time::SetTimeScale(1.0f);
    RunSeconds(1.5f);
    EXPECT_TRUE(fired) << "every delay fires once the game runs";
  }
}

TEST_F(TimedRoutinesTest, DelayCallOfZeroRunsBeforeReturning) {
  // Zero and negative delays call back before Call returns, with no frame in between. Code after
  // such a call may rely on the effect.
  for (float delay : {0.0f, -1.0f}) {
    bool fired = false;
    DelayCall::Call(delay, [&] { fired = true; });
    EXPECT_TRUE(fired) << delay;
  }
  DelayCall::Call(0.0f, nullptr);  // an absent callback is allowed
  // Both the delays above and the null call were immediate, yet the runner object is expected to
  // exist by now.
  eng::Object* runner = eng::World::Get().Find("DelayCallRunner");
  ASSERT_NE(runner, nullptr);
  EXPECT_TRUE(runner->keepAcrossLoads());
  EXPECT_EQ(eng::World::Get().Find("CoroutineHandler"), nullptr) << "DelayCall keeps its own runner";
}

// A wait of zero seconds is one frame, never none: the hinge re-seat switches a joint off on the
// frame after the call and on again later, not both at once.
TEST_F(TimedRoutinesTest, AZeroSecondWaitResumesOnTheNextFrame) {
  Frames(1);
  std::vector<int> ran;
  // The action records the frame it ran on, so the checks can tell the next frame from the same
  // one or a later one.
  CoroutineUtils::PlayManyCoroutine(0.0f, 0.0f, {[&] { ran.push_back(Time::frameCount()); }});
  const int called = Time::frameCount();
  EXPECT_TRUE(ran.empty()) << "ran before the wait";
  // Three frames, not one, so that a second run of the action would show in the count.
  Frames(3);
  ASSERT_EQ(ran.size(), 1u);
  EXPECT_EQ(ran[0], called + 1);
}

TEST_F(TimedRoutinesTest, KilledPlayCoroutineNeverRuns) {
  bool fired = false;
  Time::SetTimeScale(0.0f);
  eng::Tween handle = CoroutineUtils::PlayCoroutine([&] { fired = true; }, 2.0f);
  RunSeconds(1.0f);
  // Killed halfway through its two seconds. The two further seconds run past the moment it would
  // have fired.
  handle.Kill();
  RunSeconds(2.0f);
  EXPECT_FALSE(fired);
}

TEST_F(TimedRoutinesTest, PlayCoroutineFiresAfterTwoRealSecondsWhilePaused) {
  float firedAt = -1.0f;
  Time::SetTimeScale(0.0f);
  float start = Time::unscaledTime();
  CoroutineUtils::PlayCoroutine([&] { firedAt = Time::unscaledTime() - start; }, 2.0f);
  RunSeconds(3.0f);
  // Two frames of tolerance: one for resuming at a frame boundary and one for rounding in the
  // summed clock.
  EXPECT_NEAR(firedAt, 2.0f, 2.0f / 60.0f);
}

TEST_F(TimedRoutinesTest, PlayManyCoroutineRunsEachActionOnItsBeat) {
  std::vector<std::pair<char, float>> calls;
  float start = Time::time();
  eng::RoutineHandle h = CoroutineUtils::PlayManyCoroutine(
      1.0f, 0.5f, {[&] { calls.push_back({'a', Time::time() - start}); }, [&] { calls.push_back({'b', Time::time() - start}); }});
  float endedAt = -1.0f;
  // Stops after 180 frames, three seconds, so a routine that never ends fails the checks below and
  // does not hang. The end is sampled once per frame.
  for (int i = 0; i < 180 && endedAt < 0; ++i) {
    Frames(1);
    if (!h.IsRunning()) endedAt = Time::time() - start;
  }
  // Each wait resumes at the first frame at or past its end, so every wait may add up to a frame.
  const float f = 1.0f / 60.0f + 1e-4f;
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].first, 'a');
  // The upper limits grow by a frame per wait passed: one wait before the first action, two before
  // the second, three before the end. The end is thus due at 1.0 + 0.5 + 0.5 = 2.0 s, plus at most
  // about 0.05 s.
  EXPECT_GE(calls[0].second, 1.0f - 1e-4f);
  EXPECT_LE(calls[0].second, 1.0f + f);
  EXPECT_GE(calls[1].second, 1.5f - 1e-4f);
  EXPECT_LE(calls[1].second, 1.5f + 2 * f);
  EXPECT_GE(endedAt, 2.0f - 1e-4f) << "it waits after the last action too";
  EXPECT_LE(endedAt, 2.0f + 3 * f);
}

TEST_F(TimedRoutinesTest, PlayManyCoroutineWithNoActionsOnlyWaits) {
  float start = Time::time();
  // With an empty list the interval of 0.5 s is never used: the routine ends after the first
  // delay, near 1.0 s and not 1.5 s.
  eng::RoutineHandle h = CoroutineUtils::PlayManyCoroutine(1.0f, 0.5f, {});
  float endedAt = -1.0f;
  for (int i = 0; i < 120 && endedAt < 0; ++i) {
    Frames(1);
    if (!h.IsRunning()) endedAt = Time::time() - start;
  }
  EXPECT_GE(endedAt, 1.0f - 1e-4f);
  EXPECT_LE(endedAt, 1.0f + 1.0f / 60.0f + 1e-4f);
}

TEST_F(TimedRoutinesTest, AFailingActionEndsOnlyItsRoutine) {
  eng::LogCapture log;
  bool other = false;
  // The exception must stop at this routine and go to the log. If it escaped the frame, the second
  // routine, due at 0.2 s, would not get its turn.
  CoroutineUtils::PlayManyCoroutine(0.1f, 0.1f, {[] { throw std::runtime_error("boom"); }, [] {}});
  CoroutineUtils::PlayManyCoroutine(0.2f, 0.1f, {[&] { other = true; }});
  RunSeconds(0.5f);
  EXPECT_TRUE(other);
  EXPECT_TRUE(log.Contains("boom"));
}

TEST_F(TimedRoutinesTest, PlayCoroutineRequireWaitsForTheDelayThenTheCondition) {
  bool ready = false, fired = false;
  // The delay ends at 0.5 s with the condition still false, so the routine keeps asking. Once
  // ready is set, a single frame is enough.
  CoroutineUtils::PlayCoroutineRequire([&] { fired = true; }, 0.5f, [&] { return ready; });
  RunSeconds(1.0f);
  EXPECT_FALSE(fired);
  ready = true;
  Frames(1);
  EXPECT_TRUE(fired);
}

TEST_F(TimedRoutinesTest, UnstartedRoutinesDoNothingUntilStarted) {
  int runs = 0;
  // Creating the routine runs none of its body. Starting it runs the body at once up to its first
  // wait, so the count is already 1 before another frame.
  eng::Routine r = CoroutineUtils::Do([&] { ++runs; });
  EXPECT_EQ(runs, 0);
  eng::RoutineHandle h = CoroutineHandler::StartStaticCoroutine(std::move(r));
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(h.IsRunning()) << "Do waits one frame after its action";
  Frames(1);
  EXPECT_FALSE(h.IsRunning());
}

// ---- stepping

TEST_F(TimedRoutinesTest, MoveTowardsSteps) {
  struct Case {
    float from, to, speed;
  };
  // Covers rising, falling and crossing zero. The first two take 2 s, or 120 frames, within the
  // limit of 200. The third covers 5 units at 40 per second, about 7.5 frames, so its last step is
  // a short one.
  for (Case c : {Case{0, 10, 5}, Case{10, 0, 5}, Case{-2, 3, 40}}) {
    SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
    std::vector<float> values;
    bool finished = false;
    bool updateAfterFinish = false;
    CoroutineUtils::MoveTowards(
        c.from, c.to,
        [&](float v) {
          // Catches an update arriving after the finish callback, which would overwrite whatever
          // that callback had set.
          if (finished) updateAfterFinish = true;
          values.push_back(v);
        },
        [&] { finished = true; }, c.speed);
    for (int i = 0; i < 200 && !finished; ++i) Frames(1);
    ASSERT_TRUE(finished);
    EXPECT_FALSE(updateAfterFinish);
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values.back(), c.to) << "the last call gets exactly the end";
    float dir = c.to > c.from ? 1.0f : -1.0f;
    // Full steps are speed / 60, so 5 gives about 0.083 per frame. The last step is left out
    // because it is cut to land on the end.
    for (size_t i = 1; i + 1 < values.size(); ++i)
      EXPECT_NEAR((values[i] - values[i - 1]) * dir, c.speed * kFrame, 1e-4f);
  }
}

TEST_F(TimedRoutinesTest, MoveTowardsFromAPointToItselfOnlyFinishes) {
  int updates = 0, finishes = 0;
  // With no distance to cover, the finish callback runs before MoveTowards returns and the update
  // callback is skipped.
  CoroutineUtils::MoveTowards(3.0f, 3.0f, [&](float) { ++updates; }, [&] { ++finishes; }, 5.0f);
  EXPECT_EQ(finishes, 1);
  Time::SetTimeScale(0.0f);  // a zero frame time must not turn an infinite speed into NaN
  bool sawNaN = false;
  CoroutineUtils::MoveTowards(eng::Vector3(1, 1, 0), eng::Vector3(1, 1, 0),
                              [&](eng::Vector3 v) { sawNaN |= std::isnan(v.x); ++updates; }, [&] { ++finishes; }, 5.0f);
  Frames(3);
  EXPECT_EQ(updates, 0);
  EXPECT_EQ(finishes, 2);
  EXPECT_FALSE(sawNaN);
}

TEST_F(TimedRoutinesTest, PointAndRotationSteppingInterpolate) {
  std::vector<eng::Vector3> points;
  // Four units at speed 8 arrive after half a second, so the one-second run below includes the
  // arrival and would expose any overshoot.
  CoroutineUtils::MoveTowards(eng::Vector3(0, 0, 0), eng::Vector3(0, 4, 0), [&](eng::Vector3 p) { points.push_back(p); },
                              nullptr, 8.0f);
  eng::Quaternion last;
  bool done = false;
  CoroutineUtils::MoveTowards(eng::Quaternion::identity(), eng::Quaternion::Euler(0, 0, 90),
                              [&](eng::Quaternion q) { last = q; }, [&] { done = true; }, 2.0f);
  RunSeconds(1.0f);
  ASSERT_FALSE(points.empty());
  EXPECT_EQ(points.back(), eng::Vector3(0, 4, 0));
  for (const auto& p : points) EXPECT_LE(p.y, 4.0f);
  EXPECT_TRUE(done);
  // Compared without tolerance: the last update has to deliver the target rotation itself, not a
  // nearby interpolated one.
  EXPECT_EQ(last, eng::Quaternion::Euler(0, 0, 90));
}

TEST_F(TimedRoutinesTest, LerpNormalizedReachesOneAndFinishes) {
  std::vector<float> values;
  int finishes = 0;
  CoroutineUtils::LerpNormalized([&](float v) { values.push_back(v); }, [&] { ++finishes; }, 3.0f, 0.0f, 1.0f);
  RunSeconds(10.0f);
  EXPECT_EQ(finishes, 1);
  ASSERT_FALSE(values.empty());
  // The end value is exactly 1, so callers may compare against it; the loop below checks that the
  // value never falls back.
  EXPECT_EQ(values.back(), 1.0f);
  for (size_t i = 1; i < values.size(); ++i) EXPECT_GE(values[i], values[i - 1]);
}

TEST_F(TimedRoutinesTest, WorkBoundToAnEarlierLifeDoesNothing) {
  eng::Object* o = eng::Object::Create("pooled");
  // The token stands for the object's life at this moment. BumpLife ends that life while the
  // object itself goes on existing, so checking the object for null would not stop the pending
  // callbacks.
  eng::LifeToken life = eng::LifeToken::Of(o);
  bool real = false, game = false, many = false;
  CoroutineUtils::PlayCoroutine([&] { real = true; }, 0.5f, life);
  DelayCall::Call(0.5f, [&] { game = true; }, life);
  CoroutineUtils::PlayManyCoroutine(0.5f, 0.1f, {[&] { many = true; }}, life);
  o->BumpLife();  // pushed back and popped again
  RunSeconds(1.0f);
  EXPECT_FALSE(real);
  EXPECT_FALSE(game);
  EXPECT_FALSE(many);
}

// ---- cached waits

TEST_F(TimedRoutinesTest, CachedWaitsAreSharedPerDurationAndApartFromThePresets) {
  const eng::WaitSeconds& a = WaitForSecondCache::GetWFSCache(0.3f);
  const eng::WaitSeconds& b = WaitForSecondCache::GetWFSCache(0.3f);
  // Compares addresses, not durations: equal durations must hand back the same cached wait, and
  // the references have to stay valid across calls.
  EXPECT_EQ(&a, &b);
  EXPECT_FLOAT_EQ(a.seconds, 0.3f);
  // The preset also lasts 0.5 s, yet it is a separate object from the cached wait of that length.
  EXPECT_NE(&WaitForSecondCache::GetWFSCache(0.5f), &WaitForSecondCache::WAIT_TIME_HAFT);
  EXPECT_FLOAT_EQ(WaitForSecondCache::WAIT_TIME_HAFT.seconds, 0.5f);
  EXPECT_FLOAT_EQ(WaitForSecondCache::WAIT_TIME_ZERO_POINT_THIRTY_FIVE.seconds, 0.35f);
  EXPECT_FLOAT_EQ(WaitForSecondCache::WAIT_TIME_EIGHT.seconds, 8.0f);
  size_t before = WaitForSecondCache::CachedCount();
  // NaN does not compare equal to itself, so a stored entry could not be found again and the cache
  // would grow with each call.
  WaitForSecondCache::GetWFSCache(std::nanf(""));
  EXPECT_EQ(WaitForSecondCache::CachedCount(), before) << "NaN is no map key";
}

// ---- runners

TEST_F(TimedRoutinesTest, TheRoutineRunnerIsMadeOnceAndKeptAcrossLoads) {
  CoroutineHandler* r = CoroutineHandler::Runner();
  EXPECT_EQ(CoroutineHandler::Runner(), r);
  EXPECT_EQ(r->gameObject()->name(), "CoroutineHandler");
  EXPECT_TRUE(r->gameObject()->keepAcrossLoads());
  bool fired = false;
  CoroutineUtils::PlayManyCoroutine(0.5f, 0.0f, {[&] { fired = true; }});
  eng::World::Get().RegisterScene(1, "Next", [] {});
  // The load happens while the 0.5 s wait is still pending, so the action fires only if both the
  // runner and its routine survive the scene change.
  eng::World::Get().LoadSceneImmediate(1);
  RunSeconds(1.0f);
  EXPECT_TRUE(fired) << "routines on the runner survive scene loads";
}

TEST_F(TimedRoutinesTest, ADisabledRunnerEndsItsRoutinesAndAFreshOneTakesOver) {
  bool fired = false;
  CoroutineUtils::PlayManyCoroutine(0.5f, 0.0f, {[&] { fired = true; }});
  CoroutineHandler* r = CoroutineHandler::Runner();
  // Disabling ends the pending routine for good. Callers that ask for the runner afterwards must
  // still get one, so a pointer kept from before should not be relied on.
  r->set_enabled(false);
  RunSeconds(1.0f);
  EXPECT_FALSE(fired);
  EXPECT_NE(CoroutineHandler::Runner(), nullptr);
}

TEST_F(TimedRoutinesTest, TaskFailuresAreLoggedOnTheMainThread) {
  eng::LogCapture log;
  std::promise<void> ok, bad;
  TaskUtils::PlayTask(ok.get_future());
  TaskUtils::PlayTask(bad.get_future());
  // The promises are settled after the hand-over, so PlayTask must accept a future that is not
  // ready and pick up its outcome during a later frame.
  ok.set_value();
  bad.set_exception(std::make_exception_ptr(std::runtime_error("task went wrong")));
  Frames(2);
  EXPECT_TRUE(log.Contains(eng::LogLevel::Exception, "task went wrong"));
  // Exactly one entry: the task that succeeded must not log an exception.
  EXPECT_EQ(log.Count(eng::LogLevel::Exception), 1);
}

}  // namespace

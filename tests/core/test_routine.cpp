/*
 * Starts coroutines on host components and steps the engine frame by frame to see when they
 * resume, end and free their frames. Small coroutines report through pointers: counters show how
 * often a body resumed, and a probe local to the body shows when its frame was destroyed. Start
 * runs a body up to its first suspension, after which the engine's phases resume it. A routine
 * ends by finishing, throwing or being stopped, or when its host or life token no longer holds.
 * Routines and engine are both reset around each test because their state is shared.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/life_token.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/time.h"
#include "engine/core/world.h"

using namespace eng;

namespace {

std::vector<std::string> g_log;

// Records its LateUpdate so that the end-of-frame test can place a resumption relative to it;
// elsewhere it merely owns routines.
class Host : public Component {
 public:
  void LateUpdate() override { g_log.push_back("late"); }
};

// Sets a flag when the coroutine frame holding it is destroyed.
struct FrameProbe {
  bool* destroyed;
  ~FrameProbe() { *destroyed = true; }
};

// Never ends by itself. Start brings the count to 1 and every resumed frame adds one, so the count
// also tells how many frames the routine lived. The probe is a local of the body: it exists only
// once the body has begun and dies with the coroutine frame.
Routine CountFrames(int* steps, bool* destroyed) {
  FrameProbe probe{destroyed};
  for (;;) {
    ++*steps;
    co_await NextFrame{};
  }
}

Routine WaitGame(float s, bool* done) {
  co_await WaitSeconds{s};
  *done = true;
}

Routine WaitReal(float s, bool* done) {
  co_await WaitRealSeconds{s};
  *done = true;
}

Routine ResumeFrame(float s, int* frame) {
  co_await WaitSeconds{s};
  *frame = Time::frameCount();
}

class RoutineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Get().ResetForTests();
    Routines::ResetForTests();
    g_log.clear();
    obj = Object::Create("host");
    host = obj->AddComponent<Host>();
  }
  void TearDown() override {
    // Suspended frames are freed first, while the hosts they were started on still exist.
    Routines::ResetForTests();
    Engine::Get().ResetForTests();
  }
  static void Frames(int n, float dt = 1.0f / 60) {
    for (int i = 0; i < n; ++i) Engine::Get().RunFrame(dt);
  }
  // Flags the frame probes write: they outlive the test body, since frames still suspended at its
  // end are freed in TearDown.
  bool& Flag() { return flags_.emplace_back(false); }
  Object* obj = nullptr;
  Host* host = nullptr;

 private:
  // A deque, since references handed out by Flag must stay valid as more flags are added, and
  // vector<bool> could not give a bool& at all.
  std::deque<bool> flags_;
};

}  // namespace

TEST_F(RoutineTest, StartRunsToFirstSuspensionAndNextFrameWaitsAFrame) {
  int steps = 0;
  bool& destroyed = Flag();
  RoutineHandle h = Routines::Start(host, CountFrames(&steps, &destroyed));
  // The first step ran inside Start, so three frames later the count is 4.
  EXPECT_EQ(steps, 1);
  EXPECT_TRUE(h.IsRunning());
  Frames(3);
  EXPECT_EQ(steps, 4);
  Routines::Stop(h);
  // Stopping a suspended routine destroys its frame at once, without waiting for the engine to
  // run.
  EXPECT_TRUE(destroyed);
  EXPECT_FALSE(h.IsRunning());
  Routines::Stop(h);  // idempotent
  Frames(1);
  EXPECT_EQ(steps, 4);
}

TEST_F(RoutineTest, TimedWaitResumesAtFirstPhaseWhoseClockReachesTheEnd) {
  // 0.25 s frames keep the clock exact, so the resume frame is known.
  struct Case {
    float seconds;
    int expectedFrame;
  };
  // At 0.25 s a frame, 0.5 is reached at frame 2, while 0.6 must wait for 0.75 at frame 3. Zero
  // and negative waits still take one frame.
  const Case cases[] = {{0.5f, 2}, {0.6f, 3}, {0.0f, 1}, {-1.0f, 1}, {0.25f, 1}};
  for (const Case& c : cases) {
    // Every case needs its frame count and clock to start over, or the expected frames would
    // shift.
    Engine::Get().ResetForTests();
    Routines::ResetForTests();
    Object* o = Object::Create("h");
    int frame = -1;
    Routines::Start(o->AddComponent<Host>(), ResumeFrame(c.seconds, &frame));
    EXPECT_EQ(frame, -1) << c.seconds;  // never at once, even for N <= 0
    Frames(4, 0.25f);
    EXPECT_EQ(frame, c.expectedFrame) << c.seconds;
  }
}

TEST_F(RoutineTest, TimeScaleZeroFreezesGameWaitsButNotRealWaits) {
  bool gameDone = false, realDone = false;
  Routines::Start(host, WaitGame(0.5f, &gameDone));
  Routines::Start(host, WaitReal(0.5f, &realDone));
  Time::SetTimeScale(0.0f);
  // 120 frames are 2 s of real time, well past the 0.5 s wait, while the game clock stands still.
  Frames(120);
  EXPECT_TRUE(realDone);
  EXPECT_FALSE(gameDone);
  Time::SetTimeScale(1.0f);
  // 40 frames give about 0.67 s of game time, enough for the wait that had been frozen.
  Frames(40);
  EXPECT_TRUE(gameDone);
}

TEST_F(RoutineTest, HostDeactivationEndsTheRoutineForGood) {
  int steps = 0;
  bool& destroyed = Flag();
  RoutineHandle h = Routines::Start(host, CountFrames(&steps, &destroyed));
  obj->SetActive(false);
  // The handle reports the end at once. The frame itself is only required to be gone after the
  // next engine frame.
  EXPECT_FALSE(h.IsRunning());
  Frames(1);
  EXPECT_TRUE(destroyed);
  obj->SetActive(true);
  Frames(3);
  EXPECT_EQ(steps, 1);
  EXPECT_FALSE(h.IsRunning());
}

TEST_F(RoutineTest, ParentDeactivationEndsRoutinesOfChildren) {
  Object* child = Object::Create("child", obj);
  int steps = 0;
  bool& destroyed = Flag();
  RoutineHandle h = Routines::Start(child->AddComponent<Host>(), CountFrames(&steps, &destroyed));
  obj->SetActive(false);
  // A check of the host's state at the next frame would find it active again and miss the gap, so
  // the deactivation itself has to end the routine.
  obj->SetActive(true);  // back on within the same frame: still ended
  Frames(2);
  EXPECT_FALSE(h.IsRunning());
  EXPECT_EQ(steps, 1);
  EXPECT_TRUE(destroyed);
}

namespace {
Routine Mark(bool* ran) {
  *ran = true;
  co_return;
}
// The await after the deactivation is a suspension point, so the routine ends there and the body
// of Mark never begins.
Routine SwitchOffOwnHost(Object* o, bool* after, bool* childRan) {
  o->SetActive(false);
  *after = true;  // the rest of this step still runs
  co_await Mark(childRan);
}
}  // namespace

TEST_F(RoutineTest, DeactivatingItsOwnHostEndsTheRoutineAtItsNextSuspension) {
  bool after = false, childRan = false;
  RoutineHandle h = Routines::Start(host, SwitchOffOwnHost(obj, &after, &childRan));
  EXPECT_TRUE(after);
  EXPECT_FALSE(childRan);
  // All of it happened inside Start, which therefore returns a handle that has already ended.
  EXPECT_FALSE(h.IsRunning());
  EXPECT_EQ(Routines::RunningCount(), 0);
}

TEST_F(RoutineTest, DisablingTheComponentAloneKeepsItRunning) {
  int steps = 0;
  bool& destroyed = Flag();
  RoutineHandle h = Routines::Start(host, CountFrames(&steps, &destroyed));
  // Only the activity of the object counts, not the enabled flag of the component: 1 + 2 frames =
  // 3 steps.
  host->set_enabled(false);
  Frames(2);
  EXPECT_EQ(steps, 3);
  EXPECT_TRUE(h.IsRunning());
}

TEST_F(RoutineTest, DestroyedHostEndsTheRoutine) {
  // Losing just the component must end the routine in the same way as losing the whole object.
  for (bool wholeObject : {false, true}) {
    Object* o = Object::Create("h");
    Host* c = o->AddComponent<Host>();
    int steps = 0;
    bool& destroyed = Flag();
    RoutineHandle h = Routines::Start(c, CountFrames(&steps, &destroyed));
    if (wholeObject)
      Object::DestroyImmediate(o);
    else
      Object::DestroyImmediate(c);
    EXPECT_FALSE(h.IsRunning());
    Frames(2);
    EXPECT_EQ(steps, 1);
    EXPECT_TRUE(destroyed);
  }
}

TEST_F(RoutineTest, DeferredDestroyRunsUntilTheEndOfTheFrame) {
  int steps = 0;
  bool& destroyed = Flag();
  RoutineHandle h = Routines::Start(host, CountFrames(&steps, &destroyed));
  Object::Destroy(obj);
  Frames(1);  // still alive during this frame's routines phase
  // The routine gets one more step, then the object goes at the end of that same frame and the
  // count stays at 2.
  EXPECT_EQ(steps, 2);
  Frames(1);
  EXPECT_EQ(steps, 2);
  EXPECT_TRUE(destroyed);
  EXPECT_FALSE(h.IsRunning());
}

TEST_F(RoutineTest, InactiveHostStartsNothing) {
  obj->SetActive(false);
  int steps = 0;
  bool& destroyed = Flag();
  LogCapture logs;
  RoutineHandle h = Routines::Start(host, CountFrames(&steps, &destroyed));
  EXPECT_FALSE(h.IsRunning());
  // The body never began, so its probe was never built; that is why the destroyed flag is not
  // checked here.
  EXPECT_EQ(steps, 0);
  EXPECT_TRUE(logs.Contains(LogLevel::Warning, "inactive"));
}

TEST_F(RoutineTest, InvalidLifeTokenEndsTheRoutine) {
  int steps = 0;
  bool& destroyed = Flag();
  // The token records the object's current life. A bump ends the routine although the host stays
  // alive and active throughout.
  RoutineHandle h = Routines::Start(host, CountFrames(&steps, &destroyed), LifeToken::Of(obj));
  Frames(1);
  EXPECT_EQ(steps, 2);
  obj->BumpLife();  // pushed back to its pool and popped again
  EXPECT_FALSE(h.IsRunning());
  Frames(2);
  EXPECT_EQ(steps, 2);
  EXPECT_TRUE(destroyed);

  // A token from an earlier life stops an application routine too, and starts nothing.
  LifeToken stale = LifeToken::Of(obj);
  obj->BumpLife();
  int steps2 = 0;
  bool& destroyed2 = Flag();
  // This overload takes no host, so the token is the only thing that can refuse the start.
  EXPECT_FALSE(Routines::Start(CountFrames(&steps2, &destroyed2), stale).IsRunning());
  EXPECT_EQ(steps2, 0);
}

TEST_F(RoutineTest, LifeTokenUnboundIsAlwaysValid) {
  LifeToken none;
  EXPECT_TRUE(none.valid());
  // The cast picks the Object overload for a null pointer. A token bound to nothing has nothing to
  // outlive, so it holds.
  EXPECT_TRUE(LifeToken::Of(static_cast<Object*>(nullptr)).valid());
  LifeToken t = LifeToken::Of(obj);
  EXPECT_TRUE(t.valid());
  Object::DestroyImmediate(obj);
  EXPECT_FALSE(t.valid());
}

namespace {
Routine UntilFlag(const bool* flag, int* checks, bool* after) {
  // The lambda copies the pointers, not the flag, so each test reads the current value.
  co_await WaitUntil{[=] {
    ++*checks;
    return *flag;
  }};
  *after = true;
}
Routine WhileFlag(const bool* flag, bool* after) {
  co_await WaitWhile{[=] { return *flag; }};
  *after = true;
}
}  // namespace

TEST_F(RoutineTest, WaitUntilTestsAtOnceThenOncePerFrame) {
  bool flag = true, after = false;
  int checks = 0;
  RoutineHandle h = Routines::Start(host, UntilFlag(&flag, &checks, &after));
  EXPECT_TRUE(after);  // already true: no suspension
  EXPECT_EQ(checks, 1);
  EXPECT_FALSE(h.IsRunning());

  flag = false;
  after = false;
  checks = 0;
  Routines::Start(host, UntilFlag(&flag, &checks, &after));
  // One test on starting, one in each of three frames makes 4, and the frame that sees the flag
  // set makes 5.
  EXPECT_EQ(checks, 1);
  Frames(3);
  EXPECT_EQ(checks, 4);
  EXPECT_FALSE(after);
  flag = true;
  Frames(1);
  EXPECT_TRUE(after);
  EXPECT_EQ(checks, 5);

  bool busy = true, whileDone = false;
  Routines::Start(host, WhileFlag(&busy, &whileDone));
  Frames(2);
  EXPECT_FALSE(whileDone);
  busy = false;
  Frames(1);
  EXPECT_TRUE(whileDone);
}

namespace {
// With frames at 0 the loop is skipped and the child completes without suspending.
Routine Inner(bool* innerDestroyed, bool* innerDone, int frames) {
  FrameProbe probe{innerDestroyed};
  for (int i = 0; i < frames; ++i) co_await NextFrame{};
  *innerDone = true;
}
Routine Outer(bool* outerDestroyed, bool* innerDestroyed, bool* innerDone, bool* outerDone, int frames) {
  FrameProbe probe{outerDestroyed};
  co_await Inner(innerDestroyed, innerDone, frames);
  *outerDone = true;
}
// With frames at 1 the exception is thrown from a later resumption, not from within Start.
Routine Thrower(int frames) {
  for (int i = 0; i < frames; ++i) co_await NextFrame{};
  throw std::runtime_error("boom in routine");
}
Routine Catcher(std::string* caught) {
  try {
    co_await Thrower(1);
  } catch (const std::exception& e) {
    *caught = e.what();
  }
}
}  // namespace

TEST_F(RoutineTest, AwaitedChildRunsInlineAndParentResumesAfterIt) {
  bool& od = Flag();
  bool& id = Flag();
  bool innerDone = false, outerDone = false;
  RoutineHandle h = Routines::Start(host, Outer(&od, &id, &innerDone, &outerDone, 2));
  EXPECT_FALSE(innerDone);
  // The child suspends twice and finishes in the second frame; the parent goes on within that same
  // step instead of a frame later.
  Frames(2);
  EXPECT_TRUE(innerDone);
  EXPECT_TRUE(id);
  EXPECT_TRUE(outerDone);  // same step as the child's end
  EXPECT_TRUE(od);
  EXPECT_FALSE(h.IsRunning());

  // A child that never suspends finishes inside the parent's first step.
  bool& od2 = Flag();
  bool& id2 = Flag();
  bool innerDone2 = false, outerDone2 = false;
  Routines::Start(host, Outer(&od2, &id2, &innerDone2, &outerDone2, 0));
  EXPECT_TRUE(outerDone2);
}

TEST_F(RoutineTest, StoppingTheOuterRoutineDestroysTheAwaitedInnerOne) {
  bool& od = Flag();
  bool& id = Flag();
  bool innerDone = false, outerDone = false;
  // 100 frames keep the child suspended when the stop comes, so both probes can only have fired
  // through destruction. Neither body may reach its last line.
  RoutineHandle h = Routines::Start(host, Outer(&od, &id, &innerDone, &outerDone, 100));
  Frames(1);
  Routines::Stop(h);
  EXPECT_TRUE(id);
  EXPECT_TRUE(od);
  Frames(2);
  EXPECT_FALSE(innerDone);
  EXPECT_FALSE(outerDone);
}

TEST_F(RoutineTest, ExceptionIsLoggedAndEndsOnlyThatRoutine) {
  LogCapture logs;
  int steps = 0;
  bool& destroyed = Flag();
  RoutineHandle other = Routines::Start(host, CountFrames(&steps, &destroyed));
  RoutineHandle bad = Routines::Start(host, Thrower(1));
  Frames(2);
  EXPECT_FALSE(bad.IsRunning());
  EXPECT_TRUE(other.IsRunning());
  // The other routine had its step in Start and one in each of the two frames, undisturbed by the
  // failure beside it.
  EXPECT_EQ(steps, 3);
  EXPECT_TRUE(logs.Contains(LogLevel::Exception, "boom in routine"));

  // A child's exception reaches the parent, which may catch it.
  std::string caught;
  Routines::Start(host, Catcher(&caught));
  Frames(1);
  EXPECT_EQ(caught, "boom in routine");
}

namespace {
Routine StopSelf(RoutineHandle* self, int* afterStop, int* resumed) {
  // The handle is assigned only when Start returns. This wait puts off reading *self until then.
  co_await NextFrame{};
  Routines::Stop(*self);
  ++*afterStop;  // runs on to the next suspension
  co_await NextFrame{};
  ++*resumed;
}
}  // namespace

TEST_F(RoutineTest, SelfStopEndsAtTheNextSuspension) {
  RoutineHandle h;
  int afterStop = 0, resumed = 0;
  h = Routines::Start(host, StopSelf(&h, &afterStop, &resumed));
  Frames(3);
  // A running routine cannot be destroyed under its own feet, so the code after the stop runs
  // once; the next await ends it and resumed stays 0.
  EXPECT_EQ(afterStop, 1);
  EXPECT_EQ(resumed, 0);
  EXPECT_FALSE(h.IsRunning());
}

TEST_F(RoutineTest, StaleHandleDoesNotTouchANewRoutine) {
  int s1 = 0, s2 = 0;
  bool& d1 = Flag();
  bool& d2 = Flag();
  RoutineHandle first = Routines::Start(host, CountFrames(&s1, &d1));
  Routines::Stop(first);
  Frames(1);  // frees the slot for reuse
  RoutineHandle second = Routines::Start(host, CountFrames(&s2, &d2));
  // The second routine may now sit in the slot of the first, so the old handle must be recognised
  // as outdated and not stop it.
  Routines::Stop(first);
  EXPECT_TRUE(second.IsRunning());
  EXPECT_FALSE(first == second);
  RoutineHandle never;
  EXPECT_FALSE(never.IsRunning());
  // A handle that was never assigned may be stopped without effect.
  Routines::Stop(never);
}

TEST_F(RoutineTest, StopAllStopsOnlyThatHost) {
  Host* other = Object::Create("other")->AddComponent<Host>();
  int a = 0, b = 0, c = 0;
  bool& da = Flag();
  bool& db = Flag();
  bool& dc = Flag();
  RoutineHandle ha = Routines::Start(host, CountFrames(&a, &da));
  RoutineHandle hb = Routines::Start(host, CountFrames(&b, &db));
  RoutineHandle hc = Routines::Start(other, CountFrames(&c, &dc));
  Routines::StopAll(host);
  EXPECT_FALSE(ha.IsRunning());
  EXPECT_FALSE(hb.IsRunning());
  EXPECT_TRUE(hc.IsRunning());
  EXPECT_TRUE(da && db);
  EXPECT_FALSE(dc);
}

namespace {
Routine EndOfFrameMark() {
  co_await EndOfFrame{};
  g_log.push_back("eof");
  // Awaited while the end-of-frame phase is already running, so it must wait for that phase of the
  // next frame and not resume in the same one.
  co_await WaitCache::endOfFrame();
  g_log.push_back("eof2");
}
Routine AwaitHandle(RoutineHandle other, bool* done) {
  co_await other;
  *done = true;
}
Routine CachedWaits(int* n) {
  for (;;) {
    co_await WaitCache::Get(0.25f);
    ++*n;
  }
}
}  // namespace

TEST_F(RoutineTest, EndOfFrameResumesAfterLateUpdatesOfTheSameFrame) {
  Frames(1);  // host started
  // Drops the record of the warm-up frame, leaving one "late" for each frame that follows.
  g_log.clear();
  Routines::Start(host, EndOfFrameMark());
  Frames(1);
  EXPECT_EQ(g_log, (std::vector<std::string>{"late", "eof"}));
  Frames(1);
  EXPECT_EQ(g_log, (std::vector<std::string>{"late", "eof", "late", "eof2"}));
}

TEST_F(RoutineTest, AwaitingAHandleWaitsForThatRoutineWithoutOwningIt) {
  int steps = 0;
  bool& destroyed = Flag();
  bool done = false;
  RoutineHandle worker = Routines::Start(host, CountFrames(&steps, &destroyed));
  RoutineHandle waiter = Routines::Start(host, AwaitHandle(worker, &done));
  Frames(2);
  EXPECT_FALSE(done);
  // Stopping the waiter must leave the worker alone, unlike an awaited child routine, which is
  // destroyed with its parent.
  Routines::Stop(waiter);
  EXPECT_TRUE(worker.IsRunning());
  RoutineHandle waiter2 = Routines::Start(host, AwaitHandle(worker, &done));
  // The worker never finishes by itself. Being stopped also counts as its end, so the second
  // waiter is released.
  Routines::Stop(worker);
  Frames(1);
  EXPECT_TRUE(done);
  EXPECT_FALSE(waiter2.IsRunning());
}

TEST_F(RoutineTest, WaitCacheSharesOneObjectPerDuration) {
  EXPECT_EQ(&WaitCache::Get(0.5f), &WaitCache::Get(0.5f));
  EXPECT_NE(&WaitCache::Get(0.5f), &WaitCache::Get(0.25f));
  // 0.0f and -0.0f compare equal although their bits differ, so they must share one entry.
  EXPECT_EQ(&WaitCache::Get(0.0f), &WaitCache::Get(-0.0f));
  EXPECT_FLOAT_EQ(WaitCache::Get(0.75f).seconds, 0.75f);
  // One shared object awaited by two routines at once keeps their clocks apart.
  int a = 0, b = 0;
  Routines::Start(host, CachedWaits(&a));
  // Steps of 0.125 s are exact in binary, so the sums meet the deadlines precisely. The first
  // routine started at 0 and is due at 0.25, then again at 0.5.
  Frames(1, 0.125f);
  Routines::Start(host, CachedWaits(&b));  // waits until 0.375
  Frames(1, 0.125f);                        // 0.25
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);
  Frames(1, 0.125f);                        // 0.375
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 1);
}

TEST_F(RoutineTest, ApplicationRoutinesSurviveSceneLoads) {
  World::Get().RegisterScene(0, "Loading", [] { Object::Create("scene-object"); });
  int steps = 0;
  bool& destroyed = Flag();
  RoutineHandle h = Routines::Start(CountFrames(&steps, &destroyed));
  World::Get().LoadSceneImmediate(0);
  // The step in Start and two frames after the load make 3. Without a host, the scene change has
  // nothing to end it by.
  Frames(2);
  EXPECT_TRUE(h.IsRunning());
  EXPECT_EQ(steps, 3);
}

TEST_F(RoutineTest, ResetFreesSuspendedFrames) {
  int steps = 0;
  bool& d1 = Flag();
  bool& d2 = Flag();
  Routines::Start(host, CountFrames(&steps, &d1));
  // One routine with a host and one without, since the reset has to free both kinds.
  Routines::Start(CountFrames(&steps, &d2));
  EXPECT_EQ(Routines::RunningCount(), 2);
  Routines::ResetForTests();
  EXPECT_TRUE(d1 && d2);
  EXPECT_EQ(Routines::RunningCount(), 0);
}

namespace {
// Both pointers must be set before the first frame, as the fixed step passes them straight to the
// coroutine.
class StepStarter : public Component {
 public:
  int* steps;
  bool* destroyed;
  bool startedInStep = false;
  void FixedUpdate() override {
    // The physics step can run several times in a frame, but only the first may start a routine.
    if (startedInStep) return;
    startedInStep = true;
    Routines::Start(this, CountFrames(steps, destroyed));
    EXPECT_EQ(*steps, 1);  // first step inside the physics step
  }
};
}  // namespace

TEST_F(RoutineTest, RoutineStartedInAPhysicsStepResumesInTheRoutinesPhase) {
  int steps = 0;
  bool& destroyed = Flag();
  auto* s = obj->AddComponent<StepStarter>();
  s->steps = &steps;
  s->destroyed = &destroyed;
  Frames(1, 0.05f);  // two fixed steps: the routine must not resume in the second one
  EXPECT_TRUE(s->startedInStep);
  // Still 1 after the whole frame: neither the second fixed step nor the routines phase of the
  // frame it started in resumes it. The next frame does.
  EXPECT_EQ(steps, 1);
  Frames(1, 0.05f);
  EXPECT_EQ(steps, 2);
}

TEST_F(RoutineTest, RunOnMainRunsAtOnceOnMainAndQueuesFromOtherThreads) {
  EXPECT_TRUE(Routines::IsMainThread());
  int ran = 0;
  // On the main thread the task runs before RunOnMain returns, without needing a frame.
  Routines::RunOnMain([&] { ++ran; });
  EXPECT_EQ(ran, 1);

  std::vector<int> order;
  // Starts as true so that a false afterwards proves the worker wrote it.
  std::atomic<bool> workerSawMain{true};
  std::thread worker([&] {
    workerSawMain = Routines::IsMainThread();
    // The index is captured by value, because the tasks run only after the loop and the worker
    // have ended.
    for (int i = 0; i < 3; ++i) Routines::RunOnMain([&order, i] { order.push_back(i); });
    Routines::RunOnMain([] { throw std::runtime_error("task failed"); });
    Routines::RunOnMain([&order] {
      // Posted from the main thread while draining: runs at once.
      Routines::RunOnMain([&order] { order.push_back(99); });
    });
  });
  // Joining before order is read ensures that everything is queued and that no other thread is
  // left to interfere.
  worker.join();
  EXPECT_FALSE(workerSawMain);
  EXPECT_TRUE(order.empty());
  LogCapture logs;
  Frames(1);
  // Tasks drain in the order they were posted. The throwing one is logged without holding up the
  // next, whose nested call appends 99 directly.
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 99}));
  EXPECT_TRUE(logs.Contains(LogLevel::Exception, "task failed"));
}

// The kit core: start-up order, the ads-removed latch, and the main-thread queue.
#include <memory>
#include <thread>

#include "game/ads/ads_manager.h"
#include "tests/ads/ads_fixture.h"

using namespace qvkit::ads;

namespace {

using Journal = std::vector<std::string>;

// Like the other fakes that take a Journal, it appends to a list owned by the test, so one
// sequence shows the order across configs, consent and networks. The pointer is not owned: the
// journal must outlive the fake, which is why the tests declare it first.
struct FakeConfig : IConfigProvider {
  Journal* j;
  std::string name;
  FakeConfig(Journal* jj, std::string n) : j(jj), name(std::move(n)) {}
  std::string TypeName() const override { return "FakeConfig"; }
  void RunConfig() override { j->push_back("config " + name); }
};

// RequestConsent only records the call. The test plays the user by setting allow and raising
// dismissed itself, which lets it look at the state between the request and the answer.
struct FakeConsent : IConsentProvider {
  Journal* j;
  bool allow = true;
  AdEvent dismissed;
  explicit FakeConsent(Journal* jj) : j(jj) {}
  std::string TypeName() const override { return "FakeConsent"; }
  AdEvent& OnDismissed() override { return dismissed; }
  void RequestConsent() override { j->push_back("consent"); }
  bool CanRequestAds() override { return allow; }
};

// Initialize records the start but does not raise done, so these tests cover the order of starting
// and not the completion.
struct FakeMediation : IMediationProvider {
  Journal* j;
  std::string name;
  AdEvent done;
  FakeMediation(Journal* jj, std::string n) : j(jj), name(std::move(n)) {}
  std::string TypeName() const override { return "FakeMediation"; }
  AdEvent& OnMediationInitializeCompleted() override { return done; }
  void Initialize() override { j->push_back("mediation " + name); }
};

struct FakeRemovable : IAdsRemovable {
  int removed = 0;
  std::string TypeName() const override { return "FakeRemovable"; }
  void OnRemoved() override { ++removed; }
};

class AdsCoreTest : public AdsTest {};

TEST_F(AdsCoreTest, StartUpConfiguresThenAsksConsentThenStartsNetworksOnDismissal) {
  Journal j;
  auto consent = std::make_shared<FakeConsent>(&j);
  AdsManager core(consent, false);
  core.configs = {std::make_shared<FakeConfig>(&j, "a"), std::make_shared<FakeConfig>(&j, "b")};
  core.mediations = {std::make_shared<FakeMediation>(&j, "x"), std::make_shared<FakeMediation>(&j, "y")};
  core.Initialize();
  EXPECT_EQ(j, (Journal{"config a", "config b", "consent"})) << "nothing starts before the dismissal";
  // Raise calls its listeners directly; no frame is run before the networks are expected in the
  // journal.
  consent->dismissed.Raise();
  EXPECT_EQ(j, (Journal{"config a", "config b", "consent", "mediation x", "mediation y"}));
}

TEST_F(AdsCoreTest, RefusedConsentStartsNoNetworkUntilALaterDismissalAllowsIt) {
  Journal j;
  auto consent = std::make_shared<FakeConsent>(&j);
  consent->allow = false;
  AdsManager core(consent, false);
  core.mediations = {std::make_shared<FakeMediation>(&j, "x")};
  core.Initialize();
  consent->dismissed.Raise();
  EXPECT_EQ(j, (Journal{"consent"}));
  // The permission is read afresh at each dismissal, so the earlier refusal does not stick.
  consent->allow = true;
  consent->dismissed.Raise();
  EXPECT_EQ(j, (Journal{"consent", "mediation x"}));
}

TEST_F(AdsCoreTest, CoreGoneHearsNoMoreDismissals) {
  Journal j;
  auto consent = std::make_shared<FakeConsent>(&j);
  {
    AdsManager core(consent, false);
    core.mediations = {std::make_shared<FakeMediation>(&j, "x")};
  }
  // The test still holds the provider, so only the core's own clean-up can have brought the
  // listener count to zero. A listener left behind would refer to a destroyed core.
  EXPECT_EQ(consent->dismissed.count(), 0);
  consent->dismissed.Raise();
  EXPECT_TRUE(j.empty());
}

TEST_F(AdsCoreTest, AdsRemovedLatchSwitchesEachUnitOffOnce) {
  Journal j;
  AdsManager core(std::make_shared<FakeConsent>(&j), false);
  core.SetAdsRemoved(true);  // nothing registered: only the switch moves
  EXPECT_TRUE(core.AdsRemoved());

  AdsManager core2(std::make_shared<FakeConsent>(&j), false);
  auto a = std::make_shared<FakeRemovable>(), b = std::make_shared<FakeRemovable>();
  core2.removables = {a, b};
  core2.SetAdsRemoved(false);
  EXPECT_EQ(a->removed, 0) << "writing false switches nothing off";
  core2.SetAdsRemoved(true);
  core2.SetAdsRemoved(true);
  // Writing false after true is ignored, and the repeated true before it does not switch the units
  // off again: both counts stay at 1.
  core2.SetAdsRemoved(false);
  EXPECT_TRUE(core2.AdsRemoved()) << "the switch never goes back";
  EXPECT_EQ(a->removed, 1);
  EXPECT_EQ(b->removed, 1);
  EXPECT_FALSE(AdsManager::IsPlatformIOS());
}

// ---- main-thread queue ----

TEST_F(AdsCoreTest, QueuedActionsRunOnceInOrderDuringTheNextDrain) {
  std::vector<int> ran;
  MainThreadDispatcher::Enqueue([&] { ran.push_back(1); });
  MainThreadDispatcher::Enqueue(std::function<void()>{});  // an empty action is harmless
  MainThreadDispatcher::Enqueue([&] {
    ran.push_back(2);
    // Queued during the drain: runs in this drain, after those already waiting.
    MainThreadDispatcher::Enqueue([&] { ran.push_back(4); });
  });
  MainThreadDispatcher::Enqueue([&] { ran.push_back(3); });
  EXPECT_TRUE(ran.empty()) << "never inside Enqueue";
  Step();
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4}));
  // A second frame shows that the drain removed what it ran; otherwise the list would grow past
  // four.
  Step();
  EXPECT_EQ(ran.size(), 4u);
}

TEST_F(AdsCoreTest, ActionsFromOtherThreadsRunOnTheMainThreadInLockOrder) {
  // Needs no lock, because its writers run in the drain on the main thread, which is also where it
  // is read. The counter beside it is atomic since it would be raised from the wrong thread.
  std::vector<std::pair<int, int>> ran;  // (thread, index)
  std::atomic<int> offMain{0};
  constexpr int kEach = 300;
  // The id and index are copied into each action, as the loop moves on before the action runs. The
  // rest is captured by reference, so both threads are joined and the queue drained before these
  // locals go away.
  auto producer = [&](int id) {
    for (int i = 0; i < kEach; ++i)
      MainThreadDispatcher::Enqueue([&, id, i] {
        if (!eng::Routines::IsMainThread()) ++offMain;
        ran.emplace_back(id, i);
      });
  };
  std::thread t1(producer, 1), t2(producer, 2);
  // Frames go on while the producers queue.
  for (int f = 0; f < 5; ++f) Step();
  t1.join();
  t2.join();
  // Both producers have finished, so this frame picks up whatever the earlier five did not, up to
  // the full 600.
  Step();
  ASSERT_EQ(ran.size(), 2u * kEach);
  EXPECT_EQ(offMain.load(), 0);
  // Indexed by producer id, 1 or 2. Each producer's indices must come as 0, 1, 2 and so on, while
  // the interleaving of the two is left open.
  int next[3] = {0, 0, 0};
  for (auto [id, i] : ran) EXPECT_EQ(i, next[id]++) << "each thread's actions keep their order";

  // One thread after the other: the first to take the lock runs first.
  ran.clear();
  std::thread a([&] { MainThreadDispatcher::Enqueue([&] { ran.emplace_back(1, 0); }); });
  // Joining the first thread before the second is created fixes which one queues first, so the
  // exact order can be checked.
  a.join();
  std::thread b([&] { MainThreadDispatcher::Enqueue([&] { ran.emplace_back(2, 0); }); });
  b.join();
  Step();
  EXPECT_EQ(ran, (std::vector<std::pair<int, int>>{{1, 0}, {2, 0}}));
}

TEST_F(AdsCoreTest, ADispatcherBroughtByTheSceneIsUsedAndAGoneOneIsRemade) {
  // Removes the dispatcher made in set-up, so the one added to the scene object is the only
  // candidate.
  MainThreadDispatcher::ResetForTests();
  eng::Object* scene = eng::Object::Create("SceneDispatcher");
  auto* d = scene->AddComponent<MainThreadDispatcher>();
  // Counted after the scene object exists, so a higher number later could only come from a newly
  // made root.
  int before = static_cast<int>(eng::World::Get().roots().size());
  EXPECT_TRUE(MainThreadDispatcher::IsExist());
  EXPECT_EQ(static_cast<int>(eng::World::Get().roots().size()), before) << "nothing made";
  EXPECT_TRUE(scene->keepAcrossLoads());

  eng::Object::DestroyImmediate(d->gameObject());
  bool ran = false;
  // Called on the main thread, where a replacement can be made; the next test covers the same call
  // from another thread.
  MainThreadDispatcher::Enqueue([&] { ran = true; });  // makes a new one
  Step();
  EXPECT_TRUE(ran);
}

TEST_F(AdsCoreTest, WorkFromAnotherThreadWithNoDispatcherIsDroppedWithALogLine) {
  MainThreadDispatcher::ResetForTests();  // no dispatcher, and none can be made off the main thread
  eng::LogCapture log;
  bool ran = false;
  std::thread t([&] { MainThreadDispatcher::Enqueue([&] { ran = true; }); });
  // The join makes sure the attempt to queue is over before the frame runs, so a false flag means
  // the action was dropped and not merely late.
  t.join();
  Step();
  EXPECT_FALSE(ran);
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "[MainThreadDispatcher]"));
}

TEST_F(AdsCoreTest, QueuedRoutineStartsOnTheDispatcherAndItsFirstStepRunsInTheDrain) {
  std::vector<int> steps;
  // The vector is passed as a parameter because parameters are copied into the coroutine's frame,
  // while captures would stay in the lambda object and depend on its lifetime.
  auto routine = [](std::vector<int>* s) -> eng::Routine {
    s->push_back(eng::Time::frameCount());
    co_await eng::NextFrame{};
    s->push_back(eng::Time::frameCount());
  };
  MainThreadDispatcher::Enqueue(routine(&steps));
  Step();
  ASSERT_EQ(steps.size(), 1u);
  int first = steps[0];
  Step();
  // The first step ran within the draining frame, and the second exactly one frame later, with no
  // extra frame lost at the hand-over.
  EXPECT_EQ(steps, (std::vector<int>{first, first + 1}));
}

}  // namespace

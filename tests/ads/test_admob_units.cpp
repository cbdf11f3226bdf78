// The network adapters, over the ads stand-in answering on its worker thread.
#include <chrono>

#include "tests/ads/ads_fixture.h"

using namespace qvkit::ads;
using namespace qvkit::ads::admob;
using eng::services::LoadOutcome;
using eng::services::ShowOutcome;

namespace {

// Drives the interstitial, rewarded, app-open and banner adapters through load, show, close and
// removal. Set-up starts the SDK and gives it half a second, then records every paid impression as
// a count, a sum and a "format/unit" string. A typical test creates an adapter, calls Load,
// advances the clock so the answer can arrive, shows the ad and closes it through the presenter as
// a user would. Load counts are kept per unit id, and the scenario is shared by all units, so a
// test with several cases gives each its own id or sets the scenario again.
class AdsUnitsTest : public AdsTest {
 protected:
  void SetUp() override {
    AdsTest::SetUp();
    Sdk().Initialize({});
    Advance(0.5);
    GoogleAdsMediation::OnPaid().Subscribe([this](AdValue v) {
      ++paid;
      paidMicros += v.valueMicros;
    });
    GoogleAdsMediation::OnPaidInfo().Subscribe([this](AdPaidInfo i) { paidFormats.push_back(i.AdFormat + "/" + i.AdUnitId); });
  }
  int paid = 0;
  int64_t paidMicros = 0;
  std::vector<std::string> paidFormats;
};

// The three full-screen formats share their load rules.
struct FullScreenCase {
  // Serves as the trace label and also as the ad unit id, which keeps the load counts of the three
  // formats apart.
  const char* name;
  std::function<std::shared_ptr<AdsObject>(const std::string&)> make;
  const char* logPrefix;
};

std::vector<FullScreenCase> FullScreenCases() {
  return {
      {"interstitial", [](const std::string& id) { return std::make_shared<GoogleAdsInterstitial>(id); },
       "[GoogleAdsInterstitial] Load failed: "},
      {"rewarded video", [](const std::string& id) { return std::make_shared<GoogleAdsRewardedVideo>(id); },
       "[GoogleAdsRewardedVideo] Load failed: "},
      {"rewarded interstitial",
       [](const std::string& id) { return std::make_shared<GoogleAdsRewardedInterstitial>(id); },
       "[GoogleAdsRewardedInterstitial] Load failed: "},
  };
}

// Load/IsReady/events through whichever contract the unit has.
struct AnyFullScreen {
  std::shared_ptr<AdsObject> unit;
  // The casts return null when the unit lacks that contract. The helpers below try the
  // interstitial one first and otherwise use the rewarded one without a check, so a unit must
  // implement at least one of them.
  IAdsInterstitial* inter() const { return dynamic_cast<IAdsInterstitial*>(unit.get()); }
  IAdsRewarded* rew() const { return dynamic_cast<IAdsRewarded*>(unit.get()); }
  void Load() const { inter() ? inter()->Load() : rew()->Load(); }
  bool IsReady() const { return inter() ? inter()->IsReady() : rew()->IsReady(); }
  AdEvent& Succeed() const { return inter() ? inter()->OnLoadSucceed() : rew()->OnLoadSucceed(); }
  AdEvent& Failed() const { return inter() ? inter()->OnLoadFailed() : rew()->OnLoadFailed(); }
};

TEST_F(AdsUnitsTest, FullScreenLoadRules) {
  // A loaded ad stays showable for 10 s, short enough to let it expire within the test.
  Sdk().scenario().validFor = 10;
  for (const FullScreenCase& c : FullScreenCases()) {
    SCOPED_TRACE(c.name);
    AnyFullScreen u{c.make(c.name)};
    EventProbe ok, failed;
    ok.Watch(u.Succeed());
    failed.Watch(u.Failed());

    u.Load();
    u.Load();
    Advance(1.0);
    EXPECT_EQ(Sdk().LoadCount(c.name), 1) << "a second Load while fetching does nothing";
    EXPECT_EQ(ok.count.load(), 1);
    EXPECT_EQ(ok.offMain.load(), 0) << "raised after the hop to the main thread";
    EXPECT_TRUE(u.IsReady());

    u.Load();
    Advance(1.0);
    EXPECT_EQ(Sdk().LoadCount(c.name), 1) << "holding a showable ad: nothing";

    // One second has already passed since the second batch of checks, so ten more carry the held
    // ad past its 10 s.
    Advance(10);  // the held ad expires
    EXPECT_FALSE(u.IsReady());
    eng::LogCapture log;
    // The queued outcome is used up by the next load of this id, so it must be queued before Load
    // is called.
    Sdk().QueueOutcome(c.name, LoadOutcome::NoFill);
    u.Load();
    Advance(1.0);
    EXPECT_EQ(Sdk().LoadCount(c.name), 2) << "an ad that can no longer show is replaced";
    EXPECT_EQ(failed.count.load(), 1);
    EXPECT_TRUE(log.Contains(eng::LogLevel::Error, std::string(c.logPrefix) + "No fill."));
  }
}

// Returns with the load only requested. The caller has to advance the clock before the ad can be
// ready.
std::shared_ptr<GoogleAdsInterstitial> LoadedInterstitial(const std::string& id) {
  auto u = std::make_shared<GoogleAdsInterstitial>(id);
  u->Load();
  return u;
}

TEST_F(AdsUnitsTest, InterstitialShowEndsWithCallbackThenCloseThenRelease) {
  auto u = LoadedInterstitial("inter");
  Advance(1.0);
  std::vector<std::string> order;
  u->OnAdShow().Subscribe([&] { order.push_back("show"); });
  u->OnClosed().Subscribe([&] { order.push_back("closed"); });
  u->Show([&](bool ok) { order.push_back(ok ? "callback true" : "callback false"); });
  // Checked before any frame has run: the adapter stops being ready inside Show itself, which
  // keeps a second show from starting on the same ad.
  EXPECT_FALSE(u->IsReady()) << "not ready while showing";
  Step();
  EXPECT_TRUE(Presenter().fullScreenShowing());
  EXPECT_EQ(paid, 1);
  EXPECT_EQ(paidFormats, (std::vector<std::string>{"interstitial/inter"}));
  Advance(3.0);
  ASSERT_TRUE(Presenter().UserClose());
  Step();
  // The result callback comes before the closed event, so a closed handler can rely on the result
  // having been delivered.
  EXPECT_EQ(order, (std::vector<std::string>{"show", "callback true", "closed"}));
  EXPECT_FALSE(u->IsReady()) << "the ad was released";
  EXPECT_EQ(paid, 1) << "revenue once per impression";
}

TEST_F(AdsUnitsTest, InterstitialNotReadyAnswersFalseAtOnceAndNothingElse) {
  auto u = std::make_shared<GoogleAdsInterstitial>("none");
  EventProbe shows, closes;
  shows.Watch(u->OnAdShow());
  closes.Watch(u->OnClosed());
  std::vector<bool> results;
  u->Show([&](bool ok) { results.push_back(ok); });
  // Checked before the clock moves, so the refusal has to come from inside Show. The second that
  // follows would expose a late show or close event.
  EXPECT_EQ(results, (std::vector<bool>{false}));
  Advance(1.0);
  EXPECT_EQ(shows.count.load(), 0);
  EXPECT_EQ(closes.count.load(), 0);
}

TEST_F(AdsUnitsTest, ShowEndsOnceWhenTheSdkReportsTwoEnds) {
  struct Case {
    ShowOutcome outcome;
    bool result;
  };
  // The first of the two ends decides the result: a failure followed by a close gives false, and
  // two closes give true. Either way the caller hears one result and one closed event.
  for (Case c : {Case{ShowOutcome::FailThenClose, false}, Case{ShowOutcome::CloseTwice, true}}) {
    SCOPED_TRACE(static_cast<int>(c.outcome));
    // Set on the shared scenario before this case's show, replacing the outcome left by the case
    // before.
    Sdk().scenario().show = c.outcome;
    auto u = LoadedInterstitial("twice");
    Advance(1.0);
    EventProbe closes;
    closes.Watch(u->OnClosed());
    std::vector<bool> results;
    u->Show([&](bool ok) { results.push_back(ok); });
    Advance(3.0);
    Presenter().UserClose();
    Advance(0.25);
    EXPECT_EQ(results, (std::vector<bool>{c.result}));
    EXPECT_EQ(closes.count.load(), 1);
  }
}

TEST_F(AdsUnitsTest, RewardedPaysOnlyForAShowTheNetworkCountsAsEarned) {
  struct Case {
    const char* name;
    double watch;
    ShowOutcome outcome;
    const char* expected;
  };
  // Watching 5 s earns the reward and closing after 2 s does not. A failed show also takes the
  // failed path, and all three raise the closed event once.
  const Case cases[] = {
      {"watched to the end", 5.0, ShowOutcome::Normal, "rewarded"},
      {"closed early", 2.0, ShowOutcome::Normal, "failed"},
      {"failed to show", 0.0, ShowOutcome::FailToShow, "failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sdk().scenario().show = c.outcome;
    auto u = std::make_shared<GoogleAdsRewardedVideo>(c.name);
    u->Load();
    Advance(1.0);
    ASSERT_TRUE(u->IsReady());
    std::vector<std::string> heard;
    EventProbe closes;
    closes.Watch(u->OnClosed());
    u->Show([&] { heard.push_back("rewarded"); }, [&] { heard.push_back("failed"); });
    Step();
    // A show that fails puts nothing on screen to close; its callbacks must already have come
    // during the single Step above.
    if (c.outcome == ShowOutcome::Normal) {
      Advance(c.watch);
      ASSERT_TRUE(Presenter().UserClose());
      Step();
    }
    EXPECT_EQ(heard, (std::vector<std::string>{c.expected}));
    EXPECT_EQ(closes.count.load(), 1);
  }
  std::vector<std::string> refused;
  // The adapter is a temporary that dies at the end of this statement, so the refusal must be
  // delivered synchronously.
  std::make_shared<GoogleAdsRewardedVideo>("empty")->Show([&] { refused.push_back("rewarded"); },
                                                          [&] { refused.push_back("failed"); });
  EXPECT_EQ(refused, (std::vector<std::string>{"failed"}));
}

TEST_F(AdsUnitsTest, RemovedInterstitialNeverShowsButStillLoads) {
  auto u = LoadedInterstitial("removed");
  Advance(1.0);
  u->OnRemoved();
  EXPECT_FALSE(u->IsReady());
  std::vector<bool> results;
  u->Show([&](bool ok) { results.push_back(ok); });
  EXPECT_EQ(results, (std::vector<bool>{false}));
  // The count of 2 below shows that the ad held before removal no longer blocks a load, as a
  // showable one would. The new ad arrives but does not make the unit ready.
  u->Load();
  Advance(1.0);
  EXPECT_EQ(Sdk().LoadCount("removed"), 2);
  EXPECT_FALSE(u->IsReady());
  EXPECT_FALSE(Presenter().fullScreenShowing());
}

TEST_F(AdsUnitsTest, AppOpenRetriesAFailedLoadByItselfWithoutEvents) {
  auto u = std::make_shared<GoogleAdsAppOpen>("open", 5);
  EventProbe any;
  // One probe watches both load events, so the zero at the end covers the failed load as well as
  // the successful retry.
  any.Watch(u->OnLoadFailed());
  any.Watch(u->OnLoadSucceed());
  eng::LogCapture log;
  Sdk().QueueOutcome("open", LoadOutcome::Error);
  u->Load();
  Advance(1.0);
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "[GoogleAdsAppOpen] Load failed: Network error."));
  EXPECT_EQ(Sdk().LoadCount("open"), 1);
  // Counting from Load, the clock now stands at 5.875 s with one request made. The next frame
  // reaches 6 s, which is 5 s after the first checkpoint, and the retry goes out.
  Advance(4.875);
  EXPECT_EQ(Sdk().LoadCount("open"), 1);
  Advance(0.125);
  EXPECT_EQ(Sdk().LoadCount("open"), 2) << "a new load 5 s after the failure";
  Advance(1.0);
  EXPECT_TRUE(u->IsReady());
  EXPECT_TRUE(log.Contains("[GoogleAdsAppOpen] Load succeeded."));
  EXPECT_EQ(any.count.load(), 0);
}

TEST_F(AdsUnitsTest, AppOpenAdIsAvailableForFourHoursOfWallClock) {
  using namespace std::chrono;
  // Held by shared pointer because the installed clock outlives this test body; the fixture
  // removes it only in TearDown.
  auto wall = std::make_shared<system_clock::time_point>(system_clock::time_point{} + hours(10));
  GoogleAdsAppOpen::SetClockForTests([wall] { return *wall; });
  // The SDK's own validity is set to 6 hours, so the adapter's limit of 4 hours is the one being
  // measured.
  Sdk().scenario().validFor = 6 * 3600.0;
  auto u = std::make_shared<GoogleAdsAppOpen>("open", 5);
  u->Load();
  Advance(1.0);
  *wall += hours(4) - milliseconds(1);
  // One millisecond short of 4 hours the ad is available; at exactly 4 hours it is not, so the
  // limit itself is excluded.
  EXPECT_TRUE(u->IsAvailable());
  *wall += milliseconds(1);
  EXPECT_FALSE(u->IsAvailable());
  EXPECT_TRUE(u->IsReady()) << "still held until a load replaces it";
  EventProbe shows;
  shows.Watch(u->OnAdShow());
  u->Show({});
  EXPECT_EQ(shows.count.load(), 0);
  EXPECT_FALSE(Presenter().fullScreenShowing());
}

TEST_F(AdsUnitsTest, AppOpenShowClosesAndLoadsTheNext) {
  auto u = std::make_shared<GoogleAdsAppOpen>("open", 5);
  u->Load();
  Advance(1.0);
  EventProbe shows, closes;
  shows.Watch(u->OnAdShow());
  closes.Watch(u->OnClosed());
  bool called = false;
  u->Show([&] { called = true; });
  // No frame has run since Show, so the show event is raised inside the call.
  EXPECT_EQ(shows.count.load(), 1);
  Advance(1.0);
  ASSERT_TRUE(Presenter().UserClose());
  Step();
  EXPECT_EQ(closes.count.load(), 1);
  EXPECT_FALSE(called) << "the app-open callback is never called";
  EXPECT_EQ(Sdk().LoadCount("open"), 2) << "the next ad is requested at once";
  EXPECT_EQ(paidFormats, (std::vector<std::string>{"splash/open"}));
}

TEST_F(AdsUnitsTest, BannerShownBeforeItsLoadIsToldToShowAgainWhenLoaded) {
  auto b = GoogleAdsBanner::Make("strip", AdSize::Banner(), AdPosition::Bottom, false);
  auto view = b->view();
  // The false passed to Make asks for a banner that starts hidden, which costs one hide call on
  // the view.
  EXPECT_EQ(view->hideCalls(), 1) << "built hidden";
  EventProbe showed, loaded;
  showed.Watch(b->OnShowed());
  loaded.Watch(b->OnLoadSucceed());
  b->Show();
  EXPECT_EQ(showed.count.load(), 1);
  EXPECT_EQ(view->showCalls(), 1);
  EXPECT_TRUE(b->IsShowed());
  EXPECT_EQ(Presenter().visibleBannerCount(), 0) << "nothing to draw before the load";
  b->Load();
  Advance(1.0);
  EXPECT_EQ(loaded.count.load(), 1);
  EXPECT_TRUE(b->IsReady());
  // The first show call came from Show and had nothing to draw; the second comes from the load
  // handler because the banner was already marked as shown.
  EXPECT_EQ(view->showCalls(), 2);
  EXPECT_EQ(Presenter().visibleBannerCount(), 1);
  EXPECT_EQ(paidFormats, (std::vector<std::string>{"banner/strip"}));
  b->Show();
  EXPECT_EQ(showed.count.load(), 1) << "already shown";
}

TEST_F(AdsUnitsTest, BannerHiddenThenShownRaisesBeforeTheViewChanges) {
  auto b = GoogleAdsBanner::Make("strip", AdSize::Banner(), AdPosition::Top, false);
  b->Load();
  Advance(1.0);
  EXPECT_EQ(Presenter().visibleBannerCount(), 0);
  // Starts at -1 so that a handler that was not run cannot be mistaken for one that saw zero show
  // calls.
  int showsSeenByHandler = -1;
  b->OnShowed().Subscribe([&] { showsSeenByHandler = b->view()->showCalls(); });
  b->Show();
  EXPECT_EQ(showsSeenByHandler, 0);
  EXPECT_EQ(Presenter().visibleBannerCount(), 1);
  EventProbe hidden;
  hidden.Watch(b->OnHidden());
  b->Hide();
  // The second Hide finds the banner already hidden and raises nothing, so the probe stays at 1.
  b->Hide();
  EXPECT_EQ(hidden.count.load(), 1);
  EXPECT_EQ(Presenter().visibleBannerCount(), 0);
}

TEST_F(AdsUnitsTest, BannerRemovedWhileShownGoesForGood) {
  // With true as the last argument the banner counts as shown from the start, so it appears after
  // loading without a Show call.
  auto b = GoogleAdsBanner::Make("strip", AdSize::Banner(), AdPosition::Bottom, true);
  b->Load();
  Advance(1.0);
  EXPECT_EQ(Presenter().visibleBannerCount(), 1);
  // The view is fetched before removal so that its destroyed state can still be asked for
  // afterwards.
  auto view = b->view();
  EventProbe hidden;
  hidden.Watch(b->OnHidden());
  b->OnRemoved();
  EXPECT_EQ(hidden.count.load(), 1);
  EXPECT_TRUE(view->destroyed());
  EXPECT_EQ(Presenter().visibleBannerCount(), 0);
  EXPECT_FALSE(b->IsShowed());
  b->Load();
  b->Show();
  Advance(1.0);
  EXPECT_EQ(Sdk().LoadCount("strip"), 1) << "no load after removal";
  EXPECT_EQ(hidden.count.load(), 1);
}

TEST_F(AdsUnitsTest, LateAnswerForADestroyedAdapterIsDropped) {
  auto u = std::make_shared<GoogleAdsInterstitial>("late");
  u->Load();
  // The adapter goes while its request is in flight. The load count confirms that the request was
  // made, so the answer really has no adapter to return to.
  u.reset();
  Advance(1.0);  // the stand-in answers; nobody is left to hear it
  EXPECT_EQ(Sdk().LoadCount("late"), 1);
}

}  // namespace

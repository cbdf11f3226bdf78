// The retrying decorators around network units.
#include "game/ads/quorvex_units.h"
#include "tests/ads/ads_fixture.h"

using namespace qvkit::ads;
using namespace qvkit::ads::admob;
using namespace qvkit::ads::quorvex;
using eng::services::LoadOutcome;

namespace {

// Each test starts with the SDK initialised and half a second gone by. The helpers wrap real inner
// units in decorators with a 1 s reload interval, and the timings in the tests rest on that
// together with a load latency of 1 s.
class DecoratorTest : public AdsTest {
 protected:
  void SetUp() override {
    AdsTest::SetUp();
    Sdk().Initialize({});
    Advance(0.5);
  }
  static std::shared_ptr<QuorvexAdsInterstitial> Interstitial(const std::string& id) {
    return QuorvexAdsInterstitial::Make(std::make_shared<GoogleAdsInterstitial>(id), 1.0f);
  }
  static std::shared_ptr<QuorvexAdsRewarded> Rewarded(const std::string& id) {
    return QuorvexAdsRewarded::Make(std::make_shared<GoogleAdsRewardedVideo>(id), 1.0f);
  }
  // Queued outcomes are used up one per load of this id, so load n + 1 goes back to the normal
  // result. The tests queue them before the load that is meant to fail.
  static void Fails(const std::string& id, int n) {
    for (int i = 0; i < n; ++i) Sdk().QueueOutcome(id, LoadOutcome::NoFill);
  }
};

// Timeline: load at 0 s, failure reported at 1 s, second load at 2 s, ready at 3 s.
TEST_F(DecoratorTest, FailedLoadIsReportedThenRetriedAfterTheInterval) {
  auto d = Interstitial("i");
  EventProbe failed;
  failed.Watch(d->OnLoadFailed());
  Fails("i", 1);
  eng::LogCapture log;
  d->Load();
  // The log text is matched as it stands, here and in the reload-after-show test, so a change to
  // the message has to be made in both.
  EXPECT_TRUE(log.Contains("QuorvexAdsInterstititial.Load()"));
  Advance(1.0);
  EXPECT_EQ(failed.count.load(), 1);
  EXPECT_EQ(failed.offMain.load(), 0) << "reported after the hop";
  EXPECT_EQ(Sdk().LoadCount("i"), 1);
  // The interval is checked from both sides: still one load 0.875 s after the report, two loads at
  // 1 s. A reload that comes early fails just like one that comes late.
  Advance(0.875);
  EXPECT_EQ(Sdk().LoadCount("i"), 1);
  Advance(0.125);
  EXPECT_EQ(Sdk().LoadCount("i"), 2) << "reloaded 1 s after the report";
  Advance(1.0);
  EXPECT_TRUE(d->IsReady());
}

// The cancel is used up by one failure. The load at 0 s fails at 1 s and is left alone, the inner
// load at 3 s fails at 4 s, and the retry at 5 s makes the third load.
TEST_F(DecoratorTest, CancelledReloadSwallowsOnlyTheNextFailure) {
  auto d = Interstitial("i");
  EventProbe failed;
  failed.Watch(d->OnLoadFailed());
  Fails("i", 2);
  d->Load();
  d->CancelReloadOnFail();  // the front stops waiting for this unit
  Advance(3.0);
  EXPECT_EQ(failed.count.load(), 1);
  EXPECT_EQ(Sdk().LoadCount("i"), 1) << "the first failure is not retried";
  // Calling Load() on the decorator would clear the cancel by itself, so only a direct inner load
  // proves that the first failure used it up.
  d->inner()->Load();  // a load that does not go through the decorator
  Advance(1.0);
  EXPECT_EQ(failed.count.load(), 2);
  Advance(1.0);
  EXPECT_EQ(Sdk().LoadCount("i"), 3) << "the second failure is";
}

// The order is the reverse of the test above: a cancel made before Load() is dropped by it, so the
// failure at 1 s is retried at 2 s.
TEST_F(DecoratorTest, LoadClearsACancelledReload) {
  auto d = Interstitial("i");
  Fails("i", 1);
  d->CancelReloadOnFail();
  d->Load();
  Advance(2.0);
  EXPECT_EQ(Sdk().LoadCount("i"), 2);
}

TEST_F(DecoratorTest, WithoutReloadOnFailAFailureIsOnlyReported) {
  for (bool rewarded : {false, true}) {
    SCOPED_TRACE(rewarded);
    const std::string id = rewarded ? "r" : "i";
    EventProbe failed;
    // Holds the decorator beyond the branch that made it. Otherwise it would die at the closing
    // brace and stop listening, and the single load would prove nothing.
    std::shared_ptr<AdsObject> keep;
    if (rewarded) {
      auto d = Rewarded(id);
      d->SetReloadOnFail(false);
      failed.Watch(d->OnLoadFailed());
      Fails(id, 1);
      d->Load();
      keep = d;
    } else {
      auto d = Interstitial(id);
      d->SetReloadOnFail(false);
      failed.Watch(d->OnLoadFailed());
      Fails(id, 1);
      d->Load();
      keep = d;
    }
    Advance(5.0);
    EXPECT_EQ(failed.count.load(), 1);
    EXPECT_EQ(Sdk().LoadCount(id), 1);
  }
}

TEST_F(DecoratorTest, FailingBannerReloadsOncePerFailureForEver) {
  // With a fill rate of zero no load can succeed, so there is no number of failures to queue in
  // advance.
  Sdk().scenario().fillRate = 0.0f;
  auto b = QuorvexAdsBanner::Make(GoogleAdsBanner::Make("b", AdSize::Banner(), AdPosition::Bottom, false), 1.0f);
  EventProbe failed;
  failed.Watch(b->OnLoadFailed());
  b->Load();
  // Each cycle: 1 s of load latency, then 1 s of reload interval: loads at 0, 2, 4, 6 and 8 s.
  Advance(9.5);
  // Failures land at 1, 3, 5, 7 and 9 s and the sixth load would start at 10 s, so 9.5 s sees five
  // of each.
  EXPECT_EQ(Sdk().LoadCount("b"), 5);
  EXPECT_EQ(failed.count.load(), 5);
}

// The flag silences a single hide: the banner leaves the screen without OnHidden, and the next
// Show() clears the flag so that an ordinary Hide() is reported again.
TEST_F(DecoratorTest, BannerHiddenForAFullScreenAdGoesAwaySilently) {
  auto b = QuorvexAdsBanner::Make(GoogleAdsBanner::Make("b", AdSize::Banner(), AdPosition::Bottom, true), 1.0f);
  b->Load();
  Advance(1.0);
  EventProbe hidden;
  hidden.Watch(b->OnHidden());
  b->SetHideByOtherAd(true);
  b->Hide();
  EXPECT_EQ(hidden.count.load(), 0);
  EXPECT_EQ(Presenter().visibleBannerCount(), 0);
  b->Show();
  EXPECT_FALSE(b->HideByOtherAd());
  EXPECT_EQ(Presenter().visibleBannerCount(), 1);
  b->Hide();
  EXPECT_EQ(hidden.count.load(), 1);

  b->Show();
  b->ClearOnHiddenEvent();
  b->Hide();
  EXPECT_EQ(hidden.count.load(), 1) << "every subscriber dropped";
}

TEST_F(DecoratorTest, InterstitialShowRaisesAtOnceAndStartsTheInnerShowAtTheNextDrain) {
  auto d = Interstitial("i");
  d->Load();
  Advance(1.0);
  EventProbe shows;
  shows.Watch(d->OnAdShow());
  std::vector<bool> results;
  d->Show([&](bool ok) { results.push_back(ok); });
  EXPECT_EQ(shows.count.load(), 1);
  EXPECT_FALSE(Presenter().fullScreenShowing()) << "never inside the call";
  // The inner show waits in the queue until this step, although OnAdShow was already raised inside
  // Show().
  Step();
  EXPECT_TRUE(Presenter().fullScreenShowing());
  Advance(3.0);
  Presenter().UserClose();
  Step();
  EXPECT_EQ(results, (std::vector<bool>{true}));
}

TEST_F(DecoratorTest, TwoShowsInOneFrameRunInOrderAndTheSecondIsRefused) {
  auto d = Interstitial("i");
  d->Load();
  Advance(1.0);
  std::vector<std::string> results;
  d->Show([&](bool ok) { results.push_back(ok ? "first ok" : "first refused"); });
  d->Show([&](bool ok) { results.push_back(ok ? "second ok" : "second refused"); });
  Step();
  // The first show takes the screen during this step, so the second is answered at once with a
  // refusal, while the first gets its answer only when the ad closes.
  EXPECT_EQ(results, (std::vector<std::string>{"second refused"}));
  Advance(3.0);
  Presenter().UserClose();
  Step();
  EXPECT_EQ(results, (std::vector<std::string>{"second refused", "first ok"}));
}

TEST_F(DecoratorTest, ReloadAfterShowLoadsTheNextAdAfterTheCallersCallback) {
  auto d = Interstitial("i");
  d->SetReloadAfterShow(true);
  d->Load();
  Advance(1.0);
  d->Show(nullptr);  // no callback: the completion is only the reload
  Step();
  Advance(3.0);
  // Capturing starts after the first Load(), so the line found below comes from the reload.
  eng::LogCapture log;
  Presenter().UserClose();
  Step();
  EXPECT_TRUE(log.Contains("QuorvexAdsInterstititial.Load()"));
  EXPECT_EQ(Sdk().LoadCount("i"), 2);
  Advance(1.0);
  EXPECT_TRUE(d->IsReady());
}

TEST_F(DecoratorTest, RewardedReloadsAfterAMissedRewardButNotAfterAnEarnedOne) {
  struct Case {
    double watch;
    const char* heard;
    int loads;
  };
  for (Case c : {Case{1.0, "failed", 2}, Case{5.0, "rewarded", 1}}) {
    SCOPED_TRACE(c.heard);
    // The expected loads are counted per case. Without a reset the second case would see 2 + 1 = 3
    // loads instead of 1, so the start-up done by SetUp() is repeated here as well.
    ResetAds();
    qvkit::ads::MainThreadDispatcher::IsExist();
    Sdk().Initialize({});
    Advance(0.5);
    auto d = Rewarded("r");
    d->Load();
    Advance(1.0);
    std::vector<std::string> heard;
    d->Show([&] { heard.push_back("rewarded"); }, [&] { heard.push_back("failed"); });
    Step();
    Advance(c.watch);
    ASSERT_TRUE(Presenter().UserClose());
    Step();
    EXPECT_EQ(heard, (std::vector<std::string>{c.heard}));
    EXPECT_EQ(Sdk().LoadCount("r"), c.loads);
  }
}

// OnAdShow is raised before the inner unit is asked, so it is heard even for an ad that never
// loaded. No OnClosed follows; it is subscribed here so that a stray one would break the expected
// order.
TEST_F(DecoratorTest, NotReadyInnerAnswersThroughTheCompletionAfterOnAdShow) {
  auto d = Interstitial("never");
  std::vector<std::string> order;
  d->OnAdShow().Subscribe([&] { order.push_back("show"); });
  d->OnClosed().Subscribe([&] { order.push_back("closed"); });
  d->Show([&](bool ok) { order.push_back(ok ? "true" : "false"); });
  Step();
  EXPECT_EQ(order, (std::vector<std::string>{"show", "false"}));
}

TEST_F(DecoratorTest, RemovalReachesTheInnerUnit) {
  auto d = Interstitial("i");
  d->Load();
  Advance(1.0);
  ASSERT_TRUE(d->IsReady());
  d->OnRemoved();
  EXPECT_FALSE(d->IsReady());
}

TEST_F(DecoratorTest, DecoratorGoneStopsHearingItsInnerUnit) {
  auto inner = std::make_shared<GoogleAdsInterstitial>("i");
  auto d = QuorvexAdsInterstitial::Make(inner, 1.0f);
  EXPECT_EQ(inner->OnLoadFailed().count(), 1);
  // The counts below fall to zero only if the subscriptions on the inner unit do not own the
  // decorator. A strong reference in one of them would keep it alive here.
  d.reset();
  EXPECT_EQ(inner->OnLoadFailed().count(), 0);
  EXPECT_EQ(inner->OnClosed().count(), 0);
  Fails("i", 1);
  inner->Load();
  Advance(3.0);
  EXPECT_EQ(Sdk().LoadCount("i"), 1) << "no reload from a decorator that is gone";
}

}  // namespace

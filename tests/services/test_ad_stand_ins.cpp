// The stand-ins for the outside ad, consent and attribution services, as the kit sees them.
#include <thread>

#include "engine/ui/selectable.h"
#include "tests/ads/ads_fixture.h"

using namespace eng::services;
using namespace eng::services::ump;

namespace {

// calls separates no answer, one answer and a repeated one, while the other fields describe the
// latest. A negative time means the load has not been answered.
struct LoadResult {
  int calls = 0;
  bool filled = false;
  std::string error;
  bool onWorker = false;
  double at = -1;
};

// The callback keeps a reference to r, so r has to outlive the load. An answer may run on the
// worker thread; the tests read the fields after Advance has returned.
MobileAds::LoadCallback Recorder(LoadResult& r) {
  return [&r](std::shared_ptr<FullScreenAd> ad, std::optional<AdError> e) {
    ++r.calls;
    r.filled = ad != nullptr;
    r.error = e ? e->message : "";
    r.onWorker = !eng::Routines::IsMainThread();
    r.at = SimWorld::Get().now();
  };
}

}  // namespace

using AdStandInTest = AdsTest;

TEST_F(AdStandInTest, LoadAnswersOnTheWorkerThreadAfterItsLatency) {
  Sdk().scenario().loadLatency = 1.0;
  bool started = false;
  Sdk().Initialize([&](auto) { started = true; });
  Advance(0.5);
  ASSERT_TRUE(started);
  LoadResult r;
  Sdk().Load(AdFormat::Interstitial, "unit-a", Recorder(r));
  // 0.875 and 0.125 are exact in binary and add up to the latency of 1.0, so the answer falls due
  // on the second advance without rounding trouble.
  Advance(0.875);
  EXPECT_EQ(r.calls, 0) << "answered before its latency";
  Advance(0.125);
  EXPECT_EQ(r.calls, 1);
  EXPECT_TRUE(r.filled);
  EXPECT_TRUE(r.onWorker);
  EXPECT_EQ(Sdk().LoadCount("unit-a"), 1);
}

TEST_F(AdStandInTest, LoadOutcomesFollowQueueThenFillRateThenStartState) {
  // answered is false when the callback does not run at all, which differs from a load that
  // answers with an error. A queued outcome wins over the fill rate, and without a start the
  // BeforeInit choice decides.
  struct Case {
    const char* name;
    bool initialized;
    BeforeInit before;
    std::vector<LoadOutcome> queued;
    float fillRate;
    bool answered;
    bool filled;
    std::string error;
  };
  const Case cases[] = {
      {"fills", true, BeforeInit::Fail, {}, 1.0f, true, true, ""},
      {"no fill at rate 0", true, BeforeInit::Fail, {}, 0.0f, true, false, "No fill."},
      {"queued error beats the rate", true, BeforeInit::Fail, {LoadOutcome::Error}, 1.0f, true, false, "Network error."},
      {"queued hang never answers", true, BeforeInit::Fail, {LoadOutcome::Hang}, 1.0f, false, false, ""},
      {"before the start it fails", false, BeforeInit::Fail, {}, 1.0f, true, false, "Mobile ads were not initialised."},
      {"before the start it may hang", false, BeforeInit::Hang, {}, 1.0f, false, false, ""},
      {"before the start it may serve", false, BeforeInit::Serve, {}, 1.0f, true, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetAds();
    Sdk().scenario().beforeInit = c.before;
    Sdk().scenario().fillRate = c.fillRate;
    if (c.initialized) {
      Sdk().Initialize({});
      Advance(0.5);
    }
    for (LoadOutcome o : c.queued) Sdk().QueueOutcome("u", o);
    LoadResult r;
    Sdk().Load(AdFormat::Rewarded, "u", Recorder(r));
    // Other tests get their default loads answered within 1 second, so no call after 2 seconds
    // means a hang and not a late answer.
    Advance(2.0);
    EXPECT_EQ(r.calls, c.answered ? 1 : 0);
    EXPECT_EQ(r.filled, c.filled);
    EXPECT_EQ(r.error, c.error);
  }
}

TEST_F(AdStandInTest, FillRateAndLatencyComeFromTheSettings) {
  eng::Settings::SetFloat("ads_sim.fill_rate", 0.0f);
  eng::Settings::SetFloat("ads_sim.load_latency", 2.0f);
  Sdk().LoadSettings();
  Sdk().Initialize({});
  Advance(0.5);
  LoadResult r;
  Sdk().Load(AdFormat::Interstitial, "u", Recorder(r));
  Advance(1.875);
  EXPECT_EQ(r.calls, 0);
  Advance(0.125);
  EXPECT_EQ(r.error, "No fill.");

  eng::Settings::SetString("ads_sim.load_error", "Offline.");
  Sdk().LoadSettings();
  LoadResult r2;
  Sdk().Load(AdFormat::Interstitial, "u", Recorder(r2));
  Advance(2.0);
  // The fill rate is still 0, so the load fails as before, but the configured text replaces "No
  // fill."
  EXPECT_EQ(r2.error, "Offline.");
}

TEST_F(AdStandInTest, ShownAdIsAModalPanelThatClosesAfterItsCountdown) {
  Sdk().scenario().interstitialCloseAfter = 3;
  Sdk().Initialize({});
  Advance(0.5);
  std::shared_ptr<FullScreenAd> ad;
  Sdk().Load(AdFormat::Interstitial, "inter", [&](auto a, auto) { ad = a; });
  Advance(1.0);
  ASSERT_TRUE(ad);
  // Atomic because ad callbacks can arrive off the main thread, as the reward test checks for its
  // own callback.
  std::atomic<int> paid{0}, closed{0};
  int64_t micros = 0;
  ad->OnAdPaid.Subscribe([&](AdValue v) {
    ++paid;
    micros = v.valueMicros;
  });
  ad->OnAdFullScreenContentClosed.Subscribe([&] { ++closed; });
  ad->Show();
  Step();
  EXPECT_TRUE(Presenter().fullScreenShowing());
  EXPECT_EQ(paid.load(), 1) << "one paid report at the impression";
  // The value is in millionths of a currency unit, so 1500 stands for 0.0015.
  EXPECT_EQ(micros, 1500);
  // UserClose reports whether the close was accepted. A refused attempt leaves the panel up, and
  // the countdown of 3 runs on.
  EXPECT_FALSE(Presenter().UserClose()) << "closed before its countdown ran out";
  Advance(3.0);
  EXPECT_TRUE(Presenter().closeEnabled());
  EXPECT_TRUE(Presenter().UserClose());
  Step();
  EXPECT_EQ(closed.load(), 1);
  EXPECT_FALSE(Presenter().fullScreenShowing());
  EXPECT_FALSE(ad->CanShowAd()) << "an ad shows once";
}

// With the reward due after 5 seconds, 4.875 lies just below the limit, 5.0 on it and 9.0 past it.
// The limit itself counts as watched.
TEST_F(AdStandInTest, RewardPaysOnlyWhenWatchedToTheEnd) {
  struct Case {
    double watch;
    bool rewarded;
  };
  for (Case c : {Case{4.875, false}, Case{5.0, true}, Case{9.0, true}}) {
    SCOPED_TRACE(c.watch);
    ResetAds();
    Sdk().scenario().rewardAfter = 5;
    Sdk().Initialize({});
    Advance(0.5);
    std::shared_ptr<FullScreenAd> ad;
    Sdk().Load(AdFormat::Rewarded, "rw", [&](auto a, auto) { ad = a; });
    Advance(1.0);
    ASSERT_TRUE(ad);
    std::atomic<bool> reward{false}, rewardOffMain{false};
    ad->Show([&](Reward) {
      reward = true;
      rewardOffMain = !eng::Routines::IsMainThread();
    });
    Advance(c.watch);
    ASSERT_TRUE(Presenter().UserClose()) << "a rewarded ad may be closed at any time";
    Step();
    EXPECT_EQ(reward.load(), c.rewarded);
    // The flag is written inside the reward callback, so it says nothing when the ad was closed
    // early and no reward came.
    if (c.rewarded) {
      EXPECT_TRUE(rewardOffMain.load());
    }
  }
}

TEST_F(AdStandInTest, ConsentAnswerIsKeptSoTheFormIsNotAskedAgain) {
  ConsentSdk& c = ConsentSdk::Get();
  c.scenario().required = true;
  // Starts out holding an error, so an empty value afterwards proves that the callback ran and
  // reported success.
  std::optional<FormError> err{FormError{}};
  c.Update({}, [&](std::optional<FormError> e) { err = e; });
  Advance(0.375);
  EXPECT_FALSE(err.has_value());
  EXPECT_EQ(c.GetConsentStatus(), ConsentStatus::Required);
  EXPECT_FALSE(c.CanRequestAds());

  std::shared_ptr<ConsentForm> form;
  c.LoadConsentForm([&](auto f, auto) { form = f; });
  Advance(0.5);
  ASSERT_TRUE(form);
  bool dismissed = false;
  form->Show([&](auto) { dismissed = true; });
  EXPECT_TRUE(Presenter().consentShowing());
  Advance(30);
  EXPECT_FALSE(dismissed) << "the form waits for the player";
  EXPECT_TRUE(Presenter().UserChoose(true));
  Step();
  EXPECT_TRUE(dismissed);
  EXPECT_TRUE(c.CanRequestAds());
  // In this consent string each character stands for one purpose and 1 means agreed, so accepting
  // the form grants all ten.
  EXPECT_EQ(TcfPreferences::Get().Open("x", 0)->GetString("IABTCF_PurposeConsents", "").value_or(""), "1111111111");

  // Next start: the stored answer stands.
  c.ResetForTests();
  c.scenario().required = true;
  c.Update({}, {});
  Advance(0.375);
  EXPECT_EQ(c.GetConsentStatus(), ConsentStatus::Obtained);
  EXPECT_TRUE(c.CanRequestAds());

  // Unlike ResetForTests, which kept the stored answer, Reset forgets it, so the next update asks
  // for consent again.
  c.Reset();
  c.Update({}, {});
  Advance(0.375);
  EXPECT_EQ(c.GetConsentStatus(), ConsentStatus::Required);
}

TEST_F(AdStandInTest, RefusedConsentForbidsAdRequests) {
  ConsentSdk& c = ConsentSdk::Get();
  c.scenario().required = true;
  c.Update({}, {});
  Advance(0.375);
  std::shared_ptr<ConsentForm> form;
  c.LoadConsentForm([&](auto f, auto) { form = f; });
  Advance(0.5);
  ASSERT_TRUE(form);
  form->Show({});
  Presenter().UserChoose(false);
  // Obtained means the player has answered, not that they agreed. Code that wants to request ads
  // has to ask CanRequestAds, which is false here.
  EXPECT_EQ(c.GetConsentStatus(), ConsentStatus::Obtained);
  EXPECT_FALSE(c.CanRequestAds());
}

TEST_F(AdStandInTest, RegionComesFromTheLocaleTerritory) {
  SetDeviceRegionForTests("GB");
  EXPECT_EQ(DeviceRegionCode(), "GB");
  SetDeviceRegionForTests(std::nullopt);
  // Without the override the region comes from the machine running the test, so just the
  // two-letter length can be checked.
  EXPECT_EQ(DeviceRegionCode().size(), 2u);
}

TEST_F(AdStandInTest, WorkerDeliveriesRunInDueOrderBeforeTheFramesMainQueue) {
  std::vector<int> order;
  std::atomic<int> offMain{0};
  SimWorld& w = SimWorld::Get();
  // The first step reaches 0.125 and runs the delivery queued second. The next reaches 0.25, where
  // the worker posts 2 to the main queue and the main delivery appends 3 at once; the queue is
  // drained after that, giving 1, 3, 2.
  w.After(0.25, Delivery::Worker, [&] {
    if (!eng::Routines::IsMainThread()) ++offMain;
    eng::Routines::RunOnMain([&] { order.push_back(2); });
  });
  w.After(0.125, Delivery::Worker, [&] { eng::Routines::RunOnMain([&] { order.push_back(1); }); });
  w.After(0.25, Delivery::Main, [&] { order.push_back(3); });
  Step();
  EXPECT_EQ(order, (std::vector<int>{1}));
  Step();
  // The deliveries run in due order; what the worker posts back runs after them, in the same frame.
  EXPECT_EQ(order, (std::vector<int>{1, 3, 2}));
  EXPECT_EQ(offMain.load(), 1);
  EXPECT_EQ(w.pending(), 0);
}

TEST_F(AdStandInTest, WindowButtonsCloseTheAdAndAnswerTheForm) {
  Sdk().Initialize({});
  Advance(0.5);
  std::shared_ptr<FullScreenAd> ad;
  Sdk().Load(AdFormat::Interstitial, "inter", [&](auto a, auto) { ad = a; });
  Advance(1.0);
  ASSERT_TRUE(ad);
  std::atomic<int> closed{0};
  ad->OnAdFullScreenContentClosed.Subscribe([&] { ++closed; });
  ad->Show();
  Step();
  eng::Object* panel = eng::World::Get().Find("FullScreenAd");
  ASSERT_NE(panel, nullptr);
  // The button must exist during the countdown but be inactive, so a missing button and a hidden
  // one fail at different lines.
  ASSERT_NE(panel->FindDeep("Close"), nullptr);
  EXPECT_FALSE(panel->FindDeep("Close")->activeInHierarchy()) << "no usable close button during the countdown";
  Advance(3.0);
  eng::Object* close = panel->FindDeep("Close");
  ASSERT_NE(close, nullptr);
  ASSERT_TRUE(close->activeInHierarchy());
  close->GetComponent<eng::Button>()->Press();
  Step();
  EXPECT_EQ(closed.load(), 1);
  EXPECT_EQ(eng::World::Get().Find("FullScreenAd"), nullptr) << "the panel is gone";

  bool answer = false;
  // Opens the form through the presenter alone, so the answer comes straight to this callback
  // without the consent service.
  Presenter().ShowConsent([&](bool consent) { answer = consent; });
  eng::Object* form = eng::World::Get().Find("ConsentForm");
  ASSERT_NE(form, nullptr);
  form->FindDeep("Consent")->GetComponent<eng::Button>()->Press();
  // No step runs between the press and this check, so the answer has to arrive within Press
  // itself. The ad's closed event above is read after a step.
  EXPECT_TRUE(answer);
  EXPECT_FALSE(Presenter().consentShowing());
}

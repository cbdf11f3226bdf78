// The native-overlay plug-in's game side and its adapters, over the plug-in stand-in.
#include "engine/audio/audio.h"
#include "engine/services/device_info.h"
#include "engine/services/native_overlay_plugin.h"
#include "game/ads/zen_native_units.h"
#include "tests/ads/ads_fixture.h"

using namespace zenkit::monetize::ads;
using namespace qvkit::ads;
using namespace qvkit::ads::zennative;
using eng::services::DeviceInfo;
using eng::services::NativeLoadOutcome;
using eng::services::NativeOverlayPlugin;

namespace {

// Tests the native units through both ends: the bridge each load creates, whose arguments and
// calls are recorded, and the presenter, where the ad is seen and closed. Revenue reports gather
// in paid.
class NativeOverlayTest : public AdsTest {
 protected:
  void SetUp() override {
    AdsTest::SetUp();
    Plugin().ResetForTests();
    DeviceInfo::ResetForTests();
    DeviceInfo::SetScreenForTests(1920, 1080);
    eng::Audio::ResetForTests();
    // A native load fails while the ad network has not started, so it is started here and given
    // its 0.5 s before any test loads a unit.
    Sdk().Initialize({});
    Advance(0.5);
    GoogleAdsPaid();
  }
  void TearDown() override {
    Plugin().ResetForTests();
    NativeOverlay::ResetForTests();
    DeviceInfo::ResetForTests();
    eng::Audio::ResetForTests();
    AdsTest::TearDown();
  }
  // Records each revenue report as format and unit id, such as "native/n", so one comparison
  // checks both the id and the number of reports.
  void GoogleAdsPaid() {
    admob::GoogleAdsMediation::OnPaidInfo().Subscribe(
        [this](admob::AdPaidInfo i) { paid.push_back(i.AdFormat + "/" + i.AdUnitId); });
  }
  static NativeOverlayPlugin& Plugin() { return NativeOverlayPlugin::Get(); }
  // The defaults describe a single ad: quit layout "inter3" and an empty template word, which
  // leaves the template to the screen's shape.
  static std::shared_ptr<ZenNativeAdsInterstitial> FullScreen(const std::string& id, const std::string& quit = "inter3",
                                                              const std::string& templ = "") {
    return std::make_shared<ZenNativeAdsInterstitial>(id, true, quit, templ, true);
  }
  std::vector<std::string> paid;
};

TEST_F(NativeOverlayTest, FullScreenLoadSendsTheBridgeItsValues) {
  struct Case {
    const char* name;
    int w, h;
    float rightInset, topInset;
    std::string templ;
    std::string expectedTemplate;
  };
  // With no template word the screen decides: 1920 by 1080 gives landscape, 1080 by 1920 gives
  // portrait. The word "portrait" wins over a wide screen. The notch's right and top insets, 88
  // and 32, become the end and top padding.
  const Case cases[] = {
      {"landscape, automatic template", 1920, 1080, 0, 0, "", "landscape"},
      {"portrait screen", 1080, 1920, 0, 0, "", "portrait"},
      {"portrait only", 1920, 1080, 0, 0, "portrait", "portrait"},
      {"a notch", 1920, 1080, 88, 32, "", "landscape"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Screen and insets are set before Load, because the values sent to the bridge are taken from
    // them at that point.
    DeviceInfo::SetScreenForTests(c.w, c.h);
    DeviceInfo::SetInsetsForTests(0, 0, c.rightInset, c.topInset);
    auto u = FullScreen(c.name, "inter3", c.templ);
    u->SetUseOnlyPortrait(c.templ == "portrait");
    u->Load();
    auto bridge = Plugin().LastBridge();
    ASSERT_TRUE(bridge);
    const auto& a = bridge->args();
    EXPECT_EQ(a.unitId, c.name);
    EXPECT_EQ(a.templateWord, c.expectedTemplate);
    EXPECT_EQ(a.quitType, "inter3");
    EXPECT_EQ(a.refresh, -1);
    EXPECT_FLOAT_EQ(a.width, static_cast<float>(c.w));
    EXPECT_FLOAT_EQ(a.height, static_cast<float>(c.h));
    EXPECT_FLOAT_EQ(a.paddingEnd, c.rightInset);
    EXPECT_FLOAT_EQ(a.paddingTop, c.topInset);
    EXPECT_EQ(a.forcePortrait, c.templ == "portrait");
    EXPECT_EQ(a.timeClose, 3);
    EXPECT_TRUE(a.reloadOnClick);
    EXPECT_EQ(bridge->calls(), (std::vector<std::string>{"load"}));
  }
}

TEST_F(NativeOverlayTest, BuilderTurnsABottomUpRectangleToTheTopAndChecksItsValues) {
  DeviceInfo::SetScreenForTests(1080, 1920);
  std::string error;
  // false marks the rectangle as measured from the bottom. On a 1920 high screen its top edge is
  // at 1820 + 100 = 1920, so from the top it starts at 1920 - 1820 - 100 = 0.
  auto o = NativeOptions::Builder().Template("banner").PositionAndSize(eng::Rect{0, 1820, 1080, 100}, false).Build("id", &error);
  ASSERT_TRUE(o);
  EXPECT_FLOAT_EQ(o->_y, 0.0f);
  EXPECT_EQ(o->_refresh, 15);
  EXPECT_TRUE(o->_reloadOnClick);

  // Both id and template are missing here, and only the first problem found is reported. A failed
  // Build returns an empty result and puts its reason in error.
  EXPECT_FALSE(NativeOptions::Builder().Template("").Build("", &error));
  EXPECT_EQ(error, "AdUnitID must be set.") << "the id is reported first";
  EXPECT_FALSE(NativeOptions::Builder().Build("id", &error));
  EXPECT_EQ(error, "Template must be set.");
}

TEST_F(NativeOverlayTest, LoadErrorTextCases) {
  using eng::services::JavaError;
  EXPECT_EQ(LoadAdError("No fill.").Message(), std::optional<std::string>("No fill."));
  // A null error object gives no message at all, which callers can tell apart from an empty text.
  EXPECT_EQ(LoadAdError(std::shared_ptr<JavaError>{}).Message(), std::nullopt);
  EXPECT_EQ(LoadAdError(std::make_shared<JavaError>("Timeout", false)).Message(), std::optional<std::string>("Timeout"));
  // This error throws when asked for its text, so a fixed text takes its place and the failure can
  // still be logged.
  EXPECT_EQ(LoadAdError(std::make_shared<JavaError>("x", true)).Message(), std::optional<std::string>("(android error)"));
}

TEST_F(NativeOverlayTest, HandleFreezesTheGameWhileShownAndRestoresTheScaleItSaw) {
  auto u = FullScreen("n");
  u->Load();
  Advance(1.0);
  ASSERT_TRUE(u->IsReady());
  // A scale other than 1 shows that the close restores the value found at Show and does not simply
  // set normal speed.
  eng::Time::SetTimeScale(0.5f);
  std::vector<bool> results;
  u->Show([&](bool ok) { results.push_back(ok); });
  EXPECT_EQ(eng::Time::timeScale(), 0.0f);
  EXPECT_TRUE(eng::Audio::paused());
  Step();
  EXPECT_EQ(paid, (std::vector<std::string>{"native/n"}));
  // The close works after 3 s, the timeClose sent with the load. Game time is frozen meanwhile, so
  // the count runs on real time.
  Advance(3.0);
  ASSERT_TRUE(Presenter().UserClose());
  Step();
  EXPECT_EQ(eng::Time::timeScale(), 0.5f);
  EXPECT_FALSE(eng::Audio::paused());
  EXPECT_EQ(results, (std::vector<bool>{true}));
  EXPECT_FALSE(u->IsReady()) << "a closed ad is released";
  EXPECT_TRUE(Plugin().LastBridge() == nullptr || Plugin().LastBridge()->destroyed());
}

TEST_F(NativeOverlayTest, RepeatedCloseEndsTheShowOnce) {
  // One tap on close will be reported twice by the plug-in. The completion and the closed event
  // must each still come once.
  Plugin().scenario().closeEvents = 2;
  auto u = FullScreen("n");
  u->Load();
  Advance(1.0);
  EventProbe closed;
  closed.Watch(u->OnClosed());
  int calls = 0;
  u->Show([&](bool) { ++calls; });
  Advance(3.0);
  eng::LogCapture log;
  Presenter().UserClose();
  Step();
  // The text stops at "3." because the fraction depends on the frame in which the close arrives.
  EXPECT_TRUE(log.Contains("[ZenNativeAdsInterstitial] : Close (visible for 3."));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(closed.count.load(), 1);
}

TEST_F(NativeOverlayTest, ReReportedLoadMakesNoSecondHandleNorSecondRevenue) {
  Plugin().scenario().reReportLoadOnRefresh = true;
  auto b = std::make_shared<ZenNativeAdsBanner>("band", eng::Rect{0, 0, 1920, 100}, 15, true);
  EventProbe loaded;
  loaded.Watch(b->OnLoadSucceed());
  b->Load();
  Advance(1.0);
  auto handle = b->overlay();
  ASSERT_TRUE(handle);
  // With a refresh every 15 s, 40 s covers those at 15 s and 30 s. Each reports a load again, and
  // taking it for a new ad would replace the handle and repeat the revenue report.
  Advance(40.0);  // two refreshes, each reported by the plug-in
  EXPECT_EQ(loaded.count.load(), 1);
  EXPECT_EQ(b->overlay(), handle);
  EXPECT_EQ(paid, (std::vector<std::string>{"native/band"})) << "one impression, one report";
}

TEST_F(NativeOverlayTest, MultiAdLoadsJoinedIdsAndReportsUnderTheFirst) {
  auto u = FullScreen("a", "inter2");
  u->SetMultiAd("b");
  u->Load();
  // Both ids travel in one request, joined by an underscore. Revenue is then reported under the
  // first alone, so that it matches a real unit id.
  EXPECT_EQ(Plugin().LastBridge()->args().unitId, "a_b");
  Advance(1.0);
  u->Show({});
  Step();
  EXPECT_EQ(paid, (std::vector<std::string>{"native/a"}));

  auto single = FullScreen("c");
  // An empty second id does not turn the unit into a multi ad.
  single->SetMultiAd("");
  EXPECT_FALSE(single->isMultiAd());
}

TEST_F(NativeOverlayTest, ShowWhileLoadingAnswersFalseAndTheLoadGoesOn) {
  auto u = FullScreen("n");
  u->Load();
  std::vector<bool> results;
  // Asking too early costs nothing but the false answer: the load is not cancelled and the unit
  // becomes ready as usual.
  u->Show([&](bool ok) { results.push_back(ok); });
  EXPECT_EQ(results, (std::vector<bool>{false}));
  Advance(1.0);
  EXPECT_TRUE(u->IsReady());
}

TEST_F(NativeOverlayTest, LoadResultAfterRemovalDestroysTheHandle) {
  auto u = FullScreen("n");
  u->Load();
  // Held before the removal, so that the bridge can still be examined once the unit has let go of
  // it.
  auto bridge = Plugin().LastBridge();
  u->OnRemoved();
  // The load finishes only now, after the unit was removed. Its result must not make the unit
  // ready, and the bridge has to be destroyed or the ad would stay behind with no owner.
  Advance(1.0);
  EXPECT_FALSE(u->IsReady());
  EXPECT_TRUE(bridge->destroyed());
}

TEST_F(NativeOverlayTest, LoadFailureIsLoggedWithThePluginsText) {
  Plugin().QueueOutcome("n", NativeLoadOutcome::Fail);
  // Makes reading the error text throw. The failure event must still be raised once, with the
  // fixed text in the log.
  Plugin().scenario().errorToStringThrows = true;
  auto u = FullScreen("n");
  EventProbe failed;
  failed.Watch(u->OnLoadFailed());
  eng::LogCapture log;
  u->Load();
  Advance(1.0);
  EXPECT_EQ(failed.count.load(), 1);
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "[ZenNativeAdsInterstitial] Load failed: (android error)"));
}

TEST_F(NativeOverlayTest, NoAdsBeforeTheNetworkStarted) {
  // Undoes the network start made in SetUp. A load then ends in a failure event and not in
  // silence, so whoever waits for a result gets one.
  ResetAds();
  MainThreadDispatcher::IsExist();
  Plugin().ResetForTests();
  auto u = FullScreen("n");
  EventProbe failed;
  failed.Watch(u->OnLoadFailed());
  u->Load();
  Advance(1.0);
  EXPECT_EQ(failed.count.load(), 1);
}

TEST_F(NativeOverlayTest, BannerVisibilityFollowsItsFlagAcrossTheLoad) {
  for (bool shownBefore : {true, false}) {
    SCOPED_TRACE(shownBefore);
    auto b = std::make_shared<ZenNativeAdsBanner>(shownBefore ? "up" : "down", eng::Rect{0, 0, 1920, 100}, 0, false);
    // Show before the load is only remembered, since there is no ad yet; the wish is applied when
    // the load finishes. Without it the loaded banner stays hidden.
    if (shownBefore) b->Show();
    b->Load();
    auto bridge = Plugin().LastBridge();
    EXPECT_EQ(bridge->args().templateWord, "banner");
    EXPECT_EQ(bridge->args().quitType, "none");
    EXPECT_EQ(bridge->args().refresh, 15) << "a refresh of 0 becomes 15";
    Advance(1.0);
    EXPECT_EQ(bridge->visible(), shownBefore);
    // 0.1 and 0.5 are the lowest values the handle allows for the two scales, so unset ones end up
    // there.
    EXPECT_FLOAT_EQ(bridge->quitScale(), 0.1f) << "unset scales are clamped by the handle";
    EXPECT_FLOAT_EQ(bridge->coverScale(), 0.5f);
    EXPECT_EQ(Presenter().visibleBannerCount(), shownBefore ? 1 : 0);
  }
}

TEST_F(NativeOverlayTest, CollapsibleBannerAndRemoval) {
  auto b = std::make_shared<ZenNativeAdsBanner>("col", eng::Rect{0, 0, 1920, 100}, 15, true);
  // 0.38 lies within its range and passes unchanged, while the cover scale of 3 is cut to its
  // upper limit of 2.
  b->SetCollapse(true, true).SetQuitButtonScale(0.38f).SetQuitButtonCoverScale(3.0f);
  b->Load();
  auto bridge = Plugin().LastBridge();
  EXPECT_EQ(bridge->args().templateWord, "portrait");
  EXPECT_EQ(bridge->args().quitType, "native");
  EXPECT_FLOAT_EQ(bridge->args().paddingTop, 20.0f);
  Advance(1.0);
  EXPECT_FLOAT_EQ(bridge->quitScale(), 0.38f);
  EXPECT_FLOAT_EQ(bridge->coverScale(), 2.0f);
  EventProbe hidden;
  hidden.Watch(b->OnHidden());
  // Removal does two things: listeners hear one hidden event, and the bridge is destroyed.
  b->OnRemoved();
  EXPECT_EQ(hidden.count.load(), 1);
  EXPECT_TRUE(bridge->destroyed());
}

TEST_F(NativeOverlayTest, DestroyedHandleForwardsNothingAndHearsNoPause) {
  auto u = FullScreen("n");
  u->Load();
  Advance(1.0);
  auto bridge = Plugin().LastBridge();
  eng::Engine::Get().SetApplicationPaused(true);
  eng::Engine::Get().SetApplicationPaused(false);
  // The handle passes both pause changes on to its bridge while it lives, in the order they
  // happened.
  EXPECT_EQ(bridge->calls(), (std::vector<std::string>{"load", "onApplicationPause(true)", "onApplicationPause(false)"}));
  u->Destroy();
  u->SetQuitButtonScale(0.5f);
  eng::Engine::Get().SetApplicationPaused(true);
  // "destroy" is still the last call, so neither the new scale nor the second pause reached the
  // bridge.
  EXPECT_EQ(bridge->calls().back(), "destroy");
}

TEST_F(NativeOverlayTest, UnreadablePaidValueIsDropped) {
  // The value of the paid event cannot be read. The event is dropped with no revenue report, and
  // the error must not show up as a logged exception.
  Plugin().scenario().paidGettersThrow = true;
  auto u = FullScreen("n");
  u->Load();
  Advance(1.0);
  eng::LogCapture log;
  u->Show({});
  Step();
  EXPECT_TRUE(paid.empty());
  EXPECT_EQ(log.Count(eng::LogLevel::Exception), 0);
}

TEST_F(NativeOverlayTest, RewardedPaysOnceHoweverOftenTheCloseIsReported) {
  // A reward must be granted once per show, so the second close report for the same ad may not pay
  // again.
  Plugin().scenario().closeEvents = 2;
  auto r = std::make_shared<ZenNativeAdsRewarded>("rw", 30, true);
  r->Load();
  Advance(1.0);
  ASSERT_TRUE(r->IsReady());
  int rewards = 0;
  r->Show([&] { ++rewards; }, {});
  Advance(3.0);
  Presenter().UserClose();
  Step();
  EXPECT_EQ(rewards, 1);
}

TEST_F(NativeOverlayTest, AppOpenReloadsAfterAFailureAndNotAfterAClose) {
  auto a = std::make_shared<ZenNativeAdsAppOpen>("open", 5);
  Plugin().QueueOutcome("open", NativeLoadOutcome::Fail);
  a->Initialize();
  Advance(1.0);
  EXPECT_FALSE(a->IsReady());
  // The first load failed at 1 s and the retry delay is 5 s, so the second load starts at 6 s and
  // is ready a second later.
  Advance(5.0);
  EXPECT_EQ(Plugin().LoadCount("open"), 2);
  Advance(1.0);
  ASSERT_TRUE(a->IsReady());
  EXPECT_EQ(Plugin().LastBridge()->args().refresh, 30);
  EventProbe closed;
  closed.Watch(a->OnClosed());
  a->Show({});
  Advance(3.0);
  Presenter().UserClose();
  Step();
  EXPECT_EQ(closed.count.load(), 1);
  EXPECT_FALSE(a->IsReady());
  // Twice the retry delay passes and the count stays at 2: a close, unlike a failure, starts no
  // load, so another show needs someone to ask for one.
  Advance(10.0);
  EXPECT_EQ(Plugin().LoadCount("open"), 2);
}

}  // namespace

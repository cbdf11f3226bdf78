// The first-open screen: the bar, the first advertisement, and the start-up it ends.
#include "engine/ui/text.h"
#include "engine/ui/ui_builder.h"
#include "game/ads/quorvex_ads_first.h"
#include "tests/ads/front_fixture.h"

using qvkit::ads::main::QuorvexAdsFirst;

namespace {

class FirstOpenTest : public FrontTest {
 protected:
  QuorvexAdsFirst* MakeScreen(AD_TYPE first = AD_TYPE::INTER_FORCE) {
    eng::Object* o = eng::Object::Create("QuorvexAdsFirst");
    screen = o->AddComponent<QuorvexAdsFirst>();
    screen->adTypeFirst = first;
    screen->onBeginLoading.Add(nullptr, "t", [this] { began = eng::Time::time(); });
    screen->onEndLoading.Add(nullptr, "t", [this] { ended = eng::Time::time(); });
    return screen;
  }
  QuorvexAdsFirst* screen = nullptr;
  float began = -1, ended = -1;
};

TEST_F(FirstOpenTest, PercentLabelRoundsHalvesToEven) {
  struct Case {
    float p;
    const char* text;
  };
  for (Case c : {Case{0.0f, "0%"}, Case{0.125f, "12%"}, Case{0.375f, "38%"}, Case{0.625f, "62%"}, Case{1.01f, "100%"}})
    EXPECT_EQ(QuorvexAdsFirst::PercentText(c.p), c.text) << c.p;
}

TEST_F(FirstOpenTest, WithoutAnAdTheBarEndsOnTimeAndArmsTheAppOpenCheck) {
  Sdk().scenario().fillRate = 0.0f;
  MakeFront({Row(AD_TYPE::INTER_FORCE, true), Row(AD_TYPE::OPEN_AD_NATIVE)});
  MakeScreen();
  eng::Canvas* c = eng::UiBuilder::MakeCanvas("Bar");
  eng::Text* label = eng::UiBuilder::MakeText(c->gameObject(), "Percent", eng::UiRect::Centered({200, 50}), "");
  screen->txtLoadingPercent = label;
  eng::LogCapture log;
  Advance(15.0);
  EXPECT_LT(ended, 0.0f);
  Advance(1.0);
  EXPECT_GE(began, 0.0f);
  EXPECT_NEAR(ended - began, 15.5f, 0.2f);
  EXPECT_EQ(label->text(), "100%");
  EXPECT_TRUE(front->Initialized()) << "the screen started the front";
  EXPECT_TRUE(log.Contains("WaitFirstAd Load"));
  EXPECT_FALSE(log.Contains("WaitFirstAd PreloadAdsWaitShow")) << "a preload row is loading already";
  EXPECT_FALSE(Presenter().fullScreenShowing());
  // Armed: a return to the foreground shows the app-open ad.
  Advance(3.0);
  eng::Engine::Get().SetApplicationPaused(true);
  eng::Engine::Get().SetApplicationPaused(false);
  EXPECT_TRUE(log.Contains("[ShowAppOpen] TryShowAppOpenOnForeground Done"));
}

TEST_F(FirstOpenTest, StartUpShowsTheFirstAdThenFinishesTheBarTenTimesFaster) {
  MakeFront({Row(AD_TYPE::INTER_FORCE), Row(AD_TYPE::OPEN_AD_NATIVE, true)});
  MakeScreen();
  eng::LogCapture log;
  // Consent (0.3 s), the network (0.5 s), the load asked by the screen (1 s), one more poll and the
  // front's 1 s delay: the ad is up before 4 s.
  double t = 0;
  while (!Presenter().fullScreenShowing() && t < 6) {
    Step();
    t += kStep;
  }
  ASSERT_TRUE(Presenter().fullScreenShowing());
  EXPECT_LT(t, 4.0);
  EXPECT_TRUE(log.Contains("WaitFirstAd PreloadAdsWaitShow"));
  EXPECT_TRUE(log.Contains("Show First Ad INTER_FORCE"));
  EXPECT_EQ(screen->multi_speed, 10.0f);
  EXPECT_TRUE(front->IsAdBusy());
  // The bar runs on (a network ad leaves game time running) and ends early.
  Advance(2.0);
  EXPECT_GE(ended, 0.0f);
  EXPECT_LT(ended - began, 6.0f);
  Advance(2.0);
  ASSERT_TRUE(Presenter().UserClose());
  Step();
  EXPECT_FALSE(front->IsAdBusy());
}

TEST_F(FirstOpenTest, WithoutAFrontTheScreenKeepsPollingAndStillEnds) {
  MakeScreen();
  eng::LogCapture log;
  Advance(16.0);
  EXPECT_GE(ended, 0.0f);
  EXPECT_TRUE(log.Contains("WaitFirstAd: no ad front yet"));
  // A front that arrives later is started by the poll.
  MakeFront({Row(AD_TYPE::INTER_FORCE)});
  Advance(1.0);
  EXPECT_TRUE(front->Initialized());
}

TEST_F(FirstOpenTest, GoingAwayArmsTheAppOpenCheck) {
  MakeFront({Row(AD_TYPE::INTER_FORCE), Row(AD_TYPE::OPEN_AD_NATIVE, true)});
  MakeScreen();
  screen->stopRetryLoadAfterLoading = true;
  Advance(2.0);
  ASSERT_TRUE(front->Initialized());
  eng::Object::DestroyImmediate(screen->gameObject());
  eng::LogCapture log;
  eng::Engine::Get().SetApplicationPaused(true);
  eng::Engine::Get().SetApplicationPaused(false);
  Advance(4.0);
  EXPECT_TRUE(log.Contains("[ShowAppOpen] TryShowAppOpenOnForeground Done"));
}

}  // namespace

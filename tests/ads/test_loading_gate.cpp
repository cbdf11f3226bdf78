// The loading gate: one request at a time, the game frozen behind its panel within its limits.
#include "engine/audio/audio.h"
#include "tests/ads/front_fixture.h"

namespace {

// Drives the gate directly. The request's callbacks read these members when they are called, so
// changing ready or online between frames changes what the gate finds next. The front is made
// without rows, just to have its gate.
class GateTest : public FrontTest {
 protected:
  void SetUp() override {
    FrontTest::SetUp();
    MakeFront({});
  }
  bool ready = false, online = true;
  int loads = 0, shows = 0;
  std::vector<bool> results;
  // Without a delay the gate uses its own, which the tests below see as 1 s.
  void Request(std::optional<float> delay = std::nullopt) {
    gate->RequestShowAd([this] { return online; }, [this] { return ready; }, [this] { ++loads; }, [this] { ++shows; },
                        [this](bool ok) { results.push_back(ok); }, delay);
  }
  bool PanelUp() const { return gate->IsAdShowing(); }
};

TEST_F(GateTest, ReadyUnitShowsAfterTheDelayWithoutALoadAndTheGameStaysFrozen) {
  ready = true;
  Request();
  EXPECT_TRUE(PanelUp());
  EXPECT_EQ(eng::Time::timeScale(), 0.0f);
  EXPECT_TRUE(eng::Audio::paused());
  Advance(0.875);
  EXPECT_EQ(shows, 0);
  Advance(0.125);
  EXPECT_EQ(shows, 1);
  // At the gate, true means that the show callback was called. It does not wait for the ad to
  // close, unlike the front's completion.
  EXPECT_EQ(results, (std::vector<bool>{true}));
  EXPECT_EQ(loads, 0);
  EXPECT_EQ(eng::Time::timeScale(), 0.0f) << "frozen until the ad closes";
  Advance(0.5);
  EXPECT_FALSE(PanelUp()) << "the panel goes 0.5 s after the show";
  // Neither the show nor the panel going away unfreezes the game; that takes this call once the ad
  // is over.
  gate->ResumeGame(true);
  EXPECT_EQ(eng::Time::timeScale(), 1.0f);
  EXPECT_FALSE(eng::Audio::paused());
}

TEST_F(GateTest, ZeroDelayShowsNextFrame) {
  ready = true;
  Request(0.0f);
  Step();
  EXPECT_EQ(shows, 1);
}

TEST_F(GateTest, LoadsAndWaitsUpToTenSeconds) {
  struct Case {
    double readyAt;  // < 0: never
    bool shown;
    double answeredBy;
  };
  // A unit ready at 5 s is answered by about 5.125 s, so the 1 s delay is not added on top of a
  // longer wait. One that is never ready is given up at 10 s.
  for (Case c : {Case{5.0, true, 5.125}, Case{-1, false, 10.0}}) {
    SCOPED_TRACE(c.readyAt);
    ready = false;
    results.clear();
    shows = loads = 0;
    Request();
    EXPECT_EQ(loads, 1);
    double t = 0;
    while (results.empty() && t < 20) {
      if (c.readyAt >= 0 && t >= c.readyAt) ready = true;
      Step();
      t += kStep;
    }
    EXPECT_EQ(results, (std::vector<bool>{c.shown}));
    EXPECT_NEAR(t, c.answeredBy, 0.2);
    if (!c.shown) {
      EXPECT_FALSE(PanelUp());
      EXPECT_EQ(eng::Time::timeScale(), 1.0f) << "given up: the game runs again";
    }
    // The shown case leaves the game frozen, and the next pass must start with time running.
    gate->ResumeGame(true);
  }
}

TEST_F(GateTest, NoConnectionAnswersFalseWithoutFreezingOrAtTheShowStep) {
  online = false;
  Request();
  EXPECT_EQ(results, (std::vector<bool>{false}));
  EXPECT_EQ(eng::Time::timeScale(), 1.0f);
  EXPECT_FALSE(PanelUp());

  online = true;
  ready = true;
  results.clear();
  Request();
  // The connection is checked twice, on the request and again just before the show. A failure at
  // the second check must also undo the freeze.
  online = false;  // lost during the delay
  Advance(1.0);
  EXPECT_EQ(results, (std::vector<bool>{false}));
  EXPECT_EQ(shows, 0);
  EXPECT_EQ(eng::Time::timeScale(), 1.0f);
}

TEST_F(GateTest, SecondRequestIsRefusedAtOnce) {
  ready = true;
  Request();
  eng::LogCapture log;
  Request();
  EXPECT_EQ(results, (std::vector<bool>{false}));
  EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "[AdLoadingGate] Đang có 1 request show ads khác, bỏ qua request mới."));
  Advance(1.0);
  // The refusal came first and did not disturb the request already running, which is answered in
  // its turn.
  EXPECT_EQ(results, (std::vector<bool>{false, true}));
}

TEST_F(GateTest, ResumeRestoresTheSavedScaleAndOneWhenItWasZero) {
  gate->ResumeGame(false);
  EXPECT_EQ(eng::Time::timeScale(), 1.0f) << "not paused by the gate: nothing";
  eng::Time::SetTimeScale(0.5f);
  ready = true;
  Request(0.0f);
  Step();
  gate->ResumeGame(true);
  EXPECT_EQ(eng::Time::timeScale(), 0.5f);
  // Restoring a saved scale of 0 would leave the game stopped for good, so 1 is used instead; 0.5
  // above comes back unchanged.
  eng::Time::SetTimeScale(0.0f);
  Request(0.0f);
  Step();
  gate->ResumeGame(true);
  EXPECT_EQ(eng::Time::timeScale(), 1.0f);
}

TEST_F(GateTest, WatchdogResumesAGameWhoseAdNeverClosed) {
  for (bool watchdog : {true, false}) {
    SCOPED_TRACE(watchdog);
    gate->_useWatchdog = watchdog;
    ready = true;
    eng::LogCapture log;
    Request(0.0f);
    // 239 s is just short of the 240 s limit, and the next 1.25 s passes it. The limit cannot run
    // on game time, which stands still here.
    Advance(239.0);
    EXPECT_EQ(eng::Time::timeScale(), 0.0f);
    Advance(1.25);
    EXPECT_EQ(eng::Time::timeScale(), watchdog ? 1.0f : 0.0f);
    EXPECT_EQ(log.Contains(eng::LogLevel::Warning, "[AdLoadingGate] Ad không đóng sau 240s"), watchdog);
    gate->ResumeGame(true);
  }
}

TEST_F(GateTest, ASecondGateRemovesItselfAndAGoneGateLeavesNoInstance) {
  eng::Object* other = eng::Object::Create("Other");
  other->AddComponent<AdLoadingGate>();
  // The second gate is gone only after a frame, whereas destroying the real one clears Instance()
  // at once.
  Step();
  EXPECT_EQ(AdLoadingGate::Instance(), gate);
  EXPECT_EQ(other->GetComponent<AdLoadingGate>(), nullptr);
  eng::Object::DestroyImmediate(gate->gameObject());
  EXPECT_EQ(AdLoadingGate::Instance(), nullptr);
}

}  // namespace

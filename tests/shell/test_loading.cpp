// The start-up loading screen: its fill, gates and waits, the early end through the first-open
// hook, the one play-scene load per start-up, and the start again after a game reset.
#include <gtest/gtest.h>

#include "tests/shell/shell_fixture.h"

namespace {

// These tests drive the start-up loading by the game clock and watch three things: the bar, the
// screen, and playLoads_, which counts play-scene loads. The bar fills to 0.8 over the estimate
// and waits there for the gates; then the play scene loads, the rest fills in about a second and
// the screen fades. The first-open hook cuts this short. Checks just before and just after a
// moment pin down when each step happens. The later tests cover saving, reading saves and coin
// changes, which share the stored player record.
TEST_F(ShellTest, WithEveryGateOpenThePlaySceneLoadsWhenTheEstimateHasRun) {
  StartWith({});
  ASSERT_NE(Loading(), nullptr);
  Frames(1);
  EXPECT_TRUE(M()->IsLoading) << "from the shell's first frame";
  // Half of the 15 s estimate gives half of 0.8, which is 0.4.
  RunTo(7.5f);
  EXPECT_NEAR(Bar(), 0.4f, 0.01f) << "0.8 is reached over the estimate";
  RunTo(14.9f);
  EXPECT_EQ(playLoads_, 0);
  EXPECT_EQ(eng::World::Get().activeSceneIndex(), 0);

  RunTo(15.1f);
  EXPECT_EQ(playLoads_, 1);
  EXPECT_EQ(eng::World::Get().activeSceneIndex(), 1);
  EXPECT_NE(eng::World::Get().Find("PlayMarker"), nullptr);
  // The last fill may already have run for 0.1 s, which adds 0.2 * 0.1 = 0.02, hence the wider
  // tolerance.
  EXPECT_NEAR(Bar(), 0.8f, 0.02f);
  EXPECT_TRUE(ScreenUp()) << "the screen outlives the switch";
  EXPECT_EQ(M()->Scene, Scene::Ingame);

  // Halfway through the last second the bar should be near 0.8 + 0.2 * 0.5 = 0.9.
  RunTo(15.6f);
  EXPECT_GT(Bar(), 0.85f);
  EXPECT_LT(Bar(), 0.95f);
  EXPECT_TRUE(M()->IsLoading);
  RunTo(16.1f);
  EXPECT_FLOAT_EQ(Bar(), 1.0f);
  // Loading counts as over once the bar is full, while the screen is still visible for its fade.
  EXPECT_FALSE(M()->IsLoading);
  EXPECT_TRUE(ScreenUp()) << "fading out";
  RunTo(16.7f);
  EXPECT_FALSE(ScreenUp());
  EXPECT_EQ(playLoads_, 1);
}

TEST_F(ShellTest, AClosedGateKeepsTheScreenWaitingUntilTheFirstOpenHook) {
  struct Case {
    const char* name;
    ShellGates gates;
  };
  // Each row closes exactly one gate. In the second it is the missing link, since nothing else in
  // the scene opens the firebase gate.
  const Case cases[] = {
      {"ads gate closed", {false, true, true, 2.0f}},
      {"no analytics link", {true, false, true, 2.0f}},
      {"consent not ready", {true, true, false, 2.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpineTest::Reset();
    RuntimeStorageData::ResetForTests();
    // The counter lives in the fixture, so Reset does not clear it.
    playLoads_ = 0;
    StartWith(c.gates);
    // Ten times the 2 s estimate, so a gate that merely opened late would be noticed.
    RunTo(20.0f);
    EXPECT_EQ(playLoads_, 0);
    EXPECT_TRUE(ScreenUp());
    EXPECT_TRUE(M()->IsLoading);
    EXPECT_NEAR(Bar(), 0.8f, 1e-4f) << "the bar waits at the end of its first fill";

    Hook();
    Frames(1);
    EXPECT_EQ(playLoads_, 1) << "the hook is the way out";
    // Leaves room for the hook's 0.3 s fill; the next step leaves room for the fade.
    RunTo(20.5f);
    EXPECT_FALSE(M()->IsLoading);
    RunTo(21.2f);
    EXPECT_FALSE(ScreenUp());
  }
}

TEST_F(ShellTest, TheFirstOpenHookEndsTheLoadingEarlyAndOnlyWhileTheScreenIsUp) {
  StartWith({});
  RunTo(4.0f);
  // The hook starts a new fill from wherever the bar stands, so the bar must not jump back.
  const float before = Bar();
  Hook();
  Frames(1);
  EXPECT_EQ(playLoads_, 1) << "the play scene loads at once";
  EXPECT_GE(Bar(), before);
  // With the hook at 4.0 s, the checks at 4.2 s and 4.4 s lie on either side of its 0.3 s fill.
  RunTo(4.2f);
  EXPECT_LT(Bar(), 1.0f);
  EXPECT_TRUE(M()->IsLoading);
  RunTo(4.4f);
  EXPECT_FLOAT_EQ(Bar(), 1.0f) << "0.3 s to fill";
  EXPECT_FALSE(M()->IsLoading);
  RunTo(5.0f);
  EXPECT_FALSE(ScreenUp());

  // The sequence was stopped: the estimate running out loads nothing more, nor does a late hook.
  RunTo(17.0f);
  Hook();
  Frames(5);
  EXPECT_EQ(playLoads_, 1);
  EXPECT_FALSE(ScreenUp());
}

TEST_F(ShellTest, AHookDuringTheLastFillDoesNotLoadThePlaySceneAgain) {
  StartWith({});
  RunTo(15.5f);
  ASSERT_EQ(playLoads_, 1);
  ASSERT_TRUE(ScreenUp());
  // Loading the scene again would create a new marker, so finding the same pointer later shows
  // that the scene was left alone.
  eng::Object* marker = eng::World::Get().Find("PlayMarker");
  Hook();
  // Without the hook the bar would be full only at about 16 s, so a full bar at 15.9 s shows the
  // faster fill.
  RunTo(15.9f);
  EXPECT_EQ(playLoads_, 1) << "the player's first moments are not reset";
  EXPECT_EQ(eng::World::Get().Find("PlayMarker"), marker);
  EXPECT_FLOAT_EQ(Bar(), 1.0f) << "the hook still speeds the fill";
  Hook();  // again while fading: one more short fill, then the fade
  RunTo(17.0f);
  EXPECT_EQ(playLoads_, 1);
  EXPECT_FALSE(ScreenUp());
}

TEST_F(ShellTest, AGameResetKeepsTheFirstShellAndLoadsThePlaySceneOnceMore) {
  StartWith({true, true, true, 2.0f});
  // Covers the 2 s estimate, the 1 s fill and the fade, so the first start-up is completely over.
  RunTo(4.0f);
  ASSERT_EQ(playLoads_, 1);
  Manager* first = M();
  GameAds* firstAds = GameAds::Instance.Get();
  LoadingCanvas* screen = Loading();
  RuntimeStorageData::Player->Gold = 321;  // earned since the last save

  eng::World::Get().LoadScene(0);  // what a game reset does
  Frames(2);
  EXPECT_EQ(M(), first);
  EXPECT_EQ(GameAds::Instance.Get(), firstAds);
  EXPECT_EQ(Loading(), screen) << "no second loading screen";
  int managers = 0, adsHolders = 0, adsObjects = 0;
  // Holders are counted by component and objects by name, because a duplicate Manager takes its
  // whole object away while a duplicate GameAds takes only its component.
  eng::World::Get().ForEachObject([&](eng::Object* o) {
    managers += o->GetComponent<Manager>() != nullptr;
    adsHolders += o->GetComponent<GameAds>() != nullptr;
    adsObjects += o->name() == "GameAds";
  });
  EXPECT_EQ(managers, 1) << "the new Manager removed its object";
  EXPECT_EQ(adsHolders, 1) << "the new GameAds removed its component";
  EXPECT_EQ(adsObjects, 2) << "and left its object";
  EXPECT_EQ(RuntimeStorageData::Player->Gold, 321) << "the duplicate read no save over unsaved coins";

  EXPECT_TRUE(ScreenUp()) << "the loading runs again";
  EXPECT_TRUE(M()->IsLoading);
  // Measured from now, since the clock has been running since the first start: the 2 s estimate
  // and a small margin.
  RunTo(eng::Time::time() + 2.2f);
  EXPECT_EQ(playLoads_, 2) << "the reset reaches a fresh play scene";
  RunTo(eng::Time::time() + 1.7f);
  EXPECT_FALSE(ScreenUp());
  EXPECT_EQ(playLoads_, 2);
}

TEST_F(ShellTest, ShowFillsOverOneSecondThenHides) {
  // The closed ads gate keeps the start-up sequence from loading the play scene, so any load would
  // have to come from ShowLoading.
  StartWith({false, true, true, 2.0f});
  RunTo(1.0f);
  M()->ShowLoading();
  EXPECT_FLOAT_EQ(Bar(), 0.0f);
  RunTo(1.5f);
  EXPECT_NEAR(Bar(), 0.5f, 0.04f);
  RunTo(2.1f);
  EXPECT_FALSE(M()->IsLoading);
  RunTo(2.7f);
  EXPECT_FALSE(ScreenUp());
  EXPECT_EQ(playLoads_, 0) << "showing is not loading";
}

// ---------------------------------------------------------------- saving

TEST_F(ShellTest, PausesAndResumesSaveOnlyAfterTheLoadingPeriodAndQuitAlwaysSaves) {
  struct Case {
    const char* name;
    float at;
    enum { Pause, Resume, Quit } what;
    bool saves;
  };
  // The saving threshold lies somewhere between 10 s and 20 s with an estimate of 15 s. Quitting
  // at 1 s saves regardless.
  const Case cases[] = {
      {"pause at 10 s", 10.0f, Case::Pause, false},
      {"pause at 20 s", 20.0f, Case::Pause, true},
      {"resume at 20 s", 20.0f, Case::Resume, true},
      {"quit at 1 s", 1.0f, Case::Quit, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpineTest::Reset();
    RuntimeStorageData::ResetForTests();
    // Removes the previous case's files, so any file found later was written by this case.
    std::filesystem::remove_all(eng::DataFolders::Persistent());
    StartWith({false, true, true, 15.0f});  // the screen stays up: only the clock matters
    RunTo(c.at);
    RuntimeStorageData::Player->Gold = 42;
    auto& engine = eng::Engine::Get();
    if (c.what == Case::Resume) {
      std::filesystem::remove_all(eng::DataFolders::Persistent());
      engine.SetApplicationPaused(true);
      ASSERT_TRUE(SaveFilesExist());
      // The pause has just saved too. Deleting its files and changing the coins to 43 means that
      // only the resume can have written what is read below.
      std::filesystem::remove_all(eng::DataFolders::Persistent());
      RuntimeStorageData::Player->Gold = 43;
      engine.SetApplicationPaused(false);
    } else if (c.what == Case::Pause) {
      engine.SetApplicationPaused(true);
    } else {
      engine.Shutdown();
    }
    EXPECT_EQ(SaveFilesExist(), c.saves);
    if (!c.saves) continue;
    std::string problem;
    auto saved = RuntimeStorageData::Decode<PlayerSerializable>(RuntimeStorageData::_dataPlayer(), &problem);
    ASSERT_TRUE(saved) << problem;
    EXPECT_EQ(saved->Gold, c.what == Case::Resume ? 43 : 42);
  }
}

TEST_F(ShellTest, AStartReadsTheSavesEvenWithoutTheSettingThatSaysTheyExist) {
  PlayerSerializable record;
  record.Gold = 777;
  record.Language = "Japan";
  std::filesystem::create_directories(eng::DataFolders::Persistent());
  ASSERT_TRUE(RuntimeStorageData::SaveData(RuntimeStorageData::_dataPlayer(), record));
  // Checks the starting point: without this, the test could pass simply because the setting was
  // there.
  ASSERT_FALSE(eng::Settings::HasKey("Data"));
  StartWith({});
  ASSERT_TRUE(RuntimeStorageData::Player);
  EXPECT_EQ(RuntimeStorageData::Player->Gold, 777);
  EXPECT_EQ(RuntimeStorageData::Player->Language, "Japan");
  EXPECT_EQ(eng::Settings::GetInt("Data"), 1);
}

TEST_F(ShellTest, AFirstStartWithNoSavesMakesFreshRecords) {
  StartWith({});
  ASSERT_TRUE(RuntimeStorageData::IsReady());
  EXPECT_EQ(RuntimeStorageData::Player->Gold, 0);
  EXPECT_EQ(eng::Settings::GetInt("Data"), 1);
  EXPECT_FALSE(SaveFilesExist()) << "nothing is written at start";
}

// ---------------------------------------------------------------- coins

TEST_F(ShellTest, CoinChangesAreRefusedBelowZeroAndPastTheLimit) {
  struct Case {
    int balance, change;
    bool accepted;
    int after;
  };
  // The sum must stay within 0 and 2147483647: 449 - 450 = -1 is refused, 450 - 450 = 0 is
  // accepted. The lowest int is written as -2147483647 - 1 because 2147483648 does not fit an int
  // literal.
  const Case cases[] = {
      {449, -450, false, 449}, {450, -450, true, 0},     {0, 29, true, 29},
      {0, 0, true, 0},         {5, -6, false, 5},        {2147483647, 1, false, 2147483647},
      {100, -2147483647 - 1, false, 100}, {2147483646, 1, true, 2147483647},
  };
  RuntimeStorageData::CreateData();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.balance) + " + " + std::to_string(c.change));
    RuntimeStorageData::Player->Gold = c.balance;
    // An accepted balance is never negative, so -1 can only mean that the confirm callback did not
    // run.
    int confirmed = -1, rejected = 0;
    Manager::CaculateQCoin(c.change, [&](int v) { confirmed = v; }, [&] { ++rejected; });
    EXPECT_EQ(RuntimeStorageData::Player->Gold, c.after);
    EXPECT_EQ(rejected, c.accepted ? 0 : 1);
    EXPECT_EQ(confirmed, c.accepted ? c.after : -1);
  }
  RuntimeStorageData::Player->Gold = 100;
  // Having exactly the price is enough; one coin short is not.
  EXPECT_TRUE(Manager::IsEnoughQCoin(100));
  EXPECT_FALSE(Manager::IsEnoughQCoin(101));
  EXPECT_TRUE(Manager::IsEnoughQCoin(0));
  // Without callbacks the change still applies.
  RuntimeStorageData::Player->Gold = 10;
  Manager::CaculateQCoin(5);
  EXPECT_EQ(RuntimeStorageData::Player->Gold, 15);
  EXPECT_FALSE(eng::File::Exists(RuntimeStorageData::_dataPlayer())) << "nothing is written here";
}

TEST_F(ShellTest, WithoutAPlayerRecordEveryCoinChangeIsRefused) {
  int rejected = 0;
  Manager::CaculateQCoin(10, [](int) { ADD_FAILURE() << "confirmed without a record"; }, [&] { ++rejected; });
  EXPECT_EQ(rejected, 1);
  // Even a price of 0 fails without a record, although it passes with one.
  EXPECT_FALSE(Manager::IsEnoughQCoin(0));
}

}  // namespace

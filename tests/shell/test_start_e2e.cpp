// The game from its first frame, as a player sees it: the loading screen, then the main screen with
// the saved balance on its counter, then the sandbox, each in every language.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "engine/core/files.h"
#include "game/content/start_scene.h"
#include "game/content/translations.h"
#include "game/sandbox/game_manager.h"
#include "game/shell/manager.h"
#include "game/ui/canvas_manager.h"
#include "tests/ui/play_screen_fixture.h"

namespace {

namespace fs = std::filesystem;

// Fixture that plays the game from its start scene against a throwaway data folder. SetUp points
// the data folders at a directory named after the process id, and Open then builds the headless
// window, the interface and the scenes. Open is a separate step so that a test can write a save
// before the first scene loads.
class StartToMain : public PlayScreenTest {
 protected:
  void SetUp() override {
    PlayScreenTest::SetUp();
    folder_ = fs::temp_directory_path() / ("ragyard-start-" + std::to_string(::getpid()));
    // A process id can come round again, so a folder left behind by a run that died is cleared
    // before use.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    eng::DataFolders::SetForTests(folder_.string());
    RuntimeStorageData::ResetForTests();
  }
  void TearDown() override {
    PlayScreenTest::TearDown();
    RuntimeStorageData::ResetForTests();
    std::error_code ec;
    // The error_code overload reports a failed removal in ec instead of throwing out of TearDown.
    fs::remove_all(folder_, ec);
  }
  // ASSERT_TRUE on failure returns from Open alone, not from the test that called it.
  void Open() {
    eng::UI::ResetForTests();
    content::ResetItemCatalogueForTests();
    ASSERT_TRUE(eng::Display::OpenHeadless(640, 360));
    eng::InputModule::SetWindowSize(640, 360);
    eng::UI::SetScreenSize(640, 360);
    eng::UI::Install();
    // Both scenes are registered although only the start scene is loaded here, because the loading
    // screen goes on to the play scene by itself.
    RegisterStartScene();
    RegisterPlayScene();
    eng::World::Get().LoadSceneImmediate(content::kStartSceneIndex);
  }
  static void Shot(const std::string& name) {
    // Kept outside folder_, so the pictures outlive TearDown.
    fs::path dir = fs::temp_directory_path() / "ragyard_shots";
    fs::create_directories(dir);
    EXPECT_TRUE(eng::Display::SaveScreenshotNow((dir / ("start_" + name + ".png")).string())) << name;
  }
  // Looked up afresh on each call, since a game reset replaces the play scene and its label.
  // Returns null if the manager, the screen, the label or its text is absent.
  static eng::Text* Counter() {
    CanvasManager* cm = CanvasManager::Current();
    eng::Object* main = cm ? cm->FindCanvas("MainUICanvas") : nullptr;
    eng::Object* label = main ? main->FindDeep("QCoinCaculate") : nullptr;
    return label ? label->GetComponent<eng::Text>() : nullptr;
  }
  fs::path folder_;
};

TEST_F(StartToMain, TheLoadingScreenLeadsToTheMainScreenWithTheSavedBalance) {
  PlayerSerializable saved;
  saved.Gold = 1234;
  fs::create_directories(eng::DataFolders::Persistent());
  ASSERT_TRUE(RuntimeStorageData::SaveData(RuntimeStorageData::_dataPlayer(), saved));
  Open();
  RunSeconds(1.5f);
  EXPECT_EQ(eng::World::Get().activeSceneIndex(), content::kStartSceneIndex);
  ASSERT_NE(Manager::Current(), nullptr);
  EXPECT_TRUE(Manager::Current()->IsLoading);
  EXPECT_EQ(CanvasManager::Current(), nullptr);
  Shot("loading");

  // With the 1.5 seconds above, this comes to kLoadingSeconds + 2, the same wait the other tests
  // make in one go.
  RunSeconds(content::kLoadingSeconds + 0.5f);
  EXPECT_EQ(eng::World::Get().activeSceneIndex(), 1);
  ASSERT_NE(CanvasManager::Current(), nullptr);
  eng::Object* main = CanvasManager::Current()->FindCanvas("MainUICanvas");
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(main->activeInHierarchy());
  EXPECT_TRUE(Manager::Current()->IsIngame) << "play has begun";
  // Play begins before the loading canvas has gone, so its absence is checked a second later.
  RunSeconds(1.0f);
  EXPECT_FALSE(Manager::Current()->IsLoading);
  EXPECT_FALSE(Manager::Current()->loadingCanvas->gameObject()->activeInHierarchy());
  ASSERT_NE(Counter(), nullptr);
  EXPECT_EQ(Counter()->text(), "1234") << "the saved coins show on the counter";
  Shot("main");

  // The counter counts to a new balance over one second.
  Manager::CaculateQCoin(-234);
  Frames(2);
  RunSeconds(0.5f);
  // A steady count would read about 1117 here (1234 - 234 / 2). The bounds accept anything
  // strictly between the two balances, so the exact frame does not matter.
  const int midway = std::stoi(Counter()->text());
  EXPECT_LT(midway, 1234);
  EXPECT_GT(midway, 1000);
  // 0.5 + 0.6 seconds is just past the one-second count, so the text must have settled on 1234 -
  // 234 = 1000.
  RunSeconds(0.6f);
  EXPECT_EQ(Counter()->text(), "1000");
}

TEST_F(StartToMain, AGameResetGoesThroughTheLoadingScreenToAFreshPlayScene) {
  Open();
  RunSeconds(content::kLoadingSeconds + 2.0f);
  ASSERT_NE(CanvasManager::Current(), nullptr);
  // A Ref rather than a plain pointer, because it reads null once its object is destroyed, which
  // is what the check after the reset relies on.
  const eng::Ref<eng::Object> firstMain(CanvasManager::Current()->FindCanvas("MainUICanvas"));
  RuntimeStorageData::Player->Gold = 77;  // not saved yet
  GameManager::Get()->ResetGame();
  Frames(2);
  EXPECT_EQ(eng::World::Get().activeSceneIndex(), content::kStartSceneIndex);
  EXPECT_TRUE(Manager::Current()->loadingCanvas->gameObject()->activeInHierarchy()) << "the loading screen again";
  RunSeconds(content::kLoadingSeconds + 2.0f);
  EXPECT_EQ(eng::World::Get().activeSceneIndex(), 1);
  ASSERT_NE(CanvasManager::Current(), nullptr);
  eng::Object* main = CanvasManager::Current()->FindCanvas("MainUICanvas");
  EXPECT_EQ(firstMain.Get(), nullptr) << "the old play scene is gone";
  EXPECT_TRUE(main->activeInHierarchy());
  EXPECT_FALSE(Manager::Current()->loadingCanvas->gameObject()->activeInHierarchy());
  EXPECT_EQ(RuntimeStorageData::Player->Gold, 77) << "coins earned since the last save are kept";
  EXPECT_EQ(Counter()->text(), "77");
}

TEST_F(StartToMain, TheMainAndSandboxScreensInEveryLanguage) {
  Open();
  RunSeconds(content::kLoadingSeconds + 2.0f);
  CanvasManager* cm = CanvasManager::Current();
  ASSERT_NE(cm, nullptr);
  for (const auto& l : content::LanguageFlags()->Languages) {
    SCOPED_TRACE(l.Name);
    LanguageLocalizationData::ChangeLanguage(l.Name);
    cm->SelectCanvas("Main");
    // Long enough for the screen fade to end, so the picture shows one screen at full alpha.
    RunSeconds(0.4f);
    eng::Object* play = cm->FindCanvas("MainUICanvas")->FindDeep("Play")->FindChild("Text");
    // Compared with the translation table's own entry, so a language added to the list is covered
    // without a change here.
    EXPECT_EQ(play->GetComponent<eng::Text>()->text(), LanguageLocalizationData::Current()->GetText(std::string("PLAY")));
    Shot("main_" + l.Name);
    cm->SelectCanvas("Game");
    RunSeconds(0.4f);
    Shot("sandbox_" + l.Name);
  }
}

}  // namespace

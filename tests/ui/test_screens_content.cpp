// The play scene's screens as built: every object the switching code looks up is there under its
// name, the scene starts on the main screen, its Play and KillThem buttons start the two modes, and
// each screen is saved as a picture (temp/ragyard_shots) for a look.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/render/display.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game/content/item_catalogue.h"
#include "game/content/play_scene.h"
#include "game/ui/canvas_manager.h"
#include "game/ui/ui_animation.h"
#include "tests/sandbox/sandbox_fixture.h"

namespace {

// Each test loads the play scene into a headless 1920x1080 display, and SetUp leaves the scene's
// CanvasManager in cm for the test to use. Screens are looked up through cm by short name, and
// buttons are pressed by scripting touches for coming frames and then running those frames. A
// switch is checked only after more frames have run, so a tap or direct call comes first, then
// Frames, then the expectations.
class ScreensContent : public SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    eng::UI::ResetForTests();
    content::ResetItemCatalogueForTests();
    eng::UI::Install();
    ASSERT_TRUE(eng::Display::OpenHeadless(1920, 1080));
    eng::InputModule::SetWindowSize(1920, 1080);
    RegisterPlayScene();
    eng::World::Get().LoadSceneImmediate(content::kPlaySceneIndex);
    Frames(2);
    cm = CanvasManager::Current();
    // A fatal failure here makes gtest skip the test body, so the tests can use cm without
    // checking it; TearDown still runs.
    ASSERT_NE(cm, nullptr);
  }
  void TearDown() override {
    SandboxTest::TearDown();
    eng::UI::ResetForTests();
    content::ResetItemCatalogueForTests();
  }

  static std::string ShotPath(const std::string& name) {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "ragyard_shots";
    // Does nothing when the folder is already there, and throws if it cannot be made.
    std::filesystem::create_directories(dir);
    return (dir / (name + ".png")).string();
  }

  // The suffix is added here, so "Main" looks up "MainUICanvas".
  eng::Object* Screen(const std::string& name) const { return cm->FindCanvas(name + "UICanvas"); }

  // A tap of finger 0 on the middle of this element, through the input script.
  static void TapOn(eng::Object* o) {
    // On null this returns from TapOn only; the calling test is marked failed but carries on.
    ASSERT_NE(o, nullptr);
    const eng::Vector2 at = eng::RectTransform::Of(o)->WorldBounds().center();
    // Both touches must lie ahead of the current frame. At frame 100 the finger goes down in 101
    // and up in 102, and the three frames run below cover both with one to spare.
    eng::Input::Script().TouchDown(eng::Time::frameCount() + 1, 0, at);
    eng::Input::Script().TouchUp(eng::Time::frameCount() + 2, 0);
    Frames(3);
  }

  CanvasManager* cm = nullptr;
};

TEST_F(ScreensContent, EveryScreenAndNamedPartIsThere) {
  const char* screens[] = {"Main", "Game", "Kill", "CharacterControl", "QCoin"};
  // A new screen needs both this count and the list above changed.
  ASSERT_EQ(cm->Canvas.size(), 5u);
  for (const char* s : screens) {
    eng::Object* o = Screen(s);
    ASSERT_NE(o, nullptr) << s;
    EXPECT_NE(o->GetComponent<eng::CanvasGroup>(), nullptr) << s;
  }
  // Pointers that later lines dereference are asserted, which stops the test; the others are only
  // expected, so one run can report several missing parts.
  ASSERT_NE(cm->mainUICanvas.Get(), nullptr);
  ASSERT_NE(cm->mainUICanvas->GameUI_Rate.Get(), nullptr);
  EXPECT_EQ(cm->mainUICanvas->GameUI_Rate->name(), "GameUI_Rate");
  EXPECT_NE(cm->gameUICanvas.Get(), nullptr);
  ASSERT_NE(cm->ControlUICanvas.Get(), nullptr);
  EXPECT_EQ(cm->ControlUICanvas->skillItems.size(), 4u);
  EXPECT_NE(cm->ControlUICanvas->movementJoystick.Get(), nullptr);
  EXPECT_NE(cm->ControlUICanvas->attackJoystick.Get(), nullptr);
  for (const auto& b : cm->ControlUICanvas->skillItems)
    for (const char* child : {"thum", "cdTimer", "lockObject"}) EXPECT_NE(b->FindChild(child), nullptr) << child;
  eng::Object* kill = Screen("Kill");
  for (const char* n : {"tmp_NumberOfObject", "tmp_TextTiming", "TabPanel", "itemContainer", "Play", "Stop", "Clear",
                        "Home", "Remove", "Upgrade", "Melee", "Gun", "Boom", "Machine"})
    EXPECT_NE(kill->FindDeep(n), nullptr) << n;
  eng::Object* shop = Screen("QCoin");
  for (const char* n : {"ShopTabs", "ShopContent", "Coin-0-Link", "Coin-1-Soon", "Coin-2-Soon", "Coin-3-Soon",
                        "Special-1-Free", "Back", "QCoinCaculate"})
    EXPECT_NE(shop->FindDeep(n), nullptr) << n;
  EXPECT_NE(Screen("Main")->FindDeep("Title")->GetComponent<DWAnimation>(), nullptr);
}

TEST_F(ScreensContent, TheGameStartsOnMainAndItsButtonsStartTheModes) {
  Frames(30);
  EXPECT_TRUE(Screen("Main")->activeInHierarchy());
  // Hidden screens are checked by their own flag, so one hidden merely by an inactive parent would
  // fail.
  for (const char* s : {"Game", "Kill", "CharacterControl", "QCoin"}) EXPECT_FALSE(Screen(s)->activeSelf()) << s;
  EXPECT_EQ(GameManager::Get()->State, Gameplay::None);

  TapOn(Screen("Main")->FindDeep("Play"));
  Frames(30);
  EXPECT_TRUE(Screen("Game")->activeInHierarchy());
  EXPECT_FALSE(Screen("Main")->activeSelf());
  EXPECT_EQ(GameManager::Get()->Mode, GameMode::Default);
  EXPECT_EQ(SpawnSystem::Get()->lstObject.size(), 1u) << "one character at the origin";

  cm->SelectCanvas("Main");
  // Clears what the first mode spawned before the second one starts.
  SpawnSystem::Get()->ClearAllObject();
  Frames(30);
  TapOn(Screen("Main")->FindDeep("KillThem"));
  Frames(30);
  EXPECT_TRUE(Screen("Kill")->activeInHierarchy());
  EXPECT_EQ(GameManager::Get()->Mode, GameMode::KillThem);
  TapOn(Screen("Kill")->FindDeep("Home"));
  Frames(30);
  EXPECT_TRUE(Screen("Main")->activeInHierarchy());
}

TEST_F(ScreensContent, PicturesOfEveryScreen) {
  Frames(60);  // the title's pop-in has settled
  EXPECT_TRUE(eng::Display::SaveScreenshotNow(ShotPath("screen_main")));
  cm->StartGame();
  Frames(40);
  EXPECT_TRUE(eng::Display::SaveScreenshotNow(ShotPath("screen_game")));
  for (const char* s : {"Kill", "CharacterControl", "QCoin"}) {
    cm->SelectCanvas(s);
    Frames(30);
    // Only the saving is checked, not the pixels. The name is used as is, so "Kill" gives
    // screen_Kill.png.
    EXPECT_TRUE(eng::Display::SaveScreenshotNow(ShotPath(std::string("screen_") + s))) << s;
  }
}

}  // namespace

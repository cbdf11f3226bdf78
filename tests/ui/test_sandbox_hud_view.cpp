// The sandbox HUD drawn over the play scene, headless, for a look: a tab of tiles, the action panel
// of a character, the tool panel and the paused screen. Screenshots go to the temp folder.
#include <filesystem>
#include <string>

#include "engine/core/world.h"
#include "engine/physics/collider2d.h"
#include "engine/render/display.h"
#include "engine/ui/ui_builder.h"
#include "engine/ui/ui_system.h"
#include "game/content/hud_layout.h"
#include "game/content/item_catalogue.h"
#include "game/content/play_scene.h"
#include "game/sandbox/object_core.h"
#include "game/ui/canvas_manager.h"
#include "game/ui/sandbox_hud.h"
#include "tests/sandbox/sandbox_fixture.h"

namespace {

class SandboxHudViewTest : public SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    eng::UI::ResetForTests();
    content::ResetItemCatalogueForTests();
    ASSERT_TRUE(eng::Display::OpenHeadless(1280, 720));
    eng::InputModule::SetWindowSize(1280, 720);
    eng::UI::SetScreenSize(1280, 720);
    eng::UI::Install();
    RegisterPlayScene();
    eng::World::Get().LoadSceneImmediate(content::kPlaySceneIndex);
  }
  void TearDown() override {
    eng::UI::ResetForTests();
    content::ResetItemCatalogueForTests();
    SandboxTest::TearDown();
  }
  static std::string ShotPath(const std::string& name) {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "ragyard_shots";
    std::filesystem::create_directories(dir);
    return (dir / (name + ".png")).string();
  }
};

TEST_F(SandboxHudViewTest, HudScreens) {
  GameUICanvas* hud = nullptr;
  if (CanvasManager* cm = CanvasManager::Current()) {
    // The game's own way in: the sandbox from the main screen.
    Frames(30);
    cm->StartGame();
    hud = cm->gameUICanvas.Get();
  }
  if (!hud) {
    // Scenes without the screen set: the HUD on a canvas of its own.
    eng::Canvas* canvas = eng::UiBuilder::MakeCanvas("HudCanvas");
    eng::Object* screen = eng::UiBuilder::MakeObject(canvas->gameObject(), "GameUICanvas", eng::UiRect::Fill());
    content::BuildGameHud(screen);
    hud = screen->GetComponent<GameUICanvas>();
  }
  ASSERT_TRUE(hud);
  ASSERT_TRUE(GameManager::Get()->DataItem);
  GameManager::Get()->Mode = GameMode::Default;
  GameManager::Get()->State = Gameplay::Ingame;
  Frames(30);

  if (!hud->isTab) hud->TabSelect("Character");
  Frames(30);
  EXPECT_EQ(GameManager::Get()->State, Gameplay::Spawn);
  eng::Display::SaveScreenshotNow(ShotPath("hud_tab_character"));

  // Spawn the chosen character by a touch in the arena, then tap it for its actions.
  TouchDown({0.0f, 1.0f});
  TouchUp(2);
  Frames(90);
  const int live = SpawnSystem::Get()->NumberOfCharacter;
  ASSERT_GE(live, 1);
  EXPECT_EQ(hud->tmp_NumberOfCharacter->text(), eng::Format("{0} / 10", live));
  hud->TabSelect("Firearrms");
  Frames(30);
  eng::Display::SaveScreenshotNow(ShotPath("hud_tab_firearms"));
  hud->TabSelect("Firearrms");
  Frames(30);
  eng::Object* character = nullptr;
  for (const auto& r : SpawnSystem::Get()->lstObject)
    if (r && r->GetComponent<ObjectCore>() && r->GetComponent<ObjectCore>()->Tag == "People") character = r.Get();
  ASSERT_TRUE(character);
  eng::RaycastHit2D hit;
  hit.collider = character->GetComponentInChildren<eng::Collider2D>();
  ASSERT_TRUE(hit.collider);
  hit.point = {0, 0};
  hud->OnTouchBegan(hit);
  hud->OnTouchEnded(Screen({0, 0}));
  Frames(30);
  EXPECT_TRUE(hud->IsActionState);
  eng::Display::SaveScreenshotNow(ShotPath("hud_actions"));

  hud->Tool();
  Frames(30);
  eng::Display::SaveScreenshotNow(ShotPath("hud_tools"));
  hud->Power();
  Frames(30);
  eng::Display::SaveScreenshotNow(ShotPath("hud_powers"));
  hud->PowerChangeSelection();
  hud->TabSelect("");
  Frames(30);
  eng::Display::SaveScreenshotNow(ShotPath("hud_menu_folded"));
  hud->TabSelect("");
  hud->Pause();
  Frames(30);
  eng::Display::SaveScreenshotNow(ShotPath("hud_paused"));
  hud->Play();
  Frames(5);
}

}  // namespace

// A whole sandbox session driven only through the screens, headless at 640x360 (small, so the
// software drawing stays quick): every step is a scripted tap on a button, tile or arena point
// found by its object name and turned into window pixels; the game's own code is only read, never
// called, to check where the step landed. A picture of each screen goes to
// temp/ragyard_shots/e2e_screen_*.png for a look.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/world.h"
#include "engine/render/display.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game/characters/character_control.h"
#include "game/characters/character_part.h"
#include "game/content/item_catalogue.h"
#include "game/content/play_scene.h"
#include "game/items/gun_weapon.h"
#include "game/sandbox/object_core.h"
#include "game/ui/canvas_manager.h"
#include "game/ui/sandbox_hud.h"
#include "tests/sandbox/sandbox_fixture.h"
#include "tests/ui/play_screen_fixture.h"

namespace {

class ScreensEndToEnd : public PlayScreenTest {
 protected:
  void SetUp() override {
    PlayScreenTest::SetUp();
    OpenPlayScreens(640, 360);
  }

  static void Shot(const std::string& name) {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "ragyard_shots";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(eng::Display::SaveScreenshotNow((dir / ("e2e_screen_" + name + ".png")).string())) << name;
  }

  // The first object under root (root included) with this name that is shown now; pooled copies
  // of a tile wait inactive under the same parent.
  static eng::Object* FindShown(eng::Object* root, const std::string& name) {
    if (!root || !root->activeInHierarchy()) return nullptr;
    if (root->name() == name) return root;
    eng::Transform* t = root->transform();
    for (int i = 0; i < t->childCount(); ++i)
      if (eng::Object* hit = FindShown(t->GetChild(i)->gameObject(), name)) return hit;
    return nullptr;
  }

  // The window point (pixels, bottom-left origin) at the middle of an element's rect.
  static eng::Vector2 CentreOf(eng::Object* o) {
    eng::RectTransform* rt = eng::RectTransform::Of(o);
    const auto c = rt->WorldCorners();
    return {(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
  }

  static bool InWindow(eng::Vector2 p) { return p.x > 0 && p.y > 0 && p.x < 640 && p.y < 360; }

  // Finger 0 down and up on a window point, then a few frames for the click and its slide to run.
  static void TapAt(eng::Vector2 p, int settle = 30) {
    eng::Input::Script().TouchDown(eng::Time::frameCount() + 1, 0, p);
    eng::Input::Script().TouchUp(eng::Time::frameCount() + 3, 0);
    Frames(3 + settle);
  }

  // A tap on the shown element of this name under root.
  static bool TapOn(eng::Object* root, const std::string& name, int settle = 30) {
    eng::Object* o = FindShown(root, name);
    EXPECT_NE(o, nullptr) << "no shown \"" << name << "\"";
    if (!o) return false;
    const eng::Vector2 p = CentreOf(o);
    EXPECT_TRUE(InWindow(p)) << name << " at " << p.x << ", " << p.y;
    if (!InWindow(p)) return false;
    TapAt(p, settle);
    return true;
  }

  // An arena point is free of interface when it lies outside every shown panel the HUD slides in.
  static bool OverPanel(eng::Object* hud, eng::Vector2 p) {
    for (const char* panel : {"TabPanel", "ActionPanel", "ToolPanel", "PowerPanel", "MenuTop", "MenuBottom", "Counter"}) {
      eng::Object* o = FindShown(hud, panel);
      if (o && eng::RectTransform::Of(o)->ContainsScreenPoint(p)) return true;
    }
    return false;
  }

  static std::vector<eng::Object*> Live(const char* tag) {
    std::vector<eng::Object*> out;
    for (const auto& r : SpawnSystem::Get()->lstObject)
      if (eng::Object* o = r.Get(); o && o->activeInHierarchy())
        if (auto* c = o->GetComponent<ObjectCore>(); c && c->Tag == tag) out.push_back(o);
    return out;
  }
  static std::vector<eng::Object*> LiveCharacters() { return Live("People"); }
  static GunWeapon* LiveGun() {
    for (eng::Object* o : Live("Weapon"))
      if (auto* g = o->GetComponent<GunWeapon>()) return g;
    return nullptr;
  }
  static eng::Vector2 WorldOf(eng::Object* o) {
    eng::Vector3 p = o->GetComponent<ObjectCore>()->GetPosition();
    return {p.x, p.y};
  }

  static eng::Object* ShownScreen() {
    CanvasManager* cm = CanvasManager::Current();
    if (!cm) return nullptr;
    for (const auto& r : cm->Canvas)
      if (eng::Object* s = r.Get(); s && s->activeSelf()) return s;
    return nullptr;
  }
};

TEST_F(ScreensEndToEnd, SandboxSessionFromTheMainScreenAndBack) {
  Frames(30);
  eng::World& world = eng::World::Get();
  ASSERT_NE(CanvasManager::Current(), nullptr);

  // ---- Main
  eng::Object* mainScreen = world.Find("MainUICanvas");
  ASSERT_NE(mainScreen, nullptr);
  EXPECT_EQ(ShownScreen(), mainScreen);
  // The music runs from the scene's first frame, round and round.
  ASSERT_EQ(eng::Audio::Find(eng::AudioEvent::Kind::Play, "Login").size(), 1u);
  EXPECT_TRUE(eng::Audio::Find(eng::AudioEvent::Kind::Play, "Login")[0].loop);
  Shot("main");

  // "Game" on the main screen: the button starting the sandbox.
  ASSERT_TRUE(TapOn(mainScreen, "Play", 60));
  eng::Object* gameScreen = world.Find("GameUICanvas");
  ASSERT_NE(gameScreen, nullptr);
  EXPECT_EQ(ShownScreen(), gameScreen);
  EXPECT_FALSE(mainScreen->activeSelf());
  auto* hud = gameScreen->GetComponent<GameUICanvas>();
  ASSERT_NE(hud, nullptr);
  EXPECT_EQ(GameManager::Get()->Mode, GameMode::Default);
  Frames(60);
  ASSERT_EQ(LiveCharacters().size(), 1u);
  EXPECT_EQ(SpawnSystem::Get()->NumberOfCharacter, 1);
  EXPECT_EQ(Played("Click"), 1) << "the start clicks once";
  EXPECT_EQ(Played("SpawnedRagdoll"), 1) << "the first character pops in";
  Shot("game");

  // ---- the character tab and two characters spawned by arena taps
  if (!(hud->isTab && hud->previeusTabId == "Character")) {
    ASSERT_TRUE(TapOn(gameScreen, "TabCharacter"));
  }
  ASSERT_TRUE(hud->isTab);
  EXPECT_EQ(hud->previeusTabId, "Character");
  ASSERT_TRUE(TapOn(gameScreen, "Character"));
  eng::Object* charTile = FindShown(gameScreen, "Character");
  ASSERT_NE(charTile, nullptr);
  eng::Object* charMark = charTile->FindChild("Select");
  ASSERT_NE(charMark, nullptr);
  EXPECT_TRUE(charMark->activeSelf());
  EXPECT_EQ(GameManager::Get()->State, Gameplay::Spawn);
  Shot("tab_character");

  const eng::Vector2 spawnAt[] = {{-1.0f, 1.0f}, {2.5f, 1.0f}};
  for (eng::Vector2 w : spawnAt) {
    const eng::Vector2 p = Screen(w);
    ASSERT_TRUE(InWindow(p));
    ASSERT_FALSE(OverPanel(gameScreen, p)) << "arena point " << p.x << ", " << p.y << " is under a panel";
    TapAt(p, 40);  // longer than the spawn cool-down
  }
  Frames(90);
  ASSERT_EQ(LiveCharacters().size(), 3u);
  EXPECT_EQ(Played("Spawned"), 2) << "each drop by a tap pops";
  EXPECT_EQ(SpawnSystem::Get()->NumberOfCharacter, 3);
  EXPECT_EQ(hud->tmp_NumberOfCharacter->text(), "3 / 10");
  Shot("characters");

  // ---- the gun tab, a gun tile and the gun spawned right of the characters
  const int clicks = Played("Click");
  ASSERT_TRUE(TapOn(gameScreen, "TabFirearrms"));
  EXPECT_EQ(hud->previeusTabId, "Firearrms");
  EXPECT_EQ(Played("Click"), clicks + 1) << "a tab clicks once";
  Shot("tab_guns");
  ASSERT_TRUE(TapOn(gameScreen, "AK47"));
  EXPECT_EQ(Played("Click"), clicks + 2) << "a tile clicks once";
  EXPECT_EQ(GameManager::Get()->State, Gameplay::Spawn);
  // The tapped tile took the selection from the tab's first tile.
  {
    eng::Object* ak = FindShown(gameScreen, "AK47");
    eng::Object* pistol = FindShown(gameScreen, "Pistol");
    ASSERT_TRUE(ak && pistol);
    EXPECT_TRUE(ak->FindChild("Select")->activeSelf());
    EXPECT_FALSE(pistol->FindChild("Select")->activeSelf());
  }
  {
    const eng::Vector2 p = Screen({5.0f, 0.0f});
    ASSERT_FALSE(OverPanel(gameScreen, p));
    TapAt(p, 40);
  }
  Frames(90);
  GunWeapon* gun = LiveGun();
  ASSERT_NE(gun, nullptr) << "the AK47 tile spawned no gun";
  EXPECT_EQ(gun->Id, PoolName::AK47);
  EXPECT_EQ(LiveCharacters().size(), 3u);

  // ---- hold the gun with finger 0, aim and fire with finger 1 at the nearest character
  eng::Object* target = nullptr;
  float best = 1e9f;
  const eng::Vector2 g = WorldOf(gun->gameObject());
  for (eng::Object* c : LiveCharacters()) {
    const float d = (WorldOf(c) - g).magnitude();
    if (d < best) {
      best = d;
      target = c;
    }
  }
  ASSERT_NE(target, nullptr);
  std::map<CharacterPart*, float> hpBefore;
  for (eng::Object* c : LiveCharacters())
    for (CharacterPart* part : c->GetComponentsInChildren<CharacterPart>()) hpBefore[part] = part->_hp;
  ASSERT_FALSE(hpBefore.empty());

  const eng::Vector2 holdAt = Screen(g);
  ASSERT_FALSE(OverPanel(gameScreen, holdAt));
  eng::Input::Script().TouchDown(eng::Time::frameCount() + 1, 0, holdAt);
  Frames(2);
  EXPECT_TRUE(gun->IsSelected()) << "finger 0 on the gun did not select it";
  EXPECT_EQ(GameManager::Get()->State, Gameplay::Ingame);
  const int shotsBefore = gun->shotCount();
  eng::Input::Script().TouchDown(eng::Time::frameCount() + 1, 1, Screen(WorldOf(target)));
  Frames(1);
  EXPECT_TRUE(gun->IsUsing);
  // Finger 1 follows the target as it is pushed about.
  for (int i = 0; i < 60; ++i) {
    eng::Input::Script().TouchMove(eng::Time::frameCount() + 1, 1, Screen(WorldOf(target)));
    Frames(1);
    if (i == 20) Shot("firing");
  }
  eng::Input::Script().TouchUp(eng::Time::frameCount() + 1, 1);
  eng::Input::Script().TouchUp(eng::Time::frameCount() + 2, 0);
  Frames(30);
  EXPECT_GT(gun->shotCount() - shotsBefore, 1) << "the gun fired no burst";
  EXPECT_EQ(Played("AK47"), gun->shotCount()) << "every shot sounds";
  EXPECT_FALSE(gun->IsUsing);
  int hurt = 0;
  for (const auto& [part, hp] : hpBefore)
    if (part->_hp < hp) ++hurt;
  EXPECT_GT(hurt, 0) << "no CharacterPart lost hit points";
  Shot("after_firing");

  // ---- the explosives tab: a TNT tile, the TNT dropped on the arena, and a tap that blows it up
  ASSERT_TRUE(TapOn(gameScreen, "TabExplosives"));
  EXPECT_EQ(hud->previeusTabId, "Explosives");
  ASSERT_TRUE(TapOn(gameScreen, "TNTBomb"));
  EXPECT_EQ(GameManager::Get()->State, Gameplay::Spawn);
  {
    const eng::Vector2 p = Screen({7.0f, 1.0f});
    ASSERT_FALSE(OverPanel(gameScreen, p));
    TapAt(p, 40);
  }
  Frames(60);
  eng::Object* tnt = nullptr;
  for (eng::Object* o : Live("Weapon"))
    if (o->GetComponent<ObjectCore>()->Id == PoolName::TNTBomb) tnt = o;
  ASSERT_NE(tnt, nullptr) << "the TNT tile spawned no TNT";
  EXPECT_TRUE(tnt->activeSelf()) << "landing does not set a TNT off";
  Shot("tnt");
  {
    const eng::Vector2 p = Screen(WorldOf(tnt));
    ASSERT_FALSE(OverPanel(gameScreen, p));
    TapAt(p, 2);
  }
  EXPECT_FALSE(tnt->activeSelf()) << "a tap blows the TNT up and sends it back to its pool";
  Shot("tnt_blast");
  Frames(30);

  // ---- pause and resume
  ASSERT_TRUE(TapOn(gameScreen, "Pause"));
  EXPECT_EQ(eng::Time::timeScale(), 0.0f);
  EXPECT_EQ(GameManager::Get()->GameState, GameState::Pause);
  Shot("paused");
  eng::Object* banner = FindShown(gameScreen, "PausedBanner");
  ASSERT_NE(banner, nullptr);
  ASSERT_TRUE(TapOn(banner, "Play"));
  EXPECT_EQ(eng::Time::timeScale(), 1.0f);
  EXPECT_EQ(GameManager::Get()->GameState, GameState::Default);
  Shot("resumed");

  // ---- clear: the arena empties, then a fresh character stands at the origin
  ASSERT_TRUE(TapOn(gameScreen, "Clear", 0));
  EXPECT_TRUE(LiveCharacters().empty());
  EXPECT_EQ(LiveGun(), nullptr);
  Frames(60);
  EXPECT_EQ(LiveGun(), nullptr);
  EXPECT_EQ(LiveCharacters().size(), 1u);
  Shot("cleared");

  // ---- home
  ASSERT_TRUE(TapOn(gameScreen, "Home", 60));
  EXPECT_EQ(ShownScreen(), mainScreen);
  EXPECT_FALSE(gameScreen->activeSelf());
  EXPECT_EQ(GameManager::Get()->State, Gameplay::None);
  EXPECT_TRUE(Live("People").empty());
  Shot("home");
}

}  // namespace

// The play scene as a whole, headless: choose the test object, spawn a few by touches, drag one and
// throw it; they come to rest on the arena floor. Screenshots go to the build folder for a look.
#include <filesystem>
#include <string>

#include "engine/core/world.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/display.h"
#include "game/content/arena.h"
#include "game/content/effect_templates.h"
#include "game/content/play_scene.h"
#include "game/sandbox/block_manager.h"
#include "game/sandbox/camera_handle.h"
#include "game/sandbox/drag_manager.h"
#include "game/sandbox/object_core.h"
#include "tests/sandbox/sandbox_fixture.h"

namespace {

class PlaySceneTest : public SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    ASSERT_TRUE(eng::Display::OpenHeadless(1280, 720));
    eng::InputModule::SetWindowSize(1280, 720);
    RegisterPlayScene();
    eng::World::Get().LoadSceneImmediate(content::kPlaySceneIndex);
  }

  static std::string ShotPath(const std::string& name) {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "ragyard_shots";
    std::filesystem::create_directories(dir);
    return (dir / (name + ".png")).string();
  }

  static std::vector<ObjectCore*> LiveBoxes() {
    std::vector<ObjectCore*> out;
    for (const auto& r : SpawnSystem::Get()->lstObject)
      if (eng::Object* o = r.Get())
        if (auto* c = o->GetComponent<ObjectCore>()) out.push_back(c);
    return out;
  }
};

TEST_F(PlaySceneTest, SpawnDragAndThrowEndOnTheFloor) {
  Frames(40);  // the sandbox layout settles (zoom 5.5)
  eng::Input::Script().KeyPress(eng::Time::frameCount() + 1, eng::KeyCode::Alpha1);
  Frames(2);
  ASSERT_EQ(GameManager::Get()->State, Gameplay::Spawn);

  // Three taps on empty space, each after the cool-down, low enough that the crates land whole (a
  // crate meeting the floor faster than 10 units a second breaks).
  const eng::Vector2 taps[] = {{-4.0f, 0.0f}, {0.0f, 0.5f}, {4.0f, -1.0f}};
  for (eng::Vector2 p : taps) {
    TouchDown(p);
    TouchUp(2);
    Frames(40);
  }
  ASSERT_EQ(LiveBoxes().size(), 3u);
  Frames(90);

  // Grab the middle box: a touch on it returns to play mode, so it is dragged, not spawned on.
  ObjectCore* box = LiveBoxes()[1];
  eng::Vector3 at = box->GetPosition();
  TouchDown({at.x, at.y});
  Frames(1);
  EXPECT_EQ(GameManager::Get()->State, Gameplay::Ingame);
  auto* drag = eng::World::Get().FindObjectOfType<DragManager>();
  ASSERT_TRUE(drag && drag->isConnected);
  // Lift it and fling it to the right.
  for (int i = 1; i <= 30; ++i) {
    TouchMove({at.x + i * 0.05f, at.y + i * 0.15f});
    Frames(1);
  }
  EXPECT_GT(box->GetPosition().y, at.y + 2.0f);
  for (int i = 1; i <= 6; ++i) {
    TouchMove({at.x + 1.5f + i * 0.8f, at.y + 4.5f});
    Frames(1);
  }
  auto* body = box->GetComponent<eng::Rigidbody2D>();
  TouchUp();
  Frames(1);
  EXPECT_FALSE(drag->isConnected);
  EXPECT_GT(body->velocity().x, 3.0f);  // thrown, not dropped

  Frames(300);
  eng::Display::SaveScreenshotNow(ShotPath("play_scene_default"));
  for (ObjectCore* c : LiveBoxes()) {
    eng::Vector3 p = c->GetPosition();
    EXPECT_NEAR(p.y, content::kFloorTopY + 0.5f, 0.2f) << c->gameObject()->name();
    EXPECT_GT(p.x, -content::kWallInnerX);
    EXPECT_LT(p.x, content::kWallInnerX);
    EXPECT_LT(c->GetComponent<eng::Rigidbody2D>()->velocity().magnitude(), 0.2f);
  }
}

TEST_F(PlaySceneTest, EveryMapLookCanBeShown) {
  const GameMap maps[] = {GameMap::Default, GameMap::Autumn, GameMap::Game, GameMap::Space, GameMap::Halloween};
  for (GameMap m : maps) {
    GameManager::Get()->Map = m;
    Frames(30);
    int shown = 0;
    for (const auto& look : BlockManager::Get()->mapObjects) {
      ASSERT_TRUE(look);
      if (look->activeSelf()) {
        ++shown;
        EXPECT_EQ(look->name(), eng::EnumName(m));
      }
    }
    EXPECT_EQ(shown, 1);
    eng::Display::SaveScreenshotNow(ShotPath("map_" + eng::EnumName(m)));
  }
}

TEST_F(PlaySceneTest, EveryListedManagerIsInTheSceneOnceAfterEachLoad) {
  for (int load = 0; load < 2; ++load) {
    SCOPED_TRACE(load == 0 ? "first load" : "reload");
    Frames(1);
    for (const content::PlaySceneManager& m : content::PlaySceneManagers()) {
      eng::Component* live = m.live();
      ASSERT_NE(live, nullptr) << m.name;
      EXPECT_EQ(live->TypeName(), m.name);
      int copies = 0;
      eng::World::Get().ForEachObject([&](eng::Object* o) {
        for (const auto& c : o->components()) copies += c->TypeName() == m.name;
      });
      EXPECT_EQ(copies, 1) << m.name;
    }
    eng::World::Get().LoadSceneImmediate(content::kPlaySceneIndex);
  }
}

}  // namespace

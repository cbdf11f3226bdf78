// The real play scene with its interface put away, a still camera and touches driven through the
// scripted input, for the tool, power and reaction tests: the world under a finger is what the
// player would touch.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/display.h"
#include "engine/ui/canvas.h"
#include "game/sandbox/camera_handle.h"
#include "game/sandbox/game_manager.h"
#include "tests/characters/character_fixture.h"

class PlaySceneTest : public CharacterSceneTest {
 protected:
  void SetUp() override {
    CharacterSceneTest::SetUp();
    ASSERT_TRUE(eng::Display::OpenHeadless(1280, 720));
    eng::InputModule::SetWindowSize(1280, 720);
    // No screen in the way of the fingers, the camera still at the arena's centre.
    for (eng::Canvas* c : eng::World::Get().FindObjectsOfType<eng::Canvas>()) {
      hiddenScreens.emplace_back(c->gameObject());
      c->gameObject()->SetActive(false);
    }
    if (CameraHandle* h = CameraHandle::Get()) h->set_enabled(false);
    eng::Camera* cam = eng::Camera::main();
    ASSERT_NE(cam, nullptr);
    cam->set_orthographicSize(5.2f);
    cam->transform()->SetPosition({0.0f, 0.0f, -10.0f});
    gm = GameManager::Get();
    ASSERT_NE(gm, nullptr);
    gm->State = Gameplay::Ingame;
    Frames(1);
  }

  // A whole gesture: down at a, moved to b over a few frames, up there; then `after` frames.
  static void Gesture(eng::Vector2 a, eng::Vector2 b, int after = 2) {
    TouchDown(a);
    TouchMove(a + (b - a) * 0.5f, 1);
    TouchMove(b, 2);
    TouchUp(3);
    Frames(4 + after);
  }

  // A character standing still where it is put: its parts hold their place until a test lets go.
  static CharacterControl* StillCharacter(eng::Vector3 at) {
    CharacterControl* c = Spawn(PoolName::Character, at);
    Frames(1);
    return c;
  }

  static std::string ShotPath(const std::string& name) {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "ragyard_shots";
    std::filesystem::create_directories(dir);
    return (dir / (name + ".png")).string();
  }

  GameManager* gm = nullptr;
  std::vector<eng::Ref<eng::Object>> hiddenScreens;  // the interface put away at the start
};

// Shared set-up of the gun tests: the real play scene with the ragdoll and gun templates
// registered, and helpers to spawn guns and drive the first and second fingers.
#pragma once

#include <string>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "game/characters/character_control.h"
#include "game/content/character_templates.h"
#include "game/content/gun_templates.h"
#include "game/content/play_scene.h"
#include "game/framework/pool_manager.h"
#include "game/items/gun_weapon.h"
#include "game/sandbox/game_manager.h"
#include "game/sandbox/spawn_system.h"
#include "tests/sandbox/sandbox_fixture.h"

class WeaponSceneTest : public SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    content::RegisterCharacterTemplates();
    content::RegisterGunTemplates();
    RegisterPlayScene();
    eng::World::Get().LoadSceneImmediate(content::kPlaySceneIndex);
    Frames(2);
    if (GameManager* gm = GameManager::Get()) gm->State = Gameplay::Ingame;
  }

  static GunWeapon* SpawnGun(PoolName id, eng::Vector3 at) {
    SpawnSystem* s = SpawnSystem::Get();
    if (!s) return nullptr;
    return dynamic_cast<GunWeapon*>(s->SpawnWithId(at, id));
  }
  static CharacterControl* SpawnCharacter(eng::Vector3 at) {
    SpawnSystem* s = SpawnSystem::Get();
    if (!s) return nullptr;
    return dynamic_cast<CharacterControl*>(s->SpawnWithId(at, PoolName::Character));
  }
  // Scripted touches of finger 1, `frames` from now.
  static void SecondDown(eng::Vector2 world, int frames = 0) {
    eng::Input::Script().TouchDown(eng::Time::frameCount() + 1 + frames, 1, Screen(world));
  }
  static void SecondUp(int frames = 0) { eng::Input::Script().TouchUp(eng::Time::frameCount() + 1 + frames, 1); }
  // Holds the gun with finger 0 (at its grab point) and waits a frame.
  static void Hold(WeaponCore* gun) {
    eng::Vector3 p = gun->transform()->position();
    TouchDown({p.x, p.y});
    Frames(1);
  }
};

// The real play scene with every template registered and nothing spawned, for the guided bombs and
// the vehicles: spawn by id, count what is live, read a character's hit points.
#pragma once

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/rigidbody2d.h"
#include "game/characters/character_part.h"
#include "game/framework/pool_manager.h"
#include "game/sandbox/game_event.h"
#include "game/sandbox/spawn_system.h"
#include "tests/items/weapon_fixture.h"

class GuidedSceneTest : public WeaponSceneTest {
 protected:
  // Resting on the floor (y -4.7) at x.
  static constexpr float kGroundY = -4.0f;

  void SetUp() override {
    WeaponSceneTest::SetUp();
    if (SpawnSystem* s = SpawnSystem::Get()) s->ClearAllObject();
    GameEvent::OnAOEDamage.Add(nullptr, "guided-test-blasts",
                               [this](eng::Vector3 c, float, float damage, ParticleType) {
                                 if (damage > 0.0f) blasts.push_back(c);
                               });
  }
  void TearDown() override {
    GameEvent::OnAOEDamage.Remove(nullptr, "guided-test-blasts");
    WeaponSceneTest::TearDown();
  }

  template <class T>
  static T* SpawnAs(PoolName id, eng::Vector3 at) {
    SpawnSystem* s = SpawnSystem::Get();
    return s ? dynamic_cast<T*>(s->SpawnWithId(at, id)) : nullptr;
  }
  static int Live(PoolName id) { return PoolManager::Get()->ObjectNumber(id); }
  template <class T>
  static int Active() {
    return static_cast<int>(eng::World::Get().FindObjectsOfType<T>().size());
  }
  // The sum of a character's part hit points.
  static float Hp(const eng::Object* character) {
    float sum = 0.0f;
    for (const CharacterPart* p : character->GetComponentsInChildren<CharacterPart>(true)) sum += p->_hp;
    return sum;
  }

  std::vector<eng::Vector3> blasts;  // centres of the damaging area hits raised since SetUp
};

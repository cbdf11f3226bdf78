// Shared set-up of the character tests: the real play scene (arena, pools, spawn system) with the
// ragdoll templates registered, and helpers to spawn a character and find its parts.
#pragma once

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/rigidbody2d.h"
#include "game/characters/character_control.h"
#include "game/characters/character_part.h"
#include "game/content/character_templates.h"
#include "game/content/play_scene.h"
#include "game/framework/pool_manager.h"
#include "game/sandbox/spawn_system.h"
#include "tests/sandbox/sandbox_fixture.h"

class CharacterSceneTest : public SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    content::RegisterCharacterTemplates();
    RegisterPlayScene();
    eng::World::Get().LoadSceneImmediate(content::kPlaySceneIndex);
    Frames(2);
  }

  // A character of this id through the spawn system, at a root position.
  static CharacterControl* Spawn(PoolName id = PoolName::Character, eng::Vector3 at = {0.0f, -2.0f, 0.0f}) {
    SpawnSystem* s = SpawnSystem::Get();
    if (!s) return nullptr;
    return dynamic_cast<CharacterControl*>(s->SpawnWithId(at, id));
  }
  static CharacterPart* Part(CharacterControl* c, const std::string& name) {
    if (!c) return nullptr;
    eng::Object* o = c->gameObject()->FindChild(name);
    return o ? o->GetComponent<CharacterPart>() : nullptr;
  }
  static eng::Vector3 Pos(CharacterControl* c, const std::string& name) {
    CharacterPart* p = Part(c, name);
    return p ? p->transform()->position() : eng::Vector3{};
  }
  static std::vector<CharacterPart*> Parts(CharacterControl* c) {
    std::vector<CharacterPart*> out;
    for (const eng::Ref<CharacterPart>& r : c->characterParts)
      if (r) out.push_back(r.Get());
    return out;
  }
  // The hit points left in all its parts.
  static float TotalHp(CharacterControl* c) {
    float hp = 0.0f;
    for (CharacterPart* p : Parts(c)) hp += p->_hp;
    return hp;
  }
};

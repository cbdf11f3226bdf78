// A small play scene for the sandbox tests: GameManager, the pools with a few test templates, the
// spawn system, the arena bounds and a camera of size 5 on the default 1280 x 720 screen (72 pixels
// a unit). Templates: boxes ("Object", "Weapon", "Machine") and characters (root "People" with a
// torso "body-1" one unit above the root and an arm to grab).
#pragma once

#include <string>

#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "game/framework/pool_by_id.h"
#include "game/framework/pool_manager.h"
#include "game/sandbox/block_manager.h"
#include "game/sandbox/game_manager.h"
#include "game/sandbox/item_interfaces.h"
#include "game/sandbox/object_core.h"
#include "game/sandbox/spawn_system.h"
#include "tests/sandbox/sandbox_fixture.h"

class SandboxSceneTest : public SandboxTest {
 protected:
  void SetUp() override { SandboxTest::SetUp(); }

  // A dynamic 1 x 1 box with an ObjectCore and this tag on its root.
  // A "Weapon" box is one a character may pick up.
  class PickupBox : public ObjectCore, public PickupWeapon {};
  static void BoxBuilder(eng::Object* root, const std::string& tag, int layer = 0) {
    root->set_tag(tag);
    root->set_layer(layer);
    root->AddComponent<eng::Rigidbody2D>();
    root->AddComponent<eng::BoxCollider2D>()->set_size({1, 1});
    if (tag == "Weapon")
      root->AddComponent<PickupBox>();
    else
      root->AddComponent<ObjectCore>();
  }
  // A character: root without collider, a torso "body-1" at (0, 1) and an arm "arm" at (0.6, 1),
  // both with their own bodies and colliders tagged "People".
  static void PersonBuilder(eng::Object* root) {
    root->set_tag("People");
    root->AddComponent<ObjectCore>();
    auto part = [root](const char* name, eng::Vector3 at) {
      eng::Object* o = eng::Object::Create(name, root);
      o->set_tag("People");
      o->set_layer(6);
      o->transform()->SetLocalPosition(at);
      auto* body = o->AddComponent<eng::Rigidbody2D>();
      body->set_gravityScale(0.0f);
      o->AddComponent<eng::BoxCollider2D>()->set_size({0.5f, 0.5f});
    };
    part("body-1", {0, 1, 0});
    part("arm", {0.6f, 1, 0});
  }

  // Rows: Wood (Object box, max 15), Pistol (Weapon box, 8), JetPack (Machine box, 6), Character
  // and Zombie (capped, 10), TitanSpeakerMan (uncapped titan, 3), TitanClockMan (capped titan, 10),
  // and the effect BulletExplosionRed.
  static void AddRows() {
    PoolTable::AddOther(PoolName::Wood, [](eng::Object* r) { BoxBuilder(r, "Object"); }, 15);
    PoolTable::AddOther(PoolName::Pistol, [](eng::Object* r) { BoxBuilder(r, "Weapon"); }, 8);
    PoolTable::AddOther(PoolName::JetPack, [](eng::Object* r) { BoxBuilder(r, "Machine"); }, 6);
    PoolTable::AddOther(PoolName::Character, PersonBuilder, 10);
    PoolTable::AddOther(PoolName::Zombie, PersonBuilder, 10);
    PoolTable::AddOther(PoolName::TitanSpeakerMan, PersonBuilder, 3);
    PoolTable::AddOther(PoolName::TitanClockMan, PersonBuilder, 10);
    PoolTable::AddEffect(PoolName::BulletExplosionRed, [](eng::Object*) {}, 60);
  }

  // The arena's bounds (markers at x +-10.5, floor -4.5, top 6.5) and its floor on layer 20.
  static BlockManager* MakeArena(bool withFloor = true) {
    eng::Object* arena = eng::Object::Create("Arena");
    auto* b = arena->AddComponent<BlockManager>();
    auto marker = [arena](const char* n, eng::Vector3 p) {
      eng::Object* o = eng::Object::Create(n, arena);
      o->transform()->SetLocalPosition(p);
      return o;
    };
    b->blockX = {marker("r", {10.5f, 0, 0}), marker("l", {-10.5f, 0, 0})};
    b->blockY = {marker("t", {0, 6.5f, 0}), marker("f", {0, -4.5f, 0}), marker("d", {0, -4.0f, 0})};
    if (withFloor) {
      eng::Object* floor = eng::Object::Create("Block Box", arena);
      floor->set_layer(20);
      floor->transform()->SetLocalPosition({0, -6.5f, 0});
      floor->AddComponent<eng::BoxCollider2D>()->set_size({40, 4});
      floor->AddComponent<BlockBoxCollision>();
    }
    return b;
  }

  // GameManager (sandbox, Ingame), the pools, the spawn system (floor layer blocks), the arena and
  // the camera.
  void BuildScene() {
    AddRows();
    MakeCamera(5.0f);
    gm = eng::Object::Create("GameManager")->AddComponent<GameManager>();
    gm->State = Gameplay::Ingame;
    pool = eng::Object::Create("PoolManager")->AddComponent<PoolManager>();
    eng::Object::Create("PoolByID")->AddComponent<PoolByID>();
    spawn = eng::Object::Create("SpawnSystem")->AddComponent<SpawnSystem>();
    spawn->IngoreLayerMask = eng::Physics2D::MaskOf({20});
    block = MakeArena();
    Frames(1);
  }

  GameManager* gm = nullptr;
  PoolManager* pool = nullptr;
  SpawnSystem* spawn = nullptr;
  BlockManager* block = nullptr;
};

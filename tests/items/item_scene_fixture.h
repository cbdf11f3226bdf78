// Shared set-up of the machine, material and syringe tests: the real play scene on a still 1280x720
// view with its interface put away and nothing spawned, plus helpers that spawn items, make
// contacts and tap through the hub the way the touch input does.
#pragma once

#include <string>

#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "game/sandbox/game_event.h"
#include "game/sandbox/spawn_system.h"
#include "tests/sandbox/play_scene_fixture.h"

class ItemSceneTest : public PlaySceneTest {
 protected:
  void SetUp() override {
    PlaySceneTest::SetUp();
    if (SpawnSystem* s = SpawnSystem::Get()) s->ClearAllObject();
    Frames(1);
  }

  // An item of this id through the spawn system; held still in the air when asked.
  template <class T = ObjectCore>
  static T* Item(PoolName id, eng::Vector3 at, bool still = false) {
    SpawnSystem* s = SpawnSystem::Get();
    T* item = s ? dynamic_cast<T*>(s->SpawnWithId(at, id)) : nullptr;
    if (item && still)
      if (auto* body = item->template GetComponent<eng::Rigidbody2D>()) body->set_bodyType(eng::RigidbodyType2D::Kinematic);
    return item;
  }

  // A static box with this name and tag, out of the way, to touch items with.
  static eng::Collider2D* Toucher(const std::string& name = "Toucher", const std::string& tag = "Untagged",
                                  eng::Vector3 at = {9.0f, 5.0f, 0.0f}) {
    eng::Object* o = eng::Object::Create(name);
    o->set_tag(tag);
    o->transform()->SetPosition(at);
    return o->AddComponent<eng::BoxCollider2D>();
  }

  // The contact an item's own collider `mine` receives from `other`.
  static eng::Collision2D ContactWith(eng::Collider2D* other, eng::Collider2D* mine = nullptr,
                                      eng::Vector2 relativeVelocity = {}, eng::Vector2 normal = {}) {
    eng::Collision2D c;
    c.collider = other;
    c.gameObject = other ? other->gameObject() : nullptr;
    c.rigidbody = other ? other->GetComponentInParent<eng::Rigidbody2D>() : nullptr;
    c.otherCollider = mine;
    c.relativeVelocity = relativeVelocity;
    c.contactCount = 1;
    c.contacts[0].normal = normal;
    return c;
  }

  // A touch that began on this collider at a world point (what the touch ray reports).
  static void TouchBegan(eng::Collider2D* collider, eng::Vector2 point) {
    eng::RaycastHit2D hit;
    hit.collider = collider;
    hit.point = point;
    GameEvent::OnTouchBeganMethod(hit);
  }
  // The touch ended over this world point.
  static void TouchEnded(eng::Vector2 world) { GameEvent::OnTouchEndedMethod(Screen(world)); }

  static eng::Vector2 At(const eng::Object* o) {
    const eng::Vector3 p = o->transform()->position();
    return {p.x, p.y};
  }
  static bool Shown(const eng::Ref<eng::Object>& o) { return o && o->activeSelf(); }
  static bool InPlay(const ObjectCore* c) { return c && c->gameObject()->activeInHierarchy(); }
};

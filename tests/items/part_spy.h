// A stand-in character for the item tests: a root with a UtilityCore and one part tagged "People"
// on the body-part layer (with its query box), whose contact router feeds a spy that records every hit it is dealt.
#pragma once

#include <vector>

#include "engine/core/object.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "game/sandbox/game_event.h"
#include "game/sandbox/utility_collision.h"
#include "game/sandbox/utility_core.h"
#include "game/sandbox/utility_damage.h"

class PartSpy : public UtilityDamage {
 public:
  int hits = 0;
  float damage = 0.0f;  // summed
  eng::Vector3 lastDirection;
  int pushes = 0;
  eng::Vector3 lastPush;
  void CaculateDamage(float d, eng::Vector3 dir, eng::Vector3, float) override { Record(d, dir); }
  void CaculateDamage(float d, eng::Vector3 dir, eng::Vector3) override { Record(d, dir); }
  void AddForce(eng::Vector3 direction, float, float) override {
    ++pushes;
    lastPush = direction;
  }

 private:
  void Record(float d, eng::Vector3 dir) {
    ++hits;
    damage += d;
    lastDirection = dir;
  }
};

// A held-still part at `at` (no gravity, kinematic so nothing knocks it away).
inline PartSpy* MakeSpyPart(eng::Vector2 at, eng::Vector2 size = {0.5f, 0.5f}) {
  eng::Object* root = eng::Object::Create("Dummy");
  root->AddComponent<UtilityCore>();
  eng::Object* part = eng::Object::Create("arm", root);
  part->set_tag("People");
  part->set_layer(6);
  part->transform()->SetPosition({at.x, at.y, 0});
  auto* body = part->AddComponent<eng::Rigidbody2D>();
  body->set_bodyType(eng::RigidbodyType2D::Kinematic);
  part->AddComponent<eng::BoxCollider2D>()->set_size(size);
  auto* spy = part->AddComponent<PartSpy>();
  part->AddComponent<UtilityCollision>();
  // The query-only box a real part carries (what the flame's ray sees).
  eng::Object* query = eng::Object::Create("raycast", part);
  query->set_tag("People");
  query->set_layer(29);
  auto* box = query->AddComponent<eng::BoxCollider2D>();
  box->set_size(size);
  box->set_isTrigger(true);
  return spy;
}

// Counts the hub's area hits while it lives.
class AreaHitCounter {
 public:
  static constexpr const char* kKey = "test area hit counter";
  struct Hit {
    eng::Vector3 center;
    float size, damage;
    ParticleType type;
  };
  AreaHitCounter() {
    GameEvent::OnAOEDamage.Add(nullptr, kKey, [this](eng::Vector3 c, float s, float d, ParticleType t) {
      hits.push_back({c, s, d, t});
    });
  }
  ~AreaHitCounter() { GameEvent::OnAOEDamage.Remove(nullptr, kKey); }
  AreaHitCounter(const AreaHitCounter&) = delete;
  AreaHitCounter& operator=(const AreaHitCounter&) = delete;
  std::vector<Hit> hits;
};

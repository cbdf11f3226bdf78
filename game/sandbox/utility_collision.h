// UtilityCollision: the contact router of one body part. Each new contact and trigger overlap of
// the part's collider is sorted by the other object's tag and turned into force, particle, damage
// and effect calls on the part's own UtilityDamage, or into an area hit through the hub. It holds
// weak links to that sink and to the character root, found when the component starts.
//
// What it reads from the things that touch it (projectiles, melee items, titan blades, traps, the
// held weapon) comes through the interfaces of game/sandbox/item_interfaces.h; an object without
// the interface its tag calls for routes to nothing.
#pragma once

#include <string>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics_types.h"
#include "game/sandbox/enum_variable.h"

class UtilityCore;
class UtilityDamage;

class UtilityCollision : public eng::Component {
 public:
  // Contact speed at which damage stops growing.
  static constexpr float kMaxContactDamage = 100.0f;
  // Below it a melee contact does nothing.
  static constexpr float kMinMeleeDamage = 10.0f;
  // Below it an "Object" contact does nothing.
  static constexpr float kMinBlockDamage = 15.0f;
  // Radius of the area hit an AreaDamage projectile raises.
  static constexpr float kAreaRadius = 2.0f;
  static constexpr float kTrapDamage = 99.0f;
  static constexpr float kMeleeOverlapDamage = 5.0f;

  std::string TypeName() const override { return "UtilityCollision"; }

  eng::Ref<::UtilityDamage> UtilityDamage;  // the part's own sink
  eng::Ref<::UtilityCore> UtilityCore;      // the character's root
  float minximusForcetoAttack = 15.0f;

  // Finds the root's UtilityCore and the sink on this object (when not set already).
  void Start() override;
  void OnCollisionEnter2D(const eng::Collision2D& collision) override;
  void OnTriggerEnter2D(eng::Collider2D* other) override;

  // Continuous contact damage, every contact step (saw blades).
  void AddDamageStay(const eng::Collision2D& other, float damage);
  // A beam or short-range hit at a point.
  void BulletLineHandle(float damage, eng::Vector3 direction, eng::Vector2 position, float force,
                        ::DamageType damageType, ::ParticleType particleType);
  // min(contact speed, 100).
  float CaculateDamageFromCollision(const eng::Collision2D& collision) const;

  // Per-tag handlers (public so items can route a contact they caught themselves).
  void BulletHandle(const eng::Collision2D& collision);
  void MeleeHandle(const eng::Collision2D& collision);
  void BlockHandle(const eng::Collision2D& collision);
  void SwardHandle(const eng::Collision2D& collision);
  void ArrowHandle(const eng::Collision2D& collision);
  void TrapHandle(const eng::Collision2D& collision);
  void BulletTriggerHandle(eng::Collider2D* other);
  void MeleeTitanTriggerHandle(eng::Collider2D* other);
  void MeleeTriggerHandle(eng::Collider2D* other);

 private:
  // Shared tail of the bullet and arrow routes.
  void ProjectileHit(const eng::Collision2D& collision, eng::Vector3 direction, float sizeEffect, float damage,
                     ::ParticleType particleType, ::DamageType damageType);
  ::UtilityDamage* Sink();
  ::UtilityCore* Root();
};

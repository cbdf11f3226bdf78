// UtilityCollision: the contact router of one body part. Each new contact and trigger overlap of
// the part's collider is sorted by the other object's tag and turned into force, particle, damage
// and effect calls on the part's own UtilityDamage, or into an area hit through the hub. It holds
// weak links to that sink and to the character root, found when the component starts.
//
// The item and character types it reads that live in later-built families (melee items, the homing
// arrow, machines, titan blades, the held weapon) are reached through UtilityCollisionLinks, which
// those families install; a link left empty routes its tag to nothing.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics_types.h"
#include "game/sandbox/enum_variable.h"

class UtilityCore;
class UtilityDamage;

struct UtilityCollisionLinks {
  // A melee item's MeleeCore values.
  struct Melee {
    ::ParticleType particleType = ::ParticleType::None;
    float MeleeDamage = 0.0f;
  };
  // The homing arrow's (YonduWeapon) projectile values.
  struct Arrow {
    float damage = 0.0f;
    eng::Vector3 direction;
    float sizeEffect = 1.0f;
    ::ParticleType particleType = ::ParticleType::None;
    ::DamageType damageType = ::DamageType::Damage;
  };
  // A titan blade's (TitanWeaponCollider) values.
  struct TitanBlade {
    float Damage = 0.0f;
    eng::Vector2 direction;  // its GetDirection
  };
  // The character's held weapon (CharacterWeapon) as the melee overlap needs it.
  struct HeldWeapon {
    bool IsWeaponMerging = false;
    eng::Object* characterWeaponSelected = nullptr;
  };
  enum class TrapResult { NoMachine, AlreadyUsing, Closed };

  // MeleeCore on the object, if any.
  static inline std::function<std::optional<Melee>(eng::Object*)> GetMelee;
  // YonduWeapon on the object, if any.
  static inline std::function<std::optional<Arrow>(eng::Object*)> GetArrow;
  // TitanWeaponCollider on the object, if any.
  static inline std::function<std::optional<TitanBlade>(eng::Object*)> GetTitanBlade;
  // The root's CharacterWeapon, if any (titans have none).
  static inline std::function<std::optional<HeldWeapon>(eng::Object* characterRoot)> GetHeldWeapon;
  // The trap root's MachineCore: closes it on the part when it is open (IsUsing false).
  static inline std::function<TrapResult(eng::Object* trapRoot, eng::Object* part)> UseTrap;

  static void ResetForTests();
};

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

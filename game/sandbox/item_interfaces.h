// What the sandbox and the characters read from the item families. Each interface is implemented by
// a component of the family (beside eng::Component) and found on the object with GetComponent or
// GetComponentInParent; an object without one simply is not that kind of item.
#pragma once

#include "engine/core/object.h"
#include "engine/math/math.h"
#include "game/framework/pool_name.h"
#include "game/sandbox/enum_variable.h"

// A projectile as the body part it touches reads it (the bullets, the homing arrow). Derive from it
// virtually: a trigger projectile is also one.
class ProjectileSource {
 public:
  struct Hit {
    eng::Vector3 direction;  // travel direction given by the shooter
    float sizeEffect = 1.0f;  // impact-effect scale and push factor
    float damage = 0.0f;
    ::ParticleType particleType = ::ParticleType::None;
    ::DamageType damageType = ::DamageType::Damage;
  };
  virtual ~ProjectileSource() = default;
  virtual Hit ProjectileHit() const = 0;
  // The transform whose body this projectile must not hurt (nullptr: none).
  virtual eng::Transform* GetIgnore() = 0;
};

// A projectile that overlaps instead of colliding: it passes through its owner and hits at its nose.
class TriggerProjectileSource : public virtual ProjectileSource {
 public:
  // The owner whose body it passes through (nullptr: none).
  virtual eng::Object* Owner() const = 0;
  // Where the overlap counts as hitting.
  virtual eng::Vector3 ImpactPoint() const = 0;
};

// A melee item's values.
class MeleeSource {
 public:
  virtual ~MeleeSource() = default;
  virtual ::ParticleType MeleeParticle() const = 0;
  virtual float MeleeDamage() const = 0;
};

// A titan blade's values.
class TitanBladeSource {
 public:
  virtual ~TitanBladeSource() = default;
  virtual float BladeDamage() const = 0;
  virtual eng::Vector2 GetDirection() const = 0;
};

// The weapon a character holds, on the character's root (titans have none).
class HeldWeaponSource {
 public:
  virtual ~HeldWeaponSource() = default;
  virtual bool IsWeaponReady() const = 0;
  virtual bool IsWeaponMerging() const = 0;
  // Root of the weapon held now (nullptr: nothing).
  virtual eng::Object* WeaponSelected() const = 0;
  virtual void OnAimWeapon(float distance) = 0;
  // The held weapon is being removed: let it go.
  virtual void OnHeldWeaponRemoved(eng::Object* weapon) = 0;
  // Pool id of the item taken (None when nothing is).
  virtual PoolName GetWeaponID() const { return PoolName::None; }
};


// A trap machine on its root: closes on a body part when it is open.
class ClampingTrap {
 public:
  enum class Result { AlreadyUsing, Closed };
  virtual ~ClampingTrap() = default;
  virtual Result UseTrap(eng::Object* part) = 0;
};

// Marks what a character may pick up among the "Weapon"-tagged objects (the guns; a bomb is not).
class PickupWeapon {
 public:
  virtual ~PickupWeapon() = default;
};

// A machine a character may climb into.
class UsableMachine {
 public:
  virtual ~UsableMachine() = default;
  virtual bool CanUsingMachine() const = 0;
};

// Marks an object that carries a bomb base.
class BombBase {
 public:
  virtual ~BombBase() = default;
};

// A machine a character rides (the jet pack, the parachute), on the machine's root beside its
// ObjectCore, which carries its pool id and the connect and disconnect steps.
class RiddenMachine {
 public:
  virtual ~RiddenMachine() = default;
  // Switches the machine's working part (the thrust, the canopy) on or off.
  virtual void UsingMachine(bool on) = 0;
  virtual bool IsUsingMachine() const = 0;
};

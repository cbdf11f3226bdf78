// MeleeCore: the base of the blades, bats, saws and thrown blades. A spawnable ObjectCore the
// player drags with one finger and turns with a second (the blade points away from the second
// finger), that a character can take in hand (its colliders then overlap instead of colliding),
// and whose contacts hurt characters through the body parts' contact router, which reads
// MeleeDamage and particleType from it (MeleeSource).
#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/rigidbody2d.h"
#include "game/sandbox/enum_variable.h"
#include "game/sandbox/item_interfaces.h"
#include "game/sandbox/object_core.h"

// Answers the router through two differently named hooks, so MeleeCore can keep its field named
// MeleeDamage.
class MeleeValues : public MeleeSource {
 public:
  ::ParticleType MeleeParticle() const final { return ParticleOfMelee(); }
  float MeleeDamage() const final { return DamageOfMelee(); }

 protected:
  virtual ::ParticleType ParticleOfMelee() const = 0;
  virtual float DamageOfMelee() const = 0;
};

class MeleeCore : public ObjectCore, public MeleeValues {
 public:
  // An item's own push when something pushes it (AddForce), and the impulse of BounceObject.
  static constexpr float kForceScale = 0.8f;

  std::string TypeName() const override { return "MeleeCore"; }

  // ---- fields, in declaration order ----
  ::WeaponType MeleeType = ::WeaponType::Melee;
  eng::Ref<eng::Rigidbody2D> rb;               // looked up on the first Initialized
  float MeleeDamage = 0.0f;
  eng::Quaternion rotation;                    // the turn set by the second finger
  ::ParticleType particleType = ::ParticleType::None;
  bool isFlip = false;
  eng::Ref<eng::Object> spriteObject;          // the sprite child the mirroring subclasses turn
  std::vector<eng::Ref<eng::Collider2D>> cols;  // every collider of the item
  eng::Ref<eng::Object> CharacterTransform;    // the holder
  bool IsInitialized = false;
  float forceMultiplier = 0.2f;
  float minimumVelocity = 1.0f;

  // ---- virtual operations MeleeCore adds, in slot order ----
  virtual void MeleeFlip(bool isFlip) {}
  virtual void OnTouchBegan(eng::RaycastHit2D hit);
  virtual void OnTouchEnded(eng::Vector2 touchPosition);
  void Update() override;

  // ---- ObjectCore operations it overrides ----
  void CharacterConnect(eng::Object* character) override;
  void CharacterDisconnect(eng::Object* character) override;
  void Initialized(PoolName id, bool isReverse) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnTitanBlackHole(eng::Vector3 center, eng::Object* mine) override;
  void CaculateDamageAOE(eng::Vector2 direction, float _damage) override;
  void CaculateEffectAOEBlackHole(ParticleType type, eng::Vector3 center, float _damage) override;
  void FixedUpdate() override;
  void WindPower() override;
  void GravityPower() override;
  void AddForce(eng::Vector2 direction, float force) override;
  // A held item lets go of its holder before it goes back to its pool.
  void RemoveObject() override;

  // ---- non-virtual operations ----
  // Only the collider at index enabled (a single collider is simply enabled).
  void SetCollider(int index);
  // An upward kick when the contact is faster than minimumVelocity (nothing calls it).
  void BounceObject(const eng::Collision2D& collision);
  bool IsSelected() const { return DragState == ::DragState::Selection; }

 protected:
  void Awake() override;
  ::ParticleType ParticleOfMelee() const override { return particleType; }
  float DamageOfMelee() const override { return MeleeDamage; }
  eng::Rigidbody2D* Body() const { return rb.Get(); }
  void SetCollidersEnabled(bool on);
  void SetCollidersTrigger(bool trigger);
  // Shrinks to nothing in `seconds`, then goes back to its pool (this life only).
  void ShrinkAndPool(float seconds);

 private:
  void LookUp();
};

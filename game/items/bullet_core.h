// Projectiles. BulletCore is the base every bullet, arrow, rocket, shell, stone and bolt carries on
// its root: the public values a victim's contact router reads (damage type, particle, direction,
// damage, push scale), the owner test and three Init forms a shooter calls. Projectiles are
// template-pool objects (PoolByID), not spawnable items: after Init they move themselves and give
// themselves back to the pool, never destroyed. They hurt nothing themselves: the body part they
// touch reads them (UtilityCollision).
//
// Every projectile that is not stuck in something also goes back to its pool once it is far
// outside the arena, so a shot that misses everything never flies for ever.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/sprite_renderer.h"
#include "game/framework/pool_name.h"
#include "game/sandbox/enum_variable.h"
#include "game/sandbox/item_interfaces.h"
#include "game/sandbox/object_explodable.h"

class BulletCore : public eng::Component, public virtual ProjectileSource {
 public:
  // Distance beyond the arena's walls, floor and ceiling after which a flying projectile is taken
  // back. Without an arena the box is +-kFallbackHalfSize around the origin.
  static constexpr float kArenaMargin = 20.0f;
  // Guided rockets climb to y 20 before they turn, so the ceiling gets more room.
  static constexpr float kArenaTopMargin = 40.0f;
  static constexpr float kFallbackHalfSize = 60.0f;

  std::string TypeName() const override { return "BulletCore"; }

  // ---- fields, in declaration order ----
  ::DamageType damageType = ::DamageType::Damage;        // template value
  ::ParticleType particleType = ::ParticleType::None;    // template value
  eng::Vector3 direction;                                // travel direction given by the shooter
  float damage = 0.0f;                                   // given by the shooter
  float sizeEffect = 1.0f;                               // impact-effect scale and push factor
  eng::Ref<eng::Rigidbody2D> rb;                         // own body, looked up at start

  // ---- virtual operations, in slot order ----
  // The transform whose body this projectile must not hurt (none here).
  eng::Transform* GetIgnore() override { return nullptr; }
  // The values above, as the body part it touches reads them.
  Hit ProjectileHit() const override { return {direction, sizeEffect, damage, particleType, damageType}; }
  // Base of every overload: place at startPosition with rotation, then activate.
  virtual void Init(eng::Vector3 startPosition, eng::Vector3 _direction, float _damage, eng::Quaternion rotation,
                    float _speed);
  virtual void Init(eng::Vector3 startPosition, eng::Vector3 _direction, float _damage, eng::Quaternion rotation,
                    float _speed, eng::Transform* _mine);
  virtual void Init(eng::Vector3 startPosition, eng::Vector3 _direction, float _damage, eng::Quaternion rotation,
                    float _speed, eng::Vector3 _target);

  void Start() override;

  // ---- helpers shared by the classes ----
  // Deactivates the projectile into its template pool (a second call does nothing).
  void ReturnToPool();
  // Pops an impact effect at the point, unrotated, scaled (s, s, 0), given back after `seconds`
  // of game time.
  static void SpawnEffect(PoolName effect, eng::Vector3 point, float scale, float seconds);
  // The first contact point (z 0), or this projectile's own position when the record has none.
  eng::Vector3 ContactPoint(const eng::Collision2D& collision) const;
  // True when the position is far outside the arena (see kArenaMargin).
  static bool IsFarOutsideArena(eng::Vector3 position);
  // The shared contact end of the straight-flying classes: back to the pool, then the effect at
  // the first contact point (0.3 x sizeEffect, for `seconds`) unless skipPeople and the other
  // object is a character part.
  void ImpactAndReturn(const eng::Collision2D& collision, PoolName effect, bool skipPeople, float seconds);

 protected:
  // A new life: nothing held from the last one.
  void OnEnable() override;
  void PlaceAndActivate(eng::Vector3 startPosition, eng::Quaternion rotation);
  // Moves along the own right axis by distance. The path is swept first: a move that would jump
  // over something this projectile reacts to stops on its surface and waits there for the next
  // physics step, so fast shots meet thin parts. Returns false when the projectile left the arena
  // and was given back.
  bool FlyRight(float distance);
  // Whether the sweep stops at this collider (solid, not this projectile's own, not ignored).
  virtual bool SweepStopsAt(eng::Collider2D* hit);
  // Whether the move is swept at all (trigger-only flight hurts nothing).
  virtual bool SweepEnabled() const { return true; }

 private:
  uint32_t holdStep_ = 0;  // physics step count at which the sweep parked it on a surface
};

// A projectile whose collider is a trigger: it overlaps instead of colliding. `mine` is the owner
// whose own body is passed through; `contact` marks the impact point (the nose).
class BulletTriggerCore : public BulletCore, public TriggerProjectileSource {
 public:
  std::string TypeName() const override { return "BulletTriggerCore"; }
  eng::Ref<eng::Object> mine;     // the owner (its transform is compared with the hit part's root)
  eng::Ref<eng::Object> contact;  // the impact-point child
  eng::Object* Owner() const override { return mine.Get(); }
  // The impact-point child, or the projectile itself without one.
  eng::Vector3 ImpactPoint() const override {
    const eng::Object* c = contact.Get();
    return c ? c->transform()->position() : transform()->position();
  }
  eng::Rigidbody2D* GetRigibody2D() const { return rb.Get(); }
};

// Plain bullet: flies straight at `speed`, gone on its first contact; a spark unless it hit a
// character.
class GunBullet : public BulletCore {
 public:
  std::string TypeName() const override { return "GunBullet"; }
  float speed = 4.0f;
  eng::Ref<eng::Object> spriteBullet;

  using BulletCore::Init;
  void Init(eng::Vector3 startPosition, eng::Vector3 _direction, float _damage, eng::Quaternion rotation,
            float _speed) override;
  void Update() override;
  void OnCollisionEnter2D(const eng::Collision2D& collision) override;
};

// The titan TV ring's bullet: a GunBullet fired without Init, at its template speed and damage.
// The ring's gun names the titan as its owner, whose parts it then passes by.
class TvBullet : public GunBullet {
 public:
  std::string TypeName() const override { return "TvBullet"; }
  eng::Ref<eng::Object> mine;  // the owner, set by the gun at every shot
  eng::Transform* GetIgnore() override { return mine ? mine->transform() : nullptr; }
  void OnCollisionEnter2D(const eng::Collision2D& collision) override;

 protected:
  bool SweepStopsAt(eng::Collider2D* hit) override;
};

// Acid blob: as GunBullet, but its splash comes on every hit, characters included.
class AcidBullet : public BulletCore {
 public:
  std::string TypeName() const override { return "AcidBullet"; }
  float speed = 4.0f;

  using BulletCore::Init;
  void Init(eng::Vector3 startPosition, eng::Vector3 _direction, float _damage, eng::Quaternion rotation,
            float _speed) override;
  void Update() override;
  void OnCollisionEnter2D(const eng::Collision2D& collision) override;
};

// Rocket: as AcidBullet with a fireball.
class RocketBullet : public BulletCore {
 public:
  std::string TypeName() const override { return "RocketBullet"; }
  float speed = 4.0f;
  eng::Ref<eng::Object> spriteBullet;

  using BulletCore::Init;
  void Init(eng::Vector3 startPosition, eng::Vector3 _direction, float _damage, eng::Quaternion rotation,
            float _speed) override;
  void Update() override;
  void OnCollisionEnter2D(const eng::Collision2D& collision) override;
};

// Tank shell: shakes the camera and leaves a fireball for 1 s.
class TankBullet : public BulletCore {
 public:
  std::string TypeName() const override { return "TankBullet"; }
  float speed = 4.0f;
  eng::Ref<eng::Object> spriteBullet;

  using BulletCore::Init;
  void Init(eng::Vector3 startPosition, eng::Vector3 _direction, float _damage, eng::Quaternion rotation,
            float _speed) override;
  void Update() override;
  void OnCollisionEnter2D(const eng::Collision2D& collision) override;
};

// Arrow (and nail): sticks in a body part it hits and follows it until the part's cleanup gives it
// back; stops on an "Object" and goes back 12 s later; flies on past anything else.
class ArrowBullet : public BulletCore {
 public:
  // Template name the body-part cleanup looks for.
  static constexpr const char* kArrowName = "arrow";
  static constexpr float kStuckSeconds = 12.0f;

  std::string TypeName() const override { return "ArrowBullet"; }
  float speed = 4.0f;
  eng::Ref<eng::Object> spriteBullet;
  eng::Ref<eng::Collider2D> cl;
  bool isCollider = false;   // stuck: no longer flying
  bool isDestroy = false;    // stopped on an object: counts down to its return
  float timeDestroy = 0.0f;

  using BulletCore::Init;
  void Init(eng::Vector3 startPosition, eng::Vector3 _direction, float _damage, eng::Quaternion rotation,
            float _speed) override;
  void Update() override;
  void OnCollisionEnter2D(const eng::Collision2D& collision) override;
  void stopArrow();

 protected:
  // An arrow stuck in a part that leaves play goes back to its pool.
  void OnDisable() override;
  bool SweepStopsAt(eng::Collider2D* hit) override;

 public:

  // Gives back every arrow stuck under this transform (direct children named "arrow"); returns
  // how many. For the body-part cleanup.
  static int ReturnStuckArrows(eng::Transform* part);
};

// Bouncing bolt: reflects off every surface, back to its pool `time` seconds after Init.
class CyberpunkBullet : public BulletCore {
 public:
  std::string TypeName() const override { return "CyberpunkBullet"; }
  float speed = 4.0f;
  eng::Ref<eng::Object> spriteBullet;
  float time = 5.0f;
  float timer = 0.0f;

  using BulletCore::Init;
  void Init(eng::Vector3 startPosition, eng::Vector3 _direction, float _damage, eng::Quaternion rotation,
            float _speed) override;
  void Update() override;
  void OnCollisionEnter2D(const eng::Collision2D& collision) override;
};

// Catapult stone: one push, then physics; shatters once on contact (its ObjectExplodable) and goes
// back 1 s of real time later, fragments collected.
class StoneBullet : public BulletCore {
 public:
  static constexpr float kRemoveSeconds = 1.0f;

  std::string TypeName() const override { return "StoneBullet"; }
  eng::Ref<eng::SpriteRenderer> sr;
  std::vector<eng::Ref<eng::Collider2D>> cols;
  ::UtilityState state = ::UtilityState::Normal;
  eng::Ref<ObjectExplodable> objectExplodable;
  bool isInitialized = false;

  using BulletCore::Init;
  void Init(eng::Vector3 startPosition, eng::Vector3 _direction, float _damage, eng::Quaternion rotation,
            float _speed) override;
  void Update() override;
  void OnCollisionEnter2D(const eng::Collision2D& collision) override;
  void OnExplodable();
};

// Guided rocket: climbs along its launch rotation, above y 20 turns onto its target every frame,
// and stays a trigger (hurting nothing) until it comes within 0.5 of the target.
class TOSBullet : public BulletCore {
 public:
  static constexpr float kTurnHeight = 20.0f;
  static constexpr float kArmDistance = 0.5f;

  std::string TypeName() const override { return "TOSBullet"; }
  float speed = 4.0f;
  eng::Vector3 startPosition;
  eng::Vector3 endPosition;
  eng::Ref<eng::Collider2D> col;

  using BulletCore::Init;
  void Init(eng::Vector3 startPosition, eng::Vector3 _direction, float _damage, eng::Quaternion rotation,
            float _speed, eng::Vector3 _target) override;
  void Update() override;
  void OnCollisionEnter2D(const eng::Collision2D& collision) override;
  void Explodable();
  // Whether it has come within kArmDistance of its target and turned solid.
  bool armed() const;

 protected:
  bool SweepEnabled() const override { return armed(); }
};

// Trigger slug of the titan skills: passes through its own titan, gone on anything else.
class TitanBullet : public BulletTriggerCore {
 public:
  std::string TypeName() const override { return "TitanBullet"; }
  float speed = 4.0f;
  eng::Ref<eng::Object> spriteBullet;

  using BulletCore::Init;
  void Init(eng::Vector3 startPosition, eng::Vector3 _direction, float _damage, eng::Quaternion rotation,
            float _speed, eng::Transform* _mine) override;
  void Update() override;
  void OnTriggerEnter2D(eng::Collider2D* other) override;

 protected:
  bool SweepStopsAt(eng::Collider2D* hit) override;
};

// Camera titans' slug: solid, never hurts its owner.
class TitanCameraBullet : public BulletCore {
 public:
  std::string TypeName() const override { return "TitanCameraBullet"; }
  float speed = 4.0f;
  eng::Ref<eng::Object> spriteBullet;
  eng::Ref<eng::Object> mine;  // the owner

  eng::Transform* GetIgnore() override { return mine ? mine->transform() : nullptr; }
  using BulletCore::Init;
  void Init(eng::Vector3 startPosition, eng::Vector3 _direction, float _damage, eng::Quaternion rotation,
            float _speed, eng::Transform* _mine) override;
  void Update() override;
  void OnCollisionEnter2D(const eng::Collision2D& collision) override;

 protected:
  bool SweepStopsAt(eng::Collider2D* hit) override;
};

// The bombs: droppable items whose one job is to blow up. BoomCore is their shared base (touch
// selection, the body, the blast's damage) and each bomb class adds its own triggers and its own
// non-virtual Explosive. A blast takes an explosion effect from the pool, raises one area hit
// through the hub and sends the bomb back to its pool at once, the effect 1.5 s later. Every live
// object judges the area hit by its distance, so bombs inside another blast go off inside that
// raise (a chain reaction, depth first); the Broken state set first stops loops.
//
// BlackHoleBombHandle is the effect a black-hole bomb leaves behind: a pull for 2.9 s and three
// lightning strikes, after which it goes back to its pool.
#pragma once

#include <limits>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/math.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"
#include "game/framework/object_template.h"
#include "game/framework/pool_name.h"
#include "game/framework/sound_id.h"
#include "game/sandbox/enum_variable.h"
#include "game/sandbox/object_core.h"

class BoomCore : public ObjectCore {
 public:
  // The sound table's explosion boom.
  static constexpr Sound kSoundExplosion = Sound::TankT90;
  // Seconds an explosion effect stays out before it goes back to its pool.
  static constexpr float kEffectSeconds = 1.5f;

  std::string TypeName() const override { return "BoomCore"; }

  // ---- fields, in declaration order ----
  ::WeaponType WeaponType = ::WeaponType::Explosives;
  eng::Ref<eng::Rigidbody2D> rb;  // fetched again by every Initialized
  float WeaponDamage = 0.0f;      // damage of the blast's area hit (every template sets it)

  // ---- virtual operations BoomCore adds, in slot order ----
  // A touch hit a collider: the bomb's own collider with its tag selects it (marks it held).
  virtual void OnTouchBegan(eng::RaycastHit2D hit);
  // The touch ended: no longer held.
  virtual void OnTouchEnded(eng::Vector2 touchPosition);

  // ---- ObjectCore operations it overrides ----
  void Initialized(PoolName id, bool isReverse) override;
  void OnEnable() override;
  void OnDisable() override;
  // Pushes handed to objects never move a bomb.
  void AddForce(eng::Vector2 direction, float force) override {}

  bool IsBroken() const { return UtilityState == ::UtilityState::Broken; }

 protected:
  // The common blast: nothing when Broken, else Broken first; the effect at the bomb (scale < 0
  // leaves the effect's scale alone), the area hit of DamageZone, the effect back 1.5 s later and
  // the bomb back to `back` at once. Returns false when the bomb was already Broken.
  bool Blast(PoolName effect, float scale, float damageZone, ParticleType particleType, PoolName back);
  // Takes an effect from the pool at the bomb, scaled (scale < 0: untouched), due back in 1.5 s.
  eng::Object* ShowEffect(PoolName effect, float scale);
  // A Lighting or Fire power whose reach covers the bomb.
  bool PowerReaches(const ::PowerData& power) const;
  // A touch whose collider belongs to this bomb.
  bool IsOwnHit(const eng::RaycastHit2D& hit) const;
  // A contact with an object tagged "Bullet" (the collider's object or its root).
  static bool IsBulletContact(const eng::Collision2D& collision);
  // Turns the bomb to lie on its side over 2 s (atom and black-hole bombs).
  void Tilt();
  static void PlayExplosionSound();
};

// ---- the bomb classes ----

// Goes off on any contact and in another blast; a tap selects it.
class GrenadeWeapon : public BoomCore {
 public:
  std::string TypeName() const override { return "GrenadeWeapon"; }
  float DamageZone = 5.0f;
  ParticleType particleType = ParticleType::None;

  void Explosive();
  void CaculateDamageAOE(eng::Vector2 direction, float _damage) override;
  void OnCollisionEnter2D(const eng::Collision2D& collision) override;
};

// Armed by touching an object named "Block Box", then set off by the next contact with anything
// else. Never chains, ignores powers; a tap selects it.
class LandMineWeapon : public BoomCore {
 public:
  static inline const std::string kArmingName = "Block Box";
  std::string TypeName() const override { return "LandMineWeapon"; }
  bool IsActive = false;  // armed
  float DamageZone = 5.0f;
  ParticleType particleType = ParticleType::None;

  // Every life starts unarmed, so a reused mine does not go off at its first touch.
  void Initialized(PoolName id, bool isReverse) override;
  void Explosive();
  void OnCollisionEnter2D(const eng::Collision2D& collision) override;
};

// Burns down its fuse; also a tap, a power, another blast or a bullet set it off.
class MolotovCocktailWeapon : public BoomCore {
 public:
  std::string TypeName() const override { return "MolotovCocktailWeapon"; }
  float DamageZone = 5.0f;
  ParticleType particleType = ParticleType::None;
  float Timer = 5.0f;  // fuse length, seconds
  float timer = 0.0f;  // seconds left

  void OnEnable() override;
  void Update() override;
  void Explosive();
  void OnTouchBegan(eng::RaycastHit2D hit) override;
  void InfluenceOfPower(::PowerData power) override;
  void CaculateDamageAOE(eng::Vector2 direction, float _damage) override;
  void OnCollisionEnter2D(const eng::Collision2D& collision) override;
};

// A tap, a power, another blast or a bullet set it off.
class PetroGasBomb : public BoomCore {
 public:
  std::string TypeName() const override { return "PetroGasBomb"; }
  float DamageZone = 5.0f;
  ParticleType particleType = ParticleType::None;

  void Explosive();
  void OnTouchBegan(eng::RaycastHit2D hit) override;
  void InfluenceOfPower(::PowerData power) override;
  void CaculateDamageAOE(eng::Vector2 direction, float _damage) override;
  void OnCollisionEnter2D(const eng::Collision2D& collision) override;
};

// The same triggers as the gas can, with a bigger fireball.
class TNTBom : public BoomCore {
 public:
  std::string TypeName() const override { return "TNTBom"; }
  float DamageZone = 5.0f;
  ParticleType particleType = ParticleType::None;

  void Explosive();
  void OnTouchBegan(eng::RaycastHit2D hit) override;
  void InfluenceOfPower(::PowerData power) override;
  void CaculateDamageAOE(eng::Vector2 direction, float _damage) override;
  void OnCollisionEnter2D(const eng::Collision2D& collision) override;
};

// Counts down whole seconds on its digit display and blows up at zero; a power, another blast or a
// bullet set it off early; a tap selects it.
class TimeGenadeWeapon : public BoomCore {
 public:
  std::string TypeName() const override { return "TimeGenadeWeapon"; }
  float DamageZone = 5.0f;
  float Timer = 7.0f;
  ParticleType particleType = ParticleType::None;
  eng::Ref<eng::SpriteRenderer> spriteRenderer;  // the digit display
  float timer = 0.0f;                            // seconds left
  int timerInt = 0;                              // whole seconds shown

  void OnEnable() override;
  void Update() override;
  void Explosive();
  void InfluenceOfPower(::PowerData power) override;
  void CaculateDamageAOE(eng::Vector2 direction, float _damage) override;
  void OnCollisionEnter2D(const eng::Collision2D& collision) override;

 private:
  void ShowDigit(int digit);
};

// Bursts into a smoke cloud on any contact or in another blast (no area hit) and takes itself, and
// its smoke, away 15 s after it was spawned.
class SmokeBomb : public BoomCore {
 public:
  static constexpr float kLifeSeconds = 15.0f;
  std::string TypeName() const override { return "SmokeBomb"; }
  float DamageZone = 5.0f;
  ParticleType particleType = ParticleType::None;
  eng::Ref<eng::Object> Smoke;  // the released smoke, none before bursting
  float Timer = 0.0f;           // seconds since spawn

  void Initialized(PoolName id, bool isReverse) override;
  void Update() override;
  void Explosive();
  void CaculateDamageAOE(eng::Vector2 direction, float _damage) override;
  void OnCollisionEnter2D(const eng::Collision2D& collision) override;
  // Back to the pool with its smoke.
  void RemoveObject() override;
};

// Goes off on any contact and in another blast in a burst of snow; a tap selects it.
class XmasBomb : public BoomCore {
 public:
  std::string TypeName() const override { return "XmasBomb"; }
  float DamageZone = 5.0f;
  ParticleType particleType = ParticleType::None;

  void Explosive();
  void CaculateDamageAOE(eng::Vector2 direction, float _damage) override;
  void OnCollisionEnter2D(const eng::Collision2D& collision) override;
};

// The nuclear bomb: a tap, any contact, a power or another blast; shakes the camera.
class AtomBombWeapon : public BoomCore {
 public:
  std::string TypeName() const override { return "AtomBombWeapon"; }
  float DamageZone = 5.0f;
  ParticleType particleType = ParticleType::None;

  void Initialized(PoolName id, bool isReverse) override;
  void Explosive();
  void OnTouchBegan(eng::RaycastHit2D hit) override;
  void InfluenceOfPower(::PowerData power) override;
  void CaculateDamageAOE(eng::Vector2 direction, float _damage) override;
  void OnCollisionEnter2D(const eng::Collision2D& collision) override;
};

// Leaves a BlackHoleBombHandle where it bursts (a tap, any contact, a power or another blast).
class BlackHoleBomb : public BoomCore {
 public:
  std::string TypeName() const override { return "BlackHoleBomb"; }
  float DamageZone = 5.0f;
  ParticleType particleType = ParticleType::None;
  const ObjectTemplate* effectPrefabs = nullptr;  // the handle's template

  void Initialized(PoolName id, bool isReverse) override;
  void Explosive();
  void OnTouchBegan(eng::RaycastHit2D hit) override;
  void InfluenceOfPower(::PowerData power) override;
  void CaculateDamageAOE(eng::Vector2 direction, float _damage) override;
  void OnCollisionEnter2D(const eng::Collision2D& collision) override;
};

// Opens on a tap, any contact, a power or another blast and launches fireworks for 20 s, then stays
// open and idle until the player removes it.
class FireworkBoxBomb : public BoomCore {
 public:
  std::string TypeName() const override { return "FireworkBoxBomb"; }
  float TimeOfSpawnFirework = 20.0f;
  float NumberFireworkPerSecond = 2.0f;
  eng::Ref<eng::Object> spawnPosition;  // where fireworks start
  eng::Ref<eng::Object> spawnRotation;  // turned to each launch's angle
  // Closed until Initialized or opened: a box made but not yet initialised launches nothing.
  float attackTimer = std::numeric_limits<float>::infinity();
  float delayAttackTime = 1.0f;
  float delayAttackTimer = 0.0f;

  void Initialized(PoolName id, bool isReverse) override;
  void Update() override;
  void Explosive();
  void OnTouchBegan(eng::RaycastHit2D hit) override;
  void InfluenceOfPower(::PowerData power) override;
  void CaculateDamageAOE(eng::Vector2 direction, float _damage) override;
  void OnCollisionEnter2D(const eng::Collision2D& collision) override;

 private:
  void Launch();
};

// A rocket flying straight along its right axis until it touches anything; a tap selects it.
class FireworkBomb : public BoomCore {
 public:
  std::string TypeName() const override { return "FireworkBomb"; }
  float DamageZone = 5.0f;
  ParticleType particleType = ParticleType::None;
  float speed = 8.0f;
  eng::Vector2 _direction;

  void Initialized(PoolName id, bool isReverse) override;
  void Update() override;
  void Explosive();
  void CaculateDamageAOE(eng::Vector2 direction, float _damage) override;
  void OnCollisionEnter2D(const eng::Collision2D& collision) override;
};

// ---- the black hole's effect ----

class BlackHoleBombHandle : public eng::Component {
 public:
  // The pulls' reach is twice the blast zone; strikes start after 2 s, 0.3 s apart.
  static constexpr float kStrikeDelay = 2.0f;
  static constexpr float kStrikeSpacing = 0.3f;
  // Seconds the handle waits after its last step for the pull's particles to die out.
  static constexpr float kFadeSeconds = 1.0f;

  std::string TypeName() const override { return "BlackHoleBombHandle"; }

  eng::Ref<eng::Object> pull;                 // holds the pull particle system
  std::vector<eng::Ref<eng::Object>> lighting;  // the lightning children (three are struck)
  float damage = 0.0f;
  float zone = 0.0f;
  ParticleType type = ParticleType::None;
  eng::RoutineHandle routine;  // the running steps
  bool IsActive = false;       // the pull is on

  void OnInitialized(float damage, float zone, ParticleType type);
  void Update() override;
  void OnDisable() override;

 private:
  void Strike(size_t index);
  void EndPull();
  eng::ParticleSystem* PullSystem() const;

  float fade_ = -1.0f;  // seconds left before going back to the pool; below 0 when not ending
};

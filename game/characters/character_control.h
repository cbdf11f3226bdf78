// CharacterControl: the root of every ragdoll character. It owns the character's life: the spawn
// reset of its body parts, the per-frame removal timer, fall check and weapon search, the player's
// steering input, the death rule that turns it Broken when its head or body fails, its return to
// the pool (exactly once per life) and the actions of the action panel. The parts belong to the
// template; the root holds the list of them.
//
// IgnoreCollision stops the colliders under one object from touching each other.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/tween.h"
#include "engine/math/math.h"
#include "game/framework/pool_name.h"
#include "game/framework/sound_id.h"
#include "game/sandbox/enum_variable.h"
#include "game/sandbox/utility_core.h"

class CharacterPart;

class CharacterControl : public UtilityCore {
 public:
  // Sound ids of the spawn sounds.
  static constexpr int kSoundSpawnedRagdoll = static_cast<int>(Sound::SpawnedRagdoll);
  static constexpr int kSoundSpawnedRobot = static_cast<int>(Sound::SpawnedRobot);
  // A character this far below the arena's lowest line is removed at once.
  static constexpr float kFallDepth = 10.0f;
  static inline const std::string kNoWeaponToast = "There were no weapons nearby.";

  std::string TypeName() const override { return "CharacterControl"; }

  // ---- fields, in declaration order ----
  std::vector<eng::Ref<CharacterPart>> characterParts;  // child order; [2] gives the velocity
  PoolName effectBulletCollision = PoolName::BloodExplosionDirectional;
  PoolName effectBlood = PoolName::BloodSprayShort;
  bool initializeForTheFirstFime = false;
  int spawn = kSoundSpawnedRagdoll;
  bool laserCorotine = false;
  eng::Ref<eng::Component> characterWeapon;  // the held-weapon component on the root (HeldWeaponSource)
  float distanceFindWeapon = 4.0f;
  float timeFindWeaponDelay = 0.0f;
  float _autoDistance = 1.0f;
  float _lastGravity = 1.0f;
  float _lastScale = 1.0f;
  float timeAfterToRemove = 5.0f;
  float timeRemove = 0.0f;

  // ---- overrides, in slot order ----
  void Initialized(PoolName id, bool isReverse) override;
  float GetAutoSizeRate() const override { return _autoDistance; }
  void GetAutoSizeRate(float value) override { _autoDistance = value; }
  float GetGravityRate() const override { return _lastGravity; }
  void SetGravityRate(float value) override;
  float GetScaleRate() const override { return _lastScale; }
  void OnReciveMessage(std::string message, std::vector<std::string> args) override;
  // Area hits: fall-off damage and a push away from the blast on every part, then the effects.
  void FixedUpdate() override;
  void RemoveObject() override;
  void OnActionActive() override;
  void OnActionFrezze() override;
  void OnActionMakeWeightless(float value) override;
  void OnActionResize(float value) override;
  void OnActionClean() override;
  void OnActionAuto(float distance) override;
  void OnActionWalk() override;
  eng::Vector2 GetVelocity() override;
  void Report(const std::vector<std::string>& message) override;
  void ReportWeapon(std::vector<eng::Object*> gos) override {}

  // ---- reactions to what acts on the character from outside (character_reactions.cpp), in slot
  // order. Each fans out to the parts in the order of characterParts.
  void OnTitanBlackHole(eng::Vector3 center, eng::Object* mine) override;
  void OnTitanMapLaser(eng::Vector3 center, eng::Object* mine) override;
  void OnTitanMapLaserHole(eng::Vector3 center, eng::Object* mine) override;
  void OnTitanStunDown(eng::Vector3 center, eng::Object* mine) override;
  void CaculateDamageAOE(eng::Vector2 direction, float damage) override;
  void CaculateEffectAOEFire(ParticleType type, eng::Vector3 center, float _damage) override;
  void CaculateEffectAOEIce(ParticleType type, eng::Vector3 center, float _damage) override;
  void CaculateEffectAOELighting(ParticleType type, eng::Vector3 center, float _damage) override;
  void CaculateEffectAOEBlackHole(ParticleType type, eng::Vector3 center, float _damage) override;
  void WindPower() override;
  void GravityPower() override;
  void LightingPower() override;
  void FirePower() override;
  void IcePower() override;
  void LaserPower() override;
  void OnAcidSyringe(eng::Color color, float dps) override;
  void OnDeadSyringe(eng::Color color, float dps) override;
  void OnHeartSyringe() override;
  void OnSupermanSyringe() override;
  void OnZombieSyringe(eng::Color color) override;
  void AddForce(eng::Vector2 direction, float force) override;

  // Area damage of this much or less does not reach a character holding a Beowulf.
  static constexpr float kBeowulfShield = 12.0f;
  // How close a laser (power or titan beam) must pass the torso to cut, and the delay of the cut.
  static constexpr float kLaserReach = 0.5f;
  static constexpr float kLaserDelay = 0.25f;

  void Update() override;

  const std::vector<eng::Ref<CharacterPart>>& GetCharacterParts() const { return characterParts; }
  void AutoRemove();
  void OnCallRemoveCharacter();
  // Removed in this life already (the pool has it back, or is about to).
  bool IsRemoved() const { return removed_; }

 protected:
  // The spawn steps a ragdoll and a titan share, after UtilityCore's: the spawn sound, the parts
  // (collected once) and their reset, the delayed collision ignoring, the timers and rates, and in
  // the sandbox the parts made dynamic a moment later.
  void SpawnReset();
  void AutoRemoveWithPosition();
  void ForEachPart(const std::function<void(CharacterPart&)>& fn);
  // A titan's ability never acts on the titan that uses it.
  bool IsOwnAbility(const eng::Object* mine) const;

  bool removed_ = false;

 private:
  void CaculateFindWeapon();
  // [position name, state name] parsed; false when either name is unknown.
  static bool ConvertMessage(const std::vector<std::string>& message, CharacterPosition* position,
                             CharacterState* state);
  void ChangeState(CharacterPosition position, CharacterState state);
  void DisableBalance();
  void CollectParts();
  bool IsWeaponReady() const;
  void AimAfter(float distance);
  eng::Object* OfferNearestWeapon(float distance);
  // The held item's pool id (None when nothing is held).
  PoolName HeldWeaponId() const;
  // Schedules the laser cut of every live part that is not iced (false: one is pending already).
  bool ScheduleLaserCut();
};

class IgnoreCollision : public eng::Component {
 public:
  IgnoreCollision() { SetTickFlags(eng::kTickNone); }
  std::string TypeName() const override { return "IgnoreCollision"; }
  // Every unordered pair of colliders under this object (its own included), once, in child order.
  void IgnoreCollisionObject();
};

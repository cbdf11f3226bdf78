// CharacterWeapon: the one gun or melee item a ragdoll character holds. It takes the item the root
// offers, carries it into the hand, keeps it there every frame and, while the character's actions
// hold "AutoAttack", attacks the nearest other character: a gun turns toward it and fires bursts
// with recoil; a melee carrier walks up to it and swings. The item is let go when the root says so,
// when the character breaks, or when the item went back to its pool by another route.
#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/tween.h"
#include "engine/math/math.h"
#include "game/framework/pool_name.h"
#include "game/sandbox/item_interfaces.h"

class UtilityCore;
class ObjectCore;
class WeaponCore;

class CharacterWeapon : public eng::Component, public HeldWeaponSource {
 public:
  static inline const std::string kWeaponTag = "Weapon";
  static inline const std::string kMeleeTag = "Melee";
  static constexpr float kMergeSeconds = 0.5f;
  static constexpr int kBurstShots = 4;
  static constexpr float kBurstPause = 2.0f;
  static constexpr float kMeleeReach = 2.5f;
  // A Hand gun sits this share of the hand line beyond its hand point.
  static constexpr float kHandLineShare = 0.2f;
  static constexpr float kHoldSlack = 0.01f;

  std::string TypeName() const override { return "CharacterWeapon"; }

  // ---- fields, in declaration order ----
  std::vector<eng::Ref<eng::Object>> weaponConnect;  // hand points: left hand, right hand, head
  eng::Ref<UtilityCore> utilityCore;
  eng::Ref<eng::Object> characterWeaponSelected;  // set once the item is in the hand
  eng::Ref<ObjectCore> objectCore;                // set when the item is taken
  std::string characterWeaponTag;
  float scaleForce = 5.0f;
  float randomOffsetRotation = 5.0f;
  bool IsWeaponMerging_ = false;
  bool IsWeaponReady_ = false;
  bool IsWeaponAuto = false;
  eng::Ref<eng::Object> targetAim;
  eng::Ref<ObjectCore> targetAimCore;
  float targetDistance = 3.0f;
  eng::Ref<eng::Object> WeaponConnectionPosition;
  eng::Ref<WeaponCore> weaponCore;
  eng::Ref<eng::Object> MeleeConnectPosition;
  float rotationOffset = 0.0f;
  int numberBullet = 0;
  float attackDelayTimer = 0.0f;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  // The root's events.
  void OnWeaponActiveIntoCharacter(eng::Object* weapon);
  void OnRemoveCharacter();

  // HeldWeaponSource.
  bool IsWeaponReady() const override { return IsWeaponReady_; }
  bool IsWeaponMerging() const override { return IsWeaponMerging_; }
  eng::Object* WeaponSelected() const override { return characterWeaponSelected.Get(); }
  // Starts the attack on the nearest other character within distance, or stops the one under way.
  void OnAimWeapon(float distance) override;
  void OnHeldWeaponRemoved(eng::Object* weapon) override;
  PoolName GetWeaponID() const override;
  eng::Object* GetWeaponSelected() const { return characterWeaponSelected.Get(); }

 private:
  void CaculateWeapon(eng::Object* weapon);
  void CaculateMelee(eng::Object* weapon);
  // Carries the item to the hand point over kMergeSeconds; onArrive runs when it is there.
  void MergeTo(eng::Transform* point, void (CharacterWeapon::*onArrive)());
  void ArriveInHand();
  void ArriveFacingTarget();
  void KeepInHand();
  void KeepGun(WeaponCore& gun);
  void KeepMelee();
  void AttackTarget();
  void AttackWithGun(WeaponCore& gun);
  void AttackWithMelee();
  void ShotStep();
  // The held item is still in the life it was taken in.
  bool ItemAlive() const;
  bool TargetAlive() const;
  void ClearTarget();
  eng::Object* Point(size_t i) const;
  static eng::Transform* Tr(const eng::Ref<eng::Object>& o) { return o ? o->transform() : nullptr; }
  eng::Vector3 RootPosition() const;

  uint32_t itemLife_ = 0;
  uint32_t targetLife_ = 0;
  eng::Tween merge_;
};

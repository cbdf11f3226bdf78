// The titan skills aimed with the control screen's attack stick: a side gun, a side laser shooter,
// an eye beam, blade arms (their blades carry TitanWeaponCollider) and a ring of small guns circling
// the titan. All but the ring act only while the stick points to their side; their shots carry the
// titan's root as owner, so they never hurt the titan itself.
#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/physics/joint2d.h"
#include "engine/render/line_renderer.h"
#include "game/characters/character_skill.h"
#include "game/framework/object_template.h"
#include "game/framework/sound_id.h"
#include "game/items/fire_animation.h"
#include "game/sandbox/item_interfaces.h"

// Signed degrees of a direction from +x, in (-180, 180]; 0 for a direction of length 1e-5 or less.
float SkillRadian(eng::Vector2 direction);

class GunSkill : public CharacterSkillPrefabs {
 public:
  enum class Dirction : int { Left = 0, Right = 1 };
  static constexpr float kMaxTurn = 40.0f;
  std::string TypeName() const override { return "GunSkill"; }
  Dirction dirction = Dirction::Left;
  eng::Ref<eng::HingeJoint2D> _connect;  // holds the arm still while aiming
  const ObjectTemplate* bulletPrefab = nullptr;
  Sound sound = Sound::Pistol;
  float bulletPerSecond = 5.0f;
  float bulletSpeed = 30.0f;
  eng::Ref<eng::Object> _bulletSpawn;
  eng::Ref<FireAnimation> _animation;
  float rateOfFire = 1.0f;
  float delayOfFire = 0.0f;
  bool IsRandomSpawnedBulletPosition = true;
  float aim = 0.0f;  // the turn from its resting direction, degrees

  void UsingSkills() override;
  void EnableSkill() override;
  void Shot(eng::Vector3 direction);
  void CaculateShotWithTime(eng::Vector3 direction);
  void CaculateLeft(eng::Vector2 direction);
  void CaculateRight(eng::Vector2 direction);

 private:
  void Turn(float degrees);
};

class LaserSkill : public CharacterSkillPrefabs {
 public:
  std::string TypeName() const override { return "LaserSkill"; }
  std::string Position = "Left";
  eng::Ref<eng::HingeJoint2D> arm1, arm2;
  float NumberBulletPerSecond = 2.0f;
  const ObjectTemplate* BulletPrefabs = nullptr;
  eng::Ref<eng::Object> BulletSpawn;
  float BulletDamage = 25.0f;
  float BulletSpeed = 40.0f;
  float timer = 0.0f;
  float timeDelay = 0.5f;

  void UsingSkills() override;
  void EnableSkill() override;
  void CaculateBullet(eng::Vector2 joystickValue);
};

class EngineLaserSkill : public CharacterSkillPrefabs {
 public:
  static constexpr float kTick = 0.2f;
  static constexpr float kReach = 1000.0f;
  std::string TypeName() const override { return "EngineLaserSkill"; }
  eng::Ref<eng::LineRenderer> laser;  // its end point is written in its local space
  eng::Vector2 vecDirection;
  float timer = 0.0f;

  void UsingSkills() override;
  void EnableSkill() override;
  void DisableSkill() override;
  void CaculateDamageWithObject(const eng::RaycastHit2D& hit);

 private:
  void SetEnd(eng::Vector3 localEnd);
};

class CutSkill : public CharacterSkillPrefabs {
 public:
  enum class Dirction : int { Left = 0, Right = 1 };
  std::string TypeName() const override { return "CutSkill"; }
  Dirction dirction = Dirction::Left;
  eng::Ref<eng::HingeJoint2D> arm1, arm2;
  bool cut = false;
  float motorSpeed = 500.0f;

  void UsingSkills() override;
  void CaculateLeftArm(eng::Vector2 joystick);
  void CaculateRightArm(eng::Vector2 joystick);
  static float GetRadian(eng::Vector2 direction) { return SkillRadian(direction); }

 private:
  void Motors(bool on, float speed = 0.0f);
  float ArmAngle() const;
};

class TitanWeaponCollider : public eng::Component, public TitanBladeSource {
 public:
  std::string TypeName() const override { return "TitanWeaponCollider"; }
  float Damage = 25.0f;
  eng::Ref<::CutSkill> CutSkill;
  std::string GetState() const;
  float BladeDamage() const override { return Damage; }
  eng::Vector2 GetDirection() const override;
};

class ShootBulletTv : public CharacterSkillPrefabs {
 public:
  static constexpr float kTopSpeed = 100.0f;
  static constexpr float kSpeedUpSeconds = 5.0f;
  std::string TypeName() const override { return "ShootBulletTv"; }
  const ObjectTemplate* gunPrefab = nullptr;
  float startRadius = 2.0f;
  int numGuns = 8;
  float speed = 50.0f;  // degrees per second of the ring's turn
  float angleOffset = 0.0f;
  float currentRadius = 0.0f;
  bool isAttack = false;
  float timeDelay = 0.2f;

  void UsingSkills() override;
  void EnableSkill() override;
  void DisableSkill() override;
  void Init();
  void HideAttack();
  void RotateBalls();
  virtual eng::Routine PushSpeed();
  virtual eng::Routine SpawnBalls();

 private:
  void StopRoutines();
  eng::RoutineHandle spawning_, pushing_;
};

class SlashSkill : public CharacterSkillPrefabs {
 public:
  std::string TypeName() const override { return "SlashSkill"; }
};

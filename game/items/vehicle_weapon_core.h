// Armed vehicles: vehicles that fire projectiles from the template pool. The gatling and the twin
// turret are dragged and aimed by finger and fire while "Active" is on; the naval turret anchors
// where it lands and fires at characters in range while on; the tank, the catapult and the rocket
// launcher fire one volley per "Active".
#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/tween.h"
#include "engine/math/math.h"
#include "engine/render/particle_system.h"
#include "game/framework/object_template.h"
#include "game/framework/sound_id.h"
#include "game/items/fire_animation.h"
#include "game/items/vehicle_core.h"

class VehicleWeaponCore : public VehicleCore {
 public:
  std::string TypeName() const override { return "VehicleWeaponCore"; }

  // ---- fields, in declaration order ----
  const ObjectTemplate* bulletPrefabs = nullptr;  // the projectile
  float bulletDamage = 0.0f;
  float bulletPerSecond = 0.0f;  // shots per second of continuous fire (every template sets it)
  float bulletSpeed = 0.0f;
  float lerpDuration = 1.0f;
  Sound shot = Sound::AK47;
  float rateOfFire = 0.0f;   // seconds between shots, set by the start hook
  float delayOfFire = 10.0f;  // time since the last shot
  eng::Ref<eng::Object> spawnButtlet;  // the muzzle
  eng::Ref<eng::Object> point;

  // ---- virtual operations it adds, in slot order ----
  virtual void Shot();
  virtual void ResetParticles();

  // ---- overrides ----
  void Start() override;
  void OnEnableFlip() override { isFlip = true; }
  void OnDisableFlip() override { isFlip = false; }

  // Each frame of continuous fire: a shot once more than rateOfFire passed since the last.
  void CaculateTimeShot();

 protected:
  // A projectile from the template pool, started with the vehicle's damage and speed.
  void Fire(eng::Vector3 at, eng::Vector3 direction, eng::Quaternion rotation);
  // The world point under a screen point (z 0).
  static eng::Vector3 FingerPoint(eng::Vector2 screen);
  // Local Euler angles turned so z reads z + 180.
  static eng::Quaternion TurnedHalf(eng::Quaternion rotation);
  void PlayShotSound() const;
};

// The flip of the gatling, the turret and the naval turret: the mirror flag with the whole vehicle
// turned about y.
class FlippingWeaponVehicle : public VehicleWeaponCore {
 public:
  std::string TypeName() const override { return "FlippingWeaponVehicle"; }
  void Initialized(PoolName id, bool isReverse) override;
  void OnEnableFlip() override;
  void OnDisableFlip() override;
  void OnActionFlip() override;
  void VehicleFlip() override {}
};

// The finger-dragged and finger-aimed mounts (gatling, twin turret).
class AimedWeaponVehicle : public FlippingWeaponVehicle {
 public:
  std::string TypeName() const override { return "AimedWeaponVehicle"; }
  eng::Ref<eng::Object> rotationGun;  // the aimable gun (its handle is a child named "rotation")
  bool isGunRotation = false;
  eng::Vector3 startPosition;
  eng::Vector2 offsetGunMove;
  bool isGunMove = false;
  eng::Ref<FireAnimation> fireAnimation;

  void OnEnable() override;
  void OnDisable() override;
  void OnTouchBegan(eng::RaycastHit2D hit) override;
  void OnTouchEnded(eng::Vector2 touchPosition) override;
  void OnTouchDrag(eng::Vector2 screen);
  void Update() override;
  // Turns the gun toward a world point, within the mount's limits.
  virtual void AimAt(eng::Vector3 finger) = 0;
};

class GalingVehicle : public AimedWeaponVehicle {
 public:
  std::string TypeName() const override { return "GalingVehicle"; }
  void AimAt(eng::Vector3 finger) override;
  void Shot() override;
  void ResetParticles() override;
};

class TuretVehicle : public AimedWeaponVehicle {
 public:
  std::string TypeName() const override { return "TuretVehicle"; }
  eng::Ref<eng::Object> spawnBulletExtra;  // the second muzzle
  void AimAt(eng::Vector3 finger) override;
  void Shot() override;
};

class TankVehicle : public VehicleWeaponCore {
 public:
  static constexpr float kRecoilSeconds = 0.1f;
  std::string TypeName() const override { return "TankVehicle"; }
  float maximumRotationGun = 0.0f, minimumRotationGun = 0.0f;
  eng::Ref<eng::Object> rotationGun;  // the turret pivot
  eng::Ref<eng::Object> positionGun;  // the barrel, a child named "position"
  eng::Ref<FireAnimation> fireAnimation;
  std::vector<eng::Ref<eng::ParticleSystem>> smokes;
  bool isActive = false;
  bool isGunRotation = false;

  void Initialized(PoolName id, bool isReverse) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnTouchBegan(eng::RaycastHit2D hit) override;
  void OnTouchEnded(eng::Vector2 touchPosition) override;
  void OnTouchDrag(eng::Vector2 screen);
  void AimAt(eng::Vector3 finger);
  void OnActionActive() override;
  void Shot() override;
  void ResetParticles() override;
  void VehicleFlip() override {}
};

class NavalTurretVehicle : public FlippingWeaponVehicle {
 public:
  std::string TypeName() const override { return "NavalTurretVehicle"; }
  eng::Ref<FireAnimation> fireAnimation;
  eng::Ref<eng::Object> centerRotation;  // the aiming pivot
  eng::Ref<eng::Object> centerFlip;      // turned over to face left
  eng::Ref<eng::Object> centerRaycast;
  eng::Ref<eng::Object> target;
  eng::Ref<ObjectCore> targetCore;
  float targetDistance = 5.0f;

  void Initialized(PoolName id, bool isReverse) override;
  void OnCollisionEnter2D(const eng::Collision2D& collision) override;
  void Update() override;
  void Shot() override;
  void ResetParticles() override;
  bool IsAnchored() const;

 private:
  bool TargetLive() const;
};

class HeavyCatapult : public VehicleWeaponCore {
 public:
  // Real seconds between "Active" and the stone leaving.
  static constexpr float kShotDelay = 0.12f;
  std::string TypeName() const override { return "HeavyCatapult"; }

  // The clip player's clips in order: 0 rest, 1 throw. Each is a length and a pose of the arm.
  struct Clip {
    std::string name;
    float length = 0.0f;
    float armAngle = 0.0f;  // local z of the arm at the end of the clip
  };
  std::vector<Clip> catapultAnimation;
  eng::Ref<eng::Object> arm;  // what the clips turn
  bool attacking = false;
  eng::RoutineHandle attackRoutine;

  void Initialized(PoolName id, bool isReverse) override;
  void OnDisable() override;
  void OnActionActive() override;
  void Shot() override;
  void VehicleFlip() override {}

 private:
  eng::Routine Attack();
  void PlayClip(size_t index, float speed);
  eng::Tween shotCall_;
};

class TOSVehicle : public VehicleWeaponCore {
 public:
  static constexpr float kAimSeconds = 1.0f;
  static constexpr float kRocketSpacing = 0.3f;
  std::string TypeName() const override { return "TOSVehicle"; }
  eng::Ref<eng::Object> spawnBulletExtra;
  eng::Ref<eng::Object> rotationGun;
  eng::Ref<eng::Object> rotationGunExtra;
  eng::RoutineHandle firing;
  eng::Vector3 targetPosition;

  void Initialized(PoolName id, bool isReverse) override;
  void RemoveObject() override;
  void OnDisable() override;
  void OnActionActive() override;
  void Shot() override;
  void VehicleFlip() override {}

 private:
  void Rocket(const eng::Ref<eng::Object>& muzzle, const eng::Ref<eng::Object>& tubes);
};

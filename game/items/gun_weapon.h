// GunWeapon: the plain bullet gun (rifles, pistols, machine guns, the plasma and sine blasters). Its
// shot is the standard one: a projectile from the template pool leaves the muzzle along the gun's
// right axis, the muzzle flashes and the shot sounds. Optionally the muzzle height jitters per shot.
#pragma once

#include <string>

#include "game/items/weapon_core.h"

class BulletCore;

class GunWeapon : public WeaponCore {
 public:
  // Half the range of the random muzzle height.
  static constexpr float kMuzzleJitter = 0.2f;

  std::string TypeName() const override { return "GunWeapon"; }

  bool IsRandomSpawnedBulletPosition = false;

  void Shot() override;
  // Shots fired so far (tests and the effects read it).
  int shotCount() const { return shotCount_; }

 protected:
  // The flash and the sound of one shot.
  void ResetParticles();
  // The shot sound alone.
  void PlayShotSound();
  // The muzzle's height for the current side plus a random offset.
  void JitterMuzzle();
  // A projectile from the template pool, not yet launched; nullptr (logged) without a muzzle, a
  // pool, or a projectile class on the template (the instance is then given back).
  BulletCore* TakeProjectile();
  // The standard launch: from `from` along the gun's right axis with this damage and rotation.
  void Launch(BulletCore* bullet, eng::Vector3 from, float damage, eng::Quaternion rot);
  // TakeProjectile, then Launch from the muzzle with the gun's damage and rotation.
  BulletCore* StandardShot();
  eng::Vector3 MuzzlePosition() const;

 private:
  int shotCount_ = 0;
};

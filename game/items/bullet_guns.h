// The bullet guns that differ from the plain gun only in their shot: the acid sprayer, the nail
// gun, the bow, the candy blaster, the cyberpunk pistol, the rocket tube, the shotgun's fan and
// the paper toy gun. The nail gun, bow, candy blaster and cyberpunk pistol keep the projectiles
// they fired, so removing the gun takes its arrows and bolts away too (stuck ones included).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "game/items/gun_weapon.h"

class BulletCore;

// Projectiles one gun fired, each with the life it was fired in: the template pool is shared by
// every gun of a template, so an instance given back and fired again by another gun is no longer
// this gun's to take.
class KeptProjectiles {
 public:
  // Listed once, however often the pool hands the same instance to this gun.
  void Add(eng::Object* projectile);
  // Gives back every listed instance still in the life this gun fired it in.
  void ReturnAll();
  void Clear() { kept_.clear(); }
  size_t size() const { return kept_.size(); }

 private:
  struct Entry {
    eng::Ref<eng::Object> object;
    uint32_t life = 0;
  };
  std::vector<Entry> kept_;
};

class AcidWeapon : public GunWeapon {
 public:
  std::string TypeName() const override { return "AcidWeapon"; }
  void Shot() override;
};

// Nail gun, bow and candy blaster: they keep what they fired until their next spawn.
class KeepingGun : public GunWeapon {
 public:
  KeptProjectiles arrow;
  void Initialized(PoolName id, bool isReverse) override;
  void RemoveObject() override;
};

class ClickGun : public KeepingGun {
 public:
  std::string TypeName() const override { return "ClickGun"; }
  void Shot() override;
};

class BowWeapon : public KeepingGun {
 public:
  std::string TypeName() const override { return "BowWeapon"; }
  void Shot() override;
};

class CandyWeapon : public KeepingGun {
 public:
  std::string TypeName() const override { return "CandyWeapon"; }
  void Shot() override;
};

class CyberpunkWeapon : public GunWeapon {
 public:
  std::string TypeName() const override { return "CyberpunkWeapon"; }
  KeptProjectiles bullets;
  void Shot() override;
  void RemoveObject() override;
};

class RocketWeapon : public GunWeapon {
 public:
  std::string TypeName() const override { return "RocketWeapon"; }
  void Shot() override;
};

// Pellets fanned offSetDirection degrees apart about the aim, sharing the damage.
class ShotGunWeapon : public GunWeapon {
 public:
  std::string TypeName() const override { return "ShotGunWeapon"; }
  float totalBulletOneShot = 3.0f;
  float offSetDirection = 1.0f;
  void Shot() override;
  // The headings of one fan, in degrees, for a gun aimed at `aim` degrees.
  std::vector<float> FanAngles(float aim) const;
};

// Drops a paper sheet at the muzzle, never aimed, taken back 5 s later.
class PaperWeapon : public GunWeapon {
 public:
  static constexpr float kSheetSeconds = 5.0f;
  std::string TypeName() const override { return "PaperWeapon"; }
  void Shot() override;
};

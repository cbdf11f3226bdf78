// The KillThem weapons: items the player places before a round that then fight on their own while
// it runs. Three turrets (acid gun, crossbow, flame thrower) aim at and shoot the nearest character
// in their range, the mine blows up at the first touch, and the saw blades spin. Each listens to the
// hub's round events (play, stop, upgrade) while enabled and shows the look of its saved level.
#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/physics/physics_types.h"
#include "game/framework/pool_name.h"
#include "game/items/beam_guns.h"
#include "game/items/boom_core.h"
#include "game/items/bullet_guns.h"
#include "game/items/gun_weapon.h"
#include "game/items/melee_weapons.h"

class SmartRotation;

class IMode2Object {
 public:
  virtual ~IMode2Object() = default;
  // The round starts.
  virtual void Play() = 0;
  // The round ends.
  virtual void Stop() = 0;
  // "<pool name>|<new level>": the upgrade popup raised an item's saved level.
  virtual void Upgrade(std::string _info) = 0;
};

namespace mode2 {

inline constexpr int kLevelCount = 3;

// The saved level of the item; an item without one gets (id, 1) in the record in memory.
int SavedLevel(PoolName id);
// The look shown for a saved level: level - 1, within the three looks.
int LookIndex(int level);
// The level an upgrade text gives the item; false when it is for another item or malformed.
bool ParseUpgrade(const std::string& info, PoolName id, int* level);
// Shows entry index and hides the others; the shown entry (nullptr when index is outside).
eng::Object* ShowLevel(const std::vector<eng::Ref<eng::Object>>& levels, int index);

}  // namespace mode2

// What the three turrets share, on top of their gun class.
template <class Gun>
class Mode2Turret : public Gun, public IMode2Object {
 public:
  eng::Ref<eng::Object> attackZone;  // shown while the turret waits for a round
  eng::Ref<eng::Object> testZone;    // its distance, taken when a round starts, is the range
  float redZone = 5.0f;
  bool isTarget = false;             // a character is in range this frame
  std::vector<eng::Ref<eng::Object>> levelObjects;

  void Initialized(PoolName id, bool isReverse) override;
  void OnEnable() override;
  void OnDisable() override;
  // Replaces the two-finger firing: fingers never fire a turret.
  void Update() override;
  // Only the aim: powers do not move a turret.
  void FixedUpdate() override;

  void Play() override;
  void Stop() override;
  void Upgrade(std::string _info) override;
  void SetLevelObject(int level);
  // The character it shoots at now (nullptr: none).
  eng::Object* Target() const { return target_.Get(); }

 protected:
  // Turns to face a target on the other side (the crossbow only rotates).
  virtual bool FacesTarget() const { return true; }
  // Stops a continuous shot when nobody is in range.
  virtual bool StopsWithoutTarget() const { return true; }

 private:
  eng::Ref<eng::Object> target_;
};

class Mode2AcidGun : public Mode2Turret<GunWeapon> {
 public:
  std::string TypeName() const override { return "Mode2AcidGun"; }
};

class Mode2CrossBow : public Mode2Turret<BowWeapon> {
 public:
  std::string TypeName() const override { return "Mode2CrossBow"; }

 protected:
  bool FacesTarget() const override { return false; }
  bool StopsWithoutTarget() const override { return false; }
};

class Mode2FlameThrower : public Mode2Turret<FlameThrower> {
 public:
  std::string TypeName() const override { return "Mode2FlameThrower"; }
};

class Mode2MineBoom : public BoomCore, public IMode2Object {
 public:
  std::string TypeName() const override { return "Mode2MineBoom"; }

  float DamageZone = 5.0f;
  bool IsUsing = false;  // armed: a round runs
  std::vector<eng::Ref<eng::Object>> levelObjects;

  void Initialized(PoolName id, bool isReverse) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnCollisionEnter2D(const eng::Collision2D& collision) override;

  void Play() override { IsUsing = true; }
  void Stop() override { IsUsing = false; }
  void Upgrade(std::string _info) override;
  void SetLevelObject(int level);
};

class Mode2SawBladeMelee : public MeleeWeapon, public IMode2Object {
 public:
  std::string TypeName() const override { return "Mode2SawBladeMelee"; }

  std::vector<eng::Ref<eng::Object>> levelObjects;  // paired with cols by index
  eng::Ref<SmartRotation> spin;                     // on the child that holds the looks

  void Initialized(PoolName id, bool isReverse) override;
  void OnEnable() override;
  void OnDisable() override;

  void Play() override;
  void Stop() override;
  void Upgrade(std::string _info) override;
  void SetLevelObject(int level);
  bool IsSpinning() const;
};

// SpawnSystem: the play scene's spawner and registry of live objects. It puts the chosen item into
// the arena where the player taps empty space (within a cool-down and the current mode's limits),
// removes the object tapped in remove mode, keeps the list of every live pooled object (effects
// apart) and the count of live characters, and answers the nearest-character, -weapon and -machine
// queries. It owns the registry; the objects belong to their pools.
#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"
#include "engine/physics/physics_types.h"
#include "game/framework/mono_singleton.h"
#include "game/framework/pool_name.h"

class ObjectCore;

class SpawnSystem : public MonoSingleton<SpawnSystem> {
 public:
  // Spawns go this far below the finger.
  static constexpr float kBelowFinger = 0.5f;
  // Titans are never placed lower than this.
  static constexpr float kTitanFloorY = -2.2f;

  std::string TypeName() const override { return "SpawnSystem"; }

  std::vector<eng::Ref<eng::Object>> lstObject;  // live objects in the order they left their pools
  int IngoreLayerMask = 0;       // layers whose colliders under the finger block a spawn
  bool IsReverse = false;        // spawned objects turned 180 degrees about the view axis
  int MaxNumberOfCharacter = 10;
  int NumberOfCharacter = 0;     // live "People" objects
  int MaxNumberOfObject = 5;     // most non-character objects in KillThem
  float NumberTimeSpawn = 0.5f;  // seconds between two spawns
  float TimeSpawn = 0.0f;        // seconds since the last spawn
  bool IsSpawn = false;          // the cool-down is over
  std::vector<eng::Object*> lstCharacter;  // buffer of GetAllCharacter
  PoolName ItemSelect = PoolName::None;

  // Live entries not tagged "People" (a dying character stays listed a while but is no object).
  int NumberOfObject() const;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  // Hub handlers.
  void OnCreateObject(eng::Object* go);
  void OnRemoveObject(eng::Object* obj);
  void OnTouchPBegan(eng::Vector2 touchPosition);
  void OnTouchBegan(eng::RaycastHit2D hit);
  void OnItemSelected(PoolName item);

  // Takes an object of pool id at the position, unrotated (180 degrees with IsReverse), and
  // initialises it. Nullptr when the pool has nothing to give.
  ObjectCore* SpawnWithId(eng::Vector3 position, PoolName id);
  // Returns every live object to its pool (objects without an ObjectCore are destroyed).
  void ClearAllObject();
  // Called by the character controllers when they are removed.
  void OnRemoveCharacter(eng::Object* go);

  // The spawn itself: 0.5 below the point, titans no lower than -2.2.
  void Spawn(eng::Vector3 position);
  bool IsSpawnObjectWithGameMode() const;
  static bool IsTitan(PoolName id);
  // The ids counted against MaxNumberOfCharacter.
  static bool IsCappedCharacter(PoolName id);

  // Queries; distances are 2D to each candidate's GetPosition(), strictly smaller wins (so the
  // earliest registered wins ties). Each gives the candidate's object, or nullptr.
  eng::Object* GetCharacter() const;
  const std::vector<eng::Object*>& GetAllCharacter();
  eng::Object* GetNearestCharacter(eng::Vector3 center) const;
  eng::Object* GetNearestCharacter(const eng::Object* mine, eng::Vector3 center) const;
  eng::Object* GetCharacterWithinDistance(eng::Vector3 center, float outOfDistance) const;
  eng::Object* GetCharacterWithinDistance(const eng::Object* mine, eng::Vector3 center, float outOfDistance) const;
  // A free "Melee", or a free "Weapon" that is a PickupWeapon: what a character may pick up.
  eng::Object* GetWeaponWithinDistance(eng::Vector3 center, float outOfDistance) const;
  eng::Object* GetJetpackWithinDistance(eng::Vector3 center, float outOfDistance) const;
  // A free "Machine" whose UsableMachine says it can be used.
  eng::Object* GetMachineCanUsingWithinDistance(eng::Vector3 center, float outOfDistance) const;
  eng::Vector2 GetDirectionToTheNearestCharacter(eng::Vector3 center) const;

 private:
  // A live candidate: present, active, with an ObjectCore that is not Broken.
  static ObjectCore* Live(const eng::Ref<eng::Object>& entry);
  eng::Object* Nearest(eng::Vector3 center, float outOfDistance,
                       const std::function<bool(const ObjectCore&)>& accept) const;
};

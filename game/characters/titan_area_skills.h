// The titan skills that act on the whole arena: the black hole, the stun, the map laser with its
// beams, the drill storm with its drills and the frequency pulse. Most only broadcast a titan
// ability through the hub with a world point and the titan's root; every object reacts, the
// titan's own root excepted. The pulse raises an ordinary area hit instead.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/core/life_token.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/tween.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/line_renderer.h"
#include "game/characters/character_skill.h"
#include "game/framework/object_template.h"

class LaserTitanHandle;

class BlackHoleSkill : public CharacterSkillPrefabs {
 public:
  std::string TypeName() const override { return "BlackHoleSkill"; }
  eng::Ref<eng::Object> blackHole;                  // the swirl shown while it runs
  std::vector<eng::Ref<eng::Rigidbody2D>> centers;  // pinned while it runs
  void UsingSkills() override;
  void EnableSkill() override;
  void DisableSkill() override;
};

class StunDownSkill : public CharacterSkillPrefabs {
 public:
  std::string TypeName() const override { return "StunDownSkill"; }
  std::vector<eng::Ref<eng::Rigidbody2D>> centers;
  void EnableSkill() override;
  void DisableSkill() override;
};

class MapLaserSkill : public CharacterSkillPrefabs {
 public:
  static constexpr size_t kSlots = 4;
  std::string TypeName() const override { return "MapLaserSkill"; }
  const ObjectTemplate* lightingPrefab = nullptr;  // the beam
  std::vector<eng::Ref<eng::Object>> screenObjects;
  std::array<eng::Ref<LaserTitanHandle>, kSlots> laserObject;
  std::vector<eng::Vector2> positions;  // one beam each; past the four slots they are not used
  void UsingSkills() override;
  void EnableSkill() override;
  void DisableSkill() override;
  // A fresh random point inside the arena for every entry of positions.
  void GenerateRandomPositions();

 private:
  size_t Beams() const { return std::min(positions.size(), kSlots); }
  // The life each slot's beam was lent in: one that ended by itself is the pool's again.
  std::array<eng::LifeToken, kSlots> lives_{};
};

class MapDrillSkill : public CharacterSkillPrefabs {
 public:
  static constexpr int kWaves = 20;
  std::string TypeName() const override { return "MapDrillSkill"; }
  const ObjectTemplate* drillPrefab = nullptr;
  std::vector<eng::Vector2> positions;  // catalogue data
  void EnableSkill() override;
  void DisableSkill() override;
  // The storm: two drills a wave, a random half to one second apart.
  eng::Routine SettingInstanceDrill();
  void InstanceDrill(bool isFlip);
  eng::Vector2 GenerateRandomPositions();
};

class FrequencySkill : public CharacterSkillPrefabs {
 public:
  std::string TypeName() const override { return "FrequencySkill"; }
  float damageSize = 5.0f;
  std::vector<eng::Ref<eng::Object>> effectSkills;  // restarted by each pulse
  void EnableSkill() override;
  void DisableSkill() override;
};

// One map-laser beam: it grows from its origin down to the arena surface in 0.25 s, stays, and
// 4.75 s after it started collapses downward and goes back to the template pool.
class LaserTitanHandle : public eng::Component {
 public:
  static constexpr float kGrowSeconds = 0.25f;
  static constexpr float kLifeSeconds = 4.75f;
  static constexpr float kRayDistance = 1000.0f;
  std::string TypeName() const override { return "LaserTitanHandle"; }
  const ObjectTemplate* beamLineRendererPrefab = nullptr;
  const ObjectTemplate* beamEndPrefab = nullptr;
  eng::Ref<eng::Object> laserBeam;  // the beam's origin
  eng::Ref<eng::Object> beamEnd, beam;
  eng::Ref<eng::LineRenderer> line;
  eng::Vector3 startPosition, endPosition, endTween;

  void Initialized();
  void SpawnBeam();
  void SpawnEndBeam();
  void OutofTime();
  void RemoveBeam();
  void Update() override;

 private:
  eng::Vector3 Origin() const;
  eng::Tween lifeDelay_;
};

// One drill of the storm: it rises along its own axis until above targetPos's height, then slides
// back down at a fifth of the speed and goes back to the pool once below where it started.
class ChildDrillAttack : public eng::Component {
 public:
  std::string TypeName() const override { return "ChildDrillAttack"; }
  float speed = 5.0f;
  bool isAttack = false;
  eng::Vector2 targetPos;
  eng::Vector2 currentPos;
  bool isSwitch = false;  // on the way back
  void SetActiveAttack(bool attack, eng::Vector2 current);
  void Move(bool isDef);
  void Update() override;
};

// CharacterPart: one body part of a ragdoll character or titan, and the damage sink its contact
// router calls. It owns the part's hit points and state (Strong, Normal below 60, Dead below 30
// with the limb released, Destroy at 0), the power that has taken it and its ticks, the blood and
// hit effects it parents under itself, its destruction (a delayed shrink, or a shatter when iced)
// and the freeze pose lock. Every change of hit points is reported to the root, which decides
// whether the whole character is broken.
//
// CharacterBalance keeps a standing part turned toward its target angle, the shortest way.
#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/tween.h"
#include "engine/math/math.h"
#include "engine/physics/joint2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/sprite_renderer.h"
#include "game/framework/pool_name.h"
#include "game/sandbox/enum_variable.h"
#include "game/sandbox/utility_damage.h"

class UtilityCore;
class Pixel2DCaculate;
class CharacterBalance;

class CharacterPart : public UtilityDamage {
 public:
  // Hit points below which a part turns Normal, and below which it dies.
  static constexpr float kNormalHp = 60.0f;
  static constexpr float kDeadHp = 30.0f;
  static constexpr float kMaxHp = 999.0f;
  // Seconds between two power or syringe ticks (game time).
  static constexpr float kTickSeconds = 2.0f;
  // Real seconds between a part's destruction and the start of its shrink.
  static constexpr float kDestroyDelay = 3.0f;

  std::string TypeName() const override { return "CharacterPart"; }

  // ---- fields, in declaration order ----
  CharacterJoint joint = CharacterJoint::Normal;
  CharacterSupport support = CharacterSupport::Normal;
  CharacterPosition position = CharacterPosition::Body;
  CharacterState state = CharacterState::Strong;
  float hp = 130.0f;   // maximum hit points
  float _hp = 130.0f;  // current hit points
  PowerType powerType = PowerType::None;
  eng::Ref<eng::Object> point;  // hit marker "Point", made on first use
  eng::Vector3 postition;       // rest local position
  eng::Quaternion rotation;     // rest local rotation
  eng::Ref<eng::SpriteRenderer> sr;
  eng::Ref<eng::Rigidbody2D> rb;
  eng::Ref<Pixel2DCaculate> pixel2d;
  eng::Ref<CharacterBalance> balance;
  eng::Ref<eng::HingeJoint2D> joint2D;  // the joint to the parent part
  PoolName collisionEffect = PoolName::None;
  PoolName healEffect = PoolName::None;
  bool isCreatedBloodEffect = false;
  bool initializeForTheFirstFime = false;
  bool seatedThisClean = false;  // the last clean put this part back on its parent's socket
  std::vector<eng::Ref<CharacterPart>> connects;  // neighbours fire and ice spread to
  eng::RoutineHandle FireEffectCorotine;
  eng::RoutineHandle IceEffectCorotine;
  eng::RoutineHandle AcidEffectCorotine;
  std::string colorBrown = "66331A";
  eng::Ref<eng::Object> skeleton;  // child "skeleton", shown during a lightning flash
  ParticleType particleType = ParticleType::None;
  eng::Tween DestroyObjectCorotine;  // the pending destroy delay (or the deactivation after it)
  bool IsFrezee = false;

  // ---- UtilityDamage ----
  void AddForce(eng::Vector3 direction, float forceScale, float maxForce) override;
  void AddParticle(ParticleType type, float dps) override;
  void AddSyringe(PoolName type, eng::Color color, float dps) override;
  void CaculateDamage(float damage, eng::Vector3 collitionDirection, eng::Vector3 collitionPostion,
                      float collisionForce) override;
  void CaculateDamage(float damage, eng::Vector3 direction, eng::Vector3 position) override;
  void CaculateEffect(eng::Vector3 direction) override;

  // ---- called by the roots ----
  // [0] the hit effect, [1] the blood effect.
  void SetupCharacter(const std::vector<PoolName>& effect);
  // Reset after a spawn: full hit points, kinematic body, rest pose.
  void InitializedPart();
  // Heal reset (heart syringe, clean action).
  void CleanPart();
  // Stops the ticks, tweens and pending destruction, and returns the pooled effects under the part.
  void ClearEffect();
  void AddPower(PowerType type, float dps);
  void LightingEffect();
  void LaserEffect();
  void OnActionFrezee();
  void CleanFrezee();
  eng::Vector2 GetPosition() const;
  eng::Rigidbody2D* GetRB() const { return rb.Get(); }

  // The contact loss for a damage at a contact force: |clamp(force, 0, 70) - 50| / 25 x damage.
  static float ContactLoss(float damage, float collisionForce);
  // Whether a child of this lower-cased name stays under the part when effects are cleared.
  static bool IsKeptChild(const std::string& lowerName);

  bool IsIced() const { return powerType == PowerType::Ice; }
  bool IsDestroyed() const { return state == CharacterState::Destroy; }

 private:
  void CacheComponents();
  void CaculateHpAndSetState(float forceMagnitude);
  void DisableJoint();
  void DestroyObject(float forceMagnitude);
  void CaculateBalanceWithHP();
  void SpawnPoint(eng::Vector3 worldPosition);
  void SpawnBleedingEffect(eng::Vector3 localPosition);
  void SpawnHealEffect(eng::Vector3 localPosition, eng::Color color);
  eng::Object* SpawnChildEffect(PoolName id, eng::Vector3 localScale);
  void ReseatJoint();
  void SeatOnParent();
  void StopTicks();
  void Deactivate();
  eng::Routine DpsActive(PowerType type, float dps);
  eng::Routine DpsSyring(PoolName type, eng::Color color, float dps);
  void CacculateAcidSyringe(eng::Color color, float dps);
  void CaculateDeadSyringe(eng::Color color);
  void CaculateHeartSyringe();
  void CaculateSupermanSyringe();
  bool IsSuperman();
  bool IsHeld();
  // The life of the character this part belongs to, which delayed work is bound to.
  eng::LifeToken RootLife();
  void ReportState();
  std::vector<std::string> stateReport_;
};

class CharacterBalance : public eng::Component {
 public:
  std::string TypeName() const override { return "CharacterBalance"; }

  eng::Ref<::UtilityCore> UtilityCore;  // the root's, found when it starts
  float targetRotation = 0.0f;          // degrees
  float force = 5.0f;
  eng::Ref<eng::Rigidbody2D> rb;
  bool isBalance = true;
  float forceRate = 1.0f;  // 0.5 once the part is below 60 hit points

  void Start() override;
  void Update() override;

  void InitializedBalance();
  void SetBalance(bool _balance);
  void SetBalance(float _forceRate);

  // (target - current) wrapped into [0, 360), less 360 above 180: the shortest turn, degrees.
  static float ShortestDelta(float targetRotation, float current);
};

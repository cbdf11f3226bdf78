// ObjectCore: the base component of everything the player can spawn (items, vehicles, machines,
// bombs, syringes, materials and, through UtilityCore, the characters and titans). It owns the
// object's one contract with the rest of the game: tag and pool id, selection and broken state,
// the last power broadcast it heard, the action words that are on, the three size steps, the
// pause-time move by finger, and the virtual reactions subclasses override. While enabled it
// listens to the hub's broadcasts, so every live object hears every power, area hit, titan skill,
// message and pause-time touch.
//
// ObjectCollision forwards the contacts of a child collider to the object's ObjectCore.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/math.h"
#include "engine/physics/physics_types.h"
#include "game/framework/pool_name.h"
#include "game/sandbox/enum_variable.h"
#include "game/sandbox/power_data.h"

class ObjectCore : public eng::Component {
 public:
  // Handlers subclasses set to their shattering routine and to the one that puts fragments back.
  using Explodable = std::function<void()>;
  using ExplodableReset = std::function<void()>;

  // Layer whose colliders make a pause-time drop place taken.
  static constexpr int kDropLayer = 29;
  // Top speed of a pause-time move, in units per real second.
  static constexpr float kPauseMoveSpeed = 60.0f;
  // Length of the slide back of MoveTowardsTarget, in real seconds.
  static constexpr float kSlideSeconds = 0.15f;

  std::string TypeName() const override { return "ObjectCore"; }

  // ---- fields, in declaration order ----
  std::string Tag;                              // copied from the object's tag when it is created
  PoolName Id = PoolName::None;                 // the pool RemoveObject returns the object to
  ::DragState DragState = ::DragState::None;    // Selection while the player holds this object
  ::PowerData PowerData;                        // the last power broadcast received
  ::PowerData PowerOff;                         // never written: the all-zero record
  ::UtilityState UtilityState = ::UtilityState::Normal;
  bool IsConnection = false;                    // a character holds this object
  bool IsExplodable = false;                    // may shatter (template data, read by subclasses)
  std::vector<std::string> Actions;             // the action words now on
  Explodable OnExplodable;
  ExplodableReset OnExplodableReset;
  int scaleIndex = 1;                           // size step now applied (0..2)
  eng::Vector3 defaultScale = eng::Vector3::one();  // local scale when the object was created
  std::array<float, 3> scaleLevel = {0.7f, 1.0f, 1.4f};
  bool IsMoveOnPause = false;                   // a pause-time move by finger is under way
  eng::Vector2 BeganPosition;                   // where that move began
  eng::Vector3 BeganOffset;                     // added to the finger point while moving
  eng::RoutineHandle moveRoutine;               // the running slide of MoveTowardsTarget

  // ---- virtual operations, in slot order ----
  virtual void CharacterConnect(eng::Object* character);
  virtual void CharacterDisconnect(eng::Object* character);
  // Called right after the spawn system took the object from its pool.
  virtual void Initialized(PoolName id, bool isReverse);
  // The auto-attack range factor (a property: read, then write).
  virtual float GetAutoSizeRate() const { return 1.0f; }
  virtual void GetAutoSizeRate(float value) {}
  virtual float GetGravityRate() const { return 1.0f; }
  virtual void SetGravityRate(float value) {}
  virtual float GetScaleRate() const;
  virtual void ScaleUpObject();
  virtual void ScaleDownObject();
  // Enable and disable hooks: the hub subscriptions. Overrides call the base first.
  void OnEnable() override;
  void OnDisable() override;
  virtual void OnReciveMessage(std::string message, std::vector<std::string> args) {}
  virtual void InfluenceOfPower(::PowerData power);
  virtual void OnTitanAbilityChange(TitanSkill ability, eng::Vector3 center, eng::Object* mine);
  virtual void OnTitanBlackHole(eng::Vector3 center, eng::Object* mine) {}
  virtual void OnTitanMapLaser(eng::Vector3 center, eng::Object* mine) {}
  virtual void OnTitanMapLaserHole(eng::Vector3 center, eng::Object* mine) {}
  virtual void OnTitanStunDown(eng::Vector3 center, eng::Object* mine) {}
  // The push (toward the centre) and the fall-off damage of an area hit.
  virtual void CaculateDamageAOE(eng::Vector2 direction, float _damage) {}
  virtual void CaculateEffectAOE(ParticleType type, eng::Vector3 center, float _damage);
  virtual void CaculateEffectAOEFire(ParticleType type, eng::Vector3 center, float _damage) {}
  virtual void CaculateEffectAOEIce(ParticleType type, eng::Vector3 center, float _damage) {}
  virtual void CaculateEffectAOELighting(ParticleType type, eng::Vector3 center, float _damage) {}
  virtual void CaculateEffectAOEBlackHole(ParticleType type, eng::Vector3 center, float _damage) {}
  // Physics-step hook: the current power acts while the play state is Power.
  void FixedUpdate() override;
  virtual void DisablePower();
  virtual void WindPower() {}
  virtual void GravityPower() {}
  virtual void LightingPower();
  virtual void FirePower() {}
  virtual void IcePower() {}
  virtual void WaterPower() {}
  virtual void LaserPower();
  // Back to the pool Id (deactivated; the pool tells the hub).
  virtual void RemoveObject();
  virtual void SetActionIntoObject(const std::string& action);
  virtual void SetActionIntoObject(const std::string& action, const std::vector<float>& values);
  virtual void OnActionFlip() {}
  virtual void OnActionActive();
  virtual void OnActionFrezze();
  virtual void OnActionMakeWeightless(float value);
  virtual void OnActionResize(float value);
  virtual void OnActionClean() {}
  virtual void OnActionAim();
  // Called each frame by a gun that fires at its rate; onShot runs before each shot.
  virtual void CaculateActionAim(std::function<void()> onShot) {}
  virtual void OnActionAuto(float distance);
  virtual void OnActionWalk() {}
  virtual void OnAcidSyringe(eng::Color color, float dps) {}
  virtual void OnDeadSyringe(eng::Color color, float dps) {}
  virtual void OnHeartSyringe() {}
  virtual void OnSupermanSyringe() {}
  virtual void OnZombieSyringe(eng::Color color) {}
  virtual void OnContactEnterMethod(const eng::Collision2D& collision) {}
  virtual void AddForce(eng::Vector2 direction, float force) {}

  // ---- non-virtual operations ----
  bool IsTag(std::string_view tag) const { return Tag == tag; }
  bool IsOwnObject(const eng::Object* go) const { return go && go == gameObject(); }
  bool IsOwnObject(const eng::Transform* t) const { return t && t->gameObject() == gameObject(); }
  bool IsEnable() const;
  // The torso "body-1" for characters, else the object's own position.
  eng::Vector3 GetPosition() const;
  eng::Object* GetCenter() const;
  eng::Transform* GetTransform() const { return transform(); }
  eng::Object* GetObject() const { return gameObject(); }
  bool HasAction(std::string_view action) const;
  // Toggles the word: removed when present, else appended.
  void CheckingAction(const std::string& action);
  void OnExplodableMethod();
  void OnExplodableResetMethod();
  void SetSyringe(PoolName syringeId, eng::Color color, float dps);
  // The hub's area hit.
  void OnAOEDamage(eng::Vector3 center, float size, float damage, ParticleType type);
  // Pause-time moving by finger (real time, so it works with the time scale at 0).
  void TouchBeganPauseState(eng::Transform* trans);
  void OnTouchMovePauseStateMethod(eng::Vector2 vec);
  void OnTouchEndPauseState(eng::Vector2 vec);
  void SetupBeganPauseState();
  // Slides the object to target (+ BeganOffset) over 0.15 s of real time, stopping a running slide.
  void MoveTowardsTarget(eng::Vector3 target);
  void UsingMachine(PoolName id) {}

 protected:
  // Creation: Tag and defaultScale are taken from the object. Overrides call the base first.
  void Awake() override;

 private:
  eng::Routine SlideRoutine(eng::Vector3 target);
  eng::Transform* Torso() const;

  mutable eng::Ref<eng::Object> torso_;  // "body-1", found once
};

// Forwards the contacts of its collider to the ObjectCore of the object (found on the root when
// not set).
class ObjectCollision : public eng::Component {
 public:
  std::string TypeName() const override { return "ObjectCollision"; }
  eng::Ref<ObjectCore> core;

  void Start() override;
  void OnCollisionEnter2D(const eng::Collision2D& collision) override;
};

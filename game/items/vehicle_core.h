// Vehicles: heavy droppable items that move under their own power once the player switches them on
// with the action word "Active". VehicleCore is their shared base (the body, the mirror flag, the
// shatter pieces of the body, the resize and weightless actions, the black-hole pull); the cars,
// the motorbike, the truck and the bus drive, the sleigh slides, the excavator hunts the nearest
// character and strikes with its arm, and the jump pole launches whatever landed on it.
#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/tween.h"
#include "engine/math/math.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/joint2d.h"
#include "engine/physics/rigidbody2d.h"
#include "game/sandbox/object_core.h"
#include "game/sandbox/object_explodable.h"

class CharacterControl;

class VehicleCore : public ObjectCore {
 public:
  // Impulse factor of AddForce: a push handed to a vehicle moves a heavy body.
  static constexpr float kPushFactor = 300.0f;
  static constexpr float kResizeSeconds = 0.2f;

  std::string TypeName() const override { return "VehicleCore"; }

  // ---- fields, in declaration order ----
  eng::Ref<eng::Rigidbody2D> rb;  // fetched on the first Initialized only
  bool isFlip = false;            // faces the other way
  bool isInitialized = false;     // rb was fetched
  std::vector<eng::Ref<::ObjectExplodable>> explodables;  // shatter pieces of the body
  float _lastScale = 1.0f;        // the last size factor set by the resize action

  // ---- virtual operations VehicleCore adds, in slot order ----
  // Start is the start hook (empty here).
  void Start() override {}
  virtual void OnEnableFlip() { isFlip = true; }
  virtual void OnDisableFlip() { isFlip = false; }
  // A touch on a collider of the root object with the vehicle's tag selects it.
  virtual void OnTouchBegan(eng::RaycastHit2D hit);
  virtual void OnTouchEnded(eng::Vector2 touchPosition);
  // Turns toward the nearest character while held (nothing calls it; the vehicles replace it).
  virtual void VehicleFlip();

  // ---- ObjectCore operations it overrides ----
  void Initialized(PoolName id, bool isReverse) override;
  void AddForce(eng::Vector2 direction, float force) override;
  void OnEnable() override;
  void OnDisable() override;
  void CaculateEffectAOEBlackHole(ParticleType type, eng::Vector3 center, float _damage) override;
  float GetGravityRate() const override;
  float GetScaleRate() const override { return _lastScale; }
  void OnActionMakeWeightless(float value) override;
  void OnActionResize(float value) override;

 protected:
  // The world position of an object (or of the vehicle when it is gone).
  eng::Vector2 PointOf(const eng::Ref<eng::Object>& o) const;
  // A continuous force of -(unit right axis) x magnitude at the point.
  void DriveAt(eng::Vector2 point, float magnitude);
};

// The vehicles that drive on their wheels while "Active" is on: the force acts at the last wheel.
class WheeledVehicle : public VehicleCore {
 public:
  std::string TypeName() const override { return "WheeledVehicle"; }
  bool IsActive = false;
  std::vector<eng::Ref<eng::Object>> wheels;
  float forceMagnitude = 500.0f;

  void Initialized(PoolName id, bool isReverse) override;
  void OnActionActive() override;
  void Update() override;
  void VehicleFlip() override {}
};

class JeepVehicle : public WheeledVehicle {
 public:
  std::string TypeName() const override { return "JeepVehicle"; }
};
class MotoVehicle : public WheeledVehicle {
 public:
  std::string TypeName() const override { return "MotoVehicle"; }
};
class TruckVehicle : public WheeledVehicle {
 public:
  std::string TypeName() const override { return "TruckVehicle"; }
};

// A bus that drives and breaks apart into panels when area hits hurt it enough; its wheels come
// off, and 4 s after breaking it goes back to its pool.
class BusVehicle : public WheeledVehicle {
 public:
  // One hit above kBreakAtOnce breaks it; otherwise hits add up until they pass kBreakTotal.
  static constexpr float kBreakAtOnce = 500.0f;
  static constexpr float kBreakTotal = 1000.0f;
  // Seconds after breaking when the wheels and pieces are put back, and (1 s later) it is gone.
  static constexpr float kReassembleSeconds = 3.0f;

  std::string TypeName() const override { return "BusVehicle"; }
  eng::Ref<eng::Object> renderObject;  // the whole body's visual, parent of the wheels
  std::vector<eng::Ref<eng::Collider2D>> cols;  // the root's colliders
  float _totalAOEDamage = 0.0f;
  // The joint of each wheel (same order as wheels), on the root.
  std::vector<eng::Ref<eng::Joint2D>> wheelJoints;

  void Initialized(PoolName id, bool isReverse) override;
  void CaculateDamageAOE(eng::Vector2 direction, float _damage) override;
  virtual void ObjectExplodable();
  void RemoveObject() override;
  bool IsBroken() const { return UtilityState == ::UtilityState::Broken; }

 private:
  void PieceStates(bool pieceShown);
  void AttachWheels();
  std::vector<eng::Vector3> wheelPositions_;  // each wheel's local place under renderObject
  std::vector<eng::Quaternion> wheelRotations_;
};

// The sleigh: slides on its runners (the force acts at its centre) and flips with "Flip".
class SantaVehicle : public VehicleCore {
 public:
  std::string TypeName() const override { return "SantaVehicle"; }
  bool IsActive = false;
  float forceMagnitude = 500.0f;

  void Initialized(PoolName id, bool isReverse) override;
  void OnEnableFlip() override;
  void OnDisableFlip() override;
  void OnActionFlip() override;
  void OnActionActive() override;
  void Update() override;
  void VehicleFlip() override {}
};

// Hunts the nearest character: drives up to it and strikes with its three-part arm.
class ExcavatorVehicle : public VehicleCore {
 public:
  enum class AttackState { None = 0, Pending = 1, Attack = 2 };
  // It strikes within this distance of its target and drives toward it beyond.
  static constexpr float kStrikeDistance = 5.0f;
  static constexpr float kRaiseSeconds = 0.5f;
  static constexpr float kStrikeSeconds = 0.5f;
  static constexpr float kSwingSeconds = 1.0f;

  std::string TypeName() const override { return "ExcavatorVehicle"; }
  bool IsActive = false;
  eng::Ref<eng::Object> wheel;               // where the drive force acts
  eng::Ref<eng::Object> body;                // turns to face the target
  std::vector<eng::Ref<eng::Object>> arm;    // three segments
  // Per segment: x the strike angle, y the raised angle (local z, degrees).
  std::vector<eng::Vector2> rotations = {{-30.0f, 40.0f}, {-120.0f, 0.0f}, {-10.0f, 100.0f}};
  eng::Ref<eng::Object> targetCharacter;     // a CharacterControl's object
  AttackState attackState = AttackState::None;
  float forceMagnitude = 500.0f;

  void Initialized(PoolName id, bool isReverse) override;
  void OnActionActive() override;
  void Update() override;
  void VehicleFlip() override {}

 private:
  // The nearest plain character (titans are not taken); none when there is none.
  eng::Object* NearestCharacter() const;
  void TakeTarget(eng::Object* character);
  void SetArmTriggers(bool trigger);
  // Every segment toward its raised (y) or strike (x) angle; `done` runs once, after the last.
  void MoveArm(bool raise, float seconds, std::function<void()> done);
  bool TargetLive() const;
};

// A spring pole: what lands on it is launched upward together, then it rests 1 s.
class JumpPoleMachine : public VehicleCore {
 public:
  static constexpr float kLaunchForce = 20.0f;
  static constexpr float kRestSeconds = 1.0f;
  // The press clip: squashed over kSquashSeconds, then springing back over kSpringSeconds; the
  // launch comes when the spring starts.
  static constexpr float kSquashSeconds = 0.3f;
  static constexpr float kSpringSeconds = 0.1f;

  std::string TypeName() const override { return "JumpPoleMachine"; }
  bool pusing = false;
  bool reset = false;
  eng::Ref<eng::Object> _animation;  // the spring the clip squashes
  std::vector<eng::Ref<ObjectCore>> _objectCollisions;

  void Initialized(PoolName id, bool isReverse) override;
  void OnDisable() override;
  void OnCollisionEnter2D(const eng::Collision2D& collision) override;
  void OnPushup();
  void VehicleFlip() override {}

 private:
  void PlayClip();
  eng::Tween clip_;
  eng::Tween rest_;
};

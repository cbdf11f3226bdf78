// YonduWeapon: the homing arrow. Spawned among characters it flies through each of them in turn
// (overshooting the first), then drops as an ordinary physics object; a tap relaunches it. The
// body parts it touches read it like a projectile (tag "Arrow").
#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/rigidbody2d.h"
#include "game/sandbox/enum_variable.h"
#include "game/sandbox/item_interfaces.h"
#include "game/sandbox/object_core.h"

class YonduWeapon : public ObjectCore, public ProjectileSource {
 public:
  static inline const std::string kMarkerName = "Yondu Target";
  // The marker past a character after the first: half a unit along the diagonal.
  static constexpr float kDiagonalOffset = 0.35355338f;
  static constexpr float kArrivalDistance = 0.1f;
  static constexpr float kTapDistance = 0.5f;
  static constexpr float kMaxTurn = 40.0f;  // degrees per frame of the drawn heading

  std::string TypeName() const override { return "YonduWeapon"; }

  // ---- fields, in declaration order ----
  bool isActive = false;
  eng::Ref<eng::Object> active;        // shown while flying
  eng::Ref<eng::Object> targetObject;  // the marker it flies to
  float speed = 5.0f;
  float additionalFlightDistance = 2.0f;
  float previousAngle = 0.0f;
  std::vector<eng::Ref<eng::Object>> targets;
  eng::Ref<eng::Rigidbody2D> rb;
  int targetNumber = 0;
  float damage = 20.0f;
  eng::Vector3 direction;
  float sizeEffect = 1.5f;
  ::ParticleType particleType = ::ParticleType::None;
  ::DamageType damageType = ::DamageType::Damage;
  eng::Vector2 beganPoint;

  // ---- virtual operations it adds ----
  virtual void OnTouchBegan(eng::RaycastHit2D hit);
  virtual void OnTouchEnded(eng::Vector2 touchPosition);

  void Initialized(PoolName id, bool isReverse) override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  // Moves the marker to the next character, or ends the flight after the last one.
  void FindTarget();

  Hit ProjectileHit() const override { return {direction, sizeEffect, damage, particleType, damageType}; }
  eng::Transform* GetIgnore() override { return nullptr; }
  bool IsSelected() const { return DragState == ::DragState::Selection; }

 private:
  void RefreshTargets();
  void SetFlying(bool on);
  eng::Object* Marker();
  // The character's centre (its torso), or nullptr when it is gone.
  eng::Object* TargetAt(int index) const;
};

// 2D joints between the body on this object and a connected body (or the world). Each joint keeps its
// own definition and owns the Box2D joint built from it; the physics world (re)builds it at the next
// sync after a change of body, anchor, enabled state or kind, and leaves it unbuilt while either body
// is disabled or inactive.
#pragma once

#include <cstdint>
#include <limits>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/physics/physics_types.h"

class b2Body;
class b2Joint;

namespace eng {

class PhysicsWorld;
struct JointBuild;

struct JointMotor2D {
  float motorSpeed = 0.0f;        // degrees per second (slider: units per second)
  float maxMotorTorque = 10000.0f;  // slider: the motor's maximum force
};
struct JointAngleLimits2D {
  float min = 0.0f;  // degrees
  float max = 359.0f;
};
struct JointTranslationLimits2D {
  float min = 0.0f;
  float max = 0.0f;
};
struct JointSuspension2D {
  float dampingRatio = 0.7f;
  float frequency = 2.0f;
  float angle = 90.0f;  // world direction of travel, degrees
};

class Joint2D : public Component {
 public:
  Joint2D();
  ~Joint2D() override;

  // The body on this joint's own object (a joint needs one; without it the joint stays inert).
  Rigidbody2D* attachedRigidbody() const;
  // None connects to the world; a connected body destroyed later leaves the joint inert.
  Rigidbody2D* connectedBody() const { return connected_.Get(); }
  void set_connectedBody(Rigidbody2D* rb);

  // In this object's local space (scale applied).
  Vector2 anchor() const { return anchor_; }
  void set_anchor(Vector2 a);
  // In the connected body's local space, or a world point without one.
  Vector2 connectedAnchor() const { return connectedAnchor_; }
  void set_connectedAnchor(Vector2 a);
  // On: the connected anchor is recomputed at each build to meet the anchor where it is (default on,
  // off for spring and distance joints, whose connected anchor then defaults to the body's origin).
  bool autoConfigureConnectedAnchor() const { return autoConnectedAnchor_; }
  void set_autoConfigureConnectedAnchor(bool on);
  bool enableCollision() const { return collideConnected_; }
  void set_enableCollision(bool on);

  // Exceeding either (reaction over the last step) breaks the joint: it is unbuilt and disabled,
  // and IJointBreakListener components on this object hear of it after the step.
  float breakForce() const { return breakForce_; }
  void set_breakForce(float f);
  float breakTorque() const { return breakTorque_; }
  void set_breakTorque(float t);
  Vector2 reactionForce() const;
  float reactionTorque() const;

  // Enabled and built.
  bool IsActive() const { return joint_ != nullptr && isActiveAndEnabled(); }
  b2Joint* b2joint() const { return joint_; }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  // Definition changed: rebuild at the next sync.
  void MarkRebuild();
  virtual bool NeedsConnectedBodyAnchor() const { return true; }
  virtual bool UsesConnectedBody() const { return true; }
  virtual void OnConnectedChanged() {}
  // Distance-like joints default to the connected body's own point rather than meeting the anchor.
  void DefaultConnectedAnchorOff() { autoConnectedAnchor_ = false; }
  virtual b2Joint* Create(JointBuild& b) = 0;
  // Push live-tunable values (motors, limits, springs) into the built joint.
  virtual void ApplyLive() {}

  b2Joint* joint_ = nullptr;
  float mirror_ = 1.0f;  // -1 when the own object is mirrored: angles flip

 private:
  friend class PhysicsWorld;
  Ref<Rigidbody2D> connected_;
  bool hasConnected_ = false;
  Vector2 anchor_;
  Vector2 connectedAnchor_;
  bool autoConnectedAnchor_ = true;
  bool collideConnected_ = false;
  float breakForce_ = std::numeric_limits<float>::infinity();
  float breakTorque_ = std::numeric_limits<float>::infinity();
  bool rebuild_ = true;
  int index_ = -1;
  b2Body* builtA_ = nullptr;
  b2Body* builtB_ = nullptr;
};

// Revolute joint: a pin with optional angle limits and motor.
class HingeJoint2D final : public Joint2D {
 public:
  std::string TypeName() const override { return "HingeJoint2D"; }
  bool useMotor() const { return useMotor_; }
  void set_useMotor(bool on);
  JointMotor2D motor() const { return motor_; }
  void set_motor(JointMotor2D m);
  bool useLimits() const { return useLimits_; }
  void set_useLimits(bool on);
  // Own body's angle relative to the connected body, from the pose at the first build.
  JointAngleLimits2D limits() const { return limits_; }
  void set_limits(JointAngleLimits2D l);
  float referenceAngle() const { return referenceAngle_ * Mathf::Rad2Deg; }
  float jointAngle() const;  // degrees, relative to the reference
  float jointSpeed() const;  // degrees per second

 protected:
  b2Joint* Create(JointBuild& b) override;
  void ApplyLive() override;
  void OnConnectedChanged() override;

 private:
  bool useMotor_ = false;
  JointMotor2D motor_;
  bool useLimits_ = false;
  JointAngleLimits2D limits_;
  float referenceAngle_ = 0.0f;  // radians
  bool hasReference_ = false;
};

// Distance joint with a spring; frequency 0 makes it rigid.
class SpringJoint2D final : public Joint2D {
 public:
  SpringJoint2D() { DefaultConnectedAnchorOff(); }
  std::string TypeName() const override { return "SpringJoint2D"; }
  float distance() const { return distance_; }
  void set_distance(float d);
  // On: the distance is measured from the anchors whenever a body or anchor is set and at each
  // build; switched off, the last value stays.
  bool autoConfigureDistance() const { return autoDistance_; }
  void set_autoConfigureDistance(bool on);
  float frequency() const { return frequency_; }
  void set_frequency(float hz);
  float dampingRatio() const { return dampingRatio_; }
  void set_dampingRatio(float r);

 protected:
  b2Joint* Create(JointBuild& b) override;
  void ApplyLive() override;

 private:
  friend class PhysicsWorld;
  float distance_ = 1.0f;
  bool autoDistance_ = true;
  float frequency_ = 1.0f;
  float dampingRatio_ = 0.0f;
};

// Rigid distance, or a rope (only the maximum held) with maxDistanceOnly.
class DistanceJoint2D final : public Joint2D {
 public:
  DistanceJoint2D() { DefaultConnectedAnchorOff(); }
  std::string TypeName() const override { return "DistanceJoint2D"; }
  float distance() const { return distance_; }
  void set_distance(float d);
  bool autoConfigureDistance() const { return autoDistance_; }
  void set_autoConfigureDistance(bool on);
  bool maxDistanceOnly() const { return maxOnly_; }
  void set_maxDistanceOnly(bool on);

 protected:
  b2Joint* Create(JointBuild& b) override;
  void ApplyLive() override;

 private:
  float distance_ = 1.0f;
  bool autoDistance_ = true;
  bool maxOnly_ = false;
};

// Weld: holds the relative pose, softened by a frequency above 0.
class FixedJoint2D final : public Joint2D {
 public:
  std::string TypeName() const override { return "FixedJoint2D"; }
  float frequency() const { return frequency_; }
  void set_frequency(float hz);
  float dampingRatio() const { return dampingRatio_; }
  void set_dampingRatio(float r);
  float referenceAngle() const { return referenceAngle_ * Mathf::Rad2Deg; }

 protected:
  b2Joint* Create(JointBuild& b) override;
  void ApplyLive() override;

 private:
  float frequency_ = 0.0f;
  float dampingRatio_ = 0.0f;
  float referenceAngle_ = 0.0f;
};

// Drives the own body toward an offset from the connected body with limited force and torque.
class RelativeJoint2D final : public Joint2D {
 public:
  std::string TypeName() const override { return "RelativeJoint2D"; }
  Vector2 linearOffset() const { return linearOffset_; }
  void set_linearOffset(Vector2 o);
  float angularOffset() const { return angularOffset_; }  // degrees
  void set_angularOffset(float deg);
  // On: the offsets are taken from the pose at each build.
  bool autoConfigureOffset() const { return autoOffset_; }
  void set_autoConfigureOffset(bool on);
  float maxForce() const { return maxForce_; }
  void set_maxForce(float f);
  float maxTorque() const { return maxTorque_; }
  void set_maxTorque(float t);
  float correctionScale() const { return correction_; }
  void set_correctionScale(float c);

 protected:
  bool NeedsConnectedBodyAnchor() const override { return false; }
  b2Joint* Create(JointBuild& b) override;
  void ApplyLive() override;

 private:
  Vector2 linearOffset_;
  float angularOffset_ = 0.0f;
  bool autoOffset_ = true;
  float maxForce_ = 10000.0f;
  float maxTorque_ = 10000.0f;
  float correction_ = 0.3f;
};

// The drag spring: pulls the anchor toward a world target.
class TargetJoint2D final : public Joint2D {
 public:
  std::string TypeName() const override { return "TargetJoint2D"; }
  Vector2 target() const { return target_; }
  void set_target(Vector2 t);
  bool autoConfigureTarget() const { return autoTarget_; }
  void set_autoConfigureTarget(bool on);
  float maxForce() const { return maxForce_; }
  void set_maxForce(float f);
  float frequency() const { return frequency_; }
  void set_frequency(float hz);
  float dampingRatio() const { return dampingRatio_; }
  void set_dampingRatio(float r);

 protected:
  bool NeedsConnectedBodyAnchor() const override { return false; }
  bool UsesConnectedBody() const override { return false; }
  b2Joint* Create(JointBuild& b) override;
  void ApplyLive() override;

 private:
  Vector2 target_;
  bool autoTarget_ = true;
  float maxForce_ = 10000.0f;
  float frequency_ = 5.0f;
  float dampingRatio_ = 1.0f;
};

// Prismatic joint: slides along a line at `angle` (degrees, in the own body's frame).
class SliderJoint2D final : public Joint2D {
 public:
  std::string TypeName() const override { return "SliderJoint2D"; }
  float angle() const { return angle_; }
  void set_angle(float deg);
  bool useMotor() const { return useMotor_; }
  void set_useMotor(bool on);
  JointMotor2D motor() const { return motor_; }
  void set_motor(JointMotor2D m);
  bool useLimits() const { return useLimits_; }
  void set_useLimits(bool on);
  JointTranslationLimits2D limits() const { return limits_; }
  void set_limits(JointTranslationLimits2D l);
  float jointTranslation() const;
  float jointSpeed() const;

 protected:
  b2Joint* Create(JointBuild& b) override;
  void ApplyLive() override;

 private:
  float angle_ = 0.0f;
  bool useMotor_ = false;
  JointMotor2D motor_;
  bool useLimits_ = false;
  JointTranslationLimits2D limits_;
};

// Wheel on a suspension: the own body is the wheel, the connected body the chassis.
class WheelJoint2D final : public Joint2D {
 public:
  std::string TypeName() const override { return "WheelJoint2D"; }
  JointSuspension2D suspension() const { return suspension_; }
  void set_suspension(JointSuspension2D s);
  bool useMotor() const { return useMotor_; }
  void set_useMotor(bool on);
  JointMotor2D motor() const { return motor_; }
  void set_motor(JointMotor2D m);
  float jointTranslation() const;
  float jointSpeed() const;  // degrees per second

 protected:
  b2Joint* Create(JointBuild& b) override;
  void ApplyLive() override;

 private:
  JointSuspension2D suspension_;
  bool useMotor_ = false;
  JointMotor2D motor_;
};

}  // namespace eng

// A simulated 2D body on a scene object. Owns one Box2D body (created when first enabled, kept across
// deactivation, destroyed with the component); its transform and the body stay in step through the
// physics world: hand-made moves teleport it, each step writes its pose back.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/object.h"
#include "engine/physics/physics_types.h"

class b2Body;

namespace eng {

class PhysicsWorld;

class Rigidbody2D final : public Component {
 public:
  Rigidbody2D();
  ~Rigidbody2D() override;
  std::string TypeName() const override { return "Rigidbody2D"; }

  // Static zeroes the velocity. Switching keeps fixtures and joints.
  RigidbodyType2D bodyType() const { return type_; }
  void set_bodyType(RigidbodyType2D t);
  bool isKinematic() const { return type_ == RigidbodyType2D::Kinematic; }
  void set_isKinematic(bool k) { set_bodyType(k ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic); }
  // Off: no contacts, no queries, joints inert; the colliders stay attached.
  bool simulated() const { return simulated_; }
  void set_simulated(bool on);

  // Mass comes from the colliders' density unless set; setting it scales the inertia to match.
  float mass() const;
  void set_mass(float m);
  bool useAutoMass() const { return autoMass_; }
  void set_useAutoMass(bool on);
  float inertia() const;
  Vector2 centerOfMass() const;       // body-local
  Vector2 worldCenterOfMass() const;

  float gravityScale() const { return gravityScale_; }
  void set_gravityScale(float g);
  float drag() const { return drag_; }
  void set_drag(float d);
  float angularDrag() const { return angularDrag_; }
  void set_angularDrag(float d);

  Vector2 velocity() const;
  void set_velocity(Vector2 v);
  // Degrees per second.
  float angularVelocity() const;
  void set_angularVelocity(float degPerSec);
  Vector2 GetPointVelocity(Vector2 worldPoint) const;

  // The body's pose (the transform's position and projected x-axis angle, in degrees). Setting them
  // teleports the body and its transform at once.
  Vector2 position() const;
  float rotation() const;
  void set_position(Vector2 p);
  void set_rotation(float deg);
  // Reach this pose in the next step through velocity (contacts and joints still act), then the
  // previous velocity comes back. The last call before a step wins; ignored while not simulated.
  void MovePosition(Vector2 p);
  void MoveRotation(float deg);

  // Force: acts during the next step only. Impulse: changes the velocity at once.
  void AddForce(Vector2 f, ForceMode2D mode = ForceMode2D::Force);
  void AddForceAtPosition(Vector2 f, Vector2 worldPoint, ForceMode2D mode = ForceMode2D::Force);
  void AddRelativeForce(Vector2 localForce, ForceMode2D mode = ForceMode2D::Force);
  // Torque in newton-metres (impulse: kg m^2 / s).
  void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);

  void Sleep();
  void WakeUp();
  bool IsSleeping() const;
  bool IsAwake() const { return !IsSleeping(); }

  CollisionDetectionMode2D collisionDetectionMode() const { return ccd_; }
  void set_collisionDetectionMode(CollisionDetectionMode2D m);

  // FreezeRotation is the library's fixed rotation; position freezes are held after each step
  // (velocity on the held axis zeroed, coordinate restored; transform writes still move it).
  RigidbodyConstraints2D constraints() const { return constraints_; }
  void set_constraints(RigidbodyConstraints2D c);
  bool freezeRotation() const { return HasFlag(constraints_, RigidbodyConstraints2D::FreezeRotation); }
  void set_freezeRotation(bool on);

  // Colliders whose fixtures currently sit on this body.
  int attachedColliderCount() const { return static_cast<int>(colliders_.size()); }
  bool IsTouching(const Collider2D* other) const;

  // Engine use.
  b2Body* b2body() const { return body_; }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsWorld;
  friend class Collider2D;
  void CreateBody();
  void DestroyBody();
  void ApplyMass();
  void CaptureHeld();
  bool live() const { return body_ != nullptr; }

  b2Body* body_ = nullptr;
  Transform* tf_ = nullptr;  // our object's transform (lives as long as we do)
  RigidbodyType2D type_ = RigidbodyType2D::Dynamic;
  bool simulated_ = true;
  bool autoMass_ = true;
  float mass_ = 1.0f;
  float gravityScale_ = 1.0f;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  Vector2 velocity_;         // kept while there is no body yet
  float angularVelocity_ = 0.0f;  // rad/s, same
  CollisionDetectionMode2D ccd_ = CollisionDetectionMode2D::Discrete;
  RigidbodyConstraints2D constraints_ = RigidbodyConstraints2D::None;
  bool duplicate_ = false;  // a second body on the same object stays inert

  // Sync state (physics world).
  uint64_t seenVersion_ = 0;
  int index_ = -1;      // in the world's body list
  int depth_ = 0;       // hierarchy depth for parent-first write-back
  const Transform* parentSeen_ = nullptr;
  float lastX_ = 0, lastY_ = 0, lastAngle_ = 0;  // pose last matched to the transform
  float syncAngle_ = 0;                           // body angle when syncRot_ was taken
  Quaternion syncRot_;                            // world rotation at the last teleport
  float syncTurn_ = 0;                            // its angle about the view axis (z-only case)
  float syncZ_ = 0;
  float heldX_ = 0, heldY_ = 0;
  bool movePending_ = false, rotPending_ = false;
  Vector2 moveTarget_;
  float rotTarget_ = 0;  // radians
  Vector2 savedVel_;
  float savedAngVel_ = 0;
  bool velSaved_ = false;
  std::vector<Collider2D*> colliders_;
};

}  // namespace eng

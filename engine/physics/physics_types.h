// Plain value types of the 2D physics layer: body and force enums, contact and ray-hit records, the
// 2D affine map colliders are built through, and the joint-break listener interface. No Box2D here:
// game code includes these headers and never sees the library.
#pragma once

#include <cstdint>

#include "engine/math/math.h"

namespace eng {

class Object;
class Transform;
class Rigidbody2D;
class Collider2D;
class Joint2D;

enum class RigidbodyType2D { Dynamic, Kinematic, Static };
enum class ForceMode2D { Force, Impulse };
enum class CollisionDetectionMode2D { Discrete, Continuous };

// Bit flags; FreezePosition = X | Y, FreezeAll = everything.
enum class RigidbodyConstraints2D : uint8_t {
  None = 0,
  FreezePositionX = 1,
  FreezePositionY = 2,
  FreezeRotation = 4,
  FreezePosition = 3,
  FreezeAll = 7,
};
constexpr RigidbodyConstraints2D operator|(RigidbodyConstraints2D a, RigidbodyConstraints2D b) {
  return static_cast<RigidbodyConstraints2D>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr RigidbodyConstraints2D operator&(RigidbodyConstraints2D a, RigidbodyConstraints2D b) {
  return static_cast<RigidbodyConstraints2D>(static_cast<uint8_t>(a) & static_cast<uint8_t>(b));
}
constexpr bool HasFlag(RigidbodyConstraints2D set, RigidbodyConstraints2D flag) {
  return (static_cast<uint8_t>(set) & static_cast<uint8_t>(flag)) == static_cast<uint8_t>(flag);
}

// x' = (a*x + c*y + tx, b*x + d*y + ty): columns (a, b) and (c, d) are the images of the x and y axes.
struct Affine2D {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Vector2 ApplyVector(Vector2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
  float det() const { return a * d - b * c; }
  float scaleX() const;  // length of the x column
  float scaleY() const;
  // Largest difference of any entry: how far two maps are apart.
  float MaxDifference(const Affine2D& o) const;
};

// One point of a contact, in world space. The normal points from the other collider toward the
// receiver.
struct ContactPoint2D {
  Vector2 point;
  Vector2 normal;
  float separation = 0.0f;
};

// What a contact callback receives. `collider`, `rigidbody` and `gameObject` describe the OTHER side;
// `otherCollider` and `otherRigidbody` the receiver's own. The relative velocity is the other body's
// linear velocity minus the receiver's (a side without a body counts as still), taken before the
// solver. Pointers are valid during the callback only.
struct Collision2D {
  Collider2D* collider = nullptr;
  Collider2D* otherCollider = nullptr;
  Rigidbody2D* rigidbody = nullptr;
  Rigidbody2D* otherRigidbody = nullptr;
  Object* gameObject = nullptr;
  Vector2 relativeVelocity;
  int contactCount = 0;
  ContactPoint2D contacts[2];

  Transform* transform() const;
  // i outside [0, contactCount) gives an empty point (and logs once).
  const ContactPoint2D& GetContact(int i) const;
};

// Result of a ray, point or shape query; an empty hit has no collider and reads false.
struct RaycastHit2D {
  Collider2D* collider = nullptr;
  Rigidbody2D* rigidbody = nullptr;  // the collider's attached body, may be none
  Vector2 point;
  Vector2 normal;
  float distance = 0.0f;
  float fraction = 0.0f;

  explicit operator bool() const { return collider != nullptr; }
  Object* gameObject() const;
  Transform* transform() const;
};

// Components that want to hear of their object's joints breaking implement this next to Component;
// the physics world finds them by dynamic_cast after the step in which the joint broke.
class IJointBreakListener {
 public:
  virtual ~IJointBreakListener() = default;
  virtual void OnJointBreak2D(Joint2D* joint) = 0;
};

}  // namespace eng

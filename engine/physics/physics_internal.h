// Shared between the physics sources only (it includes Box2D; game code never includes it): the
// validated shape list colliders emit, and what a joint needs to build itself.
#pragma once

#include <box2d/box2d.h>

#include <string>
#include <vector>

#include "engine/math/math.h"

namespace eng {

class Collider2D;

// Collects body-space shapes for one collider, refusing anything Box2D would assert on or mis-build:
// non-finite points, welded or flat polygons, tiny radii, and shapes so small against their distance
// from the body origin that the inertia would cancel out.
class ShapeSink {
 public:
  enum class Kind { Polygon, Circle, Edge };
  struct Item {
    Kind kind = Kind::Polygon;
    b2PolygonShape polygon;
    b2CircleShape circle;
    b2EdgeShape edge;
  };

  void Clear() { count_ = 0; dropped_ = 0; }
  // Convex outline (any winding); `skin` is added to the library's polygon radius.
  void AddPolygon(const Vector2* pts, int n, float skin = 0.0f);
  void AddCircle(Vector2 center, float radius);
  void AddEdge(Vector2 a, Vector2 b, float radius);
  int count() const { return count_; }
  int dropped() const { return dropped_; }
  const b2Shape* shape(int i) const;

 private:
  Item& Next();
  bool FarFromOrigin(Vector2 center, float extent);
  std::vector<Item> items_;
  std::vector<Vector2> weldScratch_, hull_;  // reused by every polygon
  int count_ = 0;
  int dropped_ = 0;
};

struct JointBuild {
  b2World* world = nullptr;
  b2Body* a = nullptr;       // connected body (or the world's ground)
  b2Body* b = nullptr;       // own body
  b2Body* ground = nullptr;
  b2Vec2 worldAnchorA{0, 0};
  b2Vec2 worldAnchorB{0, 0};
  b2Vec2 localAnchorA{0, 0};
  b2Vec2 localAnchorB{0, 0};
  float mirror = 1.0f;
  bool collideConnected = false;
};

inline b2Vec2 ToB2(Vector2 v) { return {v.x, v.y}; }
inline Vector2 FromB2(b2Vec2 v) { return {v.x, v.y}; }
inline bool Finite(Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Weld distance of our own validation: twice the library's, so its own welding never fires.
constexpr float kWeld = b2_linearSlop;
constexpr float kMinArea = 1e-6f;
constexpr float kMinRadius = 1e-5f;
constexpr float kMinAxisScale = 1e-4f;

}  // namespace eng

// 2D collision shapes on scene objects. A collider owns the Box2D fixtures built from its shape,
// mapped through its transform relative to the body it belongs to (its own object's body or the
// nearest one above it; with none, a private static body). Fixtures are rebuilt lazily, at the next
// sync, when the shape, the trigger flag or that mapping changes.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/object.h"
#include "engine/physics/physics_types.h"

class b2Body;
class b2Fixture;

namespace eng {

class PhysicsWorld;
class ShapeSink;

class Collider2D : public Component {
 public:
  Collider2D();
  ~Collider2D() override;

  // Toggling rebuilds the fixtures, so a pair still touching gets a fresh enter of the new kind.
  bool isTrigger() const { return trigger_; }
  void set_isTrigger(bool t);
  float density() const { return density_; }
  void set_density(float d);
  float friction() const { return friction_; }
  void set_friction(float f);
  float bounciness() const { return bounciness_; }
  void set_bounciness(float b);
  Vector2 offset() const { return offset_; }
  void set_offset(Vector2 o);

  // The body the fixtures belong to (none for a collider standing on its own).
  Rigidbody2D* attachedRigidbody() const;
  // Number of Box2D fixtures (pieces) built; 0 for a degenerate shape or a disabled collider.
  int shapeCount() const;
  bool OverlapPoint(Vector2 worldPoint) const;
  bool IsTouching(const Collider2D* other) const;
  // World-space box around the built fixtures; false when there are none.
  bool GetBounds(Vector2* min, Vector2* max) const;

  // Order among colliders at the same depth in point queries: higher is drawn on top and comes
  // first. The renderer may instead install Physics2D::SetDrawOrderProvider.
  int64_t drawOrderKey() const { return drawOrderKey_; }
  void set_drawOrderKey(int64_t k) { drawOrderKey_ = k; }

  // Engine use: fixtures currently built.
  const std::vector<b2Fixture*>& fixtures() const { return fixtures_; }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  // Emits the shape through `toBody` (collider-local to body space).
  virtual void BuildShapes(const Affine2D& toBody, ShapeSink& out) = 0;
  // Shape parameters changed: rebuild at the next sync.
  void MarkShapeDirty();

 private:
  friend class PhysicsWorld;
  friend class Rigidbody2D;

  bool trigger_ = false;
  float density_ = 1.0f;
  float friction_ = 0.4f;
  float bounciness_ = 0.0f;
  Vector2 offset_;
  int64_t drawOrderKey_ = 0;

  // Sync state (physics world).
  Rigidbody2D* body_ = nullptr;   // attached body
  b2Body* host_ = nullptr;        // body holding the fixtures
  b2Body* ownStatic_ = nullptr;   // private static body when there is no Rigidbody2D
  std::vector<b2Fixture*> fixtures_;
  Affine2D built_;
  bool hasBuilt_ = false;
  bool shapeDirty_ = true;
  bool builtTrigger_ = false;
  bool warnedDegenerate_ = false;  // its degenerate shape was logged (rebuilds can repeat every frame)
  bool attachDirty_ = true;
  int layer_ = 0;
  uint64_t seenVersion_ = 0;
  uint32_t attachEpoch_ = 0;
  int index_ = -1;
  uint32_t queryStamp_ = 0;
  int queryIndex_ = -1;
  std::vector<Ref<Collider2D>> ignoreWith_;  // partners of IgnoreCollision
  std::vector<int> ignoreIds_;               // their instance ids, for the contact filter
  std::vector<int> receiverIds_;             // components seen when hasReceivers_ was worked out
  bool hasReceivers_ = false;
  uint32_t receiversStep_ = 0;               // step in which hasReceivers_ was last confirmed
  Transform* tf_ = nullptr;
};

class BoxCollider2D final : public Collider2D {
 public:
  std::string TypeName() const override { return "BoxCollider2D"; }
  Vector2 size() const { return size_; }
  void set_size(Vector2 s);
  // Rounds the corners outward by this radius.
  float edgeRadius() const { return edgeRadius_; }
  void set_edgeRadius(float r);

 protected:
  void BuildShapes(const Affine2D& toBody, ShapeSink& out) override;

 private:
  Vector2 size_{1, 1};
  float edgeRadius_ = 0.0f;
};

class CircleCollider2D final : public Collider2D {
 public:
  std::string TypeName() const override { return "CircleCollider2D"; }
  float radius() const { return radius_; }
  void set_radius(float r);

 protected:
  void BuildShapes(const Affine2D& toBody, ShapeSink& out) override;

 private:
  float radius_ = 0.5f;
};

enum class CapsuleDirection2D { Vertical, Horizontal };

// A box with a half-circle on each end (one circle when the size is no longer than it is wide).
class CapsuleCollider2D final : public Collider2D {
 public:
  std::string TypeName() const override { return "CapsuleCollider2D"; }
  Vector2 size() const { return size_; }
  void set_size(Vector2 s);
  CapsuleDirection2D direction() const { return direction_; }
  void set_direction(CapsuleDirection2D d);

 protected:
  void BuildShapes(const Affine2D& toBody, ShapeSink& out) override;

 private:
  Vector2 size_{0.5f, 1.0f};
  CapsuleDirection2D direction_ = CapsuleDirection2D::Vertical;
};

// One or more outlines, each any simple polygon (either winding). Concave outlines and those over the
// library's vertex limit are split into convex pieces; all pieces are still this one collider.
class PolygonCollider2D final : public Collider2D {
 public:
  PolygonCollider2D();
  std::string TypeName() const override { return "PolygonCollider2D"; }
  int pathCount() const { return static_cast<int>(paths_.size()); }
  void set_pathCount(int n);
  std::vector<Vector2> GetPath(int i) const;
  void SetPath(int i, std::vector<Vector2> points);
  // Path 0.
  const std::vector<Vector2>& points() const;
  void set_points(std::vector<Vector2> pts) { SetPath(0, std::move(pts)); }
  int GetTotalPointCount() const;
  // A regular polygon of `sides` (3-64) of this radius about `offset`, as path 0 (only path).
  void CreatePrimitive(int sides, Vector2 scale = {1, 1}, Vector2 offset = {0, 0});
  // Convex pieces (collider-local) the outlines were split into.
  const std::vector<std::vector<Vector2>>& convexPieces();

 protected:
  void BuildShapes(const Affine2D& toBody, ShapeSink& out) override;

 private:
  std::vector<std::vector<Vector2>> paths_;
  std::vector<std::vector<Vector2>> pieces_;
  bool piecesDirty_ = true;
};

// An open line of segments (two-sided), optionally thickened by edgeRadius.
class EdgeCollider2D final : public Collider2D {
 public:
  EdgeCollider2D();
  std::string TypeName() const override { return "EdgeCollider2D"; }
  const std::vector<Vector2>& points() const { return points_; }
  void set_points(std::vector<Vector2> pts);
  int pointCount() const { return static_cast<int>(points_.size()); }
  int edgeCount() const { return points_.size() < 2 ? 0 : static_cast<int>(points_.size()) - 1; }
  float edgeRadius() const { return edgeRadius_; }
  void set_edgeRadius(float r);

 protected:
  void BuildShapes(const Affine2D& toBody, ShapeSink& out) override;

 private:
  std::vector<Vector2> points_;
  float edgeRadius_ = 0.0f;
};

}  // namespace eng

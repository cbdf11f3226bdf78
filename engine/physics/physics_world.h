// The scene's 2D physics: one Box2D world stepped in each fixed step, the layer collision matrix, the
// ignored collider pairs, the buffered contacts and the queries. A process-wide engine module made on
// first use; it outlives scene loads and Engine::ResetForTests (components clean up their own Box2D
// objects as they are destroyed). Physics2D is the static front game code calls.
//
// One fixed step: sync (teleport bodies whose transforms were written, rebuild fixtures whose shape or
// mapping changed, build joints) -> moves and held axes -> Box2D step (8 velocity, 3 position
// iterations) -> poses written back parent-first -> joint breaks -> contacts and breaks delivered.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/physics_types.h"

class b2World;
class b2Body;
struct b2Vec2;

namespace eng {

class Rigidbody2D;
class Collider2D;
class Joint2D;

class PhysicsWorld final : public EngineModule {
 public:
  static PhysicsWorld& Get();
  // Fresh Box2D world, default gravity and matrix, no ignored pairs or buffered contacts. Meant to
  // follow Engine::ResetForTests; components still alive are detached (inert until re-enabled).
  static void ResetForTests();

  void OnPhase(Phase phase) override;
  int order() const override { return 0; }

  // One fixed step of dt seconds (the engine calls it with the fixed delta).
  void Step(float dt);
  // Brings bodies, fixtures and joints up to date with the transforms (queries do it themselves).
  void SyncTransforms();

  Vector2 gravity() const;
  // Wakes every body, so resting ones feel the change.
  void SetGravity(Vector2 g);

  // Layer matrix: symmetric; on = the two layers touch.
  bool LayersCollide(int a, int b) const;
  void SetLayersCollide(int a, int b, bool collide);
  uint32_t LayerCollisionMask(int layer) const;
  void SetLayerCollisionMask(int layer, uint32_t mask);
  void IgnoreCollision(Collider2D* a, Collider2D* b, bool ignore);
  bool GetIgnoreCollision(const Collider2D* a, const Collider2D* b) const;

  // Sorting key for point-query ties; null restores the colliders' own drawOrderKey.
  void SetDrawOrderProvider(std::function<int64_t(const Collider2D*)> fn) { drawOrder_ = std::move(fn); }

  // Counters for tests and tools.
  int bodyCount() const;
  int colliderCount() const { return static_cast<int>(colliders_.size()); }
  int jointCount() const { return static_cast<int>(joints_.size()); }
  uint32_t stepCount() const { return step_; }

  // ---- physics components only ----
  struct Impl;
  b2World* b2world() const;
  b2Body* groundBody();
  void AddBody(Rigidbody2D* rb);
  void RemoveBody(Rigidbody2D* rb);
  void AddCollider(Collider2D* c);
  void RemoveCollider(Collider2D* c);
  void DetachCollider(Collider2D* c, bool keepContacts);
  void ForgetCollider(Collider2D* c);
  void AddJoint(Joint2D* j);
  void RemoveJoint(Joint2D* j);
  void DestroyJoint(Joint2D* j);
  void BodyStateChanged() { ++bodyEpoch_; }
  void JointChanged() { jointsDirty_ = true; }
  void NoteBreakable() { anyBreakable_ = true; }
  void AttachmentChanged() { ++attachEpoch_; }
  void SyncBody(Rigidbody2D* rb);
  bool IsTouching(const Collider2D* a, const Collider2D* b) const;
  bool IsTouchingBody(const Rigidbody2D* rb, const Collider2D* other) const;
  bool inStep() const { return stepping_; }

  // Query helpers (Physics2D calls these). Results sorted: nearest first, then smaller z, then the
  // draw order (higher first), then the newer object.
  int RaycastInto(Vector2 origin, Vector2 dir, float distance, int layerMask, std::span<RaycastHit2D> out,
                  bool firstOnly);
  int OverlapPointInto(Vector2 p, int layerMask, std::span<RaycastHit2D> out);
  int OverlapCircleInto(Vector2 p, float radius, int layerMask, std::span<RaycastHit2D> out);
  int OverlapBoxInto(Vector2 p, Vector2 size, float angleDeg, int layerMask, std::span<RaycastHit2D> out);
  int OverlapColliderInto(Collider2D* c, int layerMask, std::span<RaycastHit2D> out);
  // Every hit of the last query, sorted (valid until the next query).
  const std::vector<RaycastHit2D>& lastHits() const;

 private:
  PhysicsWorld();
  ~PhysicsWorld() override;
  void Reset();
  void SyncBodies(bool forStep, float dt);
  void PrepareBody(Rigidbody2D* rb, float h, const b2Vec2& g);
  void SyncColliders();
  void SyncJoints();
  void SyncCollider(Collider2D* c);
  void ResolveAttachment(Collider2D* c);
  void RebuildFixtures(Collider2D* c, const Affine2D& m);
  bool ComputeColliderMap(Collider2D* c, Affine2D* out);
  void EvaluateJoint(Joint2D* j);
  bool BuildJoint(Joint2D* j);
  void WriteBack();
  void CheckBreaks(float dt);
  void Dispatch();
  void Refilter(Collider2D* c);
  void SortBodies();
  int FinishQuery(std::span<RaycastHit2D> out, bool byDistance);

  std::unique_ptr<Impl> impl_;
  std::vector<Rigidbody2D*> bodies_;
  std::vector<Collider2D*> colliders_;
  std::vector<Joint2D*> joints_;
  uint32_t layerMask_[32];
  std::function<int64_t(const Collider2D*)> drawOrder_;
  uint32_t step_ = 1;
  uint32_t bodyEpoch_ = 1, jointsSeenEpoch_ = 0;
  uint32_t attachEpoch_ = 1;
  uint32_t queryStamp_ = 1;
  bool jointsDirty_ = true;
  bool orderDirty_ = true;
  bool stepping_ = false;
  bool dispatching_ = false;
  bool anyBreakable_ = false;  // some joint ever had a finite break force or torque
};

// Static front of the physics world. Layer masks name the layers a query may hit (bit n = layer n);
// queries see triggers, never disabled colliders or inactive objects, and sync moved transforms
// first. Buffer-filling variants (…NonAlloc) do not allocate and return the count written.
struct Physics2D {
  static constexpr int kAllLayers = -1;
  // All layers but these.
  static int MaskExcept(std::initializer_list<int> layers);
  static int MaskOf(std::initializer_list<int> layers);

  static Vector2 gravity();
  static void SetGravity(Vector2 g);

  // First hit along the ray (a collider holding the origin is hit at distance 0, normal -dir).
  static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance = std::numeric_limits<float>::infinity(),
                              int layerMask = kAllLayers);
  // One hit per collider, nearest first.
  static std::vector<RaycastHit2D> RaycastAll(Vector2 origin, Vector2 direction, float distance = std::numeric_limits<float>::infinity(),
                                              int layerMask = kAllLayers);
  static int RaycastNonAlloc(Vector2 origin, Vector2 direction, std::span<RaycastHit2D> results,
                             float distance = std::numeric_limits<float>::infinity(), int layerMask = kAllLayers);

  // Every collider holding the point: smaller z first, then topmost drawn, then the newest object.
  static Collider2D* OverlapPoint(Vector2 point, int layerMask = kAllLayers);
  static std::vector<Collider2D*> OverlapPointAll(Vector2 point, int layerMask = kAllLayers);
  static int OverlapPointNonAlloc(Vector2 point, std::span<RaycastHit2D> results, int layerMask = kAllLayers);
  static Collider2D* OverlapCircle(Vector2 point, float radius, int layerMask = kAllLayers);
  static std::vector<Collider2D*> OverlapCircleAll(Vector2 point, float radius, int layerMask = kAllLayers);
  static int OverlapCircleNonAlloc(Vector2 point, float radius, std::span<RaycastHit2D> results,
                                   int layerMask = kAllLayers);
  static Collider2D* OverlapBox(Vector2 point, Vector2 size, float angleDeg, int layerMask = kAllLayers);
  static std::vector<Collider2D*> OverlapBoxAll(Vector2 point, Vector2 size, float angleDeg,
                                                int layerMask = kAllLayers);
  static int OverlapBoxNonAlloc(Vector2 point, Vector2 size, float angleDeg, std::span<RaycastHit2D> results,
                                int layerMask = kAllLayers);
  // Colliders overlapping this one's fixtures (itself excluded).
  static std::vector<Collider2D*> OverlapCollider(Collider2D* collider, int layerMask = kAllLayers);

  static void IgnoreCollision(Collider2D* a, Collider2D* b, bool ignore = true);
  static bool GetIgnoreCollision(const Collider2D* a, const Collider2D* b);
  static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layer1, int layer2);
  static uint32_t GetLayerCollisionMask(int layer);
  static void SetLayerCollisionMask(int layer, uint32_t mask);
  static void SyncTransforms();
  static void SetDrawOrderProvider(std::function<int64_t(const Collider2D*)> fn);
};

}  // namespace eng

// Ragdolls (10 boxes, 9 limited hinges each) stepped through the engine's physics layer and the same
// scene built on Box2D directly. The layer's extra cost per step is the transform sync, the pose
// write-back and contact buffering; BM_RagdollRatio reports layer time / raw time per step.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"

namespace {

using namespace eng;

struct Part {
  Vector2 pos, size;
  int parent;
  Vector2 anchor;  // own space
  float min, max;  // degrees
};

const Part kParts[10] = {
    {{0, 0}, {0.6f, 1.0f}, -1, {0, 0}, 0, 0},
    {{0, 0.75f}, {0.4f, 0.4f}, 0, {0, -0.2f}, -30, 30},
    {{-0.45f, 0.25f}, {0.3f, 0.5f}, 0, {0, 0.2f}, -90, 90},
    {{-0.45f, -0.25f}, {0.25f, 0.5f}, 2, {0, 0.2f}, 0, 120},
    {{0.45f, 0.25f}, {0.3f, 0.5f}, 0, {0, 0.2f}, -90, 90},
    {{0.45f, -0.25f}, {0.25f, 0.5f}, 4, {0, 0.2f}, -120, 0},
    {{-0.15f, -0.8f}, {0.3f, 0.6f}, 0, {0, 0.25f}, -40, 60},
    {{-0.15f, -1.4f}, {0.25f, 0.6f}, 6, {0, 0.25f}, -90, 0},
    {{0.15f, -0.8f}, {0.3f, 0.6f}, 0, {0, 0.25f}, -60, 40},
    {{0.15f, -1.4f}, {0.25f, 0.6f}, 8, {0, 0.25f}, -90, 0},
};

constexpr int kSteps = 150;  // per measurement: falling, landing and settling
constexpr float kDt = 0.02f;

// One row, 2.5 apart: each ragdoll lands on its own patch of floor.
Vector2 Origin(int i) { return {static_cast<float>(i) * 2.5f - 500.0f, 3.0f}; }

// ---- through the engine

void BuildLayerScene(int ragdolls) {
  Engine::Get().ResetForTests();
  PhysicsWorld::ResetForTests();
  Object* floor = Object::Create("floor");
  floor->transform()->SetPosition({0, -1, 0});
  floor->AddComponent<BoxCollider2D>()->set_size({1200, 2});
  for (int r = 0; r < ragdolls; ++r) {
    Object* root = Object::Create("ragdoll");
    Vector2 o = Origin(r);
    root->transform()->SetPosition({o.x, o.y, 0});
    Object* objs[10];
    for (int i = 0; i < 10; ++i) {
      Object* p = Object::Create("part", root);
      p->transform()->SetLocalPosition({kParts[i].pos.x, kParts[i].pos.y, 0});
      p->AddComponent<BoxCollider2D>()->set_size(kParts[i].size);
      p->AddComponent<Rigidbody2D>();
      p->set_layer(6);
      objs[i] = p;
    }
    for (int i = 1; i < 10; ++i) {
      auto* h = objs[i]->AddComponent<HingeJoint2D>();
      h->set_connectedBody(objs[kParts[i].parent]->GetComponent<Rigidbody2D>());
      h->set_anchor(kParts[i].anchor);
      h->set_useLimits(true);
      h->set_limits({kParts[i].min, kParts[i].max});
    }
    for (int i = 0; i < 10; ++i)
      for (int j = i + 1; j < 10; ++j)
        Physics2D::IgnoreCollision(objs[i]->GetComponent<Collider2D>(), objs[j]->GetComponent<Collider2D>());
  }
  Physics2D::SyncTransforms();
}

// ---- on Box2D directly

// Same pairs skipped as the layer's ignore list: parts of one ragdoll never touch.
class SameRagdollFilter final : public b2ContactFilter {
 public:
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
    return a->GetUserData().pointer != b->GetUserData().pointer || a->GetUserData().pointer == 0;
  }
};

struct RawScene {
  std::unique_ptr<b2World> world;
  SameRagdollFilter filter;
};

// Built in the order the layer ends up creating things (bodies as components are added, then the
// floor's own static body and every fixture at the first sync, then the joints), so both worlds
// solve the same islands in the same order.
void BuildRawScene(RawScene& s, int ragdolls) {
  s.world = std::make_unique<b2World>(b2Vec2(0.0f, -9.81f));
  s.world->SetContactFilter(&s.filter);
  std::vector<b2Body*> bodies;
  for (int r = 0; r < ragdolls; ++r) {
    Vector2 o = Origin(r);
    for (int i = 0; i < 10; ++i) {
      b2BodyDef bd;
      bd.type = b2_dynamicBody;
      bd.position.Set(o.x + kParts[i].pos.x, o.y + kParts[i].pos.y);
      bd.angularDamping = 0.05f;
      bodies.push_back(s.world->CreateBody(&bd));
    }
  }
  b2BodyDef gd;
  gd.position.Set(0, -1);
  b2Body* ground = s.world->CreateBody(&gd);
  b2PolygonShape gs;
  gs.SetAsBox(600, 1);
  ground->CreateFixture(&gs, 0.0f);
  for (int r = 0; r < ragdolls; ++r)
    for (int i = 0; i < 10; ++i) {
      // The same corners through the same hull routine as the layer's boxes.
      float hx = kParts[i].size.x * 0.5f, hy = kParts[i].size.y * 0.5f;
      b2Vec2 corners[4] = {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}};
      b2PolygonShape shape;
      shape.Set(corners, 4);
      b2FixtureDef fd;
      fd.shape = &shape;
      fd.density = 1.0f;
      fd.friction = 0.4f;
      fd.userData.pointer = static_cast<uintptr_t>(r + 1);
      bodies[static_cast<size_t>(r * 10 + i)]->CreateFixture(&fd);
    }
  for (int r = 0; r < ragdolls; ++r) {
    b2Body** b = &bodies[static_cast<size_t>(r * 10)];
    for (int i = 1; i < 10; ++i) {
      b2RevoluteJointDef jd;
      b2Vec2 anchor = b[i]->GetWorldPoint(b2Vec2(kParts[i].anchor.x, kParts[i].anchor.y));
      jd.Initialize(b[kParts[i].parent], b[i], anchor);
      jd.enableLimit = true;
      jd.lowerAngle = kParts[i].min * Mathf::Deg2Rad;
      jd.upperAngle = kParts[i].max * Mathf::Deg2Rad;
      s.world->CreateJoint(&jd);
    }
  }
}

// Seconds per step; `inside` gets the part of it Box2D itself spent (its own step profile).
double TimeLayer(int ragdolls, double* inside = nullptr) {
  BuildLayerScene(ragdolls);
  const b2World* world = PhysicsWorld::Get().b2world();
  double box2dMs = 0;
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kSteps; ++i) {
    Engine::Get().RunFrame(kDt);
    box2dMs += world->GetProfile().step;
  }
  auto t1 = std::chrono::steady_clock::now();
  if (inside) *inside = box2dMs * 1e-3 / kSteps;
  return std::chrono::duration<double>(t1 - t0).count() / kSteps;
}

// Seconds per step.
double TimeRaw(int ragdolls) {
  RawScene s;
  BuildRawScene(s, ragdolls);
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kSteps; ++i) s.world->Step(kDt, 8, 3);
  auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(t1 - t0).count() / kSteps;
}

// Each iteration builds a scene (not timed) and times kSteps steps; the reported time is per step.
void BM_RagdollLayer(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  for (auto _ : state) state.SetIterationTime(TimeLayer(n));
  state.counters["bodies"] = n * 10;
}

void BM_RagdollRaw(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  for (auto _ : state) state.SetIterationTime(TimeRaw(n));
  state.counters["bodies"] = n * 10;
}

// Both in one run, interleaved, so machine noise hits them alike; the ratio compares the best run
// of each, which shared machines disturb least.
void BM_RagdollRatio(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  double layer = 1e30, raw = 1e30, own = 1e30;
  for (auto _ : state) {
    double inside = 0;
    double l = TimeLayer(n, &inside), r = TimeRaw(n);
    layer = std::min(layer, l);
    raw = std::min(raw, r);
    own = std::min(own, l / std::max(inside, 1e-12));
    state.SetIterationTime(l);
  }
  state.counters["layer_us_per_step"] = layer * 1e6;
  state.counters["raw_us_per_step"] = raw * 1e6;
  // Layer step against the separately built raw world (the two simulations drift apart, so this
  // also carries some difference in physics work)...
  state.counters["ratio"] = raw > 0 ? layer / raw : 0.0;
  // ...and against the Box2D time inside the layer's own step: the same simulation exactly.
  state.counters["ratio_same_world"] = own;
}

}  // namespace

// Scene building dominates wall time, so the iteration counts are fixed.
BENCHMARK(BM_RagdollLayer)->Arg(10)->Arg(100)->Arg(400)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(5);
BENCHMARK(BM_RagdollRaw)->Arg(10)->Arg(100)->Arg(400)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(5);
BENCHMARK(BM_RagdollRatio)->Arg(10)->Arg(100)->Arg(400)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(5);


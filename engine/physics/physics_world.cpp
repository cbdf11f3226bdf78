/*
 * Steps a Box2D world and keeps it matched with the scene's transforms, bodies, colliders and
 * joints. A step first pushes changed transforms into Box2D (bodies, then colliders, then joints),
 * runs the solver, writes the resulting poses back, and only then delivers contact and joint-break
 * callbacks. Box2D's listener calls don't reach game code directly: they are counted per collider
 * pair and recorded as events for the delivery pass. Queries run the same sync first and leave
 * their sorted results in one shared list, which the next query overwrites. Version numbers, dirty
 * flags and epochs decide what a sync has to redo, so a change must raise the right one to be
 * noticed.
 */
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory_resource>
#include <unordered_map>
#include <utility>
#include <unordered_set>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/joint2d.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/rigidbody2d.h"

namespace eng {

namespace {

constexpr float kMaxRay = 1e4f;          // an endless ray is cut here (float fractions stay precise)
// Largest change in any entry of a collider's body-space map that is tolerated before its fixtures
// are rebuilt; it absorbs float noise from recomputing the map while a body moves.
constexpr float kRebuildTolerance = 1e-4f;

// Fixtures carry their collider in the Box2D user data, set in RebuildFixtures. A fixture without
// one gives null, which the callers check for.
Collider2D* ColliderOf(b2Fixture* f) { return reinterpret_cast<Collider2D*>(f->GetUserData().pointer); }

// Order-independent key: the smaller id goes in the high half. Ids 7 and 3 give (3 << 32) | 7
// whichever way round the colliders are passed.
uint64_t PairKey(const Collider2D* a, const Collider2D* b) {
  auto x = static_cast<uint32_t>(a->GetInstanceID()), y = static_cast<uint32_t>(b->GetInstanceID());
  if (x > y) std::swap(x, y);
  return (static_cast<uint64_t>(x) << 32) | y;
}

// Angle of the projected x axis; the y axis stands in when x is squashed to nothing.
float AxisAngle(const Matrix4x4& m) {
  // The test is on squared length, so an x column shorter than 1e-6 counts as squashed. The y
  // column of a turn by t is (-sin t, cos t), so atan2(-m01, m11) recovers the same t. A
  // non-finite result becomes 0 so that no NaN angle reaches Box2D.
  float ax = m.m[0][0], ay = m.m[1][0];
  float a = (ax * ax + ay * ay > 1e-12f) ? std::atan2(ay, ax) : std::atan2(-m.m[0][1], m.m[1][1]);
  return std::isfinite(a) ? a : 0.0f;
}

// Number of ancestors: 0 for a root. SortBodies orders by it so that parents are written before
// their children.
int Depth(const Transform* t) {
  int d = 0;
  for (const Transform* p = t->parent(); p; p = p->parent()) ++d;
  return d;
}

// Runs one game callback and turns anything it throws into a log entry. An exception escaping into
// Dispatch would skip the remaining receivers and leave dispatching_ set, sending later events to
// the pending list.
template <class F>
void GuardedCall(Component* c, const char* hook, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Log::Exception(std::string(hook) + " of " + c->TypeName() + ": " + e.what());
  } catch (...) {
    Log::Exception(std::string(hook) + " of " + c->TypeName() + ": unknown exception");
  }
}

}  // namespace

// ---------------------------------------------------------------- internals

struct PhysicsWorld::Impl final : public b2ContactListener, public b2ContactFilter, public b2DestructionListener {
  // Solid and trigger kinds are separate because the two sorts of pair live in separate maps and
  // call different hooks.
  enum class Kind : uint8_t { Enter, Stay, Exit, TriggerEnter, TriggerStay, TriggerExit };

  // One touching pair of colliders, however many fixtures they have. `touching` counts the Box2D
  // contacts between them, so two fixtures resting on the same floor make 2 and the pair ends only
  // when both are gone. The step stamps keep it to one enter or stay per step; `lingering` marks a
  // pair whose contacts vanished through a fixture rebuild and which may still come back.
  struct Pair {
    Ref<Collider2D> a, b;
    int touching = 0;
    uint32_t enterStep = 0;
    uint32_t stayStep = 0;
    bool lingering = false;
  };

  // Snapshot of a contact taken when it is recorded. It holds Refs, since a handler may destroy
  // either side before the event's turn, and copies the velocities and points, since Box2D changes
  // or frees its own afterwards.
  struct Event {
    Kind kind = Kind::Enter;
    Ref<Collider2D> a, b;
    Ref<Rigidbody2D> ra, rb;
    Vector2 va, vb;
    Vector2 normal;  // from a toward b
    int pointCount = 0;
    Vector2 points[2];
    float separations[2] = {0, 0};
  };

  explicit Impl(PhysicsWorld* o) : owner(o) {}

  // Whether any component that could take a contact callback sits on the collider's object or its
  // body's object. Cached against the instance ids of those components, so it is exact and costs a
  // walk over a few pointers per contact.
  bool Listens(Collider2D* c) const {
    // Inside a step no game code runs, so one check per collider per step is exact.
    if (owner->stepping_ && c->receiversStep_ == owner->step_) return c->hasReceivers_;
    // step_ starts at 1 and is raised before each step, so storing 0 keeps an answer worked out
    // between steps from being taken as this step's.
    c->receiversStep_ = owner->stepping_ ? owner->step_ : 0;
    Object* objs[2] = {c->gameObject(), c->body_ ? c->body_->gameObject() : nullptr};
    if (objs[1] == objs[0]) objs[1] = nullptr;
    // Layout of the cached list: the component ids of the collider's object, -1, then those of the
    // body's object if it is a different one, -1. Components 12 and 15 with a body object holding
    // 4 give 12, 15, -1, 4, -1. The separator makes a component moving from one object to the
    // other show up as a change.
    auto& ids = c->receiverIds_;
    size_t k = 0;
    bool same = true;
    for (Object* o : objs) {
      if (!o) continue;
      for (const auto& comp : o->components()) {
        if (k >= ids.size() || ids[k] != comp->GetInstanceID()) { same = false; break; }
        ++k;
      }
      if (!same) break;
      if (k >= ids.size() || ids[k] != -1) { same = false; break; }
      ++k;
    }
    // The length check catches a list that only got shorter: if the body object is gone, the walk
    // above matches a prefix and ends before ids.size().
    if (same && k == ids.size()) return c->hasReceivers_;
    ids.clear();
    bool any = false;
    for (Object* o : objs) {
      if (!o) continue;
      for (const auto& comp : o->components()) {
        ids.push_back(comp->GetInstanceID());
        Component* p = comp.get();
        // Any component that is not a collider, body or joint counts as a possible receiver; which
        // hooks it overrides is not examined.
        if (!dynamic_cast<Collider2D*>(p) && !dynamic_cast<Rigidbody2D*>(p) && !dynamic_cast<Joint2D*>(p)) any = true;
      }
      ids.push_back(-1);
    }
    c->hasReceivers_ = any;
    return any;
  }

  PhysicsWorld* owner;
  std::unique_ptr<b2World> world;
  b2Body* ground = nullptr;
  // One body per object: registering a second one on the same object replaces the entry, and
  // RemoveBody erases it only if it still points to the body being removed.
  std::unordered_map<const Object*, Rigidbody2D*> bodyByObject;
  // Contact pairs come and go every step; their nodes are recycled from a pool of their own so a
  // steady frame does not allocate. Declared before the maps that draw from it.
  std::pmr::unsynchronized_pool_resource pairNodes;
  std::pmr::unordered_map<uint64_t, Pair> solid{&pairNodes}, trigger{&pairNodes};
  // Keys parked by EndContact for Sweep. A key can outlast its pair's lingering state, so Sweep
  // looks the pair up again before acting.
  std::vector<std::pair<uint64_t, bool>> lingering;  // key, is trigger
  std::vector<Event> events;
  std::vector<Event> pendingEvents;  // recorded while delivering: next delivery
  std::vector<Ref<Joint2D>> broken;
  // Keys of ignored pairs, for GetIgnoreCollision. The contact filter reads the per-collider id
  // lists instead, so IgnoreCollision and ForgetCollider have to keep both in agreement.
  std::unordered_set<uint64_t> ignores;
  // While set, a pair losing its last contact is parked as lingering and no exit is recorded.
  bool suppressExit = false;
  ShapeSink sink;
  // Result list shared by all queries; FinishQuery sorts it in place and lastHits() exposes it.
  std::vector<RaycastHit2D> hits;
  std::vector<Ref<Component>> receivers;
  std::vector<Joint2D*> jointScratch;

  // Stores an event for the pair. `c` may be null, as for exits and trigger stays, and the event
  // then has no points. Events recorded while handlers run go to the pending list, because
  // Dispatch is walking `events` and clears it at the end.
  void Record(Kind k, Pair& p, b2Contact* c, b2Fixture* fa) {
    Event e;
    e.kind = k;
    Collider2D* ca = p.a.Get();
    Collider2D* cb = p.b.Get();
    // The pair's a and b were fixed by the first contact, but a later contact may list the
    // fixtures the other way round. Box2D's normal runs from fixture A to fixture B, so in that
    // case it is negated to keep the event's a-to-b direction: (0, 1) becomes (0, -1).
    bool flip = c && ca != ColliderOf(fa);
    e.a = p.a;
    e.b = p.b;
    if (ca) e.ra = ca->body_;
    if (cb) e.rb = cb->body_;
    // host_ is the Box2D body carrying the fixtures, including the static body of a collider
    // without a Rigidbody2D, which reads as zero velocity.
    if (ca && ca->host_) e.va = FromB2(ca->host_->GetLinearVelocity());
    if (cb && cb->host_) e.vb = FromB2(cb->host_->GetLinearVelocity());
    if (c) {
      b2WorldManifold wm;
      c->GetWorldManifold(&wm);
      int n = c->GetManifold()->pointCount;
      e.pointCount = std::min(n, 2);
      for (int i = 0; i < e.pointCount; ++i) {
        e.points[i] = FromB2(wm.points[i]);
        e.separations[i] = wm.separations[i];
      }
      e.normal = FromB2(wm.normal) * (flip ? -1.0f : 1.0f);
    }
    (owner->dispatching_ ? pendingEvents : events).push_back(e);
  }

  // Looks up the pair of a contact without creating one. The out values are written only when both
  // fixtures have a collider, so callers test the returned pointer before reading them.
  Pair* Find(b2Contact* c, bool* isTrigger, uint64_t* keyOut) {
    Collider2D* ca = ColliderOf(c->GetFixtureA());
    Collider2D* cb = ColliderOf(c->GetFixtureB());
    if (!ca || !cb) return nullptr;
    bool t = c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor();
    uint64_t key = PairKey(ca, cb);
    auto& map = t ? trigger : solid;
    auto it = map.find(key);
    *isTrigger = t;
    *keyOut = key;
    return it == map.end() ? nullptr : &it->second;
  }

  // Box2D reports each fixture contact; only the one that takes the count from 0 to 1 can be an
  // enter.
  void BeginContact(b2Contact* c) override {
    Collider2D* ca = ColliderOf(c->GetFixtureA());
    Collider2D* cb = ColliderOf(c->GetFixtureB());
    if (!ca || !cb) return;
    bool t = c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor();
    auto& map = t ? trigger : solid;
    auto [it, fresh] = map.try_emplace(PairKey(ca, cb));
    Pair& p = it->second;
    // Whichever collider is on fixture A now becomes the pair's a for as long as the pair lives.
    if (fresh) {
      p.a = ca;
      p.b = cb;
    }
    if (p.touching++ > 0) return;
    if (p.lingering) {  // the same pair again after a fixture rebuild: still touching
      p.lingering = false;
      return;
    }
    // Stamped even if nobody listens, so that a stay is not reported in the step the pair began.
    p.enterStep = owner->step_;
    if (Listens(ca) || Listens(cb)) Record(t ? Kind::TriggerEnter : Kind::Enter, p, c, c->GetFixtureA());
  }

  // Mirror of BeginContact: with two contacts the first end only lowers the count to 1, and the
  // second ends the pair. This also runs outside a step, whenever a touching fixture is destroyed;
  // such an exit waits in `events` for the next Dispatch.
  void EndContact(b2Contact* c) override {
    bool t;
    uint64_t key;
    Pair* p = Find(c, &t, &key);
    if (!p || p->touching <= 0) return;
    if (--p->touching > 0) return;
    // The fixtures are being rebuilt, so the pair stays in its map with a count of 0. If the new
    // fixtures touch in the next step, BeginContact resumes it silently; otherwise Sweep ends it.
    if (suppressExit) {
      if (!p->lingering) lingering.emplace_back(key, t);
      p->lingering = true;
      return;
    }
    if (Listening(*p)) Record(t ? Kind::TriggerExit : Kind::Exit, *p, nullptr, nullptr);
    (t ? trigger : solid).erase(key);
  }

  bool Listening(const Pair& p) const {
    Collider2D* a = p.a.Get();
    Collider2D* b = p.b.Get();
    return (a && Listens(a)) || (b && Listens(b));
  }

  // Source of the solid stay events. Box2D calls this for each touching contact it updates, so a
  // pair that has gone to sleep gets none, and the stamps cut several contacts of one pair down to
  // a single event.
  void PreSolve(b2Contact* c, const b2Manifold*) override {
    Collider2D* ca = ColliderOf(c->GetFixtureA());
    Collider2D* cb = ColliderOf(c->GetFixtureB());
    if (!ca || !cb || (!Listens(ca) && !Listens(cb))) return;
    bool t;
    uint64_t key;
    Pair* p = Find(c, &t, &key);
    if (!p || t) return;
    uint32_t step = owner->step_;
    if (p->enterStep == step || p->stayStep == step) return;
    p->stayStep = step;
    Record(Kind::Stay, *p, c, c->GetFixtureA());
  }

  // Box2D's contact filter. Reading the mask from a's side alone is enough because the layer table
  // is kept symmetric.
  bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
    Collider2D* a = ColliderOf(fa);
    Collider2D* b = ColliderOf(fb);
    if (!a || !b || a == b) return false;
    if (!(owner->layerMask_[a->layer_] & (1u << b->layer_))) return false;
    // IgnoreCollision writes the ids on both sides, so an empty list on either one means this pair
    // is not ignored, and otherwise searching the shorter list finds the same answer.
    if (a->ignoreIds_.empty() || b->ignoreIds_.empty()) return true;
    const Collider2D* shorter = a->ignoreIds_.size() <= b->ignoreIds_.size() ? a : b;
    int other = (shorter == a ? b : a)->GetInstanceID();
    for (int id : shorter->ignoreIds_)
      if (id == other) return false;
    return true;
  }

  // Called when Box2D destroys a joint along with one of its bodies. The pointer has to be dropped
  // here, or DestroyJoint would later free the joint a second time; marking joints dirty lets the
  // next sync reconsider it.
  void SayGoodbye(b2Joint* j) override {
    if (auto* jc = reinterpret_cast<Joint2D*>(j->GetUserData().pointer)) {
      jc->joint_ = nullptr;
      jc->builtA_ = jc->builtB_ = nullptr;
      owner->jointsDirty_ = true;
    }
  }

  // Called for fixtures that go down with their body, so the collider doesn't keep a dangling
  // pointer to destroy later.
  void SayGoodbye(b2Fixture* f) override {
    if (Collider2D* c = ColliderOf(f)) {
      auto& v = c->fixtures_;
      v.erase(std::remove(v.begin(), v.end(), f), v.end());
    }
  }

  // After each step: lingering pairs that did not come back end now; trigger pairs still
  // overlapping get their stay.
  void Sweep() {
    for (auto [key, t] : lingering) {
      auto& map = t ? trigger : solid;
      auto it = map.find(key);
      // Already ended, or resumed by BeginContact during the step: nothing left to decide.
      if (it == map.end() || !it->second.lingering) continue;
      if (it->second.touching == 0) {
        if (Listening(it->second)) Record(t ? Kind::TriggerExit : Kind::Exit, it->second, nullptr, nullptr);
        map.erase(it);
      } else {
        it->second.lingering = false;
      }
    }
    lingering.clear();
    // Box2D calls no PreSolve for sensors, so trigger stays are produced by walking the map. The
    // step a pair entered in is skipped, as it already has its enter event.
    for (auto& [key, p] : trigger)
      if (p.touching > 0 && p.enterStep != owner->step_ && Listening(p)) Record(Kind::TriggerStay, p, nullptr, nullptr);
  }
};

// ---------------------------------------------------------------- lifetime

PhysicsWorld& PhysicsWorld::Get() {
  // Never destroyed: components may outlive static destruction order at exit.
  static PhysicsWorld* w = [] {
    // The first call creates the world and registers it with the engine as a module; later calls
    // return the same object.
    auto* p = new PhysicsWorld();
    Engine::Get().AddModule(p);
    return p;
  }();
  return *w;
}

// Reset needs impl_ in place, which the initializer list guarantees.
PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>(this)) { Reset(); }

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::ResetForTests() { Get().Reset(); }

// Puts the world back to its initial state with a new b2World. Components still registered are
// only unhooked: their Box2D pointers are nulled, not destroyed, because everything they point to
// is freed together with the old world.
void PhysicsWorld::Reset() {
  if (!bodies_.empty() || !colliders_.empty() || !joints_.empty())
    Log::Warning("PhysicsWorld reset with live physics components: they stay inert until re-enabled");
  for (Rigidbody2D* rb : bodies_) {
    rb->body_ = nullptr;
    rb->index_ = -1;
    rb->colliders_.clear();
  }
  for (Collider2D* c : colliders_) {
    c->fixtures_.clear();
    c->host_ = c->ownStatic_ = nullptr;
    c->body_ = nullptr;
    c->hasBuilt_ = false;
    c->index_ = -1;
    // Ignored pairs are forgotten on both records, here and in m.ignores below.
    c->ignoreWith_.clear();
    c->ignoreIds_.clear();
  }
  for (Joint2D* j : joints_) {
    j->joint_ = nullptr;
    j->builtA_ = j->builtB_ = nullptr;
    j->index_ = -1;
  }
  bodies_.clear();
  colliders_.clear();
  joints_.clear();
  Impl& m = *impl_;
  // Cut the old world's link to this listener before the assignment below destroys it, since the
  // components' state has already been cleared.
  if (m.world) {
    m.world->SetContactListener(nullptr);
    m.world->SetDestructionListener(nullptr);
  }
  m.world = std::make_unique<b2World>(b2Vec2(0.0f, -9.81f));
  m.world->SetAllowSleeping(true);
  m.world->SetContinuousPhysics(true);
  m.world->SetContactListener(&m);
  m.world->SetContactFilter(&m);
  m.world->SetDestructionListener(&m);
  b2BodyDef gd;
  gd.type = b2_staticBody;
  // A fixed body that stands in for the world when a joint has no connected body.
  m.ground = m.world->CreateBody(&gd);
  m.bodyByObject.clear();
  m.solid.clear();
  m.trigger.clear();
  m.lingering.clear();
  m.events.clear();
  m.pendingEvents.clear();
  m.broken.clear();
  m.ignores.clear();
  m.suppressExit = false;
  for (int i = 0; i < 32; ++i) layerMask_[i] = 0xFFFFFFFFu;
  // The game's table: 29 is query-only, 31 (helpers) touches nothing, pellets (9) pass each other.
  for (int layer : {29, 31}) {
    // Clears the layer's own row and its bit in the other rows. Both are needed, since
    // ShouldCollide looks up only one of the two directions.
    layerMask_[layer] = 0;
    for (int i = 0; i < 32; ++i) layerMask_[i] &= ~(1u << layer);
  }
  layerMask_[9] &= ~(1u << 9);
  drawOrder_ = nullptr;
  step_ = 1;
  bodyEpoch_ = 1;
  // Differs from bodyEpoch_, so the first SyncJoints does not take itself as up to date.
  jointsSeenEpoch_ = 0;
  attachEpoch_ = 1;
  jointsDirty_ = true;
  orderDirty_ = true;
  stepping_ = false;
  dispatching_ = false;
  anyBreakable_ = false;
}

void PhysicsWorld::OnPhase(Phase phase) {
  if (phase == Phase::PhysicsStep) Step(Time::fixedDeltaTime());
}

b2World* PhysicsWorld::b2world() const { return impl_->world.get(); }
b2Body* PhysicsWorld::groundBody() { return impl_->ground; }
int PhysicsWorld::bodyCount() const { return static_cast<int>(bodies_.size()); }

Vector2 PhysicsWorld::gravity() const { return FromB2(impl_->world->GetGravity()); }

// Rejects a non-finite vector and keeps the old gravity. Sleeping bodies are not integrated, so
// dynamic ones are woken to feel the change.
void PhysicsWorld::SetGravity(Vector2 g) {
  if (!Finite(g)) {
    Log::Error("Physics2D gravity must be finite");
    return;
  }
  impl_->world->SetGravity(ToB2(g));
  for (Rigidbody2D* rb : bodies_)
    if (rb->body_->IsEnabled() && rb->body_->GetType() == b2_dynamicBody) rb->body_->SetAwake(true);
}

// ---------------------------------------------------------------- registration

void PhysicsWorld::AddBody(Rigidbody2D* rb) {
  // Registers a body and takes its pose from the transform right away. Raising attachEpoch_ makes
  // each collider look for its body again, as this one may now be the nearest ancestor; raising
  // bodyEpoch_ makes the joints be evaluated again.
  rb->index_ = static_cast<int>(bodies_.size());
  bodies_.push_back(rb);
  impl_->bodyByObject[rb->gameObject()] = rb;
  rb->seenVersion_ = 0;
  SyncBody(rb);
  orderDirty_ = true;
  ++attachEpoch_;
  ++bodyEpoch_;
}

// Has to run while the Box2D body still exists, because detaching destroys fixtures through it.
// The colliders lose their body here and find a new one, or become static, at the next sync.
void PhysicsWorld::RemoveBody(Rigidbody2D* rb) {
  std::vector<Collider2D*> attached = rb->colliders_;
  for (Collider2D* c : attached) {
    DetachCollider(c, false);
    c->body_ = nullptr;
    c->attachDirty_ = true;
  }
  rb->colliders_.clear();
  jointsDirty_ = true;  // its joints go with the Box2D body (SayGoodbye clears them)
  // Swap-remove: the last body takes the freed slot and its index is corrected. When rb is itself
  // the last one, this writes its own index back, which is why index_ is set to -1 only
  // afterwards. The depth order is lost, hence orderDirty_.
  if (rb->index_ >= 0 && rb->index_ < static_cast<int>(bodies_.size()) && bodies_[static_cast<size_t>(rb->index_)] == rb) {
    bodies_[static_cast<size_t>(rb->index_)] = bodies_.back();
    bodies_[static_cast<size_t>(rb->index_)]->index_ = rb->index_;
    bodies_.pop_back();
  }
  rb->index_ = -1;
  auto it = impl_->bodyByObject.find(rb->gameObject());
  if (it != impl_->bodyByObject.end() && it->second == rb) impl_->bodyByObject.erase(it);
  orderDirty_ = true;
  ++attachEpoch_;
  ++bodyEpoch_;
}

void PhysicsWorld::AddCollider(Collider2D* c) {
  // Registering twice does nothing. Otherwise the collider is only marked here; its fixtures are
  // made at the next sync.
  if (c->index_ >= 0) return;
  c->index_ = static_cast<int>(colliders_.size());
  colliders_.push_back(c);
  c->shapeDirty_ = true;
  c->attachDirty_ = true;
  c->seenVersion_ = 0;
  c->layer_ = c->gameObject()->layer();
  c->tf_ = c->transform();
}

// Fixtures go first, so that ApplyMass runs on the body without them. The body is woken because
// what it rested on, or how it balances, may have changed.
void PhysicsWorld::RemoveCollider(Collider2D* c) {
  DetachCollider(c, false);
  if (c->body_) {
    if (b2Body* b = c->body_->body_; b && b->IsEnabled() && b->GetType() != b2_staticBody) b->SetAwake(true);
    c->body_->ApplyMass();
    auto& v = c->body_->colliders_;
    v.erase(std::remove(v.begin(), v.end(), c), v.end());
    c->body_ = nullptr;
  }
  if (c->index_ >= 0 && c->index_ < static_cast<int>(colliders_.size()) &&
      colliders_[static_cast<size_t>(c->index_)] == c) {
    colliders_[static_cast<size_t>(c->index_)] = colliders_.back();
    colliders_[static_cast<size_t>(c->index_)]->index_ = c->index_;
    colliders_.pop_back();
  }
  c->index_ = -1;
}

// Destroys the collider's fixtures and its own static body, if it has one. With keepContacts
// false, touching pairs end and record their exits during this call; with true they linger until
// Sweep. The previous suppressExit is restored so nested uses don't disturb each other.
void PhysicsWorld::DetachCollider(Collider2D* c, bool keepContacts) {
  Impl& m = *impl_;
  bool wasSuppressing = m.suppressExit;
  m.suppressExit = keepContacts;
  for (b2Fixture* f : c->fixtures_) f->GetBody()->DestroyFixture(f);
  c->fixtures_.clear();
  if (c->ownStatic_) {
    m.world->DestroyBody(c->ownStatic_);
    c->ownStatic_ = nullptr;
  }
  m.suppressExit = wasSuppressing;
  c->host_ = nullptr;
  c->hasBuilt_ = false;
  c->shapeDirty_ = true;
}

// Removes the collider from the ignore records of its partners, along with refs there that have
// gone dead. Editing o's list while walking c's is possible because IgnoreCollision refuses a pair
// of the same collider.
void PhysicsWorld::ForgetCollider(Collider2D* c) {
  for (auto& r : c->ignoreWith_) {
    if (Collider2D* o = r.Get()) {
      impl_->ignores.erase(PairKey(c, o));
      auto& v = o->ignoreWith_;
      v.erase(std::remove_if(v.begin(), v.end(), [&](const Ref<Collider2D>& x) { return x.Get() == c || !x; }),
              v.end());
      auto& ids = o->ignoreIds_;
      ids.erase(std::remove(ids.begin(), ids.end(), c->GetInstanceID()), ids.end());
    }
  }
  c->ignoreWith_.clear();
  c->ignoreIds_.clear();
}

void PhysicsWorld::AddJoint(Joint2D* j) {
  // Registering twice does nothing; the Box2D joint itself is built by the next SyncJoints.
  if (j->index_ >= 0) return;
  j->index_ = static_cast<int>(joints_.size());
  joints_.push_back(j);
  j->rebuild_ = true;
  jointsDirty_ = true;
}

// Destroys the Box2D joint, then swap-removes the entry. The index is set to -1 last, for the same
// reason as in RemoveBody.
void PhysicsWorld::RemoveJoint(Joint2D* j) {
  DestroyJoint(j);
  if (j->index_ >= 0 && j->index_ < static_cast<int>(joints_.size()) && joints_[static_cast<size_t>(j->index_)] == j) {
    joints_[static_cast<size_t>(j->index_)] = joints_.back();
    joints_[static_cast<size_t>(j->index_)]->index_ = j->index_;
    joints_.pop_back();
  }
  j->index_ = -1;
}

// Harmless on an unbuilt joint. Box2D doesn't call SayGoodbye for a joint destroyed explicitly, so
// the fields are cleared here.
void PhysicsWorld::DestroyJoint(Joint2D* j) {
  if (j->joint_) impl_->world->DestroyJoint(j->joint_);
  j->joint_ = nullptr;
  j->builtA_ = j->builtB_ = nullptr;
}

// ---------------------------------------------------------------- sync

void PhysicsWorld::SyncTransforms() {
  // Box2D's world is locked during its step, so nothing may be moved or created then. The order
  // below matters: collider maps are taken relative to the body's pose, and joints need the bodies
  // in place.
  if (stepping_) return;
  SyncBodies(false, 0.0f);
  SyncColliders();
  SyncJoints();
}

// Copies a changed transform into its Box2D body. An unchanged version number means nobody has
// written the transform since the last sync or write-back, so the simulated pose stands.
void PhysicsWorld::SyncBody(Rigidbody2D* rb) {
  if (!rb->body_ || stepping_) return;
  Transform* t = rb->tf_;
  if (t->version() == rb->seenVersion_) return;
  const Matrix4x4& m = t->localToWorldMatrix();
  b2Body* b = rb->body_;
  b2Vec2 p(m.m[0][3], m.m[1][3]);
  float a = AxisAngle(m);
  // A transform can get a new version without its 2D pose changing, for example by a move in z.
  // Such a change neither teleports nor wakes the body.
  if (p != b->GetPosition() || a != b->GetAngle()) {
    b->SetTransform(p, a);
    if (b->IsEnabled() && b->GetType() != b2_staticBody) b->SetAwake(true);
  }
  // These values are the baseline for WriteBack: last* tell whether the body moved, sync* let it
  // add the body's turn to the full 3D rotation and keep z, and held* are where frozen axes are
  // pinned.
  rb->lastX_ = p.x;
  rb->lastY_ = p.y;
  rb->lastAngle_ = a;
  rb->syncAngle_ = a;
  rb->syncRot_ = t->rotation();
  // Turn about z read from the quaternion: z = w = 0.7071 gives 2 * 45 = 90 degrees. WriteBack
  // uses it only if the x and y parts are zero.
  rb->syncTurn_ = 2.0f * std::atan2(rb->syncRot_.z, rb->syncRot_.w);
  rb->syncZ_ = m.m[2][3];
  rb->heldX_ = p.x;
  rb->heldY_ = p.y;
  int d = Depth(t);
  // A new parent or depth can put this body ahead of an ancestor in the list, so it is sorted
  // again before the next write-back.
  if (d != rb->depth_ || t->parent() != rb->parentSeen_) {
    rb->depth_ = d;
    rb->parentSeen_ = t->parent();
    orderDirty_ = true;
  }
  rb->seenVersion_ = t->version();
}

// Queries pass forStep false, which leaves pending moves untouched until a real step of length h
// consumes them.
void PhysicsWorld::SyncBodies(bool forStep, float h) {
  const b2Vec2 g = impl_->world->GetGravity();
  for (Rigidbody2D* rb : bodies_) {
    SyncBody(rb);
    if (forStep) PrepareBody(rb, h, g);
  }
}

void PhysicsWorld::ResolveAttachment(Collider2D* c) {
  // The nearest registered body wins, starting with the collider's own object and going up. With
  // none found the collider is static.
  Rigidbody2D* found = nullptr;
  const auto& map = impl_->bodyByObject;
  for (Transform* t = c->transform(); t; t = t->parent()) {
    auto it = map.find(t->gameObject());
    if (it != map.end()) {
      found = it->second;
      break;
    }
  }
  c->attachDirty_ = false;
  c->attachEpoch_ = attachEpoch_;
  // Same body as before: the fixtures and contacts are kept.
  if (found == c->body_) return;
  DetachCollider(c, false);
  if (c->body_) {
    auto& v = c->body_->colliders_;
    v.erase(std::remove(v.begin(), v.end(), c), v.end());
  }
  // The old body has lost the fixtures by now, so its mass is worked out again before the collider
  // changes hands.
  if (c->body_) c->body_->ApplyMass();
  c->body_ = found;
  if (found) found->colliders_.push_back(c);
  c->shapeDirty_ = true;
}

// Maps the collider's local space into its host body's unscaled space by applying the inverse body
// rotation to the world matrix. For a body at (2, 0) turned 90 degrees (cs 0, sn 1) and a collider
// at (2, 3): dx 0, dy 3, so the offset is (3, 0). Returns false without a host and leaves `out`
// untouched.
bool PhysicsWorld::ComputeColliderMap(Collider2D* c, Affine2D* out) {
  const Matrix4x4& M = c->transform()->localToWorldMatrix();
  b2Body* host = c->body_ ? c->body_->body_ : c->ownStatic_;
  if (!host) return false;
  const b2Transform& xf = host->GetTransform();
  float cs = xf.q.c, sn = xf.q.s;
  out->a = cs * M.m[0][0] + sn * M.m[1][0];
  out->b = -sn * M.m[0][0] + cs * M.m[1][0];
  out->c = cs * M.m[0][1] + sn * M.m[1][1];
  out->d = -sn * M.m[0][1] + cs * M.m[1][1];
  float dx = M.m[0][3] - xf.p.x, dy = M.m[1][3] - xf.p.y;
  out->tx = cs * dx + sn * dy;
  out->ty = -sn * dx + cs * dy;
  return true;
}

void PhysicsWorld::SyncCollider(Collider2D* c) {
  Transform* t = c->tf_;
  bool moved = t->version() != c->seenVersion_;
  // A changed version can also come from reparenting, so a moved collider looks for its body
  // again.
  if (c->attachDirty_ || c->attachEpoch_ != attachEpoch_ || moved) ResolveAttachment(c);
  if (c->body_ && !c->body_->body_) return;  // a duplicate body: nothing to hang on
  int layer = t->gameObject()->layer();
  // The filter reads the cached layer_, so it is updated before the contacts are judged again.
  if (layer != c->layer_) {
    c->layer_ = layer;
    Refilter(c);
  }
  if (!moved && !c->shapeDirty_) return;
  if (!c->body_) {
    const Matrix4x4& m = t->localToWorldMatrix();
    b2Vec2 p(m.m[0][3], m.m[1][3]);
    float a = AxisAngle(m);
    // A collider without a Rigidbody2D hangs on a static body of its own that follows the
    // transform. A move therefore shifts this body and leaves the map nearly the same, which
    // spares a rebuild.
    if (!c->ownStatic_) {
      b2BodyDef def;
      def.type = b2_staticBody;
      def.position = p;
      def.angle = a;
      c->ownStatic_ = impl_->world->CreateBody(&def);
    } else if (p != c->ownStatic_->GetPosition() || a != c->ownStatic_->GetAngle()) {
      c->ownStatic_->SetTransform(p, a);
    }
  }
  Affine2D map;
  if (!ComputeColliderMap(c, &map)) return;
  // A child collider riding along with its body keeps the same map and is left alone; a scale
  // going from 1 to 1.1 differs by 0.1 and rebuilds. The comparison is with the map last built,
  // not last seen, so slow drift adds up until it passes the tolerance.
  if (c->shapeDirty_ || !c->hasBuilt_ || map.MaxDifference(c->built_) > kRebuildTolerance) RebuildFixtures(c, map);
  c->seenVersion_ = t->version();
}

void PhysicsWorld::SyncColliders() {
  for (size_t i = 0; i < colliders_.size(); ++i) SyncCollider(colliders_[i]);
}

void PhysicsWorld::RebuildFixtures(Collider2D* c, const Affine2D& m) {
  Impl& im = *impl_;
  // With the trigger state unchanged, touching pairs linger across the rebuild and no false exit
  // and enter are sent. If it changed, the pairs belong in the other map, so the old ones end
  // normally.
  bool keep = c->hasBuilt_ && c->builtTrigger_ == c->trigger_;
  bool wasSuppressing = im.suppressExit;
  im.suppressExit = keep;
  for (b2Fixture* f : c->fixtures_) f->GetBody()->DestroyFixture(f);
  im.suppressExit = wasSuppressing;
  c->fixtures_.clear();
  // Recorded even if no fixture comes out below, so a degenerate collider is not retried at every
  // sync while nothing changes.
  c->hasBuilt_ = true;
  c->built_ = m;
  c->shapeDirty_ = false;
  c->builtTrigger_ = c->trigger_;
  b2Body* host = c->body_ ? c->body_->body_ : c->ownStatic_;
  c->host_ = host;
  if (!host) return;
  // Written as a negated >= so that a NaN scale is refused as well.
  if (!(m.scaleX() >= kMinAxisScale) || !(m.scaleY() >= kMinAxisScale)) {
    if (!std::exchange(c->warnedDegenerate_, true))
      Log::LogOnce(LogLevel::Debug, "physics-degenerate-scale:" + c->name(),
                   c->TypeName() + " on " + c->name() + " has a degenerate scale: no fixture");
  } else {
    im.sink.Clear();
    c->BuildShapes(m, im.sink);
    if (im.sink.dropped() > 0 && !std::exchange(c->warnedDegenerate_, true))
      Log::LogOnce(LogLevel::Debug, "physics-degenerate-shape:" + c->name(),
                   c->TypeName() + " on " + c->name() + " has degenerate pieces: left out");
    for (int i = 0; i < im.sink.count(); ++i) {
      b2FixtureDef fd;
      fd.shape = im.sink.shape(i);
      fd.density = c->density_;
      fd.friction = c->friction_;
      fd.restitution = c->bounciness_;
      fd.isSensor = c->trigger_;
      // ColliderOf reads this back; the listeners, the filter and the queries all depend on it.
      fd.userData.pointer = reinterpret_cast<uintptr_t>(c);
      c->fixtures_.push_back(host->CreateFixture(&fd));
    }
  }
  if (c->body_) {
    // The fixtures are in place by now, so the body's mass can take them into account. A sleeping
    // body is woken since its shape changed under it.
    c->body_->ApplyMass();
    if (c->body_->body_->IsEnabled() && c->body_->type_ != RigidbodyType2D::Static) c->body_->body_->SetAwake(true);
    ++bodyEpoch_;  // masses changed: springs re-tune
  }
}

// Box2D marks the existing contacts to be filtered again and looks for new pairs, so the verdict
// of ShouldCollide takes effect in the next step.
void PhysicsWorld::Refilter(Collider2D* c) {
  for (b2Fixture* f : c->fixtures_) f->Refilter();
}

void PhysicsWorld::SyncJoints() {
  // Nothing marked a joint dirty and no body was added, removed or given new mass, so the built
  // joints still fit.
  if (!jointsDirty_ && jointsSeenEpoch_ == bodyEpoch_) return;
  jointsDirty_ = false;
  jointsSeenEpoch_ = bodyEpoch_;
  auto& scratch = impl_->jointScratch;
  // Walks a copy, so a change to joints_ during evaluation cannot upset the loop.
  scratch = joints_;
  for (Joint2D* j : scratch) EvaluateJoint(j);
}

// Decides whether a joint should exist now, and destroys, rebuilds or retunes it to match. It
// needs an enabled body of its own.
void PhysicsWorld::EvaluateJoint(Joint2D* j) {
  Rigidbody2D* own = j->isActiveAndEnabled() ? j->attachedRigidbody() : nullptr;
  bool ok = own && own->body_ && own->body_->IsEnabled();
  Rigidbody2D* other = j->connected_.Get();
  bool usesConnected = j->UsesConnectedBody();
  // hasConnected_ remembers that a body was assigned. If that body is since gone, `other` is null
  // and the joint goes inert instead of being pinned to the world. A body joined to itself is
  // refused too.
  if (j->hasConnected_ && usesConnected) ok = ok && other && other->body_ && other->body_->IsEnabled() && other != own;
  if (!usesConnected) other = nullptr;
  if (!ok) {
    if (j->joint_) DestroyJoint(j);
    if (!own && j->isActiveAndEnabled())
      Log::LogOnce(LogLevel::Warning, "joint-no-body:" + j->name(), j->TypeName() + " on " + j->name() + " has no Rigidbody2D");
    return;
  }
  b2Body* a = other ? other->body_ : impl_->ground;
  b2Body* b = own->body_;
  // Box2D can't change the bodies of an existing joint, so a different pair means building a new
  // one.
  if (j->joint_ && (j->rebuild_ || j->builtA_ != a || j->builtB_ != b)) DestroyJoint(j);
  if (!j->joint_) {
    BuildJoint(j);
  } else {
    // Same bodies and definition: only the live values are pushed again, for instance springs
    // after a mass change.
    j->ApplyLive();
  }
}

// Expects EvaluateJoint to have checked the bodies. On failure joint_ stays null and rebuild_ set,
// so the next evaluation tries again.
bool PhysicsWorld::BuildJoint(Joint2D* j) {
  Rigidbody2D* own = j->attachedRigidbody();
  Rigidbody2D* other = j->hasConnected_ && j->UsesConnectedBody() ? j->connected_.Get() : nullptr;
  JointBuild b;
  b.world = impl_->world.get();
  b.ground = impl_->ground;
  b.a = other ? other->body_ : impl_->ground;
  b.b = own->body_;
  b.collideConnected = j->collideConnected_;
  const Matrix4x4& M = own->transform()->localToWorldMatrix();
  // Negative determinant means the object is mirrored: a scale of (-1, 1) gives -1.
  b.mirror = M.Det2() < 0.0f ? -1.0f : 1.0f;
  Vector3 wb = M.MultiplyPoint(Vector3(j->anchor_.x, j->anchor_.y, 0.0f));
  b.worldAnchorB = b2Vec2(wb.x, wb.y);
  if (!j->NeedsConnectedBodyAnchor()) {
    j->connectedAnchor_ = other ? j->connectedAnchor_ : Vector2(wb.x, wb.y);
  } else if (j->autoConnectedAnchor_) {
    if (other) {
      // Expresses the own anchor in the connected body's space so both anchors meet. With the
      // anchor at world (3, 1) and an unrotated, unscaled body at (5, 0), the connected anchor
      // becomes (-2, 1).
      Vector3 l = other->transform()->InverseTransformPoint(wb);
      j->connectedAnchor_ = Vector2(l.x, l.y);
    } else {
      j->connectedAnchor_ = Vector2(wb.x, wb.y);
    }
  }
  if (!j->NeedsConnectedBodyAnchor()) {
    b.worldAnchorA = b.worldAnchorB;
  } else if (other) {
    Vector3 wa = other->transform()->TransformPoint(Vector3(j->connectedAnchor_.x, j->connectedAnchor_.y, 0.0f));
    b.worldAnchorA = b2Vec2(wa.x, wa.y);
  } else {
    b.worldAnchorA = ToB2(j->connectedAnchor_);
  }
  if (!b.worldAnchorA.IsValid() || !b.worldAnchorB.IsValid()) {
    Log::LogOnce(LogLevel::Warning, "joint-bad-anchor:" + j->name(), "Joint anchors are not finite on " + j->name());
    return false;
  }
  // The component anchors include the transform's scale, but Box2D bodies have none, so local
  // anchors are derived again from the world points.
  b.localAnchorA = b.a->GetLocalPoint(b.worldAnchorA);
  b.localAnchorB = b.b->GetLocalPoint(b.worldAnchorB);
  // Set before Create so the joint's own code finds the current sign.
  j->mirror_ = b.mirror;
  b2Joint* built = j->Create(b);
  if (!built) return false;
  // Lets SayGoodbye get from the Box2D joint back to its component.
  built->GetUserData().pointer = reinterpret_cast<uintptr_t>(j);
  j->joint_ = built;
  j->builtA_ = b.a;
  j->builtB_ = b.b;
  j->rebuild_ = false;
  return true;
}

// Puts ancestors before descendants. The sort is stable, so bodies of equal depth keep their
// relative order, and the indices are rewritten because removal relies on them.
void PhysicsWorld::SortBodies() {
  if (!orderDirty_) return;
  std::stable_sort(bodies_.begin(), bodies_.end(),
                   [](const Rigidbody2D* x, const Rigidbody2D* y) { return x->depth_ < y->depth_; });
  for (size_t i = 0; i < bodies_.size(); ++i) bodies_[i]->index_ = static_cast<int>(i);
  orderDirty_ = false;
}

// ---------------------------------------------------------------- step

void PhysicsWorld::Step(float dt) {
  // The negated comparison turns away zero, negative and NaN steps alike.
  if (stepping_ || !(dt > 0.0f)) return;
  // Raised before anything else so the stamps made in this step differ from those of the last one.
  ++step_;
  SyncBodies(true, dt);
  SyncColliders();
  SyncJoints();
  stepping_ = true;
  // 8 velocity and 3 position iterations.
  impl_->world->Step(dt, 8, 3);
  stepping_ = false;
  // Poses are written before delivery so handlers see the transforms of this step. Sweep and
  // CheckBreaks also come first, so their exits, stays and breaks go out in the same Dispatch.
  WriteBack();
  impl_->Sweep();
  CheckBreaks(dt);
  Dispatch();
}

// Moves and held axes for the coming step.
void PhysicsWorld::PrepareBody(Rigidbody2D* rb, float h, const b2Vec2& g) {
  b2Body* b = rb->body_;
  bool moving = rb->movePending_ || rb->rotPending_;
  bool heldX = HasFlag(rb->constraints_, RigidbodyConstraints2D::FreezePositionX);
  bool heldY = HasFlag(rb->constraints_, RigidbodyConstraints2D::FreezePositionY);
  if (!moving && !heldX && !heldY) return;
  // A disabled body isn't simulated; its pending moves are dropped, not saved for later.
  if (!b->IsEnabled()) {
    rb->movePending_ = rb->rotPending_ = false;
    return;
  }
  if (moving && b->GetType() == b2_staticBody) {
    // A static body just goes there, transform and all.
    Transform* t = rb->tf_;
    if (rb->movePending_) t->SetPosition(Vector3(rb->moveTarget_.x, rb->moveTarget_.y, t->position().z));
    if (rb->rotPending_)
      t->SetRotation(Quaternion::AngleAxis((rb->rotTarget_ - b->GetAngle()) * Mathf::Rad2Deg, Vector3::forward()) *
                     t->rotation());
    rb->movePending_ = rb->rotPending_ = false;
    // Brings the Box2D body to the transform just written, before the solver runs.
    SyncBody(rb);
  } else if (moving) {
    bool dynamic = b->GetType() == b2_dynamicBody;
    // A move is done by lending the body a velocity for one step; WriteBack restores the saved
    // one, so the move leaves no momentum of its own behind.
    rb->savedVel_ = FromB2(b->GetLinearVelocity());
    rb->savedAngVel_ = b->GetAngularVelocity();
    rb->velSaved_ = true;
    if (rb->movePending_) {
      // Speed that covers the gap in exactly one step: 0.2 units with h = 0.02 gives 10 units per
      // second.
      b2Vec2 v = (1.0f / h) * (ToB2(rb->moveTarget_) - b->GetPosition());
      // Box2D first adds h * scale * g and then divides by 1 + h * damping. Solving that for the
      // starting velocity cancels both. With h = 0.02, no damping, gravity -9.81 and scale 1, it
      // adds 0.1962 to v.y.
      if (dynamic) v = (1.0f + h * b->GetLinearDamping()) * v - (h * b->GetGravityScale()) * g;
      b->SetLinearVelocity(v);
    }
    // A frozen rotation holds against rotation moves too: the library would still turn a fixed-
    // rotation body by any angular velocity it is given.
    if (rb->rotPending_ && dynamic && b->IsFixedRotation()) {
      rb->rotPending_ = false;
    } else if (rb->rotPending_) {
      // Takes the shorter way round: from 350 to 10 degrees the difference of -340 becomes +20.
      float d = std::remainder(rb->rotTarget_ - b->GetAngle(), 2.0f * b2_pi);
      float w = d / h;
      if (dynamic) w *= 1.0f + h * b->GetAngularDamping();
      b->SetAngularVelocity(w);
    }
    b->SetAwake(true);
  }
  // Comes after the move velocity is set, so a move can't drive the body along a frozen axis.
  // Gravity and contacts can still push it during the step; WriteBack undoes that.
  if (heldX || heldY) {
    b2Vec2 v = b->GetLinearVelocity();
    if (heldX) v.x = 0.0f;
    if (heldY) v.y = 0.0f;
    b->SetLinearVelocity(v);
  }
}

void PhysicsWorld::WriteBack() {
  SortBodies();
  // Siblings share their parent's inverse (parents are written before any child).
  const Transform* cachedParent = nullptr;
  uint64_t cachedVersion = 0;
  Matrix4x4 parentInv;
  Quaternion parentInvRot;
  for (Rigidbody2D* rb : bodies_) {
    b2Body* b = rb->body_;
    // A sleeping body did not move in the step: with no move to end, no held axis and nothing
    // having moved its transform, there is nothing to write (most bodies of a resting scene).
    if (!b->IsAwake() && !rb->velSaved_ && rb->constraints_ == RigidbodyConstraints2D::None &&
        rb->tf_->version() == rb->seenVersion_)
      continue;
    // Moves end and held axes come back before the pose is read.
    if (rb->velSaved_) {
      if (rb->movePending_) b->SetLinearVelocity(ToB2(rb->savedVel_));
      if (rb->rotPending_) b->SetAngularVelocity(rb->savedAngVel_);
      rb->velSaved_ = false;
      rb->movePending_ = rb->rotPending_ = false;
    }
    if (rb->constraints_ != RigidbodyConstraints2D::None && b->IsEnabled() && b->GetType() != b2_staticBody) {
      bool heldX = HasFlag(rb->constraints_, RigidbodyConstraints2D::FreezePositionX);
      bool heldY = HasFlag(rb->constraints_, RigidbodyConstraints2D::FreezePositionY);
      if (heldX || heldY) {
        b2Vec2 p = b->GetPosition();
        b2Vec2 v = b->GetLinearVelocity();
        // The axis goes back to its position at the last sync, and the speed gathered along it is
        // dropped.
        if (heldX) { p.x = rb->heldX_; v.x = 0.0f; }
        if (heldY) { p.y = rb->heldY_; v.y = 0.0f; }
        if (p != b->GetPosition()) b->SetTransform(p, b->GetAngle());
        b->SetLinearVelocity(v);
      }
    }
    // Static and disabled bodies follow their transform, never the other way round.
    if (!b->IsEnabled() || b->GetType() == b2_staticBody) continue;
    Transform* t = rb->tf_;
    const b2Vec2& p = b->GetPosition();
    float a = b->GetAngle();
    bool moved = p.x != rb->lastX_ || p.y != rb->lastY_ || a != rb->lastAngle_;
    // An ancestor written just before moves this transform too; put it back where the body is.
    if (!moved && t->version() == rb->seenVersion_) continue;
    // Starts from the rotation at the last sync and adds the whole turn since then, so rounding
    // errors don't pile up from step to step.
    Quaternion q = rb->syncRot_;
    if (a != rb->syncAngle_) {
      if (rb->syncRot_.x == 0.0f && rb->syncRot_.y == 0.0f) {
        // A turn about the view axis only (the usual case): build it straight from the angle.
        float half = 0.5f * (rb->syncTurn_ + (a - rb->syncAngle_));
        // Quaternion of a turn about z, built from half the angle. A transform synced at 90
        // degrees whose body went from 90 to 100 gives half = 50 degrees.
        q = Quaternion(0.0f, 0.0f, std::sin(half), std::cos(half));
      } else {
        q = Quaternion::AngleAxis((a - rb->syncAngle_) * Mathf::Rad2Deg, Vector3::forward()) * rb->syncRot_;
      }
    }
    Vector3 wp(p.x, p.y, rb->syncZ_);
    if (Transform* parent = t->parent()) {
      // The version is compared as well as the pointer, because the parent may itself have been
      // written since its inverse was cached.
      if (parent != cachedParent || parent->version() != cachedVersion) {
        parentInv = parent->worldToLocalMatrix();
        parentInvRot = Quaternion::Inverse(parent->rotation());
        cachedParent = parent;
        cachedVersion = parent->version();
      }
      t->SetLocalPositionAndRotation(parentInv.MultiplyPoint(wp), parentInvRot * q);
    } else
      t->SetLocalPositionAndRotation(wp, q);
    t->localToWorldMatrix();  // settle it, so the next hand-made write shows as a new version
    // Marks this write as our own, so the next SyncBody doesn't take it for a move by game code
    // and teleport the body.
    rb->seenVersion_ = t->version();
    rb->lastX_ = p.x;
    rb->lastY_ = p.y;
    rb->lastAngle_ = a;
    // A collider on the body's own object moved with it and its map is unchanged, so it needs no
    // sync. Those on child objects have other transforms and go through SyncCollider.
    for (Collider2D* c : rb->colliders_)
      if (c->tf_ == t) c->seenVersion_ = rb->seenVersion_;
  }
}

// Compares each built joint's load in the last step with its limits. Box2D turns impulse into
// force by the inverse step: an impulse of 4 at dt = 0.02 is a force of 200. An infinite limit is
// never tested.
void PhysicsWorld::CheckBreaks(float dt) {
  float inv = 1.0f / dt;
  if (!anyBreakable_) return;
  auto& scratch = impl_->jointScratch;
  scratch.clear();
  for (Joint2D* j : joints_) {
    if (!j->joint_) continue;
    bool fb = std::isfinite(j->breakForce_), tb = std::isfinite(j->breakTorque_);
    if (!fb && !tb) continue;
    if ((fb && j->joint_->GetReactionForce(inv).Length() > j->breakForce_) ||
        (tb && std::fabs(j->joint_->GetReactionTorque(inv)) > j->breakTorque_))
      scratch.push_back(j);
  }
  // Broken joints are gathered first and handled afterwards, because disabling one may change
  // joints_. Listeners hear of it in Dispatch.
  for (Joint2D* j : scratch) {
    DestroyJoint(j);
    impl_->broken.emplace_back(j);
    j->set_enabled(false);
  }
}

// ---------------------------------------------------------------- delivery

void PhysicsWorld::Dispatch() {
  Impl& m = *impl_;
  if (m.events.empty() && m.broken.empty()) return;
  dispatching_ = true;
  // Calls every active component of one object. It works on a copy of the component list held by
  // Refs, since a handler may add, remove or destroy components, and checks the object again
  // before each call.
  auto deliverTo = [&](Object* o, auto&& call) {
    if (!o || !o->activeInHierarchy()) return;
    Ref<Object> self(o);
    m.receivers.clear();
    for (const auto& c : o->components()) m.receivers.emplace_back(c.get());
    for (size_t i = 0; i < m.receivers.size(); ++i) {
      if (!self || !o->activeInHierarchy()) return;  // deactivated by an earlier handler
      Component* c = m.receivers[i].Get();
      if (!c || !c->isActiveAndEnabled()) continue;
      call(c);
    }
  };
  for (size_t i = 0; i < m.events.size(); ++i) {
    const Impl::Event e = m.events[i];
    for (int side = 0; side < 2; ++side) {
      Collider2D* own = (side == 0 ? e.a : e.b).Get();
      Collider2D* other = (side == 0 ? e.b : e.a).Get();
      // A handler of an earlier event or side may have destroyed either collider; the callback
      // needs both.
      if (!own || !other) continue;
      Rigidbody2D* ownBody = (side == 0 ? e.ra : e.rb).Get();
      Ref<Collider2D> otherRef = other;
      Ref<Collider2D> ownRef = own;
      // The collider's object hears of the contact and so does its body's object, but only once if
      // they are the same.
      Object* targets[2] = {own->gameObject(), ownBody ? ownBody->gameObject() : nullptr};
      if (targets[1] == targets[0]) targets[1] = nullptr;
      bool trigger = e.kind == Impl::Kind::TriggerEnter || e.kind == Impl::Kind::TriggerStay ||
                     e.kind == Impl::Kind::TriggerExit;
      // Held as a Ref because the first target's handlers may destroy the second.
      Ref<Object> second = targets[1];
      for (int t = 0; t < 2; ++t) {
        Object* target = t == 0 ? targets[0] : second.Get();
        if (!target) continue;
        deliverTo(target, [&](Component* c) {
          Collider2D* oc = otherRef.Get();
          if (!oc) return;
          if (trigger) {
            GuardedCall(c, "OnTrigger2D", [&] {
              if (e.kind == Impl::Kind::TriggerEnter) c->OnTriggerEnter2D(oc);
              else if (e.kind == Impl::Kind::TriggerStay) c->OnTriggerStay2D(oc);
              else c->OnTriggerExit2D(oc);
            });
            return;
          }
          Collision2D col;
          col.collider = oc;
          col.otherCollider = ownRef.Get();
          col.rigidbody = (side == 0 ? e.rb : e.ra).Get();
          col.otherRigidbody = (side == 0 ? e.ra : e.rb).Get();
          col.gameObject = oc->gameObject();
          // Other minus receiver. With a moving at (3, 0) and b still, a's side is told (-3, 0)
          // and b's side (3, 0).
          Vector2 vo = side == 0 ? e.vb : e.va, vs = side == 0 ? e.va : e.vb;
          col.relativeVelocity = vo - vs;
          col.contactCount = e.pointCount;
          float sign = side == 0 ? -1.0f : 1.0f;  // normal from the other collider toward the receiver
          for (int k = 0; k < e.pointCount; ++k) {
            col.contacts[k].point = e.points[k];
            col.contacts[k].normal = e.normal * sign;
            col.contacts[k].separation = e.separations[k];
          }
          GuardedCall(c, "OnCollision2D", [&] {
            if (e.kind == Impl::Kind::Enter) c->OnCollisionEnter2D(col);
            else if (e.kind == Impl::Kind::Stay) c->OnCollisionStay2D(col);
            else c->OnCollisionExit2D(col);
          });
        });
      }
    }
  }
  m.events.clear();
  for (size_t i = 0; i < m.broken.size(); ++i) {
    Joint2D* j = m.broken[i].Get();
    if (!j) continue;
    Ref<Joint2D> jr = j;
    deliverTo(j->gameObject(), [&](Component* c) {
      if (auto* l = dynamic_cast<IJointBreakListener*>(c))
        GuardedCall(c, "OnJointBreak2D", [&] { l->OnJointBreak2D(jr.Get()); });
    });
  }
  m.broken.clear();
  dispatching_ = false;
  // `events` was just cleared, so the swap leaves the pending list empty and queues what the
  // handlers caused for the next step's delivery.
  std::swap(m.events, m.pendingEvents);
}

// A pair can be in either map. The count is checked because a lingering pair is still stored with
// a count of 0.
bool PhysicsWorld::IsTouching(const Collider2D* a, const Collider2D* b) const {
  if (!a || !b || a == b) return false;
  uint64_t key = PairKey(a, b);
  for (const auto* map : {&impl_->solid, &impl_->trigger}) {
    auto it = map->find(key);
    if (it != map->end() && it->second.touching > 0) return true;
  }
  return false;
}

bool PhysicsWorld::IsTouchingBody(const Rigidbody2D* rb, const Collider2D* other) const {
  if (!rb) return false;
  for (const Collider2D* c : rb->colliders_)
    if (IsTouching(c, other)) return true;
  return false;
}

// ---------------------------------------------------------------- filtering

bool PhysicsWorld::LayersCollide(int a, int b) const {
  // An invalid layer collides with nothing.
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return (layerMask_[a] >> b) & 1u;
}

// Writes both directions to keep the table symmetric, as ShouldCollide requires, then has existing
// contacts of the affected layers judged again.
void PhysicsWorld::SetLayersCollide(int a, int b, bool collide) {
  if (a < 0 || a > 31 || b < 0 || b > 31) {
    Log::Error("Layer collision: layers are 0-31");
    return;
  }
  if (collide) {
    layerMask_[a] |= 1u << b;
    layerMask_[b] |= 1u << a;
  } else {
    layerMask_[a] &= ~(1u << b);
    layerMask_[b] &= ~(1u << a);
  }
  for (Collider2D* c : colliders_)
    if (c->layer_ == a || c->layer_ == b) Refilter(c);
}

uint32_t PhysicsWorld::LayerCollisionMask(int layer) const {
  return (layer < 0 || layer > 31) ? 0u : layerMask_[layer];
}

void PhysicsWorld::SetLayerCollisionMask(int layer, uint32_t mask) {
  if (layer < 0 || layer > 31) {
    Log::Error("Layer collision: layers are 0-31");
    return;
  }
  // Sets all 32 relations: mask 5 leaves the layer colliding with layers 0 and 2 only. The other
  // layers' rows change along with it.
  for (int i = 0; i < 32; ++i) SetLayersCollide(layer, i, (mask >> i) & 1u);
}

// Keeps three records in step: the key set for lookups, the Refs for clean-up and the id lists for
// the filter. `has` stops a repeated call from adding duplicates.
void PhysicsWorld::IgnoreCollision(Collider2D* a, Collider2D* b, bool ignore) {
  if (!a || !b || a == b) {
    Log::Error("IgnoreCollision needs two different colliders");
    return;
  }
  uint64_t key = PairKey(a, b);
  auto has = [](Collider2D* x, Collider2D* y) {
    for (auto& r : x->ignoreWith_)
      if (r.Get() == y) return true;
    return false;
  };
  if (ignore) {
    impl_->ignores.insert(key);
    if (!has(a, b)) {
      a->ignoreWith_.emplace_back(b);
      a->ignoreIds_.push_back(b->GetInstanceID());
    }
    if (!has(b, a)) {
      b->ignoreWith_.emplace_back(a);
      b->ignoreIds_.push_back(a->GetInstanceID());
    }
  } else {
    impl_->ignores.erase(key);
    auto drop = [](Collider2D* x, Collider2D* y) {
      auto& v = x->ignoreWith_;
      // Refs that have gone dead are swept out on the same pass.
      v.erase(std::remove_if(v.begin(), v.end(), [&](const Ref<Collider2D>& r) { return r.Get() == y || !r; }),
              v.end());
      auto& ids = x->ignoreIds_;
      ids.erase(std::remove(ids.begin(), ids.end(), y->GetInstanceID()), ids.end());
    };
    drop(a, b);
    drop(b, a);
  }
  // Contacts that already exist are filtered again too, so ignoring a touching pair ends it in the
  // next step.
  Refilter(a);
  Refilter(b);
}

bool PhysicsWorld::GetIgnoreCollision(const Collider2D* a, const Collider2D* b) const {
  if (!a || !b || a == b) return false;
  return impl_->ignores.count(PairKey(a, b)) > 0;
}

// ---------------------------------------------------------------- queries

namespace {

// Tests the layer's bit. Shifting as unsigned keeps bit 31 usable, and a mask of -1 admits every
// layer.
bool InMask(const Collider2D* c, int mask) {
  return (static_cast<uint32_t>(mask) >> static_cast<uint32_t>(c->gameObject()->layer())) & 1u;
}

// Adapts a lambda to Box2D's box query. Returning true keeps the search going through all
// candidates.
template <class F>
class AabbQuery final : public b2QueryCallback {
 public:
  explicit AabbQuery(F f) : fn_(std::move(f)) {}
  bool ReportFixture(b2Fixture* f) override {
    fn_(f);
    return true;
  }

 private:
  F fn_;
};

// Adapts a lambda to Box2D's ray callback, whose return value steers the cast: -1 skips the
// fixture, the hit's fraction shortens the ray to that point, and 1 goes on at full length.
template <class F>
class RayQuery final : public b2RayCastCallback {
 public:
  explicit RayQuery(F f) : fn_(std::move(f)) {}
  float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float fraction) override {
    return fn_(f, p, n, fraction);
  }

 private:
  F fn_;
};

}  // namespace

// Sorts the shared hits and copies as many as fit. Rays order by distance first; ties and overlaps
// go by smaller z, then higher draw key, then higher instance id, so the result doesn't depend on
// Box2D's reporting order. The full sorted list stays in hits even when `out` is short or empty.
int PhysicsWorld::FinishQuery(std::span<RaycastHit2D> out, bool byDistance) {
  auto& hits = impl_->hits;
  auto drawKey = [&](const Collider2D* c) { return drawOrder_ ? drawOrder_(c) : c->drawOrderKey_; };
  std::sort(hits.begin(), hits.end(), [&](const RaycastHit2D& x, const RaycastHit2D& y) {
    if (byDistance && x.distance != y.distance) return x.distance < y.distance;
    float zx = x.collider->transform()->position().z, zy = y.collider->transform()->position().z;
    if (zx != zy) return zx < zy;
    int64_t kx = drawKey(x.collider), ky = drawKey(y.collider);
    if (kx != ky) return kx > ky;
    return x.collider->gameObject()->GetInstanceID() > y.collider->gameObject()->GetInstanceID();
  });
  size_t n = std::min(hits.size(), out.size());
  std::copy_n(hits.begin(), n, out.begin());
  return static_cast<int>(n);
}

// Finds the colliders containing a point. The tiny box only gathers candidates and TestPoint
// decides; edge shapes have no inside, so they never match.
int PhysicsWorld::OverlapPointInto(Vector2 p, int mask, std::span<RaycastHit2D> out) {
  impl_->hits.clear();
  if (!Finite(p)) {
    Log::LogOnce(LogLevel::Warning, "physics-query-nan", "Physics2D query with a non-finite point");
    return 0;
  }
  SyncTransforms();
  // Each query takes a new stamp. A collider already carrying it has been reported, so one with
  // several fixtures appears once.
  uint32_t stamp = ++queryStamp_;
  b2AABB box;
  box.lowerBound = ToB2(p) - b2Vec2(1e-4f, 1e-4f);
  box.upperBound = ToB2(p) + b2Vec2(1e-4f, 1e-4f);
  AabbQuery q([&](b2Fixture* f) {
    Collider2D* c = ColliderOf(f);
    if (!c || c->queryStamp_ == stamp || !InMask(c, mask) || !f->TestPoint(ToB2(p))) return;
    c->queryStamp_ = stamp;
    RaycastHit2D h;
    h.collider = c;
    h.rigidbody = c->body_;
    h.point = p;
    impl_->hits.push_back(h);
  });
  impl_->world->QueryAABB(&q, box);
  return FinishQuery(out, false);
}

// Casts a ray and reports each collider at most once, at its nearest hit. With firstOnly the ray
// is shortened at every hit, yet farther ones may have been reported before, so the sort in
// FinishQuery still picks the first.
int PhysicsWorld::RaycastInto(Vector2 origin, Vector2 dir, float distance, int mask, std::span<RaycastHit2D> out,
                              bool firstOnly) {
  auto& hits = impl_->hits;
  hits.clear();
  if (!Finite(origin) || !Finite(dir) || std::isnan(distance)) {
    Log::LogOnce(LogLevel::Warning, "physics-ray-nan", "Physics2D ray with non-finite input");
    return 0;
  }
  float len = dir.magnitude();
  if (len < 1e-8f) {
    Log::LogOnce(LogLevel::Warning, "physics-ray-zero", "Physics2D ray with a zero direction");
    return 0;
  }
  Vector2 d = dir / len;
  // A negative distance becomes 0, which leaves just the test at the origin; infinity becomes
  // 10000.
  float cast = std::min(std::max(distance, 0.0f), kMaxRay);
  SyncTransforms();
  // Colliders holding the origin first: the library's ray misses them.
  uint32_t stamp = ++queryStamp_;
  b2AABB box;
  box.lowerBound = ToB2(origin) - b2Vec2(1e-4f, 1e-4f);
  box.upperBound = ToB2(origin) + b2Vec2(1e-4f, 1e-4f);
  AabbQuery inside([&](b2Fixture* f) {
    Collider2D* c = ColliderOf(f);
    if (!c || c->queryStamp_ == stamp || !InMask(c, mask) || !f->TestPoint(ToB2(origin))) return;
    c->queryStamp_ = stamp;
    c->queryIndex_ = -1;  // settled at distance 0
    RaycastHit2D h;
    h.collider = c;
    h.rigidbody = c->body_;
    h.point = origin;
    // There is no surface point for a ray starting inside, so the normal is set against the ray's
    // direction.
    h.normal = -d;
    hits.push_back(h);
  });
  impl_->world->QueryAABB(&inside, box);
  if (cast > 0.0f) {
    b2Vec2 p1 = ToB2(origin), p2 = ToB2(origin + d * cast);
    RayQuery ray([&](b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float fraction) -> float {
      Collider2D* c = ColliderOf(f);
      if (!c || !InMask(c, mask)) return -1.0f;
      // The direction was normalized, so the fraction scales straight to world units: 0.25 of a
      // 40-unit cast is 10.
      float dist = fraction * cast;
      if (c->queryStamp_ == stamp) {
        // Already reported at distance 0 from the inside test; a surface hit further along must
        // not replace it.
        if (c->queryIndex_ < 0) return firstOnly ? fraction : 1.0f;
        RaycastHit2D& h = hits[static_cast<size_t>(c->queryIndex_)];
        if (dist < h.distance) {
          h.point = FromB2(p);
          h.normal = FromB2(n);
          h.distance = dist;
          h.fraction = fraction;
        }
        return firstOnly ? fraction : 1.0f;
      }
      c->queryStamp_ = stamp;
      // Remembers the hit's place in the list so another fixture of the same collider can improve
      // it. This holds only until FinishQuery sorts.
      c->queryIndex_ = static_cast<int>(hits.size());
      RaycastHit2D h;
      h.collider = c;
      h.rigidbody = c->body_;
      h.point = FromB2(p);
      h.normal = FromB2(n);
      h.distance = dist;
      h.fraction = fraction;
      hits.push_back(h);
      return firstOnly ? fraction : 1.0f;
    });
    impl_->world->RayCast(&ray, p1, p2);
  }
  // Fractions of the ray the caller asked for.
  if (std::isfinite(distance) && distance > 0.0f)
    for (auto& h : hits) h.fraction = h.distance / distance;
  return FinishQuery(out, true);
}

int PhysicsWorld::OverlapCircleInto(Vector2 p, float radius, int mask, std::span<RaycastHit2D> out) {
  // A tiny, zero, negative or NaN radius falls back to the point test. An infinite one gets past
  // this and is refused below.
  if (!(radius > kMinRadius)) return OverlapPointInto(p, mask, out);
  impl_->hits.clear();
  if (!Finite(p) || !std::isfinite(radius)) {
    Log::LogOnce(LogLevel::Warning, "physics-query-nan", "Physics2D query with a non-finite point");
    return 0;
  }
  SyncTransforms();
  b2CircleShape shape;
  shape.m_p.SetZero();
  shape.m_radius = radius;
  b2Transform xf(ToB2(p), b2Rot(0.0f));
  uint32_t stamp = ++queryStamp_;
  b2AABB box;
  shape.ComputeAABB(&box, xf, 0);
  AabbQuery q([&](b2Fixture* f) {
    Collider2D* c = ColliderOf(f);
    if (!c || c->queryStamp_ == stamp || !InMask(c, mask)) return;
    // The box query returns candidates by bounds, and this tests the real shapes. Child index 0 is
    // enough because polygons, circles and edges have a single child.
    if (!b2TestOverlap(&shape, 0, f->GetShape(), 0, xf, f->GetBody()->GetTransform())) return;
    c->queryStamp_ = stamp;
    RaycastHit2D h;
    h.collider = c;
    h.rigidbody = c->body_;
    // The query's centre, not a contact point; distance and normal keep their defaults.
    h.point = p;
    impl_->hits.push_back(h);
  });
  impl_->world->QueryAABB(&q, box);
  return FinishQuery(out, false);
}

int PhysicsWorld::OverlapBoxInto(Vector2 p, Vector2 size, float angleDeg, int mask, std::span<RaycastHit2D> out) {
  if (!Finite(size) || !std::isfinite(angleDeg) || !Finite(p)) {
    impl_->hits.clear();
    Log::LogOnce(LogLevel::Warning, "physics-query-nan", "Physics2D query with a non-finite point");
    return 0;
  }
  // A box too thin on either axis would make a degenerate polygon, so its centre is tested as a
  // point instead. Negative sizes count by magnitude.
  if (!(std::fabs(size.x) > kWeld) || !(std::fabs(size.y) > kWeld)) return OverlapPointInto(p, mask, out);
  impl_->hits.clear();
  SyncTransforms();
  b2PolygonShape shape;
  // Box2D takes half extents: a size of (2, 1) gives 1 and 0.5.
  shape.SetAsBox(std::fabs(size.x) * 0.5f, std::fabs(size.y) * 0.5f);
  // Drops the skin Box2D gives polygons, which would otherwise make the box reach slightly beyond
  // the requested size.
  shape.m_radius = 0.0f;
  b2Transform xf(ToB2(p), b2Rot(angleDeg * Mathf::Deg2Rad));
  uint32_t stamp = ++queryStamp_;
  b2AABB box;
  shape.ComputeAABB(&box, xf, 0);
  AabbQuery q([&](b2Fixture* f) {
    Collider2D* c = ColliderOf(f);
    if (!c || c->queryStamp_ == stamp || !InMask(c, mask)) return;
    if (!b2TestOverlap(&shape, 0, f->GetShape(), 0, xf, f->GetBody()->GetTransform())) return;
    c->queryStamp_ = stamp;
    RaycastHit2D h;
    h.collider = c;
    h.rigidbody = c->body_;
    h.point = p;
    impl_->hits.push_back(h);
  });
  impl_->world->QueryAABB(&q, box);
  return FinishQuery(out, false);
}

// Tests each fixture of `self` against its surroundings. The stamp is shared by all the passes, so
// a collider overlapping several of the fixtures is listed once. A null or fixtureless collider
// finds nothing, and the hits carry no point.
int PhysicsWorld::OverlapColliderInto(Collider2D* self, int mask, std::span<RaycastHit2D> out) {
  impl_->hits.clear();
  if (!self) return 0;
  SyncTransforms();
  uint32_t stamp = ++queryStamp_;
  self->queryStamp_ = stamp;  // never itself
  for (b2Fixture* mine : self->fixtures_) {
    AabbQuery q([&](b2Fixture* f) {
      Collider2D* c = ColliderOf(f);
      if (!c || c->queryStamp_ == stamp || !InMask(c, mask)) return;
      if (!b2TestOverlap(mine->GetShape(), 0, f->GetShape(), 0, mine->GetBody()->GetTransform(),
                         f->GetBody()->GetTransform()))
        return;
      c->queryStamp_ = stamp;
      RaycastHit2D h;
      h.collider = c;
      h.rigidbody = c->body_;
      impl_->hits.push_back(h);
    });
    impl_->world->QueryAABB(&q, mine->GetAABB(0));
  }
  return FinishQuery(out, false);
}

// ---------------------------------------------------------------- Physics2D

namespace {
// n must not exceed hits.size(); the order of the sorted hits is kept.
std::vector<Collider2D*> Colliders(int n, const std::vector<RaycastHit2D>& hits) {
  std::vector<Collider2D*> out;
  out.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) out.push_back(hits[static_cast<size_t>(i)].collider);
  return out;
}
// The *All variants read the sorted list the query leaves behind.
std::span<RaycastHit2D> Unbounded() { return {}; }
}  // namespace

// Complement of MaskOf: layers 0 and 2 give 5 there and ~5 = -6 here, which is every bit except
// those two.
int Physics2D::MaskExcept(std::initializer_list<int> layers) { return ~MaskOf(layers); }

// Layers outside 0-31 are skipped. The bits are collected unsigned so that layer 31 can take the
// sign bit.
int Physics2D::MaskOf(std::initializer_list<int> layers) {
  uint32_t m = 0;
  for (int l : layers)
    if (l >= 0 && l <= 31) m |= 1u << l;
  return static_cast<int>(m);
}

Vector2 Physics2D::gravity() { return PhysicsWorld::Get().gravity(); }
void Physics2D::SetGravity(Vector2 g) { PhysicsWorld::Get().SetGravity(g); }

// The one-element span receives the nearest hit; with none, the default hit comes back and reads
// false.
RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, int layerMask) {
  RaycastHit2D h;
  PhysicsWorld::Get().RaycastInto(origin, direction, distance, layerMask, {&h, 1}, true);
  return h;
}

std::vector<RaycastHit2D> Physics2D::RaycastAll(Vector2 origin, Vector2 direction, float distance, int layerMask) {
  PhysicsWorld& w = PhysicsWorld::Get();
  w.RaycastInto(origin, direction, distance, layerMask, Unbounded(), false);
  // The count returned above is 0 for the empty span, so the full list is copied from lastHits().
  return w.lastHits();
}

// Returns the number written, which is at most results.size(); farther hits are left out.
int Physics2D::RaycastNonAlloc(Vector2 origin, Vector2 direction, std::span<RaycastHit2D> results, float distance,
                               int layerMask) {
  return PhysicsWorld::Get().RaycastInto(origin, direction, distance, layerMask, results, false);
}

// Returns the first in FinishQuery's order (smallest z, then highest draw key), or null.
Collider2D* Physics2D::OverlapPoint(Vector2 point, int layerMask) {
  RaycastHit2D h;
  PhysicsWorld::Get().OverlapPointInto(point, layerMask, {&h, 1});
  return h.collider;
}

std::vector<Collider2D*> Physics2D::OverlapPointAll(Vector2 point, int layerMask) {
  PhysicsWorld& w = PhysicsWorld::Get();
  w.OverlapPointInto(point, layerMask, Unbounded());
  return Colliders(static_cast<int>(w.lastHits().size()), w.lastHits());
}

int Physics2D::OverlapPointNonAlloc(Vector2 point, std::span<RaycastHit2D> results, int layerMask) {
  return PhysicsWorld::Get().OverlapPointInto(point, layerMask, results);
}

// Same choice among several matches as OverlapPoint.
Collider2D* Physics2D::OverlapCircle(Vector2 point, float radius, int layerMask) {
  RaycastHit2D h;
  PhysicsWorld::Get().OverlapCircleInto(point, radius, layerMask, {&h, 1});
  return h.collider;
}

std::vector<Collider2D*> Physics2D::OverlapCircleAll(Vector2 point, float radius, int layerMask) {
  PhysicsWorld& w = PhysicsWorld::Get();
  w.OverlapCircleInto(point, radius, layerMask, Unbounded());
  return Colliders(static_cast<int>(w.lastHits().size()), w.lastHits());
}

int Physics2D::OverlapCircleNonAlloc(Vector2 point, float radius, std::span<RaycastHit2D> results, int layerMask) {
  return PhysicsWorld::Get().OverlapCircleInto(point, radius, layerMask, results);
}

Collider2D* Physics2D::OverlapBox(Vector2 point, Vector2 size, float angleDeg, int layerMask) {
  RaycastHit2D h;
  PhysicsWorld::Get().OverlapBoxInto(point, size, angleDeg, layerMask, {&h, 1});
  return h.collider;
}

std::vector<Collider2D*> Physics2D::OverlapBoxAll(Vector2 point, Vector2 size, float angleDeg, int layerMask) {
  PhysicsWorld& w = PhysicsWorld::Get();
  w.OverlapBoxInto(point, size, angleDeg, layerMask, Unbounded());
  return Colliders(static_cast<int>(w.lastHits().size()), w.lastHits());
}

int Physics2D::OverlapBoxNonAlloc(Vector2 point, Vector2 size, float angleDeg, std::span<RaycastHit2D> results,
                                  int layerMask) {
  return PhysicsWorld::Get().OverlapBoxInto(point, size, angleDeg, layerMask, results);
}

// A null collider gives an empty list.
std::vector<Collider2D*> Physics2D::OverlapCollider(Collider2D* collider, int layerMask) {
  PhysicsWorld& w = PhysicsWorld::Get();
  w.OverlapColliderInto(collider, layerMask, Unbounded());
  return Colliders(static_cast<int>(w.lastHits().size()), w.lastHits());
}

void Physics2D::IgnoreCollision(Collider2D* a, Collider2D* b, bool ignore) {
  PhysicsWorld::Get().IgnoreCollision(a, b, ignore);
}
bool Physics2D::GetIgnoreCollision(const Collider2D* a, const Collider2D* b) {
  return PhysicsWorld::Get().GetIgnoreCollision(a, b);
}
// The world stores which layers collide, so the flag is inverted here and in the getter below.
void Physics2D::IgnoreLayerCollision(int l1, int l2, bool ignore) { PhysicsWorld::Get().SetLayersCollide(l1, l2, !ignore); }
// An invalid layer reads as ignored, since LayersCollide answers false for it.
bool Physics2D::GetIgnoreLayerCollision(int l1, int l2) { return !PhysicsWorld::Get().LayersCollide(l1, l2); }
uint32_t Physics2D::GetLayerCollisionMask(int layer) { return PhysicsWorld::Get().LayerCollisionMask(layer); }
void Physics2D::SetLayerCollisionMask(int layer, uint32_t mask) { PhysicsWorld::Get().SetLayerCollisionMask(layer, mask); }
void Physics2D::SyncTransforms() { PhysicsWorld::Get().SyncTransforms(); }
void Physics2D::SetDrawOrderProvider(std::function<int64_t(const Collider2D*)> fn) {
  PhysicsWorld::Get().SetDrawOrderProvider(std::move(fn));
}

}  // namespace eng

namespace eng {
// Refers to the shared buffer, so its contents hold only until the next query of any kind; the
// *All functions copy it for that reason.
const std::vector<RaycastHit2D>& PhysicsWorld::lastHits() const { return impl_->hits; }
}  // namespace eng

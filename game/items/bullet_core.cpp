// Projectiles: placing, the swept straight flight, the return to the template pool and the
// contact behaviour of each class.
#include "game/items/bullet_core.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "game/framework/coroutine_utils.h"
#include "game/framework/pool_by_id.h"
#include "game/framework/pool_manager.h"
#include "game/sandbox/block_manager.h"
#include "game/sandbox/camera_handle.h"

using eng::Quaternion;
using eng::Vector2;
using eng::Vector3;

namespace {

constexpr float kSparkScale = 0.3f;
constexpr float kSparkSeconds = 0.5f;
constexpr float kShellSeconds = 1.0f;
constexpr float kShellShake = 0.5f;
constexpr float kRocketShake = 1.0f;
// Written again by every Init, because sticking to a part reparents the arrow while keeping its
// world pose, which can change its local scale.
constexpr Vector3 kArrowScale{3.0f, 3.0f, 3.0f};
// A hit nearer than this is a collider the projectile already touches: the physics handles it.
constexpr float kSweepSkin = 1e-4f;

bool IsPeople(const eng::Object* o) { return o && o->CompareTag("People"); }

// The arena of the play scene, found without making one (tests and menus have none).
BlockManager* FindArena() {
  // The reference empties itself when the arena is destroyed, and a new search follows. A failed
  // search is remembered for the frame, so many bullets without an arena share one scan of the
  // world.
  static eng::Ref<BlockManager> cached;
  static int searchedFrame = -1;
  if (BlockManager* b = cached.Get()) return b;
  if (searchedFrame == eng::Time::frameCount()) return nullptr;
  searchedFrame = eng::Time::frameCount();
  cached = eng::World::Get().FindObjectOfType<BlockManager>();
  return cached.Get();
}

// Both axes need two live markers before the arena's limits are asked for; with fewer,
// IsFarOutsideArena keeps to its fallback square.
bool HasMarkers(const BlockManager& b) {
  return b.blockX.size() >= 2 && b.blockY.size() >= 2 && b.blockX[0] && b.blockX[1] && b.blockY[0] && b.blockY[1];
}

void Shake(float scale) {
  if (CameraHandle* cam = eng::World::Get().FindObjectOfType<CameraHandle>()) cam->ShakeCamera(scale);
}

}  // namespace

// ---------------------------------------------------------------- BulletCore

void BulletCore::Start() {
  // PlaceAndActivate does its own lookup when rb is empty, so a projectile can be initialised
  // before its Start has run.
  if (!rb) rb = GetComponent<eng::Rigidbody2D>();
}

// A step number kept from the last life could match the current one and hold a fresh projectile in
// place.
void BulletCore::OnEnable() { holdStep_ = 0; }

// The pose and the zeroed speeds are set before the object is switched on, so nothing that runs on
// activation sees the place or motion of the previous life.
void BulletCore::PlaceAndActivate(Vector3 startPosition, Quaternion rotation) {
  transform()->SetPositionAndRotation(startPosition, rotation);
  // A reused projectile must not carry the speed its last life was knocked to.
  if (eng::Rigidbody2D* body = rb ? rb.Get() : GetComponent<eng::Rigidbody2D>()) {
    body->set_velocity(Vector2::zero());
    body->set_angularVelocity(0.0f);
  }
  gameObject()->SetActive(true);
}

// All three overloads only place and activate. Direction, damage, speed and the owner or target
// are dropped here, so a class that needs them has to store them in its own Init.
void BulletCore::Init(Vector3 startPosition, Vector3, float, Quaternion rotation, float) {
  PlaceAndActivate(startPosition, rotation);
}
void BulletCore::Init(Vector3 startPosition, Vector3, float, Quaternion rotation, float, eng::Transform*) {
  PlaceAndActivate(startPosition, rotation);
}
void BulletCore::Init(Vector3 startPosition, Vector3, float, Quaternion rotation, float, Vector3) {
  PlaceAndActivate(startPosition, rotation);
}

// Several contacts can arrive in one physics step, and the first already returns the projectile.
// The activeSelf test turns later calls into no-ops, so the same object is not pushed twice; other
// methods here rely on that.
void BulletCore::ReturnToPool() {
  eng::Object* o = gameObject();
  if (!o->activeSelf()) return;
  if (PoolByID* pool = PoolByID::Get()) {
    pool->PushToPool(o);
  } else {
    o->transform()->SetParent(nullptr);
    o->SetActive(false);
  }
}

void BulletCore::SpawnEffect(PoolName effect, Vector3 point, float scale, float seconds) {
  PoolManager* pools = PoolManager::Get();
  if (!pools) return;
  eng::Object* fx = pools->PopPool(effect, point, Quaternion::identity());
  if (!fx) return;
  fx->transform()->SetLocalScale({scale, scale, 0.0f});
  pools->PushToPushAfter(fx, effect, seconds);
}

// Only the first contact is used. With none reported, the projectile's own position serves, and z
// is set to 0 either way.
Vector3 BulletCore::ContactPoint(const eng::Collision2D& collision) const {
  if (collision.contactCount > 0) return {collision.contacts[0].point.x, collision.contacts[0].point.y, 0.0f};
  Vector3 p = transform()->position();
  return {p.x, p.y, 0.0f};
}

// The limits are the arena's edges moved outwards by a margin, with a separate one for the top.
// Without a usable arena a square around the origin takes their place, so stray shots are still
// collected.
bool BulletCore::IsFarOutsideArena(Vector3 p) {
  float xMin = -kFallbackHalfSize, xMax = kFallbackHalfSize, yMin = -kFallbackHalfSize, yMax = kFallbackHalfSize;
  if (BlockManager* b = FindArena(); b && HasMarkers(*b)) {
    xMin = b->GetXMin() - kArenaMargin;
    xMax = b->GetXMax() + kArenaMargin;
    yMin = b->GetYMin() - kArenaMargin;
    yMax = b->GetYMax() + kArenaTopMargin;
  }
  // A broken position (NaN) counts as outside too.
  return !(p.x >= xMin && p.x <= xMax && p.y >= yMin && p.y <= yMax);
}

void BulletCore::ImpactAndReturn(const eng::Collision2D& collision, PoolName effect, bool skipPeople, float seconds) {
  // Read before the return, as the projectile's own position may be needed and is no longer
  // reliable once the pool has it.
  Vector3 point = ContactPoint(collision);
  ReturnToPool();
  // Only the effect is skipped for people; the projectile has already gone back. Otherwise the
  // scale is 0.3 times sizeEffect, so a sizeEffect of 2 gives 0.6.
  if (skipPeople && IsPeople(collision.gameObject)) return;
  SpawnEffect(effect, point, kSparkScale * sizeEffect, seconds);
}

// Decides which colliders end a sweep: triggers, the projectile itself, its children and pairs
// told to ignore each other let it pass. Overrides call this first and may then use hit and its
// object without null tests.
bool BulletCore::SweepStopsAt(eng::Collider2D* hit) {
  if (!hit || hit->isTrigger()) return false;
  eng::Object* o = hit->gameObject();
  if (!o || o == gameObject() || o->transform()->IsChildOf(transform())) return false;
  if (eng::Collider2D* own = GetComponent<eng::Collider2D>()) {
    if (eng::Physics2D::GetIgnoreCollision(own, hit)) return false;
  }
  return true;
}

// Moves along the local right axis, stopping at the first solid collider on the way so that a fast
// projectile cannot jump through a thin wall. Returns false only when the projectile left the
// arena and went back to its pool; a caller that goes on using it must check this.
bool BulletCore::FlyRight(float distance) {
  eng::PhysicsWorld& world = eng::PhysicsWorld::Get();
  // Parked on a surface by the sweep: wait for the physics step that makes the contact.
  if (holdStep_ != 0 && world.stepCount() == holdStep_) return true;
  holdStep_ = 0;
  Vector3 r = transform()->right();
  float move = distance;
  Vector2 dir{r.x, r.y};
  // A right axis turned out of the plane covers less ground in it, and len is that share. If len
  // is 0.5, a move of 4 covers 2 in the plane, so the ray is 2 long; a hit at 1 is divided by 0.5
  // to give a move of 2.
  float len = dir.magnitude();
  if (distance > 0.0f && len > 1e-5f && SweepEnabled()) {
    dir = dir / len;
    Vector3 p = transform()->position();
    int mask = static_cast<int>(eng::Physics2D::GetLayerCollisionMask(gameObject()->layer()));
    // Reads the world's own sorted hit list in place: a copy per bullet per frame would allocate.
    world.RaycastInto({p.x, p.y}, dir, distance * len, mask, {}, false);
    // The list runs from near to far, so the first collider that passes both tests is the one to
    // stop at.
    for (const eng::RaycastHit2D& h : world.lastHits()) {
      if (h.distance <= kSweepSkin || !SweepStopsAt(h.collider)) continue;
      move = h.distance / len;
      // Remembers the step at which it was parked. If that is 120, later frames leave it on the
      // surface while the count is still 120, and it flies on at 121 unless a contact has ended
      // it.
      holdStep_ = world.stepCount();
      break;
    }
  }
  transform()->Translate(Vector3::right() * move, eng::Space::Self);
  // Tested after the move, so a projectile is collected in the same frame in which it crosses the
  // limit.
  if (IsFarOutsideArena(transform()->position())) {
    ReturnToPool();
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- straight bullets

void GunBullet::Init(Vector3 startPosition, Vector3 _direction, float _damage, Quaternion rotation, float _speed) {
  // This call switches the object on before the fields below are written, so code that runs on
  // activation must not read speed, direction or damage.
  BulletCore::Init(startPosition, _direction, _damage, rotation, _speed);
  speed = _speed;
  direction = _direction;
  damage = _damage;
}

void GunBullet::Update() { FlyRight(speed * eng::Time::deltaTime()); }

// People hit by this bullet show no spark, though the bullet is used up all the same.
void GunBullet::OnCollisionEnter2D(const eng::Collision2D& collision) {
  ImpactAndReturn(collision, PoolName::BulletExplosionRed, true, kSparkSeconds);
}

void AcidBullet::Init(Vector3 startPosition, Vector3 _direction, float _damage, Quaternion rotation, float _speed) {
  BulletCore::Init(startPosition, _direction, _damage, rotation, _speed);
  speed = _speed;
  direction = _direction;
  damage = _damage;
}

void AcidBullet::Update() { FlyRight(speed * eng::Time::deltaTime()); }

// Passing false makes the splash appear on people too.
void AcidBullet::OnCollisionEnter2D(const eng::Collision2D& collision) {
  ImpactAndReturn(collision, PoolName::AcidExplosion, false, kSparkSeconds);
}

void RocketBullet::Init(Vector3 startPosition, Vector3 _direction, float _damage, Quaternion rotation, float _speed) {
  BulletCore::Init(startPosition, _direction, _damage, rotation, _speed);
  speed = _speed;
  direction = _direction;
  damage = _damage;
}

void RocketBullet::Update() { FlyRight(speed * eng::Time::deltaTime()); }

void RocketBullet::OnCollisionEnter2D(const eng::Collision2D& collision) {
  ImpactAndReturn(collision, PoolName::FireballExplosionRed, false, kSparkSeconds);
}

void TankBullet::Init(Vector3 startPosition, Vector3 _direction, float _damage, Quaternion rotation, float _speed) {
  BulletCore::Init(startPosition, _direction, _damage, rotation, _speed);
  speed = _speed;
  direction = _direction;
  damage = _damage;
}

void TankBullet::Update() { FlyRight(speed * eng::Time::deltaTime()); }

// Every contact shakes the camera, whatever was hit, and the explosion stays out for 1 s where the
// smaller bullets use 0.5 s.
void TankBullet::OnCollisionEnter2D(const eng::Collision2D& collision) {
  Shake(kShellShake);
  ImpactAndReturn(collision, PoolName::FireballExplosionRed, false, kShellSeconds);
}

// ---------------------------------------------------------------- arrow

void ArrowBullet::Init(Vector3 startPosition, Vector3 _direction, float _damage, Quaternion rotation, float _speed) {
  // Everything up to the scale undoes stopArrow and the stuck state of the last life. It comes
  // before BulletCore::Init so that the arrow is whole again when it is switched on.
  isCollider = false;
  isDestroy = false;
  timeDestroy = 0.0f;
  if (!rb) rb = GetComponent<eng::Rigidbody2D>();
  if (!cl) cl = GetComponent<eng::Collider2D>();
  if (eng::Rigidbody2D* body = rb.Get()) body->set_simulated(true);
  if (eng::Collider2D* c = cl.Get()) c->set_enabled(true);
  transform()->SetLocalScale(kArrowScale);
  BulletCore::Init(startPosition, _direction, _damage, rotation, _speed);
  speed = _speed;
  direction = _direction;
  damage = _damage;
}

// Has three states: in flight; stuck in an object, where it returns after kStuckSeconds; and stuck
// in a person, where isDestroy stays false and the arrow waits for ReturnStuckArrows or for its
// own OnDisable.
void ArrowBullet::Update() {
  if (!isCollider) {
    FlyRight(speed * eng::Time::deltaTime());
    return;
  }
  if (!isDestroy) return;
  timeDestroy += eng::Time::deltaTime();
  if (timeDestroy > kStuckSeconds) ReturnToPool();
}

// With collider and simulation off, the stuck arrow neither falls nor pushes what it hit, and it
// makes no further contacts.
void ArrowBullet::stopArrow() {
  timeDestroy = 0.0f;
  isCollider = true;
  if (eng::Collider2D* c = cl.Get()) c->set_enabled(false);
  if (eng::Rigidbody2D* body = rb.Get()) body->set_simulated(false);
}

void ArrowBullet::OnCollisionEnter2D(const eng::Collision2D& collision) {
  if (isCollider) return;
  eng::Object* other = collision.gameObject;
  if (!other) return;
  // In a person the arrow becomes a child of the part it hit and moves along with it, its world
  // pose kept. In an object it stays where it stopped and only starts its timer. Other tags leave
  // it flying.
  if (other->CompareTag("People")) {
    stopArrow();
    transform()->SetParent(other->transform(), true);
  } else if (other->CompareTag("Object")) {
    stopArrow();
    isDestroy = true;
  }
}

// Limits the sweep to the two tags that OnCollisionEnter2D reacts to, so the arrow is not parked
// on surfaces it cannot stick to.
bool ArrowBullet::SweepStopsAt(eng::Collider2D* hit) {
  if (!BulletCore::SweepStopsAt(hit)) return false;
  eng::Object* o = hit->gameObject();
  return o->CompareTag("People") || o->CompareTag("Object");
}

void ArrowBullet::OnDisable() {
  // Still switched on itself but no longer in play: the part it sticks in was put away without
  // its cleanup. Take it back once this walk of the tree is over.
  if (!isCollider || isDestroy || !gameObject()->activeSelf()) return;
  // Torn down with its part (scene unload, quit): nothing to give back.
  for (eng::Transform* t = transform(); t; t = t->parent())
    if (t->gameObject()->IsDestroying()) return;
  // Reached only when a parent was switched off while the arrow itself was still on; ReturnToPool
  // leaves activeSelf false, so an ordinary return does not come this far.
  if (PoolByID* pool = PoolByID::Get()) pool->PushToPool(gameObject(), 0.0f);
}

// For use before a body part is put away. It looks at direct children only, the level at which
// arrows attach, and returns how many it released, with or without a pool.
int ArrowBullet::ReturnStuckArrows(eng::Transform* part) {
  if (!part) return 0;
  // Collected first and released afterwards, because releasing an arrow takes it off the part and
  // would change the child list during the loop.
  std::vector<eng::Object*> stuck;
  for (eng::Transform* child : part->children()) {
    eng::Object* o = child->gameObject();
    if (o->name() == kArrowName || o->GetComponent<ArrowBullet>()) stuck.push_back(o);
  }
  PoolByID* pool = PoolByID::Get();
  for (eng::Object* o : stuck) {
    if (pool) {
      pool->PushToPool(o);
    } else {
      o->transform()->SetParent(nullptr);
      o->SetActive(false);
    }
  }
  return static_cast<int>(stuck.size());
}

// ---------------------------------------------------------------- bouncing bolt

void CyberpunkBullet::Init(Vector3 startPosition, Vector3 _direction, float _damage, Quaternion rotation,
                           float _speed) {
  BulletCore::Init(startPosition, _direction, _damage, rotation, _speed);
  timer = 0.0f;
  speed = _speed;
  direction = _direction;
  damage = _damage;
}

// The bolt still flies in the frame in which its time runs out. If that flight already took it out
// of the arena, the second ReturnToPool finds it inactive and does nothing.
void CyberpunkBullet::Update() {
  timer += eng::Time::deltaTime();
  bool expired = timer > time;
  FlyRight(speed * eng::Time::deltaTime());
  if (expired) ReturnToPool();
}

// Bounces and stays in play, so only its timer or the arena limit ends it. The heading is mirrored
// at the surface as r - 2(r.n)n: going (0.6, -0.8) onto a floor with normal (0, 1), the dot is
// -0.8 and the new heading (0.6, 0.8), a turn of about 106 degrees.
void CyberpunkBullet::OnCollisionEnter2D(const eng::Collision2D& collision) {
  if (collision.contactCount <= 0) return;
  Vector2 n = collision.contacts[0].normal;
  Vector3 r3 = transform()->right();
  Vector2 r{r3.x, r3.y};
  float dot = n.x * r.x + n.y * r.y;
  Vector2 reflected{r.x - 2.0f * dot * n.x, r.y - 2.0f * dot * n.y};
  // Turn about the view axis only, so a bolt fired from a mirrored gun stays mirrored.
  float turn = std::atan2(r.x * reflected.y - r.y * reflected.x, r.x * reflected.x + r.y * reflected.y) *
               eng::Mathf::Rad2Deg;
  transform()->SetRotation(Quaternion::Euler(0.0f, 0.0f, turn) * transform()->rotation());
}

// ---------------------------------------------------------------- catapult stone

void StoneBullet::Init(Vector3 startPosition, Vector3 _direction, float _damage, Quaternion rotation, float _speed) {
  // The lookups run once per object and include inactive children; later lives reuse the same
  // references.
  if (!isInitialized) {
    sr = GetComponentInChildren<eng::SpriteRenderer>(true);
    if (!rb) rb = GetComponent<eng::Rigidbody2D>();
    cols.clear();
    for (eng::Collider2D* c : gameObject()->GetComponentsInChildren<eng::Collider2D>(true)) cols.emplace_back(c);
    isInitialized = true;
  }
  // Reverses what OnExplodable did: visible, dynamic and solid again, all before the stone is
  // switched on.
  state = ::UtilityState::Normal;
  if (eng::SpriteRenderer* r = sr.Get()) r->set_enabled(true);
  if (eng::Rigidbody2D* body = rb.Get()) body->set_bodyType(eng::RigidbodyType2D::Dynamic);
  for (const eng::Ref<eng::Collider2D>& c : cols)
    if (c) c->set_isTrigger(false);
  BulletCore::Init(startPosition, _direction, _damage, rotation, _speed);
  direction = _direction;
  damage = _damage;
  // The push comes after BulletCore::Init, which zeroes the velocity and activates the body. Here
  // _speed scales a force and is not stored; from then on physics alone carries the stone.
  if (eng::Rigidbody2D* body = rb.Get())
    body->AddForce(Vector2{_direction.x, _direction.y} * _speed, eng::ForceMode2D::Force);
}

void StoneBullet::Update() {
  // A broken stone is left to the delayed step in OnExplodable, which must still remove its pieces
  // before the return.
  if (state == ::UtilityState::Normal && IsFarOutsideArena(transform()->position())) ReturnToPool();
}

void StoneBullet::OnCollisionEnter2D(const eng::Collision2D&) { OnExplodable(); }

// The state test makes the first contact the only one that counts, so the pieces are made once and
// one return is scheduled.
void StoneBullet::OnExplodable() {
  if (state == ::UtilityState::Broken) return;
  state = ::UtilityState::Broken;
  if (eng::SpriteRenderer* r = sr.Get()) r->set_enabled(false);
  if (eng::Rigidbody2D* body = rb.Get()) {
    // The hidden stone stays out until its pieces are removed. Kinematic, at rest and with trigger
    // colliders, it does not fall or block anything meanwhile.
    body->set_bodyType(eng::RigidbodyType2D::Kinematic);
    body->set_velocity(Vector2::zero());
    body->set_angularVelocity(0.0f);
  }
  for (const eng::Ref<eng::Collider2D>& c : cols)
    if (c) c->set_isTrigger(true);
  if (!objectExplodable) objectExplodable = GetComponent<ObjectExplodable>();
  if (ObjectExplodable* shatter = objectExplodable.Get()) shatter->explode();
  eng::Ref<StoneBullet> self = this;
  // Real time, bound to this life: a stone taken again meanwhile is left alone.
  CoroutineUtils::PlayCoroutine(
      [self] {
        StoneBullet* s = self.Get();
        if (!s) return;
        // The pieces go first, while the stone is still in play, and only then does the stone
        // return.
        if (ObjectExplodable* shatter = s->objectExplodable.Get()) shatter->remove();
        s->ReturnToPool();
      },
      kRemoveSeconds, eng::LifeToken::Of(this));
}

// ---------------------------------------------------------------- guided rocket

void TOSBullet::Init(Vector3 startPosition_, Vector3 _direction, float _damage, Quaternion rotation, float _speed,
                     Vector3 _target) {
  BulletCore::Init(startPosition_, _direction, _damage, rotation, _speed, _target);
  speed = _speed;
  direction = _direction;
  damage = _damage;
  if (!col) col = GetComponent<eng::Collider2D>();
  // While its collider is a trigger the rocket gets no collision callbacks, so it cannot explode
  // until Update arms it near the target.
  if (eng::Collider2D* c = col.Get()) c->set_isTrigger(true);
  startPosition = transform()->position();
  endPosition = _target;
}

// The arming state lives in the collider itself, not in a flag. A rocket without a collider never
// counts as armed.
bool TOSBullet::armed() const {
  const eng::Collider2D* c = col.Get();
  return c && !c->isTrigger();
}

// Distance in the plane from q to the segment a-b.
static float SegmentDistance(Vector2 a, Vector2 b, Vector2 q) {
  Vector2 ab = b - a;
  float len2 = ab.x * ab.x + ab.y * ab.y;
  // t is the place of the nearest point along the segment, held between 0 and 1. For a segment
  // from (0,0) to (4,0) and q at (6,0), 1.5 becomes 1 and the distance is 2. A segment of no
  // length, as when the rocket is parked, is measured from its start.
  float t = len2 > 0.0f ? eng::Mathf::Clamp01(((q.x - a.x) * ab.x + (q.y - a.y) * ab.y) / len2) : 0.0f;
  Vector2 closest{a.x + ab.x * t, a.y + ab.y * t};
  return (q - closest).magnitude();
}

void TOSBullet::Update() {
  Vector3 p = transform()->position();
  // Below the turning height the rocket keeps the heading it has; above it, it is aimed at the
  // target afresh every frame.
  if (p.y > kTurnHeight) {
    float angle = std::atan2(endPosition.y - p.y, endPosition.x - p.x) * eng::Mathf::Rad2Deg;
    transform()->SetRotation(Quaternion::Euler(0.0f, 0.0f, angle));
  }
  Vector2 before{p.x, p.y};
  // Flies at twice the given speed: 10 moves it 0.4 in a frame of 0.02 s. When it has gone back to
  // the pool, the arming test below must not run.
  if (!FlyRight(2.0f * speed * eng::Time::deltaTime())) return;
  Vector3 q = transform()->position();
  // The whole path of this frame counts, so a fast rocket cannot step over its arming zone.
  if (!armed() && SegmentDistance(before, {q.x, q.y}, {endPosition.x, endPosition.y}) < kArmDistance) {
    if (eng::Collider2D* c = col.Get()) c->set_isTrigger(false);
  }
}

void TOSBullet::OnCollisionEnter2D(const eng::Collision2D&) { Explodable(); }

void TOSBullet::Explodable() {
  Shake(kRocketShake);
  // The position is saved before the return, and the explosion appears there, not at a contact
  // point. People get the same effect as anything else.
  Vector3 p = transform()->position();
  ReturnToPool();
  SpawnEffect(PoolName::FireballExplosionRed, p, kSparkScale * sizeEffect, kShellSeconds);
}

// ---------------------------------------------------------------- titan slugs

void TitanBullet::Init(Vector3 startPosition, Vector3 _direction, float _damage, Quaternion rotation, float _speed,
                       eng::Transform* _mine) {
  BulletCore::Init(startPosition, _direction, _damage, rotation, _speed, _mine);
  if (!rb) rb = GetComponent<eng::Rigidbody2D>();
  transform()->SetPositionAndRotation(startPosition, rotation);
  // The owner is compared with the root of whatever is hit, so _mine has to be the titan's root
  // transform. With no owner, nobody is spared.
  mine = _mine ? _mine->gameObject() : nullptr;
}

void TitanBullet::Update() { FlyRight(speed * eng::Time::deltaTime()); }

bool TitanBullet::SweepStopsAt(eng::Collider2D* hit) {
  if (!BulletCore::SweepStopsAt(hit)) return false;
  // It passes through its own titan.
  eng::Object* o = hit->gameObject();
  return !(IsPeople(o) && mine && o->root() == mine.Get());
}

// Works on trigger contacts, and several can come in one step; the activeSelf test drops those
// that follow the return. People use the slug up without a spark, except its own titan, which it
// passes through.
void TitanBullet::OnTriggerEnter2D(eng::Collider2D* other) {
  if (!gameObject()->activeSelf() || !other || !other->gameObject()) return;
  eng::Object* o = other->gameObject();
  if (IsPeople(o)) {
    if (mine && o->root() == mine.Get()) return;
    ReturnToPool();
    return;
  }
  // The spark appears at the contact object when there is one, read before the return moves it.
  // Its scale is sizeEffect alone, without the 0.3 used by ImpactAndReturn.
  eng::Object* nose = contact.Get();
  Vector3 p = nose ? nose->transform()->position() : transform()->position();
  ReturnToPool();
  SpawnEffect(PoolName::BulletExplosionRed, {p.x, p.y, 0.0f}, sizeEffect, kSparkSeconds);
}

void TitanCameraBullet::Init(Vector3 startPosition, Vector3 _direction, float _damage, Quaternion rotation,
                             float _speed, eng::Transform* _mine) {
  BulletCore::Init(startPosition, _direction, _damage, rotation, _speed, _mine);
  mine = _mine ? _mine->gameObject() : nullptr;
  speed = _speed;
  direction = _direction;
  damage = _damage;
}

void TitanCameraBullet::Update() { FlyRight(speed * eng::Time::deltaTime()); }

// Anything under the owner's root is passed, whatever its tag. OnCollisionEnter2D makes the same
// exception, and the two have to agree, or the bullet would be parked on a collider whose contact
// it then ignores.
bool TvBullet::SweepStopsAt(eng::Collider2D* hit) {
  if (!GunBullet::SweepStopsAt(hit)) return false;
  return !(mine && hit->gameObject()->root() == mine.Get());
}

void TvBullet::OnCollisionEnter2D(const eng::Collision2D& collision) {
  eng::Object* other = collision.gameObject;
  if (other && mine && other->root() == mine.Get()) return;
  GunBullet::OnCollisionEnter2D(collision);
}

bool TitanCameraBullet::SweepStopsAt(eng::Collider2D* hit) {
  if (!BulletCore::SweepStopsAt(hit)) return false;
  return !(mine && hit->gameObject()->root() == mine.Get());
}

// Contacts with the owner leave the bullet in flight. On other people it is used up without a
// spark.
void TitanCameraBullet::OnCollisionEnter2D(const eng::Collision2D& collision) {
  eng::Object* other = collision.gameObject;
  if (other && mine && other->root() == mine.Get()) return;
  ImpactAndReturn(collision, PoolName::BulletExplosionRed, true, kSparkSeconds);
}

// The prototype gun: selection, second-finger aim and rate-limited fire; its straight bullet.
#include "game/items/prototype_gun.h"

#include <limits>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/physics/collider2d.h"
#include "engine/render/camera.h"
#include "game/framework/pool_by_id.h"
#include "game/framework/pool_manager.h"
#include "game/items/item_forces.h"
#include "game/sandbox/game_event.h"
#include "game/sandbox/game_manager.h"

using eng::Vector2;
using eng::Vector3;

// Turns a selected gun toward the second finger and fires pooled bullets at a limited rate. Start
// derives the seconds between shots, the touch events switch DragState, and Update aims and counts
// time only in play with the gun selected. When a shot is due, Fire takes a bullet from PoolByID
// and launches it with Init. The bullet then moves itself and goes back to that pool on its first
// collision.
void Test_Weapon::Start() {
  if (!rb) rb = GetComponent<eng::Rigidbody2D>();
  // A rate that is not positive never fires rather than dividing by zero.
  if (bulletPerSecond > 0.0f) {
    // Four bullets per second give 0.25 s between shots.
    rateOfFire = 1.0f / bulletPerSecond;
  } else {
    eng::Log::Warning("[Test_Weapon] bulletPerSecond must be positive on " + gameObject()->name());
    // No delay exceeds infinity, so Update still aims the gun but never reaches Fire.
    rateOfFire = std::numeric_limits<float>::infinity();
  }
}

void Test_Weapon::OnEnable() {
  ObjectCore::OnEnable();
  GameEvent::OnTouchBegan.Add(eng::bind<&Test_Weapon::OnTouchBegan>(this));
  GameEvent::OnTouchEnded.Add(eng::bind<&Test_Weapon::OnTouchEnded>(this));
}

void Test_Weapon::OnDisable() {
  GameEvent::OnTouchBegan.Remove(eng::bind<&Test_Weapon::OnTouchBegan>(this));
  GameEvent::OnTouchEnded.Remove(eng::bind<&Test_Weapon::OnTouchEnded>(this));
  ObjectCore::OnDisable();
}

void Test_Weapon::OnTouchBegan(eng::RaycastHit2D hit) {
  eng::Object* o = hit.collider ? hit.collider->gameObject() : nullptr;
  if (!o || !o->CompareTag(Tag) || !IsOwnObject(o)) return;
  // The member DragState hides the enum of the same name, hence the leading :: on the type.
  DragState = ::DragState::Selection;
}

void Test_Weapon::OnTouchEnded(Vector2) {
  // The touch position isn't checked, so an ended touch reported by the event ends the selection
  // whichever finger it was.
  if (DragState == ::DragState::Selection) DragState = ::DragState::None;
}

void Test_Weapon::Update() {
  GameManager* gm = GameManager::Get();
  if (!gm || gm->State != Gameplay::Ingame || DragState != ::DragState::Selection) return;
  if (eng::Input::touchCount() < 2) return;
  const eng::Touch second = eng::Input::GetTouch(1);
  // The frame in which the second finger lands is skipped; aiming starts once it moves or rests.
  if (second.phase != eng::TouchPhase::Moved && second.phase != eng::TouchPhase::Stationary) return;
  eng::Camera* cam = eng::Camera::main();
  if (!cam) return;
  const Vector3 w = cam->ScreenToWorldPoint({second.position.x, second.position.y, 0.0f});
  const Vector3 at = transform()->position();
  // Takes the gun's own z, so the aim direction stays in the plane.
  const Vector3 target{w.x, w.y, at.z};
  transform()->SetRight(target - at);
  delayOfFire += eng::Time::deltaTime();
  // Time adds up only while the second finger aims. At a rate of 0.25 s and frames of 0.1 s the
  // shot comes on the third frame, at 0.3 s, and the surplus 0.05 s is dropped.
  if (delayOfFire > rateOfFire) {
    delayOfFire = 0.0f;
    Fire(target);
  }
}

// The fire effect plays even when no bullet could be taken from the pool.
void Test_Weapon::Fire(Vector3 target) {
  PoolByID* pool = PoolByID::Get();
  Test_Bullet* bullet = pool && bulletPrefab ? pool->GetPrefab<Test_Bullet>(bulletPrefab) : nullptr;
  if (bullet) {
    const Vector3 from = bulletSpawn ? bulletSpawn->transform()->position() : transform()->position();
    // The direction runs from the gun's position, not the spawn point, so the bullet flies
    // parallel to the aim. Normalizing it makes the bullet's speed units per second.
    bullet->Init(from, (target - transform()->position()).normalized());
  }
  if (eng::ParticleSystem* fx = fireEffect.Get()) {
    // Clearing and stopping first restarts an effect still running from the last shot.
    fx->Clear();
    fx->Stop();
    fx->Play();
  }
}

// Same push as GravityPower with the opposite sign.
void Test_Weapon::WindPower() {
  const Vector2 at = PowerData.PowerPosition;
  items::PushRelative(rb.Get(), transform()->position(), {at.x, at.y, 0.0f}, -1.0f, PowerData.PowerScale, false);
}

void Test_Weapon::GravityPower() {
  const Vector2 at = PowerData.PowerPosition;
  items::PushRelative(rb.Get(), transform()->position(), {at.x, at.y, 0.0f}, 1.0f, PowerData.PowerScale, false);
}

void Test_Weapon::OnTitanBlackHole(Vector3 center, eng::Object* mine) {
  ObjectCore::OnTitanBlackHole(center, mine);
  items::PushRelative(rb.Get(), transform()->position(), center, 1.0f, items::kBlackHoleScale, true);
}

void Test_Weapon::CaculateEffectAOEBlackHole(ParticleType type, Vector3 center, float _damage) {
  ObjectCore::CaculateEffectAOEBlackHole(type, center, _damage);
  items::PushRelative(rb.Get(), transform()->position(), center, 1.0f, items::kBlackHoleScale, true);
}

// ---- the bullet ----

void Test_Bullet::Init(Vector3 startPosition, Vector3 _direction) {
  // Placed before it is switched on, so a reused bullet doesn't start from where it last hit.
  transform()->SetPositionAndRotation(startPosition, eng::Quaternion::identity());
  direction = _direction;
  gameObject()->SetActive(true);
}

// Moves the transform directly: at speed 5 a frame of 0.02 s covers 0.1 units.
void Test_Bullet::Update() { transform()->SetPosition(transform()->position() + direction * (speed * eng::Time::deltaTime())); }

void Test_Bullet::OnCollisionEnter2D(const eng::Collision2D& collision) {
  eng::Object* other = collision.collider ? collision.collider->gameObject() : collision.gameObject;
  // Hitting an object tagged People shows no burst, but the bullet still returns to its pool
  // below.
  if (!other || !other->CompareTag("People")) {
    if (PoolManager* pool = PoolManager::Get())
      if (eng::Object* fx = pool->PopPool(PoolName::BulletExplosionRed, transform()->position(), eng::Quaternion::identity())) {
        fx->transform()->SetLocalScale({kBurstScale, kBurstScale, 1.0f});
        pool->PushToPushAfter(fx, PoolName::BulletExplosionRed, kBurstSeconds);
      }
  }
  if (PoolByID* pool = PoolByID::Get()) pool->PushToPool(gameObject());
}

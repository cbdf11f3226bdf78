// The syringes: aiming, homing, injecting and each kind's effect.
#include "game/items/syringe_core.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "game/framework/pool_by_id.h"
#include "game/framework/pool_manager.h"
#include "game/framework/sound_manager.h"
#include "game/sandbox/object_explodable.h"
#include "game/sandbox/spawn_system.h"
#include "game/sandbox/utility_core.h"

using eng::Vector2;
using eng::Vector3;

// ---------------------------------------------------------------- SyringeCore

void SyringeCore::Initialized(PoolName id, bool isReverse) {
  // A syringe reused from the pool may still be the static trigger it was while homing, so the
  // flags, target, collider and body are all reset before a new target is sought.
  ObjectCore::Initialized(id, isReverse);
  IsTarget = false;
  IsInjection = false;
  objectCore = nullptr;
  targetLife_ = 0;
  if (eng::Collider2D* c = Collider.Get()) c->set_isTrigger(false);
  if (eng::Rigidbody2D* body = Rigidbody.Get()) body->set_bodyType(eng::RigidbodyType2D::Dynamic);
  SpawnSystem* spawn = SpawnSystem::Get();
  eng::Object* nearest = spawn ? spawn->GetNearestCharacter(transform()->position()) : nullptr;
  ObjectCore* core = nearest ? nearest->GetComponent<ObjectCore>() : nullptr;
  // With nobody to aim at it stays a solid, dynamic body until OnCollisionEnter2D finds it a
  // target.
  if (!core) return;
  objectCore = core;
  targetLife_ = core->gameObject()->life();
  if (core->IsTag("People")) {
    IsTarget = true;
    // A trigger passes into the character instead of bumping against it on the way in.
    if (eng::Collider2D* c = Collider.Get()) c->set_isTrigger(true);
  }
}

// The target and its life number are stored together, since LiveTarget compares them; a null
// target clears both.
void SyringeCore::Aim(ObjectCore* target) {
  objectCore = target;
  targetLife_ = target ? target->gameObject()->life() : 0;
}

ObjectCore* SyringeCore::LiveTarget() const {
  ObjectCore* t = objectCore.Get();
  // The life number tells a reused object from the character aimed at: aimed in life 3 and met
  // again in life 4, it no longer counts as the target.
  if (!t || !t->gameObject()->activeInHierarchy() || t->gameObject()->life() != targetLife_) return nullptr;
  return t;
}

// Undoes the trigger and static settings of homing, so the syringe falls and can be aimed again by
// a touch.
void SyringeCore::Drop() {
  IsTarget = false;
  objectCore = nullptr;
  targetLife_ = 0;
  if (eng::Collider2D* c = Collider.Get()) c->set_isTrigger(false);
  if (eng::Rigidbody2D* body = Rigidbody.Get()) body->set_bodyType(eng::RigidbodyType2D::Dynamic);
}

void SyringeCore::Update() {
  // IsInjection stays set until the next Initialized, which keeps a syringe from injecting twice.
  if (!IsTarget || IsInjection) return;
  ObjectCore* target = LiveTarget();
  // A character removed meanwhile is not chased to where its pool keeps it: the syringe lies down.
  if (!target) {
    Drop();
    return;
  }
  const Vector3 to = target->GetPosition();
  const Vector3 at = transform()->position();
  if (Vector2::Distance({at.x, at.y}, {to.x, to.y}) < kInjectDistance) {
    // Set before OnSyringe, which hands this object back to its pool.
    IsInjection = true;
    OnSyringe();
    return;
  }
  // A static body isn't moved by gravity or pushes, so only the steps below move it.
  if (eng::Rigidbody2D* body = Rigidbody.Get()) body->set_bodyType(eng::RigidbodyType2D::Static);
  // At moveSpeed 2 and a frame of 0.02 s the share is 0.04: from 10 units away it moves 0.4, then
  // 0.384. The clamp makes a very long frame land on the target instead of beyond it.
  const float share = std::clamp(moveSpeed * eng::Time::deltaTime(), 0.0f, 1.0f);
  transform()->SetPosition(Vector3::Lerp(at, to, share));
  // The 90 degrees point the syringe's up axis at the target: one straight above gives 0, one to
  // the right gives -90.
  const float angle = std::atan2(to.y - at.y, to.x - at.x) * eng::Mathf::Rad2Deg - 90.0f;
  transform()->SetEulerAngles({0.0f, 0.0f, angle});
}

void SyringeCore::OnCollisionEnter2D(const eng::Collision2D& collision) {
  if (IsTarget) return;
  eng::Object* other = collision.collider ? collision.collider->gameObject() : collision.gameObject;
  // The core is looked up on the root, so touching a child part finds the whole character.
  ObjectCore* core = other ? other->root()->GetComponent<ObjectCore>() : nullptr;
  Aim(core);
  if (core && core->IsTag("People")) IsTarget = true;
}

// Returns nullptr without a pool, a template or an instance, so callers may ignore the result.
eng::Object* SyringeCore::ShowEffect(const ObjectTemplate* effect, Vector3 at, float scale) {
  PoolByID* pool = PoolByID::Get();
  if (!pool || !effect) return nullptr;
  eng::Object* fx = pool->GetPrefab(effect, at, eng::Quaternion::identity());
  if (!fx) return nullptr;
  if (scale >= 0.0f) fx->transform()->SetLocalScale({scale, scale, 1.0f});
  pool->PushToPool(fx, kEffectSeconds);
  return fx;
}

void SyringeCore::PushBack() {
  if (SoundManager* sound = SoundManager::Current()) sound->PlaySound(Sound::SyringeInject, 1.0f);
  if (PoolManager* pool = PoolManager::Get()) pool->PushPool(gameObject(), Id);
}

void SyringeCore::OnSyringe() {
  ShowEffect(Effect, transform()->position());
  PushBack();
}

bool SyringeCore::TargetIsSuper() const {
  // dynamic_cast of a null pointer gives null, so a lost target counts as not super.
  const auto* u = dynamic_cast<const UtilityCore*>(objectCore.Get());
  return u && u->IsSupermanSyringe;
}

bool SyringeCore::TargetIsZombie() const {
  const auto* u = dynamic_cast<const UtilityCore*>(objectCore.Get());
  return u && u->IsZomebieSyringe;
}

// ---------------------------------------------------------------- the kinds

void AcidSyringe::OnSyringe() {
  if (ObjectCore* t = objectCore.Get()) t->SetSyringe(Id, colorSyringe, damageSyringe);
  SyringeCore::OnSyringe();
}

void DeadSyringe::OnSyringe() {
  if (ObjectCore* t = objectCore.Get()) t->SetSyringe(Id, colorSyringe, damageSyringe);
  SyringeCore::OnSyringe();
}

void HeartSyringe::OnSyringe() {
  // The puff is shown at half scale; the heart effect at the character keeps its own.
  ShowEffect(Effect, transform()->position(), 0.5f);
  PushBack();
  ObjectCore* t = objectCore.Get();
  if (!t) return;
  t->SetSyringe(Id, colorSyringe, damageSyringe);
  ShowEffect(HeartEffect, t->GetPosition());
}

void ZombieSyringe::OnSyringe() {
  SyringeCore::OnSyringe();
  ObjectCore* t = objectCore.Get();
  // The puff and the return to the pool have already happened, so a super or infected character
  // uses up the syringe without effect.
  if (!t || TargetIsSuper() || TargetIsZombie()) return;
  t->SetSyringe(Id, kInfectionGrey, damageSyringe);
}

void SupermanSyringe::OnSyringe() {
  SyringeCore::OnSyringe();
  ObjectCore* t = objectCore.Get();
  // A character who is already super gets neither a second dose nor a second aura.
  if (!t || TargetIsSuper()) return;
  t->SetSyringe(Id, colorSyringe, damageSyringe);
  PoolByID* pool = PoolByID::Get();
  if (!pool || !SupermanEffect) return;
  // Taken straight from the pool rather than through ShowEffect, which would call the aura back
  // after a second; it follows the character's center instead.
  eng::Object* aura = pool->GetPrefab(SupermanEffect, t->GetPosition(), eng::Quaternion::identity());
  if (!aura) return;
  if (auto* follow = aura->GetComponent<ObjectFollow>()) follow->SetTarget(t->GetCenter());
}

// UtilityCollision: the per-tag routes from a body part's contacts to its damage sink. The
// constants are the game's damage rules; keep them as they are.
#include "game/sandbox/utility_collision.h"

#include <algorithm>

#include "game/sandbox/game_event.h"
#include "game/sandbox/item_interfaces.h"
#include "game/sandbox/utility_core.h"
#include "game/sandbox/utility_damage.h"

using eng::Vector2;
using eng::Vector3;

namespace {

constexpr float kMaxForce = 10.0f;
constexpr float kMeleePush = 12.5f;
constexpr float kStayPush = 2.5f;
constexpr float kStayDamageFactor = 0.1f;
// A slow push is scaled up so a spent projectile still nudges the part.
constexpr float kSlowPushLength = 0.5f;
// The factor steps at the threshold instead of blending: a push vector of length 0.4 gets 35,
// while one of exactly 0.5 already gets 10.
constexpr float kSlowPushScale = 35.0f;
constexpr float kFastPushScale = 10.0f;
// Speed a trigger or blade hit counts as.
constexpr float kOverlapSpeed = 5.0f;
const eng::Color kInfectionGrey{0.5f, 0.5f, 0.5f, 1.0f};

Vector3 To3(Vector2 v) { return {v.x, v.y, 0.0f}; }

// Takes the vector after size and speed are multiplied in, so a small projectile at high speed can
// still count as slow.
float PushScale(Vector3 v) { return v.magnitude() < kSlowPushLength ? kSlowPushScale : kFastPushScale; }

struct ContactInfo {
  float f = 0.0f;  // contact speed
  Vector3 n;       // its direction (zero when f is tiny)
  Vector3 P;       // first contact point, z 0
};

}  // namespace

// Reduces a contact to speed, unit direction and point. A relative velocity of (3, 4) gives f = 5
// and n = (0.6, 0.8, 0).
static ContactInfo ReadContact(const eng::Collision2D& c, const eng::Transform* self) {
  ContactInfo i;
  i.f = c.relativeVelocity.magnitude();
  // The tiny-speed test avoids dividing by zero; callers then pass a zero direction on, so they
  // must not assume that n has length 1.
  i.n = i.f > 1e-5f ? To3(c.relativeVelocity / i.f) : Vector3::zero();
  if (c.contactCount > 0) {
    i.P = To3(c.contacts[0].point);
  } else {
    // With no contact points reported, the part's own position stands in, flattened to z 0 like a
    // real contact point.
    Vector3 p = self->position();
    i.P = {p.x, p.y, 0.0f};
  }
  return i;
}

void UtilityCollision::Start() {
  // The members share their names with the component types, so the leading :: is needed to name
  // the type here.
  if (!UtilityCore) UtilityCore = gameObject()->root()->GetComponent<::UtilityCore>();
  if (!UtilityDamage) UtilityDamage = GetComponent<::UtilityDamage>();
}

::UtilityDamage* UtilityCollision::Sink() {
  // Repeats the lookup from Start while the reference is empty, so a contact arriving before Start
  // still finds its component. The result can still be null, so the handlers test it before use.
  if (!UtilityDamage) UtilityDamage = GetComponent<::UtilityDamage>();
  return UtilityDamage.Get();
}

::UtilityCore* UtilityCollision::Root() {
  if (!UtilityCore) UtilityCore = gameObject()->root()->GetComponent<::UtilityCore>();
  return UtilityCore.Get();
}

// Damage here is simply the contact speed with a ceiling; slow contacts are not filtered out.
float UtilityCollision::CaculateDamageFromCollision(const eng::Collision2D& collision) const {
  return std::min(collision.relativeVelocity.magnitude(), kMaxContactDamage);
}

// ---- solid contacts ----

void UtilityCollision::OnCollisionEnter2D(const eng::Collision2D& collision) {
  eng::Object* other = collision.gameObject;
  if (!other) return;
  eng::Object* partRoot = gameObject()->root();
  eng::Object* otherRoot = other->root();

  // A zombie infects the characters it touches; two zombies leave each other alone.
  ::UtilityCore* self = Root();
  // Infection looks at the root's tag, while the routing below looks at the tag of the touched
  // object itself. The root comparison keeps a zombie's own parts from infecting it when they
  // touch.
  if (otherRoot != partRoot && otherRoot->CompareTag("People") && self && self->IsZomebieSyringe) {
    ::UtilityCore* otherCharacter = otherRoot->GetComponent<::UtilityCore>();
    // This leaves the whole handler, so contact between two zombies skips the damage routes below
    // as well as the infection.
    if (otherCharacter && otherCharacter->IsZomebieSyringe) return;
    if (ObjectCore* core = otherRoot->GetComponent<ObjectCore>()) core->OnZombieSyringe(kInfectionGrey);
  }

  const std::string& tag = other->tag();
  if (tag == "Bullet") {
    BulletHandle(collision);
  } else if (tag == "Melee") {
    MeleeHandle(collision);
  } else if (tag == "Object") {
    // Object contacts are dropped only while the root core reports IsMovement; a part whose root
    // has no core still takes them.
    if (!self || !self->IsMovement) BlockHandle(collision);
  } else if (tag == "Melee-Dart") {
    SwardHandle(collision);
  } else if (tag == "Arrow") {
    ArrowHandle(collision);
  } else if (tag == "Trap") {
    TrapHandle(collision);
  }
}

// Shared by bullets and arrows. The size effect is folded into the direction before the speed: a
// unit direction with size 2 at speed 0.2 gives a push vector of length 0.4, which is under the
// slow limit.
void UtilityCollision::ProjectileHit(const eng::Collision2D& collision, Vector3 direction, float sizeEffect,
                                     float damage, ::ParticleType particleType, ::DamageType damageType) {
  ::UtilityDamage* sink = Sink();
  if (!sink) return;
  ContactInfo c = ReadContact(collision, transform());
  Vector3 d = direction * sizeEffect;
  Vector3 v = d * c.f;
  sink->AddForce(v, PushScale(v) * sizeEffect, kMaxForce);
  if (particleType != ::ParticleType::None) sink->AddParticle(particleType, damage);
  if (damageType == ::DamageType::AreaDamage) {
    // The area event takes the place of the direct hit, hence the return. It carries no particle
    // type because the particle was already added to this part above.
    GameEvent::OnAOEDamageMethod(c.P, kAreaRadius, damage, ::ParticleType::None);
    return;
  }
  sink->CaculateDamage(damage, d, c.P, c.f);
  sink->CaculateEffect(d);
}

void UtilityCollision::BulletHandle(const eng::Collision2D& collision) {
  eng::Object* other = collision.gameObject;
  // The touched collider may sit on a child of the bullet, so the source is searched for up the
  // hierarchy.
  ProjectileSource* bullet = other ? other->GetComponentInParent<ProjectileSource>() : nullptr;
  if (!bullet) return;
  eng::Transform* ignore = bullet->GetIgnore();
  // Must come before ProjectileHit is asked for, so a part of the ignored character neither takes
  // the hit nor queries the bullet for one. A null ignore excludes nobody.
  if (ignore && ignore == gameObject()->root()->transform()) return;
  const ProjectileSource::Hit h = bullet->ProjectileHit();
  ProjectileHit(collision, h.direction, h.sizeEffect, h.damage, h.particleType, h.damageType);
}

void UtilityCollision::ArrowHandle(const eng::Collision2D& collision) {
  ProjectileSource* arrow = collision.gameObject ? collision.gameObject->GetComponent<ProjectileSource>() : nullptr;
  if (!arrow) return;
  const ProjectileSource::Hit h = arrow->ProjectileHit();
  ProjectileHit(collision, h.direction, h.sizeEffect, h.damage, h.particleType, h.damageType);
}

void UtilityCollision::MeleeHandle(const eng::Collision2D& collision) {
  ::UtilityDamage* sink = Sink();
  MeleeSource* melee = collision.gameObject ? collision.gameObject->GetComponent<MeleeSource>() : nullptr;
  if (!sink || !melee) return;
  ContactInfo c = ReadContact(collision, transform());
  float dmg = std::min(c.f, kMaxContactDamage);
  // Damage follows contact speed, so a weapon touching too slowly leaves no particle, push or
  // damage. The weapon's own MeleeDamage value only goes with the particle.
  if (dmg < kMinMeleeDamage) return;
  if (melee->MeleeParticle() != ::ParticleType::None) sink->AddParticle(melee->MeleeParticle(), melee->MeleeDamage());
  sink->AddForce(c.n, kMeleePush, kMaxForce);
  sink->CaculateDamage(dmg, c.n, c.P, c.f);
  sink->CaculateEffect(c.n);
}

void UtilityCollision::BlockHandle(const eng::Collision2D& collision) {
  ::UtilityDamage* sink = Sink();
  if (!sink) return;
  ContactInfo c = ReadContact(collision, transform());
  float dmg = std::min(c.f, kMaxContactDamage);
  if (dmg < kMinBlockDamage) return;
  // A second gate on the uncapped speed, so it still works if the threshold is set above the
  // damage cap. A speed equal to the threshold is rejected, whereas damage equal to
  // kMinBlockDamage passes.
  if (c.f <= minximusForcetoAttack) return;
  sink->CaculateDamage(dmg, c.n, c.P, c.f);
  sink->CaculateEffect(-c.n);
}

void UtilityCollision::SwardHandle(const eng::Collision2D& collision) {
  ::UtilityDamage* sink = Sink();
  MeleeSource* melee = collision.gameObject ? collision.gameObject->GetComponent<MeleeSource>() : nullptr;
  if (!sink || !melee) return;
  ContactInfo c = ReadContact(collision, transform());
  sink->AddForce(c.n, kMeleePush, kMaxForce);
  // Uses the weapon's own damage whatever the contact speed, so there is no minimum to pass as in
  // MeleeHandle.
  sink->CaculateDamage(melee->MeleeDamage(), -c.n, c.P);
  sink->CaculateEffect(-c.n);
}

void UtilityCollision::TrapHandle(const eng::Collision2D& collision) {
  ::UtilityDamage* sink = Sink();
  if (!sink || !collision.gameObject) return;
  eng::Object* trapRoot = collision.gameObject->root();
  ClampingTrap* trap = trapRoot->CompareTag("Trap") ? trapRoot->GetComponent<ClampingTrap>() : nullptr;
  // UseTrap is called only once a sink and a tagged trap root are known, so a part that cannot
  // take damage never reaches it. Any result other than Closed leaves the part unhurt.
  if (!trap || trap->UseTrap(gameObject()) != ClampingTrap::Result::Closed) return;
  ContactInfo c = ReadContact(collision, transform());
  sink->CaculateDamage(kTrapDamage, -c.n, c.P);
  sink->CaculateEffect(-c.n);
}

// ---- overlaps ----

void UtilityCollision::OnTriggerEnter2D(eng::Collider2D* other) {
  // Overlaps bring no contact points or relative velocity, so the handlers below get a point from
  // the source or the part and count the speed as kOverlapSpeed.
  if (!other || !other->gameObject()) return;
  const std::string& tag = other->gameObject()->tag();
  if (tag == "Bullet") {
    BulletTriggerHandle(other);
  } else if (tag == "Melee-Titan") {
    MeleeTitanTriggerHandle(other);
  } else if (tag == "Melee") {
    MeleeTriggerHandle(other);
  }
}

void UtilityCollision::BulletTriggerHandle(eng::Collider2D* other) {
  ::UtilityDamage* sink = Sink();
  if (!sink) return;
  TriggerProjectileSource* bullet = other->gameObject()->GetComponentInParent<TriggerProjectileSource>();
  if (!bullet) return;
  eng::Object* mine = bullet->Owner();
  // Parts of the owner's own character are passed over before the hit data is read; a bullet
  // without an owner can hit anyone.
  if (mine && mine == gameObject()->root()) return;
  const Vector3 c = bullet->ImpactPoint();
  const ProjectileSource::Hit h = bullet->ProjectileHit();
  // Trigger projectiles push against their direction (the template's direction points back).
  Vector3 d = -h.direction * h.sizeEffect;
  // With a unit direction and size 1 the push vector has length 5 and takes the fast scale; only
  // sizes below about 0.1 fall under the slow limit.
  Vector3 v = d * kOverlapSpeed;
  sink->AddForce(v, PushScale(v) * h.sizeEffect, kMaxForce);
  if (h.particleType != ::ParticleType::None) sink->AddParticle(h.particleType, h.damage);
  if (h.damageType == ::DamageType::AreaDamage) {
    GameEvent::OnAOEDamageMethod(c, kAreaRadius, h.damage, ::ParticleType::None);
    return;
  }
  sink->CaculateDamage(h.damage, d, c, kOverlapSpeed);
  sink->CaculateEffect(d);
}

void UtilityCollision::MeleeTitanTriggerHandle(eng::Collider2D* other) {
  ::UtilityDamage* sink = Sink();
  TitanBladeSource* blade = other->gameObject()->GetComponent<TitanBladeSource>();
  if (!sink || !blade) return;
  Vector3 dir = To3(blade->GetDirection());
  // The part's own position serves as the hit point, since the blade supplies only a direction.
  Vector3 p = transform()->position();
  sink->AddForce(dir, kMeleePush, kMaxForce);
  sink->CaculateDamage(blade->BladeDamage(), dir, p, kOverlapSpeed);
  sink->CaculateEffect(dir);
}

void UtilityCollision::MeleeTriggerHandle(eng::Collider2D* other) {
  ::UtilityDamage* sink = Sink();
  if (!sink) return;
  eng::Object* otherObject = other->gameObject();
  // Titans hold no weapon: without one nothing is merging and nothing is held.
  if (HeldWeaponSource* held = gameObject()->root()->GetComponent<HeldWeaponSource>()) {
    // While weapons are merging, every melee overlap is ignored, not just those with the held
    // weapon.
    if (held->IsWeaponMerging()) return;
    eng::Object* selected = held->WeaponSelected();
    // Compares the root of the touched object, so any child collider of the selected weapon is
    // recognised and cannot hurt its holder.
    if (selected && otherObject->root() == selected) return;
  }
  // The source is optional and only adds a particle; the damage below is a fixed amount either
  // way.
  if (MeleeSource* melee = otherObject->GetComponent<MeleeSource>();
      melee && melee->MeleeParticle() != ::ParticleType::None)
    sink->AddParticle(melee->MeleeParticle(), melee->MeleeDamage());
  Vector3 dir = otherObject->transform()->InverseTransformDirection({0.0f, -1.0f, 0.0f});
  Vector3 p = transform()->position();
  sink->AddForce(dir, kMeleePush, kMaxForce);
  sink->CaculateDamage(kMeleeOverlapDamage, dir, p, kOverlapSpeed);
  sink->CaculateEffect(dir);
}

// ---- entry points for other families ----

void UtilityCollision::AddDamageStay(const eng::Collision2D& other, float damage) {
  ::UtilityDamage* sink = Sink();
  if (!sink) return;
  ContactInfo c = ReadContact(other, transform());
  // Each call deals a tenth of the given damage, so 20 becomes 2. No speed is checked, so a
  // resting contact still hurts, and how often this is called sets the total.
  sink->CaculateDamage(damage * kStayDamageFactor, c.n, c.P);
  sink->CaculateEffect(-c.n);
  sink->AddForce(-c.n, kStayPush, kMaxForce);
}

void UtilityCollision::BulletLineHandle(float damage, Vector3 direction, Vector2 position, float force,
                                        ::DamageType damageType, ::ParticleType particleType) {
  ::UtilityDamage* sink = Sink();
  if (!sink) return;
  // The caller's force stands in for contact speed: it sets the length of the push vector and is
  // passed on as the speed of the hit.
  Vector3 v = direction * force;
  sink->AddForce(v, PushScale(v), kMaxForce);
  Vector3 p = To3(position);
  if (damageType == ::DamageType::AreaDamage) {
    // Unlike ProjectileHit, nothing has been added to the sink yet, so the particle type travels
    // with the area event.
    GameEvent::OnAOEDamageMethod(p, kAreaRadius, damage, particleType);
    return;
  }
  sink->CaculateDamage(damage, direction, p, force);
  sink->CaculateEffect(direction);
}

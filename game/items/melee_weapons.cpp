// The melee item classes.
#include "game/items/melee_weapons.h"

#include <cmath>

#include "engine/core/life_token.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/tween.h"
#include "game/items/bullet_core.h"
#include "game/sandbox/game_event.h"
#include "game/sandbox/spawn_system.h"
#include "game/sandbox/utility_collision.h"

using eng::Vector2;
using eng::Vector3;

namespace {

// Gives each melee item its own behaviour on top of MeleeCore, whose Initialized runs first and
// clears old tweens and holder state. Thrown items pick their aim once at spawn, then FixedUpdate
// renews their velocity until a hit sets UtilityState to Broken. That state is the shared switch:
// it stops the flight and makes later contacts return early. Blades that burst send their damage
// out as an area event, while the saws hand theirs straight to the touched part's router.
constexpr float kSparkScale = 0.3f;
constexpr float kSparkSeconds = 0.1f;

// Mirroring shared by the axe and the greatsword.
void MirrorSprite(MeleeCore& m, bool flipped) {
  m.isFlip = flipped;
  // The prefab's collider order matters: 0 is the normal shape and 1 the mirrored one.
  m.SetCollider(flipped ? 1 : 0);
  if (eng::Object* s = m.spriteObject.Get()) {
    if (flipped)
      s->transform()->SetLocalEulerAngles({180.0f, 0.0f, 0.0f});
    else
      s->transform()->SetLocalRotation(eng::Quaternion::identity());
  }
}

}  // namespace

Vector2 ThrowDirection(Vector3 from) {
  SpawnSystem* spawn = SpawnSystem::Get();
  eng::Object* target = spawn ? spawn->GetNearestCharacter(from) : nullptr;
  if (target) {
    ObjectCore* core = target->GetComponent<ObjectCore>();
    Vector3 at = core ? core->GetPosition() : target->transform()->position();
    // Left unnormalized on purpose of timing: the length is the distance, so a star at speed 4
    // with a target 3 units away flies at 12 units per second and arrives in 0.25 s. A target at
    // the same point gives a zero vector.
    return {at.x - from.x, at.y - from.y};
  }
  float a = eng::Random::Range(0.0f, 360.0f) * eng::Mathf::Deg2Rad;
  return Vector2{std::cos(a), std::sin(a)} * AquilaWeapon::kFreeFlight;
}

// ---- mirrored blades ----

void AxeMelee::MeleeFlip(bool flipped) {
  MirrorSprite(*this, flipped);
  if (eng::Object* s = spriteObject.Get()) {
    Vector3 p = s->transform()->localPosition();
    // Runs after the shared mirroring and replaces y alone; since each spawn calls
    // MeleeFlip(false), a reused axe gets its normal offset back.
    s->transform()->SetLocalPosition({p.x, flipped ? kSpriteYFlipped : kSpriteY, p.z});
  }
}

void BeowulfWeapon::MeleeFlip(bool flipped) { MirrorSprite(*this, flipped); }

void BeowulfWeapon::OnTriggerEnter2D(eng::Collider2D* other) {
  if (!IsConnection || !other || !other->gameObject()) return;
  eng::Object* holder = CharacterTransform.Get();
  // Comparing roots excludes the holder's whole body, not just the hand that carries the sword.
  if (holder && other->gameObject()->root() == holder->root()) return;
  Vector3 at = transform()->position();
  BulletCore::SpawnEffect(PoolName::RocketExplosionRed, at, 1.0f, kBurstSeconds);
  // The burst is centred on the sword, not on the point of overlap, and uses the fixed
  // kBurstDamage instead of MeleeDamage.
  GameEvent::OnAOEDamageMethod(at, kBurstSize, kBurstDamage, particleType);
}

// ---- light sabre ----

void LightSaber::Initialized(PoolName id, bool isReverse) {
  MeleeCore::Initialized(id, isReverse);
  eng::VolumetricLine* line = Light.Get();
  if (!line) return;
  // The tween reads its start value from the line, so without this reset a reused sabre would
  // start at its old length and show no growth.
  line->SetEndPos(Vector3::zero());
  line->UpdateLine();
  // The callbacks hold a Ref and check it on each call, because the line may be destroyed while
  // the tween is still running.
  eng::Ref<eng::VolumetricLine> blade = Light;
  // The tween belongs to the sabre's transform, so a new life's Initialized kills the old one.
  eng::Tw::To<float>(
      transform(), [blade] { eng::VolumetricLine* l = blade.Get(); return l ? l->endPos.y : 0.0f; },
      [blade](float y) {
        if (eng::VolumetricLine* l = blade.Get()) {
          l->SetEndPos({0.0f, y, 0.0f});
          l->UpdateLine();
        }
      },
      kBladeLength, kGrowSeconds)
      .SetLife(eng::LifeToken::Of(this));
}

// ---- saws ----

void SawCore::OnCollisionStay2D(const eng::Collision2D& collision) {
  if (collision.contactCount < 1 || !collision.gameObject) return;
  Vector2 p = collision.contacts[0].point;
  eng::Object* c = center.Get();
  Vector3 hub = c ? c->transform()->position() : transform()->position();
  // The first contact point alone decides, and a point exactly at Reach still counts. This limits
  // the harm to the area around the hub, so touching with the handle does nothing.
  if (Vector2::Distance(p, {hub.x, hub.y}) > Reach()) return;
  eng::Object* other = collision.gameObject;
  if (other->CompareTag("People")) {
    if (UtilityCollision* router = other->GetComponent<UtilityCollision>()) router->AddDamageStay(collision, MeleeDamage);
    return;
  }
  // The root comparison keeps the saw from sparking against parts of its own object.
  if ((other->CompareTag("Weapon") || other->CompareTag("Vehicle")) && other->root() != gameObject()->root())
    BulletCore::SpawnEffect(PoolName::BulletExplosionRed, {p.x, p.y, 0.0f}, kSparkScale, kSparkSeconds);
}

// ---- thrown star ----

void AquilaWeapon::Initialized(PoolName id, bool isReverse) {
  MeleeCore::Initialized(id, isReverse);
  // The aim is taken once, from the spawn position; the star does not follow a character that
  // moves afterwards.
  _direction = ThrowDirection(transform()->position());
  SetCollidersEnabled(true);
  if (SmartRotation* spin = smartRotation.Get()) spin->Init();
  if (eng::Rigidbody2D* body = Body()) body->set_simulated(true);
}

void AquilaWeapon::Update() {
  // Flying blades take no second-finger turn; the flight itself runs on the body (FixedUpdate).
}

void AquilaWeapon::FixedUpdate() {
  MeleeCore::FixedUpdate();
  // After a hit the velocity must no longer be renewed, since the star is then stuck or shrinking.
  if (UtilityState == ::UtilityState::Broken) return;
  // The flight is given to the body as a velocity, so its continuous collision meets thin limbs
  // that a per-frame jump would pass over.
  if (eng::Rigidbody2D* body = Body()) {
    Vector3 d = transform()->TransformDirection({_direction.x, _direction.y, 0.0f});
    body->set_velocity(Vector2{d.x, d.y} * speed);
  }
}

void AquilaWeapon::OnCollisionEnter2D(const eng::Collision2D& collision) {
  eng::Object* other = collision.gameObject;
  // Stars do not break on other objects tagged Melee-Dart, and the Broken test lets just the first
  // valid hit decide the outcome.
  if (!other || other->CompareTag("Melee-Dart") || UtilityState == ::UtilityState::Broken) return;
  UtilityState = ::UtilityState::Broken;
  if (SmartRotation* spin = smartRotation.Get()) spin->Stop();
  // Simulation stops before the star is attached, so physics no longer moves it and it can follow
  // the body part it is parented to.
  if (eng::Rigidbody2D* body = Body()) body->set_simulated(false);
  SetCollidersEnabled(false);
  if (other->CompareTag("People")) {
    transform()->SetParent(other->transform(), true);
    return;
  }
  ShrinkAndPool(kShrinkSeconds);
}

// ---- lightning bolt ----

void ThunderMelee::Initialized(PoolName id, bool isReverse) {
  MeleeCore::Initialized(id, isReverse);
  if (eng::ParticleSystem* ps = lighting.Get()) ps->Play();
  _direction = ThrowDirection(transform()->position());
  // Only the angle of _direction matters here, because FixedUpdate flies along the right axis: (0,
  // 5) turns the bolt to 90 degrees and its length is dropped.
  transform()->SetRotation(
      eng::Quaternion::Euler(0.0f, 0.0f, std::atan2(_direction.y, _direction.x) * eng::Mathf::Rad2Deg));
  if (eng::Rigidbody2D* body = Body()) {
    // A bolt that ended its last life at an arena edge was made Static, and a static body would
    // not fly.
    body->set_bodyType(eng::RigidbodyType2D::Dynamic);
    body->set_simulated(true);
    body->set_rotation(transform()->eulerAngles().z);
  }
  SetCollidersEnabled(true);
}

// Left empty to drop the second-finger turn, which would compete with the heading set at spawn.
void ThunderMelee::Update() {}

void ThunderMelee::FixedUpdate() {
  MeleeCore::FixedUpdate();
  if (UtilityState == ::UtilityState::Broken) return;
  if (eng::Rigidbody2D* body = Body()) {
    Vector3 r = transform()->right();
    // The pace does not depend on the target's distance: at the default speed of 4 it is 40 units
    // per second.
    body->set_velocity(Vector2{r.x, r.y} * (kSpeedFactor * speed));
  }
}

void ThunderMelee::OnTriggerEnter2D(eng::Collider2D* other) {
  if (!other || !other->gameObject() || UtilityState == ::UtilityState::Broken) return;
  eng::Object* o = other->gameObject();
  if (o->CompareTag("Melee-Dart")) return;
  // Sent before the edge test, so the final overlap with the edge hurts its surroundings too;
  // overlaps with other objects leave the bolt flying.
  GameEvent::OnAOEDamageMethod(transform()->position(), kBurstSize, MeleeDamage, particleType);
  if (o->name() != "Block Box") return;
  UtilityState = ::UtilityState::Broken;
  if (eng::Rigidbody2D* body = Body()) {
    body->set_velocity(Vector2::zero());
    body->set_bodyType(eng::RigidbodyType2D::Static);
  }
  // Switched off so the bolt causes no further area hits while it shrinks.
  SetCollidersEnabled(false);
  if (eng::ParticleSystem* ps = lighting.Get()) ps->Stop();
  ShrinkAndPool(kShrinkSeconds);
}

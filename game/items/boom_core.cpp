// The bombs: the shared base, the twelve bomb classes and the black hole's effect.
#include "game/items/boom_core.h"

#include <cmath>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/tween.h"
#include "engine/physics/collider2d.h"
#include "game/framework/coroutine_utils.h"
#include "game/framework/pool_by_id.h"
#include "game/framework/pool_manager.h"
#include "game/framework/sprite_number_system.h"
#include "game/framework/static_variable.h"
#include "game/sandbox/camera_handle.h"
#include "game/sandbox/game_event.h"
#include "game/framework/sound_manager.h"

using eng::Vector2;
using eng::Vector3;

// ---------------------------------------------------------------- BoomCore

void BoomCore::Initialized(PoolName id, bool /*isReverse*/) {
  // Bombs have no mirrored side: the reverse flag is never passed on.
  ObjectCore::Initialized(id, false);
  rb = gameObject()->GetComponent<eng::Rigidbody2D>();
}

// The binding goes through a pointer to a virtual member, so a bomb class that overrides
// OnTouchBegan receives the touch in its own version through this one subscription. A subclass
// with its own OnEnable has to call this one, or its bombs stop hearing touches.
void BoomCore::OnEnable() {
  ObjectCore::OnEnable();
  GameEvent::OnTouchBegan.Add(eng::bind<&BoomCore::OnTouchBegan>(this));
  GameEvent::OnTouchEnded.Add(eng::bind<&BoomCore::OnTouchEnded>(this));
}

// Each Remove names the same member and object as its Add in OnEnable. The two lists must stay in
// step, because a handler left behind would still be called for a bomb that lies switched off in
// its pool.
void BoomCore::OnDisable() {
  ObjectCore::OnDisable();
  GameEvent::OnTouchBegan.Remove(eng::bind<&BoomCore::OnTouchBegan>(this));
  GameEvent::OnTouchEnded.Remove(eng::bind<&BoomCore::OnTouchEnded>(this));
}

// Touches are broadcast to every enabled bomb, so each one filters for itself. Both the tag and
// the ownership test must pass; a touch on empty space arrives with no collider and is dropped.
void BoomCore::OnTouchBegan(eng::RaycastHit2D hit) {
  if (!hit.collider) return;
  eng::Object* o = hit.collider->gameObject();
  // The leading :: is needed because the member DragState hides the enum of the same name inside
  // the class.
  if (o && o->CompareTag(Tag) && IsOwnObject(o)) DragState = ::DragState::Selection;
}

// The position is not looked at: the end of a touch anywhere releases whichever bomb was held.
void BoomCore::OnTouchEnded(Vector2) {
  if (DragState != ::DragState::None) DragState = ::DragState::None;
}

// Used by the classes that react to a tap by going off. Their OnTouchBegan overrides replace the
// base version without calling it, so a tap on them does not set DragState.
bool BoomCore::IsOwnHit(const eng::RaycastHit2D& hit) const {
  return hit.collider && IsOwnObject(hit.collider->gameObject());
}

// The struck collider may sit on an untagged child of the bullet, so the root's tag is tried when
// the object's own tag does not match. Without a collider the contact's gameObject stands in.
bool BoomCore::IsBulletContact(const eng::Collision2D& collision) {
  eng::Object* o = collision.collider ? collision.collider->gameObject() : collision.gameObject;
  if (!o) return false;
  if (o->CompareTag("Bullet")) return true;
  eng::Object* root = o->root();
  return root && root->CompareTag("Bullet");
}

// The distance is measured in the plane, z left out, and the comparison is strict: a PowerSize of
// 3 reaches a bomb at 2.9 but not one at exactly 3, and a size of 0 reaches nothing.
bool BoomCore::PowerReaches(const ::PowerData& power) const {
  if (power.PowerType != ::PowerType::Lighting && power.PowerType != ::PowerType::Fire) return false;
  Vector3 p = transform()->position();
  return power.PowerSize > Vector2::Distance(power.PowerPosition, {p.x, p.y});
}

// Tweens still running on this transform are killed first; a leftover from an earlier life would
// otherwise pull the rotation against the new one. Only z gets a new target, x and y keep their
// present angles.
void BoomCore::Tilt() {
  eng::Transform* t = transform();
  eng::Tweens::KillAll(t);
  Vector3 e = t->eulerAngles();
  eng::Tw::Rotate(t, Vector3{e.x, e.y, -90.0f}, 2.0f);
}

void BoomCore::PlayExplosionSound() {
  // The explosion boom, heard once per blast.
  if (SoundManager* sound = SoundManager::Current()) sound->PlaySound(kSoundExplosion, 1.0f);
}

// Returns null when there is no pool or no effect to be had, and Blast carries on regardless, so a
// missing picture does not cancel the damage. The scale is multiplied by GetScaleRate: 1.7 at a
// rate of 1 gives 1.7 on each axis. It changes the picture only, since the damage zone is passed
// to Blast separately.
eng::Object* BoomCore::ShowEffect(PoolName effect, float scale) {
  PoolManager* pool = PoolManager::Get();
  if (!pool) return nullptr;
  eng::Object* fx = pool->PopPool(effect, Vector3::zero(), eng::Quaternion::identity());
  if (!fx) return nullptr;
  fx->transform()->SetPosition(transform()->position());
  if (scale >= 0.0f) fx->transform()->SetLocalScale(Vector3::one() * (GetScaleRate() * scale));
  pool->PushToPushAfter(fx, effect, kEffectSeconds);
  return fx;
}

// Take bombs A and B within reach of each other. A turns Broken and raises its hit; B turns Broken
// inside that raise and raises its own; that one reaches A, whose second Blast returns false here.
// B then goes back to its pool, and A follows once its own raise returns.
bool BoomCore::Blast(PoolName effect, float scale, float damageZone, ParticleType particleType, PoolName back) {
  if (IsBroken()) return false;
  UtilityState = ::UtilityState::Broken;
  ShowEffect(effect, scale);
  PlayExplosionSound();
  // Other bombs inside the zone go off inside this raise, depth first.
  GameEvent::OnAOEDamageMethod(transform()->position(), damageZone, WeaponDamage, particleType);
  // Last on purpose: the effect and the area hit both read the bomb's position, so the bomb must
  // still be in play until they are done.
  if (PoolManager* pool = PoolManager::Get()) pool->PushPool(gameObject(), back);
  return true;
}

// ---------------------------------------------------------------- GrenadeWeapon

void GrenadeWeapon::Explosive() { Blast(PoolName::RocketExplosionRed, 1.0f, DamageZone, particleType, Id); }
// Direction and damage are ignored: being reached by a blast is enough, however weak it was. A
// call that arrives after the bomb has gone off ends at the Broken test in Blast.
void GrenadeWeapon::CaculateDamageAOE(Vector2, float) { Explosive(); }
// There is no test of what was touched, so the ground sets it off just as a bullet does.
void GrenadeWeapon::OnCollisionEnter2D(const eng::Collision2D&) { Explosive(); }

// ---------------------------------------------------------------- LandMineWeapon

void LandMineWeapon::Initialized(PoolName id, bool isReverse) {
  BoomCore::Initialized(id, isReverse);
  IsActive = false;
}

// The pool name is fixed here, where GrenadeWeapon hands over the Id it was initialised with. The
// mine has to be spawned under LandMine for the two to match.
void LandMineWeapon::Explosive() {
  Blast(PoolName::RocketExplosionRed, 1.0f, DamageZone, particleType, PoolName::LandMine);
}

// Unarmed, a mine ignores everything but the arming object. For example: a wall does nothing, the
// first "Block Box" arms it, a second "Block Box" is ignored, and then a wall sets it off. A
// contact with no object at all counts as something else, so it fires an armed mine.
void LandMineWeapon::OnCollisionEnter2D(const eng::Collision2D& collision) {
  eng::Object* other = collision.collider ? collision.collider->gameObject() : collision.gameObject;
  const bool arming = other && other->name() == kArmingName;
  if (!IsActive) {
    if (arming) IsActive = true;
    return;
  }
  if (!arming) Explosive();
}

// ---------------------------------------------------------------- MolotovCocktailWeapon

void MolotovCocktailWeapon::OnEnable() {
  BoomCore::OnEnable();
  // Timer and timer differ only in case: the first is the set length, the second what is left of
  // it. Refilling here gives a full fuse each time the object is switched on.
  timer = Timer;
}

void MolotovCocktailWeapon::Update() {
  // Once Broken the fuse stands still, so a bomb set off early by a tap or a bullet does not reach
  // Explosive again from here.
  if (IsBroken()) return;
  timer -= eng::Time::deltaTime();
  if (timer <= 0.0f) Explosive();
}

void MolotovCocktailWeapon::Explosive() {
  Blast(PoolName::ClusterExplosionRed, 1.0f, DamageZone, particleType, PoolName::MolotovCocktail);
}
void MolotovCocktailWeapon::OnTouchBegan(eng::RaycastHit2D hit) {
  if (IsOwnHit(hit)) Explosive();
}
void MolotovCocktailWeapon::InfluenceOfPower(::PowerData power) {
  if (PowerReaches(power)) Explosive();
}
void MolotovCocktailWeapon::CaculateDamageAOE(Vector2, float) { Explosive(); }
// Unlike the grenade, ordinary contacts are harmless, so the bottle can be dropped or stacked
// while its fuse burns.
void MolotovCocktailWeapon::OnCollisionEnter2D(const eng::Collision2D& collision) {
  if (IsBulletContact(collision)) Explosive();
}

// ---------------------------------------------------------------- PetroGasBomb

void PetroGasBomb::Explosive() { Blast(PoolName::ClusterExplosionRed, 1.0f, DamageZone, particleType, Id); }
void PetroGasBomb::OnTouchBegan(eng::RaycastHit2D hit) {
  if (IsOwnHit(hit)) Explosive();
}
// Powers other than Lighting and Fire are turned down by PowerReaches whatever their distance.
void PetroGasBomb::InfluenceOfPower(::PowerData power) {
  if (PowerReaches(power)) Explosive();
}
void PetroGasBomb::CaculateDamageAOE(Vector2, float) { Explosive(); }
// Only bullets count here, so the can may rest on the ground or on other objects.
void PetroGasBomb::OnCollisionEnter2D(const eng::Collision2D& collision) {
  if (IsBulletContact(collision)) Explosive();
}

// ---------------------------------------------------------------- TNTBom

void TNTBom::Explosive() { Blast(PoolName::RocketExplosionRed, 1.7f, DamageZone, particleType, PoolName::TNTBomb); }
void TNTBom::OnTouchBegan(eng::RaycastHit2D hit) {
  if (IsOwnHit(hit)) Explosive();
}
void TNTBom::InfluenceOfPower(::PowerData power) {
  if (PowerReaches(power)) Explosive();
}
void TNTBom::CaculateDamageAOE(Vector2, float) { Explosive(); }
// Falling or being pushed does not set it off; the contact must come from a bullet.
void TNTBom::OnCollisionEnter2D(const eng::Collision2D& collision) {
  if (IsBulletContact(collision)) Explosive();
}

// ---------------------------------------------------------------- TimeGenadeWeapon

void TimeGenadeWeapon::OnEnable() {
  BoomCore::OnEnable();
  timer = Timer;
  // The clamp comes before the cast because converting a float outside the int range is undefined.
  // An infinite or NaN timer becomes 0, which makes Update end the clock on its next frame.
  timerInt = std::isfinite(timer) ? static_cast<int>(eng::Mathf::Clamp(timer, -1.0e6f, 1.0e6f)) : 0;
  // A reused bomb would otherwise show the last digit of its previous life.
  ShowDigit(timerInt);
}

// The fraction is cut off, so the clock ends as soon as less than one second is left. From 7.0 the
// first frame leaves about 6.98 and shows 6; each digit then stands for a second, and the blast
// comes shortly after 6 seconds, when 0.99 is cut to 0.
void TimeGenadeWeapon::Update() {
  if (IsBroken()) return;
  timer -= eng::Time::deltaTime();
  const int whole = std::isfinite(timer) ? static_cast<int>(eng::Mathf::Clamp(timer, -1.0e6f, 1.0e6f)) : 0;
  // A clock that starts below one whole second has nothing to count: it ends on its first frame
  // rather than waiting for the truncated value to change.
  if (whole == timerInt && whole > 0) return;
  timerInt = whole;
  if (timerInt <= 0) {
    Explosive();
    return;
  }
  ShowDigit(timerInt);
}

// With ten sprites the last index is 9, so 12 shows as 9 and a negative value as 0. A missing
// sprite leaves the previous digit in place.
void TimeGenadeWeapon::ShowDigit(int digit) {
  eng::SpriteRenderer* r = spriteRenderer.Get();
  SpriteNumberSystem* numbers = SpriteNumberSystem::Get();
  // An empty sprite list must stop here: the last index would be -1 and the clamp below would have
  // its limits the wrong way round.
  if (!r || !numbers || numbers->number.empty()) return;
  // The display has one digit per sprite; longer clocks show the highest one there is.
  const int last = static_cast<int>(numbers->number.size()) - 1;
  if (auto sprite = numbers->GetSprite(eng::Mathf::Clamp(digit, 0, last))) r->sprite = sprite;
}

void TimeGenadeWeapon::Explosive() {
  Blast(PoolName::ClusterExplosionRed, 1.0f, DamageZone, particleType, PoolName::TimeBomb);
}
void TimeGenadeWeapon::InfluenceOfPower(::PowerData power) {
  if (PowerReaches(power)) Explosive();
}
void TimeGenadeWeapon::CaculateDamageAOE(Vector2, float) { Explosive(); }
void TimeGenadeWeapon::OnCollisionEnter2D(const eng::Collision2D& collision) {
  if (IsBulletContact(collision)) Explosive();
}

// ---------------------------------------------------------------- SmokeBomb

void SmokeBomb::Initialized(PoolName id, bool isReverse) {
  BoomCore::Initialized(id, isReverse);
  // Only the reference is dropped; giving the smoke back to its pool is the work of RemoveObject.
  Smoke = nullptr;
  // Also undoes the negative infinity that RemoveObject leaves behind, without which a reused bomb
  // would never reach its time limit.
  Timer = 0.0f;
}

// There is deliberately no Broken test, since the clock must run on after the burst to clear the
// smoke. A bomb that bursts at 12 s has its smoke taken away about 3 s later.
void SmokeBomb::Update() {
  Timer += eng::Time::deltaTime();
  if (Timer > kLifeSeconds) RemoveObject();
}

// Blast is not used because the bomb has to stay out: it holds the reference through which
// RemoveObject returns the smoke. Broken is set before the pool is asked, so a burst that finds no
// pool or no smoke is not tried again.
void SmokeBomb::Explosive() {
  if (IsBroken()) return;
  UtilityState = ::UtilityState::Broken;
  PoolManager* pool = PoolManager::Get();
  if (!pool) return;
  eng::Object* smoke = pool->PopPool(PoolName::SmokeEffect, Vector3::zero(), eng::Quaternion::identity());
  if (!smoke) return;
  smoke->transform()->SetPosition(transform()->position());
  Smoke = smoke;
}

void SmokeBomb::RemoveObject() {
  // Once back in its pool it counts no more (and a second call returns nothing twice).
  Timer = -std::numeric_limits<float>::infinity();
  ObjectCore::RemoveObject();
  // The reference is cleared before the smoke is pushed, so a repeated call finds nothing to
  // return. Negative infinity plus any frame time stays negative infinity, which keeps Update from
  // calling in again.
  eng::Object* smoke = Smoke.Get();
  Smoke = nullptr;
  if (!smoke) return;
  if (PoolManager* pool = PoolManager::Get()) pool->PushPool(smoke, PoolName::SmokeEffect);
}

void SmokeBomb::CaculateDamageAOE(Vector2, float) { Explosive(); }
void SmokeBomb::OnCollisionEnter2D(const eng::Collision2D&) { Explosive(); }

// ---------------------------------------------------------------- XmasBomb

void XmasBomb::Explosive() { Blast(PoolName::StormExplosion, -1.0f, DamageZone, particleType, PoolName::XmasBomb); }
void XmasBomb::CaculateDamageAOE(Vector2, float) { Explosive(); }
void XmasBomb::OnCollisionEnter2D(const eng::Collision2D&) { Explosive(); }

// ---------------------------------------------------------------- AtomBombWeapon

void AtomBombWeapon::Initialized(PoolName id, bool isReverse) {
  BoomCore::Initialized(id, isReverse);
  Tilt();
}

// The Broken test is repeated ahead of Blast because the shake comes first: the bomb's own area
// hit can call back in here, and would shake the camera a second time. Broken itself is left for
// Blast to set, as setting it here would make Blast refuse.
void AtomBombWeapon::Explosive() {
  if (IsBroken()) return;
  if (CameraHandle* cam = CameraHandle::Get()) cam->ShakeCamera(1.0f);
  Blast(PoolName::ClusterExplosionRed, 3.0f, DamageZone, particleType, PoolName::NuclearBomb);
}
void AtomBombWeapon::OnTouchBegan(eng::RaycastHit2D hit) {
  if (IsOwnHit(hit)) Explosive();
}
void AtomBombWeapon::InfluenceOfPower(::PowerData power) {
  if (PowerReaches(power)) Explosive();
}
void AtomBombWeapon::CaculateDamageAOE(Vector2, float) { Explosive(); }
void AtomBombWeapon::OnCollisionEnter2D(const eng::Collision2D&) { Explosive(); }

// ---------------------------------------------------------------- BlackHoleBomb

void BlackHoleBomb::Initialized(PoolName id, bool isReverse) {
  BoomCore::Initialized(id, isReverse);
  Tilt();
}

// Does the steps of Blast by hand but raises no area hit of its own; the handle it leaves deals
// the damage over the following seconds. Without a pool or a template the bomb still shows its
// effect, sounds and goes back to its pool.
void BlackHoleBomb::Explosive() {
  if (IsBroken()) return;
  UtilityState = ::UtilityState::Broken;
  // Taken once at the start, so the handle is placed where the bomb burst.
  const Vector3 at = transform()->position();
  if (PoolByID* pool = PoolByID::Get(); pool && effectPrefabs) {
    if (auto* handle = pool->GetPrefab<BlackHoleBombHandle>(effectPrefabs, at, eng::Quaternion::identity()))
      handle->OnInitialized(WeaponDamage, DamageZone, particleType);
  } else if (!effectPrefabs) {
    eng::Log::LogOnce(eng::LogLevel::Warning, "BlackHoleBomb.prefab", "[BlackHoleBomb] no handle template");
  }
  ShowEffect(PoolName::AcidExplosionPurple, 1.0f);
  PlayExplosionSound();
  if (PoolManager* pool = PoolManager::Get()) pool->PushPool(gameObject(), Id);
}
void BlackHoleBomb::OnTouchBegan(eng::RaycastHit2D hit) {
  if (IsOwnHit(hit)) Explosive();
}
void BlackHoleBomb::InfluenceOfPower(::PowerData power) {
  if (PowerReaches(power)) Explosive();
}
void BlackHoleBomb::CaculateDamageAOE(Vector2, float) { Explosive(); }
void BlackHoleBomb::OnCollisionEnter2D(const eng::Collision2D&) { Explosive(); }

// ---------------------------------------------------------------- FireworkBoxBomb

void FireworkBoxBomb::Initialized(PoolName id, bool isReverse) {
  BoomCore::Initialized(id, isReverse);
  // Starting at the limit means closed. Update compares with a strict greater-than, so one frame
  // still gets through and adds its time, say 0.02 s, to both timers; after that the box stands
  // still until Explosive.
  attackTimer = TimeOfSpawnFirework;
  // A reused box starts its cadence from zero, so it never launches before it is opened.
  delayAttackTimer = 0.0f;
  if (NumberFireworkPerSecond > 0.0f) {
    // Turns a rate into an interval: 2 per second gives 0.5 s.
    delayAttackTime = 1.0f / NumberFireworkPerSecond;
  } else {
    eng::Log::LogOnce(eng::LogLevel::Warning, "FireworkBoxBomb.rate",
                      "[FireworkBoxBomb] NumberFireworkPerSecond must be positive");
    // No timer value exceeds infinity, so the box opens but launches nothing, and a division by
    // zero is avoided.
    delayAttackTime = std::numeric_limits<float>::infinity();
  }
}

// Setting attackTimer to 0 opens the launch window that Update runs through. Broken means opened
// here, not gone: the box is not pushed to its pool, and the test above keeps a later tap or
// contact from restarting the window.
void FireworkBoxBomb::Explosive() {
  if (IsBroken()) return;
  attackTimer = 0.0f;
  UtilityState = ::UtilityState::Broken;
  // Sound call site: the box's fuse pops open.
  PlayExplosionSound();
}

void FireworkBoxBomb::Update() {
  if (attackTimer > TimeOfSpawnFirework) return;
  const float dt = eng::Time::deltaTime();
  attackTimer += dt;
  delayAttackTimer += dt;
  if (delayAttackTimer > delayAttackTime) {
    // The overshoot is dropped and one frame launches at most one firework. With frames of 0.2 s
    // and an interval of 0.5 s, the launches come every 0.6 s.
    delayAttackTimer = 0.0f;
    Launch();
  }
}

void FireworkBoxBomb::Launch() {
  eng::Object* from = spawnPosition.Get();
  eng::Object* turn = spawnRotation.Get();
  PoolManager* pool = PoolManager::Get();
  if (!from || !turn || !pool) return;
  Vector3 e = turn->transform()->eulerAngles();
  // Fireworks fly along their right axis, so 90 degrees sends one straight up and the range lets
  // it lean up to 20 degrees to either side.
  turn->transform()->SetEulerAngles({e.x, e.y, eng::Random::Range(70.0f, 110.0f)});
  eng::Object* o = pool->PopPool(PoolName::FireworkBomb, from->transform()->position(), eng::Quaternion::identity());
  if (!o) return;
  // A firework that has been used before may still be Broken from its last blast; in that state it
  // would neither fly nor go off.
  if (auto* firework = o->GetComponent<FireworkBomb>()) firework->UtilityState = ::UtilityState::Normal;
  // Has to come after any FireworkBomb::Initialized, which writes a random heading to the same
  // rotation.
  o->transform()->SetRotation(turn->transform()->rotation());
}

void FireworkBoxBomb::OnTouchBegan(eng::RaycastHit2D hit) {
  if (IsOwnHit(hit)) Explosive();
}
void FireworkBoxBomb::InfluenceOfPower(::PowerData power) {
  if (PowerReaches(power)) Explosive();
}
void FireworkBoxBomb::CaculateDamageAOE(Vector2, float) { Explosive(); }
void FireworkBoxBomb::OnCollisionEnter2D(const eng::Collision2D&) { Explosive(); }

// ---------------------------------------------------------------- FireworkBomb

void FireworkBomb::Initialized(PoolName id, bool isReverse) {
  BoomCore::Initialized(id, isReverse);
  // A random point in the ball is flattened to the plane and normalised to give a heading: (0.3,
  // 0.3) becomes 45 degrees. When almost nothing is left after flattening, the direction is zero
  // and the angle 0, which points right.
  Vector3 r = eng::Random::insideUnitSphere();
  Vector2 flat{r.x, r.y};
  _direction = flat.magnitude() > 1e-5f ? flat.normalized() : Vector2::zero();
  const float angle = std::atan2(_direction.y, _direction.x) * eng::Mathf::Rad2Deg;
  transform()->SetRotation(eng::Quaternion::Euler(0.0f, 0.0f, angle));
}

// Flight follows the transform's right axis and not _direction, which is how Launch can steer a
// firework by its rotation alone. At speed 8 a frame of 0.02 s moves it 0.16.
void FireworkBomb::Update() {
  if (IsBroken()) return;
  eng::Transform* t = transform();
  t->SetPosition(t->position() + t->right() * (speed * eng::Time::deltaTime()));
}

void FireworkBomb::Explosive() { Blast(PoolName::GlitterExplosionRed, 0.7f, DamageZone, particleType, Id); }
void FireworkBomb::CaculateDamageAOE(Vector2, float) { Explosive(); }
void FireworkBomb::OnCollisionEnter2D(const eng::Collision2D&) { Explosive(); }

// ---------------------------------------------------------------- BlackHoleBombHandle

eng::ParticleSystem* BlackHoleBombHandle::PullSystem() const {
  eng::Object* p = pull.Get();
  return p ? p->GetComponent<eng::ParticleSystem>() : nullptr;
}

void BlackHoleBombHandle::OnInitialized(float _damage, float _zone, ParticleType _type) {
  if (eng::ParticleSystem* ps = PullSystem()) {
    // EndPull switched looping off in the previous life, so it must be switched on again before
    // playing.
    ps->main.loop = true;
    ps->Play();
  }
  IsActive = true;
  // Cancels a fade still counting down, which would otherwise send the handle back to its pool in
  // the middle of the new pull.
  fade_ = -1.0f;
  eng::Routines::Stop(routine);
  routine = {};
  for (auto& l : lighting)
    if (eng::Object* o = l.Get()) o->SetActive(false);
  damage = _damage;
  zone = _zone;
  type = _type;
  // Strike walks the list from the front, so shuffling picks which three bolts are struck when the
  // template has more.
  StaticVariable::Shuffle(lighting);
  // The steps hold a reference and not a bare this, and look it up when they run, so a step does
  // nothing once the handle is gone.
  eng::Ref<BlackHoleBombHandle> self(this);
  std::vector<CoroutineUtils::Action> steps;
  for (size_t i = 0; i < 3; ++i)
    steps.push_back([self, i] {
      if (BlackHoleBombHandle* h = self.Get()) h->Strike(i);
    });
  steps.push_back([self] {
    if (BlackHoleBombHandle* h = self.Get()) h->EndPull();
  });
  // Four steps are queued: strikes at 2.0, 2.3 and 2.6 s, then the end of the pull at 2.9 s.
  routine = CoroutineUtils::PlayManyCoroutine(kStrikeDelay, kStrikeSpacing, std::move(steps), eng::LifeToken::Of(this));
}

// A strike hits around the bolt's own position with the plain zone, where the pull uses double.
// The bolt stays switched on until the next OnInitialized hides it.
void BlackHoleBombHandle::Strike(size_t index) {
  // A template with fewer bolts strikes fewer times.
  if (index >= lighting.size()) return;
  eng::Object* bolt = lighting[index].Get();
  if (!bolt) return;
  bolt->SetActive(true);
  GameEvent::OnAOEDamageMethod(bolt->transform()->position(), zone, damage, ParticleType::Lighting);
}

// Only looping is turned off, so particles already in the air can live out their time while Update
// watches for the last of them.
void BlackHoleBombHandle::EndPull() {
  if (eng::ParticleSystem* ps = PullSystem()) ps->main.loop = false;
  IsActive = false;
  // Nothing else takes the handle back: it returns itself once its pull has faded.
  fade_ = kFadeSeconds;
}

// Runs in two phases: the pull is raised again every frame while IsActive, then the fade counts
// down. With a zone of 5 the pull reaches 10.
void BlackHoleBombHandle::Update() {
  if (IsActive) {
    // Zero damage: only the pull of the effect type acts, and no bomb goes off.
    GameEvent::OnAOEDamageMethod(transform()->position(), zone * 2.0f, 0.0f, type);
    return;
  }
  if (fade_ < 0.0f) return;
  fade_ -= eng::Time::deltaTime();
  eng::ParticleSystem* ps = PullSystem();
  // The fade time is an upper limit: the handle leaves as soon as no particles are left, and at
  // once when there is no particle system to wait for.
  if (fade_ > 0.0f && ps && ps->particleCount() > 0) return;
  fade_ = -1.0f;
  if (PoolByID* pool = PoolByID::Get()) pool->PushToPool(gameObject());
}

void BlackHoleBombHandle::OnDisable() {
  // Taken away early (a scene change): its steps end with it.
  eng::Routines::Stop(routine);
  routine = {};
  IsActive = false;
  fade_ = -1.0f;
}

// The armed vehicle base and its six vehicles.
#include "game/items/vehicle_weapon_core.h"

#include <cmath>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "game/framework/coroutine_utils.h"
#include "game/framework/pool_by_id.h"
#include "game/framework/sound_manager.h"
#include "game/items/bullet_core.h"
#include "game/sandbox/block_manager.h"
#include "game/sandbox/game_event.h"
#include "game/sandbox/spawn_system.h"

using eng::Quaternion;
using eng::Vector2;
using eng::Vector3;

namespace {

// Turning about -z reverses the sense of an angle: 30 degrees about this axis reads as z = 330.
// The aiming code below relies on that when it clamps.
const Vector3 kMinusZ{0.0f, 0.0f, -1.0f};

float AngleDeg(float y, float x) { return std::atan2(y, x) * eng::Mathf::Rad2Deg; }

// True when the collider belongs to the vehicle's own object tree.
bool UnderRoot(const eng::Collider2D* c, const eng::Object* root) {
  // Compares roots, so a collider on a nested part such as a gun handle counts too. A null
  // collider gives false.
  eng::Object* o = c ? c->gameObject() : nullptr;
  return o && o->root() == root;
}

}  // namespace

// ---------------------------------------------------------------- VehicleWeaponCore

void VehicleWeaponCore::Start() {
  if (bulletPerSecond > 0.0f && std::isfinite(bulletPerSecond)) {
    // Turns a rate into a gap between shots: 4 bullets per second give 0.25 s.
    rateOfFire = 1.0f / bulletPerSecond;
  } else {
    eng::Log::LogOnce(eng::LogLevel::Warning, "VehicleWeaponCore.rate",
                      "[VehicleWeaponCore] bulletPerSecond must be positive");
    // The elapsed time can never exceed infinity, so CaculateTimeShot does not fire at all with an
    // unusable rate.
    rateOfFire = std::numeric_limits<float>::infinity();
  }
}

// Must be called once per frame while firing. With a gap of 0.25 s and frames of 0.1 s the third
// call fires. The timer returns to 0 and drops the surplus, so one call gives at most one shot.
void VehicleWeaponCore::CaculateTimeShot() {
  delayOfFire += eng::Time::deltaTime();
  if (delayOfFire > rateOfFire) {
    delayOfFire = 0.0f;
    Shot();
  }
}

// The base shot is sound and effects alone. ResetParticles is virtual, so a vehicle that calls
// this first gets its own muzzle effects and then launches its projectile with Fire.
void VehicleWeaponCore::Shot() { ResetParticles(); }
void VehicleWeaponCore::ResetParticles() { PlayShotSound(); }

void VehicleWeaponCore::PlayShotSound() const {
  if (SoundManager* sound = SoundManager::Current()) sound->PlayOnShot(shot, 1.0f);
}

void VehicleWeaponCore::Fire(Vector3 at, Vector3 direction, Quaternion rotation) {
  PoolByID* pool = PoolByID::Get();
  if (!pool || !bulletPrefabs) {
    eng::Log::LogOnce(eng::LogLevel::Warning, "VehicleWeaponCore.bullet", "[VehicleWeaponCore] no projectile");
    return;
  }
  eng::Object* o = pool->GetPrefab(bulletPrefabs);
  BulletCore* bullet = o ? o->GetComponent<BulletCore>() : nullptr;
  if (!bullet) {
    // The object has already left the pool, so one without a BulletCore is handed back instead of
    // staying in the scene unused.
    if (o) pool->PushToPool(o);
    return;
  }
  bullet->Init(at, direction, bulletDamage, rotation, bulletSpeed);
}

Vector3 VehicleWeaponCore::FingerPoint(Vector2 screen) {
  eng::Camera* cam = eng::Camera::main();
  if (!cam) return Vector3::zero();
  Vector3 w = cam->ScreenToWorldPoint({screen.x, screen.y, 0.0f});
  // The depth is set to 0 so that aiming and dragging stay in the plane of play.
  return {w.x, w.y, 0.0f};
}

// For guns that shoot along their negative right axis. At z = 30 such a gun fires toward 210
// degrees, and this gives the projectile z = 210 to match.
Quaternion VehicleWeaponCore::TurnedHalf(Quaternion rotation) {
  Vector3 e = rotation.eulerAngles();
  return Quaternion::Euler(e.x, e.y, e.z + 180.0f);
}

// ---------------------------------------------------------------- FlippingWeaponVehicle

void FlippingWeaponVehicle::Initialized(PoolName id, bool isReverse) {
  VehicleWeaponCore::Initialized(id, isReverse);
  isFlip = false;
  // Comes after the base, which may have flipped the vehicle for isReverse, so each life starts
  // unflipped with y = 0.
  OnDisableFlip();
}

void FlippingWeaponVehicle::OnEnableFlip() {
  isFlip = true;
  const Vector3 e = transform()->eulerAngles();
  transform()->SetEulerAngles({e.x, 180.0f, e.z});
}

void FlippingWeaponVehicle::OnDisableFlip() {
  isFlip = false;
  const Vector3 e = transform()->eulerAngles();
  transform()->SetEulerAngles({e.x, 0.0f, e.z});
}

void FlippingWeaponVehicle::OnActionFlip() {
  if (isFlip) OnDisableFlip();
  else OnEnableFlip();
}

// ---------------------------------------------------------------- AimedWeaponVehicle

void AimedWeaponVehicle::OnEnable() {
  VehicleWeaponCore::OnEnable();
  GameEvent::OnTouchDrag.Add(eng::bind<&AimedWeaponVehicle::OnTouchDrag>(this));
}

void AimedWeaponVehicle::OnDisable() {
  VehicleWeaponCore::OnDisable();
  GameEvent::OnTouchDrag.Remove(eng::bind<&AimedWeaponVehicle::OnTouchDrag>(this));
  // A drag cut short by disabling must not carry on in the next life.
  isGunMove = false;
  isGunRotation = false;
}

void AimedWeaponVehicle::OnTouchBegan(eng::RaycastHit2D hit) {
  if (!UnderRoot(hit.collider, gameObject())) return;
  eng::Object* o = hit.collider->gameObject();
  // The part named "rotation" is the aiming handle, while the vehicle's own object is the one that
  // drags it about. The two flags are independent.
  if (o->name() == "rotation") isGunRotation = true;
  if (IsOwnObject(o)) {
    isGunMove = true;
    startPosition = transform()->position();
    // Remembers where the vehicle was grabbed, so it does not jump to the finger. Held at x = 4.5
    // with its centre at 5, the offset is 0.5, and a finger at 7 puts the centre at 7.5.
    offsetGunMove = Vector2{startPosition.x, startPosition.y} - hit.point;
  }
}

void AimedWeaponVehicle::OnTouchEnded(Vector2) {
  isGunMove = false;
  isGunRotation = false;
}

void AimedWeaponVehicle::OnTouchDrag(Vector2 screen) {
  if (!isGunMove && !isGunRotation) return;
  const Vector3 finger = FingerPoint(screen);
  if (isGunMove) {
    Vector2 p{finger.x, finger.y};
    // The finger position is converted first and the grab offset added after it, so the conversion
    // never sees the offset.
    if (BlockManager* block = BlockManager::Get()) p = block->ConvertPosition(p, 0.0f, 0.0f);
    p += offsetGunMove;
    transform()->SetPosition({p.x, p.y, 0.0f});
  }
  // Follows the move, because AimAt measures from where the gun stands now.
  if (isGunRotation) AimAt(finger);
}

void AimedWeaponVehicle::Update() {
  // The timer advances only while the action word is on, and keeps its value when it is switched
  // off.
  if (HasAction("Active")) CaculateTimeShot();
}

void GalingVehicle::AimAt(Vector3 finger) {
  eng::Object* gun = rotationGun.Get();
  if (!gun) return;
  const Vector3 d = finger - gun->transform()->position();
  const float angle = AngleDeg(d.y, d.x);
  Vector3 e = Quaternion::AngleAxis(angle, isFlip ? kMinusZ : Vector3::forward()).eulerAngles();
  if (!isFlip) {
    // Angles read from 0 to 360, so the 40 degrees below level are 320 to 360 and need their own
    // clamp. A finger at 45 degrees up gives 40; one at 63 degrees down reads 297 and gives 320.
    e.z = d.y >= 0.0f ? eng::Mathf::Clamp(e.z, 0.0f, 40.0f) : eng::Mathf::Clamp(e.z, 320.0f, 360.0f);
  } else {
    e.x = 180.0f;
    // Flipped, the barrel points left, so the range is 40 degrees to either side of 180. A finger
    // at 170 degrees reads as 190 about -z and passes unchanged.
    e.z = eng::Mathf::Clamp(e.z, 140.0f, 220.0f);
  }
  gun->transform()->SetRotation(Quaternion::Euler(e));
}

void GalingVehicle::Shot() {
  VehicleWeaponCore::Shot();
  eng::Object* muzzle = spawnButtlet.Get();
  eng::Object* gun = rotationGun.Get();
  if (!muzzle || !gun) return;
  // This barrel points along its positive right axis, so the bullet takes the gun's rotation as it
  // is, without the half turn.
  Fire(muzzle->transform()->position(), gun->transform()->right(), gun->transform()->rotation());
}

void GalingVehicle::ResetParticles() {
  VehicleWeaponCore::ResetParticles();
  if (FireAnimation* f = fireAnimation.Get()) f->Play();
}

void TuretVehicle::AimAt(Vector3 finger) {
  eng::Object* gun = rotationGun.Get();
  if (!gun) return;
  const Vector3 d = finger - gun->transform()->position();
  // Negating d.x measures the angle from the left, where this gun points at zero. A finger
  // straight below gives -90, which reads as z = 90 about -z; below and to the left gives 45.
  Vector3 e = Quaternion::AngleAxis(AngleDeg(d.y, -d.x), kMinusZ).eulerAngles();
  e.z = eng::Mathf::Clamp(e.z, 10.0f, 170.0f);
  // A finger up and to the left reads 315 and clamps to 170, the far right end. This moves the gun
  // to 10, the limit on the finger's own side.
  if (d.x < 0.0f && e.z > 90.0f) e.z = 10.0f;
  gun->transform()->SetRotation(Quaternion::Euler(e));
}

void TuretVehicle::Shot() {
  // Called once for the pair of barrels, so the two bullets share one sound. A missing muzzle
  // loses just its own bullet.
  ResetParticles();
  eng::Object* gun = rotationGun.Get();
  if (!gun) return;
  const Vector3 dir = -gun->transform()->right();
  const Quaternion rot = TurnedHalf(gun->transform()->rotation());
  for (const eng::Ref<eng::Object>* m : {&spawnButtlet, &spawnBulletExtra})
    if (eng::Object* muzzle = m->Get()) Fire(muzzle->transform()->position(), dir, rot);
}

// ---------------------------------------------------------------- TankVehicle

void TankVehicle::Initialized(PoolName id, bool isReverse) {
  VehicleWeaponCore::Initialized(id, isReverse);
  isGunRotation = false;
  if (eng::Object* barrel = positionGun.Get()) {
    // A recoil interrupted in the last life may have left the barrel shifted and at double size.
    // The tween is killed first, as it would overwrite the values set here.
    eng::Tweens::KillAll(barrel->transform());
    const Vector3 p = barrel->transform()->localPosition();
    barrel->transform()->SetLocalPosition({0.0f, p.y, p.z});
    barrel->transform()->SetLocalScale(Vector3::one());
  }
}

void TankVehicle::OnEnable() {
  VehicleWeaponCore::OnEnable();
  GameEvent::OnTouchDrag.Add(eng::bind<&TankVehicle::OnTouchDrag>(this));
}

void TankVehicle::OnDisable() {
  VehicleWeaponCore::OnDisable();
  GameEvent::OnTouchDrag.Remove(eng::bind<&TankVehicle::OnTouchDrag>(this));
  // A recoil under way fires nothing once the tank went back to its pool.
  if (eng::Object* barrel = positionGun.Get()) eng::Tweens::KillAll(barrel->transform());
}

void TankVehicle::OnTouchBegan(eng::RaycastHit2D hit) {
  VehicleWeaponCore::OnTouchBegan(hit);
  // The part named "position" is the aiming handle here, and dragging it turns the gun without
  // moving the tank.
  if (UnderRoot(hit.collider, gameObject()) && hit.collider->gameObject()->name() == "position") isGunRotation = true;
}

void TankVehicle::OnTouchEnded(Vector2 touchPosition) {
  VehicleWeaponCore::OnTouchEnded(touchPosition);
  isGunRotation = false;
}

void TankVehicle::OnTouchDrag(Vector2 screen) {
  if (isGunRotation) AimAt(FingerPoint(screen));
}

void TankVehicle::AimAt(Vector3 finger) {
  eng::Object* pivot = rotationGun.Get();
  if (!pivot) return;
  const Vector3 d = finger - pivot->transform()->position();
  Vector3 e = Quaternion::AngleAxis(AngleDeg(d.y, -d.x), kMinusZ).eulerAngles();
  // Allows 30 degrees up and 10 down, measured from the left. A finger at (-1, 0.2) reads about
  // 349 and is kept; one at (-1, -0.5) reads about 27 and becomes 10.
  e.z = d.y > 0.0f ? eng::Mathf::Clamp(e.z, 330.0f, 360.0f) : eng::Mathf::Clamp(e.z, 0.0f, 10.0f);
  pivot->transform()->SetRotation(Quaternion::Euler(e));
}

// One shot for each action, with no on and off state.
void TankVehicle::OnActionActive() { Shot(); }

void TankVehicle::ResetParticles() {
  VehicleWeaponCore::ResetParticles();
  if (FireAnimation* f = fireAnimation.Get()) f->Play();
  for (const auto& s : smokes)
    if (eng::ParticleSystem* ps = s.Get()) {
      // Cleared before playing, so smoke left from the previous shot does not mix with the new
      // puff.
      ps->Clear();
      ps->Play();
    }
}

void TankVehicle::Shot() {
  VehicleWeaponCore::Shot();
  eng::Object* barrel = positionGun.Get();
  if (!barrel) return;
  eng::Transform* t = barrel->transform();
  t->SetLocalScale({2.0f, 2.0f, 2.0f});
  // Acting again during the recoil drops the running tween together with its shell, so quick
  // repeats restart the recoil and a single shell leaves at its end.
  eng::Tweens::KillAll(t);
  eng::Ref<TankVehicle> self(this);
  const eng::LifeToken life = eng::LifeToken::Of(this);
  // Sound and smoke come at once, but the shell leaves when the barrel reaches 1.8. The barrel
  // then shrinks to normal size and slides back to 0, even if the muzzle is missing.
  eng::Tw::LocalMoveX(t, 1.8f, kRecoilSeconds).SetLife(life).OnComplete([self, life] {
    TankVehicle* tank = self.Get();
    eng::Object* b = tank ? tank->positionGun.Get() : nullptr;
    if (!b) return;
    if (eng::Object* muzzle = tank->spawnButtlet.Get())
      tank->Fire(muzzle->transform()->position(), -b->transform()->right(), TurnedHalf(b->transform()->rotation()));
    b->transform()->SetLocalScale(Vector3::one());
    eng::Tw::LocalMoveX(b->transform(), 0.0f, kRecoilSeconds).SetLife(life);
  });
}

// ---------------------------------------------------------------- NavalTurretVehicle

void NavalTurretVehicle::Initialized(PoolName id, bool isReverse) {
  FlippingWeaponVehicle::Initialized(id, isReverse);
  target = nullptr;
  targetCore = nullptr;
  // Undoes the anchoring of an earlier life, so the turret can fall and land again.
  if (eng::Rigidbody2D* body = rb.Get()) {
    body->set_constraints(eng::RigidbodyConstraints2D::FreezeRotation);
    body->set_bodyType(eng::RigidbodyType2D::Dynamic);
  }
  if (eng::Object* f = centerFlip.Get()) f->transform()->SetLocalRotation(Quaternion::identity());
}

bool NavalTurretVehicle::IsAnchored() const {
  const eng::Rigidbody2D* body = rb.Get();
  return body && body->bodyType() == eng::RigidbodyType2D::Kinematic;
}

void NavalTurretVehicle::OnCollisionEnter2D(const eng::Collision2D& collision) {
  eng::Rigidbody2D* body = rb.Get();
  if (!body || body->bodyType() != eng::RigidbodyType2D::Dynamic) return;
  eng::Object* o = collision.collider ? collision.collider->gameObject() : collision.gameObject;
  BlockManager* block = BlockManager::Get();
  // The arena is recognised by the name of the root object, so landing on another item does not
  // anchor the turret.
  if (!o || !block || o->root()->name() != block->GetName()) return;
  // It anchors where it lands on the arena.
  body->set_constraints(eng::RigidbodyConstraints2D::FreezeAll);
  body->set_bodyType(eng::RigidbodyType2D::Kinematic);
}

bool NavalTurretVehicle::TargetLive() const {
  const eng::Object* t = target.Get();
  const ObjectCore* core = targetCore.Get();
  // An ObjectCore is optional: a target without one counts as live for as long as it is active.
  return t && t->activeInHierarchy() && (!core || core->UtilityState != ::UtilityState::Broken);
}

void NavalTurretVehicle::Update() {
  if (!HasAction("Active")) return;
  eng::Object* pivot = centerRotation.Get();
  if (!target) {
    SpawnSystem* spawn = SpawnSystem::Get();
    eng::Object* c = spawn ? spawn->GetCharacterWithinDistance(transform()->position(), targetDistance) : nullptr;
    if (c) {
      target = c;
      targetCore = c->GetComponent<ObjectCore>();
    }
    // Finding a target ends this update; aiming and the shot timer start on the next one.
    return;
  }
  const ObjectCore* core = targetCore.Get();
  // The core's position is preferred, with the transform as the fallback for a target that has no
  // core.
  const Vector3 at = core ? core->GetPosition() : target->transform()->position();
  const Vector3 from = pivot ? pivot->transform()->position() : transform()->position();
  const Vector2 offset{at.x - from.x, at.y - from.y};
  // A target that walked away, broke or went back to its pool is dropped.
  if (offset.magnitude() > targetDistance || !TargetLive()) {
    target = nullptr;
    targetCore = nullptr;
    return;
  }
  if (eng::Object* f = centerFlip.Get()) {
    const bool left = offset.x < 0.0f;
    // For a target on the left the part is turned half round about x, which mirrors it top to
    // bottom, and back again for one on the right.
    f->transform()->SetLocalRotation(left ? Quaternion::Euler(180.0f, 0.0f, 0.0f) : Quaternion::identity());
  }
  // A target 3 to the right and 3 up gives 45 degrees. Shot then fires along the pivot's right
  // axis, so the turn must come before the timer below.
  if (pivot) pivot->transform()->SetRotation(Quaternion::AngleAxis(AngleDeg(offset.y, offset.x), Vector3::forward()));
  CaculateTimeShot();
}

void NavalTurretVehicle::ResetParticles() {
  VehicleWeaponCore::ResetParticles();
  if (FireAnimation* f = fireAnimation.Get()) f->Play();
}

void NavalTurretVehicle::Shot() {
  VehicleWeaponCore::Shot();
  eng::Object* muzzle = spawnButtlet.Get();
  eng::Object* pivot = centerRotation.Get();
  if (!muzzle || !pivot) return;
  Fire(muzzle->transform()->position(), pivot->transform()->right(), pivot->transform()->rotation());
}

// ---------------------------------------------------------------- HeavyCatapult

void HeavyCatapult::Initialized(PoolName id, bool isReverse) {
  VehicleWeaponCore::Initialized(id, isReverse);
  // A throw begun in an earlier life is cancelled in both its parts, the arm routine and the
  // delayed stone.
  eng::Routines::Stop(attackRoutine);
  attackRoutine = {};
  shotCall_.Kill();
  attacking = false;
  // The huge speed makes the arm snap to its rest angle: a clip of 1 s takes 1 ms.
  PlayClip(0, 1000.0f);
}

void HeavyCatapult::OnDisable() {
  VehicleWeaponCore::OnDisable();
  // A routine on this object dies with it; the stone due after a tap is not thrown either.
  eng::Routines::Stop(attackRoutine);
  attackRoutine = {};
  shotCall_.Kill();
  attacking = false;
}

void HeavyCatapult::PlayClip(size_t index, float speed) {
  eng::Object* a = arm.Get();
  // Written as a negated test so that a NaN speed is refused along with zero and negative ones.
  if (!a || index >= catapultAnimation.size() || !(speed > 0.0f)) return;
  eng::Transform* t = a->transform();
  eng::Tweens::KillAll(t);
  eng::Tw::LocalRotateZ(t, catapultAnimation[index].armAngle, catapultAnimation[index].length / speed)
      .SetLife(eng::LifeToken::Of(this));
}

eng::Routine HeavyCatapult::Attack() {
  attacking = true;
  PlayClip(1, 2.0f);
  const float length = catapultAnimation.size() > 1 ? catapultAnimation[1].length : 0.0f;
  // The clip runs at double speed but the wait is its full length. For a 1 s clip the arm swings
  // for 0.5 s, holds for 0.5 s, then starts back.
  co_await eng::WaitSeconds{length};
  PlayClip(0, 1.0f);
  attacking = false;
}

void HeavyCatapult::OnActionActive() {
  // Taps are ignored during the swing and hold. The flag clears as the arm starts back, so the
  // next throw may begin before it is at rest.
  if (attacking) return;
  attackRoutine = eng::Routines::Start(this, Attack(), eng::LifeToken::Of(this));
  eng::Ref<HeavyCatapult> self(this);
  // The stone is timed separately from the arm, so both handles have to be cancelled when the
  // catapult is disabled.
  shotCall_ = CoroutineUtils::PlayCoroutine(
      [self] {
        if (HeavyCatapult* c = self.Get()) c->Shot();
      },
      kShotDelay, eng::LifeToken::Of(this));
}

void HeavyCatapult::Shot() {
  if (SoundManager* sound = SoundManager::Current()) sound->PlayOnShot(Sound::Catapult, 1.0f);
  eng::Object* muzzle = spawnButtlet.Get();
  PoolByID* pool = PoolByID::Get();
  if (!muzzle || !pool || !bulletPrefabs) return;
  const Vector3 at = muzzle->transform()->position();
  // Unlike Fire, this asks the pool for the stone already placed at the muzzle, then hands the
  // same point to Init.
  eng::Object* o = pool->GetPrefab(bulletPrefabs, at, Quaternion::identity());
  BulletCore* stone = o ? o->GetComponent<BulletCore>() : nullptr;
  if (!stone) {
    if (o) pool->PushToPool(o);
    return;
  }
  const Quaternion r = muzzle->transform()->rotation();
  stone->Init(at, r * (r * Vector3::up()), bulletDamage, Quaternion::identity(), bulletSpeed);
}

// ---------------------------------------------------------------- TOSVehicle

void TOSVehicle::Initialized(PoolName id, bool isReverse) {
  VehicleWeaponCore::Initialized(id, isReverse);
  for (const eng::Ref<eng::Object>* tubes : {&rotationGun, &rotationGunExtra})
    if (eng::Object* o = tubes->Get()) {
      eng::Tweens::KillAll(o->transform());
      o->transform()->SetLocalRotation(Quaternion::identity());
    }
}

void TOSVehicle::RemoveObject() {
  VehicleWeaponCore::RemoveObject();
  eng::Routines::Stop(firing);
  firing = {};
}

void TOSVehicle::OnDisable() {
  VehicleWeaponCore::OnDisable();
  // Taken away mid aim or mid volley: nothing more leaves its tubes.
  eng::Routines::Stop(firing);
  firing = {};
  for (const eng::Ref<eng::Object>* tubes : {&rotationGun, &rotationGunExtra})
    if (eng::Object* o = tubes->Get()) eng::Tweens::KillAll(o->transform());
}

void TOSVehicle::OnActionActive() {
  eng::Object* tubes = rotationGun.Get();
  // Acting again while the tubes are still turning drops the first aim and its volley, and a new
  // angle is drawn.
  for (const eng::Ref<eng::Object>* t : {&rotationGun, &rotationGunExtra})
    if (eng::Object* o = t->Get()) eng::Tweens::KillAll(o->transform());
  eng::Ref<TOSVehicle> self(this);
  if (!tubes) {
    // With no main tubes to turn there is no tween whose end could start the volley, so it starts
    // directly.
    Shot();
    return;
  }
  const float z = eng::Random::Range(-90.0f, -45.0f);
  eng::Tw::LocalRotateZ(tubes->transform(), z, kAimSeconds)
      .SetLife(eng::LifeToken::Of(this))
      .OnUpdate([self] {
        TOSVehicle* v = self.Get();
        eng::Object* a = v ? v->rotationGun.Get() : nullptr;
        eng::Object* b = v ? v->rotationGunExtra.Get() : nullptr;
        // The second tubes copy the first while they turn, so one random angle serves both sides.
        if (a && b) b->transform()->SetLocalRotation(a->transform()->localRotation());
      })
      .OnComplete([self] {
        if (TOSVehicle* v = self.Get()) v->Shot();
      });
}

// The target point is chosen once, when aiming is over, and shared by the whole volley. It is the
// nearest character, else a random spot along the arena's lower edge, else the origin.
void TOSVehicle::Shot() {
  const Vector3 p = transform()->position();
  SpawnSystem* spawn = SpawnSystem::Get();
  eng::Object* c = spawn ? spawn->GetNearestCharacter(p) : nullptr;
  if (c) {
    const ObjectCore* core = c->GetComponent<ObjectCore>();
    targetPosition = core ? core->GetPosition() : c->transform()->position();
  } else if (BlockManager* block = BlockManager::Get()) {
    targetPosition = {eng::Random::Range(block->GetXMin(), block->GetXMax()), block->GetYMin(), 0.0f};
  } else {
    targetPosition = Vector3::zero();
  }
  eng::Ref<TOSVehicle> self(this);
  auto step = [self](bool extra) {
    // Builds a callback for one side. Muzzle and tubes are looked up at launch, so a rocket leaves
    // from where they are by then.
    return [self, extra] {
      if (TOSVehicle* v = self.Get())
        v->Rocket(extra ? v->spawnBulletExtra : v->spawnButtlet, extra ? v->rotationGunExtra : v->rotationGun);
    };
  };
  // An earlier volley still going is stopped, so two never overlap.
  eng::Routines::Stop(firing);
  // The sides take turns: main, extra, main, extra, kRocketSpacing apart. If one side's muzzle or
  // tubes are missing, Rocket skips it and two rockets remain.
  firing = CoroutineUtils::PlayManyCoroutine(0.0f, kRocketSpacing, {step(false), step(true), step(false), step(true)},
                                             eng::LifeToken::Of(this));
}

void TOSVehicle::Rocket(const eng::Ref<eng::Object>& muzzle, const eng::Ref<eng::Object>& tubes) {
  eng::Object* m = muzzle.Get();
  eng::Object* t = tubes.Get();
  PoolByID* pool = PoolByID::Get();
  if (!m || !t || !pool || !bulletPrefabs) return;
  eng::Object* o = pool->GetPrefab(bulletPrefabs);
  BulletCore* rocket = o ? o->GetComponent<BulletCore>() : nullptr;
  if (!rocket) {
    if (o) pool->PushToPool(o);
    return;
  }
  // The rocket starts along the tubes' negative right axis, hence the half turn, and is also given
  // the target point that Shot chose.
  rocket->Init(m->transform()->position(), -t->transform()->right(), bulletDamage, TurnedHalf(t->transform()->rotation()),
               bulletSpeed, targetPosition);
}

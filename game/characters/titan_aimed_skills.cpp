/*
 * Runs the titan's aimed skills: side guns, side lasers, an eye beam, blade arms and a ring of
 * circling guns. All but the ring read the attack stick in UsingSkills, which adds up frame time
 * and so expects one call per frame. Guns and lasers send pooled bullets through Fire with the
 * titan's root as owner, while the beam casts its own ray. The blade arms only drive hinge motors
 * and set a cut flag that TitanWeaponCollider reads. The ring is built and sped up by two routines
 * started together, and turns once its last gun is out.
 */
#include "game/characters/titan_aimed_skills.h"

#include <algorithm>
#include <cmath>

#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics_world.h"
#include "game/framework/pool_by_id.h"
#include "game/framework/sound_manager.h"
#include "game/items/bullet_core.h"
#include "game/items/tv_gun.h"
#include "game/sandbox/screen_interfaces.h"
#include "game/sandbox/utility_collision.h"

using eng::Quaternion;
using eng::Vector2;
using eng::Vector3;

namespace {

constexpr float kRadToDeg = 57.29578f;

// A scene without sticks reads as a released stick, so the skills need no check of their own.
Vector2 AttackStick() {
  const ControlSticks* sticks = InScene<ControlSticks>();
  return sticks ? sticks->AttackStick() : Vector2{};
}

bool IsZero(Vector2 v) { return v.x == 0.0f && v.y == 0.0f; }

void OneShot(Sound s) {
  if (SoundManager* sound = SoundManager::Current()) sound->PlayOnShot(s, 1.0f);
}

// A titan projectile from the pool, started with the titan's root as owner.
void Fire(const ObjectTemplate* prefab, Vector3 at, Vector3 direction, float damage, Quaternion rotation, float speed,
          eng::Transform* owner) {
  PoolByID* pool = PoolByID::Get();
  if (!pool || !prefab) return;
  eng::Object* o = pool->GetPrefab(prefab, at, rotation);
  if (BulletCore* b = o ? o->GetComponent<BulletCore>() : nullptr) b->Init(at, direction, damage, rotation, speed, owner);
}

}  // namespace

// The result is in degrees despite the name, from -180 to 180: (0, 1) gives 90. A vector too short
// to have a direction gives 0.
float SkillRadian(Vector2 direction) {
  if (direction.magnitude() <= 1e-5f) return 0.0f;
  return std::atan2(direction.y, direction.x) * kRadToDeg;
}

// ---- side gun

void GunSkill::EnableSkill() {
  CharacterSkillPrefabs::EnableSkill();
  // Turns a rate into seconds between shots: 4 per second gives 0.25. A rate of zero or less falls
  // back to one second instead of dividing by zero.
  rateOfFire = bulletPerSecond > 0.0f ? 1.0f / bulletPerSecond : 1.0f;
}

// aim keeps the turn from rest, not the final angle: a left gun with -45 ends at a local 135
// degrees.
void GunSkill::Turn(float degrees) {
  aim = degrees;
  // A left gun rests pointing left: its turn is measured from there.
  const float rest = dirction == Dirction::Left ? 180.0f : 0.0f;
  transform()->SetLocalRotation(Quaternion::Euler(0.0f, 0.0f, rest + degrees));
}

void GunSkill::UsingSkills() {
  const Vector2 j = AttackStick();
  eng::HingeJoint2D* hinge = _connect.Get();
  // A running motor with target speed zero makes the hinge resist swinging while the player aims.
  if (hinge && j.x != 0.0f) {
    eng::JointMotor2D m = hinge->motor();
    m.motorSpeed = 0.0f;
    hinge->set_motor(m);
    hinge->set_useMotor(true);
  }
  // Only a hinge that is present but inactive blocks the gun; with no hinge at all it still aims
  // and fires.
  if (hinge && !hinge->isActiveAndEnabled()) return;
  CaculateLeft(j);
  CaculateRight(j);
}

void GunSkill::CaculateLeft(Vector2 j) {
  if (dirction != Dirction::Left) return;
  if (j.x < 0.0f) {
    // Both parts of the stick are negated to measure from the left: stick (-1, 1) gives -45, which
    // Turn makes 135, up and to the left. The clamp keeps the gun within kMaxTurn either side of
    // rest.
    Turn(std::clamp(std::atan2(-j.y, -j.x) * kRadToDeg, -kMaxTurn, kMaxTurn));
    // The direction is read after Turn, so the bullet follows the new aim.
    CaculateShotWithTime(transform()->right());
  } else {
    Turn(0.0f);
  }
}

void GunSkill::CaculateRight(Vector2 j) {
  if (dirction != Dirction::Right) return;
  if (j.x > 0.0f) {
    Turn(std::clamp(std::atan2(j.y, j.x) * kRadToDeg, -kMaxTurn, kMaxTurn));
    CaculateShotWithTime(transform()->right());
  } else {
    Turn(0.0f);
  }
}

void GunSkill::CaculateShotWithTime(Vector3 d) {
  delayOfFire += eng::Time::deltaTime();
  // The wait must be exceeded, and what is left over is dropped: with 0.25 s between shots and 0.1
  // s frames, the shot comes at 0.3 s.
  if (delayOfFire <= rateOfFire) return;
  delayOfFire = 0.0f;
  Shot(d);
}

void GunSkill::Shot(Vector3 d) {
  eng::Object* muzzle = _bulletSpawn.Get();
  if (!muzzle) return;
  if (IsRandomSpawnedBulletPosition) {
    Vector3 p = muzzle->transform()->localPosition();
    // The height is set, not added, so repeated shots scatter around the same line and the muzzle
    // does not drift away.
    p.y = eng::Random::Range(-0.1f, 0.1f);
    muzzle->transform()->SetLocalPosition(p);
  }
  Fire(bulletPrefab, muzzle->transform()->position(), d, damageSkills, muzzle->transform()->rotation(), bulletSpeed,
       TitanRoot()->transform());
  if (FireAnimation* a = _animation.Get()) a->Play();
  OneShot(sound);
}

// ---- side laser

void LaserSkill::EnableSkill() {
  CharacterSkillPrefabs::EnableSkill();
  timeDelay = NumberBulletPerSecond > 0.0f ? 1.0f / NumberBulletPerSecond : 0.5f;
}

void LaserSkill::UsingSkills() { CaculateBullet(AttackStick()); }

void LaserSkill::CaculateBullet(Vector2 j) {
  if (IsZero(j)) return;
  // The side laser fires when the stick points to the opposite side. Position must match one of
  // the two words exactly, or the laser stays silent.
  const bool away = (Position == "Right" && j.x < 0.0f) || (Position == "Left" && j.x > 0.0f);
  if (!away) return;
  // Time counts only while the stick is held that way; letting go keeps what has built up.
  timer += eng::Time::deltaTime();
  if (timer <= timeDelay) return;
  timer = 0.0f;
  eng::Object* spawn = BulletSpawn.Get();
  if (!spawn) return;
  OneShot(Sound::Laser);
  Fire(BulletPrefabs, spawn->transform()->position(), spawn->transform()->right() * -1.0f, BulletDamage,
       spawn->transform()->rotation(), BulletSpeed, TitanRoot()->transform());
}

// ---- eye beam

void EngineLaserSkill::SetEnd(Vector3 localEnd) {
  eng::LineRenderer* l = laser.Get();
  if (!l) return;
  // In local space the line moves and turns with its own object and needs no update for that.
  l->useWorldSpace = false;
  l->set_positionCount(2);
  l->SetPosition(0, Vector3::zero());
  l->SetPosition(1, localEnd);
}

void EngineLaserSkill::EnableSkill() {
  // The line is shortened to a stub before its object is shown, so an old beam does not flash up.
  SetEnd({0.0f, 0.01f, 0.0f});
  if (eng::LineRenderer* l = laser.Get()) l->gameObject()->SetActive(true);
  CharacterSkillPrefabs::EnableSkill();
}

void EngineLaserSkill::DisableSkill() {
  CharacterSkillPrefabs::DisableSkill();
  // Off, the beam is not left drawn where it last pointed.
  SetEnd({0.0f, 0.01f, 0.0f});
  if (eng::LineRenderer* l = laser.Get()) l->gameObject()->SetActive(false);
}

void EngineLaserSkill::CaculateDamageWithObject(const eng::RaycastHit2D& hit) {
  eng::Collider2D* c = hit.collider;
  if (!c) return;
  // The ray starts on the titan, so colliders under its own root are passed over.
  if (c->transform()->root() == transform()->root()) return;
  if (!c->gameObject()->CompareTag("People")) return;
  UtilityCollision* part = c->gameObject()->GetComponent<UtilityCollision>();
  // The collider may sit on a child of the body part, so the parents are searched when the object
  // itself has no UtilityCollision.
  if (!part) part = c->gameObject()->GetComponentInParent<UtilityCollision>();
  if (part)
    part->BulletLineHandle(damageSkills, transform()->up() * -1.0f, hit.point, 25.0f, DamageType::Damage,
                           ParticleType::None);
}

void EngineLaserSkill::UsingSkills() {
  timer += eng::Time::deltaTime();
  if (timer > kTick) {
    timer = 0.0f;
    if (!IsZero(vecDirection)) {
      const Vector3 from = transform()->position();
      // The ray meets every layer except the four listed.
      const uint32_t mask = ~eng::Physics2D::MaskOf({19, 20, 29, 31});
      // Everything along the line is struck, not just the nearest. The stick is read further down,
      // so this uses the direction stored by the previous call, the one last drawn.
      for (const eng::RaycastHit2D& hit :
           eng::Physics2D::RaycastAll({from.x, from.y}, vecDirection.normalized(), kReach, static_cast<int>(mask)))
        CaculateDamageWithObject(hit);
    }
  }
  const Vector2 j = AttackStick();
  if (IsZero(j)) {
    // The beam is drawn no longer: it must not go on hurting along its last line unseen.
    vecDirection = Vector2::zero();
    SetEnd({0.0f, 0.01f, 0.0f});
    if (SoundManager* sound = SoundManager::Current()) sound->Stop();
    return;
  }
  if (SoundManager* sound = SoundManager::Current()) sound->PlaySoundWithPlaying(Sound::LaserLoop);
  // The factor 100 sets the drawn length; the ray normalizes the direction and reaches kReach
  // however far the stick is pushed.
  vecDirection = j * 100.0f;
  SetEnd({j.x * 100.0f, j.y * 100.0f, 0.0f});
}

// ---- blade arm

void CutSkill::Motors(bool on, float speed) {
  for (eng::HingeJoint2D* h : {arm1.Get(), arm2.Get()}) {
    if (!h) continue;
    if (on) {
      // The motor is changed in a local copy, which has to be written back to take effect.
      eng::JointMotor2D m = h->motor();
      m.motorSpeed = speed;
      h->set_motor(m);
    }
    if (h->useMotor() != on) h->set_useMotor(on);
  }
}

float CutSkill::ArmAngle() const {
  const eng::HingeJoint2D* h = arm1.Get();
  if (!h) return 0.0f;
  // World down seen from the arm's own frame gives its tilt against the vertical, whatever way the
  // body is turned.
  const Vector3 down = h->transform()->InverseTransformDirection(Vector3::down());
  return GetRadian({down.x, down.y});
}

void CutSkill::UsingSkills() {
  const Vector2 j = AttackStick();
  CaculateLeftArm(j);
  CaculateRightArm(j);
}

void CutSkill::CaculateLeftArm(Vector2 j) {
  if (dirction != Dirction::Left) return;
  if (j.x >= 0.0f) {
    Motors(false);
    cut = false;
    return;
  }
  // The arm swings between two limits: it is raised until the angle passes 0, then cuts until -90
  // or below. At 5 degrees the sound plays once and cut is set, but the motor reverses only on the
  // next call.
  const float a = ArmAngle();
  if (!cut) {
    if (a > 0.0f) {
      OneShot(Sound::SwordSlash);
      cut = true;
    }
    Motors(true, motorSpeed);
  } else {
    if (a <= -90.0f) cut = false;
    Motors(true, -motorSpeed);
  }
}

void CutSkill::CaculateRightArm(Vector2 j) {
  if (dirction != Dirction::Right) return;
  if (j.x <= 0.0f) {
    Motors(false);
    cut = false;
    return;
  }
  // The mirror of the left arm with its own limits: the cut starts below -170 and ends above -90,
  // with the motor signs swapped.
  const float a = ArmAngle();
  if (!cut) {
    if (a < -170.0f) {
      OneShot(Sound::SwordSlash);
      cut = true;
    }
    Motors(true, -motorSpeed);
  } else {
    if (a > -90.0f) cut = false;
    Motors(true, motorSpeed);
  }
}

std::string TitanWeaponCollider::GetState() const {
  const ::CutSkill* s = CutSkill.Get();
  return s && s->cut ? "Cut" : "Prepare";
}

// The world axis is turned back into this object's own frame, so the answer is (1, 0) during a cut
// and (-1, 0) otherwise, however the blade is turned.
Vector2 TitanWeaponCollider::GetDirection() const {
  const ::CutSkill* s = CutSkill.Get();
  const Vector3 world = s && s->cut ? transform()->right() : transform()->right() * -1.0f;
  const Vector3 local = transform()->InverseTransformDirection(world);
  return {local.x, local.y};
}

// ---- gun ring

void ShootBulletTv::Init() {
  // Eight guns stand 45 degrees apart; with none the division is avoided.
  angleOffset = numGuns > 0 ? 360.0f / static_cast<float>(numGuns) : 0.0f;
  currentRadius = startRadius;
  // Routines from an earlier Init would add extra guns and speed, so they end first.
  StopRoutines();
  spawning_ = eng::Routines::Start(this, SpawnBalls());
  pushing_ = eng::Routines::Start(this, PushSpeed());
}

void ShootBulletTv::StopRoutines() {
  spawning_.Stop();
  pushing_.Stop();
}

void ShootBulletTv::EnableSkill() {
  CharacterSkillPrefabs::EnableSkill();
  FollowAnchor();
  Init();
  if (SoundManager* sound = SoundManager::Current()) sound->PlaySoundWithPlaying(Sound::BlackHole);
}

void ShootBulletTv::DisableSkill() {
  // A repeated call must not reach the sound manager, whose Stop could silence something else.
  if (!enableSkill) return;
  // Guns still to come and the speed-up would otherwise go on with the skill off.
  StopRoutines();
  HideAttack();
  CharacterSkillPrefabs::DisableSkill();
  if (SoundManager* sound = SoundManager::Current()) sound->Stop();
}

void ShootBulletTv::HideAttack() {
  // Every child goes, so nothing that should outlast the attack may be parented here.
  for (eng::Transform* c : transform()->children()) eng::Object::Destroy(c->gameObject());
  isAttack = false;
}

eng::Routine ShootBulletTv::SpawnBalls() {
  for (int i = 0; i < numGuns; ++i) {
    if (gunPrefab) {
      // The minus sign places guns clockwise: with four, at 0, -90, -180 and -270 degrees.
      const float theta = -static_cast<float>(i) * angleOffset;
      const float rad = theta / kRadToDeg;
      const Vector3 centre = transform()->position();
      const Vector3 offset{std::cos(rad) * currentRadius, std::sin(rad) * currentRadius, 0.0f};
      eng::Object* gun = gunPrefab->Instantiate(transform());
      gun->transform()->SetPosition(centre + offset);
      gun->transform()->SetLocalScale({3.0f, 3.0f, 3.0f});
      // Taking 180 from the gun's angle on the ring points its right axis at the centre: the gun
      // at angle 0 faces left.
      gun->transform()->SetRotation(Quaternion::Euler(0.0f, 0.0f, SkillRadian({offset.x, offset.y}) - 180.0f));
      // The owner is set before activation, so code that runs on activation already finds it.
      if (auto* tv = gun->GetComponent<TvGun>()) tv->owner = TitanRoot();
      gun->SetActive(true);
    }
    co_await eng::WaitSeconds{timeDelay};
  }
  // Set after the wait that follows the last gun, so the ring stands still until it is complete.
  isAttack = true;
}

eng::Routine ShootBulletTv::PushSpeed() {
  float t = 0.0f;
  while (t < kSpeedUpSeconds) {
    // Each frame closes a growing share of the gap to kTopSpeed: nothing at the start, half of
    // what remains at half time. The share never exceeds 1, so the speed does not overshoot.
    speed += std::clamp(t / kSpeedUpSeconds, 0.0f, 1.0f) * (kTopSpeed - speed);
    co_await eng::NextFrame{};
    t += eng::Time::deltaTime();
  }
}

void ShootBulletTv::RotateBalls() {
  const Vector3 centre = transform()->position();
  const float step = speed * eng::Time::deltaTime();
  // The negative z axis turns the ring clockwise, the same way round as the guns were placed.
  for (eng::Transform* c : transform()->children()) c->RotateAround(centre, {0.0f, 0.0f, -1.0f}, step);
}

void ShootBulletTv::UsingSkills() {
  if (isAttack) RotateBalls();
}

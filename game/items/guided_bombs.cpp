// The cruise missile, the walking robot, the drone and its package.
#include "game/items/guided_bombs.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics_world.h"
#include "game/framework/coroutine_utils.h"
#include "game/framework/pool_by_id.h"
#include "game/sandbox/block_manager.h"
#include "game/sandbox/game_event.h"
#include "game/sandbox/spawn_system.h"

using eng::Vector2;
using eng::Vector3;

namespace {

// The GetPosition of the character nearest to `from` (a torso for a ragdoll), or false.
bool NearestCharacterPosition(Vector3 from, Vector3& out, eng::Object** who = nullptr) {
  // On failure `who` is still written as null, so a caller may read it after a false return, while
  // `out` is left untouched.
  SpawnSystem* spawn = SpawnSystem::Get();
  eng::Object* c = spawn ? spawn->GetNearestCharacter(from) : nullptr;
  if (who) *who = c;
  if (!c) return false;
  ObjectCore* core = c->GetComponent<ObjectCore>();
  out = core ? core->GetPosition() : c->transform()->position();
  return true;
}

Vector2 Flat(Vector3 v) { return {v.x, v.y}; }

}  // namespace

// ---------------------------------------------------------------- RobotAnimator

void RobotAnimator::Play(const std::string& state) {
  state_ = state;
  // Restarting the clock and straightening the legs lets a state begin from the rest pose; the
  // lamp goes dark so that leaving "Bomb" does not leave it lit.
  clock_ = 0.0f;
  for (auto& l : legs)
    if (eng::Object* o = l.Get()) o->transform()->SetLocalEulerAngles({0.0f, 0.0f, 0.0f});
  if (eng::Object* o = lamp.Get()) o->SetActive(false);
}

void RobotAnimator::Update() {
  clock_ += eng::Time::deltaTime();
  if (state_ == "Move") {
    // Legs in opposite phase, about three steps a second.
    const float swing = std::sin(clock_ * 18.0f) * 25.0f;
    // Even legs take +swing and odd legs -swing: at clock_ 0.05 the sine of 0.9 is 0.78, so they
    // stand at about 19.6 and -19.6 degrees.
    for (size_t i = 0; i < legs.size(); ++i)
      if (eng::Object* o = legs[i].Get()) o->transform()->SetLocalEulerAngles({0.0f, 0.0f, i % 2 ? -swing : swing});
  } else if (state_ == "Bomb") {
    // Lit for the first 0.1 s of each 0.2 s, which makes five blinks a second.
    if (eng::Object* o = lamp.Get()) o->SetActive(std::fmod(clock_, 0.2f) < 0.1f);
  }
}

// ---------------------------------------------------------------- TomahawkBomb

std::vector<Vector3> TomahawkBomb::EvaluateSlerpPoints(Vector3 start, Vector3 end, Vector3 center, int count) {
  std::vector<Vector3> points;
  if (count < 1) return points;
  // Both arms are measured from the center, so the interpolation turns the direction and changes
  // the length together. A count of 4 gives t = 0, 0.25, 0.5, 0.75 and 1.
  const Vector3 a = start - center, b = end - center;
  const float step = 1.0f / static_cast<float>(count);
  // Counted in whole steps so the single-precision sum cannot add or drop the last point.
  for (int i = 0; i <= count; ++i) {
    const float t = static_cast<float>(i) * step;
    points.push_back(center + Vector3::Slerp(a, b, t));
  }
  return points;
}

void TomahawkBomb::Face(Vector2 d) {
  const float angle = std::atan2(d.y, d.x) * eng::Mathf::Rad2Deg;
  transform()->SetRotation(eng::Quaternion::Euler(0.0f, 0.0f, angle));
}

void TomahawkBomb::Initialized(PoolName id, bool isReverse) {
  BoomCore::Initialized(id, isReverse);
  // A reused missile may still hold the arc of its last life, and an empty arrPoint is what tells
  // Update to fly straight when no character is found.
  arrPoint.clear();
  current = 0;
  const Vector3 start = transform()->position();
  Vector3 aim;
  if (NearestCharacterPosition(start, aim)) {
    // The center sits 0.05 below the start, so the first arm is short and points straight up,
    // while the arc ends 2 below the character's position. From (0, 0) to a character at (6, 0)
    // the arms are (0, 0.05) and (6, -1.95).
    const Vector3 center = start - Vector3{0.0f, 0.05f, 0.0f};
    const Vector3 end = aim - Vector3{0.0f, 2.0f, 0.0f};
    arrPoint = EvaluateSlerpPoints(start, end, center, _count);
    if (!arrPoint.empty()) {
      transform()->SetPosition(arrPoint[0]);
      // The arc leaves straight upward.
      Face({0.0f, 1.0f});
    }
    return;
  }
  const Vector3 r = eng::Random::insideUnitSphere();
  const Vector2 flat{r.x, r.y};
  // If the flat part of the random point is almost nothing the direction becomes zero, and Face
  // then sets an angle of 0, since atan2(0, 0) is 0.
  _direction = flat.magnitude() > 1e-5f ? flat.normalized() : Vector2::zero();
  Face(_direction);
}

void TomahawkBomb::Update() {
  if (IsBroken()) return;
  eng::Transform* t = transform();
  const float dt = eng::Time::deltaTime();
  // Without an arc it flies at full speed along its right axis, which Initialized turned to the
  // random heading.
  if (arrPoint.empty()) {
    t->SetPosition(t->position() + t->right() * (speed * dt));
    return;
  }
  if (current >= static_cast<int>(arrPoint.size())) {
    Explosive();
    return;
  }
  // At most one point is passed per frame. The missile was placed on point 0, so the first Update
  // normally moves straight on to point 1 and turns toward it.
  if (Vector3::Distance(t->position(), arrPoint[static_cast<size_t>(current)]) < kReach) {
    ++current;
    if (current >= static_cast<int>(arrPoint.size())) {
      Explosive();
      return;
    }
    const Vector2 d = Flat(arrPoint[static_cast<size_t>(current)] - t->position());
    // Two points that nearly coincide give no usable direction, so the old heading is kept.
    if (d.magnitude() > 1e-5f) {
      _direction = d.normalized();
      Face(_direction);
    }
  }
  // MoveTowards stops on the point instead of passing it, which lets the small kReach test succeed
  // on the next frame. On the arc the missile flies at half speed: 4 units a second for a speed of
  // 8.
  t->SetPosition(Vector3::MoveTowards(t->position(), arrPoint[static_cast<size_t>(current)], speed * 0.5f * dt));
}

void TomahawkBomb::Explosive() { Blast(PoolName::RocketExplosionRed, 1.3f, DamageZone, particleType, Id); }
void TomahawkBomb::OnTouchBegan(eng::RaycastHit2D hit) {
  if (IsOwnHit(hit)) Explosive();
}
void TomahawkBomb::InfluenceOfPower(::PowerData power) {
  if (PowerReaches(power)) Explosive();
}
void TomahawkBomb::CaculateDamageAOE(Vector2, float) { Explosive(); }
void TomahawkBomb::OnCollisionEnter2D(const eng::Collision2D&) { Explosive(); }

// ---------------------------------------------------------------- RobotBomb

void RobotBomb::CancelCalls() {
  // Runs on spawn and on disable, so a walk or fuse call of an earlier life cannot fire in the
  // next one.
  walkCall_.Kill();
  fuseCall_.Kill();
  walkCall_ = {};
  fuseCall_ = {};
}

void RobotBomb::Initialized(PoolName id, bool isReverse) {
  BoomCore::Initialized(id, isReverse);
  CancelCalls();
  if (eng::Object* r = robot.Get()) {
    // The body may still be turned to the left from its last walk.
    r->transform()->SetLocalRotation(eng::Quaternion::identity());
    animator = r->GetComponent<RobotAnimator>();
  }
  isActive = false;
  targetPosition = Vector2::zero();
  if (eng::Object* a = active.Get()) a->SetActive(false);
  if (RobotAnimator* anim = animator.Get()) anim->Play("");
  eng::Ref<RobotBomb> self(this);
  // The robot starts idle; this call sets isActive after the wait, and from then on FixedUpdate
  // does the walking.
  walkCall_ = CoroutineUtils::PlayCoroutine(
      [self] {
        if (RobotBomb* r = self.Get()) r->StartWalking();
      },
      kWaitSeconds, eng::LifeToken::Of(this));
}

void RobotBomb::OnDisable() {
  BoomCore::OnDisable();
  // A robot taken away neither starts walking nor blows up at its parked place.
  CancelCalls();
}

void RobotBomb::StartWalking() {
  isActive = true;
  if (eng::Object* a = active.Get()) a->SetActive(true);
  if (RobotAnimator* anim = animator.Get()) anim->Play("Move");
  Vector3 aim;
  // The target is read once, so the robot walks to where the character stood and does not follow
  // it. With no character found it heads for the world origin.
  targetPosition = NearestCharacterPosition(transform()->position(), aim) ? Flat(aim) : Vector2::zero();
  if (eng::Object* r = robot.Get()) {
    // The body turns about y, 0 for right and 180 for left; a target at exactly the same x counts
    // as left.
    const bool right = targetPosition.x > transform()->position().x;
    r->transform()->SetLocalEulerAngles({0.0f, right ? 0.0f : 180.0f, 0.0f});
  }
}

bool RobotBomb::IsStanding() const {
  const Vector3 p = transform()->position();
  // The ray covers 0.6 to 1.1 below the robot, but a hit has to lie within 0.75 of its position:
  // ground 0.7 below counts, ground 0.9 below does not.
  const Vector2 from{p.x, p.y - kProbeStart};
  // Projectiles, effects, query boxes and helpers are no ground.
  const int mask = eng::Physics2D::MaskExcept({9, 19, 29, 31});
  eng::RaycastHit2D hit = eng::Physics2D::Raycast(from, {0.0f, -1.0f}, kProbeLength, mask);
  if (!hit.collider) return true;
  eng::Object* o = hit.collider->gameObject();
  if (o && o->root() == gameObject()) return false;
  return Vector2::Distance(hit.point, Flat(p)) <= kStandDistance;
}

void RobotBomb::FixedUpdate() {
  ObjectCore::FixedUpdate();
  // A held robot still gets the base step but no walking velocity.
  if (DragState == ::DragState::Selection) return;
  if (!IsStanding()) return;
  if (!isActive) return;
  eng::Rigidbody2D* body = rb.Get();
  const Vector3 p = transform()->position();
  // The walk is driven by the x gap alone. With moveSpeed 2, a 0.02 s step and 0.01 left to go,
  // the speed drops to 0.01 / 0.02 = 0.5.
  const Vector2 to{targetPosition.x - p.x, 0.0f};
  const float d = to.magnitude();
  if (body) {
    // Never past the point in one step, so a robot that reached x stands there instead of
    // stepping back and forth over it.
    const float step = eng::Time::fixedDeltaTime();
    const float v = step > 0.0f ? std::min(moveSpeed, d / step) : moveSpeed;
    body->set_velocity(d > 1e-5f ? to / d * v : Vector2::zero());
  }
  // Unlike the walk, the arrival test counts height too: a target 1 to the side and 1 up is 1.41
  // away and lights the fuse.
  if (Vector3::Distance(p, {targetPosition.x, targetPosition.y, 0.0f}) < kArriveDistance) {
    // Clearing isActive first keeps the following steps from coming back here and lighting the
    // fuse again.
    isActive = false;
    if (RobotAnimator* anim = animator.Get()) anim->Play("Bomb");
    if (body) body->set_velocity(Vector2::zero());
    eng::Ref<RobotBomb> self(this);
    fuseCall_ = CoroutineUtils::PlayCoroutine(
        [self] {
          if (RobotBomb* r = self.Get()) r->Explosive();
        },
        kFuseSeconds, eng::LifeToken::Of(this));
  }
}

void RobotBomb::Explosive() { Blast(PoolName::RocketExplosionRed, 2.0f, DamageZone, particleType, Id); }

// ---------------------------------------------------------------- DronePackageBomb

void DronePackageBomb::CreateBomb(eng::Transform* drone) {
  // Remembered so that OnCollisionEnter2D can ignore the drone the package has just left.
  parent = drone ? drone->gameObject() : nullptr;
  transform()->SetLocalScale({2.0f, 2.0f, 2.0f});
  // A reused package was left Broken by its last blast; unless it is set back to Normal, Explosive
  // would return at once.
  UtilityState = ::UtilityState::Normal;
  if (!rb) rb = GetComponent<eng::Rigidbody2D>();
}

void DronePackageBomb::Explosive() {
  if (IsBroken()) return;
  // Marked broken before the area damage goes out, because that damage may come back through
  // CaculateDamageAOE and would start a second blast.
  UtilityState = ::UtilityState::Broken;
  ShowEffect(PoolName::RocketExplosionRed, 1.0f);
  PlayExplosionSound();
  GameEvent::OnAOEDamageMethod(transform()->position(), DamageZone, WeaponDamage, particleType);
  if (PoolByID* pool = PoolByID::Get()) pool->PushToPool(gameObject());
}

void DronePackageBomb::CaculateDamageAOE(Vector2, float) { Explosive(); }

void DronePackageBomb::OnCollisionEnter2D(const eng::Collision2D& collision) {
  eng::Object* o = collision.collider ? collision.collider->gameObject() : collision.gameObject;
  if (!o) return;
  if (o->root() == parent.Get()) return;
  Explosive();
}

// ---------------------------------------------------------------- DroneBomb

void DroneBomb::NewRange() { range = eng::Random::Range(minX, maxX); }

void DroneBomb::Initialized(PoolName id, bool isReverse) {
  BoomCore::Initialized(id, isReverse);
  if (eng::Object* demo = packageBombDemo.Get()) demo->SetActive(true);
  // Without a block manager the bounds keep the values they had.
  if (BlockManager* block = BlockManager::Get()) {
    maxX = block->GetXMax();
    minX = block->GetXMin();
  }
  NewRange();
  // The bob follows the game time that all drones share, so with one fixed rate they would rise
  // and fall together.
  frequency = eng::Random::Range(0.3f, 0.7f);
  // Every life climbs from where it was spawned, with nothing aimed at yet.
  cd = 0.0f;
  target = nullptr;
  targetPosition = Vector2::zero();
  reachedMaxHeight = false;
  direction = 1.0f;
}

void DroneBomb::Update() {
  AutoAttack();
  // The propellers blur: each one flips its width a few times a second.
  const float phase = std::fmod(eng::Time::time() * 12.0f, 1.0f);
  // The phase runs through 0 to 1 twelve times a second. Even propellers are wide in its first
  // half and odd ones in its second, so neighbours alternate between widths 1 and 0.35.
  for (size_t i = 0; i < rotations.size(); ++i)
    if (eng::Object* o = rotations[i].Get())
      o->transform()->SetLocalScale({((phase < 0.5f) == (i % 2 == 0)) ? 1.0f : 0.35f, 1.0f, 1.0f});
}

void DroneBomb::AutoAttack() {
  // cd counts from the last drop: the package shows again after 2 s, and after 5 s a character is
  // looked for.
  cd += eng::Time::deltaTime();
  eng::Object* demo = packageBombDemo.Get();
  if (cd > kShowPackageSeconds && demo && !demo->activeSelf()) demo->SetActive(true);
  if (cd > kTargetSeconds && !target) {
    Vector3 aim;
    eng::Object* who = nullptr;
    // With nobody to aim at, the package is dropped on the spot, which also restarts the wait.
    if (!NearestCharacterPosition(transform()->position(), aim, &who)) {
      Attack();
      return;
    }
    // The aim point is taken once. The drone does not steer to it but drops when its patrol brings
    // it within kDropDistance of that x.
    target = who;
    targetPosition = Flat(aim);
  }
  // A zero targetPosition stands for nothing aimed at, so it must not be compared with the drone's
  // x.
  if (targetPosition != Vector2::zero() && std::fabs(transform()->position().x - targetPosition.x) < kDropDistance)
    Attack();
}

void DroneBomb::Attack() {
  // Reset before the pool and template are checked, so a drone that lacks either waits a full
  // round instead of trying again next frame.
  target = nullptr;
  cd = 0.0f;
  targetPosition = Vector2::zero();
  eng::Object* demo = packageBombDemo.Get();
  // The package leaves from where it hung under the drone.
  const Vector3 at = demo ? demo->transform()->position() : transform()->position();
  if (demo) demo->SetActive(false);
  PoolByID* pool = PoolByID::Get();
  if (!pool || !packageBomb) {
    eng::Log::LogOnce(eng::LogLevel::Warning, "DroneBomb.package", "[DroneBomb] no package template");
    return;
  }
  if (auto* package = pool->GetPrefab<DronePackageBomb>(packageBomb, at, eng::Quaternion::identity()))
    package->CreateBomb(transform());
}

void DroneBomb::FixedUpdate() {
  // A held drone skips the base step too, so nothing here moves it while it is dragged.
  if (DragState == ::DragState::Selection) return;
  ObjectCore::FixedUpdate();
  eng::Rigidbody2D* body = rb.Get();
  if (!body) return;
  const float dt = eng::Time::fixedDeltaTime();
  const Vector3 p = transform()->position();
  if (!reachedMaxHeight) {
    // With a 0.02 s step it climbs at most 0.04. Once within 0.3 of maxHeight, the height reached
    // becomes the middle of the later bob.
    const float y = eng::Mathf::MoveTowards(p.y, maxHeight, kClimbSpeed * dt);
    body->MovePosition({p.x, y});
    if (std::fabs(y - maxHeight) < kHeightReach) {
      startY = y;
      reachedMaxHeight = true;
    }
    return;
  }
  // The patrol moves 1 unit a second sideways, while the height swings by amplitude to either side
  // of startY.
  const float x = p.x + direction * dt;
  const float y = startY + amplitude * std::sin(eng::Time::time() * frequency);
  body->MovePosition({x, y});
  // It heads for the goal: with range 7 it goes right from x 3 and left from x 10. A new goal is
  // drawn within 2 of the old one, so it need not arrive.
  direction = x > range ? -1.0f : 1.0f;
  if (std::fabs(x - range) < kRangeReach) NewRange();
}

void DroneBomb::OnTouchEnded(Vector2 touchPosition) {
  // Let go after being held: it climbs back from where it was dropped.
  if (DragState != ::DragState::None) reachedMaxHeight = false;
  // Called after the test above, because the base may change DragState.
  BoomCore::OnTouchEnded(touchPosition);
}

// A bump draws a new goal, which may turn the drone round.
void DroneBomb::OnCollisionEnter2D(const eng::Collision2D&) { NewRange(); }

// The vehicle base, the driving vehicles, the bus, the sleigh, the excavator and the jump pole.
#include "game/items/vehicle_core.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/render/sprite_renderer.h"
#include "game/characters/character_control.h"
#include "game/framework/coroutine_utils.h"
#include "game/framework/pool_manager.h"
#include "game/sandbox/game_event.h"
#include "game/sandbox/spawn_system.h"

using eng::Vector2;
using eng::Vector3;

// ---------------------------------------------------------------- VehicleCore

void VehicleCore::Initialized(PoolName id, bool isReverse) {
  ObjectCore::Initialized(id, isReverse);
  // The body is looked up once and kept across pooled lives. Users of rb still test it, so a
  // vehicle without a body simply gets no forces.
  if (!isInitialized) {
    rb = GetComponent<eng::Rigidbody2D>();
    isInitialized = true;
  }
  // A reused vehicle starts at its own size and weight: the words that set them were cleared.
  _lastScale = 1.0f;
  if (eng::Rigidbody2D* body = rb.Get()) body->set_gravityScale(1.0f);
  if (isReverse) OnEnableFlip();
}

// Subscriptions made here must be removed with the same methods in OnDisable. The bound methods
// are virtual, so an override in a derived class receives the event.
void VehicleCore::OnEnable() {
  ObjectCore::OnEnable();
  GameEvent::OnTouchBegan.Add(eng::bind<&VehicleCore::OnTouchBegan>(this));
  GameEvent::OnTouchEnded.Add(eng::bind<&VehicleCore::OnTouchEnded>(this));
  // The pieces shatter and are put back through the object's two handlers.
  eng::Ref<VehicleCore> self(this);
  OnExplodable = [self] {
    if (VehicleCore* v = self.Get())
      for (const auto& p : v->explodables)
        if (::ObjectExplodable* e = p.Get()) e->explode();
  };
  OnExplodableReset = [self] {
    if (VehicleCore* v = self.Get())
      for (const auto& p : v->explodables)
        if (::ObjectExplodable* e = p.Get()) e->remove();
  };
}

void VehicleCore::OnDisable() {
  ObjectCore::OnDisable();
  GameEvent::OnTouchBegan.Remove(eng::bind<&VehicleCore::OnTouchBegan>(this));
  GameEvent::OnTouchEnded.Remove(eng::bind<&VehicleCore::OnTouchEnded>(this));
  OnExplodable = nullptr;
  OnExplodableReset = nullptr;
}

void VehicleCore::OnTouchBegan(eng::RaycastHit2D hit) {
  if (!hit.collider) return;
  eng::Object* o = hit.collider->gameObject();
  if (o && o->CompareTag(Tag) && IsOwnObject(o)) DragState = ::DragState::Selection;
}

void VehicleCore::OnTouchEnded(Vector2) {
  if (DragState != ::DragState::None) DragState = ::DragState::None;
}

// Needs the selection made by OnTouchBegan. With the nearest character at x = -0.7 an unflipped
// vehicle flips; at x = 0 it keeps its facing.
void VehicleCore::VehicleFlip() {
  if (DragState != ::DragState::Selection) return;
  SpawnSystem* spawn = SpawnSystem::Get();
  if (!spawn) return;
  const float x = spawn->GetDirectionToTheNearestCharacter(transform()->position()).x;
  if (x < 0.0f && !isFlip) OnEnableFlip();
  else if (x > 0.0f && isFlip) OnDisableFlip();
}

void VehicleCore::AddForce(Vector2 direction, float force) {
  ObjectCore::AddForce(direction, force);
  rb = GetComponent<eng::Rigidbody2D>();
  // JumpPoleMachine passes a force of 20, so a vehicle gets an impulse of 20 x 300 = 6000 along
  // the direction.
  if (eng::Rigidbody2D* body = rb.Get()) body->AddForce(direction * (force * kPushFactor), eng::ForceMode2D::Impulse);
}

void VehicleCore::CaculateEffectAOEBlackHole(ParticleType type, Vector3 center, float _damage) {
  ObjectCore::CaculateEffectAOEBlackHole(type, center, _damage);
  eng::Rigidbody2D* body = rb.Get();
  if (!body) return;
  const Vector3 p = transform()->position();
  const Vector2 to{center.x - p.x, center.y - p.y};
  const float d = to.magnitude();
  // At the very centre d is about zero and the division below would have no usable direction.
  if (d <= 1e-5f) return;
  // The pull weakens in a straight line with distance: at d = 4 it is (20 - 4) x 0.5 = 8, and at d
  // = 20 it reaches zero.
  body->AddForce(to / d * ((20.0f - d) * 0.5f));
}

float VehicleCore::GetGravityRate() const {
  const eng::Rigidbody2D* body = rb.Get();
  return body ? body->gravityScale() : 1.0f;
}

void VehicleCore::OnActionMakeWeightless(float value) {
  if (eng::Rigidbody2D* body = rb.Get()) body->set_gravityScale(value);
  ObjectCore::OnActionMakeWeightless(value);
}

void VehicleCore::OnActionResize(float value) {
  // Stored at once, so GetScaleRate reports the final factor while the tween is still running.
  _lastScale = value;
  eng::Transform* t = transform();
  eng::Tweens::KillAll(t);
  // The factor applies to defaultScale, not to the present scale, so repeats do not compound: 2
  // followed by 0.5 ends at half the default size.
  eng::Tw::Scale(t, defaultScale * value, kResizeSeconds).SetLife(eng::LifeToken::Of(this));
  ObjectCore::OnActionResize(value);
}

Vector2 VehicleCore::PointOf(const eng::Ref<eng::Object>& o) const {
  const eng::Object* obj = o.Get();
  const Vector3 p = obj ? obj->transform()->position() : transform()->position();
  return {p.x, p.y};
}

void VehicleCore::DriveAt(Vector2 point, float magnitude) {
  eng::Rigidbody2D* body = rb.Get();
  if (!body) return;
  const Vector3 r = transform()->right();
  Vector2 right{r.x, r.y};
  const float len = right.magnitude();
  if (len <= 1e-5f) return;
  // The minus sign makes a positive magnitude push toward local left. Unturned, 500 gives (-500,
  // 0); turned 180 degrees about y it gives (500, 0).
  body->AddForceAtPosition(-(right / len) * magnitude, point);
}

// ---------------------------------------------------------------- WheeledVehicle

void WheeledVehicle::Initialized(PoolName id, bool isReverse) {
  VehicleCore::Initialized(id, isReverse);
  IsActive = false;
}

void WheeledVehicle::OnActionActive() {
  IsActive = !IsActive;
  VehicleCore::OnActionActive();
}

void WheeledVehicle::Update() {
  if (!IsActive) return;
  // Applied on each Update while active, since the force is continuous. Without wheels the empty
  // Ref makes PointOf return the vehicle's own position.
  DriveAt(wheels.empty() ? PointOf({}) : PointOf(wheels.back()), forceMagnitude);
}

// ---------------------------------------------------------------- BusVehicle

void BusVehicle::PieceStates(bool pieceShown) {
  // The argument governs the renderers alone. Either way the pieces become kinematic with their
  // colliders off, so physics does not move them off the bus.
  for (const auto& e : explodables) {
    ::ObjectExplodable* piece = e.Get();
    if (!piece) continue;
    if (auto* r = piece->GetComponent<eng::SpriteRenderer>()) r->set_enabled(pieceShown);
    if (auto* body = piece->GetComponent<eng::Rigidbody2D>()) body->set_bodyType(eng::RigidbodyType2D::Kinematic);
    for (eng::Collider2D* c : piece->gameObject()->GetComponents<eng::Collider2D>()) {
      c->set_isTrigger(false);
      c->set_enabled(false);
    }
  }
}

void BusVehicle::Initialized(PoolName id, bool isReverse) {
  WheeledVehicle::Initialized(id, isReverse);
  // Where each wheel sits on the body, taken in the first life (before it ever broke), so wheels
  // that came off go back to their places.
  if (wheelPositions_.size() != wheels.size()) {
    // Both lists are filled together, a missing wheel taking a slot too, so index i means
    // wheels[i] in each. Later lives find equal sizes and keep the first places.
    wheelPositions_.clear();
    wheelRotations_.clear();
    for (const auto& w : wheels) {
      const eng::Object* o = w.Get();
      wheelPositions_.push_back(o ? o->transform()->localPosition() : Vector3::zero());
      wheelRotations_.push_back(o ? o->transform()->localRotation() : eng::Quaternion::identity());
    }
  }
  _totalAOEDamage = 0.0f;
  cols.clear();
  for (eng::Collider2D* c : gameObject()->GetComponents<eng::Collider2D>()) cols.emplace_back(c);
  // Undoes what ObjectExplodable did in an earlier life: static body, colliders off, visual
  // hidden.
  if (eng::Rigidbody2D* body = rb.Get()) body->set_bodyType(eng::RigidbodyType2D::Dynamic);
  for (const auto& c : cols)
    if (eng::Collider2D* col = c.Get()) col->set_enabled(true);
  if (eng::Object* r = renderObject.Get()) r->SetActive(true);
  PieceStates(true);
}

// Both limits are strict. Three hits of 400 add up to 400, 800 and 1200, so the third breaks the
// bus; a single 501 does it at once, while a single 500 is just added.
void BusVehicle::CaculateDamageAOE(Vector2, float _damage) {
  if (IsBroken()) return;
  if (_damage > kBreakAtOnce) {
    ObjectExplodable();
    return;
  }
  _totalAOEDamage += _damage;
  if (_totalAOEDamage > kBreakTotal) ObjectExplodable();
}

void BusVehicle::ObjectExplodable() {
  if (!IsExplodable || IsBroken()) return;
  // Set before the other steps, so a further hit finds IsBroken and returns instead of breaking
  // the bus again.
  UtilityState = ::UtilityState::Broken;
  IsActive = false;
  // With its colliders off a dynamic body would fall through the ground; a static one stays where
  // it broke.
  if (eng::Rigidbody2D* body = rb.Get()) body->set_bodyType(eng::RigidbodyType2D::Static);
  for (const auto& c : cols)
    if (eng::Collider2D* col = c.Get()) col->set_enabled(false);
  if (eng::Object* r = renderObject.Get()) r->SetActive(false);
  PieceStates(false);
  for (size_t i = 0; i < wheels.size(); ++i) {
    if (i < wheelJoints.size())
      if (eng::Joint2D* j = wheelJoints[i].Get()) j->set_enabled(false);
    if (eng::Object* w = wheels[i].Get()) w->transform()->SetParent(nullptr, true);
  }
  OnExplodableMethod();
  PoolManager* pool = PoolManager::Get();
  if (!pool) return;
  eng::Ref<BusVehicle> self(this);
  // The pool runs the callback only while this life lasts, and pushes 1 s after it.
  pool->PushToPushAfter(gameObject(), Id, kReassembleSeconds, [self] {
    // The wheels must be back under the bus before it is pooled, because Initialized does not
    // reattach them for the next life.
    if (BusVehicle* bus = self.Get()) {
      bus->AttachWheels();
      bus->OnExplodableResetMethod();
    }
  });
}

void BusVehicle::AttachWheels() {
  eng::Object* r = renderObject.Get();
  for (size_t i = 0; i < wheels.size(); ++i) {
    eng::Object* w = wheels[i].Get();
    if (!w) continue;
    // The parent comes before the local pose, because the recorded places count from that parent.
    // The joint is enabled last, with the wheel in place and at rest.
    w->transform()->SetParent(r ? r->transform() : transform(), true);
    if (i < wheelPositions_.size()) w->transform()->SetLocalPositionAndRotation(wheelPositions_[i], wheelRotations_[i]);
    if (auto* body = w->GetComponent<eng::Rigidbody2D>()) {
      body->set_velocity(Vector2::zero());
      body->set_angularVelocity(0.0f);
    }
    if (i < wheelJoints.size())
      if (eng::Joint2D* j = wheelJoints[i].Get()) j->set_enabled(true);
  }
}

// Removal can come while the wheels lie loose, so they and the pieces are put back before the base
// takes the object away. On an intact bus this just repeats the recorded places.
void BusVehicle::RemoveObject() {
  AttachWheels();
  OnExplodableResetMethod();
  ObjectCore::RemoveObject();
}

// ---------------------------------------------------------------- SantaVehicle

void SantaVehicle::Initialized(PoolName id, bool isReverse) {
  VehicleCore::Initialized(id, isReverse);
  IsActive = false;
  isFlip = false;
  // The base may just have flipped the sleigh for isReverse. This later call brings the flag and
  // the y angle back to the unflipped state.
  OnDisableFlip();
}

// Turning the transform also turns the right axis that DriveAt uses: at y = 0 the sleigh is pushed
// toward -x, at y = 180 toward +x.
void SantaVehicle::OnEnableFlip() {
  VehicleCore::OnEnableFlip();
  const Vector3 e = transform()->eulerAngles();
  transform()->SetEulerAngles({e.x, 180.0f, e.z});
}

void SantaVehicle::OnDisableFlip() {
  VehicleCore::OnDisableFlip();
  const Vector3 e = transform()->eulerAngles();
  transform()->SetEulerAngles({e.x, 0.0f, e.z});
}

void SantaVehicle::OnActionFlip() {
  if (isFlip) OnDisableFlip();
  else OnEnableFlip();
}

void SantaVehicle::OnActionActive() {
  IsActive = !IsActive;
  VehicleCore::OnActionActive();
}

void SantaVehicle::Update() {
  if (!IsActive) return;
  DriveAt(PointOf({}), forceMagnitude);
}

// ---------------------------------------------------------------- ExcavatorVehicle

void ExcavatorVehicle::Initialized(PoolName id, bool isReverse) {
  VehicleCore::Initialized(id, isReverse);
  IsActive = false;
  targetCharacter = nullptr;
  attackState = AttackState::None;
  if (eng::Object* b = body.Get()) b->transform()->SetLocalRotation(eng::Quaternion::identity());
  const float rest[] = {25.0f, -120.0f, 0.0f};
  for (size_t i = 0; i < arm.size(); ++i) {
    eng::Object* s = arm[i].Get();
    if (!s) continue;
    eng::Tweens::KillAll(s->transform());
    s->transform()->SetLocalEulerAngles({0.0f, 0.0f, i < 3 ? rest[i] : 0.0f});
  }
  SetArmTriggers(false);
}

// Trigger colliders report overlaps instead of blocking, so the arm passes through what it strikes
// while the excavator is on and is solid when it is off.
void ExcavatorVehicle::SetArmTriggers(bool trigger) {
  for (const auto& s : arm)
    if (eng::Object* o = s.Get())
      for (eng::Collider2D* c : o->GetComponents<eng::Collider2D>()) c->set_isTrigger(trigger);
}

eng::Object* ExcavatorVehicle::NearestCharacter() const {
  SpawnSystem* spawn = SpawnSystem::Get();
  // The type test applies to the single nearest character. If that one is a titan the result is
  // null, even when a plain character stands a little farther away.
  eng::Object* c = spawn ? spawn->GetNearestCharacter(transform()->position()) : nullptr;
  if (!c) return nullptr;
  const CharacterControl* control = c->GetComponent<CharacterControl>();
  // Only a plain character: a titan is no target.
  return control && control->TypeName() == "CharacterControl" ? c : nullptr;
}

// A pooled character still exists but is inactive, so a non-null Ref is not enough. An object
// without an ObjectCore counts as not live.
bool ExcavatorVehicle::TargetLive() const {
  const eng::Object* t = targetCharacter.Get();
  if (!t || !t->activeInHierarchy()) return false;
  const ObjectCore* core = t->GetComponent<ObjectCore>();
  return core && core->UtilityState != ::UtilityState::Broken;
}

void ExcavatorVehicle::MoveArm(bool raise, float seconds, std::function<void()> done) {
  // The completion callbacks share this counter, which must outlive the call. With three segments
  // it goes 3, 2, 1, 0, and the callback that reaches 0 runs done.
  auto left = std::make_shared<int>(0);
  // Counted in full before a tween starts, so an early completion cannot reach 0 while other
  // segments are still waiting.
  for (size_t i = 0; i < arm.size() && i < rotations.size(); ++i)
    if (arm[i].Get()) ++*left;
  if (*left == 0) {
    if (done) done();
    return;
  }
  const eng::LifeToken life = eng::LifeToken::Of(this);
  for (size_t i = 0; i < arm.size() && i < rotations.size(); ++i) {
    eng::Object* s = arm[i].Get();
    if (!s) continue;
    eng::Tweens::KillAll(s->transform());
    const float to = raise ? rotations[i].y : rotations[i].x;
    eng::Tw::LocalRotateZ(s->transform(), to, seconds).SetLife(life).OnComplete([left, done] {
      if (--*left == 0 && done) done();
    });
  }
}

void ExcavatorVehicle::TakeTarget(eng::Object* character) {
  targetCharacter = character;
  const Vector3 p = transform()->position();
  const ObjectCore* core = character->GetComponent<ObjectCore>();
  const Vector3 t = core ? core->GetPosition() : character->transform()->position();
  if (eng::Object* b = body.Get())
    // The arm reaches along the cab's +x: unturned for a target on the right, turned about y for
    // one on the left, so it always strikes toward its target.
    b->transform()->SetLocalRotation(t.x > p.x ? eng::Quaternion::identity()
                                               : eng::Quaternion::Euler(0.0f, 180.0f, 0.0f));
  // Set before MoveArm, which runs its callback at once when there is no arm to move. The other
  // order would overwrite None with Pending and block every later strike.
  attackState = AttackState::Pending;
  eng::Ref<ExcavatorVehicle> self(this);
  MoveArm(true, kRaiseSeconds, [self] {
    if (ExcavatorVehicle* e = self.Get()) e->attackState = AttackState::None;
  });
}

void ExcavatorVehicle::OnActionActive() {
  VehicleCore::OnActionActive();
  IsActive = !IsActive;
  SetArmTriggers(IsActive);
  if (eng::Object* c = NearestCharacter()) {
    TakeTarget(c);
    return;
  }
  // Nobody to hunt: one swing, then it waits.
  attackState = AttackState::Pending;
  eng::Ref<ExcavatorVehicle> self(this);
  MoveArm(true, kRaiseSeconds, [self] {
    ExcavatorVehicle* e = self.Get();
    if (!e) return;
    // The swing starts when the raise ends, so both take 0.5 + 1.0 = 1.5 s. The arm is then low,
    // in state Attack.
    e->MoveArm(false, kSwingSeconds, [self] {
      if (ExcavatorVehicle* x = self.Get()) x->attackState = AttackState::Attack;
    });
  });
}

void ExcavatorVehicle::Update() {
  if (!IsActive) return;
  // A target that went back to its pool is as gone as a broken one.
  if (targetCharacter && !TargetLive()) targetCharacter = nullptr;
  eng::Object* target = targetCharacter.Get();
  if (!target) {
    if (eng::Object* c = NearestCharacter()) TakeTarget(c);
    return;
  }
  const ObjectCore* core = target->GetComponent<ObjectCore>();
  const Vector3 t = core ? core->GetPosition() : target->transform()->position();
  const Vector3 p = transform()->position();
  const float d = Vector2::Distance({t.x, t.y}, {p.x, p.y});
  eng::Ref<ExcavatorVehicle> self(this);
  if (d <= kStrikeDistance) {
    // The state tells where the arm is: None is raised and ready, Pending is moving, Attack is
    // down. Near a target it strikes, rises and strikes again, about 1 s a round.
    switch (attackState) {
      case AttackState::Pending: break;
      case AttackState::Attack:
        attackState = AttackState::Pending;
        MoveArm(true, kRaiseSeconds, [self] {
          if (ExcavatorVehicle* e = self.Get()) e->attackState = AttackState::None;
        });
        break;
      case AttackState::None:
        attackState = AttackState::Pending;
        MoveArm(false, kStrikeSeconds, [self] {
          if (ExcavatorVehicle* e = self.Get()) e->attackState = AttackState::Attack;
        });
        break;
    }
  } else {
    // With the target 8 to the right, -8 is clamped to -1, and the minus in DriveAt turns -500
    // into a push to the right. Within 1 unit sideways the force shrinks: 0.4 gives 200.
    DriveAt(PointOf(wheel), forceMagnitude * eng::Mathf::Clamp(p.x - t.x, -1.0f, 1.0f));
  }
  if (!TargetLive()) targetCharacter = nullptr;
}

// ---------------------------------------------------------------- JumpPoleMachine

void JumpPoleMachine::Initialized(PoolName id, bool isReverse) {
  VehicleCore::Initialized(id, isReverse);
  pusing = false;
  reset = false;
  _objectCollisions.clear();
  clip_.Kill();
  rest_.Kill();
  // A clip killed halfway leaves the spring squashed, so its scale is restored by hand.
  if (eng::Object* a = _animation.Get()) a->transform()->SetLocalScale(Vector3::one());
}

void JumpPoleMachine::OnDisable() {
  VehicleCore::OnDisable();
  // Stops a pending launch or rest, which could otherwise act on a pole already put away.
  clip_.Kill();
  rest_.Kill();
  pusing = false;
  reset = false;
  _objectCollisions.clear();
}

void JumpPoleMachine::OnCollisionEnter2D(const eng::Collision2D& collision) {
  if (reset) return;
  eng::Object* o = collision.collider ? collision.collider->gameObject() : collision.gameObject;
  if (!o) return;
  // The core is looked up on the root, so a touching limb counts as the whole character.
  ObjectCore* core = o->root()->GetComponent<ObjectCore>();
  if (!core) return;
  const bool known = std::any_of(_objectCollisions.begin(), _objectCollisions.end(),
                                 [core](const eng::Ref<ObjectCore>& r) { return r.Get() == core; });
  // Kept without duplicates; a body touching with several colliders would otherwise be launched
  // several times over.
  if (!known) _objectCollisions.emplace_back(core);
  // The first contact starts the clip. Others arriving during the 0.3 s squash join the list and
  // are launched with it.
  if (!pusing) {
    pusing = true;
    PlayClip();
  }
}

void JumpPoleMachine::PlayClip() {
  eng::Object* spring = _animation.Get();
  eng::Ref<JumpPoleMachine> self(this);
  const eng::LifeToken life = eng::LifeToken::Of(this);
  auto push = [self] {
    if (JumpPoleMachine* j = self.Get()) j->OnPushup();
  };
  clip_.Kill();
  if (!spring) {
    clip_ = eng::Tweens::DelayedCall(kSquashSeconds, push, false, life);
    return;
  }
  eng::Transform* t = spring->transform();
  eng::Tweens::KillAll(t);
  t->SetLocalScale(Vector3::one());
  // The callback sits between the two scale steps: launch at 0.3 s, spring back at full size by
  // 0.4 s.
  clip_ = eng::Tw::Sequence()
              .Append(eng::Tw::Scale(t, Vector3{1.0f, 0.55f, 1.0f}, kSquashSeconds))
              .AppendCallback(push)
              .Append(eng::Tw::Scale(t, Vector3::one(), kSpringSeconds).SetEase(eng::Ease::OutBack))
              .SetLife(life);
}

void JumpPoleMachine::OnPushup() {
  for (const auto& r : _objectCollisions)
    if (ObjectCore* core = r.Get(); core && core->IsEnable()) core->AddForce({0.0f, 1.0f}, kLaunchForce);
  // Contacts are ignored from here on. A landing at 0 s launches at 0.3 s, and the pole takes the
  // next one at about 1.3 s with an empty list.
  reset = true;
  eng::Ref<JumpPoleMachine> self(this);
  rest_ = CoroutineUtils::PlayCoroutine(
      [self] {
        JumpPoleMachine* j = self.Get();
        if (!j) return;
        j->_objectCollisions.clear();
        j->pusing = false;
        j->reset = false;
      },
      kRestSeconds, eng::LifeToken::Of(this));
}

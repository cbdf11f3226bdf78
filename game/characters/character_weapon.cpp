// CharacterWeapon: taking, holding, aiming, attacking with and letting go of the held item.
#include "game/characters/character_weapon.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody2d.h"
#include "game/items/melee_core.h"
#include "game/items/weapon_core.h"
#include "game/sandbox/spawn_system.h"
#include "game/sandbox/utility_core.h"

using eng::Quaternion;
using eng::Vector2;
using eng::Vector3;

namespace {

Quaternion TurnZ(float deg) { return Quaternion::Euler(0.0f, 0.0f, deg); }

// The result lies between -180 and 180 degrees: (0, 1) gives 90 and (-1, 0) gives 180.
float DegreesOf(Vector2 v) { return std::atan2(v.y, v.x) * eng::Mathf::Rad2Deg; }

}  // namespace

// ---- wiring ----

void CharacterWeapon::OnEnable() {
  if (!utilityCore) utilityCore = GetComponent<UtilityCore>();
  // A new life starts with a fresh burst and no target.
  numberBullet = 0;
  attackDelayTimer = 0.0f;
  ClearTarget();
  // Without a core there is nothing to subscribe to, so the component stays idle. OnDisable must
  // remove exactly the bindings added here.
  UtilityCore* core = utilityCore.Get();
  if (!core) return;
  core->OnWeaponActiveIntoCharacter.Add(eng::bind<&CharacterWeapon::OnWeaponActiveIntoCharacter>(this));
  core->OnRemoveCharacter.Add(eng::bind<&CharacterWeapon::OnRemoveCharacter>(this));
}

void CharacterWeapon::OnDisable() {
  UtilityCore* core = utilityCore.Get();
  if (!core) return;
  core->OnWeaponActiveIntoCharacter.Remove(eng::bind<&CharacterWeapon::OnWeaponActiveIntoCharacter>(this));
  core->OnRemoveCharacter.Remove(eng::bind<&CharacterWeapon::OnRemoveCharacter>(this));
}

// An index out of range and an empty reference both give null, which MergeTo and the Keep methods
// treat as nothing to do.
eng::Object* CharacterWeapon::Point(size_t i) const {
  return i < weaponConnect.size() ? weaponConnect[i].Get() : nullptr;
}

Vector3 CharacterWeapon::RootPosition() const {
  UtilityCore* core = utilityCore.Get();
  return core ? core->GetPosition() : transform()->position();
}

PoolName CharacterWeapon::GetWeaponID() const {
  const ObjectCore* core = ItemAlive() ? objectCore.Get() : nullptr;
  return core ? core->Id : PoolName::None;
}

// Pooled objects are reused, so a valid pointer is not enough. An item taken in life 3 and spawned
// again as life 4 is active at the same address, yet it is no longer the one held.
bool CharacterWeapon::ItemAlive() const {
  const ObjectCore* core = objectCore.Get();
  if (!core) return false;
  const eng::Object* o = core->gameObject();
  return o->activeInHierarchy() && o->life() == itemLife_;
}

// Applies the same life test as ItemAlive, and also rejects a target that is broken but still
// active.
bool CharacterWeapon::TargetAlive() const {
  const ObjectCore* core = targetAimCore.Get();
  if (!core || !targetAim) return false;
  const eng::Object* o = core->gameObject();
  return o->activeInHierarchy() && o->life() == targetLife_ && core->UtilityState != ::UtilityState::Broken;
}

void CharacterWeapon::ClearTarget() {
  IsWeaponAuto = false;
  targetAim = nullptr;
  targetAimCore = nullptr;
}

// ---- taking ----

void CharacterWeapon::OnWeaponActiveIntoCharacter(eng::Object* weapon) {
  if (!weapon) return;
  // The core's own Tag takes precedence; the object's tag is used only when there is no core.
  ObjectCore* core = weapon->GetComponent<ObjectCore>();
  const std::string tag = core ? core->Tag : weapon->tag();
  // Tested before anything is let go, so an object with some other tag leaves the held item in
  // place.
  if (tag != kWeaponTag && tag != kMeleeTag) return;
  // One item at a time: the one in the hand (or on its way) is let go first.
  if (!characterWeaponTag.empty()) OnRemoveCharacter();
  if (tag == kWeaponTag)
    CaculateWeapon(weapon);
  else
    CaculateMelee(weapon);
  eng::Log::Info("[" + TypeName() + "] On Active Weapon: " + weapon->name());
}

// Carries the item to where the point is at this moment; the destination does not follow a moving
// hand. onArrive decides what the arrival means: a finished take or a finished turn toward the
// target.
void CharacterWeapon::MergeTo(eng::Transform* point, void (CharacterWeapon::*onArrive)()) {
  ObjectCore* core = objectCore.Get();
  if (!core || !point) return;
  IsWeaponMerging_ = true;
  eng::Ref<CharacterWeapon> self = this;
  // The tween is tied to the item's life, not the character's, so the callback checks separately
  // that this component still exists.
  merge_ = eng::Tw::Move(core->transform(), point->position(), kMergeSeconds)
               .SetLife(eng::LifeToken::Of(core->gameObject()))
               .OnComplete([self, onArrive] {
                 if (CharacterWeapon* w = self.Get()) (w->*onArrive)();
               });
}

void CharacterWeapon::ArriveInHand() {
  IsWeaponMerging_ = false;
  // An item that went back to its pool on the way never becomes ready; the next Update sees it is
  // gone and lets go.
  if (!ItemAlive()) return;
  characterWeaponSelected = objectCore->gameObject();
  IsWeaponReady_ = true;
}

void CharacterWeapon::ArriveFacingTarget() {
  IsWeaponMerging_ = false;
  // The target may have died during the carry. Attacking starts only if it is still there;
  // otherwise AttackTarget looks for another.
  IsWeaponAuto = TargetAlive();
}

void CharacterWeapon::CaculateWeapon(eng::Object* weapon) {
  auto* gun = weapon->GetComponent<WeaponCore>();
  // A "Weapon" that is no gun (a bomb) cannot be held.
  if (!gun) return;
  objectCore = gun;
  itemLife_ = weapon->life();
  weaponCore = gun;
  // A non-empty tag is the test for a taken hand used throughout. It is set before the carry
  // starts, so a second item arriving meanwhile displaces this one.
  characterWeaponTag = kWeaponTag;
  gun->CharacterConnect(gameObject());
  // Head guns use point 2; hand guns use point 0 when flipped and point 1 otherwise.
  if (gun->PositionPoint == WeaponCore::PointPosition::Head)
    WeaponConnectionPosition = Point(2);
  else
    WeaponConnectionPosition = Point(gun->isFlip ? 0 : 1);
  MergeTo(Tr(WeaponConnectionPosition), &CharacterWeapon::ArriveInHand);
}

void CharacterWeapon::CaculateMelee(eng::Object* weapon) {
  auto* core = weapon->GetComponent<MeleeCore>();
  if (!core) return;
  objectCore = core;
  itemLife_ = weapon->life();
  weaponCore = nullptr;
  characterWeaponTag = kMeleeTag;
  core->CharacterConnect(gameObject());
  // An item on the left goes to point 0 and one on the right to point 1: with the root at x 5, an
  // item at x 3 takes point 0 with no offset. Equal x counts as right.
  if (RootPosition().x > weapon->transform()->position().x) {
    rotationOffset = 0.0f;
    core->MeleeFlip(false);
    MeleeConnectPosition = Point(0);
  } else {
    rotationOffset = 180.0f;
    core->MeleeFlip(true);
    MeleeConnectPosition = Point(1);
  }
  MergeTo(Tr(MeleeConnectPosition), &CharacterWeapon::ArriveInHand);
}

// ---- letting go ----

void CharacterWeapon::OnRemoveCharacter() {
  // Makes a repeated call do nothing, which matters because events, Update and a new take can all
  // lead here.
  if (characterWeaponTag.empty()) return;
  IsWeaponReady_ = false;
  IsWeaponAuto = false;
  IsWeaponMerging_ = false;
  // Stops the carry so that it does not keep moving an item that has been let go.
  merge_.Kill();
  // An item already back in its pool belongs to its next life: it is only forgotten.
  if (ObjectCore* core = ItemAlive() ? objectCore.Get() : nullptr) core->CharacterDisconnect(gameObject());
  // The references are cleared only after the disconnect above, which needs objectCore.
  // targetDistance survives for the next item's search.
  characterWeaponSelected = nullptr;
  objectCore = nullptr;
  weaponCore = nullptr;
  characterWeaponTag.clear();
  targetAim = nullptr;
  targetAimCore = nullptr;
}

void CharacterWeapon::OnHeldWeaponRemoved(eng::Object* weapon) {
  ObjectCore* core = objectCore.Get();
  // Removing an object other than the held one changes nothing.
  if (core && core->gameObject() == weapon) OnRemoveCharacter();
}

// ---- aiming ----

void CharacterWeapon::OnAimWeapon(float distance) {
  // Stored even with an empty hand, because AttackTarget repeats the search with this distance.
  targetDistance = distance;
  if (characterWeaponTag.empty()) return;
  // Works as a toggle: a call while already attacking drops the target and ends there without a
  // new search.
  if (IsWeaponAuto) {
    ClearTarget();
    return;
  }
  SpawnSystem* spawn = SpawnSystem::Get();
  eng::Object* target = spawn ? spawn->GetCharacterWithinDistance(gameObject(), RootPosition(), distance) : nullptr;
  ObjectCore* targetCore = target ? target->GetComponent<ObjectCore>() : nullptr;
  if (!targetCore) return;
  targetAim = target;
  targetAimCore = targetCore;
  targetLife_ = target->life();
  const float dx = targetCore->GetPosition().x - RootPosition().x;

  if (WeaponCore* gun = weaponCore.Get()) {
    // A head gun has no side to change, so it can attack at once without a carry.
    if (gun->PositionPoint == WeaponCore::PointPosition::Head) {
      IsWeaponAuto = true;
      return;
    }
    // Turns the gun only when it faces away from the target; a target straight above or below (dx
    // of 0) leaves it as it is.
    if (dx < 0.0f && !gun->isFlip)
      gun->WeaponFlip(true);
    else if (dx > 0.0f && gun->isFlip)
      gun->WeaponFlip(false);
    // Has to follow the flip, since the hand is chosen from the gun's current side.
    WeaponConnectionPosition = Point(gun->isFlip ? 0 : 1);
    MergeTo(Tr(WeaponConnectionPosition), &CharacterWeapon::ArriveFacingTarget);
    return;
  }
  if (dx < 0.0f) {
    rotationOffset = 0.0f;
    MeleeConnectPosition = Point(0);
  } else {
    rotationOffset = 180.0f;
    MeleeConnectPosition = Point(1);
  }
  MergeTo(Tr(MeleeConnectPosition), &CharacterWeapon::ArriveFacingTarget);
}

// ---- every frame ----

void CharacterWeapon::Update() {
  if (characterWeaponTag.empty()) return;
  UtilityCore* core = utilityCore.Get();
  // Gone back to its pool by another route (the remove tool, a clean-up): let go.
  if (!ItemAlive() || !core || core->UtilityState == ::UtilityState::Broken) {
    OnRemoveCharacter();
    return;
  }
  // A carry that was cut short (the item was resized or reset on the way) ends where it stopped:
  // a take fails, a turn toward the target counts as done.
  if (IsWeaponMerging_ && !merge_.IsActive()) {
    // IsWeaponReady_ tells the two carries apart: it is still false during a take and already true
    // during a turn toward a target.
    if (!IsWeaponReady_) {
      OnRemoveCharacter();
      return;
    }
    ArriveFacingTarget();
  }
  if (!IsWeaponReady_) return;
  // The item is placed before the attack, so a shot starts from this frame's position and angle.
  KeepInHand();
  AttackTarget();
}

void CharacterWeapon::KeepInHand() {
  if (WeaponCore* gun = weaponCore.Get())
    KeepGun(*gun);
  else
    KeepMelee();
}

void CharacterWeapon::KeepGun(WeaponCore& gun) {
  eng::Transform* p0 = Tr(Point(0));
  eng::Transform* p1 = Tr(Point(1));
  eng::Transform* hand = Tr(WeaponConnectionPosition);
  if (!p0 || !p1 || !hand) return;
  const Vector3 a = p0->position(), b = p1->position();
  // The line between the two hands gives the resting aim. With a at (0, 0) and b at (2, 0), an
  // unflipped gun gets (2, 0) and 0 degrees, a flipped one (-2, 0) and 180.
  const Vector2 d = gun.isFlip ? Vector2{a.x - b.x, a.y - b.y} : Vector2{b.x - a.x, b.y - a.y};
  eng::Transform* t = gun.transform();
  const Vector3 at = t->position();
  float angle = DegreesOf(d);
  if (IsWeaponAuto && TargetAlive()) {
    const Vector3 aim = targetAimCore->GetPosition();
    // A living target replaces the resting angle: an offset of (3, 3) from gun to target gives 45
    // degrees.
    angle = DegreesOf({aim.x - at.x, aim.y - at.y});
  }
  t->SetRotation(TurnZ(angle));
  // While a turn toward the target carries the gun, the carry places it.
  if (IsWeaponMerging_) return;
  Vector3 place = hand->position();
  if (gun.PositionPoint == WeaponCore::PointPosition::Hand) place = place + Vector3{d.x, d.y, 0.0f} * kHandLineShare;
  place.z = 0.0f;
  // Drift within kHoldSlack is tolerated, so the position is not rewritten for tiny differences.
  if ((place - at).magnitude() > kHoldSlack) t->SetPosition(place);
}

void CharacterWeapon::KeepMelee() {
  eng::Transform* hand = Tr(MeleeConnectPosition);
  ObjectCore* core = objectCore.Get();
  if (!hand || !core || IsWeaponMerging_) return;
  // rotationOffset turns the item half round on the right-hand side, so it follows the hand's
  // rotation from either point.
  core->transform()->SetPositionAndRotation(hand->position(), hand->rotation() * TurnZ(rotationOffset));
}

void CharacterWeapon::AttackTarget() {
  UtilityCore* core = utilityCore.Get();
  if (!core) return;
  if (!core->HasAction("AutoAttack")) {
    // Sends a zero movement so that a walk begun by AttackWithMelee does not carry on after the
    // action is removed.
    core->OnMovementMethod({0.0f, 0.0f});
    return;
  }
  if (!TargetAlive()) {
    // When a target dies while IsWeaponAuto is set, this call only clears it, because OnAimWeapon
    // toggles; the search itself happens on the next frame.
    OnAimWeapon(targetDistance);
    return;
  }
  // A target is chosen but the item is still being carried to its side, so the attack waits.
  if (!IsWeaponAuto) return;
  if (WeaponCore* gun = weaponCore.Get())
    AttackWithGun(*gun);
  else
    AttackWithMelee();
}

void CharacterWeapon::AttackWithGun(WeaponCore& gun) {
  if (numberBullet < kBurstShots) {
    // The burst counter rises in ShotStep, not here, so frames in which the gun does not call back
    // use up no shots.
    gun.CaculateActionAim([this] { ShotStep(); });
    return;
  }
  // Time builds up only once the burst is spent; passing kBurstPause resets both counters and the
  // next frame starts a new burst.
  attackDelayTimer += eng::Time::deltaTime();
  if (attackDelayTimer > kBurstPause) {
    numberBullet = 0;
    attackDelayTimer = 0.0f;
  }
}

void CharacterWeapon::ShotStep() {
  ++numberBullet;
  WeaponCore* gun = weaponCore.Get();
  if (!gun) return;
  eng::Transform* gunT = gun->transform();
  // The kick goes back along the barrel into the part that holds the gun.
  if (eng::Transform* hand = Tr(WeaponConnectionPosition))
    if (eng::Transform* part = hand->parent())
      if (auto* body = part->gameObject()->GetComponent<eng::Rigidbody2D>()) {
        const Vector3 back = gunT->TransformDirection(Vector3::left());
        body->AddForce(Vector2{back.x, back.y} * scaleForce, eng::ForceMode2D::Impulse);
      }
  // The spread is even to both sides: a randomOffsetRotation of 5 turns the gun by -5 to 5
  // degrees. KeepGun sets the angle afresh each frame, so the turns do not add up.
  const float jitter = eng::Random::Range(-randomOffsetRotation, randomOffsetRotation);
  gunT->SetRotation(gunT->rotation() * TurnZ(jitter));
}

void CharacterWeapon::AttackWithMelee() {
  UtilityCore* core = utilityCore.Get();
  if (!core || !TargetAlive()) return;
  const float dx = targetAimCore->GetPosition().x - RootPosition().x;
  // The side is chosen again on each attack frame, as the target may have crossed over. KeepMelee
  // has already run, so the change shows on the next frame.
  if (dx < 0.0f) {
    MeleeConnectPosition = Point(0);
    rotationOffset = 0.0f;
  } else {
    MeleeConnectPosition = Point(1);
    rotationOffset = 180.0f;
  }
  // Only horizontal distance counts. Out of reach, the character walks toward the target and does
  // not strike; within reach it stops first and then attacks.
  if (std::fabs(dx) > kMeleeReach) {
    core->OnMovementMethod({dx, 0.0f});
    return;
  }
  core->OnMovementMethod({0.0f, 0.0f});
  core->OnAttackMethod({dx, 0.0f});
}

// WeaponCore: two-finger firing, mirroring, "Aim" mode, holding, actions and power reactions.
#include "game/items/weapon_core.h"

#include <cmath>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/settings.h"
#include "engine/core/time.h"
#include "engine/core/tween.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "game/sandbox/camera_handle.h"
#include "game/sandbox/game_event.h"
#include "game/sandbox/game_manager.h"
#include "game/sandbox/item_interfaces.h"
#include "game/sandbox/screen_interfaces.h"
#include "game/sandbox/spawn_system.h"

using eng::Quaternion;
using eng::Vector2;
using eng::Vector3;

namespace {

// The world point under a screen point through the main camera; false without a camera.
bool WorldUnder(Vector2 screen, Vector3* out) {
  // The z of the unprojected point is dropped, so aiming and dragging stay in the z 0 plane. On
  // failure `out` is left untouched, and callers must return before reading it.
  eng::Camera* cam = eng::Camera::main();
  if (!cam) return false;
  Vector3 w = cam->ScreenToWorldPoint({screen.x, screen.y, 0.0f});
  *out = {w.x, w.y, 0.0f};
  return true;
}

// The result is a turn about z measured from the +x axis: from (0, 0) to (1, 1) gives 45 degrees,
// to (-1, 0) gives 180. Two equal points give 0.
Quaternion AimFrom(Vector3 from, Vector3 to) {
  float angle = std::atan2(to.y - from.y, to.x - from.x) * eng::Mathf::Rad2Deg;
  return Quaternion::Euler(0.0f, 0.0f, angle);
}

}  // namespace

// ---- creation and lifecycle ----

void WeaponCore::Awake() {
  ObjectCore::Awake();
  LookUpBody();
}

// Keeps a body that is already set, so calling it from both Awake and the first Initialized costs
// nothing.
void WeaponCore::LookUpBody() {
  if (!rb) rb = gameObject()->GetComponent<eng::Rigidbody2D>();
}

void WeaponCore::Start() {
  // A template without a positive rate never fires rather than firing every frame.
  if (bulletPerSecond > 0.0f) {
    // Shots per second become seconds per shot: 10 gives 0.1.
    rateOfFire = 1.0f / bulletPerSecond;
  } else {
    eng::Log::Warning("[WeaponCore] bulletPerSecond must be positive on " + gameObject()->name());
    // No elapsed time exceeds infinity, so both timed firing paths stay silent. A tap in "Aim"
    // mode calls Shot directly and does not consult this rate.
    rateOfFire = std::numeric_limits<float>::infinity();
  }
}

void WeaponCore::Initialized(PoolName id, bool isReverse) {
  ObjectCore::Initialized(id, isReverse);
  if (!IsInitialized) {
    IsInitialized = true;
    LookUpBody();
  }
  if (FireAnimation* f = fireAnimation.Get()) f->HideChildren();
  // A gun reused right after a drop must not be yanked back by the old drop tween, and comes back
  // with the colliders a holder switched off.
  KillTweens();
  SetCollidersEnabled(true);
  // Has to follow SetCollidersEnabled(true): choosing a side switches one of the first two
  // colliders off again, and enabling them all afterwards would undo that.
  if (isReverse)
    OnEnableFlip();
  else
    OnDisableFlip();
  // Undoes what an earlier use may have left behind: a weightless gravity scale, or the kinematic
  // body of a held or aiming gun.
  if (eng::Rigidbody2D* body = Body()) {
    body->set_gravityScale(1.0f);
    body->set_bodyType(eng::RigidbodyType2D::Dynamic);
  }
  CharacterTransform = nullptr;
  SetCollidersTrigger(false);
  // A resize tween may have been cut off halfway by KillTweens, so the scale is set outright
  // rather than tweened.
  transform()->SetLocalScale(defaultScale);
  _lastScale = 1.0f;
  IsUsing = false;
}

void WeaponCore::OnEnable() {
  ObjectCore::OnEnable();
  // Each Add here needs its matching Remove in OnDisable with the same method and object, or a gun
  // that was put away would go on receiving touches.
  GameEvent::OnTouchBegan.Add(eng::bind<&WeaponCore::OnTouchBegan>(this));
  GameEvent::OnTouchPBegan.Add(eng::bind<&WeaponCore::OnTouchPBegan>(this));
  GameEvent::OnTouchDrag.Add(eng::bind<&WeaponCore::OnTouchDrag>(this));
  GameEvent::OnTouchEnded.Add(eng::bind<&WeaponCore::OnTouchEnded>(this));
}

void WeaponCore::OnDisable() {
  // Put away mid-burst: the burst ends here, since no later frame will see the finger lift.
  if (IsUsing) {
    IsUsing = false;
    DisableShot();
  }
  GameEvent::OnTouchBegan.Remove(eng::bind<&WeaponCore::OnTouchBegan>(this));
  GameEvent::OnTouchPBegan.Remove(eng::bind<&WeaponCore::OnTouchPBegan>(this));
  GameEvent::OnTouchDrag.Remove(eng::bind<&WeaponCore::OnTouchDrag>(this));
  GameEvent::OnTouchEnded.Remove(eng::bind<&WeaponCore::OnTouchEnded>(this));
  ObjectCore::OnDisable();
}

void WeaponCore::RemoveObject() {
  // The holder keeps moving what it holds: let it go first, or the reused gun comes back held.
  if (IsConnection) {
    // The holder may already be gone, in which case Get gives null and only the plain disconnect
    // below runs.
    eng::Object* holder = CharacterTransform.Get();
    if (HeldWeaponSource* held = holder ? holder->GetComponent<HeldWeaponSource>() : nullptr)
      held->OnHeldWeaponRemoved(gameObject());
    // Telling the holder may already have disconnected the gun. The flag is read again so that the
    // disconnect, which also starts the drop tween, is not run twice.
    if (IsConnection) CharacterDisconnect(holder);
  }
  ObjectCore::RemoveObject();
}

// ---- holding by a character ----

void WeaponCore::CharacterConnect(eng::Object* character) {
  CharacterTransform = character;
  // While held, the gun is moved by its holder, so physics must not pull on it and its colliders
  // must not hit anything. CharacterDisconnect and Initialized both restore the two settings.
  if (eng::Rigidbody2D* body = Body()) body->set_bodyType(eng::RigidbodyType2D::Kinematic);
  SetCollidersEnabled(false);
  ObjectCore::CharacterConnect(character);
}

void WeaponCore::CharacterDisconnect(eng::Object* character) {
  CharacterTransform = nullptr;
  if (eng::Rigidbody2D* body = Body()) body->set_bodyType(eng::RigidbodyType2D::Dynamic);
  // A continuous shot (a flame, a beam) must not run on in a gun nobody holds.
  DisableShot();
  // Must come before the lift below is started, since it stops every tween on this transform,
  // including one just created.
  KillTweens();
  eng::Transform* t = transform();
  // The tween can outlive the gun, so the callback goes through a Ref and checks it instead of
  // capturing this.
  eng::Ref<WeaponCore> self(this);
  // The colliders stay off during the lift and come back at its end, for the current side only.
  eng::Tw::Move(t, t->position() + Vector3{0.0f, kDropUp, 0.0f}, kDropSeconds).OnComplete([self] {
    if (WeaponCore* w = self.Get()) w->EnableSideColliders();
  });
  ObjectCore::CharacterDisconnect(character);
}

// Variant for a given side. Unlike SetSide it leaves the colliders alone, so it can be used while
// a holder has them switched off.
void WeaponCore::WeaponFlip(bool _isFlip) {
  isFlip = _isFlip;
  if (eng::Object* s = spriteObject.Get())
    s->transform()->SetLocalEulerAngles(_isFlip ? Vector3{180.0f, 0.0f, 0.0f} : Vector3::zero());
  // Entry 0 of each list is the local y for the normal side and entry 1 for the mirrored one. Only
  // y changes; x and z are kept.
  size_t side = _isFlip ? 1 : 0;
  if (bulletSpawns.size() < 2 || points.size() < 2) return;  // a gun nobody can hold
  if (eng::Object* m = spawnButtlet.Get()) {
    Vector3 p = m->transform()->localPosition();
    m->transform()->SetLocalPosition({p.x, bulletSpawns[side], p.z});
  }
  if (eng::Object* a = point.Get()) {
    Vector3 p = a->transform()->localPosition();
    a->transform()->SetLocalPosition({p.x, points[side], p.z});
  }
}

// Same timer as CaculateShotWithTime, except that onShot runs just before each shot, and may be
// empty.
void WeaponCore::CaculateActionAim(std::function<void()> onShot) {
  delayOfFire += eng::Time::deltaTime();
  if (delayOfFire > rateOfFire) {
    if (onShot) onShot();
    delayOfFire = 0.0f;
    Shot();
  }
}

// ---- firing ----

void WeaponCore::Update() {
  GameManager* gm = GameManager::Get();
  if (!gm || gm->State != Gameplay::Ingame || IsConnection || IsActionAim()) return;
  // The first finger keeps the gun selected and the second, at index 1, aims and fires.
  if (IsSelected() && eng::Input::touchCount() >= 2) {
    IsUsing = true;
    eng::Touch second = eng::Input::GetTouch(1);
    // The landing frame only picks the side and primes the timer; shots come from later frames
    // while the finger moves or rests.
    if (second.phase == eng::TouchPhase::Began) {
      WeaponFlip();
      delayOfFire = kFirstShotDelay;
    } else if (second.phase == eng::TouchPhase::Moved || second.phase == eng::TouchPhase::Stationary) {
      CaculateWeaponShot(second.position);
    }
  } else if (IsUsing) {
    // Clearing the flag makes DisableShot run once per burst, not on every idle frame.
    IsUsing = false;
    DisableShot();
  }
}

void WeaponCore::FixedUpdate() {
  if (IsConnection || IsActionAim()) return;
  if (IsSelected() && eng::Input::touchCount() >= 2) {
    // Update stores the aim in `rotation` and the physics step applies it here, z only.
    if (eng::Rigidbody2D* body = Body()) body->MoveRotation(rotation.eulerAngles().z);
  }
  ObjectCore::FixedUpdate();
}

void WeaponCore::CaculateWeaponShot(Vector2 screenPosition) {
  if (TutorialScreen* tutorial = InScene<TutorialScreen>()) tutorial->CheckingTutoralPhase("item_shot");
  CaculateRotation(screenPosition);
  // The body turns to the aim only at the next physics step; a shot due now leaves along the aim,
  // so the gun faces it first (the first shot comes on the frame after the second finger lands).
  if (delayOfFire + eng::Time::deltaTime() > rateOfFire) transform()->SetRotation(rotation);
  // Adds the same deltaTime as the test above, so the gun is snapped to its aim on exactly the
  // frames that fire.
  CaculateShotWithTime();
}

// At most one shot per call, and the time left over is dropped. With rateOfFire 0.1 and frames of
// 0.016 s, six frames reach 0.096 and the seventh 0.112, so shots come 0.112 s apart.
void WeaponCore::CaculateShotWithTime() {
  delayOfFire += eng::Time::deltaTime();
  if (delayOfFire > rateOfFire) {
    delayOfFire = 0.0f;
    Shot();
  }
}

void WeaponCore::CaculateRotation(Vector2 screenPosition) {
  Vector3 world;
  // Without a camera the previous aim is kept.
  if (!WorldUnder(screenPosition, &world)) return;
  rotation = AimFrom(transform()->position(), world);
}

void WeaponCore::CaculateRotation(const eng::Transform* _target) {
  if (!_target) return;
  rotation = AimFrom(transform()->position(), _target->position());
}

// Dropping the selection as well as the burst stops Update from firing again while the fingers are
// still down; a new touch on the gun is needed.
void WeaponCore::DisableWeaponOnTutorial() {
  DragState = ::DragState::None;
  IsUsing = false;
  DisableShot();
}

// ---- mirroring ----

void WeaponCore::SetSide(bool flipped, bool swapColliders) {
  isFlip = flipped;
  // Half a turn about x mirrors the sprite across its length, which keeps a gun pointing left from
  // being drawn upside down.
  if (eng::Object* s = spriteObject.Get())
    s->transform()->SetLocalEulerAngles(flipped ? Vector3{180.0f, 0.0f, 0.0f} : Vector3::zero());
  // Without muzzle heights the gun has no sides, so the collider swap is skipped too.
  if (bulletSpawns.empty()) return;
  size_t side = flipped ? 1 : 0;
  if (side < bulletSpawns.size())
    if (eng::Object* m = spawnButtlet.Get()) {
      Vector3 p = m->transform()->localPosition();
      m->transform()->SetLocalPosition({p.x, bulletSpawns[side], p.z});
    }
  if (side < points.size())
    if (eng::Object* a = point.Get()) {
      Vector3 p = a->transform()->localPosition();
      a->transform()->SetLocalPosition({p.x, points[side], p.z});
    }
  // Collider 0 belongs to the normal side and 1 to the mirrored one; further colliders are left as
  // they are.
  if (swapColliders && cols.size() >= 2) {
    if (eng::Collider2D* c = cols[side ? 0 : 1].Get()) c->set_enabled(false);
    if (eng::Collider2D* c = cols[side].Get()) c->set_enabled(true);
  }
}

void WeaponCore::OnEnableFlip() { SetSide(true, true); }
void WeaponCore::OnDisableFlip() { SetSide(false, true); }

void WeaponCore::WeaponFlip() {
  if (!IsSelected()) return;
  eng::Settings::SetInt(kGunTutorialKey, 1);
  Vector3 at = transform()->position();
  Vector2 dir;
  // Without a spawn system the gun faces the world origin: at (3, 0) the direction is (-1, 0),
  // which mirrors it.
  if (SpawnSystem* spawn = SpawnSystem::Get())
    dir = spawn->GetDirectionToTheNearestCharacter(at);
  else
    dir = Vector2{-at.x, -at.y}.normalized();
  // Acts only when the side really changes; a target straight above or below (x of 0) keeps the
  // current one.
  if (dir.x < 0.0f && !isFlip)
    OnEnableFlip();
  else if (dir.x > 0.0f && isFlip)
    OnDisableFlip();
}

void WeaponCore::OnActionFlip() {
  if (isFlip)
    OnDisableFlip();
  else
    OnEnableFlip();
  // Mirroring alone leaves the barrel pointing the same way, so the gun is also turned half round:
  // z 0 becomes 180.
  Vector3 e = transform()->eulerAngles();
  transform()->SetEulerAngles({e.x, e.y, e.z + 180.0f});
}

// ---- actions ----

void WeaponCore::OnActionAim() {
  ObjectCore::OnActionAim();
  // Read after the base call, so the body and triggers follow the mode that call leaves behind.
  bool aim = IsActionAim();
  if (eng::Rigidbody2D* body = Body())
    body->set_bodyType(aim ? eng::RigidbodyType2D::Kinematic : eng::RigidbodyType2D::Dynamic);
  SetCollidersTrigger(aim);
}

float WeaponCore::GetGravityRate() const {
  eng::Rigidbody2D* body = Body();
  return body ? body->gravityScale() : 1.0f;
}

void WeaponCore::OnActionMakeWeightless(float value) {
  if (eng::Rigidbody2D* body = Body()) body->set_gravityScale(value);
  ObjectCore::OnActionMakeWeightless(value);
}

void WeaponCore::OnActionResize(float value) {
  // The value multiplies defaultScale, not the current scale: resizing by 2 twice gives double
  // size, not four times.
  _lastScale = value;
  KillTweens();
  eng::Tw::Scale(transform(), defaultScale * value, kResizeSeconds);
  ObjectCore::OnActionResize(value);
}

void WeaponCore::OnActionClean() {
  if (UtilityState == ::UtilityState::Broken) return;
  // Has to be read before Actions is cleared, because that ends the mode.
  bool wasAiming = IsActionAim();
  OnActionMakeWeightless(1.0f);
  OnActionResize(1.0f);
  if (CameraHandle* cam = CameraHandle::Get()) cam->DisableCameraFollow();
  Actions.clear();
  // Emptying the words ends "Aim" mode, so its kinematic triggers go back to a normal body.
  if (wasAiming) {
    if (eng::Rigidbody2D* body = Body()) body->set_bodyType(eng::RigidbodyType2D::Dynamic);
    SetCollidersTrigger(false);
  }
  ObjectCore::OnActionClean();
}

// ---- touches ----

void WeaponCore::OnTouchBegan(eng::RaycastHit2D hit) {
  if (!hit.collider) return;
  eng::Object* o = hit.collider->gameObject();
  // Guns share a tag, so the hit must also belong to this one.
  if (!o || !o->CompareTag(Tag) || !IsOwnObject(o)) return;
  DragState = ::DragState::Selection;
  // Remembered so that OnTouchEnded can send the gun back after a drop on something else.
  if (IsActionAim()) aimBeganPosition = hit.point;
}

void WeaponCore::OnTouchPBegan(Vector2 screenPosition) {
  // A finger on the gun drags it; a tap elsewhere in "Aim" mode turns it and fires.
  if (IsSelected() || !IsActionAim()) return;
  Vector3 world;
  if (!WorldUnder(screenPosition, &world)) return;
  rotation = AimFrom(transform()->position(), world);
  KillTweens();
  eng::Ref<WeaponCore> self(this);
  // Shot waits for the turn to finish so that it leaves along the new aim.
  eng::Tw::Rotate(transform(), rotation, kAimTurnSeconds).OnComplete([self] {
    if (WeaponCore* w = self.Get()) w->Shot();
  });
}

void WeaponCore::OnTouchDrag(Vector2 touchPosition) {
  if (!IsSelected() || !IsActionAim()) return;
  Vector3 world;
  if (!WorldUnder(touchPosition, &world)) return;
  transform()->SetPosition(world);
}

void WeaponCore::OnTouchEnded(Vector2 touchPosition) {
  if (!IsSelected()) return;
  DragState = ::DragState::None;
  if (!IsActionAim()) return;
  GameManager* gm = GameManager::Get();
  if (!gm) return;
  eng::Transform* ownRoot = transform()->root();
  // The gun's own colliders are among the hits and are passed over. The first object with another
  // tag or another root sends the gun back; with none, it stays where it was dropped.
  for (const eng::RaycastHit2D& hit : gm->RaycastAllChecking({touchPosition.x, touchPosition.y, 0.0f}, kAllButDropLayer)) {
    eng::Object* o = hit.collider ? hit.collider->gameObject() : nullptr;
    if (!o) continue;
    if (!o->CompareTag(Tag) || o->transform()->root() != ownRoot) {
      MoveTowardsTarget({aimBeganPosition.x, aimBeganPosition.y, 0.0f});
      return;
    }
  }
}

// ---- forces ----

void WeaponCore::AddForce(Vector2 direction, float force) {
  ObjectCore::AddForce(direction, force);
  if (eng::Rigidbody2D* body = Body()) body->AddForce(direction * (force * kForceScale), eng::ForceMode2D::Impulse);
}

// The push goes against the given direction, and the second argument is ignored.
void WeaponCore::CaculateDamageAOE(Vector2 direction, float) {
  if (eng::Rigidbody2D* body = Body()) body->AddForce(direction * -1.0f, eng::ForceMode2D::Impulse);
}

void WeaponCore::PushRelative(Vector3 at, float sign, float scale, bool normalise3D) {
  items::PushRelative(Body(), transform()->position(), at, sign, scale, normalise3D);
}

void WeaponCore::WindPower() {
  // Wind and gravity differ only in the sign they pass, so they act in opposite ways along the
  // same line.
  Vector2 at = PowerData.PowerPosition;
  PushRelative({at.x, at.y, 0.0f}, -1.0f, PowerData.PowerScale, false);
}

void WeaponCore::GravityPower() {
  Vector2 at = PowerData.PowerPosition;
  PushRelative({at.x, at.y, 0.0f}, 1.0f, PowerData.PowerScale, false);
}

void WeaponCore::OnTitanBlackHole(Vector3 center, eng::Object* mine) {
  ObjectCore::OnTitanBlackHole(center, mine);
  // Black holes use a fixed scale in place of the one in PowerData.
  PushRelative(center, 1.0f, kBlackHoleScale, true);
}

void WeaponCore::CaculateEffectAOEBlackHole(ParticleType type, Vector3 center, float _damage) {
  ObjectCore::CaculateEffectAOEBlackHole(type, center, _damage);
  PushRelative(center, 1.0f, kBlackHoleScale, true);
}

// ---- helpers ----

void WeaponCore::KillTweens() { eng::Tweens::KillAll(transform()); }

void WeaponCore::SetCollidersEnabled(bool on) {
  for (auto& c : cols)
    if (eng::Collider2D* col = c.Get()) col->set_enabled(on);
}

void WeaponCore::SetCollidersTrigger(bool trigger) {
  for (auto& c : cols)
    if (eng::Collider2D* col = c.Get()) col->set_isTrigger(trigger);
}

// Restores one side without waking the other: with three colliders, an unflipped gun gets 0 and 2,
// a flipped one 1 and 2. A gun without sides gets them all.
void WeaponCore::EnableSideColliders() {
  if (cols.size() >= 2 && !bulletSpawns.empty()) {
    size_t side = isFlip ? 1 : 0;
    for (size_t i = 0; i < cols.size(); ++i)
      if (eng::Collider2D* col = cols[i].Get()) col->set_enabled(i == side || i > 1);
    return;
  }
  SetCollidersEnabled(true);
}

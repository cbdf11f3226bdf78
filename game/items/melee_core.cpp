// MeleeCore: selection, second-finger turning, holding, and the forces items take.
#include "game/items/melee_core.h"

#include <cmath>

#include "engine/core/life_token.h"
#include "engine/core/tween.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "game/framework/pool_manager.h"
#include "game/items/item_forces.h"
#include "game/sandbox/game_event.h"
#include "game/sandbox/game_manager.h"

using eng::Vector2;
using eng::Vector3;

// Carries a melee item through its pooled life: each Initialized frees it from earlier tweens and
// holders, and touch events mark it as selected. Turning is split in two, with Update storing the
// angle to a second finger and FixedUpdate handing it to the body. Connecting to a character makes
// the body kinematic and the colliders triggers, and disconnecting reverses both. Area effects act
// as impulses or relative pushes on that same body. Subclasses that override Initialized or
// FixedUpdate call these versions first and then add their own state.
void MeleeCore::Awake() {
  ObjectCore::Awake();
  if (!rb) rb = gameObject()->GetComponent<eng::Rigidbody2D>();
}

void MeleeCore::LookUp() {
  if (!rb) rb = gameObject()->GetComponent<eng::Rigidbody2D>();
  // Filled while empty, so the list order stays fixed between lives; SetCollider and the mirrored
  // blades depend on that order for their indices.
  if (cols.empty())
    for (eng::Collider2D* c : gameObject()->GetComponentsInChildren<eng::Collider2D>(true)) cols.emplace_back(c);
}

void MeleeCore::Initialized(PoolName id, bool isReverse) {
  ObjectCore::Initialized(id, isReverse);
  if (!IsInitialized) {
    IsInitialized = true;
    LookUp();
  }
  // An item pooled while held (or while shrinking away) starts its new life as a free item.
  eng::Tweens::KillAll(transform());
  CharacterTransform = nullptr;
  DragState = ::DragState::None;
  if (eng::Rigidbody2D* body = Body()) {
    body->set_bodyType(eng::RigidbodyType2D::Dynamic);
    body->set_simulated(true);
  }
  SetCollidersTrigger(false);
  SetCollidersEnabled(true);
  // Must come after SetCollidersEnabled(true): a mirrored blade picks one collider here, and
  // enabling all of them afterwards would undo that choice.
  MeleeFlip(false);
}

void MeleeCore::OnEnable() {
  ObjectCore::OnEnable();
  GameEvent::OnTouchBegan.Add(eng::bind<&MeleeCore::OnTouchBegan>(this));
  GameEvent::OnTouchEnded.Add(eng::bind<&MeleeCore::OnTouchEnded>(this));
}

void MeleeCore::OnDisable() {
  // Mirrors the two Add calls in OnEnable with the same bindings, so a disabled item no longer
  // reacts to touches.
  GameEvent::OnTouchBegan.Remove(eng::bind<&MeleeCore::OnTouchBegan>(this));
  GameEvent::OnTouchEnded.Remove(eng::bind<&MeleeCore::OnTouchEnded>(this));
  ObjectCore::OnDisable();
}

void MeleeCore::RemoveObject() {
  if (IsConnection) {
    eng::Object* holder = CharacterTransform.Get();
    if (HeldWeaponSource* held = holder ? holder->GetComponent<HeldWeaponSource>() : nullptr)
      held->OnHeldWeaponRemoved(gameObject());
    // Tested again because the holder's callback may already have disconnected the item; a second
    // disconnect would repeat the base class's work.
    if (IsConnection) CharacterDisconnect(holder);
  }
  ObjectCore::RemoveObject();
}

// ---- touches and turning ----

void MeleeCore::OnTouchBegan(eng::RaycastHit2D hit) {
  if (!hit.collider) return;
  eng::Object* o = hit.collider->gameObject();
  if (!o || !o->CompareTag(Tag) || !IsOwnObject(o)) return;
  DragState = ::DragState::Selection;
}

// The end of a touch clears the selection wherever it happened, so the position is ignored.
void MeleeCore::OnTouchEnded(Vector2) { DragState = ::DragState::None; }

void MeleeCore::Update() {
  GameManager* gm = GameManager::Get();
  if (!gm || gm->State != Gameplay::Ingame || IsConnection || !IsSelected()) return;
  if (eng::Input::touchCount() < 2) return;
  eng::Touch second = eng::Input::GetTouch(1);
  if (second.phase != eng::TouchPhase::Moved && second.phase != eng::TouchPhase::Stationary) return;
  eng::Camera* cam = eng::Camera::main();
  if (!cam) return;
  Vector3 finger = cam->ScreenToWorldPoint({second.position.x, second.position.y, 0.0f});
  Vector3 at = transform()->position();
  // Measured from the finger to the item, so local +x points away from the finger: a finger at (0,
  // 0) and an item at (1, 1) give 45 degrees.
  float angle = std::atan2(at.y - finger.y, at.x - finger.x) * eng::Mathf::Rad2Deg;
  rotation = eng::Quaternion::Euler(0.0f, 0.0f, angle);
}

void MeleeCore::FixedUpdate() {
  if (IsConnection) return;
  // The turn goes through the body in the physics step instead of being written to the transform.
  // A held item has already returned above, which also skips the base class's step.
  if (IsSelected() && eng::Input::touchCount() >= 2)
    if (eng::Rigidbody2D* body = Body()) body->MoveRotation(rotation.eulerAngles().z);
  ObjectCore::FixedUpdate();
}

// ---- holding ----

void MeleeCore::CharacterConnect(eng::Object* character) {
  CharacterTransform = character;
  // Kinematic keeps forces and gravity from pulling the item away from the hand while it is held.
  if (eng::Rigidbody2D* body = Body()) body->set_bodyType(eng::RigidbodyType2D::Kinematic);
  SetCollidersTrigger(true);
  ObjectCore::CharacterConnect(character);
}

void MeleeCore::CharacterDisconnect(eng::Object* character) {
  CharacterTransform = nullptr;
  if (eng::Rigidbody2D* body = Body()) body->set_bodyType(eng::RigidbodyType2D::Dynamic);
  SetCollidersTrigger(false);
  ObjectCore::CharacterDisconnect(character);
}

void MeleeCore::SetCollider(int index) {
  if (cols.empty()) return;
  // A lone collider stays on whatever the index, so mirroring an item with one shape cannot leave
  // it without a collider.
  if (cols.size() == 1) {
    if (eng::Collider2D* c = cols[0].Get()) c->set_enabled(true);
    return;
  }
  // A bad index leaves the present colliders as they were instead of switching them all off.
  if (index < 0 || static_cast<size_t>(index) >= cols.size()) return;
  for (size_t i = 0; i < cols.size(); ++i)
    if (eng::Collider2D* c = cols[i].Get()) c->set_enabled(static_cast<int>(i) == index);
}

void MeleeCore::SetCollidersEnabled(bool on) {
  for (auto& c : cols)
    if (eng::Collider2D* col = c.Get()) col->set_enabled(on);
}

void MeleeCore::SetCollidersTrigger(bool trigger) {
  for (auto& c : cols)
    if (eng::Collider2D* col = c.Get()) col->set_isTrigger(trigger);
}

void MeleeCore::ShrinkAndPool(float seconds) {
  eng::Tweens::KillAll(transform());
  eng::Ref<MeleeCore> self(this);
  // The Ref covers an item destroyed during the shrink; the token covers one that has begun
  // another life, which a late completion would otherwise push back into the pool.
  eng::LifeToken life = eng::LifeToken::Of(this);
  eng::Tw::Scale(transform(), Vector3::zero(), seconds).SetLife(life).OnComplete([self, life] {
    MeleeCore* m = self.Get();
    if (!m || !life.valid()) return;
    if (PoolManager* pool = PoolManager::Get()) pool->PushPool(m->gameObject());
  });
}

// ---- forces ----

void MeleeCore::AddForce(Vector2 direction, float force) {
  ObjectCore::AddForce(direction, force);
  // The direction is not normalized, so its length counts too: a unit direction with force 10
  // gives an impulse of 8.
  if (eng::Rigidbody2D* body = Body()) body->AddForce(direction * (force * kForceScale), eng::ForceMode2D::Impulse);
}

void MeleeCore::CaculateDamageAOE(Vector2 direction, float) {
  // Damage is ignored; the item just receives an impulse opposite to the direction, as strong as
  // that vector is long.
  if (eng::Rigidbody2D* body = Body()) body->AddForce(direction * -1.0f, eng::ForceMode2D::Impulse);
}

void MeleeCore::BounceObject(const eng::Collision2D& collision) {
  float s = collision.relativeVelocity.magnitude();
  if (s <= minimumVelocity) return;
  // With the default fields a contact at speed 5 gives an upward impulse of 1, while one at
  // exactly 1 gives none.
  if (eng::Rigidbody2D* body = Body()) body->AddForce(Vector2{0.0f, s * forceMultiplier}, eng::ForceMode2D::Impulse);
}

void MeleeCore::WindPower() {
  Vector2 at = PowerData.PowerPosition;
  // Same call as GravityPower with the sign factor reversed; both read the centre and strength
  // from PowerData.
  items::PushRelative(Body(), transform()->position(), {at.x, at.y, 0.0f}, -1.0f, PowerData.PowerScale, false);
}

void MeleeCore::GravityPower() {
  Vector2 at = PowerData.PowerPosition;
  items::PushRelative(Body(), transform()->position(), {at.x, at.y, 0.0f}, 1.0f, PowerData.PowerScale, false);
}

void MeleeCore::OnTitanBlackHole(Vector3 center, eng::Object* mine) {
  ObjectCore::OnTitanBlackHole(center, mine);
  items::PushRelative(Body(), transform()->position(), center, 1.0f, items::kBlackHoleScale, true);
}

void MeleeCore::CaculateEffectAOEBlackHole(ParticleType type, Vector3 center, float _damage) {
  ObjectCore::CaculateEffectAOEBlackHole(type, center, _damage);
  // Type and damage matter to the base call alone; the push is the same one OnTitanBlackHole
  // applies.
  items::PushRelative(Body(), transform()->position(), center, 1.0f, items::kBlackHoleScale, true);
}

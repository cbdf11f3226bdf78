/*
 * Gathers the rigid bodies below a multi-part object at start, then lets the wind and gravity
 * powers push them one by one through a shared routine that differs only in sign. While enabled it
 * also follows touches on the hub, and each subscription made on enabling is undone on disabling.
 */
#include "game/sandbox/skin_handle.h"

#include "game/sandbox/game_event.h"

using eng::Vector2;

void SkinHandle::Start() {
  ObjectCore::Start();
  rigidbody2Ds.clear();
  for (eng::Rigidbody2D* b : gameObject()->GetComponentsInChildren<eng::Rigidbody2D>(true)) rigidbody2Ds.emplace_back(b);
  if (!ignoreCollision) ignoreCollision = GetComponent<IgnoreCollision>();
  if (IgnoreCollision* ignore = ignoreCollision.Get()) ignore->IgnoreCollisionObject();
}

void SkinHandle::OnEnable() {
  ObjectCore::OnEnable();
  GameEvent::OnTouchBegan.Add(eng::bind<&SkinHandle::OnTouchBegan>(this));
  GameEvent::OnTouchEnded.Add(eng::bind<&SkinHandle::OnTouchEnded>(this));
}

void SkinHandle::OnDisable() {
  ObjectCore::OnDisable();
  GameEvent::OnTouchBegan.Remove(eng::bind<&SkinHandle::OnTouchBegan>(this));
  GameEvent::OnTouchEnded.Remove(eng::bind<&SkinHandle::OnTouchEnded>(this));
}

void SkinHandle::OnTouchBegan(eng::RaycastHit2D hit) {
  eng::Transform* t = hit.transform();
  // Comparing roots lets a hit on a nested part count, but needs this object to be the root of its
  // own hierarchy.
  if (t && t->root() == transform()) DragState = ::DragState::Selection;
}

void SkinHandle::OnTouchEnded(Vector2) {
  if (DragState == ::DragState::Selection) DragState = ::DragState::None;
}

void SkinHandle::PushBodies(float sign) {
  const Vector2 c = PowerData.PowerPosition;
  for (const eng::Ref<eng::Rigidbody2D>& r : rigidbody2Ds) {
    eng::Rigidbody2D* b = r.Get();
    if (!b) continue;
    const Vector2 at = b->position();
    const float d = Vector2::Distance(at, c);
    if (!(d < PowerData.PowerSize)) continue;
    const Vector2 toward = d > 1e-5f ? (c - at) * (1.0f / d) : Vector2::zero();
    // The push weakens with distance: at 5 units with PowerScale 1 it is (20 - 5) * 0.02 = 0.3,
    // toward the cursor for gravity and away for wind. A body on the cursor has a zero direction
    // and gets no push.
    b->AddForce(toward * (sign * (20.0f - d) * PowerData.PowerScale * 0.02f), eng::ForceMode2D::Impulse);
  }
}

void SkinHandle::WindPower() { PushBodies(-1.0f); }
void SkinHandle::GravityPower() { PushBodies(1.0f); }

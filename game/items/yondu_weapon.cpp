// The homing arrow's flight.
#include "game/items/yondu_weapon.h"

#include <cmath>

#include "engine/core/time.h"
#include "engine/physics/collider2d.h"
#include "engine/render/camera.h"
#include "game/sandbox/game_event.h"
#include "game/sandbox/spawn_system.h"

using eng::Vector2;
using eng::Vector3;

namespace {

// Flies an arrow from character to character by chasing a marker object rather than the characters
// themselves. A launch, from Initialized or from a tap, takes a fresh list of active characters
// and puts the marker beyond the first. Update then moves toward it each frame and on arrival
// calls FindTarget, which shifts the marker to the next character or ends the flight. The marker
// is placed from a character's position at that moment, so later movement of the character is not
// followed.
Vector3 CentreOf(const eng::Object* o) {
  const ObjectCore* core = o ? o->GetComponent<ObjectCore>() : nullptr;
  return core ? core->GetPosition() : (o ? o->transform()->position() : Vector3::zero());
}

}  // namespace

void YonduWeapon::OnEnable() {
  ObjectCore::OnEnable();
  GameEvent::OnTouchBegan.Add(eng::bind<&YonduWeapon::OnTouchBegan>(this));
  GameEvent::OnTouchEnded.Add(eng::bind<&YonduWeapon::OnTouchEnded>(this));
}

void YonduWeapon::OnDisable() {
  GameEvent::OnTouchBegan.Remove(eng::bind<&YonduWeapon::OnTouchBegan>(this));
  GameEvent::OnTouchEnded.Remove(eng::bind<&YonduWeapon::OnTouchEnded>(this));
  ObjectCore::OnDisable();
}

// Runs at each launch, so characters spawned during a flight wait for the next one. Without a
// SpawnSystem the list stays empty and the launch ends in SetFlying(false).
void YonduWeapon::RefreshTargets() {
  targets.clear();
  if (SpawnSystem* spawn = SpawnSystem::Get())
    for (eng::Object* c : spawn->GetAllCharacter())
      if (c && c->activeInHierarchy()) targets.emplace_back(c);
}

eng::Object* YonduWeapon::TargetAt(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= targets.size()) return nullptr;
  eng::Object* o = targets[index].Get();
  return o && o->activeInHierarchy() ? o : nullptr;
}

eng::Object* YonduWeapon::Marker() {
  if (!targetObject) targetObject = eng::Object::Create(kMarkerName);
  return targetObject.Get();
}

void YonduWeapon::SetFlying(bool on) {
  isActive = on;
  if (eng::Rigidbody2D* body = rb.Get()) {
    // Freezing keeps physics from moving the body while Update places it by hand; landing lifts
    // the constraints again.
    body->set_constraints(on ? eng::RigidbodyConstraints2D::FreezeAll : eng::RigidbodyConstraints2D::None);
    if (on) {
      body->set_velocity(Vector2::zero());
      body->set_angularVelocity(0.0f);
    }
  }
  if (eng::Object* a = active.Get()) a->SetActive(on);
}

void YonduWeapon::Initialized(PoolName id, bool isReverse) {
  ObjectCore::Initialized(id, isReverse);
  if (!rb) rb = GetComponent<eng::Rigidbody2D>();
  DragState = ::DragState::None;
  RefreshTargets();
  eng::Object* first = TargetAt(0);
  if (!first) {
    SetFlying(false);
    return;
  }
  SetFlying(true);
  targetNumber = 0;
  Vector3 at = CentreOf(first);
  Vector3 self = transform()->position();
  // Carries the marker past the character in the direction of travel: with the arrow at x 1, the
  // character at 4 and a distance of 2, the marker goes to 6.
  float overshoot = at.x > self.x ? additionalFlightDistance : -additionalFlightDistance;
  Marker()->transform()->SetPosition({at.x + overshoot, at.y, 0.0f});
}

void YonduWeapon::OnTouchBegan(eng::RaycastHit2D hit) {
  if (!hit.collider) return;
  beganPoint = hit.point;
  if (IsOwnObject(hit.collider->gameObject())) DragState = ::DragState::Selection;
}

void YonduWeapon::OnTouchEnded(Vector2 touchPosition) {
  if (!IsSelected()) return;
  // Cleared before the early returns below, because Update holds a selected arrow still.
  DragState = ::DragState::None;
  eng::Camera* cam = eng::Camera::main();
  if (!cam) return;
  Vector3 w = cam->ScreenToWorldPoint({touchPosition.x, touchPosition.y, 0.0f});
  if (Vector2::Distance({w.x, w.y}, beganPoint) > kTapDistance) return;
  RefreshTargets();
  eng::Object* first = TargetAt(0);
  if (!first) {
    SetFlying(false);
    return;
  }
  SetFlying(true);
  targetNumber = 0;
  Vector3 at = CentreOf(first);
  Marker()->transform()->SetPosition({at.x + kDiagonalOffset, at.y + kDiagonalOffset, 0.0f});
}

void YonduWeapon::Update() {
  if (!isActive || IsSelected()) return;
  eng::Object* marker = targetObject.Get();
  if (!marker) return;
  Vector3 self = transform()->position();
  Vector3 goal = marker->transform()->position();
  Vector3 toGoal{goal.x - self.x, goal.y - self.y, 0.0f};
  float distance = Vector2::Distance({self.x, self.y}, {goal.x, goal.y});
  direction = toGoal.normalized();
  float angle = std::atan2(direction.y, direction.x) * eng::Mathf::Rad2Deg;
  // Limits only the drawn rotation; movement follows direction in full. From 0 toward a steady 90
  // degrees the arrow is drawn at 40, 80, then 90.
  if (angle - previousAngle > kMaxTurn)
    angle = previousAngle + kMaxTurn;
  else if (previousAngle - angle > kMaxTurn)
    angle = previousAngle - kMaxTurn;
  // Never past the marker: a long frame would otherwise circle it for ever.
  float step = std::min(speed * eng::Time::deltaTime(), distance);
  transform()->SetPosition(self + direction * step);
  transform()->SetRotation(eng::Quaternion::Euler(0.0f, 0.0f, angle));
  if (eng::Rigidbody2D* body = rb.Get()) {
    body->set_position({self.x + direction.x * step, self.y + direction.y * step});
    body->set_rotation(angle);
  }
  previousAngle = angle;
  // The distance is from before this frame's step, so an arrow that has just landed on the marker
  // changes target a frame later.
  if (distance < kArrivalDistance) FindTarget();
}

void YonduWeapon::FindTarget() {
  ++targetNumber;
  // Characters removed since the flight began are passed over.
  while (static_cast<size_t>(targetNumber) < targets.size() && !TargetAt(targetNumber)) ++targetNumber;
  // Past the end of the list TargetAt gives nullptr: with three targets, numbers 1 and 2 move the
  // marker and 3 ends the flight.
  if (eng::Object* next = TargetAt(targetNumber)) {
    Vector3 at = CentreOf(next);
    if (eng::Object* marker = Marker())
      marker->transform()->SetPosition({at.x + kDiagonalOffset, at.y + kDiagonalOffset, 0.0f});
    return;
  }
  SetFlying(false);
}

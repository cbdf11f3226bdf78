/*
 * Init resets the rotation and sets the flag that lets Update add a turn scaled by frame time.
 */
#include "game/framework/smart_rotation.h"

#include "engine/core/time.h"

void SmartRotation::Init() {
  transform()->SetRotation(eng::Quaternion::identity());
  IsActive = true;
}

void SmartRotation::Update() {
  if (!IsActive) return;
  const eng::Vector3 turn = directionRotation * (speed * eng::Time::deltaTime());
  transform()->SetRotation(transform()->rotation() * eng::Quaternion::Euler(turn));
}

// SkinHandle: the root of a spawnable object made of several rigid bodies that is not a character.
// Its own colliders ignore each other, a touch on any of its bodies selects the whole object, and
// the wind and gravity powers push each of its bodies by its own distance from the cursor.
#pragma once

#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/physics/rigidbody2d.h"
#include "game/characters/character_control.h"
#include "game/sandbox/object_core.h"

class SkinHandle : public ObjectCore {
 public:
  std::string TypeName() const override { return "SkinHandle"; }

  eng::Ref<IgnoreCollision> ignoreCollision;
  std::vector<eng::Ref<eng::Rigidbody2D>> rigidbody2Ds;  // every body under it, from its start

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void WindPower() override;
  void GravityPower() override;

  // Hub handlers.
  void OnTouchBegan(eng::RaycastHit2D hit);
  void OnTouchEnded(eng::Vector2 touchPosition);

 private:
  // Each body within the power's reach, pushed along the unit vector toward the cursor times sign.
  void PushBodies(float sign);
};

// UtilityDamage: the damage sink of one body part. The contact router (UtilityCollision) turns
// contacts into these calls; every one does nothing here and the body part (CharacterPart)
// overrides them. It holds a weak link to the character root, found when the component starts.
#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"
#include "game/framework/pool_name.h"
#include "game/sandbox/enum_variable.h"

class UtilityCore;

class UtilityDamage : public eng::Component {
 public:
  std::string TypeName() const override { return "UtilityDamage"; }

  eng::Ref<::UtilityCore> UtilityCore;  // the character's root

  // ---- virtual operations, in slot order ----
  // Start hook: UtilityCore = the UtilityCore of the root. Overrides call the base first.
  void Start() override;
  // An impulse of direction x forceScale, then speed capped at maxForce and spin at +-maxForce.
  virtual void AddForce(eng::Vector3 direction, float forceScale, float maxForce) {}
  virtual void AddParticle(ParticleType type, float fps) {}
  virtual void AddSyringe(PoolName type, eng::Color color, float dps) {}
  // Contact damage at a world point with the contact's speed.
  virtual void CaculateDamage(float damage, eng::Vector3 collitionDirection, eng::Vector3 collitionPostion,
                              float collisionForce) {}
  // Plain damage from a direction at a world point.
  virtual void CaculateDamage(float damage, eng::Vector3 direction, eng::Vector3 position) {}
  virtual void CaculateEffect(eng::Vector3 direction) {}
  // Forwards to the root's ReportWeapon.
  virtual void ReportWeapon(std::vector<eng::Object*> gos);

  // Forwards to the root's Report.
  void Report(const std::vector<std::string>& message);

 protected:
  // The root's UtilityCore when UtilityCore is not set yet (a part used before it started).
  ::UtilityCore* Root();
};

// TvGun: the small self-firing emitter the titan TV skill rings around its titan. Every
// shootDuration / shootDuraionOffset seconds it takes one projectile of its template from the
// template pool at its shoot point (turned a quarter turn more) and lets it fly uninitialised, at
// the template's own speed and damage.
#pragma once

#include <string>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "game/framework/object_template.h"

class TvGun : public eng::Component {
 public:
  std::string TypeName() const override { return "TvGun"; }

  eng::Ref<eng::Object> shootPoint;
  float shootDuration = 0.5f;
  const ObjectTemplate* bullet = nullptr;  // projectile template
  float deltaShoot = 0.0f;                 // running time since the last shot
  float shootDuraionOffset = 1.0f;
  eng::Ref<eng::Object> owner;             // whose parts its shots pass by (the ring's titan)

  // ---- virtual operations, in slot order ----
  void Update() override;
  virtual void Shoot();
  // One projectile from the pool; nothing without a shoot point or a template.
  virtual void CreatBullet();
};

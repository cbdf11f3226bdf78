// The guns whose shot is not (or not only) a projectile: the growth and shrink rays, the sonic and
// tesla beams, the optic blast, the flame thrower, the gravity gun and the laser-sighted rifle.
// Beams are hitscan rays drawn as a glowing line child of the gun; they hurt characters through
// the body part's contact router (UtilityCollision::BulletLineHandle). FlameCollision is the
// flame child's own ray, reporting what lies in the flame every frame.
#pragma once

#include <string>

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/tween.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_system.h"
#include "game/items/weapon_core.h"

class UtilityCollision;

// A gun whose shot is a child object (the beam line, the flame) instead of a projectile template.
class ChildShotWeapon : public WeaponCore {
 public:
  eng::Ref<eng::Object> bulletObject;  // the child that stands for the projectile
};

// The hitscan beams: a ray from the line child along its axis, the line drawn out to the hit.
class BeamWeapon : public ChildShotWeapon {
 public:
  static constexpr float kMissLength = 25.0f;
  static constexpr float kDrawSeconds = 0.3f;

  eng::Ref<eng::VolumetricLine> volumetricLine;
  float raycastDistance = 99.0f;
  int layerMask = 0;  // the layers the ray hits

  // The line starts collapsed (no beam visible).
  void Initialized(PoolName id, bool isReverse) override;
  // Plays the shot sound (the beams themselves fire silently).
  void ResetParticles();

 protected:
  // Draws the line out to (0, length) in kDrawSeconds, then leaves it at (0, rest).
  void DrawLine(float length, float rest);
  // The line's world origin and axis (its up, or its right for the optic blast).
  eng::Vector2 LineOrigin() const;
  eng::Vector3 LineAxis(bool right) const;
};

// Growth and shrink: the first hit's object takes one size step.
class GaintWeapon : public BeamWeapon {
 public:
  std::string TypeName() const override { return "GaintWeapon"; }
  void Shot() override;

 protected:
  virtual void Resize(ObjectCore& target) { target.ScaleUpObject(); }
};

class SmallWeapon : public GaintWeapon {
 public:
  std::string TypeName() const override { return "SmallWeapon"; }

 protected:
  void Resize(ObjectCore& target) override { target.ScaleDownObject(); }
};

// Passes through everything on its ray, hurting every character part with a push.
class SonicWeapon : public BeamWeapon {
 public:
  static constexpr float kForce = 15.0f;
  static constexpr float kRest = 0.1f;
  std::string TypeName() const override { return "SonicWeapon"; }
  void Shot() override;
};

// An area hit at every routed hit along its ray.
class TeslaWeapon : public BeamWeapon {
 public:
  static constexpr float kForce = 15.0f;
  static constexpr float kRest = 0.05f;
  std::string TypeName() const override { return "TeslaWeapon"; }
  void Shot() override;
};

// Worn on the head: fires only while a character holds it, hitting all but its holder.
class OpticBlastWeapon : public BeamWeapon {
 public:
  static constexpr float kForce = 10.0f;
  static constexpr float kShowSeconds = 0.1f;
  std::string TypeName() const override { return "OpticBlastWeapon"; }
  void Shot() override;
  void Update() override {}
  void FixedUpdate() override {}
  void OnTouchPBegan(eng::Vector2 screenPosition) override {}
};

// The flame's own ray: while shown, everything within kReach along its right axis (layers from 7
// up, the flame's own object excluded) is reported every frame; hidden, it dies out and switches
// its object off after a second.
class FlameCollision : public eng::Component {
 public:
  using TriggerObject = eng::Multicast<eng::Transform*>;
  static constexpr float kReach = 5.0f;
  static constexpr float kDieOutSeconds = 1.0f;

  std::string TypeName() const override { return "FlameCollision"; }

  TriggerObject OnTriggerObject;
  std::vector<eng::Ref<eng::ParticleSystem>> particles;
  eng::Ref<eng::Object> particleObject;
  bool isShow = false;
  float time = 0.0f;

  void Show();
  void Hide();
  void Update() override;
};

class FlameThrower : public ChildShotWeapon {
 public:
  static constexpr float kForce = 2.5f;
  std::string TypeName() const override { return "FlameThrower"; }

  bool IsFlame = false;
  std::vector<eng::Ref<eng::ParticleSystem>> effects;
  eng::Ref<::FlameCollision> flameCollision;

  void OnEnable() override;
  void OnDisable() override;
  void Initialized(PoolName id, bool isReverse) override;
  // Aims and burns every frame: no rate of fire.
  void CaculateWeaponShot(eng::Vector2 screenPosition) override;
  void Shot() override;
  void DisableShot() override;
  void OnTriggerObject(eng::Transform* hit);

 private:
  eng::Tween aimFlame_;  // ends an "Aim" tap's burst
};

// Grabs the first character part or object its ray meets while the second finger is down, and
// carries it with the aim until the finger lifts.
class GravityGun : public ChildShotWeapon {
 public:
  static constexpr float kRayLength = 1000.0f;
  std::string TypeName() const override { return "GravityGun"; }

  eng::Ref<eng::Object> spawnRaycast;
  eng::Ref<eng::Object> targetRaycast;
  eng::Ref<eng::VolumetricLine> volumetricLine;
  eng::Ref<eng::Object> target;
  eng::Ref<eng::Rigidbody2D> targetRB;
  eng::Vector3 offset;
  int layerMask = (1 << 9) | (1 << 20) | (1 << 29) | (1 << 31);  // the layers the ray skips

  void Initialized(PoolName id, bool isReverse) override;
  void CaculateWeaponShot(eng::Vector2 screenPosition) override;
  void FixedUpdate() override;
  void Shot() override {}
  void DisableShot() override;
  bool IsHolding() const;

 private:
  uint32_t targetLife_ = 0;  // the life the grabbed object was in when grabbed
};

// Fires only while its sight ray meets something, drawing the red sight line to it.
class JavalinWeapon : public WeaponCore {
 public:
  static constexpr float kRayLength = 1000.0f;
  std::string TypeName() const override { return "JavalinWeapon"; }

  eng::Ref<eng::Object> spawnRaycast;
  eng::Ref<eng::LineRenderer> targetLine;
  int layerMask = (1 << 9) | (1 << 20) | (1 << 29) | (1 << 31);  // the layers the ray skips

  void Initialized(PoolName id, bool isReverse) override;
  void CaculateWeaponShot(eng::Vector2 screenPosition) override;
  void Shot() override;
  void DisableShot() override;
  void ResetParticles();
  int shotCount() const { return shotCount_; }

 private:
  void CollapseLine();
  int shotCount_ = 0;
};

// The contact router of a hit collider's object, or of the body part it belongs to (a part's
// query box is a child of the part).
UtilityCollision* RouterOf(eng::Object* hitObject);

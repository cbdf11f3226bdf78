// The prototype gun and its bullet, an early, simpler take on a gun: held with one finger, it turns
// its right axis toward a second finger and fires plain bullets at its rate. The bullet flies
// straight and bursts on whatever solid thing it meets, hurting nothing itself.
#pragma once

#include <string>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/particle_system.h"
#include "game/framework/object_template.h"
#include "game/sandbox/object_core.h"

class Test_Weapon : public ObjectCore {
 public:
  std::string TypeName() const override { return "Test_Weapon"; }

  float bulletPerSecond = 1.0f;
  float rateOfFire = 1.0f;
  float delayOfFire = 0.0f;
  const ObjectTemplate* bulletPrefab = nullptr;
  eng::Ref<eng::Object> bulletSpawn;
  eng::Ref<eng::ParticleSystem> fireEffect;
  eng::Ref<eng::Rigidbody2D> rb;

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnTouchBegan(eng::RaycastHit2D hit);
  void OnTouchEnded(eng::Vector2 touchPosition);

  void WindPower() override;
  void GravityPower() override;
  void OnTitanBlackHole(eng::Vector3 center, eng::Object* mine) override;
  void CaculateEffectAOEBlackHole(ParticleType type, eng::Vector3 center, float _damage) override;

 private:
  void Fire(eng::Vector3 target);
};

class Test_Bullet : public eng::Component {
 public:
  static constexpr float kBurstScale = 0.3f;
  static constexpr float kBurstSeconds = 0.2f;

  std::string TypeName() const override { return "Test_Bullet"; }

  eng::Vector3 direction;
  float speed = 5.0f;
  float damage = 15.0f;

  void Init(eng::Vector3 startPosition, eng::Vector3 _direction);
  void Update() override;
  void OnCollisionEnter2D(const eng::Collision2D& collision) override;
};

// The syringes: they fly by themselves to the nearest character and inject it. SyringeCore aims at
// the nearest character when it is spawned (or at the first character that touches a syringe lying
// about), homes in a fixed share of the remaining distance each frame, and injects once it is
// within half a unit: an effect puff, the syringe back to its pool, the character's reaction by
// the syringe's id (acid, death, healing, zombie infection, super strength).
#pragma once

#include <string>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/rigidbody2d.h"
#include "game/framework/object_template.h"
#include "game/sandbox/object_core.h"

class SyringeCore : public ObjectCore {
 public:
  // Injects when this close (2D) to its target.
  static constexpr float kInjectDistance = 0.5f;
  // Seconds an injection effect stays out.
  static constexpr float kEffectSeconds = 1.0f;

  std::string TypeName() const override { return "SyringeCore"; }

  // ---- fields, in declaration order ----
  bool IsTarget = false;                 // homing on objectCore
  bool IsInjection = false;              // injected (at most once per life)
  eng::Ref<ObjectCore> objectCore;       // the character aimed at
  eng::Ref<eng::Collider2D> Collider;    // the needle's collider
  eng::Ref<eng::Rigidbody2D> Rigidbody;  // the syringe's body
  float moveSpeed = 2.0f;                // homing rate
  const ObjectTemplate* Effect = nullptr;  // the injection puff
  float damageSyringe = 20.0f;           // damage per second passed to the target

  // ---- virtual operation SyringeCore adds ----
  virtual void OnSyringe();

  void Initialized(PoolName id, bool isReverse) override;
  void Update() override;
  void OnCollisionEnter2D(const eng::Collision2D& collision) override;

 protected:
  // Takes a PoolByID effect at the point, scaled (scale < 0: untouched), due back in 1 s.
  static eng::Object* ShowEffect(const ObjectTemplate* effect, eng::Vector3 at, float scale = -1.0f);
  // Back to its pool with the injection sound.
  void PushBack();
  // The target, while it is still in the life it was aimed in.
  ObjectCore* LiveTarget() const;
  // The target's syringe flags; a target that is no character has none.
  bool TargetIsSuper() const;
  bool TargetIsZombie() const;

 private:
  void Aim(ObjectCore* target);
  void Drop();
  uint32_t targetLife_ = 0;
};

class AcidSyringe : public SyringeCore {
 public:
  std::string TypeName() const override { return "AcidSyringe"; }
  eng::Color colorSyringe = eng::Color::white();  // the tint handed over (template data)
  void OnSyringe() override;
};

class DeadSyringe : public SyringeCore {
 public:
  std::string TypeName() const override { return "DeadSyringe"; }
  eng::Color colorSyringe = eng::Color::white();  // the tint handed over (template data)
  void OnSyringe() override;
};

class HeartSyringe : public SyringeCore {
 public:
  std::string TypeName() const override { return "HeartSyringe"; }
  eng::Color colorSyringe = eng::Color::white();  // the tint handed over (template data)
  const ObjectTemplate* HeartEffect = nullptr;
  void OnSyringe() override;
};

class ZombieSyringe : public SyringeCore {
 public:
  // The infection's grey tint.
  static inline const eng::Color kInfectionGrey{0.5f, 0.5f, 0.5f, 1.0f};
  std::string TypeName() const override { return "ZombieSyringe"; }
  void OnSyringe() override;
};

class SupermanSyringe : public SyringeCore {
 public:
  std::string TypeName() const override { return "SupermanSyringe"; }
  eng::Color colorSyringe = eng::Color::white();  // the tint handed over (template data)
  const ObjectTemplate* SupermanEffect = nullptr;
  void OnSyringe() override;
};

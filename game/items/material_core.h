// The materials: breakable building blocks (crates, planks, bricks, glass, steel, barrels, furniture,
// trees, a gift box). MaterialCore shatters the block into its prepared fragments when something
// hits it faster than ForceExplodable, when bullets have done more than ten times that in damage,
// or when an area hit reaches it; the fragments are parked back 3 s later and the block returns to
// its pool a second after that. A tree sheds leaves before it breaks; a gift box releases a random
// catalogue item when it breaks.
#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/sprite_renderer.h"
#include "game/sandbox/object_core.h"
#include "game/sandbox/object_explodable.h"

class MaterialCore : public ObjectCore {
 public:
  // Seconds the fragments fly before they are parked (the block goes back one second later).
  static constexpr float kFragmentSeconds = 3.0f;
  // Share of a bullet's damage counted toward breaking.
  static constexpr float kBulletShare = 0.1f;

  std::string TypeName() const override { return "MaterialCore"; }

  // ---- fields, in declaration order ----
  std::vector<eng::Ref<eng::Collider2D>> cols;  // the root's colliders, fetched once
  eng::Ref<eng::Rigidbody2D> rb;                // fetched once
  eng::Ref<eng::SpriteRenderer> sr;             // fetched once
  bool IsInitialized = false;                   // the three above were fetched
  float ForceExplodable = 10.0f;                // contact speed above which it breaks; also the bullet budget
  std::vector<eng::Ref<::ObjectExplodable>> objectExplodables;  // the fragments that fly when it breaks
  float totalDamageCommision = 0.0f;            // bullet damage so far, already scaled by 0.1

  // ---- virtual operations MaterialCore adds, in slot order ----
  // A bullet's root touched it.
  virtual void OnCollistionBullet(eng::Object* bl);
  // Something hit it faster than ForceExplodable.
  virtual void OnCollisitionForceMaxValue(float forceMagnitude);
  // Breaks it (nothing unless explodable and whole).
  virtual void ObjectExplodable();

  // ---- ObjectCore operations it overrides ----
  void Initialized(PoolName id, bool isReverse) override;
  void AddForce(eng::Vector2 direction, float force) override;
  void OnEnable() override;
  void OnDisable() override;
  void CaculateDamageAOE(eng::Vector2 direction, float _damage) override;
  void CaculateEffectAOEBlackHole(ParticleType type, eng::Vector3 center, float _damage) override;
  void RemoveObject() override;

  void OnCollisionEnter2D(const eng::Collision2D& collision) override;

  bool IsBroken() const { return UtilityState == ::UtilityState::Broken; }

 protected:
  bool CanBreak() const { return IsExplodable && !IsBroken(); }

};

class TreeMaterial : public MaterialCore {
 public:
  // A bullet this close to a leaf knocks it off instead of counting toward breaking.
  static constexpr float kLeafReach = 1.0f;
  // Contact speed per leaf knocked off.
  static constexpr float kSpeedPerLeaf = 5.0f;

  std::string TypeName() const override { return "TreeMaterial"; }
  std::vector<eng::Ref<eng::Object>> Leafs;
  std::vector<eng::Vector3> LeafPositions;
  bool IsInitializedLocal = false;
  int NumberLeafs = 0;  // leaves still counted on the tree
  float forceMagnitude = 10.0f;

  void Initialized(PoolName id, bool isReverse) override;
  void OnCollistionBullet(eng::Object* bl) override;
  void OnCollisitionForceMaxValue(float f) override;
  void ObjectExplodable() override;

 private:
  static void Loosen(eng::Transform* leaf, eng::Vector2 impulse = eng::Vector2::zero());
  static void Hold(eng::Rigidbody2D* body);
  void LoosenAll();
};

class ChristmasBoxMaterial : public MaterialCore {
 public:
  std::string TypeName() const override { return "ChristmasBoxMaterial"; }

  void ObjectExplodable() override;
};

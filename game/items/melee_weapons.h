// The melee items: plain blades and bats, mirrored axes, the bursting greatsword, light sabres
// growing their blade, the two saws that keep hurting while they touch, the thrown star that
// sticks or vanishes, and the self-propelled lightning bolt. The two marker components mark
// scene objects and do nothing.
#pragma once

#include <string>

#include "engine/math/math.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_system.h"
#include "game/framework/visual_helpers.h"
#include "game/items/melee_core.h"

// A plain melee item (knife, hammer, bat, katana, trident, ice sword).
class MeleeWeapon : public MeleeCore {
 public:
  std::string TypeName() const override { return "MeleeWeapon"; }
};

class RGCWeapon : public MeleeCore {
 public:
  std::string TypeName() const override { return "RGCWeapon"; }
};

class ExcaliburWeapon : public MeleeCore {
 public:
  std::string TypeName() const override { return "ExcaliburWeapon"; }
};

// Mirrored: collider 1 and the sprite turned over; else collider 0 and the sprite as drawn.
class AxeMelee : public MeleeCore {
 public:
  static constexpr float kSpriteYFlipped = 0.09f;
  static constexpr float kSpriteY = -0.099f;
  std::string TypeName() const override { return "AxeMelee"; }
  void MeleeFlip(bool isFlip) override;
};

// The greatsword: mirrored as the axe, and while held every overlap with something that is not
// its holder bursts into a small area hit.
class BeowulfWeapon : public MeleeCore {
 public:
  static constexpr float kBurstSize = 1.0f;
  static constexpr float kBurstDamage = 10.0f;
  static constexpr float kBurstSeconds = 1.5f;
  std::string TypeName() const override { return "BeowulfWeapon"; }
  void MeleeFlip(bool isFlip) override;
  void OnTriggerEnter2D(eng::Collider2D* other) override;
};

// The blade grows out of the hilt on every spawn.
class LightSaber : public MeleeCore {
 public:
  static constexpr float kBladeLength = 1.4f;
  static constexpr float kGrowSeconds = 0.5f;
  std::string TypeName() const override { return "LightSaber"; }
  eng::Ref<eng::VolumetricLine> Light;
  void Initialized(PoolName id, bool isReverse) override;
};

// The saws: on every physics step of a continuing contact within reach of `center`, a character
// part takes stay damage and a gun or vehicle sparks.
class SawCore : public MeleeCore {
 public:
  eng::Ref<eng::Object> center;
  void OnCollisionStay2D(const eng::Collision2D& collision) override;

 protected:
  virtual float Reach() const = 0;
};

class ShainsawWeapon : public SawCore {
 public:
  std::string TypeName() const override { return "ShainsawWeapon"; }
  float distanceDamage = 0.7f;

 protected:
  float Reach() const override { return distanceDamage; }
};

class SpikeSawWeapon : public SawCore {
 public:
  static constexpr float kReach = 0.3f;
  std::string TypeName() const override { return "SpikeSawWeapon"; }

 protected:
  float Reach() const override { return kReach; }
};

// The thrown star: flies at the nearest character (reaching it in 1 / speed seconds), spinning;
// stuck in the first character part it touches, or shrinking away after anything else.
class AquilaWeapon : public MeleeCore {
 public:
  // Length of the flight direction without a character to aim at.
  static constexpr float kFreeFlight = 11.0f;
  static constexpr float kShrinkSeconds = 1.0f;
  std::string TypeName() const override { return "AquilaWeapon"; }

  eng::Ref<SmartRotation> smartRotation;
  float speed = 4.0f;
  eng::Vector2 _direction;

  void Initialized(PoolName id, bool isReverse) override;
  void Update() override;
  void FixedUpdate() override;
  void OnCollisionEnter2D(const eng::Collision2D& collision) override;
};

// The lightning bolt: flies along its right axis at 10 x speed, hurting with an area hit on every
// overlap, until it meets an arena edge.
class ThunderMelee : public MeleeCore {
 public:
  static constexpr float kBurstSize = 2.0f;
  static constexpr float kSpeedFactor = 10.0f;
  static constexpr float kShrinkSeconds = 1.0f;
  std::string TypeName() const override { return "ThunderMelee"; }

  float speed = 4.0f;
  eng::Ref<eng::ParticleSystem> lighting;
  eng::Vector2 _direction;

  void Initialized(PoolName id, bool isReverse) override;
  void Update() override;
  void FixedUpdate() override;
  void OnTriggerEnter2D(eng::Collider2D* other) override;
};

// The direction a thrown blade takes: to the nearest character's centre, else a random one of
// length kFreeFlight.
eng::Vector2 ThrowDirection(eng::Vector3 from);

// Scene markers without behaviour.
class MeleeCollision : public eng::Component {
 public:
  std::string TypeName() const override { return "MeleeCollision"; }
};
class MiniWeapon : public eng::Component {
 public:
  std::string TypeName() const override { return "MiniWeapon"; }
};

// WeaponCore: the base of every gun item. On top of ObjectCore (spawning, pooling, dragging,
// powers, actions) it owns the two-finger firing scheme (the first finger holds the gun, a second
// finger aims it and fires at a limited rate), the mirroring of the gun for left and right, the
// "Aim" mode (tap to fire, drag to move), being held and dropped by a character, and the gun's
// reactions to powers and area hits. Subclasses override Shot, and some CaculateWeaponShot and
// DisableShot.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/rigidbody2d.h"
#include "game/framework/object_template.h"
#include "game/items/fire_animation.h"
#include "game/items/item_forces.h"
#include "game/sandbox/enum_variable.h"
#include "game/sandbox/item_interfaces.h"
#include "game/sandbox/object_core.h"

class WeaponCore : public ObjectCore, public PickupWeapon {
 public:
  enum class NumberPointConnection : int { OnePoint = 0, TwoPoint = 1 };
  enum class PointPosition : int { Hand = 0, Head = 1 };

  // Stored setting written when the player first aims a gun (nothing reads it back).
  static inline const std::string kGunTutorialKey = "Gun Tutorial";
  // The delay a second finger starts from, so its first shot comes at once.
  static constexpr float kFirstShotDelay = 10.0f;
  // Powers and black holes push with (kPowerReach - distance).
  static constexpr float kPowerReach = items::kPowerReach;
  static constexpr float kBlackHoleScale = items::kBlackHoleScale;
  static constexpr float kForceScale = 0.8f;
  static constexpr float kDropUp = 2.0f;           // units a dropped gun rises
  static constexpr float kDropSeconds = 0.25f;
  static constexpr float kResizeSeconds = 0.2f;
  static constexpr float kAimTurnSeconds = 0.1f;
  // The layers the aimed-drop test skips: every layer but the drop layer.
  static constexpr int kAllButDropLayer = ~(1 << ObjectCore::kDropLayer);

  std::string TypeName() const override { return "WeaponCore"; }

  // ---- fields, in declaration order ----
  ::WeaponType WeaponType = ::WeaponType::Gun;
  ::ParticleType particleType = ::ParticleType::None;
  eng::Ref<eng::Rigidbody2D> rb;               // looked up on the first Initialized
  float WeaponDamage = 0.0f;
  int shot = -1;                               // sound id played per shot (none below 0)
  float bulletPerSecond = 1.0f;
  float bulletSpeed = 40.0f;
  float lerpDuration = 1.0f;                   // kept for the templates; nothing reads it
  eng::Quaternion rotation;                    // the aim, about the view axis
  float rateOfFire = 1.0f;                     // seconds between shots (set at start)
  float delayOfFire = kFirstShotDelay;         // seconds since the last shot
  const ObjectTemplate* bulletPrefab = nullptr;
  eng::Ref<FireAnimation> fireAnimation;
  bool isFlip = false;                         // mirrored: facing left
  eng::Ref<eng::Object> spriteObject;          // the mirrored sprite child
  eng::Ref<eng::Object> spawnButtlet;          // muzzle point
  eng::Ref<eng::Object> point;                 // aim and grab point
  std::vector<eng::Ref<eng::Collider2D>> cols;  // [0] facing right, [1] facing left
  std::vector<float> bulletSpawns;             // muzzle local y: [0] right, [1] left
  std::vector<float> points;                   // aim point local y, the same two
  bool IsUsing = false;                        // a second finger is aiming the gun
  eng::Ref<eng::Object> CharacterTransform;    // the holder
  NumberPointConnection NumberPoint = NumberPointConnection::OnePoint;
  PointPosition PositionPoint = PointPosition::Hand;
  eng::Vector3 OffSetConnect;
  bool IsInitialized = false;
  eng::Vector2 aimBeganPosition;               // where an "Aim" mode drag began
  float _lastScale = 1.0f;                     // the last Resize factor

  // ---- virtual operations WeaponCore adds, in slot order ----
  void Start() override;
  virtual void OnEnableFlip();
  virtual void OnDisableFlip();
  void Update() override;
  // Aim at the world point under the screen point, then the rate-limited shot.
  virtual void CaculateWeaponShot(eng::Vector2 screenPosition);
  virtual void Shot() {}
  virtual void DisableShot() {}
  // The hub's first-finger events.
  virtual void OnTouchBegan(eng::RaycastHit2D hit);
  virtual void OnTouchPBegan(eng::Vector2 screenPosition);
  virtual void OnTouchDrag(eng::Vector2 touchPosition);
  virtual void OnTouchEnded(eng::Vector2 touchPosition);

  // ---- ObjectCore operations it overrides ----
  void CharacterConnect(eng::Object* character) override;
  void CharacterDisconnect(eng::Object* character) override;
  void Initialized(PoolName id, bool isReverse) override;
  float GetGravityRate() const override;
  float GetScaleRate() const override { return _lastScale; }
  void OnEnable() override;
  void OnDisable() override;
  void OnTitanBlackHole(eng::Vector3 center, eng::Object* mine) override;
  void CaculateDamageAOE(eng::Vector2 direction, float _damage) override;
  void CaculateEffectAOEBlackHole(ParticleType type, eng::Vector3 center, float _damage) override;
  void FixedUpdate() override;
  void WindPower() override;
  void GravityPower() override;
  void OnActionFlip() override;
  void OnActionMakeWeightless(float value) override;
  void OnActionResize(float value) override;
  void OnActionClean() override;
  void OnActionAim() override;
  void CaculateActionAim(std::function<void()> onShot) override;
  void AddForce(eng::Vector2 direction, float force) override;
  // A held gun lets go of its holder before it goes back to its pool.
  void RemoveObject() override;

  // ---- non-virtual operations ----
  // Mirrors for a holder, without swapping colliders.
  void WeaponFlip(bool _isFlip);
  // Turns toward the nearest character (the origin without one) while selected.
  void WeaponFlip();
  void CaculateShotWithTime();
  void CaculateRotation(eng::Vector2 screenPosition);
  void CaculateRotation(const eng::Transform* _target);
  bool IsActionAim() const { return HasAction("Aim"); }
  void DisableWeaponOnTutorial();
  bool IsSelected() const { return DragState == ::DragState::Selection; }

 protected:
  void Awake() override;

 private:
  void LookUpBody();
  void SetCollidersEnabled(bool on);
  void SetCollidersTrigger(bool trigger);
  // Enables the collider of the current side (both when the gun has no pair).
  void EnableSideColliders();
  void SetSide(bool flipped, bool swapColliders);
  void KillTweens();
  eng::Rigidbody2D* Body() const { return rb.Get(); }
  // Force toward (sign +1) or away from (sign -1) a point, falling off as (reach - distance).
  void PushRelative(eng::Vector3 at, float sign, float scale, bool normalise3D);
};

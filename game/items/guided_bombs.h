// The bombs that go after the characters by themselves: a cruise missile that flies an arc down onto
// the nearest character, a walking robot that walks up to one and blows up beside it, and a drone
// that patrols high up and drops packages over its target. The missile, the robot and the package
// blow up like the other bombs (an effect, one area hit, back to their pools); the drone never
// does.
#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/tween.h"
#include "engine/math/math.h"
#include "game/framework/object_template.h"
#include "game/items/boom_core.h"

// The robot's little state player: "Move" swings its legs, "Bomb" flashes its lamp. Anything else
// (or nothing yet) stands still.
class RobotAnimator : public eng::Component {
 public:
  std::string TypeName() const override { return "RobotAnimator"; }
  std::vector<eng::Ref<eng::Object>> legs;  // turned back and forth while moving
  eng::Ref<eng::Object> lamp;               // blinks while the fuse burns

  void Play(const std::string& state);
  const std::string& state() const { return state_; }
  void Update() override;

 private:
  std::string state_;
  float clock_ = 0.0f;
};

class TomahawkBomb : public BoomCore {
 public:
  // How close the missile must come to a point of its arc before it heads for the next one.
  static constexpr float kReach = 0.01f;

  std::string TypeName() const override { return "TomahawkBomb"; }

  float DamageZone = 5.0f;
  ParticleType particleType = ParticleType::None;
  float speed = 8.0f;
  int _count = 30;                    // points of the arc
  std::vector<eng::Vector3> arrPoint;  // the arc; empty when flying straight
  int current = 0;                    // index of the point being approached
  eng::Vector2 _direction;

  // center + the spherical interpolation of (start - center) toward (end - center), for t = 0 then
  // growing by 1/count while t < 1 + 1/count (t clamped to 1): count + 1 points for a positive
  // count. A count below 1 gives no points.
  static std::vector<eng::Vector3> EvaluateSlerpPoints(eng::Vector3 start, eng::Vector3 end, eng::Vector3 center,
                                                       int count);

  void Initialized(PoolName id, bool isReverse) override;
  void Update() override;
  void Explosive();
  void OnTouchBegan(eng::RaycastHit2D hit) override;
  void InfluenceOfPower(::PowerData power) override;
  void CaculateDamageAOE(eng::Vector2 direction, float _damage) override;
  void OnCollisionEnter2D(const eng::Collision2D& collision) override;

 private:
  void Face(eng::Vector2 direction);
};

class RobotBomb : public BoomCore {
 public:
  // Seconds before it starts walking, and of its fuse once it arrived.
  static constexpr float kWaitSeconds = 1.0f;
  static constexpr float kFuseSeconds = 1.0f;
  // It stops and lights its fuse this close to its target point.
  static constexpr float kArriveDistance = 1.5f;
  // The ground probe starts this far below the robot and counts ground up to kStandDistance away.
  static constexpr float kProbeStart = 0.6f;
  static constexpr float kStandDistance = 0.75f;
  static constexpr float kProbeLength = 0.5f;

  std::string TypeName() const override { return "RobotBomb"; }

  eng::Ref<eng::Object> robot;   // carries the body and its animation
  eng::Ref<eng::Object> active;  // shown while it walks
  bool isActive = false;         // walking
  eng::Vector2 targetPosition;
  eng::Ref<RobotAnimator> animator;
  float moveSpeed = 2.0f;
  float DamageZone = 5.0f;
  ParticleType particleType = ParticleType::None;

  void Initialized(PoolName id, bool isReverse) override;
  void OnDisable() override;
  void FixedUpdate() override;
  void Explosive();
  void StartWalking();
  bool IsStanding() const;

 private:
  void CancelCalls();
  eng::Tween walkCall_;
  eng::Tween fuseCall_;
};

class DronePackageBomb : public BoomCore {
 public:
  std::string TypeName() const override { return "DronePackageBomb"; }
  float DamageZone = 5.0f;
  ParticleType particleType = ParticleType::None;
  eng::Ref<eng::Object> parent;  // the drone that dropped it

  // Taken by the drone: remembers it, doubles its size and starts whole.
  void CreateBomb(eng::Transform* drone);
  void Explosive();
  void CaculateDamageAOE(eng::Vector2 direction, float _damage) override;
  void OnCollisionEnter2D(const eng::Collision2D& collision) override;
};

class DroneBomb : public BoomCore {
 public:
  // Seconds after a drop before the next package hangs under it, and before it picks a target.
  static constexpr float kShowPackageSeconds = 2.0f;
  static constexpr float kTargetSeconds = 5.0f;
  // It drops when its x is this close to the target point's.
  static constexpr float kDropDistance = 0.1f;
  // Top climbing speed, units per second, and how close to maxHeight counts as there.
  static constexpr float kClimbSpeed = 2.0f;
  static constexpr float kHeightReach = 0.3f;
  // A new patrol goal is drawn this close to the current one.
  static constexpr float kRangeReach = 2.0f;

  std::string TypeName() const override { return "DroneBomb"; }

  eng::Ref<eng::Object> target;            // the chosen character, none when there is none
  eng::Vector2 targetPosition;
  eng::Ref<eng::Object> packageBombDemo;   // the package hanging under it
  const ObjectTemplate* packageBomb = nullptr;  // what it drops
  std::vector<eng::Ref<eng::Object>> rotations;  // the propellers
  float maxX = 0.0f, minX = 0.0f;
  float direction = 1.0f;
  float range = 0.0f;  // current patrol goal x
  float maxHeight = 5.0f;
  float amplitude = 2.0f;
  float frequency = 1.0f;
  float startY = 0.0f;
  bool reachedMaxHeight = false;
  float cd = 0.0f;  // seconds since the last drop

  void Initialized(PoolName id, bool isReverse) override;
  void Update() override;
  void FixedUpdate() override;
  void OnTouchEnded(eng::Vector2 touchPosition) override;
  void OnCollisionEnter2D(const eng::Collision2D& collision) override;
  void AutoAttack();
  void Attack();

 private:
  void NewRange();
};

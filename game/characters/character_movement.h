// Locomotion of ragdoll characters. A character walks by pushing its legs in turn, aims or swings
// its arms with the motors of the arm hinges and can hover:
//   - CharacterMovement: a character the player steers with the two sticks (walking, arm aiming,
//     the fly toggle of the fourth skill button);
//   - CharacterAutoMovement: a character that moves by itself, driven by its held weapon (walking,
//     arm swinging) and able to ride a jet pack or a parachute;
//   - CharacterGravity: on a body part, holds it at a height while its character flies.
// Both movement components take the root's movement and attack handlers while enabled.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/math.h"
#include "engine/physics/joint2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/animation.h"
#include "game/framework/pool_name.h"
#include "game/sandbox/enum_variable.h"

class UtilityCore;
class ObjectCore;
class RiddenMachine;
class CharacterSkill;

class CharacterGravity : public eng::Component {
 public:
  std::string TypeName() const override { return "CharacterGravity"; }

  float desiredHeight = 5.0f;  // world height
  float heightDifferenceThreshold = 0.1f;
  float heightAdjustmentForce = 10.0f;
  eng::Ref<eng::Rigidbody2D> rb2D;  // the part's body, found when it starts
  bool isUsing = false;

  void Start() override;
  void FixedUpdate() override;
};

// What both movement components share: the legs, the arms, the hover parts and the walk.
class CharacterLocomotion : public eng::Component {
 public:
  static inline const std::string kMoveRight = "MoveRight";
  static inline const std::string kMoveLeft = "MoveLeft";
  static inline const std::string kStopTrigger = "None";
  // Force per push: speed x this x |stick| x frame time.
  static constexpr float kStepForce = 1000.0f;

  eng::Ref<UtilityCore> utilityCore;  // the root's, found when enabled
  eng::Ref<eng::Rigidbody2D> leftLegRB, rightLegRB;
  eng::Ref<eng::AnimationController> anim;
  float speed = 2.0f;
  float legWait = 0.5f;  // seconds between the two pushes of a step
  eng::Ref<CharacterGravity> headGravity;
  std::vector<eng::Ref<CharacterGravity>> bodyGravitys;
  // Upper arms [0] and forearms [1].
  eng::Ref<eng::HingeJoint2D> leftArm0, leftArm1, rightArm0, rightArm1;

  // The root's movement event: walking.
  void Movement(eng::Vector2 movement);
  // A step toward +x: the left leg, legWait later the right leg, legWait more and done. MoveLeft is
  // the mirror, right leg first.
  eng::Routine MoveRight(float seconds, float scale);
  eng::Routine MoveLeft(float seconds, float scale);
  // Every hover part on (or off).
  void SetGravity(bool on);
  // Step routines running now.
  int RunningSteps() const { return *steps_; }

 protected:
  UtilityCore* Core() const;
  static void MotorOff(eng::HingeJoint2D* hinge);
  static void MotorOn(eng::HingeJoint2D* hinge, float motorSpeed);
  void FindCore();

 private:
  void Push(eng::Rigidbody2D* leg, float direction, float scale);
  // Keeps a step routine counted for as long as its frame lives.
  struct StepCount {
    std::shared_ptr<int> n;
    explicit StepCount(std::shared_ptr<int> cell) : n(std::move(cell)) { ++*n; }
    ~StepCount() { --*n; }
    StepCount(const StepCount&) = delete;
    StepCount& operator=(const StepCount&) = delete;
  };
  std::shared_ptr<int> steps_ = std::make_shared<int>(0);
};

class CharacterMovement : public CharacterLocomotion {
 public:
  static constexpr float kForearmSpeed = 30.0f;
  static constexpr float kUpperArmSpeed = 60.0f;
  static constexpr float kAimDeadZone = 0.1f;
  static constexpr float kAngleTolerance = 0.1f;

  std::string TypeName() const override { return "CharacterMovement"; }

  eng::Ref<::CharacterSkill> characterSkill;  // the skill slots on the same root, found when enabled
  eng::Ref<eng::Object> JetFlame;  // shown while flying

  void OnEnable() override;
  void OnDisable() override;

  void Attack(eng::Vector2 attack);
  void ChangeStateControl(bool state);
  void OnCharacterUsingSkill(CharacterSkills skills);
  void CaculateRightArm(eng::Vector2 direction);
  void CaculateLeftArm(eng::Vector2 direction);
  // Signed degrees of the vector from +x, in (-180, 180]; 0 for a vector of length 1e-5 or less.
  static float GetRadian(eng::Vector2 direction);
  static float ConvertRadianJoystick(eng::Vector2 direction, float angle);

 private:
  void SetFly(bool fly);
  // Drives the upper arm toward the target angle.
  void DriveUpperArm(eng::HingeJoint2D* arm, float target);
};

class CharacterAutoMovement : public CharacterLocomotion {
 public:
  static constexpr float kSwingDeadZone = 0.1f;
  static constexpr float kSwingLow = 20.0f;
  static constexpr float kSwingHigh = 160.0f;
  static constexpr float kMergeSeconds = 0.5f;
  static constexpr float kParachuteRay = 2.0f;
  static constexpr float kParachuteMinSpeed = 0.05f;
  static constexpr float kParachuteGravity = 0.1f;

  std::string TypeName() const override { return "CharacterAutoMovement"; }

  PoolName machineId = PoolName::None;
  bool IsMerge = false;          // a machine is moving onto the character
  bool IsMergeComplete = false;  // the character rides the machine
  eng::Ref<eng::Object> MachineTransform;
  eng::Ref<ObjectCore> MachineCore;
  float motorSpeed = 500.0f;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  void Attack(eng::Vector2 attack);
  void OnRemoveCharacter();
  void OnMachineActiveIntoCharacter(eng::Object* machine);

 private:
  RiddenMachine* Machine() const;
  // The ridden machine went back to its pool by another route: the character lets it go.
  bool MachineLost() const;
  void RestoreGravity();
  void FollowMachine();
  void Parachute();

  uint32_t machineLife_ = 0;
};

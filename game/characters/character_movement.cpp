// Walking, arm aiming and swinging, flying, hovering and riding a machine.
#include "game/characters/character_movement.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/tween.h"
#include "engine/physics/physics_world.h"
#include "game/characters/character_skill.h"
#include "game/sandbox/game_event.h"
#include "game/sandbox/item_interfaces.h"
#include "game/sandbox/utility_core.h"

using eng::Vector2;
using eng::Vector3;

namespace {

// Every layer but the body parts' and the query boxes'.
constexpr int kParachuteMask = ~((1 << 6) | (1 << 29));

}  // namespace

// ---- hovering ----

void CharacterGravity::Start() {
  // A body assigned beforehand is kept; the lookup only fills an empty reference.
  if (!rb2D) rb2D = GetComponent<eng::Rigidbody2D>();
}

void CharacterGravity::FixedUpdate() {
  if (!isUsing) return;
  eng::Rigidbody2D* body = rb2D.Get();
  if (!body) return;
  // Works like a spring towards a world height: at y 1 with a desired height of 3 the difference
  // is 2, giving an upward force of twice heightAdjustmentForce. Above the height the sign flips
  // and pushes down; within the threshold no force is added.
  const float diff = desiredHeight - transform()->position().y;
  if (std::fabs(diff) > heightDifferenceThreshold) body->AddForce({0.0f, diff * heightAdjustmentForce});
}

// ---- shared: walking ----

UtilityCore* CharacterLocomotion::Core() const { return utilityCore.Get(); }

void CharacterLocomotion::FindCore() {
  if (!utilityCore) utilityCore = GetComponent<UtilityCore>();
}

void CharacterLocomotion::MotorOff(eng::HingeJoint2D* hinge) {
  // Only the switch is cleared; the last motor speed stays stored in the joint.
  if (hinge) hinge->set_useMotor(false);
}

void CharacterLocomotion::MotorOn(eng::HingeJoint2D* hinge, float motorSpeed) {
  if (!hinge) return;
  // The motor is edited as a copy and written back, which keeps its other settings. Without
  // set_motor the new speed would not reach the joint.
  eng::JointMotor2D m = hinge->motor();
  m.motorSpeed = motorSpeed;
  hinge->set_motor(m);
  hinge->set_useMotor(true);
}

// Switches the hover parts on or off through isUsing; it does not touch the bodies' gravity scale.
void CharacterLocomotion::SetGravity(bool on) {
  if (CharacterGravity* g = headGravity.Get()) g->isUsing = on;
  for (const eng::Ref<CharacterGravity>& r : bodyGravitys)
    if (CharacterGravity* g = r.Get()) g->isUsing = on;
}

void CharacterLocomotion::Movement(Vector2 movement) {
  UtilityCore* core = Core();
  const float x = movement.x;
  // An exact comparison with no dead zone: a stick at 0.01 already counts as walking, with a
  // correspondingly weak push.
  if (x == 0.0f) {
    if (core) core->IsMovement = false;
    if (eng::AnimationController* a = anim.Get()) a->SetTrigger(kStopTrigger);
    return;
  }
  if (core) core->IsMovement = true;
  const bool flying = core && core->IsFly;
  // Flying drops only the walk animation; the leg pushes below still run and carry the character
  // sideways.
  if (!flying)
    if (eng::AnimationController* a = anim.Get()) a->Play(x > 0.0f ? kMoveRight : kMoveLeft);
  const eng::LifeToken life = eng::LifeToken::Of(gameObject());
  // The sign picks the routine and the size becomes its strength, so x of -0.5 starts MoveLeft at
  // half force. Calls do not wait for an earlier step, so steps can overlap while the stick is
  // held.
  eng::Routines::Start(this, x > 0.0f ? MoveRight(legWait, std::fabs(x)) : MoveLeft(legWait, std::fabs(x)), life);
}

void CharacterLocomotion::Push(eng::Rigidbody2D* leg, float direction, float scale) {
  if (!leg) return;
  leg->AddForce({direction * speed * kStepForce * scale * eng::Time::deltaTime(), 0.0f});
}

eng::Routine CharacterLocomotion::MoveRight(float seconds, float scale) {
  // Counted through a shared cell: the frame may be freed after the component.
  StepCount count{steps_};
  // The left leg goes first when moving right, and MoveLeft mirrors this with the right leg.
  Push(leftLegRB.Get(), 1.0f, scale);
  co_await eng::WaitSeconds{seconds};
  // Resolved only after the wait, so a leg lost in the meantime is null here and Push skips it.
  Push(rightLegRB.Get(), 1.0f, scale);
  // Nothing is pushed after this wait, but it keeps the routine, and the step count it holds,
  // alive until the second half of the step is over.
  co_await eng::WaitSeconds{seconds};
}

eng::Routine CharacterLocomotion::MoveLeft(float seconds, float scale) {
  // Counted through a shared cell: the frame may be freed after the component.
  StepCount count{steps_};
  Push(rightLegRB.Get(), -1.0f, scale);
  co_await eng::WaitSeconds{seconds};
  Push(leftLegRB.Get(), -1.0f, scale);
  co_await eng::WaitSeconds{seconds};
}

// ---- the steered character ----

void CharacterMovement::OnEnable() {
  FindCore();
  if (UtilityCore* core = Core()) {
    // OnMovement and OnAttack hold one handler each, so assigning replaces whatever was there,
    // including one set by CharacterAutoMovement on the same core. The lambdas capture a bare
    // this, which is why OnDisable must clear them.
    core->OnMovement = [this](Vector2 v) { Movement(v); };
    core->OnAttack = [this](Vector2 v) { Attack(v); };
    core->ChangeStateControl.Add(eng::bind<&CharacterMovement::ChangeStateControl>(this));
  }
  if (!characterSkill) characterSkill = GetComponent<CharacterSkill>();
  GameEvent::OnCharacterUsingSkill.Add(eng::bind<&CharacterMovement::OnCharacterUsingSkill>(this));
}

void CharacterMovement::OnDisable() {
  if (UtilityCore* core = Core()) {
    core->OnMovement = nullptr;
    core->OnAttack = nullptr;
    core->ChangeStateControl.Remove(eng::bind<&CharacterMovement::ChangeStateControl>(this));
  }
  // This event is global and can outlive the component, so a binding left behind would still be
  // called for a disabled character.
  GameEvent::OnCharacterUsingSkill.Remove(eng::bind<&CharacterMovement::OnCharacterUsingSkill>(this));
}

float CharacterMovement::GetRadian(Vector2 direction) {
  // A vector this short has no usable direction to normalize; it reads as 0 degrees.
  if (direction.magnitude() <= 1e-5f) return 0.0f;
  const Vector2 n = direction.normalized();
  float deg = std::atan2(n.y, n.x) * eng::Mathf::Rad2Deg;
  // Folds -180 into 180, so straight left has one value and results lie above -180 and up to 180.
  if (deg <= -180.0f) deg = 180.0f;
  return deg;
}

float CharacterMovement::ConvertRadianJoystick(Vector2 direction, float angle) {
  // Limits the target to the lower quarter on the stick's side. For (-1, -1) the callers pass -45,
  // which is kept, while a stick up and to the left gives 0. On the right, (1, -1) gives -135 and
  // anything upward gives -180.
  if (direction.x < 0.0f) return direction.y > 0.0f ? 0.0f : eng::Mathf::Clamp(angle, -90.0f, 0.0f);
  if (direction.x > 0.0f) return direction.y > 0.0f ? -180.0f : eng::Mathf::Clamp(angle, -180.0f, -90.0f);
  return angle;
}

void CharacterMovement::DriveUpperArm(eng::HingeJoint2D* arm, float target) {
  if (!arm) return;
  // The arm's angle is read as the direction of world down in its own space: an unrotated arm
  // reads -90, and one turned 45 degrees counterclockwise reads -135. Targets from
  // ConvertRadianJoystick use the same scale.
  const Vector3 down = arm->transform()->InverseTransformDirection(Vector3::down());
  const float current = GetRadian({down.x, down.y});
  // The motor runs at a fixed speed either way, so without a tolerance it would keep overshooting
  // and reversing around the target. From -90 to a target of -45 it runs at +kUpperArmSpeed.
  if (std::fabs(target - current) > kAngleTolerance) {
    MotorOn(arm, target > current ? kUpperArmSpeed : -kUpperArmSpeed);
  } else {
    // Held where it is: the motor stays on at rest.
    eng::JointMotor2D m = arm->motor();
    m.motorSpeed = 0.0f;
    arm->set_motor(m);
  }
}

void CharacterMovement::CaculateRightArm(Vector2 direction) {
  // This arm answers a stick held to the left and CaculateLeftArm one held to the right, so at
  // most one arm is driven at a time.
  if (direction.x >= 0.0f) {
    MotorOff(rightArm0.Get());
    MotorOff(rightArm1.Get());
    return;
  }
  MotorOn(rightArm1.Get(), kForearmSpeed);
  // Turns the stick's angle into the arm's scale: (-1, -1) is -135 degrees, and -(-135 + 180)
  // gives -45.
  const float target = ConvertRadianJoystick(direction, -(GetRadian(direction) + 180.0f));
  DriveUpperArm(rightArm0.Get(), target);
}

void CharacterMovement::CaculateLeftArm(Vector2 direction) {
  if (direction.x <= 0.0f) {
    MotorOff(leftArm0.Get());
    MotorOff(leftArm1.Get());
    return;
  }
  MotorOn(leftArm1.Get(), -kForearmSpeed);
  const float target = ConvertRadianJoystick(direction, -(GetRadian(direction) + 180.0f));
  DriveUpperArm(leftArm0.Get(), target);
}

void CharacterMovement::Attack(Vector2 attack) {
  // Returns without touching the motors, so they keep their last setting while a skill has
  // control.
  if (const CharacterSkill* skill = characterSkill.Get(); skill && skill->BlockingBySkill) return;
  // Only the sideways part counts: a stick pushed straight up still lets both arms hang loose.
  if (std::fabs(attack.x) <= kAimDeadZone) {
    MotorOff(leftArm0.Get());
    MotorOff(leftArm1.Get());
    MotorOff(rightArm0.Get());
    MotorOff(rightArm1.Get());
    return;
  }
  // Both are called each time because the one not in use switches its own motors off; otherwise
  // sweeping the stick across would leave the first arm driven.
  CaculateRightArm(attack);
  CaculateLeftArm(attack);
}

void CharacterMovement::SetFly(bool fly) {
  if (UtilityCore* core = Core()) core->IsFly = fly;
  SetGravity(fly);
  if (eng::Object* flame = JetFlame.Get()) flame->SetActive(fly);
}

void CharacterMovement::OnCharacterUsingSkill(CharacterSkills skills) {
  UtilityCore* core = Core();
  // The event reaches every enabled CharacterMovement, so the control check keeps the skill to the
  // steered character.
  if (skills != CharacterSkills::SkillFourth || !core || !core->IsControlCharacter) return;
  // Every hover part toggles on its own, as the flag does.
  core->IsFly = !core->IsFly;
  // Flipped rather than set: a part whose flag differed from the others before still differs
  // afterwards. SetFly is the call that brings them all to one state.
  if (CharacterGravity* g = headGravity.Get()) g->isUsing = !g->isUsing;
  for (const eng::Ref<CharacterGravity>& r : bodyGravitys)
    if (CharacterGravity* g = r.Get()) g->isUsing = !g->isUsing;
  if (eng::Object* flame = JetFlame.Get()) flame->SetActive(core->IsFly);
}

void CharacterMovement::ChangeStateControl(bool state) {
  // Gaining control changes nothing; losing it ends any flight, so a character does not go on
  // hovering unsteered.
  if (state) return;
  SetFly(false);
}

// ---- the self-moving character ----

void CharacterAutoMovement::OnEnable() {
  FindCore();
  UtilityCore* core = Core();
  if (!core) return;
  core->OnMovement = [this](Vector2 v) { Movement(v); };
  core->OnAttack = [this](Vector2 v) { Attack(v); };
  core->OnRemoveCharacter.Add(eng::bind<&CharacterAutoMovement::OnRemoveCharacter>(this));
  core->OnMachineActiveIntoCharacter.Add(eng::bind<&CharacterAutoMovement::OnMachineActiveIntoCharacter>(this));
}

void CharacterAutoMovement::OnDisable() {
  UtilityCore* core = Core();
  if (!core) return;
  core->OnMovement = nullptr;
  core->OnAttack = nullptr;
  core->OnRemoveCharacter.Remove(eng::bind<&CharacterAutoMovement::OnRemoveCharacter>(this));
  core->OnMachineActiveIntoCharacter.Remove(eng::bind<&CharacterAutoMovement::OnMachineActiveIntoCharacter>(this));
}

void CharacterAutoMovement::Attack(Vector2 attack) {
  if (std::fabs(attack.x) <= kSwingDeadZone) {
    MotorOff(rightArm0.Get());
    MotorOff(leftArm0.Get());
    return;
  }
  // Here the arm matches the stick's side, the reverse of CharacterMovement.
  const bool right = attack.x > 0.0f;
  eng::HingeJoint2D* arm = (right ? rightArm0 : leftArm0).Get();
  MotorOff((right ? leftArm0 : rightArm0).Get());
  if (!arm) return;
  const Vector3 up = arm->transform()->up();
  const Vector2 axis{-up.x, -up.y};
  // The unsigned angle between the arm's downward axis and world down: 0 when hanging, 90 when
  // level, 180 when raised.
  const float theta = axis.magnitude() > 0.0f ? Vector2::Angle(axis, {0.0f, -1.0f}) : 0.0f;
  const float sign = right ? -1.0f : 1.0f;
  // Below kSwingLow the arm is driven one way, above kSwingHigh the other. Between them nothing is
  // set, so a running motor keeps its direction and the arm swings back and forth while the stick
  // is held.
  if (theta < kSwingLow)
    MotorOn(arm, sign * motorSpeed);
  else if (theta > kSwingHigh)
    MotorOn(arm, -sign * motorSpeed);
}

RiddenMachine* CharacterAutoMovement::Machine() const {
  // MachineTransform is filled only when the merge completes; before that the machine is found
  // through MachineCore.
  eng::Object* m = MachineTransform.Get();
  if (!m) m = MachineCore ? MachineCore->gameObject() : nullptr;
  return m ? m->GetComponent<RiddenMachine>() : nullptr;
}

bool CharacterAutoMovement::MachineLost() const {
  ObjectCore* core = MachineCore.Get();
  if (!core) return true;
  eng::Object* o = core->gameObject();
  // A live reference is not enough, because a pooled object survives its return. An inactive one
  // is lost, and a changed life means it was spawned again for another use.
  return !o->activeInHierarchy() || o->life() != machineLife_;
}

void CharacterAutoMovement::RestoreGravity() {
  // GetGravityRate still holds the player's chosen rate, since the parachute changes only the
  // bodies through SetGravityRate.
  if (UtilityCore* core = Core()) core->SetGravityRate(core->GetGravityRate());
}

void CharacterAutoMovement::OnMachineActiveIntoCharacter(eng::Object* machine) {
  UtilityCore* core = Core();
  if (!machine || !core) return;
  // One machine at a time: a new one first lets the old one go.
  if (core->IsMachine) OnRemoveCharacter();
  IsMerge = true;
  ObjectCore* mc = machine->GetComponent<ObjectCore>();
  // Any previous machine has been let go by now, so an object without an ObjectCore leaves the
  // character with none.
  if (!mc) {
    IsMerge = false;
    return;
  }
  MachineCore = mc;
  machineLife_ = machine->life();
  machineId = mc->Id;
  core->IsMachine = true;
  mc->CharacterConnect(gameObject());
  eng::Transform* t = machine->transform();
  // An older tween on the machine would pull it away from the character during the merge.
  eng::Tweens::KillAll(t);
  eng::Ref<CharacterAutoMovement> self = this;
  eng::Ref<eng::Object> target = machine;
  // The destination is the character's position at this moment. If it moves during the merge, the
  // machine arrives slightly off and FollowMachine snaps it into place on the next update.
  eng::Tw::Move(t, core->GetPosition(), kMergeSeconds)
      .SetLife(eng::LifeToken::Of(machine))
      .OnComplete([self, target] {
        CharacterAutoMovement* m = self.Get();
        // The character may have let go, or taken another machine, while this tween ran. In the
        // second case IsMerge is true again for the new machine, so the target must be compared as
        // well.
        if (!m || !m->IsMerge || m->MachineCore.Get() == nullptr || m->MachineCore->gameObject() != target.Get()) return;
        m->MachineTransform = target;
        m->IsMerge = false;
        m->IsMergeComplete = true;
        // Only the jet pack starts on arrival; a parachute waits for Parachute() to detect a fall.
        if (m->machineId == PoolName::JetPack) {
          if (RiddenMachine* r = m->Machine()) r->UsingMachine(true);
          if (UtilityCore* c = m->Core()) c->IsFly = true;
          m->SetGravity(true);
        }
      });
}

void CharacterAutoMovement::OnRemoveCharacter() {
  UtilityCore* core = Core();
  if (!core || !core->IsMachine) return;
  // Cleared first, so a repeated release stops at the check above.
  core->IsMachine = false;
  IsMergeComplete = false;
  IsMerge = false;
  // A lost machine may already serve someone else, so it is not switched off or disconnected. The
  // character's own state is still undone below.
  ObjectCore* mc = MachineLost() ? nullptr : MachineCore.Get();
  if (mc)
    if (RiddenMachine* r = mc->GetComponent<RiddenMachine>()) r->UsingMachine(false);
  if (mc) mc->CharacterDisconnect(gameObject());
  // Saved before the reset, because the two checks below need to know which effects to undo.
  const PoolName was = machineId;
  machineId = PoolName::None;
  if (was == PoolName::Parachute) RestoreGravity();
  if (was == PoolName::JetPack) {
    core->IsFly = false;
    SetGravity(false);
  }
  MachineTransform = nullptr;
  MachineCore = nullptr;
}

void CharacterAutoMovement::FollowMachine() {
  UtilityCore* core = Core();
  eng::Object* machine = MachineTransform.Get();
  if (!core || !machine) return;
  eng::Object* center = core->GetCenter();
  // The machine is moved to the character, not the other way round, and takes the rotation of its
  // center, or none when there is no center.
  machine->transform()->SetPositionAndRotation(core->GetPosition(),
                                               center ? center->transform()->rotation() : eng::Quaternion::identity());
}

void CharacterAutoMovement::Parachute() {
  UtilityCore* core = Core();
  RiddenMachine* machine = Machine();
  if (!core || !machine) return;
  const Vector2 velocity = core->GetVelocity();
  // Below this vertical speed the parachute stays as it is, open or closed.
  if (std::fabs(velocity.y) < kParachuteMinSpeed) return;
  eng::Object* center = core->GetCenter();
  const Vector3 up = center ? center->transform()->up() : Vector3::up();
  const Vector3 from = core->GetPosition();
  // Cast along the character's own downward axis, so a tilted body looks for ground at a tilt. The
  // mask keeps its own parts from counting as ground.
  const eng::RaycastHit2D hit =
      eng::Physics2D::Raycast({from.x, from.y}, {-up.x, -up.y}, kParachuteRay, kParachuteMask);
  if (!hit.collider) {
    // Opens only with nothing in reach below, while falling and not being dragged. The
    // IsUsingMachine checks here and below make each change happen once, not on every frame.
    if (!machine->IsUsingMachine() && core->DragState == ::DragState::None && velocity.y < 0.0f) {
      machine->UsingMachine(true);
      core->SetGravityRate(kParachuteGravity);
    }
  } else if (machine->IsUsingMachine()) {
    machine->UsingMachine(false);
    RestoreGravity();
  }
}

void CharacterAutoMovement::Update() {
  UtilityCore* core = Core();
  if (!core || !core->IsMachine) return;
  // A machine taken back by its pool (the remove tool, a clean-up) is let go as if released.
  if (MachineLost()) {
    OnRemoveCharacter();
    return;
  }
  // During the merge the tween moves the machine; following it here as well would override the
  // tween.
  if (!IsMergeComplete) return;
  FollowMachine();
  if (machineId == PoolName::Parachute) Parachute();
}

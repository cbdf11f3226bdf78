// Walking, arm aiming and swinging, flying, hovering and riding a machine.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/physics/collider2d.h"
#include "engine/physics/joint2d.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/animation.h"
#include "game/characters/character_movement.h"
#include "game/characters/character_skill.h"
#include "game/content/arena.h"
#include "game/sandbox/game_event.h"
#include "game/sandbox/item_interfaces.h"
#include "game/sandbox/utility_core.h"
#include "tests/characters/character_fixture.h"

using eng::Vector2;
using eng::Vector3;

namespace {

// ---- a bare rig: a root with a UtilityCore, two free legs and two arm pairs, no gravity ----

class Rig {
 public:
  // The type parameter picks the self-moving or the steered locomotion, while the tests reach both
  // through the base pointer and cast when they need more. A Rig is only pointers and a counter,
  // so a copy refers to the same objects. characterSkill and the hover parts are left unset; tests
  // that need them attach them afterwards.
  template <class Movement>
  static Rig Make() {
    Rig r;
    r.root = eng::Object::Create("rig");
    r.core = r.root->AddComponent<UtilityCore>();
    r.move = r.root->AddComponent<Movement>();
    r.anim = r.root->AddComponent<eng::AnimationController>();
    for (const char* s : {"Idle", "MoveRight", "MoveLeft"}) r.anim->AddState({.name = s, .length = 1.0f, .loop = true});
    r.anim->AddTransition("", "None", "Idle");
    r.move->anim = r.anim;
    r.move->leftLegRB = r.Body("leg-left", {-1.0f, 0.0f});
    r.move->rightLegRB = r.Body("leg-right", {1.0f, 0.0f});
    r.move->leftArm0 = r.Hinge("arm-left-0");
    r.move->leftArm1 = r.Hinge("arm-left-1");
    r.move->rightArm0 = r.Hinge("arm-right-0");
    r.move->rightArm1 = r.Hinge("arm-right-1");
    return r;
  }
  eng::Rigidbody2D* Body(const char* name, Vector2 at) {
    eng::Object* o = eng::Object::Create(name, root);
    // Everything is lifted by 20 units: the legs end up at (-1, 20) and (1, 20).
    o->transform()->SetPosition({at.x, at.y + 20.0f, 0.0f});
    auto* rb = o->AddComponent<eng::Rigidbody2D>();
    rb->set_gravityScale(0.0f);
    o->AddComponent<eng::BoxCollider2D>()->set_size({0.5f, 0.5f});
    return rb;
  }
  eng::HingeJoint2D* Hinge(const char* name) {
    // The counter spaces the arm bodies three units apart, at x = 0, 3, 6 and 9 and height 25.
    // With boxes half a unit wide they touch neither each other nor the legs.
    Body(name, {static_cast<float>(hinges++) * 3.0f, 5.0f});
    // The body is found again by its name, so names must be unique within one rig.
    auto* h = root->FindChild(name)->AddComponent<eng::HingeJoint2D>();
    h->set_motor({0.0f, 150.0f});
    return h;
  }
  eng::Object* root = nullptr;
  UtilityCore* core = nullptr;
  CharacterLocomotion* move = nullptr;
  eng::AnimationController* anim = nullptr;
  int hinges = 0;
};

class LocomotionTest : public CharacterSceneTest {};

// ---- walking ----

TEST_F(LocomotionTest, EachStepPushesOneLegThenTheOtherLegWaitLater) {
  struct Case {
    float stick;
    bool leftFirst;
  };
  // A stick to the right pushes the left leg first, a stick to the left the right leg. Multiplying
  // by the sign of the stick lets one "greater than zero" check serve both directions.
  for (const Case c : {Case{0.5f, true}, Case{-0.5f, false}, Case{1.0f, true}}) {
    SCOPED_TRACE(c.stick);
    Rig r = Rig::Make<CharacterAutoMovement>();
    eng::Rigidbody2D* first = (c.leftFirst ? r.move->leftLegRB : r.move->rightLegRB).Get();
    eng::Rigidbody2D* second = (c.leftFirst ? r.move->rightLegRB : r.move->leftLegRB).Get();
    r.move->Movement({c.stick, 0.0f});
    Frames(3);
    const float sign = c.stick > 0.0f ? 1.0f : -1.0f;
    EXPECT_GT(first->velocity().x * sign, 0.0f);
    // Exactly zero is a fair demand here: with no gravity and no contact, only a push can move the
    // second leg.
    EXPECT_FLOAT_EQ(second->velocity().x, 0.0f);
    const float firstSpeed = std::fabs(first->velocity().x);
    RunSeconds(0.5f);
    EXPECT_GT(second->velocity().x * sign, 0.0f);
    // The same push on both legs.
    EXPECT_NEAR(std::fabs(second->velocity().x), firstSpeed, firstSpeed * 0.2f);
    RunSeconds(0.6f);
    // About 1.1 seconds after the call the routine must have ended by itself, with no release of
    // the stick.
    EXPECT_EQ(r.move->RunningSteps(), 0);
    // The next rig is built at the same coordinates, so this one is switched off to keep its
    // bodies out of the way.
    r.root->SetActive(false);
  }
}

TEST_F(LocomotionTest, PushGrowsWithTheStick) {
  Rig a = Rig::Make<CharacterAutoMovement>();
  Rig b = Rig::Make<CharacterAutoMovement>();
  a.move->Movement({0.5f, 0.0f});
  b.move->Movement({1.0f, 0.0f});
  Frames(2);
  // Twice the stick must give twice the speed, so the push is linear in the stick. The left leg is
  // compared because it is the one pushed at once when the stick points right.
  EXPECT_NEAR(b.move->leftLegRB->velocity().x, 2.0f * a.move->leftLegRB->velocity().x, 0.05f);
}

TEST_F(LocomotionTest, WalkingStatesAndReleasingLetsRunningStepsFinish) {
  Rig r = Rig::Make<CharacterAutoMovement>();
  struct Step {
    float stick;
    bool fly;
    bool movement;
    const char* state;
  };
  // The rows run on one rig, one frame apart, so the routines overlap on purpose. The last row
  // shows that IsMovement and the walk animation are separate: flying keeps the first and
  // suppresses the second.
  const Step steps[] = {
      {1.0f, false, true, "MoveRight"},
      {-0.3f, false, true, "MoveLeft"},
      {0.0f, false, false, "Idle"},
      {0.7f, true, true, "Idle"},  // a flying character walks without the walk
  };
  for (const Step& s : steps) {
    r.core->IsFly = s.fly;
    r.move->Movement({s.stick, 0.0f});
    Frames(1);
    EXPECT_EQ(r.core->IsMovement, s.movement) << s.stick;
    EXPECT_EQ(r.anim->currentState(), s.state) << s.stick;
  }
  // Three routines were started; releasing stopped none of them.
  EXPECT_EQ(r.move->RunningSteps(), 3);
  // The right leg is watched because the sticks 1.0 and 0.7 push it second. Those two pushes are
  // still waiting at this point, and must arrive although the stick is released again on the next
  // line.
  const float before = r.move->rightLegRB->velocity().x;
  r.move->Movement({0.0f, 0.0f});
  RunSeconds(0.55f);
  EXPECT_NE(r.move->rightLegRB->velocity().x, before);  // the second pushes still came
  RunSeconds(0.6f);
  EXPECT_EQ(r.move->RunningSteps(), 0);
}

TEST_F(LocomotionTest, ACharacterHeldWalkingCrossesTheFloor) {
  CharacterControl* c = Spawn(PoolName::Character, {-6.0f, -3.0f, 0.0f});
  ASSERT_TRUE(c);
  RunSeconds(1.0f);  // standing
  const float start = c->GetPosition().x;
  for (int i = 0; i < 180; ++i) {
    // Sent every frame, as a held stick would be, so many steps are asked for while earlier ones
    // still run.
    c->OnMovementMethod({1.0f, 0.0f});
    Frames(1);
  }
  EXPECT_GT(c->GetPosition().x, start + 1.0f);
  EXPECT_TRUE(c->IsMovement);
  c->OnMovementMethod({0.0f, 0.0f});
  // No frame runs after the release, so the flag has to fall inside the call itself.
  EXPECT_FALSE(c->IsMovement);
}

// ---- arms of the self-moving character ----

TEST_F(LocomotionTest, AutoArmSwingsBetweenTwentyAndOneSixtyDegrees) {
  struct Case {
    float attackX;
    float armTurn;  // degrees the swinging upper arm is turned from hanging
    bool motorOn;
    float speed;  // when on
  };
  // The turn is measured from hanging. 0 lies below the 20-degree limit and 170 above the
  // 160-degree one, so the motor is driven one way or the other; 90 lies between them and changes
  // nothing. For the left arm both the angles and the speeds change sign.
  const Case cases[] = {
      {1.0f, 0.0f, true, -500.0f},   // right arm hanging: swing forward
      {1.0f, 170.0f, true, 500.0f},  // right arm up: swing back
      {-1.0f, 0.0f, true, 500.0f},   // left arm, mirrored
      {-1.0f, -170.0f, true, -500.0f},
      {1.0f, 90.0f, false, 0.0f},    // in between: the motor keeps its last setting (off here)
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.attackX << " / " << k.armTurn);
    Rig r = Rig::Make<CharacterAutoMovement>();
    auto* move = static_cast<CharacterAutoMovement*>(r.move);
    eng::HingeJoint2D* arm = (k.attackX > 0 ? move->rightArm0 : move->leftArm0).Get();
    eng::HingeJoint2D* other = (k.attackX > 0 ? move->leftArm0 : move->rightArm0).Get();
    // Switched on beforehand, so finding it off afterwards proves that Attack did it.
    other->set_useMotor(true);
    arm->transform()->SetEulerAngles({0.0f, 0.0f, k.armTurn});
    // Attack is called directly and read without a frame, so the arm still has exactly the angle
    // set above.
    move->Attack({k.attackX, 0.0f});
    EXPECT_EQ(arm->useMotor(), k.motorOn);
    if (k.motorOn) {
      EXPECT_FLOAT_EQ(arm->motor().motorSpeed, k.speed);
    }
    EXPECT_FALSE(other->useMotor());
    r.root->SetActive(false);
  }
}

TEST_F(LocomotionTest, SmallAttackSwitchesBothUpperArmsOff) {
  Rig r = Rig::Make<CharacterAutoMovement>();
  auto* move = static_cast<CharacterAutoMovement*>(r.move);
  move->rightArm0->set_useMotor(true);
  move->leftArm0->set_useMotor(true);
  // The stick is pushed fully up but hardly sideways, and still counts as small: what decides is
  // the x part, not the length of the vector.
  move->Attack({0.1f, 1.0f});
  EXPECT_FALSE(move->rightArm0->useMotor());
  EXPECT_FALSE(move->leftArm0->useMotor());
}

// ---- arms and flight of the steered character ----

TEST(CharacterAim, AnglesAndJoystickConversion) {
  struct Case {
    Vector2 v;
    float radian;
  };
  // The result is in degrees, whatever the method's name suggests: 0 to the right, 90 up, 180
  // left, and negative below the horizontal. The length of the vector plays no part, as (0, -2)
  // still gives -90.
  for (const Case& c : {Case{{1, 0}, 0.0f}, Case{{0, 1}, 90.0f}, Case{{-1, 0}, 180.0f}, Case{{0, -2}, -90.0f},
                        Case{{-1, -1}, -135.0f}, Case{{1e-6f, 0}, 0.0f}})
    EXPECT_NEAR(CharacterMovement::GetRadian(c.v), c.radian, 1e-4f) << c.v.x << "," << c.v.y;

  struct Conv {
    Vector2 dir;
    float angle, out;
  };
  // The signs of the direction choose the range the angle is held in. Down and left keeps it
  // within -90 to 0, so -120 becomes -90, 30 becomes 0 and -45 passes. Down and right keeps it
  // within -180 to -90, so 0 becomes -90. The rows pointing up end at 0 on the left and -180 on
  // the right. With x at zero the angle comes back unchanged.
  for (const Conv& c : {Conv{{-1, 1}, -45, 0}, Conv{{-1, -1}, -120, -90}, Conv{{-1, -1}, 30, 0},
                        Conv{{-1, -1}, -45, -45}, Conv{{1, 1}, -100, -180}, Conv{{1, -1}, 0, -90},
                        Conv{{1, -1}, -200, -180}, Conv{{0, -1}, 33, 33}})
    EXPECT_FLOAT_EQ(CharacterMovement::ConvertRadianJoystick(c.dir, c.angle), c.out) << c.dir.x << "," << c.dir.y;
}

TEST_F(LocomotionTest, SteeredAimDrivesTheArmOnTheAimedSide) {
  Rig r = Rig::Make<CharacterMovement>();
  auto* move = static_cast<CharacterMovement*>(r.move);
  // The upper arm turned away from the target of straight out to the left (-90).
  move->rightArm0->transform()->SetEulerAngles({0.0f, 0.0f, 30.0f});
  // Both left motors start on, so the checks below can show that aiming with the other arm
  // switches them off.
  move->leftArm0->set_useMotor(true);
  move->leftArm1->set_useMotor(true);
  // A stick to the left drives the joints named right here. That is the reverse of the self-moving
  // character, where a positive x drives rightArm0, so don't carry the side rule from one class to
  // the other.
  move->Attack({-1.0f, 0.0f});
  EXPECT_TRUE(move->rightArm1->useMotor());
  EXPECT_FLOAT_EQ(move->rightArm1->motor().motorSpeed, 30.0f);
  EXPECT_TRUE(move->rightArm0->useMotor());
  // Down in the arm's frame sits at -120: the target -90 is above it.
  EXPECT_FLOAT_EQ(move->rightArm0->motor().motorSpeed, 60.0f);
  EXPECT_FALSE(move->leftArm0->useMotor());
  EXPECT_FALSE(move->leftArm1->useMotor());

  // At the target the motor rests on.
  move->rightArm0->transform()->SetEulerAngles({0.0f, 0.0f, 0.0f});
  move->Attack({-1.0f, 0.0f});
  EXPECT_TRUE(move->rightArm0->useMotor());
  EXPECT_FLOAT_EQ(move->rightArm0->motor().motorSpeed, 0.0f);

  // A centred stick lets all four go; a blocking skill freezes them as they are.
  move->Attack({0.05f, 0.0f});
  EXPECT_FALSE(move->rightArm0->useMotor());
  EXPECT_FALSE(move->rightArm1->useMotor());
  auto* skill = r.root->AddComponent<CharacterSkill>();
  move->characterSkill = skill;
  skill->BlockingBySkill = true;
  // A full stick would normally bring an arm's motors on, as it did above for the other side.
  // Since the left motors were off before the call, finding one still off shows that the block
  // stopped Attack from touching them.
  move->Attack({1.0f, 0.0f});
  EXPECT_FALSE(move->leftArm1->useMotor());
}

TEST_F(LocomotionTest, FourthSkillTogglesFlightOnlyWhileSteered) {
  Rig r = Rig::Make<CharacterMovement>();
  auto* move = static_cast<CharacterMovement*>(r.move);
  // Two arm bodies serve as the head and body parts, since the rig has no others. The list needs
  // at least one entry for the check of bodyGravitys[0] below.
  move->headGravity = r.root->FindChild("arm-left-0")->AddComponent<CharacterGravity>();
  move->bodyGravitys.emplace_back(r.root->FindChild("arm-left-1")->AddComponent<CharacterGravity>());
  eng::Object* flame = eng::Object::Create("flame", r.root);
  flame->SetActive(false);
  move->JetFlame = flame;

  struct Step {
    CharacterSkills skill;
    bool steered;
    bool fly;
  };
  // Flight carries over from row to row, so the order matters. The last row leaves the character
  // flying, which the checks after the loop need as their starting point.
  const Step steps[] = {
      {CharacterSkills::SkillFourth, false, false},  // not steered: ignored
      {CharacterSkills::SkillFourth, true, true},
      {CharacterSkills::SkillFirst, true, true},     // other skills: ignored
      {CharacterSkills::SkillFourth, true, false},
      {CharacterSkills::SkillFourth, true, true},
  };
  for (const Step& s : steps) {
    r.core->IsControlCharacter = s.steered;
    // The skill goes out through the shared event, not to this rig directly. Whether the rig
    // reacts depends on IsControlCharacter, which is why the first row changes nothing.
    GameEvent::OnCharacterUsingSkillMethod(s.skill);
    EXPECT_EQ(r.core->IsFly, s.fly);
    EXPECT_EQ(move->headGravity->isUsing, s.fly);
    EXPECT_EQ(move->bodyGravitys[0]->isUsing, s.fly);
    EXPECT_EQ(flame->activeSelf(), s.fly);
  }
  // SetControl is used from here on instead of the bare field, because landing is a result of the
  // call that ends control.
  r.core->SetControl(true);  // taking control changes nothing
  EXPECT_TRUE(r.core->IsFly);
  r.core->SetControl(false);  // letting go lands the character
  EXPECT_FALSE(r.core->IsFly);
  EXPECT_FALSE(move->headGravity->isUsing);
  EXPECT_FALSE(flame->activeSelf());
}

// ---- hovering ----

TEST_F(LocomotionTest, HoverPartClimbsToItsHeightOnlyWhileUsed) {
  auto make = [](bool on) {
    eng::Object* o = eng::Object::Create("part");
    // The two parts stand six units apart so that the climbing one cannot disturb the other. With
    // gravity at zero the unused part must stay at exactly 0, so any lift would show.
    o->transform()->SetPosition({on ? -3.0f : 3.0f, 0.0f, 0.0f});
    auto* rb = o->AddComponent<eng::Rigidbody2D>();
    rb->set_gravityScale(0.0f);
    // The drag takes the swing out of the climb, so the part has settled near its height when it
    // is read.
    rb->set_drag(2.0f);
    o->AddComponent<eng::BoxCollider2D>()->set_size({0.3f, 0.3f});
    auto* g = o->AddComponent<CharacterGravity>();
    g->desiredHeight = 3.0f;
    g->isUsing = on;
    return o;
  };
  eng::Object* on = make(true);
  eng::Object* off = make(false);
  RunSeconds(6.0f);
  EXPECT_NEAR(on->transform()->position().y, 3.0f, 0.4f);
  EXPECT_FLOAT_EQ(off->transform()->position().y, 0.0f);
}

// ---- riding a machine ----

class FakeMachine : public ObjectCore, public RiddenMachine {
 public:
  bool on = false;
  int switches = 0;
  void UsingMachine(bool use) override {
    on = use;
    ++switches;
  }
  bool IsUsingMachine() const override { return on; }
};

class RideTest : public LocomotionTest {
 protected:
  FakeMachine* Machine(PoolName id, Vector3 at) {
    eng::Object* o = eng::Object::Create("machine");
    o->transform()->SetPosition(at);
    auto* m = o->AddComponent<FakeMachine>();
    m->Id = id;
    return m;
  }
  static CharacterAutoMovement* Move(CharacterControl* c) { return c->GetComponent<CharacterAutoMovement>(); }
  // True only when the head and each body part has the wanted state. A missing part gives false
  // for either value of on, so asking for "all off" also fails on a character that was wired
  // incompletely.
  static bool AllGravity(CharacterAutoMovement* m, bool on) {
    bool all = m->headGravity && m->headGravity->isUsing == on;
    for (auto& g : m->bodyGravitys) all = all && g && g->isUsing == on;
    return all;
  }
  static float PartGravity(CharacterControl* c) { return c->characterParts[0]->GetRB()->gravityScale(); }
};

TEST_F(RideTest, JetPackMergesThenFliesAndLettingGoEndsTheHoverAtOnce) {
  CharacterControl* c = Spawn(PoolName::Character, {0.0f, -2.0f, 0.0f});
  ASSERT_TRUE(c);
  CharacterAutoMovement* move = Move(c);
  FakeMachine* jet = Machine(PoolName::JetPack, {3.0f, 0.0f, 0.0f});
  // The machine is claimed at once, with IsMachine, IsConnection and its ID set, but must stay
  // switched off until the merge is over. Flying and hovering start only then.
  c->OnMachineActiveIntoCharacterMethod(jet->gameObject());
  EXPECT_TRUE(move->IsMerge);
  EXPECT_TRUE(c->IsMachine);
  EXPECT_TRUE(jet->IsConnection);
  EXPECT_EQ(move->machineId, PoolName::JetPack);
  EXPECT_FALSE(jet->on);
  RunSeconds(0.6f);
  EXPECT_FALSE(move->IsMerge);
  EXPECT_TRUE(move->IsMergeComplete);
  EXPECT_TRUE(jet->on);
  EXPECT_TRUE(c->IsFly);
  EXPECT_TRUE(AllGravity(move, true));
  RunSeconds(1.0f);
  // The machine follows the torso.
  EXPECT_NEAR((jet->transform()->position() - c->GetPosition()).magnitude(), 0.0f, 0.2f);

  // Everything below is read without a frame in between, so letting go has to undo flight, hover
  // and connection in the call itself.
  c->OnRemoveCharacterMethod();
  EXPECT_FALSE(c->IsMachine);
  EXPECT_FALSE(c->IsFly);
  EXPECT_FALSE(jet->on);
  EXPECT_FALSE(jet->IsConnection);
  EXPECT_TRUE(AllGravity(move, false));
  EXPECT_EQ(move->machineId, PoolName::None);
  EXPECT_EQ(move->MachineCore.Get(), nullptr);
}

TEST_F(RideTest, ParachuteOpensOnlyWhileFallingFreeAndClosesNearTheGround) {
  CharacterControl* c = Spawn(PoolName::Character, {0.0f, 3.5f, 0.0f});
  ASSERT_TRUE(c);
  CharacterAutoMovement* move = Move(c);
  FakeMachine* chute = Machine(PoolName::Parachute, {0.0f, 3.5f, 0.0f});
  c->OnMachineActiveIntoCharacterMethod(chute->gameObject());
  // Held by the player while it merges and starts to fall: it stays shut.
  c->DragState = DragState::Selection;
  RunSeconds(0.7f);
  ASSERT_TRUE(move->IsMergeComplete);
  EXPECT_FALSE(chute->on);
  c->DragState = DragState::None;
  Frames(3);
  EXPECT_TRUE(chute->on);
  // While the parachute is open the body part falls at a tenth of its normal gravity. The scale
  // must return to 1 on closing, or the character would go on floating.
  EXPECT_FLOAT_EQ(PartGravity(c), 0.1f);
  // Down to the floor: it closes within two units of it and the gravity comes back.
  for (int i = 0; i < 900 && chute->on; ++i) Frames(1);
  EXPECT_FALSE(chute->on);
  // The extra 0.2 above the two units leaves room for where the torso is when the closing is
  // noticed.
  EXPECT_LT(c->GetPosition().y, content::kFloorTopY + 2.2f);
  EXPECT_FLOAT_EQ(PartGravity(c), 1.0f);
}

TEST_F(RideTest, MachineTakenBackByItsPoolIsLetGo) {
  CharacterControl* c = Spawn(PoolName::Character, {0.0f, -2.0f, 0.0f});
  ASSERT_TRUE(c);
  CharacterAutoMovement* move = Move(c);
  FakeMachine* jet = Machine(PoolName::JetPack, {1.0f, -2.0f, 0.0f});
  c->OnMachineActiveIntoCharacterMethod(jet->gameObject());
  RunSeconds(0.6f);
  ASSERT_TRUE(c->IsFly);
  // Neither the character nor the machine is told. One frame must be enough for the character to
  // see that its machine is inactive and to end the ride.
  jet->gameObject()->SetActive(false);  // another route put it away
  Frames(1);
  EXPECT_FALSE(c->IsMachine);
  EXPECT_FALSE(c->IsFly);
  EXPECT_TRUE(AllGravity(move, false));
  EXPECT_EQ(move->MachineTransform.Get(), nullptr);
  // Back out of its pool, it is no longer dragged to the character.
  jet->gameObject()->SetActive(true);
  jet->transform()->SetPosition({5.0f, 0.0f, 0.0f});
  // The character stands near x = 0. A reference kept by mistake would pull the machine away from
  // 5 within these frames.
  Frames(5);
  EXPECT_FLOAT_EQ(jet->transform()->position().x, 5.0f);
}

}  // namespace

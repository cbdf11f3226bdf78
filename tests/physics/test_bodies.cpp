/*
 * Checks how a Rigidbody2D and its object's transform drive each other across fixed steps. A test
 * builds a small scene, changes the body or the transform, runs steps, and compares the pose on
 * both sides. Simulation writes poses out to transforms, while transform writes, reparenting and
 * reactivation must flow back into the body. Expected numbers rest on a fixed step of 0.02 s, so
 * 50 steps make one second. Gravity stays on unless a test sets it to zero.
 */
#include <cmath>

#include "tests/physics/physics_test_util.h"

using namespace eng;
using physics_test::MakeBall;
using physics_test::MakeBox;

namespace {

class BodyTest : public physics_test::PhysicsTest {};

TEST_F(BodyTest, FallsUnderGravityAndWritesThePoseBack) {
  Object* ball = MakeBall("ball", {0, 10}, 0.5f);
  Steps(50);  // one second
  float y = ball->transform()->position().y;
  // The exact fall is 4.905, but Box2D updates velocity before position, which gives 9.81 * 0.0004
  // * 1275, about 5.0. The tolerance covers that difference.
  EXPECT_NEAR(y, 10.0f - 0.5f * 9.81f, 0.15f);
  auto* rb = ball->GetComponent<Rigidbody2D>();
  EXPECT_NEAR(rb->velocity().y, -9.81f, 0.05f);
  EXPECT_FLOAT_EQ(rb->position().y, y);
}

TEST_F(BodyTest, TimeScaleZeroStopsEverything) {
  Object* ball = MakeBall("ball", {0, 10}, 0.5f);
  ball->GetComponent<Rigidbody2D>()->set_velocity({3, 0});
  Time::SetTimeScale(0.0f);
  uint32_t steps = PhysicsWorld::Get().stepCount();
  // Frames are run directly because Steps waits for the step count to rise, which is just what
  // must not happen here. These 120 frames are two seconds of unscaled time.
  for (int i = 0; i < 120; ++i) Engine::Get().RunFrame(1.0f / 60.0f);
  EXPECT_EQ(PhysicsWorld::Get().stepCount(), steps);
  EXPECT_FLOAT_EQ(ball->transform()->position().x, 0.0f);
  EXPECT_FLOAT_EQ(ball->transform()->position().y, 10.0f);
  Time::SetTimeScale(1.0f);
  Steps(5);
  // The velocity set before the pause has survived it: 5 steps at 3 units/s cover about 0.3.
  EXPECT_GT(ball->transform()->position().x, 0.1f);
}

TEST_F(BodyTest, FastSmallBulletStopsAtThinWall) {
  Physics2D::SetGravity({0, 0});
  struct Case {
    const char* name;
    bool dynamicWall;
  };
  for (Case c : {Case{"static wall", false}, Case{"dynamic wall", true}}) {
    SCOPED_TRACE(c.name);
    Engine::Get().ResetForTests();
    Object* wall = MakeBox("wall", {0, 0}, {0.05f, 4}, c.dynamicWall);
    // The heavy wall barely gives way, so a bullet that hits it cannot carry it far to the right.
    if (c.dynamicWall) wall->GetComponent<Rigidbody2D>()->set_mass(1000.0f);
    Object* bullet = MakeBall("bullet", {-5, 0}, 0.03f);
    auto* rb = bullet->GetComponent<Rigidbody2D>();
    // By default Box2D sweeps fast dynamic bodies against static ones but not against other
    // dynamic ones, so the dynamic wall is the case that depends on this mode.
    rb->set_collisionDetectionMode(CollisionDetectionMode2D::Continuous);
    rb->set_velocity({300, 0});  // 6 units per step, the wall is 0.05 thick
    Steps(10);
    // The wall is centred on x = 0, so a positive x would mean the bullet had passed through it.
    EXPECT_LT(bullet->transform()->position().x, 0.0f);
  }
}

TEST_F(BodyTest, TransformWriteTeleportsAndKeepsVelocity) {
  Physics2D::SetGravity({0, 0});
  Object* ball = MakeBall("ball", {0, 0}, 0.5f);
  auto* rb = ball->GetComponent<Rigidbody2D>();
  rb->set_velocity({1, 0});
  Steps(1);
  ball->transform()->SetPosition({10, 5, 0});
  EXPECT_FLOAT_EQ(rb->position().x, 10.0f);  // the getter syncs first
  Steps(1);
  // One step at 1 unit/s adds 0.02 to the new place; the 0.02 travelled before the write is gone.
  EXPECT_NEAR(ball->transform()->position().x, 10.02f, 1e-4f);
  EXPECT_NEAR(ball->transform()->position().y, 5.0f, 1e-4f);
  EXPECT_NEAR(rb->velocity().x, 1.0f, 1e-5f);
}

TEST_F(BodyTest, ReparentingUnderAMovingParentCarriesABody) {
  Physics2D::SetGravity({0, 0});
  Object* carrier = Object::Create("carrier");
  Object* ball = MakeBall("ball", {1, 0}, 0.25f);
  // The carrier is still at the origin here, so the ball keeps its place at x = 1 and the later
  // move of 5 brings it to 6. The carrier has no body, so the change can reach the ball's body
  // through the transforms alone.
  ball->transform()->SetParent(carrier->transform());
  carrier->transform()->SetPosition({5, 0, 0});
  Steps(1);
  EXPECT_NEAR(ball->GetComponent<Rigidbody2D>()->position().x, 6.0f, 1e-4f);
}

TEST_F(BodyTest, DeactivationDisablesAndReactivationRereadsTheTransform) {
  Object* ball = MakeBall("ball", {0, 0}, 0.5f);
  Steps(1);
  ball->SetActive(false);
  EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), nullptr);
  // One step of falling has put y slightly below zero, about -0.004, so the value is read rather
  // than assumed.
  float y = ball->transform()->position().y;
  Steps(20);
  EXPECT_FLOAT_EQ(ball->transform()->position().y, y);  // not simulated meanwhile
  ball->transform()->SetPosition({20, 0, 0});
  ball->SetActive(true);
  EXPECT_NE(Physics2D::OverlapPoint({20, 0}), nullptr);
  // The old place must be empty as well, or the body would have come back at the pose it had when
  // it was switched off.
  EXPECT_EQ(Physics2D::OverlapPoint({0, y}), nullptr);
  Steps(1);
  EXPECT_LT(ball->transform()->position().y, 0.0f);  // falling again from the new place
}

TEST_F(BodyTest, SimulatedOffStopsTheBodyAndHidesItFromQueries) {
  Object* ball = MakeBall("ball", {0, 0}, 0.5f);
  auto* rb = ball->GetComponent<Rigidbody2D>();
  rb->set_simulated(false);
  Steps(10);
  // Gravity is on, so an unchanged height shows the body was left out of the steps.
  EXPECT_FLOAT_EQ(ball->transform()->position().y, 0.0f);
  EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), nullptr);
  rb->set_simulated(true);
  // No step runs in between: the query itself must already see the change.
  EXPECT_NE(Physics2D::OverlapPoint({0, 0}), nullptr);
}

TEST_F(BodyTest, ForceActsForOneStepImpulseAtOnce) {
  Physics2D::SetGravity({0, 0});
  Object* ball = MakeBall("ball", {0, 0}, 0.5f);
  auto* rb = ball->GetComponent<Rigidbody2D>();
  rb->set_mass(2.0f);
  EXPECT_FLOAT_EQ(rb->mass(), 2.0f);
  rb->AddForce({100, 0});
  Steps(3);
  // 100 / 2 * 0.02 gives 1 unit/s. Had the force lasted through all three steps, the result would
  // be 3.
  EXPECT_NEAR(rb->velocity().x, 100.0f / 2.0f * Time::fixedDeltaTime(), 1e-4f);
  rb->AddForce({0, 4}, ForceMode2D::Impulse);
  // 4 / 2 = 2, read back before any further step runs.
  EXPECT_NEAR(rb->velocity().y, 2.0f, 1e-5f);
}

TEST_F(BodyTest, MassFollowsDensityUntilSet) {
  Object* box = MakeBox("box", {0, 0}, {2, 1}, true);
  auto* rb = box->GetComponent<Rigidbody2D>();
  // An area of 2 at density 1 weighs 2; tripling the density below makes it 6.
  EXPECT_NEAR(rb->mass(), 2.0f, 1e-4f);
  box->GetComponent<BoxCollider2D>()->set_density(3.0f);
  EXPECT_NEAR(rb->mass(), 6.0f, 1e-4f);
  rb->set_mass(1.0f);
  box->GetComponent<BoxCollider2D>()->set_size({4, 4});
  // At density 3 the 4 by 4 box would weigh 48, but a mass set by hand outlasts later shape
  // changes.
  EXPECT_NEAR(rb->mass(), 1.0f, 1e-4f);
}

TEST_F(BodyTest, MovePositionAndRotationReachTheTargetThenRestoreVelocity) {
  Object* box = MakeBox("box", {0, 0}, {1, 1}, true);
  auto* rb = box->GetComponent<Rigidbody2D>();
  rb->set_velocity({0, 0});
  rb->MovePosition({0.5f, 0.25f});
  rb->MoveRotation(30.0f);
  Steps(1);
  EXPECT_NEAR(rb->position().x, 0.5f, 1e-3f);
  // With gravity on, a single step of free fall would shift y by about 0.004, more than this
  // tolerance, so the move has to override it.
  EXPECT_NEAR(rb->position().y, 0.25f, 1e-3f);
  EXPECT_NEAR(rb->rotation(), 30.0f, 0.05f);
  EXPECT_NEAR(box->transform()->eulerAngles().z, 30.0f, 0.05f);
  // Covering 0.5 in one step takes 25 units/s. That speed must not remain on the body afterwards.
  EXPECT_NEAR(rb->velocity().x, 0.0f, 1e-4f);
  EXPECT_NEAR(rb->angularVelocity(), 0.0f, 1e-3f);
}

TEST_F(BodyTest, MoveRotationTakesTheShortWay) {
  Physics2D::SetGravity({0, 0});
  Object* box = MakeBox("box", {0, 0}, {1, 1}, true);
  box->transform()->SetEulerAngles({0, 0, 350});
  auto* rb = box->GetComponent<Rigidbody2D>();
  rb->MoveRotation(10.0f);
  Steps(1);
  // The turn from 350 to 10 is 20 degrees forward, not 340 back. DeltaAngle treats 10 and 370 as
  // the same heading, so either reading passes.
  EXPECT_NEAR(Mathf::DeltaAngle(rb->rotation(), 10.0f), 0.0f, 0.05f);
}

// A frozen rotation holds whatever turns the body: a rotation move, a set spin, or a joint to a
// turning body; the body still moves and falls.
TEST_F(BodyTest, FrozenRotationHoldsAgainstMovesSpinAndJoints) {
  Object* box = MakeBox("box", {0, 0}, {1, 1}, true);
  box->transform()->SetEulerAngles({0, 0, 40});
  auto* rb = box->GetComponent<Rigidbody2D>();
  rb->set_constraints(RigidbodyConstraints2D::FreezeRotation);
  Object* wheel = MakeBox("wheel", {1.5f, 0}, {1, 1}, true);
  auto* hinge = box->AddComponent<HingeJoint2D>();
  hinge->set_connectedBody(wheel->GetComponent<Rigidbody2D>());
  hinge->set_anchor({0.75f, 0});
  for (int i = 0; i < 30; ++i) {
    // A move lasts for one step and the joint slows the wheel, so both are renewed before each
    // step to keep pushing against the frozen angle.
    rb->MoveRotation(0.0f);
    wheel->GetComponent<Rigidbody2D>()->set_angularVelocity(360.0f);
    Steps(1);
  }
  EXPECT_NEAR(rb->rotation(), 40.0f, 0.01f);
  rb->set_angularVelocity(200.0f);
  Steps(10);
  EXPECT_NEAR(rb->rotation(), 40.0f, 0.01f);
  EXPECT_LT(box->transform()->position().y, -0.2f);
  // Freed again, the same move turns it (the joint still pulls, so not all the way).
  rb->set_constraints(RigidbodyConstraints2D::None);
  rb->MoveRotation(0.0f);
  Steps(1);
  // The body started at 40, so this asks for a turn of at least 10 degrees once the freeze is
  // lifted.
  EXPECT_LT(rb->rotation(), 30.0f);
}

TEST_F(BodyTest, FreezePositionHoldsTheAxisButTransformWritesMoveIt) {
  Object* ball = MakeBall("ball", {0, 0}, 0.5f);
  auto* rb = ball->GetComponent<Rigidbody2D>();
  rb->set_constraints(RigidbodyConstraints2D::FreezePositionY);
  rb->set_velocity({1, 0});
  Steps(10);
  EXPECT_NEAR(ball->transform()->position().y, 0.0f, 1e-5f);
  // The free axis still moves: 10 steps at 1 unit/s make about 0.2.
  EXPECT_GT(ball->transform()->position().x, 0.1f);
  ball->transform()->SetPosition({0, 3, 0});
  Steps(5);
  // The write lifts the ball along the frozen axis, and the freeze then holds the new height
  // instead of pulling it back to 0.
  EXPECT_NEAR(ball->transform()->position().y, 3.0f, 1e-5f);
  rb->set_constraints(RigidbodyConstraints2D::FreezeAll);
  rb->AddTorque(100.0f, ForceMode2D::Impulse);
  float x = ball->transform()->position().x;
  Steps(5);
  // The ball was moving at 1 unit/s, which would add 0.1 over these 5 steps if x were still free.
  EXPECT_NEAR(ball->transform()->position().x, x, 1e-5f);
  EXPECT_NEAR(rb->rotation(), 0.0f, 1e-4f);
}

TEST_F(BodyTest, SwitchingTypesAtRuntime) {
  Object* ball = MakeBall("ball", {0, 0}, 0.5f);
  auto* rb = ball->GetComponent<Rigidbody2D>();
  rb->set_velocity({2, 2});
  rb->set_bodyType(RigidbodyType2D::Static);
  // Going static drops the velocity, so later type changes do not bring the old motion back.
  EXPECT_EQ(rb->velocity(), Vector2::zero());
  Steps(5);
  EXPECT_FLOAT_EQ(ball->transform()->position().y, 0.0f);
  rb->set_bodyType(RigidbodyType2D::Kinematic);
  rb->set_velocity({0, 1});
  Steps(10);
  EXPECT_NEAR(ball->transform()->position().y, 0.2f, 1e-3f);  // no gravity on a kinematic body
  rb->set_bodyType(RigidbodyType2D::Dynamic);
  Steps(5);
  // Gravity acts again and takes about 0.98 off the 1 unit/s within 5 steps.
  EXPECT_LT(rb->velocity().y, 1.0f);
}

TEST_F(BodyTest, SleepingAndWaking) {
  MakeBox("floor", {0, -0.5f}, {10, 1}, false);
  Object* box = MakeBox("box", {0, 0.5f}, {1, 1}, true);
  auto* rb = box->GetComponent<Rigidbody2D>();
  // 1.2 seconds, well past the half second of rest Box2D asks for before it puts a body to sleep.
  Steps(60);
  EXPECT_TRUE(rb->IsSleeping());
  rb->WakeUp();
  EXPECT_FALSE(rb->IsSleeping());
  rb->Sleep();
  EXPECT_TRUE(rb->IsSleeping());
  Physics2D::SetGravity({0, 5});  // a gravity change reaches resting bodies
  Steps(5);
  // An upward pull of 5 raises the box by 5 * 0.0004 * 15 = 0.03 in 5 steps, from 0.5 to about
  // 0.53.
  EXPECT_GT(box->transform()->position().y, 0.52f);
}

// Resting bodies are passed over when poses are written back; what moves them by hand must still
// move them, body and transform together.
TEST_F(BodyTest, SleepingBodiesMovedByHandOrByTheirParentGoAlong) {
  struct Case {
    const char* name;
    bool carried;  // moved through a parent, not directly
  } cases[] = {{"moved by hand", false}, {"carried by its parent", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();  // a fresh world per case
    MakeBox("floor", {0, -0.5f}, {40, 1}, false);
    Object* carrier = Object::Create("carrier");
    Object* box = MakeBox("box", {0, 0.5f}, {1, 1}, true);
    // Attached while the carrier is at the origin, so the box stays on the floor and can fall
    // asleep there.
    if (c.carried) box->transform()->SetParent(carrier->transform());
    auto* rb = box->GetComponent<Rigidbody2D>();
    Steps(60);
    ASSERT_TRUE(rb->IsSleeping());
    if (c.carried)
      carrier->transform()->SetPosition({3, 0, 0});
    else
      box->transform()->SetPosition({3, 0.5f, 0});
    // The floor reaches from -20 to 20, so at x = 3 the box still has support and should stay at
    // 0.5.
    Steps(30);
    EXPECT_NEAR(box->transform()->position().x, 3.0f, 1e-3f);
    EXPECT_NEAR(box->transform()->position().y, 0.5f, 0.02f);
    EXPECT_NEAR(rb->position().x, box->transform()->position().x, 1e-4f);
    EXPECT_NEAR(rb->position().y, box->transform()->position().y, 1e-4f);
  }
}

TEST_F(BodyTest, ASleepingBodyStaysPutUnderAMovingParentBody) {
  // The parent's pose, written back first, drags the child's transform along; the child's own
  // body is asleep on the floor and its transform must come back to it.
  MakeBox("floor", {0, -0.5f}, {40, 1}, false);
  Object* mover = MakeBox("mover", {0, 6}, {1, 1}, true, RigidbodyType2D::Kinematic);
  Object* box = MakeBox("box", {0, 0.5f}, {1, 1}, true, RigidbodyType2D::Dynamic, mover);
  auto* rb = box->GetComponent<Rigidbody2D>();
  Steps(60);
  ASSERT_TRUE(rb->IsSleeping());
  mover->GetComponent<Rigidbody2D>()->set_velocity({2, 0});
  Steps(30);
  // 30 steps at 2 units/s move the parent by 1.2, far enough to show if the child had been dragged
  // along.
  EXPECT_GT(mover->transform()->position().x, 1.0f);
  // Putting the child's transform back must not count as a move by hand, which would wake the
  // body.
  EXPECT_TRUE(rb->IsSleeping());
  EXPECT_NEAR(box->transform()->position().x, 0.0f, 1e-3f);
  EXPECT_NEAR(box->transform()->position().y, rb->position().y, 1e-4f);
}

TEST_F(BodyTest, MirroredBodyKeepsItsMirrorWhileTurning) {
  Physics2D::SetGravity({0, 0});
  Object* box = MakeBox("box", {0, 0}, {1, 1}, true);
  // Half a turn about y flips the x axis, so seen in 2D the box is mirrored and its determinant is
  // negative.
  box->transform()->SetEulerAngles({0, 180, 0});
  auto* rb = box->GetComponent<Rigidbody2D>();
  rb->set_angularVelocity(90.0f);
  Steps(10);
  const Matrix4x4& m = box->transform()->localToWorldMatrix();
  EXPECT_LT(m.Det2(), 0.0f);
  // The half turn reads as a rotation of 180, and 90 degrees/s over 0.2 s adds 18.
  EXPECT_NEAR(Mathf::DeltaAngle(rb->rotation(), 180.0f + 18.0f), 0.0f, 0.1f);
}

TEST_F(BodyTest, BadInputsAreRefused) {
  Object* ball = MakeBall("ball", {0, 0}, 0.5f);
  auto* rb = ball->GetComponent<Rigidbody2D>();
  rb->set_velocity({NAN, 0});
  rb->AddForce({INFINITY, 0});
  rb->set_mass(-1.0f);
  rb->MovePosition({NAN, NAN});
  // Two steps are enough to carry an accepted NaN or infinity through the solver into the
  // transform.
  Steps(2);
  EXPECT_TRUE(std::isfinite(ball->transform()->position().x));
  EXPECT_GT(rb->mass(), 0.0f);
  // A second body on one object stays inert.
  auto* second = ball->AddComponent<Rigidbody2D>();
  EXPECT_EQ(second->b2body(), nullptr);
  // The collider stays with the first body, so adding a second one does not split the object.
  EXPECT_EQ(ball->GetComponent<CircleCollider2D>()->attachedRigidbody(), rb);
}

}  // namespace

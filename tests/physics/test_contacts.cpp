/*
 * Runs small 2D scenes and checks which collision and trigger callbacks each object hears, how
 * often, and with what data. A test builds boxes and balls, puts a ContactLog on the objects of
 * interest, moves the world on with Steps and then compares counts. Where both sides carry a log,
 * the same touch is read twice, with mirrored normals and velocities. Some handlers change the
 * scene while callbacks are being delivered, and the counts show what the rest of that delivery
 * still does.
 */
#include "tests/physics/physics_test_util.h"

using namespace eng;
using physics_test::ContactLog;
using physics_test::MakeBall;
using physics_test::MakeBox;

namespace {

class ContactTest : public physics_test::PhysicsTest {};

TEST_F(ContactTest, EnterStayExitOnceEachAfterTheStep) {
  Physics2D::SetGravity({0, 0});
  Object* wall = MakeBox("wall", {2, 0}, {1, 4}, false);
  auto* wallLog = wall->AddComponent<ContactLog>();
  Object* ball = MakeBall("ball", {0, 0}, 0.25f);
  auto* ballLog = ball->AddComponent<ContactLog>();
  auto* rb = ball->GetComponent<Rigidbody2D>();
  rb->set_velocity({5, 0});
  float xAtEnter = 0;
  ballLog->onEnter = [&](const Collision2D&) {
    xAtEnter = ball->transform()->position().x;
    rb->set_bodyType(RigidbodyType2D::Dynamic);  // the world is unlocked here
    EXPECT_EQ(Physics2D::OverlapPoint({2, 0}), wall->GetComponent<BoxCollider2D>());
  };
  Steps(30);
  ASSERT_EQ(ballLog->enters, 1);
  ASSERT_EQ(wallLog->enters, 1);
  EXPECT_FALSE(ballLog->inStepAtCall);
  EXPECT_GT(xAtEnter, 1.0f);  // poses were written back before delivery
  // Relative velocity is the other side's minus one's own: the wall sees 5 - 0 = 5, the ball 0 - 5
  // = -5.
  EXPECT_NEAR(wallLog->relativeVelocity.x, 5.0f, 0.01f);
  EXPECT_NEAR(ballLog->relativeVelocity.x, -5.0f, 0.01f);
  EXPECT_NEAR(ballLog->normal.x, -1.0f, 1e-3f);  // from the wall toward the ball
  EXPECT_NEAR(wallLog->normal.x, 1.0f, 1e-3f);
  // The wall is 1 wide around x = 2, so its near face lies at 1.5.
  EXPECT_NEAR(ballLog->point.x, 1.5f, 0.05f);
  EXPECT_EQ(ballLog->other, wall->GetComponent<BoxCollider2D>());
  EXPECT_EQ(wallLog->otherBody, rb);
  // The wall was made without a Rigidbody2D, so the ball has a collider to report but no body.
  EXPECT_EQ(ballLog->otherBody, nullptr);
  // Counting from the recorded enter step keeps the check independent of which of the 30 steps
  // made the contact.
  int stepsTouching = static_cast<int>(PhysicsWorld::Get().stepCount() - ballLog->enterStep);
  EXPECT_EQ(ballLog->stays, stepsTouching);
  EXPECT_EQ(wallLog->stays, stepsTouching);
  EXPECT_EQ(ballLog->exits, 0);
  ball->transform()->SetPosition({-5, 0, 0});
  Steps(3);
  EXPECT_EQ(ballLog->exits, 1);
  EXPECT_EQ(wallLog->exits, 1);
  EXPECT_EQ(ballLog->enters, 1);
}

TEST_F(ContactTest, DeliveredToTheColliderObjectAndItsBodyObject) {
  MakeBox("floor", {0, -0.5f}, {10, 1}, false);
  Object* root = Object::Create("root");
  root->transform()->SetPosition({0, 2, 0});
  root->AddComponent<Rigidbody2D>();
  auto* rootLog = root->AddComponent<ContactLog>();
  // foot gets no body of its own, so its collider belongs to the Rigidbody2D on root and a single
  // landing must reach both logs.
  Object* foot = MakeBox("foot", {0, 1.5f}, {0.5f, 0.5f}, false, RigidbodyType2D::Dynamic, root);
  auto* footLog = foot->AddComponent<ContactLog>();
  Steps(80);
  EXPECT_EQ(rootLog->enters, 1);
  EXPECT_EQ(footLog->enters, 1);
  EXPECT_EQ(rootLog->own, foot->GetComponent<BoxCollider2D>());
}

// A handler that deactivates its own object: the object hears nothing more, the other side still
// gets its callback and can read the first side.
class Deactivator : public Component {
 public:
  void OnCollisionEnter2D(const Collision2D&) override { gameObject()->SetActive(false); }
};

TEST_F(ContactTest, DeactivationDuringDeliveryStopsOnlyThatObject) {
  Physics2D::SetGravity({0, 0});
  Object* bullet = MakeBall("bullet", {0, 0}, 0.1f);
  // Added ahead of the log: bulletLog can stay at zero only if this handler runs before the log on
  // the same object is called.
  bullet->AddComponent<Deactivator>();
  auto* bulletLog = bullet->AddComponent<ContactLog>();
  bullet->GetComponent<Rigidbody2D>()->set_velocity({10, 0});
  Object* target = MakeBox("target", {1, 0}, {0.5f, 0.5f}, false);
  auto* targetLog = target->AddComponent<ContactLog>();
  std::string seen;
  targetLog->onEnter = [&](const Collision2D& c) { seen = c.gameObject->name(); };
  Steps(10);
  EXPECT_FALSE(bullet->activeSelf());
  EXPECT_EQ(bulletLog->enters, 0);
  EXPECT_EQ(targetLog->enters, 1);
  EXPECT_EQ(seen, "bullet");
}

TEST_F(ContactTest, TriggersGetEnterStayExitAndARuntimeToggleRaisesEnter) {
  Physics2D::SetGravity({0, 0});
  Object* zone = MakeBox("zone", {0, 0}, {2, 2}, false);
  zone->GetComponent<BoxCollider2D>()->set_isTrigger(true);
  auto* zoneLog = zone->AddComponent<ContactLog>();
  Object* ball = MakeBall("ball", {0, 0}, 0.25f);
  auto* ballLog = ball->AddComponent<ContactLog>();
  Steps(5);
  EXPECT_EQ(zoneLog->triggerEnters, 1);
  EXPECT_EQ(ballLog->triggerEnters, 1);
  EXPECT_EQ(zoneLog->enters, 0);
  EXPECT_GE(zoneLog->triggerStays, 3);
  ball->transform()->SetPosition({10, 0, 0});
  Steps(2);
  EXPECT_EQ(zoneLog->triggerExits, 1);
  // A solid collider made trigger while touching gets a fresh trigger enter.
  Object* floor = MakeBox("floor", {20, -0.5f}, {4, 1}, false);
  auto* floorLog = floor->AddComponent<ContactLog>();
  // The box's bottom is at 0.5 - 0.5 = 0, exactly the floor's top, so the two touch without any
  // fall.
  Object* box = MakeBox("box", {20, 0.5f}, {1, 1}, true);
  box->GetComponent<Rigidbody2D>()->set_gravityScale(0.0f);
  Steps(3);
  EXPECT_EQ(floorLog->enters, 1);
  box->GetComponent<BoxCollider2D>()->set_isTrigger(true);
  Steps(2);
  EXPECT_EQ(floorLog->exits, 1);
  EXPECT_EQ(floorLog->triggerEnters, 1);
}

TEST_F(ContactTest, ScaleRebuildsDoNotRepeatEnter) {
  MakeBox("floor", {0, -0.5f}, {10, 1}, false);
  Object* box = MakeBox("box", {0, 0.5f}, {1, 1}, true);
  auto* log = box->AddComponent<ContactLog>();
  Steps(10);
  ASSERT_EQ(log->enters, 1);
  for (int i = 0; i < 10; ++i) {
    // Sizes run from 1.00 to 1.09, growing about the centre, so the bottom presses into the floor
    // and the touch should carry over each change of shape.
    box->transform()->SetLocalScale(Vector3::one() * (1.0f + 0.01f * static_cast<float>(i)));
    Steps(1);
  }
  EXPECT_EQ(log->enters, 1);
  EXPECT_EQ(log->exits, 0);
}

TEST_F(ContactTest, KinematicAndStaticNeverTouch) {
  MakeBox("floor", {0, -0.5f}, {10, 1}, false);
  // The box reaches down to 0.2 - 0.5 = -0.3, well into the floor, so silence cannot come from a
  // gap.
  Object* k = MakeBox("k", {0, 0.2f}, {1, 1}, true, RigidbodyType2D::Kinematic);
  auto* log = k->AddComponent<ContactLog>();
  Steps(5);
  EXPECT_EQ(log->enters, 0);
}

}  // namespace

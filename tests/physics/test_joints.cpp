/*
 * Links bodies with the different 2D joints, steps the world and checks where the bodies end up
 * and whether each joint reports itself active. A test usually creates the bodies in their
 * starting pose, adds the joint to one of them, names the other as connected body and sets the
 * options before the first Steps. Lengths and anchors that are not given are taken from that pose,
 * so the order of placing and joining matters. The expected numbers rest on steps of 0.02 s, as
 * the motor test shows with 50 steps for 90 degrees at 90 degrees per second.
 */
#include <cmath>
#include <vector>

#include "tests/physics/physics_test_util.h"

using namespace eng;
using physics_test::MakeBall;
using physics_test::MakeBox;

namespace {

class JointTest : public physics_test::PhysicsTest {};

// One row of the ragdoll: a box and the hinge that ties it to its parent. Positions are in the
// space of the ragdoll's root, not of the parent limb, while the anchor is measured from the
// limb's own centre.
struct Limb {
  const char* name;
  Vector2 pos, size;
  // BuildRagdoll uses this to index its list of parts, so inserting or moving a row means
  // renumbering the parents that refer to later rows.
  int parent;       // index into the limb table, -1 for the torso
  Vector2 anchor;   // in the limb's own space
  // Hinge limits in degrees, with min not above max; unused for the torso, which gets no hinge.
  float min, max;
};

// Ten boxes, nine limited hinges: torso, head, two arms of two parts, two legs of two parts.
const std::vector<Limb>& RagdollTable() {
  // Anchors and positions have to agree: the head's centre at 0.75 with its anchor at -0.2 puts
  // the neck at 0.55, just above the torso's top at 0.5. Arms and upper legs mirror their limits
  // from left to right by negating and swapping them, such as 0 to 120 against -120 to 0, while
  // both lower legs share one range.
  static const std::vector<Limb> t = {
      {"torso", {0, 0}, {0.6f, 1.0f}, -1, {0, 0}, 0, 0},
      {"head", {0, 0.75f}, {0.4f, 0.4f}, 0, {0, -0.2f}, -30, 30},
      {"upper-arm-l", {-0.45f, 0.25f}, {0.3f, 0.5f}, 0, {0, 0.2f}, -90, 90},
      {"lower-arm-l", {-0.45f, -0.25f}, {0.25f, 0.5f}, 2, {0, 0.2f}, 0, 120},
      {"upper-arm-r", {0.45f, 0.25f}, {0.3f, 0.5f}, 0, {0, 0.2f}, -90, 90},
      {"lower-arm-r", {0.45f, -0.25f}, {0.25f, 0.5f}, 4, {0, 0.2f}, -120, 0},
      {"upper-leg-l", {-0.15f, -0.8f}, {0.3f, 0.6f}, 0, {0, 0.25f}, -40, 60},
      {"lower-leg-l", {-0.15f, -1.4f}, {0.25f, 0.6f}, 6, {0, 0.25f}, -90, 0},
      {"upper-leg-r", {0.15f, -0.8f}, {0.3f, 0.6f}, 0, {0, 0.25f}, -60, 40},
      {"lower-leg-r", {0.15f, -1.4f}, {0.25f, 0.6f}, 8, {0, 0.25f}, -90, 0},
  };
  return t;
}

// Works in three passes: create and place all boxes, hinge them to their parents, then switch off
// collisions for each of the 45 pairs. The result keeps the table's order, so element 0 is the
// torso.
std::vector<Object*> BuildRagdoll(Vector2 at, float tilt) {
  Object* root = Object::Create("ragdoll");
  root->transform()->SetPosition({at.x, at.y, 0});
  root->transform()->SetEulerAngles({0, 0, tilt});
  std::vector<Object*> parts;
  for (const Limb& l : RagdollTable()) {
    Object* p = MakeBox(l.name, {0, 0}, l.size, true, RigidbodyType2D::Dynamic, root);
    // Placed in local space after parenting, so that the root's position and tilt carry over to
    // the limb.
    p->transform()->SetLocalPosition({l.pos.x, l.pos.y, 0});
    p->set_layer(6);
    parts.push_back(p);
  }
  // Hinges wait for a second pass, when each part that a parent index can name exists and stands
  // in its final pose.
  for (size_t i = 0; i < parts.size(); ++i) {
    const Limb& l = RagdollTable()[i];
    if (l.parent < 0) continue;
    auto* h = parts[i]->AddComponent<HingeJoint2D>();
    h->set_connectedBody(parts[static_cast<size_t>(l.parent)]->GetComponent<Rigidbody2D>());
    // The parent's side of the hinge is left to auto-configuration, which is why the limbs must
    // already be placed here.
    h->set_anchor(l.anchor);
    h->set_useLimits(true);
    h->set_limits({l.min, l.max});
    h->set_useMotor(true);  // a motor holding speed 0 with little torque acts as joint friction
    h->set_motor({0.0f, 0.5f});
  }
  // Parts of one body pass through each other, as characters do.
  for (size_t i = 0; i < parts.size(); ++i)
    for (size_t j = i + 1; j < parts.size(); ++j)
      Physics2D::IgnoreCollision(parts[i]->GetComponent<Collider2D>(), parts[j]->GetComponent<Collider2D>());
  return parts;
}

TEST_F(JointTest, RagdollFallsSettlesAndStaysWithinItsLimits) {
  // Centre -1 and height 2 put the floor's top at y = 0, which the height checks at the end rely
  // on.
  MakeBox("floor", {0, -1}, {40, 2}, false)->set_layer(20);
  std::vector<Object*> parts = BuildRagdoll({0, 4}, 35.0f);
  parts[0]->GetComponent<Rigidbody2D>()->set_angularVelocity(200.0f);
  float worstLanding = 0, worstResting = 0;  // degrees past a limit
  for (int s = 0; s < 400; ++s) {
    Steps(1);
    for (Object* p : parts) {
      // The torso has no hinge of its own and is skipped.
      auto* h = p->GetComponent<HingeJoint2D>();
      if (!h) continue;
      JointAngleLimits2D l = h->limits();
      float a = h->jointAngle();
      // The first 200 steps cover the fall and the impact, the rest the settled pose; each half
      // keeps its own maximum because the bounds differ.
      float& worst = s < 200 ? worstLanding : worstResting;
      // Both differences are negative inside the limits, so the maximum stays at 0 there. With
      // limits 0 to 120 and an angle of 123 they are -123 and 3, which records 3 degrees.
      worst = std::max({worst, l.min - a, a - l.max});
    }
  }
  // The solver lets a limit give by its angular slop (2 degrees) at rest, more in a hard landing.
  EXPECT_LT(worstLanding, 20.0f);
  EXPECT_LT(worstResting, 3.0f);
  for (Object* p : parts) {
    SCOPED_TRACE(p->name());
    auto* rb = p->GetComponent<Rigidbody2D>();
    EXPECT_GT(p->transform()->position().y, -0.1f);        // on the floor, not through it
    EXPECT_LT(p->transform()->position().y, 1.5f);         // fell down
    EXPECT_LT(rb->velocity().magnitude(), 0.05f);          // settled
    if (auto* h = p->GetComponent<HingeJoint2D>()) {
      EXPECT_TRUE(h->IsActive());
    }
  }
}

TEST_F(JointTest, DisabledHingeLetsALimbFallAndEnablingReattachesIt) {
  Object* torso = MakeBox("torso", {0, 5}, {1, 1}, true, RigidbodyType2D::Kinematic);
  Object* arm = MakeBox("arm", {0, 4}, {0.3f, 1}, true);
  auto* hinge = arm->AddComponent<HingeJoint2D>();
  hinge->set_connectedBody(torso->GetComponent<Rigidbody2D>());
  // Turned off so that the explicit connected anchor below is the one in force, also after the arm
  // has fallen.
  hinge->set_autoConfigureConnectedAnchor(false);
  // The arm's top is at 4 + 0.5 and the torso's underside at 5 - 0.5, so both anchors meet at y =
  // 4.5 and the arm starts without a correction.
  hinge->set_anchor({0, 0.5f});
  hinge->set_connectedAnchor({0, -0.5f});
  Steps(30);
  EXPECT_TRUE(hinge->IsActive());
  EXPECT_NEAR(arm->transform()->position().y, 4.0f, 0.02f);
  hinge->set_enabled(false);
  EXPECT_FALSE(hinge->IsActive());
  Steps(30);
  // 30 steps are 0.6 s of free fall, about 1.8 units, which takes the arm from 4 to roughly 2.2.
  EXPECT_LT(arm->transform()->position().y, 2.5f);
  hinge->set_enabled(true);
  Steps(150);
  EXPECT_TRUE(hinge->IsActive());
  // Tests the hinged end instead of the centre, since the arm may still be swinging a little after
  // being pulled back.
  Vector3 top = arm->transform()->TransformPoint({0, 0.5f, 0});
  EXPECT_NEAR(top.x, 0.0f, 0.05f);
  EXPECT_NEAR(top.y, 4.5f, 0.05f);
  EXPECT_LT(arm->GetComponent<Rigidbody2D>()->velocity().magnitude(), 0.5f);
}

TEST_F(JointTest, AJointToADisabledBodyIsInertUntilItComesBack) {
  Object* anchor = MakeBox("anchor", {0, 5}, {1, 1}, true, RigidbodyType2D::Static);
  Object* weight = MakeBox("weight", {0, 3}, {0.5f, 0.5f}, true);
  auto* rope = weight->AddComponent<DistanceJoint2D>();
  // No length is given, so the joint takes the 2 units between the bodies, and the weight should
  // hang still at y = 3.
  rope->set_connectedBody(anchor->GetComponent<Rigidbody2D>());
  Steps(10);
  EXPECT_TRUE(rope->IsActive());
  EXPECT_NEAR(weight->transform()->position().y, 3.0f, 0.02f);
  anchor->SetActive(false);
  Steps(10);
  EXPECT_FALSE(rope->IsActive());
  EXPECT_LT(weight->transform()->position().y, 2.8f);
  anchor->SetActive(true);
  Steps(1);
  EXPECT_TRUE(rope->IsActive());
  // Destroyed for good: stays inert and logs nothing fatal.
  Object::DestroyImmediate(anchor);
  Steps(2);
  EXPECT_FALSE(rope->IsActive());
}

TEST_F(JointTest, SpringFrequencyZeroIsRigidAndRopeOnlyHoldsTheMaximum) {
  Object* top = MakeBox("top", {0, 10}, {0.5f, 0.5f}, true, RigidbodyType2D::Static);
  Object* spring = MakeBall("spring-end", {-3, 8}, 0.2f);
  auto* sj = spring->AddComponent<SpringJoint2D>();
  sj->set_connectedBody(top->GetComponent<Rigidbody2D>());
  sj->set_frequency(0.0f);
  Object* ropeEnd = MakeBall("rope-end", {3, 8}, 0.2f);
  auto* rope = ropeEnd->AddComponent<DistanceJoint2D>();
  rope->set_connectedBody(top->GetComponent<Rigidbody2D>());
  rope->set_maxDistanceOnly(true);
  // One step is needed before the automatically measured lengths are read.
  Steps(1);
  float springLen = sj->distance();
  float ropeLen = rope->distance();
  // The offset to the anchor is 3 across and 2 up, so the length is the root of 9 + 4, about
  // 3.606.
  EXPECT_NEAR(springLen, std::sqrt(13.0f), 1e-3f);
  // Push both toward the anchor: the rigid one keeps its length, the rope goes slack.
  spring->GetComponent<Rigidbody2D>()->set_velocity({6, 4});
  // Each velocity is twice the offset to the anchor, so the push has no sideways part. At a speed
  // of about 7.2, five steps could bring a free ball some 0.7 closer, well beyond the 0.1 checked
  // below.
  ropeEnd->GetComponent<Rigidbody2D>()->set_velocity({-6, 4});
  Steps(5);
  Vector2 a(top->transform()->position());
  EXPECT_NEAR(Vector2::Distance(Vector2(spring->transform()->position()), a), springLen, 0.05f);
  EXPECT_LT(Vector2::Distance(Vector2(ropeEnd->transform()->position()), a), ropeLen - 0.1f);
  Steps(200);
  // By now the rope end has fallen back, so this tests the upper bound that the slack phase could
  // not.
  EXPECT_LT(Vector2::Distance(Vector2(ropeEnd->transform()->position()), a), ropeLen + 0.05f);
  // Switching auto distance off keeps the last length across rebuilds.
  sj->set_autoConfigureDistance(false);
  sj->set_enabled(false);
  // The ball now sits 1 unit from the anchor; a fresh measurement would give 1 and not the
  // remembered 3.606.
  spring->transform()->SetPosition({0, 9, 0});
  sj->set_enabled(true);
  Steps(1);
  EXPECT_NEAR(sj->distance(), springLen, 1e-4f);
}

TEST_F(JointTest, SpringPullsTowardItsDistance) {
  Physics2D::SetGravity({0, 0});
  Object* anchor = MakeBox("anchor", {0, 0}, {0.5f, 0.5f}, true, RigidbodyType2D::Static);
  Object* b = MakeBall("b", {5, 0}, 0.2f);
  auto* sj = b->AddComponent<SpringJoint2D>();
  sj->set_connectedBody(anchor->GetComponent<Rigidbody2D>());
  sj->set_autoConfigureDistance(false);
  sj->set_distance(1.0f);
  sj->set_frequency(2.0f);
  sj->set_dampingRatio(1.0f);
  Steps(200);
  EXPECT_NEAR(b->transform()->position().x, 1.0f, 0.05f);
}

// Keeps a count as well as the last joint, so that a repeated notice for the same break would show
// up.
class BreakLog : public Component, public IJointBreakListener {
 public:
  int breaks = 0;
  Joint2D* joint = nullptr;
  void OnJointBreak2D(Joint2D* j) override {
    ++breaks;
    joint = j;
  }
};

TEST_F(JointTest, BreakForceBreaksAndTellsListeners) {
  Object* hook = MakeBox("hook", {0, 5}, {0.5f, 0.5f}, true, RigidbodyType2D::Static);
  Object* weight = MakeBox("weight", {0, 4}, {1, 1}, true);
  weight->GetComponent<Rigidbody2D>()->set_mass(10.0f);
  auto* log = weight->AddComponent<BreakLog>();
  auto* hinge = weight->AddComponent<HingeJoint2D>();
  hinge->set_connectedBody(hook->GetComponent<Rigidbody2D>());
  // One unit above the weight's centre at y = 4 is the hook's centre at y = 5, so the hinge starts
  // without strain.
  hinge->set_anchor({0, 1});
  hinge->set_breakForce(50.0f);  // the weight alone pulls ~98
  Steps(3);
  EXPECT_EQ(log->breaks, 1);
  EXPECT_EQ(log->joint, hinge);
  // Breaking disables the component but leaves it on the object, so it can still be inspected
  // here.
  EXPECT_FALSE(hinge->enabled());
  EXPECT_FALSE(hinge->IsActive());
  Steps(30);
  EXPECT_LT(weight->transform()->position().y, 3.0f);
}

TEST_F(JointTest, HingeMotorTurnsAtItsSpeed) {
  Physics2D::SetGravity({0, 0});
  Object* wheel = MakeBall("wheel", {0, 0}, 0.5f);
  auto* h = wheel->AddComponent<HingeJoint2D>();  // to the world
  h->set_useMotor(true);
  h->set_motor({90.0f, 1000.0f});
  Steps(50);
  EXPECT_NEAR(h->jointSpeed(), 90.0f, 0.5f);
  // 50 steps make one second, hence 90 degrees; the tolerance leaves room for the motor getting up
  // to speed.
  EXPECT_NEAR(h->jointAngle(), 90.0f, 3.0f);
  EXPECT_NEAR(wheel->GetComponent<Rigidbody2D>()->angularVelocity(), 90.0f, 0.5f);
}

TEST_F(JointTest, TargetJointDragsTheAnchorToTheTarget) {
  Physics2D::SetGravity({0, 0});
  Object* box = MakeBox("box", {0, 0}, {1, 1}, true);
  auto* tj = box->AddComponent<TargetJoint2D>();
  tj->set_anchor({0.5f, 0});
  tj->set_frequency(5.0f);
  tj->set_target({4, 2});
  Steps(150);
  // The anchor sits on the box's right edge and the box is free to turn, so the point is carried
  // through the transform before comparing.
  Vector3 a = box->transform()->TransformPoint({0.5f, 0, 0});
  EXPECT_NEAR(a.x, 4.0f, 0.05f);
  EXPECT_NEAR(a.y, 2.0f, 0.05f);
}

// Four joints share one static base in a single scene, with the bodies set far enough apart not to
// touch one another.
TEST_F(JointTest, SliderWheelFixedAndRelativeJointsBuildAndHold) {
  Object* base = MakeBox("base", {0, 0}, {1, 1}, true, RigidbodyType2D::Static);
  auto* baseBody = base->GetComponent<Rigidbody2D>();

  Object* slider = MakeBox("slider", {0, 3}, {0.5f, 0.5f}, true);
  auto* sj = slider->AddComponent<SliderJoint2D>();
  sj->set_connectedBody(baseBody);
  // 90 degrees makes the slide axis vertical, so gravity drives the body from y = 3 to its lower
  // limit, 3 - 1 = 2.
  sj->set_angle(90.0f);
  sj->set_useLimits(true);
  sj->set_limits({-1.0f, 1.0f});

  Object* welded = MakeBox("welded", {3, 0}, {0.5f, 0.5f}, true);
  welded->AddComponent<FixedJoint2D>()->set_connectedBody(baseBody);

  Object* held = MakeBox("held", {-3, 0}, {0.5f, 0.5f}, true);
  held->AddComponent<RelativeJoint2D>()->set_connectedBody(baseBody);

  Object* wheel = MakeBall("wheel", {6, 0}, 0.3f);
  auto* wj = wheel->AddComponent<WheelJoint2D>();
  wj->set_connectedBody(baseBody);
  wj->set_suspension({1.0f, 4.0f, 90.0f});

  Steps(100);
  EXPECT_NEAR(slider->transform()->position().x, 0.0f, 0.01f);
  EXPECT_NEAR(slider->transform()->position().y, 2.0f, 0.02f);  // slid down to its lower limit
  EXPECT_NEAR(sj->jointTranslation(), -1.0f, 0.02f);
  EXPECT_NEAR(welded->transform()->position().y, 0.0f, 0.05f);
  EXPECT_NEAR(held->transform()->position().y, 0.0f, 0.1f);
  EXPECT_NEAR(wheel->transform()->position().x, 6.0f, 0.01f);
  EXPECT_LT(wheel->transform()->position().y, 0.0f);  // sags on its spring
  EXPECT_GT(wheel->transform()->position().y, -1.0f);
  for (Joint2D* j : std::vector<Joint2D*>{sj, wj}) EXPECT_TRUE(j->IsActive());
}

TEST_F(JointTest, JointWithoutABodyStaysInert) {
  Object* o = Object::Create("o");
  auto* h = o->AddComponent<HingeJoint2D>();
  Steps(2);
  EXPECT_FALSE(h->IsActive());
  // The body arrives after the joint, which must then come alive without being added again.
  o->AddComponent<Rigidbody2D>();
  h->set_anchor({0, 0});
  Steps(1);
  EXPECT_TRUE(h->IsActive());
}

}  // namespace

// A drag spring can end up between two bodies that do not move under forces (a kinematic
// carrier and a kinematic body): nothing may turn non-finite.
TEST_F(JointTest, SpringBetweenTwoKinematicBodiesStaysFinite) {
  Object* carrier = MakeBox("carrier", {0, 0}, {0.1f, 0.1f}, true, RigidbodyType2D::Kinematic);
  Object* b = MakeBox("b", {0.5f, 0}, {0.5f, 0.5f}, true, RigidbodyType2D::Kinematic);
  auto* sj = carrier->AddComponent<SpringJoint2D>();
  sj->set_autoConfigureConnectedAnchor(false);
  sj->set_autoConfigureDistance(false);
  sj->set_connectedBody(b->GetComponent<Rigidbody2D>());
  sj->set_distance(0.05f);
  sj->set_dampingRatio(0.8f);
  sj->set_frequency(3.0f);
  for (int i = 0; i < 30; ++i) {
    // The carrier jumps further away each step, reaching (-8.7, 17.4), so the spring is stretched
    // far past its 0.05 length while neither end can yield.
    carrier->transform()->SetPosition({-0.3f * i, 0.6f * i, 0});
    Steps(1);
    for (Object* o : {carrier, b}) {
      auto* rb = o->GetComponent<Rigidbody2D>();
      // A fatal check, so the run stops at the first bad value and names the body and step where
      // it appeared.
      ASSERT_TRUE(std::isfinite(rb->velocity().x) && std::isfinite(rb->velocity().y) &&
                  std::isfinite(rb->angularVelocity()) && std::isfinite(rb->rotation()))
          << o->name() << " at step " << i;
    }
  }
}

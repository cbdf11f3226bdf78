// The bombs that seek their targets, in the real play scene: the missile's arc and its straight
// flight, the robot's walk, hold and fuse, the drone's drops, and what happens on reuse and removal.
#include <gtest/gtest.h>

#include <cmath>

#include "game/content/guided_bomb_templates.h"
#include "game/framework/pool_by_id.h"
#include "game/items/guided_bombs.h"
#include "tests/items/guided_fixture.h"

namespace {

using eng::Vector2;
using eng::Vector3;

// Touches go through the static GameEvent calls, so a tap travels the same road as one in play and
// the item under test has to pick it out by its collider.
class GuidedBombTest : public GuidedSceneTest {
 protected:
  // Only begins a touch. A robot or drone stays in DragState::Selection until Release is called,
  // which is how the tests below keep one held.
  static void Tap(ObjectCore* o) {
    eng::RaycastHit2D hit;
    hit.collider = o->GetComponent<eng::Collider2D>();
    Vector3 p = o->transform()->position();
    hit.point = {p.x, p.y};
    GameEvent::OnTouchBeganMethod(hit);
  }
  // The touch ends at (0, 0) wherever the item is; the tests here need only the end of the hold,
  // not its place.
  static void Release() { GameEvent::OnTouchEndedMethod({0.0f, 0.0f}); }
};

// ---- the missile ----

struct ArcCase {
  const char* name;
  Vector3 start, end;
};

TEST(TomahawkArc, RunsFromStartToEndInCountPlusOneStepsAndStaysInThePlane) {
  const ArcCase cases[] = {
      {"target to the right", {-6, 2, 0}, {4, -7, 0}},
      {"target to the left", {5, 0, 0}, {-8, -6, 0}},
      {"target straight below", {0, 3, 0}, {0, -6, 0}},
  };
  for (const ArcCase& c : cases) {
    // The centre lies 0.05 under the start, so the start's offset from it points straight up while
    // the end's offset is long. In the first case these are (0, 0.05) and (10, -8.95). In the
    // third they point in opposite directions, (0, 0.05) and (0, -8.95), which alone does not say
    // which way to turn, so the z check below matters most there.
    const Vector3 center = c.start - Vector3{0, 0.05f, 0};
    auto points = TomahawkBomb::EvaluateSlerpPoints(c.start, c.end, center, 30);
    ASSERT_EQ(points.size(), 31u) << c.name;
    EXPECT_LT(Vector3::Distance(points.front(), c.start), 1e-4f) << c.name;
    EXPECT_LT(Vector3::Distance(points.back(), c.end), 1e-3f) << c.name;
    // It leaves upward before it bends over.
    EXPECT_GT(points[1].y, c.start.y) << c.name;
    for (const Vector3& p : points) EXPECT_NEAR(p.z, 0.0f, 1e-5f) << c.name;
  }
  // A count of zero gives no points at all, not the single one that count plus one would suggest.
  EXPECT_TRUE(TomahawkBomb::EvaluateSlerpPoints({0, 0, 0}, {1, 1, 0}, {0, -1, 0}, 0).empty());
}

TEST_F(GuidedBombTest, AMissileArcsOntoTheNearestCharacterAndBlowsUpOnIt) {
  // The character has to be on the field before the missile is taken: the arc is checked right
  // after the spawn with no frame in between, so it is laid at that moment.
  CharacterControl* c = SpawnCharacter({6.0f, -2.5f, 0.0f});
  ASSERT_NE(c, nullptr);
  Frames(5);
  auto* m = SpawnAs<TomahawkBomb>(PoolName::Tomahawk, {-6.0f, 0.0f, 0.0f});
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->arrPoint.size(), 31u);
  EXPECT_NEAR(m->arrPoint.back().x, c->GetPosition().x, 0.5f);
  const float hpBefore = Hp(c->gameObject());
  RunSeconds(8.0f);
  ASSERT_TRUE(m->IsBroken());
  ASSERT_EQ(blasts.size(), 1u);
  // It came down near the character, not at its start.
  EXPECT_GT(blasts[0].x, 2.0f);
  EXPECT_LT(Hp(c->gameObject()), hpBefore);
  EXPECT_EQ(Live(PoolName::Tomahawk), 0);
}

TEST_F(GuidedBombTest, AMissileReachingTheEndOfItsArcInTheOpenBlowsUpThere) {
  auto* m = SpawnAs<TomahawkBomb>(PoolName::Tomahawk, {-6.0f, 1.0f, 0.0f});
  ASSERT_NE(m, nullptr);
  // An arc that ends in mid air, far from anything.
  m->arrPoint = TomahawkBomb::EvaluateSlerpPoints({-6, 1, 0}, {-4, 2, 0}, {-6, 0.95f, 0}, 4);
  // Set back together with the new array, so that the flight begins at the first of its five
  // points (a count of 4 gives 5).
  m->current = 0;
  RunSeconds(3.0f);
  ASSERT_EQ(blasts.size(), 1u);
  EXPECT_LT(Vector3::Distance(blasts[0], {-4, 2, 0}), 0.05f);
}

TEST_F(GuidedBombTest, AMissileWithNobodyOnTheFieldFliesStraightUntilItHitsSomething) {
  auto* m = SpawnAs<TomahawkBomb>(PoolName::Tomahawk, {0.0f, 0.0f, 0.0f});
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(m->arrPoint.empty());
  // The heading is read from the missile instead of being assumed; the test asks only that it has
  // length 1, because the distances below are worked out from it.
  const Vector2 dir = m->_direction;
  ASSERT_NEAR(dir.magnitude(), 1.0f, 1e-4f);
  // Fifteen frames make the quarter second. The tolerance of 0.15 is a little more than the
  // missile covers in one frame, 8 / 60 = 0.133 units, so a start one frame late still passes.
  Frames(15);
  const Vector3 p = m->transform()->position();
  ASSERT_FALSE(m->IsBroken());
  // 0.25 s at 8 units a second, along its own heading.
  EXPECT_NEAR(p.x, dir.x * 2.0f, 0.15f);
  EXPECT_NEAR(p.y, dir.y * 2.0f, 0.15f);
  RunSeconds(4.0f);
  EXPECT_TRUE(m->IsBroken()) << "it meets a wall, the floor or the ceiling";
}

TEST_F(GuidedBombTest, AMissileGoesOffOnATapAndInAnotherBlast) {
  auto* a = SpawnAs<TomahawkBomb>(PoolName::Tomahawk, {-6.0f, 2.0f, 0.0f});
  Tap(a);
  EXPECT_TRUE(a->IsBroken());
  // A second missile is needed because the first is already broken. Both checks come straight
  // after their event with no frame run, so the missile must break inside the call.
  auto* b = SpawnAs<TomahawkBomb>(PoolName::Tomahawk, {-6.0f, 2.0f, 0.0f});
  GameEvent::OnAOEDamageMethod({-5.0f, 2.0f, 0.0f}, 5.0f, 50.0f, ParticleType::None);
  EXPECT_TRUE(b->IsBroken());
}

// ---- the robot ----

TEST_F(GuidedBombTest, ARobotWithNobodyToChaseWaitsASecondThenWalksTowardTheMiddle) {
  auto* r = SpawnAs<RobotBomb>(PoolName::RobotBoomb, {-7.0f, -4.2f, 0.0f});
  ASSERT_NE(r, nullptr);
  RunSeconds(0.8f);
  EXPECT_FALSE(r->isActive);
  EXPECT_NEAR(r->transform()->position().x, -7.0f, 0.1f);
  // Three seconds have now passed. Less the one-second wait, that is about 2 s of walking at 2
  // units a second, from -7 to about -3, so the bound of -5.5 leaves room for a slow start.
  RunSeconds(2.2f);
  EXPECT_TRUE(r->isActive);
  EXPECT_EQ(r->targetPosition, Vector2::zero());
  EXPECT_GT(r->transform()->position().x, -5.5f) << "about 2 units a second toward x 0";
  EXPECT_EQ(r->animator->state(), "Move");
}

TEST_F(GuidedBombTest, ARobotHeldByTheFingerStandsAndWalksOnToTheSamePointWhenLetGo) {
  auto* r = SpawnAs<RobotBomb>(PoolName::RobotBoomb, {-7.0f, -4.2f, 0.0f});
  RunSeconds(1.5f);
  ASSERT_TRUE(r->isActive);
  Tap(r);
  ASSERT_EQ(r->DragState, DragState::Selection);
  // Clears the speed left over from the walk, so that any movement during the next second would
  // have to come from the robot still walking while held.
  r->rb->set_velocity(Vector2::zero());
  const float heldX = r->transform()->position().x;
  RunSeconds(1.0f);
  EXPECT_NEAR(r->transform()->position().x, heldX, 0.05f);
  Release();
  RunSeconds(1.0f);
  EXPECT_GT(r->transform()->position().x, heldX + 1.0f);
  EXPECT_EQ(r->targetPosition, Vector2::zero());
}

TEST_F(GuidedBombTest, ARobotWalksUpToItsTargetAndBlowsUpASecondAfterArriving) {
  CharacterControl* c = SpawnCharacter({-2.0f, -2.5f, 0.0f});
  Frames(5);
  auto* r = SpawnAs<RobotBomb>(PoolName::RobotBoomb, {-7.0f, -4.2f, 0.0f});
  // The target is 5 units off. After the one-second wait, 2.5 s remain at about 2 units a second,
  // enough to arrive because the robot stops short of the character, yet too little for the fuse
  // to run out as well.
  RunSeconds(3.5f);
  ASSERT_FALSE(r->isActive);
  ASSERT_FALSE(r->IsBroken());
  // isActive is false both in the first wait and during the fuse, so the animator state is what
  // shows that the robot has arrived.
  EXPECT_EQ(r->animator->state(), "Bomb");
  EXPECT_LT(std::fabs(r->transform()->position().x - c->GetPosition().x), 1.5f);
  RunSeconds(1.1f);
  EXPECT_TRUE(r->IsBroken());
  EXPECT_EQ(blasts.size(), 1u);
}

TEST_F(GuidedBombTest, ARobotTakenAwayDuringItsFuseNeverBlowsUp) {
  SpawnCharacter({-5.0f, -2.5f, 0.0f});
  Frames(5);
  auto* r = SpawnAs<RobotBomb>(PoolName::RobotBoomb, {-6.0f, -4.2f, 0.0f});
  RunSeconds(1.5f);
  ASSERT_EQ(r->animator->state(), "Bomb");
  // Removed while the fuse burns. The 2 s that follow are longer than the one-second fuse, so one
  // left running would show up as a blast.
  r->RemoveObject();
  RunSeconds(2.0f);
  EXPECT_TRUE(blasts.empty());
  EXPECT_EQ(Live(PoolName::RobotBoomb), 0);
  // Taken again, it starts a new wait rather than going off at once.
  auto* again = SpawnAs<RobotBomb>(PoolName::RobotBoomb, {6.0f, -4.2f, 0.0f});
  // The rest of the test says something about reuse only if the pool handed back the very same
  // robot.
  ASSERT_EQ(again, r);
  RunSeconds(0.5f);
  EXPECT_FALSE(again->IsBroken());
  EXPECT_TRUE(blasts.empty());
}

TEST_F(GuidedBombTest, AreaHitsLeaveTheRobotAndTheDroneWhole) {
  auto* r = SpawnAs<RobotBomb>(PoolName::RobotBoomb, {-6.0f, -4.2f, 0.0f});
  auto* d = SpawnAs<DroneBomb>(PoolName::DroneBomb, {-4.0f, -3.0f, 0.0f});
  // Both bombs are a little over one unit from this point (about 1.22 and 1.12), well inside the
  // blast, so distance is not what spares them.
  GameEvent::OnAOEDamageMethod({-5.0f, -3.5f, 0.0f}, 6.0f, 300.0f, ParticleType::Fire);
  EXPECT_FALSE(r->IsBroken());
  EXPECT_FALSE(d->IsBroken());
  EXPECT_EQ(Live(PoolName::RobotBoomb), 1);
  EXPECT_EQ(Live(PoolName::DroneBomb), 1);
}

// ---- the drone ----

TEST_F(GuidedBombTest, ADroneClimbsToItsHeightAndWithNobodyDropsAPackageEveryFiveSeconds) {
  auto* d = SpawnAs<DroneBomb>(PoolName::DroneBomb, {0.0f, -3.0f, 0.0f});
  ASSERT_NE(d, nullptr);
  RunSeconds(4.5f);
  EXPECT_TRUE(d->reachedMaxHeight);
  EXPECT_GT(d->transform()->position().y, d->maxHeight - d->amplitude - 0.5f);
  EXPECT_EQ(Active<DronePackageBomb>(), 0);
  RunSeconds(1.0f);
  // Adding the packages still falling to the blasts counts the drops whether or not a package has
  // already landed, so the check does not depend on how long the fall takes.
  EXPECT_EQ(Active<DronePackageBomb>() + static_cast<int>(blasts.size()), 1);
  RunSeconds(5.0f);
  EXPECT_EQ(Active<DronePackageBomb>() + static_cast<int>(blasts.size()), 2);
  RunSeconds(3.0f);
  // Both fell and blew up on the floor; the drone is still there.
  EXPECT_EQ(blasts.size(), 2u);
  EXPECT_LT(blasts[0].y, -3.0f);
  EXPECT_FALSE(d->IsBroken());
}

TEST_F(GuidedBombTest, APackageLeavesFromUnderTheDroneAndIgnoresTheDroneThatDroppedIt) {
  auto* d = SpawnAs<DroneBomb>(PoolName::DroneBomb, {-3.0f, 1.0f, 0.0f});
  ASSERT_NE(d, nullptr);
  // Has to be read before Attack, which hides the hanging demo package; the real one must appear
  // exactly where the demo hung.
  const Vector3 hanging = d->packageBombDemo->transform()->position();
  d->Attack();
  auto packages = eng::World::Get().FindObjectsOfType<DronePackageBomb>();
  ASSERT_EQ(packages.size(), 1u);
  DronePackageBomb* p = packages[0];
  EXPECT_LT(Vector3::Distance(p->transform()->position(), hanging), 1e-3f);
  EXPECT_FALSE(d->packageBombDemo->activeSelf());

  // The contacts are built by hand and passed straight to the handler, so the outcome does not
  // hang on when physics would report them.
  eng::Collision2D withDrone;
  withDrone.collider = d->GetComponent<eng::Collider2D>();
  withDrone.gameObject = d->gameObject();
  p->OnCollisionEnter2D(withDrone);
  EXPECT_FALSE(p->IsBroken());

  eng::Object* box = eng::Object::Create("crate");
  // Put far from the package so that the two do not really touch, and only the contact passed in
  // below can break it.
  box->transform()->SetPosition({9.0f, 3.0f, 0.0f});
  eng::Collision2D withBox;
  withBox.collider = box->AddComponent<eng::BoxCollider2D>();
  withBox.gameObject = box;
  p->OnCollisionEnter2D(withBox);
  EXPECT_TRUE(p->IsBroken());
  EXPECT_FALSE(p->gameObject()->activeSelf());
  EXPECT_EQ(blasts.size(), 1u);
}

TEST_F(GuidedBombTest, ADroneFliesOverItsTargetAndDropsThere) {
  CharacterControl* c = SpawnCharacter({2.0f, -2.5f, 0.0f});
  Frames(5);
  auto* d = SpawnAs<DroneBomb>(PoolName::DroneBomb, {-3.0f, -2.0f, 0.0f});
  RunSeconds(5.2f);
  ASSERT_TRUE(d->target);
  EXPECT_NEAR(d->targetPosition.x, c->GetPosition().x, 0.2f);
  float dropX = 0.0f;
  bool dropped = false;
  // Allows up to 40 s at 60 frames a second. Going one frame at a time catches the drone's x in
  // the very frame its target is cleared, which is taken as the moment of the drop.
  for (int i = 0; i < 60 * 40 && !dropped; ++i) {
    Frames(1);
    if (!d->target) {
      dropX = d->transform()->position().x;
      dropped = true;
    }
  }
  // Without this, a drone that never dropped would leave dropX at 0 and fail the next check with a
  // misleading number.
  ASSERT_TRUE(dropped);
  EXPECT_NEAR(dropX, 2.0f, 0.3f);
}

TEST_F(GuidedBombTest, AReusedDroneStartsClimbingAnewWithNothingAimedAt) {
  auto* d = SpawnAs<DroneBomb>(PoolName::DroneBomb, {0.0f, -3.0f, 0.0f});
  RunSeconds(4.5f);
  ASSERT_TRUE(d->reachedMaxHeight);
  d->RemoveObject();
  Frames(1);
  auto* again = SpawnAs<DroneBomb>(PoolName::DroneBomb, {5.0f, -3.0f, 0.0f});
  ASSERT_EQ(again, d);
  EXPECT_FALSE(again->reachedMaxHeight);
  EXPECT_EQ(again->cd, 0.0f);
  EXPECT_FALSE(again->target);
  // Ten frames are a sixth of a second, enough for only a small climb from -3; a drone that kept
  // its old height would already be above -2.
  Frames(10);
  EXPECT_LT(again->transform()->position().y, -2.0f) << "climbing from where it was put, not jumping up";
}

TEST_F(GuidedBombTest, ADroneLetGoAfterBeingHeldClimbsBackUp) {
  auto* d = SpawnAs<DroneBomb>(PoolName::DroneBomb, {0.0f, -3.0f, 0.0f});
  RunSeconds(4.5f);
  ASSERT_TRUE(d->reachedMaxHeight);
  Tap(d);
  ASSERT_EQ(d->DragState, DragState::Selection);
  Release();
  // The flag is cleared within the release itself, no frame being run. A cleared flag is the state
  // in which a newly taken drone climbs.
  EXPECT_FALSE(d->reachedMaxHeight);
  EXPECT_EQ(d->DragState, DragState::None);
}

}  // namespace

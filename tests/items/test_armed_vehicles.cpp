// The armed vehicles in the real play scene: how fast the continuous ones fire, where each aims for a
// finger, dragging a mount, the naval turret's anchoring and targets, and the one-volley vehicles
// (tank, catapult, rocket launcher), also when they are taken away mid volley.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "game/content/vehicle_templates.h"
#include "game/items/bullet_core.h"
#include "game/items/vehicle_weapon_core.h"
#include "game/sandbox/block_manager.h"
#include "tests/items/guided_fixture.h"

namespace {

using eng::Vector2;
using eng::Vector3;

// The helpers below put a vehicle at rest, turn directions into angles and fake the finger's hit,
// so the tests can call a vehicle directly or go through the touch events.
class ArmedVehicleTest : public GuidedSceneTest {
 protected:
  template <class T>
  static T* SpawnSettled(PoolName id, float x, float y = -3.0f) {
    // The caller asserts on the result where it matters. The second that follows lets the vehicle
    // drop and come to rest, so positions read afterwards stay put.
    T* v = SpawnAs<T>(id, {x, y, 0.0f});
    RunSeconds(1.0f);
    return v;
  }
  // Gives degrees from -180 to 180 with 0 to the right and 90 up, and ignores z. Level left can
  // come out as 180 or -180, which is why headings are compared through DeltaAngle.
  static float Heading(Vector3 d) { return std::atan2(d.y, d.x) * eng::Mathf::Rad2Deg; }
  // Fills in just the collider and the point. The collider tells which part was touched, and the
  // point is its object's own position, as if the finger landed on the middle.
  static eng::RaycastHit2D HitOn(eng::Collider2D* c) {
    eng::RaycastHit2D hit;
    hit.collider = c;
    const Vector3 p = c->transform()->position();
    hit.point = {p.x, p.y};
    return hit;
  }
};

// ---- the templates ----

TEST_F(ArmedVehicleTest, EveryVehicleTemplateIsAVehicleAndEveryArmedOneHasAProjectileAndARate) {
  // Built under an inactive holder, so none of the copies' hooks run.
  eng::Object* holder = eng::Object::Create("holder");
  holder->SetActive(false);
  for (PoolName id : content::VehicleIds()) {
    const PoolNameAndNamePrefab* row = nullptr;
    // If the id has no row, the pointer stays null and the assert ends the test before the row is
    // used.
    for (const auto& r : PoolTable::OtherRows())
      if (r.poolName == id) row = &r;
    ASSERT_NE(row, nullptr) << eng::EnumName(id);
    eng::Object* copy = row->poolRef->Instantiate(holder->transform());
    EXPECT_EQ(copy->tag(), "Vehicle") << eng::EnumName(id);
    EXPECT_NE(copy->GetComponent<VehicleCore>(), nullptr) << eng::EnumName(id);
    EXPECT_NE(copy->GetComponent<eng::Rigidbody2D>(), nullptr) << eng::EnumName(id);
    // Unarmed vehicles have no VehicleWeaponCore and stop at the tag, core and body checks above.
    if (auto* armed = copy->GetComponent<VehicleWeaponCore>()) {
      EXPECT_NE(armed->bulletPrefabs, nullptr) << eng::EnumName(id);
      EXPECT_GT(armed->bulletPerSecond, 0.0f) << eng::EnumName(id);
      EXPECT_GT(armed->bulletDamage, 0.0f) << eng::EnumName(id);
      EXPECT_TRUE(armed->spawnButtlet) << eng::EnumName(id);
    }
  }
}

// ---- continuous fire ----

TEST_F(ArmedVehicleTest, AGatlingSwitchedOnFiresAtOnceAndThenTenTimesASecond) {
  auto* g = SpawnSettled<GalingVehicle>(PoolName::Gatling, -5.0f);
  ASSERT_NE(g, nullptr);
  // Played counts up over the whole test, so shots are measured as a difference from here.
  const int before = Played("AK47");
  g->SetActionIntoObject("Active");
  Frames(1);
  EXPECT_EQ(Played("AK47") - before, 1) << "the first shot comes on the first frame";
  EXPECT_GE(Active<GunBullet>(), 1);
  // With the frame above this makes 60 frames, one second. At six frames a shot, frames 1, 7 and
  // so on up to 55 give 10 shots; if rounding stretches the gap to seven frames there are 9. The
  // bounds leave room for that.
  Frames(59);
  const int perSecond = Played("AK47") - before;
  EXPECT_GE(perSecond, 8);
  EXPECT_LE(perSecond, 10);
  // The same word a second time switches the gun off again.
  g->SetActionIntoObject("Active");
  const int off = Played("AK47");
  // Long enough for about five more shots if it were still firing.
  RunSeconds(0.5f);
  EXPECT_EQ(Played("AK47"), off) << "switched off it stops";
}

TEST_F(ArmedVehicleTest, AGatlingsShotsLeaveAlongItsBarrel) {
  auto* g = SpawnSettled<GalingVehicle>(PoolName::Gatling, -5.0f);
  // Three right and one up is about 18.4 degrees, inside the gatling's 40 degree limit, so the aim
  // is not cut short and the exact angle can be checked.
  g->AimAt(g->rotationGun->transform()->position() + Vector3{3.0f, 1.0f, 0.0f});
  g->Shot();
  auto bullets = eng::World::Get().FindObjectsOfType<GunBullet>();
  // Shot is called by hand on a gun that was not switched on, so exactly one bullet exists.
  ASSERT_EQ(bullets.size(), 1u);
  // The bullet is compared with the barrel and then with the finger's angle. The first alone would
  // pass with a barrel that turned the wrong way.
  EXPECT_NEAR(eng::Mathf::DeltaAngle(Heading(bullets[0]->direction), Heading(g->rotationGun->transform()->right())), 0.0f,
              0.5f);
  EXPECT_NEAR(Heading(bullets[0]->direction), std::atan2(1.0f, 3.0f) * eng::Mathf::Rad2Deg, 0.5f);
}

TEST_F(ArmedVehicleTest, AVehicleWithoutARateNeverFiresAndSaysSo) {
  auto* g = SpawnAs<GalingVehicle>(PoolName::Gatling, {-5.0f, -3.0f, 0.0f});
  // The capture starts before the rate is cleared and Start is called by hand, so a message logged
  // at any of the later steps is caught.
  eng::LogCapture log;
  g->bulletPerSecond = 0.0f;
  g->Start();
  const int before = Played("AK47");
  g->SetActionIntoObject("Active");
  RunSeconds(1.0f);
  EXPECT_EQ(Played("AK47"), before);
  EXPECT_TRUE(log.Contains("bulletPerSecond must be positive"));
}

// ---- aiming by finger ----

enum class Mount { Gatling, GatlingFlipped, Turret, Tank };

// One finger position and the world heading it must give, with 0 to the right and 90 up. For
// example {-1, 1} lies at 135 degrees, and a gatling limited to 40 must answer 40.
struct AimCase {
  Mount mount;
  Vector2 finger;  // from the pivot
  float heading;   // where the shots go, degrees
};

class AimTest : public ArmedVehicleTest, public ::testing::WithParamInterface<AimCase> {};

TEST_P(AimTest, TheBarrelFollowsTheFingerWithinItsLimits) {
  const AimCase& c = GetParam();
  Vector3 dir;
  if (c.mount == Mount::Tank) {
    auto* t = SpawnSettled<TankVehicle>(PoolName::TankT90, 0.0f);
    // The pivot is read before aiming because the finger is given relative to it.
    const Vector3 pivot = t->rotationGun->transform()->position();
    t->AimAt(pivot + Vector3{c.finger.x, c.finger.y, 0.0f});
    // The tank and the turret are built with the muzzle on the negative right axis, so their shot
    // direction is reversed. The gatling's is not.
    dir = -t->positionGun->transform()->right();
  } else if (c.mount == Mount::Turret) {
    auto* t = SpawnSettled<TuretVehicle>(PoolName::Turet, 0.0f);
    const Vector3 pivot = t->rotationGun->transform()->position();
    t->AimAt(pivot + Vector3{c.finger.x, c.finger.y, 0.0f});
    dir = -t->rotationGun->transform()->right();
  } else {
    auto* g = SpawnSettled<GalingVehicle>(PoolName::Gatling, 0.0f);
    // The flip comes before the pivot is read, so the finger is placed around the pivot of the
    // flipped gun.
    if (c.mount == Mount::GatlingFlipped) g->SetActionIntoObject("Flip");
    const Vector3 pivot = g->rotationGun->transform()->position();
    g->AimAt(pivot + Vector3{c.finger.x, c.finger.y, 0.0f});
    dir = g->rotationGun->transform()->right();
  }
  // Heading drops z, so a barrel tilted out of the picture plane could still show the right angle.
  // This check rules that out.
  EXPECT_NEAR(std::fabs(dir.z), 0.0f, 1e-4f);
  // DeltaAngle makes 180 and -180 equal, which the level flipped case needs.
  EXPECT_NEAR(eng::Mathf::DeltaAngle(Heading(dir), c.heading), 0.0f, 0.5f)
      << "finger (" << c.finger.x << ", " << c.finger.y << ") gave " << Heading(dir);
}

// Each mount has cases inside its limits and cases beyond them. Inside: {3, 1.092} is 20 degrees,
// and the tank's {-1, 0.2} is 180 - 11.31 = 168.69. Beyond: the flipped gatling's {-0.176, 1} is
// about 100 degrees and is held at 180 - 40 = 140, and the tank's {1, 1} lies behind it and ends
// at the upper limit, 150. The turret's headings stop at -170 and -10.
INSTANTIATE_TEST_SUITE_P(
    Limits, AimTest,
    ::testing::Values(
        // The gatling looks right, 40 degrees up or down at most.
        AimCase{Mount::Gatling, {3, 1.092f}, 20}, AimCase{Mount::Gatling, {-1, 1}, 40},
        AimCase{Mount::Gatling, {3, -1.092f}, -20}, AimCase{Mount::Gatling, {-1, -1}, -40},
        // Flipped it looks left, within 40 degrees of level.
        AimCase{Mount::GatlingFlipped, {-2, 0}, 180}, AimCase{Mount::GatlingFlipped, {-1.732f, 1}, 150},
        AimCase{Mount::GatlingFlipped, {-0.176f, 1}, 140}, AimCase{Mount::GatlingFlipped, {-1.732f, -1}, -150},
        AimCase{Mount::GatlingFlipped, {2, 0.73f}, 140},
        // The turret's guns point down from the tower, from level left to level right.
        AimCase{Mount::Turret, {-1, -1}, -135}, AimCase{Mount::Turret, {1, -1}, -45},
        AimCase{Mount::Turret, {-1, 1}, -170}, AimCase{Mount::Turret, {1, 1}, -10},
        AimCase{Mount::Turret, {-1, 0}, -170},
        // The tank's barrel looks left, up to 30 degrees up and 10 down.
        AimCase{Mount::Tank, {-1, 1}, 150}, AimCase{Mount::Tank, {-1, 0.2f}, 168.69f},
        AimCase{Mount::Tank, {-1, -1}, -170}, AimCase{Mount::Tank, {1, 1}, 150}));

TEST_F(ArmedVehicleTest, DraggingATurretsBodyMovesItInsideTheArenaDraggingItsGunOnlyAims) {
  auto* t = SpawnSettled<TuretVehicle>(PoolName::Turet, 0.0f);
  BlockManager* block = BlockManager::Get();
  ASSERT_NE(block, nullptr);
  // The gun: it turns, the tower stays.
  const Vector3 at = t->transform()->position();
  // Which collider the touch lands on decides between aiming and moving; the drag and end events
  // carry no such choice.
  GameEvent::OnTouchBeganMethod(HitOn(t->rotationGun->GetComponent<eng::Collider2D>()));
  const Vector3 pivot = t->rotationGun->transform()->position();
  // Drag events take screen points, so the world point is converted first. Two right and two down
  // of the pivot is -45 degrees.
  GameEvent::OnTouchDragMethod(Screen({pivot.x + 2.0f, pivot.y - 2.0f}));
  GameEvent::OnTouchEndedMethod({});
  EXPECT_LT(Vector3::Distance(t->transform()->position(), at), 1e-3f);
  EXPECT_NEAR(Heading(-t->rotationGun->transform()->right()), -45.0f, 1.0f);
  // The body: it follows the finger, but never out of the arena's inner rectangle.
  GameEvent::OnTouchBeganMethod(HitOn(t->GetComponent<eng::Collider2D>()));
  // Far outside the arena on the right, so the limit has to act.
  GameEvent::OnTouchDragMethod(Screen({60.0f, 1.0f}));
  // Read while the finger is still down, so nothing that happens after release can change it.
  const Vector3 dragged = t->transform()->position();
  GameEvent::OnTouchEndedMethod({});
  EXPECT_LE(dragged.x, block->GetXMax() + 1.0f);
  // The upper bound alone would also pass for a turret that did not move at all.
  EXPECT_GT(dragged.x, at.x + 5.0f);
  // Both drag modes must be off after release, or the next touch would start in the wrong one.
  EXPECT_FALSE(t->isGunMove);
  EXPECT_FALSE(t->isGunRotation);
}

// ---- the naval turret ----

TEST_F(ArmedVehicleTest, ANavalTurretAnchorsWhereItLands) {
  // Spawned without the settling second, because the state before it lands is checked first.
  auto* n = SpawnAs<NavalTurretVehicle>(PoolName::NavalTurret, {-4.0f, -1.0f, 0.0f});
  ASSERT_NE(n, nullptr);
  EXPECT_FALSE(n->IsAnchored());
  RunSeconds(1.5f);
  EXPECT_TRUE(n->IsAnchored());
  const Vector3 p = n->transform()->position();
  // An anchored turret must not move under a push that would shift a loose body.
  n->AddForce({1.0f, 1.0f}, 20.0f);
  RunSeconds(0.5f);
  EXPECT_LT(Vector3::Distance(n->transform()->position(), p), 1e-3f);
}

TEST_F(ArmedVehicleTest, ANavalTurretIgnoresCharactersBeyondItsRangeAndShootsOnesInIt) {
  // Eight units from the turret at x = -4, which is out of its range. The one added later at -6.5
  // is 2.5 away and within it.
  SpawnCharacter({4.0f, -2.5f, 0.0f});
  auto* n = SpawnSettled<NavalTurretVehicle>(PoolName::NavalTurret, -4.0f);
  // Taken after settling, so a later difference could only come from the turret turning toward
  // someone.
  const eng::Quaternion rest = n->centerRotation->transform()->rotation();
  const int before = Played("Sniper");
  n->SetActionIntoObject("Active");
  RunSeconds(1.0f);
  EXPECT_FALSE(n->target);
  EXPECT_EQ(Played("Sniper"), before);
  EXPECT_LT(eng::Quaternion::Angle(n->centerRotation->transform()->rotation(), rest), 0.1f);

  CharacterControl* near = SpawnCharacter({-6.5f, -2.5f, 0.0f});
  RunSeconds(1.5f);
  EXPECT_EQ(n->target.Get(), near->gameObject());
  EXPECT_GE(Played("Sniper") - before, 2);
  // Aimed left: its gun is turned over, not upside down.
  EXPECT_LT(n->centerRotation->transform()->right().x, 0.0f);
  // Pointing the centre to the left turns the gun by half a turn and would leave it upside down.
  // centerFlip makes a half turn of its own to cancel that, so its local up ends at y = -1.
  EXPECT_LT((n->centerFlip->transform()->localRotation() * Vector3::up()).y, -0.99f);

  // Taken away, the target is dropped and nothing more is fired at its place.
  near->RemoveObject();
  // The turret is still switched on and gets two frames to notice. The first character is still
  // standing out of range, so the target must become empty and not jump to it.
  Frames(2);
  EXPECT_FALSE(n->target);
  const int after = Played("Sniper");
  RunSeconds(1.0f);
  EXPECT_EQ(Played("Sniper"), after);
}

// ---- one volley per "Active" ----

TEST_F(ArmedVehicleTest, ATankFiresOneShellPerActiveAfterItsRecoil) {
  auto* t = SpawnSettled<TankVehicle>(PoolName::TankT90, 3.0f);
  t->SetActionIntoObject("Active");
  // Because the word is not kept, the next "Active" is a new shot and not a switch off.
  EXPECT_FALSE(t->HasAction("Active")) << "the word is not kept";
  EXPECT_EQ(Active<TankBullet>(), 0);
  // The shell leaves partway through the recoil, not in the call itself.
  RunSeconds(0.15f);
  EXPECT_EQ(Active<TankBullet>(), 1);
  auto shells = eng::World::Get().FindObjectsOfType<TankBullet>();
  EXPECT_LT(shells[0]->direction.x, -0.9f) << "out of the barrel, to the left";
  // 0.45 seconds after the order the recoil is over and the barrel's local offset is back to zero.
  RunSeconds(0.3f);
  EXPECT_NEAR(t->positionGun->transform()->localPosition().x, 0.0f, 1e-3f) << "the barrel is back";
}

TEST_F(ArmedVehicleTest, ATankTakenAwayDuringItsRecoilFiresNothing) {
  auto* t = SpawnSettled<TankVehicle>(PoolName::TankT90, 3.0f);
  t->SetActionIntoObject("Active");
  // About 0.03 seconds in, the recoil has begun but the shell is not out yet.
  Frames(2);
  t->RemoveObject();
  RunSeconds(0.5f);
  EXPECT_EQ(Active<TankBullet>(), 0);
}

TEST_F(ArmedVehicleTest, ACatapultThrowsOneStoneAndIgnoresActiveUntilItsThrowEnds) {
  auto* c = SpawnSettled<HeavyCatapult>(PoolName::HeavyCatapult, 0.0f);
  ASSERT_NE(c, nullptr);
  const int before = Played("Catapult");
  c->SetActionIntoObject("Active");
  EXPECT_TRUE(c->attacking);
  RunSeconds(0.05f);
  // This order comes 0.05 seconds into the throw. It must be dropped and not saved up, so the
  // count below stays at one.
  c->SetActionIntoObject("Active");
  RunSeconds(0.3f);
  EXPECT_EQ(Played("Catapult") - before, 1);
  EXPECT_EQ(Active<StoneBullet>(), 1);
  // About 1.35 seconds after the first order the throw has ended, and a new order is taken again.
  RunSeconds(1.0f);
  EXPECT_FALSE(c->attacking);
  c->SetActionIntoObject("Active");
  RunSeconds(0.3f);
  EXPECT_EQ(Played("Catapult") - before, 2);
}

TEST_F(ArmedVehicleTest, ACatapultTakenAwayMidThrowThrowsAgainOnceSpawnedAnew) {
  auto* c = SpawnSettled<HeavyCatapult>(PoolName::HeavyCatapult, 0.0f);
  c->SetActionIntoObject("Active");
  Frames(2);
  const int before = Played("Catapult");
  c->RemoveObject();
  RunSeconds(0.5f);
  EXPECT_EQ(Played("Catapult"), before) << "the stone due after the tap is not thrown from the pool";
  auto* again = SpawnSettled<HeavyCatapult>(PoolName::HeavyCatapult, 2.0f);
  // The pool must hand back the same catapult, otherwise the next checks would say nothing about
  // state left over from the broken-off throw.
  ASSERT_EQ(again, c);
  // Were this flag still set, the new "Active" would be ignored like one given mid throw.
  EXPECT_FALSE(again->attacking);
  again->SetActionIntoObject("Active");
  RunSeconds(0.3f);
  // The count runs from the first life, so one more also shows that the old stone did not come
  // late.
  EXPECT_EQ(Played("Catapult"), before + 1);
}

TEST_F(ArmedVehicleTest, ARocketLauncherWithNobodyAimsFourRocketsAtAPointOnTheFloor) {
  auto* l = SpawnSettled<TOSVehicle>(PoolName::TOS, 0.0f);
  ASSERT_NE(l, nullptr);
  BlockManager* block = BlockManager::Get();
  l->SetActionIntoObject("Active");
  RunSeconds(0.9f);
  EXPECT_EQ(Active<TOSBullet>(), 0) << "still aiming";
  // Euler angles may be read as 0 to 360; DeltaAngle from zero makes them signed, so 315 becomes
  // -45 and can be compared with -30.
  const float z = eng::Mathf::DeltaAngle(0.0f, l->rotationGun->transform()->localEulerAngles().z);
  EXPECT_LT(z, -30.0f);
  EXPECT_LT(eng::Quaternion::Angle(l->rotationGun->transform()->localRotation(),
                                  l->rotationGunExtra->transform()->localRotation()),
            0.01f) << "both tube sets turn together";
  // The volley is sampled at 1.1, 1.4 and 2.0 seconds after the order and must show one, two and
  // four rockets.
  RunSeconds(0.2f);
  EXPECT_EQ(Active<TOSBullet>(), 1);
  EXPECT_NEAR(l->targetPosition.y, block->GetYMin(), 1e-4f);
  EXPECT_GE(l->targetPosition.x, block->GetXMin());
  EXPECT_LE(l->targetPosition.x, block->GetXMax());
  RunSeconds(0.3f);
  EXPECT_EQ(Active<TOSBullet>(), 2);
  RunSeconds(0.6f);
  EXPECT_EQ(Active<TOSBullet>(), 4);
  // Rockets that have landed may be gone by now, so the count can drop, but a fifth must not
  // appear.
  RunSeconds(1.0f);
  EXPECT_LE(Active<TOSBullet>(), 4) << "four per volley";
}

TEST_F(ArmedVehicleTest, ARocketLauncherTakenAwayWhileAimingFiresNothing) {
  auto* l = SpawnSettled<TOSVehicle>(PoolName::TOS, 0.0f);
  l->SetActionIntoObject("Active");
  // Still inside the aiming time, which lasts beyond 0.9 seconds. The two seconds after removal
  // cover the whole volley that would have followed.
  RunSeconds(0.5f);
  l->RemoveObject();
  RunSeconds(2.0f);
  EXPECT_EQ(Active<TOSBullet>(), 0);
}

}  // namespace

// The vehicles in the real play scene: driving on and off, what they run into, the bus breaking
// apart and coming back whole, the sleigh's flip, the excavator's hunt and the jump pole's launch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "game/content/vehicle_templates.h"
#include "game/items/vehicle_core.h"
#include "tests/items/guided_fixture.h"

namespace {

using eng::Vector2;
using eng::Vector3;

// Spawns vehicles into the play scene, gives them action words such as "Active", "Flip" or
// "Resize", or feeds them damage and contacts by hand, then steps time and reads position, state
// and pool counts. Several tests remove a vehicle and spawn the same kind again: the pool returns
// the same object, so whatever the earlier life left behind would show up in the new one. Timed
// behaviour is checked just before and just after its moment.
class VehicleTest : public GuidedSceneTest {
 protected:
  // Lets the vehicle drop and come to rest for a second, so that movement measured later comes
  // from the test's own action. The pointer is returned unchecked.
  template <class T = VehicleCore>
  static T* SpawnSettled(PoolName id, float x, float y = -3.5f) {
    T* v = SpawnAs<T>(id, {x, y, 0.0f});
    RunSeconds(1.0f);
    return v;
  }
};

// ---- driving ----

struct DriveCase {
  PoolName id;
  bool reversed;
};

// VehicleTest is already a gtest fixture, so only the parameter interface is added; a second
// fixture base would clash with it.
class DriveTest : public VehicleTest, public ::testing::WithParamInterface<DriveCase> {};

TEST_P(DriveTest, SwitchedOnItDrivesTowardItsOwnFrontSwitchedOffItRollsFree) {
  const DriveCase& c = GetParam();
  // Has to be set before the spawn, because it decides which way the new vehicle faces.
  SpawnSystem::Get()->IsReverse = c.reversed;
  auto* v = SpawnSettled<WheeledVehicle>(c.id, 0.0f);
  ASSERT_NE(v, nullptr);
  const float x0 = v->transform()->position().x;
  // The same word switches on and off: the first call starts the drive, the second one below stops
  // it.
  v->SetActionIntoObject("Active");
  EXPECT_TRUE(v->IsActive);
  EXPECT_TRUE(v->HasAction("Active"));
  RunSeconds(1.0f);
  const float moved = v->transform()->position().x - x0;
  // Its front is -x; turned about the view axis it is +x.
  EXPECT_GT(c.reversed ? moved : -moved, 1.0f) << eng::EnumName(c.id);
  v->SetActionIntoObject("Active");
  EXPECT_FALSE(v->IsActive);
  EXPECT_FALSE(v->HasAction("Active"));
  // Taken right after switching off, while it still rolls. The later check asks only for a lower
  // speed, not for a standstill.
  const float speed = std::fabs(v->rb->velocity().x);
  RunSeconds(1.5f);
  EXPECT_LT(std::fabs(v->rb->velocity().x), speed) << "no drive any more: it slows down";
}

INSTANTIATE_TEST_SUITE_P(EveryDriver, DriveTest,
                         ::testing::Values(DriveCase{PoolName::Jeep, false}, DriveCase{PoolName::Truck, false},
                                           DriveCase{PoolName::Motorcycle, false}, DriveCase{PoolName::Bus, false},
                                           DriveCase{PoolName::Jeep, true}),
                         [](const ::testing::TestParamInfo<DriveCase>& i) {
                           // The suffix keeps the two Jeep cases apart, as gtest needs a unique
                           // name for each parameter.
                           return std::string(eng::EnumName(i.param.id)) + (i.param.reversed ? "Reversed" : "");
                         });

TEST_F(VehicleTest, ACarDrivenIntoACharacterHurtsIt) {
  CharacterControl* c = SpawnCharacter({-6.0f, -2.5f, 0.0f});
  auto* car = SpawnSettled<JeepVehicle>(PoolName::Jeep, 9.0f);
  // Read after the car's settling second, so harm from the character's own landing is not counted
  // as the car's.
  const float before = Hp(c->gameObject());
  car->SetActionIntoObject("Active");
  RunSeconds(3.0f);
  EXPECT_LT(Hp(c->gameObject()), before - 5.0f);
}

TEST_F(VehicleTest, TheSleighAlwaysStartsUnflippedAndFlipsWithTheWord) {
  // Reversed comes first, so the plain spawn follows a sleigh that was spawned reversed and then
  // removed.
  for (bool reversed : {true, false}) {
    SpawnSystem::Get()->IsReverse = reversed;
    auto* s = SpawnAs<SantaVehicle>(PoolName::Santa, {0.0f, -3.5f, 0.0f});
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->isFlip) << (reversed ? "spawned reversed" : "spawned plain");
    s->RemoveObject();
  }
  SpawnSystem::Get()->IsReverse = false;
  auto* s = SpawnSettled<SantaVehicle>(PoolName::Santa, 0.0f);
  s->SetActionIntoObject("Flip");
  EXPECT_TRUE(s->isFlip);
  EXPECT_NEAR(s->transform()->eulerAngles().y, 180.0f, 1e-3f);
  // Flipped, its front (its own -x) faces +x.
  const float x0 = s->transform()->position().x;
  s->SetActionIntoObject("Active");
  RunSeconds(1.0f);
  EXPECT_GT(s->transform()->position().x, x0 + 1.0f);
  // Flipped back while still switched on, so the turn has to work on a moving sleigh too.
  s->SetActionIntoObject("Flip");
  EXPECT_FALSE(s->isFlip);
  EXPECT_NEAR(s->transform()->eulerAngles().y, 0.0f, 1e-3f);
}

// ---- the bus ----

struct BusCase {
  const char* name;
  std::vector<float> hits;
  int breaksOn;  // 1-based index of the hit that breaks it, 0 for none
};

TEST_F(VehicleTest, TheBusBreaksOnOneBigHitOrOnHitsThatAddUpPastAThousand) {
  // The cases close in on both limits. A single 500 holds and 600 breaks; a sum of 1000 holds,
  // while 400 + 400 + 300 = 1100 breaks on the third hit, the first two reaching only 800.
  const BusCase cases[] = {
      {"one hit of 600", {600}, 1},
      {"one hit of 500", {500}, 0},
      {"400, 400, 300", {400, 400, 300}, 3},
      {"two of 500 make exactly 1000", {500, 500}, 0},
  };
  for (const BusCase& c : cases) {
    auto* bus = SpawnAs<BusVehicle>(PoolName::Bus, {0.0f, -3.0f, 0.0f});
    ASSERT_NE(bus, nullptr);
    int brokeOn = 0;
    for (size_t i = 0; i < c.hits.size(); ++i) {
      // Close to the centre: the whole damage reaches it.
      const Vector3 p = bus->transform()->position();
      // Goes through the area damage event rather than the bus's own method, so the path from a
      // blast to the bus is tested as well. No frame passes between hits.
      GameEvent::OnAOEDamageMethod(p + Vector3{0.5f, 0.0f, 0.0f}, 5.0f, c.hits[i], ParticleType::None);
      // Keeps only the first hit that broke it; hits after that can't overwrite the index.
      if (!brokeOn && bus->IsBroken()) brokeOn = static_cast<int>(i) + 1;
    }
    EXPECT_EQ(brokeOn, c.breaksOn) << c.name;
    SpawnSystem::Get()->ClearAllObject();
    // Longer than the four seconds a broken bus takes to leave, so no delayed step of this case is
    // still pending when the next one spawns its bus.
    RunSeconds(4.5f);
  }
}

TEST_F(VehicleTest, ABrokenBusLosesItsWheelsGetsThemBackAtThreeSecondsAndIsGoneAtFour) {
  auto* bus = SpawnSettled<BusVehicle>(PoolName::Bus, 0.0f);
  // Fetched while the bus is whole, for breaking it switches this object off and the wheels must
  // later hang under it again.
  eng::Object* body = bus->renderObject.Get();
  ASSERT_EQ(bus->wheels.size(), 2u);
  // Called directly, so the distance from a blast plays no part; 800 in one hit is enough to break
  // it.
  bus->CaculateDamageAOE({}, 800.0f);
  ASSERT_TRUE(bus->IsBroken());
  EXPECT_FALSE(body->activeSelf());
  for (auto& w : bus->wheels) EXPECT_EQ(w->transform()->parent(), nullptr) << "the wheels came off";
  for (auto& e : bus->explodables) EXPECT_FALSE(e->fragments.empty());
  // The three waits bracket the schedule: at 2.8 seconds the wheels are still off, at 3.2 they are
  // back with the bus still active, and at 4.2 the bus has left.
  RunSeconds(2.8f);
  EXPECT_EQ(bus->wheels[0]->transform()->parent(), nullptr);
  RunSeconds(0.4f);
  for (auto& w : bus->wheels) EXPECT_EQ(w->transform()->parent(), body->transform());
  EXPECT_TRUE(bus->gameObject()->activeSelf());
  RunSeconds(1.0f);
  EXPECT_FALSE(bus->gameObject()->activeSelf());
  EXPECT_EQ(Live(PoolName::Bus), 0);
}

TEST_F(VehicleTest, ABusRemovedWhileBrokenComesBackWholeWithItsWheelsInPlace) {
  auto* bus = SpawnSettled<BusVehicle>(PoolName::Bus, 0.0f);
  std::vector<Vector3> places;
  // Kept relative to the parent, so they can be compared although the bus comes back at x = 3
  // instead of 0.
  for (auto& w : bus->wheels) places.push_back(w->transform()->localPosition());
  bus->CaculateDamageAOE({}, 800.0f);
  // One second in, the wheels are still off and their timed return is two seconds away, so the
  // removal cuts the broken phase short.
  RunSeconds(1.0f);
  SpawnSystem::Get()->ClearAllObject();
  EXPECT_EQ(Live(PoolName::Bus), 0);
  auto* again = SpawnAs<BusVehicle>(PoolName::Bus, {3.0f, -3.0f, 0.0f});
  ASSERT_EQ(again, bus);
  // The delayed push of the broken life must not take the new one away.
  RunSeconds(4.0f);
  // Five seconds have passed since the break, beyond the point where a broken bus is taken away. A
  // delayed step left over from the earlier life would have shown by now.
  EXPECT_TRUE(again->gameObject()->activeSelf());
  EXPECT_EQ(Live(PoolName::Bus), 1);
  EXPECT_FALSE(again->IsBroken());
  EXPECT_TRUE(again->renderObject->activeSelf());
  for (size_t i = 0; i < again->wheels.size(); ++i) {
    EXPECT_EQ(again->wheels[i]->transform()->parent(), again->renderObject->transform());
    EXPECT_LT(Vector3::Distance(again->wheels[i]->transform()->localPosition(), places[i]), 0.3f);
  }
  // The pieces stay listed after the repair and are only inactive, so they are looked up here
  // rather than expected to be gone.
  for (auto& e : again->explodables)
    for (auto& f : e->fragments) EXPECT_FALSE(f->activeSelf()) << "the pieces are parked";
  // And it still drives.
  const float x0 = again->transform()->position().x;
  again->SetActionIntoObject("Active");
  RunSeconds(1.5f);
  EXPECT_LT(again->transform()->position().x, x0 - 0.5f);
}

TEST_F(VehicleTest, OtherVehiclesTakeNoDamageFromAreaHits) {
  auto* car = SpawnSettled<JeepVehicle>(PoolName::Jeep, 0.0f);
  // 2000 is far above what breaks a bus in one hit, so the jeep survives because of its kind and
  // not because the hit was weak.
  GameEvent::OnAOEDamageMethod(car->transform()->position() + Vector3{0.5f, 0, 0}, 5.0f, 2000.0f, ParticleType::None);
  EXPECT_FALSE(car->UtilityState == UtilityState::Broken);
  EXPECT_EQ(Live(PoolName::Jeep), 1);
}

// ---- size and weight ----

TEST_F(VehicleTest, ResizeAndWeightlessActionsChangeItAndAReusedVehicleStartsNormal) {
  auto* car = SpawnSettled<JeepVehicle>(PoolName::Jeep, 0.0f);
  const Vector3 base = car->transform()->localScale();
  // The argument multiplies the size it spawned with: base.x * 1.5, not a scale of 1.5. For
  // weight, the argument is the gravity rate itself, so 0 means no pull at all.
  car->SetActionIntoObject("Resize", {1.5f});
  car->SetActionIntoObject("MakeWeightless", {0.0f});
  RunSeconds(0.5f);
  EXPECT_NEAR(car->transform()->localScale().x, base.x * 1.5f, 1e-3f);
  EXPECT_FLOAT_EQ(car->GetScaleRate(), 1.5f);
  EXPECT_FLOAT_EQ(car->GetGravityRate(), 0.0f);
  car->RemoveObject();
  auto* again = SpawnAs<JeepVehicle>(PoolName::Jeep, {0.0f, -3.0f, 0.0f});
  // Makes sure the pool gave back the altered car. With a different object the three checks below
  // would say nothing about resetting.
  ASSERT_EQ(again, car);
  EXPECT_NEAR(again->transform()->localScale().x, base.x, 1e-4f);
  EXPECT_FLOAT_EQ(again->GetScaleRate(), 1.0f);
  EXPECT_FLOAT_EQ(again->GetGravityRate(), 1.0f);
}

// ---- the excavator ----

TEST_F(VehicleTest, AnExcavatorWithNobodyToHuntSwingsItsArmOnceAndWaits) {
  auto* e = SpawnSettled<ExcavatorVehicle>(PoolName::Excavator, 0.0f);
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->arm.size(), 3u);
  e->SetActionIntoObject("Active");
  EXPECT_TRUE(e->IsActive);
  EXPECT_EQ(e->attackState, ExcavatorVehicle::AttackState::Pending);
  for (auto& s : e->arm) EXPECT_TRUE(s->GetComponent<eng::Collider2D>()->isTrigger());
  float highest = -180.0f;
  // Steps 36 single frames and keeps the peak. DeltaAngle from zero turns the 0 to 360 reading
  // into a signed one, so 330 counts as -30 and can't pass for the highest point.
  for (int i = 0; i < 36; ++i) {
    Frames(1);
    highest = std::max(highest, eng::Mathf::DeltaAngle(0.0f, e->arm[0]->transform()->localEulerAngles().z));
  }
  EXPECT_NEAR(highest, 40.0f, 1.0f) << "raised first";
  RunSeconds(1.2f);
  EXPECT_EQ(e->attackState, ExcavatorVehicle::AttackState::Attack);
  // Compares by angular difference, because an arm at -30 may read as 330.
  EXPECT_NEAR(eng::Mathf::DeltaAngle(e->arm[0]->transform()->localEulerAngles().z, -30.0f), 0.0f, 1.0f) << "struck";
  RunSeconds(2.0f);
  // Two more seconds without a new swing: with no target it stays in Attack instead of going back
  // to Pending.
  EXPECT_EQ(e->attackState, ExcavatorVehicle::AttackState::Attack) << "and waits";
  EXPECT_FALSE(e->targetCharacter);
}

TEST_F(VehicleTest, AnExcavatorDrivesToItsTargetFacesItAndStrikesItAgainAndAgain) {
  CharacterControl* c = SpawnCharacter({-6.0f, -2.5f, 0.0f});
  auto* e = SpawnSettled<ExcavatorVehicle>(PoolName::Excavator, 6.0f);
  // Taken after both have settled and before the excavator is switched on, so the loss checked at
  // the end belongs to the hunt.
  const float before = Hp(c->gameObject());
  e->SetActionIntoObject("Active");
  EXPECT_EQ(e->targetCharacter.Get(), c->gameObject());
  // The target is on its left: the cab turns so the arm reaches left.
  EXPECT_LT(e->body->transform()->TransformDirection(Vector3::right()).x, 0.0f);
  // Counts entries into Attack, not frames spent in it: a state held for fifty frames is one
  // strike. This is why the scene is stepped one frame at a time and the previous state is kept.
  int strikes = 0;
  auto last = e->attackState;
  for (int i = 0; i < 60 * 8; ++i) {
    Frames(1);
    if (e->attackState == ExcavatorVehicle::AttackState::Attack && last != ExcavatorVehicle::AttackState::Attack) ++strikes;
    last = e->attackState;
  }
  const Vector3 p = e->transform()->position();
  EXPECT_LT(std::fabs(p.x - c->GetPosition().x), ExcavatorVehicle::kStrikeDistance + 0.5f) << "it drove up";
  EXPECT_GE(strikes, 2);
  EXPECT_LT(Hp(c->gameObject()), before);
}

TEST_F(VehicleTest, AnExcavatorWithOnlyATitanOnTheFieldTakesNoTarget) {
  auto* titan = SpawnAs<ObjectCore>(PoolName::TitanTVMan, {-6.0f, SpawnSystem::kTitanFloorY, 0.0f});
  ASSERT_NE(titan, nullptr);
  auto* e = SpawnSettled<ExcavatorVehicle>(PoolName::Excavator, 6.0f);
  e->SetActionIntoObject("Active");
  RunSeconds(0.5f);
  EXPECT_FALSE(e->targetCharacter);
  // Read half a second after switching on, so a small jolt at the start is not mistaken for a
  // drive. The same margin of 0.5 then covers the next second.
  const float x = e->transform()->position().x;
  RunSeconds(1.0f);
  EXPECT_NEAR(e->transform()->position().x, x, 0.5f) << "it does not drive toward the titan";
}

TEST_F(VehicleTest, AnExcavatorLetsGoOfATargetTakenAway) {
  CharacterControl* c = SpawnCharacter({-6.0f, -2.5f, 0.0f});
  auto* e = SpawnSettled<ExcavatorVehicle>(PoolName::Excavator, 6.0f);
  e->SetActionIntoObject("Active");
  ASSERT_TRUE(e->targetCharacter);
  // Removal parks the character in its pool and does not delete it, so the pointer alone would
  // still lead somewhere; the excavator has to notice that its target left play.
  c->RemoveObject();
  Frames(2);
  EXPECT_FALSE(e->targetCharacter);
  const float x = e->transform()->position().x;
  RunSeconds(1.0f);
  EXPECT_NEAR(e->transform()->position().x, x, 0.5f) << "it does not drive on to the parked place";
}

// ---- the jump pole ----

TEST_F(VehicleTest, TheJumpPoleLaunchesEverythingThatTouchedItThenRestsASecond) {
  auto* pole = SpawnSettled<JumpPoleMachine>(PoolName::JumpPole, 0.0f);
  ASSERT_NE(pole, nullptr);
  // Both jeeps stand seven units away and never meet the pole, so what happens to them can come
  // only from the contacts passed in by hand.
  auto* a = SpawnAs<JeepVehicle>(PoolName::Jeep, {-7.0f, -3.5f, 0.0f});
  auto* b = SpawnAs<JeepVehicle>(PoolName::Jeep, {7.0f, -3.5f, 0.0f});
  RunSeconds(0.5f);
  // Fills in just the collider and the object of the contact and calls the handler itself.
  auto touch = [&](ObjectCore* o) {
    eng::Collision2D c;
    c.collider = o->GetComponent<eng::Collider2D>();
    c.gameObject = o->gameObject();
    pole->OnCollisionEnter2D(c);
  };
  touch(a);
  touch(b);
  touch(a);
  EXPECT_TRUE(pole->pusing);
  // Jeep a touched twice but is held once, so it is not collected a second time.
  EXPECT_EQ(pole->_objectCollisions.size(), 2u);
  // Both far from the pole now, and both still go up at the spring.
  const float ya = a->transform()->position().y, yb = b->transform()->position().y;
  float highA = ya, highB = yb;
  // Watches 24 frames for the highest point, since a launched jeep may already be falling again
  // when the loop ends.
  for (int i = 0; i < 24; ++i) {
    Frames(1);
    highA = std::max(highA, a->transform()->position().y);
    highB = std::max(highB, b->transform()->position().y);
  }
  EXPECT_GT(highA, ya + 2.0f);
  EXPECT_GT(highB, yb + 2.0f);
  EXPECT_TRUE(pole->reset);
  touch(a);
  EXPECT_TRUE(pole->_objectCollisions.size() == 2u) << "nothing is collected while it rests";
  // Slightly longer than the one-second rest. Both flags and the list must then be clear, so that
  // the next touch starts a fresh launch with no old entries.
  RunSeconds(1.1f);
  EXPECT_FALSE(pole->reset);
  EXPECT_FALSE(pole->pusing);
  EXPECT_TRUE(pole->_objectCollisions.empty());
}

}  // namespace

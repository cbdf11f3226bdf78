// Machines in the real play scene: what switches the lamp and the press, what the conveyor carries,
// how the jet engine flies, what wearing does to the jet pack and the parachute, when the pumpkin
// hops, what the tesla coil strikes and how the bear trap holds on.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/tween.h"
#include "game/characters/character_part.h"
#include "game/items/machine_core.h"
#include "game/items/material_core.h"
#include "tests/items/item_scene_fixture.h"

namespace {

using eng::Vector2;
using eng::Vector3;

class MachineTest : public ItemSceneTest {};

// ---- tap switching ----

struct TapCase {
  const char* name;
  Vector2 releaseOffset;  // from the press point, world units
  bool vanished;          // the touch ended with no position (screen 0, 0)
  bool switches;
};

// The slip of (0.3, -0.2) is about 0.36 units long and still counts as a tap, while 0.6 does not,
// so these cases place the limit somewhere between the two.
TEST_F(MachineTest, ALampSwitchesOnAShortTapAndNotOnADrag) {
  const TapCase cases[] = {
      {"tap in place", {0.0f, 0.0f}, false, true},
      {"small slip", {0.3f, -0.2f}, false, true},
      {"drag away", {0.8f, 0.0f}, false, false},
      {"drag up", {0.0f, 0.6f}, false, false},
      {"vanished touch", {0.0f, 0.0f}, true, false},
  };
  for (const TapCase& c : cases) {
    auto* lamp = Item<CatholeLightMachine>(PoolName::BlueCatholeLight, {-3.0f, 0.0f, 0.0f}, true);
    ASSERT_NE(lamp, nullptr);
    ASSERT_FALSE(Shown(lamp->Light)) << c.name << ": a new lamp is dark";
    const Vector2 press = At(lamp->gameObject()) + Vector2{0.1f, 0.1f};
    TouchBegan(lamp->GetComponent<eng::Collider2D>(), press);
    // This case has a zero offset like the plain tap, so only the flag tells them apart. The event
    // is raised with a bare zero screen position instead of going through TouchEnded, which is
    // given a world point.
    if (c.vanished)
      GameEvent::OnTouchEndedMethod(Vector2::zero());
    else
      TouchEnded(press + c.releaseOffset);
    EXPECT_EQ(Shown(lamp->Light), c.switches) << c.name;
    EXPECT_EQ(lamp->IsUsing, c.switches) << c.name;
    // Empties the field so that the lamp of one case is gone before the next is put on the same
    // spot and hears the same touches.
    SpawnSystem::Get()->ClearAllObject();
  }
}

TEST_F(MachineTest, ASecondTapSwitchesTheLampOffAndAReusedLampStartsDark) {
  auto* lamp = Item<CatholeLightMachine>(PoolName::RedCatholeLight, {-3.0f, 0.0f, 0.0f}, true);
  ASSERT_NE(lamp, nullptr);
  // Ends with the lamp lit on purpose: a stray tap after this would show by putting it out, and
  // the reuse check starts from a lamp that was removed while on.
  for (bool expected : {true, false, true}) {
    TouchBegan(lamp->GetComponent<eng::Collider2D>(), At(lamp->gameObject()));
    TouchEnded(At(lamp->gameObject()));
    EXPECT_EQ(Shown(lamp->Light), expected);
  }
  // A tap that began elsewhere does not switch it when it ends over the lamp.
  TouchBegan(Toucher(), At(lamp->gameObject()));
  TouchEnded(At(lamp->gameObject()));
  EXPECT_TRUE(Shown(lamp->Light));
  lamp->RemoveObject();
  auto* again = Item<CatholeLightMachine>(PoolName::RedCatholeLight, {-3.0f, 0.0f, 0.0f}, true);
  ASSERT_EQ(again, lamp);
  EXPECT_FALSE(Shown(again->Light));
  EXPECT_FALSE(again->IsUsing);
}

TEST_F(MachineTest, ThePressStrokesFromSpawnAndATapLiftsItsPlatesThenSetsThemGoingAgain) {
  auto* press = Item<ElectricHydraulicTripleMachine>(PoolName::ElectricHydraulicTriple, {0.0f, -3.2f, 0.0f});
  ASSERT_NE(press, nullptr);
  std::vector<eng::Object*> plates;
  // The plates are found by their name, which must begin with "plate"; rfind with position 0
  // matches only at the start.
  for (eng::Transform* t : press->transform()->children())
    if (t->gameObject()->name().rfind("plate", 0) == 0) plates.push_back(t->gameObject());
  ASSERT_EQ(plates.size(), 3u);
  // Follows the plate that is furthest down. One plate on its stroke is enough to lower it, and
  // when it equals the top, all three are up.
  auto lowest = [&] {
    float y = 1e9f;
    for (eng::Object* p : plates) y = std::min(y, p->transform()->localPosition().y);
    return y;
  };
  auto highest = [&] {
    float y = -1e9f;
    for (eng::Object* p : plates) y = std::max(y, p->transform()->localPosition().y);
    return y;
  };
  // Taken before any time runs, while the plates are still at rest, and used as the raised height
  // in the later checks.
  const float top = highest();
  RunSeconds(0.6f);
  EXPECT_LT(lowest(), top - 0.5f) << "the plates stroke down from the start";
  auto tap = [&] {
    TouchBegan(press->GetComponent<eng::Collider2D>(), At(press->gameObject()));
    TouchEnded(At(press->gameObject()));
  };
  tap();  // switched on: the stroke goes on
  EXPECT_TRUE(press->IsUsing);
  ASSERT_NE(press->_animation->current(), nullptr);
  EXPECT_EQ(press->_animation->current()->name, "Press");
  tap();  // switched off: the plates rise and stay up
  EXPECT_FALSE(press->IsUsing);
  RunSeconds(0.8f);
  EXPECT_NEAR(lowest(), top, 0.05f);
  // A plate in mid stroke could happen to pass the top at the first check. Looking again a second
  // later shows that the press has really stopped.
  RunSeconds(1.0f);
  EXPECT_NEAR(lowest(), top, 0.05f) << "they stay up";
  tap();
  RunSeconds(0.6f);
  EXPECT_LT(lowest(), top - 0.5f) << "switched on again";
}

// ---- the conveyor ----

TEST_F(MachineTest, TheBeltSetsTheVelocityOfWhatLiesOnItAndNothingElse) {
  auto* belt = Item<ConveyorMachine>(PoolName::Conveyor, {0.0f, -4.3f, 0.0f}, true);
  ASSERT_NE(belt, nullptr);
  eng::Collider2D* beltCollider = belt->ConveyorCollider.Get();
  eng::Collider2D* cap = nullptr;
  // A conveyor has colliders besides the belt; the loop keeps the last one that is not the belt,
  // and the belt must carry nothing that touches it there.
  for (eng::Collider2D* c : belt->gameObject()->GetComponents<eng::Collider2D>())
    if (c != beltCollider) cap = c;
  ASSERT_NE(cap, nullptr);
  auto* crate = Item<MaterialCore>(PoolName::Wood, {-6.0f, 0.0f, 0.0f}, true);
  auto* other = Item<ConveyorMachine>(PoolName::Conveyor, {6.0f, 0.0f, 0.0f}, true);
  eng::Collider2D* bare = Toucher("Bare");  // no body at all
  // The collider that comes from outside is touching; ownPart is the conveyor's own collider that
  // it meets. The belt's decision needs both, as the first two cases differ only in ownPart.
  struct Case {
    const char* name;
    eng::Collider2D* touching;
    eng::Collider2D* ownPart;
    bool carried;
  } cases[] = {
      {"a crate on the belt", crate->GetComponent<eng::Collider2D>(), beltCollider, true},
      {"a crate on an end cap", crate->GetComponent<eng::Collider2D>(), cap, false},
      {"another conveyor on the belt", other->GetComponent<eng::Collider2D>(), beltCollider, false},
      {"a collider with no body", bare, beltCollider, false},
  };
  for (const Case& c : cases) {
    eng::Rigidbody2D* body = c.touching->GetComponentInParent<eng::Rigidbody2D>();
    // A falling speed of 1 marks the body beforehand. If the belt acts, the velocity becomes (3,
    // 0); if it does not, the -1 is still there.
    if (body) body->set_velocity({0.0f, -1.0f});
    belt->OnCollisionStay2D(ContactWith(c.touching, c.ownPart));
    // For the collider with no body there is nothing to measure; the case checks only that the
    // call above gets through without one.
    if (!body) continue;
    if (c.carried) {
      EXPECT_NEAR(body->velocity().x, 3.0f, 1e-4f) << c.name;
      EXPECT_NEAR(body->velocity().y, 0.0f, 1e-4f) << c.name << ": the whole velocity is replaced";
    } else {
      EXPECT_NEAR(body->velocity().y, -1.0f, 1e-4f) << c.name;
    }
  }
}

TEST_F(MachineTest, ACrateDroppedOnTheConveyorRidesAlongIt) {
  auto* belt = Item<ConveyorMachine>(PoolName::Conveyor, {-2.0f, -4.3f, 0.0f});
  ASSERT_NE(belt, nullptr);
  RunSeconds(0.5f);
  auto* crate = Item<MaterialCore>(PoolName::Wood, {-3.0f, -3.0f, 0.0f});
  ASSERT_NE(crate, nullptr);
  // The crate has to gain 0.8 units, from -3 to -2.2. At the belt's 3 units a second that takes
  // under 0.3 s, and the rest of the time is for the fall.
  RunSeconds(1.2f);
  EXPECT_GT(crate->transform()->position().x, -2.2f) << "carried to the right";
  EXPECT_FALSE(crate->IsBroken());
}

// ---- the jet engine ----

TEST_F(MachineTest, TappingNearTheJetEnginesButtonStartsItWhateverTheTouchHit) {
  auto* jet = Item<JetEngineMachine>(PoolName::JetEngineMachine, {4.0f, 2.0f, 0.0f}, true);
  ASSERT_NE(jet, nullptr);
  ASSERT_FALSE(jet->isActive);
  // Both touches are measured from this point. One 0.5 units away is too far, while (0.2, 0.1),
  // about 0.22 units away, is near enough, whatever collider the ray met.
  const Vector2 button = At(jet->touchHandle.Get());
  // Too far from the button, on the engine itself: selected, not started.
  TouchBegan(jet->GetComponent<eng::Collider2D>(), button + Vector2{0.5f, 0.0f});
  EXPECT_FALSE(jet->isActive);
  EXPECT_EQ(jet->DragState, DragState::Selection);
  TouchEnded(button);
  EXPECT_EQ(jet->DragState, DragState::None);
  // Close to the button, though the ray hit something else.
  TouchBegan(Toucher(), button + Vector2{0.2f, 0.1f});
  EXPECT_TRUE(jet->isActive);
  EXPECT_TRUE(Shown(jet->fireForce));
  // With no gravity the engine keeps its height while it flies; stopping it must bring the 1.0
  // back, as checked at the end.
  EXPECT_EQ(jet->GetComponent<eng::Rigidbody2D>()->gravityScale(), 0.0f);

  const float x0 = jet->transform()->position().x;
  RunSeconds(0.5f);
  EXPECT_NEAR(jet->transform()->position().x - x0, -5.0f, 0.4f) << "10 units a second toward its nose";
  // Bounced off a wall on its left: it now flies right.
  jet->OnCollisionEnter2D(ContactWith(Toucher(), nullptr, {}, {1.0f, 0.0f}));
  // Measured afresh after the bounce: 0.2 s at 10 units a second is about 2 units, now to the
  // right, so the bound of 1.5 leaves some slack.
  const float x1 = jet->transform()->position().x;
  RunSeconds(0.2f);
  EXPECT_GT(jet->transform()->position().x, x1 + 1.5f);

  // The button is looked up again because it has moved with the engine since the first touch.
  TouchBegan(Toucher(), At(jet->touchHandle.Get()));
  EXPECT_FALSE(jet->isActive) << "a second tap stops it";
  EXPECT_EQ(jet->GetComponent<eng::Rigidbody2D>()->gravityScale(), 1.0f);
}

TEST_F(MachineTest, AJetEngineTakenAgainFromItsPoolStartsSwitchedOff) {
  auto* jet = Item<JetEngineMachine>(PoolName::JetEngineMachine, {4.0f, 2.0f, 0.0f}, true);
  ASSERT_NE(jet, nullptr);
  TouchBegan(Toucher(), At(jet->touchHandle.Get()));
  ASSERT_TRUE(jet->isActive);
  // Removed while still flying, so its active flag, its flame and its zero gravity all have to be
  // undone before the next use.
  jet->RemoveObject();
  auto* again = Item<JetEngineMachine>(PoolName::JetEngineMachine, {-4.0f, 2.0f, 0.0f});
  ASSERT_EQ(again, jet);
  EXPECT_FALSE(again->isActive);
  EXPECT_FALSE(Shown(again->fireForce));
  EXPECT_EQ(again->GetComponent<eng::Rigidbody2D>()->gravityScale(), 1.0f);
  // Only x is compared. The engine is not held this time and has its gravity back, so it may fall,
  // but it must not move sideways.
  const float x0 = again->transform()->position().x;
  RunSeconds(0.3f);
  EXPECT_NEAR(again->transform()->position().x, x0, 0.05f) << "it does not fly off";
}

// ---- worn machines ----

TEST_F(MachineTest, AWornJetPackHasNoCollidersUntilItHasRisenAfterBeingLetGo) {
  auto* pack = Item<JetPackMachine>(PoolName::JetPack, {0.0f, 0.0f, 0.0f});
  ASSERT_NE(pack, nullptr);
  EXPECT_TRUE(pack->CanUsingMachine());
  eng::Object* wearer = eng::Object::Create("Wearer");
  // True as soon as one collider is on, so a false answer means that every one is off. The flames
  // check below works the other way and is true only when all of them show.
  auto anyCollider = [&] {
    for (eng::Collider2D* c : pack->gameObject()->GetComponents<eng::Collider2D>())
      if (c->enabled()) return true;
    return false;
  };
  auto flames = [&] {
    for (const auto& f : pack->JetFlames)
      if (!Shown(f)) return false;
    return true;
  };
  pack->CharacterConnect(wearer);
  EXPECT_TRUE(pack->IsConnection);
  // A kinematic body is not moved by gravity or forces, so the worn pack does not pull against its
  // wearer.
  EXPECT_EQ(pack->GetComponent<eng::Rigidbody2D>()->bodyType(), eng::RigidbodyType2D::Kinematic);
  EXPECT_FALSE(anyCollider());
  RunSeconds(0.3f);
  EXPECT_FALSE(flames()) << "the flames light half a second after taking";
  RunSeconds(0.3f);
  EXPECT_TRUE(flames());

  const float y0 = pack->transform()->position().y;
  pack->CharacterDisconnect(wearer);
  EXPECT_FALSE(pack->IsConnection);
  EXPECT_FALSE(flames());
  EXPECT_EQ(pack->GetComponent<eng::Rigidbody2D>()->bodyType(), eng::RigidbodyType2D::Dynamic);
  // The two checks, at 0.15 s and 0.3 s, lie on either side of the end of the rise. The colliders
  // must come back only then, so that the pack does not knock into the one who let it go.
  RunSeconds(0.15f);
  EXPECT_FALSE(anyCollider()) << "still rising";
  RunSeconds(0.15f);
  EXPECT_TRUE(anyCollider());
  EXPECT_NEAR(pack->transform()->position().y, y0 + 2.0f, 0.3f);
}

TEST_F(MachineTest, AJetPackLetGoBeforeItsFlamesLitShowsNoFlames) {
  auto* pack = Item<JetPackMachine>(PoolName::JetPack, {0.0f, 0.0f, 0.0f}, true);
  ASSERT_NE(pack, nullptr);
  eng::Object* wearer = eng::Object::Create("Wearer");
  pack->CharacterConnect(wearer);
  RunSeconds(0.2f);
  pack->CharacterDisconnect(wearer);
  // The flames would have lit 0.5 s after taking, and this wait runs well past that moment, so a
  // lighting that was still pending at the release would be seen.
  RunSeconds(1.0f);
  for (const auto& f : pack->JetFlames) EXPECT_FALSE(Shown(f));
}

TEST_F(MachineTest, TheParachuteOpensOnlyWhenSwitchedOnAndFoldsWhenLetGo) {
  auto* chute = Item<ParachuteMachine>(PoolName::Parachute, {0.0f, 0.0f, 0.0f}, true);
  ASSERT_NE(chute, nullptr);
  RiddenMachine* ride = chute;
  eng::Object* wearer = eng::Object::Create("Wearer");
  chute->CharacterConnect(wearer);
  // Longer than the half second after which the jet pack lights its flames, so a parachute that
  // opened by itself after a like delay would be caught.
  RunSeconds(0.7f);
  EXPECT_FALSE(Shown(chute->Parachute)) << "taking it does not open it";
  ride->UsingMachine(true);
  EXPECT_TRUE(ride->IsUsingMachine());
  EXPECT_TRUE(Shown(chute->Parachute));
  chute->CharacterDisconnect(wearer);
  EXPECT_FALSE(Shown(chute->Parachute));
}

// ---- the pumpkin ----

TEST_F(MachineTest, APowerAnywhereMakesAGroundedPumpkinHopAtOnce) {
  auto* pumpkin = Item<PumpkinHaloweenMachine>(PoolName::PumpkinHaloween, {0.0f, -4.0f, 0.0f});
  ASSERT_NE(pumpkin, nullptr);
  // Long enough to settle on the floor but short of the one-second hop, so the hop seen later can
  // come only from the power.
  RunSeconds(0.3f);
  ASSERT_TRUE(pumpkin->IsGrounded());
  auto* body = pumpkin->GetComponent<eng::Rigidbody2D>();
  EXPECT_LT(body->velocity().y, 0.5f) << "no hop yet";
  PowerData far;
  far.PowerType = PowerType::Wind;
  // More than 13 units from the pumpkin with a size of 0.5, so the power does not reach it;
  // hearing of it is enough to cause the hop.
  far.PowerPosition = {11.0f, 4.0f};
  far.PowerSize = 0.5f;
  GameEvent::OnInfluenceOfPowerMethod(far);
  Frames(2);
  EXPECT_GT(body->velocity().y, 2.0f) << "hops up";
  EXPECT_GT(body->velocity().x, 2.0f) << "and to the right";
}

TEST_F(MachineTest, APumpkinHopsEverySecondOnTheGroundAndNeverInTheAir) {
  auto* held = Item<PumpkinHaloweenMachine>(PoolName::PumpkinHaloween, {-6.0f, 2.0f, 0.0f}, true);
  ASSERT_NE(held, nullptr);
  // Tries both causes of a hop on the pumpkin in the air: a power at once, then a wait longer than
  // the one second between hops.
  GameEvent::OnInfluenceOfPowerMethod(PowerData{});
  RunSeconds(1.5f);
  EXPECT_NEAR(held->transform()->position().y, 2.0f, 1e-3f) << "held in the air, it never hops";

  auto* pumpkin = Item<PumpkinHaloweenMachine>(PoolName::PumpkinHaloween, {3.0f, -4.0f, 0.0f});
  ASSERT_NE(pumpkin, nullptr);
  int hops = 0;
  bool rising = false;
  for (int f = 0; f < 60 * 4; ++f) {
    Frames(1);
    const bool up = pumpkin->GetComponent<eng::Rigidbody2D>()->velocity().y > 2.0f;
    // Counts a hop only when the upward speed first passes 2, so the many frames of a single rise
    // count once.
    if (up && !rising) ++hops;
    rising = up;
  }
  // At one hop a second, four seconds allow four at most. Hops also wait for the ground, so time
  // spent in the air can make them fewer.
  EXPECT_GE(hops, 2);
  EXPECT_LE(hops, 4);
}

// ---- the tesla coil ----

TEST_F(MachineTest, ATeslaCoilWithOneOtherObjectStrikesItWithEveryLine) {
  auto* coil = Item<TeslaCoilMachine>(PoolName::TeslaCoil, {-5.0f, -3.5f, 0.0f}, true);
  ASSERT_NE(coil, nullptr);
  // Called directly instead of waiting for the coil's own timer, so the lines can be examined at
  // once with no frame in between.
  coil->Strike();
  for (const auto& line : coil->Lightings) EXPECT_FALSE(line->gameObject()->activeSelf()) << "alone: nothing";

  auto* crate = Item<MaterialCore>(PoolName::Wood, {4.0f, -4.2f, 0.0f}, true);
  ASSERT_NE(crate, nullptr);
  coil->Strike();
  // Three lines and only one possible target: the coil must be willing to pick the same object
  // more than once instead of leaving lines unused.
  ASSERT_EQ(coil->Lightings.size(), 3u);
  for (const auto& line : coil->Lightings) {
    EXPECT_TRUE(line->gameObject()->activeSelf());
    EXPECT_EQ(line->Target.Get(), crate->GetCenter()) << "every line reaches the crate";
  }
  EXPECT_TRUE(crate->IsBroken()) << "the full strike breaks it";
  // Past the 0.3 s of a strike, yet well short of the second between strikes, so the coil's own
  // timer has not lit the lines again.
  RunSeconds(0.4f);
  for (const auto& line : coil->Lightings) EXPECT_FALSE(line->gameObject()->activeSelf()) << "a strike lasts 0.3 s";
}

TEST_F(MachineTest, ATeslaCoilStrikesACharacterWithItsFullDamage) {
  auto* coil = Item<TeslaCoilMachine>(PoolName::TeslaCoil, {-8.0f, -3.5f, 0.0f}, true);
  CharacterControl* man = Spawn(PoolName::Character, {3.0f, -2.0f, 0.0f});
  ASSERT_TRUE(coil && man);
  RunSeconds(0.3f);
  float before = 0.0f;
  // Health is kept by each part, and the strike may land on one or another, so the test compares
  // the sum over the whole body.
  for (const auto& p : man->characterParts) before += p->_hp;
  // Leaves a single line, so the loss comes from one bolt. The check asks only that the sum goes
  // down, not by how much.
  coil->Lightings.resize(1);
  coil->Strike();
  float after = 0.0f;
  for (const auto& p : man->characterParts) after += p->_hp;
  EXPECT_LT(after, before);
}

TEST_F(MachineTest, ATeslaCoilListedManyTimesOverNeverStrikesItselfAndDoesNotHang) {
  auto* coil = Item<TeslaCoilMachine>(PoolName::TeslaCoil, {-5.0f, -3.5f, 0.0f}, true);
  ASSERT_NE(coil, nullptr);
  SpawnSystem* spawn = SpawnSystem::Get();
  // Adds four more entries for the coil to the list of objects. A choice that redraws until it
  // finds something else would never end here, and one that skips a single entry for itself would
  // strike one of the others.
  for (int i = 0; i < 4; ++i) spawn->lstObject.emplace_back(coil->gameObject());
  coil->Strike();
  for (const auto& line : coil->Lightings) EXPECT_FALSE(line->gameObject()->activeSelf());
}

TEST_F(MachineTest, ATeslaCoilStrikesOnceASecond) {
  auto* coil = Item<TeslaCoilMachine>(PoolName::TeslaCoil, {-5.0f, -3.5f, 0.0f}, true);
  auto* box = Item<MaterialCore>(PoolName::Ton, {5.0f, -4.2f, 0.0f}, true);  // never breaks
  ASSERT_TRUE(coil && box);
  int strikes = 0;
  bool lit = false;
  // Three and a half seconds hold the strikes at 1, 2 and 3 s; the extra half second keeps the end
  // of the count away from a strike.
  for (int f = 0; f < 60 * 3 + 30; ++f) {
    Frames(1);
    const bool now = coil->Lightings[0]->gameObject()->activeSelf();
    // A line stays lit for 0.3 s, about 18 frames, so only the change from dark to lit is counted.
    // Watching the first line is enough, since with one other object every line strikes.
    if (now && !lit) ++strikes;
    lit = now;
  }
  EXPECT_EQ(strikes, 3);
}

// ---- the bear trap ----

TEST_F(MachineTest, ACharacterFallingOnATrapIsClampedAndTheTrapGoesWithIt) {
  auto* trap = Item<TrapMachine>(PoolName::Trap, {0.0f, -4.5f, 0.0f});
  ASSERT_NE(trap, nullptr);
  RunSeconds(0.3f);
  CharacterControl* man = Spawn(PoolName::Character, {0.0f, -1.5f, 0.0f});
  ASSERT_NE(man, nullptr);
  RunSeconds(2.0f);
  ASSERT_TRUE(trap->IsUsing) << "a foot ran into it";
  // Which part is caught is left to the fall; the test asks only that it belongs to this
  // character.
  eng::Object* part = trap->targetObject.Get();
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->root(), man->gameObject());
  // The clamped trap is kinematic because it is carried by the part it holds; gravity and contacts
  // must not drag it away.
  EXPECT_EQ(trap->GetComponent<eng::Rigidbody2D>()->bodyType(), eng::RigidbodyType2D::Kinematic);
  EXPECT_NEAR(trap->part1->transform()->eulerAngles().z, 50.0f, 1.0f) << "the jaws are shut";
  // It follows the part wherever it goes.
  part->transform()->SetPosition({3.0f, 1.0f, 0.0f});
  Frames(1);
  EXPECT_NEAR(Vector2::Distance(At(trap->gameObject()), At(part)), 0.0f, 0.3f);
  // A second part running into the shut trap changes nothing.
  EXPECT_EQ(trap->UseTrap(man->gameObject()), ClampingTrap::Result::AlreadyUsing);
  // Removes only the character. The trap has to notice that by itself, within two frames, and go
  // back to its pool.
  man->RemoveObject();
  Frames(2);
  EXPECT_FALSE(InPlay(trap)) << "back in its pool with the character";
  auto* again = Item<TrapMachine>(PoolName::Trap, {-3.0f, -4.5f, 0.0f});
  ASSERT_EQ(again, trap);
  EXPECT_FALSE(again->IsUsing);
  EXPECT_EQ(again->targetObject.Get(), nullptr);
  // The jaws were turned to 50 degrees when the trap went away, so the angle has to be reset on
  // reuse as well as the flags.
  EXPECT_NEAR(again->part1->transform()->localEulerAngles().z, 0.0f, 1e-3f) << "open again";
}

TEST_F(MachineTest, TheTrapsJawsCloseOnCharactersAndWeaponsOnly) {
  struct Case {
    const char* tag;
    bool closes;
  } cases[] = {{"People", true}, {"Weapon", true}, {"Object", false}, {"Untagged", false}};
  for (const Case& c : cases) {
    auto* trap = Item<TrapMachine>(PoolName::Trap, {0.0f, 0.0f, 0.0f}, true);
    ASSERT_NE(trap, nullptr);
    trap->OnCollisionEnter2D(ContactWith(Toucher("Other", c.tag)));
    // Gives the jaws time to swing shut; the angle is read only when they should have come to
    // rest.
    RunSeconds(0.6f);
    const float z = trap->part1->transform()->eulerAngles().z;
    // Compares two truth values, so one line covers both kinds of case: 50 degrees, give or take
    // 1, for the tags that close it, and any other angle for those that do not.
    EXPECT_EQ(std::fabs(z - 50.0f) < 1.0f, c.closes) << c.tag << " gives " << z;
    EXPECT_FALSE(trap->IsUsing) << "closing alone does not clamp";
    SpawnSystem::Get()->ClearAllObject();
  }
}

// ---- the lightning line ----

TEST_F(MachineTest, ALightningLineEndsOnItsTargetAndStepsThroughItsSheet) {
  auto* coil = Item<TeslaCoilMachine>(PoolName::TeslaCoil, {-5.0f, -3.5f, 0.0f}, true);
  ASSERT_NE(coil, nullptr);
  LineRenderContrl* line = coil->Lightings[0].Get();
  eng::Object* target = Toucher("Target", "Untagged", {8.0f, 3.0f, 0.0f})->gameObject();
  line->Target = target;
  // The target has to be set before the line is shown, and one frame must run before its points
  // can be read.
  line->Show();
  Frames(1);
  auto* lr = line->GetComponent<eng::LineRenderer>();
  // The renderer's points are local to the line, so the end is turned into world space before it
  // is compared with the target at (8, 3).
  const Vector3 end = line->transform()->TransformPoint(lr->GetPosition(1));
  EXPECT_NEAR(end.x, 8.0f, 1e-3f);
  EXPECT_NEAR(end.y, 3.0f, 1e-3f);
  // About 14 units long: the bolt is laid three times along it.
  EXPECT_FLOAT_EQ(std::fabs(lr->textureScale.x), 3.0f);
  EXPECT_FLOAT_EQ(lr->textureScale.y, 0.25f) << "one of four sheet rows";
  // The row on show changes with time, so the test accepts any whole quarter and rejects an offset
  // that would cut across two rows.
  const float v = lr->textureOffset.y;
  EXPECT_TRUE(v == 0.25f || v == 0.5f || v == 0.75f || v == 1.0f || v == 0.0f);
}

}  // namespace

namespace {

// ---- the template movers ----

TEST_F(MachineTest, ACurveMoverTravelsItsLegAndStartsANewOneNearItsTarget) {
  eng::Object* target = eng::Object::Create("Target");
  target->transform()->SetPosition({4.0f, 0.0f, 0.0f});
  eng::Object* mover = eng::Object::Create("Mover");
  auto* curve = mover->AddComponent<CurvedMovement>();
  curve->target = target;
  // One frame with the target already set, so that the mover has somewhere to go when it starts.
  Frames(1);
  RunSeconds(0.25f);
  const float x = mover->transform()->position().x;
  EXPECT_GT(x, 1.0f) << "under way after a quarter second";
  EXPECT_LT(x, 4.0f);
  // About 0.65 s have now passed, enough to finish the first leg. Later legs end near the target
  // and not exactly on it, so the allowed distance is curveOffset plus a little slack.
  RunSeconds(0.4f);
  EXPECT_LT(Vector3::Distance(mover->transform()->position(), target->transform()->position()), curve->curveOffset + 0.2f)
      << "it stays around its target";
}

TEST_F(MachineTest, ARandomArcRisesBetweenItsEndsEveryFrame) {
  eng::Object* a = eng::Object::Create("Start");
  eng::Object* b = eng::Object::Create("End");
  eng::Object* c = eng::Object::Create("Control");
  a->transform()->SetPosition({-2.0f, 0.0f, 0.0f});
  b->transform()->SetPosition({2.0f, 0.0f, 0.0f});
  eng::Object* o = eng::Object::Create("Arc");
  auto* arc = o->AddComponent<MoveAlongRandomBezier2D>();
  arc->startPoint = a;
  arc->endPoint = b;
  arc->controlPoint = c;
  // The height is random and chosen anew in every frame, so the limits are checked over several
  // frames, not just one.
  for (int f = 0; f < 5; ++f) {
    Frames(1);
    // The control object was never placed by the test: the arc itself moves it, and its height is
    // read back from there.
    const float y = c->transform()->position().y;
    EXPECT_GE(y, 6.0f);
    EXPECT_LE(y, 9.0f);
    // The test adds no renderer, so finding one shows that the arc component brought its own.
    auto* line = o->GetComponent<eng::LineRenderer>();
    ASSERT_NE(line, nullptr);
    // A hundred steps need 101 points, so index 0 is the start, 100 the end and 50 the middle.
    EXPECT_EQ(line->positionCount(), 101);
    EXPECT_NEAR(line->GetPosition(0).x, -2.0f, 1e-4f);
    EXPECT_NEAR(line->GetPosition(100).x, 2.0f, 1e-3f);
    // With both ends at height 0 and one control point, the middle of the curve lies at half the
    // control height: 3 for the lowest allowed 6 and 4.5 for 9, both above 2.5.
    EXPECT_GT(line->GetPosition(50).y, 2.5f) << "the middle of the arc is high";
  }
}

}  // namespace

// Bombs in the real play scene: what sets each one off, how far its blast reaches and how hard, the
// chain reactions between bombs, the clocks, the black hole, the firework box, and what goes back
// to the pools.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "game/characters/character_part.h"
#include "game/content/bomb_templates.h"
#include "game/content/effect_templates.h"
#include "game/content/material_templates.h"
#include "game/content/item_catalogue.h"
#include "game/framework/pool_by_id.h"
#include "game/framework/sprite_number_system.h"
#include "game/items/boom_core.h"
#include "game/sandbox/camera_handle.h"
#include "game/sandbox/object_explodable.h"
#include "game/sandbox/game_event.h"
#include "tests/items/weapon_fixture.h"

namespace {

using eng::Vector2;
using eng::Vector3;

// Seen from a far corner of the arena, so nothing else in the scene is near.
const Vector3 kSpot{-6.0f, 2.0f, 0.0f};

// Bombs are triggered here by direct calls: contacts are handed to OnCollisionEnter2D, while taps,
// powers and area hits are raised as game events, as in play. The results are read from the bomb's
// state and the pool counts. A bomb that goes back to its pool is switched off, not destroyed, so
// its pointer can still be read.
class BombTest : public WeaponSceneTest {
 protected:
  void SetUp() override {
    WeaponSceneTest::SetUp();
    // Nothing else in the scene: every area hit reaches only what a test puts there.
    if (SpawnSystem* s = SpawnSystem::Get()) s->ClearAllObject();
  }

  // Returns null without a spawn system or when the object is not a T. With `still` left on, the
  // body becomes kinematic, so it neither falls nor gets pushed; pass false when real physics
  // should deliver the contact.
  template <class T = BoomCore>
  static T* Spawn(PoolName id, Vector3 at, bool still = true) {
    SpawnSystem* s = SpawnSystem::Get();
    if (!s) return nullptr;
    T* bomb = dynamic_cast<T*>(s->SpawnWithId(at, id));
    // Held in the air, so a test decides which contacts happen.
    if (bomb && still)
      if (auto* body = bomb->template GetComponent<eng::Rigidbody2D>()) body->set_bodyType(eng::RigidbodyType2D::Kinematic);
    return bomb;
  }

  // A static box named `name` with this tag, far from everything, to touch bombs with.
  static eng::Collider2D* Toucher(const std::string& name, const std::string& tag = "Untagged") {
    // The name and the tag are what a bomb can tell touchers apart by. The arena is played by one
    // named "Block Box", a bullet by one tagged "Bullet".
    eng::Object* o = eng::Object::Create(name);
    o->set_tag(tag);
    o->transform()->SetPosition({9.0f, 5.0f, 0.0f});
    return o->AddComponent<eng::BoxCollider2D>();
  }
  // Only the two fields set here are filled; contact points and speeds keep their defaults.
  static eng::Collision2D ContactWith(eng::Collider2D* other) {
    eng::Collision2D c;
    c.collider = other;
    c.gameObject = other->gameObject();
    return c;
  }
  // Raises the same event as a finger on the bomb's own collider. A bomb set off by it may already
  // be back in its pool when this returns.
  static void Tap(BoomCore* bomb) {
    eng::RaycastHit2D hit;
    hit.collider = bomb->GetComponent<eng::Collider2D>();
    Vector3 p = bomb->transform()->position();
    hit.point = {p.x, p.y};
    GameEvent::OnTouchBeganMethod(hit);
  }
  // Puts the power `distance` to the right of the bomb with `size` as its reach. A size of 2 at
  // distance 1 reaches it, 0.9 at distance 1 does not.
  static void Power(PowerType type, float size, Vector3 bombAt, float distance) {
    PowerData d;
    d.PowerType = type;
    d.PowerScale = 1.0f;
    d.PowerSize = size;
    d.PowerPosition = {bombAt.x + distance, bombAt.y};
    GameEvent::OnInfluenceOfPowerMethod(d);
  }
  // The number of this id's objects now out of the pool. It drops by one when an object goes back.
  static int Live(PoolName id) { return PoolManager::Get()->ObjectNumber(id); }
  static bool Gone(const BoomCore* b) { return !b->gameObject()->activeSelf(); }
};

// ---- what sets each bomb off ----

enum Trigger { Ground, Bullet, TapOnIt, FireNear, LightningNear, LightningFar, WindNear, BlastNear, PullNear, kTriggers };
// In the order of the enum, because the loop below uses the trigger's value as the index.
const char* const kTriggerNames[] = {"ground contact", "bullet contact", "tap",  "fire power in reach",
                                     "lightning in reach", "lightning out of reach", "wind power", "area hit",
                                     "zero-damage pull"};

// One bomb and, for each trigger in enum order, whether it must set the bomb off.
struct TriggerRow {
  PoolName id;
  bool sets[kTriggers];
};

class BombTriggerTest : public BombTest, public ::testing::WithParamInterface<TriggerRow> {};

TEST_P(BombTriggerTest, GoesOffOnlyOnItsOwnTriggers) {
  const TriggerRow& row = GetParam();
  eng::Collider2D* floor = Toucher("Block Box");
  eng::Collider2D* bullet = Toucher("Bullet", "Bullet");
  for (int t = 0; t < kTriggers; ++t) {
    // A fresh bomb for each trigger, so one that broke or was armed earlier cannot colour the next
    // result.
    BoomCore* b = Spawn(row.id, kSpot);
    ASSERT_NE(b, nullptr);
    switch (t) {
      case Ground: b->OnCollisionEnter2D(ContactWith(floor)); break;
      case Bullet: b->OnCollisionEnter2D(ContactWith(bullet)); break;
      case TapOnIt: Tap(b); break;
      case FireNear: Power(PowerType::Fire, 2.0f, kSpot, 1.0f); break;
      case LightningNear: Power(PowerType::Lighting, 2.0f, kSpot, 1.0f); break;
      case LightningFar: Power(PowerType::Lighting, 0.9f, kSpot, 1.0f); break;
      case WindNear: Power(PowerType::Wind, 5.0f, kSpot, 1.0f); break;
      case BlastNear: GameEvent::OnAOEDamageMethod(kSpot + Vector3{1, 0, 0}, 5.0f, 50.0f, ParticleType::None); break;
      // Same centre and reach as the blast above but with zero damage. No row expects it to set a
      // bomb off, which is what lets a black hole pull bombs without blowing them.
      case PullNear: GameEvent::OnAOEDamageMethod(kSpot + Vector3{1, 0, 0}, 5.0f, 0.0f, ParticleType::BlackHole); break;
    }
    // Read before the clear below, while the state still belongs to this trigger.
    EXPECT_EQ(b->IsBroken(), row.sets[t]) << eng::EnumName(row.id) << ": " << kTriggerNames[t];
    SpawnSystem::Get()->ClearAllObject();
  }
}

//                                    ground bullet tap  fire  light  far    wind   blast  pull
INSTANTIATE_TEST_SUITE_P(
    EveryBomb, BombTriggerTest,
    ::testing::Values(TriggerRow{PoolName::Grenade, {1, 1, 0, 0, 0, 0, 0, 1, 0}},
                      TriggerRow{PoolName::LandMine, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
                      TriggerRow{PoolName::MolotovCocktail, {0, 1, 1, 1, 1, 0, 0, 1, 0}},
                      TriggerRow{PoolName::PetroGas, {0, 1, 1, 1, 1, 0, 0, 1, 0}},
                      TriggerRow{PoolName::TNTBomb, {0, 1, 1, 1, 1, 0, 0, 1, 0}},
                      TriggerRow{PoolName::TimeBomb, {0, 1, 0, 1, 1, 0, 0, 1, 0}},
                      TriggerRow{PoolName::SmokeBomb, {1, 1, 0, 0, 0, 0, 0, 1, 0}},
                      TriggerRow{PoolName::XmasBomb, {1, 1, 0, 0, 0, 0, 0, 1, 0}},
                      TriggerRow{PoolName::NuclearBomb, {1, 1, 1, 1, 1, 0, 0, 1, 0}},
                      TriggerRow{PoolName::BlackHoleBomb, {1, 1, 1, 1, 1, 0, 0, 1, 0}},
                      TriggerRow{PoolName::FireworkBox, {1, 1, 1, 1, 1, 0, 0, 1, 0}},
                      TriggerRow{PoolName::FireworkBomb, {1, 1, 0, 0, 0, 0, 0, 1, 0}}),
    [](const ::testing::TestParamInfo<TriggerRow>& i) { return std::string(eng::EnumName(i.param.id)); });

TEST_F(BombTest, ATapSelectsTheBombsItDoesNotSetOffUntilTheFingerLifts) {
  // Four of the bombs with a 0 in the tap column above. For them a tap picks the bomb up for
  // dragging instead of setting it off.
  for (PoolName id : {PoolName::Grenade, PoolName::LandMine, PoolName::TimeBomb, PoolName::FireworkBomb}) {
    BoomCore* b = Spawn(id, kSpot);
    ASSERT_NE(b, nullptr);
    Tap(b);
    EXPECT_EQ(b->DragState, DragState::Selection) << eng::EnumName(id);
    GameEvent::OnTouchEndedMethod({0, 0});
    EXPECT_EQ(b->DragState, DragState::None) << eng::EnumName(id);
    SpawnSystem::Get()->ClearAllObject();
  }
}

TEST_F(BombTest, BlastedBombsGoBackAtOnceAndTheirEffectOneAndAHalfSecondsLater) {
  BoomCore* tnt = Spawn(PoolName::TNTBomb, kSpot);
  // Counted with the bomb already out, so its return shows as one less.
  const int tntBefore = Live(PoolName::TNTBomb);
  Tap(tnt);
  EXPECT_TRUE(Gone(tnt));
  EXPECT_EQ(Live(PoolName::TNTBomb), tntBefore - 1);
  EXPECT_EQ(Live(PoolName::RocketExplosionRed), 1);
  EXPECT_EQ(Played("TankT90"), 1) << "one boom";
  // The checks at 1.4 and 1.6 seconds bracket the effect's 1.5 second life.
  RunSeconds(1.4f);
  EXPECT_EQ(Live(PoolName::RocketExplosionRed), 1);
  RunSeconds(0.2f);
  EXPECT_EQ(Live(PoolName::RocketExplosionRed), 0);
}

// ---- the blast's reach and fall-off ----

// Records the area hits an object takes.
class BlastProbe : public ObjectCore {
 public:
  std::string TypeName() const override { return "BlastProbe"; }
  // One entry for each hit, so a bomb that hit twice would show in the size.
  std::vector<float> damages;
  Vector2 lastPush;
  // Only records and does not call the base, so the probe cannot break and the damage is seen
  // exactly as handed over.
  void CaculateDamageAOE(Vector2 direction, float _damage) override {
    damages.push_back(_damage);
    lastPush = direction;
  }
};

// The expected values are full damage up to three quarters of the zone, 4.5, and beyond that 100 x
// 4.5 / distance: 450 / 5 = 90 and 450 / 5.625 = 80. At the edge the formula would still give 75,
// but the zone's border at 6 already counts as out of reach.
TEST_F(BombTest, TheBlastFallsOffWithDistanceAndStopsAtItsZone) {
  // A TNT: damage 100 over a zone of 6.
  struct Case {
    float distance;
    bool reached;
    float damage;
  } cases[] = {
      {0.05f, false, 0.0f},  // right on top: not counted
      {1.0f, true, 100.0f},  {4.5f, true, 100.0f}, {5.0f, true, 90.0f},
      {5.625f, true, 80.0f},
      {6.0f, false, 0.0f},   {9.0f, false, 0.0f},
  };
  for (const Case& c : cases) {
    eng::Object* o = eng::Object::Create("probe");
    o->transform()->SetPosition(kSpot + Vector3{c.distance, 0, 0});
    auto* probe = o->AddComponent<BlastProbe>();
    // The bomb returns to its pool when it blows, and the probe is destroyed at the end of the
    // round, so each blast meets just its own probe.
    BoomCore* tnt = Spawn(PoolName::TNTBomb, kSpot);
    Tap(tnt);
    if (!c.reached) {
      EXPECT_TRUE(probe->damages.empty()) << c.distance;
    } else {
      ASSERT_EQ(probe->damages.size(), 1u) << c.distance;
      EXPECT_NEAR(probe->damages[0], c.damage, 0.01f) << c.distance;
      // The probe stands to the right of the bomb and the vector runs from it back to the centre,
      // so x is negative. An object that should fly off has to move against this vector.
      EXPECT_LT(probe->lastPush.x, 0.0f) << "the push points back to the centre at " << c.distance;
    }
    eng::Object::DestroyImmediate(o);
  }
}

TEST_F(BombTest, ABlastBreaksNearbyCharactersAndThrowsLooseGunsAway) {
  CharacterControl* man = SpawnCharacter({-2.0f, -3.0f, 0.0f});
  ASSERT_NE(man, nullptr);
  GunWeapon* gun = SpawnGun(PoolName::Pistol, {1.5f, -3.5f, 0.0f});
  ASSERT_NE(gun, nullptr);
  Frames(2);
  // Placed between the two, with the character on its left and the gun on its right, so flying
  // away means a positive x speed for the gun.
  BoomCore* nuke = Spawn(PoolName::NuclearBomb, {0.0f, -3.0f, 0.0f});
  Tap(nuke);
  Frames(1);
  EXPECT_EQ(man->UtilityState, UtilityState::Broken);
  // Counts the parts that are no longer Strong. The blast need not hurt all of them, but it must
  // hurt at least one.
  int hurt = 0;
  for (const auto& p : man->GetCharacterParts())
    if (p && (p->state != CharacterState::Strong)) ++hurt;
  EXPECT_GT(hurt, 0);
  EXPECT_GT(gun->GetComponent<eng::Rigidbody2D>()->velocity().x, 1.0f) << "thrown away from the blast";
}

TEST_F(BombTest, ABlastShattersACrateWhosePiecesAreParkedBeforeItGoesBack) {
  ObjectCore* crate = SpawnSystem::Get()->SpawnWithId({-2.0f, -3.5f, 0.0f}, content::kTestObjectId);
  ASSERT_NE(crate, nullptr);
  Frames(2);
  // The bomb is to the right of the crate, so the pieces should fly left.
  Tap(Spawn(PoolName::TNTBomb, {0.0f, -3.5f, 0.0f}));
  auto* pieces = crate->GetComponent<ObjectExplodable>();
  ASSERT_NE(pieces, nullptr);
  ASSERT_GT(pieces->fragments.size(), 1u);
  // Just the picture is switched off. The crate's object stays active until its pieces have been
  // parked and it goes back itself.
  EXPECT_FALSE(crate->GetComponent<eng::SpriteRenderer>()->enabled()) << "the whole crate is gone from view";
  Frames(10);
  float leftmost = 0.0f;
  for (const auto& f : pieces->fragments) {
    ASSERT_TRUE(f && f->activeSelf());
    // Measured from the crate's spawn point at x = -2. The value starts at zero, so pieces that
    // all flew right would leave it there and fail the check.
    leftmost = std::min(leftmost, f->transform()->position().x - (-2.0f));
  }
  EXPECT_LT(leftmost, -0.3f) << "pieces fly away from the blast";
  // With the ten frames before, about 3.27 seconds have passed: later than the pieces' 3 and
  // earlier than the crate's return at 4.
  RunSeconds(3.1f);
  for (const auto& f : pieces->fragments) EXPECT_FALSE(f->activeSelf()) << "parked after 3 s";
  EXPECT_TRUE(crate->gameObject()->activeSelf());
  RunSeconds(1.0f);
  EXPECT_FALSE(crate->gameObject()->activeSelf()) << "back in its pool 1 s later";
  // Taken again it is whole.
  ObjectCore* again = SpawnSystem::Get()->SpawnWithId({-2.0f, -3.5f, 0.0f}, content::kTestObjectId);
  // The same crate must come back, otherwise the checks below would not show that a broken one is
  // restored.
  ASSERT_EQ(again, crate);
  EXPECT_TRUE(again->GetComponent<eng::SpriteRenderer>()->enabled());
  EXPECT_EQ(again->UtilityState, UtilityState::Normal);
}

// ---- chain reactions ----

TEST_F(BombTest, ABlastSetsOffTheBombsInItsZoneWithinTheSameCall) {
  BoomCore* a = Spawn(PoolName::TNTBomb, kSpot);
  BoomCore* b = Spawn(PoolName::TNTBomb, kSpot + Vector3{3, 0, 0});
  BoomCore* far = Spawn(PoolName::TNTBomb, kSpot + Vector3{9.5f, 0, 0});
  // No frame runs between this tap and the checks, so the second bomb has to go off inside the
  // first one's blast.
  Tap(a);
  EXPECT_TRUE(Gone(a));
  EXPECT_TRUE(Gone(b));
  EXPECT_FALSE(far->IsBroken()) << "9.5 from the first and 6.5 from the second: out of both zones";
  EXPECT_EQ(Live(PoolName::RocketExplosionRed), 2);
}

TEST_F(BombTest, AChainRunsDepthFirstAndEachBombBlowsOnce) {
  // Each of four in a row only reaches its neighbours: the blast walks down the row.
  std::vector<BoomCore*> row;
  // Neighbours are 4 apart, within the TNT's zone of 6, and the next but one is 8 away, outside
  // it.
  for (int i = 0; i < 4; ++i) row.push_back(Spawn(PoolName::TNTBomb, kSpot + Vector3{4.0f * i, 0, 0}));
  std::vector<Vector3> blasts;
  auto listener = [&blasts](Vector3 c, float, float, ParticleType) { blasts.push_back(c); };
  // Added after the bombs were spawned, so it stands behind them in the event's list; the recorded
  // order depends on this.
  GameEvent::OnAOEDamage.Add(nullptr, "blasts", listener);
  Tap(row[0]);
  // The bombs hear each raise before this listener does, so a raise made inside another ends, and
  // is recorded, first: the far end of the row comes first.
  ASSERT_EQ(blasts.size(), 4u);
  // The first record is the last bomb, at 4 x 3 = 12 from the start, and the fourth is the tapped
  // one at 0.
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(blasts[static_cast<size_t>(i)].x, kSpot.x + 4.0f * (3 - i), 1e-4f);
  EXPECT_EQ(Live(PoolName::RocketExplosionRed), 4);
}

TEST_F(BombTest, BombsOnTopOfEachOtherAndLandMinesDoNotChain) {
  BoomCore* a = Spawn(PoolName::TNTBomb, kSpot);
  // At 0.08 it lies in the small area around the centre where a blast does not count, like the
  // probe at 0.05 above.
  BoomCore* stacked = Spawn(PoolName::TNTBomb, kSpot + Vector3{0.08f, 0, 0});
  // Well inside the zone of 6, but a land mine does not react to area hits at all.
  BoomCore* mine = Spawn(PoolName::LandMine, kSpot + Vector3{2, 0, 0});
  Tap(a);
  EXPECT_FALSE(stacked->IsBroken());
  EXPECT_FALSE(mine->IsBroken());
}

// ---- clocks ----

TEST_F(BombTest, ATimeBombCountsSixToOneAndBlowsSixSecondsAfterItWasSpawned) {
  auto* b = Spawn<TimeGenadeWeapon>(PoolName::TimeBomb, kSpot);
  ASSERT_NE(b, nullptr);
  const auto& digits = content::DigitSprites();
  std::vector<int> shown;
  // Finds the digit by comparing sprite pointers with the digit table. A sprite that is no digit
  // gives -1, which would show up in the list and fail the comparison.
  auto digitOf = [&](const eng::Sprite* s) {
    for (size_t i = 0; i < digits.size(); ++i)
      if (digits[i].get() == s) return static_cast<int>(i);
    return -1;
  };
  int frames = 0;
  // The cap of 480 frames, eight seconds, ends the loop if the bomb does not blow.
  while (!b->IsBroken() && frames < 60 * 8) {
    Frames(1);
    ++frames;
    const int d = digitOf(b->spriteRenderer->sprite.get());
    // Adds a digit when it changes and skips the frame of the explosion, so the list holds the
    // sequence and not its timing.
    if (!b->IsBroken() && (shown.empty() || shown.back() != d)) shown.push_back(d);
  }
  EXPECT_EQ(shown, (std::vector<int>{6, 5, 4, 3, 2, 1}));
  // At 60 frames a second the tolerance is three frames.
  EXPECT_NEAR(frames / 60.0f, 6.0f, 0.05f);
}

TEST_F(BombTest, ClocksStandStillWhileTheGameIsPaused) {
  auto* clock = Spawn<TimeGenadeWeapon>(PoolName::TimeBomb, kSpot);
  // Eight away, so that when the fuse blows, its blast does not set off the time bomb and spoil
  // the last check.
  auto* fuse = Spawn<MolotovCocktailWeapon>(PoolName::MolotovCocktail, kSpot + Vector3{8, 0, 0});
  eng::Time::SetTimeScale(0.0f);
  // Longer than either clock would need. The frames still run, but with a time scale of zero no
  // game time passes.
  RunSeconds(8.0f);
  EXPECT_FALSE(clock->IsBroken());
  EXPECT_FALSE(fuse->IsBroken());
  eng::Time::SetTimeScale(1.0f);
  // Counted from the end of the pause, this is past the fuse's 5 seconds and short of the time
  // bomb's 6.
  RunSeconds(5.1f);
  EXPECT_TRUE(fuse->IsBroken()) << "the fuse burns 5 s";
  EXPECT_FALSE(clock->IsBroken());
}

TEST_F(BombTest, ATimeBombSetBelowOneSecondBlowsOnItsFirstFrame) {
  for (float timer : {0.5f, 0.0f, -3.0f}) {
    auto* b = Spawn<TimeGenadeWeapon>(PoolName::TimeBomb, kSpot);
    // Switched off and on again around the change, so the bomb starts up with the new timer and
    // not the one it was spawned with.
    b->gameObject()->SetActive(false);
    b->Timer = timer;
    b->gameObject()->SetActive(true);
    Frames(1);
    EXPECT_TRUE(b->IsBroken()) << timer;
    // The timer is a field of the pooled object, so a long value is put back and the bomb is not
    // left with the short one.
    b->Timer = 7.0f;
    SpawnSystem::Get()->ClearAllObject();
  }
}

// ---- land mines ----

TEST_F(BombTest, ALandMineArmsOnTheArenaAndThenGoesOffAtTheNextOtherTouch) {
  eng::Collider2D* floor = Toucher("Block Box");
  eng::Collider2D* leg = Toucher("leg", "People");
  auto* mine = Spawn<LandMineWeapon>(PoolName::LandMine, kSpot);
  // A first contact with something other than the arena neither arms the mine nor sets it off. The
  // contacts below go through its states in order: arm, arena again, then the leg.
  mine->OnCollisionEnter2D(ContactWith(leg));
  EXPECT_FALSE(mine->IsBroken()) << "dropped onto a character it waits";
  mine->OnCollisionEnter2D(ContactWith(floor));
  EXPECT_FALSE(mine->IsBroken()) << "arming is silent";
  mine->OnCollisionEnter2D(ContactWith(floor));
  EXPECT_FALSE(mine->IsBroken()) << "the arena never sets it off";
  mine->OnCollisionEnter2D(ContactWith(leg));
  EXPECT_TRUE(mine->IsBroken());

  // The same mine taken again starts unarmed.
  auto* again = Spawn<LandMineWeapon>(PoolName::LandMine, kSpot);
  // This has to be the very mine that was armed and blown, otherwise its reset would not be
  // checked.
  ASSERT_EQ(again, mine) << "the pool reuses the mine";
  again->OnCollisionEnter2D(ContactWith(leg));
  EXPECT_FALSE(again->IsBroken());
}

TEST_F(BombTest, ALandMineDroppedOnTheFloorGoesOffUnderAFallingCrate) {
  // Not held still, so it falls and physics itself delivers the contact with the floor that arms
  // it.
  auto* mine = Spawn<LandMineWeapon>(PoolName::LandMine, {-6.0f, -4.0f, 0.0f}, false);
  RunSeconds(1.0f);
  EXPECT_TRUE(mine->IsActive);
  EXPECT_FALSE(mine->IsBroken());
  // Dropped from 1.5 above the mine, so the crate's fall supplies the second contact.
  SpawnSystem::Get()->SpawnWithId({-6.0f, -2.5f, 0.0f}, PoolName::Wood);
  RunSeconds(1.0f);
  EXPECT_TRUE(mine->IsBroken());
}

// ---- smoke ----

TEST_F(BombTest, ASmokeBombTakesItsSmokeWithItWhenRemoved) {
  auto* smoke = Spawn<SmokeBomb>(PoolName::SmokeBomb, kSpot);
  smoke->OnCollisionEnter2D(ContactWith(Toucher("Block Box")));
  ASSERT_TRUE(smoke->Smoke);
  // Held separately so that the cloud can still be checked after the bomb has been removed.
  eng::Object* cloud = smoke->Smoke.Get();
  EXPECT_TRUE(cloud->activeSelf());
  EXPECT_EQ(Live(PoolName::SmokeEffect), 1);
  // Counts both explosion effects, so a blast of either kind would be noticed.
  EXPECT_EQ(Live(PoolName::RocketExplosionRed) + Live(PoolName::ClusterExplosionRed), 0) << "no blast";
  smoke->RemoveObject();
  EXPECT_FALSE(cloud->activeSelf());
  EXPECT_EQ(Live(PoolName::SmokeEffect), 0);

  // One that never burst returns no smoke.
  auto* quiet = Spawn<SmokeBomb>(PoolName::SmokeBomb, kSpot);
  // If the pool hands back the bomb that burst before, its link to the old cloud must be gone, or
  // removing it would return that cloud a second time.
  EXPECT_FALSE(quiet->Smoke);
  quiet->RemoveObject();
  EXPECT_EQ(Live(PoolName::SmokeEffect), 0);
}

TEST_F(BombTest, ASmokeBombRemovesItselfFifteenSecondsAfterItWasSpawned) {
  auto* smoke = Spawn<SmokeBomb>(PoolName::SmokeBomb, kSpot);
  smoke->OnCollisionEnter2D(ContactWith(Toucher("Block Box")));
  // This timer counts up, unlike the time bomb's, where it is the length of the clock. From 14.5
  // it stands at 14.9 after the first wait and at 15.1 after the second, on either side of the
  // limit of 15.
  smoke->Timer = 14.5f;  // most of its life already spent
  RunSeconds(0.4f);
  EXPECT_TRUE(smoke->gameObject()->activeSelf());
  RunSeconds(0.2f);
  EXPECT_FALSE(smoke->gameObject()->activeSelf());
  EXPECT_EQ(Live(PoolName::SmokeEffect), 0);
}

// ---- the black hole ----

TEST_F(BombTest, TheBlackHolePullsWithoutSettingOffBombsAndItsStrikesDo) {
  BoomCore* hole = Spawn(PoolName::BlackHoleBomb, kSpot);
  // The bomb is held still, so the pull cannot move it, and just damage or lightning could set it
  // off. The gun on the other side is left free to show the pull.
  BoomCore* tnt = Spawn(PoolName::TNTBomb, kSpot + Vector3{4.5f, 0, 0});
  GunWeapon* gun = SpawnGun(PoolName::Pistol, kSpot + Vector3{-3.0f, 0, 0});
  // Without gravity the gun does not fall to the floor, so its movement comes from the pull.
  gun->GetComponent<eng::Rigidbody2D>()->set_gravityScale(0.0f);
  Tap(hole);
  EXPECT_TRUE(Gone(hole)) << "the bomb itself goes back at once";
  // The effect lives on after the bomb has gone back, and the pull and the strikes come during its
  // life.
  EXPECT_EQ(Live(PoolName::AcidExplosionPurple), 1);
  RunSeconds(1.9f);
  EXPECT_FALSE(tnt->IsBroken()) << "the pull carries no damage";
  EXPECT_GT(gun->transform()->position().x, kSpot.x - 3.0f + 0.5f) << "pulled toward the hole";
  // 2.7 seconds after the tap. The first strike to reach the bomb falls between this check and the
  // one at 1.9.
  RunSeconds(0.8f);
  EXPECT_TRUE(tnt->IsBroken()) << "a lightning strike reaches it";
}

TEST_F(BombTest, TheBlackHolesEffectGoesBackToItsPoolAndIsReused) {
  const ObjectTemplate* handleTemplate = ObjectTemplate::Find(content::kBlackHoleHandleTemplate);
  ASSERT_NE(handleTemplate, nullptr);
  for (int round = 0; round < 3; ++round) {
    Tap(Spawn(PoolName::BlackHoleBomb, kSpot));
    // Long enough for the whole effect to end, so its handle is back in the pool before the next
    // round asks for one.
    RunSeconds(4.5f);
  }
  // Three rounds and one instance: a handle that did not go back would have forced the pool to
  // build another.
  EXPECT_EQ(PoolByID::Get()->InstanceCount(handleTemplate), 1);
  for (const auto& h : PoolByID::Get()->pools[handleTemplate->GetInstanceID()])
    EXPECT_FALSE(h->activeSelf()) << "back in its pool after its last step";
}

// ---- fireworks ----

TEST_F(BombTest, AFireworkFliesStraightAlongItsFacing) {
  auto* f = Spawn<FireworkBomb>(PoolName::FireworkBomb, {0.0f, 0.0f, 0.0f});
  const Vector3 start = f->transform()->position();
  // Taken before the flight, so the path is compared with the facing at launch.
  const Vector3 facing = f->transform()->right();
  EXPECT_NEAR(Vector2(f->_direction.x, f->_direction.y).magnitude(), 1.0f, 1e-4f);
  Frames(15);
  const Vector3 moved = f->transform()->position() - start;
  // Fifteen frames are 0.25 seconds, and at a speed of 8 that makes 2 units.
  EXPECT_NEAR(moved.magnitude(), 8.0f * 0.25f, 0.1f);
  // A dot product above 0.99 keeps the path within about 8 degrees of the facing.
  EXPECT_GT(Vector3::Dot(moved.normalized(), facing), 0.99f);
}

TEST_F(BombTest, AnOpenedFireworkBoxLaunchesTwoASecondForTwentySeconds) {
  auto* box = Spawn<FireworkBoxBomb>(PoolName::FireworkBox, {0.0f, -3.5f, 0.0f});
  int launched = 0;
  // Hears of every created object and counts just those with a FireworkBomb, so the box does not
  // count itself.
  auto count = [&](eng::Object* o) { launched += o && o->GetComponent<FireworkBomb>() ? 1 : 0; };
  GameEvent::OnCreateObject.Add(nullptr, "launches", count);
  RunSeconds(1.0f);
  EXPECT_EQ(launched, 0) << "a closed box launches nothing";
  Tap(box);
  RunSeconds(5.0f);
  int flying = 0;
  for (FireworkBomb* f : eng::World::Get().FindObjectsOfType<FireworkBomb>()) {
    // Fireworks that have already burst may have turned, so only those still flying are checked
    // for direction.
    if (f->IsBroken()) continue;
    ++flying;
    EXPECT_GT(f->transform()->right().y, 0.9f) << "launched upward";
  }
  EXPECT_GT(flying, 0);
  Tap(box);  // a tap on the open box changes nothing
  // Together with the 5 seconds above this makes 21, past the box's twenty. Two a second for
  // twenty seconds is 40, and the lower bound allows for two launches lost to frame rounding.
  RunSeconds(16.0f);
  EXPECT_GE(launched, 38);
  EXPECT_LE(launched, 40);
  const int atEnd = launched;
  RunSeconds(2.0f);
  EXPECT_EQ(launched, atEnd) << "idle after its twenty seconds";
  EXPECT_TRUE(box->gameObject()->activeSelf()) << "the box stays until the player removes it";
}

TEST_F(BombTest, AReusedFireworkBoxLaunchesNothingBeforeItOpens) {
  auto* box = Spawn<FireworkBoxBomb>(PoolName::FireworkBox, {0.0f, -3.5f, 0.0f});
  Tap(box);
  // Launches are half a second apart, so the box is taken away with 0.3 seconds already on its
  // launch clock. That rest must not carry over to its next use.
  RunSeconds(0.3f);  // part way to its first launch
  box->RemoveObject();
  int launched = 0;
  // Added after the first box was removed, so it counts launches from the second use alone.
  GameEvent::OnCreateObject.Add(nullptr, "launches", [&](eng::Object* o) { launched += o && o->GetComponent<FireworkBomb>() ? 1 : 0; });
  auto* again = Spawn<FireworkBoxBomb>(PoolName::FireworkBox, {0.0f, -3.5f, 0.0f});
  ASSERT_EQ(again, box);
  RunSeconds(2.0f);
  EXPECT_EQ(launched, 0);
}

// ---- the nuclear bomb ----

TEST_F(BombTest, TheNuclearBombTiltsOverAndShakesTheCameraWhenItGoesOff) {
  auto* nuke = Spawn<AtomBombWeapon>(PoolName::NuclearBomb, kSpot);
  RunSeconds(2.1f);
  // The angle may be read as 270, which DeltaAngle treats as equal to -90.
  EXPECT_NEAR(eng::Mathf::DeltaAngle(nuke->transform()->eulerAngles().z, -90.0f), 0.0f, 0.5f);
  CameraHandle* cam = CameraHandle::Get();
  ASSERT_NE(cam, nullptr);
  eng::Transform* view = cam->cameraTransform->transform();
  const Vector3 rest = view->localPosition();
  Tap(nuke);
  float moved = 0.0f;
  for (int i = 0; i < 10; ++i) {
    Frames(1);
    // Keeps the largest offset of ten frames, because a shaking camera can pass through its rest
    // position in any single one.
    moved = std::max(moved, (view->localPosition() - rest).magnitude());
  }
  EXPECT_GT(moved, 0.0f);
  EXPECT_EQ(Live(PoolName::ClusterExplosionRed), 1);
}

// ---- pools ----

TEST_F(BombTest, ARemoveModeTapBlowsTheBombAndReturnsItOnce) {
  // In this mode a tap both removes an object and sets the bomb off, so there are two ways back to
  // the pool in one tap. The bomb must be queued by one of them.
  GameManager::Get()->State = Gameplay::Remove;
  // Counted before the spawn, so the number must be back to the same value afterwards.
  const int before = Live(PoolName::TNTBomb);
  BoomCore* tnt = Spawn(PoolName::TNTBomb, kSpot);
  Tap(tnt);
  EXPECT_TRUE(Gone(tnt));
  EXPECT_EQ(Live(PoolName::TNTBomb), before);
  const auto& queue = PoolManager::Get()->pools[PoolName::TNTBomb];
  EXPECT_EQ(std::count_if(queue.begin(), queue.end(), [&](const auto& r) { return r.Get() == tnt->gameObject(); }), 1);
  // Taken again, it is handed out once.
  GameManager::Get()->State = Gameplay::Ingame;
  BoomCore* a = Spawn(PoolName::TNTBomb, kSpot);
  BoomCore* b = Spawn(PoolName::TNTBomb, kSpot + Vector3{8, 0, 0});
  // A bomb queued twice would be handed out for both spawns, and the two pointers would be equal.
  EXPECT_NE(a, b);
}

TEST_F(BombTest, ClearTakesEveryBombBackAndLateEffectReturnsTakeNothingLive) {
  for (int i = 0; i < 3; ++i) Spawn(PoolName::Grenade, kSpot + Vector3{4.0f * i, 0, 0});
  // The nearest grenade is at offset 8, so 4 across and 6 down, about 7.2 away, against the TNT's
  // zone of 6.
  Tap(Spawn(PoolName::TNTBomb, kSpot + Vector3{12.0f, -6.0f, 0}));  // out of the row's reach: it blows alone
  SpawnSystem::Get()->ClearAllObject();
  EXPECT_EQ(Live(PoolName::Grenade), 0);
  EXPECT_EQ(Live(PoolName::TNTBomb), 0);
  // The effect of the blast before Clear is still due back; bombs blown now take effects too.
  RunSeconds(1.0f);
  // One second after the first blast, so the two effects are due back at 1.5 and 2.5 seconds. The
  // old return must take its own effect and leave the newer one.
  Tap(Spawn(PoolName::TNTBomb, kSpot));
  EXPECT_EQ(Live(PoolName::RocketExplosionRed), 2);
  RunSeconds(0.6f);
  EXPECT_EQ(Live(PoolName::RocketExplosionRed), 1) << "the first effect went back; the newer one stays";
  RunSeconds(1.0f);
  EXPECT_EQ(Live(PoolName::RocketExplosionRed), 0);
  for (const auto& [name, queue] : PoolManager::Get()->pools) {
    std::vector<const eng::Object*> seen;
    for (const auto& r : queue) seen.push_back(r.Get());
    // Sorting puts equal pointers side by side, so adjacent_find sees any object that is queued
    // twice in one pool.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end()) << eng::EnumName(name) << " queued twice";
  }
}

// ---- the Explosives tab and the templates ----

TEST_F(BombTest, EveryBombTileOfTheExplosivesTabSpawnsABombTaggedWeapon) {
  for (const content::BombRow& row : content::BombRows()) {
    SCOPED_TRACE(std::string(eng::EnumName(row.id)));
    BoomCore* b = Spawn(row.id, kSpot);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Tag, "Weapon");
    EXPECT_EQ(b->WeaponType, WeaponType::Explosives);
    EXPECT_EQ(b->WeaponDamage, row.damage);
    EXPECT_NE(b->GetComponent<eng::Collider2D>(), nullptr) << "tappable on its root";
    // Each template must carry a child of this name besides the collider on its root.
    EXPECT_NE(b->gameObject()->FindChild("raycast"), nullptr);
    SpawnSystem::Get()->ClearAllObject();
  }
  const auto& tabs = content::CatalogueTabs();
  auto tab = std::find_if(tabs.begin(), tabs.end(), [](const auto& t) { return t.type == WeaponType::Explosives; });
  // Ends the test if the tab is missing, before the iterator is used below.
  ASSERT_NE(tab, tabs.end());
  for (const content::BombRow& row : content::BombRows())
    EXPECT_NE(std::find(tab->ids.begin(), tab->ids.end(), row.id), tab->ids.end()) << eng::EnumName(row.id);
}

// Reads the rows directly and needs no scene.
TEST(BombRows, ClocksRunAtLeastASecondAndBlastsHaveAReach) {
  for (const content::BombRow& row : content::BombRows()) {
    SCOPED_TRACE(std::string(eng::EnumName(row.id)));
    // The two bombs that run on a clock.
    if (row.id == PoolName::TimeBomb || row.id == PoolName::MolotovCocktail) {
      EXPECT_GE(row.timer, 1.0f);
    }
    // The firework box launches instead of blasting, so it may have no zone and no damage. A smoke
    // bomb needs a zone but may do no damage.
    if (row.id != PoolName::FireworkBox) {
      EXPECT_GT(row.zone, 0.0f);
    }
    if (row.id != PoolName::FireworkBox && row.id != PoolName::SmokeBomb) {
      EXPECT_GT(row.damage, 0.0f);
    }
  }
}

}  // namespace

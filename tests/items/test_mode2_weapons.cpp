// The KillThem weapons: range, aim and fire during a round only, the looks of the saved levels and
// of upgrades, the mine's single blast and the saws' spin.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "game/characters/character_part.h"
#include "game/items/bullet_core.h"
#include "game/framework/runtime_storage_data.h"
#include "game/framework/visual_helpers.h"
#include "game/items/mode2_weapons.h"
#include "game/sandbox/game_event.h"
#include "tests/items/weapon_fixture.h"

using eng::Vector3;

namespace {

// Turrets, mines and saws act only between the play and stop events, so each test raises these
// itself and checks what happens before, during and after.
class Mode2Test : public WeaponSceneTest {
 protected:
  void SetUp() override {
    WeaponSceneTest::SetUp();
    // The player data is static and outlives a test. A fresh one keeps levels saved by an earlier
    // test from changing the looks here.
    RuntimeStorageData::Player = PlayerSerializable{};
    // KillThem characters stand still until the round screen lets them go.
    if (GameManager* gm = GameManager::Get()) gm->Mode = GameMode::KillThem;
  }
  // Gives null when there is no spawn system or the item is not of type T, so callers assert the
  // result.
  template <class T>
  static T* Place(PoolName id, Vector3 at) {
    SpawnSystem* s = SpawnSystem::Get();
    return s ? dynamic_cast<T*>(s->SpawnWithId(at, id)) : nullptr;
  }
  // A still character whose torso is at `at`.
  static CharacterControl* CharacterAt(Vector3 at) {
    CharacterControl* c = SpawnCharacter(at);
    if (!c) return nullptr;
    // A character's GetPosition is not the same point as its transform, so it is spawned first and
    // then shifted by the difference. If the torso came out 0.4 too high, the whole character
    // moves down by 0.4; z is left alone.
    const Vector3 off = at - c->GetPosition();
    c->transform()->SetPosition(c->transform()->position() + Vector3{off.x, off.y, 0.0f});
    return c;
  }
  // Gives the index of the one active look, -1 when none is active and -2 when several are, so two
  // looks shown on top of each other cannot pass for a valid level.
  static int ShownLevel(const std::vector<eng::Ref<eng::Object>>& levels) {
    int shown = -1, count = 0;
    for (size_t i = 0; i < levels.size(); ++i)
      if (levels[i]->activeSelf()) shown = static_cast<int>(i), ++count;
    return count == 1 ? shown : (count == 0 ? -1 : -2);
  }
  // Raises the event that starts a round. It reaches the items already in play; one taken from the
  // pool later has missed it.
  static void Play() { GameEvent::OnMode2PlayMethod(); }
  static void Stop() { GameEvent::OnMode2StopMethod(); }
};

// ---- turrets ----

TEST_F(Mode2Test, TurretShootsOnlyCharactersStrictlyInsideItsTestZoneRange) {
  struct Case {
    float distance;
    bool shoots;
  };
  // The middle case stands exactly on the edge of the range and must not be shot at, which tells a
  // strict comparison from one that includes the limit.
  for (const Case& k : {Case{2.9f, true}, Case{3.0f, false}, Case{4.0f, false}}) {
    SCOPED_TRACE(k.distance);
    auto* gun = Place<Mode2AcidGun>(PoolName::Mode2_AcidGun, {0.0f, 0.0f, 0.0f});
    ASSERT_TRUE(gun);
    // The range comes from how far the test zone sits from the gun. It is moved before the round
    // starts, and redZone is checked after the start.
    gun->testZone->transform()->SetLocalPosition({3.0f, 0.0f, 0.0f});
    CharacterControl* c = CharacterAt({k.distance, 0.0f, 0.0f});
    const int before = gun->shotCount();  // the pool hands the same gun to every case
    Play();
    EXPECT_FLOAT_EQ(gun->redZone, 3.0f);
    RunSeconds(1.0f);
    EXPECT_EQ(gun->isTarget, k.shoots);
    EXPECT_EQ(gun->shotCount() > before, k.shoots);
    Stop();
    gun->RemoveObject();
    c->RemoveObject();
    // Lets a frame pass after both are pooled, so that the next case does not begin with this
    // target still around.
    Frames(1);
  }
}

TEST_F(Mode2Test, NothingActsBeforeTheRoundAndStopEndsIt) {
  auto* gun = Place<Mode2AcidGun>(PoolName::Mode2_AcidGun, {0.0f, 0.0f, 0.0f});
  ASSERT_TRUE(gun);
  // Two units away is well inside the range of 5, so the silence before the round is not for lack
  // of a target.
  CharacterAt({2.0f, 0.0f, 0.0f});
  RunSeconds(1.0f);
  EXPECT_FLOAT_EQ(gun->redZone, 5.0f);
  // The zone that shows the range is visible while the player places the gun and hidden once the
  // round starts.
  EXPECT_TRUE(gun->attackZone->activeSelf());
  EXPECT_EQ(gun->shotCount(), 0);
  Play();
  EXPECT_FALSE(gun->attackZone->activeSelf());
  RunSeconds(1.0f);
  const int shots = gun->shotCount();
  // Four shots a second would give four here; three leaves room for the time spent turning and for
  // where the first shot falls.
  EXPECT_GE(shots, 3);  // four a second
  Stop();
  RunSeconds(1.0f);
  EXPECT_EQ(gun->shotCount(), shots);
  // The next round picks up where it was.
  Play();
  RunSeconds(0.5f);
  EXPECT_GT(gun->shotCount(), shots);
}

TEST_F(Mode2Test, FingersNeverFireATurret) {
  auto* gun = Place<Mode2AcidGun>(PoolName::Mode2_AcidGun, {0.0f, 0.0f, 0.0f});
  ASSERT_TRUE(gun);
  // No round is started in this test, so a shot could come only from the touches: one finger
  // holding the gun and a second one placed away from it.
  Hold(gun);
  SecondDown({3.0f, 1.0f});
  RunSeconds(1.0f);
  EXPECT_EQ(gun->shotCount(), 0);
}

TEST_F(Mode2Test, AcidAndFlameTurnToFaceALeftTargetTheCrossbowOnlyRotates) {
  struct Case {
    PoolName id;
    bool mirrors;
  };
  for (const Case& k : {Case{PoolName::Mode2_AcidGun, true}, Case{PoolName::Mode2_FlameThrower, true},
                        Case{PoolName::Mode2_CrossBow, false}}) {
    SCOPED_TRACE(PoolNameText(k.id));
    auto* gun = Place<WeaponCore>(k.id, {0.0f, 0.0f, 0.0f});
    ASSERT_TRUE(gun);
    // Placed up and to the left, so a gun that mirrors has reason to do so and the angle is not a
    // plain 180 degrees.
    CharacterControl* c = CharacterAt({-2.5f, 0.5f, 0.0f});
    Play();
    RunSeconds(0.5f);
    EXPECT_EQ(gun->isFlip, k.mirrors);
    // Aimed at the torso, up and to the left.
    const Vector3 to = c->GetPosition() - gun->transform()->position();
    // For an offset of about (-2.5, 0.5) this is roughly 169 degrees. The same angle is expected
    // of all three weapons, since mirroring must not change where the barrel points.
    const float want = std::atan2(to.y, to.x) * eng::Mathf::Rad2Deg;
    // DeltaAngle compares the short way round, so 169 and -191 count as the same direction.
    EXPECT_NEAR(eng::Mathf::DeltaAngle(gun->transform()->eulerAngles().z, want), 0.0f, 2.0f);
    Stop();
    gun->RemoveObject();
    c->RemoveObject();
    Frames(1);
  }
}

TEST_F(Mode2Test, FlameBurnsWhoIsInRangeAndGoesOutWhenTheRoundStops) {
  auto* flame = Place<Mode2FlameThrower>(PoolName::Mode2_FlameThrower, {0.0f, 0.0f, 0.0f});
  ASSERT_TRUE(flame);
  CharacterControl* c = CharacterAt({2.5f, 0.0f, 0.0f});
  // Sums the health of all parts, because the test does not care which part the flame reaches.
  float before = 0.0f;
  for (const auto& p : c->characterParts) before += p->_hp;
  Play();
  RunSeconds(1.0f);
  EXPECT_TRUE(flame->IsFlame);
  float after = 0.0f;
  for (const auto& p : c->characterParts) after += p->_hp;
  EXPECT_LT(after, before);
  Stop();
  // Checked with no frame in between: the stop event itself must put out the flame and its damage
  // area, not a later update.
  EXPECT_FALSE(flame->IsFlame);
  EXPECT_FALSE(flame->flameCollision->isShow);
}

TEST_F(Mode2Test, CrossbowArrowsGoBackWithIt) {
  auto* bow = Place<Mode2CrossBow>(PoolName::Mode2_CrossBow, {0.0f, 0.0f, 0.0f});
  ASSERT_TRUE(bow);
  CharacterAt({3.0f, 0.0f, 0.0f});
  Play();
  RunSeconds(1.5f);
  ASSERT_GT(bow->shotCount(), 0);
  // Counts active bullets in the whole world. The bow is the only shooter here, so they are its
  // arrows.
  auto liveArrows = [] {
    int n = 0;
    for (BulletCore* b : eng::World::Get().FindObjectsOfType<BulletCore>())
      if (b->gameObject()->activeInHierarchy()) ++n;
    return n;
  };
  ASSERT_GT(liveArrows(), 0);
  bow->RemoveObject();
  // No frame runs after the bow is removed, so the arrows must go back within the same call.
  EXPECT_EQ(liveArrows(), 0);
}

// ---- levels ----

TEST_F(Mode2Test, SavedLevelPicksTheLookOnSpawn) {
  struct Case {
    int saved;  // 0: no entry
    int shown;
  };
  // Saved level n shows look n - 1, kept within the three looks there are: 2 gives 1, 5 gives 2,
  // and both -1 and a missing entry give 0.
  for (const Case& k : {Case{0, 0}, Case{1, 0}, Case{2, 1}, Case{3, 2}, Case{5, 2}, Case{-1, 0}}) {
    SCOPED_TRACE(k.saved);
    RuntimeStorageData::Player = PlayerSerializable{};
    // The entry has to be there before the saw is placed, because the level is read on spawn.
    if (k.saved != 0) RuntimeStorageData::Player->ItemLevels.emplace_back(PoolName::Mode2_SawBlade, k.saved);
    auto* saw = Place<Mode2SawBladeMelee>(PoolName::Mode2_SawBlade, {0.0f, 0.0f, 0.0f});
    ASSERT_TRUE(saw);
    EXPECT_EQ(ShownLevel(saw->levelObjects), k.shown);
    EXPECT_EQ(saw->spriteObject.Get(), saw->levelObjects[static_cast<size_t>(k.shown)].Get());
    // Looks and colliders run in parallel by index, so only the collider that fits the visible
    // blade may be enabled.
    for (size_t i = 0; i < saw->cols.size(); ++i) EXPECT_EQ(saw->cols[i]->enabled(), static_cast<int>(i) == k.shown);
    // A missing entry is added at level 1.
    const PlayerSerializable::ItemLevel* entry = RuntimeStorageData::Player->GetItemData(PoolName::Mode2_SawBlade);
    ASSERT_TRUE(entry);
    if (k.saved == 0) {
      EXPECT_EQ(entry->Level, 1);
    }
    saw->RemoveObject();
  }
}

TEST_F(Mode2Test, UpgradeTextChangesEveryItemOfThatKindAtOnce) {
  auto* a = Place<Mode2CrossBow>(PoolName::Mode2_CrossBow, {-3.0f, 0.0f, 0.0f});
  auto* b = Place<Mode2CrossBow>(PoolName::Mode2_CrossBow, {3.0f, 0.0f, 0.0f});
  auto* mine = Place<Mode2MineBoom>(PoolName::Mode2_Mine, {0.0f, 2.0f, 0.0f});
  ASSERT_TRUE(a && b && mine);
  struct Step {
    std::string info;
    // The look expected on both bows and on the mine after the step, as ShownLevel reports it.
    int bows, mine;
  };
  // The steps build on each other, so a row that is ignored must still show the result of the rows
  // before it. Level 2 selects look 1, as with saved levels, but level 7 is not brought back into
  // range here and leaves no look active.
  const Step steps[] = {
      {GameEvent::Mode2UpgradeInfo(PoolName::Mode2_CrossBow, 2), 1, 0},
      {GameEvent::Mode2UpgradeInfo(PoolName::Mode2_Mine, 3), 1, 2},
      {"Mode2_CrossBow|", 1, 2},      // malformed: ignored
      {"Mode2_CrossBow|x3", 1, 2},
      {"Mode2_CrossBow", 1, 2},
      {"Mode2_CrossBowX|3", 1, 2},    // another item
      {GameEvent::Mode2UpgradeInfo(PoolName::Mode2_CrossBow, 3), 2, 2},
      {GameEvent::Mode2UpgradeInfo(PoolName::Mode2_CrossBow, 7), -1, 2},  // no such look: none shown
  };
  for (const Step& s : steps) {
    // Raised once per step. Both bows must react to the same event, and the mine only when the
    // text names it.
    GameEvent::OnMode2UpgradeMethod(s.info);
    EXPECT_EQ(ShownLevel(a->levelObjects), s.bows) << s.info;
    EXPECT_EQ(ShownLevel(b->levelObjects), s.bows) << s.info;
    EXPECT_EQ(ShownLevel(mine->levelObjects), s.mine) << s.info;
  }
}

TEST_F(Mode2Test, UpgradedLookKeepsTheMirroring) {
  auto* gun = Place<Mode2AcidGun>(PoolName::Mode2_AcidGun, {0.0f, 0.0f, 0.0f});
  ASSERT_TRUE(gun);
  // Mirrors the gun while look 0 is showing. The look that replaces it has to take over the same
  // rotation.
  gun->OnEnableFlip();
  GameEvent::OnMode2UpgradeMethod(GameEvent::Mode2UpgradeInfo(PoolName::Mode2_AcidGun, 2));
  EXPECT_EQ(gun->spriteObject.Get(), gun->levelObjects[1].Get());
  const eng::Quaternion mirrored = gun->levelObjects[0]->transform()->localRotation();
  // Makes sure that the reference really is turned by half a turn; otherwise the comparison below
  // could hold between two unmirrored looks.
  EXPECT_GT(eng::Quaternion::Angle(mirrored, eng::Quaternion::identity()), 179.0f);
  EXPECT_LT(eng::Quaternion::Angle(gun->levelObjects[1]->transform()->localRotation(), mirrored), 0.01f);
}

// ---- the mine ----

TEST_F(Mode2Test, MineBlowsOnceOnlyWhenTouchedDuringTheRound) {
  auto* mine = Place<Mode2MineBoom>(PoolName::Mode2_Mine, {-3.0f, 0.0f, 0.0f});
  ASSERT_TRUE(mine);
  RunSeconds(3.0f);  // falls onto the floor before the round: stays
  EXPECT_TRUE(mine->gameObject()->activeSelf());
  EXPECT_FALSE(mine->IsBroken());
  const Vector3 at = mine->transform()->position();
  // About 2.1 units from the mine, up and to the right: clear of touching it but near enough to be
  // hurt by the blast.
  CharacterControl* c = CharacterAt(at + Vector3{1.5f, 1.5f, 0.0f});
  float before = 0.0f;
  for (const auto& p : c->characterParts) before += p->_hp;
  Play();
  // Another mine dropped on it during the round sets it off.
  auto* other = Place<Mode2MineBoom>(PoolName::Mode2_Mine, at + Vector3{0.0f, 1.5f, 0.0f});
  // Spawned after the play event, so it serves only as the thing that falls on the first mine, the
  // one the event armed.
  ASSERT_TRUE(other);
  RunSeconds(1.0f);
  // Inactive means that it went off and returned to its pool; before the round the same mine
  // survived its landing on the floor.
  EXPECT_FALSE(mine->gameObject()->activeSelf());
  float after = 0.0f;
  for (const auto& p : c->characterParts) after += p->_hp;
  EXPECT_LT(after, before);
  // Taken out of its pool again mid-round, it is unarmed.
  auto* again = Place<Mode2MineBoom>(PoolName::Mode2_Mine, {6.0f, 0.0f, 0.0f});
  ASSERT_TRUE(again);
  // Arming comes from the play event, so a mine taken out in the middle of a round stays unarmed
  // and does not carry the armed state over from its last life.
  EXPECT_FALSE(again->IsUsing);
  EXPECT_FALSE(again->IsBroken());
}

// ---- the saws ----

TEST_F(Mode2Test, SawSpinsOnlyBetweenPlayAndStopAndComesBackStill) {
  auto* saw = Place<Mode2SawBladeMelee>(PoolName::Mode2_SawBlade, {0.0f, 0.0f, 0.0f});
  ASSERT_TRUE(saw);
  eng::Transform* blade = saw->spin->transform();
  auto angle = [&] { return blade->eulerAngles().z; };
  const float start = angle();
  RunSeconds(0.3f);
  EXPECT_FLOAT_EQ(angle(), start);
  Play();
  EXPECT_TRUE(saw->IsSpinning());
  RunSeconds(0.3f);
  // The difference is taken the short way round, so passing 360 degrees does not upset it. More
  // than 20 degrees in 0.3 seconds is a clear spin.
  EXPECT_GT(std::fabs(eng::Mathf::DeltaAngle(angle(), start)), 20.0f);
  Stop();
  const float stopped = angle();
  RunSeconds(0.3f);
  EXPECT_FLOAT_EQ(angle(), stopped);
  Play();
  // Goes back while still spinning and without a stop event, so the reset has to come from the
  // pooling or the next spawn.
  saw->RemoveObject();  // pooled mid-round
  auto* again = Place<Mode2SawBladeMelee>(PoolName::Mode2_SawBlade, {1.0f, 0.0f, 0.0f});
  ASSERT_EQ(again, saw);
  EXPECT_FALSE(again->IsSpinning());
}

TEST_F(Mode2Test, EveryKillThemIdIsPlaceable) {
  for (PoolName id : {PoolName::Mode2_SawBlade, PoolName::Mode2_SpikeTrap, PoolName::Mode2_MorningStar,
                      PoolName::Mode2_Yoyo, PoolName::Mode2_CrossBow, PoolName::Mode2_FlameThrower,
                      PoolName::Mode2_AcidGun, PoolName::Mode2_Mine}) {
    SpawnSystem* s = SpawnSystem::Get();
    ObjectCore* o = s->SpawnWithId({0.0f, 0.0f, 0.0f}, id);
    ASSERT_TRUE(o) << PoolNameText(id);
    // Being spawnable is not enough: each of these items must also implement the interface for
    // this mode, which the cast checks on the real object.
    EXPECT_NE(dynamic_cast<IMode2Object*>(o), nullptr) << PoolNameText(id);
    o->RemoveObject();
  }
}

}  // namespace

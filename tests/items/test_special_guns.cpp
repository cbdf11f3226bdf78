// The bullet, beam and special guns in the play scene: every tile of the Firearms and Stabbing
// tabs spawning its item, each bullet gun's projectile, sound and rate, the shotgun's fan, the kept
// arrows, the paper sheet, the beams' effects, the flame, the gravity gun and the rifle's sight.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/tween.h"
#include "engine/render/line_renderer.h"
#include "game/characters/character_part.h"
#include "game/content/item_catalogue.h"
#include "game/framework/pool_by_id.h"
#include "game/items/beam_guns.h"
#include "game/items/bullet_core.h"
#include "game/items/bullet_guns.h"
#include "game/items/melee_core.h"
#include "tests/items/part_spy.h"
#include "tests/items/weapon_fixture.h"

namespace {

using eng::Vector2;
using eng::Vector3;

// Spawns catalogue items through the play scene's spawn system, fires them, and reads the result
// from the projectile pool, spy parts, area hit counter, sound counts and beam line ends. Tests of
// a single shot's effect call Shot() directly; those about rate, aim or release hold the gun with
// one finger and aim with a second, so the shots come from the gun's own update. Spawn and LiveOf
// are shared by most of this: the first puts a weightless gun in place, the second lists the
// projectiles in flight. Fingers are lifted and a few frames run before a held gun is removed or
// tried again.
class SpecialGunTest : public WeaponSceneTest {
 protected:
  // Gives null when there is no spawn system or the spawned item is not a T, so callers assert on
  // the result before using it.
  template <class T>
  static T* Spawn(PoolName id, Vector3 at) {
    SpawnSystem* s = SpawnSystem::Get();
    auto* gun = s ? dynamic_cast<T*>(s->SpawnWithId(at, id)) : nullptr;
    // Without gravity the gun stays at its spawn height, which the tests rely on when they line
    // targets up with it or measure pellets against y 2.
    if (auto* w = dynamic_cast<WeaponCore*>(gun)) w->rb->set_gravityScale(0.0f);
    return gun;
  }
  // The live instances of a projectile template.
  static std::vector<eng::Object*> LiveOf(const ObjectTemplate* t) {
    std::vector<eng::Object*> out;
    PoolByID* pool = PoolByID::Get();
    if (!pool || !t) return out;
    // The pool lists free and flying instances together: a handle may come back empty, and an
    // inactive object is waiting for reuse. Results keep the pool's order, not the order of
    // firing.
    for (auto& r : pool->pools[t->GetInstanceID()])
      if (eng::Object* o = r.Get(); o && o->activeSelf()) out.push_back(o);
    return out;
  }
  static int LiveCount(const ObjectTemplate* t) { return static_cast<int>(LiveOf(t).size()); }
};

TEST_F(SpecialGunTest, EveryFirearmsAndStabbingTileSpawnsItsItem) {
  for (const content::CatalogueTab& tab : content::CatalogueTabs()) {
    if (tab.type != WeaponType::Gun && tab.type != WeaponType::Melee) continue;
    for (PoolName id : tab.ids) {
      ObjectCore* item = SpawnSystem::Get()->SpawnWithId({0.0f, 2.0f, 0.0f}, id);
      ASSERT_TRUE(item) << eng::EnumName(id);
      EXPECT_TRUE(item->gameObject()->activeInHierarchy()) << eng::EnumName(id);
      if (tab.type == WeaponType::Gun) {
        auto* gun = dynamic_cast<WeaponCore*>(item);
        ASSERT_TRUE(gun) << eng::EnumName(id);
        EXPECT_EQ(item->gameObject()->tag(), "Weapon") << eng::EnumName(id);
        // A usable gun needs a muzzle, an aim point and exactly two colliders.
        EXPECT_TRUE(gun->spawnButtlet && gun->point && gun->cols.size() == 2) << eng::EnumName(id);
      } else {
        // This one item of the melee tabs is accepted by its type name because it need not derive
        // from MeleeCore.
        EXPECT_TRUE(dynamic_cast<MeleeCore*>(item) || item->TypeName() == "YonduWeapon") << eng::EnumName(id);
      }
      // Every tile spawns at the same spot, so each item goes before the next arrives or they
      // would overlap.
      item->RemoveObject();
    }
  }
}

TEST_F(SpecialGunTest, ShotgunFanHeadingsFollowTheTruncatedHalf) {
  struct Case {
    float pellets, step;
    std::vector<float> headings;
  };
  // The first heading is minus the pellet count's half, cut to a whole number, times the step.
  // Four pellets start at -2 and end at 1, leaving the fan lopsided; 2.5 pellets start at -1 and
  // still give three headings; five pellets at step 3 run from -6 to 6.
  const Case cases[] = {
      {3.0f, 1.0f, {-1, 0, 1}},
      {4.0f, 1.0f, {-2, -1, 0, 1}},
      {2.5f, 1.0f, {-1, 0, 1}},
      {5.0f, 3.0f, {-6, -3, 0, 3, 6}},
  };
  // This gun has no game object, so FanAngles has to work from the two fields set here and its
  // argument.
  ShotGunWeapon fan;
  for (const Case& k : cases) {
    fan.totalBulletOneShot = k.pellets;
    fan.offSetDirection = k.step;
    // Exact comparison of floats holds here because the headings are small whole degrees.
    EXPECT_EQ(fan.FanAngles(30.0f), [&] {
      std::vector<float> v;
      for (float h : k.headings) v.push_back(30.0f + h);
      return v;
    }()) << k.pellets << " pellets";
  }
}

TEST_F(SpecialGunTest, ShotgunFiresItsFanWithTheDamageShared) {
  auto* gun = Spawn<ShotGunWeapon>(PoolName::Shotgun, {-4.0f, 2.0f, 0.0f});
  ASSERT_TRUE(gun);
  const int sounds = Played("Shotgun");
  gun->Shot();
  std::vector<eng::Object*> pellets = LiveOf(gun->bulletPrefab);
  ASSERT_EQ(pellets.size(), 5u);
  std::vector<float> headings;
  for (eng::Object* p : pellets) {
    auto* b = p->GetComponent<BulletCore>();
    // The weapon's damage is split over the five pellets, so a full hit costs no more than
    // WeaponDamage.
    EXPECT_FLOAT_EQ(b->damage, gun->WeaponDamage / 5.0f);
    EXPECT_NEAR(b->direction.x, 1.0f, 1e-4f) << "every pellet pushes along the gun";
    // Euler angles may be reported as 0 to 360; the remainder folds 354 back to -6 so that sorting
    // gives the fan's order.
    headings.push_back(std::remainder(p->transform()->eulerAngles().z, 360.0f));
  }
  std::sort(headings.begin(), headings.end());
  const float expected[] = {-6, -3, 0, 3, 6};
  for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(headings[i], expected[i], 0.01f);
  // One sound and one muzzle animation per shot, not per pellet.
  EXPECT_EQ(Played("Shotgun"), sounds + 1);
  EXPECT_EQ(gun->fireAnimation->playCount(), 1);
  Frames(10);
  float spread = 0.0f;
  // The outer pellets climb or drop about 0.1 for each unit flown (the sine of 6 degrees), so they
  // must have flown roughly one unit to pass the check below.
  for (eng::Object* p : pellets) spread = std::max(spread, std::fabs(p->transform()->position().y - 2.0f));
  EXPECT_GT(spread, 0.1f) << "the fan opens as it flies";
}

// Each bullet gun fires its own projectile with its sound at its rate, through the second finger.
TEST_F(SpecialGunTest, EachBulletGunFiresItsProjectileWithItsSoundAtItsRate) {
  struct Case {
    PoolName id;
    const char* sound;
    float perSecond;
    bool flash;
  };
  const Case cases[] = {
      {PoolName::Bow, "Bow", 1.0f, false},         {PoolName::ClickGun, "Tap", 6.0f, false},
      {PoolName::CandyGun, "Tap", 4.0f, false},    {PoolName::Rocket, "TankT90", 0.8f, false},
      {PoolName::CyberpunkGun, "Cyberpunk", 3.0f, true}, {PoolName::AcidGun, "Liquid", 6.0f, false},
  };
  for (const Case& k : cases) {
    auto* gun = Spawn<GunWeapon>(k.id, {-6.0f, 2.0f, 0.0f});
    ASSERT_TRUE(gun) << eng::EnumName(k.id);
    EXPECT_FLOAT_EQ(gun->bulletPerSecond, k.perSecond);
    Frames(1);
    // The count is a running total and two of the guns share the sound "Tap", so only the
    // difference from here belongs to this gun.
    const int sounds = Played(k.sound);
    Hold(gun);
    SecondDown({6.0f, 2.0f});
    RunSeconds(2.0f);
    // The first shot at once, then one per period (each rounded up to whole frames).
    EXPECT_GE(gun->shotCount(), static_cast<int>(2.0f * k.perSecond * 0.8f)) << eng::EnumName(k.id);
    // For the rocket gun, 0.8 a second over 2 s allows 1 to 2 shots; for the click gun, 6 a second
    // allows 9 to 13.
    EXPECT_LE(gun->shotCount(), 1 + static_cast<int>(2.0f * k.perSecond)) << eng::EnumName(k.id);
    // A tolerance of 0 demands exactly one sound per shot.
    EXPECT_NEAR(Played(k.sound) - sounds, gun->shotCount(), 0) << eng::EnumName(k.id);
    EXPECT_EQ(gun->fireAnimation->playCount() > 0, k.flash) << eng::EnumName(k.id);
    ASSERT_GT(LiveCount(gun->bulletPrefab) + 0, 0) << eng::EnumName(k.id) << " has shots in flight";
    eng::Object* shot = LiveOf(gun->bulletPrefab).back();
    EXPECT_GT(shot->transform()->position().x, gun->transform()->position().x) << "fired toward the finger";
    // Both fingers lift before the gun is removed, so the next round starts without an old touch
    // holding or aiming anything.
    SecondUp();
    TouchUp();
    Frames(3);
    gun->RemoveObject();
  }
}

TEST_F(SpecialGunTest, RemovingABowTakesItsArrowsButNotOnesAnotherBowFiredSince) {
  auto* first = Spawn<BowWeapon>(PoolName::Bow, {-6.0f, 2.0f, 0.0f});
  auto* second = Spawn<BowWeapon>(PoolName::Bow, {-6.0f, -1.0f, 0.0f});
  ASSERT_TRUE(first && second);
  // The target stands at the first bow's height only; the second bow, at y -1, shoots beneath it.
  PartSpy* target = MakeSpyPart({-2.0f, 2.0f}, {0.6f, 2.0f});
  first->Shot();
  Frames(30);
  std::vector<eng::Object*> flying = LiveOf(first->bulletPrefab);
  ASSERT_EQ(flying.size(), 1u);
  eng::Object* stuck = flying[0];
  EXPECT_EQ(stuck->transform()->parent(), target->transform()) << "the arrow stuck in the part";
  // A second arrow, back in the pool before it lands.
  first->Shot();
  std::vector<eng::Object*> now = LiveOf(first->bulletPrefab);
  ASSERT_EQ(now.size(), 2u);
  // Pool order does not say which arrow is new, so it is picked as the one that is not stuck.
  eng::Object* returned = now[0] == stuck ? now[1] : now[0];
  PoolByID::Get()->PushToPool(returned);
  // The bow still lists the arrow that went back to the pool. Its list is therefore no proof of
  // ownership once another bow takes that instance.
  ASSERT_EQ(first->arrow.size(), 2u);
  // The free instance goes to the other bow now.
  second->Shot();
  ASSERT_TRUE(returned->activeSelf()) << "the pool hands the same arrow to the other bow";
  // Both listed arrows are active now, but only the stuck one is still this bow's to take back.
  first->RemoveObject();
  EXPECT_FALSE(stuck->activeSelf()) << "the stuck arrow went with its bow";
  EXPECT_EQ(LiveCount(second->bulletPrefab), 1) << "the other bow's arrow flies on";
}

TEST_F(SpecialGunTest, MirroredCandyGunTurnsEachCandyOver) {
  auto* gun = Spawn<CandyWeapon>(PoolName::CandyGun, {-4.0f, 2.0f, 0.0f});
  ASSERT_TRUE(gun);
  // Mirrored first, then not, on the same gun: the second round also proves that the turn is
  // undone.
  for (bool flipped : {true, false}) {
    if (flipped)
      gun->OnEnableFlip();
    else
      gun->OnDisableFlip();
    gun->Shot();
    eng::Object* candy = LiveOf(gun->bulletPrefab).back();
    ASSERT_GT(candy->transform()->childCount(), 0);
    // The product is 1 when the candy's child and its root point the same way up and -1 when the
    // child is upside down against the root. Turning the whole candy over would leave it at 1.
    float up = candy->transform()->GetChild(0)->up().y * candy->transform()->up().y;
    EXPECT_NEAR(up, flipped ? -1.0f : 1.0f, 1e-3f);
  }
}

TEST_F(SpecialGunTest, PaperSheetIsDroppedUnaimedAndTakenBackFiveSecondsLater) {
  auto* gun = Spawn<PaperWeapon>(PoolName::PaperGun, {0.0f, 2.0f, 0.0f});
  ASSERT_TRUE(gun && gun->bulletPrefab);
  // The gun is tilted to 60 degrees so that a sheet that took on its rotation would show it.
  gun->transform()->SetRotation(eng::Quaternion::Euler(0, 0, 60));
  gun->Shot();
  std::vector<eng::Object*> sheets = LiveOf(gun->bulletPrefab);
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_NEAR(sheets[0]->transform()->eulerAngles().z, 0.0f, 0.01f) << "the gun's aim is not given";
  EXPECT_NEAR((sheets[0]->transform()->position() - gun->spawnButtlet->transform()->position()).magnitude(), 0.0f,
              1e-3f);
  RunSeconds(4.8f);
  EXPECT_TRUE(sheets[0]->activeSelf());
  // The two checks, at 4.8 and 5.2 s, bracket the five second life.
  RunSeconds(0.4f);
  EXPECT_FALSE(sheets[0]->activeSelf());
}

// One shot of each beam against a character standing in its line.
TEST_F(SpecialGunTest, EachBeamDoesItsOwnThingToWhatItHits) {
  struct Case {
    PoolName gun;
    int scaleStep;  // the character's size step after one shot (1 = unchanged)
    bool hurtsParts;
    bool areaHits;
  };
  // Size step 1 is normal, so the growth beam gives 2 and the shrinking beam 0, neither costing
  // health. The Tesla gun is the one expected to raise area hits.
  const Case cases[] = {
      {PoolName::GaintLight, 2, false, false},
      {PoolName::SmallGun, 0, false, false},
      {PoolName::SonicGun, 1, true, false},
      {PoolName::TeslaGun, 1, true, true},  // its area hits hurt
  };
  for (const Case& k : cases) {
    CharacterControl* c = SpawnCharacter({3.0f, -3.0f, 0.0f});
    ASSERT_TRUE(c);
    // Weightless, the character stays near the height read below, where the gun is placed so that
    // its beam meets the body.
    c->OnActionMakeWeightless(0.0f);
    Frames(3);
    Vector3 at = c->GetPosition();
    auto* gun = Spawn<BeamWeapon>(k.gun, {-5.0f, at.y, 0.0f});
    ASSERT_TRUE(gun && gun->volumetricLine);
    EXPECT_FLOAT_EQ(gun->volumetricLine->endPos.y, 0.0f) << "no beam before the first shot";
    float hp = 0.0f;
    // Health is summed over all parts because the beam may meet any of them.
    for (CharacterPart* p : c->gameObject()->GetComponentsInChildren<CharacterPart>()) hp += p->_hp;
    // Created inside the loop, so each gun's area hits are counted from zero.
    AreaHitCounter area;
    gun->Shot();
    Frames(1);
    float after = 0.0f;
    for (CharacterPart* p : c->gameObject()->GetComponentsInChildren<CharacterPart>()) after += p->_hp;
    EXPECT_EQ(c->scaleIndex, k.scaleStep) << eng::EnumName(k.gun);
    EXPECT_EQ(after < hp, k.hurtsParts) << eng::EnumName(k.gun) << " " << hp << " -> " << after;
    EXPECT_EQ(!area.hits.empty(), k.areaHits) << eng::EnumName(k.gun);
    Frames(20);
    EXPECT_LT(gun->volumetricLine->endPos.y, 0.2f) << "the line is drawn out and back";
    gun->RemoveObject();
    c->RemoveObject();
    Frames(2);
  }
}

TEST_F(SpecialGunTest, GrowthBeamLineReachesOneUnitPastTheHit) {
  auto* gun = Spawn<GaintWeapon>(PoolName::GaintLight, {-5.0f, 2.0f, 0.0f});
  ASSERT_TRUE(gun);
  // A kinematic body keeps the gun still, so the beam's origin read after the shot is also where
  // it was fired from.
  gun->rb->set_bodyType(eng::RigidbodyType2D::Kinematic);
  MakeSpyPart({1.0f, 2.0f}, {0.5f, 2.0f});
  Frames(1);
  gun->Shot();
  float longest = 0.0f;
  for (int i = 0; i < 20; ++i) {
    Frames(1);
    // The line grows and then shrinks again, so its reach is the longest length seen over the
    // frames.
    longest = std::max(longest, gun->volumetricLine->endPos.y);
  }
  Vector3 origin = gun->volumetricLine->transform()->position();
  // The part is 0.5 wide and centred on x 1, which puts its near face at 0.75. From an origin at x
  // -4.5, for example, the line would reach 6.25.
  EXPECT_NEAR(longest, (0.75f - origin.x) + 1.0f, 0.05f) << "one unit past the part's face";
}

TEST_F(SpecialGunTest, OpticBlastNeverFiresFromTheFingers) {
  auto* visor = Spawn<OpticBlastWeapon>(PoolName::OpticBlast, {-3.0f, 2.0f, 0.0f});
  ASSERT_TRUE(visor);
  PartSpy* spy = MakeSpyPart({2.0f, 2.0f});
  Hold(visor);
  SecondDown({6.0f, 2.0f});
  RunSeconds(1.0f);
  EXPECT_EQ(spy->hits, 0);
  // The visor's line runs along x, where the other beams in these tests run along y.
  EXPECT_FLOAT_EQ(visor->volumetricLine->endPos.x, 0.0f);
  SecondUp();
  TouchUp();
  Frames(2);
  // Held by a character, its automatic fire hits what is on the ray but the holder.
  visor->rb->set_bodyType(eng::RigidbodyType2D::Kinematic);
  visor->transform()->SetPosition({-3.0f, 2.0f, 0.0f});
  visor->transform()->SetRotation(eng::Quaternion::identity());
  // The hold may have moved or turned the visor, so both its transform and its body go back to the
  // starting pose before the direct shots.
  visor->rb->set_position({-3.0f, 2.0f});
  visor->rb->set_rotation(0.0f);
  visor->CharacterTransform = spy->gameObject()->root();  // pretend the dummy wears it
  visor->Shot();
  EXPECT_EQ(spy->hits, 0) << "never its wearer";
  // The pose is unchanged; clearing the wearer alone turns the miss into a hit.
  visor->CharacterTransform = nullptr;
  visor->Shot();
  EXPECT_EQ(spy->hits, 1);
  // The line is drawn to the full ray distance even though the part was hit closer.
  EXPECT_FLOAT_EQ(visor->volumetricLine->endPos.x, visor->raycastDistance);
  RunSeconds(0.2f);
  EXPECT_FLOAT_EQ(visor->volumetricLine->endPos.x, 0.0f);
}

TEST_F(SpecialGunTest, FlameHurtsEveryFrameWhileShownAndDiesOutAfterRelease) {
  auto* gun = Spawn<FlameThrower>(PoolName::FlameThrower, {-3.0f, 2.0f, 0.0f});
  ASSERT_TRUE(gun && gun->flameCollision);
  eng::Object* flame = gun->flameCollision->gameObject();
  EXPECT_FALSE(flame->activeSelf());
  // The spies stand 3.5 and 7.5 units from the gun, either side of the flame's reach.
  PartSpy* inside = MakeSpyPart({0.5f, 2.0f});
  PartSpy* beyond = MakeSpyPart({4.5f, 2.0f});
  AreaHitCounter area;
  Hold(gun);
  SecondDown({6.0f, 2.0f});
  Frames(12);
  EXPECT_TRUE(flame->activeSelf());
  // Nine hits in twelve frames leaves up to three frames for the touch to register and the flame
  // to start.
  EXPECT_GE(area.hits.size(), 9u) << "an area hit on the part every frame";
  for (const auto& h : area.hits) EXPECT_EQ(h.type, ParticleType::Fire);
  EXPECT_GT(inside->pushes, 0);
  EXPECT_EQ(beyond->pushes, 0) << "out of the flame's reach";
  SecondUp();
  Frames(2);
  // The baseline is taken two frames after the release, once the gun has had time to see it.
  size_t hitsAtRelease = area.hits.size();
  Frames(5);
  EXPECT_EQ(area.hits.size(), hitsAtRelease) << "a released flame burns nothing";
  EXPECT_TRUE(flame->activeSelf()) << "it dies out first";
  RunSeconds(1.1f);
  EXPECT_FALSE(flame->activeSelf());
}

TEST_F(SpecialGunTest, AnAimTapBurnsForOnePeriodAndADroppedFlameThrowerGoesOut) {
  auto* gun = Spawn<FlameThrower>(PoolName::FlameThrower, {-3.0f, 2.0f, 0.0f});
  ASSERT_TRUE(gun);
  // A tap in "Aim" mode fires one shot: the flame burns for one period, then dies out.
  gun->Shot();
  ASSERT_TRUE(gun->flameCollision->isShow);
  // rateOfFire is the period in seconds here; the extra 0.1 s carries the check past its end.
  RunSeconds(gun->rateOfFire + 0.1f);
  EXPECT_FALSE(gun->flameCollision->isShow);
  // A holder's fire keeps it burning until the holder lets go.
  CharacterControl* holder = SpawnCharacter({4.0f, -3.0f, 0.0f});
  ASSERT_TRUE(holder);
  gun->CharacterConnect(holder->gameObject());
  gun->Shot();
  RunSeconds(gun->rateOfFire + 0.1f);
  // The same wait put the flame out without a holder, so the connection alone keeps it burning.
  EXPECT_TRUE(gun->flameCollision->isShow);
  gun->CharacterDisconnect(holder->gameObject());
  // No frame runs in between: disconnecting must put the flame out at once.
  EXPECT_FALSE(gun->flameCollision->isShow);
}

TEST_F(SpecialGunTest, GravityGunCarriesWhatItGrabsAndLetsGoWhenItLeavesPlay) {
  auto* gun = Spawn<GravityGun>(PoolName::GravityWeapon, {-5.0f, 2.0f, 0.0f});
  ASSERT_TRUE(gun);
  PartSpy* part = MakeSpyPart({0.0f, 2.0f});
  // A second body one unit lower gives the gun something else to grab as the aim swings down; it
  // must not switch to it.
  eng::Object* other = MakeSpyPart({0.0f, 1.0f})->gameObject();
  Hold(gun);
  SecondDown({6.0f, 2.0f});
  Frames(3);
  ASSERT_EQ(gun->target.Get(), part->gameObject()) << "the first People body on the ray";
  EXPECT_GT(gun->volumetricLine->endPos.y, 3.0f);
  // Aimed down, it keeps the first one and carries it round with the aim.
  eng::Input::Script().TouchMove(eng::Time::frameCount() + 1, 1, Screen({-5.0f, -3.0f}));
  Frames(30);
  EXPECT_EQ(gun->target.Get(), part->gameObject());
  EXPECT_LT(part->transform()->position().y, 1.0f) << "carried down with the aim";
  (void)other;
  // Gone back to its pool (here: switched off), the body is let go.
  part->gameObject()->SetActive(false);
  Frames(2);
  EXPECT_EQ(gun->target.Get(), nullptr);
  SecondUp();
  Frames(2);
  EXPECT_FLOAT_EQ(gun->volumetricLine->endPos.y, 0.0f);
}

TEST_F(SpecialGunTest, GravityGunIgnoresWhatIsNeitherACharacterNorAnObject) {
  auto* gun = Spawn<GravityGun>(PoolName::GravityWeapon, {-5.0f, 2.0f, 0.0f});
  GunWeapon* pistol = SpawnGun(PoolName::Pistol, {0.0f, 2.0f, 0.0f});
  ASSERT_TRUE(gun && pistol);
  // The pistol must stay at y 2, in the line of the ray, or the test would pass by having nothing
  // to hit.
  pistol->rb->set_gravityScale(0.0f);
  Hold(gun);
  SecondDown({6.0f, 2.0f});
  Frames(5);
  EXPECT_EQ(gun->target.Get(), nullptr) << "a gun is tagged Weapon";
}

TEST_F(SpecialGunTest, RifleFiresOnlyWhileItsSightMeetsSomething) {
  auto* rifle = Spawn<JavalinWeapon>(PoolName::JavalinWeapon, {-5.0f, 2.0f, 0.0f});
  ASSERT_TRUE(rifle && rifle->targetLine);
  Hold(rifle);
  SecondDown({-5.0f, 9.0f});  // straight up: past the ceiling nothing the sight sees... but the ceiling is skipped
  RunSeconds(1.5f);
  EXPECT_EQ(rifle->shotCount(), 0);
  Vector3 a = rifle->targetLine->GetPosition(0), b = rifle->targetLine->GetPosition(1);
  EXPECT_NEAR((a - b).magnitude(), 0.0f, 1e-4f) << "the sight collapses";
  SecondUp();
  Frames(2);
  MakeSpyPart({3.0f, 2.0f}, {0.5f, 2.0f});
  SecondDown({6.0f, 2.0f});
  RunSeconds(1.5f);
  EXPECT_GE(rifle->shotCount(), 1);
  a = rifle->targetLine->GetPosition(0);
  b = rifle->targetLine->GetPosition(1);
  // The part is 0.5 wide and centred on x 3, so its near face is at 2.75.
  EXPECT_NEAR(b.x, 2.75f, 0.05f) << "the sight ends on the part";
  SecondUp();
  Frames(2);
  a = rifle->targetLine->GetPosition(0);
  b = rifle->targetLine->GetPosition(1);
  // The part still stands in line, so it is the release that folds the sight this time.
  EXPECT_NEAR((a - b).magnitude(), 0.0f, 1e-4f);
}

}  // namespace

// Guns: selection by the first finger, aiming and firing with the second, the rate of fire,
// mirroring, "Aim" mode, holding by a character, actions and forces, and the spawned templates.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <ostream>
#include <string>

#include "engine/core/settings.h"
#include "engine/core/tween.h"
#include "engine/physics/physics_world.h"
#include "engine/render/display.h"
#include "game/characters/character_part.h"
#include "game/characters/character_weapon.h"
#include "game/framework/pool_by_id.h"
#include "game/items/bullet_core.h"
#include "game/sandbox/item_interfaces.h"
#include "tests/items/weapon_fixture.h"

namespace {

using eng::Vector3;

// A gun that counts its shots and the ends of a burst.
class CountingGun : public GunWeapon {
 public:
  // Starts at zero and rises by one for each DisableShot call, so a test can demand an exact
  // number of burst ends. Two calls for one lift would read 2 and fail, where a bool could not
  // tell them apart.
  int disableCount = 0;
  void DisableShot() override { ++disableCount; }
};

// Adds nothing to the base; it gives the plain gun tests their own suite name.
// WeaponSceneTest::SetUp loads the play scene again before each test, so a test may leave guns and
// characters behind.
class WeaponTest : public WeaponSceneTest {};

TEST_F(WeaponTest, FirstFingerSelectsOnlyItsOwnGun) {
  // The guns stand eight units apart, so a touch on one cannot also land on the other.
  GunWeapon* a = SpawnGun(PoolName::Pistol, {-4.0f, 2.0f, 0.0f});
  GunWeapon* b = SpawnGun(PoolName::AK47, {4.0f, 2.0f, 0.0f});
  ASSERT_TRUE(a && b);
  Frames(1);
  Hold(a);
  EXPECT_TRUE(a->IsSelected());
  EXPECT_FALSE(b->IsSelected());
  TouchUp();
  Frames(1);
  EXPECT_FALSE(a->IsSelected());
}

TEST_F(WeaponTest, SecondFingerFiresAtOnceThenAtTheRateAndStopsOnce) {
  // Two shots a second means one every 0.5 s; the limits on the shot count below follow from that.
  GunWeapon* gun = SpawnGun(PoolName::Pistol, {3.0f, 2.0f, 0.0f});  // 2 shots a second
  ASSERT_TRUE(gun);
  Frames(2);
  Hold(gun);
  ASSERT_TRUE(gun->IsSelected());
  // SecondDown scripts the touch for the coming frame, not the current one. Nothing changes until
  // Frames(1) runs, and that frame is the Began frame checked below.
  SecondDown({6.0f, 2.0f});
  Frames(1);
  EXPECT_TRUE(gun->IsUsing);
  EXPECT_EQ(gun->shotCount(), 0);  // the Began frame only turns the gun
  // The Began frame loads the delay with kFirstShotDelay, and the next frame already fires. A
  // delay starting from zero would hold the first shot back by a whole interval.
  EXPECT_FLOAT_EQ(gun->delayOfFire, WeaponCore::kFirstShotDelay);
  Frames(1);
  EXPECT_EQ(gun->shotCount(), 1);  // the first shot comes at once
  int lastCount = gun->shotCount();
  int perFrameMax = 0;
  for (int i = 0; i < 120; ++i) {
    Frames(1);
    // Records the largest growth of the count within one frame. The total alone would not reveal
    // two shots fired together to catch up on lost time.
    perFrameMax = std::max(perFrameMax, gun->shotCount() - lastCount);
    lastCount = gun->shotCount();
  }
  EXPECT_LE(perFrameMax, 1);
  // Two seconds more at 0.5 s, each rounded up to whole frames.
  EXPECT_GE(gun->shotCount(), 4);
  // The upper limit is the one shot already fired plus 2 / 0.5 = 4 more. Rounding each interval up
  // to whole frames can push the last one out of the window, which leaves 4.
  EXPECT_LE(gun->shotCount(), 5);
  SecondUp();
  // The lift is scripted for the next frame, so a few frames pass before the count is sampled.
  // Sampling earlier could blame a shot from the lift itself on a burst that had ended.
  Frames(3);
  EXPECT_FALSE(gun->IsUsing);
  int after = gun->shotCount();
  // Sixty frames are two firing intervals of this gun, long enough for a trigger that was still
  // held to show itself.
  Frames(60);
  EXPECT_EQ(gun->shotCount(), after);
}

TEST_F(WeaponTest, OnTheDesktopTheRightButtonIsTheSecondFinger) {
  GunWeapon* gun = SpawnGun(PoolName::Pistol, {3.0f, 2.0f, 0.0f});
  ASSERT_TRUE(gun);
  // Without gravity the gun stays under the position read below. Otherwise it could fall away
  // before the scripted clicks reach it.
  gun->rb->set_gravityScale(0.0f);
  Frames(2);
  int f = eng::Time::frameCount() + 1;
  eng::Vector3 p = gun->transform()->position();
  eng::Input::Script().MouseDown(f, 0, Screen({p.x, p.y}));
  // The buttons go down one frame apart, so the gun is already held when the right button arrives.
  // The first two frames run both presses; the move to the left falls in the three frames after
  // them.
  eng::Input::Script().MouseDown(f + 1, 1, Screen({p.x, p.y}));
  eng::Input::Script().MouseMove(f + 2, Screen({-6.0f, 2.0f}));
  Frames(2);
  ASSERT_TRUE(gun->IsSelected());
  Frames(3);
  EXPECT_TRUE(gun->IsUsing);
  EXPECT_GE(gun->shotCount(), 1);
  EXPECT_TRUE(gun->isFlip);  // no character: it faced the origin, to its left
  eng::Input::Script().MouseUp(eng::Time::frameCount() + 1, 1, Screen({-6.0f, 2.0f}));
  Frames(3);
  EXPECT_FALSE(gun->IsUsing);
}

// With the mouse: the left button holds the gun, the right button pins it, and the cursor then
// aims. The first shot flies toward the cursor like every later one, and nothing fires while the
// cursor still rests on the gun.
TEST_F(WeaponTest, TheFirstMouseShotFliesWhereTheCursorPoints) {
  struct Case {
    const char* what;
    // The cursor position is stored relative to the gun, so the same vector, once normalized, is
    // also the direction expected of the bullet.
    eng::Vector2 offset;  // cursor from the gun, world units
  };
  const Case cases[] = {{"straight up", {0.0f, 4.0f}}, {"up and left", {-3.0f, 3.0f}}, {"down right", {4.0f, -1.0f}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    GunWeapon* gun = SpawnGun(PoolName::Sniper, {0.0f, 0.0f, 0.0f});
    ASSERT_TRUE(gun);
    gun->rb->set_gravityScale(0.0f);
    Frames(2);
    const eng::Vector3 p = gun->transform()->position();
    const eng::Vector2 at = Screen({p.x, p.y}), aim = Screen({p.x + k.offset.x, p.y + k.offset.y});
    int f = eng::Time::frameCount() + 1;
    eng::Input::Script().MouseDown(f, 0, at);
    eng::Input::Script().MouseDown(f + 2, 1, at);
    const int before = gun->shotCount();
    // Four frames cover the left press on the first, the right press on the third, and one more in
    // which an early shot would show.
    Frames(4);
    ASSERT_TRUE(gun->IsSelected());
    EXPECT_EQ(eng::Input::touchCount(), 1) << "no second finger on the gun itself";
    EXPECT_EQ(gun->shotCount(), before);
    f = eng::Time::frameCount() + 1;
    eng::Input::Script().MouseMove(f, aim);
    Frames(2);
    // Exactly one new shot is demanded, so the bullet examined next is the one fired on leaving
    // the gun, not a later one whose aim has had time to settle.
    ASSERT_EQ(gun->shotCount(), before + 1);
    // The pool files its bullets under the instance ID of their prefab, so this lookup must use
    // the gun's own bulletPrefab.
    auto& list = PoolByID::Get()->pools[gun->bulletPrefab->GetInstanceID()];
    ASSERT_FALSE(list.empty());
    auto* bullet = list.back()->GetComponent<GunBullet>();
    ASSERT_TRUE(bullet);
    const eng::Vector2 want = k.offset.normalized();
    // For unit vectors the dot product is the cosine of the angle between them, so 0.99 allows
    // about 8 degrees. A bullet flying right in the up and left case would score about -0.71.
    EXPECT_GT(bullet->direction.x * want.x + bullet->direction.y * want.y, 0.99f)
        << "flew along " << bullet->direction.x << ", " << bullet->direction.y;
    // Both buttons are released and the gun is removed before the next round. The next gun spawns
    // at the same point and must meet neither a held button nor its predecessor.
    eng::Input::Script().MouseUp(eng::Time::frameCount() + 1, 1, aim);
    eng::Input::Script().MouseUp(eng::Time::frameCount() + 1, 0, aim);
    Frames(2);
    gun->RemoveObject();
    Frames(1);
  }
}

// The rate of fire runs on game time: paused, a held trigger fires nothing; at half speed, half as
// often as at full speed over the same real time.
TEST_F(WeaponTest, FiringFollowsGameTime) {
  // Fires one gun for three seconds at the given time scale and returns the shots of that span, or
  // -1 if none spawned. EXPECT_TRUE with a return is used because gtest's ASSERT macros do not
  // compile in a function that returns a value.
  auto shotsOver = [&](float timeScale) {
    GunWeapon* gun = SpawnGun(PoolName::AK47, {0.0f, 0.0f, 0.0f});
    EXPECT_TRUE(gun);
    if (!gun) return -1;
    gun->rb->set_gravityScale(0.0f);
    Frames(2);
    Hold(gun);
    SecondDown({5.0f, 0.0f});
    Frames(2);  // the first shot comes at once, at any speed
    // The scale changes after the first shot has gone, and the count is sampled after that. The
    // immediate shot is thus left out of all three results, and the paused run can be exactly 0.
    eng::Time::SetTimeScale(timeScale);
    const int before = gun->shotCount();
    RunSeconds(3.0f);
    const int shots = gun->shotCount() - before;
    // The time scale is global, so it is restored before the clean-up frames run. Left at 0, it
    // would freeze game time for those frames and for whatever runs next.
    eng::Time::SetTimeScale(1.0f);
    SecondUp();
    TouchUp();
    Frames(2);
    gun->RemoveObject();
    Frames(1);
    return shots;
  };
  const int full = shotsOver(1.0f), half = shotsOver(0.5f), paused = shotsOver(0.0f);
  EXPECT_GT(full, 10);
  // The margin absorbs rounding to whole shots at both ends of the span: with 30 shots at full
  // speed, anything from 13.5 to 16.5 passes.
  EXPECT_NEAR(half, full / 2.0f, 1.5f);
  EXPECT_EQ(paused, 0);
}

// A bullet leaves along the way the gun points: turned a quarter up, mirrored to face left, or
// as spawned, the gun hits the figure on that side and never the one behind it.
TEST_F(WeaponTest, ProjectilesFlyWhereTheGunPoints) {
  struct Case {
    const char* what;
    Vector3 gun;
    // The decoy stands away from the line of fire, in two cases directly behind the gun, so a
    // bullet sent the wrong way is caught as well as one that merely misses.
    Vector3 target, decoy;
    bool flip;
    float turn;  // degrees
  };
  const Case cases[] = {
      {"as spawned", {-3.0f, -2.0f, 0.0f}, {3.0f, -2.5f, 0.0f}, {-8.0f, -2.5f, 0.0f}, false, 0.0f},
      {"mirrored to face left", {3.0f, -2.0f, 0.0f}, {-3.0f, -2.5f, 0.0f}, {8.0f, -2.5f, 0.0f}, true, 0.0f},
      {"turned a quarter up", {0.0f, -3.0f, 0.0f}, {0.0f, 1.5f, 0.0f}, {6.0f, -2.5f, 0.0f}, false, 90.0f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    CharacterControl* target = SpawnCharacter(k.target);
    CharacterControl* decoy = SpawnCharacter(k.decoy);
    ASSERT_TRUE(target && decoy);
    // Figures held in the air where they were put, so the shot finds them there.
    for (CharacterControl* c : {target, decoy}) c->OnActionMakeWeightless(0.0f);
    GunWeapon* gun = SpawnGun(PoolName::Sniper, k.gun);
    ASSERT_TRUE(gun);
    gun->rb->set_gravityScale(0.0f);
    // A kinematic body ignores forces, so recoil or a collision cannot turn the gun between the
    // three shots.
    gun->rb->set_bodyType(eng::RigidbodyType2D::Kinematic);
    if (k.flip) gun->OnActionFlip();
    // The turn is added to the current angle because OnActionFlip also turns the gun half way
    // round. The mirrored case stays at 180 + 0 = 180; writing k.turn alone would point the gun
    // right again.
    gun->transform()->SetEulerAngles({0.0f, 0.0f, gun->transform()->eulerAngles().z + k.turn});
    Frames(3);
    // Adds up the damage over all body parts, with hp as the full value and _hp as what is left: a
    // part at 100 and 70 adds 30. Any part may take the hit, so no single one is checked.
    auto lost = [](CharacterControl* c) {
      float sum = 0.0f;
      for (const auto& p : c->GetCharacterParts()) sum += p->hp - p->_hp;
      return sum;
    };
    for (int i = 0; i < 3; ++i) {
      // Shot is called directly, past the fingers and the firing delay, so the outcome depends on
      // direction alone. The twenty frames after it give the bullet time to reach the figure.
      gun->Shot();
      Frames(20);
    }
    EXPECT_GT(lost(target), 0.0f) << "the figure the gun points at was not hit";
    EXPECT_FLOAT_EQ(lost(decoy), 0.0f) << "the figure behind the gun was hit";
    // The element type is spelled out because the list mixes GunWeapon and CharacterControl
    // pointers, from which the compiler cannot deduce a common type.
    for (ObjectCore* o : std::initializer_list<ObjectCore*>{gun, target, decoy}) o->RemoveObject();
    Frames(2);
  }
}

TEST_F(WeaponTest, CharactersPickUpGunsButNotOtherWeaponTaggedObjects) {
  eng::Object* fake = eng::Object::Create("fake");
  fake->set_tag("Weapon");
  // The fake lies 1 unit from the search point and the real gun 3 units. A search that went by tag
  // and distance alone would return the fake.
  fake->transform()->SetPosition({1.0f, 0.0f, 0.0f});
  ObjectCore* fakeCore = fake->AddComponent<ObjectCore>();
  SpawnSystem* spawn = SpawnSystem::Get();
  // Registers the hand-made object with the spawn system, which spawned objects do not need from a
  // test. Without it the null result below might just mean that the fake was unknown.
  spawn->OnCreateObject(fake);
  EXPECT_EQ(spawn->GetWeaponWithinDistance({0.0f, 0.0f, 0.0f}, 5.0f), nullptr);
  GunWeapon* gun = SpawnGun(PoolName::Pistol, {3.0f, 0.0f, 0.0f});
  ASSERT_TRUE(gun && fakeCore);
  EXPECT_EQ(spawn->GetWeaponWithinDistance({0.0f, 0.0f, 0.0f}, 5.0f), gun->gameObject());
  // A "Melee" passes as it is.
  fake->set_tag("Melee");
  // The tag is held twice, on the engine object and in the core, and both are changed. The fake is
  // still the nearer of the two, so it now wins over the gun.
  fakeCore->Tag = "Melee";
  EXPECT_EQ(spawn->GetWeaponWithinDistance({0.0f, 0.0f, 0.0f}, 5.0f), fake);
}

TEST_F(WeaponTest, DroppedOrPutAwayMidBurstEndsTheBurst) {
  eng::Object* o = eng::Object::Create("test gun");
  o->set_tag("Weapon");
  o->AddComponent<eng::Rigidbody2D>()->set_gravityScale(0.0f);
  // Built by hand, since SpawnGun returns the gun of a registered template and not this counting
  // subclass.
  auto* gun = o->AddComponent<CountingGun>();
  gun->Initialized(PoolName::Pistol, false);
  gun->CharacterConnect(nullptr);
  gun->CharacterDisconnect(nullptr);
  // One count after both calls: connecting does not end a burst, disconnecting does. Both calls
  // must also accept a null character.
  EXPECT_EQ(gun->disableCount, 1);
  gun->IsUsing = true;
  // Deactivating the object in mid-burst has to end it too, raising the count from 1 to 2 and
  // clearing IsUsing. Otherwise the gun could come back with its trigger still held.
  o->SetActive(false);
  EXPECT_EQ(gun->disableCount, 2);
  EXPECT_FALSE(gun->IsUsing);
}

TEST_F(WeaponTest, LiftingTheSecondFingerCallsDisableShotOnce) {
  eng::Object* o = eng::Object::Create("test gun");
  o->set_tag("Weapon");
  o->transform()->SetPosition({2.0f, 2.0f, 0.0f});
  o->AddComponent<eng::Rigidbody2D>()->set_gravityScale(0.0f);
  auto* col = o->AddComponent<eng::BoxCollider2D>();
  col->set_size({1.0f, 0.5f});
  auto* gun = o->AddComponent<CountingGun>();
  // The gun is given its collider before Initialized runs. A single entry is enough here, because
  // the touch needs just one shape to land on.
  gun->cols = {col};
  gun->Initialized(PoolName::Pistol, false);
  Frames(1);
  Hold(gun);
  SecondDown({5.0f, 2.0f});
  Frames(10);
  SecondUp();
  // The wait runs on well past the lift, so a gun that ended its burst again on every idle frame
  // would count far more than 1.
  Frames(10);
  EXPECT_EQ(gun->disableCount, 1);
  EXPECT_FALSE(gun->IsUsing);
}

// One starting layout and the side the gun should face. When withCharacter is false no character
// is spawned, and characterX has no effect.
struct FaceCase {
  float gunX;
  bool withCharacter;
  float characterX;
  bool startFlipped;
  bool expectFlipped;
};

// gtest finds this by argument-dependent lookup and prints the case in words on failure, instead
// of dumping the raw bytes of the struct.
void PrintTo(const FaceCase& c, std::ostream* os) {
  *os << "gun x " << c.gunX << (c.withCharacter ? ", character x " + std::to_string(c.characterX) : ", no character")
      << (c.startFlipped ? ", mirrored" : "");
}

class WeaponFaceTest : public WeaponSceneTest, public ::testing::WithParamInterface<FaceCase> {};

TEST_P(WeaponFaceTest, SecondFingerTurnsTheGunTowardTheNearestCharacter) {
  const FaceCase& c = GetParam();
  if (c.withCharacter) {
    ASSERT_TRUE(SpawnCharacter({c.characterX, -2.0f, 0.0f}));
  }
  GunWeapon* gun = SpawnGun(PoolName::Pistol, {c.gunX, 1.5f, 0.0f});
  ASSERT_TRUE(gun);
  if (c.startFlipped) gun->OnEnableFlip();
  Frames(1);
  Hold(gun);
  // The finger sits at x = 0 in every case, which separates the two possible rules. With the gun
  // at 3 and the character at 7, the finger is to the left, yet the gun must stay facing right.
  SecondDown({0.0f, 5.0f});
  Frames(1);
  EXPECT_EQ(gun->isFlip, c.expectFlipped);
  // The second finger also stores the tutorial key as 1 in the settings, whichever way the gun
  // turned.
  EXPECT_EQ(eng::Settings::GetInt(WeaponCore::kGunTutorialKey), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, WeaponFaceTest,
                         ::testing::Values(FaceCase{3.0f, true, 7.0f, false, false},  // character to the right
                                           FaceCase{3.0f, true, -6.0f, false, true},  // to the left: mirror
                                           FaceCase{-3.0f, true, 6.0f, true, false},  // mirrored, right: unmirror
                                           FaceCase{3.0f, false, 0.0f, false, true},  // none: the origin
                                           FaceCase{-3.0f, false, 0.0f, false, false}));

TEST_F(WeaponTest, FlipSwapsCollidersMuzzleAndSprite) {
  GunWeapon* gun = SpawnGun(PoolName::AK47, {0.0f, 2.0f, 0.0f});
  ASSERT_TRUE(gun);
  ASSERT_EQ(gun->cols.size(), 2u);
  ASSERT_EQ(gun->bulletSpawns.size(), 2u);
  // Mirrored, back, then mirrored again: the last round shows that undoing the flip left nothing
  // behind that spoils the next one.
  for (bool flipped : {true, false, true}) {
    SCOPED_TRACE(flipped);
    flipped ? gun->OnEnableFlip() : gun->OnDisableFlip();
    // Index 0 of cols, bulletSpawns and points belongs to the normal side and index 1 to the
    // mirrored one, so 1 - side is the collider that must be off.
    size_t side = flipped ? 1 : 0;
    EXPECT_EQ(gun->isFlip, flipped);
    EXPECT_TRUE(gun->cols[side]->enabled());
    EXPECT_FALSE(gun->cols[1 - side]->enabled());
    EXPECT_FLOAT_EQ(gun->spawnButtlet->transform()->localPosition().y, gun->bulletSpawns[side]);
    EXPECT_FLOAT_EQ(gun->point->transform()->localPosition().y, gun->points[side]);
    // Mirrored about the barrel: the sprite's up points down, its right still forward.
    eng::Quaternion q = gun->spriteObject->transform()->localRotation();
    EXPECT_NEAR((q * eng::Vector3::up()).y, flipped ? -1.0f : 1.0f, 1e-4f);
    EXPECT_NEAR((q * eng::Vector3::right()).x, 1.0f, 1e-4f);
  }
  // A holder's flip leaves the colliders alone.
  gun->OnDisableFlip();
  gun->WeaponFlip(true);
  EXPECT_TRUE(gun->isFlip);
  // WeaponFlip moves the muzzle to the mirrored entry while cols[0] stays on, unlike OnEnableFlip.
  // The two are therefore not interchangeable.
  EXPECT_TRUE(gun->cols[0]->enabled());
  EXPECT_FLOAT_EQ(gun->spawnButtlet->transform()->localPosition().y, gun->bulletSpawns[1]);
}

TEST_F(WeaponTest, FlipActionMirrorsAndTurnsHalfWay) {
  GunWeapon* gun = SpawnGun(PoolName::Pistol, {0.0f, 2.0f, 0.0f});
  ASSERT_TRUE(gun);
  gun->SetActionIntoObject("Flip");
  EXPECT_TRUE(gun->isFlip);
  float z = gun->transform()->eulerAngles().z;
  // std::remainder folds the difference into -180 to 180, so a half turn read back as 180 or as
  // -180 passes alike: -180 - 180 = -360 folds to 0.
  EXPECT_NEAR(std::fabs(std::remainder(z - 180.0f, 360.0f)), 0.0f, 0.01f);
}

TEST_F(WeaponTest, ReverseSpawnStartsMirrored) {
  // The flag has to be set before the spawn, because the gun is expected to be mirrored as soon as
  // SpawnGun returns, with no frame in between.
  SpawnSystem::Get()->IsReverse = true;
  GunWeapon* gun = SpawnGun(PoolName::Pistol, {0.0f, 2.0f, 0.0f});
  ASSERT_TRUE(gun);
  EXPECT_TRUE(gun->isFlip);
  EXPECT_TRUE(gun->cols[1]->enabled());
  EXPECT_FALSE(gun->cols[0]->enabled());
}

TEST_F(WeaponTest, ShotPopsAProjectileFromThePoolAndInitsIt) {
  GunWeapon* gun = SpawnGun(PoolName::Sniper, {0.0f, 2.0f, 0.0f});
  ASSERT_TRUE(gun && gun->bulletPrefab);
  gun->rb->set_gravityScale(0.0f);
  // The sound count is taken beforehand and compared as a difference, so earlier plays of the same
  // sound do not matter.
  const int sounds = Played("Sniper");
  gun->Shot();
  PoolByID* pool = PoolByID::Get();
  ASSERT_TRUE(pool);
  EXPECT_EQ(pool->InstanceCount(gun->bulletPrefab), 1);
  auto& list = pool->pools[gun->bulletPrefab->GetInstanceID()];
  ASSERT_EQ(list.size(), 1u);
  eng::Object* b = list[0].Get();
  ASSERT_TRUE(b && b->activeSelf());
  auto* bullet = b->GetComponent<GunBullet>();
  ASSERT_TRUE(bullet);
  EXPECT_FLOAT_EQ(bullet->damage, gun->WeaponDamage);
  EXPECT_NEAR(bullet->direction.x, 1.0f, 1e-4f);
  // No frame has run since the shot, so the bullet must still be exactly at the muzzle.
  EXPECT_NEAR((b->transform()->position() - gun->spawnButtlet->transform()->position()).magnitude(), 0.0f, 1e-4f);
  EXPECT_EQ(Played("Sniper"), sounds + 1);
  EXPECT_EQ(gun->fireAnimation->playCount(), 1);
  // The bullet flies and goes back to its pool; the next shot reuses it.
  Frames(240);
  gun->Shot();
  // A count still at 1 shows that the first bullet was back in the pool. Had it stayed active, the
  // second shot would have needed a second instance.
  EXPECT_EQ(pool->InstanceCount(gun->bulletPrefab), 1);
}

TEST_F(WeaponTest, RandomMuzzleStaysWithinItsBand) {
  GunWeapon* gun = SpawnGun(PoolName::AK47, {0.0f, 2.0f, 0.0f});
  ASSERT_TRUE(gun && gun->IsRandomSpawnedBulletPosition);
  for (bool flipped : {false, true}) {
    flipped ? gun->OnEnableFlip() : gun->OnDisableFlip();
    float base = gun->bulletSpawns[flipped ? 1 : 0];
    for (int i = 0; i < 20; ++i) {
      gun->Shot();
      float y = gun->spawnButtlet->transform()->localPosition().y;
      // Each shot is measured from the fixed height of its side. If the jitter were added to the
      // previous position instead, twenty shots could wander out of the band.
      EXPECT_LE(std::fabs(y - base), GunWeapon::kMuzzleJitter + 1e-5f);
    }
  }
}

TEST_F(WeaponTest, HeldGunIgnoresFingersAndFiresThroughTheHolder) {
  CharacterControl* ch = SpawnCharacter({-5.0f, -2.0f, 0.0f});
  GunWeapon* gun = SpawnGun(PoolName::Pistol, {3.0f, 2.0f, 0.0f});
  ASSERT_TRUE(ch && gun);
  Frames(1);
  gun->CharacterConnect(ch->gameObject());
  // Selected as if the first finger had begun on it before the character took it.
  gun->DragState = DragState::Selection;
  TouchDown({-1.0f, 4.0f});
  EXPECT_TRUE(gun->rb->isKinematic());
  EXPECT_FALSE(gun->cols[0]->enabled());
  SecondDown({6.0f, 2.0f});
  // Thirty frames are ample, as a loose gun fires on the second frame after the second finger
  // lands.
  Frames(30);
  EXPECT_EQ(gun->shotCount(), 0);
  EXPECT_FALSE(gun->IsUsing);
  // The holder's automatic fire: the callback runs before each shot.
  int callbacks = 0;
  gun->delayOfFire = WeaponCore::kFirstShotDelay;
  gun->CaculateActionAim([&] {
    // On entry both numbers are 0. If the shot came before the callback, shotCount would already
    // be 1 and this would fail.
    EXPECT_EQ(gun->shotCount(), callbacks);
    ++callbacks;
  });
  EXPECT_EQ(callbacks, 1);
  EXPECT_EQ(gun->shotCount(), 1);
  // The shot uses up the preloaded delay, so the holder's next one has to wait a full interval.
  EXPECT_FLOAT_EQ(gun->delayOfFire, 0.0f);
  // Dropped: it rises, then gets back only the collider of its side.
  gun->CharacterDisconnect(ch->gameObject());
  EXPECT_FALSE(gun->IsConnection);
  EXPECT_FALSE(gun->rb->isKinematic());
  RunSeconds(0.4f);
  EXPECT_TRUE(gun->cols[0]->enabled());
  EXPECT_FALSE(gun->cols[1]->enabled());
}

TEST_F(WeaponTest, AimModeTapTurnsThenFiresOnce) {
  GunWeapon* gun = SpawnGun(PoolName::Pistol, {0.0f, 2.0f, 0.0f});
  ASSERT_TRUE(gun);
  gun->SetActionIntoObject("Aim");
  EXPECT_TRUE(gun->IsActionAim());
  EXPECT_TRUE(gun->rb->isKinematic());
  EXPECT_TRUE(gun->cols[0]->isTrigger());
  Frames(1);
  TouchDown({0.0f, 5.0f});  // straight above the gun, away from it
  Frames(1);
  TouchUp();
  EXPECT_EQ(gun->shotCount(), 0);
  // The tap first turns the gun and then fires, so the count is still 0 right after the lift and
  // reaches 1 within these 0.3 s.
  RunSeconds(0.3f);
  EXPECT_EQ(gun->shotCount(), 1);
  // From the gun at (0, 2) to the tap at (0, 5) is straight up, hence 90 degrees.
  EXPECT_NEAR(gun->transform()->eulerAngles().z, 90.0f, 0.5f);
  // Off again: a normal body.
  gun->SetActionIntoObject("Aim");
  EXPECT_FALSE(gun->rb->isKinematic());
  EXPECT_FALSE(gun->cols[0]->isTrigger());
}

TEST_F(WeaponTest, AimModeDragMovesAndADropOnAnotherObjectSlidesBack) {
  GunWeapon* gun = SpawnGun(PoolName::Pistol, {-3.0f, 2.0f, 0.0f});
  GunWeapon* other = SpawnGun(PoolName::AK47, {3.0f, 2.0f, 0.0f});
  ASSERT_TRUE(gun && other);
  other->rb->set_gravityScale(0.0f);
  other->SetActionIntoObject("Aim");  // keeps it still where it is
  gun->SetActionIntoObject("Aim");
  GameManager::Get()->ObjectSelection = gun->gameObject();  // the action panel's object
  Frames(1);
  TouchDown({-3.0f, 2.0f});
  Frames(1);
  ASSERT_TRUE(gun->IsSelected());
  eng::Vector2 began = gun->aimBeganPosition;
  TouchMove({0.0f, 1.0f});
  Frames(1);
  EXPECT_NEAR(gun->transform()->position().x, 0.0f, 0.05f);
  // Ends the drag on top of the other gun. An occupied spot is refused, and the lift then starts
  // the slide back.
  TouchMove({3.0f, 2.0f});
  Frames(1);
  TouchUp();
  Frames(1);
  RunSeconds(0.3f);
  // The way back ends at the point where the drag began plus BeganOffset, the distance kept
  // between finger and gun. Without the offset, a gun grabbed off centre would return shifted.
  EXPECT_NEAR(gun->transform()->position().x, began.x + gun->BeganOffset.x, 0.05f);
  EXPECT_FALSE(gun->IsSelected());
}

TEST_F(WeaponTest, WindPushFallsOffAndTurnsBeyondTwentyUnits) {
  struct Case {
    float distance;
    float expectedForce;  // along +x (away from the cursor on the left)
  };
  // The push is 20 minus the distance: 15 at 5 units, and -5 at 25, where it has become a pull
  // toward the cursor.
  for (Case c : {Case{5.0f, 15.0f}, Case{25.0f, -5.0f}}) {
    SCOPED_TRACE(c.distance);
    GunWeapon* gun = SpawnGun(PoolName::Pistol, {0.0f, 2.0f, 0.0f});
    ASSERT_TRUE(gun);
    gun->rb->set_gravityScale(0.0f);
    gun->rb->set_velocity({0.0f, 0.0f});
    gun->PowerData.PowerType = PowerType::Wind;
    gun->PowerData.PowerScale = 2.0f;
    gun->PowerData.PowerPosition = {gun->transform()->position().x - c.distance, gun->transform()->position().y};
    gun->WindPower();
    // Steps the physics once by hand instead of running frames, so the force acts for exactly one
    // fixed step and the change of speed can be computed.
    eng::PhysicsWorld::Get().Step(eng::Time::fixedDeltaTime());
    // Speed gained is force times scale, over mass, times the step. With mass 1 and a step of 0.02
    // s, the near case would gain 15 * 2 * 0.02 = 0.6.
    float expectedDv = c.expectedForce * 2.0f / gun->rb->mass() * eng::Time::fixedDeltaTime();
    EXPECT_NEAR(gun->rb->velocity().x, expectedDv, std::fabs(expectedDv) * 0.05f);
    gun->RemoveObject();
  }
}

TEST_F(WeaponTest, CleanRestoresANormalGunAndLeavesABrokenOne) {
  GunWeapon* gun = SpawnGun(PoolName::Pistol, {0.0f, 2.0f, 0.0f});
  ASSERT_TRUE(gun);
  gun->SetActionIntoObject("MakeWeightless", {0.2f});
  gun->SetActionIntoObject("Resize", {1.5f});
  gun->SetActionIntoObject("Aim");
  // While the gun is Broken, Clean must change nothing: gravity, scale and Aim mode are all
  // expected to survive the first call and to go with the second.
  gun->UtilityState = UtilityState::Broken;
  gun->SetActionIntoObject("Clean");
  EXPECT_FLOAT_EQ(gun->GetGravityRate(), 0.2f);
  EXPECT_FLOAT_EQ(gun->GetScaleRate(), 1.5f);
  EXPECT_TRUE(gun->IsActionAim());
  gun->UtilityState = UtilityState::Normal;
  gun->SetActionIntoObject("Clean");
  EXPECT_FLOAT_EQ(gun->GetGravityRate(), 1.0f);
  EXPECT_FLOAT_EQ(gun->GetScaleRate(), 1.0f);
  EXPECT_TRUE(gun->Actions.empty());
  // Leaving "Aim" through Clean gives the body back to physics.
  EXPECT_FALSE(gun->rb->isKinematic());
  EXPECT_FALSE(gun->cols[0]->isTrigger());
}

TEST_F(WeaponTest, ReusedGunStartsFreeOfItsLastLife) {
  CharacterControl* ch = SpawnCharacter({-5.0f, -2.0f, 0.0f});
  GunWeapon* gun = SpawnGun(PoolName::Pistol, {0.0f, 2.0f, 0.0f});
  ASSERT_TRUE(ch && gun);
  gun->SetActionIntoObject("Resize", {1.4f});
  auto* holder = ch->GetComponent<CharacterWeapon>();
  ASSERT_TRUE(holder);
  ch->OnWeaponActiveIntoCharacterMethod(gun->gameObject());
  Frames(40);  // in the hand
  ASSERT_EQ(holder->GetWeaponSelected(), gun->gameObject());
  // Removed while still in the hand, so removal itself has to clear both the holder's record and
  // the gun's connection. Otherwise the character would keep pointing at a pooled object.
  gun->RemoveObject();
  EXPECT_EQ(holder->GetWeaponSelected(), nullptr);
  EXPECT_EQ(holder->GetWeaponID(), PoolName::None);
  EXPECT_FALSE(gun->IsConnection);
  GunWeapon* again = SpawnGun(PoolName::Pistol, {2.0f, 2.0f, 0.0f});
  // The same pointer proves that the pool handed back the old gun. Without that, the checks below
  // would say nothing about leftover state.
  ASSERT_EQ(again, gun);
  Frames(30);  // past the old drop tween
  EXPECT_FALSE(again->IsConnection);
  EXPECT_FALSE(again->rb->isKinematic());
  EXPECT_TRUE(again->cols[0]->enabled());
  EXPECT_FALSE(again->cols[1]->enabled());
  EXPECT_FLOAT_EQ(again->GetScaleRate(), 1.0f);
  // A drop tween surviving from the last life would drag the gun back toward the hand. Just x is
  // compared, as gravity is on and the height changes.
  EXPECT_NEAR(again->transform()->position().x, 2.0f, 0.1f);
}

TEST_F(WeaponTest, GunWithoutSidePairsMirrorsOnlyItsSprite) {
  GunWeapon* gun = SpawnGun(PoolName::Pistol, {0.0f, 2.0f, 0.0f});
  ASSERT_TRUE(gun);
  gun->bulletSpawns = {0.1f};  // a broken template: one entry only
  gun->points.clear();
  // With a single entry in each list and no points, index 1 does not exist. The flips, the jitter
  // and the shot below must all check the sizes before reaching for the mirrored side.
  gun->cols.resize(1);
  gun->OnEnableFlip();
  gun->WeaponFlip(true);
  gun->OnDisableFlip();
  gun->IsRandomSpawnedBulletPosition = true;
  gun->OnEnableFlip();
  gun->Shot();
  EXPECT_TRUE(gun->isFlip);
}

TEST_F(WeaponTest, EveryPlainGunSpawnsAsAHoldableGun) {
  for (const content::GunRow& row : content::GunRows()) {
    SCOPED_TRACE(eng::EnumName(row.id));
    GunWeapon* gun = SpawnGun(row.id, {0.0f, 2.0f, 0.0f});
    ASSERT_TRUE(gun);
    Frames(1);  // the rate is set when the gun starts
    EXPECT_EQ(gun->Tag, "Weapon");
    EXPECT_EQ(gun->WeaponType, WeaponType::Gun);
    EXPECT_TRUE(gun->bulletPrefab);
    EXPECT_EQ(gun->cols.size(), 2u);
    EXPECT_EQ(gun->bulletSpawns.size(), 2u);
    EXPECT_EQ(gun->points.size(), 2u);
    // The template gives shots per second while the gun keeps seconds per shot, so 2 a second
    // becomes 0.5.
    EXPECT_NEAR(gun->rateOfFire, 1.0f / row.bulletPerSecond, 1e-5f);
    eng::Object* ray = gun->gameObject()->FindChild("raycast");
    ASSERT_TRUE(ray);
    EXPECT_EQ(ray->layer(), ObjectCore::kDropLayer);
    gun->RemoveObject();
  }
}

TEST_F(WeaponTest, PictureOfAGunFiringIntoACharacter) {
  ASSERT_TRUE(eng::Display::OpenHeadless(1280, 720));
  // Kept equal to the picture size, so that touch positions and the drawn scene use the same
  // scale.
  eng::InputModule::SetWindowSize(1280, 720);
  CharacterControl* ch = SpawnCharacter({4.0f, -2.0f, 0.0f});
  ASSERT_TRUE(ch);
  float x = -6.0f;
  for (const content::GunRow& row : content::GunRows()) {
    GunWeapon* g = SpawnGun(row.id, {x, 4.5f, 0.0f});
    ASSERT_TRUE(g);
    g->rb->set_gravityScale(0.0f);
    x += 1.7f;
  }
  GunWeapon* gun = SpawnGun(PoolName::AK47, {-4.0f, 0.0f, 0.0f});
  ASSERT_TRUE(gun);
  gun->rb->set_gravityScale(0.0f);
  Frames(20);
  Hold(gun);
  eng::Vector3 torso = ch->GetPosition();
  SecondDown({torso.x, torso.y});
  Frames(30);
  // The frame right after a shot, so the flash shows.
  for (int n = gun->shotCount(), i = 0; i < 30 && gun->shotCount() == n; ++i) Frames(1);
  EXPECT_GT(gun->shotCount(), 1);
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "ragyard_shots";
  std::filesystem::create_directories(dir);
  // The pictures are for a person to look at: the test checks that they were written and does not
  // compare their content.
  EXPECT_TRUE(eng::Display::SaveScreenshotNow((dir / "gun_firing.png").string()));
  Frames(8);
  EXPECT_TRUE(eng::Display::SaveScreenshotNow((dir / "gun_hit.png").string()));

}

}  // namespace

// Melee items in the play scene: contact damage through the router, the saws' stay damage and
// sparks, mirroring, the fresh state of a reused item, the thrown star and the lightning bolt, the
// greatsword's burst, the growing sabre blade and the homing arrow.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/tween.h"
#include "game/items/melee_weapons.h"
#include "game/items/yondu_weapon.h"
#include "tests/items/part_spy.h"
#include "tests/items/weapon_fixture.h"

namespace {

using eng::Vector2;
using eng::Vector3;

// Most tests here let frames run, so hits come through real physics; those that need an exact
// contact point or collider build the contact and call the handler themselves. Sixty frames make
// one second.
class MeleeTest : public WeaponSceneTest {
 protected:
  // Gives null when there is no spawn system, when the spawn fails, or when the item is not of
  // type T. The tests therefore assert the pointer before they use it.
  template <class T = MeleeCore>
  static T* SpawnMelee(PoolName id, Vector3 at) {
    SpawnSystem* s = SpawnSystem::Get();
    return s ? dynamic_cast<T*>(s->SpawnWithId(at, id)) : nullptr;
  }
  // A pooled item still exists but is inactive, so this tells in play from back in the pool. It
  // accepts null.
  static bool Live(const eng::Component* c) { return c && c->gameObject()->activeInHierarchy(); }
  // A contact record as the saw sees it: the other object and one contact point.
  static eng::Collision2D ContactWith(eng::Object* other, Vector2 point) {
    eng::Collision2D c;
    c.gameObject = other;
    // The saw reads the position from the contact record, so one entry must be marked as valid
    // before its point counts.
    c.contactCount = 1;
    c.contacts[0].point = point;
    c.relativeVelocity = {1.0f, 0.0f};
    return c;
  }
  static Vector3 Centre(const ObjectCore* c) { return c->GetPosition(); }
};

TEST_F(MeleeTest, AFastBlowHurtsAndASlowTouchDoesNot) {
  struct Case {
    float speed;
    bool hurts;
  };
  for (Case k : {Case{25.0f, true}, Case{3.0f, false}}) {
    // Each case gets its own spy 2.5 units to the right of the hammer, and both are taken out of
    // the scene at the end so they cannot touch the next pair.
    PartSpy* spy = MakeSpyPart({0.0f, 2.0f});
    auto* hammer = SpawnMelee(PoolName::Hammer, {-2.5f, 2.0f, 0.0f});
    ASSERT_TRUE(hammer);
    // Without gravity the hammer flies level at the spy, and the speed at impact is the one set on
    // the next line.
    hammer->rb->set_gravityScale(0.0f);
    hammer->rb->set_velocity({k.speed, 0.0f});
    // One second gives even the slow hammer, at 3 units a second, time to cross the gap. The slow
    // case is therefore a real touch without damage, not a miss.
    Frames(60);
    EXPECT_EQ(spy->hits > 0, k.hurts) << "speed " << k.speed;
    hammer->RemoveObject();
    spy->gameObject()->root()->SetActive(false);
  }
}

TEST_F(MeleeTest, SawsHurtOnlyNearTheirCentreAndSparkOnGuns) {
  struct Case {
    PoolName saw;
    float offset;  // from the saw's centre
    bool hurts;
  };
  // Two distances per saw close in on its reach: between 0.6 and 0.8 for the first, between 0.25
  // and 0.35 for the second.
  const Case cases[] = {
      {PoolName::ShainSaw, 0.6f, true},  {PoolName::ShainSaw, 0.8f, false},
      {PoolName::SpikeSaw, 0.25f, true}, {PoolName::SpikeSaw, 0.35f, false},
  };
  for (const Case& k : cases) {
    auto* saw = SpawnMelee<SawCore>(k.saw, {0.0f, 2.0f, 0.0f});
    ASSERT_TRUE(saw && saw->center);
    // The spy stands 5 units away so that physics does not make it touch the saw. Only the
    // hand-made contacts below count as hits.
    PartSpy* spy = MakeSpyPart({5.0f, 2.0f});
    // The reach is measured from the saw's centre object, which need not sit at the item's own
    // position, so the contact point is built from there.
    Vector3 c = saw->center->transform()->position();
    eng::Collision2D touch = ContactWith(spy->gameObject(), {c.x + k.offset, c.y});
    for (int step = 0; step < 3; ++step) saw->OnCollisionStay2D(touch);
    // A stay contact repeats on each physics step, so three calls in reach must give three hits.
    // Together they do 0.3 of MeleeDamage: with a damage of 10 that would be 3.
    EXPECT_EQ(spy->hits, k.hurts ? 3 : 0) << eng::EnumName(k.saw) << " at " << k.offset;
    if (k.hurts) {
      EXPECT_NEAR(spy->damage, 3 * saw->MeleeDamage * 0.1f, 1e-3f) << "a tenth per step";
    }

    // A gun at the same point sparks instead.
    GunWeapon* gun = SpawnGun(PoolName::Pistol, {-5.0f, 2.0f, 0.0f});
    ASSERT_TRUE(gun);
    // Sparks from an earlier row may still be showing, so the test counts before and after and
    // looks only at the difference.
    int sparks = 0;
    eng::World::Get().ForEachObject([&](eng::Object* o) {
      if (o->activeInHierarchy() && o->name() == "BulletExplosionRed") ++sparks;
    });
    saw->OnCollisionStay2D(ContactWith(gun->gameObject(), {c.x + k.offset, c.y}));
    int after = 0;
    eng::World::Get().ForEachObject([&](eng::Object* o) {
      if (o->activeInHierarchy() && o->name() == "BulletExplosionRed") ++after;
    });
    EXPECT_EQ(after - sparks, k.hurts ? 1 : 0) << eng::EnumName(k.saw);
    saw->RemoveObject();
    gun->RemoveObject();
    spy->gameObject()->root()->SetActive(false);
  }
}

TEST_F(MeleeTest, AxeFacesRightOnSpawnAndMirrorsForALeftHolder) {
  auto* axe = SpawnMelee<AxeMelee>(PoolName::Axe, {0.0f, 2.0f, 0.0f});
  // The axe has one collider per facing: index 0 for the right, index 1 for the mirrored pose.
  // Just one of them is enabled at a time, otherwise it could hit on the side the picture does not
  // show.
  ASSERT_TRUE(axe && axe->cols.size() == 2);
  eng::Transform* sprite = axe->spriteObject->transform();
  EXPECT_TRUE(axe->cols[0]->enabled());
  EXPECT_FALSE(axe->cols[1]->enabled());
  EXPECT_FLOAT_EQ(sprite->localPosition().y, AxeMelee::kSpriteY);
  axe->MeleeFlip(true);
  EXPECT_TRUE(axe->isFlip);
  EXPECT_FALSE(axe->cols[0]->enabled());
  EXPECT_TRUE(axe->cols[1]->enabled());
  EXPECT_FLOAT_EQ(sprite->localPosition().y, AxeMelee::kSpriteYFlipped);
  // Mirroring turns the sprite by half a turn, so its up direction points down. That is why the
  // sprite also needs a different height when flipped.
  EXPECT_NEAR(sprite->up().y, -1.0f, 1e-4f) << "turned over";
  axe->MeleeFlip(false);
  EXPECT_TRUE(axe->cols[0]->enabled());
  EXPECT_NEAR(sprite->up().y, 1.0f, 1e-4f);
}

TEST_F(MeleeTest, AnItemPooledWhileHeldComesBackAsAFreeItem) {
  CharacterControl* holder = SpawnCharacter({4.0f, -3.0f, 0.0f});
  auto* knife = SpawnMelee(PoolName::Knife, {0.0f, 2.0f, 0.0f});
  ASSERT_TRUE(holder && knife);
  // Being held turns the collider into a trigger and the body kinematic. Both must be undone on
  // the way back to the pool, or the next knife would hang in the air and pass through things.
  knife->CharacterConnect(holder->gameObject());
  EXPECT_TRUE(knife->cols[0]->isTrigger());
  EXPECT_EQ(knife->rb->bodyType(), eng::RigidbodyType2D::Kinematic);
  eng::Object* first = knife->gameObject();
  knife->RemoveObject();
  EXPECT_FALSE(knife->IsConnection) << "let go before it went back";
  auto* again = SpawnMelee(PoolName::Knife, {0.0f, 2.0f, 0.0f});
  // The checks below mean something only for the very same object, since a newly built knife would
  // have the free state anyway.
  ASSERT_EQ(again ? again->gameObject() : nullptr, first) << "the pool hands the same knife out";
  EXPECT_EQ(again->rb->bodyType(), eng::RigidbodyType2D::Dynamic);
  EXPECT_FALSE(again->cols[0]->isTrigger());
  EXPECT_TRUE(again->cols[0]->enabled());
  EXPECT_EQ(again->CharacterTransform.Get(), nullptr);
}

TEST_F(MeleeTest, SetColliderIgnoresAnIndexItDoesNotHave) {
  auto* axe = SpawnMelee<AxeMelee>(PoolName::Axe, {0.0f, 2.0f, 0.0f});
  ASSERT_TRUE(axe);
  // The axe has two colliders, so 5 and -1 are both out of range. Such a call must leave the
  // current choice alone, not switch everything off and leave the axe without a collider.
  axe->SetCollider(5);
  axe->SetCollider(-1);
  EXPECT_TRUE(axe->cols[0]->enabled());
  EXPECT_FALSE(axe->cols[1]->enabled());
}

TEST_F(MeleeTest, ThrownStarReachesTheNearestCharacterAndSticks) {
  CharacterControl* target = SpawnCharacter({4.0f, -3.0f, 0.0f});
  ASSERT_TRUE(target);
  // Keeps the character from dropping during the flight, so the star's path stays level and its
  // length stays at 8 units.
  target->OnActionMakeWeightless(0.0f);
  Frames(5);
  Vector3 aim = Centre(target);
  auto* star = SpawnMelee<AquilaWeapon>(PoolName::Aquila, aim - Vector3{8.0f, 0.0f, 0.0f});
  ASSERT_TRUE(star);
  int frames = 0;
  // The state changes to Broken on landing. The limit of 60 frames ends the loop if the star
  // misses, and the frame checks below then fail.
  while (star->UtilityState != UtilityState::Broken && frames < 60) {
    Frames(1);
    ++frames;
  }
  // 8 units at speed 4: a quarter of a second, give or take the frame it lands in.
  EXPECT_LE(frames, 20);
  // The direction is not normalised: 8 units long times speed 4 gives 32 units a second. That
  // covers 8 units in 0.25 seconds, or 15 frames, and the bounds of 12 and 20 lie around it.
  EXPECT_GE(frames, 12);
  eng::Transform* parent = star->transform()->parent();
  ASSERT_TRUE(parent);
  EXPECT_TRUE(parent->gameObject()->CompareTag("People")) << "stuck in the character";
  // One and a half seconds is longer than a star that lands on an arena edge takes to vanish, so a
  // stuck star wrongly put on that path would be gone by now.
  Frames(90);
  EXPECT_TRUE(Live(star)) << "a stuck star stays until its part is cleaned up";
}

TEST_F(MeleeTest, WithoutACharacterTheStarFliesFreeAndVanishesWhereItLands) {
  auto* star = SpawnMelee<AquilaWeapon>(PoolName::Aquila, {0.0f, 0.0f, 0.0f});
  ASSERT_TRUE(star);
  // With no target to measure a distance to, the direction gets a fixed length. Velocity is
  // direction times speed, so this length sets how fast the star flies.
  EXPECT_NEAR(star->_direction.magnitude(), AquilaWeapon::kFreeFlight, 1e-3f);
  Frames(2);
  EXPECT_NEAR(star->rb->velocity().magnitude(), AquilaWeapon::kFreeFlight * star->speed, 0.5f) << "44 units a second";
  int frames = 0;
  while (star->UtilityState != UtilityState::Broken && frames < 120) {
    Frames(1);
    ++frames;
  }
  ASSERT_EQ(star->UtilityState, UtilityState::Broken) << "it meets an arena edge";
  // 75 frames are 1.25 seconds, a little more than the second the star spends shrinking.
  Frames(75);
  EXPECT_FALSE(Live(star)) << "shrunk and back in its pool a second later";
}

TEST_F(MeleeTest, StarsPassThroughEachOther) {
  auto* a = SpawnMelee<AquilaWeapon>(PoolName::Aquila, {0.0f, 0.0f, 0.0f});
  auto* b = SpawnMelee<AquilaWeapon>(PoolName::Aquila, {3.0f, 0.0f, 0.0f});
  ASSERT_TRUE(a && b);
  eng::Collision2D touch = ContactWith(b->gameObject(), {1.5f, 0.0f});
  // The two stars are 3 units apart and have not met, so this call is the only contact. Landing on
  // another star must not count as a landing.
  a->OnCollisionEnter2D(touch);
  EXPECT_NE(a->UtilityState, UtilityState::Broken);
}

TEST_F(MeleeTest, LightningBoltHurtsOnEveryOverlapAndDiesOnlyAtTheArenaEdge) {
  CharacterControl* target = SpawnCharacter({6.0f, -3.0f, 0.0f});
  ASSERT_TRUE(target);
  target->OnActionMakeWeightless(0.0f);
  Frames(5);
  // Collects the area hits raised while it exists, so it is made before the bolt is spawned.
  AreaHitCounter hits;
  auto* bolt = SpawnMelee<ThunderMelee>(PoolName::Thunder, Centre(target) - Vector3{6.0f, 0.0f, 0.0f});
  ASSERT_TRUE(bolt);
  int frames = 0;
  while (bolt->UtilityState != UtilityState::Broken && frames < 120) {
    Frames(1);
    ++frames;
  }
  ASSERT_EQ(bolt->UtilityState, UtilityState::Broken);
  // The bolt starts near x = 0 and the character stands near x = 6, so ending beyond 11 proves
  // that it did not stop at the first body it overlapped.
  EXPECT_GT(bolt->transform()->position().x, 11.0f) << "it flew through the character to the wall";
  ASSERT_GE(hits.hits.size(), 2u) << "the character's parts and the wall";
  for (const auto& h : hits.hits) {
    EXPECT_FLOAT_EQ(h.size, ThunderMelee::kBurstSize);
    EXPECT_FLOAT_EQ(h.damage, bolt->MeleeDamage);
    EXPECT_EQ(h.type, ParticleType::Lighting);
  }
  Frames(75);
  EXPECT_FALSE(Live(bolt));
}

TEST_F(MeleeTest, GreatswordBurstsOnlyAgainstWhatIsNotItsHolder) {
  CharacterControl* holder = SpawnCharacter({-4.0f, -3.0f, 0.0f});
  CharacterControl* other = SpawnCharacter({4.0f, -3.0f, 0.0f});
  auto* sword = SpawnMelee<BeowulfWeapon>(PoolName::Beowulf, {0.0f, 2.0f, 0.0f});
  ASSERT_TRUE(holder && other && sword);
  // Picks the character's first box collider as a body part, to be handed to the trigger handler
  // as if the blade had touched it.
  auto partOf = [](CharacterControl* c) {
    return c->gameObject()->GetComponentsInChildren<eng::BoxCollider2D>()[0];
  };
  AreaHitCounter hits;
  sword->OnTriggerEnter2D(partOf(other));
  EXPECT_TRUE(hits.hits.empty()) << "a free blade does not burst";
  sword->CharacterConnect(holder->gameObject());
  sword->OnTriggerEnter2D(partOf(holder));
  EXPECT_TRUE(hits.hits.empty()) << "its own holder";
  sword->OnTriggerEnter2D(partOf(other));
  // This is the third trigger call, and the list was still empty after the first two. The single
  // hit therefore belongs to the other character, touched while the sword is held.
  ASSERT_EQ(hits.hits.size(), 1u);
  EXPECT_FLOAT_EQ(hits.hits[0].size, 1.0f);
  EXPECT_FLOAT_EQ(hits.hits[0].damage, 10.0f);
  EXPECT_EQ(hits.hits[0].type, ParticleType::Fire);
}

TEST_F(MeleeTest, LightSaberGrowsItsBladeOnEverySpawn) {
  // The second pass gets a saber that has already grown once, so it shows that the blade starts
  // from zero again after the pool.
  for (int life = 0; life < 2; ++life) {
    auto* saber = SpawnMelee<LightSaber>(PoolName::LightSaberBlue, {0.0f, 2.0f, 0.0f});
    ASSERT_TRUE(saber && saber->Light);
    EXPECT_FLOAT_EQ(saber->Light->endPos.y, 0.0f);
    // The blade is caught halfway: 15 frames in it must be longer than nothing and shorter than
    // full, and after 45 frames it must have finished.
    Frames(15);
    float half = saber->Light->endPos.y;
    EXPECT_GT(half, 0.1f);
    EXPECT_LT(half, LightSaber::kBladeLength);
    Frames(30);
    EXPECT_FLOAT_EQ(saber->Light->endPos.y, LightSaber::kBladeLength);
    ASSERT_TRUE(saber->bladeCore);
    EXPECT_FLOAT_EQ(saber->bladeCore->transform()->localScale().x, 1.0f) << "the solid blade grew with the glow";
    saber->RemoveObject();
  }
}

TEST_F(MeleeTest, SecondFingerTurnsTheBladeAwayFromIt) {
  auto* sword = SpawnMelee(PoolName::Katarina, {0.0f, 0.0f, 0.0f});
  ASSERT_TRUE(sword);
  sword->rb->set_gravityScale(0.0f);
  Frames(1);
  Vector3 p = sword->transform()->position();
  TouchDown({p.x, p.y});
  Frames(1);
  ASSERT_TRUE(sword->IsSelected());
  SecondDown({p.x, p.y - 3.0f});  // below: the blade turns up
  Frames(20);
  float z = sword->transform()->eulerAngles().z;
  // The remainder wraps the difference into -180 to 180 degrees, so 85 and 445 both count as 5
  // away from straight up. The blade may be 8 degrees off.
  EXPECT_NEAR(std::fabs(std::remainder(z - 90.0f, 360.0f)), 0.0f, 8.0f);
}

TEST_F(MeleeTest, HomingArrowVisitsEveryCharacterThenDrops) {
  std::vector<CharacterControl*> crowd;
  for (float x : {-6.0f, 0.0f, 6.0f}) {
    crowd.push_back(SpawnCharacter({x, -3.0f, 0.0f}));
    ASSERT_TRUE(crowd.back());
  }
  Frames(5);
  auto* arrow = SpawnMelee<YonduWeapon>(PoolName::YonduWeapon, {-10.0f, 3.0f, 0.0f});
  ASSERT_TRUE(arrow && arrow->targetObject);
  EXPECT_TRUE(arrow->isActive);
  EXPECT_TRUE(arrow->active->activeSelf());
  // Overshoots the first character by 2 along x, away from the arrow.
  EXPECT_NEAR(arrow->targetObject->transform()->position().x, Centre(crowd[0]).x + 2.0f, 1e-3f);
  std::vector<int> visited;
  int frames = 0;
  int last = -1;
  while (arrow->isActive && frames < 60 * 20) {
    // Notes a target number only when it changes. Starting from -1 makes the first target, number
    // 0, count as a change; a character visited twice would show up as an extra entry.
    if (arrow->targetNumber != last) visited.push_back(last = arrow->targetNumber);
    Frames(1);
    ++frames;
  }
  EXPECT_FALSE(arrow->isActive);
  EXPECT_FALSE(arrow->active->activeSelf());
  EXPECT_EQ(visited, (std::vector<int>{0, 1, 2}));
  // In flight the arrow's body is constrained; with no constraints left it can drop and turn like
  // any loose object.
  EXPECT_EQ(arrow->rb->constraints(), eng::RigidbodyConstraints2D::None) << "it falls under physics";
}

TEST_F(MeleeTest, AFastHomingArrowStillArrivesInsteadOfCircling) {
  CharacterControl* c = SpawnCharacter({4.0f, -3.0f, 0.0f});
  ASSERT_TRUE(c);
  Frames(5);
  auto* arrow = SpawnMelee<YonduWeapon>(PoolName::YonduWeapon, {-6.0f, 2.0f, 0.0f});
  ASSERT_TRUE(arrow);
  arrow->speed = 40.0f;  // two thirds of a unit per frame: well past the arrival distance
  // The way is about 11 units plus the overshoot, well under a second at speed 40. An arrow that
  // kept stepping past its target would still be active after these two seconds.
  Frames(120);
  EXPECT_FALSE(arrow->isActive) << "it reached its only character and dropped";
}

TEST_F(MeleeTest, WithoutCharactersTheArrowIsAPlainObjectUntilATapRelaunchesIt) {
  auto* arrow = SpawnMelee<YonduWeapon>(PoolName::YonduWeapon, {-7.0f, 2.0f, 0.0f});
  ASSERT_TRUE(arrow);
  // With no character to aim at there is nothing to fly to, so the spawn leaves the arrow switched
  // off.
  EXPECT_FALSE(arrow->isActive);
  EXPECT_EQ(arrow->rb->constraints(), eng::RigidbodyConstraints2D::None) << "free under physics";
  arrow->rb->set_gravityScale(0.0f);  // kept in the air, clear of the interface, to be tapped
  CharacterControl* c = SpawnCharacter({5.0f, -3.0f, 0.0f});
  ASSERT_TRUE(c);
  Frames(3);
  Vector3 p = arrow->transform()->position();
  TouchDown({p.x, p.y});
  TouchUp(2);
  Frames(4);
  EXPECT_TRUE(arrow->isActive) << "a tap relaunches it";
  Vector3 centre = Centre(c);
  Vector3 marker = arrow->targetObject->transform()->position();
  // After a tap the marker sits off the character's centre by the same amount on both axes, unlike
  // the overshoot along x after a spawn.
  EXPECT_NEAR(marker.x, centre.x + YonduWeapon::kDiagonalOffset, 0.05f);
  EXPECT_NEAR(marker.y, centre.y + YonduWeapon::kDiagonalOffset, 0.05f);
}

}  // namespace

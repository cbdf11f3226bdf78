// How a ragdoll answers what acts on it from outside: every power broadcast, area hits and their
// effects, the titans' area abilities with the stun clock, and the syringes.
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/time.h"
#include "engine/physics/rigidbody2d.h"
#include "game/characters/count_down_clock.h"
#include "game/framework/pool_manager.h"
#include "tests/sandbox/play_scene_fixture.h"

namespace {

using eng::Vector2;
using eng::Vector3;

class ReactionTest : public PlaySceneTest {
 protected:
  // A character standing on the floor, its parts dynamic.
  CharacterControl* Standing(float x = 0.0f) {
    CharacterControl* c = Spawn(PoolName::Character, {x, -2.0f, 0.0f});
    RunSeconds(0.5f);
    return c;
  }
  static int Count(CharacterControl* c, bool (*pred)(const CharacterPart&)) {
    int n = 0;
    for (CharacterPart* p : Parts(c)) n += pred(*p) ? 1 : 0;
    return n;
  }
  static PowerData Power(PowerType type, Vector2 at, float size, float scale = 1.0f, float damage = 0.0f,
                         float perSecond = 0.0f) {
    PowerData d;
    d.PowerType = type;
    d.PowerPosition = at;
    d.PowerSize = size;
    d.PowerScale = scale;
    d.Damage = damage;
    d.DamagePerSecond = perSecond;
    return d;
  }
  // The impulse a part took from one call, from its change of speed.
  static Vector2 Impulse(CharacterPart* p, Vector2 before) { return (p->GetRB()->velocity() - before) * p->GetRB()->mass(); }
};

TEST_F(ReactionTest, EachPowerActsOnCharactersAndObjectsWhileThePowerStateLasts) {
  struct Case {
    PowerType type;
    float damage, perSecond;
    const char* expect;
  } cases[] = {
      {PowerType::Wind, 0, 0, "pushed away"},  {PowerType::Gravity, 0, 0, "pulled in"},
      {PowerType::Lighting, 25, 0, "struck once"}, {PowerType::Fire, 0, 10, "burning"},
      {PowerType::Ice, 0, 0, "iced"},          {PowerType::Water, 0, 0, "nothing"},
      {PowerType::Laser, 0, 0, "cut"},         {PowerType::Teleport, 0, 0, "nothing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(eng::EnumName(c.type));
    CharacterControl* person = Standing(0.0f);
    ObjectCore* crate = SpawnSystem::Get()->SpawnWithId({6.0f, -3.5f, 0.0f}, PoolName::Wood);
    RunSeconds(0.3f);
    const float hp = TotalHp(person);
    const float torsoX = person->GetPosition().x;
    gm->State = Gameplay::Power;
    // The cursor just left of the torso; every part lies within its reach.
    const Vector2 at{c.type == PowerType::Laser ? torsoX : torsoX - 1.5f, person->GetPosition().y};
    GameEvent::OnInfluenceOfPowerMethod(Power(c.type, at, 4.0f, 1.5f, c.damage, c.perSecond));
    EXPECT_EQ(crate->PowerData.PowerType, c.type) << "objects hear it too";
    Frames(3);
    const std::string e = c.expect;
    if (e == "pushed away" || e == "pulled in") {
      const float dx = person->GetPosition().x - torsoX;
      if (e == "pushed away")
        EXPECT_GT(dx, 0.005f);
      else
        EXPECT_LT(dx, -0.005f);
    } else if (e == "struck once") {
      EXPECT_NEAR(TotalHp(person), hp - 25.0f * 11, 1.0f) << "every part, once";
      EXPECT_EQ(person->PowerData.PowerType, PowerType::None);
    } else if (e == "burning") {
      EXPECT_EQ(Count(person, [](const CharacterPart& p) { return p.powerType == PowerType::Fire; }), 11);
    } else if (e == "iced") {
      EXPECT_EQ(Count(person, [](const CharacterPart& p) { return p.IsIced(); }), 11);
      EXPECT_FLOAT_EQ(TotalHp(person), hp) << "an ice tick does no damage";
    } else if (e == "cut") {
      EXPECT_EQ(Count(person, [](const CharacterPart& p) { return p.IsDestroyed(); }), 0) << "not before 0.25 s";
      RunSeconds(0.3f);
      EXPECT_EQ(Count(person, [](const CharacterPart& p) { return p.IsDestroyed(); }), 11);
    } else {
      EXPECT_FLOAT_EQ(TotalHp(person), hp);
      EXPECT_EQ(Count(person, [](const CharacterPart& p) { return p.powerType != PowerType::None; }), 0);
    }
    // The all-zero record stops them all; outside the Power state nothing acts.
    GameEvent::OnInfluenceOfPowerMethod(PowerData{});
    EXPECT_EQ(crate->PowerData.PowerType, PowerType::None);
    gm->State = Gameplay::Ingame;
    person->RemoveObject();
    crate->RemoveObject();
    Frames(2);
  }
}

TEST_F(ReactionTest, WindAndGravityPushByTwentyLessTheDistanceWithinTheRadius) {
  CharacterControl* person = Standing(0.0f);
  CharacterPart* head = Part(person, "head");
  const Vector2 h = head->GetPosition();
  struct Case {
    PowerType type;
    float d, radius;
    float along;  // expected impulse along +x (the part lies to the right of the cursor)
  } cases[] = {
      {PowerType::Wind, 19.0f, 25.0f, (20.0f - 19.0f) * 1.5f * 0.02f},
      {PowerType::Wind, 21.0f, 25.0f, (20.0f - 21.0f) * 1.5f * 0.02f},  // beyond 20 the push turns
      {PowerType::Wind, 26.0f, 25.0f, 0.0f},                            // outside the radius
      {PowerType::Gravity, 19.0f, 25.0f, -(20.0f - 19.0f) * 1.5f * 0.02f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(eng::EnumName(c.type)) + " at " + std::to_string(c.d));
    person->PowerData = Power(c.type, {h.x - c.d, h.y}, c.radius, 1.5f);
    const Vector2 before = head->GetRB()->velocity();
    if (c.type == PowerType::Wind)
      person->WindPower();
    else
      person->GravityPower();
    const Vector2 imp = Impulse(head, before);
    EXPECT_NEAR(imp.x, c.along, 1e-4f);
    EXPECT_NEAR(imp.y, 0.0f, 1e-4f);
  }
}

TEST_F(ReactionTest, TheLaserCutsOnlyWithinHalfAUnitOfTheTorsoAndOncePerPendingCut) {
  CharacterControl* person = Standing(0.0f);
  const Vector3 torso = person->GetPosition();
  auto destroyed = [&] { return Count(person, [](const CharacterPart& p) { return p.IsDestroyed(); }); };
  // Half a unit away: nothing, and the record is let go.
  person->PowerData = Power(PowerType::Laser, {torso.x + 0.5001f, torso.y}, 0.5f);
  person->LaserPower();
  EXPECT_FALSE(person->laserCorotine);
  EXPECT_EQ(person->PowerData.PowerType, PowerType::None);
  // 0.49 away: a cut on its way; while it is pending another beam adds nothing.
  person->PowerData = Power(PowerType::Laser, {torso.x + 0.49f, torso.y}, 0.5f);
  person->LaserPower();
  EXPECT_TRUE(person->laserCorotine);
  person->PowerData = Power(PowerType::Laser, {torso.x, torso.y}, 0.5f);
  person->LaserPower();
  EXPECT_EQ(person->PowerData.PowerType, PowerType::Laser) << "a pending cut keeps the laser's hold";
  // An iced part is not cut (it shatters by its own rule).
  Part(person, "arm-left-1")->AddPower(PowerType::Ice, 0.0f);
  RunSeconds(0.3f);
  EXPECT_FALSE(person->laserCorotine);
  EXPECT_EQ(destroyed(), 10);
  EXPECT_FALSE(Part(person, "arm-left-1")->IsDestroyed());
}

TEST_F(ReactionTest, AreaHitsHurtAndPushAwayUnlessSteeredWhileTheirEffectsAlwaysLand) {
  struct Case {
    bool steered;
    ParticleType effect;
  } cases[] = {{false, ParticleType::None}, {true, ParticleType::None}, {false, ParticleType::Fire},
               {true, ParticleType::Fire},  {true, ParticleType::Ice}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.steered ? "steered " : "free ") + eng::EnumName(c.effect));
    CharacterControl* person = Standing(0.0f);
    person->IsControlCharacter = c.steered;
    const float hp = TotalHp(person);
    const Vector3 torso = person->GetPosition();
    // A blast 1.5 to the left of the torso.
    GameEvent::OnAOEDamageMethod({torso.x - 1.5f, torso.y, 0.0f}, 3.0f, 20.0f, c.effect);
    if (c.steered) {
      // Only the effect's own first tick (the area's 20, capped at its damage) hurts.
      const float tick = c.effect == ParticleType::None ? 0.0f : 20.0f * 11;
      EXPECT_FLOAT_EQ(TotalHp(person), hp - tick) << "no area damage while steered";
    } else {
      EXPECT_LT(TotalHp(person), hp);
      EXPECT_GT(Part(person, "body-1")->GetRB()->velocity().x, 0.0f) << "pushed away from the blast";
    }
    const PowerType expect = c.effect == ParticleType::Fire ? PowerType::Fire
                             : c.effect == ParticleType::Ice ? PowerType::Ice
                                                             : PowerType::None;
    EXPECT_EQ(Part(person, "body-1")->powerType, expect);
    person->IsControlCharacter = false;
    person->RemoveObject();
    Frames(2);
  }
}

TEST_F(ReactionTest, AreaLightningUsesTheLastPowerBroadcastAndAreaBlackHolePulls) {
  CharacterControl* person = Standing(0.0f);
  const float hp = TotalHp(person);
  // Once a power ended the record is all zero: only the flash and the burn marks.
  person->CaculateEffectAOELighting(ParticleType::Lighting, person->GetPosition(), 50.0f);
  EXPECT_FLOAT_EQ(TotalHp(person), hp);
  person->PowerData = Power(PowerType::Lighting, {0, 0}, 2.5f, 1.0f, 10.0f);
  person->CaculateEffectAOELighting(ParticleType::Lighting, person->GetPosition(), 50.0f);
  EXPECT_NEAR(TotalHp(person), hp - 10.0f * 11, 0.5f);
  // A black hole to the right pulls every part to the right.
  const Vector3 torso = person->GetPosition();
  const Vector2 before = Part(person, "head")->GetRB()->velocity();
  person->CaculateEffectAOEBlackHole(ParticleType::BlackHole, {torso.x + 3.0f, torso.y, 0.0f}, 0.0f);
  EXPECT_GT(Part(person, "head")->GetRB()->velocity().x, before.x);
}

TEST_F(ReactionTest, ATitansAbilitiesSpareItsOwnBody) {
  CharacterControl* titan = Standing(-3.0f);
  CharacterControl* other = Standing(3.0f);
  const float ownHp = TotalHp(titan), otherHp = TotalHp(other);
  GameEvent::OnTitanAbilityChangeMethod(TitanSkill::BlackHole, {0.0f, 0.0f, 0.0f}, titan->gameObject());
  EXPECT_FLOAT_EQ(TotalHp(titan), ownHp);
  EXPECT_NEAR(TotalHp(other), otherHp - 5.0f * 11, 0.5f) << "5 on every part of everyone else";
  // The map laser over the other character cuts it; over its own caster nothing.
  GameEvent::OnTitanAbilityChangeMethod(TitanSkill::MapLaser, titan->GetPosition(), titan->gameObject());
  GameEvent::OnTitanAbilityChangeMethod(TitanSkill::MapLaser, other->GetPosition(), titan->gameObject());
  EXPECT_FALSE(titan->laserCorotine);
  EXPECT_TRUE(other->laserCorotine);
  // The laser hole pulls what stands within 1 of its beam.
  const Vector2 before = Part(other, "head")->GetRB()->velocity();
  const Vector3 at = other->GetPosition();
  GameEvent::OnTitanAbilityChangeMethod(TitanSkill::MapLaserHole, {at.x + 0.9f, at.y, 0.0f}, titan->gameObject());
  EXPECT_GT(Part(other, "head")->GetRB()->velocity().x, before.x);
}

TEST_F(ReactionTest, AStunFreezesForThreeSecondsOfGameTimeThenPullsAndHurts) {
  CharacterControl* person = Standing(0.0f);
  const Vector3 torso = person->GetPosition();
  GameEvent::OnTitanAbilityChangeMethod(TitanSkill::StunDown, {torso.x + 2.0f, torso.y, 0.0f}, nullptr);
  for (CharacterPart* p : Parts(person))
    EXPECT_EQ(p->GetRB()->constraints(), eng::RigidbodyConstraints2D::FreezeAll);
  std::vector<CountDownClock*> clocks = eng::World::Get().FindObjectsOfType<CountDownClock>();
  ASSERT_EQ(clocks.size(), 1u);
  CountDownClock* clock = clocks[0];
  const Vector3 third = person->characterParts[2]->transform()->position();
  EXPECT_LT((clock->transform()->position() - third).magnitude(), 1e-3f) << "over the third part";
  // The turning hand goes round once in the 3 s, clockwise.
  RunSeconds(1.5f);
  const float angle = clock->clockWiseActivity->transform()->rotation().eulerAngles().z;
  EXPECT_NEAR(angle, 180.0f, 6.0f);
  // A pause stops the clock.
  eng::Time::SetTimeScale(0.0f);
  RunSeconds(3.0f);
  EXPECT_EQ(person->characterParts[0]->GetRB()->constraints(), eng::RigidbodyConstraints2D::FreezeAll);
  eng::Time::SetTimeScale(1.0f);
  const float hp = TotalHp(person);
  RunSeconds(1.6f);
  for (CharacterPart* p : Parts(person)) EXPECT_EQ(p->GetRB()->constraints(), eng::RigidbodyConstraints2D::None);
  EXPECT_LE(TotalHp(person), hp - 100.0f * 11 + 1.0f) << "100 on every part";
  EXPECT_TRUE(PoolManager::Get()->IsQueued(clock->gameObject())) << "the clock went back to its pool";
}

TEST_F(ReactionTest, AStunOutlivedByItsCharacterLeavesTheNextOneAloneAndKeepsAFreezeAction) {
  CharacterControl* person = Standing(0.0f);
  GameEvent::OnTitanAbilityChangeMethod(TitanSkill::StunDown, person->GetPosition(), nullptr);
  person->RemoveObject();
  Frames(2);
  CharacterControl* again = Standing(0.0f);
  ASSERT_EQ(again, person) << "the pool hands the same character out again";
  const float hp = TotalHp(again);
  RunSeconds(3.0f);
  EXPECT_FLOAT_EQ(TotalHp(again), hp) << "the old stun's release never reaches the new life";

  // A frozen pose (the freeze action) keeps its rotation lock through a stun's release.
  again->OnActionFrezze();
  GameEvent::OnTitanAbilityChangeMethod(TitanSkill::StunDown, again->GetPosition(), nullptr);
  RunSeconds(3.2f);
  int locked = 0;
  for (CharacterPart* p : Parts(again)) {
    if (!p->IsFrezee) continue;
    ++locked;
    EXPECT_EQ(p->GetRB()->constraints(), eng::RigidbodyConstraints2D::FreezeRotation);
  }
  EXPECT_EQ(locked, 11);
}

TEST_F(ReactionTest, SyringesReachLivePartsAndNeverABrokenCharacter) {
  CharacterControl* person = Standing(0.0f);
  // Superman on a burning character: the burn stops at once and later fire does nothing.
  for (CharacterPart* p : Parts(person)) p->AddPower(PowerType::Fire, 10.0f);
  ASSERT_EQ(Part(person, "head")->powerType, PowerType::Fire);
  person->SetSyringe(PoolName::SupermanSyringe, eng::Color::white(), 1.0f);
  EXPECT_TRUE(person->IsSupermanSyringe);
  const float hp = TotalHp(person);
  RunSeconds(2.5f);
  EXPECT_FLOAT_EQ(TotalHp(person), hp) << "no burn tick after the syringe";
  person->CaculateEffectAOEFire(ParticleType::Fire, person->GetPosition(), 20.0f);
  RunSeconds(2.5f);
  EXPECT_FLOAT_EQ(TotalHp(person), hp);
  person->RemoveObject();
  Frames(2);

  // Zombie then heart: the flag follows, a dead part is left alone.
  CharacterControl* z = Standing(0.0f);
  CharacterPart* arm = Part(z, "arm-right-1");
  arm->CaculateDamage(110.0f, Vector3::zero(), Vector3::zero());  // 20 left: Dead
  ASSERT_EQ(arm->state, CharacterState::Dead);
  z->SetSyringe(PoolName::ZombieSyringe, eng::Color::green(), 0.0f);
  EXPECT_TRUE(z->IsZomebieSyringe);
  EXPECT_FLOAT_EQ(Part(z, "head")->_hp, 260.0f) << "double hit points";
  EXPECT_FLOAT_EQ(arm->_hp, 20.0f) << "a dead part is not reached";
  z->SetSyringe(PoolName::HeartSyringe, eng::Color::white(), 0.0f);
  EXPECT_FALSE(z->IsZomebieSyringe);
  EXPECT_FLOAT_EQ(Part(z, "head")->_hp, 130.0f);

  // Broken: nothing at all.
  z->UtilityState = UtilityState::Broken;
  const float before = TotalHp(z);
  for (PoolName s : {PoolName::AcidSyringe, PoolName::DeadSyringe, PoolName::HeartSyringe, PoolName::ZombieSyringe,
                     PoolName::SupermanSyringe})
    z->SetSyringe(s, eng::Color::white(), 30.0f);
  RunSeconds(2.5f);
  EXPECT_FLOAT_EQ(TotalHp(z), before);
  EXPECT_FALSE(z->IsSupermanSyringe);
}

TEST_F(ReactionTest, APushMovesEveryPart) {
  CharacterControl* person = Standing(0.0f);
  person->AddForce({0.0f, 1.0f}, 2.0f);
  for (CharacterPart* p : Parts(person)) EXPECT_GT(p->GetRB()->velocity().y, 0.0f) << p->name();
}

}  // namespace

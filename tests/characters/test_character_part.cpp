// Body parts of a spawned ragdoll: contact loss, state thresholds and limb release, destruction
// and its delay, powers and their spread, syringes, blood, effect clean-up, resets and balance.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/time.h"
#include "engine/physics/joint2d.h"
#include "engine/render/particle_system.h"
#include "game/characters/pixel2d_caculate.h"
#include "game/framework/pool_manager.h"
#include "tests/characters/character_fixture.h"

namespace {

using eng::Color;
using eng::Vector3;

// Checks how one body part reacts to damage, powers, syringes and resets, on a real spawned
// ragdoll. SetUp spawns the character, lets it stand for 30 frames and looks up the parts the
// tests share. A test then calls a part directly, reads hit points and state at once, and uses
// RunSeconds for what happens later, such as the destroy delay or the next power tick. Tests that
// pause through the global time scale set it back to 1 themselves. The two curve and angle tests
// need no scene.
class CharacterPartTest : public CharacterSceneTest {
 protected:
  void SetUp() override {
    CharacterSceneTest::SetUp();
    c = Spawn();
    ASSERT_NE(c, nullptr);
    Frames(30);  // standing, dynamic
    arm = Part(c, "arm-left-1");
    head = Part(c, "head");
    torso = Part(c, "body-1");
    ASSERT_TRUE(arm && head && torso);
  }
  // Plain damage leaves the hit point alone; this sets hit points exactly through it.
  static void SetHp(CharacterPart* p, float hp) { p->CaculateDamage(p->_hp - hp, Vector3::zero(), Vector3::zero()); }
  // Counts direct children that are active, so a hidden child counts as absent.
  static int CountChildren(CharacterPart* p, const std::string& name) {
    int n = 0;
    for (eng::Transform* t : p->transform()->children())
      if (t->gameObject()->name() == name && t->gameObject()->activeSelf()) ++n;
    return n;
  }

  CharacterControl* c = nullptr;
  CharacterPart* arm = nullptr;
  CharacterPart* head = nullptr;
  CharacterPart* torso = nullptr;
};

TEST(CharacterPartMath, ContactLossCurve) {
  struct Case {
    float force, loss;
    int size;
  };
  // Damage 10: twice at rest, nothing at 50, rising again on both sides, flat from 70 on.
  const Case cases[] = {{-5, 20, 10}, {0, 20, 10}, {25, 10, 5}, {50, 0, 0}, {60, 4, 2}, {70, 8, 4}, {100, 8, 4}};
  for (const Case& k : cases) {
    const float loss = CharacterPart::ContactLoss(10.0f, k.force);
    EXPECT_NEAR(loss, k.loss, 1e-4f) << "force " << k.force;
    // The wound size is half the truncated loss, which is stricter than the tolerance above: a
    // loss of 7.99999 passes there, but truncates to 7 and gives 3 instead of 4.
    EXPECT_EQ(static_cast<int>(loss) / 2, k.size) << "force " << k.force;
  }
}

TEST(CharacterPartMath, BalanceTurnsTheShortestWay) {
  // The result is first minus second, wrapped by full turns: 170 - (-170) = 340, and 340 - 360 =
  // -20.
  EXPECT_FLOAT_EQ(CharacterBalance::ShortestDelta(170.0f, -170.0f), -20.0f);
  EXPECT_FLOAT_EQ(CharacterBalance::ShortestDelta(0.0f, 90.0f), -90.0f);
  EXPECT_FLOAT_EQ(CharacterBalance::ShortestDelta(0.0f, -90.0f), 90.0f);
  // Half a turn is equally short both ways; 0 - 180 = -180 has to come out as +180.
  EXPECT_FLOAT_EQ(CharacterBalance::ShortestDelta(0.0f, 180.0f), 180.0f);
  EXPECT_FLOAT_EQ(CharacterBalance::ShortestDelta(10.0f, 10.0f), 0.0f);
}

TEST_F(CharacterPartTest, ContactDamageFollowsTheCurveAndPaintsAtTheContact) {
  // Off the part's own centre, which would mean a wound anywhere.
  const Vector3 at = arm->transform()->position() + Vector3{0.02f, -0.1f, 0.0f};
  // Force 0 doubles the damage: 130 - 20 = 110. No frame runs between the three hits, so the arm
  // stays put and the same point remains valid.
  arm->CaculateDamage(10.0f, {1, 0, 0}, at, 0.0f);
  EXPECT_FLOAT_EQ(arm->_hp, 110.0f);
  arm->CaculateDamage(10.0f, {1, 0, 0}, at, 50.0f);
  EXPECT_FLOAT_EQ(arm->_hp, 110.0f);  // force 50 takes nothing
  // Force 100 lies on the flat end of the curve, where damage 10 costs 8: 110 - 8 = 102.
  arm->CaculateDamage(10.0f, {1, 0, 0}, at, 100.0f);
  EXPECT_FLOAT_EQ(arm->_hp, 102.0f);

  // The wound is a hole at the pixel under the contact.
  Pixel2DCaculate* painter = arm->GetComponent<Pixel2DCaculate>();
  ASSERT_NE(painter, nullptr);
  float px = 0, py = 0;
  ASSERT_TRUE(painter->WorldToPixel(at, &px, &py));
  const Color hit = painter->_tex->GetPixel(static_cast<int>(px), static_cast<int>(py));
  // A hole keeps the injured colour in its red, green and blue and has zero alpha, so comparing
  // the whole colour checks both.
  EXPECT_EQ(hit, painter->InjuredColor().WithAlpha(0.0f));
  ASSERT_TRUE(arm->point);
  EXPECT_NEAR(arm->point->transform()->position().x, at.x, 1e-4f);
}

TEST_F(CharacterPartTest, ThresholdsReleaseTheLimbAndTellTheRoot) {
  SetHp(arm, 65.0f);
  EXPECT_EQ(arm->state, CharacterState::Strong);
  // With no force given the curve is not felt: exactly 10 is lost, and 65 to 55 crosses the
  // threshold at 60. The joint must survive this step.
  arm->CaculateDamage(10.0f, Vector3::zero(), Vector3::zero());
  EXPECT_FLOAT_EQ(arm->_hp, 55.0f);
  EXPECT_EQ(arm->state, CharacterState::Normal);
  ASSERT_TRUE(arm->joint2D);
  EXPECT_TRUE(arm->joint2D->enabled());

  // 25 is under the second threshold, 30, where the joint lets go.
  SetHp(arm, 25.0f);
  EXPECT_EQ(arm->state, CharacterState::Dead);
  EXPECT_FALSE(arm->joint2D->enabled());  // the forearm falls off
  EXPECT_EQ(c->UtilityState, UtilityState::Normal);  // arms never break the character

  // A standing part slows its balance below 60 and stops it below 30.
  CharacterPart* shin = Part(c, "leg-left-1");
  ASSERT_TRUE(shin->balance);
  SetHp(shin, 50.0f);
  EXPECT_FLOAT_EQ(shin->balance->forceRate, 0.5f);
  EXPECT_TRUE(shin->balance->isBalance);
  SetHp(shin, 20.0f);
  EXPECT_FALSE(shin->balance->isBalance);

  // Hit points above 999 are cut at the next update.
  torso->_hp = 5000.0f;
  // Writing _hp directly bypasses the update; a hit of 0 damage is enough to run it.
  torso->CaculateDamage(0.0f, Vector3::zero(), Vector3::zero());
  EXPECT_FLOAT_EQ(torso->_hp, 999.0f);
}

TEST_F(CharacterPartTest, DestroyedPartShrinksAfterThreeSecondsThenHides) {
  SetHp(arm, 0.0f);
  EXPECT_EQ(arm->state, CharacterState::Destroy);
  // Just short of the 3 s delay, so the scale must still be untouched.
  RunSeconds(2.9f);
  EXPECT_FLOAT_EQ(arm->transform()->localScale().x, 1.0f);
  // Delayed in real time: it runs on through a pause.
  eng::Time::SetTimeScale(0.0f);
  RunSeconds(0.2f);
  eng::Time::SetTimeScale(1.0f);
  RunSeconds(0.5f);
  EXPECT_LT(arm->transform()->localScale().x, 1.0f);
  EXPECT_TRUE(arm->gameObject()->activeSelf());
  // 4.4 s since the destruction, past 3 + 1 + 0.1 = 4.1 s, when the part hides.
  RunSeconds(0.8f);  // shrink of 1 s, then 0.1 s
  EXPECT_FALSE(arm->gameObject()->activeSelf());
}

TEST_F(CharacterPartTest, HeldPartStaysDeadUntilTheNextHit) {
  // While the character is held, a part at zero hit points stops at Dead instead of going on to
  // Destroy.
  c->DragState = DragState::Selection;
  SetHp(arm, 0.0f);
  EXPECT_EQ(arm->state, CharacterState::Dead);
  EXPECT_FLOAT_EQ(arm->_hp, 0.0f);
  c->DragState = DragState::None;
  // The state is worked out again by a hit, so this one, on a part already at 0, brings the
  // destruction that was held back.
  arm->CaculateDamage(1.0f, Vector3::zero(), Vector3::zero());
  EXPECT_EQ(arm->state, CharacterState::Destroy);
}

TEST_F(CharacterPartTest, LaserOnADestroyedPartDoesNotDestroyItAgain) {
  SetHp(arm, 0.0f);
  RunSeconds(1.0f);
  arm->LaserEffect();  // must not store a second destroy delay
  RunSeconds(1.0f);
  arm->ClearEffect();
  arm->CleanPart();  // healed before the first delay ran out
  // Reaches 7 s after the destruction, past 3 s, when the first delay would end, and past 4 s,
  // when one begun by the laser would.
  RunSeconds(5.0f);
  EXPECT_TRUE(arm->gameObject()->activeSelf());
  EXPECT_EQ(arm->state, CharacterState::Strong);
  EXPECT_FLOAT_EQ(arm->transform()->localScale().x, 1.0f);
}

TEST_F(CharacterPartTest, HealOfAShrunkPartBringsItBackAtFullSize) {
  SetHp(arm, 0.0f);
  RunSeconds(4.5f);
  ASSERT_FALSE(arm->gameObject()->activeSelf());
  // The part has hidden itself by now, so the syringe has to work on an inactive object and
  // restore activity, scale and hit points together.
  arm->AddSyringe(PoolName::HeartSyringe, Color::white(), 1.0f);
  EXPECT_TRUE(arm->gameObject()->activeSelf());
  EXPECT_FLOAT_EQ(arm->transform()->localScale().x, 1.0f);
  EXPECT_FLOAT_EQ(arm->_hp, 130.0f);
}

TEST_F(CharacterPartTest, PowerTransitions) {
  struct Case {
    PowerType current, incoming;
    PowerType after;
    bool destroyed;
  };
  // The order of the two powers matters: fire on ice destroys the part, while ice on fire changes
  // nothing; fire replaces lightning, but lightning does not replace fire.
  const Case cases[] = {
      {PowerType::None, PowerType::Ice, PowerType::Ice, false},
      {PowerType::None, PowerType::Fire, PowerType::Fire, false},
      {PowerType::None, PowerType::Lighting, PowerType::Lighting, false},
      {PowerType::None, PowerType::Acid, PowerType::Acid, false},
      {PowerType::Lighting, PowerType::Fire, PowerType::Fire, false},
      {PowerType::Fire, PowerType::Lighting, PowerType::Fire, false},
      {PowerType::Ice, PowerType::Lighting, PowerType::Ice, false},
      {PowerType::Ice, PowerType::Fire, PowerType::Ice, true},
      {PowerType::Fire, PowerType::Ice, PowerType::Fire, false},
      {PowerType::Acid, PowerType::Fire, PowerType::Acid, false},
  };
  for (const Case& k : cases) {
    // Needed for each row, since the ice and fire row leaves the torso destroyed and would spoil
    // the next.
    torso->InitializedPart();
    // Set directly, so the row starts from the type alone, without the effects or ticks AddPower
    // would start.
    torso->powerType = k.current;
    torso->AddPower(k.incoming, 0.0f);
    EXPECT_EQ(torso->powerType, k.after) << eng::EnumName(k.current) << " + " << eng::EnumName(k.incoming);
    EXPECT_EQ(torso->IsDestroyed(), k.destroyed) << eng::EnumName(k.current) << " + " << eng::EnumName(k.incoming);
    torso->ClearEffect();
  }
}

TEST_F(CharacterPartTest, DeadPartsTakeNoPower) {
  // 10 hit points are below 30, so the arm is Dead but not yet destroyed.
  SetHp(arm, 10.0f);
  arm->AddPower(PowerType::Fire, 5.0f);
  EXPECT_EQ(arm->powerType, PowerType::None);
}

TEST_F(CharacterPartTest, FireTicksBurnAndSpreadAlongConnects) {
  CharacterPart* chest = Part(c, "body-0");
  CharacterPart* upper = Part(c, "arm-left-0");
  // The neighbours get their type by plain assignment and so run no ticks of their own; whatever
  // changes on them comes from the chest.
  upper->powerType = PowerType::Ice;  // fire reaching ice destroys it
  head->powerType = PowerType::Lighting;
  chest->AddPower(PowerType::Fire, 5.0f);
  EXPECT_FLOAT_EQ(chest->_hp, 125.0f);  // the first tick at once
  EXPECT_EQ(CountChildren(chest, "TorchFireRed"), 1);
  RunSeconds(1.9f);
  EXPECT_FLOAT_EQ(chest->_hp, 125.0f);
  RunSeconds(0.2f);
  // After 2 s: spread to the neighbours, then the next tick.
  EXPECT_EQ(head->powerType, PowerType::Fire);
  EXPECT_TRUE(upper->IsDestroyed());
  EXPECT_EQ(torso->powerType, PowerType::Fire);
  // One more tick of 5, 125 - 5 = 120: the neighbours now burning have not added to the chest's
  // loss.
  EXPECT_FLOAT_EQ(chest->_hp, 120.0f);
  // A pause stops the ticks.
  eng::Time::SetTimeScale(0.0f);
  // Longer than the 2 s between ticks, so a tick running on real time would show here.
  RunSeconds(3.0f);
  EXPECT_FLOAT_EQ(chest->_hp, 120.0f);
  eng::Time::SetTimeScale(1.0f);
}

TEST_F(CharacterPartTest, IceTakesOnlyCleanNeighboursAndDoesNoDamage) {
  CharacterPart* chest = Part(c, "body-0");
  head->powerType = PowerType::Fire;
  chest->AddPower(PowerType::Ice, 0.0f);
  // Just past the first spread at 2 s. Unlike fire, ice must leave the burning head as it is.
  RunSeconds(2.2f);
  EXPECT_FLOAT_EQ(chest->_hp, 130.0f);
  EXPECT_EQ(head->powerType, PowerType::Fire);
  EXPECT_EQ(torso->powerType, PowerType::Ice);
  // A jolt never leaves a part faster than 10.
  EXPECT_LE(chest->GetRB()->velocity().magnitude(), 10.0f + 1e-3f);
}

TEST_F(CharacterPartTest, DeadSyringeLeavesOneThenDestroys) {
  arm->AddSyringe(PoolName::DeadSyringe, Color::black(), 1.0f);
  // One hit point keeps the arm at Dead; 0 would destroy it at once instead of after the wait.
  EXPECT_FLOAT_EQ(arm->_hp, 1.0f);
  EXPECT_EQ(arm->state, CharacterState::Dead);
  RunSeconds(2.1f);
  EXPECT_TRUE(arm->IsDestroyed());
}

TEST_F(CharacterPartTest, ZombieSyringeDoublesHitPointsWithoutAStateChange) {
  SetHp(arm, 50.0f);
  arm->AddSyringe(PoolName::ZombieSyringe, Color::gray(), 1.0f);
  // Twice the full 130, not twice the 50 that were left. The state stays Normal although 260 is
  // far above 60.
  EXPECT_FLOAT_EQ(arm->_hp, 260.0f);
  EXPECT_EQ(arm->state, CharacterState::Normal);
}

TEST_F(CharacterPartTest, SupermanIgnoresDamageAndPowers) {
  // Set on the character, not the part: each call below has to look it up there.
  c->IsSupermanSyringe = true;
  arm->CaculateDamage(50.0f, Vector3::zero(), Vector3::zero());
  arm->AddPower(PowerType::Fire, 5.0f);
  arm->LaserEffect();
  EXPECT_FLOAT_EQ(arm->_hp, 130.0f);
  EXPECT_EQ(arm->powerType, PowerType::None);
}

// Blood and hit effects read at the play zoom: a hit sprays red drops of a tenth of a unit or more
// that fly clear of the wound and last most of a second, not a few specks.
TEST_F(CharacterPartTest, BloodAndHitEffectsReadAsBloodAtPlaySize) {
  // Taken before the hit, as the arm moves during the wait and the drops' reach is measured from
  // where the wound was made.
  const Vector3 at = arm->transform()->position();
  arm->CaculateDamage(5.0f, Vector3{1.0f, 0.0f, 0.0f}, at, 20.0f);
  arm->CaculateEffect({1.0f, 0.0f, 0.0f});
  RunSeconds(0.25f);
  for (const char* name : {"BloodSprayShort", "BloodExplosionDirectional"}) {
    SCOPED_TRACE(name);
    eng::Object* fx = eng::World::Get().Find(name);
    ASSERT_NE(fx, nullptr);
    auto* ps = fx->GetComponent<eng::ParticleSystem>();
    ASSERT_NE(ps, nullptr);
    // Stops here on too few drops, since the checks in the loop would pass unnoticed with none.
    ASSERT_GE(ps->particleCount(), 10);
    float reach = 0.0f;
    for (int i = 0; i < ps->particleCount(); ++i) {
      EXPECT_GE(ps->ParticleSizeNow(i), 0.06f) << "a speck, not a drop";
      // This c is the drop's colour and hides the fixture's character inside the loop.
      const eng::Color c = ps->ParticleColorNow(i);
      EXPECT_GT(c.r, 2.0f * std::max(c.g, c.b)) << "not red";
      EXPECT_GT(c.a, 0.5f) << "faded before its time";
      // Keeps the farthest drop, so a single one beyond 0.3 satisfies the check below.
      reach = std::max(reach, (ps->ParticleWorldPosition(i) - at).magnitude());
    }
    EXPECT_GT(reach, 0.3f) << "the drops stay on the wound";
  }
}

TEST_F(CharacterPartTest, BloodOncePerLifeAndNeverWhenIced) {
  arm->CaculateDamage(5.0f, Vector3::zero(), Vector3::zero());
  arm->CaculateDamage(5.0f, Vector3::zero(), Vector3::zero());
  EXPECT_TRUE(arm->isCreatedBloodEffect);
  EXPECT_EQ(CountChildren(arm, "BloodSprayShort"), 1);

  CharacterPart* shin = Part(c, "leg-right-1");
  shin->AddPower(PowerType::Ice, 0.0f);
  shin->CaculateDamage(5.0f, Vector3::zero(), Vector3::zero());
  EXPECT_FALSE(shin->isCreatedBloodEffect);
  EXPECT_EQ(CountChildren(shin, "BloodSprayShort"), 0);
  // Ice stops the blood, not the damage: 130 - 5 = 125.
  EXPECT_FLOAT_EQ(shin->_hp, 125.0f);
}

TEST_F(CharacterPartTest, ClearEffectReturnsPooledChildrenOnly) {
  arm->CaculateDamage(5.0f, Vector3::zero(), Vector3::zero());
  ASSERT_EQ(CountChildren(arm, "BloodSprayShort"), 1);
  eng::Object::Create("Weapon", arm->gameObject());
  eng::Object::Create("RAYCAST", arm->gameObject());
  eng::Object::Create("a sticker", arm->gameObject());  // no pool name: left alone, never fatal
  arm->ClearEffect();
  EXPECT_EQ(CountChildren(arm, "BloodSprayShort"), 0);
  EXPECT_EQ(CountChildren(arm, "Weapon"), 1);
  EXPECT_EQ(CountChildren(arm, "RAYCAST"), 1);
  EXPECT_EQ(CountChildren(arm, "a sticker"), 1);
  EXPECT_EQ(CountChildren(arm, "skeleton"), 0);  // hidden, but still there
  // CountChildren skips inactive children, so its 0 cannot tell hidden from gone; this lookup can.
  EXPECT_NE(arm->gameObject()->FindChild("skeleton"), nullptr);
}

TEST_F(CharacterPartTest, FreezeLocksRotationAndTogglesBack) {
  // Freezing changes three things together, the flag, the body's rotation lock and the joint's
  // motor, and CleanFrezee has to undo all three.
  arm->OnActionFrezee();
  EXPECT_TRUE(arm->IsFrezee);
  EXPECT_TRUE(arm->GetRB()->freezeRotation());
  EXPECT_TRUE(arm->joint2D->useMotor());
  arm->CleanFrezee();
  EXPECT_FALSE(arm->IsFrezee);
  EXPECT_FALSE(arm->GetRB()->freezeRotation());
  EXPECT_FALSE(arm->joint2D->useMotor());
}

TEST_F(CharacterPartTest, ResetRestoresPoseBodyAndJoint) {
  // The rest position is local to the parent, so it is compared with localPosition below.
  const Vector3 rest = arm->postition;
  SetHp(arm, 10.0f);  // released
  arm->GetRB()->set_gravityScale(3.0f);
  // Gives the released arm time to fall away from its rest pose, so that the reset has something
  // to restore.
  RunSeconds(1.0f);
  arm->InitializedPart();
  EXPECT_EQ(arm->state, CharacterState::Strong);
  EXPECT_FLOAT_EQ(arm->_hp, 130.0f);
  // The body is kinematic straight after the reset; the joint is checked only after a further 0.3
  // s.
  EXPECT_TRUE(arm->GetRB()->isKinematic());
  EXPECT_FLOAT_EQ(arm->GetRB()->gravityScale(), 1.0f);
  EXPECT_NEAR(arm->transform()->localPosition().x, rest.x, 1e-5f);
  EXPECT_NEAR(arm->transform()->localPosition().y, rest.y, 1e-5f);
  RunSeconds(0.3f);
  EXPECT_TRUE(arm->joint2D->enabled());  // re-seated
}

}  // namespace

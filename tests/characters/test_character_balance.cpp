// Ragdolls on their feet: a spawned or dropped figure stands close to its rest pose, gets up after
// a throw, sags on hurt legs, collapses when broken, and holds its pose while frozen.
#include <cmath>
#include <map>
#include <string>

#include "engine/math/math.h"
#include "tests/characters/character_fixture.h"

namespace {

using eng::Vector3;

class CharacterBalanceTest : public CharacterSceneTest {
 protected:
  // Heights above the pelvis at rest: head over pelvis, pelvis over the shins.
  struct Stance {
    float headOverPelvis, pelvisOverShin;
  };
  static Stance Measure(CharacterControl* c) {
    const float shin = (Pos(c, "leg-left-1").y + Pos(c, "leg-right-1").y) / 2.0f;
    return {Pos(c, "head").y - Pos(c, "body-1").y, Pos(c, "body-1").y - shin};
  }
  static float Tilt(CharacterControl* c, const char* part) {
    return std::fabs(eng::Mathf::DeltaAngle(Part(c, part)->GetRB()->rotation(), 0.0f));
  }
  // Upright: head over the pelvis and the pelvis over the shins, each at least 90% of the rest
  // height, and no balanced part leaning more than 20 degrees.
  static ::testing::AssertionResult Standing(CharacterControl* c, const Stance& rest) {
    const Stance now = Measure(c);
    if (now.headOverPelvis < 0.9f * rest.headOverPelvis || now.pelvisOverShin < 0.9f * rest.pelvisOverShin)
      return ::testing::AssertionFailure() << "folded: head over pelvis " << now.headOverPelvis << " of "
                                           << rest.headOverPelvis << ", pelvis over shins " << now.pelvisOverShin
                                           << " of " << rest.pelvisOverShin;
    for (const char* p : {"head", "body-0", "body-1", "leg-left-0", "leg-left-1", "leg-right-0", "leg-right-1"})
      if (Tilt(c, p) > 20.0f) return ::testing::AssertionFailure() << p << " leans " << Tilt(c, p);
    return ::testing::AssertionSuccess();
  }
  // Flings the figure with the balance off, as a drag and a throw do, then lets go.
  static void Throw(CharacterControl* c, float strength) {
    c->DragState = DragState::Selection;
    Part(c, "head")->GetRB()->AddForce({strength, 0.0f}, eng::ForceMode2D::Impulse);
    Part(c, "body-0")->GetRB()->AddForce({0.0f, strength}, eng::ForceMode2D::Impulse);
    RunSeconds(1.0f);
    c->DragState = DragState::None;
  }
};

TEST_F(CharacterBalanceTest, SpawnedOrDroppedFiguresStandAndStayStanding) {
  struct Case {
    PoolName id;
    float y;  // pelvis height at spawn; the floor is at -4.5
  };
  const Case cases[] = {{PoolName::Character, -2.5f}, {PoolName::Character, 2.0f}, {PoolName::Giblet, 1.0f},
                        {PoolName::SharkV2, 3.0f},    {PoolName::ShinKnucle, 0.0f}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(eng::EnumName(k.id)) + " dropped from " + std::to_string(k.y));
    CharacterControl* c = Spawn(k.id, {-3.0f, k.y, 0.0f});
    ASSERT_NE(c, nullptr);
    const Stance rest = Measure(c);
    RunSeconds(3.0f);
    EXPECT_TRUE(Standing(c, rest));
    RunSeconds(3.0f);
    EXPECT_TRUE(Standing(c, rest)) << "it must stay up while nothing pushes it";
    c->RemoveObject();
    Frames(1);
  }
}

TEST_F(CharacterBalanceTest, AThrownFigureFallsAndGetsUpAgain) {
  for (float strength : {2.0f, 4.0f}) {
    SCOPED_TRACE("throw " + std::to_string(strength));
    CharacterControl* c = Spawn(PoolName::Character, {0.0f, -2.5f, 0.0f});
    const Stance rest = Measure(c);
    RunSeconds(1.0f);
    Throw(c, strength);
    EXPECT_FALSE(Standing(c, rest)) << "a throw must knock it over";
    RunSeconds(5.0f);
    EXPECT_TRUE(Standing(c, rest));
    c->RemoveObject();
    Frames(1);
  }
}

TEST_F(CharacterBalanceTest, HurtLegsWeakenTheBalanceAndABrokenFigureCollapses) {
  CharacterControl* c = Spawn(PoolName::Character, {0.0f, -2.5f, 0.0f});
  RunSeconds(1.0f);
  for (const char* leg : {"leg-left-0", "leg-left-1", "leg-right-0", "leg-right-1"}) {
    CharacterPart* p = Part(c, leg);
    p->CaculateDamage(p->_hp - 50.0f, Vector3::zero(), Vector3::zero());
    EXPECT_FLOAT_EQ(p->balance->forceRate, 0.5f) << leg;
  }
  const float standingHead = Pos(c, "head").y;
  // Break it with a shot to the chest: every balance lets go and the figure comes down.
  CharacterPart* chest = Part(c, "body-0");
  chest->AddForce({1.0f, 0.0f, 0.0f}, 1.0f, 10.0f);
  chest->CaculateDamage(chest->_hp - 20.0f, Vector3::zero(), Vector3::zero());
  ASSERT_EQ(c->UtilityState, UtilityState::Broken);
  RunSeconds(3.0f);
  EXPECT_LT(Pos(c, "head").y, standingHead - 1.0f) << "a broken figure must not stay upright";
}

TEST_F(CharacterBalanceTest, AFrozenFigureKeepsThePoseItHad) {
  CharacterControl* c = Spawn(PoolName::Character, {0.0f, -2.5f, 0.0f});
  RunSeconds(1.0f);
  // Knocked down and held limp, then frozen where it lies.
  c->DragState = DragState::Selection;
  Part(c, "head")->GetRB()->AddForce({3.0f, 0.0f}, eng::ForceMode2D::Impulse);
  RunSeconds(2.0f);
  c->OnActionFrezze();
  std::map<std::string, float> before;
  for (const auto& p : c->GetCharacterParts()) before[p->name()] = p->GetRB()->rotation();
  c->DragState = DragState::None;  // the balance acts again, against the freeze
  RunSeconds(2.0f);
  for (const auto& p : c->GetCharacterParts())
    EXPECT_NEAR(eng::Mathf::DeltaAngle(p->GetRB()->rotation(), before[p->name()]), 0.0f, 2.0f) << p->name();
}

}  // namespace

// The titans: every template spawns on the floor and stands, and a titan lives and reacts as a
// ragdoll does except where it must not (syringes, pushes through the root, rates, steering while
// broken, its own abilities).
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/enum_table.h"
#include "engine/physics/rigidbody2d.h"
#include "game/characters/character_skill.h"
#include "game/characters/titan_control.h"
#include "game/content/arena.h"
#include "game/content/titan_templates.h"
#include "game/sandbox/game_event.h"
#include "game/ui/canvas_manager.h"
#include "tests/sandbox/play_scene_fixture.h"

namespace {

using eng::Vector2;
using eng::Vector3;

// Each test drives real titans in a running play scene: it spawns them, lets scene time pass with
// RunSeconds or Frames, then compares health, velocity or state with a reading taken earlier.
// Readings need that settling time, and order matters, since health lost before the baseline is
// not counted.
class TitanTest : public PlaySceneTest {
 protected:
  // The cast yields null when the spawned object is not a TitanControl, so a wrong template shows
  // up as a null pointer here.
  TitanControl* SpawnTitan(PoolName id = PoolName::TitanTVMan, float x = 0.0f) {
    return dynamic_cast<TitanControl*>(Spawn(id, {x, SpawnSystem::kTitanFloorY, 0.0f}));
  }
  // Empty references are skipped, so an index into the result counts the parts present, not the
  // slots of GetCharacterParts.
  static std::vector<CharacterPart*> Parts(CharacterControl* c) {
    std::vector<CharacterPart*> out;
    for (const eng::Ref<CharacterPart>& r : c->GetCharacterParts())
      if (r) out.push_back(r.Get());
    return out;
  }
  static float TotalHp(CharacterControl* c) {
    float hp = 0.0f;
    for (CharacterPart* p : Parts(c)) hp += p->_hp;
    return hp;
  }
  // Strikes every part at its own position, so the loss is spread over the whole body instead of
  // falling on one limb.
  static void Hurt(CharacterControl* c, float damage) {
    for (CharacterPart* p : Parts(c)) p->CaculateDamage(damage, Vector3::up(), p->transform()->position());
  }
  // Breaks the titan through the report of a dead head, without taking health from any part
  // itself.
  static void Break(CharacterControl* c) { c->Report({"Head", "Dead"}); }
};

TEST_F(TitanTest, EveryTitanSpawnsOnTheFloorAndStands) {
  const std::vector<content::TitanLook>& titans = content::TitanLooks();
  ASSERT_EQ(titans.size(), 15u);
  for (const content::TitanLook& t : titans) {
    SCOPED_TRACE(std::string(eng::EnumName(t.look.id)));
    TitanControl* titan = SpawnTitan(t.look.id);
    ASSERT_NE(titan, nullptr);
    EXPECT_EQ(titan->effectBlood, PoolName::BloodTitan);
    EXPECT_FALSE(titan->IsControlCharacter);
    auto* skill = titan->GetComponent<CharacterSkill>();
    ASSERT_NE(skill, nullptr);
    EXPECT_EQ(skill->characterSkillInfos.size(), 3u);
    RunSeconds(1.5f);
    const float head = Pos(titan, "head").y, pelvis = Pos(titan, "body-1").y;
    // The lower foot is measured, so one raised leg does not fail a standing titan.
    const float foot = std::min(Pos(titan, "leg-left-1").y, Pos(titan, "leg-right-1").y);
    EXPECT_GT(head, pelvis + 1.5f) << "upright, not lying down";
    EXPECT_GT(pelvis, foot + 1.0f);
    // Accepts a foot from 0.05 to 0.95 above the floor top.
    EXPECT_NEAR(foot, content::kFloorTopY + 0.5f, 0.45f) << "feet on the floor";
    EXPECT_GT(head - content::kFloorTopY, 4.0f) << "about two and a half times a ragdoll's height";
    EXPECT_EQ(titan->UtilityState, UtilityState::Normal);
    // Every titan spawns at x = 0, so each is removed, with a frame to take effect, before the
    // next one arrives.
    titan->RemoveObject();
    Frames(1);
  }
}

TEST_F(TitanTest, SyringesLeaveATitanUnchangedButTheHeartHealsEvenWhenBroken) {
  struct Case {
    const char* name;
    void (*inject)(TitanControl*);
  } cases[] = {
      {"acid", [](TitanControl* t) { t->OnAcidSyringe(eng::Color(0.5f, 1, 0, 1), 10.0f); }},
      {"dead", [](TitanControl* t) { t->OnDeadSyringe(eng::Color::black(), 10.0f); }},
      {"superman", [](TitanControl* t) { t->OnSupermanSyringe(); }},
      {"zombie", [](TitanControl* t) { t->OnZombieSyringe(eng::Color::green()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TitanControl* titan = SpawnTitan();
    RunSeconds(0.3f);
    const float hp = TotalHp(titan);
    c.inject(titan);
    // Three seconds pass so that harm or healing spread over time would show, not just an instant
    // change.
    RunSeconds(3.0f);
    EXPECT_FLOAT_EQ(TotalHp(titan), hp);
    EXPECT_FALSE(titan->IsSupermanSyringe);
    EXPECT_FALSE(titan->IsZomebieSyringe);
    titan->RemoveObject();
    Frames(1);
  }

  TitanControl* titan = SpawnTitan();
  RunSeconds(0.3f);
  Hurt(titan, 200.0f);
  Break(titan);
  ASSERT_EQ(titan->UtilityState, UtilityState::Broken);
  // Read after both the damage and the break, so only healing can raise the total above it.
  const float hurt = TotalHp(titan);
  titan->OnHeartSyringe();
  // Stays short of the removal five seconds after breaking, so there are still parts to heal.
  RunSeconds(2.5f);
  EXPECT_GT(TotalHp(titan), hurt) << "a broken titan's live parts heal";
}

TEST_F(TitanTest, RatesAndActionsAreTheTitansOwn) {
  TitanControl* titan = SpawnTitan();
  RunSeconds(0.3f);
  EXPECT_FLOAT_EQ(titan->GetGravityRate(), 1.0f);
  titan->OnActionMakeWeightless(0.5f);
  EXPECT_FLOAT_EQ(titan->GetGravityRate(), 0.5f) << "read back from the parts";
  for (CharacterPart* p : Parts(titan)) EXPECT_FLOAT_EQ(p->GetRB()->gravityScale(), 0.5f);
  // 3.0 differs from both the current 0.5 and the normal 1.0, so a rate that took hold could not
  // go unnoticed.
  titan->SetGravityRate(3.0f);
  EXPECT_FLOAT_EQ(titan->GetGravityRate(), 0.5f) << "setting the rate directly does nothing";
  titan->OnActionClean();
  for (CharacterPart* p : Parts(titan)) EXPECT_FLOAT_EQ(p->GetRB()->gravityScale(), 1.0f);
  EXPECT_FLOAT_EQ(titan->GetAutoSizeRate(), 1.0f);

  // Active, freeze and auto-attack only toggle their word: no weapon search, no frozen parts.
  titan->OnActionActive();
  titan->OnActionFrezze();
  EXPECT_TRUE(titan->HasAction("Active"));
  EXPECT_TRUE(titan->HasAction("Frezze"));
  for (CharacterPart* p : Parts(titan)) EXPECT_FALSE(p->IsFrezee);

  // A push through the root does not move it.
  const Vector2 before = Parts(titan)[2]->GetRB()->velocity();
  titan->AddForce({1, 0}, 50.0f);
  Frames(1);
  // Only x is compared, because the push is along x while gravity may still change y.
  EXPECT_LT(std::fabs(Parts(titan)[2]->GetRB()->velocity().x - before.x), 0.5f);
  EXPECT_EQ(titan->GetVelocity(), Vector2::zero());
}

TEST_F(TitanTest, ASteeredTitanAnswersTheAttackStickUntilRemovedEvenWhenBroken) {
  CanvasManager* cm = CanvasManager::Current();
  ASSERT_TRUE(cm && cm->ControlUICanvas);
  // The stick is held before the titan exists, which shows that a held stick alone triggers
  // nothing until SetControl.
  cm->ControlUICanvas->GetJoystickAttack({0.0f, 1.0f});
  TitanControl* titan = SpawnTitan();
  int attacks = 0;
  // The handler captures a local counter by reference, so it must not run after the test body
  // ends.
  titan->OnAttack = [&](Vector2 v) {
    if (v == Vector2{0.0f, 1.0f}) ++attacks;
  };
  Frames(3);
  EXPECT_EQ(attacks, 0) << "not steered";
  titan->SetControl(true);
  Frames(3);
  EXPECT_GE(attacks, 3);
  Break(titan);
  // Cleared so that attacks made before the break cannot count towards the 200.
  attacks = 0;
  RunSeconds(4.0f);
  EXPECT_GT(attacks, 200) << "still answering while broken";
  // Brings the time since the break to 5.5 s, just past the removal at 5 s.
  RunSeconds(1.5f);
  EXPECT_FALSE(titan->gameObject()->activeSelf()) << "removed 5 s after it broke";
}

TEST_F(TitanTest, ATitansOwnAbilityPassesItByButAnotherTitansStrikes) {
  TitanControl* a = SpawnTitan(PoolName::TitanSpeakerMan, -4.0f);
  TitanControl* b = SpawnTitan(PoolName::TitanTVMan, 4.0f);
  RunSeconds(0.5f);
  const float hpA = TotalHp(a), hpB = TotalHp(b);
  const Vector3 centre = a->GetPosition();
  // The blast is centred on its owner, so a's unchanged health cannot be put down to distance,
  // while b is hit from about 8 units away.
  GameEvent::OnTitanAbilityChangeMethod(TitanSkill::BlackHole, centre, a->gameObject());
  Frames(1);
  EXPECT_FLOAT_EQ(TotalHp(a), hpA);
  EXPECT_LT(TotalHp(b), hpB);
}

}  // namespace

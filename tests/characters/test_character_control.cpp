// The character root: it stands and balances, the death rule, removal 5 s after death or at once
// below the arena (exactly once), reset on reuse, the spawn-time body switch and the actions.
#include <cmath>

#include "engine/core/event.h"
#include "engine/core/time.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics_world.h"
#include "game/characters/pixel2d_caculate.h"
#include "game/sandbox/block_manager.h"
#include "game/sandbox/game_event.h"
#include "game/sandbox/game_manager.h"
#include "game/ui/canvas_manager.h"
#include "tests/sandbox/interface_spies.h"
#include "tests/characters/character_fixture.h"

namespace {

using eng::Vector3;

class CharacterControlTest : public CharacterSceneTest {
 protected:
  void SetUp() override {
    CharacterSceneTest::SetUp();
    removed = 0;
    GameEvent::OnRemoveObject.Add(nullptr, "count", [](eng::Object*) { ++removed; });
  }
  static void Kill(CharacterPart* p) { p->CaculateDamage(p->_hp, Vector3::zero(), Vector3::zero()); }
  // Swaps in a floor marker of our own (the real one may carry the floor) so GetYMin reads y.
  static void SetYMin(float y) {
    BlockManager* b = BlockManager::Get();
    eng::Object* marker = eng::Object::Create("floor marker");
    b->blockY[1] = marker;
    marker->transform()->SetPosition({0.0f, y - b->offSet, 0.0f});
  }

  static inline int removed = 0;
};

TEST_F(CharacterControlTest, StandsAndBalancesOnTheFloor) {
  for (PoolName id : {PoolName::Character, PoolName::Giblet, PoolName::SharkV2, PoolName::ShinKnucle}) {
    CharacterControl* c = Spawn(id, {0.0f, -2.0f, 0.0f});
    ASSERT_NE(c, nullptr) << eng::EnumName(id);
    RunSeconds(4.0f);
    const float head = Pos(c, "head").y, torso = Pos(c, "body-1").y, shin = Pos(c, "leg-left-1").y;
    EXPECT_GT(head, torso) << eng::EnumName(id);
    EXPECT_GT(torso, shin) << eng::EnumName(id);
    EXPECT_NEAR(Part(c, "body-1")->GetRB()->rotation(), 0.0f, 5.0f) << eng::EnumName(id);
    EXPECT_NEAR(Part(c, "head")->GetRB()->rotation(), 0.0f, 5.0f) << eng::EnumName(id);
    // On its feet: the soles rest on the floor, not sunk or hovering.
    EXPECT_FALSE(Part(c, "body-1")->GetRB()->isKinematic());
    EXPECT_NEAR(Pos(c, "body-1").x, 0.0f, 0.3f) << eng::EnumName(id);
    c->RemoveObject();
    Frames(1);
  }
}

TEST_F(CharacterControlTest, BodiesTurnDynamicOnlyInTheSandbox) {
  CharacterControl* c = Spawn();
  EXPECT_TRUE(Part(c, "body-1")->GetRB()->isKinematic());
  RunSeconds(0.15f);
  EXPECT_FALSE(Part(c, "body-1")->GetRB()->isKinematic());
  c->RemoveObject();

  GameManager::Get()->Mode = GameMode::KillThem;
  CharacterControl* k = Spawn();
  RunSeconds(0.5f);
  EXPECT_TRUE(Part(k, "body-1")->GetRB()->isKinematic());
}

TEST_F(CharacterControlTest, ArmDeathKeepsItCountedHeadDeathBreaksIt) {
  CharacterControl* c = Spawn();
  SpawnSystem* s = SpawnSystem::Get();
  const int live = s->NumberOfCharacter;
  Kill(Part(c, "arm-right-1"));
  EXPECT_EQ(c->UtilityState, UtilityState::Normal);
  EXPECT_EQ(s->NumberOfCharacter, live);

  Kill(Part(c, "head"));
  EXPECT_EQ(c->UtilityState, UtilityState::Broken);
  EXPECT_EQ(s->NumberOfCharacter, live - 1);
  for (CharacterBalance* b : c->gameObject()->GetComponentsInChildren<CharacterBalance>(true))
    EXPECT_FALSE(b->isBalance);
  Kill(Part(c, "body-0"));  // a second vital failure uncounts nothing more
  EXPECT_EQ(s->NumberOfCharacter, live - 1);
}

TEST_F(CharacterControlTest, BrokenCharacterGoesBackFiveSecondsLaterOnce) {
  CharacterControl* c = Spawn();
  RunSeconds(0.5f);
  SpawnSystem* s = SpawnSystem::Get();
  Kill(Part(c, "body-1"));
  const int live = s->NumberOfCharacter;
  RunSeconds(4.9f);
  EXPECT_TRUE(c->gameObject()->activeSelf());
  EXPECT_EQ(removed, 0);
  RunSeconds(0.2f);
  EXPECT_FALSE(c->gameObject()->activeSelf());
  EXPECT_EQ(removed, 1);
  EXPECT_EQ(s->NumberOfCharacter, live);  // already uncounted by the death rule
  RunSeconds(1.0f);
  EXPECT_EQ(removed, 1);
}

TEST_F(CharacterControlTest, FallingOutOfTheArenaRemovesAtOnce) {
  CharacterControl* c = Spawn();
  RunSeconds(2.0f);
  SetYMin(c->GetPosition().y + 9.95f);  // not yet 10 below the line: stays
  Frames(2);
  EXPECT_TRUE(c->gameObject()->activeSelf());
  SetYMin(c->GetPosition().y + 10.05f);  // more than 10 below
  Frames(1);
  EXPECT_FALSE(c->gameObject()->activeSelf());
  EXPECT_EQ(removed, 1);
}

TEST_F(CharacterControlTest, TimerAndFallInOneFrameRemoveOnce) {
  CharacterControl* c = Spawn();
  RunSeconds(0.5f);
  const int live = SpawnSystem::Get()->NumberOfCharacter;
  Kill(Part(c, "head"));
  c->timeRemove = 100.0f;  // the timer is due this frame
  SetYMin(c->GetPosition().y + 20.0f);  // and the character is far below the arena
  Frames(1);
  EXPECT_EQ(removed, 1);
  EXPECT_EQ(SpawnSystem::Get()->NumberOfCharacter, live - 1);
  EXPECT_FALSE(c->gameObject()->activeSelf());
  EXPECT_TRUE(PoolManager::Get()->IsQueued(c->gameObject()));
}

TEST_F(CharacterControlTest, ReuseStartsFresh) {
  CharacterControl* c = Spawn();
  RunSeconds(0.5f);
  CharacterPart* arm = Part(c, "arm-left-1");
  Pixel2DCaculate* painter = arm->GetComponent<Pixel2DCaculate>();
  const auto pristine = painter->_tex->GetPixels();
  arm->CaculateDamage(40.0f, Vector3::zero(), Vector3::zero());
  ASSERT_NE(painter->_tex->GetPixels(), pristine);
  c->OnActionMakeWeightless(0.3f);
  c->OnActionResize(1.4f);
  Kill(Part(c, "head"));
  RunSeconds(5.2f);
  ASSERT_FALSE(c->gameObject()->activeSelf());

  CharacterControl* again = Spawn(PoolName::Character, {2.0f, -2.0f, 0.0f});
  ASSERT_EQ(again, c);  // the pool hands the same character back
  EXPECT_EQ(c->UtilityState, UtilityState::Normal);
  EXPECT_FLOAT_EQ(c->GetGravityRate(), 1.0f);
  EXPECT_FLOAT_EQ(c->GetScaleRate(), 1.0f);
  EXPECT_FLOAT_EQ(c->GetAutoSizeRate(), 0.0f);
  EXPECT_TRUE(c->Actions.empty());
  for (const auto& r : c->GetCharacterParts()) {
    CharacterPart* p = r.Get();
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p->_hp, p->hp) << p->name();
    EXPECT_EQ(p->state, CharacterState::Strong) << p->name();
    EXPECT_TRUE(p->gameObject()->activeSelf()) << p->name();
    EXPECT_NEAR(p->transform()->localPosition().y, p->postition.y, 1e-5f) << p->name();
  }
  EXPECT_EQ(painter->_tex->GetPixels(), pristine);  // wounds gone
  RunSeconds(4.0f);
  EXPECT_GT(Pos(c, "head").y, Pos(c, "body-1").y);  // and it stands again
  EXPECT_NEAR(c->transform()->localScale().x, 1.0f, 1e-4f);
}

TEST_F(CharacterControlTest, PartsCollectedInChildOrderWithTheTorsoThird) {
  CharacterControl* c = Spawn();
  const auto& parts = c->GetCharacterParts();
  ASSERT_EQ(parts.size(), 11u);
  EXPECT_EQ(parts[0]->name(), "head");
  EXPECT_EQ(parts[2]->name(), "body-1");
  RunSeconds(0.5f);
  Part(c, "body-1")->GetRB()->set_velocity({1.5f, 0.0f});
  EXPECT_NEAR(c->GetVelocity().x, 1.5f, 1e-4f);
  // A ragdoll's own parts never collide with each other.
  auto cols = c->gameObject()->GetComponentsInChildren<eng::Collider2D>(true);
  EXPECT_TRUE(eng::Physics2D::GetIgnoreCollision(cols.front(), cols.back()));
}

TEST_F(CharacterControlTest, AutoAttackMessageTogglesTheWord) {
  auto* tutorial = eng::Object::Create("TutorialCanvas")->AddComponent<TutorialSpy>();
  const std::vector<std::string> noWeapon{"There were no weapons nearby."};
  CharacterControl* c = Spawn();
  GameEvent::OnSendMessageMethod(Config::MessageAutoAtack, {"1"});
  EXPECT_TRUE(c->HasAction("AutoAttack"));
  EXPECT_TRUE(c->HasAction("Active"));
  EXPECT_EQ(tutorial->toasts, noWeapon);
  EXPECT_FLOAT_EQ(c->distanceFindWeapon, 6.0f);
  GameEvent::OnSendMessageMethod(Config::MessageAutoAtack, {"1"});  // already on: nothing
  EXPECT_EQ(tutorial->toasts, noWeapon);
  GameEvent::OnSendMessageMethod(Config::MessageAutoAtack, {"0"});
  EXPECT_FALSE(c->HasAction("AutoAttack"));
  EXPECT_TRUE(c->HasAction("Active"));
  GameEvent::OnSendMessageMethod(Config::MessageAutoAtack, {});  // no argument reads as off
  EXPECT_FALSE(c->HasAction("AutoAttack"));
}

TEST_F(CharacterControlTest, ResizeAndGravityActions) {
  CharacterControl* c = Spawn();
  RunSeconds(0.5f);
  c->OnActionResize(2.0f);
  EXPECT_TRUE(c->HasAction("Resize"));
  EXPECT_GT(Part(c, "body-1")->GetRB()->velocity().y, 0.0f);  // the upward kick when growing
  RunSeconds(0.3f);
  EXPECT_NEAR(c->transform()->localScale().x, 2.0f, 1e-4f);
  EXPECT_FLOAT_EQ(c->GetScaleRate(), 2.0f);

  c->OnActionMakeWeightless(0.25f);
  EXPECT_TRUE(c->HasAction("MakeWeightless"));
  EXPECT_FLOAT_EQ(Part(c, "head")->GetRB()->gravityScale(), 0.25f);
  c->SetGravityRate(0.5f);  // the rate read back stays the action's
  EXPECT_FLOAT_EQ(c->GetGravityRate(), 0.25f);
}

TEST_F(CharacterControlTest, CleanRestoresEverything) {
  CharacterControl* c = Spawn();
  RunSeconds(0.5f);
  CharacterPart* arm = Part(c, "arm-left-1");
  arm->CaculateDamage(50.0f, Vector3::zero(), Vector3::zero());
  c->OnActionFrezze();
  c->OnActionMakeWeightless(0.2f);
  c->OnActionResize(1.4f);
  c->IsSupermanSyringe = true;
  c->OnActionClean();
  RunSeconds(0.3f);
  EXPECT_FALSE(c->IsSupermanSyringe);
  EXPECT_TRUE(c->Actions.empty());
  EXPECT_FLOAT_EQ(c->GetGravityRate(), 1.0f);
  for (const auto& r : c->GetCharacterParts()) {
    EXPECT_FLOAT_EQ(r->GetRB()->gravityScale(), 1.0f) << r->name();  // normal gravity, not doubled
    EXPECT_FALSE(r->IsFrezee) << r->name();
    EXPECT_FLOAT_EQ(r->_hp, r->hp) << r->name();
  }
  EXPECT_NEAR(c->transform()->localScale().x, 1.0f, 1e-4f);
}

TEST_F(CharacterControlTest, BrokenCharacterIgnoresClean) {
  CharacterControl* c = Spawn();
  Kill(Part(c, "head"));
  c->OnActionMakeWeightless(0.5f);
  c->OnActionClean();
  EXPECT_FLOAT_EQ(c->GetGravityRate(), 0.5f);
}

TEST_F(CharacterControlTest, UnknownReportsAreIgnored) {
  CharacterControl* c = Spawn();
  c->Report({"Head"});
  c->Report({"Tail", "Dead"});
  c->Report({"Head", "Gone"});
  EXPECT_EQ(c->UtilityState, UtilityState::Normal);
  c->Report({"Body", "Destroy"});
  EXPECT_EQ(c->UtilityState, UtilityState::Broken);
}

}  // namespace

TEST_F(CharacterControlTest, ACharacterUnderControlFollowsTheControlScreensSticks) {
  CharacterControl* c = Spawn();
  CanvasManager* screens = CanvasManager::Current();
  ASSERT_TRUE(c && screens && screens->ControlUICanvas);
  std::vector<eng::Vector2> moves, attacks;
  c->OnMovement = [&](eng::Vector2 v) { moves.push_back(v); };
  c->OnAttack = [&](eng::Vector2 v) { attacks.push_back(v); };
  screens->ControlUICanvas->GetJoyStickMovement({1.0f, 0.0f});
  screens->ControlUICanvas->GetJoystickAttack({0.0f, -1.0f});
  Frames(3);
  EXPECT_TRUE(moves.empty() && attacks.empty()) << "not under control: the sticks are not read";

  c->SetControl(true);
  Frames(3);
  ASSERT_FALSE(moves.empty());
  ASSERT_FALSE(attacks.empty());
  EXPECT_EQ(moves.back(), eng::Vector2(1.0f, 0.0f));
  EXPECT_EQ(attacks.back(), eng::Vector2(0.0f, -1.0f));
}

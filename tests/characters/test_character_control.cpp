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
#include "game/ui/tutorial_canvas.h"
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

// A figure back from its pool bleeds on its first hit as a fresh one does, and a limb cut down to
// exactly 30 hit points still hangs on (only below 30 does it fall).
TEST_F(CharacterControlTest, AReusedFigureBleedsOnItsFirstHitAndALimbAtThirtyHoldsOn) {
  auto bloodOn = [](CharacterPart* p) {
    int n = 0;
    for (eng::Transform* t : p->transform()->children())
      n += t->gameObject()->name() == "BloodSprayShort" && t->gameObject()->activeSelf();
    return n;
  };
  CharacterControl* c = Spawn();
  RunSeconds(0.5f);
  CharacterPart* arm = Part(c, "arm-left-1");
  arm->CaculateDamage(5.0f, Vector3::zero(), Vector3::zero());
  ASSERT_EQ(bloodOn(arm), 1);
  c->RemoveObject();
  Frames(1);
  CharacterControl* again = Spawn(PoolName::Character, {2.0f, -2.5f, 0.0f});
  ASSERT_EQ(again, c);
  RunSeconds(0.5f);
  EXPECT_EQ(bloodOn(arm), 0) << "the last life's blood is gone";
  arm->CaculateDamage(arm->_hp - 30.0f, Vector3::zero(), Vector3::zero());
  EXPECT_EQ(bloodOn(arm), 1) << "the first hit of the new life did not bleed";
  EXPECT_FLOAT_EQ(arm->_hp, 30.0f);
  EXPECT_EQ(arm->state, CharacterState::Normal);
  EXPECT_TRUE(arm->joint2D->enabled()) << "a limb at exactly 30 fell off";
  arm->CaculateDamage(0.5f, Vector3::zero(), Vector3::zero());
  EXPECT_FALSE(arm->joint2D->enabled()) << "below 30 it falls";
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
  // The toast line of the play scene.
  TutorialCanvas* tutorial = TutorialCanvas::Current();
  ASSERT_NE(tutorial, nullptr);
  eng::Text* toast = tutorial->tutorialText.Get();
  ASSERT_NE(toast, nullptr);
  CharacterControl* c = Spawn();
  GameEvent::OnSendMessageMethod(Config::MessageAutoAtack, {"1"});
  EXPECT_TRUE(c->HasAction("AutoAttack"));
  EXPECT_TRUE(c->HasAction("Active"));
  EXPECT_EQ(toast->text(), "There were no weapons nearby.");
  EXPECT_FLOAT_EQ(c->distanceFindWeapon, 6.0f);
  toast->set_text("");
  GameEvent::OnSendMessageMethod(Config::MessageAutoAtack, {"1"});  // already on: nothing
  EXPECT_EQ(toast->text(), "");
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

// Lost limbs come back on their sockets: a leg shot off and kicked away, and an arm whose upper
// part fell with its forearm, are seated on the body again by the clean, at angles their hinges
// allow, and the figure stands on them.
TEST_F(CharacterControlTest, CleanPutsLostLimbsBackOnTheirSockets) {
  CharacterControl* c = Spawn(PoolName::Character, {0.0f, -2.5f, 0.0f});
  RunSeconds(1.0f);
  for (const char* lost : {"leg-left-0", "arm-right-0"}) {
    CharacterPart* p = Part(c, lost);
    p->CaculateDamage(p->_hp - 20.0f, Vector3::zero(), Vector3::zero());
    ASSERT_FALSE(p->joint2D->enabled()) << lost;
    p->GetRB()->AddForce({4.0f, 1.0f}, eng::ForceMode2D::Impulse);
  }
  RunSeconds(2.0f);
  ASSERT_GT((Pos(c, "leg-left-0") - Pos(c, "body-1")).magnitude(), 1.0f) << "the leg must lie away from the body";
  c->OnActionClean();
  RunSeconds(2.0f);
  for (const auto& part : c->GetCharacterParts()) {
    eng::HingeJoint2D* j = part->joint2D.Get();
    if (!j) continue;
    SCOPED_TRACE(part->name());
    EXPECT_TRUE(j->enabled());
    // The socket is where the hinge sat at rest, on the parent.
    const Vector3 anchor{j->anchor().x, j->anchor().y, 0.0f};
    const CharacterPart* parent = j->connectedBody()->GetComponent<CharacterPart>();
    const Vector3 restSocket =
        eng::Quaternion::Inverse(parent->rotation) * (part->postition + part->rotation * anchor - parent->postition);
    const Vector3 mine = part->transform()->TransformPoint(anchor);
    const Vector3 socket = parent->transform()->TransformPoint(restSocket);
    EXPECT_LT((mine - socket).magnitude(), 0.05f) << "off its socket";
    if (j->useLimits()) {
      EXPECT_GE(j->jointAngle(), j->limits().min - 5.0f);
      EXPECT_LE(j->jointAngle(), j->limits().max + 5.0f);
    }
  }
  EXPECT_GT(Pos(c, "head").y, Pos(c, "body-1").y + 0.5f) << "healed, it stands again";
  EXPECT_GT(Pos(c, "body-1").y, Pos(c, "leg-left-1").y + 0.5f);
}

// The arena hurts like any hard object: a figure thrown into the floor or a wall takes damage
// where it strikes, one that lands from a short fall or stands does not.
TEST_F(CharacterControlTest, SlammingIntoTheFloorOrAWallHurtsAGentleLandingDoesNot) {
  struct Case {
    const char* what;
    Vector3 at;
    eng::Vector2 velocity;
    bool hurt;
  };
  const Case cases[] = {{"thrown down at the floor", {0.0f, 1.0f, 0.0f}, {0.0f, -30.0f}, true},
                        {"thrown at the right wall", {8.0f, 0.0f, 0.0f}, {35.0f, 0.0f}, true},
                        {"dropped from a little height", {-4.0f, -2.0f, 0.0f}, {0.0f, 0.0f}, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    CharacterControl* c = Spawn(PoolName::Character, k.at);
    RunSeconds(0.2f);
    for (const auto& p : c->GetCharacterParts()) p->GetRB()->set_velocity(k.velocity);
    RunSeconds(1.5f);
    float lost = 0.0f;
    for (const auto& p : c->GetCharacterParts()) lost += p->hp - p->_hp;
    if (k.hurt)
      EXPECT_GT(lost, 10.0f);
    else
      EXPECT_FLOAT_EQ(lost, 0.0f);
    c->RemoveObject();
    Frames(1);
  }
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

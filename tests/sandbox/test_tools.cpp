// Joint tools in the real play scene, placed by finger: the joints each tool makes and where they
// hold, one-point hooks, what counts as empty space, one tool per gesture, tools going with the
// bodies they hold, the rope's slack, moving and removing placed tools, and bodies without a body
// of their own.
#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/collider2d.h"
#include "engine/physics/joint2d.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody2d.h"
#include "game/content/tool_templates.h"
#include "game/framework/pool_by_id.h"
#include "game/sandbox/tool_system.h"
#include "tests/sandbox/play_scene_fixture.h"

namespace {

using eng::Vector2;
using eng::Vector3;

class ToolTest : public PlaySceneTest {
 protected:
  void SetUp() override {
    PlaySceneTest::SetUp();
    tools = ToolSystem::Get();
    ASSERT_NE(tools, nullptr);
  }

  void Choose(ToolType t) {
    gm->State = Gameplay::Tool;
    GameEvent::OnSelectToolMethod(t);
  }

  // A crate floating still at a point (no gravity), so joints are measured without it falling.
  ObjectCore* FloatingCrate(Vector2 at) {
    ObjectCore* c = SpawnSystem::Get()->SpawnWithId({at.x, at.y, 0.0f}, PoolName::Wood);
    c->GetComponent<eng::Rigidbody2D>()->set_gravityScale(0.0f);
    Frames(1);
    return c;
  }
  static eng::Rigidbody2D* Body(ObjectCore* c) { return c->GetComponent<eng::Rigidbody2D>(); }

  // Every tool object made so far that is in use.
  std::vector<ToolCore*> LiveTools() const {
    std::vector<ToolCore*> out;
    for (ToolCore* t : eng::World::Get().FindObjectsOfType<ToolCore>())
      if (t->gameObject()->activeInHierarchy()) out.push_back(t);
    return out;
  }
  ToolCore* OnlyTool() const {
    std::vector<ToolCore*> live = LiveTools();
    return live.size() == 1 ? live[0] : nullptr;
  }
  // The world point a joint holds on its connected body (or in the world).
  static Vector2 HeldPoint(const eng::Joint2D* j) {
    if (eng::Rigidbody2D* b = j->connectedBody()) {
      Vector3 w = b->transform()->TransformPoint({j->connectedAnchor().x, j->connectedAnchor().y, 0.0f});
      return {w.x, w.y};
    }
    return j->connectedAnchor();
  }
  static Vector2 At(const eng::Object* o) {
    Vector3 p = o->transform()->position();
    return {p.x, p.y};
  }

  ToolSystem* tools = nullptr;
};

TEST_F(ToolTest, EachToolJoinsTwoBodiesWithItsOwnJointsAtTheTouchedPoints) {
  struct Case {
    ToolType type;
    bool rope;
    float damping, frequency;
  } cases[] = {
      {ToolType::Rope, true, 0, 0},           {ToolType::Wood, false, 1.0f, 20.0f},
      {ToolType::Steel, false, 1.0f, 40.0f},  {ToolType::Spring, false, 0.1f, 1.5f},
      {ToolType::Bandage, false, 0.5f, 4.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(eng::EnumName(c.type));
    ObjectCore* a = FloatingCrate({-3.0f, 1.0f});
    ObjectCore* b = FloatingCrate({2.0f, 1.0f});
    Choose(c.type);
    Gesture({-2.8f, 1.2f}, {2.1f, 0.9f});
    ToolCore* tool = OnlyTool();
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->toolType, c.type);
    EXPECT_EQ(tool->toolPoint, ToolPoint::TwoPoint);
    EXPECT_EQ(tools->ToolSelect, ToolType::None) << "the choice is cleared after one tool";
    ASSERT_EQ(tool->joint2D.size(), 2u);
    eng::Joint2D* j0 = tool->joint2D[0].Get();
    eng::Joint2D* j1 = tool->joint2D[1].Get();
    EXPECT_EQ(j0->connectedBody(), Body(a));
    EXPECT_EQ(j1->connectedBody(), Body(b));
    EXPECT_TRUE(j1->enabled());
    // Each joint holds its body where the finger touched it (the bodies barely moved since).
    EXPECT_LT((HeldPoint(j0) - Vector2{-2.8f, 1.2f}).magnitude(), 0.05f);
    EXPECT_LT((HeldPoint(j1) - Vector2{2.1f, 0.9f}).magnitude(), 0.05f);
    // The free end sits between the joints as a loose body that touches nothing.
    EXPECT_EQ(tool->rb->bodyType(), eng::RigidbodyType2D::Dynamic);
    EXPECT_FALSE(tool->col->enabled());
    const float joined = (Vector2{2.1f, 0.9f} - Vector2{-2.8f, 1.2f}).magnitude();
    if (c.rope) {
      auto* d0 = dynamic_cast<eng::DistanceJoint2D*>(j0);
      auto* d1 = dynamic_cast<eng::DistanceJoint2D*>(j1);
      ASSERT_TRUE(d0 && d1);
      EXPECT_TRUE(d0->maxDistanceOnly());
      EXPECT_FALSE(d0->autoConfigureDistance());
      EXPECT_NEAR(d0->distance(), joined, 0.05f) << "the rope is as long as it was at joining";
      EXPECT_NEAR(d1->distance(), 0.0f, 0.05f);
    } else {
      auto* s0 = dynamic_cast<eng::SpringJoint2D*>(j0);
      auto* s1 = dynamic_cast<eng::SpringJoint2D*>(j1);
      ASSERT_TRUE(s0 && s1);
      EXPECT_FLOAT_EQ(s0->dampingRatio(), c.damping);
      EXPECT_FLOAT_EQ(s0->frequency(), c.frequency);
      EXPECT_FLOAT_EQ(s1->dampingRatio(), 1.0f);
      EXPECT_FLOAT_EQ(s1->frequency(), 99.0f);
      EXPECT_FALSE(s0->autoConfigureDistance());
      EXPECT_NEAR(s0->distance(), joined, 0.05f) << "the spring rests at the length it was joined at";
    }
    // The line runs between the free end and the first anchor.
    ASSERT_EQ(tool->lineRenderer->positionCount(), 2);
    Vector3 p0 = tool->lineRenderer->GetPosition(0), p1 = tool->lineRenderer->GetPosition(1);
    EXPECT_LT((Vector2{p0.x, p0.y} - At(tool->sPoint.Get())).magnitude(), 0.1f);
    EXPECT_LT((Vector2{p1.x, p1.y} - At(tool->ePoint.Get())).magnitude(), 1e-3f);
    tool->RemoveObject();
    a->RemoveObject();
    b->RemoveObject();
    Frames(1);
  }
}

TEST_F(ToolTest, ReleaseOverEmptySpaceOrSkippedLayersHangsTheBodyFromThatPoint) {
  // Empty air, the floor (20), another tool's end (10) and a query box (29) all count as nothing.
  ObjectCore* hookHolder = FloatingCrate({6.0f, 3.0f});
  Choose(ToolType::Rope);
  Gesture({6.0f, 3.0f}, {6.0f, 5.0f});
  ToolCore* hook = OnlyTool();
  ASSERT_NE(hook, nullptr);
  const Vector2 hookEnd = At(hook->sPoint.Get());
  eng::Object* query = eng::Object::Create("query box");
  query->set_layer(29);
  query->transform()->SetPosition({-6.0f, 4.0f, 0.0f});
  query->AddComponent<eng::BoxCollider2D>()->set_size({1.0f, 1.0f});
  (void)hookHolder;

  struct Case {
    const char* what;
    Vector2 release;
  } cases[] = {{"air", {0.0f, 4.0f}}, {"floor", {0.0f, -5.0f}}, {"tool end", hookEnd}, {"query box", {-6.0f, 4.0f}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ObjectCore* crate = FloatingCrate({0.0f, 1.0f});
    Choose(ToolType::Spring);
    Gesture({0.1f, 1.1f}, c.release);
    ToolCore* tool = nullptr;
    for (ToolCore* t : LiveTools())
      if (t != hook) tool = t;
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->toolPoint, ToolPoint::OnePoint);
    EXPECT_EQ(tool->rb->bodyType(), eng::RigidbodyType2D::Static) << "a fixed hook";
    EXPECT_TRUE(tool->col->enabled()) << "the hook can be grabbed";
    EXPECT_FALSE(tool->joint2D[1]->enabled());
    EXPECT_LT((At(tool->sPoint.Get()) - c.release).magnitude(), 0.05f);
    auto* spring = dynamic_cast<eng::SpringJoint2D*>(tool->joint2D[0].Get());
    EXPECT_NEAR(spring->distance(), (c.release - Vector2{0.1f, 1.1f}).magnitude(), 0.05f);
    tool->RemoveObject();
    crate->RemoveObject();
    Frames(1);
  }
}

TEST_F(ToolTest, AHookedBodyHangsAtTheRopesLengthAndARopeGoesSlackWhenPushedTogether) {
  ObjectCore* crate = SpawnSystem::Get()->SpawnWithId({0.0f, 2.0f, 0.0f}, PoolName::Wood);
  Frames(1);
  Choose(ToolType::Rope);
  // Hook it from 1.5 above its top: it falls and stops hanging at the rope's length.
  Gesture({0.0f, 2.4f}, {0.0f, 3.9f});
  ToolCore* rope = OnlyTool();
  ASSERT_NE(rope, nullptr);
  RunSeconds(2.0f);
  const float length = (At(rope->sPoint.Get()) - At(rope->ePoint.Get())).magnitude();
  EXPECT_NEAR(length, 1.5f, 0.1f) << "pulled by gravity it stops at its length";
  EXPECT_GT(At(crate->gameObject()).y, -1.0f) << "it hangs, far above the floor";

  // Two floating crates tied by a rope: pushed together the rope slackens, pulled apart it holds.
  rope->RemoveObject();
  crate->RemoveObject();
  ObjectCore* a = FloatingCrate({-2.0f, 0.0f});
  ObjectCore* b = FloatingCrate({2.0f, 0.0f});
  Choose(ToolType::Rope);
  Gesture({-2.0f, 0.0f}, {2.0f, 0.0f});
  ASSERT_NE(OnlyTool(), nullptr);
  Body(a)->set_velocity({2.0f, 0.0f});
  Body(b)->set_velocity({-2.0f, 0.0f});
  RunSeconds(0.5f);
  EXPECT_LT(At(b->gameObject()).x - At(a->gameObject()).x, 3.0f) << "a rope does not push apart";
  Body(a)->set_velocity({-6.0f, 0.0f});
  Body(b)->set_velocity({6.0f, 0.0f});
  RunSeconds(1.0f);
  EXPECT_LT(At(b->gameObject()).x - At(a->gameObject()).x, 4.2f) << "pulled apart it stops at its length";
}

TEST_F(ToolTest, ReleasingOverTheFirstBodyJoinsBothEndsToIt) {
  ObjectCore* crate = FloatingCrate({0.0f, 0.0f});
  Choose(ToolType::Steel);
  Gesture({-0.3f, 0.0f}, {0.3f, 0.2f});
  ToolCore* tool = OnlyTool();
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(tool->toolPoint, ToolPoint::TwoPoint);
  EXPECT_EQ(tool->joint2D[0]->connectedBody(), Body(crate));
  EXPECT_EQ(tool->joint2D[1]->connectedBody(), Body(crate));
}

TEST_F(ToolTest, OneToolPerGestureAndNoneWithoutAChoice) {
  ObjectCore* a = FloatingCrate({-2.0f, 0.0f});
  FloatingCrate({2.0f, 0.0f});
  // The tool state with nothing chosen: the touch falls back to play and places nothing.
  gm->State = Gameplay::Tool;
  Gesture({-2.0f, 0.0f}, {2.0f, 0.0f});
  EXPECT_TRUE(LiveTools().empty());
  EXPECT_EQ(gm->State, Gameplay::Ingame);
  // That touch dragged the crate in play: put it back.
  a->transform()->SetPosition({-2.0f, 0.0f, 0.0f});
  Body(a)->set_velocity({0.0f, 0.0f});
  Frames(1);
  Choose(ToolType::Wood);
  Gesture({-2.0f, 0.0f}, {2.0f, 0.0f});
  EXPECT_EQ(LiveTools().size(), 1u);
  EXPECT_EQ(tools->ToolSelect, ToolType::None);
  // The same gesture again places nothing until a tool is chosen again.
  gm->State = Gameplay::Tool;
  Gesture({-2.0f, 0.0f}, {2.0f, 0.0f});
  EXPECT_EQ(LiveTools().size(), 1u);
}

TEST_F(ToolTest, AToolGoesWithEitherBodyItHolds) {
  struct Case {
    const char* what;
    bool second;  // act on the second body (else the first)
    bool breakIt;  // break the character (else return it to its pool)
  } cases[] = {{"first pooled", false, false}, {"second pooled", true, false},
               {"first broken", false, true},  {"second broken", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CharacterControl* a = StillCharacter({-2.5f, -2.0f, 0.0f});
    CharacterControl* b = StillCharacter({2.5f, -2.0f, 0.0f});
    const Vector3 ta = Pos(a, "body-0"), tb = Pos(b, "body-0");
    Choose(ToolType::Bandage);
    Gesture({ta.x, ta.y}, {tb.x, tb.y}, 0);
    ToolCore* tool = OnlyTool();
    ASSERT_NE(tool, nullptr);
    ASSERT_EQ(tool->toolPoint, ToolPoint::TwoPoint);
    CharacterControl* target = c.second ? b : a;
    if (c.breakIt)
      target->UtilityState = UtilityState::Broken;
    else
      target->RemoveObject();
    Frames(1);
    EXPECT_FALSE(tool->gameObject()->activeSelf()) << "gone within a frame";
    EXPECT_EQ(tool->joint2D[0]->connectedBody(), nullptr);
    EXPECT_EQ(tool->joint2D[1]->connectedBody(), nullptr);
    EXPECT_EQ(tool->lineRenderer->GetPosition(0), Vector3::zero());
    a->RemoveObject();
    b->RemoveObject();
    Frames(1);
  }
}

TEST_F(ToolTest, APlacedHookIsMovedByItsEndAndRemovedByTappingItsLine) {
  ObjectCore* crate = FloatingCrate({0.0f, 0.0f});
  ObjectCore* left = FloatingCrate({0.0f, -2.0f});
  ObjectCore* right = FloatingCrate({4.0f, -2.0f});
  Choose(ToolType::Rope);
  Gesture({0.0f, 0.0f}, {0.0f, 3.0f});
  ToolCore* hook = OnlyTool();
  ASSERT_NE(hook, nullptr);
  // In play the hook's end follows the finger.
  gm->State = Gameplay::Ingame;
  Gesture({0.0f, 3.0f}, {2.0f, 4.0f});
  EXPECT_LT((At(hook->sPoint.Get()) - Vector2{2.0f, 4.0f}).magnitude(), 0.05f);
  EXPECT_FALSE(hook->IsMove);

  // A two-point tool: its free end cannot be touched, its line can; touching the line moves
  // nothing, and in remove mode the tap takes the tool away.
  Choose(ToolType::Spring);
  Gesture({4.0f, -1.8f}, {0.0f, -1.8f});
  ToolCore* spring = nullptr;
  for (ToolCore* t : LiveTools())
    if (t != hook) spring = t;
  ASSERT_NE(spring, nullptr);
  Frames(2);
  gm->State = Gameplay::Ingame;
  const Vector2 mid{2.0f, -1.8f};
  TouchDown(mid);
  Frames(2);
  EXPECT_FALSE(spring->IsMove) << "the line's trigger never starts a move";
  TouchUp();
  Frames(2);
  gm->State = Gameplay::Remove;
  TouchDown(mid);
  TouchUp(1);
  Frames(3);
  EXPECT_FALSE(spring->gameObject()->activeSelf());
  EXPECT_TRUE(crate->IsEnable() && left->IsEnable() && right->IsEnable()) << "only the tool was removed";
  // The pool hands the same tool out again as a fresh one-point tool.
  Choose(ToolType::Spring);
  Gesture({4.0f, -2.0f}, {4.0f, 0.0f});
  std::vector<ToolCore*> live = LiveTools();
  ASSERT_EQ(live.size(), 2u);
  ToolCore* again = live[0] == hook ? live[1] : live[0];
  EXPECT_EQ(again, spring) << "reused from the pool";
  EXPECT_EQ(again->toolPoint, ToolPoint::OnePoint);
  EXPECT_EQ(again->joint2D[1]->connectedBody(), nullptr);
}

TEST_F(ToolTest, CollidersWithoutTheirOwnBody) {
  // A compound body: the collider sits on a child without a body. The tool holds the parent's
  // body at the touched point.
  eng::Object* compound = eng::Object::Create("compound");
  compound->transform()->SetPosition({-3.0f, 1.0f, 0.0f});
  auto* body = compound->AddComponent<eng::Rigidbody2D>();
  body->set_gravityScale(0.0f);
  eng::Object* arm = eng::Object::Create("arm", compound);
  arm->transform()->SetLocalPosition({1.0f, 0.0f, 0.0f});
  arm->AddComponent<eng::BoxCollider2D>()->set_size({1.0f, 1.0f});
  // A wall with no body at all.
  eng::Object* wall = eng::Object::Create("wall");
  wall->transform()->SetPosition({3.0f, 1.0f, 0.0f});
  wall->AddComponent<eng::BoxCollider2D>()->set_size({1.0f, 1.0f});
  Frames(1);

  // Starting on the wall is refused: there is nothing to hold.
  Choose(ToolType::Rope);
  Gesture({3.0f, 1.0f}, {0.0f, 3.0f});
  EXPECT_TRUE(LiveTools().empty());
  EXPECT_EQ(tools->ToolSelect, ToolType::Rope) << "nothing was placed, the choice stays";

  // From the compound's child to the wall: the parent's body at the touch, the world at the wall.
  Gesture({-1.8f, 1.2f}, {3.1f, 0.9f});
  ToolCore* tool = OnlyTool();
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(tool->toolPoint, ToolPoint::TwoPoint);
  EXPECT_EQ(tool->joint2D[0]->connectedBody(), body);
  EXPECT_LT((HeldPoint(tool->joint2D[0].Get()) - Vector2{-1.8f, 1.2f}).magnitude(), 0.05f);
  EXPECT_EQ(tool->joint2D[1]->connectedBody(), nullptr);
  EXPECT_LT((HeldPoint(tool->joint2D[1].Get()) - Vector2{3.1f, 0.9f}).magnitude(), 0.05f);
  Frames(30);
  EXPECT_TRUE(tool->gameObject()->activeSelf()) << "the world end never counts as gone";
}

TEST_F(ToolTest, APauseMidGesturePlacesTheToolWhereTheFingerWas) {
  ObjectCore* crate = FloatingCrate({0.0f, 0.0f});
  Choose(ToolType::Wood);
  TouchDown({0.0f, 0.0f});
  TouchMove({0.0f, 2.5f}, 1);
  Frames(3);
  gm->GameState = GameState::Pause;
  Frames(2);
  ToolCore* tool = OnlyTool();
  ASSERT_NE(tool, nullptr);
  EXPECT_FALSE(tools->isConnected) << "the gesture ended with the pause";
  EXPECT_EQ(tool->joint2D[0]->connectedBody(), Body(crate));
  EXPECT_LT((At(tool->sPoint.Get()) - Vector2{0.0f, 2.5f}).magnitude(), 0.05f);
  gm->GameState = GameState::Default;
  TouchUp();
  Frames(2);
  // The next touch begins no second half-placed tool.
  gm->State = Gameplay::Tool;
  Gesture({0.0f, 0.0f}, {1.0f, 2.0f});
  EXPECT_EQ(LiveTools().size(), 1u);
}

TEST_F(ToolTest, EveryTemplateCarriesItsTypeAndTwoJointsOfItsKind) {
  for (const ToolSystem::ToolTemplate& t : content::ToolTemplates()) {
    SCOPED_TRACE(eng::EnumName(t.toolType));
    eng::Object* o = PoolByID::Get()->GetPrefab(t.prefab, false);
    ASSERT_NE(o, nullptr);
    ToolCore* core = o->GetComponent<ToolCore>();
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(core->toolType, t.toolType);
    EXPECT_EQ(o->tag(), "Tool");
    ASSERT_TRUE(core->sPoint);
    std::vector<eng::Joint2D*> joints = core->sPoint->GetComponents<eng::Joint2D>();
    ASSERT_EQ(joints.size(), 2u);
    for (eng::Joint2D* j : joints) {
      const bool distance = dynamic_cast<eng::DistanceJoint2D*>(j) != nullptr;
      EXPECT_EQ(distance, t.toolType == ToolType::Rope);
    }
  }
}

}  // namespace

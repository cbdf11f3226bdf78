// A spawnable object of several bodies that is not a character: its bodies keep apart from each
// other, a touch on any body selects the whole, and wind and gravity push body by body.
#include <cmath>
#include <vector>

#include "engine/core/enum_table.h"

#include "engine/physics/collider2d.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody2d.h"
#include "game/sandbox/game_event.h"
#include "game/sandbox/skin_handle.h"
#include "tests/sandbox/play_scene_fixture.h"

namespace {

using eng::Vector2;

// Builds a several-bodied object by hand inside the play scene, with one weightless child body for
// each x under a root tagged "Object". The collision and skin components go on the root after the
// children exist, and a frame runs before the skin is handed to the test. Tests then call the push
// methods directly or raise the global touch events, and read the bodies' velocities or the drag
// state.
class SkinHandleTest : public PlaySceneTest {
 protected:
  // Three boxes in a row at these x, under one skin.
  SkinHandle* Skin(std::vector<float> xs, float y = -3.0f) {
    eng::Object* root = eng::Object::Create("Skin");
    root->set_tag("Object");
    for (float x : xs) {
      eng::Object* o = eng::Object::Create("body", root);
      o->transform()->SetPosition({x, y, 0.0f});
      o->AddComponent<eng::Rigidbody2D>()->set_gravityScale(0.0f);
      // 1.2 wide at a spacing of 1 makes neighbours overlap by 0.2, so physics would push them
      // apart if a pair were not ignored.
      o->AddComponent<eng::BoxCollider2D>()->set_size({1.2f, 0.6f});  // overlapping neighbours
    }
    root->AddComponent<IgnoreCollision>();
    auto* skin = root->AddComponent<SkinHandle>();
    Frames(1);
    return skin;
  }
};

TEST_F(SkinHandleTest, ItsOwnBodiesNeverTouchEachOther) {
  SkinHandle* skin = Skin({0.0f, 1.0f, 2.0f});
  ASSERT_EQ(skin->rigidbody2Ds.size(), 3u);
  auto cols = skin->gameObject()->GetComponentsInChildren<eng::Collider2D>(true);
  for (size_t i = 0; i < cols.size(); ++i)
    for (size_t j = i + 1; j < cols.size(); ++j) EXPECT_TRUE(eng::Physics2D::GetIgnoreCollision(cols[i], cols[j]));
  RunSeconds(0.5f);
  // Overlapping boxes that ignore each other stay where they were put.
  EXPECT_NEAR(skin->rigidbody2Ds[1]->position().x, 1.0f, 0.01f);
}

TEST_F(SkinHandleTest, WindAndGravityPushEachBodyByItsOwnDistance) {
  // The cursor is at x = 0 with a reach of 5. The bodies at 1 and 3 are inside it and the one at 7
  // is outside. All lie to the right, so "toward the cursor" means negative x, hence the minus
  // before sign in the checks.
  struct Case {
    PowerType type;
    float sign;  // +1 toward the cursor
  } cases[] = {{PowerType::Wind, -1.0f}, {PowerType::Gravity, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(eng::EnumName(c.type));
    SkinHandle* skin = Skin({1.0f, 3.0f, 7.0f});
    skin->PowerData.PowerType = c.type;
    skin->PowerData.PowerPosition = {0.0f, -3.0f};
    skin->PowerData.PowerSize = 5.0f;
    skin->PowerData.PowerScale = 1.0f;
    if (c.type == PowerType::Wind) skin->WindPower();
    else skin->GravityPower();
    const float near = skin->rigidbody2Ds[0]->velocity().x, far = skin->rigidbody2Ds[1]->velocity().x;
    EXPECT_GT(near * -c.sign, 0.0f) << "the body right of the cursor moves away (wind) or toward it";
    EXPECT_GT(far * -c.sign, 0.0f);
    EXPECT_GT(std::fabs(near), std::fabs(far)) << "the nearer body takes more";
    EXPECT_FLOAT_EQ(skin->rigidbody2Ds[2]->velocity().x, 0.0f) << "out of reach";
    // Takes this skin out of play before the next case builds another in the same place.
    skin->gameObject()->SetActive(false);
  }
}

TEST_F(SkinHandleTest, ATouchOnAnyBodySelectsTheWholeAndReEnablingKeepsOneSubscription) {
  // The scene has subscribers of its own, so the test compares against these counts rather than
  // absolute ones.
  const int began = GameEvent::OnTouchBegan.count(), ended = GameEvent::OnTouchEnded.count();
  SkinHandle* skin = Skin({0.0f, 3.0f});
  skin->gameObject()->SetActive(false);
  skin->gameObject()->SetActive(true);
  EXPECT_EQ(GameEvent::OnTouchBegan.count(), began + 1);
  EXPECT_EQ(GameEvent::OnTouchEnded.count(), ended + 1);
  eng::RaycastHit2D hit;
  // The second body is hit, not the first, to show that the selection does not depend on which
  // body is touched.
  hit.collider = skin->rigidbody2Ds[1]->GetComponent<eng::Collider2D>();
  GameEvent::OnTouchBeganMethod(hit);
  EXPECT_EQ(skin->DragState, DragState::Selection);
  skin->DragState = DragState::None;
  // An end that arrives with no selection must leave the state at None.
  skin->OnTouchEnded({});
  EXPECT_EQ(skin->DragState, DragState::None);
  GameEvent::OnTouchBeganMethod(hit);
  GameEvent::OnTouchEndedMethod(Vector2{});
  EXPECT_EQ(skin->DragState, DragState::None) << "one end undoes one begin";
}

}  // namespace

// Powers in the real play scene, driven by finger: what each cursor broadcasts and when, where the
// cursor may go, the late fire hide, the lightning bolt, the laser beam's timeline and its cut, the
// teleport's carry, and a power deselected while a finger drives it.
#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/sprite_slicer.h"
#include "engine/ui/ui_system.h"
#include "game/content/arena.h"
#include "game/content/power_templates.h"
#include "game/framework/pool_by_id.h"
#include "game/sandbox/block_manager.h"
#include "game/sandbox/power_systerm.h"
#include "game/ui/canvas_manager.h"
#include "tests/sandbox/play_scene_fixture.h"

namespace {

using eng::Vector2;
using eng::Vector3;

// Subscribes to the influence event once the play scene is loaded and copies each broadcast record
// into a list, which the tests count and inspect. A typical test chooses a power, scripts a touch,
// advances frames, then reads the cursor component and the recorded list. Tests that count
// broadcasts empty the list after choosing, so that only the touch is measured. Crates are spawned
// directly, and the cuts made by the laser are measured by counting the live pieces.
class PowerTest : public PlaySceneTest {
 protected:
  void SetUp() override {
    PlaySceneTest::SetUp();
    powers = PowerSysterm::Get();
    ASSERT_NE(powers, nullptr);
    // Records arrive in broadcast order, so front() is the first one since the last clear and
    // back() is the latest.
    GameEvent::OnInfluenceOfPower.Add(nullptr, "heard", [this](PowerData d) { heard.push_back(d); });
  }

  // The state is set before the event is raised, so handlers of the selection already see the
  // Power state. A test that needs another state must set it after this call.
  void Choose(PowerType t) {
    gm->State = Gameplay::Power;
    GameEvent::OnSelectPowerMethod(t);
  }
  // Finds the cursor by its dynamic type, so tests do not depend on the order of the powers list.
  // It gives nullptr when no entry is a T, and callers use the result unchecked, so T must be one
  // of the scene's powers.
  template <class T>
  T* CursorOf() const {
    for (const eng::Ref<PowerCore>& r : powers->powers)
      if (auto* c = dynamic_cast<T*>(r.Get())) return c;
    return nullptr;
  }
  static Vector2 At(const eng::Component* c) {
    Vector3 p = c->transform()->position();
    return {p.x, p.y};
  }
  int Heard(PowerType t) const {
    int n = 0;
    for (const PowerData& d : heard) n += d.PowerType == t ? 1 : 0;
    return n;
  }
  // Zero gravity keeps a floating crate where it was put, so any change comes from the power under
  // test. The frame at the end lets the scene update once with the new crate before the test goes
  // on.
  ObjectCore* Crate(Vector2 at, bool floating = true) {
    ObjectCore* c = SpawnSystem::Get()->SpawnWithId({at.x, at.y, 0.0f}, PoolName::Wood);
    if (floating) c->GetComponent<eng::Rigidbody2D>()->set_gravityScale(0.0f);
    Frames(1);
    return c;
  }
  // Live objects made by the slicer's cut.
  static int Pieces() {
    int n = 0;
    // A piece that still exists but is switched off is left out, so the count returns to 0 once
    // the halves have faded.
    for (content::SliceDebris* d : eng::World::Get().FindObjectsOfType<content::SliceDebris>())
      n += d->gameObject()->activeInHierarchy() ? 1 : 0;
    return n;
  }

  PowerSysterm* powers = nullptr;
  std::vector<PowerData> heard;
};

// Each condition is broken on its own: first the right state with no power chosen, then Wind
// chosen while the state is Ingame.
TEST_F(PowerTest, NothingWithoutAChoiceOrOutsideThePowerState) {
  gm->State = Gameplay::Power;
  TouchDown({0, 0});
  TouchUp(3);
  Frames(5);
  EXPECT_TRUE(heard.empty());
  for (const eng::Ref<PowerCore>& c : powers->powers) EXPECT_FALSE(c->IsActive());
  // A chosen power outside the Power state does nothing either.
  Choose(PowerType::Wind);
  // Dropped so that a record sent by the choice itself cannot be taken for one caused by the tap.
  heard.clear();
  gm->State = Gameplay::Ingame;
  TouchDown({0, 0});
  TouchUp(3);
  Frames(5);
  EXPECT_EQ(Heard(PowerType::Wind), 0);
  EXPECT_FALSE(CursorOf<WindPower>()->IsActive());
}

TEST_F(PowerTest, AHeldWindBroadcastsEveryFrameFromWhereTheCursorWasThenSwitchesOff) {
  ObjectCore* crate = Crate({1.0f, 0.0f});
  Choose(PowerType::Wind);
  heard.clear();
  TouchDown({0.0f, 0.0f});
  TouchMove({2.0f, 1.0f}, 3);
  // Ten frames are enough for the cursor to settle at the finger. Its place before and after a
  // move is then practically the same, which lets the last broadcast be checked against the
  // finger's position below.
  Frames(10);
  WindPower* wind = CursorOf<WindPower>();
  EXPECT_TRUE(wind->IsActive());
  EXPECT_LT((At(wind) - Vector2{2.0f, 1.0f}).magnitude(), 0.1f);
  // Held still, a drag every frame: a broadcast every frame.
  const int before = Heard(PowerType::Wind);
  Frames(5);
  EXPECT_EQ(Heard(PowerType::Wind) - before, 5);
  EXPECT_EQ(crate->PowerData.PowerType, PowerType::Wind) << "every live object hears it";
  // Each broadcast carries the cursor's place before the move it precedes.
  ASSERT_FALSE(heard.empty());
  EXPECT_LT((heard.back().PowerPosition - Vector2{2.0f, 1.0f}).magnitude(), 0.1f);
  TouchUp();
  Frames(2);
  // The zero record has to come last, because an object keeps the record it heard most recently.
  // If a wind record followed it, the crate would stay under the wind after the touch.
  EXPECT_EQ(heard.back(), PowerData{}) << "the finger lifts: the all-zero record";
  EXPECT_EQ(crate->PowerData.PowerType, PowerType::None);
  EXPECT_FALSE(wind->IsActive());
}

TEST_F(PowerTest, LightningAndLaserActOncePerTouchWhereItBeganAndStayShown) {
  struct Case {
    PowerType type;
  } cases[] = {{PowerType::Lighting}, {PowerType::Laser}};
  for (const Case& c : cases) {
    SCOPED_TRACE(eng::EnumName(c.type));
    Choose(c.type);
    heard.clear();
    TouchDown({-2.0f, 1.0f});
    TouchMove({3.0f, 2.0f}, 2);
    TouchUp(6);
    Frames(8);
    EXPECT_EQ(Heard(c.type), 1);
    ASSERT_FALSE(heard.empty());
    // The touch begins at (-2, 1) and is dragged to (3, 2), so a broadcast sent late or from the
    // finger's current place would miss this by about 5 units.
    EXPECT_LT((heard.front().PowerPosition - Vector2{-2.0f, 1.0f}).magnitude(), 0.05f);
    PowerCore* cursor = powers->Power.Get();
    ASSERT_NE(cursor, nullptr);
    EXPECT_LT((At(cursor) - Vector2{-2.0f, 1.0f}).magnitude(), 0.05f) << "a drag does not move it";
    EXPECT_TRUE(cursor->IsActive()) << "it stays after the touch";
    // Longer than the bolt's 2 s and the beam's 1 s, so nothing shown by one case is left over in
    // the next.
    RunSeconds(2.5f);
  }
}

TEST_F(PowerTest, TheLightningBoltStrikesFromTheViewsTopAndGoesAfterTwoSeconds) {
  Choose(PowerType::Lighting);
  TouchDown({1.0f, -1.0f});
  TouchUp(2);
  Frames(3);
  const ObjectTemplate* bolt = CursorOf<LightingPower>()->lightingTemplate;
  ASSERT_NE(bolt, nullptr);
  ASSERT_EQ(PoolByID::Get()->InstanceCount(bolt), 1);
  eng::Object* shown = nullptr;
  // rfind with position 0 is a prefix test, so it matches any name that starts with "Bolt". The
  // pool count of 1 above keeps the match unambiguous.
  for (eng::LineRenderer* l : eng::World::Get().FindObjectsOfType<eng::LineRenderer>())
    if (l->gameObject()->name().rfind("Bolt", 0) == 0) shown = l->gameObject();
  ASSERT_NE(shown, nullptr);
  auto* line = shown->GetComponent<eng::LineRenderer>();
  // Line points are turned from the bolt's local space into world space. Point 0 is the upper end
  // and the last point is where it strikes.
  const Vector3 strike = shown->transform()->TransformPoint(line->GetPosition(line->positionCount() - 1));
  const Vector3 top = shown->transform()->TransformPoint(line->GetPosition(0));
  EXPECT_LT((Vector2{strike.x, strike.y} - Vector2{1.0f, -1.0f}).magnitude(), 0.05f);
  EXPECT_GT(top.y, eng::Camera::main()->orthographicSize()) << "from above the view";
  // Brackets the 2 s lifetime from both sides: still shown after 1.9 s plus the few frames already
  // run, gone after 2.1 s.
  RunSeconds(1.9f);
  EXPECT_TRUE(shown->activeSelf());
  RunSeconds(0.2f);
  EXPECT_FALSE(shown->activeSelf()) << "back in its pool after 2 s";
}

TEST_F(PowerTest, FireStaysUpBrieflyAfterTheFingerAndANewTouchKeepsIt) {
  Choose(PowerType::Fire);
  FirePower* fire = CursorOf<FirePower>();
  TouchDown({0, 0});
  TouchUp(3);
  Frames(4);
  EXPECT_TRUE(fire->IsActive());
  // 0.6 s is short of the 0.7 s delay and the next 0.2 s brings the total to 0.8 s, just past it.
  RunSeconds(0.6f);
  EXPECT_TRUE(fire->IsActive());
  RunSeconds(0.2f);
  EXPECT_FALSE(fire->IsActive()) << "hidden 0.7 s after the finger lifted";
  // Lifted, then touched again within the 0.7 s: it does not hide under the new finger.
  TouchDown({0, 0});
  TouchUp(3);
  Frames(4);
  RunSeconds(0.4f);
  TouchDown({1, 0});
  Frames(2);
  // 0.4 s before the new touch and 0.6 s under it make 1.0 s since the first lift. A hide still
  // pending from that lift would have fired at 0.7 s, so a visible cursor proves it was dropped.
  RunSeconds(0.6f);
  EXPECT_TRUE(fire->IsActive());
  TouchUp();
  Frames(2);
  RunSeconds(0.8f);
  EXPECT_FALSE(fire->IsActive());
}

TEST_F(PowerTest, TheCursorNeverLeavesTheArena) {
  Choose(PowerType::Gravity);
  TouchDown({0, 0});
  TouchMove({-30.0f, 40.0f}, 2);
  Frames(5);
  BlockManager* b = BlockManager::Get();
  const Vector2 at = At(CursorOf<GravityPower>());
  // Only float rounding is allowed here: the cursor must sit on the bound itself, not merely near
  // it. The bounds are read from the BlockManager, so the test follows the arena's size.
  EXPECT_FLOAT_EQ(at.x, b->GetXMin());
  EXPECT_FLOAT_EQ(at.y, b->GetYMax());
  TouchUp();
  Frames(2);
}

TEST_F(PowerTest, TheWaterBandStepsTowardTheDragWithinItsDepth) {
  Choose(PowerType::Water);
  WaterPower* water = CursorOf<WaterPower>();
  water->gameObject()->SetActive(true);
  // One call moves the band by 0.003 in the direction of the drag. A drag of 0.05 is too short to
  // move it. The result is held between -9.5 and 0: -9.499 would step down to -9.502 and ends at
  // -9.5, while -0.001 would step up to 0.002 and ends at 0.
  struct Case {
    float y, startY, endY, expect;
  } cases[] = {{-1.0f, 0.0f, 1.0f, -0.997f}, {-1.0f, 0.0f, -1.0f, -1.003f},
               {-1.0f, 0.0f, 0.05f, -1.0f},  {-9.499f, 0.0f, -3.0f, -9.5f}, {-0.001f, 0.0f, 2.0f, 0.0f}};
  for (const Case& c : cases) {
    // Each case sets its own height and drag ends, so no case builds on the step of the one
    // before.
    water->transform()->SetPosition({0.0f, c.y, 0.0f});
    powers->startPosition = {0.0f, c.startY};
    powers->endPosition = {0.0f, c.endY};
    powers->CaculateWaterPosition();
    EXPECT_NEAR(water->transform()->position().y, c.expect, 1e-4f);
  }
}

TEST_F(PowerTest, ALaserBeamGrowsCutsRetractsAndGoesBack) {
  ObjectCore* crate = Crate({2.0f, -4.0f}, false);  // resting on the floor
  Frames(30);
  Choose(PowerType::Laser);
  LaserPower* laser = CursorOf<LaserPower>();
  TouchDown({2.0f, 3.0f});
  TouchUp(2);
  Frames(1);
  ASSERT_EQ(PoolByID::Get()->InstanceCount(laser->lightingTemplate), 1);
  LaserPowerHandle* handle = nullptr;
  // Keeps the last handle found, which is unambiguous because the pool has just been checked to
  // hold one instance.
  for (LaserPowerHandle* h : eng::World::Get().FindObjectsOfType<LaserPowerHandle>()) handle = h;
  ASSERT_NE(handle, nullptr);
  // endTween is the beam's target and is known at once, while endPosition is the moving tip, so
  // the two are checked at different times.
  EXPECT_NEAR(handle->endTween.y, content::kFloorTopY, 0.05f) << "it stops on the floor";
  EXPECT_NEAR(handle->endTween.x, 2.0f, 0.05f);
  RunSeconds(0.1f);
  EXPECT_GT(handle->endPosition.y, -4.0f) << "still growing";
  EXPECT_TRUE(crate->IsEnable()) << "no cut before the beam has grown";
  // About 0.3 s into the beam, when it has reached the floor and the cut has been made.
  RunSeconds(0.2f);
  EXPECT_NEAR(handle->endPosition.y, content::kFloorTopY, 0.05f);
  ASSERT_TRUE(handle->beamEnd);
  EXPECT_TRUE(handle->beamEnd->activeSelf()) << "the end flash";
  EXPECT_FALSE(crate->gameObject()->activeSelf()) << "the crate was cut";
  EXPECT_EQ(crate->UtilityState, UtilityState::Broken);
  EXPECT_EQ(Pieces(), 2) << "into two halves";
  // The total is now about 0.6 s, still before the retraction starts at 0.75 s. The next 0.5 s
  // takes it to 1.1 s, past the beam's whole life.
  RunSeconds(0.3f);
  EXPECT_NEAR(handle->startPosition.y, 3.0f, 0.05f) << "retracting only from 0.75 s";
  RunSeconds(0.5f);
  EXPECT_FALSE(handle->gameObject()->activeSelf()) << "back in its pool after 1 s";
  EXPECT_FALSE(handle->beam->activeSelf());
  // The halves fall, fade after 3 s and the crate goes back to its pool a second later.
  RunSeconds(3.5f);
  EXPECT_EQ(Pieces(), 0);
  EXPECT_TRUE(PoolManager::Get()->IsQueued(crate->gameObject()));
}

TEST_F(PowerTest, TheLaserCutsOnlySliceablesItCrossesAndNotUnderTheInterface) {
  ObjectCore* beside = Crate({-3.0f, 0.0f});
  ObjectCore* below = Crate({3.0f, -1.0f});
  CharacterControl* person = StillCharacter({0.0f, -2.0f, 0.0f});
  Frames(10);
  SliceHandle* slicer = SliceHandle::Get();
  ASSERT_NE(slicer, nullptr);
  // A cut down through the character and beside a crate: nothing is cut (characters are cut by
  // their own reaction, not the slicer).
  slicer->SlideOnePoint({0.0f, 3.0f}, {0.0f, -4.5f});
  EXPECT_TRUE(beside->IsEnable());
  EXPECT_TRUE(person->IsEnable());
  EXPECT_EQ(Pieces(), 0);
  // The pointer over the interface: the cut is skipped.
  eng::UI::Install();
  eng::UI::SetScreenSize(1280, 720);
  // The fixture's hidden screens have to be shown again, or there would be no button under the
  // touch to block the cut.
  for (const eng::Ref<eng::Object>& screen : hiddenScreens)
    if (screen) screen->SetActive(true);
  Frames(2);
  eng::Input::Script().TouchDown(eng::Time::frameCount() + 1, 0, {40.0f, 40.0f});  // a bottom-left button
  Frames(2);
  ASSERT_TRUE(slicer->BlockedByUI());
  slicer->SlideOnePoint({3.0f, 3.0f}, {3.0f, -4.5f});
  EXPECT_TRUE(below->IsEnable());
  eng::Input::Script().TouchUp(eng::Time::frameCount() + 1, 0);
  Frames(2);
  // That button was the main screen's Settings: its popup covers the arena until it is closed.
  ASSERT_TRUE(slicer->BlockedByUI());
  CanvasManager::Current()->HideAllPopup();
  RunSeconds(0.4f);
  ASSERT_FALSE(slicer->BlockedByUI());
  // The same stroke as the refused one, so the interface is the only thing that differs between
  // the two results.
  slicer->SlideOnePoint({3.0f, 3.0f}, {3.0f, -4.5f});
  EXPECT_FALSE(below->IsEnable());
  EXPECT_EQ(Pieces(), 2);
  // This test installed the interface itself, so it also resets it before the next test.
  eng::UI::ResetForTests();
}

TEST_F(PowerTest, TeleportCarriesOneCharacterAndIgnoresItems) {
  CharacterControl* first = StillCharacter({-3.0f, -2.0f, 0.0f});
  CharacterControl* second = StillCharacter({3.0f, -2.0f, 0.0f});
  ObjectCore* crate = Crate({0.0f, 2.0f});
  Choose(PowerType::Teleport);
  TeleportPower* tp = CursorOf<TeleportPower>();
  // Taken before the first touch, since the torsos are the touch targets and shrinking would move
  // them.
  const Vector3 torsoA = Pos(first, "body-0"), torsoB = Pos(second, "body-0");
  int removed = 0;
  GameEvent::OnRemoveObject.Add(nullptr, "removed", [&](eng::Object* o) { removed += o->CompareTag("People") ? 1 : 0; });
  // An item under the cursor: nothing.
  TouchDown({0.0f, 2.0f});
  Frames(4);
  TouchUp();
  Frames(2);
  EXPECT_TRUE(crate->IsEnable());
  EXPECT_EQ(crate->transform()->localScale(), crate->defaultScale);
  // A character, then a second one while the first still shrinks: only the first is taken.
  TouchDown({torsoA.x, torsoA.y});
  TouchMove({torsoB.x, torsoB.y}, 3);
  Frames(6);
  EXPECT_TRUE(tp->IsShrinking());
  EXPECT_LT(first->transform()->localScale().x, 1.0f);
  EXPECT_EQ(second->transform()->localScale(), second->defaultScale) << "the second is not picked up";
  // Enough for the shrink to finish. From then on the power holds the pool id, and the character
  // itself is out of play.
  RunSeconds(0.3f);
  EXPECT_FALSE(first->IsEnable()) << "shrunk away";
  EXPECT_TRUE(tp->isTransfering);
  EXPECT_EQ(tp->idTransfering, PoolName::Character);
  EXPECT_EQ(removed, 1);
  // Moving on at least 0.1: it comes back there at its default scale.
  TouchMove({-1.0f, 1.0f});
  Frames(3);
  TouchUp();
  Frames(2);
  EXPECT_FALSE(tp->isTransfering);
  int live = 0;
  // Scans the live characters instead of checking first, because what is carried is a pool id and
  // the instance that returns need not be the same one. The second character is skipped, leaving
  // one expected match.
  for (CharacterControl* c : eng::World::Get().FindObjectsOfType<CharacterControl>()) {
    if (!c->IsEnable() || c == second) continue;
    ++live;
    EXPECT_EQ(c->transform()->localScale(), c->defaultScale);
    EXPECT_LT((Vector2{c->transform()->position().x, c->transform()->position().y} - Vector2{-1.0f, 1.0f}).magnitude(),
              0.6f);
  }
  EXPECT_EQ(live, 1);
  EXPECT_TRUE(second->IsEnable());
}

TEST_F(PowerTest, ChoosingAnotherPowerWhileAFingerDrivesOneEndsThatTouch) {
  ObjectCore* crate = Crate({0.0f, 0.0f});
  Choose(PowerType::Gravity);
  TouchDown({0.0f, 1.0f});
  Frames(4);
  ASSERT_TRUE(powers->IsActive);
  ASSERT_EQ(crate->PowerData.PowerType, PowerType::Gravity);
  // The HUD chooses None on an item or tool choice, with the finger still down.
  GameEvent::OnSelectPowerMethod(PowerType::None);
  EXPECT_FALSE(powers->IsActive);
  EXPECT_EQ(crate->PowerData.PowerType, PowerType::None);
  EXPECT_FALSE(CursorOf<GravityPower>()->IsActive());
  // The finger goes on and lifts: nothing is driven, nothing breaks.
  TouchMove({2.0f, 1.0f}, 0);
  Frames(3);
  TouchUp();
  Frames(2);
  EXPECT_EQ(crate->PowerData.PowerType, PowerType::None);
  EXPECT_EQ(powers->Power.Get(), nullptr);
}

}  // namespace

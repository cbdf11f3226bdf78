#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/time.h"
#include "engine/input/input_module.h"
#include "engine/ui/pointer.h"
#include "tests/ui/ui_test_util.h"

using namespace eng;
using uitest::UiTest;

namespace {

// Records the pointer events an element gets.
class Recorder : public Component,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler {
 public:
  std::vector<std::string>* log = nullptr;
  void OnPointerDown(PointerEventData& e) override { log->push_back(name() + ":down" + std::to_string(e.pointerId)); }
  void OnPointerUp(PointerEventData&) override { log->push_back(name() + ":up"); }
  void OnPointerClick(PointerEventData&) override { log->push_back(name() + ":click"); }
};

// ---- hit test ----

TEST_F(UiTest, HitTestTopmostFirstAcrossSiblingsCanvasesAndGroups) {
  Canvas* low = UiBuilder::MakeCanvas("Low", 0);
  Canvas* high = UiBuilder::MakeCanvas("High", 5);
  Image* back = UiBuilder::MakePanel(low->gameObject(), "Back", UiRect::Centered({600, 600}), Color::white());
  Image* front = UiBuilder::MakePanel(low->gameObject(), "Front", UiRect::Centered({300, 300}), Color::white());
  Image* popup = UiBuilder::MakePanel(high->gameObject(), "Popup", UiRect::Centered({100, 100}), Color::white());
  const Vector2 centre{960, 540}, ring{960 + 200, 540}, front_only{960 + 100, 540};

  EXPECT_EQ(UI::Raycast(centre).object, popup->gameObject());  // higher sorting order wins
  EXPECT_EQ(UI::Raycast(front_only).object, front->gameObject());  // later sibling on top
  EXPECT_EQ(UI::Raycast(ring).object, back->gameObject());
  EXPECT_FALSE(UI::Raycast({10, 10}).blocked);

  // Alpha 0 still blocks; a group that does not block lets the pointer through its subtree.
  CanvasGroup* g = UiBuilder::AddCanvasGroup(high->gameObject(), 0.0f);
  EXPECT_EQ(UI::Raycast(centre).object, popup->gameObject());
  g->set_blocksRaycasts(false);
  EXPECT_EQ(UI::Raycast(centre).object, front->gameObject());

  // Not a hit target, or inactive: skipped.
  front->set_raycastTarget(false);
  EXPECT_EQ(UI::Raycast(front_only).object, back->gameObject());
  back->gameObject()->SetActive(false);
  EXPECT_FALSE(UI::Raycast(front_only).blocked);
  // Text is not a hit target unless asked.
  Text* label = UiBuilder::MakeText(low->gameObject(), "Label", UiRect::Centered({400, 400}), "x");
  EXPECT_FALSE(UI::Raycast(centre).blocked);
  label->set_raycastTarget(true);
  EXPECT_EQ(UI::Raycast(centre).object, label->gameObject());
}

TEST_F(UiTest, HitTestRespectsClippingViewportsAndCanvasOrderTies) {
  Canvas* a = UiBuilder::MakeCanvas("A", 1);
  Canvas* b = UiBuilder::MakeCanvas("B", 1);  // same order, made later: drawn on top
  Image* inA = UiBuilder::MakePanel(a->gameObject(), "InA", UiRect::Centered({400, 400}), Color::white());
  Object* view = UiBuilder::MakeObject(b->gameObject(), "View", UiRect::Centered({100, 100}));
  view->AddComponent<RectMask>();
  Image* big = UiBuilder::MakePanel(view, "Big", UiRect::Centered({1000, 1000}), Color::white());
  UI::UpdateLayout();
  EXPECT_EQ(UI::Raycast({960, 540}).object, big->gameObject());
  // Outside the viewport the clipped child is not there.
  EXPECT_EQ(UI::Raycast({960 + 150, 540}).object, inA->gameObject());
}

TEST_F(UiTest, ModalCanvasTakesEveryPointer) {
  Canvas* game = UiBuilder::MakeCanvas("Game", 0);
  Button* b = UiBuilder::MakeButton(game->gameObject(), "B", UiRect::Centered({200, 100}), "B");
  int clicks = 0;
  b->onClick.AddListener([&] { ++clicks; });
  Canvas* ad = UiBuilder::MakeCanvas("Ad", 100);
  ad->set_modal(true);
  Tap({960, 540});
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(UI::Raycast({5, 5}).blocked);
  EXPECT_TRUE(UI::IsPointerOverUI(0));
  ad->gameObject()->SetActive(false);
  Tap({960, 540});
  EXPECT_EQ(clicks, 1);
}

// ---- dispatch ----

TEST_F(UiTest, ClickRunsTheListenerOnceAndNeedsDownAndUpOnTheSameButton) {
  Canvas* c = UiBuilder::MakeCanvas("C");
  Button* ok = UiBuilder::MakeButton(c->gameObject(), "Ok", UiRect::Centered({200, 100}, {-300, 0}), "OK");
  Button* other = UiBuilder::MakeButton(c->gameObject(), "Other", UiRect::Centered({200, 100}, {300, 0}), "X");
  int clicks = 0, downs = 0, otherClicks = 0;
  ok->onClick.AddPersistentListener([&] { ++clicks; });
  ok->onPointerDown.AddListener([&] { ++downs; });
  other->onClick.AddListener([&] { ++otherClicks; });

  Tap(Centre(ok));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(downs, 1);

  // Down on one, up on the other: no click anywhere.
  Touch(0, TouchPhase::Began, Centre(ok));
  EXPECT_TRUE(ok->isPressed());
  Touch(0, TouchPhase::Moved, Centre(other));
  Touch(0, TouchPhase::Ended, Centre(other));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(otherClicks, 0);
  EXPECT_FALSE(ok->isPressed());

  // A cancelled touch does not click.
  Touch(0, TouchPhase::Began, Centre(ok));
  Touch(0, TouchPhase::Canceled, Centre(ok));
  EXPECT_EQ(clicks, 1);

  // Not interactable (itself or through a group): presses are taken but nothing runs.
  ok->set_interactable(false);
  Tap(Centre(ok));
  ok->set_interactable(true);
  UiBuilder::AddCanvasGroup(c->gameObject())->set_interactable(false);
  Tap(Centre(ok));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(downs, 3);
}

TEST_F(UiTest, PressGoesToTheNearestHandlingAncestorAndEveryHandlerThere) {
  Canvas* c = UiBuilder::MakeCanvas("C");
  std::vector<std::string> log;
  Image* card = UiBuilder::MakePanel(c->gameObject(), "Card", UiRect::Centered({300, 300}), Color::white());
  auto* r1 = card->gameObject()->AddComponent<Recorder>();
  auto* r2 = card->gameObject()->AddComponent<Recorder>();
  r1->log = r2->log = &log;
  Image* icon = UiBuilder::MakePanel(card->gameObject(), "Icon", UiRect::Centered({50, 50}), Color::white());
  (void)icon;
  Tap({960, 540}, 3);
  EXPECT_EQ(log, (std::vector<std::string>{"Card:down3", "Card:down3", "Card:up", "Card:up", "Card:click", "Card:click"}));
}

TEST_F(UiTest, TouchOnAButtonIsOverTheInterfaceAndStaysSoUntilItLifts) {
  Canvas* c = UiBuilder::MakeCanvas("C");
  Button* b = UiBuilder::MakeButton(c->gameObject(), "B", UiRect::Centered({200, 100}), "B");
  Touch(4, TouchPhase::Began, Centre(b));
  EXPECT_TRUE(UI::PressBeganOverUI());
  EXPECT_TRUE(UI::IsPointerOverUI(4));
  // Dragged off the button, the finger still belongs to the interface.
  Touch(4, TouchPhase::Moved, {50, 50});
  EXPECT_FALSE(UI::PressBeganOverUI());
  EXPECT_TRUE(UI::IsPointerOverUI(4));
  Touch(4, TouchPhase::Ended, {50, 50});
  EXPECT_TRUE(UI::IsPointerOverUI(4));  // still readable in the frame it ends
  Frame({});
  EXPECT_FALSE(UI::IsPointerOverUI(4));

  // A touch on empty screen goes to the world.
  Touch(5, TouchPhase::Began, {50, 50});
  EXPECT_FALSE(UI::PressBeganOverUI());
  EXPECT_FALSE(UI::IsPointerOverUI(5));
}

TEST_F(UiTest, DragOnASliderMovesItsValue) {
  Canvas* c = UiBuilder::MakeCanvas("C");
  Slider* s = UiBuilder::MakeSlider(c->gameObject(), "S", UiRect::Centered({440, 40}), 0, 1, 0);
  // The handle slides over the middle 400 units (20 in from each end).
  std::vector<float> seen;
  s->onValueChanged.AddListener([&](float v) { seen.push_back(v); });
  Touch(0, TouchPhase::Began, {960 - 200, 540});
  EXPECT_NEAR(s->value(), 0.0f, 1e-4f);
  Touch(0, TouchPhase::Moved, {960 - 200 + 4, 540});  // below the drag threshold: sliders move at once
  EXPECT_NEAR(s->value(), 0.01f, 1e-4f);
  Touch(0, TouchPhase::Moved, {960 + 100, 540});
  EXPECT_NEAR(s->value(), 0.75f, 1e-4f);
  Touch(0, TouchPhase::Moved, {1900, 540});  // past the end: clamped
  EXPECT_NEAR(s->value(), 1.0f, 1e-4f);
  Touch(0, TouchPhase::Ended, {1900, 540});
  EXPECT_EQ(seen.size(), 3u);
}

TEST_F(UiTest, JoystickHeldGivesADirectionAndTwoWorkAtOnce) {
  Canvas* c = UiBuilder::MakeCanvas("C");
  Joystick* left = UiBuilder::MakeJoystick(c->gameObject(), "L", UiRect::Centered({200, 200}, {-600, 0}), 100);
  Joystick* right = UiBuilder::MakeJoystick(c->gameObject(), "R", UiRect::Centered({200, 200}, {600, 0}), 100);
  std::vector<Vector2> moves;
  left->onMove.AddListener([&](Vector2 v) { moves.push_back(v); });
  const Vector2 lc{360, 540}, rc{1560, 540};

  Frame({{1, TouchPhase::Began, lc + Vector2{50, 0}, {}}, {2, TouchPhase::Began, rc + Vector2{0, -80}, {}}});
  EXPECT_NEAR(left->Horizontal(), 0.5f, 1e-4f);
  EXPECT_NEAR(right->Vertical(), -0.8f, 1e-4f);
  // Finger 1 leaves the base: still its stick, clamped to length 1.
  Frame({{1, TouchPhase::Moved, lc + Vector2{0, 300}, {}}, {2, TouchPhase::Stationary, rc + Vector2{0, -80}, {}}});
  EXPECT_NEAR(left->Direction().x, 0.0f, 1e-4f);
  EXPECT_NEAR(left->Direction().y, 1.0f, 1e-4f);
  EXPECT_NEAR(left->handle()->anchoredPosition().y, 100.0f, 1e-3f);
  EXPECT_NEAR(right->Vertical(), -0.8f, 1e-4f);
  // Holding still sends nothing new; lifting sends one (0, 0).
  size_t before = moves.size();
  Frame({{1, TouchPhase::Stationary, lc + Vector2{0, 300}, {}}, {2, TouchPhase::Ended, rc, {}}});
  EXPECT_EQ(moves.size(), before);
  EXPECT_EQ(right->Direction(), Vector2::zero());
  Frame({{1, TouchPhase::Ended, lc + Vector2{0, 300}, {}}});
  ASSERT_FALSE(moves.empty());
  EXPECT_EQ(moves.back(), Vector2::zero());
  EXPECT_EQ(moves.size(), before + 1);
  for (Vector2 v : moves) EXPECT_LE(v.magnitude(), 1.0f + 1e-5f);
}

TEST_F(UiTest, ScrollDragBegunOnAButtonScrollsAndCancelsTheClick) {
  Canvas* c = UiBuilder::MakeCanvas("C");
  ScrollRect* sr = UiBuilder::MakeScrollView(c->gameObject(), "Scroll", UiRect::Centered({400, 300}), true, 0);
  Object* content = sr->content()->gameObject();
  std::vector<Button*> rows;
  for (int i = 0; i < 10; ++i)
    rows.push_back(UiBuilder::MakeButton(content, "Row", UiRect::Centered({400, 100}), "row"));
  int clicks = 0;
  rows[1]->onClick.AddListener([&] { ++clicks; });
  UI::UpdateLayout();
  // Content 1000 tall in a 300 view, shown from its top.
  EXPECT_NEAR(sr->verticalNormalizedPosition(), 1.0f, 1e-4f);
  Vector2 p = Centre(rows[1]);

  // A small wobble is still a click.
  Touch(0, TouchPhase::Began, p);
  Touch(0, TouchPhase::Moved, p + Vector2{0, 6});
  Touch(0, TouchPhase::Ended, p + Vector2{0, 6});
  EXPECT_EQ(clicks, 1);

  Touch(0, TouchPhase::Began, p);
  Touch(0, TouchPhase::Moved, p + Vector2{0, 150});
  EXPECT_TRUE(sr->isDragging());
  EXPECT_FALSE(rows[1]->isPressed());
  Touch(0, TouchPhase::Ended, p + Vector2{0, 150});
  EXPECT_EQ(clicks, 1);
  EXPECT_NEAR(sr->content()->anchoredPosition().y, 150, 1e-3f);

  // Dragging far past the end stops at the bottom; the wheel scrolls back up, clamped at the top.
  Touch(0, TouchPhase::Began, p);
  Touch(0, TouchPhase::Moved, p + Vector2{0, 5000});
  Touch(0, TouchPhase::Ended, p + Vector2{0, 5000});
  EXPECT_NEAR(sr->content()->anchoredPosition().y, 700, 1e-3f);
  EXPECT_NEAR(sr->verticalNormalizedPosition(), 0.0f, 1e-4f);
  // A row pushed above the viewport is clipped away from the pointer too.
  EXPECT_FALSE(UI::Raycast({960, 540 + 200}).blocked);
  UI::ProcessMouse({960, 540}, {0, 2});
  EXPECT_NEAR(sr->content()->anchoredPosition().y, 700 - 2 * sr->scrollSensitivity, 1e-3f);
  UI::ProcessMouse({960, 540}, {0, 100});
  EXPECT_NEAR(sr->content()->anchoredPosition().y, 0, 1e-3f);
}

TEST_F(UiTest, PointerThatVanishesIsReleasedWithoutAClick) {
  Canvas* c = UiBuilder::MakeCanvas("C");
  Button* b = UiBuilder::MakeButton(c->gameObject(), "B", UiRect::Centered({200, 100}), "B");
  int clicks = 0;
  b->onClick.AddListener([&] { ++clicks; });
  Touch(0, TouchPhase::Began, Centre(b));
  Frame({});
  EXPECT_FALSE(b->isPressed());
  EXPECT_EQ(clicks, 0);
}

// End to end: scripted touches through the input module and the frame loop.
class UiScriptedTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    Input::ResetForTests();
    InputModule::SetWindowSize(1280, 720);
    input_ = std::make_unique<InputModule>(false);
    Engine::Get().AddModule(input_.get());
    UI::Install();
  }
  void TearDown() override {
    Engine::Get().RemoveModule(input_.get());
    Input::ResetForTests();
    UiTest::TearDown();
  }
  void RunFrames(int n) {
    for (int i = 0; i < n; ++i) Engine::Get().RunFrame(1.0f / 60.0f);
  }
  std::unique_ptr<InputModule> input_;
};

TEST_F(UiScriptedTest, ScriptedTapClicksOnceAndDoesNotReachTheWorld) {
  Canvas* c = UiBuilder::MakeCanvas("C");
  Button* b = UiBuilder::MakeButton(c->gameObject(), "B", UiRect::Centered({300, 150}), "B");
  int clicks = 0;
  bool worldSawIt = false;
  b->onClick.AddListener([&] { ++clicks; });
  RunFrames(1);  // fits the canvas to the 1280 x 720 display default
  Vector2 p = Centre(b);
  EXPECT_NEAR(p.x, 640, 1e-3f);
  int f = Time::frameCount();
  Input::Script().TouchDown(f + 1, 0, p);
  Input::Script().TouchUp(f + 3, 0);
  for (int i = 0; i < 4; ++i) {
    RunFrames(1);
    // What game code does before treating a touch as a world touch.
    for (const eng::Touch& t : Input::touches())
      if (t.phase == TouchPhase::Began && !UI::IsPointerOverUI(t.fingerId)) worldSawIt = true;
  }
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(worldSawIt);
}

}  // namespace

/*
 * Checks tweens that drive UI components, and keys that drive a joystick, by running whole engine
 * frames of fixed length and reading the components afterwards. Tweens and input are global state,
 * so the fixture resets both around each test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/time.h"
#include "engine/core/tween.h"
#include "engine/input/input_module.h"
#include "engine/ui/ui_tweens.h"
#include "tests/ui/ui_test_util.h"

using namespace eng;

namespace {

class UiTweenTest : public uitest::UiTest {
 protected:
  void SetUp() override {
    uitest::UiTest::SetUp();
    Tweens::ResetForTests();
    Input::ResetForTests();
  }
  void TearDown() override {
    Tweens::ResetForTests();
    Input::ResetForTests();
    uitest::UiTest::TearDown();
  }
  // At 0.05 s a frame, a 0.2 s tween takes 4 frames and a 0.35 s one takes 7.
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) Engine::Get().RunFrame(0.05f);
  }
};

TEST_F(UiTweenTest, FadesFillsAndTypingRunOnTheirComponents) {
  Canvas* c = UiBuilder::MakeCanvas("C");
  CanvasGroup* g = UiBuilder::AddCanvasGroup(c->gameObject(), 1.0f);
  Image* img = UiBuilder::MakePanel(c->gameObject(), "I", UiRect::Centered({10, 10}), Color::white());
  Text* t = UiBuilder::MakeText(c->gameObject(), "T", UiRect::Centered({400, 50}), "<b>hey</b> you");
  bool faded = false;
  UiTw::Fade(g, 0.0f, 0.2f).SetEase(Ease::Linear).OnComplete([&] { faded = true; });
  UiTw::Fill(img, 0.25f, 0.2f);
  UiTw::Typing(t, 0.35f).SetEase(Ease::Linear);
  // Starting the tween hides the text at once, before a frame has run.
  EXPECT_EQ(t->maxVisibleCharacters(), 0);
  Frames(2);
  // Two frames are 0.1 s, half of the linear 0.2 s fade from 1 to 0.
  EXPECT_NEAR(g->alpha(), 0.5f, 1e-3f);
  EXPECT_GT(t->maxVisibleCharacters(), 0);
  EXPECT_LT(t->maxVisibleCharacters(), t->visibleCharacterCount());
  // Brings the total to 0.4 s, past the longest tween, 0.35 s.
  Frames(6);
  EXPECT_TRUE(faded);
  EXPECT_FLOAT_EQ(g->alpha(), 0.0f);
  EXPECT_FLOAT_EQ(img->fillAmount(), 0.25f);
  EXPECT_EQ(t->maxVisibleCharacters(), -1);  // all shown

  // Killing the tweens of a component leaves the value where it was, without completion.
  bool done = false;
  UiTw::Fade(g, 1.0f, 1.0f).OnComplete([&] { done = true; });
  Frames(1);
  // The count is 1 because the first fade on g has already finished.
  EXPECT_EQ(Tweens::KillAll(g), 1);
  // 1.5 s is longer than the whole fade, so a tween still alive would have completed.
  Frames(30);
  EXPECT_FALSE(done);
  EXPECT_LT(g->alpha(), 1.0f);
}

TEST_F(UiTweenTest, SliderValueTweenNotifiesEachStep) {
  Canvas* c = UiBuilder::MakeCanvas("C");
  Slider* s = UiBuilder::MakeSlider(c->gameObject(), "S", UiRect::Centered({300, 40}), 0, 1, 0);
  int changes = 0;
  s->onValueChanged.AddListener([&](float) { ++changes; });
  UiTw::Value(s, 0.5f, 0.2f);
  Frames(6);
  EXPECT_FLOAT_EQ(s->value(), 0.5f);
  // The tween spans about 4 frames; the bound leaves one to spare.
  EXPECT_GE(changes, 3);
}

TEST_F(UiTweenTest, KeysStandInForAJoystickThatNoFingerHolds) {
  InputModule input(false);
  Engine::Get().AddModule(&input);
  Canvas* c = UiBuilder::MakeCanvas("C");
  Joystick* j = UiBuilder::MakeJoystick(c->gameObject(), "J", UiRect::Centered({200, 200}), 100);
  j->SetKeys(KeyCode::W, KeyCode::S, KeyCode::A, KeyCode::D);
  std::vector<Vector2> moves;
  j->onMove.AddListener([&](Vector2 v) { moves.push_back(v); });
  Frames(1);
  int f = Time::frameCount();
  // Script entries name absolute frames, so f + 1 is the next one to run.
  Input::Script().KeyDown(f + 1, KeyCode::W);
  Input::Script().KeyDown(f + 2, KeyCode::D);
  Input::Script().KeyUp(f + 3, KeyCode::W);
  Input::Script().KeyUp(f + 3, KeyCode::D);
  Frames(5);
  // The module is a local, so it must leave the engine before the test returns, which the ASSERT
  // below can do early.
  Engine::Get().RemoveModule(&input);
  // One move per change of direction: W alone, W with D scaled to length 1 (1 / sqrt 2 = 0.7071 on
  // each axis), then both released. The two frames after that add nothing.
  ASSERT_EQ(moves.size(), 3u);
  EXPECT_EQ(moves[0], (Vector2{0, 1}));
  EXPECT_NEAR(moves[1].x, 0.7071f, 1e-3f);
  EXPECT_NEAR(moves[1].y, 0.7071f, 1e-3f);
  EXPECT_EQ(moves[2], Vector2::zero());
}

}  // namespace

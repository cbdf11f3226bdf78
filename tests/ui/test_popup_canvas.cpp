// The popup base (open and close animations, after-close actions, reopening while closing) and the
// interface animation components.
#include <gtest/gtest.h>

#include "engine/ui/text.h"
#include "game/ui/ui_animation.h"
#include "tests/ui/ui_screens_fixture.h"

namespace {

using PopupBase = ScreensTest;

// The manager's record is cleared as soon as Hide is called, but the action and the switching off
// wait for the end of the animation. The four kinds run in turn, each on a popup of its own.
TEST_F(PopupBase, AfterCloseActionsRunWhenTheClosingAnimationEnds) {
  BuildScene();
  MakeManager();
  struct Case {
    PopupAnimation anim;
    // Zero means that Hide finishes everything before it returns. That holds for None and also for
    // MoveToRight, which slides in but has no closing animation.
    float closeTime;
  };
  const Case cases[] = {{PopupAnimation::MoveToUp, 0.3f},
                        {PopupAnimation::Punch, 0.25f},
                        {PopupAnimation::None, 0.0f},
                        {PopupAnimation::MoveToRight, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(eng::EnumName(c.anim));
    PopupCanvas* p = MakePopup(Popup::Map, c.anim);
    cm->popupCanvas = {eng::Ref<PopupCanvas>(p)};
    Frames(1);
    int runs = 0;
    cm->ShowPopup(Popup::Map, [&runs] { ++runs; });
    RunSeconds(0.5f);
    p->Hide();
    EXPECT_EQ(cm->popup, Popup::None) << "cleared at the start of the closing";
    EXPECT_FALSE(p->IsActive);
    if (c.closeTime == 0.0f) {
      EXPECT_EQ(runs, 1);
      EXPECT_FALSE(p->gameObject()->activeSelf());
    } else {
      // The end is bracketed by 0.05 s on both sides: for MoveToUp nothing has run after 0.25 s,
      // and the action has run after 0.35 s.
      RunSeconds(c.closeTime - 0.05f);
      EXPECT_EQ(runs, 0);
      EXPECT_TRUE(p->gameObject()->activeSelf());
      RunSeconds(0.1f);
      EXPECT_EQ(runs, 1);
      EXPECT_FALSE(p->gameObject()->activeSelf());
    }
    RunSeconds(0.5f);
    EXPECT_EQ(runs, 1) << "runs once";
    // The popup is removed and a frame run, so the next kind does not meet a leftover one for the
    // same Popup value.
    eng::Object::Destroy(p->gameObject());
    Frames(1);
  }
}

// The starting offsets are read straight after Show, before a frame can move the panels: 1200
// below for one slide, 1200 to the right for the other. After 0.45 s all three must be at rest.
TEST_F(PopupBase, OpeningAnimationsMoveThePanelIntoPlace) {
  BuildScene();
  MakeManager();
  PopupCanvas* up = MakePopup(Popup::Setting, PopupAnimation::MoveToUp);
  PopupCanvas* right = MakePopup(Popup::Gravity, PopupAnimation::MoveToRight);
  PopupCanvas* punch = MakePopup(Popup::RateUs, PopupAnimation::Punch);
  Frames(1);
  up->Show(Popup::Setting, nullptr);
  EXPECT_FLOAT_EQ(up->panel->anchoredPosition().y, -1200.0f);
  right->Show(Popup::Gravity, nullptr);
  EXPECT_FLOAT_EQ(right->panel->anchoredPosition().x, 1200.0f);
  punch->Show(Popup::RateUs, nullptr);
  // A punch starts and ends at scale 1, so it can only be seen part of the way through.
  RunSeconds(0.15f);
  EXPECT_NE(punch->panel->transform()->localScale().x, 1.0f) << "mid-punch";
  RunSeconds(0.3f);
  EXPECT_FLOAT_EQ(up->panel->anchoredPosition().y, 0.0f);
  EXPECT_FLOAT_EQ(right->panel->anchoredPosition().x, 0.0f);
  EXPECT_NEAR(punch->panel->transform()->localScale().x, 1.0f, 1e-4f);
}

// The overload with a message skips the slide that this popup kind otherwise opens with: the panel
// is at 0 at once and no tween is left on it. The base does not hold on to the confirm action
// either, so hiding runs nothing.
TEST_F(PopupBase, TheConfirmFormOpensASlideFromTheRightInPlace) {
  BuildScene();
  MakeManager();
  PopupCanvas* p = MakePopup(Popup::Confirm, PopupAnimation::MoveToRight);
  Frames(1);
  int first = 0;
  p->Show(Popup::Confirm, "Buy?", [&first] { ++first; }, nullptr, {100});
  EXPECT_TRUE(p->IsActive);
  EXPECT_FLOAT_EQ(p->panel->anchoredPosition().x, 0.0f);
  EXPECT_EQ(eng::Tweens::CountOf(p->panel.Get()), 0);
  p->Hide();
  EXPECT_EQ(first, 0) << "the base keeps no action of the confirm form";
}

// Two popups share the manager and only one is open. Hiding the other must neither run its action
// nor clear the manager's record of the open one.
TEST_F(PopupBase, HidingAClosedPopupDoesNothing) {
  BuildScene();
  MakeManager();
  PopupCanvas* map = MakePopup(Popup::Map, PopupAnimation::None);
  PopupCanvas* rate = MakePopup(Popup::RateUs, PopupAnimation::None);
  cm->popupCanvas = {eng::Ref<PopupCanvas>(map), eng::Ref<PopupCanvas>(rate)};
  Frames(1);
  cm->ShowPopup(Popup::RateUs);
  map->onCloseAction = [] { FAIL() << "a closed popup ran an action"; };
  map->Hide();
  EXPECT_EQ(cm->popup, Popup::RateUs) << "no report from a closed popup";
  // Takes the failing action away again, so that nothing after the check can set it off.
  map->onCloseAction = nullptr;
}

// The second opening comes 0.1 s into a 0.3 s closing. The old closing must be abandoned
// completely: its end may neither switch the popup off nor run the first action, even later.
TEST_F(PopupBase, ShownAgainWhileClosingItStaysOpenAndTheOldActionIsDropped) {
  BuildScene();
  MakeManager();
  PopupCanvas* p = MakePopup(Popup::Setting, PopupAnimation::MoveToUp);
  cm->popupCanvas = {eng::Ref<PopupCanvas>(p)};
  Frames(1);
  int oldRuns = 0, newRuns = 0;
  cm->ShowPopup(Popup::Setting, [&oldRuns] { ++oldRuns; });
  RunSeconds(0.4f);
  p->Hide();
  RunSeconds(0.1f);
  cm->ShowPopup(Popup::Setting, [&newRuns] { ++newRuns; });
  // The abandoned closing would have ended 0.2 s from here, so a full second shows that nothing of
  // it is still pending.
  RunSeconds(1.0f);
  EXPECT_TRUE(p->IsActive);
  EXPECT_TRUE(p->gameObject()->activeSelf());
  EXPECT_FLOAT_EQ(p->panel->anchoredPosition().y, 0.0f);
  EXPECT_EQ(oldRuns, 0);
  p->Hide();
  RunSeconds(0.4f);
  EXPECT_EQ(newRuns, 1);
  EXPECT_EQ(oldRuns, 0);
}

// Without an animation the action runs inside Hide, and here it opens the same popup again. If
// Hide switched the object off or cleared the stored action after running it, the new opening
// would be lost.
TEST_F(PopupBase, AnActionThatReopensThePopupLeavesItOpen) {
  BuildScene();
  MakeManager();
  PopupCanvas* p = MakePopup(Popup::Map, PopupAnimation::None);
  cm->popupCanvas = {eng::Ref<PopupCanvas>(p)};
  Frames(1);
  int second = 0;
  cm->ShowPopup(Popup::Map, [this, &second] { cm->ShowPopup(Popup::Map, [&second] { ++second; }); });
  p->Hide();
  EXPECT_TRUE(p->IsActive);
  EXPECT_TRUE(p->gameObject()->activeSelf());
  EXPECT_EQ(cm->popup, Popup::Map);
  p->Hide();
  EXPECT_EQ(second, 1) << "the new action survived the first closing";
}

// Names must match exactly, including upper and lower case. A number is refused even as text, and
// the failure is an empty result rather than a default popup.
TEST_F(PopupBase, PopupNamesParse) {
  EXPECT_EQ(ParsePopup("AttackSize"), Popup::AttackSize);
  EXPECT_EQ(ParsePopup("Upgrade"), Popup::Upgrade);
  EXPECT_FALSE(ParsePopup("attacksize").has_value());
  EXPECT_FALSE(ParsePopup("12").has_value());
}

// ---- the animation components

using UiAnimation = ScreensTest;

// The entries play one after another, each waiting for the one before. A looping entry never
// finishes, so the third must stay unplayed.
TEST_F(UiAnimation, APopInThenAnEndlessPulseNeverReachesTheLastEntry) {
  BuildScene();
  eng::Object* o = eng::Object::Create("Title");
  auto* a = o->AddComponent<DWAnimation>();
  a->dWAnimtionTypes = {DWAnimation::DWAnimtionType::Scale, DWAnimation::DWAnimtionType::LoopScale,
                        DWAnimation::DWAnimtionType::Scale};
  Frames(2);
  EXPECT_LT(o->transform()->localScale().x, 0.2f) << "the pop-in starts from nothing";
  float peak = 0.0f;
  for (int i = 0; i < 57; ++i) {
    Frames(1);
    peak = std::max(peak, o->transform()->localScale().x);
  }
  EXPECT_NEAR(peak, 1.2f, 0.02f) << "overshoots to 1.2 before settling";
  // From here on only the pulse should be running. It has to pass 0.95 downwards and 1.05 upwards
  // without leaving the range from 0.85 to 1.15; a new pop-in would start near 0 and break the
  // lower bound.
  float lo = 10.0f, hi = 0.0f;
  for (int i = 0; i < 300; ++i) {
    Frames(1);
    const float s = o->transform()->localScale().x;
    lo = std::min(lo, s);
    hi = std::max(hi, s);
  }
  EXPECT_GT(lo, 0.85f) << "the last pop-in (from 0) never plays";
  EXPECT_LT(hi, 1.15f);
  EXPECT_LT(lo, 0.95f);
  EXPECT_GT(hi, 1.05f);
}

// Only x has to come to 0. A type outside the enum must still call back, and before PlayAnimation
// returns, as the count is read with no frame in between.
TEST_F(UiAnimation, MoveToCenterCompletesAndUnknownTypesCallBackAtOnce) {
  BuildScene();
  eng::Object* o = eng::Object::Create("Slide");
  o->transform()->SetLocalPosition({5, 1, 0});
  auto* a = o->AddComponent<DWAnimation>();
  Frames(1);
  int done = 0;
  a->PlayAnimation(DWAnimation::DWAnimtionType::MoveVerticalToCenter, [&done] { ++done; });
  RunSeconds(2.1f);
  EXPECT_EQ(done, 1);
  EXPECT_NEAR(o->transform()->localPosition().x, 0.0f, 1e-4f);
  a->PlayAnimation(static_cast<DWAnimation::DWAnimtionType>(42), [&done] { ++done; });
  EXPECT_EQ(done, 2);
}

// The guard works by disabling the button on the first tap. It is still checked at 0.3 s and must
// be usable again by 0.6 s.
TEST_F(UiAnimation, AGuardedButtonIgnoresASecondTapWithinHalfASecond) {
  BuildScene();
  eng::Canvas* canvas = eng::UiBuilder::MakeCanvas("C");
  eng::Button* b = eng::UiBuilder::MakeButton(canvas->gameObject(), "B", eng::UiRect::Centered({200, 100}), "B");
  b->gameObject()->AddComponent<AntiSpamClick>();
  int clicks = 0;
  b->onClick.AddPersistentListener([&clicks] { ++clicks; });
  Frames(1);
  b->Press();
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(b->enabled());
  RunSeconds(0.3f);
  if (b->enabled()) b->Press();  // a disabled button takes no tap
  EXPECT_EQ(clicks, 1);
  RunSeconds(0.3f);
  EXPECT_TRUE(b->enabled());
}

TEST_F(UiAnimation, SetPosYPlacesTheRectAfterItsDelay) {
  BuildScene();
  eng::Object* o = eng::Object::Create("Panel");
  auto* rt = eng::RectTransform::Of(o);
  rt->set_anchoredPosition({30, 200});
  // The object is off while the component gets its values, so the delay starts with the target and
  // the 0.15 s already set.
  o->SetActive(false);
  auto* s = o->AddComponent<SetPosY>();
  s->rect = rt;
  s->posY = -40;
  s->timeDelay = 0.15f;
  o->SetActive(true);
  Frames(2);
  // Two frames are too short for the delay, so the old height must still stand. Later only y
  // changes and x keeps its 30.
  EXPECT_FLOAT_EQ(rt->anchoredPosition().y, 200.0f);
  RunSeconds(0.2f);
  EXPECT_FLOAT_EQ(rt->anchoredPosition().y, -40.0f);
  EXPECT_FLOAT_EQ(rt->anchoredPosition().x, 30.0f);
  // Run again (as the HUD does after a clear) once the screens are up.
  MakeManager();
  Frames(1);
  rt->SetAnchoredY(500);
  o->GetComponent<SetPosY>()->Test();
  RunSeconds(0.2f);
  EXPECT_FLOAT_EQ(rt->anchoredPosition().y, -40.0f);
}

TEST_F(UiAnimation, LoadingAdsDotsCycleOnRealTimeAndRestartOnEnable) {
  BuildScene();
  eng::Canvas* canvas = eng::UiBuilder::MakeCanvas("C");
  eng::Text* t = eng::UiBuilder::MakeText(canvas->gameObject(), "Label", eng::UiRect::Centered({400, 80}), "");
  // The label is attached while the object is off, because enabling it writes the first text
  // straight away.
  t->gameObject()->SetActive(false);
  auto* l = t->gameObject()->AddComponent<LoadingAdsText>();
  l->label = t;
  eng::Time::SetTimeScale(0.0f);  // the label runs while the game is held for an ad
  t->gameObject()->SetActive(true);
  EXPECT_EQ(t->text(), "Loading Ads");
  // Each step of 0.4 s adds a dot, and after three dots the text goes back to none.
  const char* expected[] = {"Loading Ads.", "Loading Ads..", "Loading Ads...", "Loading Ads"};
  for (const char* e : expected) {
    RunSeconds(0.4f);
    Frames(1);
    EXPECT_EQ(t->text(), e);
  }
  // One more step moves the text on from "Loading Ads"; otherwise the restart below could not be
  // told from a label that had simply stopped.
  RunSeconds(0.4f);
  Frames(1);
  t->gameObject()->SetActive(false);
  EXPECT_FALSE(l->isRunning());
  t->gameObject()->SetActive(true);
  EXPECT_EQ(t->text(), "Loading Ads");
  EXPECT_TRUE(l->isRunning());
}

}  // namespace

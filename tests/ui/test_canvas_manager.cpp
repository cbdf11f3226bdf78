// CanvasManager: screen switching with fades, the one-popup rule, the rate prompt timer, the mode
// starts, the titan-control screen and the links it fills.
#include <gtest/gtest.h>

#include "engine/ui/joystick.h"
#include "game/framework/settings_override.h"
#include "tests/sandbox/interface_spies.h"
#include "tests/ui/ui_screens_fixture.h"

namespace {
// The later screens CanvasManager calls, recording what they are told.
class KillMenuSpy : public eng::Component, public KillMenuScreen {
 public:
  // One list for both methods, so a test can check the order too: ShowMenu adds "menu", SelectTab
  // adds the tab's id.
  std::vector<std::string> calls;
  void ShowMenu() override { calls.push_back("menu"); }
  void SelectTab(const std::string& id) override { calls.push_back(id); }
};
class SkillSpy : public eng::Component, public TitanSkillButton {
 public:
  // Both lists belong to the test and are shared by all its buttons, so each entry carries the
  // button's object. They must be set before the first call, as the methods use them unchecked.
  std::vector<std::pair<eng::Object*, std::string>>* bound = nullptr;
  std::vector<eng::Object*>* resets = nullptr;
  void Initialized(const SkillInfo& data) override { bound->push_back({gameObject(), data.name}); }
  void ResetSkill() override { resets->push_back(gameObject()); }
};
}  // namespace

namespace {

using CanvasManagerScreens = ScreensTest;

TEST_F(CanvasManagerScreens, TheSceneStartsOnMainAndASwitchFadesTheOthersOut) {
  BuildScene();
  MakeManager();
  gameScreen->SetActive(true);  // left on by the scene: the start fades it out
  Frames(1);
  EXPECT_TRUE(mainScreen->activeSelf());
  RunSeconds(0.4f);
  EXPECT_FALSE(gameScreen->activeSelf());
  EXPECT_FLOAT_EQ(Alpha(mainScreen), 1.0f);

  cm->SelectCanvas("Game");
  EXPECT_TRUE(gameScreen->activeSelf()) << "the chosen screen is on at once";
  EXPECT_TRUE(mainScreen->activeSelf()) << "the old one stays on while it fades";
  // Part way through the fade both screens are on at once. The second wait brings the total to 0.4
  // seconds, by which time it has to be over.
  RunSeconds(0.15f);
  EXPECT_GT(Alpha(gameScreen), 0.0f);
  EXPECT_LT(Alpha(mainScreen), 1.0f);
  RunSeconds(0.25f);
  EXPECT_FLOAT_EQ(Alpha(gameScreen), 1.0f);
  EXPECT_FALSE(mainScreen->activeSelf());
  EXPECT_FALSE(killScreen->activeSelf()) << "an inactive screen is left alone";
}

TEST_F(CanvasManagerScreens, AScreenChosenAgainMidFadeStaysShown) {
  BuildScene();
  MakeManager();
  Frames(1);
  cm->SelectCanvas("Game");
  RunSeconds(0.1f);
  cm->SelectCanvas("Main");  // the main screen's fade-out is killed with its deactivation
  // Waits well past the length of a fade, so a fade-out left over from the first switch would have
  // had time to turn the main screen off.
  RunSeconds(1.0f);
  EXPECT_TRUE(mainScreen->activeSelf());
  EXPECT_FLOAT_EQ(Alpha(mainScreen), 1.0f);
  EXPECT_FALSE(gameScreen->activeSelf());
}

TEST_F(CanvasManagerScreens, TheShownScreenChosenAgainStaysAtFullAlpha) {
  BuildScene();
  MakeManager();
  Frames(1);
  cm->SelectCanvas("Main");
  // The alpha is read only after a repeated fade would have ended, so the test fixes the final
  // state and not what happens on the way.
  RunSeconds(0.5f);
  EXPECT_TRUE(mainScreen->activeSelf());
  EXPECT_FLOAT_EQ(Alpha(mainScreen), 1.0f);
}

TEST_F(CanvasManagerScreens, AnUnknownNameFadesEveryScreenOutAndNullEntriesAreSkipped) {
  BuildScene();
  MakeManager();
  // An empty reference in the list: both SelectCanvas and FindCanvas have to step over it.
  cm->Canvas.push_back(eng::Ref<eng::Object>());
  Frames(1);
  cm->SelectCanvas("Nowhere");
  RunSeconds(0.5f);
  EXPECT_FALSE(mainScreen->activeSelf());
  EXPECT_FALSE(gameScreen->activeSelf());
  // FindCanvas is given the object's full name, while SelectCanvas takes the short "Game" for the
  // same screen.
  EXPECT_EQ(cm->FindCanvas("GameUICanvas"), gameScreen);
  EXPECT_EQ(cm->FindCanvas("Nowhere"), nullptr);
}

TEST_F(CanvasManagerScreens, FadesRunOnGameTime) {
  BuildScene();
  MakeManager();
  Frames(1);
  eng::Time::SetTimeScale(0.0f);
  cm->SelectCanvas("Game");
  // A fade on real time would be finished within this second. With the time scale at 0 it must not
  // move, so the main screen is still on.
  RunSeconds(1.0f);
  EXPECT_TRUE(mainScreen->activeSelf()) << "a paused game holds the fade";
  eng::Time::SetTimeScale(1.0f);
  RunSeconds(0.5f);
  EXPECT_FALSE(mainScreen->activeSelf());
}

TEST_F(CanvasManagerScreens, TheGameManagerFindsItAsTheScreenSwitch) {
  BuildScene();
  MakeManager();
  Frames(1);
  ScreenSwitch* screens = InScene<ScreenSwitch>();
  // The manager is found by its interface alone. The cast makes both sides the same pointer type
  // for the comparison.
  ASSERT_EQ(screens, static_cast<ScreenSwitch*>(cm));
  screens->SelectCanvas("Kill");
  EXPECT_TRUE(killScreen->activeSelf());
  screens->ShowLanguagePrompt();  // opens nothing
  EXPECT_EQ(cm->popup, Popup::None);
}

// ---- popups

TEST_F(CanvasManagerScreens, OnePopupAtATime) {
  BuildScene();
  MakeManager();
  PopupCanvas* rate = MakePopup(Popup::RateUs, PopupAnimation::Punch);
  PopupCanvas* setting = MakePopup(Popup::Setting, PopupAnimation::MoveToUp);
  PopupCanvas* map = MakePopup(Popup::Map, PopupAnimation::None);
  // ShowPopup picks from this list, so a popup has to be in it to be opened.
  cm->popupCanvas = {eng::Ref<PopupCanvas>(rate), eng::Ref<PopupCanvas>(setting), eng::Ref<PopupCanvas>(map)};
  Frames(1);

  cm->ShowPopup(Popup::RateUs);
  EXPECT_EQ(cm->popup, Popup::RateUs);
  EXPECT_TRUE(rate->IsActive);
  EXPECT_TRUE(rate->gameObject()->activeSelf());
  EXPECT_FALSE(setting->IsActive);

  // Rate closes with an animation, so it is still on its way out when Setting opens. IsActive
  // drops at once, but the object stays on until the animation ends.
  cm->ShowPopup(Popup::Setting);
  EXPECT_EQ(cm->popup, Popup::Setting) << "the closing popup's report does not clear the new one";
  EXPECT_FALSE(rate->IsActive);
  EXPECT_TRUE(setting->IsActive);
  RunSeconds(0.5f);
  EXPECT_FALSE(rate->gameObject()->activeSelf()) << "closed once its animation ended";

  // Hidden directly and not through the manager: the popup reports its closing, and that report
  // clears the manager's current popup.
  setting->Hide();
  EXPECT_EQ(cm->popup, Popup::None);

  cm->ShowPopup(Popup::Map);
  // Map has no animation, so it is off as soon as the call returns and no frames are needed before
  // the checks.
  cm->HideAllPopup();
  EXPECT_EQ(cm->popup, Popup::None);
  EXPECT_FALSE(map->IsActive);
  EXPECT_FALSE(map->gameObject()->activeSelf());
}

TEST_F(CanvasManagerScreens, AskingForTheCurrentPopupDoesNotAnimateAgain) {
  BuildScene();
  MakeManager();
  PopupCanvas* rate = MakePopup(Popup::RateUs, PopupAnimation::Punch);
  cm->popupCanvas = {eng::Ref<PopupCanvas>(rate)};
  Frames(1);
  cm->ShowPopup(Popup::RateUs);
  RunSeconds(0.5f);
  // The opening animation must be over first. Otherwise a tween counted after the second request
  // could be left from the first one.
  ASSERT_EQ(eng::Tweens::CountOf(rate->panel->transform()), 0);
  cm->ShowPopup(Popup::RateUs);
  EXPECT_EQ(eng::Tweens::CountOf(rate->panel->transform()), 0);
  EXPECT_TRUE(rate->IsActive);
}

TEST_F(CanvasManagerScreens, AnAfterCloseActionAskingForAnotherPopupWins) {
  BuildScene();
  MakeManager();
  PopupCanvas* map = MakePopup(Popup::Map, PopupAnimation::None);
  PopupCanvas* gravity = MakePopup(Popup::Gravity, PopupAnimation::None);
  PopupCanvas* rate = MakePopup(Popup::RateUs, PopupAnimation::None);
  cm->popupCanvas = {eng::Ref<PopupCanvas>(map), eng::Ref<PopupCanvas>(gravity), eng::Ref<PopupCanvas>(rate)};
  Frames(1);
  // The requests nest: asking for RateUs closes Map, Map has no animation, so its action runs
  // inside that same call and asks for Gravity. When the outer request resumes, the current popup
  // is already Gravity and must stay so.
  cm->ShowPopup(Popup::Map, [this] { cm->ShowPopup(Popup::Gravity); });
  cm->ShowPopup(Popup::RateUs);  // closing Map at once runs its action, which asks for Gravity
  EXPECT_EQ(cm->popup, Popup::Gravity);
  EXPECT_TRUE(gravity->IsActive);
  EXPECT_FALSE(rate->IsActive) << "the request overtaken by the action opens nothing";
  EXPECT_FALSE(map->IsActive);
}

TEST_F(CanvasManagerScreens, PopupNamesParseExactlyAndOpenTheirPopup) {
  BuildScene();
  MakeManager();
  PopupCanvas* map = MakePopup(Popup::Map, PopupAnimation::MoveToUp);
  cm->popupCanvas = {eng::Ref<PopupCanvas>(map)};
  Frames(1);
  // One letter too many gives no value, so a name is not matched by its beginning. The empty
  // string gives none either.
  EXPECT_FALSE(ParsePopup("Mapp"));
  EXPECT_FALSE(ParsePopup(""));
  EXPECT_EQ(cm->popup, Popup::None);
  std::optional<Popup> p = ParsePopup("Map");
  ASSERT_TRUE(p);
  cm->ShowPopup(*p);
  EXPECT_EQ(cm->popup, Popup::Map);
  EXPECT_TRUE(map->IsActive);
}

// ---- the rate prompt

TEST_F(CanvasManagerScreens, TheRatePromptComesAfterMoreThan490SecondsOfUnpausedPlay) {
  BuildScene();
  MakeManager();
  PopupCanvas* rate = MakePopup(Popup::RateUs, PopupAnimation::None);
  cm->popupCanvas = {eng::Ref<PopupCanvas>(rate)};
  Frames(1);
  // Set just under the first threshold of 490 to save playing that long. The five paused seconds
  // would carry it across if the timer ran on real time.
  cm->TimerRate = 489.5f;
  eng::Time::SetTimeScale(0.0f);
  RunSeconds(5.0f);
  EXPECT_FLOAT_EQ(cm->TimerRate, 489.5f) << "the timer stands still while paused";
  EXPECT_FALSE(rate->IsActive);
  eng::Time::SetTimeScale(1.0f);
  // 489.5 + 0.4 = 489.9 is still short of 490; the next 0.2 makes 490.1 and opens the prompt.
  RunSeconds(0.4f);
  EXPECT_FALSE(rate->IsActive);
  RunSeconds(0.2f);
  ASSERT_TRUE(rate->IsActive);
  // Each request draws the next threshold from 490 to 600 seconds.
  EXPECT_GE(cm->TimeAfterShowRate, 490.0f);
  EXPECT_LE(cm->TimeAfterShowRate, 600.0f);
  EXPECT_GT(cm->TimerRate, 490.0f) << "the open prompt does not restart the timer";

  // While it stays open, the requests past the threshold are ignored.
  const float threshold = cm->TimeAfterShowRate;
  // Above the highest possible threshold, so a request is made on each of the next frames whatever
  // number is drawn.
  cm->TimerRate = 700.0f;
  Frames(3);
  EXPECT_TRUE(rate->IsActive);
  EXPECT_EQ(cm->popup, Popup::RateUs);
  EXPECT_NE(cm->TimeAfterShowRate, threshold) << "a new threshold is drawn on each request";

  // Closed, with the timer restarted by the rate popup: the next prompt waits for the new threshold.
  rate->Hide();
  cm->TimerRate = 0.0f;
  // Fixed by hand in place of the drawn value, so the times can be worked out: 549 + 0.5 = 549.5
  // stays short of 550, and 0.6 more makes 550.1.
  cm->TimeAfterShowRate = 550.0f;
  cm->TimerRate = 549.0f;
  RunSeconds(0.5f);
  EXPECT_FALSE(rate->IsActive);
  RunSeconds(0.6f);
  EXPECT_TRUE(rate->IsActive);
}

TEST_F(CanvasManagerScreens, ARatedPlayerIsNeverPrompted) {
  // Set before the manager exists, because IsRate has to pick it up when the scene starts.
  SettingsOverride::SetBool("Rate", true);
  BuildScene();
  MakeManager();
  PopupCanvas* rate = MakePopup(Popup::RateUs, PopupAnimation::None);
  cm->popupCanvas = {eng::Ref<PopupCanvas>(rate)};
  Frames(1);
  EXPECT_TRUE(cm->IsRate);
  // Far past the 600-second upper limit, so only the rated flag can be holding the prompt back.
  cm->TimerRate = 10000.0f;
  Frames(5);
  EXPECT_FALSE(rate->IsActive);
  EXPECT_EQ(cm->popup, Popup::None);
}

TEST_F(CanvasManagerScreens, TheRateButtonIsKeptOn) {
  BuildScene();
  MakeManager();
  auto* main = mainScreen->AddComponent<MainUICanvas>();
  eng::Object* button = eng::Object::Create("GameUI_Rate", mainScreen);
  main->GameUI_Rate = button;
  cm->mainUICanvas = main;
  Frames(1);
  // Turned off from outside, the button must be back on after a single frame. The manager reaches
  // it through the mainUICanvas link set above.
  button->SetActive(false);
  Frames(1);
  EXPECT_TRUE(button->activeSelf());
}

TEST_F(CanvasManagerScreens, AutoRateStopsOnceThePlayerRatesDuringTheScene) {
  BuildScene();
  MakeManager();
  auto* autoRate = cm->gameObject()->AddComponent<AutoRate>();
  PopupCanvas* rate = MakePopup(Popup::RateUs, PopupAnimation::None);
  cm->popupCanvas = {eng::Ref<PopupCanvas>(rate)};
  Frames(1);
  ASSERT_EQ(autoRate->canvasManager.Get(), cm);
  cm->IsRate = true;  // the rate popup's rating buttons
  // Past any threshold, so the prompt would open if AutoRate did not look at the manager's IsRate
  // as it stands now.
  autoRate->Timer = 1000.0f;
  Frames(3);
  EXPECT_FALSE(rate->IsActive);

  cm->IsRate = false;
  autoRate->Timer = 489.99f;
  // The manager's own timer is put back to zero, so the popup can only come from AutoRate, whose
  // timer passes 490 during the run (489.99 + 0.1).
  cm->TimerRate = 0.0f;
  RunSeconds(0.1f);
  EXPECT_TRUE(rate->IsActive);
  EXPECT_LT(autoRate->Timer, 1.0f) << "its own timer restarts at each request";
  EXPECT_GE(autoRate->TimeAfterShow, 490.0f);
  EXPECT_LE(autoRate->TimeAfterShow, 600.0f);
}

// ---- modes

TEST_F(CanvasManagerScreens, StartGameEntersTheSandboxWithOneCharacterAtTheOrigin) {
  BuildScene();
  MakeManager();
  Frames(1);
  // Cleared first, so finding Ingame afterwards shows that StartGame set it.
  gm->State = Gameplay::None;
  auto* tutorialScreen = eng::Object::Create("TutorialCanvas")->AddComponent<TutorialSpy>();
  cm->StartGame();
  const bool tutorial = tutorialScreen->ingameStarts == 1;
  EXPECT_TRUE(gameScreen->activeSelf());
  EXPECT_EQ(gm->Mode, GameMode::Default);
  EXPECT_EQ(gm->State, Gameplay::Ingame);
  EXPECT_TRUE(tutorial);
  ASSERT_EQ(spawn->lstObject.size(), 1u);
  eng::Object* c = spawn->lstObject[0].Get();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->tag(), "People");
  EXPECT_NEAR(c->transform()->position().x, 0.0f, 1e-4f);
}

TEST_F(CanvasManagerScreens, StartKillThemOpensTheGunTab) {
  BuildScene();
  MakeManager();
  Frames(1);
  auto* kill = eng::Object::Create("KillUICanvas")->AddComponent<KillMenuSpy>();
  cm->StartKillThem();
  EXPECT_TRUE(killScreen->activeSelf());
  // The menu has to be shown before its tab is chosen, and the list holds the calls in that order.
  EXPECT_EQ(kill->calls, (std::vector<std::string>{"menu", "Gun"}));
  EXPECT_EQ(gm->Mode, GameMode::KillThem);
  EXPECT_EQ(gm->State, Gameplay::Ingame);
  EXPECT_EQ(spawn->lstObject.size(), 1u);
}

TEST_F(CanvasManagerScreens, AResetWhilePausedReloadsWithTheClockRunning) {
  BuildScene();
  MakeManager();
  Frames(1);
  // The pause is set in both places it lives, the game state and the time scale. Reset must undo
  // both, or the reloaded scene would start with its clock stopped and its fades would never move.
  gm->GameState = ::GameState::Pause;
  eng::Time::SetTimeScale(0.0f);
  cm->Reset();
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1.0f);
  EXPECT_EQ(gm->GameState, ::GameState::Default);
}

// ---- the titan-control screen

class ControlScreen : public ScreensTest {
 protected:
  // Builds the screen with two joysticks, four buttons and skill rows for three titans. Tests call
  // it themselves, before anything else.
  void Build() {
    BuildScene();
    MakeManager();
    eng::Object* screen = MakeScreen("CharacterControl", false, 0.0f);
    control = screen->AddComponent<CharacterControlUICanvas>();
    eng::Canvas* canvas = eng::UiBuilder::MakeCanvas("Sticks");
    move = eng::UiBuilder::MakeJoystick(canvas->gameObject(), "Move", eng::UiRect::At({0, 0}, {300, 300}, {200, 200}));
    attack = eng::UiBuilder::MakeJoystick(canvas->gameObject(), "Attack", eng::UiRect::At({1, 0}, {300, 300}, {-200, 200}));
    control->movementJoystick = move;
    control->attackJoystick = attack;
    // The first three buttons are the skill slots. The fourth, index 3, is the fly button, which
    // is reset but never given a skill.
    for (int i = 0; i < 4; ++i) {
      eng::Object* b = eng::Object::Create("Skill" + std::to_string(i), screen);
      auto* skill = b->AddComponent<SkillSpy>();
      skill->bound = &bound;
      skill->resets = &resets;
      control->skillItems.push_back(eng::Ref<eng::Object>(b));
    }
    // Makes a titan's row with the given number of skills, named s0, s1 and so on.
    auto row = [](PoolName titan, int count) {
      SkillData d{titan, {}};
      for (int i = 0; i < count; ++i) d.skillInfos.push_back({.name = "s" + std::to_string(i)});
      return d;
    };
    control->skillDescription.skillDatas = {row(PoolName::TitanSpeakerMan, 1), row(PoolName::TitanTVMan, 2),
                                            row(PoolName::TitanCameraMan, 3)};
    // Two separate links: ControlUICanvas is where the manager reads sticks and skills, while the
    // Canvas list is what SelectCanvas switches.
    cm->ControlUICanvas = control;
    cm->Canvas.push_back(eng::Ref<eng::Object>(screen));
    Frames(1);
  }
  // Covers the three skill slots only; the fly button is checked on its own.
  std::vector<bool> Shown() const {
    std::vector<bool> out;
    for (int i = 0; i < 3; ++i) out.push_back(control->skillItems[i]->activeSelf());
    return out;
  }
  CharacterControlUICanvas* control = nullptr;
  eng::Joystick* move = nullptr;
  eng::Joystick* attack = nullptr;
  std::vector<std::pair<eng::Object*, std::string>> bound;
  std::vector<eng::Object*> resets;
};

TEST_F(ControlScreen, SkillButtonsFollowTheTitansSkillCount) {
  Build();
  struct Case {
    PoolName titan;
    std::vector<bool> shown;
    size_t bound;
  };
  const Case cases[] = {
      {PoolName::TitanSpeakerMan, {true, false, false}, 1},
      {PoolName::TitanTVMan, {true, true, false}, 2},
      {PoolName::TitanCameraMan, {true, true, true}, 3},
      // No row: nothing of the previous titan stays bound.
      {PoolName::Character, {false, false, false}, 0},
  };
  for (const Case& c : cases) {
    // Every round starts with all buttons on and both lists empty, so a hidden button or a
    // recorded call can only come from this ResetAllSkill. For TitanTVMan, with two skills,
    // buttons 0 and 1 are bound, button 2 goes off and button 3 is reset.
    for (auto& r : control->skillItems) r->SetActive(true);
    bound.clear();
    resets.clear();
    control->ResetAllSkill(c.titan);
    EXPECT_EQ(Shown(), c.shown) << eng::EnumName(c.titan);
    EXPECT_EQ(bound.size(), c.bound) << eng::EnumName(c.titan);
    ASSERT_EQ(resets.size(), 1u) << "the fly button is only reset";
    EXPECT_EQ(resets[0], control->skillItems[3].Get());
    EXPECT_TRUE(control->skillItems[3]->activeSelf());
  }
}

TEST_F(ControlScreen, JoysticksAreReadThroughTheManagerAndKeptAfterLeaving) {
  Build();
  // The screen must be the chosen one first, as it listens to the sticks only while it is active.
  cm->SelectCanvas("CharacterControl");
  move->onMove.Invoke({0.5f, 0.0f});
  attack->onMove.Invoke({0.0f, -1.0f});
  EXPECT_EQ(cm->GetJoyStickMovement(), (eng::Vector2{0.5f, 0.0f}));
  EXPECT_EQ(cm->GetJoystickAttack(), (eng::Vector2{0.0f, -1.0f}));
  cm->SelectCanvas("Game");
  // The screen goes inactive when its fade-out ends, not at the switch, so the fade is waited out
  // before the stick is moved again.
  RunSeconds(0.5f);
  ASSERT_FALSE(control->gameObject()->activeSelf());
  move->onMove.Invoke({-1.0f, 0.0f});  // no longer listened to
  EXPECT_EQ(cm->GetJoyStickMovement(), (eng::Vector2{0.5f, 0.0f}));
  // Leaving the screen keeps the last stick values; this call is what sets them back to zero, and
  // it works on the inactive screen as well.
  control->ClearJoysticks();
  EXPECT_EQ(cm->GetJoystickAttack(), (eng::Vector2{}));

  // The skill is kept on the control screen too, so it can be stored and read while that screen is
  // off.
  cm->SetSkill(CharacterSkills::SkillSecond);
  EXPECT_EQ(cm->GetSkill(), CharacterSkills::SkillSecond);
}

TEST_F(CanvasManagerScreens, WithoutTheControlScreenTheGettersAreNeutral) {
  BuildScene();
  MakeManager();
  Frames(1);
  // No ControlUICanvas is linked in this scene, so the getters answer with a zero vector and None,
  // and SetSkill has no effect.
  EXPECT_EQ(cm->GetJoyStickMovement(), (eng::Vector2{}));
  EXPECT_EQ(cm->GetSkill(), CharacterSkills::None);
  cm->SetSkill(CharacterSkills::SkillFirst);  // nothing to store it in
  EXPECT_EQ(cm->GetSkill(), CharacterSkills::None);
}

}  // namespace

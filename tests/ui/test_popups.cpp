// The popups of the play scene as the player meets them: what each one changes in the game, what
// it shows, and what survives a restart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/time.h"
#include "engine/ui/text.h"
#include "game/framework/settings_override.h"
#include "game/framework/sound_settings.h"
#include "game/sandbox/block_manager.h"
#include "game/shell/localization.h"
#include "game/ui/popups.h"
#include "tests/ui/popup_scene_fixture.h"

namespace {

// Shows the popups of the play scene through the canvas manager and checks their effect on the
// game behind them. A test typically calls ShowPopup, lets frames or seconds run, works the
// controls directly, and then compares the popup's text with the character, the arena or the saved
// data. Many checks come straight after a control is changed, with no frame between, so those
// effects have to be immediate. Sound settings, the language and the rate prompt's page opener are
// static and outlive a popup, so tests set them to known values first or put them back.
class Popups : public PopupSceneTest {};

// ---- rate prompt

TEST_F(Popups, ClosingTheRatePromptRestartsTheWaitAndRatingStopsItForGood) {
  auto* rate = Find<PopupRate>();
  ASSERT_NE(rate, nullptr);
  std::vector<std::string> opened;
  // Records the address instead of opening a page. The lambda refers to the local list, so the
  // default opener has to be back in place before this test returns.
  PopupRate::openAddress = [&](const std::string& a) { opened.push_back(a); };
  rate->storeAddress = "https://store.example/ragyard";

  // 489 + 1.1 passes the 490 s mark during the next run.
  cm->TimerRate = 489.0f;
  RunSeconds(1.1f);
  ASSERT_TRUE(rate->IsActive) << "asked for after 490 s of play";
  RunSeconds(0.5f);
  rate->Hide();
  // Read before another frame runs, so the timer has had no time to grow from zero.
  EXPECT_EQ(cm->TimerRate, 0.0f) << "the close button restarts the wait";
  RunSeconds(1.0f);
  EXPECT_FALSE(rate->IsActive);

  struct Case {
    const char* name;
    void (PopupRate::*press)();
    size_t pagesOpened;
  };
  // Both buttons store the rating and stop the prompt; they differ only in whether the store page
  // opens.
  for (const Case& c : {Case{"five stars", &PopupRate::Rate, 1u}, Case{"fewer stars", &PopupRate::Rate1Star, 0u}}) {
    SCOPED_TRACE(c.name);
    opened.clear();
    // The case before left the game rated, in memory and in the saved settings, so both are
    // cleared for this one.
    cm->IsRate = false;
    SettingsOverride::SetBool(CanvasManager::kRateKey, false);
    cm->ShowPopup(Popup::RateUs);
    (rate->*c.press)();
    EXPECT_EQ(opened.size(), c.pagesOpened);
    EXPECT_TRUE(SettingsOverride::GetBool(CanvasManager::kRateKey, false)) << "kept for the next start";
    Frames(30);
    // Far beyond 490 s, so nothing but the stored rating can keep the prompt away.
    cm->TimerRate = 10000.0f;
    Frames(2);
    EXPECT_FALSE(rate->IsActive) << "no prompt after rating";
    EXPECT_EQ(cm->popup, Popup::None);
  }
  PopupRate::openAddress = PopupRate::DefaultOpen;
}

// ---- settings

TEST_F(Popups, SettingsSwitchTheSoundTheMusicAndTheLanguageAndKeepThem) {
  auto* setting = Find<PopupSetting>();
  ASSERT_NE(setting, nullptr);
  // Both values are set before the popup opens, because it fills its slider and language name from
  // them on opening.
  SoundSettings::SetVolume(0.8f);
  LanguageLocalizationData::ChangeLanguage("English");
  cm->mainUICanvas->Setting();
  Frames(30);
  ASSERT_TRUE(setting->IsActive);
  EXPECT_FLOAT_EQ(setting->volume->value(), 0.8f) << "the slider shows the saved volume";
  EXPECT_EQ(setting->language->text(), "English");

  setting->volume->set_value(0.3f);
  setting->sound->set_isOn(false);
  setting->music->set_isOn(false);
  // No frame has run since the controls changed, so the settings are written by the change itself
  // and not on closing.
  EXPECT_FLOAT_EQ(SoundSettings::Volume(), 0.3f);
  EXPECT_FALSE(SoundSettings::SoundOn());
  EXPECT_FALSE(SoundSettings::MusicOn());

  // The arrows wrap both ways through the six languages.
  const auto& languages = LanguageLocalizationData::Current()->GetLanguageFlag()->Languages;
  ASSERT_EQ(languages.size(), 6u);
  // English is the first of the list, so one step back has to wrap to the end.
  setting->SelectLanguage(-1);
  EXPECT_EQ(setting->language->text(), languages.back().Name) << "-1 on the first gives the last";
  EXPECT_EQ(RuntimeStorageData::Player->Language, languages.back().Name);
  setting->SelectLanguage(1);
  EXPECT_EQ(setting->language->text(), languages.front().Name) << "+1 on the last gives the first";
  // From the first language, two steps reach the third, which is stored under the name France.
  setting->SelectLanguage(1);
  setting->SelectLanguage(1);
  EXPECT_EQ(RuntimeStorageData::Player->Language, "France");
  eng::Object* title = setting->gameObject()->FindDeep("Title");
  ASSERT_NE(title, nullptr);
  // Still no frame since the last step: the texts already on screen are translated by the language
  // change itself.
  EXPECT_EQ(title->GetComponent<eng::Text>()->text(), "Paramètres") << "the popup's own title follows at once";
  setting->Hide();
  Frames(30);
  EXPECT_FALSE(setting->gameObject()->activeSelf());

  // A restart reads back what was chosen.
  ASSERT_TRUE(RuntimeStorageData::SaveAllData());
  RuntimeStorageData::ResetForTests();
  RuntimeStorageData::ReadData();
  EXPECT_EQ(RuntimeStorageData::Player->Language, "France");
  EXPECT_FLOAT_EQ(SoundSettings::Volume(), 0.3f);
  EXPECT_FALSE(SoundSettings::SoundOn());
  EXPECT_FALSE(SoundSettings::MusicOn());
}

TEST_F(Popups, EveryPopupRequestClicksOnceThroughTheClosedSettings) {
  // Only the difference is checked, since the count may already include clicks played during
  // setup.
  const int before = Played("Click");
  cm->ShowPopup(Popup::Map);
  Frames(1);
  EXPECT_EQ(Played("Click") - before, 1);
}

// ---- confirm

TEST_F(Popups, ConfirmFollowsTheBalanceAndPaysOncePerOpening) {
  auto* confirm = Find<PopupConfirm>();
  ASSERT_NE(confirm, nullptr);
  // One coin short of the cost of 100 used below.
  SetBalance(99);
  int first = 0, second = 0;
  // The two callbacks belong to the first and the second button, and the last argument is the cost
  // that the balance is checked against.
  cm->ShowPopup(Popup::Confirm, "Need 100 <color=#FFD200>QCoin</color>", [&] { ++first; }, [&] { ++second; }, {100});
  Frames(1);
  EXPECT_EQ(confirm->description->text(), "Need 100 <color=#FFD200>QCoin</color>");
  EXPECT_FALSE(confirm->btnFirst->interactable()) << "99 does not cover 100";
  confirm->btnFirst->Press();
  EXPECT_EQ(first, 0);
  SetBalance(100);
  Frames(1);
  EXPECT_TRUE(confirm->btnFirst->interactable()) << "enabled in the frame the balance covers the cost";

  // A double press during the closing animation runs the action once.
  confirm->btnFirst->Press();
  confirm->btnFirst->Press();
  // The first choice uses up the whole opening, so the other button is dead as well.
  confirm->btnSecond->Press();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  Frames(30);

  // Closed by its cross, a press during the closing does nothing.
  cm->ShowPopup(Popup::Confirm, "again", [&] { ++first; }, [&] { ++second; }, {});
  Frames(1);
  ASSERT_TRUE(confirm->IsActive);
  EXPECT_TRUE(confirm->btnFirst->interactable()) << "no value: no cost";
  confirm->Hide();
  // Pressed right after Hide, before any frame, while the button can still receive it.
  confirm->btnSecond->Press();
  EXPECT_EQ(second, 0);
  EXPECT_EQ(first, 1);
}

// ---- map

TEST_F(Popups, MapChoiceSwitchesTheArenaLookAndMarksIt) {
  auto* map = Find<PopupMap>();
  ASSERT_NE(map, nullptr);
  cm->ShowPopup(Popup::Map);
  Frames(20);
  struct Case {
    const char* asked;
    GameMap map;
    const char* marked;
  };
  // The lower-case "space" still finds its map, and a name that is no map falls back to the
  // default look.
  for (const Case& c : {Case{"Autumn", GameMap::Autumn, "Map_Autumn"}, Case{"space", GameMap::Space, "Map_Space"},
                        Case{"Nowhere", GameMap::Default, "Map_Default"}}) {
    SCOPED_TRACE(c.asked);
    map->MapSelect(c.asked);
    Frames(2);
    EXPECT_EQ(gm->Map, c.map);
    EXPECT_TRUE(map->IsActive) << "the popup stays open";
    // Goes through all entries, so the mark of the map chosen before must have gone too.
    for (const auto& ref : map->mapUIObjects)
      EXPECT_EQ(ref->transform()->GetChild(0)->gameObject()->activeSelf(), ref->name() == c.marked) << ref->name();
    eng::Object* arena = BlockManager::Existing()->gameObject();
    // The arena holds one child per look, named after the map's enum value.
    eng::Object* look = arena->FindChild(std::string(eng::EnumName(c.map)));
    ASSERT_NE(look, nullptr);
    EXPECT_TRUE(look->activeSelf()) << "the arena shows it";
  }
}

// ---- the three sliders of the action panel

TEST_F(Popups, OpeningTheGravityPopupLeavesGravityAsItIs) {
  CharacterControl* c = SelectedCharacter();
  auto* gravity = Find<PopupGravity>();
  ASSERT_NE(gravity, nullptr);
  // Opened three times because a slider that wrote its value on opening would change the rate, and
  // repeated openings would let it drift.
  for (int i = 0; i < 3; ++i) {
    cm->ShowPopup(Popup::Gravity);
    Frames(20);
    EXPECT_FLOAT_EQ(c->GetGravityRate(), 1.0f) << "opening number " << i + 1;
    EXPECT_EQ(gravity->ScaleValueText->text(), "100 %");
    EXPECT_FALSE(c->HasAction("MakeWeightless"));
    cm->HideAllPopup();
    Frames(20);
  }
  cm->ShowPopup(Popup::Gravity);
  Frames(20);
  // The rate is twice the slider, so 0.25 gives 0.5 and normal gravity sits in the middle at 0.5.
  // MakeWeightless is on the character only while the rate is off normal.
  gravity->SliderObject->set_value(0.25f);
  EXPECT_FLOAT_EQ(c->GetGravityRate(), 0.5f);
  EXPECT_EQ(gravity->ScaleValueText->text(), "50 %");
  EXPECT_TRUE(c->HasAction("MakeWeightless"));
  gravity->ResetValue();
  // The reset moves the slider over time, so the result is read only after it has had 0.6 s to
  // arrive.
  RunSeconds(0.6f);
  EXPECT_FLOAT_EQ(gravity->SliderObject->value(), 0.5f);
  EXPECT_FLOAT_EQ(c->GetGravityRate(), 1.0f) << "reset glides back to normal gravity";
  EXPECT_FALSE(c->HasAction("MakeWeightless"));
}

TEST_F(Popups, SizeSliderNeverStaysBelowATenthAndReadsInPercent) {
  CharacterControl* c = SelectedCharacter();
  auto* resize = Find<PopupResize>();
  ASSERT_NE(resize, nullptr);
  cm->ShowPopup(Popup::Resize);
  Frames(20);
  EXPECT_FLOAT_EQ(resize->SliderObject->value(), 0.5f) << "normal size sits in the middle";
  struct Case {
    float slider, written, rate;
    const char* text;
  };
  // 0.05 is lifted to the lowest allowed 0.1, and the slider itself is corrected, not just the
  // rate. The percentage is cut, not rounded: 0.333 gives 66.6 and reads 66 %.
  for (const Case& k : {Case{0.05f, 0.1f, 0.2f, "20 %"}, Case{1.0f, 1.0f, 2.0f, "200 %"}, Case{0.333f, 0.333f, 0.666f, "66 %"}}) {
    SCOPED_TRACE(k.slider);
    resize->SliderObject->set_value(k.slider);
    EXPECT_FLOAT_EQ(resize->SliderObject->value(), k.written);
    EXPECT_NEAR(c->GetScaleRate(), k.rate, 1e-5f);
    EXPECT_EQ(resize->ScaleValueText->text(), k.text);
  }
}

TEST_F(Popups, AttackRangeClosesByItselfAndTurnsAutoAttackOnAtTheChosenRadius) {
  CharacterControl* c = SelectedCharacter();
  auto* attack = Find<PopupAttackSize>();
  ASSERT_NE(attack, nullptr);
  eng::Object* marker = gm->ObjectSize.Get();
  ASSERT_NE(marker, nullptr);
  // With an argument GetAutoSizeRate sets the rate, without one it reads it.
  c->GetAutoSizeRate(1.0f);
  cm->ShowPopup(Popup::AttackSize);
  Frames(2);
  EXPECT_TRUE(marker->activeSelf()) << "the range frame shows round the selection";
  EXPECT_EQ(attack->ScaleValueText->text(), "100 %");
  RunSeconds(1.5f);
  // This slider starts at normal size, unlike the other two: the rate is 1 + slider, so 0 is 100 %
  // and 1.0 is 200 %.
  attack->SliderObject->set_value(0.5f);  // 150 %
  EXPECT_NEAR(c->GetAutoSizeRate(), 1.5f, 1e-5f);
  // 3 s since opening but only 1.5 s since the slider moved.
  RunSeconds(1.5f);
  EXPECT_TRUE(attack->IsActive) << "2 s count from the last change";
  attack->SliderObject->set_value(1.0f);  // 200 %, closed before the frame has grown to it
  EXPECT_EQ(attack->ScaleValueText->text(), "200 %");
  RunSeconds(0.1f);
  EXPECT_TRUE(attack->IsActive);
  attack->Hide();
  EXPECT_FALSE(marker->activeSelf());
  EXPECT_TRUE(c->HasAction("AutoAttack"));
  // Rate 1 gives a radius of 3, so 200 % gives 6. Closing has to use the chosen rate, as the frame
  // had only 0.1 s to grow.
  EXPECT_NEAR(c->distanceFindWeapon, 6.0f, 0.05f) << "the radius of the chosen size, not of the frame mid-growth";

  // Left alone, it closes 2 s after opening.
  c->GetAutoSizeRate(1.0f);
  cm->ShowPopup(Popup::AttackSize);
  RunSeconds(1.9f);
  EXPECT_TRUE(attack->IsActive);
  // 1.9 + 0.2 = 2.1 s, just past the limit.
  RunSeconds(0.2f);
  EXPECT_FALSE(attack->IsActive);
  EXPECT_NEAR(c->distanceFindWeapon, 3.0f, 0.05f);
}

// ---- match results

TEST_F(Popups, MatchResultButtonsCloseAndRunTheRoundsAction) {
  struct Case {
    Popup popup;
    const char* button;
  };
  for (const Case& k : {Case{Popup::Victory, "Next"}, Case{Popup::Defeat, "Replay"}}) {
    SCOPED_TRACE(k.button);
    int reloads = 0;
    // The callback stands in for the round's own action, so the count shows that the button ran it
    // exactly once.
    cm->ShowPopup(k.popup, [&] { ++reloads; });
    Frames(20);
    PopupCanvas* shown = nullptr;
    for (const auto& ref : cm->popupCanvas)
      if (ref->popup == k.popup) shown = ref.Get();
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(shown->IsActive);
    eng::Button* b = ButtonOf(shown, k.button);
    ASSERT_NE(b, nullptr);
    b->Press();
    Frames(30);
    EXPECT_EQ(reloads, 1);
    EXPECT_FALSE(shown->gameObject()->activeSelf());
    EXPECT_EQ(cm->popup, Popup::None);
  }
}

}  // namespace

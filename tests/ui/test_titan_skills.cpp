// The titan-control screen's skill buttons and the titan's skill slots, driven the way a player
// does: the titan is taken under control through the sandbox HUD, buttons are pressed, and what
// the titan's skill components and the buttons show afterwards is read.
#include <string>
#include <vector>

#include "game/characters/character_skill.h"
#include "game/characters/titan_control.h"
#include "game/framework/runtime_storage_data.h"
#include "game/sandbox/game_event.h"
#include "game/ui/sandbox_hud.h"
#include "game/ui/titan_skill_ui.h"
#include "game/content/titan_templates.h"
#include "engine/core/enum_table.h"
#include "tests/characters/character_fixture.h"
#include "tests/ui/popup_spy.h"

namespace {

// Fixture that reads the same press from two sides: On() asks the titan's skill components and
// Selected() asks the buttons, so a test can tell when the two disagree.
class TitanSkillTest : public CharacterSceneTest {
 protected:
  void SetUp() override {
    CharacterSceneTest::SetUp();
    // New player data for each test, so coins and unlocked skills do not carry over.
    // DecliningTheUnlockOpensTheCoinShop counts on the balance starting at 0.
    RuntimeStorageData::CreateData();
    cm = CanvasManager::Current();
    ASSERT_NE(cm, nullptr);
    popups = PopupSpy::Install(cm);
  }

  // Takes this titan under control as the action panel's Control does.
  TitanControl* Steer(PoolName id, float x = 0.0f) {
    // The id must name a titan, because the cast gives null for anything else and t is used right
    // after.
    auto* t = dynamic_cast<TitanControl*>(Spawn(id, {x, SpawnSystem::kTitanFloorY, 0.0f}));
    Frames(2);
    // The selection comes before GameToJoystick, which is passed no titan and so has to find the
    // one to steer through it.
    GameManager::Get()->ObjectSelection = t->gameObject();
    cm->gameUICanvas->GameToJoystick();
    Frames(1);
    return t;
  }
  void Leave() {
    cm->gameUICanvas->JoystickToGame();
    Frames(1);
  }
  // Indices 0 to 2 are the skill slots; 3 is the fly button.
  TitanSkillUI* Button(int i) const { return cm->ControlUICanvas->skillItems[i]->GetComponent<TitanSkillUI>(); }
  // The default wait outlasts the short delay between a press and its skill coming on. Tests that
  // look inside that delay call OnClick themselves.
  void Press(int i, float wait = 0.2f) {
    Button(i)->OnClick();
    RunSeconds(wait);
  }
  // Which slots of the titan have their skills on, as "1", "2", "3" or "" for none.
  static std::string On(TitanControl* t) {
    // Slot numbers are joined in order, so slots 1 and 3 running together would read "13".
    // Comparing with a single digit therefore also proves the other slots are off.
    std::string out;
    auto* s = t->GetComponent<CharacterSkill>();
    for (size_t i = 0; i < s->characterSkillInfos.size(); ++i) {
      bool on = false;
      // One enabled prefab is enough for the slot to count as on.
      for (const auto& r : s->characterSkillInfos[i].skillPrefabs) on = on || r->enableSkill;
      if (on) out += std::to_string(i + 1);
    }
    return out;
  }
  std::string Selected() const {
    std::string out;
    // The fly button is left out, since its selection is independent of the three slots.
    for (int i = 0; i < 3; ++i)
      if (Button(i)->isSelection) out += std::to_string(i + 1);
    return out;
  }

  CanvasManager* cm = nullptr;
  PopupSpy* popups = nullptr;
};

// The TV titan: a ring and a beam, both on/off, and a locked map laser.
// The clock titan: a 3 s stun, an on/off blade and a locked 1 s pulse.
TEST_F(TitanSkillTest, PressesSwitchOneSlotAtATime) {
  TitanControl* tv = Steer(PoolName::TitanTVMan);
  EXPECT_EQ(On(tv), "");
  Button(0)->OnClick();
  EXPECT_EQ(On(tv), "") << "the button's own skill comes a moment after the press";
  RunSeconds(0.2f);
  EXPECT_EQ(On(tv), "1");
  EXPECT_EQ(Selected(), "1");
  EXPECT_EQ(cm->GetSkill(), CharacterSkills::SkillFirst);

  // The two halves of a switch happen at different times: the old skill stops inside the click,
  // the new one starts after the delay, so for a moment no slot is on.
  Button(1)->OnClick();
  EXPECT_EQ(On(tv), "") << "the running skill goes off at once";
  RunSeconds(0.2f);
  EXPECT_EQ(On(tv), "2");
  EXPECT_EQ(Selected(), "2");

  Press(1);
  EXPECT_EQ(On(tv), "") << "the running toggle's button only switches it off";
  EXPECT_EQ(Selected(), "");
  Press(1);
  EXPECT_EQ(On(tv), "2") << "and the next press switches it on again";
}

TEST_F(TitanSkillTest, ATimedSkillIgnoresItsOwnButtonAndEndsByItself) {
  TitanControl* clock = Steer(PoolName::TitanClockMan);
  Press(0);
  ASSERT_EQ(On(clock), "1");
  // Read 0.2 s into the press, when the fill may already have dropped a little, so the later check
  // compares with this value and not with 1.
  const float full = Button(0)->cdTimer->fillAmount();
  RunSeconds(1.0f);
  EXPECT_LT(Button(0)->cdTimer->fillAmount(), full) << "the fill shows the time left";
  Press(0);
  EXPECT_EQ(On(clock), "1") << "a press on the running timed skill is ignored";
  // This ends 3.4 s after the first press (0.2 + 1.0 + 0.2 + 2.0). Had the second press, at 1.2 s,
  // restarted the 3 s timer, the skill would still be on here.
  RunSeconds(2.0f);
  EXPECT_EQ(On(clock), "") << "off by itself after 3 s";
  EXPECT_EQ(Selected(), "");
  EXPECT_FLOAT_EQ(Button(0)->cdTimer->fillAmount(), 0.0f);

  // Another button meanwhile switches it off.
  Press(0);
  ASSERT_EQ(On(clock), "1");
  Press(1);
  EXPECT_EQ(On(clock), "2");
  // Longer than the stun's 3 s, so a timer left running by the interrupted stun would have fired
  // by now and switched the blade off.
  RunSeconds(3.5f);
  EXPECT_EQ(On(clock), "2") << "the toggle stays on";
}

TEST_F(TitanSkillTest, ADoublePressSwitchesTheSkillOnOnce) {
  TitanControl* clock = Steer(PoolName::TitanClockMan);
  Button(0)->OnClick();
  Frames(2);
  Button(0)->OnClick();
  RunSeconds(0.3f);
  EXPECT_EQ(On(clock), "1");
  EXPECT_EQ(Selected(), "1") << "the second press is not a second raise that deselects it";
  // Brings the time since the second press to 3.3 s, enough for the 3 s stun to end whichever
  // press started it.
  RunSeconds(3.0f);
  EXPECT_EQ(On(clock), "") << "and its timer still ends it";
}

TEST_F(TitanSkillTest, TheFlyButtonTogglesAndNeverSwitchesSkillsOff) {
  TitanControl* tv = Steer(PoolName::TitanTVMan);
  std::vector<CharacterSkills> heard;
  // The handler writes to a local vector through a reference, so it has to be removed, with the
  // same owner and name, before the test returns. The checks in between are EXPECTs, which do not
  // leave early.
  GameEvent::OnCharacterUsingSkill.Add(nullptr, "test", [&](CharacterSkills s) { heard.push_back(s); });
  Press(0);
  // Drops what the first slot's press raised, leaving only the fly button's events to compare.
  heard.clear();
  Press(3);
  EXPECT_TRUE(Button(3)->isSelection);
  Press(3);
  EXPECT_FALSE(Button(3)->isSelection);
  // Switching on and switching off raise the same value, so a listener cannot tell them apart from
  // the event alone.
  EXPECT_EQ(heard, (std::vector<CharacterSkills>{CharacterSkills::SkillFourth, CharacterSkills::SkillFourth}));
  EXPECT_EQ(On(tv), "1");
  GameEvent::OnCharacterUsingSkill.Remove(nullptr, "test");
}

TEST_F(TitanSkillTest, ControlStartAndEndSwitchEverySkillOffAndOnlyTheSteeredTitanListens) {
  // The same kind of titan as the steered one, so only being under control can explain why one
  // reacts and the other does not.
  TitanControl* other = dynamic_cast<TitanControl*>(Spawn(PoolName::TitanTVMan, {6.0f, SpawnSystem::kTitanFloorY, 0}));
  TitanControl* tv = Steer(PoolName::TitanTVMan, -4.0f);
  Press(0);
  EXPECT_EQ(On(tv), "1");
  EXPECT_EQ(On(other), "") << "a titan nobody steers ignores the buttons";
  Leave();
  EXPECT_EQ(On(tv), "");

  // Back in control: the first press of the same button switches its skill on, not merely off.
  GameManager::Get()->ObjectSelection = tv->gameObject();
  cm->gameUICanvas->GameToJoystick();
  Frames(1);
  // The buttons must forget their selection along with the skills. A button still selected would
  // take the next press as switching off.
  EXPECT_EQ(Selected(), "");
  Press(0);
  EXPECT_EQ(On(tv), "1");
  // Ends control on the titan itself, without going through the canvas as Leave() does.
  tv->SetControl(false);
  EXPECT_EQ(On(tv), "");
}

TEST_F(TitanSkillTest, ALockedSkillIsBoughtOnceFor450Coins) {
  TitanControl* tv = Steer(PoolName::TitanTVMan);
  TitanSkillUI* locked = Button(2);
  ASSERT_TRUE(locked->lockObject->activeSelf());

  // One coin short, the exact price, and more than the price: 1000 - 450 leaves 550. A second
  // charge from the repeated Yes would leave 100.
  struct Case {
    int gold;
    bool bought;
    int goldAfter;
  } cases[] = {{449, false, 449}, {450, true, 0}, {1000, true, 550}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gold);
    // The order matters: new data forgets the skill bought in the previous case, the gold is set
    // on that data, and only then are the buttons reset from it, so the slot is locked again.
    RuntimeStorageData::CreateData();
    RuntimeStorageData::Player->Gold = c.gold;
    cm->ControlUICanvas->ResetAllSkill(PoolName::TitanTVMan);
    popups->Close(cm);
    popups->requests.clear();
    // Every press offers the unlock, whatever the balance, and switches nothing.
    Press(2);
    popups->Close(cm);
    Press(2);
    ASSERT_EQ(popups->requests.size(), 2u);
    // Refers into the request list, so it must not be used after the list is cleared below.
    const PopupSpy::Request& r = popups->requests.back();
    EXPECT_EQ(r.popup, Popup::Confirm);
    EXPECT_EQ(r.description, "Need 450 <color=#FFD200>QCoin</color> to <color=#17FF00>Unlock Skill.</color>");
    EXPECT_EQ(r.value, std::vector<int>{450});
    EXPECT_EQ(On(tv), "");
    // Yes, pressed twice while the popup closes.
    r.first();
    r.first();
    EXPECT_EQ(RuntimeStorageData::Player->Gold, c.goldAfter);
    EXPECT_EQ(RuntimeStorageData::Player->IsTitanSkillId("TitanTVMan.MapL"), c.bought);
    EXPECT_EQ(locked->lockObject->activeSelf(), !c.bought);
    popups->requests.clear();
    popups->Close(cm);
    Press(2);
    // Once bought, the press opens no popup and runs the skill; after a failed purchase it offers
    // the unlock again.
    EXPECT_EQ(popups->requests.empty(), c.bought);
    EXPECT_EQ(On(tv), c.bought ? "3" : "");
    GameEvent::OnCharacterUsingSkillMethod(CharacterSkills::None);  // off again for the next case
  }
  // The data is that of the last case, where Yes ran twice, so a single entry shows the id is not
  // stored twice.
  EXPECT_EQ(RuntimeStorageData::Player->TitanSkills, std::vector<std::string>{"TitanTVMan.MapL"});
}

TEST_F(TitanSkillTest, DecliningTheUnlockOpensTheCoinShop) {
  Steer(PoolName::TitanTVMan);
  Press(2);
  ASSERT_EQ(popups->requests.size(), 1u);
  // The request's second callback is the No answer; first is Yes.
  popups->requests.back().second();
  RunSeconds(0.5f);
  EXPECT_TRUE(cm->FindCanvas("QCoinUICanvas")->activeSelf());
  EXPECT_EQ(cm->popup, Popup::None);
  EXPECT_EQ(RuntimeStorageData::Player->Gold, 0);
}

TEST_F(TitanSkillTest, EveryTitanHasARowWhoseButtonsMatchItsSlots) {
  const TitanSkillDescriptionData& data = cm->ControlUICanvas->skillDescription;
  for (const content::TitanLook& t : content::TitanLooks()) {
    SCOPED_TRACE(std::string(eng::EnumName(t.look.id)));
    const SkillData* row = data.Find(t.look.id);
    // The ASSERTs guard the reads below: a missing row or a short slot list ends the test before
    // it is dereferenced or indexed.
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->skillInfos.size(), 3u);
    EXPECT_EQ(row->skillInfos[0].qcoin, 0);
    EXPECT_EQ(row->skillInfos[2].qcoin, 450);
    for (const SkillInfo& s : row->skillInfos) EXPECT_NE(s.thumnail, nullptr);
  }
}

}  // namespace

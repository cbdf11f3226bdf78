// The KillThem round as the player runs it from the main screen's KILL THEM: the menu, the
// countdown, the weapon tabs and tiles, the end of a match and the reload for the next one.
#include <string>
#include <vector>

#include "engine/core/enum_table.h"
#include "engine/ui/text.h"
#include "game/sandbox/game_event.h"
#include "game/ui/item_ui.h"
#include "game/ui/kill_ui_canvas.h"
#include "tests/characters/character_fixture.h"
#include "tests/ui/popup_spy.h"

namespace {

// Plays KillThem rounds on the character scene. The popup spy records which popups are asked for,
// and two counters record the start and stop events, so a test can tell a result shown once from
// one shown twice.
class KillThemTest : public CharacterSceneTest {
 protected:
  // The spy and the event listeners go in before the round is started, so they see everything from
  // its first frame. The canvas component is fetched two frames later, when the screen is up.
  void SetUp() override {
    CharacterSceneTest::SetUp();
    RuntimeStorageData::CreateData();
    cm = CanvasManager::Current();
    ASSERT_NE(cm, nullptr);
    popups = PopupSpy::Install(cm);
    GameEvent::OnMode2Play.Add(nullptr, "test", [this] { ++plays; });
    GameEvent::OnMode2Stop.Add(nullptr, "test", [this] { ++stops; });
    cm->StartKillThem();
    Frames(2);
    kill = cm->KillUICanvas->GetComponent<KillUICanvas>();
    ASSERT_NE(kill, nullptr);
  }
  std::string Countdown() const { return kill->tmp_TextTiming->text(); }
  // Keeps only the two verdicts, in the order they were asked for, so an upgrade popup in between
  // does not disturb the comparison.
  std::vector<Popup> Results() const {
    std::vector<Popup> out;
    for (const auto& r : popups->requests)
      if (r.popup == Popup::Victory || r.popup == Popup::Defeat) out.push_back(r.popup);
    return out;
  }
  // Spawned characters without a CharacterControl are left out, as there is nothing to report
  // damage to.
  static std::vector<CharacterControl*> Characters() {
    std::vector<CharacterControl*> out;
    for (eng::Object* o : SpawnSystem::Get()->GetAllCharacter())
      if (auto* c = o->GetComponent<CharacterControl>()) out.push_back(c);
    return out;
  }
  // A report of a dead head is what counts as a fallen character in these tests; the objects
  // themselves stay in the scene.
  static void BreakAll() {
    for (CharacterControl* c : Characters()) c->Report({"Head", "Dead"});
  }
  // Inactive children are skipped, so only the tiles on show are listed, in their order in the
  // container.
  std::vector<std::string> Tiles() const {
    std::vector<std::string> out;
    for (eng::Transform* t : kill->itemContainer->transform()->children())
      if (t->gameObject()->activeSelf())
        if (auto* ui = t->gameObject()->GetComponent<ItemUI>()) out.emplace_back(eng::EnumName(ui->id));
    return out;
  }

  CanvasManager* cm = nullptr;
  PopupSpy* popups = nullptr;
  KillUICanvas* kill = nullptr;
  int plays = 0, stops = 0;
};

// The label drops fractions: one frame after the start just under 30 s remain and it reads 29. One
// character stands throughout, so running out of time means defeat.
TEST_F(KillThemTest, TheCountdownRunsFromThirtyToZeroAndTheStandingCharacterMeansDefeat) {
  EXPECT_EQ(Countdown(), "00:30");
  ASSERT_EQ(Characters().size(), 1u) << "the round starts with one character";
  kill->Mode2Play();
  Frames(1);
  EXPECT_EQ(Countdown(), "00:29");
  EXPECT_EQ(plays, 1);
  RunSeconds(1.0f);
  kill->Mode2Play();
  EXPECT_EQ(plays, 1) << "Play during a match does nothing";
  EXPECT_EQ(Countdown(), "00:28");
  std::vector<std::string> seen;
  while (kill->Timer > 0.0f && seen.size() < 4000) {
    Frames(1);
    // A text is stored only when it differs from the last one, so many frames of the same second
    // leave a single entry.
    if (seen.empty() || seen.back() != Countdown()) seen.push_back(Countdown());
  }
  ASSERT_GE(seen.size(), 4u);
  // Below ten the seconds are not padded to two digits, so the last readings are "00:3" to "00:0".
  EXPECT_EQ(std::vector<std::string>(seen.end() - 4, seen.end()),
            (std::vector<std::string>{"00:3", "00:2", "00:1", "00:0"}));
  EXPECT_EQ(Results(), std::vector<Popup>{Popup::Defeat});
  EXPECT_EQ(stops, 1);
}

// The second case starts from the arena that the first one reloaded, so it also shows that a match
// can follow another.
TEST_F(KillThemTest, AllCharactersDownEndsTheMatchFourSecondsLaterWithVictory) {
  struct Case {
    const char* name;
    bool removeFirst;  // no character at all, rather than a broken one
  } cases[] = {{"broken at 20 s left", false}, {"nobody at all", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.removeFirst) {
      // The frame lets the clearing finish before the match starts, so the match never has a
      // character to count.
      SpawnSystem::Get()->ClearAllObject();
      Frames(1);
    }
    popups->requests.clear();
    kill->Mode2Play();
    if (!c.removeFirst) {
      RunSeconds(10.0f);
      BreakAll();
    }
    // The check that notices the fall comes within this time. Even if the cut came at once, 4 -
    // 1.1 = 2.9 s would be left, which keeps the timer above the lower bound of 2.5.
    RunSeconds(1.1f);
    EXPECT_LE(kill->Timer, KillUICanvas::kEndAfterAllDown) << "cut to 4 s at the next check";
    EXPECT_GT(kill->Timer, 2.5f);
    EXPECT_TRUE(Results().empty());
    RunSeconds(3.5f);
    EXPECT_EQ(Results(), std::vector<Popup>{Popup::Victory});
    // Closing the result reloads the arena for the next match.
    popups->Close(cm);
    RunSeconds(0.3f);
    EXPECT_EQ(Countdown(), "00:30");
    EXPECT_FLOAT_EQ(kill->Timer, 0.0f);
    EXPECT_EQ(Characters().size(), 1u);
    // The reload goes back to the Gun tab, whose three weapons these are.
    EXPECT_EQ(Tiles(), (std::vector<std::string>{"Mode2_CrossBow", "Mode2_FlameThrower", "Mode2_AcidGun"}));
  }
}

// A match may be judged only once, although stopping, the last character falling and the clock
// reaching zero could each bring a result.
TEST_F(KillThemTest, StopShowsTheResultOnceAndTheCountdownRunsOn) {
  kill->Mode2Play();
  RunSeconds(2.0f);
  kill->Mode2Stop();
  EXPECT_EQ(Results(), std::vector<Popup>{Popup::Defeat});
  EXPECT_EQ(stops, 1);
  const std::string at = Countdown();
  RunSeconds(2.0f);
  EXPECT_NE(Countdown(), at) << "the countdown goes on until the popup closes";
  // The character falls meanwhile, the other popup asked for a moment later would close the
  // first one and reload twice: the match is judged once.
  BreakAll();
  cm->HidePopup(Popup::Defeat);
  // With the 4 s already played this makes 31 s, more than the whole countdown, so the clock
  // reaches zero in this stretch and must not ask for another result.
  RunSeconds(27.0f);
  EXPECT_EQ(Results(), std::vector<Popup>{Popup::Defeat});
  EXPECT_EQ(stops, 1);
  // The next match is judged again.
  popups->Close(cm);
  RunSeconds(0.3f);
  kill->Mode2Play();
  kill->Mode2Stop();
  EXPECT_EQ(Results(), (std::vector<Popup>{Popup::Defeat, Popup::Defeat}));
  EXPECT_EQ(stops, 2);
}

// The timer must stand exactly still while the upgrade popup is open and move on from the same
// value once it closes.
TEST_F(KillThemTest, TheUpgradeTabPausesTheCountdownUntilItsPopupCloses) {
  kill->Mode2Play();
  RunSeconds(1.0f);
  kill->SelectTab("Upgrade");
  ASSERT_FALSE(popups->requests.empty());
  EXPECT_EQ(popups->requests.back().popup, Popup::Upgrade);
  EXPECT_EQ(GameManager::Get()->State, Gameplay::Ingame);
  const float left = kill->Timer;
  RunSeconds(2.0f);
  EXPECT_FLOAT_EQ(kill->Timer, left);
  // Paused, Clear, Remove and Home hold.
  kill->Home();
  kill->Remove();
  kill->Clear();
  Frames(10);
  EXPECT_TRUE(cm->KillUICanvas->activeSelf());
  EXPECT_FALSE(kill->IsRemove);
  EXPECT_EQ(Characters().size(), 1u);
  popups->Close(cm);
  RunSeconds(1.0f);
  EXPECT_LT(kill->Timer, left - 0.5f);
}

TEST_F(KillThemTest, TabsListTheirWeaponsAndChooseTheFirst) {
  struct Case {
    const char* tab;
    std::vector<std::string> tiles;
    // Index of the tab button that must carry the selection mark. An unknown tab has none, so its
    // -1 is never compared.
    int border;
  } cases[] = {
      {"Melee", {"Mode2_SawBlade", "Mode2_MorningStar", "Mode2_Yoyo"}, 2},
      {"Gun", {"Mode2_CrossBow", "Mode2_FlameThrower", "Mode2_AcidGun"}, 3},
      {"Boom", {"Mode2_Mine"}, 4},
      {"Machine", {"Mode2_SpikeTrap"}, 5},
      {"Nothing", {}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tab);
    // The previous round leaves the state at Spawn. Without this reset the last check could pass
    // even if choosing a tab no longer led there.
    GameManager::Get()->State = Gameplay::Ingame;
    kill->SelectTab(c.tab);
    EXPECT_EQ(Tiles(), c.tiles);
    if (c.tiles.empty()) continue;  // an unknown tab only clears the tiles
    for (int i = 0; i < 6; ++i) EXPECT_EQ(kill->lstButton[i]->FindChild("SelectTool")->activeSelf(), i == c.border) << i;
    EXPECT_EQ(std::string(eng::EnumName(SpawnSystem::Get()->ItemSelect)), c.tiles[0]);
    // The change to Spawn is not expected at once, only within 0.2 s of choosing the tab.
    RunSeconds(0.2f);
    EXPECT_EQ(GameManager::Get()->State, Gameplay::Spawn) << "ready to place";
  }
}

// The tab sets the mode rather than flipping it, so a second press keeps it on. Calling Remove
// while it is on turns it off and returns the state to Ingame.
TEST_F(KillThemTest, TheRemoveTabTurnsRemoveModeOnEvenPressedTwice) {
  kill->SelectTab("Remove");
  EXPECT_TRUE(kill->IsRemove);
  EXPECT_EQ(GameManager::Get()->State, Gameplay::Remove);
  kill->SelectTab("Remove");
  EXPECT_TRUE(kill->IsRemove);
  kill->Remove();
  EXPECT_FALSE(kill->IsRemove);
  EXPECT_EQ(GameManager::Get()->State, Gameplay::Ingame);
}

// The round's own character is standing at the first reading, yet the label says 0, so only placed
// objects count towards the 5. Leaving through Home also clears the characters.
TEST_F(KillThemTest, TheCounterShowsPlacedObjectsAgainstTheLimitAndHomeLeaves) {
  Frames(1);
  EXPECT_EQ(kill->tmp_NumberOfObject->text(), "0 / 5");
  SpawnSystem::Get()->SpawnWithId({3.0f, 0.0f, 0.0f}, PoolName::Wood);
  SpawnSystem::Get()->SpawnWithId({5.0f, 0.0f, 0.0f}, PoolName::Wood);
  Frames(1);
  EXPECT_EQ(kill->tmp_NumberOfObject->text(), "2 / 5");
  kill->Home();
  RunSeconds(0.5f);
  EXPECT_TRUE(cm->FindCanvas("MainUICanvas")->activeSelf());
  EXPECT_FALSE(cm->KillUICanvas->activeSelf());
  EXPECT_EQ(GameManager::Get()->State, Gameplay::None);
  EXPECT_TRUE(SpawnSystem::Get()->GetAllCharacter().empty());
}

}  // namespace

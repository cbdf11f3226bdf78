// The message toast: typed out, replaced by a newer message, cleared 3 s of real time after it
// was shown; and the tutorial's phase hook, which is switched off.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/time.h"
#include "engine/ui/text.h"
#include "game/framework/settings_override.h"
#include "game/ui/tutorial_canvas.h"
#include "tests/ui/popup_scene_fixture.h"

namespace {

// Holds on to the toast's text component, so tests can compare the full message with the part
// typed so far.
class Toast : public PopupSceneTest {
 protected:
  void SetUp() override {
    PopupSceneTest::SetUp();
    tutorial = TutorialCanvas::Current();
    ASSERT_NE(tutorial, nullptr);
    line = tutorial->tutorialText.Get();
    ASSERT_NE(line, nullptr);
  }
  // What the player reads now: the typed part of the line.
  std::string Shown() const {
    // A negative count means no limit, so the whole text is visible. With a count of 5, "There
    // were no weapons nearby." reads "There".
    const int n = line->maxVisibleCharacters();
    return n < 0 ? line->text() : line->text().substr(0, static_cast<size_t>(n));
  }
  TutorialCanvas* tutorial = nullptr;
  eng::Text* line = nullptr;
};

TEST_F(Toast, TypesTheMessageAndANewerOneReplacesItAndRestartsTheWait) {
  tutorial->ShowTutorial("There were no weapons nearby.");
  Frames(1);
  EXPECT_LT(Shown().size(), line->text().size()) << "typed, not shown at once";
  RunSeconds(0.5f);
  EXPECT_EQ(Shown(), "There were no weapons nearby.");
  RunSeconds(0.5f);
  tutorial->ShowTutorial("This part is only available for Titan characters.");
  RunSeconds(0.5f);
  EXPECT_EQ(Shown(), "This part is only available for Titan characters.");
  // The second message is now 2.7 s old, so the first one's 3 s wait has run out while its own has
  // not.
  RunSeconds(2.2f);  // 3.2 s after the first
  EXPECT_EQ(Shown(), "This part is only available for Titan characters.") << "the first one's clearing was dropped";
  // Takes the second message to 3.1 s, just past its own wait.
  RunSeconds(0.4f);
  EXPECT_EQ(line->text(), "");
}

TEST_F(Toast, ClearsOnRealTimeDuringAPause) {
  // The time scale is global, so it is put back to 1 at the end; otherwise later tests would run
  // paused.
  eng::Time::SetTimeScale(0.0f);
  tutorial->ShowTutorial("Object not available.");
  RunSeconds(1.0f);
  EXPECT_EQ(Shown(), "Object not available.") << "typed while paused";
  // 3.1 s in total since the message, with game time standing still throughout.
  RunSeconds(2.1f);
  EXPECT_EQ(line->text(), "");
  eng::Time::SetTimeScale(1.0f);
}

TEST_F(Toast, TheTutorialPhasesChangeNothing) {
  // True stands for the tutorial being off, not for it running.
  EXPECT_TRUE(tutorial->IsTutorial) << "switched off when the scene starts";
  for (const char* phase : {"game_reset", "selection_tool", "game_power", "game_tool", "selection_power", "button_item",
                            "drop_item", "item_shot", "selection_item", "character_dead", "use_tool", "use_power"}) {
    SCOPED_TRACE(phase);
    tutorial->CheckingTutoralPhase(phase);
    Frames(1);
    EXPECT_EQ(line->text(), "");
  }
  // The default passed is false, so a setting that was never written passes as well.
  EXPECT_FALSE(SettingsOverride::GetBool(TutorialCanvas::TutorialUseWeapon, false));
  EXPECT_FALSE(tutorial->handTutorial->activeSelf());
}

}  // namespace

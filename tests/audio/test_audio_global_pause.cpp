// The global pause that full-screen ads hold the game's sound with.
#include "tests/audio/audio_fixture.h"

namespace {

TEST_F(AudioTest, GlobalPauseHoldsEverySoundAndThoseStartedMeanwhileUntilItEnds) {
  eng::AudioSource* s = Source("Effects");
  s->PlayOneShot(Tone("Before", 0.3f));
  RunSeconds(0.1f);
  eng::Audio::SetPaused(true);
  // The single SetPaused(false) further down must undo both calls, which it could not do if pauses
  // were counted.
  eng::Audio::SetPaused(true);  // one switch: a second pause changes nothing
  s->PlayOneShot(Tone("During", 0.3f));
  RunSeconds(1.0f);
  ASSERT_EQ(VoicesOf("Before").size(), 1u) << "held, not ended";
  ASSERT_EQ(VoicesOf("During").size(), 1u);
  EXPECT_TRUE(VoicesOf("Before")[0].paused);
  EXPECT_TRUE(VoicesOf("During")[0].paused) << "a sound started during the pause waits";
  EXPECT_FALSE(s->isPlaying());

  eng::Audio::SetPaused(false);
  EXPECT_FALSE(eng::Audio::paused());
  EXPECT_TRUE(s->isPlaying());
  // 0.25 s is chosen to fall between the two remainders, past the 0.2 s of the first sound and
  // short of the 0.3 s of the second. The next 0.1 s brings the second to 0.35 s.
  RunSeconds(0.25f);
  EXPECT_EQ(VoicesOf("Before").size(), 0u) << "it had 0.2 s left";
  EXPECT_EQ(VoicesOf("During").size(), 1u) << "it starts its 0.3 s now";
  RunSeconds(0.1f);
  EXPECT_EQ(VoicesOf("During").size(), 0u);
}

TEST_F(AudioTest, GlobalPauseLeavesASourcesOwnPauseAlone) {
  eng::AudioSource* s = Source("Music");
  s->set_clip(Tone("Tune", 1.0f));
  s->Play();
  s->Pause();
  // Switching the global pause on and off must not touch the hold that Pause put on this voice.
  eng::Audio::SetPaused(true);
  eng::Audio::SetPaused(false);
  ASSERT_EQ(VoicesOf("Tune").size(), 1u);
  EXPECT_TRUE(VoicesOf("Tune")[0].paused) << "paused by its source, it stays paused";
}

}  // namespace

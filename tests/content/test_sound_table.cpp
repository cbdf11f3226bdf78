// The players the scenes are built with: a clip for every id, the skill hums repeating on the
// normal source, one-shots only on the special one, and one music player for the whole run.
#include "engine/audio/audio.h"
#include "engine/core/world.h"
#include "game/content/sound_recipes.h"
#include "game/content/sound_table.h"
#include "game/framework/sound_manager.h"
#include "tests/framework/spine_fixture.h"

namespace {

class SoundTableTest : public SpineTest {
 protected:
  // The audio record and the two manager singletons are process-wide, so they are reset on both
  // sides of a test; a manager left by an earlier test could otherwise be taken for the one under
  // test.
  void SetUp() override {
    SpineTest::SetUp();
    eng::Audio::ResetForTests();
    SoundManager::ResetSingletonForTests();
    MusicManager::ResetSingletonForTests();
  }
  void TearDown() override {
    SpineTest::TearDown();
    eng::Audio::ResetForTests();
    SoundManager::ResetSingletonForTests();
    MusicManager::ResetSingletonForTests();
  }
};

TEST_F(SoundTableTest, EverySoundIdHasItsClipAndEachSourceItsPart) {
  SoundManager* m = content::BuildSoundManager();
  ASSERT_EQ(SoundManager::Current(), m);
  EXPECT_EQ(m->soundDics.size(), static_cast<size_t>(kSoundCount));
  for (int i = 0; i < kSoundCount; ++i) {
    const Sound id = static_cast<Sound>(i);
    // An id without a clip ends the test here, because the next line reads the clip's name.
    ASSERT_TRUE(m->GetClip(id)) << eng::EnumName(id);
    EXPECT_EQ(m->GetClip(id)->name(), eng::EnumName(id));
  }
  Frames(1);
  m->PlaySoundWithPlaying(Sound::LaserLoop);
  m->PlayLoopSpecial(Sound::Catapult);
  // The 2.5 s must outlast the clip on the special source: despite its name, PlayLoopSpecial plays
  // it once, while the hum on the normal source repeats.
  RunSeconds(2.5f);
  EXPECT_TRUE(m->audioSourceNormal->isPlaying()) << "a skill hum runs on until it is stopped";
  EXPECT_FALSE(m->audioSourceSpecial->isPlaying());
  EXPECT_NE(m->audioSourceNormal->gameObject(), m->audioSourceSpecial->gameObject())
      << "the record tells the two sources apart";
}

TEST_F(SoundTableTest, OneMusicPlayerPlaysTheFirstPieceForTheWholeRun) {
  MusicManager* first = content::BuildMusicManager();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->musicDics.size(), static_cast<size_t>(kMusicCount));
  EXPECT_EQ(content::BuildMusicManager(), first) << "a second one removes itself";
  Frames(1);
  const auto plays = eng::Audio::Find(eng::AudioEvent::Kind::Play, "Login");
  // The second build above must add no Play record of its own, and the assertion also guards the
  // plays[0] reads below.
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_TRUE(plays[0].loop);
  EXPECT_EQ(plays[0].source, "MusicManager");
}

}  // namespace

// Audio sources on the silent mixer: the set clip's play, loop, stop, pause and seek; one-shots
// overlapping on one source; volume and mute on what plays; positional loudness and pan from the
// main camera; the voice limit; and the record of what played and when.
#include "engine/render/camera.h"
#include "tests/audio/audio_fixture.h"

namespace {

using eng::Audio;
using eng::AudioEvent;
using Kind = eng::AudioEvent::Kind;

TEST_F(AudioTest, PlayRunsTheSetClipOnceOrOverAndOverUntilStopped) {
  struct Case {
    bool loop;
    bool playingAfterItsLength;
  } cases[] = {{false, false}, {true, true}};
  for (const Case& c : cases) {
    // Each case needs an empty record, because the checks below read its first event and count its
    // stops.
    Reset();
    eng::AudioSource* s = Source("Player");
    s->set_clip(Tone("Tune", 0.5f));
    s->set_loop(c.loop);
    EXPECT_FALSE(s->isPlaying());
    s->Play();
    EXPECT_TRUE(s->isPlaying()) << "loop " << c.loop;
    RunSeconds(0.3f);
    EXPECT_NEAR(s->time(), 0.3f, 0.02f);
    // 0.6 s have now passed on a 0.5 s clip: the single play has ended, and the loop is 0.1 s into
    // its second round.
    RunSeconds(0.3f);
    EXPECT_EQ(s->isPlaying(), c.playingAfterItsLength) << "loop " << c.loop;
    EXPECT_NEAR(s->time(), c.loop ? 0.1f : 0.0f, 0.02f) << "a loop starts over; an ended clip reads 0";
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(Audio::ActiveVoiceCount(), 0);

    // Calling front() on an empty record is undefined, so the size is asserted first.
    ASSERT_GE(Audio::History().size(), 1u);
    const AudioEvent& first = Audio::History().front();
    EXPECT_EQ(first.kind, Kind::Play);
    EXPECT_EQ(first.source, "Player");
    EXPECT_EQ(first.clip, "Tune");
    EXPECT_EQ(first.loop, c.loop);
    EXPECT_FLOAT_EQ(first.gain, 1.0f);
    // Stop is recorded only when something stopped.
    EXPECT_EQ(Count(Kind::Stop), c.loop ? 1 : 0);
  }
}

TEST_F(AudioTest, PlayAgainStartsOverOnOneVoice) {
  eng::AudioSource* s = Source("Player");
  s->set_clip(Tone("Tune", 1.0f));
  s->Play();
  RunSeconds(0.5f);
  s->Play();
  EXPECT_NEAR(s->time(), 0.0f, 1e-4f);
  EXPECT_EQ(VoicesOf("Tune").size(), 1u);
  // This is 1.2 s after the first start but only 0.7 s after the second, so the 1 s clip still
  // runs only if Play really went back to the beginning.
  RunSeconds(0.7f);
  EXPECT_TRUE(s->isPlaying()) << "the second start runs its whole length";
}

TEST_F(AudioTest, OneShotsOverlapOnOneSourceAndPlayOutAfterStop) {
  eng::AudioSource* s = Source("Effects");
  s->set_clip(Tone("Hum", 2.0f, 110.0f));
  s->set_loop(true);
  s->Play();
  auto shot = Tone("Shot", 0.2f, 900.0f);
  // One frame between the hum and the shots gives them different frame numbers in the record,
  // which the last comparison of this group needs.
  Frames(1);
  for (int i = 0; i < 3; ++i) s->PlayOneShot(shot);
  EXPECT_EQ(VoicesOf("Shot").size(), 3u);
  EXPECT_EQ(VoicesOf("Hum").size(), 1u);
  const auto shots = Audio::Find(Kind::OneShot, "Shot");
  ASSERT_EQ(shots.size(), 3u);
  // Shots asked for within one frame each get a voice and an event of their own; they are not
  // merged into one.
  EXPECT_EQ(shots[0].frame, shots[2].frame);
  EXPECT_GT(shots[0].frame, Audio::Find(Kind::Play, "Hum")[0].frame);

  s->Stop();
  EXPECT_TRUE(VoicesOf("Hum").empty());
  EXPECT_EQ(VoicesOf("Shot").size(), 3u) << "Stop ends the set clip only";
  EXPECT_TRUE(s->isPlaying()) << "one-shots count as playing";
  // 0.25 s is just past the 0.2 s of the shots, so they end by themselves although Stop came
  // earlier.
  RunSeconds(0.25f);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(Audio::ActiveVoiceCount(), 0);
}

TEST_F(AudioTest, VolumeMuteAndVolumeScaleActOnWhatPlays) {
  eng::AudioSource* s = Source("Effects");
  s->set_volume(0.8f);
  s->PlayOneShot(Tone("Shot", 1.0f), 0.5f);
  ASSERT_EQ(VoicesOf("Shot").size(), 1u);
  // Gain is the source's volume times the scale of the call: 0.8 * 0.5 = 0.4. The voice keeps its
  // scale of 0.5, so the volume of 0.25 set below gives 0.125.
  EXPECT_NEAR(VoicesOf("Shot")[0].gain, 0.4f, 1e-5f);
  EXPECT_NEAR(Audio::History().back().gain, 0.4f, 1e-5f);
  s->set_volume(0.25f);
  EXPECT_NEAR(VoicesOf("Shot")[0].gain, 0.125f, 1e-5f) << "a volume change reaches a sound already playing";
  s->set_mute(true);
  EXPECT_FLOAT_EQ(VoicesOf("Shot")[0].gain, 0.0f);
  EXPECT_TRUE(s->isPlaying()) << "muted sounds still run";
  s->set_mute(false);
  // Unmuting brings back the same gain, so muting must not overwrite the volume or the scale.
  EXPECT_NEAR(VoicesOf("Shot")[0].gain, 0.125f, 1e-5f);

  eng::LogCapture log;
  // A NaN is refused with an error and the old volume stays, while numbers outside 0 to 1 are
  // clamped to the nearer end.
  s->set_volume(std::nanf(""));
  EXPECT_FLOAT_EQ(s->volume(), 0.25f);
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "NaN"));
  s->set_volume(3.0f);
  EXPECT_FLOAT_EQ(s->volume(), 1.0f);
  s->set_volume(-1.0f);
  EXPECT_FLOAT_EQ(s->volume(), 0.0f);

  // The clamp above left the volume at 0, which would hide any scale; at 1 the gain shows what the
  // scale alone does.
  s->set_volume(1.0f);
  s->PlayOneShot(Tone("Loud", 1.0f), 4.0f);
  s->PlayOneShot(Tone("Odd", 1.0f), std::nanf(""));
  EXPECT_FLOAT_EQ(VoicesOf("Loud")[0].gain, 1.0f) << "gain never passes full scale";
  EXPECT_FLOAT_EQ(VoicesOf("Odd")[0].gain, 1.0f) << "a NaN scale reads as 1";
}

TEST_F(AudioTest, PauseHoldsTheSoundsOfTheSourceAndUnPauseGoesOn) {
  eng::AudioSource* s = Source("Music");
  s->set_clip(Tone("Tune", 0.5f));
  s->Play();
  s->PlayOneShot(Tone("Shot", 0.3f));
  // Both sounds are 0.2 s in when paused. The second spent on hold must not count, so every later
  // time is measured from here.
  RunSeconds(0.2f);
  s->Pause();
  EXPECT_FALSE(s->isPlaying());
  RunSeconds(1.0f);
  EXPECT_NEAR(s->time(), 0.2f, 0.02f);
  EXPECT_EQ(VoicesOf("Tune").size(), 1u) << "paused sounds keep their voice";
  EXPECT_TRUE(VoicesOf("Shot")[0].paused);
  s->UnPause();
  EXPECT_TRUE(s->isPlaying());
  // Sounding time is now 0.4 s, past the 0.3 s shot and short of the 0.5 s tune. The 0.15 s below
  // takes it to 0.55 s and ends the tune as well.
  RunSeconds(0.2f);
  EXPECT_EQ(VoicesOf("Shot").size(), 0u) << "the one-shot had 0.1 s left";
  EXPECT_TRUE(s->isPlaying());
  RunSeconds(0.15f);
  EXPECT_FALSE(s->isPlaying()) << "the set clip had 0.3 s left";
  // Two voices were held and released, but the record has one event for each call on the source,
  // not one for each voice.
  EXPECT_EQ(Count(Kind::Pause), 1);
  EXPECT_EQ(Count(Kind::UnPause), 1);
  s->UnPause();
  EXPECT_EQ(Count(Kind::UnPause), 1) << "nothing was paused: nothing to record";
}

TEST_F(AudioTest, AudioRunsOnTheRealClockWhateverTheTimeScale) {
  eng::AudioSource* s = Source("Effects");
  s->PlayOneShot(Tone("Shot", 0.3f));
  // With a scale of zero game time stands still, so the shot can end only if the mixer counts the
  // unscaled length of the frames.
  eng::Time::SetTimeScale(0.0f);
  RunSeconds(0.4f);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, ASeekJumpsWithinThePlayingClipOnly) {
  eng::AudioSource* s = Source("Music");
  s->set_clip(Tone("Tune", 1.0f));
  s->set_time(0.5f);
  EXPECT_FALSE(s->isPlaying()) << "seeking a silent source does not start it";
  s->Play();
  RunSeconds(0.1f);
  s->set_time(0.7f);
  EXPECT_NEAR(s->time(), 0.7f, 1e-3f);
  // From 0.7 s this reaches 0.95 s, just inside the 1 s clip; the next 0.1 s passes its end.
  // Without the seek the clip would be only 0.35 s in at this point.
  RunSeconds(0.25f);
  EXPECT_TRUE(s->isPlaying());
  RunSeconds(0.1f);
  EXPECT_FALSE(s->isPlaying());
  s->set_loop(true);
  s->Play();
  s->set_time(0.0f);
  EXPECT_NEAR(s->time(), 0.0f, 1e-4f);
  // The seek goes five clip lengths along, and the looping voice has to survive it.
  s->set_time(5.0f);
  EXPECT_TRUE(s->isPlaying()) << "a time past the end starts the clip over";
}

TEST_F(AudioTest, ANewClipEndsTheOldOneButNotTheOneShots) {
  eng::AudioSource* s = Source("Effects");
  s->set_clip(Tone("Old", 1.0f));
  s->Play();
  s->PlayOneShot(Tone("Shot", 1.0f));
  // Changing the clip stops the voice playing the old one, and that counts as a stop in the record
  // although Stop was never called.
  s->set_clip(Tone("New", 1.0f));
  EXPECT_TRUE(VoicesOf("Old").empty());
  EXPECT_EQ(VoicesOf("Shot").size(), 1u);
  EXPECT_EQ(Count(Kind::Stop, "Old"), 1);
  s->set_clip(nullptr);
  s->Play();
  EXPECT_TRUE(VoicesOf("New").empty()) << "no clip: Play plays nothing";
}

TEST_F(AudioTest, DisabledSourcesAreSilentAndDisablingEndsTheirSounds) {
  eng::AudioSource* s = Source("Effects");
  auto clip = Tone("Shot", 1.0f);
  // Only the component is switched off here; further down the whole object is made inactive, and
  // that has to silence the source too.
  s->set_enabled(false);
  eng::LogCapture log;
  s->PlayOneShot(clip);
  s->PlayOneShot(clip);
  EXPECT_TRUE(VoicesOf("Shot").empty());
  EXPECT_EQ(log.Count(eng::LogLevel::Warning), 1) << "logged once, not per call";
  // A refused one-shot leaves no event, so the record lists nothing that could not have been
  // heard.
  EXPECT_TRUE(Audio::History().empty());

  s->set_enabled(true);
  s->set_clip(clip);
  s->Play();
  s->PlayOneShot(clip);
  // The set clip and the one-shot use the same tone, so the two voices found under this name came
  // from different calls.
  EXPECT_EQ(VoicesOf("Shot").size(), 2u);
  s->gameObject()->SetActive(false);
  EXPECT_TRUE(VoicesOf("Shot").empty());
  s->gameObject()->SetActive(true);
  EXPECT_FALSE(s->isPlaying()) << "nothing comes back on re-enable";
  s->PlayOneShot(clip);
  // Destroying a source in mid-sound must give its voice back at once, with no frame run in
  // between.
  eng::Object::DestroyImmediate(s->gameObject());
  EXPECT_EQ(Audio::ActiveVoiceCount(), 0);
}

// Adds a main camera to the base set-up, giving positional sounds a listener with a known place
// and view. The derived tests move the sources or the camera and compare gain and pan.
class PositionalTest : public AudioTest {
 protected:
  void SetUp() override {
    // The base set-up has to come first: it resets the engine, and a camera made before that would
    // be lost.
    AudioTest::SetUp();
    eng::Object* cam = eng::Object::Create("Main Camera");
    // The tag is what marks this as the main camera.
    cam->set_tag("MainCamera");
    cam->transform()->SetPosition({0, 0, -10});
    camera = cam->AddComponent<eng::Camera>();
    // This is half the height of the view, so the half width is 5 times the width-to-height ratio.
    camera->set_orthographicSize(5.0f);
  }
  // The camera's object owns it; the pointer is good only until the engine is reset.
  eng::Camera* camera = nullptr;
};

TEST_F(PositionalTest, LoudnessFallsWithDistanceAndPanFollowsTheSideOfTheScreen) {
  const float reach = Audio::listenerReach();  // the camera's half width
  // The view must be wider than it is high. The rows also count on the right edge being within 10
  // units, where loudness is still full, and on x = 25 being past the edge.
  ASSERT_GT(reach, 5.0f);
  // Loudness falls in a straight line from 10 to 40 units: at 25 it is (40 - 25) / 30 = 0.5. Blend
  // mixes that with full loudness, so a silent distance at blend 0.5 gives 0.5. Pan is x divided
  // by the reach, held within -1 and 1. The camera's 10 units of depth do not count: with them the
  // row at 25 would be about 26.9 away and quieter than 0.5.
  struct Case {
    float x, y, blend;
    float gain, pan;
  } cases[] = {
      {0, 0, 1, 1, 0},                  // at the listener
      {reach, 0, 1, 1, 1},              // the right edge of the view: full right
      {-reach / 2, 0, 1, 1, -0.5f},     // half way to the left edge
      {25, 0, 1, 0.5f, 1},              // far past the edge: still full right, half as loud
      {0, 25, 1, 0.5f, 0},              // half way from 10 to 40 units above
      {0, 45, 1, 0, 0},                 // beyond the far distance: silent
      {0, 45, 0.5f, 0.5f, 0},           // half positional
      {reach, 45, 0, 1, 0},             // plain stereo: distance and side do not count
  };
  for (const Case& c : cases) {
    Audio::ClearHistory();
    eng::AudioSource* s = Source("Point", c.x, c.y);
    s->spatialBlend = c.blend;
    s->minDistance = 10.0f;
    s->maxDistance = 40.0f;
    s->PlayOneShot(Tone("Boom", 1.0f));
    ASSERT_EQ(VoicesOf("Boom").size(), 1u);
    EXPECT_NEAR(VoicesOf("Boom")[0].gain, c.gain, 1e-4f) << c.x << ", " << c.y << " blend " << c.blend;
    EXPECT_NEAR(VoicesOf("Boom")[0].pan, c.pan, 1e-4f) << c.x << ", " << c.y << " blend " << c.blend;
    EXPECT_NEAR(Audio::History().back().pan, c.pan, 1e-4f);
    // The tone lasts a second and no frames run here, so without this the next row would find two
    // voices named Boom.
    eng::Object::DestroyImmediate(s->gameObject());
  }
}

TEST_F(PositionalTest, ASoundFollowsTheCameraWhileItPlays) {
  const float reach = Audio::listenerReach();
  eng::AudioSource* s = Source("Point", reach, 0);
  s->spatialBlend = 1.0f;
  s->minDistance = 10.0f;
  s->maxDistance = 40.0f;
  s->PlayOneShot(Tone("Boom", 1.0f));
  EXPECT_NEAR(VoicesOf("Boom")[0].pan, 1.0f, 1e-4f);
  // The camera is now level with the source from side to side and 25 units above it, so pan
  // becomes 0 and gain (40 - 25) / 30 = 0.5.
  camera->transform()->SetPosition({reach, 25, -10});
  // One frame runs so that the mixer can take up the camera's new place.
  Frames(1);
  EXPECT_NEAR(VoicesOf("Boom")[0].pan, 0.0f, 1e-4f) << "the camera is over it now";
  EXPECT_NEAR(VoicesOf("Boom")[0].gain, 0.5f, 1e-4f);
}

TEST_F(AudioTest, AFullMixerCutsTheOldestOneShotAndNeverALoop) {
  eng::AudioSource* shots = Source("Shots");
  auto hum = Tone("Hum", 1.0f);
  for (int i = 0; i < Audio::kVoices / 2; ++i) {
    // Each loop gets its own source, because a source has a single voice for its set clip and a
    // second Play would only restart it.
    eng::AudioSource* s = Source("Loop" + std::to_string(i));
    s->set_clip(hum);
    s->set_loop(true);
    s->Play();
  }
  shots->PlayOneShot(Tone("First", 1.0f));
  // The frame makes this shot strictly older than the ones that follow, so there is no doubt which
  // is the oldest.
  Frames(1);
  // Counting from 1 leaves room for the first shot: with the loops, the voices are now exactly
  // used up.
  for (int i = 1; i < Audio::kVoices / 2; ++i) shots->PlayOneShot(Tone("Later", 1.0f));
  ASSERT_EQ(Audio::ActiveVoiceCount(), Audio::kVoices);

  shots->PlayOneShot(Tone("Newest", 1.0f));
  EXPECT_EQ(Audio::ActiveVoiceCount(), Audio::kVoices);
  EXPECT_TRUE(VoicesOf("First").empty()) << "the oldest one-shot gave up its voice";
  EXPECT_EQ(VoicesOf("Newest").size(), 1u);
  // The loops started before any shot, so choosing purely by age would have cut one of them.
  EXPECT_EQ(VoicesOf("Hum").size(), static_cast<size_t>(Audio::kVoices / 2));
  ASSERT_EQ(Count(Kind::Steal), 1);
  EXPECT_EQ(Audio::Find(Kind::Steal)[0].clip, "First");

  // Every voice a loop: a new sound has nowhere to go.
  Reset();
  // The hum is held by a shared pointer in this test, so the clip is still usable after the reset.
  for (int i = 0; i < Audio::kVoices; ++i) {
    eng::AudioSource* s = Source("Loop" + std::to_string(i));
    s->set_clip(hum);
    s->set_loop(true);
    s->Play();
  }
  eng::LogCapture log;
  eng::AudioSource* late = Source("Late");
  late->PlayOneShot(Tone("Dropped", 0.1f));
  late->PlayOneShot(Tone("Dropped", 0.1f));
  EXPECT_TRUE(VoicesOf("Dropped").empty());
  // Each lost sound has its own event, while the warning in the log comes once for both calls.
  EXPECT_EQ(Count(Kind::Drop, "Dropped"), 2);
  EXPECT_EQ(Count(Kind::OneShot, "Dropped"), 0) << "what never started is not recorded as played";
  EXPECT_EQ(log.Count(eng::LogLevel::Warning), 1);
  EXPECT_FALSE(late->isPlaying());
}

TEST_F(AudioTest, EndedVoicesAreFreeForNewSounds) {
  eng::AudioSource* s = Source("Shots");
  auto shot = Tone("Shot", 0.05f);
  // Far more sounds than voices, a few at a time: none is ever cut or dropped.
  for (int round = 0; round < 40; ++round) {
    for (int i = 0; i < 5; ++i) s->PlayOneShot(shot);
    // 0.1 s is twice the length of the shot, so all five voices of a round have ended before the
    // next begins. Over 40 rounds that makes 200 sounds.
    RunSeconds(0.1f);
  }
  EXPECT_EQ(Count(Kind::Steal) + Count(Kind::Drop), 0);
  EXPECT_EQ(Audio::ActiveVoiceCount(), 0);
}

TEST_F(AudioTest, TheRecordKeepsTheNewestEventsInOrderAndOutlivesWhatPlayed) {
  // Past its limit the record forgets the oldest events and keeps the rest in the order they came.
  for (size_t i = 0; i < Audio::kHistoryLimit + 5; ++i) {
    AudioEvent e;
    e.frame = static_cast<int>(i);
    // Events are put straight into the record, with no sound behind them; the frame number serves
    // as a serial number from 0 to the limit plus 4.
    eng::audio_detail::Record(e);
  }
  ASSERT_EQ(Audio::History().size(), Audio::kHistoryLimit);
  // Five events too many push out numbers 0 to 4.
  EXPECT_EQ(Audio::History().front().frame, 5);
  EXPECT_EQ(Audio::History().back().frame, static_cast<int>(Audio::kHistoryLimit + 4));
  int expected = 5;
  bool ordered = true;
  // Once a number is out of place, ordered stays false: the comparison, and with it the count, is
  // skipped from then on.
  for (const AudioEvent& e : Audio::History()) ordered = ordered && e.frame == expected++;
  EXPECT_TRUE(ordered);

  // The names read from the record stay readable after the source and its clip are gone.
  Audio::ClearHistory();
  {
    // Names this long do not fit inside a string object and live in separate memory, so a record
    // that merely pointed at the source's or clip's text would be caught out here.
    eng::AudioSource* s = Source("A source whose name is longer than a short string");
    s->PlayOneShot(Tone("A clip whose name is also rather long", 0.1f));
    eng::Object::DestroyImmediate(s->gameObject());
  }
  // Frames run after the source is destroyed, giving the mixer the chance to let go of the clip
  // before the names are read.
  Frames(2);
  ASSERT_GE(Audio::History().size(), 1u);
  EXPECT_EQ(Audio::History().front().source, "A source whose name is longer than a short string");
  EXPECT_EQ(Audio::History().front().clip, "A clip whose name is also rather long");
}

}  // namespace

// The sound player, the music player, the click button and the saved sound settings, heard through
// the silent mixer's record.
#include <cmath>
#include <filesystem>

#include <unistd.h>

#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "engine/core/files.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_builder.h"
#include "engine/ui/ui_system.h"
#include "game/framework/sound_manager.h"
#include "game/framework/sound_settings.h"
#include "tests/framework/spine_fixture.h"

namespace {

using eng::Audio;
using Kind = eng::AudioEvent::Kind;

// Builds a quiet sine clip at 44100 samples a second, so 0.15 s gives 6615 samples. Rounding
// instead of truncating keeps a product that lands just under a whole number from losing a sample.
// A step of 0.06 radians per sample is about 421 Hz.
std::shared_ptr<eng::AudioClip> Tone(const std::string& name, float seconds) {
  std::vector<float> s(static_cast<size_t>(std::lround(seconds * 44100.0f)));
  for (size_t i = 0; i < s.size(); ++i) s[i] = 0.3f * std::sin(0.06f * static_cast<float>(i));
  return eng::AudioClip::FromSamples(name, s);
}

// Resets the audio record and both manager singletons around each test, since they are shared by
// the whole process. The clip lengths matter to the timings below: the click is shorter than one
// 1/60 s frame, the shot lasts about nine frames, and the hum is long enough to outlast the 0.2 s
// delayed start.
class SoundManagerTest : public SpineTest {
 protected:
  void SetUp() override {
    SpineTest::SetUp();
    Audio::ResetForTests();
    Audio::Install();
    SoundManager::ResetSingletonForTests();
    MusicManager::ResetSingletonForTests();
    click = Tone("Click", 0.015f);
    shot = Tone("Shot", 0.15f);
    hum = Tone("Hum", 2.0f);
  }
  void TearDown() override {
    SpineTest::TearDown();
    Audio::ResetForTests();
    SoundManager::ResetSingletonForTests();
    MusicManager::ResetSingletonForTests();
  }

  // A manager with its two sources (the normal one looping) and this table, past its first frame.
  SoundManager* Make(std::vector<SoundManager::SoundTable> rows) {
    eng::Object* o = eng::Object::Create("SoundManager");
    normal = eng::Object::Create("Normal", o)->AddComponent<eng::AudioSource>();
    normal->set_loop(true);
    special = eng::Object::Create("Special", o)->AddComponent<eng::AudioSource>();
    // The manager is added while inactive so that its creation hook finds the sources and the
    // table already filled in.
    o->SetActive(false);
    auto* m = o->AddComponent<SoundManager>();
    m->audioSourceNormal = normal;
    m->audioSourceSpecial = special;
    m->sounds = std::move(rows);
    o->SetActive(true);
    Frames(1);
    return m;
  }
  SoundManager* MakeDefault() {
    // Sound::Tap is left out on purpose, to serve as the missing id. AK47 and SpawnedRagdoll share
    // one clip, so events have to be told apart by source, not by clip name.
    return Make({{Sound::Click, click}, {Sound::AK47, shot}, {Sound::LaserLoop, hum}, {Sound::SpawnedRagdoll, shot}});
  }

  static int Played(Kind kind, const std::string& clip, const std::string& source = "") {
    int n = 0;
    // Each match adds 1, as a bool converts to 0 or 1. An empty source name counts events from any
    // source.
    for (const eng::AudioEvent& e : Audio::Find(kind, clip)) n += source.empty() || e.source == source;
    return n;
  }
  // Counts voices sounding at this moment, whereas Played counts what the history has recorded,
  // including sounds that have ended.
  static int Sounding(const std::string& clip) {
    int n = 0;
    for (const eng::AudioVoice& v : Audio::Voices()) n += v.clip == clip;
    return n;
  }

  std::shared_ptr<eng::AudioClip> click, shot, hum;
  eng::AudioSource* normal = nullptr;
  eng::AudioSource* special = nullptr;
};

TEST_F(SoundManagerTest, OneShotsOverlapOnTheirSourceAtFullVolumeWhateverTheArgument) {
  SoundManager* m = MakeDefault();
  // Zero is passed so that a recorded gain of 1 can only mean the argument was ignored.
  m->PlayOnShot(Sound::Click, 0.0f);
  ASSERT_EQ(Audio::History().size(), 1u);
  EXPECT_EQ(Audio::History().back().source, "Normal");
  EXPECT_FLOAT_EQ(Audio::History().back().gain, 1.0f) << "the volume argument is not applied";
  // No frame runs between the two calls, so both voices are still live when counted.
  m->PlaySound(Sound::AK47, 0.2f);
  m->PlaySound(Sound::AK47, 1.0f);
  EXPECT_EQ(Sounding("Shot"), 2) << "two shots in one frame both sound";
  m->PlayOneShotSpecial(Sound::SpawnedRagdoll, 1.0f);
  EXPECT_EQ(Played(Kind::OneShot, "Shot", "Special"), 1);
  EXPECT_TRUE(normal->isPlaying());
  EXPECT_EQ(normal->clip(), nullptr) << "one-shots leave the source's clip alone";

  const size_t before = Audio::History().size();
  // An unknown id must add no event to the history, and its length reads as 0 instead of failing.
  m->PlaySound(Sound::Tap, 1.0f);  // not in the table
  EXPECT_EQ(Audio::History().size(), before);
  EXPECT_FLOAT_EQ(m->GetSoundLength(Sound::Tap), 0.0f);
  EXPECT_NEAR(m->GetSoundLength(Sound::AK47), 0.15f, 1e-4f);
}

TEST_F(SoundManagerTest, ARepeatedTableIdKeepsTheFirstRowAndTheRowsAfterIt) {
  eng::LogCapture log;
  auto other = Tone("Other", 0.1f);
  // The repeat sits between two good rows, so the test covers both halves of the rule: the first
  // Click wins, and reading goes on to Wall.
  SoundManager* m = Make({{Sound::Click, click}, {Sound::Click, other}, {Sound::Wall, shot}});
  EXPECT_EQ(m->GetClip(Sound::Click), click);
  EXPECT_EQ(m->GetClip(Sound::Wall), shot) << "a row after the repeat still counts";
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "Click is in the table twice"));
}

TEST_F(SoundManagerTest, BothSourcesStartAtTheSavedVolume) {
  // Set before the manager exists, because the sources take the saved volume when it starts up.
  SoundSettings::Record().volumeSound = 0.4f;
  MakeDefault();
  EXPECT_FLOAT_EQ(normal->volume(), 0.4f);
  EXPECT_FLOAT_EQ(special->volume(), 0.4f);
}

TEST_F(SoundManagerTest, DelayedPlayStartsOnlyFromSilenceOnceAndNotAfterAStop) {
  struct Case {
    const char* what;
    bool busy;        // a one-shot sounds on the normal source when it is asked
    bool everyFrame;  // asked again every frame while waiting
    bool stop;        // stopped before the start
    bool paused;      // game time stopped
    int starts;
  } cases[] = {
      {"idle", false, false, false, false, 1},
      {"idle, game paused (real time counts)", false, false, false, true, 1},
      {"asked every frame", false, true, false, false, 1},
      {"busy", true, false, false, false, 0},
      {"stopped while waiting", false, false, true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs its own world and an empty history, or the starts of the case before would
    // be counted too. The first round tears down what the test framework set up, and the
    // framework's own TearDown closes the last round.
    TearDown();
    SetUp();
    SoundManager* m = MakeDefault();
    // The 0.15 s shot ends before the 0.2 s wait would, yet zero starts are expected: a request
    // made while the source is busy is dropped, not queued.
    if (c.busy) m->PlaySound(Sound::AK47, 1.0f);
    if (c.paused) eng::Time::SetTimeScale(0.0f);
    m->PlaySoundWithPlaying(Sound::LaserLoop);
    EXPECT_EQ(Played(Kind::Play, "Hum"), 0) << "nothing at once";
    // Six frames are about 0.1 s, half of the 0.2 s wait, so the stop below still lands before the
    // start. Asking on every frame must neither push the start back nor add a second one.
    for (int f = 0; f < 6; ++f) {
      if (c.everyFrame) m->PlaySoundWithPlaying(Sound::LaserLoop);
      Frames(1);
    }
    if (c.stop) m->Stop();
    RunSeconds(0.5f);
    EXPECT_EQ(Played(Kind::Play, "Hum", "Normal"), c.starts);
    if (c.starts) {
      EXPECT_EQ(normal->clip(), hum);
      const auto plays = Audio::Find(Kind::Play, "Hum");
      // The ask comes after the one frame run by Make, so the start is due at 1/60 + 0.2, about
      // 0.217 s. The tolerance of one and a half frames allows for starts falling on frame
      // boundaries.
      EXPECT_NEAR(plays[0].time, 0.2f + 1.0f / 60.0f, 1.5f / 60.0f) << "0.2 s after the ask";
      EXPECT_TRUE(plays[0].loop) << "the normal source's own loop setting";
      // Longer than the 2 s hum, so a source that is still playing must have looped.
      RunSeconds(3.0f);
      EXPECT_TRUE(normal->isPlaying()) << "the hum runs until stopped";
      m->Stop();
      EXPECT_FALSE(normal->isPlaying());
      EXPECT_EQ(normal->clip(), nullptr);
    }
  }
}

TEST_F(SoundManagerTest, VolumeGlidesOverThreeSecondsAndTheLastAskDecides) {
  SoundManager* m = MakeDefault();
  m->VolumeChange(0.2f);
  // Halfway through the glide only the bounds are checked, which leaves the shape of the curve
  // open. The next 1.6 s bring the total to 3.1 s, just past the end.
  RunSeconds(1.5f);
  EXPECT_GT(normal->volume(), 0.2f);
  EXPECT_LT(normal->volume(), 1.0f);
  EXPECT_FLOAT_EQ(special->volume(), normal->volume()) << "both sources follow the glide";
  RunSeconds(1.6f);
  EXPECT_NEAR(normal->volume(), 0.2f, 1e-5f);
  EXPECT_NEAR(special->volume(), 0.2f, 1e-5f);

  m->VolumeChange(0.9f);
  RunSeconds(0.5f);
  // Asked 0.5 s into the glide towards 0.9. After 4 s both glides would have run out, so an older
  // one still at work would pull the result away from 0.5.
  m->VolumeChange(0.5f);
  RunSeconds(4.0f);
  EXPECT_NEAR(normal->volume(), 0.5f, 1e-5f);
  EXPECT_NEAR(special->volume(), 0.5f, 1e-5f);
}

TEST_F(SoundManagerTest, PositionalPlayersComeFromThePoolAndGoBackWhenTheirClipEnds) {
  eng::Object* cam = eng::Object::Create("Main Camera");
  cam->set_tag("MainCamera");
  cam->transform()->SetPosition({0, 0, -10});
  cam->AddComponent<eng::Camera>();
  SoundManager* m = MakeDefault();
  const float reach = Audio::listenerReach();

  // The shots sit at plus and minus the listener's reach with the camera at x 0, so the pans come
  // out as full right, 1, and full left, -1.
  m->PlaySoundAtLocation(Sound::AK47, {reach, 0, 0}, 1.0f);
  m->PlaySoundAtLocation(Sound::AK47, {-reach, 0, 0}, 0.5f);
  eng::Transform* t = m->transform();
  // Normal and Special, made in Make, are children 0 and 1, so the first pooled player is child 2.
  ASSERT_EQ(t->childCount(), 4) << "two sources and two players";
  EXPECT_EQ(t->GetChild(2)->gameObject()->name(), "AudioSource");
  EXPECT_TRUE(m->queue3d.empty()) << "both players are busy";
  const auto shots = Audio::Find(Kind::OneShot, "Shot");
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_NEAR(shots[0].pan, 1.0f, 1e-4f);
  EXPECT_NEAR(shots[1].pan, -1.0f, 1e-4f);
  EXPECT_NEAR(shots[1].gain, 0.5f, 1e-4f) << "the volume multiplier applies to positional sounds";

  // The players wait on game time.
  eng::Time::SetTimeScale(0.0f);
  // Well over the shot's 0.15 s, yet with the time scale at 0 no player may return to the queue.
  // Once the scale is back at 1, 0.2 s is enough for both.
  RunSeconds(0.5f);
  EXPECT_TRUE(m->queue3d.empty());
  eng::Time::SetTimeScale(1.0f);
  RunSeconds(0.2f);
  ASSERT_EQ(m->queue3d.size(), 2u);
  for (auto& p : m->queue3d) EXPECT_FALSE(p->sound->enabled()) << "an idle player's source is off";

  // Taking an idle player brings the queue from 2 to 1, while the child count stays at 4.
  m->PlaySoundAtLocation(Sound::Click, {0, 0, 0}, 1.0f);
  EXPECT_EQ(t->childCount(), 4) << "an idle player is reused";
  EXPECT_EQ(m->queue3d.size(), 1u);
  EXPECT_EQ(Played(Kind::OneShot, "Click"), 1);
}

TEST_F(SoundManagerTest, SpecialLoopsAndTheOtherWaysToPlay) {
  SoundManager* m = MakeDefault();
  // The two overloads differ: by id the clip plays once, so 0.3 s outlasts the 0.15 s shot; by
  // clip it repeats, so the 2 s hum is still heard after 2.5 s.
  m->PlayLoopSpecial(Sound::AK47);
  RunSeconds(0.3f);
  EXPECT_FALSE(special->isPlaying()) << "by id: once";
  m->PlayLoopSpecial(hum);
  RunSeconds(2.5f);
  EXPECT_TRUE(special->isPlaying()) << "by clip: repeating";
  m->StopSpecial();
  EXPECT_FALSE(special->isPlaying());
  EXPECT_EQ(special->clip(), nullptr);

  // The second argument starts or stops the clip and the third sets looping. Make had set the
  // normal source to loop, so a false here shows that Play overwrites the source's setting.
  m->Play(shot, true, false);
  EXPECT_FALSE(normal->loop());
  EXPECT_EQ(Played(Kind::Play, "Shot", "Normal"), 1);
  m->Play(shot, false, false);
  EXPECT_FALSE(normal->isPlaying());

  m->Turn(false);
  EXPECT_TRUE(normal->mute() && special->mute());
  m->Turn(true);
  EXPECT_FALSE(normal->mute() || special->mute());

  // The volume jumps to 0.1 at once and then takes the usual three-second glide to 0.7.
  m->PlaySoundUpdateVolume(hum, 0.1f, 0.7f);
  EXPECT_FLOAT_EQ(normal->volume(), 0.1f);
  RunSeconds(3.1f);
  EXPECT_NEAR(normal->volume(), 0.7f, 1e-5f);
}

TEST_F(SoundManagerTest, RoutinesPlayInTurnAndAnAsyncSoundIsNotRepeatedWhileItRuns) {
  SoundManager* m = MakeDefault();
  m->PlaySoundAsync(Sound::AK47);
  EXPECT_TRUE(m->isPlayingAsync);
  // Ignored, because isPlayingAsync is still set by the first call; the history therefore holds
  // one shot.
  m->PlaySoundAsync(Sound::AK47);
  EXPECT_EQ(Played(Kind::OneShot, "Shot"), 1);
  RunSeconds(0.2f);
  EXPECT_FALSE(m->isPlayingAsync);
  // The flag stays up for the delay plus the clip, 0.5 + 0.15 = 0.65 s, so it is still set at 0.4
  // s and clear at 0.8 s.
  m->PlaySoundAsyncWithDelay(Sound::AK47, 0.5f);
  RunSeconds(0.4f);
  EXPECT_TRUE(m->isPlayingAsync) << "the delay lengthens the wait";
  RunSeconds(0.4f);
  EXPECT_FALSE(m->isPlayingAsync);

  Audio::ClearHistory();
  m->PlaySoundWithCounter(Sound::AK47, 3);
  // Three shots of 0.15 s start at about 0, 0.15 and 0.3 s, so 0.6 s covers them all.
  RunSeconds(0.6f);
  const auto shots = Audio::Find(Kind::OneShot, "Shot");
  ASSERT_EQ(shots.size(), 3u);
  EXPECT_NEAR(shots[1].time - shots[0].time, 0.15f, 1.5f / 60.0f) << "one after another, each its length";

  Audio::ClearHistory();
  // The call only builds the routine. Its 0.5 s delay counts from Routines::Start, so nothing
  // sounds at 0.4 s and both clicks have sounded by 0.6 s.
  eng::Routine later = m->PlayOnShotCustom(Sound::Click, 1.0f, 0.5f, 2);
  RunSeconds(1.0f);
  EXPECT_TRUE(Audio::History().empty()) << "returned, not started";
  eng::Routines::Start(m, std::move(later));
  RunSeconds(0.4f);
  EXPECT_TRUE(Audio::History().empty());
  RunSeconds(0.2f);
  EXPECT_EQ(Played(Kind::OneShot, "Click", "Normal"), 2);
  // With no delay and a count of 1, a single frame is enough.
  eng::Routines::Start(m, m->PlayOnShotSpecial(Sound::Click, 1.0f, 0.0f, 1));
  Frames(1);
  EXPECT_EQ(Played(Kind::OneShot, "Click", "Special"), 1);
}

TEST_F(SoundManagerTest, ASceneWithoutTheManagerStaysSilent) {
  EXPECT_EQ(SoundManager::Current(), nullptr);
  eng::Object* o = eng::Object::Create("Button");
  auto* b = o->AddComponent<SoundButton>();
  b->_audio = click;
  eng::PointerEventData e;
  // The handler is called directly, without a canvas or pointer processing, to show that a press
  // with no manager in the scene does nothing.
  b->OnPointerDown(e);
  EXPECT_TRUE(Audio::History().empty());
  EXPECT_EQ(eng::World::Get().Find("Temp Instance of SoundManager"), nullptr) << "no manager is made on demand";
}

TEST_F(SoundManagerTest, AButtonClicksWhenPressedNotWhenReleased) {
  MakeDefault();
  eng::UI::ResetForTests();
  eng::UI::SetScreenSize(1920, 1080);
  eng::Canvas* canvas = eng::UiBuilder::MakeCanvas("Canvas");
  eng::Button* button =
      eng::UiBuilder::MakeButton(canvas->gameObject(), "Ok", eng::UiRect::Centered({300, 120}), "OK", eng::Color::white());
  button->gameObject()->AddComponent<SoundButton>()->_audio = click;
  // Half of the 1920 by 1080 screen, which puts the pointer on the centred button.
  const eng::Vector2 centre{960, 540};
  eng::UI::ProcessPointers({eng::Touch{0, eng::TouchPhase::Began, centre, {}}});
  EXPECT_EQ(Played(Kind::OneShot, "Click", "Normal"), 1);
  eng::UI::ProcessPointers({eng::Touch{0, eng::TouchPhase::Ended, centre, {}}});
  // No source is named here, so a click on release from any source would raise the count to 2.
  EXPECT_EQ(Played(Kind::OneShot, "Click"), 1);
  eng::UI::ResetForTests();
}

class MusicManagerTest : public SoundManagerTest {
 protected:
  // Wires the manager while it is inactive, as Make does. It returns Current() and not m, because
  // a second manager removes itself on activation and m would then dangle; the caller gets the
  // surviving one.
  MusicManager* MakeMusic() {
    eng::Object* o = eng::Object::Create("MusicManager");
    auto* source = o->AddComponent<eng::AudioSource>();
    o->SetActive(false);
    auto* m = o->AddComponent<MusicManager>();
    m->audioSource = source;
    m->musics = {{Music::Login, login}, {Music::Main, Tone("Main", 1.0f)}};
    o->SetActive(true);
    return MusicManager::Current();
  }
  std::shared_ptr<eng::AudioClip> login = Tone("Login", 1.0f);
};

TEST_F(MusicManagerTest, TheFirstMusicLoopsFromTheFirstFrameAndOutlivesSceneLoads) {
  eng::World::Get().RegisterScene(0, "Start", [this] { MakeMusic(); });
  eng::World::Get().RegisterScene(1, "Play", [this] { MakeMusic(); });
  eng::World::Get().LoadSceneImmediate(0);
  MusicManager* m = MusicManager::Current();
  ASSERT_TRUE(m);
  Frames(1);
  auto plays = Audio::Find(Kind::Play, "Login");
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_TRUE(plays[0].loop);
  EXPECT_FLOAT_EQ(plays[0].gain, 1.0f);
  EXPECT_EQ(plays[0].frame, eng::Time::frameCount()) << "on the manager's first frame";
  // The login clip lasts 1 s, so a source still playing after 2.5 s has looped.
  RunSeconds(2.5f);
  EXPECT_TRUE(m->audioSource->isPlaying());

  // A scene bringing its own manager: that one goes, the music plays on unbroken.
  eng::World::Get().LoadSceneImmediate(1);
  // Two frames give the newcomer time to start its music if it had stayed; a single Play event
  // shows that it did not.
  Frames(2);
  EXPECT_EQ(MusicManager::Current(), m);
  EXPECT_EQ(Audio::Find(Kind::Play, "Login").size(), 1u);
  EXPECT_TRUE(m->audioSource->isPlaying());

  m->PauseSound();
  EXPECT_FALSE(m->audioSource->isPlaying());
  m->UnPauseSound();
  EXPECT_TRUE(m->audioSource->isPlaying());
  m->Turn(false);
  EXPECT_TRUE(m->audioSource->mute());
  EXPECT_TRUE(m->audioSource->isPlaying()) << "muted, not stopped";
}

TEST_F(MusicManagerTest, TheSavedMuteHoldsFromTheFirstNoteAndTheSwitchIsSaved) {
  // The process id in the name keeps test runs going on at the same time out of each other's
  // files.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("ragyard_sound_" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  // The redirect has to come before the storage reset and the first use of the settings, so that
  // they work against the empty folder.
  eng::DataFolders::SetForTests(folder.string());
  RuntimeStorageData::ResetForTests();
  SoundSettings::Record().isSound = false;
  MusicManager* m = MakeMusic();
  Frames(1);
  ASSERT_EQ(Audio::Find(Kind::Play, "Login").size(), 1u);
  // Muting does not skip the start: the Play event is recorded, but with a gain of 0.
  EXPECT_FLOAT_EQ(Audio::Find(Kind::Play, "Login")[0].gain, 0.0f) << "muted from the start";

  SoundManager* sm = MakeDefault();
  SoundSettings::SetSoundOn(true);
  EXPECT_FALSE(m->audioSource->mute());
  SoundSettings::SetVolume(0.25f);
  // A saved volume reaches the sources through the three-second glide, not at once, hence the 3.1
  // s.
  RunSeconds(3.1f);
  EXPECT_NEAR(sm->audioSourceNormal->volume(), 0.25f, 1e-5f);
  eng::LogCapture log;
  // NaN fails every comparison, so a plain range clamp would not catch it. It must leave the 0.25
  // in place, whereas 7 is cut to 1.
  SoundSettings::SetVolume(std::nanf(""));
  EXPECT_FLOAT_EQ(SoundSettings::Volume(), 0.25f);
  SoundSettings::SetVolume(7.0f);
  EXPECT_FLOAT_EQ(SoundSettings::Volume(), 1.0f);
  SoundSettings::SetSoundOn(false);

  // What the next start reads back.
  RuntimeStorageData::ResetForTests();
  // Reads back the last values set: sound off, and the 7 that was stored as 1.
  SoundSettings::Load();
  EXPECT_FALSE(SoundSettings::SoundOn());
  EXPECT_FLOAT_EQ(SoundSettings::Volume(), 1.0f);
  std::filesystem::remove_all(folder);
}

}  // namespace

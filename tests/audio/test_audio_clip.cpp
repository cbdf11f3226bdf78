// Clips (from samples, from a generator on first need, from WAV files) and the sound device:
// opening never fails the game, and what the device plays is what the sources asked for.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include <unistd.h>

#include "engine/render/camera.h"
#include "tests/audio/audio_fixture.h"

namespace {

namespace fs = std::filesystem;
using eng::AudioClip;

// The process id in the name keeps test programs running side by side out of each other's files.
// Calls within one process return the same directory, so a test that ends with remove_all deletes
// everything the process put there.
fs::path TempDir() {
  fs::path d = fs::temp_directory_path() / ("ragyard_audio_" + std::to_string(::getpid()));
  fs::create_directories(d);
  return d;
}

// A mono 16-bit WAV file of these samples at `rate`.
void WriteWav(const fs::path& path, const std::vector<int16_t>& samples, int rate) {
  std::ofstream f(path, std::ios::binary);
  // The integers go out in the machine's own byte order, which is what a WAV file expects only on
  // a little-endian machine.
  auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  const uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
  f.write("RIFF", 4);
  // The RIFF size counts what follows this field: 4 bytes of WAVE, 24 of format chunk and 8 of
  // data header make 36, then the samples. 11025 samples are 22050 bytes, so the field holds
  // 22086.
  u32(36 + bytes);
  f.write("WAVEfmt ", 8);
  u32(16);
  // Format 1 is uncompressed PCM; the 1 after it is the channel count.
  u16(1);
  u16(1);
  u32(static_cast<uint32_t>(rate));
  // Bytes per second: one channel of two bytes, so a rate of 22050 gives 44100.
  u32(static_cast<uint32_t>(rate * 2));
  u16(2);
  u16(16);
  f.write("data", 4);
  u32(bytes);
  f.write(reinterpret_cast<const char*>(samples.data()), bytes);
}

// Sets an environment variable for the life of the object, then puts back what was there.
class EnvGuard {
 public:
  EnvGuard(const char* name, const std::string& value) : name_(name) {
    // The old value is copied into a string before setenv runs, because setenv may invalidate the
    // pointer getenv returned.
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~EnvGuard() {
    // An empty old_ means the variable did not exist, and it is removed again rather than left
    // behind as an empty string.
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the guard; string literals do.
  const char* name_;
  std::optional<std::string> old_;
};

TEST_F(AudioTest, SamplesBecomeAStereoClipOfTheirLength) {
  // The last two values lie outside -1 to 1 on purpose, to reach the clamp on both sides.
  auto clip = AudioClip::FromSamples("Ramp", {0.0f, 0.5f, -0.5f, 2.0f, -3.0f});
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->name(), "Ramp");
  EXPECT_EQ(clip->frames(), 5);
  EXPECT_FLOAT_EQ(clip->length(), 5.0f / 44100.0f);
  // The tolerance leaves room for rounding to 16 bits, where one step is about 0.00003.
  EXPECT_NEAR(clip->Sample(1, 0), 0.5f, 1e-4f);
  EXPECT_NEAR(clip->Sample(1, 1), 0.5f, 1e-4f) << "both sides carry the mono sound";
  EXPECT_FLOAT_EQ(clip->Sample(3), 1.0f) << "beyond full scale is clamped";
  EXPECT_FLOAT_EQ(clip->Sample(4), -1.0f);
  EXPECT_FLOAT_EQ(clip->Sample(5), 0.0f) << "outside the clip reads silence";
  EXPECT_FLOAT_EQ(clip->Sample(-1), 0.0f);

  // Another rate keeps the duration.
  std::vector<float> half(11025, 0.25f);
  // 11025 samples at 22050 per second last 0.5 s. The level is read in the middle, away from the
  // ends where rate conversion can disturb a constant signal.
  auto slow = AudioClip::FromSamples("Slow", half, 22050);
  ASSERT_TRUE(slow);
  EXPECT_NEAR(slow->length(), 0.5f, 1e-4f);
  EXPECT_NEAR(slow->Sample(slow->frames() / 2), 0.25f, 1e-4f);

  // Each refused clip must come back null and log exactly one error: one for having no samples,
  // one for a rate of zero.
  eng::LogCapture log;
  EXPECT_FALSE(AudioClip::FromSamples("Empty", {}));
  EXPECT_FALSE(AudioClip::FromSamples("NoRate", {0.1f}, 0));
  EXPECT_EQ(log.Count(eng::LogLevel::Error), 2);
}

TEST_F(AudioTest, ADeferredClipKnowsItsLengthAndMakesItsSamplesOnceOnFirstNeed) {
  // Atomic because the generator runs on whichever reader thread gets there first.
  std::atomic<int> made{0};
  // The length comes from the declared count alone, 4410 / 44100 = 0.1 s, so it can be checked
  // before the generator has run.
  auto clip = AudioClip::Deferred("Later", 4410, [&] {
    ++made;
    return std::vector<float>(4410, 0.5f);
  });
  ASSERT_TRUE(clip);
  EXPECT_NEAR(clip->length(), 0.1f, 1e-6f);
  EXPECT_FALSE(clip->ready());

  // Played without a device it stays unmade: nothing needs its samples.
  eng::AudioSource* s = Source("Effects");
  s->PlayOneShot(clip);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_EQ(made.load(), 0);

  // Many threads asking at once make it once.
  std::vector<std::thread> readers;
  // The value read is thrown away; the read itself is what forces the samples to be made. All four
  // threads are joined before the count is looked at.
  for (int i = 0; i < 4; ++i) readers.emplace_back([&] { (void)clip->Sample(10); });
  for (auto& t : readers) t.join();
  EXPECT_EQ(made.load(), 1);
  EXPECT_TRUE(clip->ready());
  EXPECT_NEAR(clip->Sample(4409), 0.5f, 1e-4f);

  // A generator that comes up short is padded with silence (and says so).
  eng::LogCapture log;
  // 60 of the 100 promised samples arrive, so index 59 is the last real one and index 60 the first
  // of the padding. The warning comes with the first read, which is why the log capture is already
  // in place.
  auto shortClip = AudioClip::Deferred("Short", 100, [] { return std::vector<float>(60, 0.5f); });
  EXPECT_NEAR(shortClip->Sample(59), 0.5f, 1e-4f);
  EXPECT_FLOAT_EQ(shortClip->Sample(60), 0.0f);
  EXPECT_EQ(shortClip->frames(), 100);
  EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "Short"));
  EXPECT_FALSE(AudioClip::Deferred("None", 0, [] { return std::vector<float>{}; }));
}

TEST_F(AudioTest, WorkersMakeTheClipsUnaskedAndCloseDoesNotWaitForThemAll) {
  std::vector<std::shared_ptr<AudioClip>> quick;
  for (int i = 0; i < 6; ++i)
    quick.push_back(AudioClip::Deferred("C" + std::to_string(i), 2000, [] { return std::vector<float>(2000, 0.1f); }));
  eng::Audio::PrepareInBackground(quick);
  // The wait has an end, so a worker that never finishes fails the test instead of hanging it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  auto allReady = [&] {
    // The check asks ready() and not Sample(), since a read would make the clip on this thread and
    // prove nothing about the workers.
    return std::all_of(quick.begin(), quick.end(), [](const auto& c) { return c->ready(); });
  };
  while (!allReady() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_TRUE(allReady());

  // Slow ones: closing stops the workers after the clips in hand; the rest are made when needed.
  std::atomic<int> made{0};
  std::vector<std::shared_ptr<AudioClip>> slow;
  // 40 clips of 50 ms are two seconds of generator time, so a Close that follows at once finds
  // most of the queue untouched. The generators hold a reference to the local counter, so no
  // worker may still be running one when the test returns.
  for (int i = 0; i < 40; ++i)
    slow.push_back(AudioClip::Deferred("S" + std::to_string(i), 100, [&made] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      ++made;
      return std::vector<float>(100, 0.2f);
    }));
  eng::Audio::PrepareInBackground(slow);
  eng::Audio::Close();
  EXPECT_LT(made.load(), 40);
  EXPECT_NEAR(slow.back()->Sample(50), 0.2f, 1e-4f) << "a clip the workers left is made on its first read";
}

TEST_F(AudioTest, AWavFileIsReadInTheMixersFormat) {
  const fs::path dir = TempDir();
  std::vector<int16_t> samples(11025);
  // The two parts differ in both level and sign, so a reading taken from the wrong part cannot
  // pass.
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(i < 5000 ? 16000 : -8000);
  WriteWav(dir / "step.wav", samples, 22050);
  auto clip = AudioClip::LoadWav((dir / "step.wav").string());
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->name(), "step");
  EXPECT_NEAR(clip->length(), 0.5f, 0.002f);
  // At twice the rate the clip has about 22050 frames. An eighth of the way in falls near file
  // sample 1378, within the first 5000; seven eighths falls near 9646, in the negative part. The
  // second reading uses the right channel, so both sides are covered.
  EXPECT_NEAR(clip->Sample(clip->frames() / 8), 16000.0f / 32767.0f, 0.02f);
  EXPECT_NEAR(clip->Sample(clip->frames() * 7 / 8, 1), -8000.0f / 32767.0f, 0.02f);

  // The temporary stream closes at the end of this statement, so the text is on disk before
  // LoadWav opens the file.
  std::ofstream(dir / "junk.wav") << "not a sound";
  eng::LogCapture log;
  EXPECT_FALSE(AudioClip::LoadWav((dir / "junk.wav").string()));
  EXPECT_FALSE(AudioClip::LoadWav((dir / "missing.wav").string()));
  EXPECT_EQ(log.Count(eng::LogLevel::Error), 2);
  fs::remove_all(dir);
}

TEST_F(AudioTest, NoDeviceMeansASilentGameThatStillRecords) {
  // SDL takes its driver from this variable, so an unknown name makes opening fail even on a
  // machine with working sound. It must be set before Open.
  EnvGuard driver("SDL_AUDIODRIVER", "no_such_driver");
  eng::LogCapture log;
  EXPECT_FALSE(eng::Audio::Open());
  EXPECT_FALSE(eng::Audio::deviceOpen());
  EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "runs silently"));
  eng::AudioSource* s = Source("Effects");
  s->PlayOneShot(Tone("Shot", 0.1f));
  EXPECT_EQ(Count(eng::AudioEvent::Kind::OneShot, "Shot"), 1);
  // Twelve frames outlast the 0.1 s tone: without a device, the frames alone bring the voice to
  // its end.
  RunSeconds(0.2f);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, AnOpenDeviceRunsTheSameVoices) {
  // SDL's dummy driver accepts sound and discards it, so the device path runs on machines without
  // sound hardware.
  EnvGuard driver("SDL_AUDIODRIVER", "dummy");
  ASSERT_TRUE(eng::Audio::Open());
  EXPECT_TRUE(eng::Audio::Open()) << "a second open keeps the device";
  EXPECT_EQ(eng::Audio::driverName(), "dummy");
  eng::AudioSource* s = Source("Effects");
  auto shot = Tone("Shot", 0.1f);
  s->set_clip(Tone("Hum", 0.5f));
  s->set_loop(true);
  s->Play();
  s->set_time(0.25f);
  for (int i = 0; i < 3; ++i) s->PlayOneShot(shot);
  EXPECT_EQ(eng::Audio::ActiveVoiceCount(), 4);
  // Pausing and resuming straight away must leave all four voices able to run on while the device
  // is open.
  s->Pause();
  s->UnPause();
  RunSeconds(0.2f);
  EXPECT_EQ(eng::Audio::ActiveVoiceCount(), 1) << "the one-shots ended on the clock";
  s->Stop();
  eng::Audio::Close();
  EXPECT_FALSE(eng::Audio::deviceOpen());
  s->PlayOneShot(shot);
  EXPECT_TRUE(s->isPlaying()) << "after closing, sounds go on silently";
}

// The mixed output of the disk driver, as 16-bit left/right pairs.
std::vector<int16_t> ReadRaw(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // The driver may still be writing while the file is read. Halving the byte count drops an odd
  // last byte, and a file that does not exist yet gives an empty result.
  std::vector<int16_t> out(bytes.size() / 2);
  std::memcpy(out.data(), bytes.data(), out.size() * 2);
  return out;
}

TEST_F(AudioTest, TheDeviceHearsTheClipAtTheSourcesVolumeAndSide) {
  const fs::path dir = TempDir();
  const fs::path file = dir / "out.raw";
  // SDL's disk driver writes the mixed output to the file named by the second variable. Both must
  // be set before Open.
  EnvGuard driver("SDL_AUDIODRIVER", "disk");
  EnvGuard out("SDL_DISKAUDIOFILE", file.string());
  ASSERT_TRUE(eng::Audio::Open());

  // A camera for the pan: the source sits a whole view's half width to the left.
  eng::Object* cam = eng::Object::Create("Main Camera");
  cam->set_tag("MainCamera");
  cam->transform()->SetPosition({0, 0, -10});
  cam->AddComponent<eng::Camera>();
  // A cosine, so the very first sample is loud and marks where the clip begins in the output.
  std::vector<float> beep(4410);
  for (size_t i = 0; i < beep.size(); ++i) beep[i] = 0.8f * std::cos(6.2831853f * 441.0f * static_cast<float>(i) / 44100.0f);
  auto clip = AudioClip::FromSamples("Beep", beep);
  // The reach is read after the camera is made, because it depends on the camera's view. At minus
  // one reach the pan is fully left.
  eng::AudioSource* s = Source("Left", -eng::Audio::listenerReach(), 0);
  s->spatialBlend = 1.0f;
  // The near distance is large enough that distance takes nothing off, which leaves volume and pan
  // as the only things shaping the output.
  s->minDistance = 50.0f;
  s->maxDistance = 100.0f;
  s->set_volume(0.5f);
  s->PlayOneShot(clip);

  // The driver writes in real time; wait (bounded) for the clip to have passed through.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // The file holds left and right in turn, so 4410 frames are 8820 values.
  const size_t want = static_cast<size_t>(clip->frames()) * 2;
  std::vector<int16_t> pcm;
  size_t first = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    pcm = ReadRaw(file);
    // Each pass reads the whole file afresh, so the search for the first sound starts again from
    // the beginning.
    first = 0;
    while (first < pcm.size() && pcm[first] == 0) ++first;
    // Waiting for 4096 values beyond the clip leaves a margin, so the clip's tail is in the data
    // before the device is closed.
    if (first < pcm.size() && pcm.size() - first >= want + 4096) break;
  }
  eng::Audio::Close();
  fs::remove_all(dir);
  // Frames start at even indexes; an odd hit such as 1001 would mean the right side sounded first,
  // and it is moved back to 1000.
  first -= first % 2;  // a frame's left sample
  // The loop below indexes pcm without further checks and relies on this one.
  ASSERT_GE(pcm.size(), first + want) << "the clip never came out";

  int worstLeft = 0, loudestRight = 0;
  for (int i = 0; i < clip->frames(); ++i) {
    const int expected = static_cast<int>(clip->pcm()[static_cast<size_t>(i) * 2]) / 2;  // volume 0.5
    // The left side may be off by two steps for rounding in the mix; the right side gets no
    // allowance and must be exactly zero.
    worstLeft = std::max(worstLeft, std::abs(pcm[first + static_cast<size_t>(i) * 2] - expected));
    loudestRight = std::max(loudestRight, std::abs(static_cast<int>(pcm[first + static_cast<size_t>(i) * 2 + 1])));
  }
  EXPECT_LE(worstLeft, 2) << "the left side plays the clip at half volume";
  EXPECT_EQ(loudestRight, 0) << "a sound at the left edge is silent on the right";
}

}  // namespace

// Sound costs: making every sound and both pieces of music from their recipes (what a start with a
// sound device does on its workers), 50 one-shots started in one frame (a salvo of shots and hits),
// with and without a device, and the program's start up to its first play-scene frame, headless and
// with a (dummy) window and sound device. The first start is the one that makes the clips, so the
// start-up runs are single iterations in a fresh process.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/synth.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "game/content/sound_recipes.h"

namespace {

void BM_SynthesiseEveryClip(benchmark::State& state) {
  size_t frames = 0;
  for (auto _ : state) {
    frames = 0;
    for (int i = 0; i < kSoundCount; ++i) frames += content::SynthesiseSound(static_cast<Sound>(i)).size();
    for (int i = 0; i < kMusicCount; ++i) frames += content::SynthesiseMusic(static_cast<Music>(i)).size();
    benchmark::DoNotOptimize(frames);
  }
  state.counters["seconds_of_sound"] = static_cast<double>(frames) / eng::synth::kRate;
}
BENCHMARK(BM_SynthesiseEveryClip)->Unit(benchmark::kMillisecond);

// The same on the start-up workers: fresh clips each time, done when the last is ready.
void BM_PrepareEveryClipInBackground(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<std::shared_ptr<eng::AudioClip>> clips;
    for (const auto& c : content::AllAudioClips()) {
      const std::string name = c->name();
      clips.push_back(eng::AudioClip::Deferred(name, c->frames(), [name] {
        if (auto m = eng::EnumParse<Music>(name)) return content::SynthesiseMusic(*m);
        return content::SynthesiseSound(*eng::EnumParse<Sound>(name));
      }));
    }
    eng::Audio::PrepareInBackground(clips);
    // Done when the last is: the loop waits on each (and makes any nobody has begun).
    for (const auto& c : clips) c->Prepare();
    eng::Audio::Close();
    benchmark::DoNotOptimize(clips.back()->ready());
  }
}
BENCHMARK(BM_PrepareEveryClipInBackground)->Unit(benchmark::kMillisecond)->UseRealTime();

void FiftyOneShots(benchmark::State& state, bool device) {
  eng::Engine::Get().ResetForTests();
  eng::Audio::ResetForTests();
  eng::Audio::Install();
  if (device) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (!eng::Audio::Open()) state.SkipWithError("no dummy sound device");
  }
  {
    eng::AudioSource* source = eng::Object::Create("Effects")->AddComponent<eng::AudioSource>();
    const auto& clip = content::SoundClip(Sound::Click);
    clip->Prepare();
    for (auto _ : state) {
      for (int i = 0; i < 50; ++i) source->PlayOneShot(clip);
      // The frame also ends them: the click is shorter than a frame.
      eng::Engine::Get().RunFrame(1.0f / 60.0f);
    }
    state.counters["voices_left"] = eng::Audio::ActiveVoiceCount();
  }
  eng::Audio::Close();
  eng::Audio::ResetForTests();
  eng::Engine::Get().ResetForTests();
}
void BM_FiftyOneShotsInAFrame(benchmark::State& state) { FiftyOneShots(state, false); }
void BM_FiftyOneShotsInAFrameOnADevice(benchmark::State& state) { FiftyOneShots(state, true); }
BENCHMARK(BM_FiftyOneShotsInAFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FiftyOneShotsInAFrameOnADevice)->Unit(benchmark::kMicrosecond);

// Notes when the loop finishes its second frame (the play scene's first).
class SecondFrameClock : public eng::EngineModule {
 public:
  void OnPhase(eng::Phase phase) override {
    if (phase == eng::Phase::FrameDone && ++frames == 2) at = std::chrono::steady_clock::now();
  }
  int frames = 0;
  std::chrono::steady_clock::time_point at;
};

// The program from its command line to the end of the play scene's first frame (its shutdown is
// not counted).
void StartUp(benchmark::State& state, bool windowed, const char* soundDriver) {
  const std::string data = (std::filesystem::temp_directory_path() / "ragyard_bench_start").string();
  std::vector<std::string> args = {"ragyard", "--frames", "2", "--data-dir", data, "--seed", "1"};
  if (!windowed) args.push_back("--headless");
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", soundDriver, 1);
  for (auto _ : state) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    SecondFrameClock clock;
    eng::Engine::Get().AddModule(&clock);
    const auto start = std::chrono::steady_clock::now();
    const int code = app::Run(static_cast<int>(argv.size()), argv.data());
    eng::Engine::Get().RemoveModule(&clock);
    if (code != 0 || clock.frames < 2) state.SkipWithError("the run failed");
    state.SetIterationTime(std::chrono::duration<double>(clock.at - start).count());
  }
  std::filesystem::remove_all(data);
}
void BM_StartUpToFirstFrameHeadless(benchmark::State& state) { StartUp(state, false, "dummy"); }
void BM_StartUpToFirstFrameWithWindowAndSound(benchmark::State& state) { StartUp(state, true, "dummy"); }
// The same without a sound device ("none" is no driver at all): what sound adds to a start.
void BM_StartUpToFirstFrameWithWindowNoSound(benchmark::State& state) { StartUp(state, true, "none"); }
BENCHMARK(BM_StartUpToFirstFrameWithWindowAndSound)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_StartUpToFirstFrameWithWindowNoSound)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_StartUpToFirstFrameHeadless)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace

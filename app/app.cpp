// The program: reads the command line, opens the window (or the offscreen surface), starts the
// game and runs the frame loop until a quit, a signal or the frame limit; then writes the
// requested screenshot and dump and shuts the engine down.
#include "app/app.h"
#include "game/content/ads_content.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <thread>

#include "app/dump.h"
#include "app/options.h"
#include "app/script.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/input_module.h"
#include "engine/render/display.h"
#include "engine/ui/ui_system.h"
#include "game/game.h"

namespace app {

namespace {

using Clock = std::chrono::steady_clock;

// Set from the signal handler, read by the loop: nothing else is safe to do in a handler.
std::atomic<bool> g_signalled{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void OnTerminateSignal(int) { g_signalled.store(true); }

// Routes SIGINT and SIGTERM to a clean quit for the length of a run, then puts back what was there
// (tests run several programs in one process).
class SignalGuard {
 public:
  SignalGuard() {
    g_signalled.store(false);
    struct sigaction sa {};
    sa.sa_handler = OnTerminateSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, &oldInt_);
    sigaction(SIGTERM, &sa, &oldTerm_);
  }
  ~SignalGuard() {
    sigaction(SIGINT, &oldInt_, nullptr);
    sigaction(SIGTERM, &oldTerm_, nullptr);
  }
  SignalGuard(const SignalGuard&) = delete;
  SignalGuard& operator=(const SignalGuard&) = delete;

 private:
  struct sigaction oldInt_ {};
  struct sigaction oldTerm_ {};
};

constexpr float kFrameSeconds = 1.0f / 60.0f;

// The game registers its scenes and asks for its first one.
void StartGame() {
  game::RegisterGame();
  eng::World& w = eng::World::Get();
  if (w.activeSceneIndex() < 0 && !w.sceneLoadPending()) eng::Log::Warning("The game loaded no scene");
}

void RunScriptActions(const RunScript& script, int frame) {
  for (const ScriptAction* a : script.ActionsAt(frame)) {
    switch (a->kind) {
      case ScriptAction::Kind::Screenshot: eng::Display::RequestScreenshot(a->path); break;
      case ScriptAction::Kind::Quit: eng::Engine::Get().Quit(); break;
      case ScriptAction::Kind::Pause:
        // As a minimise would: fingers lift, then the pause.
        eng::InputModule::ReleaseAll();
        eng::Engine::Get().SetApplicationPaused(true);
        break;
      case ScriptAction::Kind::Resume: eng::Engine::Get().SetApplicationPaused(false); break;
    }
  }
}

}  // namespace

namespace {

int RunGuarded(int argc, char** argv) {
  ParsedOptions parsed = ParseOptions(argc, argv);
  if (!parsed.options) return parsed.exitCode;
  const Options& opt = *parsed.options;

  RunScript script;
  if (opt.script) {
    auto text = eng::File::TryReadAllText(*opt.script);
    if (!text) {
      std::cerr << "ragyard: cannot read the script " << *opt.script << "\n";
      return 2;
    }
    ScriptParseResult r = ParseScript(*text, *opt.script);
    if (!r.ok) {
      std::cerr << "ragyard: " << r.error << "\n";
      return 2;
    }
    script = std::move(r.script);
  }

  if (!eng::DataFolders::Init(opt.dataDir)) {
    std::cerr << "ragyard: cannot use the data folder " << opt.dataDir.value_or(eng::DataFolders::DefaultDataFolder())
              << "\n";
    return 1;
  }

  if (opt.seed) {
    eng::Random::Seed(*opt.seed);
  } else if (opt.headless) {
    eng::Random::Seed(kDefaultHeadlessSeed);
  } else {
    uint64_t s = eng::Random::SeedFromClock();
    eng::Log::Info("Random seed " + std::to_string(s) + " (pass --seed " + std::to_string(s) + " to repeat)");
  }

  eng::Engine& engine = eng::Engine::Get();
  engine.set_headless(opt.headless);
  content::SetAdsShown(!opt.headless || opt.ads);
  bool opened = opt.headless ? eng::Display::OpenHeadless(opt.width, opt.height)
                             : eng::Display::OpenWindow(opt.width, opt.height, "Ragyard");
  if (!opened) {
    std::cerr << "ragyard: cannot open " << (opt.headless ? "the offscreen surface" : "a window (try --headless)")
              << "\n";
    return 1;
  }

  int exitCode = 0;
  {
    SignalGuard signals;
    eng::InputModule input(!opt.headless);
    eng::UI::Install();  // canvases, pointer dispatch and their drawer
    eng::Audio::Install();
    // A windowed run sounds when there is a device; a headless one, or one without, runs silently.
    if (!opt.headless) eng::Audio::Open();
    // Script frames count from this run's first frame.
    const int base = eng::Time::frameCount();
    eng::Input::Script().Clear();
    for (auto e : script.input) {
      e.frame += base;
      eng::Input::Script().Add(e);
    }

    StartGame();

    int limit = 0;  // 0: until something quits
    if (opt.frames) limit = *opt.frames;
    else if (opt.headless) limit = script.lastFrame > 0 ? script.lastFrame : kDefaultHeadlessFrames;

    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFrameSeconds));
    const auto start = Clock::now();
    auto last = start;
    // The first frame carries the start-up work (window mapping, first uploads); the reported
    // rate counts the frame starts after it.
    auto secondStart = start, lastStart = start;
    auto deadline = start + period;
    float delta = kFrameSeconds;
    int ran = 0;
    while (true) {
      if (g_signalled.load()) engine.Quit();
      if (engine.quitRequested()) break;
      lastStart = Clock::now();
      if (ran == 1) secondStart = lastStart;
      RunScriptActions(script, ran + 1);
      engine.RunFrame(opt.headless ? kFrameSeconds : delta);
      ++ran;
      if (engine.quitRequested() || g_signalled.load() || (limit > 0 && ran >= limit)) break;
      if (!opt.headless) {
        // Sleep to the frame's deadline. After the start-up frame or a long hitch, count again
        // from now instead of rushing frames to catch up.
        if (Clock::now() < deadline) std::this_thread::sleep_until(deadline);
        auto now = Clock::now();
        delta = std::chrono::duration<float>(now - last).count();
        last = now;
        deadline += period;
        if (ran == 1 || now > deadline + period) deadline = now + period;
      }
    }
    if (!opt.headless) {
      auto end = Clock::now();
      double secs = std::chrono::duration<double>(end - start).count();
      double steady = std::chrono::duration<double>(lastStart - secondStart).count();
      char line[160];
      std::snprintf(line, sizeof line,
                    "Ran %d frames in %.2f s: %.1f frames per second on average after the first frame", ran, secs,
                    ran > 2 && steady > 0 ? (ran - 2) / steady : 0.0);
      eng::Log::Info(line);
    }

    if (opt.screenshot && !eng::Display::SaveScreenshotNow(*opt.screenshot)) {
      std::cerr << "ragyard: cannot write the screenshot " << *opt.screenshot << "\n";
      exitCode = 1;
    }
    if (opt.dump && !WriteDump(*opt.dump)) {
      std::cerr << "ragyard: cannot write the dump " << *opt.dump << "\n";
      exitCode = 1;
    }
    if (int failed = eng::Display::failedScreenshots(); failed > 0) {
      std::cerr << "ragyard: " << failed << (failed == 1 ? " screenshot" : " screenshots")
                << " of the script could not be written\n";
      exitCode = 1;
    }
    engine.Shutdown();
    eng::Audio::Close();
    eng::Input::Script().Clear();
  }
  eng::Display::Close();
  return exitCode;
}

}  // namespace

int Run(int argc, char** argv) {
  // Nothing below is meant to throw; running out of memory (a huge --size under a memory limit)
  // still must end as a reported failure, not an abort.
  try {
    return RunGuarded(argc, argv);
  } catch (const std::bad_alloc&) {
    std::cerr << "ragyard: out of memory\n";
  } catch (const std::exception& e) {
    std::cerr << "ragyard: " << e.what() << "\n";
  }
  return 1;
}

}  // namespace app

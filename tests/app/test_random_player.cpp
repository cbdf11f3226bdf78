// A seeded random player: the whole game headless (640x360, so drawing stays quick) driven only by
// taps, drags, throws and two-finger gestures on what the screens show. It finds its targets every
// step from the interface itself (whatever is shown and takes a press), so item families, tools and
// buttons that arrive later are played without a change here. After every frame it checks the
// world: nothing non-finite, no body beyond the arena by more than the removal distance, every pool
// counter equal to its objects in play, a consistent object tree and memory that levels off.
//
// A failure names the seed and the frame; the same seed plays the same game again:
//   RAGYARD_RANDOM_PLAYER_SEED=<seed> RAGYARD_RANDOM_PLAYER_FRAMES=<frame>
//     build/test/ragyard_tests --gtest_filter='FixedSeeds/RandomPlayerSeed.PlaysWithoutAFault/0'
// The long run (see the README) plays fresh seeds one after another for RAGYARD_RANDOM_PLAYER_SECONDS.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/display.h"
#include "engine/ui/pointer.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_system.h"
#include "game/characters/character_control.h"
#include "game/content/item_catalogue.h"
#include "game/content/play_scene.h"
#include "game/items/bullet_core.h"
#include "game/sandbox/block_manager.h"
#include "game/ui/canvas_manager.h"
#include "game/ui/sandbox_hud.h"
#include "tests/sandbox/sandbox_fixture.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;

uint64_t EnvNumber(const char* name, uint64_t fallback) {
  const char* v = std::getenv(name);
  if (!v || !*v) return fallback;
  char* end = nullptr;
  unsigned long long n = std::strtoull(v, &end, 10);
  return end && *end == '\0' ? n : fallback;
}

// Resident memory in bytes, from /proc.
size_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}

bool Finite(eng::Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(eng::Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

class RandomPlayer : public SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    eng::UI::ResetForTests();
    content::ResetItemCatalogueForTests();
    ASSERT_TRUE(eng::Display::OpenHeadless(kWidth, kHeight));
    eng::InputModule::SetWindowSize(kWidth, kHeight);
    eng::UI::SetScreenSize(kWidth, kHeight);
    eng::UI::Install();
  }
  void TearDown() override {
    SandboxTest::TearDown();
    eng::UI::ResetForTests();
    content::ResetItemCatalogueForTests();
  }

  // What went wrong, or "" when the world is sound after this frame.
  struct Checker {
    size_t rssBaseline = 0;
    size_t rssPeak = 0;
    long long frames = 0;  // over every game this checker saw

    std::string Check() {
      const long long frame = ++frames;
      std::ostringstream bad;
      eng::World& w = eng::World::Get();
      CheckTree(w, bad);
      CheckBodies(w, bad);
      CheckPools(w, bad);
      CheckMemory(frame, bad);
      return bad.str();
    }

    static std::string PathOf(eng::Object* o) {
      std::string p = o->name();
      for (eng::Transform* t = o->transform()->parent(); t; t = t->parent()) p = t->gameObject()->name() + "/" + p;
      return p;
    }

    // Every child points back at its parent, nothing destroyed stays in the tree once the frame
    // is over, and no position is broken.
    static void CheckTree(eng::World& w, std::ostringstream& bad) {
      std::vector<eng::Object*> stack(w.roots().begin(), w.roots().end());
      for (eng::Object* r : w.roots())
        if (r->transform()->parent()) bad << "root " << PathOf(r) << " has a parent; ";
      while (!stack.empty()) {
        eng::Object* o = stack.back();
        stack.pop_back();
        if (o->IsDestroying()) bad << PathOf(o) << " is destroyed but still in the tree; ";
        if (!Finite(o->transform()->position())) bad << PathOf(o) << " has a non-finite position; ";
        for (eng::Transform* ch : o->transform()->children()) {
          if (ch->parent() != o->transform()) bad << PathOf(ch->gameObject()) << " does not point at its parent; ";
          stack.push_back(ch->gameObject());
        }
      }
      // The spawn list holds what is in play: a reference there must still resolve.
      for (eng::Object* root : w.roots())
        if (auto* spawn = root->GetComponentInChildren<SpawnSystem>(true))
          for (const auto& r : spawn->lstObject)
            if (!r.Get()) bad << "the spawn list holds a destroyed object; ";
    }

    // Moving bodies are finite and no further beyond the arena than the distance at which the game
    // takes them away (a bullet flies a little further before it goes).
    static void CheckBodies(eng::World& w, std::ostringstream& bad) {
      BlockManager* arena = w.FindObjectOfType<BlockManager>();
      const float margin = std::max({CharacterControl::kFallDepth, BulletCore::kArenaMargin, BulletCore::kArenaTopMargin});
      for (eng::Rigidbody2D* rb : w.FindObjectsOfType<eng::Rigidbody2D>()) {
        if (!rb->simulated()) continue;
        const eng::Vector3 p = rb->transform()->position();
        if (!Finite(rb->velocity())) bad << PathOf(rb->gameObject()) << " has a non-finite velocity; ";
        if (!arena || !Finite(p)) continue;
        // One frame of flight past the line is allowed: removal happens on the next update.
        const float slack = margin + rb->velocity().magnitude() / 30.0f;
        if (p.x < arena->GetXMin() - slack || p.x > arena->GetXMax() + slack || p.y < arena->GetYMin() - slack ||
            p.y > arena->GetYMax() + slack)
          bad << PathOf(rb->gameObject()) << " is outside the arena at " << p.x << ", " << p.y << "; ";
      }
    }

    // Each name's live counter equals its objects in play: out of the pool, not waiting in a queue.
    static void CheckPools(eng::World& w, std::ostringstream& bad) {
      PoolManager* pools = w.FindObjectOfType<PoolManager>();
      if (!pools) return;
      std::vector<int> counted(kPoolNameCount, 0);
      w.ForEachObject([&](eng::Object* o) {
        if (o->IsDestroying() || o->GetComponent<eng::RectTransform>()) return;  // interface tiles share names
        if (auto id = ParsePoolName(o->name()); id && !pools->IsQueued(o)) ++counted[static_cast<size_t>(*id)];
      });
      for (const PoolSize& s : pools->poolSizes) {
        const int n = counted[static_cast<size_t>(s.poolName)];
        if (s.poolSize != n)
          bad << "pool " << PoolNameText(s.poolName) << " counts " << s.poolSize << " live, " << n << " in play; ";
      }
    }

    // Resident memory may rise while the pools fill, then levels off: past twice the level seen
    // early on (plus room for caches) it is growing without bound.
    void CheckMemory(long long frame, std::ostringstream& bad) {
      if (frame % 300 != 0) return;
      const size_t rss = ResidentBytes();
      rssPeak = std::max(rssPeak, rss);
      if (frame == 1200) rssBaseline = rss;  // once the pools and caches are warm
      if (rssBaseline && rss > 2 * rssBaseline + (256u << 20))
        bad << "resident memory grew from " << (rssBaseline >> 20) << " MB to " << (rss >> 20) << " MB; ";
    }
  };

  // ---- the player

  struct Target {
    eng::Object* object;
    eng::Vector2 point;
  };

  // Everything shown that takes a press and is really on top at its centre: buttons, tabs, item
  // tiles, tools and powers alike.
  static std::vector<Target> Pressables() {
    std::vector<Target> out;
    eng::World::Get().ForEachObject(
        [&](eng::Object* o) {
          eng::RectTransform* rt = o->GetComponent<eng::RectTransform>();
          if (!rt) return;
          bool takesPress = false;
          for (const auto& c : o->components()) {
            if (!c->enabled()) continue;
            auto* sel = dynamic_cast<eng::Selectable*>(c.get());
            if (sel ? sel->IsInteractable()
                    : (dynamic_cast<eng::IPointerClickHandler*>(c.get()) || dynamic_cast<eng::IPointerDownHandler*>(c.get())))
              takesPress = true;
          }
          if (!takesPress) return;
          const auto corners = rt->WorldCorners();
          const eng::Vector2 p{(corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f};
          if (!(p.x > 0 && p.y > 0 && p.x < kWidth && p.y < kHeight)) return;
          eng::UiHit hit = eng::UI::Raycast(p);
          for (eng::Object* h = hit.object; h; h = h->parent())
            if (h == o) {
              out.push_back({o, p});
              break;
            }
        },
        false);
    return out;
  }

  // Screen points of the bodies in play (to grab them).
  static std::vector<eng::Vector2> BodyPoints() {
    std::vector<eng::Vector2> out;
    for (eng::Rigidbody2D* rb : eng::World::Get().FindObjectsOfType<eng::Rigidbody2D>()) {
      if (!rb->simulated()) continue;
      const eng::Vector3 p = rb->transform()->position();
      const eng::Vector2 s = Screen({p.x, p.y});
      if (s.x > 0 && s.y > 0 && s.x < kWidth && s.y < kHeight) out.push_back(s);
    }
    return out;
  }

  struct Player {
    std::mt19937_64 rng;
    int busyUntil = 0;  // frame at which the current gesture has played out
    std::vector<std::string> recent;  // the last few gestures, for the failure message

    void Note(int at, const std::string& what, eng::Vector2 p) {
      std::ostringstream line;
      line << "frame " << at << " " << what << " at " << p.x << ", " << p.y;
      recent.push_back(line.str());
      if (recent.size() > 6) recent.erase(recent.begin());
    }
    std::string Recent() const {
      std::string out;
      for (const auto& r : recent) out += "\n  " + r;
      return out;
    }

    explicit Player(uint64_t seed) : rng(seed) {}

    float Uniform(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); }
    int Int(int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); }
    eng::Vector2 AnyPoint() { return {Uniform(1, kWidth - 1), Uniform(1, kHeight - 1)}; }
    eng::Vector2 Clamp(eng::Vector2 p) {
      return {std::clamp(p.x, 1.0f, kWidth - 1.0f), std::clamp(p.y, 1.0f, kHeight - 1.0f)};
    }
    // A body when there is one, else anywhere.
    eng::Vector2 GrabPoint() {
      auto bodies = BodyPoints();
      if (bodies.empty() || Int(0, 3) == 0) return AnyPoint();
      return bodies[static_cast<size_t>(Int(0, static_cast<int>(bodies.size()) - 1))];
    }

    // A finger path from a to b over n frames, starting `at`.
    static void Stroke(int finger, int at, eng::Vector2 a, eng::Vector2 b, int n) {
      auto& s = eng::Input::Script();
      s.TouchDown(at, finger, a);
      for (int i = 1; i <= n; ++i) s.TouchMove(at + i, finger, a + (b - a) * (static_cast<float>(i) / n));
      s.TouchUp(at + n + 1, finger);
    }

    // Plans the next gesture from frame `now` + 1 on, weighted toward what players do most.
    void Plan(int now) {
      const int at = now + 1;
      auto& s = eng::Input::Script();
      const int pick = Int(0, 99);
      if (pick < 30) {  // press something on the interface
        auto targets = Pressables();
        if (!targets.empty()) {
          const Target& t = targets[static_cast<size_t>(Int(0, static_cast<int>(targets.size()) - 1))];
          s.TouchDown(at, 0, t.point);
          s.TouchUp(at + Int(1, 4), 0);
          Note(at, "press " + t.object->name(), t.point);
          busyUntil = at + Int(6, 40);
          return;
        }
      }
      if (pick < 50) {  // tap the arena: spawns what is chosen, or uses a tool
        const eng::Vector2 p = AnyPoint();
        s.TouchDown(at, 0, p);
        s.TouchUp(at + Int(1, 3), 0);
        Note(at, "tap", p);
        busyUntil = at + Int(3, 25);
      } else if (pick < 70) {  // drag something about
        const eng::Vector2 a = GrabPoint();
        const int n = Int(5, 60);
        Stroke(0, at, a, Clamp(a + eng::Vector2{Uniform(-300, 300), Uniform(-200, 200)}), n);
        Note(at, "drag over " + std::to_string(n) + " frames", a);
        busyUntil = at + n + 2;
      } else if (pick < 82) {  // throw: a short fast flick, released while moving
        const eng::Vector2 a = GrabPoint();
        const int n = Int(2, 5);
        Stroke(0, at, a, Clamp(a + eng::Vector2{Uniform(-600, 600), Uniform(-100, 500)}), n);
        Note(at, "throw", a);
        busyUntil = at + n + Int(2, 30);
      } else if (pick < 92) {  // two fingers: hold one (a gun held is aimed and fired), move the other
        const eng::Vector2 a = GrabPoint();
        const int n = Int(10, 80);
        s.TouchDown(at, 0, a);
        Stroke(1, at + Int(1, 5), AnyPoint(), AnyPoint(), n);
        Note(at, "two fingers over " + std::to_string(n) + " frames", a);
        s.TouchUp(at + n + 8, 0);
        busyUntil = at + n + 10;
      } else if (pick < 95) {  // minimise and restore
        const int n = Int(2, 30);
        s.TouchUp(at, 0);
        s.TouchUp(at, 1);
        pauseAt = at;
        resumeAt = at + n;
        Note(at, "pause", {});
        busyUntil = at + n + 1;
      } else {  // watch for a while
        busyUntil = at + Int(10, 120);
      }
    }
    int pauseAt = -1, resumeAt = -1;
  };

  // Plays `frames` frames from a fresh start with this seed; the first fault fails with the seed
  // and the frame.
  void Play(uint64_t seed, int frames, Checker& checker) {
    eng::Random::Seed(seed);
    RegisterPlayScene();
    eng::World::Get().LoadSceneImmediate(content::kPlaySceneIndex);
    Player player(seed);
    for (int f = 1; f <= frames; ++f) {
      const int now = eng::Time::frameCount();
      if (now + 1 >= player.busyUntil) player.Plan(now);
      if (now + 1 == player.pauseAt) {
        eng::InputModule::ReleaseAll();
        eng::Engine::Get().SetApplicationPaused(true);
      }
      if (now + 1 == player.resumeAt) eng::Engine::Get().SetApplicationPaused(false);
      eng::Engine::Get().RunFrame(kFrame);
      const std::string bad = checker.Check();
      ASSERT_TRUE(bad.empty()) << "seed " << seed << ", frame " << f << ": " << bad << "\nlast gestures:" << player.Recent();
    }
    eng::Engine::Get().SetApplicationPaused(false);
  }
};

// A few fixed seeds, each its own test so they run side by side. RAGYARD_RANDOM_PLAYER_SEED and
// RAGYARD_RANDOM_PLAYER_FRAMES replay one game (a seed of a failure, up to its frame).
class RandomPlayerSeed : public RandomPlayer, public ::testing::WithParamInterface<uint64_t> {};

TEST_P(RandomPlayerSeed, PlaysWithoutAFault) {
  const uint64_t seed = EnvNumber("RAGYARD_RANDOM_PLAYER_SEED", GetParam());
  Checker checker;
  Play(seed, static_cast<int>(EnvNumber("RAGYARD_RANDOM_PLAYER_FRAMES", 1200)), checker);
}

INSTANTIATE_TEST_SUITE_P(FixedSeeds, RandomPlayerSeed, ::testing::Values(7u, 1234u, 99991u));

// The long run, on demand only: fresh seeds one after another until RAGYARD_RANDOM_PLAYER_SECONDS
// have passed, each a whole new game of RAGYARD_RANDOM_PLAYER_FRAMES frames (default 6000).
TEST_F(RandomPlayer, LongRun) {
  const uint64_t seconds = EnvNumber("RAGYARD_RANDOM_PLAYER_SECONDS", 0);
  if (seconds == 0) GTEST_SKIP() << "set RAGYARD_RANDOM_PLAYER_SECONDS to play for that long";
  const int frames = static_cast<int>(EnvNumber("RAGYARD_RANDOM_PLAYER_FRAMES", 6000));
  const uint64_t first = EnvNumber("RAGYARD_RANDOM_PLAYER_SEED", 1000);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  Checker checker;
  uint64_t seed = first;
  for (; std::chrono::steady_clock::now() < until; ++seed) {
    Play(seed, frames, checker);
    if (HasFatalFailure()) return;
    TearDown();
    SetUp();
  }
  std::printf("random player: seeds %llu to %llu, %lld frames, peak resident memory %zu MB\n",
              static_cast<unsigned long long>(first), static_cast<unsigned long long>(seed - 1), checker.frames,
              checker.rssPeak >> 20);
}

}  // namespace

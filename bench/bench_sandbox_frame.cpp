// The busy sandbox frame at 1280x720 (10 characters, a firing MiniGun, its Actions panel open,
// reached through the game's screens):
// - one recorded frame's draw list replayed through the project's rasteriser and through SDL's
//   software renderer, interleaved in the same run; `raster_vs_sdl` is the ratio of the medians;
// - the whole headless frame, with the shares of simulation (input to animation) and drawing
//   (interface layout, the draw list and the rasteriser);
// - start-up: from an empty engine to the first headless frame drawn, catalogue icons included.
// Times are medians: other work on the machine moves the means.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <chrono>
#include <climits>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/core/routine.h"
#include "engine/core/time.h"
#include "engine/core/tween.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/input_module.h"
#include "engine/physics/physics_world.h"
#include "engine/render/display.h"
#include "engine/render/renderer.h"
#include "engine/render/soft_raster.h"
#include "engine/ui/ui_system.h"
#include "game/content/item_catalogue.h"
#include "game/content/play_scene.h"
#include "game/game.h"
#include "game/framework/object_template.h"
#include "game/framework/pool_manager.h"
#include "game/sandbox/game_event.h"
#include "game/sandbox/game_manager.h"
#include "game/ui/canvas_manager.h"
#include "game/ui/sandbox_hud.h"
#include "tests/render/sandbox_frame_scene.h"

// Heap allocations are counted while a frame runs (the whole-frame benchmark reports them).
namespace {
std::atomic<bool> g_counting{false};
std::atomic<uint64_t> g_allocations{0};
}  // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kW = 1280, kH = 720;

// As the display converts texture and vertex colours.
uint8_t Byte(float v) { return static_cast<uint8_t>((v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f) * 255.0f + 0.5f); }

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

void Reset() {
  eng::Engine::Get().ResetForTests();
  eng::Routines::ResetForTests();
  eng::Tweens::ResetForTests();
  eng::PhysicsWorld::ResetForTests();
  eng::Input::ResetForTests();
  eng::Renderer::ResetForTests();
  eng::UI::ResetForTests();
  game::ResetForTests();
  content::ResetItemCatalogueForTests();
  eng::Random::Seed(1);
}

std::unique_ptr<eng::InputModule>& Input() {
  static std::unique_ptr<eng::InputModule> input;
  return input;
}

// The play scene loaded on the offscreen display with the interface, as the headless game runs.
bool OpenGame() {
  Reset();
  Input() = std::make_unique<eng::InputModule>(false);
  eng::Engine::Get().set_headless(true);
  if (!eng::Display::OpenHeadless(kW, kH)) return false;
  eng::InputModule::SetWindowSize(kW, kH);
  eng::UI::SetScreenSize(kW, kH);
  eng::UI::Install();
  RegisterPlayScene();
  eng::World::Get().LoadSceneImmediate(content::kPlaySceneIndex);
  return true;
}

void CloseGame() {
  eng::Engine::Get().Shutdown();
  eng::Display::Close();
  Input().reset();
  Reset();
}

// SDL's software renderer drawing the same list, its textures uploaded once.
class SdlReplay {
 public:
  explicit SdlReplay(const eng::DrawList& list) : list_(list) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32);
    renderer_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
    if (!renderer_) return;
    for (const eng::Vertex2D& v : list.vertices()) {
      verts_.push_back({{v.position.x, kH - v.position.y},
                        {Byte(v.color.r), Byte(v.color.g), Byte(v.color.b), Byte(v.color.a)},
                        {std::clamp(v.uv.x, 0.0f, 1.0f), std::clamp(1.0f - v.uv.y, 0.0f, 1.0f)}});
    }
    for (const eng::DrawCommand& c : list.commands()) {
      if (!c.texture || textures_.count(c.texture)) continue;
      const eng::Texture& t = *c.texture;
      SDL_Texture* st = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, t.width(), t.height());
      if (!st) continue;
      std::vector<Uint8> px(static_cast<size_t>(t.width()) * t.height() * 4);
      for (int y = 0; y < t.height(); ++y)
        for (int x = 0; x < t.width(); ++x) {
          const eng::Color c = t.GetPixel(x, y);
          Uint8* d = &px[(static_cast<size_t>(t.height() - 1 - y) * t.width() + x) * 4];
          d[0] = Byte(c.r), d[1] = Byte(c.g), d[2] = Byte(c.b), d[3] = Byte(c.a);
        }
      SDL_UpdateTexture(st, nullptr, px.data(), t.width() * 4);
      SDL_SetTextureScaleMode(st, t.filterMode() == eng::FilterMode::Point ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
      textures_[c.texture] = st;
    }
  }
  ~SdlReplay() {
    for (auto& [t, st] : textures_) SDL_DestroyTexture(st);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
  }
  bool ok() const { return renderer_ != nullptr; }

  void Draw() {
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const auto& idx = list_.indices();
    // The clip changes only when a command's differs, as the display's own window path does it.
    bool clipOn = false;
    eng::RectInt clip;
    for (const eng::DrawCommand& c : list_.commands()) {
      if (c.indexCount <= 0) continue;
      if (c.clip && (!clipOn || clip != c.clipRect)) {
        SDL_Rect r{c.clipRect.x, kH - (c.clipRect.y + c.clipRect.height), c.clipRect.width, c.clipRect.height};
        SDL_RenderSetClipRect(renderer_, &r);
        clipOn = true;
        clip = c.clipRect;
      } else if (!c.clip && clipOn) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        clipOn = false;
      }
      SDL_BlendMode mode = c.blend == eng::BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
      SDL_Texture* st = nullptr;
      if (c.texture) {
        auto it = textures_.find(c.texture);
        if (it == textures_.end()) continue;
        st = it->second;
        SDL_SetTextureBlendMode(st, mode);
      } else {
        SDL_SetRenderDrawBlendMode(renderer_, mode);
      }
      SDL_RenderGeometry(renderer_, st, &verts_[c.firstVertex], c.vertexCount, &idx[c.firstIndex], c.indexCount);
    }
    SDL_RenderFlush(renderer_);
  }

 private:
  const eng::DrawList& list_;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::vector<SDL_Vertex> verts_;
  std::map<const eng::Texture*, SDL_Texture*> textures_;
};

// The project's rasteriser on the same list, with its own texture copies.
class RasterReplay {
 public:
  explicit RasterReplay(const eng::DrawList& list) : list_(list), frame_(static_cast<size_t>(kW) * kH * 4) {
    for (const eng::DrawCommand& c : list.commands()) {
      if (!c.texture || textures_.count(c.texture)) continue;
      textures_[c.texture].CopyFrom(*c.texture);
    }
  }
  void Draw() {
    eng::detail::SoftRaster::Render(list_, frame_.data(), kW, kH, kW * 4, 0xff000000u, [this](const eng::Texture* t) {
      auto it = textures_.find(t);
      return it == textures_.end() ? nullptr : &it->second;
    });
  }
  const uint8_t* frame() const { return frame_.data(); }

 private:
  const eng::DrawList& list_;
  std::vector<uint8_t> frame_;
  std::map<const eng::Texture*, eng::detail::SoftTexture> textures_;
};

void BM_SandboxFrameReplayRasterVsSdl(benchmark::State& state) {
  if (!OpenGame()) {
    state.SkipWithError("no offscreen display");
    return;
  }
  {
    sandbox_frame::Scene scene;
    if (!scene.Build(10)) {
      state.SkipWithError(scene.error().c_str());
      CloseGame();
      return;
    }
    const eng::DrawList list = eng::Renderer::lastFrame();  // the recorded frame; its textures live on
    RasterReplay ours(list);
    SdlReplay sdl(list);
    if (!sdl.ok()) {
      state.SkipWithError("no SDL software renderer");
    } else {
      std::vector<double> tOurs, tSdl;
      for (auto _ : state) {
        auto t0 = Clock::now();
        ours.Draw();
        auto t1 = Clock::now();
        sdl.Draw();
        auto t2 = Clock::now();
        tOurs.push_back(Ms(t1 - t0));
        tSdl.push_back(Ms(t2 - t1));
        benchmark::DoNotOptimize(ours.frame());
      }
      const double a = Median(tOurs), b = Median(tSdl);
      state.counters["raster_ms"] = a;
      state.counters["sdl_ms"] = b;
      state.counters["raster_vs_sdl"] = b > 0 ? a / b : 0;
      state.counters["commands"] = static_cast<double>(list.commands().size());
      state.counters["triangles"] = static_cast<double>(list.indices().size() / 3);
    }
  }
  CloseGame();
}
BENCHMARK(BM_SandboxFrameReplayRasterVsSdl)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Marks the start of the drawing phase (before interface layout) and its end.
class PhaseClock final : public eng::EngineModule {
 public:
  PhaseClock(eng::Phase p, Clock::time_point& at) : phase_(p), at_(at) {}
  void OnPhase(eng::Phase p) override {
    if (p == phase_) at_ = Clock::now();
  }
  int order() const override { return INT_MIN; }

 private:
  eng::Phase phase_;
  Clock::time_point& at_;
};

void BM_SandboxFrameWholeHeadless(benchmark::State& state) {
  if (!OpenGame()) {
    state.SkipWithError("no offscreen display");
    return;
  }
  {
    sandbox_frame::Scene scene;
    if (!scene.Build(10)) {
      state.SkipWithError(scene.error().c_str());
      CloseGame();
      return;
    }
    Clock::time_point drawStart, drawEnd;
    PhaseClock startClock(eng::Phase::Draw, drawStart), endClock(eng::Phase::EndOfFrame, drawEnd);
    eng::Engine::Get().AddModule(&startClock);
    eng::Engine::Get().AddModule(&endClock);
    std::vector<double> total, draw;
    total.reserve(1 << 16);
    draw.reserve(1 << 16);
    uint64_t frames = 0;
    g_allocations = 0;
    // Allocations are counted once the scene has settled: the first frames fill pools, caches and
    // buffers that later frames reuse.
    constexpr uint64_t kWarmUpFrames = 120;
    uint64_t counted = 0;
    eng::UI::LayoutCounts layoutsAtWarmUp{};
    for (auto _ : state) {
      if (frames == kWarmUpFrames) layoutsAtWarmUp = eng::UI::layoutCounts();
      g_counting = frames >= kWarmUpFrames;
      counted += g_counting ? 1 : 0;
      auto t0 = Clock::now();
      scene.Step();
      auto t1 = Clock::now();
      g_counting = false;
      ++frames;
      total.push_back(Ms(t1 - t0));
      draw.push_back(Ms(drawEnd - drawStart));
    }
    eng::Engine::Get().RemoveModule(&startClock);
    eng::Engine::Get().RemoveModule(&endClock);
    const double t = Median(total), d = Median(draw);
    state.counters["frame_ms"] = t;
    state.counters["draw_ms"] = d;
    state.counters["draw_share"] = t > 0 ? d / t : 0;
    state.counters["sim_share"] = t > 0 ? (t - d) / t : 0;
    state.counters["firing"] = scene.gun()->IsUsing ? 1 : 0;
    state.counters["allocations_per_frame"] = counted ? static_cast<double>(g_allocations.load()) / counted : 0;
    // Canvas layout passes a steady frame still runs (each canvas may be laid out twice a frame).
    const uint64_t passes = eng::UI::layoutCounts().passes - layoutsAtWarmUp.passes;
    state.counters["layout_passes_per_frame"] = counted ? static_cast<double>(passes) / counted : 0;
  }
  CloseGame();
}
BENCHMARK(BM_SandboxFrameWholeHeadless)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Start-up as the headless game does it: the display, the interface, the play scene with its
// catalogue and icons, and the first frame drawn.
void BM_StartUpToFirstHeadlessFrame(benchmark::State& state) {
  std::vector<double> t;
  for (auto _ : state) {
    auto t0 = Clock::now();
    if (!OpenGame()) {
      state.SkipWithError("no offscreen display");
      return;
    }
    eng::Engine::Get().RunFrame(1.0f / 60.0f);
    t.push_back(Ms(Clock::now() - t0));
    state.PauseTiming();
    CloseGame();
    state.ResumeTiming();
  }
  state.counters["startup_ms"] = Median(t);
}
BENCHMARK(BM_StartUpToFirstHeadlessFrame)->Unit(benchmark::kMillisecond)->Iterations(9);

}  // namespace

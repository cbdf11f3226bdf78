// One frame of the play scene with 200 test crates spawned into the arena and come to rest on its
// floor and on one another: physics (mostly sleeping bodies), the managers, the hub and, in the
// second form, drawing the map look and the crates to the 1280x720 offscreen surface.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "game/content/material_templates.h"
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
#include "game/content/effect_templates.h"
#include "game/content/material_templates.h"
#include "game/content/play_scene.h"
#include "game/framework/pool_manager.h"
#include "game/game.h"
#include "game/sandbox/game_event.h"
#include "game/sandbox/game_manager.h"
#include "game/sandbox/spawn_system.h"

namespace {

void Reset() { bench::ResetGameWorld(); }

void RunArena(benchmark::State& state, bool offscreen) {
  Reset();
  eng::Engine::Get().set_headless(true);
  if (offscreen) eng::Display::OpenHeadless(1280, 720);
  {
    eng::InputModule input(false);
    RegisterPlayScene();
    eng::World::Get().LoadSceneImmediate(content::kPlaySceneIndex);
    eng::Engine::Get().RunFrame(1.0f / 60.0f);
    // Ten rows of twenty crates dropped over the floor, as a player's taps would place them.
    SpawnSystem* spawn = SpawnSystem::Get();
    for (int i = 0; i < 200; ++i) {
      float x = -9.0f + static_cast<float>(i % 20) * 0.95f;
      float y = -3.5f + static_cast<float>(i / 20) * 1.05f;
      spawn->SpawnWithId({x, y, 0}, content::kTestObjectId);
    }
    for (int i = 0; i < 600; ++i) eng::Engine::Get().RunFrame(1.0f / 60.0f);  // settle, outside the timing
    for (auto _ : state) eng::Engine::Get().RunFrame(1.0f / 60.0f);
    state.counters["objects"] = static_cast<double>(spawn->lstObject.size());
  }
  if (offscreen) eng::Display::Close();
  Reset();
}

void BM_ArenaFrame200RestingObjects(benchmark::State& state) { RunArena(state, false); }
void BM_ArenaFrame200RestingObjectsOffscreen(benchmark::State& state) { RunArena(state, true); }
BENCHMARK(BM_ArenaFrame200RestingObjects)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArenaFrame200RestingObjectsOffscreen)->Unit(benchmark::kMicrosecond);

}  // namespace

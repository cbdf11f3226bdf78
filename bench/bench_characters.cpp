// One frame of the play scene with 10 ragdoll characters standing on the arena floor, balancing:
// physics (11 jointed bodies each, awake), the parts' balance, the roots' per-frame checks and the
// managers; in the second form also drawing the map look and the characters to the 1280x720
// offscreen surface.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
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
#include "game/characters/character_control.h"
#include "game/content/play_scene.h"
#include "game/framework/object_template.h"
#include "game/framework/pool_manager.h"
#include "game/game.h"
#include "game/sandbox/game_event.h"
#include "game/sandbox/game_manager.h"
#include "game/sandbox/spawn_system.h"

namespace {

void Reset() { bench::ResetGameWorld(); }

void RunCharacters(benchmark::State& state, bool offscreen) {
  Reset();
  eng::Engine::Get().set_headless(true);
  if (offscreen) eng::Display::OpenHeadless(1280, 720);
  {
    eng::InputModule input(false);
    RegisterPlayScene();
    eng::World::Get().LoadSceneImmediate(content::kPlaySceneIndex);
    eng::Engine::Get().RunFrame(1.0f / 60.0f);
    // Ten characters in a row across the floor, far enough apart not to touch.
    SpawnSystem* spawn = SpawnSystem::Get();
    int made = 0;
    for (int i = 0; i < 10; ++i) {
      const float x = -8.1f + static_cast<float>(i) * 1.8f;
      if (spawn->SpawnWithId({x, -2.5f, 0}, PoolName::Character)) ++made;
    }
    for (int i = 0; i < 180; ++i) eng::Engine::Get().RunFrame(1.0f / 60.0f);  // stand up, outside the timing
    for (auto _ : state) eng::Engine::Get().RunFrame(1.0f / 60.0f);
    state.counters["characters"] = static_cast<double>(made);
    state.counters["standing"] = static_cast<double>(spawn->NumberOfCharacter);
  }
  if (offscreen) eng::Display::Close();
  Reset();
}

void BM_Frame10StandingCharacters(benchmark::State& state) { RunCharacters(state, false); }
void BM_Frame10StandingCharactersOffscreen(benchmark::State& state) { RunCharacters(state, true); }
BENCHMARK(BM_Frame10StandingCharacters)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame10StandingCharactersOffscreen)->Unit(benchmark::kMicrosecond);

}  // namespace

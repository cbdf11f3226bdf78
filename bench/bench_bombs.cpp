// The frames in which a bomb goes off among 10 ragdoll characters and 30 loose items (crates and
// pistols) in the play scene: the nuclear bomb's blast frame (its area hit reaches every part and
// item, characters break and bleed) with the second after it, and the black hole's pull (an area
// hit every frame for 2 s) with its three lightning strikes.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/core/routine.h"
#include "engine/core/tween.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/input_module.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics_world.h"
#include "game/characters/character_control.h"
#include "game/content/play_scene.h"
#include "game/game.h"
#include "game/framework/object_template.h"
#include "game/framework/pool_manager.h"
#include "game/items/boom_core.h"
#include "game/sandbox/game_event.h"
#include "game/sandbox/game_manager.h"
#include "game/sandbox/spawn_system.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

void Reset() { bench::ResetGameWorld(); }

void Frames(int n) {
  for (int i = 0; i < n; ++i) eng::Engine::Get().RunFrame(kFrame);
}

// Ten characters and thirty items across the floor, settled.
void Populate(SpawnSystem* spawn) {
  spawn->ClearAllObject();
  for (int i = 0; i < 10; ++i) spawn->SpawnWithId({-8.1f + 1.8f * static_cast<float>(i), -2.5f, 0}, PoolName::Character);
  for (int i = 0; i < 30; ++i) {
    const float x = -9.0f + 0.6f * static_cast<float>(i);
    spawn->SpawnWithId({x, i % 2 ? 1.0f : 2.5f, 0}, i % 3 ? PoolName::Wood : PoolName::Pistol);
  }
  Frames(30);
}

void RunBomb(benchmark::State& state, PoolName bomb, int framesAfter) {
  Reset();
  eng::Engine::Get().set_headless(true);
  {
    eng::InputModule input(false);
    RegisterPlayScene();
    eng::World::Get().LoadSceneImmediate(content::kPlaySceneIndex);
    Frames(2);
    if (GameManager* gm = GameManager::Get()) gm->State = Gameplay::Ingame;
    SpawnSystem* spawn = SpawnSystem::Get();
    for (auto _ : state) {
      state.PauseTiming();
      Populate(spawn);
      auto* b = dynamic_cast<BoomCore*>(spawn->SpawnWithId({0.0f, -3.0f, 0.0f}, bomb));
      eng::RaycastHit2D hit;
      hit.collider = b ? b->GetComponent<eng::Collider2D>() : nullptr;
      state.ResumeTiming();
      GameEvent::OnTouchBeganMethod(hit);  // a tap sets both bombs off
      Frames(1 + framesAfter);
    }
    state.counters["frames"] = 1 + framesAfter;
    // Seconds per frame (shown with an SI prefix: "1.9m" is 1.9 ms).
    state.counters["per_frame"] = benchmark::Counter(
        static_cast<double>(1 + framesAfter), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  }
  Reset();
}

void BM_NuclearBombAmong10CharactersAnd30Items(benchmark::State& state) {
  RunBomb(state, PoolName::NuclearBomb, 59);
}
void BM_BlackHoleAmong10CharactersAnd30Items(benchmark::State& state) {
  // The pull's 2 s, the strikes 0.3 s apart and the fading after them.
  RunBomb(state, PoolName::BlackHoleBomb, 180);
}
BENCHMARK(BM_NuclearBombAmong10CharactersAnd30Items)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BlackHoleAmong10CharactersAnd30Items)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

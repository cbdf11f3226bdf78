// One frame of the play scene while a steered titan's black hole, or its map laser, runs among 10
// characters, 4 more titans and 50 crates, drawn to the 1280x720 offscreen surface: the broadcast
// to every object, the characters' reactions and wound painting, physics and drawing. The frame
// budget is 16.7 ms; "uploads" counts texture uploads per frame (the black hole repaints wounded
// parts every frame, so only those may be uploaded, never every texture).
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "engine/core/engine.h"
#include "engine/core/world.h"
#include "engine/input/input_module.h"
#include "engine/render/display.h"
#include "game/characters/titan_control.h"
#include "game/content/play_scene.h"
#include "game/sandbox/game_event.h"
#include "game/sandbox/spawn_system.h"

namespace {

void RunAbility(benchmark::State& state, PoolName caster, CharacterSkills slot) {
  bench::ResetGameWorld();
  eng::Engine::Get().set_headless(true);
  eng::Display::OpenHeadless(1280, 720);
  {
    eng::InputModule input(false);
    RegisterPlayScene();
    eng::World::Get().LoadSceneImmediate(content::kPlaySceneIndex);
    eng::Engine::Get().RunFrame(1.0f / 60.0f);
    SpawnSystem* spawn = SpawnSystem::Get();
    for (int i = 0; i < 10; ++i) spawn->SpawnWithId({-9.0f + 2.0f * static_cast<float>(i), -2.5f, 0}, PoolName::Character);
    const PoolName others[] = {PoolName::TitanTVMan, PoolName::TitanClockMan, PoolName::TitanDrill, PoolName::TitanGman};
    for (int i = 0; i < 4; ++i) spawn->SpawnWithId({-7.5f + 5.0f * static_cast<float>(i), -2.2f, 0}, others[i]);
    for (int i = 0; i < 50; ++i)
      spawn->SpawnWithId({-9.5f + 0.4f * static_cast<float>(i % 48), 1.0f + 0.5f * static_cast<float>(i / 48), 0},
                         PoolName::Wood);
    auto* titan = dynamic_cast<TitanControl*>(spawn->SpawnWithId({0.0f, -2.2f, 0}, caster));
    for (int i = 0; i < 120; ++i) eng::Engine::Get().RunFrame(1.0f / 60.0f);
    if (titan) titan->SetControl(true);
    GameEvent::OnCharacterUsingSkillMethod(slot);
    eng::Engine::Get().RunFrame(1.0f / 60.0f);
    const uint64_t uploads = eng::Display::uploadCount();
    int64_t frames = 0;
    for (auto _ : state) {
      eng::Engine::Get().RunFrame(1.0f / 60.0f);
      ++frames;
      // The skills end by themselves after 5 s: keep them running.
      if (frames % 240 == 0) {
        GameEvent::OnCharacterUsingSkillMethod(CharacterSkills::None);
        GameEvent::OnCharacterUsingSkillMethod(slot);
      }
    }
    state.counters["uploads"] =
        benchmark::Counter(static_cast<double>(eng::Display::uploadCount() - uploads) / static_cast<double>(frames));
  }
  eng::Display::Close();
  bench::ResetGameWorld();
}

// The speaker titan's third slot is its black hole; the TV titan's its map laser.
void BM_FrameBlackHoleAmongCrowd(benchmark::State& state) {
  RunAbility(state, PoolName::TitanSpeakerMan, CharacterSkills::SkillThird);
}
void BM_FrameMapLaserAmongCrowd(benchmark::State& state) {
  RunAbility(state, PoolName::TitanTVMan, CharacterSkills::SkillThird);
}
BENCHMARK(BM_FrameBlackHoleAmongCrowd)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameMapLaserAmongCrowd)->Unit(benchmark::kMicrosecond);

}  // namespace

// The tween scheduler under load: a frame advancing 5,000 transform tweens, and making plus killing
// tweens the way pooled effects do every frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/tween.h"

namespace {

// Setup stays outside the timed loop, so an iteration measures one engine frame with the 5,000
// tweens already running.
void BM_Advance5000MoveTweens(benchmark::State& state) {
  eng::Engine::Get().ResetForTests();
  eng::Tweens::ResetForTests();
  std::vector<eng::Object*> objs;
  for (int i = 0; i < 5000; ++i) {
    eng::Object* o = eng::Object::Create("t");
    // Endless yoyo loops keep the load constant: a one-second tween played once would finish after
    // about 60 frames of 1/60 s, leaving later iterations little to advance.
    eng::Tw::LocalMove(o->transform(), {static_cast<float>(i % 50), 3.0f, 0.0f}, 1.0f)
        .SetLoops(-1, eng::LoopType::Yoyo);
    objs.push_back(o);
  }
  for (auto _ : state) eng::Engine::Get().RunFrame(1.0f / 60);
  eng::Tweens::ResetForTests();
  eng::Engine::Get().ResetForTests();
}
BENCHMARK(BM_Advance5000MoveTweens)->Unit(benchmark::kMicrosecond);

void BM_MakeAndKill500TweensPerFrame(benchmark::State& state) {
  eng::Engine::Get().ResetForTests();
  eng::Tweens::ResetForTests();
  eng::Object* o = eng::Object::Create("t");
  for (auto _ : state) {
    for (int i = 0; i < 500; ++i) {
      eng::Tween t = eng::Tw::Scale(o->transform(), 2.0f, 0.5f).OnComplete([] {});
      // Odd indices are killed at once, so 250 of the 500 tweens reach the frame below.
      if (i % 2) t.Kill();
    }
    eng::Engine::Get().RunFrame(1.0f / 60);
    // Clears the surviving half; at 0.5 s each they would otherwise last about 30 frames and pile
    // up across iterations.
    eng::Tweens::KillAll(o->transform());
  }
  eng::Tweens::ResetForTests();
  eng::Engine::Get().ResetForTests();
}
BENCHMARK(BM_MakeAndKill500TweensPerFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

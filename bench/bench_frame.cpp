// One whole frame of the loop with 2,000 active objects, each turning and drifting through a small
// Update: once with no display (input, starts, steps, updates: the object cost alone), once drawing
// to the 1280x720 offscreen surface (the camera's clear included) as a headless run does.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/input_module.h"
#include "engine/render/camera.h"
#include "engine/render/display.h"

namespace {

class Drifter : public eng::Component {
 public:
  explicit Drifter(float phase) : phase_(phase) {}
  void Update() override {
    float t = eng::Time::time() + phase_;
    transform()->SetLocalPosition({std::cos(t), std::sin(t), 0});
    transform()->Rotate({0, 0, 30.0f * eng::Time::deltaTime()});
  }

 private:
  float phase_;
};

void RunFrames(benchmark::State& state, bool offscreen) {
  eng::Engine::Get().ResetForTests();
  eng::Input::ResetForTests();
  eng::Engine::Get().set_headless(true);
  if (offscreen) eng::Display::OpenHeadless(1280, 720);
  {
    eng::InputModule input(false);
    eng::Object* cam = eng::Object::Create("Main Camera");
    cam->set_tag("MainCamera");
    cam->transform()->SetPosition({0, 0, -10});
    cam->AddComponent<eng::Camera>();
    for (int i = 0; i < 2000; ++i)
      eng::Object::Create("Drifter")->AddComponent<Drifter>(static_cast<float>(i) * 0.01f);
    eng::Engine::Get().RunFrame(1.0f / 60.0f);  // starts run outside the timing
    for (auto _ : state) eng::Engine::Get().RunFrame(1.0f / 60.0f);
    state.counters["objects"] = static_cast<double>(eng::World::Get().objectCount());
    eng::Engine::Get().Shutdown();
  }
  if (offscreen) eng::Display::Close();
  eng::Engine::Get().ResetForTests();
}

void BM_Frame2000UpdatingObjects(benchmark::State& state) { RunFrames(state, false); }
void BM_Frame2000UpdatingObjectsOffscreen(benchmark::State& state) { RunFrames(state, true); }
BENCHMARK(BM_Frame2000UpdatingObjects)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame2000UpdatingObjectsOffscreen)->Unit(benchmark::kMicrosecond);

}  // namespace

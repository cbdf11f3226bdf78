// Particle and shatter costs: stepping and drawing busy emitters (20 systems of 500 particles, the
// most a big blast scene shows at once), and cutting a crate sprite into Voronoi fragments.
#include <benchmark/benchmark.h>

#include "engine/core/engine.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/sprite_shatter.h"

namespace {

// Run before and after each benchmark, so no emitter, camera or fragment from one adds to the cost
// measured in the next.
void Reset() {
  eng::Engine::Get().ResetForTests();
  eng::PhysicsWorld::ResetForTests();
  eng::Renderer::ResetForTests();
}

// Returns emitters that already hold their full load, along with the tagged orthographic camera
// the draw benchmark renders through. The pointers are plain references to components owned by
// their objects, so they must not be used after Reset.
std::vector<eng::ParticleSystem*> MakeEmitters(int systems, int each) {
  eng::Object* cam = eng::Object::Create("Main Camera");
  cam->set_tag("MainCamera");
  cam->transform()->SetPosition({0, 0, -10});
  cam->AddComponent<eng::Camera>()->set_orthographicSize(8);
  std::vector<eng::ParticleSystem*> out;
  for (int i = 0; i < systems; ++i) {
    eng::Object* o = eng::Object::Create("Fx");
    // Five to a row, 3 units apart: emitter 7 is column 2, row 1, at x = 2*3-6 = 0 and y = 1*3-4 =
    // -1.
    o->transform()->SetPosition({static_cast<float>(i % 5) * 3 - 6, static_cast<float>(i / 5) * 3 - 4, 0});
    auto* ps = o->AddComponent<eng::ParticleSystem>();
    ps->main.maxParticles = each;
    ps->main.startLifetime = 2.0f;
    ps->main.startSpeed = {0.5f, 2.0f};
    ps->main.gravityModifier = 0.2f;
    ps->main.simulationSpace = eng::ParticleSimulationSpace::World;
    ps->shape.shapeType = eng::ParticleShapeType::Circle;
    ps->colorOverLifetime.enabled = true;
    ps->colorOverLifetime.color = eng::ParticleGradient::Fade(eng::Color::white(), eng::Color::clear());
    ps->sizeOverLifetime.enabled = true;
    // Replaces particles as they expire: 500 at a 2 s lifetime need 250 a second to stay near the
    // cap.
    ps->emission.rateOverTime = each / 2.0f;
    // Fills the system at once, so the first timed step is not spent on a nearly empty one.
    ps->Emit(each);
    out.push_back(ps);
  }
  return out;
}

void BM_ParticlesSimulate(benchmark::State& state) {
  Reset();
  auto systems = MakeEmitters(20, 500);
  for (auto _ : state)
    for (eng::ParticleSystem* ps : systems) ps->Simulate(1.0f / 60.0f);
  state.SetItemsProcessed(state.iterations() * 20 * 500);
  Reset();
}
BENCHMARK(BM_ParticlesSimulate);

void BM_ParticlesDraw(benchmark::State& state) {
  Reset();
  // The emitters are found through the scene, so the returned list is dropped. The loop runs no
  // frames or steps, leaving the particles as emitted.
  MakeEmitters(20, 500);
  eng::DrawList list;
  for (auto _ : state) {
    eng::Renderer::BuildFrame(list, 1280, 720);
    benchmark::DoNotOptimize(list.vertices().data());
  }
  state.SetItemsProcessed(state.iterations() * 20 * 500);
  Reset();
}
BENCHMARK(BM_ParticlesDraw);

void BM_ShatterVoronoi(benchmark::State& state) {
  Reset();
  auto tex = eng::Texture::Create(32, 32);
  tex->Fill(eng::Color::white());
  eng::Object* src = eng::Object::Create("Crate");
  src->AddComponent<eng::SpriteRenderer>()->sprite = eng::Sprite::Create(tex);
  uint32_t seed = 1;
  for (auto _ : state) {
    // A new seed each iteration varies the cuts, while starting from 1 repeats the same series on
    // every run.
    auto frags = eng::SpriteShatter::SplitVoronoi(src, static_cast<int>(state.range(0)), 0, seed++);
    // Destroying the fragments is not timed, and doing it here stops them piling up across
    // iterations.
    state.PauseTiming();
    for (eng::Object* f : frags) eng::Object::DestroyImmediate(f);
    state.ResumeTiming();
  }
  Reset();
}
BENCHMARK(BM_ShatterVoronoi)->Arg(8)->Arg(32);

}  // namespace

// One frame of a busy scene drawn offscreen: 5,000 sprites over 1280 x 720, the draw list built,
// sorted and submitted to the software renderer.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/render/camera.h"
#include "engine/render/display.h"
#include "engine/render/paint.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"

namespace {

void BM_RenderFrame5000Sprites(benchmark::State& state) {
  using namespace eng;
  Engine::Get().ResetForTests();
  if (!Display::OpenHeadless(1280, 720)) {
    state.SkipWithError("no offscreen display");
    return;
  }
  Object* camObj = Object::Create("Main Camera");
  camObj->set_tag("MainCamera");
  camObj->transform()->SetPosition({0, 0, -10});
  camObj->AddComponent<Camera>()->set_orthographicSize(22.5f);

  // A handful of painted textures shared by many sprites, as the game's parts are.
  std::vector<std::shared_ptr<Sprite>> sprites;
  for (int i = 0; i < 8; ++i) {
    auto t = Texture::Create(16, 24);
    Paint::FillRoundedRect(*t, {0, 0, 16, 24}, 3, Color::FromHex(0x3080c0 + i * 0x101010));
    Paint::Outline(*t);
    sprites.push_back(Sprite::Create(t));
  }
  uint32_t seed = 12345;
  auto rnd = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
  };
  std::vector<Transform*> moving;
  for (int i = 0; i < 5000; ++i) {
    Object* o = Object::Create("S");
    o->transform()->SetPosition({rnd() * 76.0f - 38.0f, rnd() * 42.0f - 21.0f, 0});
    o->transform()->SetEulerAngles({0, 0, rnd() * 360.0f});
    auto* r = o->AddComponent<SpriteRenderer>(sprites[i % sprites.size()]);
    r->set_sortingOrder(i % 4);
    if (i % 10 == 0) moving.push_back(o->transform());
  }
  Renderer::RenderFrame();  // first uploads out of the timing

  float t = 0;
  for (auto _ : state) {
    t += 0.016f;
    for (Transform* m : moving) m->Rotate({0, 0, 3.0f});
    Renderer::RenderFrame();
    benchmark::DoNotOptimize(Renderer::lastFrame().vertices().data());
  }
  state.counters["vertices"] = static_cast<double>(Renderer::lastFrame().vertices().size());
  Display::Close();
  Engine::Get().ResetForTests();
}
BENCHMARK(BM_RenderFrame5000Sprites)->Unit(benchmark::kMillisecond);

}  // namespace

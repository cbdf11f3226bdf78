// Shared set-up for the drawing tests: a clean world, sorting table and display around each test.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/render/camera.h"
#include "engine/render/display.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"

namespace render_test {

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    eng::Engine::Get().ResetForTests();
    eng::Display::Close();
    eng::Renderer::ResetForTests();
  }

  // A w x h texture of one colour.
  static std::shared_ptr<eng::Texture> Solid(int w, int h, eng::Color c) {
    auto t = eng::Texture::Create(w, h);
    t->Fill(c);
    return t;
  }
  // A camera at (x, y, -10) showing `size` units above and below its centre.
  static eng::Camera* MakeCamera(float size, eng::Vector3 pos = {0, 0, -10}) {
    eng::Object* o = eng::Object::Create("Main Camera");
    o->set_tag("MainCamera");
    o->transform()->SetPosition(pos);
    auto* c = o->AddComponent<eng::Camera>();
    c->set_orthographicSize(size);
    return c;
  }
  static eng::SpriteRenderer* MakeSprite(const char* name, std::shared_ptr<eng::Texture> tex, eng::Vector3 pos,
                                          eng::Vector2 pivot = {0.5f, 0.5f}) {
    eng::Object* o = eng::Object::Create(name);
    o->transform()->SetPosition(pos);
    auto* r = o->AddComponent<eng::SpriteRenderer>();
    r->sprite = eng::Sprite::Create(tex, eng::Rect{0, 0, float(tex->width()), float(tex->height())}, pivot, 16.0f);
    return r;
  }
};

}  // namespace render_test

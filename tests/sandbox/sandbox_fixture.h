// Shared set-up of the sandbox tests: the spine's clean engine plus a fresh physics world, input
// (scripted, no platform), sorting and drawing state, and helpers that turn world points into the
// screen points touches report.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/audio/audio.h"
#include "engine/input/input.h"
#include "engine/input/input_module.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/render/display.h"
#include "engine/render/renderer.h"
#include "engine/ui/ui_system.h"
#include "game/sandbox/raycast_manager.h"
#include "game/sandbox/spawn_system.h"
#include "tests/framework/spine_fixture.h"

class SandboxTest : public SpineTest {
 protected:
  void SetUp() override {
    ResetSandbox();
    input_ = std::make_unique<eng::InputModule>(false);
    eng::InputModule::SetWindowSize(eng::Display::width(), eng::Display::height());
  }
  void TearDown() override {
    input_.reset();
    ResetSandbox();
  }

  static void ResetSandbox() {
    SpineTest::Reset();
    eng::PhysicsWorld::ResetForTests();
    eng::Input::ResetForTests();
    eng::Display::Close();
    eng::Renderer::ResetForTests();
    eng::Audio::ResetForTests();
    // A test before may have run the whole game in this process, interface and all.
    eng::UI::Uninstall();
    eng::UI::ResetForTests();
  }

  // One-shots of this clip the mixer has started so far.
  static int Played(const std::string& clip) {
    return static_cast<int>(eng::Audio::Find(eng::AudioEvent::Kind::OneShot, clip).size());
  }

  // A main camera at (x, y, -10) showing `size` units above and below its centre.
  static eng::Camera* MakeCamera(float size = 5.0f, eng::Vector3 pos = {0, 0, -10}) {
    eng::Object* o = eng::Object::Create("Main Camera");
    o->set_tag("MainCamera");
    o->transform()->SetPosition(pos);
    auto* c = o->AddComponent<eng::Camera>();
    c->set_orthographicSize(size);
    return c;
  }

  // The screen point (pixels, bottom-left origin) over a world point, through the main camera.
  static eng::Vector2 Screen(eng::Vector2 world) {
    eng::Camera* cam = eng::Camera::main();
    if (!cam) return {};
    eng::Vector3 s = cam->WorldToScreenPoint({world.x, world.y, 0.0f});
    return {s.x, s.y};
  }

  // Scripted touches of finger 0, `frames` from now (0 = the next frame).
  static void TouchDown(eng::Vector2 world, int frames = 0) {
    eng::Input::Script().TouchDown(eng::Time::frameCount() + 1 + frames, 0, Screen(world));
  }
  static void TouchMove(eng::Vector2 world, int frames = 0) {
    eng::Input::Script().TouchMove(eng::Time::frameCount() + 1 + frames, 0, Screen(world));
  }
  static void TouchUp(int frames = 0) { eng::Input::Script().TouchUp(eng::Time::frameCount() + 1 + frames, 0); }

  std::unique_ptr<eng::InputModule> input_;
};

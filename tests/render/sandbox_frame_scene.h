// A busy sandbox frame built through the game's own screens, shared by the picture test and the
// frame benchmarks: the main screen's Play, characters standing across the arena, a MiniGun held by
// finger 0 and fired by finger 1 at the nearest character, and the gun's Actions panel open. The
// caller resets the engine, opens the display, installs the interface and loads the play scene.
#pragma once

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/ui/rect_transform.h"
#include "game/items/gun_weapon.h"
#include "game/ui/sandbox_hud.h"
#include "game/sandbox/object_core.h"
#include "game/sandbox/spawn_system.h"

namespace sandbox_frame {

inline void Frames(int n) {
  for (int i = 0; i < n; ++i) eng::Engine::Get().RunFrame(1.0f / 60.0f);
}

inline eng::Object* FindShown(eng::Object* root, const std::string& name) {
  if (!root || !root->activeInHierarchy()) return nullptr;
  if (root->name() == name) return root;
  eng::Transform* t = root->transform();
  for (int i = 0; i < t->childCount(); ++i)
    if (eng::Object* hit = FindShown(t->GetChild(i)->gameObject(), name)) return hit;
  return nullptr;
}

inline eng::Vector2 Screen(eng::Vector3 world) {
  eng::Camera* cam = eng::Camera::main();
  if (!cam) return {};
  eng::Vector3 s = cam->WorldToScreenPoint({world.x, world.y, 0.0f});
  return {s.x, s.y};
}

inline void Tap(eng::Vector2 p, int settle) {
  eng::Input::Script().TouchDown(eng::Time::frameCount() + 1, 0, p);
  eng::Input::Script().TouchUp(eng::Time::frameCount() + 3, 0);
  Frames(3 + settle);
}

class Scene {
 public:
  // Plays up to the first firing frame; false (with `error` set) when a step found nothing to act on.
  bool Build(int characters) {
    Frames(30);
    eng::Object* mainScreen = eng::World::Get().Find("MainUICanvas");
    eng::Object* play = FindShown(mainScreen, "Play");
    if (!play) return Fail("no Play button on the main screen");
    const auto c = eng::RectTransform::Of(play)->WorldCorners();
    Tap({(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f}, 60);
    SpawnSystem* spawn = SpawnSystem::Get();
    if (!spawn) return Fail("no spawn system");
    // The sandbox starts with one character; the rest stand in a row across the floor.
    for (int i = 1; i < characters; ++i)
      spawn->SpawnWithId({-8.1f + static_cast<float>(i) * 1.6f, -1.0f, 0}, PoolName::Character);
    ObjectCore* gunCore = spawn->SpawnWithId({1.0f, 2.0f, 0}, PoolName::MiniGun);
    if (!gunCore) return Fail("no MiniGun");
    gun_ = gunCore->GetComponent<GunWeapon>();
    if (!gun_) return Fail("the MiniGun has no GunWeapon");
    Frames(120);
    // A tap on the gun fills its Actions panel; holding it again takes it up and finger 1 fires.
    Tap(Screen(gunCore->GetPosition()), 20);
    eng::Object* gameScreen = eng::World::Get().Find("GameUICanvas");
    auto* hud = gameScreen ? gameScreen->GetComponent<GameUICanvas>() : nullptr;
    if (!hud || !hud->IsActionState) return Fail("a tap on the MiniGun opened no Actions panel");
    eng::Input::Script().TouchDown(eng::Time::frameCount() + 1, 0, Screen(gunCore->GetPosition()));
    Frames(2);
    target_ = Nearest(gunCore->GetPosition());
    if (!target_) return Fail("no character to fire at");
    eng::Input::Script().TouchDown(eng::Time::frameCount() + 1, 1, Screen(target_->GetPosition()));
    Frames(1);
    // The second finger's touch closed the panel; it slides in again over the firing.
    hud->ShowActionPanel();
    for (int i = 0; i < 30; ++i) Step();
    if (!gun_->IsUsing) return Fail("the MiniGun is not firing");
    return true;
  }

  // One more frame, finger 1 following the target.
  void Step() {
    if (target_) eng::Input::Script().TouchMove(eng::Time::frameCount() + 1, 1, Screen(target_->GetPosition()));
    Frames(1);
  }

  GunWeapon* gun() const { return gun_; }
  const std::string& error() const { return error_; }

 private:
  bool Fail(const char* why) {
    error_ = why;
    return false;
  }
  static ObjectCore* Nearest(eng::Vector3 from) {
    ObjectCore* best = nullptr;
    float d = 1e9f;
    for (const auto& r : SpawnSystem::Get()->lstObject)
      if (eng::Object* o = r.Get(); o && o->activeInHierarchy())
        if (auto* core = o->GetComponent<ObjectCore>(); core && core->Tag == "People") {
          const float e = (core->GetPosition() - from).magnitude();
          if (e < d) d = e, best = core;
        }
    return best;
  }

  GunWeapon* gun_ = nullptr;
  ObjectCore* target_ = nullptr;
  std::string error_;
};

}  // namespace sandbox_frame

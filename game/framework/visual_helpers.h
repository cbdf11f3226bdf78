// Small components scene data attaches to objects: a flickering light (the flame thrower's glow),
// a spin (thrown blades, saw discs) and a random damaged patch painted into a copy of a sprite.
// Each keeps its state on its own object; all run on the main thread.
#pragma once

#include <memory>
#include <string>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"
#include "engine/render/light2d.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"

// Makes a light flicker: a new random intensity, colour and delay whenever the delay has passed
// in game time (so it stands still while the game is paused).
class FlameThrowerLightController : public eng::Component {
 public:
  std::string TypeName() const override { return "FlameThrowerLightController"; }

  eng::Ref<eng::Light2D> lightSource;
  float minIntensity = 0.6f, maxIntensity = 1.0f;
  float minDelay = 0.05f, maxDelay = 0.12f;
  eng::Color firstColor = eng::Color::white(), secondColor = eng::Color::white();
  float oldTime = 0.0f;  // game time of the last change
  float delay = 0.0f;    // seconds until the next change

  void Update() override;

 private:
  bool changedOnce_ = false;
};

// Spins its object about directionRotation (Euler degrees per second times speed) once started.
class SmartRotation : public eng::Component {
 public:
  std::string TypeName() const override { return "SmartRotation"; }

  float speed = -45.0f;
  bool IsActive = false;
  eng::Vector3 directionRotation{0.0f, 0.0f, 2.0f};

  // Resets the world rotation and starts the spin.
  void Init();
  void Stop() { IsActive = false; }
  void Update() override;
};

// Paints random damaged patches into a working copy of its sprite's pixels.
class SquareHandle : public eng::Component {
 public:
  std::string TypeName() const override { return "SquareHandle"; }

  eng::Ref<eng::SpriteRenderer> spr;
  std::shared_ptr<eng::Texture> tex;   // the sprite's own pixels
  std::shared_ptr<eng::Texture> _tex;  // the working copy shown
  float pixelPerUnit = 16.0f;
  eng::Color damageAreaColor{0.4f, 0.2f, 0.1f, 1.0f};
  bool initializeForTheFirstFime = false;
  int rateDamageArea = 20;
  int rateAffectedArea = 40;

  // The first time, copies the sprite's pixels; every time, shows a fresh working copy.
  void Initialized();
  // One patch around a random pixel: see-through at its core, faded around it.
  void RandomDamagedArea();
  // The same patch around a chosen pixel.
  void DamagedAreaAt(int a, int b);

 private:
  void ShowWorkingCopy();
};

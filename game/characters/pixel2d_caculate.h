// Pixel2DCaculate: paints wounds, burns, acid marks, zombie marks and the ice tint into one body
// part's sprite. It owns a pristine copy of the part's pixels (made once) and one working texture
// with one sprite over it, both made at the first reset and then edited in place: a reset copies
// the pristine pixels back, a mark writes into the working pixels, and Apply lets the renderer
// upload them at most once per frame. Pixel positions are integers from the bottom-left; colours
// compare with the engine's colour equality; wound squares use the box distance max(|dx|, |dy|).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "game/sandbox/enum_variable.h"

class UtilityCore;

class Pixel2DCaculate : public eng::Component {
 public:
  // Alpha of the ring around a random-case wound and an acid mark.
  static constexpr float kRingAlpha = 0.3f;
  // How far a hit-case ring is lightened toward white.
  static constexpr float kRingLighten = 0.3f;

  Pixel2DCaculate() { SetTickFlags(eng::kTickNone); }
  std::string TypeName() const override { return "Pixel2DCaculate"; }

  eng::Ref<::UtilityCore> UtilityCore;       // the root's character base (its colours)
  eng::Ref<eng::SpriteRenderer> spr;         // the part's renderer (found on this object)
  std::shared_ptr<eng::Texture> tex;         // pristine pixels, made once
  std::shared_ptr<eng::Texture> _tex;        // working pixels, point filtered
  float pixelPerUnit = 16.0f;                // replaced at the first reset by the sprite's
  bool initializeForTheFirstFime = false;

  // Random source: an integer in [min, max). Empty: the game's generator. Tests stub it.
  std::function<int(int min, int max)> randomRange;

  // Reset: every mark gone, tint white (first call: takes the pristine copy of the sprite).
  void InitializedPixel();
  // A wound. center equal to this part's own position: a random centre anywhere; else the pixel
  // under the world point, scanned +-size around it. particle does not change the painting.
  void InputDamage(int size, eng::Vector3 center, ParticleType particle, int sizeHit, int sizeInjured);
  // Each pixel, by a fair draw, becomes burnt wood.
  void InputFireEffect();
  // A square acid mark at a random centre.
  void InputAcidEffect(eng::Color acidColor, int sizeHit, int sizeInjured);
  // Each pixel, by a fair draw, becomes the wound colour; then the whole sprite is tinted.
  void InputZombieSyringe(eng::Color _color);
  // Tints the renderer ice blue (no pixel changes).
  void InputIceEffect();

  // The wound colours in use: the root's, or the defaults without a root.
  eng::Color InjuredColor() const;
  eng::Color BurningWoodColor() const;
  eng::Color IceBlueColor() const;

  // The working pixel a world point falls on (fractional), through the renderer's transform,
  // pivot and flips. False when there is no sprite yet.
  bool WorldToPixel(eng::Vector3 world, float* px, float* py) const;

 protected:
  // A new texture of the sprite's rectangle with its pixels.
  std::shared_ptr<eng::Texture> SpriteToTexture2D(const eng::Sprite& sprite) const;
  // A point-filtered copy.
  std::shared_ptr<eng::Texture> DuplicateTexture(const eng::Texture& origin) const;
  // A sprite over the whole texture, pivot centred, pixelPerUnit.
  std::shared_ptr<eng::Sprite> TextureToSprite2D(std::shared_ptr<eng::Texture> texture) const;

 private:
  // Lazily finds the renderer and the root; false without a renderer.
  bool FindRendererAndRoot();
  // The end of every mark: apply and show the working sprite.
  void Finish();
  int RandomRange(int min, int max);
  bool Coin() { return RandomRange(0, 2) == 0; }

  std::shared_ptr<eng::Sprite> sprite_;  // the one sprite over _tex
};

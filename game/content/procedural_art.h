// Small helpers the content builders share to paint sprites at start-up: textures at the game's
// 16 pixels per unit, sprite objects with a pivot and a drawing order, the palette, and a seeded
// generator so every run paints the same pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/math/math.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "game/pixelart/pixel_art.h"

namespace art {

// Drawing orders of the play scene, back to front (all on the "Default" sorting layer).
inline constexpr int kOrderSky = -100;
inline constexpr int kOrderFar = -90;
inline constexpr int kOrderProps = -60;
inline constexpr int kOrderGround = -40;
inline constexpr int kOrderObjects = 0;
inline constexpr int kOrderEffects = 50;

inline constexpr float kPixelsPerUnit = pixelart::kPixelsPerUnit;

// 0xRRGGBB.
inline eng::Color Hex(uint32_t rgb, float a = 1.0f) { return eng::Color::FromHex(rgb, a); }

// The shared palette.
namespace palette {
inline const eng::Color kSkin = Hex(0xE8B48A);
inline const eng::Color kWood = Hex(0xB07440);
inline const eng::Color kWoodDark = Hex(0x7A4A26);
inline const eng::Color kSteel = Hex(0x9AA3AC);
inline const eng::Color kSteelDark = Hex(0x5C646C);
inline const eng::Color kBlood = Hex(0xB01818);
inline const eng::Color kFire = Hex(0xFF8A1F);
inline const eng::Color kFireLight = Hex(0xFFD23F);
inline const eng::Color kIce = Hex(0xAEEBFF);
inline const eng::Color kAcid = Hex(0x90FF00);
inline const eng::Color kViolet = Hex(0x8A3CFF);
}  // namespace palette

// A clear texture of w x h pixels with point filtering.
std::shared_ptr<eng::Texture> NewTexture(int w, int h);
// A sprite of the whole texture with this pivot, at 16 pixels per unit.
std::shared_ptr<eng::Sprite> WholeSprite(const std::shared_ptr<eng::Texture>& tex, eng::Vector2 pivot = {0.5f, 0.5f});
// A child object showing the texture at a local position.
eng::Object* SpriteObject(const std::string& name, eng::Object* parent, const std::shared_ptr<eng::Texture>& tex,
                          eng::Vector3 localPosition, int order, eng::Vector2 pivot = {0.5f, 0.5f});

// A generator for painting, seeded per picture so pictures do not depend on one another.
eng::RandomStream Painter(uint64_t seed);

}  // namespace art

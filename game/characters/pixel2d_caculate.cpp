// Pixel2DCaculate: the painting passes. Every pass reads and writes single pixels of the working
// texture and ends with one Apply; the sprite over it is made once and kept.
#include "game/characters/pixel2d_caculate.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "game/sandbox/utility_core.h"

using eng::Color;
using eng::Vector3;

namespace {

// The wound colours a part without a character root uses (the character base's defaults).
constexpr Color kDefaultInjured{1.0f, 0.0f, 0.0f, 1.0f};
constexpr Color kDefaultBurningWood{0.4f, 0.2f, 0.101960786f, 1.0f};
constexpr Color kDefaultIceBlue{0.6784314f, 1.0f, 1.0f, 1.0f};

// From (2, 3) to (5, 4) this gives 3, the larger of the two offsets, so comparing it with a size
// marks a square, not a disc.
float BoxDistance(float ax, float ay, float bx, float by) { return std::max(std::fabs(ax - bx), std::fabs(ay - by)); }

Color Lighten(Color c, float t) {
  return {c.r + (1.0f - c.r) * t, c.g + (1.0f - c.g) * t, c.b + (1.0f - c.b) * t, c.a + (1.0f - c.a) * t};
}

}  // namespace

// ---- texture steps ----

std::shared_ptr<eng::Texture> Pixel2DCaculate::SpriteToTexture2D(const eng::Sprite& sprite) const {
  // Only the sprite's own rectangle is copied, so a sprite cut from a larger sheet yields a
  // texture of its own size with pixel (0, 0) at the rectangle's corner.
  eng::Rect r = sprite.rect();
  int w = static_cast<int>(r.width), h = static_cast<int>(r.height);
  auto out = eng::Texture::Create(std::max(w, 1), std::max(h, 1), eng::FilterMode::Point);
  if (const std::shared_ptr<eng::Texture>& src = sprite.texture()) {
    eng::RectInt region{static_cast<int>(r.x), static_cast<int>(r.y), w, h};
    out->SetPixels(src->GetPixels(region));
  }
  out->Apply();
  return out;
}

std::shared_ptr<eng::Texture> Pixel2DCaculate::DuplicateTexture(const eng::Texture& origin) const {
  auto out = origin.Copy();
  out->set_filterMode(eng::FilterMode::Point);
  out->Apply();
  return out;
}

std::shared_ptr<eng::Sprite> Pixel2DCaculate::TextureToSprite2D(std::shared_ptr<eng::Texture> texture) const {
  if (!texture) return nullptr;
  eng::Rect whole{0.0f, 0.0f, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
  return eng::Sprite::Create(std::move(texture), whole, {0.5f, 0.5f}, pixelPerUnit);
}

// ---- renderer, root and colours ----

bool Pixel2DCaculate::FindRendererAndRoot() {
  if (!spr) spr = GetComponent<eng::SpriteRenderer>();
  if (!UtilityCore) {
    // The member UtilityCore hides the class of the same name, hence the leading colons. A missing
    // root component is no failure, as the colour getters fall back to the defaults; the result
    // depends on the renderer alone.
    if (eng::Object* root = gameObject()->root()) UtilityCore = root->GetComponent<::UtilityCore>();
  }
  return static_cast<bool>(spr);
}

Color Pixel2DCaculate::InjuredColor() const {
  const ::UtilityCore* c = UtilityCore.Get();
  return c ? c->injuredColor : kDefaultInjured;
}
Color Pixel2DCaculate::BurningWoodColor() const {
  const ::UtilityCore* c = UtilityCore.Get();
  return c ? c->burningWoodColor : kDefaultBurningWood;
}
Color Pixel2DCaculate::IceBlueColor() const {
  const ::UtilityCore* c = UtilityCore.Get();
  return c ? c->iceBlueColor : kDefaultIceBlue;
}

// The result stays in [min, max) even if the injected source strays: for 0 and 16 a returned 16
// becomes 15. An empty range gives min without drawing.
int Pixel2DCaculate::RandomRange(int min, int max) {
  if (max <= min) return min;
  int v = randomRange ? randomRange(min, max) : eng::Random::Range(min, max);
  return std::clamp(v, min, max - 1);
}

// ---- reset ----

void Pixel2DCaculate::InitializedPixel() {
  if (!FindRendererAndRoot()) {
    eng::Log::Warning("[Pixel2DCaculate] no sprite renderer on " + gameObject()->name());
    return;
  }
  if (!initializeForTheFirstFime) {
    if (!spr->sprite) {
      eng::Log::Warning("[Pixel2DCaculate] no sprite to paint on " + gameObject()->name());
      return;
    }
    // The pristine copy has to be taken before Finish puts the working sprite on the renderer. The
    // flag set below keeps later resets from copying painted pixels into tex.
    tex = SpriteToTexture2D(*spr->sprite);
    // TextureToSprite2D reads pixelPerUnit, so it must be set before the sprite is made, or the
    // part would be drawn at the wrong size.
    pixelPerUnit = spr->sprite->pixelsPerUnit();
    _tex = DuplicateTexture(*tex);
    sprite_ = TextureToSprite2D(_tex);
    initializeForTheFirstFime = true;
  } else {
    // The same working texture and sprite for the part's whole life: a reset copies the pristine
    // pixels back instead of making new engine objects.
    _tex->SetPixels(tex->pixels());
  }
  Finish();
  // White removes the tint left by the ice and zombie effects, which the pixel copy does not
  // touch.
  spr->color = Color::white();
}

// Needs _tex and spr to be set; the marks check _tex before they get here.
void Pixel2DCaculate::Finish() {
  _tex->Apply();
  spr->sprite = sprite_;
}

// ---- marks ----

bool Pixel2DCaculate::WorldToPixel(Vector3 world, float* px, float* py) const {
  const eng::SpriteRenderer* r = spr.Get();
  if (!r || !r->sprite) return false;
  // Worked example: a local point (0.25, -0.125) at 16 pixels per unit with the pivot at (8, 8)
  // falls on pixel (12, 6).
  Vector3 local = r->transform()->InverseTransformPoint(world);
  // The renderer mirrors about the object's origin; undo it so the wound lands under the hit.
  if (r->flipX) local.x = -local.x;
  if (r->flipY) local.y = -local.y;
  const eng::Sprite& s = *r->sprite;
  eng::Vector2 pivot = s.pivotPixels();
  *px = local.x * s.pixelsPerUnit() + pivot.x;
  *py = local.y * s.pixelsPerUnit() + pivot.y;
  // A point that is not finite is refused here, before the caller turns the result into loop
  // bounds.
  return std::isfinite(*px) && std::isfinite(*py);
}

void Pixel2DCaculate::InputDamage(int size, Vector3 center, ParticleType, int sizeHit, int sizeInjured) {
  if (!initializeForTheFirstFime) InitializedPixel();
  // Still null when the reset found no renderer or no sprite; the mark is then dropped.
  if (!_tex) return;
  const int W = _tex->width(), H = _tex->height();
  const Color injured = InjuredColor();
  // The hole keeps the wound's red, green and blue with alpha 0, so later passes can tell a hole
  // from other transparent pixels by its colour.
  const Color hole = injured.WithAlpha(0.0f);

  // The limit is on the squared length, so it means a distance under 0.00001 units.
  if ((center - transform()->position()).sqrMagnitude() < 1e-10f) {
    // No hit point: a wound somewhere on the part.
    const Color ring = injured.WithAlpha(kRingAlpha);
    int cx = RandomRange(0, W);
    int cy = RandomRange(0, H);
    for (int x = 0; x < W; ++x) {
      for (int y = 0; y < H; ++y) {
        Color c = _tex->GetPixel(x, y);
        // Pixels already marked in the wound colours keep their state, so overlapping random
        // wounds do not repaint each other.
        if (c == injured || c == hole || c == ring) continue;
        float d = BoxDistance(static_cast<float>(x), static_cast<float>(y), static_cast<float>(cx),
                              static_cast<float>(cy));
        // With sizeHit 2 and sizeInjured 4, distances 0 and 1 become hole and 2 and 3 become ring:
        // a 3 by 3 hole inside a 7 by 7 square.
        if (d < sizeHit) _tex->SetPixel(x, y, hole);
        else if (d < sizeInjured) _tex->SetPixel(x, y, ring);
      }
    }
    Finish();
    return;
  }

  float px = 0.0f, py = 0.0f;
  if (WorldToPixel(center, &px, &py) && size >= 0) {
    const Color burnt = BurningWoodColor();
    const Color ice = IceBlueColor();
    // This ring keeps the wound's alpha and is lighter, unlike the translucent ring above. It is
    // not among the colours skipped below, so a later hit can open a hole in it.
    const Color ring = Lighten(injured, kRingLighten);
    const float s = static_cast<float>(size);
    // The square is clipped to the texture before it becomes integers, so a far-off point or a
    // huge wound costs nothing and cannot overflow.
    const float x0 = std::max(std::trunc(px - s), 0.0f), x1 = std::min(px + s, static_cast<float>(W - 1));
    // With py 5.7 and size 2 the rows run from 3 to 7. The scan also bounds the ring: where
    // sizeInjured exceeds size, the ring ends at the edge of the scanned square.
    const float y0 = std::max(std::trunc(py - s), 0.0f), y1 = std::min(py + s, static_cast<float>(H - 1));
    if (x0 <= x1 && y0 <= y1) {
      for (int x = static_cast<int>(x0); static_cast<float>(x) <= x1; ++x) {
        for (int y = static_cast<int>(y0); static_cast<float>(y) <= y1; ++y) {
          Color c = _tex->GetPixel(x, y);
          if (c == injured || c == hole || c == burnt || c == ice) continue;
          // The hit point keeps its fraction, so the hole is centred on the point itself and can
          // cover one row more or less as the point moves.
          float d = BoxDistance(px, py, static_cast<float>(x), static_cast<float>(y));
          if (d < sizeHit) _tex->SetPixel(x, y, hole);
          else if (d < sizeInjured) _tex->SetPixel(x, y, ring);
        }
      }
    }
  }
  Finish();
}

void Pixel2DCaculate::InputFireEffect() {
  if (!initializeForTheFirstFime) InitializedPixel();
  if (!_tex) return;
  const Color burnt = BurningWoodColor();
  for (int x = 0; x < _tex->width(); ++x) {
    for (int y = 0; y < _tex->height(); ++y) {
      // The draw comes before the colour check, so a pass takes width times height draws whatever
      // is already burnt. Each call burns about half of the remaining pixels: roughly a half after
      // one, three quarters after two.
      if (!Coin()) continue;
      if (_tex->GetPixel(x, y) == burnt) continue;
      _tex->SetPixel(x, y, burnt);
    }
  }
  Finish();
}

void Pixel2DCaculate::InputAcidEffect(Color acidColor, int sizeHit, int sizeInjured) {
  if (!initializeForTheFirstFime) InitializedPixel();
  if (!_tex) return;
  const int W = _tex->width(), H = _tex->height();
  // The marker colours come from the acid colour, so only marks of the same acid are skipped;
  // wounds and burns of other colours can be painted over.
  const Color hole = acidColor.WithAlpha(0.0f);
  const Color ring = acidColor.WithAlpha(kRingAlpha);
  // The centre may lie on the border; the loops cover only the texture, so the square is simply
  // cut off there.
  int cx = RandomRange(0, W);
  int cy = RandomRange(0, H);
  for (int x = 0; x < W; ++x) {
    for (int y = 0; y < H; ++y) {
      Color c = _tex->GetPixel(x, y);
      if (c == acidColor || c == hole || c == ring) continue;
      float d = BoxDistance(static_cast<float>(x), static_cast<float>(y), static_cast<float>(cx),
                            static_cast<float>(cy));
      if (d < sizeHit) _tex->SetPixel(x, y, hole);
      else if (d < sizeInjured) _tex->SetPixel(x, y, ring);
    }
  }
  Finish();
}

void Pixel2DCaculate::InputZombieSyringe(Color _color) {
  if (!initializeForTheFirstFime) InitializedPixel();
  if (!_tex) return;
  const Color injured = InjuredColor();
  for (int x = 0; x < _tex->width(); ++x) {
    for (int y = 0; y < _tex->height(); ++y) {
      if (!Coin()) continue;
      if (_tex->GetPixel(x, y) == injured) continue;
      _tex->SetPixel(x, y, injured);
    }
  }
  Finish();
  // The tint goes on the renderer, not into the pixels, and must follow the lazy reset above,
  // which sets the renderer to white.
  spr->color = _color;
}

void Pixel2DCaculate::InputIceEffect() {
  // Only the renderer is needed here, so the tint works without a working texture being made.
  if (!FindRendererAndRoot()) return;
  spr->color = IceBlueColor();
}

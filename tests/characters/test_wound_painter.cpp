// Wound painting on a body part's pixels: where a hit lands on the sprite (moved, turned, scaled
// and mirrored parts), the wound colours and their skip rules, burns, acid and zombie marks, the
// reset, and the colour flood.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "game/characters/color_spread.h"
#include "game/characters/pixel2d_caculate.h"
#include "game/sandbox/utility_core.h"
#include "tests/framework/spine_fixture.h"

namespace {

using eng::Color;
using eng::Vector3;

const Color kSkin{0.9f, 0.7f, 0.54f, 1.0f};
const Color kRed{1, 0, 0, 1};
const Color kHole{1, 0, 0, 0};
const Color kLightRing{1, 0.3f, 0.3f, 1};
const Color kRandomRing{1, 0, 0, 0.3f};
const Color kBurnt{0.4f, 0.2f, 0.101960786f, 1};
const Color kIce{0.6784314f, 1, 1, 1};

class WoundPainterTest : public SpineTest {
 protected:
  // A part of w x h skin pixels at 16 pixels per unit under a character root.
  Pixel2DCaculate* MakePart(int w = 12, int h = 8, Vector3 at = {}) {
    root = eng::Object::Create("Hero");
    root->set_tag("People");
    core = root->AddComponent<UtilityCore>();
    part = eng::Object::Create("arm", root);
    part->transform()->SetPosition(at);
    auto tex = eng::Texture::Create(w, h);
    tex->Fill(kSkin);
    renderer = part->AddComponent<eng::SpriteRenderer>(eng::Sprite::Create(tex, 16.0f));
    painter = part->AddComponent<Pixel2DCaculate>();
    painter->InitializedPixel();
    return painter;
  }
  Color Px(int x, int y) const { return painter->_tex->GetPixel(x, y); }
  int Count(Color c) const {
    int n = 0;
    for (const Color& p : painter->_tex->pixels()) n += p == c;
    return n;
  }
  // A hit-case wound of size 0 at this world point: the one pixel it makes a hole of.
  std::pair<int, int> HoleAt(Vector3 world) {
    painter->InitializedPixel();
    painter->InputDamage(0, world, ParticleType::None, 2, 4);
    const auto& px = painter->_tex->pixels();
    for (int i = 0; i < static_cast<int>(px.size()); ++i)
      if (px[static_cast<size_t>(i)] == kHole) return {i % painter->_tex->width(), i / painter->_tex->width()};
    return {-1, -1};
  }

  eng::Object* root = nullptr;
  UtilityCore* core = nullptr;
  eng::Object* part = nullptr;
  eng::SpriteRenderer* renderer = nullptr;
  Pixel2DCaculate* painter = nullptr;
};

TEST_F(WoundPainterTest, SizeZeroHitMakesOneHoleAtTheTruncatedCentre) {
  MakePart();
  // Local (0.1, 0.05) -> pixel (0.1 x 16 + 6, 0.05 x 16 + 4) = (7.6, 4.8).
  painter->InputDamage(0, {0.1f, 0.05f, 0}, ParticleType::Fire, 2, 4);
  EXPECT_EQ(Px(7, 4), kHole);
  EXPECT_EQ(Count(kHole), 1);
  EXPECT_EQ(Count(kSkin), 12 * 8 - 1);
}

TEST_F(WoundPainterTest, HitWoundIsAHoleInALightenedSquareClippedToItsScan) {
  MakePart(16, 16);
  // The centre pivot is pixel (8, 8), so the part's own point is the wound centre (a hair off it
  // in z, so this is the hit case).
  painter->InputDamage(3, {0.0f, 0.0f, 0.0001f}, ParticleType::None, 2, 4);
  for (int x = 0; x < 16; ++x)
    for (int y = 0; y < 16; ++y) {
      int d = std::max(std::abs(x - 8), std::abs(y - 8));
      Color want = d < 2 ? kHole : d <= 3 ? kLightRing : kSkin;  // the scan reaches +-3 only
      ASSERT_EQ(Px(x, y), want) << x << "," << y;
    }
  // A custom wound colour: the ring is that colour lightened 30 % toward white.
  core->injuredColor = {0.0f, 0.5f, 1.0f, 1.0f};
  painter->InitializedPixel();
  painter->InputDamage(3, {0.0f, 0.0f, 0.0001f}, ParticleType::None, 0, 4);
  EXPECT_EQ(Px(8, 8), Color(0.3f, 0.65f, 1.0f, 1.0f));
}

struct PlaceCase {
  const char* name;
  Vector3 partPosition;
  Vector3 euler;
  Vector3 scale;
  bool flipX;
  Vector3 world;
  int px, py;
};

TEST_F(WoundPainterTest, WoundLandsUnderTheHitOnMovedTurnedAndMirroredParts) {
  // A 12 x 10 part: its pivot is pixel (6, 5), 16 pixels a unit.
  const std::vector<PlaceCase> cases = {
      {"plain", {2, 1, 0}, {0, 0, 0}, {1, 1, 1}, false, {2.25f, 1.0f, 0}, 10, 5},
      {"turned 90", {2, 1, 0}, {0, 0, 90}, {1, 1, 1}, false, {2.0f, 1.25f, 0}, 10, 5},
      {"turned -90", {2, 1, 0}, {0, 0, -90}, {1, 1, 1}, false, {2.0f, 1.2f, 0}, 2, 5},
      {"mirrored by a half turn about y", {0, 0, 0}, {0, 180, 0}, {1, 1, 1}, false, {0.25f, 0.0f, 0}, 2, 5},
      {"mirrored by a half turn about x", {0, 0, 0}, {180, 0, 0}, {1, 1, 1}, false, {0.0f, 0.125f, 0}, 6, 3},
      {"renderer flipped in x", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, true, {0.25f, 0.0f, 0}, 2, 5},
      {"scaled twice", {1, 1, 0}, {0, 0, 0}, {2, 2, 1}, false, {1.5f, 1.25f, 0}, 10, 7},
  };
  MakePart(12, 10);
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    part->transform()->SetPosition(c.partPosition);
    part->transform()->SetEulerAngles(c.euler);
    part->transform()->SetLocalScale(c.scale);
    renderer->flipX = c.flipX;
    auto [x, y] = HoleAt(c.world);
    EXPECT_EQ(x, c.px);
    EXPECT_EQ(y, c.py);
  }
}

TEST_F(WoundPainterTest, SkipRulesOfBothCases) {
  MakePart(12, 8);
  painter->_tex->SetPixel(6, 4, kBurnt);
  painter->_tex->SetPixel(7, 4, kIce);
  painter->_tex->SetPixel(5, 4, kLightRing);
  painter->_tex->SetPixel(6, 5, kHole);
  painter->_tex->SetPixel(6, 3, kRed);
  // Hit case over them all: burnt, ice, holes and full red stay; the lightened ring becomes a hole.
  painter->InputDamage(2, {0.0f, 0.0f, 0.001f}, ParticleType::None, 2, 4);
  EXPECT_EQ(Px(6, 4), kBurnt);
  EXPECT_EQ(Px(7, 4), kIce);
  EXPECT_EQ(Px(6, 5), kHole);
  EXPECT_EQ(Px(6, 3), kRed);
  EXPECT_EQ(Px(5, 4), kHole);

  // Random case (centre at the part's own position): burnt and ice are repainted, the three
  // wound colours are left.
  painter->_tex->SetPixel(6, 2, kRandomRing);
  painter->randomRange = [](int, int) { return 6; };  // centre (6, 6)
  painter->InputDamage(99, part->transform()->position(), ParticleType::None, 3, 5);
  EXPECT_EQ(Px(6, 4), kHole);        // was burnt, d 2 < 3
  EXPECT_EQ(Px(7, 4), kHole);        // was ice
  EXPECT_EQ(Px(6, 3), kRed);         // full red stays
  EXPECT_EQ(Px(6, 2), kRandomRing);  // ring stays
  EXPECT_EQ(Px(6, 1), kSkin);        // d 5: outside
  EXPECT_EQ(Px(10, 6), kRandomRing); // d 4
  EXPECT_EQ(Px(0, 0), kSkin);
}

TEST_F(WoundPainterTest, BurnAndZombieFlipACoinPerPixelIncludingClearOnes) {
  MakePart(4, 2);
  painter->_tex->SetPixel(0, 0, Color::clear());
  painter->InitializedPixel();  // pristine copy is the skin; paint clear on the working one
  painter->_tex->SetPixel(0, 0, Color::clear());
  int draw = 0;
  painter->randomRange = [&](int, int) { return (draw++ % 2); };  // heads, tails, heads, ...
  painter->InputFireEffect();
  // Column by column: (0,0) heads, (0,1) tails, (1,0) heads, ...
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(Px(x, 0), kBurnt) << x;
    EXPECT_EQ(Px(x, 1), kSkin) << x;
  }
  EXPECT_EQ(draw, 8);

  core->injuredColor = {0.15f, 0.15f, 0.18f, 1};
  draw = 1;  // tails first this time
  painter->InputZombieSyringe({0.5f, 0.5f, 0.5f, 1});
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(Px(x, 0), kBurnt);
    EXPECT_EQ(Px(x, 1), Color(0.15f, 0.15f, 0.18f, 1));
  }
  EXPECT_EQ(renderer->color, Color(0.5f, 0.5f, 0.5f, 1));
}

TEST_F(WoundPainterTest, AcidMarkAndIceTint) {
  MakePart(10, 10);
  const Color acid{0.5647059f, 1, 0, 1};
  painter->randomRange = [](int, int) { return 0; };  // corner (0, 0)
  painter->InputAcidEffect(acid, 2, 4);
  EXPECT_EQ(Px(1, 1), acid.WithAlpha(0));
  EXPECT_EQ(Px(3, 0), acid.WithAlpha(0.3f));
  EXPECT_EQ(Px(4, 4), kSkin);
  EXPECT_EQ(Count(acid.WithAlpha(0)), 4);
  EXPECT_EQ(Count(acid.WithAlpha(0.3f)), 16 - 4);

  painter->InputIceEffect();
  EXPECT_EQ(renderer->color, kIce);
  EXPECT_EQ(Px(4, 4), kSkin);  // a tint only
}

TEST_F(WoundPainterTest, ResetRestoresEverythingInPlace) {
  MakePart();
  const std::shared_ptr<eng::Texture> working = painter->_tex;
  const std::shared_ptr<eng::Sprite> shown = renderer->sprite;
  for (int i = 0; i < 20; ++i) {
    painter->InputDamage(3, {0.1f * static_cast<float>(i % 5), 0.0f, 0.001f}, ParticleType::None, 2, 4);
    painter->InputFireEffect();
  }
  painter->InputIceEffect();
  // Edits never made a new texture or sprite.
  EXPECT_EQ(painter->_tex, working);
  EXPECT_EQ(renderer->sprite, shown);
  EXPECT_TRUE(working->dirty());

  painter->InitializedPixel();
  EXPECT_EQ(painter->_tex, working);
  EXPECT_EQ(renderer->sprite, shown);
  EXPECT_EQ(Count(kSkin), 12 * 8);
  EXPECT_EQ(renderer->color, Color::white());
  EXPECT_FLOAT_EQ(renderer->sprite->pixelsPerUnit(), 16.0f);
}

TEST_F(WoundPainterTest, FarOffAndOddHitsPaintNothing) {
  MakePart();
  uint64_t before = painter->_tex->revision();
  painter->InputDamage(3, {100.0f, 0.0f, 0}, ParticleType::None, 2, 4);
  painter->InputDamage(1 << 30, {0.0f, 0.0f, 0.5f}, ParticleType::None, 0, 0);  // huge square, no colour
  painter->InputDamage(-5, {0.1f, 0.0f, 0}, ParticleType::None, 2, 4);
  painter->InputDamage(3, {std::nanf(""), 0.0f, 0}, ParticleType::None, 2, 4);
  EXPECT_EQ(Count(kSkin), 12 * 8);
  EXPECT_GT(painter->_tex->revision(), before);  // still applied each time
}

TEST_F(WoundPainterTest, PartWithoutRootUsesTheDefaultColours) {
  eng::Object* lone = eng::Object::Create("lone");
  auto tex = eng::Texture::Create(4, 4);
  tex->Fill(kSkin);
  lone->AddComponent<eng::SpriteRenderer>(eng::Sprite::Create(tex, 16.0f));
  auto* p = lone->AddComponent<Pixel2DCaculate>();
  // The first mark resets by itself.
  p->InputDamage(0, {0.01f, 0.01f, 0}, ParticleType::None, 2, 4);
  EXPECT_EQ(p->_tex->GetPixel(2, 2), kHole);
  EXPECT_EQ(p->InjuredColor(), kRed);
  // The pristine copy is the sprite's own region, not the whole source texture.
  auto atlas = eng::Texture::Create(8, 8);
  atlas->Fill(Color::black());
  atlas->SetPixel(5, 6, kSkin);
  eng::Object* cut = eng::Object::Create("cut");
  cut->AddComponent<eng::SpriteRenderer>(eng::Sprite::Create(atlas, eng::Rect{4, 4, 3, 3}, {0.5f, 0.5f}, 32.0f));
  auto* q = cut->AddComponent<Pixel2DCaculate>();
  q->InitializedPixel();
  EXPECT_EQ(q->_tex->width(), 3);
  EXPECT_EQ(q->_tex->GetPixel(1, 2), kSkin);
  EXPECT_FLOAT_EQ(q->pixelPerUnit, 32.0f);
}

// ---- the flood ----

TEST_F(WoundPainterTest, FloodSpreadsBreadthFirstOnePixelAFrame) {
  eng::Object* o = eng::Object::Create("flood");
  auto tex = eng::Texture::Create(4, 3);
  tex->Fill(kSkin);
  auto* r = o->AddComponent<eng::SpriteRenderer>(eng::Sprite::Create(tex, 16.0f));
  auto* flood = o->AddComponent<ColorSpread>();
  flood->startPixel = {0, 0};
  flood->targetColor = kIce;
  std::vector<std::pair<int, int>> order;
  auto recordNew = [&] {
    for (int x = 0; x < 4; ++x)
      for (int y = 0; y < 3; ++y)
        if (flood->texture && flood->texture->GetPixel(x, y) == kIce &&
            std::find(order.begin(), order.end(), std::make_pair(x, y)) == order.end())
          order.emplace_back(x, y);
  };
  int frames = 0;
  while (frames < 30) {
    Frames(1);
    ++frames;
    recordNew();
    if (flood->paintedCount() == 12) break;
  }
  EXPECT_EQ(frames, 12);
  const std::vector<std::pair<int, int>> first = {{0, 0}, {1, 0}, {0, 1}, {2, 0}, {1, 1}, {0, 2}};
  ASSERT_GE(order.size(), first.size());
  EXPECT_TRUE(std::equal(first.begin(), first.end(), order.begin()));
  EXPECT_EQ(r->sprite->texture(), flood->texture);
  EXPECT_EQ(tex->GetPixel(0, 0), kSkin);  // the source sprite is left alone
  Frames(2);
  EXPECT_FALSE(flood->running());

  // Start outside the texture: no flood, no crash.
  flood->startPixel = {9, 9};
  flood->StartColorSpread();
  EXPECT_FALSE(flood->running());
}

}  // namespace

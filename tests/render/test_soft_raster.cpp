// The software rasteriser's shortcuts against its general path: rectangles drawn row by row, frames
// copied from a kept picture, and pictures of renderers drawn into a texture.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/render/renderer.h"
#include "engine/render/soft_raster.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "tests/framework/spine_fixture.h"

namespace {

using eng::BlendMode;
using eng::Color;
using eng::DrawList;
using eng::Rect;
using eng::Texture;
using eng::Vector2;
using eng::Vertex2D;
using eng::detail::SoftFrameCache;
using eng::detail::SoftRaster;
using eng::detail::SoftTexture;

// Size in pixels of the frames drawn here. At four bytes a pixel a row takes kW * 4 = 256 bytes,
// the stride passed to the rasteriser.
constexpr int kW = 64, kH = 48;

// A texture whose every texel differs from its neighbours, so a shifted sample shows.
std::shared_ptr<Texture> Checker(int w, int h, eng::FilterMode f = eng::FilterMode::Point) {
  // The masks wrap each product into a byte; texel (1, 0) becomes 37, 5, 0. Texels on each third
  // diagonal get alpha 128 and the others 255, so a single picture exercises both blending and
  // plain copying.
  auto t = Texture::Create(w, h, f);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      t->SetPixel(x, y, Color::FromBytes((x * 37 + y * 11) & 0xff, (x * 5 + y * 53) & 0xff, (x * y * 7) & 0xff,
                                         (x + y) % 3 == 0 ? 128 : 255));
  return t;
}

// Pixel bytes for one frame, zeroed at first, so two fresh frames start out equal.
struct Frame {
  std::vector<uint8_t> px = std::vector<uint8_t>(static_cast<size_t>(kW) * kH * 4, 0);
};

// The lookup handed to the rasteriser, which turns a Texture into the SoftTexture it samples.
// There is one copy per texture address, held by unique_ptr so that pointers already given out
// stay valid when the vector grows.
class Textures {
 public:
  const SoftTexture* operator()(const Texture* t) {
    for (auto& [k, v] : copies_)
      if (k == t) {
        // Copying again on each lookup also covers a new texture that happens to reuse an old
        // address.
        v->CopyFrom(*t);  // fresh each time: tests change pixels between frames
        return v.get();
      }
    copies_.emplace_back(t, std::make_unique<SoftTexture>());
    copies_.back().second->CopyFrom(*t);
    return copies_.back().second.get();
  }

 private:
  std::vector<std::pair<const Texture*, std::unique_ptr<SoftTexture>>> copies_;
};

// Starts from an empty frame and an empty texture lookup on each call, so nothing carries over
// from one drawing to the next. That makes it the reference for the cached frames further down.
Frame Draw(const DrawList& list, uint32_t clear = 0xff302010u) {
  Frame f;
  Textures tex;
  SoftRaster::Render(list, f.px.data(), kW, kH, kW * 4, clear, tex);
  return f;
}

// The quad as one axis-aligned rectangle, and as two separate triangles the rectangle path does not
// take.
void AddBoth(DrawList& rect, DrawList& tris, const Texture* tex, Rect r, Color c, Rect uv, BlendMode blend) {
  rect.AddQuad(tex, r, c, uv, blend);
  // Corners go round the rectangle from (x, y), so triangles 0-1-2 and 0-2-3 share the diagonal
  // from 0 to 2. Pixels on that diagonal must be drawn once, or translucent and additive cases
  // would blend twice there.
  const Vertex2D v[4] = {{{r.x, r.y}, c, {uv.x, uv.y}},
                         {{r.x + r.width, r.y}, c, {uv.x + uv.width, uv.y}},
                         {{r.x + r.width, r.y + r.height}, c, {uv.x + uv.width, uv.y + uv.height}},
                         {{r.x, r.y + r.height}, c, {uv.x, uv.y + uv.height}}};
  const Vertex2D a[3] = {v[0], v[1], v[2]}, b[3] = {v[0], v[2], v[3]};
  tris.AddTriangles(tex, a, 3, nullptr, 3, blend);
  tris.AddTriangles(tex, b, 3, nullptr, 3, blend);
}

// Counts channel bytes, not pixels, so one wrong pixel can add up to four. A difference equal to
// the tolerance still passes.
int Differing(const Frame& a, const Frame& b, int tolerance) {
  int n = 0;
  for (size_t i = 0; i < a.px.size(); ++i) n += std::abs(int(a.px[i]) - int(b.px[i])) > tolerance ? 1 : 0;
  return n;
}

TEST(SoftRasterRect, RectanglesCoverAndSampleAsTheirTwoTriangles) {
  auto point = Checker(10, 8);
  auto smooth = Checker(12, 9, eng::FilterMode::Bilinear);
  struct Case {
    const char* name;
    const Texture* tex;
    Rect r;
    Color c;
    Rect uv;
    BlendMode blend;
    bool clip;
    int tolerance;  // bilinear: integer against float weights
  } cases[] = {
      {"flat fill on fractional edges", nullptr, {3.3f, 2.5f, 20.4f, 11.5f}, Color(0.2f, 0.6f, 0.9f, 1), {0, 0, 1, 1}, BlendMode::Alpha, false, 0},
      {"translucent fill", nullptr, {-4.2f, 7.7f, 30, 50}, Color(1, 0.5f, 0, 0.4f), {0, 0, 1, 1}, BlendMode::Alpha, false, 1},
      {"magnified point texture", point.get(), {1.3f, 0.3f, 25, 20}, Color::white(), {0, 0, 1, 1}, BlendMode::Alpha, false, 0},
      {"part of a texture, tinted", point.get(), {10.6f, 5.1f, 33.5f, 27}, Color(0.5f, 1, 0.8f, 0.7f), {0.2f, 0.25f, 0.5f, 0.5f}, BlendMode::Alpha, false, 1},
      {"mirrored coordinates", point.get(), {2.2f, 3.1f, 40, 30}, Color::white(), {1, 1, -1, -1}, BlendMode::Alpha, false, 0},
      {"additive", point.get(), {0.4f, 0.4f, 50, 40}, Color(1, 1, 1, 0.6f), {0, 0, 1, 1}, BlendMode::Additive, false, 1},
      {"clipped, beyond the frame", point.get(), {-20.3f, -9.3f, 120, 90}, Color::white(), {0, 0, 1, 1}, BlendMode::Alpha, true, 0},
      {"bilinear stretched", smooth.get(), {5.5f, 4.25f, 41, 29}, Color::white(), {0, 0, 1, 1}, BlendMode::Alpha, false, 2},
      {"bilinear one to one on texel centres", smooth.get(), {7, 9, 12, 9}, Color::white(), {0, 0, 1, 1}, BlendMode::Alpha, false, 1},
      {"bilinear one to one, half a pixel off", smooth.get(), {7.5f, 9.25f, 12, 9}, Color(0.9f, 0.9f, 1, 0.8f), {0, 0, 1, 1}, BlendMode::Alpha, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawList rect, tris;
    // An opaque ground under both versions gives the translucent and additive cases a known colour
    // to blend with.
    rect.AddQuad(nullptr, Rect{0, 0, kW, kH}, Color(0.1f, 0.3f, 0.2f, 1));
    tris.AddQuad(nullptr, Rect{0, 0, kW, kH}, Color(0.1f, 0.3f, 0.2f, 1));
    // Pushed after the ground is added, so the ground still fills the frame and only the quad
    // under test is clipped.
    if (c.clip) rect.PushClip({5, 4, 40, 30}), tris.PushClip({5, 4, 40, 30});
    AddBoth(rect, tris, c.tex, c.r, c.c, c.uv, c.blend);
    EXPECT_EQ(Differing(Draw(rect), Draw(tris), c.tolerance), 0);
  }
}

TEST(SoftRasterRect, BilinearOneToOneOnTexelCentresIsTheTextureItself) {
  auto smooth = Checker(12, 9, eng::FilterMode::Bilinear);
  // The copy differs only in its filter, so any difference in the pictures comes from the
  // sampling.
  auto point = smooth->Copy();
  point->set_filterMode(eng::FilterMode::Point);
  DrawList a, b;
  // The quad has the texture's size and a whole-pixel position. The pixel centre at 7.5 therefore
  // falls 0.5 into the texture, the centre of texel 0, where the neighbours have no weight. Exact
  // equality can be asked for, unlike in the stretched cases.
  a.AddQuad(smooth.get(), Rect{7, 9, 12, 9}, Color::white());
  b.AddQuad(point.get(), Rect{7, 9, 12, 9}, Color::white());
  EXPECT_EQ(Differing(Draw(a), Draw(b), 0), 0);
}

// ---------------------------------------------------------------- kept frames

class SoftFrameCacheTest : public ::testing::Test {
 protected:
  // Backdrop (a fill and a texture), then a moving sprite.
  DrawList Scene(float spriteX) {
    // The order matters: commands that stay the same come first and the moving sprite last, so
    // successive scenes share their first two commands.
    DrawList l;
    l.AddQuad(nullptr, Rect{0, 0, kW, kH}, Color(0.2f, 0.3f, 0.4f, 1));
    l.AddQuad(sky.get(), Rect{0, 10, kW, 30}, Color::white());
    l.AddQuad(sprite.get(), Rect{spriteX, 5, 10, 8}, Color::white());
    return l;
  }
  Frame Cached(const DrawList& l) {
    // Cache, pixel buffer and textures live on between calls, so anything stale from an earlier
    // frame shows up as a difference from Fresh. The frame is returned as a copy.
    cache.Render(l, frame.px.data(), kW, kH, kW * 4, 0xff000000u, textures);
    return frame;
  }
  // Uses the same clear colour as Cached; the empty list shows nothing else, so the two must
  // agree.
  static Frame Fresh(const DrawList& l) { return Draw(l, 0xff000000u); }

  std::shared_ptr<Texture> sky = Checker(16, 8), sprite = Checker(5, 4);
  SoftFrameCache cache;
  Textures textures;
  Frame frame;
};

TEST_F(SoftFrameCacheTest, KeptFramesMatchFreshOnesWhateverChanged) {
  // Each step changes something and the next frame must show it exactly.
  struct Step {
    const char* name;
    std::function<DrawList()> make;
  };
  // Captured by reference and shared by the steps, so they depend on their order: the sprite's
  // move takes x from 3 to 10.5, and the later steps draw it there.
  float x = 3;
  std::vector<Step> steps = {
      {"first frame", [&] { return Scene(x); }},
      {"same again", [&] { return Scene(x); }},
      {"the sprite moved", [&] { return Scene(x += 7.5f); }},
      {"a backdrop texel changed", [&] {
         // The texture is changed in place, so its address and the draw command stay the same and
         // only the pixels tell the cache that the backdrop is out of date.
         sky->SetPixel(3, 3, Color::red());
         sky->Apply();
         return Scene(x);
       }},
      {"the backdrop moved", [&] {
         DrawList l = Scene(x);
         DrawList m;
         m.AddQuad(nullptr, Rect{0, 0, kW, kH}, Color(0.2f, 0.3f, 0.4f, 1));
         // Two pixels further right than before, so columns 0 and 1 in the sky's rows must go back
         // to showing the fill.
         m.AddQuad(sky.get(), Rect{2, 10, kW, 30}, Color::white());
         m.AddQuad(sprite.get(), Rect{x, 5, 10, 8}, Color::white());
         return m;
       }},
      {"a shorter list", [&] {
         DrawList l;
         l.AddQuad(nullptr, Rect{0, 0, kW, kH}, Color(0.2f, 0.3f, 0.4f, 1));
         return l;
       }},
      {"back to the scene", [&] { return Scene(x); }},
      {"an empty list", [&] { return DrawList(); }},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    // Made once and used for both drawings, because calling make again could move the sprite a
    // second time.
    const DrawList l = s.make();
    EXPECT_EQ(Differing(Cached(l), Fresh(l), 0), 0);
  }
}

TEST_F(SoftFrameCacheTest, AStillBackdropIsKeptAndANewTextureInItsPlaceIsNot) {
  // The first call fills the cache. The second differs from it only in the third command, where
  // the sprite goes from 3 to 9, so the two commands before that can be kept.
  Cached(Scene(3));
  Cached(Scene(9));
  EXPECT_EQ(cache.keptCommands(), 2u) << "the fill and the sky, not the moved sprite";
  // A texture made in place of another (it may even reuse the address) is drawn anew.
  sky = Checker(16, 8);
  // The new sky equals the old one but for this texel, so a kept picture would be wrong only where
  // it is shown.
  sky->SetPixel(0, 0, Color::green());
  const DrawList l = Scene(9);
  EXPECT_EQ(Differing(Cached(l), Fresh(l), 0), 0);
}

// ---------------------------------------------------------------- pictures of renderers

class DrawToTextureTest : public SpineTest {};

TEST_F(DrawToTextureTest, RenderersLandWhereTheWorldRectangleSaysInStraightAlpha) {
  // A 2 x 1 unit red bar turned a quarter round (so 1 x 2 about the origin), and a half-transparent
  // blue unit square over its lower left, drawn into 16 x 16 pixels showing (-2, -2) to (2, 2):
  // four pixels a unit.
  auto red = Texture::Create(32, 16);
  red->Fill(Color::red());
  auto blue = Texture::Create(16, 16);
  blue->Fill(Color(0, 0, 1, 0.5f));
  eng::Object* a = eng::Object::Create("Bar");
  a->transform()->SetEulerAngles({0, 0, 90});
  auto sprite = [](const std::shared_ptr<Texture>& tex) {
    // Whole texture, pivot in the middle, 16 texels per unit: the red sprite is 2 x 1 units and
    // the blue one 1 x 1.
    return eng::Sprite::Create(tex, Rect{0, 0, static_cast<float>(tex->width()), static_cast<float>(tex->height())},
                               {0.5f, 0.5f}, 16.0f);
  };
  auto* ra = a->AddComponent<eng::SpriteRenderer>(sprite(red));
  eng::Object* b = eng::Object::Create("Glass");
  // Puts the square over (-1, -1) to (0, 0). It overlaps the upright bar for x from -0.5 to 0 and
  // sticks out to its left, which gives the mixed and the glass-only samples below.
  b->transform()->SetPosition({-0.5f, -0.5f, 0});
  auto* rb = b->AddComponent<eng::SpriteRenderer>(sprite(blue));
  rb->set_enabled(false);  // drawn all the same: the caller picks the renderers

  auto t = eng::Renderer::DrawToTexture({ra, rb}, Rect{-2, -2, 4, 4}, 16, 16);
  ASSERT_TRUE(t);
  ASSERT_EQ(t->width(), 16);
  // Turns a world point into a pixel by shifting it by the rectangle's corner and scaling by four;
  // (0.1, 0.8) reads pixel (8, 11).
  auto at = [&](float wx, float wy) { return t->GetPixel(static_cast<int>((wx + 2) * 4), static_cast<int>((wy + 2) * 4)); };
  // This point is outside a bar left lying flat, which would reach only 0.5 up, and the next one
  // is inside it, so the pair fails if the rotation is ignored.
  EXPECT_EQ(at(0.1f, 0.8f), Color::red()) << "the bar, upright";
  EXPECT_EQ(at(0.8f, 0.1f).a, 0.0f) << "beside the upright bar: clear";
  // Blue at alpha 0.5 over opaque red gives half of each colour, and an alpha of 0.5 + 1 * 0.5 =
  // 1. Drawn in the other order, the red would hide the blue.
  const Color mixed = at(-0.2f, -0.8f);
  EXPECT_NEAR(mixed.r, 0.5f, 0.01f);
  EXPECT_NEAR(mixed.b, 0.5f, 0.01f);
  EXPECT_NEAR(mixed.a, 1.0f, 0.01f);
  // Left of the bar there is only the square. With premultiplied colour, blue would read 0.5 here
  // instead of 1.
  const Color glassOnly = at(-0.8f, -0.8f);
  EXPECT_NEAR(glassOnly.b, 1.0f, 0.01f) << "straight alpha: not darkened by the clear ground";
  EXPECT_NEAR(glassOnly.a, 0.5f, 0.01f);
}

}  // namespace

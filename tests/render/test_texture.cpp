/*
 * Checks how textures store and return colours, how a sprite maps its local units to texture
 * coordinates, and how a draw list groups quads into commands. Each test builds its own objects
 * and reads the results straight back from them, so no display is opened. Tests that expect
 * complaints create a LogCapture ahead of the faulty calls and count what was logged during its
 * life.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/draw.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"

using namespace eng;

namespace {

// Exact float comparison: painting code relies on reading back precisely what it wrote.
void ExpectExact(Color got, Color want) {
  // A mismatch is reported at these lines and not at the caller's, since no trace is pushed here.
  EXPECT_EQ(got.r, want.r);
  EXPECT_EQ(got.g, want.g);
  EXPECT_EQ(got.b, want.b);
  EXPECT_EQ(got.a, want.a);
}

TEST(RenderTexture, SetPixelReadsBackExactly) {
  // Values such as 0.1 and 0.3 are not multiples of 1/255, so eight-bit channels would fail here.
  // All cases go to the same pixel, so a write must replace the old colour and not blend with it,
  // even at alpha 0.3.
  const Color cases[] = {{1.0f, 0.3f, 0.3f, 1.0f}, {0.2f, 0.4f, 0.6f, 0.3f}, {0.1f, 0.7f, 0.9f, 0.3f},
                         Color::clear(), {0.123456f, 0.654321f, 0.5f, 0.999f}};
  auto t = Texture::Create(4, 4);
  for (const Color& c : cases) {
    t->SetPixel(2, 3, c);
    ExpectExact(t->GetPixel(2, 3), c);
  }
  // Neighbours untouched.
  ExpectExact(t->GetPixel(1, 3), Color::clear());
}

TEST(RenderTexture, BlocksAreRowsFromTheBottomLeft) {
  auto t = Texture::Create(4, 3);
  std::vector<Color> block;
  // Red runs from 0.0 to 0.5, so each colour tells its own place in the block.
  for (int i = 0; i < 6; ++i) block.push_back(Color(i / 10.0f, 0, 0, 1));
  t->SetPixels(RectInt{1, 1, 3, 2}, block);
  // The block is indexed by its own width of 3, not the texture's 4: i = 2, j = 1 is block[5] at
  // pixel (3, 2).
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 3; ++i) ExpectExact(t->GetPixel(1 + i, 1 + j), block[j * 3 + i]);
  ExpectExact(t->GetPixel(0, 1), Color::clear());
  auto back = t->GetPixels(RectInt{1, 1, 3, 2});
  ASSERT_EQ(back.size(), 6u);
  for (int i = 0; i < 6; ++i) ExpectExact(back[i], block[i]);
  // The whole texture: bottom row first, left to right.
  auto all = t->GetPixels();
  ASSERT_EQ(all.size(), 12u);
  // In the full array the stride is 4, so pixel (1, 1) is index 5 and pixel (3, 2) is index 11,
  // the last.
  ExpectExact(all[1 * 4 + 1], block[0]);
  ExpectExact(all[2 * 4 + 3], block[5]);
}

TEST(RenderTexture, OutOfRangeAccessIsSafe) {
  auto t = Texture::Create(3, 3);
  t->Fill(Color::white());
  struct P { int x, y; };
  // Each axis has to be checked before an index is formed. (3, 0) would give index 3, which is
  // really pixel (0, 1), and 2^30 * 3 + 2^30 is 2^32, which wraps to 0 in 32 bits.
  for (P p : {P{-1, 0}, P{0, -1}, P{3, 0}, P{0, 3}, P{1 << 30, 1 << 30}, P{-(1 << 30), 2}}) {
    ExpectExact(t->GetPixel(p.x, p.y), Color::clear());
    t->SetPixel(p.x, p.y, Color::red());
  }
  for (const Color& c : t->pixels()) ExpectExact(c, Color::white());

  // A block half outside: outside reads clear, writes land only inside.
  auto part = t->GetPixels(RectInt{2, 2, 2, 2});
  // The result keeps the size of the requested block even though just one of its pixels, (2, 2),
  // exists.
  ASSERT_EQ(part.size(), 4u);
  ExpectExact(part[0], Color::white());
  ExpectExact(part[1], Color::clear());
  ExpectExact(part[3], Color::clear());
  // Of the four target pixels only the block's last, (0, 0), is inside the texture.
  t->SetPixels(RectInt{-1, -1, 2, 2}, std::vector<Color>(4, Color::black()));
  ExpectExact(t->GetPixel(0, 0), Color::black());
  ExpectExact(t->GetPixel(1, 0), Color::white());

  // Capturing starts after the tolerated accesses above, so the count of four is one error for
  // each refused call below.
  LogCapture log;
  EXPECT_TRUE(t->GetPixels(RectInt{0, 0, -2, 2}).empty());
  EXPECT_TRUE(t->GetPixels(RectInt{0, 0, 1 << 20, 1 << 20}).empty());  // would be terabytes
  t->SetPixels(RectInt{0, 0, 2, 2}, std::vector<Color>(3, Color::red()));  // too few colours
  t->SetPixels(std::vector<Color>(8, Color::red()));                       // wrong size
  EXPECT_EQ(log.Count(LogLevel::Error), 4);
  // Pixel (1, 1) is index 4, within the eight colours of the last call, so a partial write would
  // have turned it red.
  ExpectExact(t->GetPixel(1, 1), Color::white());
}

TEST(RenderTexture, CreateClampsSizes) {
  LogCapture log;
  struct Case { int w, h, ew, eh; };
  // Each side is clamped on its own to 1..8192: 0 and -3 become 1, 9000 becomes 8192, and 5 and 2
  // stay.
  for (Case c : {Case{0, 5, 1, 5}, Case{-3, -3, 1, 1}, Case{9000, 2, 8192, 2}}) {
    auto t = Texture::Create(c.w, c.h);
    EXPECT_EQ(t->width(), c.ew);
    EXPECT_EQ(t->height(), c.eh);
    EXPECT_EQ(t->pixels().size(), size_t(c.ew) * c.eh);
  }
  // A lower bound, because the case with two bad sides may warn once or twice.
  EXPECT_GE(log.Count(LogLevel::Warning), 3);
}

TEST(RenderTexture, CopyIsIndependentAndWritesMarkForUpload) {
  auto t = Texture::Create(2, 2);
  t->SetPixel(0, 0, Color::red());
  auto c = t->Copy();
  c->SetPixel(0, 0, Color::blue());
  ExpectExact(t->GetPixel(0, 0), Color::red());
  ExpectExact(c->GetPixel(0, 0), Color::blue());

  // The writes above already marked the texture, so the flag is cleared to show that the next
  // write sets it.
  t->ClearDirty();
  uint64_t rev = t->revision();
  t->SetPixel(1, 1, Color::green());
  EXPECT_TRUE(t->dirty());
  EXPECT_GT(t->revision(), rev);
  t->ClearDirty();
  t->SetPixel(5, 5, Color::green());  // ignored write changes nothing
  EXPECT_FALSE(t->dirty());
  // Apply asks for an upload even though no pixel has changed since the flag was cleared.
  t->Apply();
  EXPECT_TRUE(t->dirty());
}

TEST(RenderSprite, RectPivotAndBounds) {
  auto t = Texture::Create(64, 32);
  auto s = Sprite::Create(t, Rect{16, 0, 32, 16}, Vector2{0.25f, 0.0f}, 16.0f);
  ASSERT_TRUE(s);
  Bounds b = s->bounds();
  // 32 x 16 texels at 16 per unit make 2 x 1 units, and extents are half of that. The centre's x
  // is (0.5 - 0.25) * 2 = 0.5 from the pivot.
  EXPECT_EQ(b.extents, Vector3(1.0f, 0.5f, 0.0f));
  EXPECT_EQ(b.center, Vector3(0.5f, 0.5f, 0.0f));  // pivot a quarter in from the left, on the bottom
  Rect uv = s->uvRect();
  EXPECT_FLOAT_EQ(uv.x, 0.25f);
  EXPECT_FLOAT_EQ(uv.width, 0.5f);
  EXPECT_FLOAT_EQ(uv.height, 0.5f);
  // The pivot maps to its texel; one unit right is 16 texels on.
  EXPECT_EQ(s->LocalToUV({0, 0}), Vector2(24.0f / 64.0f, 0.0f));
  // The pivot lies at texel 16 + 0.25 * 32 = 24, so one unit to the right is texel 40 of 64.
  EXPECT_EQ(s->LocalToUV({1, 0}), Vector2(40.0f / 64.0f, 0.0f));
}

TEST(RenderSprite, BadArgumentsAreMended) {
  LogCapture log;
  EXPECT_EQ(Sprite::Create(nullptr, Rect{0, 0, 1, 1}), nullptr);
  auto t = Texture::Create(16, 16);
  // The rect reaches to 24 in a 16-texel texture and is cut to 8 x 8. Zero pixels per unit would
  // be a divisor of zero, so 16 takes its place.
  auto s = Sprite::Create(t, Rect{8, 8, 16, 16}, {0.5f, 0.5f}, 0.0f);
  ASSERT_TRUE(s);
  EXPECT_FLOAT_EQ(s->rect().width, 8.0f);
  EXPECT_FLOAT_EQ(s->rect().height, 8.0f);
  EXPECT_FLOAT_EQ(s->pixelsPerUnit(), 16.0f);
  EXPECT_GE(log.Count(LogLevel::Warning), 2);
}

TEST(RenderDrawList, RunsWithTheSameStateShareOneCommand) {
  DrawList l;
  auto a = Texture::Create(1, 1), b = Texture::Create(1, 1);
  l.AddQuad(a.get(), Rect{0, 0, 1, 1}, Color::white());
  l.AddQuad(a.get(), Rect{2, 0, 1, 1}, Color::white());
  l.AddQuad(a.get(), Rect{4, 0, 1, 1}, Color::white(), {0, 0, 1, 1}, BlendMode::Additive);
  // The third quad differs by blend mode and this one by texture, so each opens a command of its
  // own after the shared first one.
  l.AddQuad(b.get(), Rect{6, 0, 1, 1}, Color::white());
  ASSERT_EQ(l.commands().size(), 3u);
  const DrawCommand& c0 = l.commands()[0];
  EXPECT_EQ(c0.vertexCount, 8);
  EXPECT_EQ(c0.indexCount, 12);
  // Indices are relative to the command's first vertex: the second quad starts at 4.
  EXPECT_EQ(l.indices()[6], 4);
  EXPECT_EQ(l.commands()[1].firstVertex, 8);
  EXPECT_EQ(l.indices()[l.commands()[1].firstIndex], 0);
}

TEST(RenderDrawList, RefusesBrokenGeometry) {
  DrawList l;
  LogCapture log;
  Vertex2D v[3] = {{{0, 0}}, {{1, 0}}, {{0, 1}}};
  const int badIndex[3] = {0, 1, 3};
  // Each of the four calls has a single fault: an index past the last vertex, an index count that
  // is no multiple of three, a NaN position, and a position far out of range.
  l.AddTriangles(nullptr, v, 3, badIndex, 3);
  const int partial[2] = {0, 1};
  l.AddTriangles(nullptr, v, 3, partial, 2);
  v[1].position.x = std::numeric_limits<float>::quiet_NaN();
  l.AddTriangles(nullptr, v, 3, nullptr, 0);
  v[1].position.x = 1e9f;
  l.AddTriangles(nullptr, v, 3, nullptr, 0);
  EXPECT_TRUE(l.commands().empty());
  EXPECT_TRUE(l.vertices().empty());
}

TEST(RenderDrawList, ClipsNestByIntersection) {
  DrawList l;
  l.PushClip({0, 0, 100, 100});
  l.PushClip({50, 60, 100, 100});
  l.AddQuad(nullptr, Rect{0, 0, 1, 1}, Color::white());
  l.PopClip();
  l.AddQuad(nullptr, Rect{0, 0, 1, 1}, Color::white());
  l.PopClip();
  l.AddQuad(nullptr, Rect{0, 0, 1, 1}, Color::white());
  Log::ResetForTests();  // the warning is logged once per process
  LogCapture log;
  l.PopClip();  // unbalanced: ignored with a warning
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "PopClip"));
  ASSERT_EQ(l.commands().size(), 3u);
  // The overlap runs from 50 to 100 in x and from 60 to 100 in y, which leaves 50 x 40.
  EXPECT_EQ(l.commands()[0].clipRect, (RectInt{50, 60, 50, 40}));
  EXPECT_EQ(l.commands()[1].clipRect, (RectInt{0, 0, 100, 100}));
  EXPECT_FALSE(l.commands()[2].clip);
}

}  // namespace

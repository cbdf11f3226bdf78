/*
 * Checks the painting functions pixel by pixel on tiny textures. A test paints shapes, then turns
 * the texture into rows of characters with Picture and compares that with a drawing, so that a
 * failure shows the shape itself; a few exact colours are read with GetPixel.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/render/paint.h"

using namespace eng;

namespace {

// The picture as rows of characters, top row first: '#' for `ink`, '.' for clear, '?' otherwise.
std::string Picture(const Texture& t, Color ink) {
  std::string out;
  // Row 0 is the bottom of a texture, so y counts down to print the top row first.
  for (int y = t.height() - 1; y >= 0; --y) {
    for (int x = 0; x < t.width(); ++x) {
      Color c = t.GetPixel(x, y);
      out += c == ink ? '#' : (c == Color::clear() ? '.' : '?');
    }
    out += '\n';
  }
  return out;
}

TEST(RenderPaint, ShapesAreClippedToTheTexture) {
  auto t = Texture::Create(4, 3);
  Paint::FillRect(*t, {-2, 1, 4, 10}, Color::red());
  EXPECT_EQ(Picture(*t, Color::red()), "##..\n##..\n....\n");
  // Left edge plus width is 2^31, one more than a 32-bit int can hold.
  Paint::FillRect(*t, {1 << 30, 0, 1 << 30, 5}, Color::blue());  // far off: nothing, no overflow
  Paint::FillCircle(*t, -100, -100, 3, Color::blue());
  Paint::Line(*t, -1000000, 0, 1000000, 0, Color::green());
  EXPECT_EQ(Picture(*t, Color::green()), "??..\n??..\n####\n");
}

TEST(RenderPaint, RoundedRectsCircleAndEllipse) {
  auto t = Texture::Create(6, 6);
  Paint::FillRoundedRect(*t, {0, 0, 6, 6}, 2, Color::white());
  // Measured at its centre, a corner pixel lies about 2.12 from the arc's centre (2, 2), outside
  // the radius of 2; its neighbour lies 1.58 away and is filled.
  EXPECT_EQ(Picture(*t, Color::white()), ".####.\n######\n######\n######\n######\n.####.\n");
  auto c = Texture::Create(5, 5);
  Paint::FillCircle(*c, 2.5f, 2.5f, 2.5f, Color::white());
  EXPECT_EQ(Picture(*c, Color::white()), ".###.\n#####\n#####\n#####\n.###.\n");
  auto e = Texture::Create(8, 4);
  Paint::FillEllipse(*e, {0, 0, 8, 4}, Color::white());
  EXPECT_EQ(Picture(*e, Color::white()), ".######.\n########\n########\n.######.\n");
}

TEST(RenderPaint, OutlineDarkensTheEdgeInside) {
  auto t = Texture::Create(5, 4);
  const Color body(0.8f, 0.6f, 0.4f, 1);
  Paint::FillRect(*t, {0, 0, 4, 4}, body);  // column 4 left clear
  // Scales colour but not alpha, so 0.8 becomes 0.4. Pixels at the texture's border count as edge,
  // as do those beside the clear column, leaving a 2 x 2 middle.
  Paint::Outline(*t, 0.5f);
  const Color edge(0.4f, 0.3f, 0.2f, 1);
  EXPECT_EQ(Picture(*t, edge), "####.\n#??#.\n#??#.\n####.\n");
  EXPECT_EQ(t->GetPixel(1, 1), body);
  EXPECT_EQ(t->GetPixel(4, 0), Color::clear());

  auto o = Texture::Create(5, 5);
  Paint::FillRect(*o, {2, 2, 1, 1}, body);
  // Paints the clear neighbours on the four sides, not the diagonal ones, and keeps the body
  // pixel.
  Paint::OutlineOutside(*o, Color::black());
  EXPECT_EQ(Picture(*o, Color::black()), ".....\n..#..\n.#?#.\n..#..\n.....\n");
}

TEST(RenderPaint, GradientEndsExactlyAndStripesRepeat) {
  auto t = Texture::Create(2, 5);
  const Color bottom(0.1f, 0.2f, 0.3f, 1), top(0.9f, 0.8f, 0.7f, 1);
  Paint::VerticalGradient(*t, {0, 0, 2, 5}, bottom, top);
  EXPECT_EQ(t->GetPixel(1, 0), bottom);
  EXPECT_EQ(t->GetPixel(0, 4), top);
  EXPECT_EQ(t->GetPixel(0, 2), Color::Lerp(bottom, top, 0.5f));

  auto s = Texture::Create(4, 6);
  Paint::FillRect(*s, {0, 0, 4, 5}, Color::white());  // top row left clear
  Paint::Stripes(*s, {0, 0, 4, 6}, Color::red(), 3, 1);
  // Rows 0 and 3 are striped; the clear top row is left alone.
  EXPECT_EQ(Picture(*s, Color::red()), "....\n????\n####\n????\n????\n####\n");
  auto d = Texture::Create(3, 3);
  // With period 2 and width 1 the pixels where x + y is even are painted. The texture is still
  // clear, and the last argument, false, lets the stripes land on it.
  Paint::Stripes(*d, {0, 0, 3, 3}, Color::red(), 2, 1, Paint::StripeDirection::Diagonal, false);
  EXPECT_EQ(Picture(*d, Color::red()), "#.#\n.#.\n#.#\n");
  Paint::Stripes(*d, {0, 0, 3, 3}, Color::red(), 0, 1);  // refused, nothing changes
}

}  // namespace

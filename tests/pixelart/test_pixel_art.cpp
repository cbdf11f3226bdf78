// The pixel-art kit: each operation's pixels on tiny canvases (clipped at the edges, mirrored,
// following the canvas size), the outline and highlight filters, noise that repeats with its seed,
// and whole rows with flags, parts and palette slots.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/paint.h"
#include "game/pixelart/pixel_art.h"

using namespace pixelart;
using eng::Color;

namespace {

const uint32_t kA = 0xC83030, kB = 0x3050C8;

// Fills in the palette and leaves seed, flags and parts at their defaults, so tests copy the
// result and change what they need.
Context Colours() { return {.palette = {{'a', kA}, {'b', kB}}}; }

// The picture as rows of characters, top row first: 'a' and 'b' for the two slot colours, '.' for
// clear, '?' for anything else.
std::string Picture(const eng::Texture& t) {
  std::string out;
  // Row 0 is the bottom of the canvas, so reading from the highest y down makes the text look like
  // the picture.
  for (int y = t.height() - 1; y >= 0; --y) {
    for (int x = 0; x < t.width(); ++x) {
      const Color c = t.GetPixel(x, y);
      // Colours are compared for equality, so a shaded slot colour comes out as '?' and has to be
      // checked by its own test.
      out += c == Color::FromHex(kA) ? 'a' : c == Color::FromHex(kB) ? 'b' : c == Color::clear() ? '.' : '?';
    }
    out += '\n';
  }
  return out;
}

// Ends each row with a newline, as Picture does, so that the two strings can be compared directly.
std::string Rows(std::initializer_list<const char*> rows) {
  std::string out;
  for (const char* r : rows) out += std::string(r) + "\n";
  return out;
}

// One drawing and the picture it must give. The text in what also becomes the test's name, so it
// has to be unique once punctuation is replaced.
struct Case {
  const char* what;
  int w, h;
  Look look;
  std::string expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case;
// without it a failure would print the parameter's raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class PixelArtOps : public testing::TestWithParam<Case> {};

TEST_P(PixelArtOps, PaintTheExpectedPixels) {
  const Case& c = GetParam();
  auto t = Draw(c.w, c.h, c.look, Colours());
  EXPECT_EQ(Picture(*t), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, PixelArtOps,
    testing::Values(
        Case{"a box hanging over every edge keeps its inside", 4, 3, {Fill(Box(-5, 1, 2, 10), 'a')},
             Rows({"aa..", "aa..", "...."})},
        Case{"a box wholly outside paints nothing", 3, 2, {Fill(Box(3, 0, 9, 2), 'a'), Fill(Box(-4, -4, 0, 0), 'a')},
             Rows({"...", "..."})},
        Case{"a rectangle by size", 4, 3, {Fill(Rect(1, 1, 2, 1), 'a')}, Rows({"....", ".aa.", "...."})},
        Case{"coordinates follow the canvas size", 6, 2, {Fill(Box(W / 2 - 1, H - 1, W / 2 + 1, H), 'a')},
             Rows({"..aa..", "......"})},
        Case{"a division applies to what is written before it", 8, 1, {Dot((W - 2) / 2 - 2, 0, 'a')},
             Rows({".a......"})},
        Case{"rows and columns", 4, 3, {Fill(Row(H - 1), 'a'), Fill(Column(W - 1), 'b')},
             Rows({"aaab", "...b", "...b"})},
        Case{"a framed rectangle", 5, 4, {Frame(All(), 'a')}, Rows({"aaaaa", "a...a", "a...a", "aaaaa"})},
        Case{"a thick frame fills a small box", 4, 4, {Frame(Box(0, 0, 4, 3), 'a', 2)},
             Rows({"....", "aaaa", "aaaa", "aaaa"})},
        Case{"a frame hanging over the bottom-left shows its far sides", 3, 3, {Frame(Box(-1, -1, 3, 3), 'a')},
             Rows({"aaa", "..a", "..a"})},
        Case{"noise over the edges keeps to the canvas", 3, 2, {Noise(Box(-2, -2, 9, 9), 'a', "x")},
             Rows({"aaa", "aaa"})},
        Case{"a rounded rectangle", 6, 4, {RoundRect(All(), 2, 'a')}, Rows({".aaaa.", "aaaaaa", "aaaaaa", ".aaaa."})},
        Case{"an ellipse", 8, 4, {Ellipse(All(), 'a')}, Rows({".aaaaaa.", "aaaaaaaa", "aaaaaaaa", ".aaaaaa."})},
        Case{"a circle centred exactly on an odd canvas", 3, 3, {Circle(W / 2, H / 2, 1.0f, 'a')},
             Rows({".a.", "aaa", ".a."})},
        Case{"a circle past the corner", 3, 3, {Circle(0, 0, 1.6f, 'a')}, Rows({"...", "a..", "aa."})},
        Case{"a triangle, pixels whose centre is inside", 4, 4, {Polygon({{0, 0}, {4, 0}, {0, 4}}, 'a')},
             Rows({"....", "a...", "aa..", "aaa."})},
        Case{"a polygon reaching beyond the canvas", 3, 2, {Polygon({{-5, -5}, {10, -5}, {10, 1}, {-5, 1}}, 'a')},
             Rows({"...", "aaa"})},
        Case{"a one-pixel line", 4, 4, {Line({0, 0}, {3, 3}, 'a')}, Rows({"...a", "..a.", ".a..", "a..."})},
        Case{"a line from far outside", 3, 2, {Line({-1000, 1}, {1000, 1}, 'a')}, Rows({"aaa", "..."})},
        Case{"a line three wide", 5, 5, {Line({1, 2}, {3, 2}, 'a', 3.0f)},
             Rows({".....", "aaaaa", "aaaaa", "aaaaa", "....."})},
        Case{"a wide line clipped at the edge", 3, 3, {Line({0, 0}, {0, 2}, 'a', 3.0f)}, Rows({"aa.", "aa.", "aa."})},
        Case{"vertical stripes from the box's corner", 6, 1, {Stripes(Box(1, 0, W, 1), 'a', 3, 1, Direction::Vertical)},
             Rows({".a..a."})},
        Case{"diagonal stripes", 4, 3, {Stripes(All(), 'a', 3, 1, Direction::Diagonal)},
             Rows({".a..", "..a.", "a..a"})},
        Case{"a dither tile, top row first, anchored at the box", 5, 2, {Dither(Box(1, 0, W, H), 'a', {"x.", ".x"})},
             Rows({".a.a.", "..a.a"})},
        Case{"a stamp of two slots, clipped at the top right", 4, 3, {Stamp(2, 1, {"ab", "ba", "b."})},
             Rows({"..ba", "..b.", "...."})},
        Case{"a mirrored dot on an odd width", 5, 1, {Dot(0, 0, 'a').Mirrored()}, Rows({"a...a"})},
        Case{"a mirrored dot on an even width", 4, 1, {Dot(1, 0, 'a').Mirrored()}, Rows({".aa."})},
        Case{"the centre column mirrors onto itself", 5, 1, {Dot(W / 2, 0, 'a').Mirrored()}, Rows({"..a.."})},
        Case{"a mirrored stamp is flipped", 6, 1, {Stamp(0, 0, {"ab"}).Mirrored()}, Rows({"ab..ba"})},
        Case{"the left half copied over the right", 5, 2, {Fill(Box(0, 0, 2, 1), 'a'), Dot(0, 1, 'b'), MirrorX()},
             Rows({"b...b", "aa.aa"})},
        Case{"clear ink cuts a shape", 3, 2, {Fill(All(), 'a'), Dot(1, 1, kClear)}, Rows({"a.a", "aaa"})},
        Case{"later operations paint over earlier ones", 3, 1, {Fill(All(), 'a'), Dot(1, 0, 'b')}, Rows({"aba"})}),
    [](const testing::TestParamInfo<Case>& info) {
      std::string name;
      // Parameter names may hold only letters, digits and underscores, so other characters become
      // '_'. The cast matters because std::isalnum is undefined for negative char values.
      for (const char* p = info.param.what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

TEST(PixelArt, CoordinatesThatCannotBeWrittenAreRefusedAloud) {
  // Captures the log so that the refusals can be checked by their text as well as by the resulting
  // value.
  eng::LogCapture log;
  // At width 8 a second halving would give 2; the expected 4 shows that the first division alone
  // is kept.
  const Expr twice = W / 2 / 2;
  EXPECT_EQ(twice.Eval(8, 1), 4) << "the second division is dropped";
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "divided twice"));
  log.Clear();
  // The right edge is the left edge plus the width, here one half of W plus another. Two divided
  // terms cannot be joined, so the edge stays at 4 and does not become 8.
  const Box b = Rect(W / 2, 0, W / 2, 1);
  EXPECT_EQ(b.x1.Eval(8, 1), 4);
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "cannot be added"));
  // Cleared so that the size check at the end sees messages from the valid expression alone.
  log.Clear();
  EXPECT_EQ((W + W - 1).Eval(5, 1), 9) << "two undivided widths add up";
  EXPECT_EQ(log.size(), 0u);
}

TEST(PixelArt, PaintingOverOpaquePixelsOnlyKeepsTheirAlpha) {
  auto t = NewCanvas(3, 1);
  t->SetPixel(0, 0, Color::FromHex(kA, 0.8f));
  t->SetPixel(1, 0, Color::FromHex(kA, 0.2f));  // see-through: left alone
  // Paint works on the canvas it is given, so the hand-set alphas survive until the fill; Draw
  // would start from a canvas of its own.
  Paint(*t, {Fill(All(), 'b').OverOpaque()}, Colours());
  // The colour is replaced but the alpha of 0.8 stays, so filling does not harden a soft pixel.
  EXPECT_EQ(t->GetPixel(0, 0), Color::FromHex(kB, 0.8f));
  EXPECT_EQ(t->GetPixel(1, 0), Color::FromHex(kA, 0.2f));
  EXPECT_EQ(t->GetPixel(2, 0), Color::clear());
}

TEST(PixelArt, GradientRunsFromTheBottomInkToTheTopInk) {
  // Only the left column is filled, which leaves the right one clear to show what OverOpaque holds
  // back.
  auto t = Draw(2, 3, {Fill(Box(0, 0, 1, 3), 'a'), Gradient(All(), Rgb(0x000000), Rgb(0xFFFFFF)).OverOpaque()}, Colours());
  EXPECT_EQ(t->GetPixel(0, 0), Color::black());
  // With three rows the middle one lies at 1 / 2 of the way, hence half grey.
  EXPECT_EQ(t->GetPixel(0, 1), Color(0.5f, 0.5f, 0.5f, 1.0f));
  EXPECT_EQ(t->GetPixel(0, 2), Color::white());
  EXPECT_EQ(t->GetPixel(1, 2), Color::clear()) << "over opaque pixels only";

  // No context is passed: Rgb inks carry their own colour and need no palette slot.
  auto h = Draw(3, 1, {Gradient(All(), Rgb(0x000000), Rgb(0xFFFFFF), Direction::Horizontal)});
  EXPECT_EQ(h->GetPixel(0, 0), Color::black());
  EXPECT_EQ(h->GetPixel(2, 0), Color::white());
}

TEST(PixelArt, ShadedInksScaleTheSlotColour) {
  auto t = Draw(2, 1, {Dot(0, 0, Ink('a', 0.5f)), Dot(1, 0, Rgb(0x804020, 2.0f))}, Colours());
  EXPECT_EQ(t->GetPixel(0, 0), eng::Paint::Shade(Color::FromHex(kA), 0.5f));
  // Doubling 0x80 gives 256, which is held at 0xFF, while 0x40 and 0x20 become 0x80 and 0x40.
  EXPECT_EQ(t->GetPixel(1, 0), Color::FromHex(0xFF8040)) << "shading clamps each channel";
}

TEST(PixelArt, OutlineDarkensTheEdgeInsideAndOutsideInkGrowsTheShape) {
  // The 3 by 3 block meets the canvas border on three sides and a clear column on the right; both
  // count as an edge, so (1, 1) is the one pixel left inside.
  auto t = Draw(4, 3, {Fill(Box(0, 0, 3, 3), 'a'), Outline(0.5f)}, Colours());
  const Color edge = eng::Paint::Shade(Color::FromHex(kA), 0.5f);
  // The first element spells out std::pair so that the list's type can be deduced; the bare braces
  // after it take that type.
  for (auto [x, y] : {std::pair{0, 0}, {2, 0}, {0, 2}, {2, 2}, {1, 0}, {2, 1}}) {
    EXPECT_EQ(t->GetPixel(x, y), edge) << x << "," << y;
  }
  EXPECT_EQ(t->GetPixel(1, 1), Color::FromHex(kA)) << "the inside keeps its colour";
  EXPECT_EQ(t->GetPixel(3, 1), Color::clear());

  auto o = Draw(3, 3, {Dot(1, 1, 'a'), OutlineOutside('b')}, Colours());
  // Ink goes to the four direct neighbours of the dot, and the diagonal corners stay clear.
  EXPECT_EQ(Picture(*o), Rows({".b.", "bab", ".b."}));
}

TEST(PixelArt, HighlightLightensOnlyTheTopEdge) {
  // Two full rows with a single pixel on top. A pixel is lit when the one above it is clear, so
  // the bump shades (1, 1) from the effect while its neighbours at y = 1 are lit.
  auto t = Draw(3, 4, {Fill(Box(0, 0, 3, 2), 'a'), Dot(1, 2, 'a'), Highlight(1.5f)}, Colours());
  const Color lit = eng::Paint::Shade(Color::FromHex(kA), 1.5f);
  EXPECT_EQ(t->GetPixel(1, 2), lit) << "the bump's top";
  EXPECT_EQ(t->GetPixel(0, 1), lit);
  EXPECT_EQ(t->GetPixel(2, 1), lit);
  EXPECT_EQ(t->GetPixel(1, 1), Color::FromHex(kA)) << "under the bump: not an edge";
  EXPECT_EQ(t->GetPixel(0, 0), Color::FromHex(kA));
  EXPECT_EQ(t->GetPixel(1, 3), Color::clear());
}

TEST(PixelArt, NoiseRepeatsWithItsSeedAndKeepsToItsBox) {
  // The box starts at y = 1, which leaves the bottom row as a strip that noise must not touch.
  const Look look = {Noise(Box(0, 1, W, H), 'a', "x.")};
  Context one = Colours(), two = Colours();
  one.seed = 11;
  two.seed = 12;
  const std::string first = Picture(*Draw(16, 4, look, one));
  EXPECT_EQ(Picture(*Draw(16, 4, look, one)), first);
  EXPECT_NE(Picture(*Draw(16, 4, look, two)), first);
  // Each row takes 16 characters and a newline, so the last 17 characters are the bottom row.
  EXPECT_EQ(first.substr(first.size() - 17), std::string(16, '.') + "\n") << "the bottom row is outside the box";
  // Both faces of the "x." die have to turn up, or the comparisons above could pass on an evenly
  // filled picture.
  EXPECT_NE(first.find('a'), std::string::npos);
  EXPECT_NE(first.find('.'), std::string::npos);

  EXPECT_EQ(Picture(*Draw(3, 2, {Noise(All(), 'a', "x")}, Colours())), Rows({"aaa", "aaa"})) << "a die of hits only";
  EXPECT_EQ(Picture(*Draw(3, 2, {Noise(All(), 'a', "...")}, Colours())), Rows({"...", "..."}));
  // The mask repeats from the bottom of the box with its last string lowest, so rows 0 and 2 take
  // "x" and row 1 takes ".".
  EXPECT_EQ(Picture(*Draw(3, 3, {Noise(All(), 'a', "x", {".", "x"})}, Colours())), Rows({"aaa", "...", "aaa"}))
      << "masked to every other row";
}

TEST(PixelArt, ScatterPicksPixelsInsideItsBox) {
  Context ctx = Colours();
  // Twenty seeds, since one lucky draw would say little about whether picks can leave the box.
  for (uint64_t seed = 1; seed <= 20; ++seed) {
    ctx.seed = seed;
    auto t = Draw(5, 5, {Scatter(Box(1, 1, 4, 3), 'a', 4)}, ctx);
    int inside = 0;
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 5; ++x) {
        // The same half-open rule as Box: x 1 to 3 and y 1 to 2, six pixels in all.
        const bool in = x >= 1 && x < 4 && y >= 1 && y < 3;
        if (!in) {
          EXPECT_EQ(t->GetPixel(x, y), Color::clear()) << "seed " << seed << " at " << x << "," << y;
        }
        inside += in && t->GetPixel(x, y) != Color::clear();
      }
    // Asks for one pixel and not four, because several picks may land on the same place.
    EXPECT_GE(inside, 1) << "seed " << seed;
  }
  // The box holds a single pixel, so all three picks must fall on it.
  EXPECT_EQ(Picture(*Draw(3, 3, {Scatter(Box(1, 1, 2, 2), 'a', 3)}, Colours())), Rows({"...", ".a.", "..."}));
}

TEST(PixelArt, FlagsChooseOperations) {
  // Chained conditions add up: two When calls need both flags, and two Unless calls are blocked by
  // either one. With "grin" alone the third dot lacks "robot" and the fourth is already blocked,
  // which leaves just the first.
  const Look look = {Dot(0, 0, 'a').When("grin"), Dot(1, 0, 'a').Unless("grin"),
                     Dot(2, 0, 'b').When("grin").When("robot"), Dot(3, 0, 'b').Unless("grin").Unless("robot")};
  Context grin = Colours(), both = Colours(), none = Colours();
  grin.flags = {"grin"};
  both.flags = {"grin", "robot"};
  EXPECT_EQ(Picture(*Draw(4, 1, look, none)), Rows({".a.b"}));
  EXPECT_EQ(Picture(*Draw(4, 1, look, grin)), Rows({"a..."}));
  EXPECT_EQ(Picture(*Draw(4, 1, look, both)), Rows({"a.b."}));
}

TEST(PixelArt, PartsArePaintedWhereTheRowLeavesThem) {
  // The part sits between the fill and the dot, so its place in the painting order can be read
  // from the result: the hair covers the top row and the dot then covers its left end.
  const Look head = {Fill(All(), 'a'), Part("hair"), Dot(0, 1, 'a')};
  Context ctx = Colours();
  // The part is written with H like other operations and lands on the top row of whatever canvas
  // it is painted on.
  ctx.parts = {{"hair", {Fill(Row(H - 1), 'b')}}};
  EXPECT_EQ(Picture(*Draw(3, 2, head, ctx)), Rows({"abb", "aaa"})) << "the part under the later dot";
  EXPECT_EQ(Picture(*Draw(3, 2, head, Colours())), Rows({"aaa", "aaa"})) << "no such part: nothing";

  // A part holding itself stops instead of running forever.
  Context loop = Colours();
  loop.parts = {{"self", {Part("self"), Dot(0, 0, 'a')}}};
  eng::LogCapture log;
  // The dot after the inner part is still painted, so refusing to go deeper does not abandon the
  // rest of the row.
  EXPECT_EQ(Picture(*Draw(2, 1, {Part("self")}, loop)), Rows({"a."}));
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "nest"));
}

TEST(PixelArt, AnEmptySlotSkipsItsOperationAndSaysSo) {
  eng::LogCapture log;
  auto t = Draw(3, 1, {Fill(All(), 'z'), Dot(1, 0, 'a')}, Colours());
  // The fill with the unknown slot is dropped and leaves the canvas clear, while the dot after it
  // is painted as usual.
  EXPECT_EQ(Picture(*t), Rows({".a."}));
  EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "'z'"));
}

TEST(PixelArt, ARowOfAFaceOnATinyCanvas) {
  // A 5 x 4 face: skin, eyes mirrored from one dot, a grin only for grinning looks, the outline.
  const Look face = {Fill(All(), 'a'), Dot(1, 2, 'b').Mirrored(), Fill(Box(1, 1, W - 1, 2), 'b').When("grin"),
                     Outline(0.5f)};
  Context ctx = Colours();
  auto plain = Draw(5, 4, face, ctx);
  // The border reads '?' because the outline shaded it. On the upper inner row the dot at x = 1 is
  // mirrored to 5 - 1 - 1 = 3.
  EXPECT_EQ(Picture(*plain), Rows({"?????", "?bab?", "?aaa?", "?????"}));
  for (int x = 0; x < 5; ++x) {
    // '?' would match any unknown colour, so the bottom row is compared with the exact shade as
    // well.
    EXPECT_EQ(plain->GetPixel(x, 0), eng::Paint::Shade(Color::FromHex(kA), 0.5f)) << x;
  }
  ctx.flags = {"grin"};
  // The grin covers x from 1 up to W - 1 = 4, exclusive, on row 1, so three pixels change and the
  // outline stays where it was.
  EXPECT_EQ(Picture(*Draw(5, 4, face, ctx)), Rows({"?????", "?bab?", "?bbb?", "?????"}));
}

}  // namespace

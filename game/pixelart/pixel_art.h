// The pixel-art kit: a look is a list of drawing operations, written as data in a row of a table,
// and painted into the CPU pixels of a point-filtered texture shown at 16 pixels per unit.
//
// Coordinates are pixels from the bottom-left corner, y up. A box runs from its corner (x0, y0),
// included, to (x1, y1), excluded; Rect(x, y, w, h) is the same box by size. Any coordinate may
// follow the canvas size through W and H, in integer maths as written (W / 2 - 1, H * 5 / 9).
// Inks are palette slots (a char, with an optional shade factor), literal colours or kClear; what
// the slots hold comes with each drawing, so one row serves every colourway. Everything clips to
// the canvas. A row reads like this:
//
//   using namespace pixelart;
//   const Look kVisorHead = {
//       Fill(All(), 's'),
//       Gradient(All(), Ink('s', 0.82f), Ink('s', 1.08f)).OverOpaque(),  // light top, dark chin
//       Fill(Box(1, H / 2, W - 1, H / 2 + 2), Rgb(0x35E0FF)),             // the visor band
//       Dot(W / 2 - 2, H - 3, 'e').Mirrored(),                            // both eyes
//       Stamp(W / 2 - 1, 1, {"a.a",
//                            ".a."}).When("grin"),                        // only for grinning looks
//       Fill(Row(H - 1), kClear),
//       Outline(0.6f),
//   };
//   auto tex = Draw(9, 9, kVisorHead, {.palette = {{'s', 0x9AA3AC}, {'e', 0x1A1A2A}, {'a', 0xFFFFFF}},
//                                      .flags = {"grin"}});
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/random.h"
#include "engine/math/math.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"

namespace pixelart {

inline constexpr float kPixelsPerUnit = 16.0f;

// ---------------------------------------------------------------- coordinates

// (mul * size + pre) / div + post, size being the canvas width (W), height (H) or nothing (a
// plain number). Built by writing W, H and numbers with + - * /.
struct Expr {
  enum class Size : uint8_t { None, Width, Height };
  Size size = Size::None;
  int mul = 0, pre = 0, div = 1, post = 0;

  constexpr Expr(int n = 0) : post(n) {}  // NOLINT: a plain number is a coordinate
  constexpr Expr(Size s, int m) : size(s), mul(m) {}

  int Eval(int w, int h) const;
  // Without rounding, for circle centres and polygon corners: W / 2 of a 9 pixel canvas is 4.5.
  float EvalExact(int w, int h) const;
};
inline constexpr Expr W{Expr::Size::Width, 1};
inline constexpr Expr H{Expr::Size::Height, 1};
Expr operator+(Expr e, int n);
Expr operator-(Expr e, int n);
Expr operator*(Expr e, int k);
// Divides what is written before it: (W - 2) / 2. A second division is refused (logged).
Expr operator/(Expr e, int k);
// Sums where one side is a plain number, or both the same size undivided.
Expr operator+(Expr a, Expr b);

struct Box {
  Expr x0, y0, x1, y1;
};
struct Point {
  Expr x, y;
};
inline Box All() { return {0, 0, W, H}; }
inline Box Row(Expr y) { return {0, y, W, y + 1}; }
inline Box Column(Expr x) { return {x, 0, x + 1, H}; }
inline Box Rect(Expr x, Expr y, Expr w, Expr h) { return {x, y, x + w, y + h}; }

// ---------------------------------------------------------------- colours

struct Ink {
  enum class Source : uint8_t { Slot, Literal, Clear };
  Source source = Source::Clear;
  char slot = 0;
  eng::Color color;    // a literal's
  float shade = 1.0f;  // rgb times this (clamped), as eng::Paint::Shade

  Ink() = default;
  Ink(char s, float f = 1.0f) : source(Source::Slot), slot(s), shade(f) {}  // NOLINT: slots read as chars
};
// A literal colour (0xRRGGBB or a colour of the game's palette), optionally shaded.
Ink Rgb(eng::Color c, float shade = 1.0f);
inline Ink Rgb(uint32_t rgb, float shade = 1.0f) { return Rgb(eng::Color::FromHex(rgb), shade); }
inline const Ink kClear{};
inline const Ink kWhite = Rgb(eng::Color::white());

// The colours a drawing's slots hold.
class Palette {
 public:
  Palette() = default;
  Palette(std::initializer_list<std::pair<char, uint32_t>> slots);
  void Set(char slot, eng::Color c);
  void Set(char slot, uint32_t rgb) { Set(slot, eng::Color::FromHex(rgb)); }
  // False when the slot holds nothing.
  bool Resolve(const Ink& ink, eng::Color& out) const;

 private:
  static constexpr int kSlots = 128;
  eng::Color colors_[kSlots]{};
  bool set_[kSlots]{};
};

// ---------------------------------------------------------------- operations

enum class Direction : uint8_t { Horizontal, Vertical, Diagonal };

struct Op;
using Look = std::vector<Op>;

struct Op {
  enum class Kind : uint8_t {
    Fill, Frame, RoundRect, Ellipse, Circle, Polygon, Line, Gradient, Stripes, Dither, Noise, Scatter,
    Stamp, Outline, OutlineOutside, Highlight, MirrorX, Part,
  };
  Kind kind = Kind::Fill;
  Box box;
  Ink ink, ink2;
  int n = 0, m = 0;  // radius, thickness, period, count, dice...
  float f = 0.0f;    // circle radius, line width, shade factor
  Point p0, p1;
  std::vector<Point> points;
  std::vector<std::string> rows;  // dither tile and stamp, top row first
  Direction direction = Direction::Horizontal;
  std::string name;  // Part; Noise's die
  bool mirrored = false, overOpaque = false;
  std::vector<std::string> when, unless;

  // Also paints the mirror image about the canvas's vertical centre line.
  Op Mirrored() const;
  // Writes only over opaque pixels, keeping their alpha (shading a shape already drawn).
  Op OverOpaque() const;
  // Painted only when the drawing has (or has not) this flag; several must all hold.
  Op When(std::string flag) const;
  Op Unless(std::string flag) const;
};

Op Fill(Box b, Ink ink);
Op Dot(Expr x, Expr y, Ink ink);
// A rectangle's border, `thickness` pixels wide, inside the box.
Op Frame(Box b, Ink ink, int thickness = 1);
// Corners rounded with this radius in pixels (cut to half the shorter side).
Op RoundRect(Box b, int radius, Ink ink);
// The ellipse inscribed in the box: pixels whose centre lies inside it.
Op Ellipse(Box b, Ink ink);
// Pixels whose centre lies within radius of (cx, cy), taken exactly (pixel centres are at +0.5).
Op Circle(Expr cx, Expr cy, float radius, Ink ink);
// Pixels whose centre lies inside the polygon (corner points, even-odd rule).
Op Polygon(std::vector<Point> corners, Ink ink);
// From pixel (x0, y0) to pixel (x1, y1), both included; wider than one pixel it is the pixels whose
// centre lies within width / 2 of the segment between the two pixel centres.
Op Line(Point from, Point to, Ink ink, float width = 1.0f);
// Bottom colour on the box's bottom row to top colour on its top row (or left to right).
Op Gradient(Box b, Ink bottom, Ink top, Direction d = Direction::Vertical);
// Stripes `thickness` pixels thick every `period`, counted from the box's bottom-left corner.
Op Stripes(Box b, Ink ink, int period, int thickness = 1, Direction d = Direction::Horizontal);
// The tile repeated over the box from its bottom-left corner: a pixel under a non-'.' cell gets ink.
Op Dither(Box b, Ink ink, std::vector<std::string> tile);
// Every pixel of the box on the canvas (or, with a mask tile as Dither's, every marked one),
// bottom row first, rolls a die whose faces are the chars of `die` and takes ink on a non-'.'
// face: "x." is one in two, ".xx" two in three. Seeded by the drawing, so it paints the same
// pixels every run.
Op Noise(Box b, Ink ink, std::string die, std::vector<std::string> mask = {});
// `count` pixels picked in the box (each y drawn before its x), from the same stream.
Op Scatter(Box b, Ink ink, int count);
// Little pixel pictures: each char is a palette slot, '.' leaves the pixel; (x, y) is the
// bottom-left of the picture, whose first row is its top.
Op Stamp(Expr x, Expr y, std::vector<std::string> rows);
// Darkens every opaque pixel touching a see-through one or the edge (inside the shape).
Op Outline(float darken = 0.55f);
// Paints ink around the shape, a pixel outside it.
Op OutlineOutside(Ink ink);
// Lightens the opaque pixels whose upper neighbour is see-through or the edge.
Op Highlight(float lighten = 1.25f);
// Copies the left half, mirrored, over the right half.
Op MirrorX();
// Paints the look the drawing supplies under this name (a character's hair), or nothing.
Op Part(std::string name);

Look operator+(Look a, const Look& b);

// ---------------------------------------------------------------- drawing

struct Context {
  Palette palette;
  uint64_t seed = 0;
  std::vector<std::string> flags;
  std::vector<std::pair<std::string, Look>> parts;
};

// The stream a drawing of this seed rolls its noise from.
eng::RandomStream NoiseStream(uint64_t seed);
// A clear point-filtered canvas of w x h pixels.
std::shared_ptr<eng::Texture> NewCanvas(int w, int h);
// Paints the look over what the texture holds.
void Paint(eng::Texture& tex, const Look& look, const Context& ctx = {});
// A new canvas with the look painted.
std::shared_ptr<eng::Texture> Draw(int w, int h, const Look& look, const Context& ctx = {});
// A sprite of the whole texture with this pivot, at 16 pixels per unit.
std::shared_ptr<eng::Sprite> WholeSprite(const std::shared_ptr<eng::Texture>& tex, eng::Vector2 pivot = {0.5f, 0.5f});

}  // namespace pixelart

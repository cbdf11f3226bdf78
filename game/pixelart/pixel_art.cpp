// The pixel-art kit's painter. Shapes the engine already draws (rectangles, rounded rectangles,
// ellipses, circles, one-pixel lines, gradients, stripes) are drawn by it into a scratch canvas and
// copied over, so sprites painted either way agree pixel for pixel; the copy is where mirroring and
// painting over the opaque pixels only happen, for every operation alike.
#include "game/pixelart/pixel_art.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/render/paint.h"

namespace pixelart {

using eng::Color;
using eng::Texture;

// ---------------------------------------------------------------- coordinates

namespace {
// Turns a Look, a list of Op records, into pixels on a texture. The builder functions only fill in
// records; coordinates stay as Expr formulas and colours as Ink until a Painter resolves them
// against the canvas size and the Context's palette. Painter::Run filters the operations by flags
// and Do dispatches the rest in list order, so later ones paint over earlier ones. A single random
// stream, seeded from the Context, serves the whole run, parts included. Mistakes in a look are
// logged and the offending step is dropped or left unchanged, while the painting goes on.
void Refuse(const char* what) { eng::Log::Error(std::string("pixelart: ") + what); }
// A constant has no size to follow and yields 0, which removes the mul term from both evaluations.
int SizeOf(const Expr& e, int w, int h) {
  return e.size == Expr::Size::Width ? w : e.size == Expr::Size::Height ? h : 0;
}
}  // namespace

// Integer division drops the fraction before post is added: w / 2 - 1 on a canvas 15 wide is 15 /
// 2 - 1 = 6, where EvalExact gives 6.5. Boxes and line ends use this form; polygon corners and
// circle centres use the exact one.
int Expr::Eval(int w, int h) const { return (mul * SizeOf(*this, w, h) + pre) / div + post; }

float Expr::EvalExact(int w, int h) const {
  return static_cast<float>(mul * SizeOf(*this, w, h) + pre) / static_cast<float>(div) + static_cast<float>(post);
}

Expr operator+(Expr e, int n) {
  e.post += n;
  return e;
}
Expr operator-(Expr e, int n) { return e + (-n); }

// Multiplying is allowed only while div is 1, since a scaled numerator would round differently
// from a scaled result: 15 / 2 * 2 is 14, but 15 * 2 / 2 is 15. A refused expression comes back
// unchanged.
Expr operator*(Expr e, int k) {
  if (e.div != 1) {
    Refuse("a coordinate is multiplied after a division; write the multiplication first");
    return e;
  }
  e.mul *= k;
  e.pre *= k;
  e.post *= k;
  return e;
}

Expr operator/(Expr e, int k) {
  if (e.div != 1 || k <= 0) {
    Refuse("a coordinate is divided twice or by a number below 1");
    return e;
  }
  // What was added so far must be divided too, so post moves into pre and later additions start
  // from 0. For (w + 3) / 2 on a width of 16 this gives (16 + 3) / 2 = 9.
  e.pre += e.post;
  e.post = 0;
  e.div = k;
  return e;
}

Expr operator+(Expr a, Expr b) {
  // A side that does not follow the canvas folds into a plain number and joins the other side's
  // post. The fold uses integer division, so a constant 3 / 2 adds 1 even when the sum is later
  // evaluated exactly.
  if (b.size == Expr::Size::None || b.mul == 0) return a + ((b.pre / b.div) + b.post);
  if (a.size == Expr::Size::None || a.mul == 0) return b + ((a.pre / a.div) + a.post);
  // One Expr holds a single size and a single divisor, so only undivided terms of the same size
  // merge: w + w becomes mul 2. Both w + h and w / 2 + w / 2 are refused and yield the left
  // operand alone.
  if (a.size == b.size && a.div == 1 && b.div == 1) {
    a.mul += b.mul;
    a.pre += b.pre;
    a.post += b.post;
    return a;
  }
  Refuse("two coordinates that both follow the canvas size cannot be added; use a Box");
  return a;
}

// ---------------------------------------------------------------- colours

Ink Rgb(Color c, float shade) {
  Ink i;
  i.source = Ink::Source::Literal;
  i.color = c;
  i.shade = shade;
  return i;
}

Palette::Palette(std::initializer_list<std::pair<char, uint32_t>> slots) {
  for (const auto& [slot, rgb] : slots) Set(slot, rgb);
}

void Palette::Set(char slot, Color c) {
  // The unsigned cast turns a negative char into a large index, which the range check then
  // rejects, instead of an index before the array.
  const auto i = static_cast<unsigned char>(slot);
  if (i >= kSlots) {
    Refuse("palette slots are ASCII characters");
    return;
  }
  colors_[i] = c;
  set_[i] = true;
}

// Returns false, with out untouched, only for a slot that is out of range or was never set. Clear
// is a successful result, so an operation with that ink still writes transparent pixels.
bool Palette::Resolve(const Ink& ink, Color& out) const {
  switch (ink.source) {
    case Ink::Source::Clear:
      out = Color::clear();
      return true;
    case Ink::Source::Literal:
      out = eng::Paint::Shade(ink.color, ink.shade);
      return true;
    case Ink::Source::Slot: {
      const auto i = static_cast<unsigned char>(ink.slot);
      if (i >= kSlots || !set_[i]) return false;
      out = ink.shade == 1.0f ? colors_[i] : eng::Paint::Shade(colors_[i], ink.shade);
      return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------- operations

Op Op::Mirrored() const {
  // The modifiers change a copy, so they can be chained on a builder's result and a shared Op
  // stays as it was. Mirroring and the opaque test act in Put, so they have no effect on Outline,
  // OutlineOutside, Highlight, MirrorX or Part, which do not go through it.
  Op o = *this;
  o.mirrored = true;
  return o;
}
Op Op::OverOpaque() const {
  Op o = *this;
  o.overOpaque = true;
  return o;
}
Op Op::When(std::string flag) const {
  Op o = *this;
  // Names accumulate over repeated calls: the operation runs when all its when flags are present
  // and none of its unless flags is.
  o.when.push_back(std::move(flag));
  return o;
}
Op Op::Unless(std::string flag) const {
  Op o = *this;
  o.unless.push_back(std::move(flag));
  return o;
}

namespace {
// The generic fields n, m, f, p0, rows and name mean something different for each kind, so a
// builder and its case in Painter::Do must change together.
Op Make(Op::Kind k, Box b, Ink ink) {
  Op o;
  o.kind = k;
  o.box = b;
  o.ink = ink;
  return o;
}
}  // namespace

Op Fill(Box b, Ink ink) { return Make(Op::Kind::Fill, b, ink); }
// Boxes exclude their far edges, so x to x + 1 covers exactly one pixel.
Op Dot(Expr x, Expr y, Ink ink) { return Make(Op::Kind::Fill, {x, y, x + 1, y + 1}, ink); }
Op Frame(Box b, Ink ink, int thickness) {
  Op o = Make(Op::Kind::Frame, b, ink);
  o.n = thickness;
  return o;
}
Op RoundRect(Box b, int radius, Ink ink) {
  Op o = Make(Op::Kind::RoundRect, b, ink);
  o.n = radius;
  return o;
}
Op Ellipse(Box b, Ink ink) { return Make(Op::Kind::Ellipse, b, ink); }
Op Circle(Expr cx, Expr cy, float radius, Ink ink) {
  Op o = Make(Op::Kind::Circle, {}, ink);
  o.p0 = {cx, cy};
  o.f = radius;
  return o;
}
Op Polygon(std::vector<Point> corners, Ink ink) {
  Op o = Make(Op::Kind::Polygon, {}, ink);
  o.points = std::move(corners);
  return o;
}
Op Line(Point from, Point to, Ink ink, float width) {
  Op o = Make(Op::Kind::Line, {}, ink);
  o.p0 = from;
  o.p1 = to;
  o.f = width;
  return o;
}
Op Gradient(Box b, Ink bottom, Ink top, Direction d) {
  // The first ink is where the blend starts: the bottom of a vertical gradient, the left of a
  // horizontal one.
  Op o = Make(Op::Kind::Gradient, b, bottom);
  o.ink2 = top;
  o.direction = d;
  return o;
}
Op Stripes(Box b, Ink ink, int period, int thickness, Direction d) {
  Op o = Make(Op::Kind::Stripes, b, ink);
  o.n = period;
  o.m = thickness;
  o.direction = d;
  return o;
}
Op Dither(Box b, Ink ink, std::vector<std::string> tile) {
  Op o = Make(Op::Kind::Dither, b, ink);
  o.rows = std::move(tile);
  return o;
}
Op Noise(Box b, Ink ink, std::string die, std::vector<std::string> mask) {
  Op o = Make(Op::Kind::Noise, b, ink);
  o.name = std::move(die);
  o.rows = std::move(mask);
  return o;
}
Op Scatter(Box b, Ink ink, int count) {
  Op o = Make(Op::Kind::Scatter, b, ink);
  o.n = count;
  return o;
}
Op Stamp(Expr x, Expr y, std::vector<std::string> rows) {
  // The ink here is a placeholder; each character of the rows names its own palette slot when the
  // stamp is drawn.
  Op o = Make(Op::Kind::Stamp, {}, kClear);
  o.p0 = {x, y};
  o.rows = std::move(rows);
  return o;
}
Op Outline(float darken) {
  Op o = Make(Op::Kind::Outline, {}, kClear);
  o.f = darken;
  return o;
}
Op OutlineOutside(Ink ink) { return Make(Op::Kind::OutlineOutside, {}, ink); }
Op Highlight(float lighten) {
  Op o = Make(Op::Kind::Highlight, {}, kClear);
  o.f = lighten;
  return o;
}
Op MirrorX() { return Make(Op::Kind::MirrorX, {}, kClear); }
Op Part(std::string name) {
  Op o = Make(Op::Kind::Part, {}, kClear);
  o.name = std::move(name);
  return o;
}

// The right-hand look is appended, so it paints over the left-hand one.
Look operator+(Look a, const Look& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// ---------------------------------------------------------------- drawing

eng::RandomStream NoiseStream(uint64_t seed) {
  // The same seed gives the same stream, which makes a painting repeatable. Multiplying by an odd
  // number and xoring a constant is reversible in 64 bits, so different seeds stay different.
  return eng::RandomStream(0x9E3779B97F4A7C15ull ^ (seed * 0x100000001B3ull));
}

std::shared_ptr<Texture> NewCanvas(int w, int h) { return Texture::Create(w, h, eng::FilterMode::Point); }

std::shared_ptr<eng::Sprite> WholeSprite(const std::shared_ptr<Texture>& tex, eng::Vector2 pivot) {
  return eng::Sprite::Create(tex, eng::Rect{0, 0, static_cast<float>(tex->width()), static_cast<float>(tex->height())},
                             pivot, kPixelsPerUnit);
}

namespace {

// Parts may hold parts; deeper than this is a look that holds itself.
constexpr int kMaxPartDepth = 8;
// Scratch pixels no operation wrote.
constexpr Color kUnwritten{0.0f, 0.0f, 0.0f, -1.0f};
// The threshold lies between the -1 marker and 0, so fully transparent pixels count as written and
// a clear ink can erase.
bool Written(Color c) { return c.a > -0.5f; }
bool Opaque(Color c) { return c.a >= eng::Paint::kOpaque; }

class Painter {
 public:
  Painter(Texture& tex, const Context& ctx)
      : tex_(tex), ctx_(ctx), w_(tex.width()), h_(tex.height()), rng_(NoiseStream(ctx.seed)),
        scratch_(Texture::Create(w_, h_, eng::FilterMode::Point)) {}

  // An operation without flags passes both tests, as all_of is true and any_of false on an empty
  // list. A skipped operation draws nothing from the random stream, so toggling a Noise or Scatter
  // changes the random pixels of those after it.
  void Run(const Look& look, int depth) {
    for (const Op& op : look) {
      if (!std::all_of(op.when.begin(), op.when.end(), [&](const std::string& f) { return HasFlag(f); })) continue;
      if (std::any_of(op.unless.begin(), op.unless.end(), [&](const std::string& f) { return HasFlag(f); })) continue;
      Do(op, depth);
    }
  }

 private:
  bool HasFlag(const std::string& f) const {
    return std::find(ctx_.flags.begin(), ctx_.flags.end(), f) != ctx_.flags.end();
  }

  // The caller skips its work on false: the whole operation for most kinds, but a single cell in a
  // stamp.
  bool InkOf(const Ink& ink, Color& out) const {
    if (ctx_.palette.Resolve(ink, out)) return true;
    eng::Log::Warning(std::string("pixelart: palette slot '") + ink.slot + "' holds no colour; the operation is skipped");
    return false;
  }

  int X(const Expr& e) const { return e.Eval(w_, h_); }
  eng::RectInt RectOf(const Box& b) const {
    const int x0 = X(b.x0), y0 = X(b.y0), x1 = X(b.x1), y1 = X(b.y1);
    // A box whose far edge falls before its near one becomes empty instead of getting a negative
    // size, which can happen when a formula meets a small canvas.
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
  }

  // One pixel of an operation: clipped, over opaque pixels only when asked, and mirrored.
  void Put(const Op& op, int x, int y, Color c) {
    PutOne(op, x, y, c);
    // The mirror of column x is w - 1 - x, so on a width of 16 column 3 pairs with 12. The middle
    // column of an odd width is its own mirror and is written once.
    if (op.mirrored && w_ - 1 - x != x) PutOne(op, w_ - 1 - x, y, c);
  }
  void PutOne(const Op& op, int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    if (op.overOpaque) {
      const Color old = tex_.GetPixel(x, y);
      if (!Opaque(old)) return;
      // Keeping the old alpha means such paint recolours the picture without changing its outline.
      c = c.WithAlpha(old.a);
    }
    tex_.SetPixel(x, y, c);
  }

  // Lets the engine draw into the scratch canvas, then copies what it wrote.
  template <typename Draw>
  void ThroughScratch(const Op& op, Draw draw) {
    // The scratch canvas is shared by all operations, so it must be reset each time or the
    // previous shape would be copied again. Reset and copy cover the full canvas however small the
    // box is.
    scratch_->Fill(kUnwritten);
    draw(*scratch_);
    const std::vector<Color>& px = scratch_->pixels();
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) {
        const Color c = px[static_cast<size_t>(y) * w_ + x];
        if (Written(c)) Put(op, x, y, c);
      }
  }

  void Do(const Op& op, int depth) {
    using K = Op::Kind;
    Color c, c2;
    switch (op.kind) {
      case K::Fill:
        if (InkOf(op.ink, c)) ThroughScratch(op, [&](Texture& t) { eng::Paint::FillRect(t, RectOf(op.box), c); });
        break;
      case K::Frame:
        if (InkOf(op.ink, c)) DoFrame(op, c);
        break;
      case K::RoundRect:
        if (InkOf(op.ink, c))
          ThroughScratch(op, [&](Texture& t) { eng::Paint::FillRoundedRect(t, RectOf(op.box), op.n, c); });
        break;
      case K::Ellipse:
        if (InkOf(op.ink, c)) ThroughScratch(op, [&](Texture& t) { eng::Paint::FillEllipse(t, RectOf(op.box), c); });
        break;
      case K::Circle:
        if (InkOf(op.ink, c))
          ThroughScratch(op, [&](Texture& t) {
            eng::Paint::FillCircle(t, op.p0.x.EvalExact(w_, h_), op.p0.y.EvalExact(w_, h_), op.f, c);
          });
        break;
      case K::Polygon:
        if (InkOf(op.ink, c)) DoPolygon(op, c);
        break;
      case K::Line:
        if (InkOf(op.ink, c)) DoLine(op, c);
        break;
      case K::Gradient:
        if (InkOf(op.ink, c) && InkOf(op.ink2, c2)) DoGradient(op, c, c2);
        break;
      case K::Stripes:
        // Checked before the ink is resolved, so a bad period or thickness is reported even if the
        // slot is empty too.
        if (op.n <= 0 || op.m <= 0) {
          Refuse("stripes need a positive period and thickness");
          break;
        }
        if (InkOf(op.ink, c))
          ThroughScratch(op, [&](Texture& t) {
            const auto dir = op.direction == Direction::Horizontal ? eng::Paint::StripeDirection::Horizontal
                             : op.direction == Direction::Vertical ? eng::Paint::StripeDirection::Vertical
                                                                   : eng::Paint::StripeDirection::Diagonal;
            eng::Paint::Stripes(t, RectOf(op.box), c, op.n, op.m, dir, false);
          });
        break;
      case K::Dither:
        if (InkOf(op.ink, c)) DoDither(op, c);
        break;
      case K::Noise:
        if (InkOf(op.ink, c)) DoNoise(op, c);
        break;
      case K::Scatter:
        if (InkOf(op.ink, c)) DoScatter(op, c);
        break;
      case K::Stamp:
        DoStamp(op);
        break;
      case K::Outline:
        eng::Paint::Outline(tex_, op.f);
        break;
      case K::OutlineOutside:
        if (InkOf(op.ink, c)) eng::Paint::OutlineOutside(tex_, c);
        break;
      case K::Highlight:
        DoHighlight(op);
        break;
      case K::MirrorX:
        // Copies the left half over the right, transparent pixels included, so anything painted on
        // the right before this is lost. With a width of 5, columns 0 and 1 go to 4 and 3, and
        // column 2 stays.
        for (int y = 0; y < h_; ++y)
          for (int x = 0; x < w_ / 2; ++x) tex_.SetPixel(w_ - 1 - x, y, tex_.GetPixel(x, y));
        break;
      case K::Part:
        // Stops endless recursion when a part includes itself, directly or through another part.
        // The top look is depth 0, so eight levels of parts can run below it.
        if (depth >= kMaxPartDepth) {
          Refuse("parts nest too deep (a look holding itself?)");
          break;
        }
        // Every part with this name runs, in list order; a name that matches none draws nothing
        // and logs nothing.
        for (const auto& [name, look] : ctx_.parts)
          if (name == op.name) Run(look, depth + 1);
        break;
    }
  }

  void DoFrame(const Op& op, Color c) {
    const eng::RectInt r = RectOf(op.box);
    const int t = std::max(1, op.n);
    for (int y = std::max(r.y, 0); y < std::min(r.y + r.height, h_); ++y)
      for (int x = std::max(r.x, 0); x < std::min(r.x + r.width, w_); ++x) {
        // Measured from the unclipped box, so a frame hanging over the canvas edge is cut off
        // there and gets no extra border. A box from 0 to 8 with thickness 2 leaves columns 2 to 5
        // open.
        const bool inner = x >= r.x + t && x < r.x + r.width - t && y >= r.y + t && y < r.y + r.height - t;
        if (!inner) Put(op, x, y, c);
      }
  }

  // Tests each pixel centre with the even-odd rule: every edge crossed to the right of it flips
  // inside. Corners (2,2), (6,2), (6,6) and (2,6) therefore fill pixels 2 to 5 both ways, and
  // areas a self-crossing outline covers twice stay empty.
  void DoPolygon(const Op& op, Color c) {
    const size_t n = op.points.size();
    if (n < 3) return;
    std::vector<float> xs(n), ys(n);
    for (size_t i = 0; i < n; ++i) {
      xs[i] = op.points[i].x.EvalExact(w_, h_);
      ys[i] = op.points[i].y.EvalExact(w_, h_);
    }
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) {
        const float px = x + 0.5f, py = y + 0.5f;
        bool inside = false;
        // An edge counts only if its ends lie on different sides of py. This skips horizontal
        // edges, which would divide by zero, and counts a corner shared by two edges correctly.
        for (size_t i = 0, j = n - 1; i < n; j = i++)
          if ((ys[i] > py) != (ys[j] > py) && px < (xs[j] - xs[i]) * (py - ys[i]) / (ys[j] - ys[i]) + xs[i])
            inside = !inside;
        if (inside) Put(op, x, y, c);
      }
  }

  void DoLine(const Op& op, Color c) {
    const int x0 = X(op.p0.x), y0 = X(op.p0.y), x1 = X(op.p1.x), y1 = X(op.p1.y);
    if (!(op.f > 1.0f)) {
      ThroughScratch(op, [&](Texture& t) { eng::Paint::Line(t, x0, y0, x1, y1, c); });
      return;
    }
    // A capsule round the segment between the two pixel centres.
    const float ax = x0 + 0.5f, ay = y0 + 0.5f, bx = x1 + 0.5f, by = y1 + 0.5f;
    const float dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
    const float r = op.f * 0.5f;
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) {
        const float px = x + 0.5f, py = y + 0.5f;
        // The nearest point of the segment, as a fraction from 0 to 1; the clamp gives the round
        // ends. Equal ends have no length, so t is 0 and the line becomes a disc. From (2,5) to
        // (6,5) with width 3, the radius 1.5 covers rows 4 to 6 and columns 1 to 7.
        const float t = len2 > 0.0f ? std::clamp(((px - ax) * dx + (py - ay) * dy) / len2, 0.0f, 1.0f) : 0.0f;
        const float qx = ax + t * dx - px, qy = ay + t * dy - py;
        if (qx * qx + qy * qy <= r * r) Put(op, x, y, c);
      }
  }

  void DoGradient(const Op& op, Color from, Color to) {
    const eng::RectInt r = RectOf(op.box);
    if (op.direction != Direction::Horizontal) {
      ThroughScratch(op, [&](Texture& t) { eng::Paint::VerticalGradient(t, r, from, to, false); });
      return;
    }
    for (int x = std::max(r.x, 0); x < std::min(r.x + r.width, w_); ++x) {
      // Counted from the box's own left edge, so clipping does not shift the blend. Four columns
      // get 0, 1/3, 2/3 and 1; a single column takes the first colour, avoiding a division by
      // zero.
      const float t = r.width > 1 ? static_cast<float>(x - r.x) / static_cast<float>(r.width - 1) : 0.0f;
      const Color c = Color::Lerp(from, to, t);
      for (int y = std::max(r.y, 0); y < std::min(r.y + r.height, h_); ++y) Put(op, x, y, c);
    }
  }

  // A cell of a tile repeated from the box's bottom-left; the tile's first row is its top.
  static bool Marked(const std::vector<std::string>& tile, int dx, int dy) {
    const int th = static_cast<int>(tile.size());
    // Flips the row order, so in a tile of two rows dy 0 reads row 1 and dy 1 reads row 0. The
    // tile must have a row, and dx and dy must not be negative; the callers check for the first
    // and start their loops inside the box for the second.
    const std::string& row = tile[static_cast<size_t>(th - 1 - dy % th)];
    if (row.empty()) return false;
    const char cell = row[static_cast<size_t>(dx % static_cast<int>(row.size()))];
    return cell != '.' && cell != ' ';
  }

  void DoDither(const Op& op, Color c) {
    if (op.rows.empty()) return;
    const eng::RectInt r = RectOf(op.box);
    for (int y = std::max(r.y, 0); y < std::min(r.y + r.height, h_); ++y)
      for (int x = std::max(r.x, 0); x < std::min(r.x + r.width, w_); ++x)
        if (Marked(op.rows, x - r.x, y - r.y)) Put(op, x, y, c);
  }

  void DoNoise(const Op& op, Color c) {
    if (op.name.empty()) return;
    const int sides = static_cast<int>(op.name.size());
    const eng::RectInt r = RectOf(op.box);
    for (int y = std::max(r.y, 0); y < std::min(r.y + r.height, h_); ++y)
      for (int x = std::max(r.x, 0); x < std::min(r.x + r.width, w_); ++x) {
        // The mask is tested before the roll, so masked cells use no random numbers, and neither
        // do cells outside the canvas. Changing the mask or the box thus alters later random
        // operations as well.
        if (!op.rows.empty() && !Marked(op.rows, x - r.x, y - r.y)) continue;
        // Each character of the name is one face of the die: with "#..." one face in four paints.
        // A face only decides whether to paint; the colour is always the operation's ink.
        const char face = op.name[static_cast<size_t>(rng_.Range(0, sides))];
        if (face != '.' && face != ' ') Put(op, x, y, c);
      }
  }

  void DoScatter(const Op& op, Color c) {
    const eng::RectInt r = RectOf(op.box);
    for (int i = 0; i < op.n; ++i) {
      // The row is rolled before the column, and swapping the two would change every picture made
      // from an existing seed. Points may coincide, so count is the most pixels that can be hit,
      // before mirroring.
      const int y = rng_.Range(r.y, r.y + r.height);
      const int x = rng_.Range(r.x, r.x + r.width);
      Put(op, x, y, c);
    }
  }

  void DoStamp(const Op& op) {
    const int x0 = X(op.p0.x), y0 = X(op.p0.y);
    const int rows = static_cast<int>(op.rows.size());
    for (int i = 0; i < rows; ++i) {
      const std::string& row = op.rows[static_cast<size_t>(i)];
      for (size_t j = 0; j < row.size(); ++j) {
        if (row[j] == '.' || row[j] == ' ') continue;
        Color c;
        // The last row lands on y0 and the first on top: three rows at y0 = 4 go to 6, 5 and 4.
        if (InkOf(Ink(row[j]), c)) Put(op, x0 + static_cast<int>(j), y0 + rows - 1 - i, c);
      }
    }
  }

  // Lights the top pixel of each vertical run of opaque pixels, including those under a hole in
  // the picture. The canvas's top row counts as having nothing above it.
  void DoHighlight(const Op& op) {
    // Decided from the picture before this operation, so a lit pixel does not light the next.
    const std::vector<Color> src = tex_.GetPixels();
    auto at = [&](int x, int y) { return src[static_cast<size_t>(y) * w_ + x]; };
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x)
        if (Opaque(at(x, y)) && (y == h_ - 1 || !Opaque(at(x, y + 1))))
          tex_.SetPixel(x, y, eng::Paint::Shade(at(x, y), op.f));
  }

  Texture& tex_;
  const Context& ctx_;
  // Must stay declared before scratch_, because members are initialised in declaration order and
  // the scratch canvas is created with this size.
  int w_, h_;
  eng::RandomStream rng_;
  std::shared_ptr<Texture> scratch_;
};

}  // namespace

// Each call builds a new Painter, so the random stream restarts from the seed: two calls with the
// same Context repeat the same rolls, while one call with the joined looks continues them.
void Paint(Texture& tex, const Look& look, const Context& ctx) { Painter(tex, ctx).Run(look, 0); }

std::shared_ptr<Texture> Draw(int w, int h, const Look& look, const Context& ctx) {
  std::shared_ptr<Texture> t = NewCanvas(w, h);
  Paint(*t, look, ctx);
  return t;
}

}  // namespace pixelart

/*
 * Draws the triangles of a draw list into a 32-bit RGBA frame in memory, and keeps a copy of an
 * earlier list and picture for comparing and reusing. DrawCommandTris clips each command, sends
 * index sextets that form an upright rectangle to DrawAxisQuad, and solves other triangles row by
 * row as spans. Positions are snapped to fixed point first, so both routes decide coverage in
 * exact integers. Coordinates run y up while the frame stores its top row first, which is why rows
 * are addressed as h - 1 - y. Texels come from the byte copies made by SoftTexture::CopyFrom.
 */
#include "engine/render/soft_raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace eng::detail {

namespace {

constexpr int kSub = 8;  // fixed point: 1/256 pixel
// One pixel in fixed-point units, so 1.5 pixels is 384.
constexpr int64_t kOne = int64_t(1) << kSub;

// 64 bits because Edge multiplies two of these: 8192 pixels is 2^21 units, and a product of two
// such lengths is 2^42.
struct FP {
  int64_t x, y;
};

// Triangles that share a vertex get identical snapped values, so their common edge is tested with
// the same numbers and leaves no crack or overlap.
FP ToFixed(Vector2 p) { return {std::llround(p.x * kOne), std::llround(p.y * kOne)}; }

// Twice the signed area of (a, b, p); positive when p is left of a->b (counter-clockwise, y up).
int64_t Edge(FP a, FP b, FP p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }

// With y up and counter-clockwise winding, "top" edges run right-to-left horizontally and "left"
// edges run downward; pixels exactly on them belong to this triangle, on the others to the neighbour.
bool TopLeft(FP a, FP b) { return (a.y == b.y && b.x < a.x) || (b.y < a.y); }

// Plain integer division rounds towards zero, which is wrong for negative values here.
// FloorDiv(-3, 2) works out -((3 + 1) / 2) = -2, where -3 / 2 would give -1.
int64_t FloorDiv(int64_t a, int64_t b) {  // b > 0
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}
// Rounding up is rounding down mirrored: CeilDiv(3, 2) = -FloorDiv(-3, 2) = 2.
int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

struct RGBAf {
  float r, g, b, a;
};

// Red sits in the lowest byte and alpha in the highest, the layout used for texels and frame
// pixels alike.
RGBAf Unpack(uint32_t p) {
  constexpr float k = 1.0f / 255.0f;
  return {(p & 0xff) * k, ((p >> 8) & 0xff) * k, ((p >> 16) & 0xff) * k, (p >> 24) * k};
}

// Float sampler for the general triangle path. Coordinates outside 0..1 are clamped to the border
// texels, so u of 1 reads the last column.
RGBAf Sample(const SoftTexture& t, float u, float v) {
  if (!t.bilinear) {
    int x = std::clamp(static_cast<int>(std::floor(u * t.w)), 0, t.w - 1);
    int y = std::clamp(static_cast<int>(std::floor(v * t.h)), 0, t.h - 1);
    return Unpack(t.px[static_cast<size_t>(y) * t.w + x]);
  }
  // The half-texel shift puts texel centres on whole numbers. With t.w of 4, u of 0.375 gives fx =
  // 1.0, so ax is 0 and texel 1 is read unmixed.
  float fx = u * t.w - 0.5f, fy = v * t.h - 0.5f;
  float x0f = std::floor(fx), y0f = std::floor(fy);
  float ax = fx - x0f, ay = fy - y0f;
  // Clamped after the weights are taken: past a border both taps become the same texel and the mix
  // has no effect.
  int x0 = std::clamp(static_cast<int>(x0f), 0, t.w - 1), x1 = std::clamp(static_cast<int>(x0f) + 1, 0, t.w - 1);
  int y0 = std::clamp(static_cast<int>(y0f), 0, t.h - 1), y1 = std::clamp(static_cast<int>(y0f) + 1, 0, t.h - 1);
  RGBAf p00 = Unpack(t.px[size_t(y0) * t.w + x0]), p10 = Unpack(t.px[size_t(y0) * t.w + x1]);
  RGBAf p01 = Unpack(t.px[size_t(y1) * t.w + x0]), p11 = Unpack(t.px[size_t(y1) * t.w + x1]);
  auto mix = [&](float a, float b, float c, float d) {
    return (a * (1 - ax) + b * ax) * (1 - ay) + (c * (1 - ax) + d * ax) * ay;
  };
  return {mix(p00.r, p10.r, p01.r, p11.r), mix(p00.g, p10.g, p01.g, p11.g), mix(p00.b, p10.b, p01.b, p11.b),
          mix(p00.a, p10.a, p01.a, p11.a)};
}

// Clamps and rounds to the nearest byte: 0.5 gives 128. A NaN fails the first comparison and
// becomes 0.
uint8_t Byte(float v) { return static_cast<uint8_t>((v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f) * 255.0f + 0.5f); }

// Float counterpart of Put, for pixels whose source is worked out in floats. Additive mode leaves
// the frame's alpha as it was.
void Blend(uint8_t* d, RGBAf s, BlendMode mode) {
  if (mode == BlendMode::Additive) {
    d[0] = Byte(d[0] / 255.0f + s.r * s.a);
    d[1] = Byte(d[1] / 255.0f + s.g * s.a);
    d[2] = Byte(d[2] / 255.0f + s.b * s.a);
    return;
  }
  if (s.a >= 1.0f) {
    d[0] = Byte(s.r);
    d[1] = Byte(s.g);
    d[2] = Byte(s.b);
    d[3] = 255;
    return;
  }
  if (s.a <= 0.0f) return;
  float ia = 1.0f - s.a;
  // The colour is weighted by the source alpha and not divided by the resulting alpha. Over
  // transparent black the frame therefore ends up premultiplied, which Renderer::DrawToTexture
  // undoes.
  d[0] = Byte(s.r * s.a + d[0] / 255.0f * ia);
  d[1] = Byte(s.g * s.a + d[1] / 255.0f * ia);
  d[2] = Byte(s.b * s.a + d[2] / 255.0f * ia);
  d[3] = Byte(s.a + d[3] / 255.0f * ia);
}

[[gnu::always_inline]] inline uint32_t Div255(uint32_t v) { return (v + 127) / 255; }

// One tint for a whole run, in bytes.
struct Tint {
  uint32_t r, g, b, a;
  bool white;
  explicit Tint(const Color& k) : r(Byte(k.r)), g(Byte(k.g)), b(Byte(k.b)), a(Byte(k.a)) {
    // A fully white tint changes no texel, so Apply can return its input and row loops can skip
    // it.
    white = r == 255 && g == 255 && b == 255 && a == 255;
  }
  uint32_t Packed() const { return r | g << 8 | b << 16 | a << 24; }
  // The texel under this tint; texels of alpha 0 stay 0.
  [[gnu::always_inline]] uint32_t Apply(uint32_t t) const {
    if (white || (t >> 24) == 0) return t;
    return Div255(r * (t & 0xff)) | Div255(g * ((t >> 8) & 0xff)) << 8 | Div255(b * ((t >> 16) & 0xff)) << 16 |
           Div255(a * (t >> 24)) << 24;
  }
};

// (x + 127) / 255 in each 16-bit lane, x up to 255 * 255.
[[gnu::always_inline]] inline uint32_t Div255x2(uint32_t x) {
  // Adding 128 and then a 256th of the sum replaces the division. For x = 65025 the lane holds
  // 65153, plus 254 is 65407, and shifting by 8 gives 255. The largest sum stays below 65536, so
  // nothing carries into the neighbouring lane.
  x += 0x00800080u;
  return ((x + ((x >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
}

// Source `s` (RGBA8, straight alpha) onto one frame pixel, in integers.
[[gnu::always_inline]] inline void Put(uint32_t* d, uint32_t s, bool additive) {
  const uint32_t sa = s >> 24;
  // Holds for both modes, as the additive contribution is scaled by alpha too.
  if (sa == 0) return;
  const uint32_t dp = *d;
  if (additive) {
    // The sum of two channels can reach 510, so it is capped at 255 before packing, or it would
    // spill into the next channel.
    const uint32_t r = std::min<uint32_t>(255, (dp & 0xff) + Div255((s & 0xff) * sa));
    const uint32_t g = std::min<uint32_t>(255, ((dp >> 8) & 0xff) + Div255(((s >> 8) & 0xff) * sa));
    const uint32_t b = std::min<uint32_t>(255, ((dp >> 16) & 0xff) + Div255(((s >> 16) & 0xff) * sa));
    *d = r | g << 8 | b << 16 | (dp & 0xff000000u);
    return;
  }
  if (sa == 255) {
    *d = s;
    return;
  }
  // Red with blue and green with alpha, two channels a multiply; alpha is sa + da * (1 - sa).
  const uint32_t ia = 255 - sa;
  // sa and ia add up to 255, so a lane is at most 255 * 255 and fits its 16 bits, within the range
  // Div255x2 accepts.
  const uint32_t rb = (s & 0x00ff00ffu) * sa + (dp & 0x00ff00ffu) * ia;
  // The alpha lane of the source is set to 255 instead of sa, so multiplying by sa yields sa
  // itself. With sa 128 over an empty pixel it is 128 * 255 / 255 = 128; using the real alpha
  // would square it.
  const uint32_t ga = (((s >> 8) & 0xffu) | 0x00ff0000u) * sa + ((dp >> 8) & 0x00ff00ffu) * ia;
  *d = Div255x2(rb) | Div255x2(ga) << 8;
}

// Bilinear weights of one axis at a pixel: the two texels and the second one's weight out of 256.
struct Tap {
  // Point sampling uses i0 alone and leaves the other two at 0.
  int i0, i1;
  uint32_t w1;
};

// Two channels at a time (red and blue, then green and alpha), rounded.
[[gnu::always_inline]] inline uint32_t Lerp2(uint32_t a, uint32_t b, uint32_t w) {
  // The weights add up to 256, so a lane peaks at 255 * 256 + 128 = 65408 and cannot carry into
  // the next one.
  const uint32_t iw = 256 - w;
  const uint32_t rb = (((a & 0x00ff00ffu) * iw + (b & 0x00ff00ffu) * w + 0x00800080u) >> 8) & 0x00ff00ffu;
  // Not shifted back down: the high bytes of the two lanes already sit where green and alpha
  // belong.
  const uint32_t ga = ((((a >> 8) & 0x00ff00ffu) * iw + ((b >> 8) & 0x00ff00ffu) * w + 0x00800080u)) & 0xff00ff00u;
  return rb | ga;
}

[[gnu::always_inline]] inline uint32_t Lerp4(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t wx, uint32_t wy) {
  // Blending four equal texels would return the same value, so this just saves the work.
  if (a == b && c == d && a == c) return a;  // inside a flat area, as most of a panel is
  return Lerp2(Lerp2(a, b, wx), Lerp2(c, d, wx), wy);
}

// Per-frame scratch tables, kept between frames so a steady frame allocates nothing.
std::vector<Tap>& ColumnTaps() {
  // One table shared by all calls: its contents hold only until the next DrawAxisQuad, and two
  // threads must not draw at the same time.
  static std::vector<Tap> v;
  return v;
}

// The rectangle fast path: an axis-aligned quad whose texture coordinates run along its sides,
// drawn row by row with 32-bit stores. Coverage is the same as the two triangles' (left and top
// edges in, right and bottom out); texels are taken at pixel centres.
struct AxisQuad {
  int64_t x0, y0, x1, y1;  // fixed point
  float u0, u1, v0, v1;    // at x0 / x1 and y0 / y1
  Color color;
};

// Recognises the six indices at `idx` over `verts` as one axis-aligned quad with one colour.
bool AsAxisQuad(const Vertex2D* verts, const int* idx, AxisQuad& q) {
  // Collects the distinct indices; a quad over four vertices uses exactly four. Six separate
  // vertices are turned down even if they form a rectangle, and then go through the triangle path.
  int uniq[4], n = 0;
  for (int i = 0; i < 6; ++i) {
    bool seen = false;
    for (int j = 0; j < n; ++j) seen = seen || uniq[j] == idx[i];
    if (!seen) {
      if (n == 4) return false;
      uniq[n++] = idx[i];
    }
  }
  if (n != 4) return false;
  FP p[4];
  for (int i = 0; i < 4; ++i) p[i] = ToFixed(verts[uniq[i]].position);
  q.x0 = std::min({p[0].x, p[1].x, p[2].x, p[3].x});
  q.x1 = std::max({p[0].x, p[1].x, p[2].x, p[3].x});
  q.y0 = std::min({p[0].y, p[1].y, p[2].y, p[3].y});
  q.y1 = std::max({p[0].y, p[1].y, p[2].y, p[3].y});
  // A flat box covers nothing and would make DrawAxisQuad divide by zero.
  if (q.x0 == q.x1 || q.y0 == q.y1) return false;
  const Vertex2D& ref = verts[uniq[0]];
  q.color = ref.color;
  bool corner[4] = {false, false, false, false};
  bool haveU0 = false, haveU1 = false, haveV0 = false, haveV1 = false;
  for (int i = 0; i < 4; ++i) {
    const Vertex2D& v = verts[uniq[i]];
    if (!(v.color == ref.color)) return false;
    // Each vertex must sit on a corner of the bounding box. Bit 0 of the corner number means right
    // and bit 1 means top, so the top right corner is 3.
    const bool right = p[i].x == q.x1, top = p[i].y == q.y1;
    if ((!right && p[i].x != q.x0) || (!top && p[i].y != q.y0)) return false;
    corner[(right ? 1 : 0) + (top ? 2 : 0)] = true;
    // u may depend on x only, v on y only.
    float& u = right ? q.u1 : q.u0;
    bool& hu = right ? haveU1 : haveU0;
    // Two different u values on one side mean the texture is rotated or skewed, which a row-by-row
    // copy cannot reproduce. The v check below does the same for the other axis.
    if (hu && u != v.uv.x) return false;
    u = v.uv.x, hu = true;
    float& vv = top ? q.v1 : q.v0;
    bool& hv = top ? haveV1 : haveV0;
    if (hv && vv != v.uv.y) return false;
    vv = v.uv.y, hv = true;
  }
  // Catches two vertices lying on the same corner, which leaves another corner empty.
  if (!(corner[0] && corner[1] && corner[2] && corner[3])) return false;
  // The two triangles must share the diagonal, or they would not tile the rectangle.
  int shared = 0, a = -1, b = -1;
  for (int i = 0; i < 3; ++i)
    for (int j = 3; j < 6; ++j)
      if (idx[i] == idx[j]) {
        // Indices 0, 1, 2 and 0, 2, 3 share 0 and 2, so a and b end up as the ends of the common
        // edge.
        ++shared;
        (a < 0 ? a : b) = idx[i];
      }
  if (shared != 2) return false;
  const FP pa = ToFixed(verts[a].position), pb = ToFixed(verts[b].position);
  // The ends of a diagonal differ in both x and y; an edge along a side would mean overlapping
  // triangles.
  return pa.x != pb.x && pa.y != pb.y;
}

void DrawAxisQuad(const AxisQuad& q, const SoftTexture* tex, BlendMode blend, uint8_t* frame, int h, int pitch,
                  int cx0, int cy0, int cx1, int cy1) {
  // Pixel centres c with x0 <= c < x1 and y0 < c <= y1.
  const int64_t half = kOne / 2;
  // Turns the edges into inclusive pixel ranges, cut to the clip. A quad from 1 to 3 pixels has x0
  // 256 and x1 768: xa = ceil(128 / 256) = 1 and xb = ceil(640 / 256) - 1 = 2. A quad starting at
  // 3 begins with pixel 3, so neighbours neither overlap nor leave a gap.
  const int xa = static_cast<int>(std::max<int64_t>(cx0, CeilDiv(q.x0 - half, kOne)));
  const int xb = static_cast<int>(std::min<int64_t>(cx1 - 1, CeilDiv(q.x1 - half, kOne) - 1));
  // The rounding is mirrored for y, because here the upper edge is the inclusive one.
  const int ya = static_cast<int>(std::max<int64_t>(cy0, FloorDiv(q.y0 - half, kOne) + 1));
  const int yb = static_cast<int>(std::min<int64_t>(cy1 - 1, FloorDiv(q.y1 - half, kOne)));
  if (xa > xb || ya > yb) return;
  const bool additive = blend == BlendMode::Additive;
  const Tint tint(q.color);
  if (!tex) {
    if (tint.a == 0) return;
    const uint32_t s = tint.Packed();
    for (int y = ya; y <= yb; ++y) {
      uint32_t* row = reinterpret_cast<uint32_t*>(frame + static_cast<size_t>(h - 1 - y) * pitch);
      if (!additive && tint.a == 255) {
        // An opaque fill needs nothing from the pixels already there, so the row is overwritten
        // without blending.
        std::fill(row + xa, row + xb + 1, s);
      } else {
        for (int x = xa; x <= xb; ++x) Put(row + x, s, additive);
      }
    }
    return;
  }
  // Texture coordinate at a pixel centre, exact from the fixed-point corners.
  const double dux = (static_cast<double>(q.u1) - q.u0) / static_cast<double>(q.x1 - q.x0);
  const double dvy = (static_cast<double>(q.v1) - q.v0) / static_cast<double>(q.y1 - q.y0);
  // Measured from the quad's own corner for each pixel, so clipping does not shift the texture and
  // no error builds up along a row.
  auto uAt = [&](int x) { return q.u0 + dux * static_cast<double>((int64_t(x) << kSub) + half - q.x0); };
  auto vAt = [&](int y) { return q.v0 + dvy * static_cast<double>((int64_t(y) << kSub) + half - q.y0); };
  const int n = xb - xa + 1;
  std::vector<Tap>& cols = ColumnTaps();
  // Grows to the widest quad met so far and does not shrink.
  if (cols.size() < static_cast<size_t>(n)) cols.resize(static_cast<size_t>(n));
  // Drawn texel for pixel: bilinear sampling exactly on texel centres is point sampling.
  bool bilinear = tex->bilinear;
  if (bilinear) {
    const double fx = uAt(xa) * tex->w - 0.5, fy = vAt(ya) * tex->h - 0.5;
    // dux * kOne * tex->w is the number of texels passed per pixel. A mirrored quad gives -1 and
    // stays bilinear.
    const bool oneToOne = std::fabs(dux * kOne * tex->w - 1.0) < 1e-6 && std::fabs(dvy * kOne * tex->h - 1.0) < 1e-6;
    // The first sample must also fall on a texel centre. A 64-texel texture over 64 pixels from x
    // 10 gives fx = 0 and is point sampled; from x 10.25 it gives fx = -0.25 and keeps its
    // blending.
    if (oneToOne && std::fabs(fx - std::round(fx)) < 1e-4 && std::fabs(fy - std::round(fy)) < 1e-4) bilinear = false;
  }
  auto tapOf = [](double f, int size) {
    // Bilinear: texel centres at (i + 0.5) / size.
    const double g = f * size - 0.5, fl = std::floor(g);
    const int i = static_cast<int>(fl);
    uint32_t w = static_cast<uint32_t>(std::lround((g - fl) * 256.0));
    int i0 = std::clamp(i, 0, size - 1), i1 = std::clamp(i + 1, 0, size - 1);
    // Rounding can lift the weight to 256, which means wholly the second texel; it is stored as
    // that texel with weight 0.
    if (w >= 256) i0 = i1, w = 0;
    return Tap{i0, i1, w};
  };
  auto pointOf = [](double f, int size) {
    int i = static_cast<int>(f * size);
    return i < 0 ? 0 : (i >= size ? size - 1 : i);
  };
  // u depends on x alone, so the columns are worked out once and reused for each row.
  for (int i = 0; i < n; ++i) {
    const double u = uAt(xa + i);
    cols[i] = bilinear ? tapOf(u, tex->w) : Tap{pointOf(u, tex->w), 0, 0};
  }
  for (int y = ya; y <= yb; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(frame + static_cast<size_t>(h - 1 - y) * pitch) + xa;
    const double v = vAt(y);
    if (!bilinear) {
      // v depends on y alone, so one texture row serves the whole frame row.
      const uint32_t* trow = tex->px.data() + static_cast<size_t>(pointOf(v, tex->h)) * tex->w;
      if (tint.white && !additive) {
        for (int i = 0; i < n; ++i) {
          const uint32_t t = trow[cols[i].i0];
          // Opaque texels are copied straight over; the others, which may be partly or fully
          // transparent, go through Put.
          if ((t >> 24) == 255)
            row[i] = t;
          else
            Put(row + i, t, false);
        }
      } else {
        for (int i = 0; i < n; ++i) Put(row + i, tint.Apply(trow[cols[i].i0]), additive);
      }
      continue;
    }
    const Tap r = tapOf(v, tex->h);
    const uint32_t* t0 = tex->px.data() + static_cast<size_t>(r.i0) * tex->w;
    const uint32_t* t1 = tex->px.data() + static_cast<size_t>(r.i1) * tex->w;
    // Flat areas repeat one texel: its tinted value is worked out once.
    uint32_t lastTexel = 0, lastSource = 0;
    for (int i = 0; i < n; ++i) {
      const Tap& c = cols[i];
      const uint32_t t = Lerp4(t0[c.i0], t0[c.i1], t1[c.i0], t1[c.i1], c.w1, r.w1);
      // The starting pair of zeros is already right, since Apply returns 0 for a texel of 0.
      if (t != lastTexel) lastTexel = t, lastSource = tint.Apply(t);
      Put(row + i, lastSource, additive);
    }
  }
}

}  // namespace

// Converts the float colours to packed bytes, keeping the row order. The copy does not follow
// later changes to the texture, so it has to be made again after them.
void SoftTexture::CopyFrom(const Texture& t) {
  w = t.width();
  h = t.height();
  bilinear = t.filterMode() == FilterMode::Bilinear;
  px.resize(static_cast<size_t>(w) * h);
  const std::vector<Color>& src = t.pixels();
  for (size_t i = 0; i < px.size(); ++i) {
    const Color& c = src[i];
    px[i] = uint32_t(Byte(c.r)) | uint32_t(Byte(c.g)) << 8 | uint32_t(Byte(c.b)) << 16 | uint32_t(Byte(c.a)) << 24;
  }
}

// pitch is the distance between rows in bytes and may exceed w * 4; the padding is left untouched.
void SoftRaster::Clear(uint8_t* frame, int w, int h, int pitch, uint32_t rgba) {
  for (int y = 0; y < h; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(frame + static_cast<size_t>(y) * pitch);
    std::fill(row, row + w, rgba);
  }
}

// Tells whether the list opens with an opaque, untextured rectangle over every pixel, so that
// nothing the frame held before can show through. It judges just the first six indices of the
// first command, so false means unproven, not uncovered.
bool SoftRaster::CoversFrame(const DrawList& list, int w, int h) {
  if (list.commands().empty()) return false;
  const DrawCommand& c = list.commands().front();
  if (c.texture || c.blend != BlendMode::Alpha || c.indexCount < 6) return false;
  AxisQuad q;
  if (!AsAxisQuad(list.vertices().data() + c.firstVertex, list.indices().data() + c.firstIndex, q)) return false;
  // Alpha is judged after rounding to a byte, the same value the drawing uses.
  if (Tint(q.color).a != 255) return false;
  if (c.clip && (c.clipRect.x > 0 || c.clipRect.y > 0 || c.clipRect.x + c.clipRect.width < w ||
                 c.clipRect.y + c.clipRect.height < h))
    return false;
  const int64_t half = kOne / 2;
  // Applies DrawAxisQuad's coverage rule to the first and last pixel centres. For w of 100 the
  // last centre is 99 * 256 + 128 = 25472, and q.x1 must lie beyond it because the right edge is
  // exclusive, whereas q.y1 may equal its last centre.
  return q.x0 <= half && q.y0 < half && q.x1 > (int64_t(w - 1) << kSub) + half &&
         q.y1 >= (int64_t(h - 1) << kSub) + half;
}

// Counts the leading commands that would draw the same as in the remembered list, stopping at the
// first difference. Later matches do not count, because each command draws over the result of
// those before it.
size_t SoftFrameCache::SamePrefix(const DrawList& list) const {
  const auto& cmds = list.commands();
  const size_t n = std::min(cmds.size(), commands_.size());
  for (size_t i = 0; i < n; ++i) {
    const DrawCommand& a = cmds[i];
    const DrawCommand& b = commands_[i];
    if (a.texture != b.texture || a.blend != b.blend || a.firstVertex != b.firstVertex ||
        a.vertexCount != b.vertexCount || a.firstIndex != b.firstIndex || a.indexCount != b.indexCount ||
        a.clip != b.clip || (a.clip && a.clipRect != b.clipRect))
      return i;
    // The same pointer can hold new pixels, so the revision is compared as well. It is read
    // through the new list's command.
    if (a.texture && a.texture->revision() != revisions_[i]) return i;
    // Compares raw bytes, so values that are equal but stored differently, such as 0.0 and -0.0,
    // count as a change. The offsets and counts were matched above, so both ranges have the same
    // length.
    if (std::memcmp(list.vertices().data() + a.firstVertex, vertices_.data() + b.firstVertex,
                    sizeof(Vertex2D) * static_cast<size_t>(a.vertexCount)) != 0 ||
        std::memcmp(list.indices().data() + a.firstIndex, indices_.data() + b.firstIndex,
                    sizeof(int) * static_cast<size_t>(a.indexCount)) != 0)
      return i;
  }
  return n;
}

// Takes full copies, so the list can be cleared and rebuilt before the next comparison. Texture
// revisions are recorded now, while the textures can still be asked; commands without a texture
// get 0, which SamePrefix does not look at.
void SoftFrameCache::Remember(const DrawList& list) {
  commands_.assign(list.commands().begin(), list.commands().end());
  revisions_.resize(commands_.size());
  for (size_t i = 0; i < commands_.size(); ++i) revisions_[i] = commands_[i].texture ? commands_[i].texture->revision() : 0;
  vertices_.assign(list.vertices().begin(), list.vertices().end());
  indices_.assign(list.indices().begin(), list.indices().end());
}

// Stores the pixels together with the number of commands they stand for. The caller vouches that
// the two belong together.
void SoftFrameCache::Keep(const uint8_t* frame, size_t bytes, size_t commands) {
  picture_.assign(frame, frame + bytes);
  kept_ = commands;
}

// Writes as many bytes as Keep was given, so the frame must be at least that large and have the
// same size and pitch for the picture to line up.
void SoftFrameCache::CopyKept(uint8_t* frame) const { std::memcpy(frame, picture_.data(), picture_.size()); }

void SoftRaster::DrawCommandTris(const DrawList& list, const DrawCommand& c, const SoftTexture* tex, uint8_t* frame,
                                 int w, int h, int pitch) {
  // Pixel bounds of what may be written, bottom-up.
  int cx0 = 0, cy0 = 0, cx1 = w, cy1 = h;
  if (c.clip) {
    cx0 = std::max(cx0, c.clipRect.x);
    cy0 = std::max(cy0, c.clipRect.y);
    cx1 = std::min(cx1, c.clipRect.x + c.clipRect.width);
    cy1 = std::min(cy1, c.clipRect.y + c.clipRect.height);
  }
  // The clip does not meet the frame, so no triangle of this command can show.
  if (cx0 >= cx1 || cy0 >= cy1) return;
  // Indices are relative to the command's first vertex, not to the whole list.
  const Vertex2D* verts = list.vertices().data() + c.firstVertex;
  const int* idx = list.indices().data() + c.firstIndex;
  const bool additive = c.blend == BlendMode::Additive;

  // The bound drops an incomplete triangle at the end.
  for (int t = 0; t + 2 < c.indexCount; t += 3) {
    if (t + 5 < c.indexCount) {
      AxisQuad q;
      if (AsAxisQuad(verts, idx + t, q)) {
        DrawAxisQuad(q, tex, c.blend, frame, h, pitch, cx0, cy0, cx1, cy1);
        // A quad uses six indices: three are skipped here and three by the loop's own step.
        t += 3;
        continue;
      }
    }
    const Vertex2D* v[3] = {&verts[idx[t]], &verts[idx[t + 1]], &verts[idx[t + 2]]};
    FP p[3] = {ToFixed(v[0]->position), ToFixed(v[1]->position), ToFixed(v[2]->position)};
    int64_t area = Edge(p[0], p[1], p[2]);
    // Skips degenerate triangles, which also keeps the 1 / area below finite.
    if (area == 0) continue;
    if (area < 0) {  // no facing culling: turn clockwise triangles around
      // Vertices and snapped points are swapped together so that the weights still match their
      // attributes.
      std::swap(v[1], v[2]);
      std::swap(p[1], p[2]);
      area = -area;
    }
    int64_t minx = std::min({p[0].x, p[1].x, p[2].x}), maxx = std::max({p[0].x, p[1].x, p[2].x});
    int64_t miny = std::min({p[0].y, p[1].y, p[2].y}), maxy = std::max({p[0].y, p[1].y, p[2].y});
    // These bounds need only enclose the triangle; the span solve below decides each pixel. The
    // shift rounds negative coordinates down.
    int x0 = static_cast<int>(std::max<int64_t>(cx0, minx >> kSub));
    int x1 = static_cast<int>(std::min<int64_t>(cx1 - 1, (maxx >> kSub) + 1));
    int y0 = static_cast<int>(std::max<int64_t>(cy0, miny >> kSub));
    int y1 = static_cast<int>(std::min<int64_t>(cy1 - 1, (maxy >> kSub) + 1));
    if (x0 > x1 || y0 > y1) continue;

    // A pixel is in when every edge value is positive, or zero on a top or left edge.
    const int64_t bias[3] = {TopLeft(p[1], p[2]) ? 0 : 1, TopLeft(p[2], p[0]) ? 0 : 1, TopLeft(p[0], p[1]) ? 0 : 1};
    // The three edge values of a point add up to area, so scaling by this gives the weights of the
    // three vertices.
    const float inv = 1.0f / static_cast<float>(area);
    const bool sameColor = v[0]->color == v[1]->color && v[1]->color == v[2]->color;
    // Change of each edge value for one pixel to the right. An edge that rises 2 pixels has a y
    // difference of 512 and changes by -512 * 256 = -131072.
    const int64_t s[3] = {-(p[2].y - p[1].y) * kOne, -(p[0].y - p[2].y) * kOne, -(p[1].y - p[0].y) * kOne};
    // Attributes are affine across the triangle: per-pixel steps along x.
    const float db0 = s[0] * inv, db1 = s[1] * inv, db2 = s[2] * inv;
    const float du = v[0]->uv.x * db0 + v[1]->uv.x * db1 + v[2]->uv.x * db2;
    const float dv = v[0]->uv.y * db0 + v[1]->uv.y * db1 + v[2]->uv.y * db2;
    // Integer path: one tint, point sampling (sprites, polygons, flat fills).
    const bool fast = sameColor && (!tex || !tex->bilinear);
    const Color& k = v[0]->color;
    const Tint tint(k);
    // An invisible flat fill is dropped here, before any row is solved; with a texture, Put skips
    // the transparent texels.
    if (fast && !tex && tint.a == 0) continue;

    for (int y = y0; y <= y1; ++y) {
      uint32_t* row = reinterpret_cast<uint32_t*>(frame + static_cast<size_t>(h - 1 - y) * pitch);
      FP pc{(int64_t(x0) << kSub) + kOne / 2, (int64_t(y) << kSub) + kOne / 2};
      int64_t e[3] = {Edge(p[1], p[2], pc), Edge(p[2], p[0], pc), Edge(p[0], p[1], pc)};
      // The row's span, solved from the three edges: e + s * k >= bias.
      int64_t lo = 0, hi = x1 - x0;
      // An edge value that grows along x sets where the span may start, a falling one where it
      // must end, and a constant one accepts or rejects the whole row. With e = -300, s = 256 and
      // bias 1, lo is ceil(301 / 256) = 2: pixel 1 still has -44, pixel 2 has 212.
      for (int i = 0; i < 3 && lo <= hi; ++i) {
        if (s[i] > 0)
          lo = std::max(lo, CeilDiv(bias[i] - e[i], s[i]));
        else if (s[i] < 0)
          hi = std::min(hi, FloorDiv(e[i] - bias[i], -s[i]));
        else if (e[i] < bias[i])
          hi = -1;
      }
      if (lo > hi) continue;
      const int xs = x0 + static_cast<int>(lo), xe = x0 + static_cast<int>(hi);
      // Moves the edge values from the left of the bounds to the first covered pixel, where the
      // attributes start.
      for (int i = 0; i < 3; ++i) e[i] += s[i] * lo;
      // The third weight is taken from the other two, so they add up to 1 and a constant attribute
      // is not scaled.
      float b0 = e[0] * inv, b1 = e[1] * inv, b2 = 1.0f - b0 - b1;
      float u = v[0]->uv.x * b0 + v[1]->uv.x * b1 + v[2]->uv.x * b2;
      float vv = v[0]->uv.y * b0 + v[1]->uv.y * b1 + v[2]->uv.y * b2;
      if (fast) {
        if (!tex) {
          const uint32_t src = tint.Packed();
          if (!additive && tint.a == 255)
            std::fill(row + xs, row + xe + 1, src);
          else
            for (int x = xs; x <= xe; ++x) Put(row + x, src, additive);
          continue;
        }
        for (int x = xs; x <= xe; ++x, u += du, vv += dv) {
          int tx = static_cast<int>(u * tex->w), ty = static_cast<int>(vv * tex->h);
          // Stepping u in floats can drift slightly past the texture, so the texel is clamped
          // before it is used as an index.
          tx = tx < 0 ? 0 : (tx >= tex->w ? tex->w - 1 : tx);
          ty = ty < 0 ? 0 : (ty >= tex->h ? tex->h - 1 : ty);
          Put(row + x, tint.Apply(tex->px[static_cast<size_t>(ty) * tex->w + tx]), additive);
        }
        continue;
      }
      // Slow path for colours that vary between vertices and for bilinear textures. The edge
      // values step in exact integers, so the colour weights gather no error along the row; e[2]
      // is not needed, as b2 comes from the other two.
      for (int x = xs; x <= xe; ++x, e[0] += s[0], e[1] += s[1], u += du, vv += dv) {
        b0 = e[0] * inv;
        b1 = e[1] * inv;
        b2 = 1.0f - b0 - b1;
        Color col = sameColor ? k
                              : Color{v[0]->color.r * b0 + v[1]->color.r * b1 + v[2]->color.r * b2,
                                      v[0]->color.g * b0 + v[1]->color.g * b1 + v[2]->color.g * b2,
                                      v[0]->color.b * b0 + v[1]->color.b * b1 + v[2]->color.b * b2,
                                      v[0]->color.a * b0 + v[1]->color.a * b1 + v[2]->color.a * b2};
        RGBAf src{col.r, col.g, col.b, col.a};
        if (tex) {
          RGBAf tc = Sample(*tex, u, vv);
          src = {src.r * tc.r, src.g * tc.g, src.b * tc.b, src.a * tc.a};
        }
        // Vertex colours may lie outside 0..1, and Blend uses alpha as a weight.
        src.r = std::clamp(src.r, 0.0f, 1.0f);
        src.g = std::clamp(src.g, 0.0f, 1.0f);
        src.b = std::clamp(src.b, 0.0f, 1.0f);
        src.a = std::clamp(src.a, 0.0f, 1.0f);
        Blend(reinterpret_cast<uint8_t*>(row + x), src, c.blend);
      }
    }
  }
}

}  // namespace eng::detail

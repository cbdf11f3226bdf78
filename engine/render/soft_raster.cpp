#include "engine/render/soft_raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace eng::detail {

namespace {

constexpr int kSub = 8;  // fixed point: 1/256 pixel
constexpr int64_t kOne = int64_t(1) << kSub;

struct FP {
  int64_t x, y;
};

FP ToFixed(Vector2 p) { return {std::llround(p.x * kOne), std::llround(p.y * kOne)}; }

// Twice the signed area of (a, b, p); positive when p is left of a->b (counter-clockwise, y up).
int64_t Edge(FP a, FP b, FP p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }

// With y up and counter-clockwise winding, "top" edges run right-to-left horizontally and "left"
// edges run downward; pixels exactly on them belong to this triangle, on the others to the neighbour.
bool TopLeft(FP a, FP b) { return (a.y == b.y && b.x < a.x) || (b.y < a.y); }

struct RGBAf {
  float r, g, b, a;
};

RGBAf Unpack(uint32_t p) {
  constexpr float k = 1.0f / 255.0f;
  return {(p & 0xff) * k, ((p >> 8) & 0xff) * k, ((p >> 16) & 0xff) * k, (p >> 24) * k};
}

RGBAf Sample(const SoftTexture& t, float u, float v) {
  if (!t.bilinear) {
    int x = std::clamp(static_cast<int>(std::floor(u * t.w)), 0, t.w - 1);
    int y = std::clamp(static_cast<int>(std::floor(v * t.h)), 0, t.h - 1);
    return Unpack(t.px[static_cast<size_t>(y) * t.w + x]);
  }
  float fx = u * t.w - 0.5f, fy = v * t.h - 0.5f;
  float x0f = std::floor(fx), y0f = std::floor(fy);
  float ax = fx - x0f, ay = fy - y0f;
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

uint8_t Byte(float v) { return static_cast<uint8_t>((v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f) * 255.0f + 0.5f); }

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
  d[0] = Byte(s.r * s.a + d[0] / 255.0f * ia);
  d[1] = Byte(s.g * s.a + d[1] / 255.0f * ia);
  d[2] = Byte(s.b * s.a + d[2] / 255.0f * ia);
  d[3] = Byte(s.a + d[3] / 255.0f * ia);
}

}  // namespace

void SoftRaster::Clear(uint8_t* frame, int w, int h, int pitch, uint32_t rgba) {
  for (int y = 0; y < h; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(frame + static_cast<size_t>(y) * pitch);
    std::fill(row, row + w, rgba);
  }
}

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
  if (cx0 >= cx1 || cy0 >= cy1) return;
  const Vertex2D* verts = list.vertices().data() + c.firstVertex;
  const int* idx = list.indices().data() + c.firstIndex;

  for (int t = 0; t + 2 < c.indexCount; t += 3) {
    const Vertex2D* v[3] = {&verts[idx[t]], &verts[idx[t + 1]], &verts[idx[t + 2]]};
    FP p[3] = {ToFixed(v[0]->position), ToFixed(v[1]->position), ToFixed(v[2]->position)};
    int64_t area = Edge(p[0], p[1], p[2]);
    if (area == 0) continue;
    if (area < 0) {  // no facing culling: turn clockwise triangles around
      std::swap(v[1], v[2]);
      std::swap(p[1], p[2]);
      area = -area;
    }
    int64_t minx = std::min({p[0].x, p[1].x, p[2].x}), maxx = std::max({p[0].x, p[1].x, p[2].x});
    int64_t miny = std::min({p[0].y, p[1].y, p[2].y}), maxy = std::max({p[0].y, p[1].y, p[2].y});
    int x0 = static_cast<int>(std::max<int64_t>(cx0, minx >> kSub));
    int x1 = static_cast<int>(std::min<int64_t>(cx1 - 1, (maxx >> kSub) + 1));
    int y0 = static_cast<int>(std::max<int64_t>(cy0, miny >> kSub));
    int y1 = static_cast<int>(std::min<int64_t>(cy1 - 1, (maxy >> kSub) + 1));
    if (x0 > x1 || y0 > y1) continue;

    const bool tl0 = TopLeft(p[1], p[2]), tl1 = TopLeft(p[2], p[0]), tl2 = TopLeft(p[0], p[1]);
    const float inv = 1.0f / static_cast<float>(area);
    const bool sameColor = v[0]->color == v[1]->color && v[1]->color == v[2]->color;
    const int64_t s0 = -(p[2].y - p[1].y) * kOne, s1 = -(p[0].y - p[2].y) * kOne, s2 = -(p[1].y - p[0].y) * kOne;
    // Attributes are affine across the triangle: per-pixel steps along x.
    const float db0 = s0 * inv, db1 = s1 * inv, db2 = s2 * inv;
    const float du = v[0]->uv.x * db0 + v[1]->uv.x * db1 + v[2]->uv.x * db2;
    const float dv = v[0]->uv.y * db0 + v[1]->uv.y * db1 + v[2]->uv.y * db2;
    // Integer path: one tint, point sampling (sprites, polygons, flat fills).
    const bool fast = sameColor && (!tex || !tex->bilinear);
    const Color& k = v[0]->color;
    const uint32_t mr = Byte(k.r), mg = Byte(k.g), mb = Byte(k.b), ma = Byte(k.a);
    const bool white = mr == 255 && mg == 255 && mb == 255 && ma == 255;
    const bool additive = c.blend == BlendMode::Additive;
    if (fast && !tex && ma == 0) continue;

    for (int y = y0; y <= y1; ++y) {
      uint8_t* row = frame + static_cast<size_t>(h - 1 - y) * pitch;
      FP pc{(int64_t(x0) << kSub) + kOne / 2, (int64_t(y) << kSub) + kOne / 2};
      int64_t e0 = Edge(p[1], p[2], pc), e1 = Edge(p[2], p[0], pc), e2 = Edge(p[0], p[1], pc);
      // Skip to the first covered pixel and stop after the last: rows are convex spans.
      int x = x0;
      while (x <= x1 && (e0 < 0 || e1 < 0 || e2 < 0 || (e0 == 0 && !tl0) || (e1 == 0 && !tl1) || (e2 == 0 && !tl2))) {
        ++x;
        e0 += s0;
        e1 += s1;
        e2 += s2;
      }
      if (x > x1) continue;
      float b0 = e0 * inv, b1 = e1 * inv, b2 = 1.0f - b0 - b1;
      float u = v[0]->uv.x * b0 + v[1]->uv.x * b1 + v[2]->uv.x * b2;
      float vv = v[0]->uv.y * b0 + v[1]->uv.y * b1 + v[2]->uv.y * b2;
      for (; x <= x1; ++x, e0 += s0, e1 += s1, e2 += s2, u += du, vv += dv) {
        if (e0 < 0 || e1 < 0 || e2 < 0) break;
        if ((e0 == 0 && !tl0) || (e1 == 0 && !tl1) || (e2 == 0 && !tl2)) break;
        uint8_t* d = row + 4 * x;
        if (fast) {
          uint32_t sr = mr, sg = mg, sb = mb, sa = ma;
          if (tex) {
            int tx = static_cast<int>(u * tex->w), ty = static_cast<int>(vv * tex->h);
            tx = tx < 0 ? 0 : (tx >= tex->w ? tex->w - 1 : tx);
            ty = ty < 0 ? 0 : (ty >= tex->h ? tex->h - 1 : ty);
            uint32_t t = tex->px[static_cast<size_t>(ty) * tex->w + tx];
            uint32_t ta = t >> 24;
            if (ta == 0) continue;
            if (white) {
              sr = t & 0xff;
              sg = (t >> 8) & 0xff;
              sb = (t >> 16) & 0xff;
              sa = ta;
            } else {
              sr = (mr * (t & 0xff) + 127) / 255;
              sg = (mg * ((t >> 8) & 0xff) + 127) / 255;
              sb = (mb * ((t >> 16) & 0xff) + 127) / 255;
              sa = (ma * ta + 127) / 255;
            }
          }
          if (additive) {
            d[0] = static_cast<uint8_t>(std::min<uint32_t>(255, d[0] + (sr * sa + 127) / 255));
            d[1] = static_cast<uint8_t>(std::min<uint32_t>(255, d[1] + (sg * sa + 127) / 255));
            d[2] = static_cast<uint8_t>(std::min<uint32_t>(255, d[2] + (sb * sa + 127) / 255));
          } else if (sa == 255) {
            d[0] = static_cast<uint8_t>(sr);
            d[1] = static_cast<uint8_t>(sg);
            d[2] = static_cast<uint8_t>(sb);
            d[3] = 255;
          } else if (sa != 0) {
            uint32_t ia = 255 - sa;
            d[0] = static_cast<uint8_t>((sr * sa + d[0] * ia + 127) / 255);
            d[1] = static_cast<uint8_t>((sg * sa + d[1] * ia + 127) / 255);
            d[2] = static_cast<uint8_t>((sb * sa + d[2] * ia + 127) / 255);
            d[3] = static_cast<uint8_t>((sa * 255 + d[3] * ia + 127) / 255);
          }
          continue;
        }
        b0 = e0 * inv;
        b1 = e1 * inv;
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
        src.r = std::clamp(src.r, 0.0f, 1.0f);
        src.g = std::clamp(src.g, 0.0f, 1.0f);
        src.b = std::clamp(src.b, 0.0f, 1.0f);
        src.a = std::clamp(src.a, 0.0f, 1.0f);
        Blend(d, src, c.blend);
      }
    }
  }
}

}  // namespace eng::detail

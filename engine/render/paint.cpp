/*
 * Fills and outlines shapes by visiting a texture's pixels one at a time on the CPU. The fills
 * that take a rectangle cut it to the texture first, loop over what is left, and measure against
 * the uncut rectangle, so a shape hanging over the edge keeps its true form. Line cuts the segment
 * itself instead, and the two outline passes read a copy of the pixels while they write to the
 * texture. Nothing is kept between calls.
 */
#include "engine/render/paint.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/log.h"

namespace eng::Paint {

namespace {
// r cut to the texture; empty when it misses it.
RectInt Clip(const Texture& tex, RectInt r) {
  // Far edges are summed in 64 bits because x + width can pass the int range. With x = -3 and
  // width 10 on a texture 8 wide, x0 is 0 and x1 is 7, so 7 columns remain. A miss gives size 0,
  // and the callers' loops do not run.
  int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
  int64_t x1 = std::min<int64_t>(int64_t(r.x) + std::max(r.width, 0), tex.width());
  int64_t y1 = std::min<int64_t>(int64_t(r.y) + std::max(r.height, 0), tex.height());
  return {x0, y0, static_cast<int>(std::max<int64_t>(0, x1 - x0)), static_cast<int>(std::max<int64_t>(0, y1 - y0))};
}

// Writes c, or (onlyOpaque) c's colour with the pixel's own alpha when the pixel is opaque.
void Put(Texture& tex, int x, int y, Color c, bool onlyOpaque) {
  if (!onlyOpaque) {
    tex.SetPixel(x, y, c);
    return;
  }
  Color old = tex.GetPixel(x, y);
  if (old.a >= kOpaque) tex.SetPixel(x, y, c.WithAlpha(old.a));
}
}  // namespace

Color Shade(Color c, float f) {
  return {Mathf::Clamp01(c.r * f), Mathf::Clamp01(c.g * f), Mathf::Clamp01(c.b * f), c.a};
}

void FillRect(Texture& tex, RectInt r, Color c) {
  RectInt k = Clip(tex, r);
  for (int y = k.y; y < k.y + k.height; ++y)
    for (int x = k.x; x < k.x + k.width; ++x) tex.SetPixel(x, y, c);
}

void FillRoundedRect(Texture& tex, RectInt r, int radius, Color c) {
  if (r.width <= 0 || r.height <= 0) return;
  // At half the shorter side the inner rectangle shrinks to a line; any larger radius would turn
  // it inside out. A 10 by 6 rectangle with radius 9 uses 3.
  radius = Mathf::Clamp(radius, 0, std::min(r.width, r.height) / 2);
  RectInt k = Clip(tex, r);
  const float rad = static_cast<float>(radius);
  for (int y = k.y; y < k.y + k.height; ++y)
    for (int x = k.x; x < k.x + k.width; ++x) {
      // Distance from the pixel centre to the inner rectangle the corners are drawn around.
      float px = x + 0.5f, py = y + 0.5f;
      float ix0 = r.x + rad, ix1 = r.x + r.width - rad, iy0 = r.y + rad, iy1 = r.y + r.height - rad;
      float dx = px < ix0 ? ix0 - px : (px > ix1 ? px - ix1 : 0.0f);
      float dy = py < iy0 ? iy0 - py : (py > iy1 ? py - iy1 : 0.0f);
      // With r at the origin and radius 3, pixel (0, 0) is 2.5 away on both axes and 12.5 > 9
      // leaves it out, while (1, 0) gives 8.5 and is painted. Radius 0 fills the whole rectangle.
      if (dx * dx + dy * dy <= rad * rad) tex.SetPixel(x, y, c);
    }
}

void FillEllipse(Texture& tex, RectInt r, Color c) {
  if (r.width <= 0 || r.height <= 0) return;
  RectInt k = Clip(tex, r);
  float cx = r.x + r.width * 0.5f, cy = r.y + r.height * 0.5f, ax = r.width * 0.5f, ay = r.height * 0.5f;
  for (int y = k.y; y < k.y + k.height; ++y)
    for (int x = k.x; x < k.x + k.width; ++x) {
      // Dividing by the half axes turns the ellipse into a unit circle. The size check above keeps
      // both divisors over zero.
      float dx = (x + 0.5f - cx) / ax, dy = (y + 0.5f - cy) / ay;
      if (dx * dx + dy * dy <= 1.0f) tex.SetPixel(x, y, c);
    }
}

void FillCircle(Texture& tex, float cx, float cy, float radius, Color c) {
  if (!(radius > 0.0f) || !std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(radius)) return;
  int x0 = std::max(0, static_cast<int>(std::floor(std::max(cx - radius, -1.0f))));
  int y0 = std::max(0, static_cast<int>(std::floor(std::max(cy - radius, -1.0f))));
  int x1 = std::min(tex.width() - 1, static_cast<int>(std::ceil(std::min(cx + radius, float(tex.width())))));
  int y1 = std::min(tex.height() - 1, static_cast<int>(std::ceil(std::min(cy + radius, float(tex.height())))));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
      if (dx * dx + dy * dy <= radius * radius) tex.SetPixel(x, y, c);
    }
}

void Line(Texture& tex, int x0, int y0, int x1, int y1, Color c) {
  // Far-off ends are first cut to the texture (plus a pixel), so the walk stays short.
  double ax = x0, ay = y0, bx = x1, by = y1;
  double t0 = 0, t1 = 1;
  const double dx = bx - ax, dy = by - ay;
  // Each p, q pair is one side of the box, and the point at t is within it while p * t <= q. From
  // (-100, 5) to (100, 5) on a texture 16 wide, t0 becomes 0.495 and t1 0.58, so the walk runs
  // from x = -1 to 16 instead of 201 steps.
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {ax + 1, tex.width() - ax, ay + 1, tex.height() - ay};
  for (int i = 0; i < 4; ++i) {
    // The line is parallel to this side: it lies wholly beyond it or is not cut by it, and there
    // is nothing to divide by.
    if (p[i] == 0) {
      if (q[i] < 0) return;
      continue;
    }
    double r = q[i] / p[i];
    if (p[i] < 0) t0 = std::max(t0, r);
    else t1 = std::min(t1, r);
  }
  if (t0 > t1) return;
  int sx0 = static_cast<int>(std::lround(ax + t0 * dx)), sy0 = static_cast<int>(std::lround(ay + t0 * dy));
  int sx1 = static_cast<int>(std::lround(ax + t1 * dx)), sy1 = static_cast<int>(std::lround(ay + t1 * dy));
  // Bresenham between the cut ends.
  int ddx = std::abs(sx1 - sx0), ddy = -std::abs(sy1 - sy0);
  int stx = sx0 < sx1 ? 1 : -1, sty = sy0 < sy1 ? 1 : -1;
  // ddy is kept negative, so one error term serves both axes and a step may move on both. From (0,
  // 0) to (3, 1) the pixels are (0, 0), (1, 0), (2, 1), (3, 1).
  int err = ddx + ddy;
  for (int x = sx0, y = sy0;;) {
    tex.SetPixel(x, y, c);
    if (x == sx1 && y == sy1) break;
    int e2 = 2 * err;
    if (e2 >= ddy) { err += ddy; x += stx; }
    if (e2 <= ddx) { err += ddx; y += sty; }
  }
}

void Outline(Texture& tex, float darken) {
  const int w = tex.width(), h = tex.height();
  // Decide from the unpainted picture, so the outline does not creep inward row by row.
  std::vector<Color> src = tex.GetPixels();
  auto opaque = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < w && y < h && src[static_cast<size_t>(y) * w + x].a >= kOpaque;
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (!opaque(x, y)) continue;
      if (opaque(x - 1, y) && opaque(x + 1, y) && opaque(x, y - 1) && opaque(x, y + 1)) continue;
      tex.SetPixel(x, y, Shade(src[static_cast<size_t>(y) * w + x], darken));
    }
}

void OutlineOutside(Texture& tex, Color c) {
  const int w = tex.width(), h = tex.height();
  // The copy matters here too: a freshly painted opaque pixel would otherwise make its right and
  // upper neighbours count as touching the shape, and the colour would flood on.
  std::vector<Color> src = tex.GetPixels();
  auto opaque = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < w && y < h && src[static_cast<size_t>(y) * w + x].a >= kOpaque;
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (opaque(x, y)) continue;
      if (opaque(x - 1, y) || opaque(x + 1, y) || opaque(x, y - 1) || opaque(x, y + 1)) tex.SetPixel(x, y, c);
    }
}

void VerticalGradient(Texture& tex, RectInt r, Color bottom, Color top, bool onlyOpaque) {
  RectInt k = Clip(tex, r);
  for (int y = k.y; y < k.y + k.height; ++y) {
    // Measured from r rather than the cut rectangle, so clipping does not shift the colours: with
    // r.y = -2 and height 5, row 0 gets t = 0.5. A single row takes the bottom colour.
    float t = r.height > 1 ? static_cast<float>(y - r.y) / static_cast<float>(r.height - 1) : 0.0f;
    Color c = Color::Lerp(bottom, top, t);
    for (int x = k.x; x < k.x + k.width; ++x) Put(tex, x, y, c, onlyOpaque);
  }
}

void Stripes(Texture& tex, RectInt r, Color c, int period, int thickness, StripeDirection dir, bool onlyOpaque) {
  if (period <= 0 || thickness <= 0) {
    Log::Warning("Paint::Stripes: period and thickness must be positive");
    return;
  }
  RectInt k = Clip(tex, r);
  for (int y = k.y; y < k.y + k.height; ++y)
    for (int x = k.x; x < k.x + k.width; ++x) {
      // The cut rectangle starts at or after r's corner, so along is not negative and the
      // remainder works as a stripe position. Period 4 with thickness 1 paints offsets 0, 4, 8.
      int along = dir == StripeDirection::Horizontal ? y - r.y
                  : dir == StripeDirection::Vertical ? x - r.x
                                                     : (x - r.x) + (y - r.y);
      if (along % period < thickness) Put(tex, x, y, c, onlyOpaque);
    }
}

}  // namespace eng::Paint

/*
 * Builds triangles for two kinds of line and adds them to the draw list. LineRenderer turns its
 * points into world positions, running lengths and mitred edges, then emits quads, cut where the
 * texture repeats. VolumetricLine stretches one glow texture between two points and lays it down
 * twice. Both work out their geometry anew on each draw, so changed settings need no rebuild.
 */
#include "engine/render/line_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace eng {

namespace {

Vector2 Perp(Vector2 d) { return {-d.y, d.x}; }

// Segments longer than this many texture repeats are clamped instead of split, so a huge scale
// cannot blow up the vertex count.
constexpr int kMaxRepeatsPerSegment = 64;

// Maps a v range into one texture cell when it fits in one; otherwise clamps.
void FoldRange(float& a, float& b) {
  // Both ends move by the same whole number, so a flipped range stays flipped: 3 to 2.25 becomes 1
  // to 0.25. A range across a boundary, such as 0.5 to 1.5, is left alone for the caller to clamp.
  float lo = std::min(a, b), hi = std::max(a, b);
  float cell = std::floor(lo);
  if (hi - cell <= 1.0f + 1e-5f) {
    a -= cell;
    b -= cell;
  }
}

}  // namespace

void LineRenderer::set_positionCount(int n) {
  if (n < 0) {
    Log::Warning("LineRenderer.positionCount: refused " + std::to_string(n));
    return;
  }
  positions_.resize(static_cast<size_t>(n), Vector3::zero());
}

void LineRenderer::SetPosition(int i, Vector3 p) {
  if (i < 0 || i >= positionCount()) {
    Log::Warning("LineRenderer.SetPosition: index " + std::to_string(i) + " out of range (count " +
                 std::to_string(positionCount()) + ")");
    return;
  }
  positions_[i] = p;
}

Vector3 LineRenderer::GetPosition(int i) const {
  if (i < 0 || i >= positionCount()) {
    Log::Warning("LineRenderer.GetPosition: index " + std::to_string(i) + " out of range");
    return Vector3::zero();
  }
  return positions_[i];
}

void LineRenderer::SetPositions(const std::vector<Vector3>& points) { positions_ = points; }

// An empty line gives a zero-size box at the object. Otherwise the box grows by half the wider end
// in x and y.
Bounds LineRenderer::bounds() const {
  const Matrix4x4& m = transform()->localToWorldMatrix();
  if (positions_.empty()) return {m.GetPosition(), Vector3::zero()};
  auto world = [&](Vector3 p) { return useWorldSpace ? p : m.MultiplyPoint(p); };
  Bounds b{world(positions_[0]), Vector3::zero()};
  for (const Vector3& p : positions_) b.Encapsulate(world(p));
  float h = std::max(std::fabs(startWidth), std::fabs(endWidth)) * 0.5f;
  b.extents.x += h;
  b.extents.y += h;
  return b;
}

void LineRenderer::Draw(DrawContext& ctx) {
  if (positions_.size() < 2) return;
  const Matrix4x4& m = transform()->localToWorldMatrix();
  world_.clear();
  for (const Vector3& p : positions_) {
    Vector3 w = useWorldSpace ? p : m.MultiplyPoint(p);
    // One non-finite point drops the whole line, since it would spoil the running lengths and so
    // every later width, colour and u.
    if (!std::isfinite(w.x) || !std::isfinite(w.y) || !std::isfinite(w.z)) return;
    world_.push_back(w);
  }
  // The closing point is a real extra entry, so the code below treats the joining segment like the
  // others. It must be added before `n` is taken.
  if (loop) world_.push_back(world_.front());
  const int n = static_cast<int>(world_.size());

  dist_.assign(n, 0.0f);
  // Lengths ignore z, as the line is drawn flat. They drive the width, colour and u, so uneven
  // point spacing does not distort the gradients.
  for (int i = 1; i < n; ++i) dist_[i] = dist_[i - 1] + Vector2::Distance(world_[i - 1], world_[i]);
  const float total = dist_[n - 1];
  // Also guards the divisions by `total` below.
  if (total <= 1e-6f) return;

  // Direction of each segment in the drawing plane; a zero-length one borrows its neighbour's.
  auto segDir = [&](int s) -> Vector2 {
    for (int k = s; k < n - 1; ++k) {
      Vector2 d = Vector2(world_[k + 1]) - Vector2(world_[k]);
      if (d.sqrMagnitude() > 1e-12f) return d.normalized();
    }
    for (int k = s - 1; k >= 0; --k) {
      Vector2 d = Vector2(world_[k + 1]) - Vector2(world_[k]);
      if (d.sqrMagnitude() > 1e-12f) return d.normalized();
    }
    return {1, 0};
  };

  // Mitred edge points at every point, the mitre capped at twice the half width.
  left_.resize(n);
  right_.resize(n);
  for (int i = 0; i < n; ++i) {
    float t = dist_[i] / total;
    float half = Mathf::LerpUnclamped(startWidth, endWidth, t) * 0.5f;
    Vector2 dIn = i > 0 ? segDir(i - 1) : segDir(0);
    Vector2 dOut = i < n - 1 ? segDir(i) : dIn;
    // The first and last entries are the same place, so both use the directions of the last and
    // first segments, which gives the seam one shared mitre direction.
    if (loop && (i == 0 || i == n - 1)) {
      dIn = segDir(n - 2);
      dOut = segDir(0);
    }
    Vector2 nrm = Perp(dIn + dOut).normalized();
    // A line that doubles straight back has directions that cancel, leaving no mitre normal, so
    // the outgoing segment's normal is used.
    if (nrm.sqrMagnitude() == 0.0f) nrm = Perp(dOut);
    float c = Vector2::Dot(nrm, Perp(dOut));
    // c is the cosine of half the turn. Dividing by it keeps the strip at full width through a
    // bend: a right angle gives c of about 0.707 and an offset of 1.41 half widths. Beyond a 120
    // degree turn, c falls below 0.5 and the cap applies.
    float len = std::fabs(c) > 0.5f ? half / c : half * 2.0f * Mathf::Sign(c);
    Vector3 off{nrm.x * len, nrm.y * len, 0};
    left_[i] = world_[i] + off;
    right_[i] = world_[i] - off;
  }

  const Texture* tex = texture.get();
  // One repeat is as long as the start width, so a width of 0.5 puts u = 4 at distance 2, before
  // scale and offset. A start width near zero falls back to 1 to avoid dividing by it.
  float tile = std::fabs(startWidth) > 1e-6f ? std::fabs(startWidth) : 1.0f;
  auto uOf = [&](int i) {
    float u = textureMode == LineTextureMode::Stretch ? dist_[i] / total : dist_[i] / tile;
    return u * textureScale.x + textureOffset.x;
  };
  float v0 = textureOffset.y, v1 = textureScale.y + textureOffset.y;  // right edge, left edge
  FoldRange(v0, v1);
  v0 = Mathf::Clamp01(v0);
  v1 = Mathf::Clamp01(v1);

  static const int kIdx[6] = {0, 1, 2, 0, 2, 3};
  for (int s = 0; s + 1 < n; ++s) {
    if (dist_[s + 1] - dist_[s] <= 1e-9f) continue;
    float ua = uOf(s), ub = uOf(s + 1);
    float ta = dist_[s] / total, tb = dist_[s + 1] / total;
    // Pieces of the segment that each stay inside one texture repeat (the back-end cannot wrap).
    float lo = std::min(ua, ub), hi = std::max(ua, ub);
    // The small nudges stop a range that ends exactly on a boundary from counting an extra cell: 0
    // to 1 is one cell, 0.5 to 2.5 is three.
    int cells = static_cast<int>(std::ceil(hi - 1e-6f) - std::floor(lo + 1e-6f));
    bool split = tex && std::isfinite(lo) && std::isfinite(hi) && cells > 1 && cells <= kMaxRepeatsPerSegment;
    float cuts[kMaxRepeatsPerSegment + 2];
    int nc = 0;
    cuts[nc++] = 0.0f;
    if (split && ub != ua) {
      float step = ub > ua ? 1.0f : -1.0f;
      // Takes the first whole number strictly past ua in the direction of travel. From 0.5 to 2.5
      // the boundaries are 1 and 2, giving cuts at 0.25 and 0.75 of the segment. The limit on `nc`
      // leaves room for the closing 1.0.
      float k = ub > ua ? std::floor(ua) + 1.0f : std::ceil(ua) - 1.0f;
      for (; nc <= kMaxRepeatsPerSegment && (ub > ua ? k < ub : k > ub); k += step) cuts[nc++] = (k - ua) / (ub - ua);
    }
    cuts[nc++] = 1.0f;
    for (int p = 0; p + 1 < nc; ++p) {
      float f0 = cuts[p], f1 = cuts[p + 1];
      if (f1 - f0 <= 1e-7f) continue;
      float pu0 = Mathf::LerpUnclamped(ua, ub, f0), pu1 = Mathf::LerpUnclamped(ua, ub, f1);
      if (tex) {
        // Taking the cell from the lower end lets a piece from 1 to 2 become 0 to 1, where
        // wrapping each end separately would turn both into 0.
        float cell = std::floor(std::min(pu0, pu1) + 1e-6f);
        if (std::max(pu0, pu1) - cell <= 1.0f + 1e-5f) {  // within one repeat; else clamped
          pu0 -= cell;
          pu1 -= cell;
        }
        pu0 = Mathf::Clamp01(pu0);
        pu1 = Mathf::Clamp01(pu1);
      }
      // Cutting along the edges already mitred keeps neighbouring pieces joined, as both use the
      // same fraction at the cut.
      Vector3 l0 = Vector3::LerpUnclamped(left_[s], left_[s + 1], f0), l1 = Vector3::LerpUnclamped(left_[s], left_[s + 1], f1);
      Vector3 r0 = Vector3::LerpUnclamped(right_[s], right_[s + 1], f0), r1 = Vector3::LerpUnclamped(right_[s], right_[s + 1], f1);
      Color c0 = Color::Lerp(startColor, endColor, Mathf::LerpUnclamped(ta, tb, f0));
      Color c1 = Color::Lerp(startColor, endColor, Mathf::LerpUnclamped(ta, tb, f1));
      Vertex2D v[4] = {{ctx.worldToScreen.Apply(r0), c0, {pu0, v0}},
                       {ctx.worldToScreen.Apply(r1), c1, {pu1, v0}},
                       {ctx.worldToScreen.Apply(l1), c1, {pu1, v1}},
                       {ctx.worldToScreen.Apply(l0), c0, {pu0, v1}}};
      Vector2 pts[4] = {v[0].position, v[1].position, v[2].position, v[3].position};
      // Tested per piece, so a long line still draws the parts that are in view.
      if (ctx.AllOutside(pts, 4)) continue;
      ctx.list.AddTriangles(tex, v, 4, kIdx, 6, blend);
    }
  }
}

// ---------------------------------------------------------------- VolumetricLine

namespace {
// 64 x 16: a rounded cap in each 16-pixel end, an even cross profile in between; bright in the
// middle, fading to nothing at the edge.
const Texture* BeamTexture() {
  // Never freed: it must outlive every display, whatever the exit order.
  static std::shared_ptr<Texture>* tex = new std::shared_ptr<Texture>([] {
    auto t = Texture::Create(64, 16, FilterMode::Bilinear);
    t->name = "VolumetricLine.glow";
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 64; ++x) {
        // Distances run from the middle row, scaled by 8 texels across but 16 along the caps. Draw
        // maps each cap onto equal lengths both ways, so it comes out round. A middle texel has dy
        // = 0.0625 and an alpha of about 0.88 after squaring.
        float dy = std::fabs((y + 0.5f) / 8.0f - 1.0f);
        float dx = 0.0f;
        if (x < 16) dx = (16.0f - (x + 0.5f)) / 16.0f;
        if (x >= 48) dx = ((x + 0.5f) - 48.0f) / 16.0f;
        float r = std::sqrt(dx * dx + dy * dy);
        float a = Mathf::Clamp01(1.0f - r);
        t->SetPixel(x, y, Color(1, 1, 1, a * a));
      }
    return t;
  }());
  return tex->get();
}
}  // namespace

Bounds VolumetricLine::bounds() const {
  const Matrix4x4& m = transform()->localToWorldMatrix();
  Bounds b{m.GetPosition(), Vector3::zero()};
  b.Encapsulate(m.MultiplyPoint(endPos));
  // The margin covers the round caps beyond both ends as well as the sides. The width is in world
  // units and is not affected by the object's scale.
  float h = std::fabs(lineWidth) * 0.5f;
  b.extents.x += h;
  b.extents.y += h;
  return b;
}

void VolumetricLine::Draw(DrawContext& ctx) {
  if (!(lineWidth > 0.0f) || lineColor.a <= 0.0f) return;
  const Matrix4x4& m = transform()->localToWorldMatrix();
  Vector3 a = m.GetPosition(), b = m.MultiplyPoint(endPos);
  if (!std::isfinite(b.x) || !std::isfinite(b.y) || !std::isfinite(b.z)) return;
  Vector2 d = Vector2(b) - Vector2(a);
  // A beam of no length still needs an axis; with this one its two caps meet and show as a round
  // glow.
  d = d.sqrMagnitude() > 1e-12f ? d.normalized() : Vector2{1, 0};
  const Texture* tex = BeamTexture();
  // Three quads, for cap, body and cap, over four stations; vertex i + 4 lies across from vertex
  // i.
  static const int kIdx[18] = {0, 1, 5, 0, 5, 4, 1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6};
  // Soft glow at full width, then a hot core a third as wide and whiter.
  const float widths[2] = {lineWidth, lineWidth * 0.35f};
  const Color colors[2] = {lineColor, Color::Lerp(lineColor, Color::white(), 0.6f).WithAlpha(lineColor.a)};
  for (int pass = 0; pass < 2; ++pass) {
    float h = widths[pass] * 0.5f;
    Vector3 along{d.x * h, d.y * h, 0}, across{-d.y * h, d.x * h, 0};
    const Vector3 stations[4] = {a - along, a, b, b + along};
    // A quarter of the 64 texels is the 16-texel cap, so the caps keep their shape and just the
    // middle stretches with length.
    const float us[4] = {0.0f, 0.25f, 0.75f, 1.0f};
    Vertex2D v[8];
    for (int i = 0; i < 4; ++i) {
      v[i] = {ctx.worldToScreen.Apply(stations[i] - across), colors[pass], {us[i], 0.0f}};
      v[i + 4] = {ctx.worldToScreen.Apply(stations[i] + across), colors[pass], {us[i], 1.0f}};
    }
    Vector2 pts[8];
    for (int i = 0; i < 8; ++i) pts[i] = v[i].position;
    // Leaving altogether is enough: the wide glow comes first, and the core lies within it.
    if (ctx.AllOutside(pts, 8)) return;
    ctx.list.AddTriangles(tex, v, 8, kIdx, 18, BlendMode::Additive);
  }
}

}  // namespace eng

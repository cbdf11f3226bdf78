/*
 * Turns a sprite into a world box or a textured quad. Both bounds and Draw start from
 * LocalCorners, which applies pivot, scale and flips; bounds then goes through the world matrix,
 * while Draw maps the corners straight to the screen and adds the quad to the context's list.
 */
#include "engine/render/sprite_renderer.h"

namespace eng {

void SpriteRenderer::LocalCorners(Vector3 out[4]) const {
  if (!sprite) {
    for (int i = 0; i < 4; ++i) out[i] = Vector3::zero();
    return;
  }
  Rect r = sprite->rect();
  float ppu = sprite->pixelsPerUnit();
  Vector2 pv = sprite->pivot();
  float x0 = -pv.x * r.width / ppu, x1 = x0 + r.width / ppu;
  float y0 = -pv.y * r.height / ppu, y1 = y0 + r.height / ppu;
  // The edges change sign but the corners keep their index, so each still takes the same texture
  // coordinate and the picture mirrors about the pivot.
  if (flipX) { x0 = -x0; x1 = -x1; }
  if (flipY) { y0 = -y0; y1 = -y1; }
  out[0] = {x0, y0, 0};
  out[1] = {x1, y0, 0};
  out[2] = {x1, y1, 0};
  out[3] = {x0, y1, 0};
}

Bounds SpriteRenderer::bounds() const {
  const Matrix4x4& m = transform()->localToWorldMatrix();
  Bounds b{m.GetPosition(), Vector3::zero()};
  if (!sprite) return b;
  Vector3 c[4];
  LocalCorners(c);
  // Starts at a corner rather than the origin, since a pivot outside the rect must not stretch the
  // box.
  b = {m.MultiplyPoint(c[0]), Vector3::zero()};
  for (int i = 1; i < 4; ++i) b.Encapsulate(m.MultiplyPoint(c[i]));
  return b;
}

void SpriteRenderer::Draw(DrawContext& ctx) {
  if (!sprite || !sprite->texture() || color.a <= 0.0f) return;
  ScreenMap m = ctx.worldToScreen * transform()->localToWorldMatrix();
  Vector3 c[4];
  LocalCorners(c);
  Vector2 p[4];
  for (int i = 0; i < 4; ++i) p[i] = m.Apply(c[i]);
  if (ctx.AllOutside(p, 4)) return;
  Rect uv = sprite->uvRect();
  // Same corner order as LocalCorners; the two must change together.
  const Vector2 uvs[4] = {{uv.x, uv.y}, {uv.x + uv.width, uv.y}, {uv.x + uv.width, uv.y + uv.height},
                          {uv.x, uv.y + uv.height}};
  ctx.list.AddQuad(sprite->texture().get(), p, color, uvs);
}

}  // namespace eng

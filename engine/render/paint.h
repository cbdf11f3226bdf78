// Painting helpers for procedural sprites: shapes, gradients, stripes and the one-pixel darker
// outline every sprite of the game wears. They write exact colours (no blending) into a texture's
// CPU pixels, clip to the texture, and leave the upload to the renderer.
#pragma once

#include "engine/math/math.h"
#include "engine/render/texture.h"

namespace eng::Paint {

// rgb times factor (clamped to 0..1), alpha kept.
Color Shade(Color c, float factor);

void FillRect(Texture& tex, RectInt r, Color c);
// Corners rounded with this radius in pixels (cut to half the shorter side).
void FillRoundedRect(Texture& tex, RectInt r, int radius, Color c);
// The ellipse inscribed in r: pixels whose centre lies inside it.
void FillEllipse(Texture& tex, RectInt r, Color c);
// Pixels whose centre lies within `radius` of (cx, cy) (pixel coordinates; a pixel's centre is +0.5).
void FillCircle(Texture& tex, float cx, float cy, float radius, Color c);
// A one-pixel line from (x0, y0) to (x1, y1), both ends included.
void Line(Texture& tex, int x0, int y0, int x1, int y1, Color c);

// Opaque means alpha at or above this.
inline constexpr float kOpaque = 0.5f;
// Darkens, in place, every opaque pixel that touches (4-neighbourhood) a see-through pixel or the
// texture's edge: the outline sits inside the shape, so its size does not change.
void Outline(Texture& tex, float darken = 0.55f);
// Paints `c` on every see-through pixel next to an opaque one (the shape grows by a pixel).
void OutlineOutside(Texture& tex, Color c);

// Bottom colour on the bottom row of r, top colour on its top row. With onlyOpaque, see-through
// pixels are left alone and the painted ones keep their alpha.
void VerticalGradient(Texture& tex, RectInt r, Color bottom, Color top, bool onlyOpaque = false);

enum class StripeDirection { Horizontal, Vertical, Diagonal };
// Stripes `thickness` pixels thick every `period` pixels, counted from r's bottom-left corner.
// With onlyOpaque, only opaque pixels are striped (keeping their alpha).
void Stripes(Texture& tex, RectInt r, Color c, int period, int thickness,
             StripeDirection dir = StripeDirection::Horizontal, bool onlyOpaque = true);

}  // namespace eng::Paint

/*
 * Builds sprites from checked input and converts between three spaces: texture pixels, local units
 * around the pivot, and 0..1 texture coordinates. The full Create repairs a bad rect, pivot or
 * scale instead of failing, so the conversions can divide by a positive, finite scale. The short
 * Create passes a whole-texture rect on to it.
 */
#include "engine/render/sprite.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace eng {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot, float ppu) {
  if (!texture) {
    Log::Error("Sprite::Create: no texture");
    return nullptr;
  }
  // The constructor is private, so std::make_shared could not call it.
  auto s = std::shared_ptr<Sprite>(new Sprite());
  float tw = static_cast<float>(texture->width()), th = static_cast<float>(texture->height());
  auto finite = [](float v) { return std::isfinite(v); };
  if (!finite(rect.x) || !finite(rect.y) || !finite(rect.width) || !finite(rect.height)) {
    Log::Error("Sprite::Create: non-finite rect, using the whole texture");
    rect = {0, 0, tw, th};
  }
  // Both corners are clamped before the size is taken, so only the overlap remains: x -8 and width
  // 24 on a 32-pixel texture give x 0 and width 16. The pivot stays normalised and so applies to
  // the cut rect.
  float x0 = Mathf::Clamp(rect.x, 0.0f, tw), y0 = Mathf::Clamp(rect.y, 0.0f, th);
  float x1 = Mathf::Clamp(rect.x + rect.width, 0.0f, tw), y1 = Mathf::Clamp(rect.y + rect.height, 0.0f, th);
  Rect cut{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
  if (cut.x != rect.x || cut.y != rect.y || cut.width != rect.width || cut.height != rect.height)
    Log::Warning("Sprite::Create: rect reaches outside the texture and was cut to it");
  s->rect_ = cut;
  if (!finite(pivot.x) || !finite(pivot.y)) {
    Log::Warning("Sprite::Create: non-finite pivot, using the centre");
    pivot = {0.5f, 0.5f};
  }
  s->pivot_ = pivot;
  // Written as a negated comparison so that NaN fails too; infinity needs the second test.
  if (!(ppu > 0.0f) || !finite(ppu)) {
    Log::Warning("Sprite::Create: bad pixels per unit " + std::to_string(ppu) + ", using 16");
    ppu = kDefaultPixelsPerUnit;
  }
  s->ppu_ = ppu;
  s->texture_ = std::move(texture);
  // The parameter is empty after the move, so the name is read through the member.
  s->name = s->texture_->name;
  return s;
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, float ppu) {
  if (!texture) {
    Log::Error("Sprite::Create: no texture");
    return nullptr;
  }
  Rect r{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
  return Create(std::move(texture), r, {0.5f, 0.5f}, ppu);
}

Bounds Sprite::bounds() const {
  float w = rect_.width / ppu_, h = rect_.height / ppu_;
  // A 32x16 rect at 16 pixels per unit with pivot (0, 0) has centre (1, 0.5) and extents (1, 0.5).
  return {{(0.5f - pivot_.x) * w, (0.5f - pivot_.y) * h, 0.0f}, {w * 0.5f, h * 0.5f, 0.0f}};
}

Rect Sprite::uvRect() const {
  float tw = static_cast<float>(texture_->width()), th = static_cast<float>(texture_->height());
  return {rect_.x / tw, rect_.y / th, rect_.width / tw, rect_.height / th};
}

Vector2 Sprite::LocalToUV(Vector2 local) const {
  float tw = static_cast<float>(texture_->width()), th = static_cast<float>(texture_->height());
  // Local (0, 0) lands on the pivot's pixel. Nothing is clamped, so a point outside the rect maps
  // outside uvRect.
  float px = rect_.x + pivot_.x * rect_.width + local.x * ppu_;
  float py = rect_.y + pivot_.y * rect_.height + local.y * ppu_;
  return {px / tw, py / th};
}

}  // namespace eng

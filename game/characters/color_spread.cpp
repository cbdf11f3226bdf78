// ColorSpread: the breadth-first flood, one pixel a frame.
#include "game/characters/color_spread.h"

#include <algorithm>
#include <deque>

#include "engine/core/log.h"

// The flood works on a copy of the sprite's pixels, so the source texture is not painted. The copy
// and the sprite over it must exist before StartColorSpread, which gives up without a texture.
void ColorSpread::Start() {
  if (!spriteRenderer) spriteRenderer = GetComponent<eng::SpriteRenderer>();
  eng::SpriteRenderer* r = spriteRenderer.Get();
  if (!r || !r->sprite) {
    eng::Log::Warning("[ColorSpread] no sprite to flood on " + gameObject()->name());
    return;
  }
  texture = SpriteToTexture2D(*r->sprite);
  sprite_ = TextureToSprite2D(texture);
  Initialize();
  StartColorSpread();
}

// The outer index is x: a 4 by 2 texture gives four columns of two flags. Without a texture the
// grid is empty.
void ColorSpread::Initialize() {
  int w = texture ? texture->width() : 0, h = texture ? texture->height() : 0;
  visitedPixels.assign(static_cast<size_t>(w), std::vector<bool>(static_cast<size_t>(h), false));
}

void ColorSpread::StartColorSpread() {
  // A flood still running would share visitedPixels and painted_ with the new one, so it is
  // stopped first.
  eng::Routines::Stop(spreadRoutine);
  spreadRoutine = {};
  if (!texture) return;
  // Spread indexes the grid with startPixel unchecked, so this test has to come before it.
  if (startPixel.x < 0 || startPixel.y < 0 || startPixel.x >= texture->width() || startPixel.y >= texture->height()) {
    eng::Log::Warning("[ColorSpread] start pixel outside the texture on " + gameObject()->name());
    return;
  }
  Initialize();
  painted_ = 0;
  spreadRoutine = eng::Routines::Start(this, Spread(), eng::LifeToken::Of(this));
}

bool ColorSpread::running() const { return eng::Routines::IsRunning(spreadRoutine); }

std::vector<eng::Vector2Int> ColorSpread::GetNeighbors(eng::Vector2Int p) const {
  std::vector<eng::Vector2Int> out;
  int w = texture ? texture->width() : 0, h = texture ? texture->height() : 0;
  if (p.x > 0) out.push_back({p.x - 1, p.y});
  if (p.x < w - 1) out.push_back({p.x + 1, p.y});
  if (p.y > 0) out.push_back({p.x, p.y - 1});
  if (p.y < h - 1) out.push_back({p.x, p.y + 1});
  return out;
}

eng::Routine ColorSpread::Spread() {
  std::deque<eng::Vector2Int> queue;
  queue.push_back(startPixel);
  // A pixel is flagged when queued, not when painted. Otherwise two neighbours could both queue it
  // and cost an extra frame.
  visitedPixels[static_cast<size_t>(startPixel.x)][static_cast<size_t>(startPixel.y)] = true;
  while (!queue.empty()) {
    eng::Vector2Int p = queue.front();
    queue.pop_front();
    texture->SetPixel(p.x, p.y, targetColor);
    ++painted_;
    for (eng::Vector2Int n : GetNeighbors(p)) {
      // The grid holds vector<bool>, whose index gives a proxy object; auto&& binds to it, and
      // writing flag changes the grid itself.
      auto&& flag = visitedPixels[static_cast<size_t>(n.x)][static_cast<size_t>(n.y)];
      if (flag) continue;
      flag = true;
      queue.push_back(n);
    }
    texture->Apply();
    if (eng::SpriteRenderer* r = spriteRenderer.Get()) r->sprite = sprite_;
    // One pixel a frame means a 16 by 16 texture takes 256 frames.
    co_await eng::NextFrame{};
  }
}

std::shared_ptr<eng::Texture> ColorSpread::SpriteToTexture2D(const eng::Sprite& sprite) const {
  eng::Rect r = sprite.rect();
  int w = static_cast<int>(r.width), h = static_cast<int>(r.height);
  // A sprite rectangle under one pixel still gets a 1 by 1 texture.
  auto out = eng::Texture::Create(std::max(w, 1), std::max(h, 1), eng::FilterMode::Point);
  if (const std::shared_ptr<eng::Texture>& src = sprite.texture())
    out->SetPixels(src->GetPixels(eng::RectInt{static_cast<int>(r.x), static_cast<int>(r.y), w, h}));
  out->Apply();
  return out;
}

std::shared_ptr<eng::Sprite> ColorSpread::TextureToSprite2D(std::shared_ptr<eng::Texture> t) const {
  if (!t) return nullptr;
  eng::Rect whole{0.0f, 0.0f, static_cast<float>(t->width()), static_cast<float>(t->height())};
  return eng::Sprite::Create(std::move(t), whole, {0.5f, 0.5f}, 16.0f);
}

#include "engine/render/light2d.h"

#include <cmath>
#include <memory>

namespace eng {

namespace {
// A soft disc: full at the centre, nothing at the rim, smooth in between.
const Texture* GlowTexture() {
  // Never freed: it must outlive every display, whatever the exit order.
  static std::shared_ptr<Texture>* tex = new std::shared_ptr<Texture>([] {
    constexpr int kSize = 64;
    auto t = Texture::Create(kSize, kSize, FilterMode::Bilinear);
    t->name = "Light2D.glow";
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        float dx = (x + 0.5f) / (kSize * 0.5f) - 1.0f, dy = (y + 0.5f) / (kSize * 0.5f) - 1.0f;
        float a = Mathf::Clamp01(1.0f - std::sqrt(dx * dx + dy * dy));
        t->SetPixel(x, y, Color(1, 1, 1, a * a));
      }
    return t;
  }());
  return tex->get();
}
}  // namespace

Bounds Light2D::bounds() const {
  float r = std::fabs(radius);
  return {transform()->position(), {r, r, 0}};
}

void Light2D::Draw(DrawContext& ctx) {
  if (!(radius > 0.0f) || !(intensity > 0.0f) || color.a <= 0.0f) return;
  Vector3 c = transform()->position();
  const Vector3 local[4] = {{-radius, -radius, 0}, {radius, -radius, 0}, {radius, radius, 0}, {-radius, radius, 0}};
  Vector2 p[4];
  for (int i = 0; i < 4; ++i) p[i] = ctx.worldToScreen.Apply(c + local[i]);
  if (ctx.AllOutside(p, 4)) return;
  static const Vector2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  // Vertex colours stop at 1, so brighter lights are laid on more than once.
  float total = std::fmin(intensity, 4.0f) * color.a;
  int layers = static_cast<int>(std::ceil(total));
  for (int i = 0; i < layers; ++i) {
    float a = std::fmin(1.0f, total - static_cast<float>(i));
    ctx.list.AddQuad(GlowTexture(), p, color.WithAlpha(a), uvs, BlendMode::Additive);
  }
}

}  // namespace eng

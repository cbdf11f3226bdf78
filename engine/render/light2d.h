// A 2D light: an additive radial glow around the object, `radius` world units across its edge.
// It lights nothing; it only brightens what is already drawn beneath it.
#pragma once

#include "engine/render/renderer2d.h"

namespace eng {

class Light2D : public Renderer2D {
 public:
  std::string TypeName() const override { return "Light2D"; }

  Color color = Color::white();
  // 0 shows nothing; above 1 the glow is laid on again (up to four times as bright).
  float intensity = 1.0f;
  float radius = 3.0f;

  Bounds bounds() const override;
  void Draw(DrawContext& ctx) override;
};

}  // namespace eng

// Base of everything the interface draws: a colour, a tint set by the owning selectable, and
// whether the pointer hit test sees it.
#pragma once

#include "engine/core/object.h"
#include "engine/render/draw.h"
#include "engine/ui/rect_transform.h"

namespace eng {

struct UiDrawContext {
  DrawList* list = nullptr;
  float alpha = 1.0f;        // canvas-group alpha down to this element
  float canvasScale = 1.0f;  // canvas units to window pixels
};

class Graphic : public Component {
 public:
  Graphic();
  Color color() const { return color_; }
  void set_color(Color c) { color_ = c; OnColorChanged(); }
  float alpha() const { return color_.a; }
  void set_alpha(float a) { color_.a = a; OnColorChanged(); }
  // Tint multiplied over the colour (buttons drive it for their states).
  Color tint() const { return tint_; }
  void set_tint(Color c) { tint_ = c; }
  bool raycastTarget() const { return raycastTarget_; }
  void set_raycastTarget(bool b) { raycastTarget_ = b; }

  RectTransform* rectTransform() const { return RectTransform::Of(gameObject()); }
  // Final vertex colour (colour x tint x group alpha).
  Color DrawColor(const UiDrawContext& ctx) const;

  virtual void Draw(UiDrawContext& ctx) = 0;
  // Size a layout or size fitter would like (canvas units); negative: no preference.
  virtual Vector2 PreferredSize(float canvasScale) { return {-1.0f, -1.0f}; }

 protected:
  virtual void OnColorChanged() {}
  Color color_ = Color::white();
  Color tint_ = Color::white();
  bool raycastTarget_ = true;
};

}  // namespace eng

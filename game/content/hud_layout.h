// The sandbox heads-up display's scene layout, built into the "GameUICanvas" screen object, and
// the framing of the play view between the HUD's bars.
#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"

class ObjectTemplate;

namespace content {

// The item tile both spawn menus take from the template pool.
const ObjectTemplate* ItemTileTemplate();

// Builds every panel, button, tab and tile grid of the sandbox HUD under the screen object and
// wires its GameUICanvas component.
void BuildGameHud(eng::Object* gameUICanvas);

// Canvas units (1920x1080 reference) the HUD's top and bottom bars take from the window's height,
// and the canvas width the top row (tabs, menu toggle and counter) needs. A narrower canvas shows
// the bars scaled down to fit its width.
inline constexpr float kHudBarHeight = 145.0f;
inline constexpr float kHudRowWidth = 1450.0f;
float HudBarScale(float canvasWidth);

// The part of a w x h window, normalised, that the play camera draws into: the largest rectangle
// of the arena's view aspect between the two HUD bars, centred. The HUD never covers it.
eng::Rect PlayViewport(int w, int h);

// Keeps the HUD's bars (the tab row, the button row and the counter) within a narrow window.
class HudBarFit : public eng::Component {
 public:
  std::string TypeName() const override { return "HudBarFit"; }
  std::vector<eng::Ref<eng::Object>> bars;
  void LateUpdate() override;
};

// On the camera: frames the camera's viewport with PlayViewport for the current window.
class ViewFraming : public eng::Component {
 public:
  std::string TypeName() const override { return "ViewFraming"; }
  void OnEnable() override { Apply(); }
  void LateUpdate() override { Apply(); }

 private:
  void Apply();
};

}  // namespace content

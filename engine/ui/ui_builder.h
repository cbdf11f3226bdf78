// Building screens and popups in code: each helper makes a named object with its RectTransform and
// the usual children, named as game code looks them up ("Text" under a button; "Background",
// "Fill Area/Fill", "Handle Slide Area/Handle" in a slider; "Viewport/Content" in a scroll view;
// "Background/Checkmark" and "Label" in a toggle; "Handle" in a joystick).
#pragma once

#include <memory>
#include <string>

#include "engine/render/sprite.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/joystick.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace eng {

// Where an element goes in its parent: anchors, pivot, anchored position and size delta.
struct UiRect {
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 position;
  Vector2 size{100, 100};

  // Fixed size at an anchor point of the parent (the pivot sits on the anchor).
  static UiRect At(Vector2 anchor, Vector2 size, Vector2 position = {}) {
    return {anchor, anchor, anchor, position, size};
  }
  static UiRect Centered(Vector2 size, Vector2 position = {}) { return At({0.5f, 0.5f}, size, position); }
  // Stretched over the parent with margins (left, bottom, right, top).
  static UiRect Fill(float left = 0, float bottom = 0, float right = 0, float top = 0) {
    return {{0, 0}, {1, 1}, {0.5f, 0.5f}, {(left - right) * 0.5f, (bottom - top) * 0.5f}, {-(left + right), -(bottom + top)}};
  }
};

namespace UiBuilder {

void Apply(RectTransform* rt, const UiRect& r);

// A root canvas object (a Canvas on a RectTransform).
Canvas* MakeCanvas(const std::string& name, int sortingOrder = 0);
// A bare element.
Object* MakeObject(Object* parent, const std::string& name, const UiRect& r);
// A plain-colour panel (an Image without sprite).
Image* MakePanel(Object* parent, const std::string& name, const UiRect& r, Color color);
Image* MakeImage(Object* parent, const std::string& name, const UiRect& r, std::shared_ptr<Sprite> sprite,
                 Color color = Color::white());
Text* MakeText(Object* parent, const std::string& name, const UiRect& r, const std::string& text, int fontSize = 36,
               Color color = Color::white(), TextAnchor align = TextAnchor::MiddleCenter);
// A button with a background image and a "Text" child label (empty label: no child).
Button* MakeButton(Object* parent, const std::string& name, const UiRect& r, const std::string& label,
                   Color color = Color(0.25f, 0.45f, 0.85f, 1), Color labelColor = Color::white(), int fontSize = 36);
Toggle* MakeToggle(Object* parent, const std::string& name, const UiRect& r, const std::string& label, bool isOn,
                   Color boxColor = Color::white(), Color checkColor = Color(0.2f, 0.7f, 0.3f, 1));
Slider* MakeSlider(Object* parent, const std::string& name, const UiRect& r, float min = 0, float max = 1,
                   float value = 0, Color fillColor = Color(0.3f, 0.75f, 0.35f, 1));
// A vertical (or horizontal) scroll view; the content gets a layout group and a size fitter along
// the scrolling axis.
ScrollRect* MakeScrollView(Object* parent, const std::string& name, const UiRect& r, bool vertical = true,
                           float spacing = 10, Color background = Color(0, 0, 0, 0.35f));
Joystick* MakeJoystick(Object* parent, const std::string& name, const UiRect& r, float radius = 0,
                       Color baseColor = Color(1, 1, 1, 0.35f), Color handleColor = Color(1, 1, 1, 0.8f));
CanvasGroup* AddCanvasGroup(Object* o, float alpha = 1.0f);

// A white anti-aliased disc (shared), for round handles and joysticks.
std::shared_ptr<Sprite> CircleSprite();

}  // namespace UiBuilder

}  // namespace eng

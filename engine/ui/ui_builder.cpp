/*
 * Builds interface elements in code: a helper creates an object, gives it a rect and components,
 * and returns the component the caller will want to adjust. Apart from the root canvas, elements
 * go through MakeObject, which parents the object and applies its UiRect; the larger controls are
 * assembled from the smaller helpers. Parts are built before a control is pointed at them. Inner
 * margins and handle sizes are worked out once from r.size, so resizing a control later does not
 * recompute them.
 */
#include "engine/ui/ui_builder.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace UiBuilder {

// A null rt is ignored. Anchors and pivot go in before size and position, since those two are
// expressed relative to them.
void Apply(RectTransform* rt, const UiRect& r) {
  if (!rt) return;
  rt->SetAnchors(r.anchorMin, r.anchorMax);
  rt->set_pivot(r.pivot);
  rt->set_sizeDelta(r.size);
  rt->set_anchoredPosition(r.position);
}

Canvas* MakeCanvas(const std::string& name, int sortingOrder) {
  Object* o = Object::Create(name);
  // Called for its effect, with the result dropped: the object has its RectTransform before the
  // Canvas joins it.
  RectTransform::Of(o);
  auto* c = o->AddComponent<Canvas>();
  c->set_sortingOrder(sortingOrder);
  c->FitToScreen();
  return c;
}

Object* MakeObject(Object* parent, const std::string& name, const UiRect& r) {
  Object* o = Object::Create(name, parent);
  Apply(RectTransform::Of(o), r);
  return o;
}

Image* MakePanel(Object* parent, const std::string& name, const UiRect& r, Color color) {
  return MakeImage(parent, name, r, nullptr, color);
}

Image* MakeImage(Object* parent, const std::string& name, const UiRect& r, std::shared_ptr<Sprite> sprite, Color color) {
  Object* o = MakeObject(parent, name, r);
  auto* img = o->AddComponent<Image>();
  img->set_sprite(std::move(sprite));
  img->set_color(color);
  return img;
}

Text* MakeText(Object* parent, const std::string& name, const UiRect& r, const std::string& text, int fontSize,
               Color color, TextAnchor align) {
  Object* o = MakeObject(parent, name, r);
  auto* t = o->AddComponent<Text>();
  t->set_text(text);
  t->set_fontSize(fontSize);
  t->set_color(color);
  t->set_alignment(align);
  return t;
}

Button* MakeButton(Object* parent, const std::string& name, const UiRect& r, const std::string& label, Color color,
                   Color labelColor, int fontSize) {
  Image* bg = MakeImage(parent, name, r, nullptr, color);
  auto* b = bg->gameObject()->AddComponent<Button>();
  b->set_targetGraphic(bg);
  if (!label.empty()) MakeText(bg->gameObject(), "Text", UiRect::Fill(), label, fontSize, labelColor);
  return b;
}

// The box is a square as high as the row, so r.size.y must be a real height, not the zero or
// negative delta of a stretched rect. With a height of 50 the box is 50x50, the mark is inset by 9
// to 32x32, and the label starts at 65 in size 30.
Toggle* MakeToggle(Object* parent, const std::string& name, const UiRect& r, const std::string& label, bool isOn,
                   Color boxColor, Color checkColor) {
  Object* o = MakeObject(parent, name, r);
  float box = r.size.y;
  Image* bg = MakeImage(o, "Background", UiRect::At({0, 0.5f}, {box, box}), nullptr, boxColor);
  Image* check = MakeImage(bg->gameObject(), "Checkmark", UiRect::Fill(box * 0.18f, box * 0.18f, box * 0.18f, box * 0.18f),
                           nullptr, checkColor);
  check->set_raycastTarget(false);
  if (!label.empty()) {
    Text* t = MakeText(o, "Label", UiRect::Fill(box * 1.3f, 0, 0, 0), label, static_cast<int>(box * 0.6f),
                       Color::white(), TextAnchor::MiddleLeft);
    (void)t;
  }
  // A hit area over the whole row, so the label is clickable too.
  auto* hit = o->AddComponent<Image>();
  hit->set_color(Color::clear());
  auto* tg = o->AddComponent<Toggle>();
  tg->set_targetGraphic(bg);
  tg->set_graphic(check);
  // The starting state is set without notifying, and the mark's object is switched by hand to
  // agree with it.
  tg->SetIsOnWithoutNotify(isOn);
  check->gameObject()->SetActive(isOn);
  return tg;
}

// Proportions come from r.size.y, which must be a real height. At 40, the bar is inset by 12 above
// and below, leaving it 16 thick, and the fill area stops 10 short of each end.
Slider* MakeSlider(Object* parent, const std::string& name, const UiRect& r, float min, float max, float value,
                   Color fillColor) {
  Object* o = MakeObject(parent, name, r);
  float h = r.size.y;
  MakePanel(o, "Background", UiRect::Fill(0, h * 0.3f, 0, h * 0.3f), Color(0.15f, 0.15f, 0.18f, 1));
  Object* fillArea = MakeObject(o, "Fill Area", UiRect::Fill(h * 0.25f, h * 0.3f, h * 0.25f, h * 0.3f));
  Image* fill = MakePanel(fillArea, "Fill", UiRect::Fill(), fillColor);
  fill->set_raycastTarget(false);
  // The side margins are half the handle's width, so a handle centred on either end of this area
  // still stays inside the slider.
  Object* handleArea = MakeObject(o, "Handle Slide Area", UiRect::Fill(h * 0.5f, 0, h * 0.5f, 0));
  // Anchors stretch the handle vertically while its width is h, which keeps the circle round.
  Image* handle = MakeImage(handleArea, "Handle", UiRect{{0, 0}, {0, 1}, {0.5f, 0.5f}, {}, {h, 0}}, CircleSprite(),
                            Color::white());
  // The whole slider takes presses, not just the bar.
  auto* hit = o->AddComponent<Image>();
  hit->set_color(Color::clear());
  auto* s = o->AddComponent<Slider>();
  s->set_fillRect(fill->rectTransform());
  s->set_handleRect(handle->rectTransform());
  s->set_targetGraphic(handle);
  // The range goes in before the value, so 5 in 0..10 is not judged against the range a new slider
  // starts with.
  s->set_minValue(min);
  s->set_maxValue(max);
  s->SetValueWithoutNotify(value);
  return s;
}

ScrollRect* MakeScrollView(Object* parent, const std::string& name, const UiRect& r, bool vertical, float spacing,
                           Color background) {
  Image* bg = MakePanel(parent, name, r, background);
  Object* o = bg->gameObject();
  Object* viewport = MakeObject(o, "Viewport", UiRect::Fill());
  viewport->AddComponent<RectMask>();
  auto* vpHit = viewport->AddComponent<Image>();
  vpHit->set_color(Color::clear());
  // Content is pinned to the top edge (or left edge when horizontal) with its pivot there, so it
  // grows away from the start. Across the scrolling axis it stretches to the viewport.
  UiRect cr = vertical ? UiRect{{0, 1}, {1, 1}, {0.5f, 1}, {}, {0, 0}} : UiRect{{0, 0}, {0, 1}, {0, 0.5f}, {}, {0, 0}};
  Object* content = MakeObject(viewport, "Content", cr);
  HorizontalOrVerticalLayoutGroup* g = nullptr;
  if (vertical)
    g = content->AddComponent<VerticalLayoutGroup>();
  else
    g = content->AddComponent<HorizontalLayoutGroup>();
  g->spacing = spacing;
  g->padding = {spacing, spacing, spacing, spacing};
  g->childAlignment = vertical ? TextAnchor::UpperCenter : TextAnchor::MiddleLeft;
  // Only the scrolling axis is fitted; its zero size above is a placeholder. Three items 100 high
  // with spacing 10 need 340: 300 for items, 20 between them and 20 of padding.
  auto* fit = content->AddComponent<ContentSizeFitter>();
  (vertical ? fit->verticalFit : fit->horizontalFit) = ContentSizeFitter::FitMode::PreferredSize;
  auto* sr = o->AddComponent<ScrollRect>();
  sr->set_viewport(RectTransform::Of(viewport));
  sr->set_content(RectTransform::Of(content));
  sr->horizontal = !vertical;
  sr->vertical = vertical;
  return sr;
}

Joystick* MakeJoystick(Object* parent, const std::string& name, const UiRect& r, float radius, Color baseColor,
                       Color handleColor) {
  Image* base = MakeImage(parent, name, r, CircleSprite(), baseColor);
  // Sized from the shorter side so it fits a base that is not square: 200x160 gives 72.
  float hs = std::min(r.size.x, r.size.y) * 0.45f;
  Image* handle = MakeImage(base->gameObject(), "Handle", UiRect::Centered({hs, hs}), CircleSprite(), handleColor);
  handle->set_raycastTarget(false);
  auto* j = base->gameObject()->AddComponent<Joystick>();
  j->radius = radius;
  j->set_handle(handle->rectTransform());
  return j;
}

// Reuses a group already on the object, so repeated calls just change its alpha. A null object
// gives null.
CanvasGroup* AddCanvasGroup(Object* o, float alpha) {
  if (!o) return nullptr;
  auto* g = o->GetComponent<CanvasGroup>();
  if (!g) g = o->AddComponent<CanvasGroup>();
  g->set_alpha(alpha);
  return g;
}

// Drawn on the first call and kept in a static; later calls share the same sprite, so changing it
// would affect every user.
std::shared_ptr<Sprite> CircleSprite() {
  static std::shared_ptr<Sprite> sprite = [] {
    constexpr int n = 128;
    auto tex = Texture::Create(n, n, FilterMode::Bilinear);
    tex->name = "UiCircle";
    std::vector<Color> px(static_cast<size_t>(n) * n);
    float c = (n - 1) * 0.5f, rad = n * 0.5f - 1.0f;
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        // Alpha falls from 1 to 0 across one pixel at the rim: with rad 63, a distance of 62.5 is
        // opaque, 63 is half and 63.5 is clear. Colour stays white even where clear, so bilinear
        // filtering does not darken the edge.
        float d = std::sqrt((x - c) * (x - c) + (y - c) * (y - c));
        px[static_cast<size_t>(y) * n + x] = Color(1, 1, 1, Mathf::Clamp01(rad - d + 0.5f));
      }
    tex->SetPixels(px);
    tex->Apply();
    return Sprite::Create(tex, 100.0f);
  }();
  return sprite;
}

}  // namespace UiBuilder
}  // namespace eng

/*
 * Builds a canvas that sets out the widgets side by side, from rich text and image fills to a
 * scroll view and joysticks. BuildUiDemoCanvas makes the canvas first, then hangs each section
 * under its root object at a fixed rect. The listeners carry the state they need, so nothing is
 * kept outside the canvas.
 */
#include "engine/ui/ui_demo.h"

#include <string>

#include "engine/core/log.h"
#include "engine/ui/ui_builder.h"

namespace eng {

namespace {

// A section heading: a 400 by 40 box at the parent's top-left corner, moved by pos.
Text* Caption(Object* parent, const std::string& s, Vector2 pos) {
  return UiBuilder::MakeText(parent, "Caption", UiRect::At({0, 1}, {400, 40}, pos), s, 26, Color(0.85f, 0.9f, 1, 1),
                             TextAnchor::MiddleLeft);
}

}  // namespace

Canvas* BuildUiDemoCanvas() {
  using namespace UiBuilder;
  Canvas* canvas = MakeCanvas("UiDemo", 10);
  Object* root = canvas->gameObject();
  Image* bg = MakePanel(root, "Background", UiRect::Fill(), Color(0.08f, 0.09f, 0.12f, 1));
  // The background fills the whole canvas. As a hit target it would make UI::Raycast report those
  // points as blocked, and touches meant for the world would count as interface touches.
  bg->set_raycastTarget(false);

  // Title: rich text, bold, CJK fallback and the triangle glyph.
  Text* title = MakeText(root, "Title", UiRect::At({0.5f, 1}, {1800, 90}, {0, -20}),
                         "<b>Interface demo</b>  <color=#FFD040>colour</color> <size=30>small</size> "
                         "<color=lime>▲ 12</color>  中国 日本  Tiếng Việt",
                         56, Color::white(), TextAnchor::MiddleCenter);
  (void)title;

  // Images: plain, and the three fills.
  Object* images = MakeObject(root, "Images", UiRect::At({0, 1}, {820, 300}, {40, -130}));
  Caption(images, "Images and fills", {0, 0});
  MakePanel(images, "Plain", UiRect::At({0, 1}, {160, 160}, {0, -60}), Color(0.9f, 0.3f, 0.3f, 1));
  Image* h = MakePanel(images, "FillHorizontal", UiRect::At({0, 1}, {160, 160}, {200, -60}), Color(0.3f, 0.8f, 0.4f, 1));
  h->set_type(ImageType::Filled);
  h->set_fillMethod(FillMethod::Horizontal);
  h->set_fillAmount(0.6f);
  Image* v = MakePanel(images, "FillVertical", UiRect::At({0, 1}, {160, 160}, {400, -60}), Color(0.3f, 0.5f, 0.95f, 1));
  v->set_type(ImageType::Filled);
  v->set_fillMethod(FillMethod::Vertical);
  v->set_fillAmount(0.4f);
  Image* r = MakeImage(images, "FillRadial", UiRect::At({0, 1}, {160, 160}, {600, -60}), CircleSprite(),
                       Color(0.95f, 0.75f, 0.2f, 1));
  r->set_type(ImageType::Filled);
  r->set_fillMethod(FillMethod::Radial360);
  r->set_fillOrigin(static_cast<int>(Origin360::Top));
  r->set_fillAmount(0.7f);

  // Buttons, toggles and a slider.
  Object* controls = MakeObject(root, "Controls", UiRect::At({0, 1}, {820, 420}, {40, -370}));
  Caption(controls, "Buttons, toggles, slider", {0, 0});
  Button* ok = MakeButton(controls, "ButtonOk", UiRect::At({0, 1}, {240, 80}, {0, -60}), "OK");
  Text* clicks = MakeText(controls, "Clicks", UiRect::At({0, 1}, {300, 80}, {520, -60}), "clicks: 0", 30,
                          Color::white(), TextAnchor::MiddleLeft);
  // The listener outlives this function, so it holds a Ref and checks it on each click instead of
  // keeping a raw pointer to the label.
  Ref<Text> clicksRef = clicks;
  // Shared, because UiEvent::Invoke calls copies of its listeners: a plain int inside the lambda
  // would be raised in the copy alone, and the label would stay at 1.
  auto count = std::make_shared<int>(0);
  ok->onClick.AddPersistentListener([clicksRef, count] {
    if (Text* t = clicksRef.Get()) t->set_text("clicks: " + std::to_string(++*count));
  });
  Button* off = MakeButton(controls, "ButtonDisabled", UiRect::At({0, 1}, {240, 80}, {260, -60}), "Disabled");
  off->set_interactable(false);
  MakeToggle(controls, "ToggleOn", UiRect::At({0, 1}, {300, 60}, {0, -170}), "Sound", true);
  MakeToggle(controls, "ToggleOff", UiRect::At({0, 1}, {300, 60}, {320, -170}), "Music", false);
  Slider* slider = MakeSlider(controls, "Slider", UiRect::At({0, 1}, {600, 50}, {0, -270}), 0, 100, 35);
  slider->set_wholeNumbers(true);
  // The listener below is added after the slider has its value, so this first text is written by
  // hand and must match the 35 given above.
  Text* sliderValue = MakeText(controls, "SliderValue", UiRect::At({0, 1}, {180, 50}, {620, -270}), "35", 30,
                               Color::white(), TextAnchor::MiddleLeft);
  Ref<Text> valueRef = sliderValue;
  // With whole numbers the cast loses nothing; to_string on the float itself would print
  // 35.000000.
  slider->onValueChanged.AddPersistentListener([valueRef](float x) {
    if (Text* t = valueRef.Get()) t->set_text(std::to_string(static_cast<int>(x)));
  });

  // A group at half alpha.
  Image* faded = MakePanel(controls, "FadedGroup", UiRect::At({0, 1}, {600, 70}, {0, -350}), Color(0.6f, 0.2f, 0.7f, 1));
  AddCanvasGroup(faded->gameObject(), 0.5f);
  MakeText(faded->gameObject(), "Text", UiRect::Fill(), "Canvas group, alpha 0.5", 30);

  // Grid of cells.
  Image* gridBg = MakePanel(root, "Grid", UiRect::At({1, 1}, {520, 330}, {-40, -130}), Color(1, 1, 1, 0.06f));
  auto* grid = gridBg->gameObject()->AddComponent<GridLayoutGroup>();
  grid->cellSize = {110, 90};
  grid->spacing = {12, 12};
  grid->padding = {14, 14, 14, 14};
  grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
  // Four columns need 4 * 110 + 3 * 12 + 2 * 14 = 504 of the 520 width. Ten cells make three rows:
  // 3 * 90 + 2 * 12 + 2 * 14 = 322 of the 330 height.
  grid->constraintCount = 4;
  for (int i = 0; i < 10; ++i) {
    // Runs from 0 to 1 over the ten cells, so red climbs from 0.2 to 0.9 while blue falls from 0.9
    // to 0.3.
    float t = i / 9.0f;
    Image* cell = MakePanel(gridBg->gameObject(), "Cell" + std::to_string(i), UiRect::Centered({10, 10}),
                            Color(0.2f + 0.7f * t, 0.4f, 0.9f - 0.6f * t, 1));
    MakeText(cell->gameObject(), "Text", UiRect::Fill(), std::to_string(i + 1), 32);
  }

  // Scroll view of rows.
  ScrollRect* scroll = MakeScrollView(root, "ScrollView", UiRect::At({1, 1}, {520, 320}, {-40, -480}));
  // Rows go under the content object, not the view itself. Twelve rows of 70 take at least 840,
  // more than the view's 320, so there is something to scroll.
  Object* content = scroll->content()->gameObject();
  for (int i = 0; i < 12; ++i) {
    Button* row = MakeButton(content, "Row" + std::to_string(i), UiRect::Centered({480, 70}),
                             "Row " + std::to_string(i + 1), Color(0.22f, 0.25f, 0.32f, 1), Color::white(), 28);
    (void)row;
  }

  // Two joysticks.
  MakeJoystick(root, "JoystickMove", UiRect::At({0, 0}, {220, 220}, {50, 30}));
  Joystick* attack = MakeJoystick(root, "JoystickAttack", UiRect::At({1, 0}, {220, 220}, {-50, 30}));
  attack->SetKeys(KeyCode::UpArrow, KeyCode::DownArrow, KeyCode::LeftArrow, KeyCode::RightArrow);
  // The name must stay the one given to MakeJoystick above, because the result of the lookup is
  // used directly.
  Joystick* move = root->FindChild("JoystickMove")->GetComponent<Joystick>();
  move->SetKeys(KeyCode::W, KeyCode::S, KeyCode::A, KeyCode::D);

  // Wrapped, best-fit text.
  Image* note = MakePanel(root, "NotePanel", UiRect::At({0.5f, 0}, {500, 200}, {0, 30}), Color(1, 1, 1, 0.08f));
  Text* noteText = MakeText(note->gameObject(), "Text", UiRect::Fill(14, 14, 14, 14),
                            "Wrapped text with best fit: this paragraph shrinks until it fits inside its panel, "
                            "whatever the window size.",
                            60, Color(0.9f, 0.9f, 0.9f, 1), TextAnchor::UpperLeft);
  // The size is searched between 12 and 60; the upper end is also the size the text was made with.
  noteText->set_resizeTextForBestFit(true);
  noteText->SetBestFitRange(12, 60);
  return canvas;
}

}  // namespace eng

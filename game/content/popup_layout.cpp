// Popups: a dimmed backdrop where the popup takes the whole screen, and a card that the popup's
// animation moves. Colours follow the screens: navy cards, yellow accent, white bold labels.
#include "game/content/popup_layout.h"

#include <cmath>
#include <string>

#include "engine/render/paint.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/ui/ui_builder.h"
#include "game/content/procedural_art.h"
#include "game/content/screens.h"
#include "game/content/sound_table.h"
#include "game/content/translations.h"
#include "game/content/ui_style.h"
#include "game/sandbox/game_manager.h"
#include "game/sandbox/game_map.h"
#include "game/ui/canvas_manager.h"
#include "game/ui/coin_counter.h"
#include "game/ui/popup_upgrade.h"
#include "game/ui/popups.h"
#include "game/ui/tutorial_canvas.h"
#include "game/ui/ui_animation.h"

namespace content {

using eng::Color;
using eng::Object;
using eng::RectInt;
using eng::TextAnchor;
using eng::UiRect;
using eng::Vector2;
namespace UB = eng::UiBuilder;
namespace Paint = eng::Paint;
using namespace ui_style;
using namespace ui_kit;

namespace {

// Builds the popups, the tutorial canvas and the range marker out of code. Each popup follows one
// path: PopupRoot makes its canvas, Attach adds the component, Card makes the moving panel, the
// builder adds controls and stores them in the component's fields, and Finish translates, hides
// and registers it. BuildPopups runs these builders for one CanvasManager. Listeners hold a bare
// pointer to the popup component, which sits on the root of the same object tree as the buttons.
const Color kGreen = Color::FromHex(0x2FA84F);
const Color kRed = Color::FromHex(0xD64545);
// Partly transparent, so the screen stays visible behind a popup.
const Color kDim = Color(0.03f, 0.04f, 0.08f, 0.6f);
const Color kRow = Color::FromHex(0x283052);
// Cards are opaque: the screen under a popup must not show through its text.
const Color kCard = Color::FromHex(0x1E2233);

// Call it once the drawing is complete: Apply hands the pixels over for rendering, and the sprite
// spans the whole texture.
std::shared_ptr<eng::Sprite> Picture(const std::shared_ptr<eng::Texture>& tex) {
  tex->Apply();
  return eng::Sprite::Create(tex, eng::Rect{0, 0, static_cast<float>(tex->width()), static_cast<float>(tex->height())});
}

// A five-pointed star filling a size x size texture.
std::shared_ptr<eng::Sprite> StarSprite() {
  // Drawn at the first call and shared by all star buttons after that.
  static std::shared_ptr<eng::Sprite> s;
  if (s) return s;
  const int n = 96;
  auto tex = eng::Texture::Create(n, n, eng::FilterMode::Bilinear);
  // Transparent white, not transparent black: bilinear filtering mixes neighbouring pixels, and
  // black would leave a dark rim around the star.
  tex->Fill(Color(1, 1, 1, 0));
  Vector2 pts[10];
  for (int i = 0; i < 10; ++i) {
    // Starts straight up and turns 36 degrees per point. Even points lie on the outer radius, 0.48
    // * 96 = 46.08, odd ones on the inner, 19.2.
    const float a = 3.14159265f / 2 + i * 3.14159265f / 5;
    const float r = (i % 2 == 0 ? 0.48f : 0.2f) * n;
    // The centre is raised to 0.52 * 96 = 49.92, so the top point lands at 49.92 + 46.08 = 96,
    // exactly the upper edge.
    pts[i] = {n * 0.5f + r * std::cos(a), n * 0.52f + r * std::sin(a)};
  }
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // Even-odd rule on the star's outline.
      bool inside = false;
      // Tests the middle of the pixel, not its corner.
      const float px = x + 0.5f, py = y + 0.5f;
      // j trails i by one and starts at 9, which closes the outline from the last point to the
      // first. An edge counts only if its ends lie on different sides of py, so a level edge is
      // skipped before the division by its height could be a division by zero.
      for (int i = 0, j = 9; i < 10; j = i++)
        if ((pts[i].y > py) != (pts[j].y > py) &&
            px < (pts[j].x - pts[i].x) * (py - pts[i].y) / (pts[j].y - pts[i].y) + pts[i].x)
          inside = !inside;
      if (inside) tex->SetPixel(x, y, Color::white());
    }
  s = Picture(tex);
  return s;
}

// A popup root: its own canvas above the screens, closed.
Object* PopupRoot(const std::string& name, bool dim) {
  // The canvas is still active when this returns; Finish closes it.
  eng::Canvas* canvas = UB::MakeCanvas(name, kPopupOrder);
  Object* o = canvas->gameObject();
  // Added before the card, so it is drawn behind it. The slider popups go without, which keeps the
  // arena in clear view while a value changes.
  if (dim) UB::MakePanel(o, "Backdrop", UiRect::Fill(), kDim);
  return o;
}

// The moving part: a full-screen rect holding the card, so every animation starts from (0, 0).
Object* Card(Object* root, PopupCanvas* popup, const UiRect& card, const std::string& title) {
  // popup->panel is what the animation moves. The card keeps its own placement inside it, so cards
  // of any size and anchor can share the same animations.
  Object* panel = UB::MakeObject(root, "Panel", UiRect::Fill());
  popup->panel = panel->GetComponent<eng::RectTransform>();
  eng::Image* img = RoundPanel(panel, "Card", card, kCard, 32);
  Object* c = img->gameObject();
  // The confirm and result popups pass an empty title and add larger labels of their own.
  if (!title.empty()) {
    // Kept clear of the close cross, however long the translation.
    eng::Text* t = Label(c, "Title", UiRect::At({0.5f, 1}, {card.size.x - 240, 90}, {0, -30}), title, 56, kAccent);
    // Long translations shrink, down to size 28. A 1000 wide card gives the title 760, which
    // leaves 120 on each side; the cross needs 90 + 20 = 110.
    t->set_resizeTextForBestFit(true);
    t->SetBestFitRange(28, 56);
  }
  return c;
}

// The close cross in the card's top right corner.
eng::Button* CloseButton(Object* card, PopupCanvas* popup, bool click = true) {
  // Pass click = false when the popup makes its own sound on hiding, or two clicks would play.
  eng::Button* b = RoundButton(card, "Close", UiRect::At({1, 1}, {90, 90}, {-20, -20}), "X", kRed, 44);
  if (click) WithClickSound(b);
  b->onClick.AddPersistentListener([popup] { popup->Hide(); });
  return b;
}

template <class P>
P* Attach(Object* root, Popup value, PopupAnimation animation) {
  // The component goes on the popup's root, the object that Finish deactivates.
  auto* p = root->AddComponent<P>();
  p->popup = value;
  p->popupAnimation = animation;
  return p;
}

// The last step of each builder. Texts added afterwards miss the translation pass, and an
// unregistered popup is missing from the manager's list.
void Finish(CanvasManager* cm, Object* root, PopupCanvas* p) {
  LocalizeTexts(root);
  root->SetActive(false);
  cm->popupCanvas.emplace_back(p);
}

// ---- rate

void BuildRate(CanvasManager* cm) {
  Object* root = PopupRoot("PopupRate", true);
  auto* p = Attach<PopupRate>(root, Popup::RateUs, PopupAnimation::Punch);
  Object* card = Card(root, p, UiRect::Centered({1000, 440}), "Do you enjoy the game?");
  for (int i = 0; i < 5; ++i) {
    // Centres run from -340 to 340 in steps of 170, so the row is symmetric and leaves 30 between
    // stars 140 wide.
    eng::Button* star = UB::MakeButton(card, "Star" + std::to_string(i + 1),
                                       UiRect::At({0.5f, 0.5f}, {140, 140}, {-340.0f + 170.0f * i, -40}), "", kAccent);
    star->gameObject()->GetComponent<eng::Image>()->set_sprite(StarSprite());
    WithClickSound(star);
    // The first four stars share one handler and only the fifth calls Rate. i is tested while
    // building, so the listeners need to capture no more than p.
    if (i < 4) star->onClick.AddPersistentListener([p] { p->Rate1Star(); });
    else star->onClick.AddPersistentListener([p] { p->Rate(); });
  }
  CloseButton(card, p);
  Finish(cm, root, p);
}

// ---- settings

// A settings row: its caption on the left, the control placed by the caller on the right.
Object* SettingRow(Object* card, const std::string& name, const std::string& caption, float y) {
  // The callers step y by 130, from -180 to -570, which leaves 20 between rows 110 high.
  eng::Image* row = RoundPanel(card, name, UiRect::At({0.5f, 1}, {880, 110}, {0, y}), kRow, 22);
  // The right inset of 440 keeps the caption out of the space for the control.
  Label(row->gameObject(), "Caption", UiRect::Fill(36, 0, 440, 0), caption, 42, kText, TextAnchor::MiddleLeft);
  return row->gameObject();
}

// on is just the state the toggle is created with. The caller stores the toggle in the popup, and
// no listener is attached here.
eng::Toggle* Switch(Object* row, bool on) {
  eng::Toggle* t = UB::MakeToggle(row, "Switch", UiRect::At({1, 0.5f}, {90, 90}, {-40, 0}), "", on, kButton, kGreen);
  return t;
}

void BuildSetting(CanvasManager* cm) {
  Object* root = PopupRoot("PopupSetting", true);
  auto* p = Attach<PopupSetting>(root, Popup::Setting, PopupAnimation::MoveToUp);
  Object* card = Card(root, p, UiRect::Centered({1000, 720}), "Settings");

  p->sound = Switch(SettingRow(card, "SoundRow", "Sound", -180), true);
  Object* volumeRow = SettingRow(card, "VolumeRow", "Volume", -310);
  // Runs from 0 to 1 and starts at 1, full volume.
  p->volume = UB::MakeSlider(volumeRow, "volume", UiRect::At({1, 0.5f}, {420, 70}, {-40, 0}), 0, 1, 1, kAccent);
  p->music = Switch(SettingRow(card, "MusicRow", "Music", -440), true);

  Object* languageRow = SettingRow(card, "LanguageRow", "Language", -570);
  // The point between the two arrows, measured from the row's right edge: the flag lands at -330
  // and the language name at -160.
  const float lx = -250;
  eng::Button* left = RoundButton(languageRow, "Previous", UiRect::At({1, 0.5f}, {80, 80}, {-400, 0}), "<", kButton, 44);
  eng::Button* right = RoundButton(languageRow, "Next", UiRect::At({1, 0.5f}, {80, 80}, {-30, 0}), ">", kButton, 44);
  // The argument is the step through the languages, back for the left arrow and forward for the
  // right.
  WithClickSound(left)->onClick.AddPersistentListener([p] { p->SelectLanguage(-1); });
  WithClickSound(right)->onClick.AddPersistentListener([p] { p->SelectLanguage(1); });
  eng::Image* flag = UB::MakeImage(languageRow, "flag", UiRect::At({1, 0.5f}, {72, 48}, {lx - 80, 0}), nullptr);
  // A decoration must not catch presses meant for the controls around it.
  flag->set_raycastTarget(false);
  p->languageFlag = flag;
  p->language = Label(languageRow, "language", UiRect::At({1, 0.5f}, {200, 70}, {lx + 90, 0}), "English", 34);

  // Storing the controls in the popup's fields above has to be complete before Finish deactivates
  // the root.
  CloseButton(card, p, false);  // the settings popup clicks as it hides
  Finish(cm, root, p);
}

// ---- confirm

void BuildConfirm(CanvasManager* cm) {
  Object* root = PopupRoot("PopupConfirm", true);
  auto* p = Attach<PopupConfirm>(root, Popup::Confirm, PopupAnimation::Punch);
  // The dialog is a shell: the description starts empty, and the popup holds references to the
  // text and to both buttons. Apart from the click sound, the two buttons get no action here.
  Object* card = Card(root, p, UiRect::Centered({1000, 520}), "");
  eng::Text* text = Label(card, "description", UiRect::At({0.5f, 1}, {860, 240}, {0, -60}), "", 46);
  text->set_supportRichText(true);
  text->set_wrap(true);
  p->description = text;
  p->btnFirst = WithClickSound(RoundButton(card, "btnFirst", UiRect::At({0.5f, 0}, {340, 120}, {-200, 60}), "OK", kGreen, 44));
  eng::Button* second = RoundButton(card, "btnSecond", UiRect::At({0.5f, 0}, {340, 120}, {200, 60}), "Get QCoin", kAccent, 40);
  // White would be hard to read on the yellow button, so its caption turns dark. The check covers
  // a button built without a Text child.
  if (Object* t = second->gameObject()->FindChild("Text"))
    t->GetComponent<eng::Text>()->set_color(Color::FromHex(0x2A2100));
  p->btnSecond = WithClickSound(second);
  CloseButton(card, p);
  Finish(cm, root, p);
}

// ---- map

std::shared_ptr<eng::Sprite> MapPicture(GameMap map) {
  // The same size as the picture slot on the map button, so the drawing is not stretched.
  const int w = 240, h = 150;
  auto tex = eng::Texture::Create(w, h, eng::FilterMode::Bilinear);
  // y grows upwards: the ground fills the lowest 40 rows and the sky the rest.
  const RectInt sky{0, 40, w, h - 40}, ground{0, 0, w, 40};
  auto dots = [&](Color c, int n, uint64_t seed) {
    // A fixed seed gives the same stars each time the picture is made. Their y starts at 50, clear
    // of the ground.
    eng::RandomStream r = art::Painter(seed);
    for (int i = 0; i < n; ++i) Paint::FillCircle(*tex, r.Range(0.0f, float(w)), r.Range(50.0f, float(h)), 1.5f, c);
  };
  // Each case paints back to front, since later shapes cover earlier ones. A new map needs a case
  // of its own, as nothing else fills the texture.
  switch (map) {
    case GameMap::Default:
      Paint::VerticalGradient(*tex, sky, Color::FromHex(0xBFE6FF), Color::FromHex(0x5AB0F0));
      Paint::FillRect(*tex, ground, Color::FromHex(0x4CAF50));
      Paint::FillCircle(*tex, 50, 70, 22, Color::FromHex(0x2E7D32));
      // The trunk is 6 wide from x 47, so it is centred under the crown at 50. It reaches y 54,
      // inside the crown's lower edge at 70 - 22 = 48, so the two join.
      Paint::FillRect(*tex, {47, 40, 6, 14}, Color::FromHex(0x6D4C41));
      Paint::FillCircle(*tex, 195, 120, 16, Color::FromHex(0xFFF176));
      break;
    case GameMap::Autumn:
      Paint::VerticalGradient(*tex, sky, Color::FromHex(0xFFD08A), Color::FromHex(0xF07A2A));
      Paint::FillRect(*tex, ground, Color::FromHex(0x8D5A2B));
      Paint::Line(*tex, 60, 40, 60, 110, Color::FromHex(0x4E342E));
      Paint::Line(*tex, 60, 90, 40, 115, Color::FromHex(0x4E342E));
      Paint::Line(*tex, 60, 80, 85, 108, Color::FromHex(0x4E342E));
      break;
    case GameMap::Game:
      tex->Fill(Color::FromHex(0x120A2A));
      // Vertical lines every 24 pixels and level ones every 15, all within the lowest 60 rows,
      // form the grid.
      for (int x = 0; x < w; x += 24) Paint::Line(*tex, x, 0, x, 60, Color::FromHex(0xFF3FD2));
      for (int y = 0; y < 60; y += 15) Paint::Line(*tex, 0, y, w - 1, y, Color::FromHex(0x3FE0FF));
      break;
    case GameMap::Space:
      tex->Fill(Color::FromHex(0x05060F));
      dots(Color::white(), 40, 7);
      Paint::FillRect(*tex, ground, Color::FromHex(0x6E6E78));
      Paint::FillEllipse(*tex, {40, 18, 50, 14}, Color::FromHex(0x4A4A52));
      Paint::FillEllipse(*tex, {150, 10, 40, 12}, Color::FromHex(0x4A4A52));
      break;
    case GameMap::Halloween:
      Paint::VerticalGradient(*tex, sky, Color::FromHex(0x3A1F5C), Color::FromHex(0x120726));
      Paint::FillRect(*tex, ground, Color::FromHex(0x2B2233));
      Paint::FillCircle(*tex, 180, 112, 20, Color::FromHex(0xFFB02E));
      // Three stones at x 30, 80 and 130. They start at y 30, ten below the horizon, so they look
      // set into the ground.
      for (int i = 0; i < 3; ++i) Paint::FillRoundedRect(*tex, {30 + 50 * i, 30, 24, 34}, 10, Color::FromHex(0x8C8C99));
      break;
  }
  return Picture(tex);
}

void BuildMap(CanvasManager* cm) {
  Object* root = PopupRoot("PopupMap", true);
  auto* p = Attach<PopupMap>(root, Popup::Map, PopupAnimation::MoveToUp);
  Object* card = Card(root, p, UiRect::Centered({1560, 560}), "Map");
  // The order fixes the buttons from left to right and the entries of mapUIObjects. Default has to
  // stay first, because the selection mark starts on entry 0.
  const GameMap maps[] = {GameMap::Default, GameMap::Autumn, GameMap::Game, GameMap::Space, GameMap::Halloween};
  // Steps of 290 for buttons 270 wide leave gaps of 20; the row spans 1430 of the card's 1560.
  for (int i = 0; i < 5; ++i) {
    // The enum's name serves as object name, caption and the argument of MapSelect. The listener
    // captures its own copy, so translating the caption does not change what is selected.
    const std::string name(eng::EnumName(maps[i]));
    eng::Button* b = UB::MakeButton(card, "Map_" + name, UiRect::At({0.5f, 0.5f}, {270, 300}, {-580.0f + 290.0f * i, -40}),
                                    "", kRow);
    Object* bo = b->gameObject();
    // The face matches the button's size. The mark below hangs out 8 on each side and so needs a
    // picture 16 larger, 286 x 316.
    bo->GetComponent<eng::Image>()->set_sprite(Rounded(270, 300, 22));
    // Child 0: the mark of the map the arena shows.
    eng::Image* mark = UB::MakeImage(bo, "Select", UiRect::Fill(-8, -8, -8, -8), Rounded(286, 316, 28, true, 8), kAccent);
    mark->set_raycastTarget(false);
    mark->gameObject()->SetActive(i == 0);
    eng::Image* pic = UB::MakeImage(bo, "Picture", UiRect::At({0.5f, 1}, {240, 150}, {0, -20}), MapPicture(maps[i]));
    pic->set_raycastTarget(false);
    Label(bo, "Name", UiRect::At({0.5f, 0}, {250, 70}, {0, 40}), name, 36);
    // MapSelect clicks itself.
    b->onClick.AddPersistentListener([p, name] { p->MapSelect(name); });
    // Kept in the order of maps, so an index means the same map in both lists.
    p->mapUIObjects.emplace_back(bo);
  }
  CloseButton(card, p);
  Finish(cm, root, p);
}

// ---- the three sliders of the action panel, on the right beside the arena

template <class P>
P* SliderPopup(CanvasManager* cm, const std::string& name, Popup value, const std::string& title, bool reset) {
  Object* root = PopupRoot(name, false);
  auto* p = Attach<P>(root, value, PopupAnimation::MoveToRight);
  // Anchored to the middle of the right edge, 40 in from it, rather than centred like the other
  // cards.
  Object* card = Card(root, p, {{1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-40, 0}, {600, 420}}, title);
  eng::Slider* slider = UB::MakeSlider(card, "SliderObject", UiRect::At({0.5f, 0.5f}, {480, 80}, {0, 0}), 0, 1, 0.5f, kAccent);
  p->SliderObject = slider;
  // With a Reset button beside it the value moves 120 to the left; without one it is centred.
  p->ScaleValueText = Label(card, "ScaleValueText", UiRect::At({0.5f, 0}, {240, 80}, {reset ? -120.0f : 0.0f, 50}), "100 %", 48);
  if (reset) {
    eng::Button* b = WithClickSound(RoundButton(card, "Reset", UiRect::At({0.5f, 0}, {200, 90}, {140, 45}), "Reset", kButton, 36));
    b->onClick.AddPersistentListener([p] {
      // This body is compiled for each P, even where reset is false at run time. The compile-time
      // test drops the call for a type not derived from PopupSlider, which need not have
      // ResetValue. Asking for reset with such a type would give a button that does nothing.
      if constexpr (std::is_base_of_v<PopupSlider, P>) p->ResetValue();
    });
  }
  // The new value is not passed on; the popup holds the slider itself in SliderObject. Attached
  // after the slider got its starting 0.5, so creation does not trigger it.
  slider->onValueChanged.AddPersistentListener([p](float) { p->OnValueChange(); });
  CloseButton(card, p);
  Finish(cm, root, p);
  return p;
}

// ---- KillThem results

template <class P>
void ResultPopup(CanvasManager* cm, const std::string& name, Popup value, const std::string& title, const std::string& button,
                 Color c, void (P::*press)()) {
  // Shared by victory and defeat: press names the member function that the button calls on the
  // popup. No close cross is added, so the button is the one control on the card.
  Object* root = PopupRoot(name, true);
  auto* p = Attach<P>(root, value, PopupAnimation::Punch);
  Object* card = Card(root, p, UiRect::Centered({900, 480}), "");
  Label(card, "Title", UiRect::At({0.5f, 1}, {800, 160}, {0, -60}), title, 110, c);
  // The title's colour also picks the button's: accent gives green, anything else red. The button
  // string serves as object name and caption alike.
  WithClickSound(RoundButton(card, button, UiRect::At({0.5f, 0}, {380, 130}, {0, 70}), button, c == kAccent ? kGreen : kRed, 52))
      ->onClick.AddPersistentListener([p, press] { (p->*press)(); });
  Finish(cm, root, p);
}

// ---- upgrade

Object* UpgradeRow(Object* parent) {
  // The whole row is a button, with a second one for the upgrade inside. Keep the order in which
  // the children are made, since the numbers in the comments below are their positions. Neither
  // button gets an action here besides its click sound.
  eng::Button* b = UB::MakeButton(parent, "Row", UiRect::At({0.5f, 1}, {700, 150}), "", kRow);
  Object* row = b->gameObject();
  row->GetComponent<eng::Image>()->set_sprite(Rounded(700, 150, 22));
  // The scroll list arranges its rows by layout, and these preferred sizes keep a row at 700 x
  // 150.
  auto* layout = row->AddComponent<eng::LayoutElement>();
  layout->preferredHeight = 150;
  layout->preferredWidth = 700;
  // 0: selection mark.
  eng::Image* mark = UB::MakeImage(row, "Select", UiRect::Fill(-6, -6, -6, -6), Rounded(712, 162, 26, true, 6), kAccent);
  mark->set_raycastTarget(false);
  // 1 / 0: the picture.
  Object* frame = UB::MakeObject(row, "Picture", UiRect::At({0, 0.5f}, {130, 130}, {75, 0}));
  UB::MakeImage(frame, "Icon", UiRect::Centered({64, 64}), nullptr)->set_raycastTarget(false);
  // 2: the name, the pips and the upgrade button.
  Object* info = UB::MakeObject(row, "Info", UiRect::Fill(160, 0, 0, 0));
  Label(info, "Name", UiRect::At({0, 1}, {300, 60}, {10, -20}), "", 38, kText, TextAnchor::MiddleLeft);
  Object* pips = UB::MakeObject(info, "Levels", UiRect::At({0, 0}, {220, 40}, {10, 25}));
  // A step of 66 for pips 56 wide leaves gaps of 10. Three span 188 of the 220 wide holder, while
  // four would need 254, so a higher kMaxLevel calls for a wider holder.
  for (int i = 0; i < PopupUpgrade::kMaxLevel; ++i) {
    eng::Image* pip = RoundPanel(pips, "Level" + std::to_string(i + 1), UiRect::At({0, 0.5f}, {56, 26}, {66.0f * i, 0}),
                                 kButton, 12);
    pip->set_raycastTarget(false);
    // Lies exactly over its pip, so hiding or showing this child switches the pip between dark and
    // lit.
    RoundPanel(pip->gameObject(), "Lit", UiRect::Centered({56, 26}), kAccent, 12)->set_raycastTarget(false);
  }
  Object* buy = UB::MakeObject(info, "Buy", UiRect::At({1, 0.5f}, {190, 90}, {-20, 0}));
  Label(buy, "Cost", UiRect::At({0.5f, 1}, {200, 30}, {0, 10}), "", 24);
  eng::Button* up = RoundButton(buy, "Upgrade", UiRect::Centered({190, 90}), "Upgrade", kGreen, 34);
  up->gameObject()->AddComponent<AntiSpamClick>();
  WithClickSound(up);
  WithClickSound(b);
  return row;
}

void BuildUpgrade(CanvasManager* cm) {
  Object* root = PopupRoot("PopupUpgrade", true);
  auto* p = Attach<PopupUpgrade>(root, Popup::Upgrade, PopupAnimation::MoveToUp);
  Object* card = Card(root, p, UiRect::Centered({1640, 940}), "Upgrade");
  CloseButton(card, p);

  // Coin balance beside the title.
  eng::Image* box = RoundPanel(card, "QCoinBox", UiRect::At({0, 1}, {260, 80}, {170, -75}), kRow, 20);
  box->set_raycastTarget(false);
  UB::MakeImage(box->gameObject(), "Coin", UiRect::At({0, 0.5f}, {50, 50}, {40, 0}), UB::CircleSprite(), kAccent)
      ->set_raycastTarget(false);
  // The counter component sits on the label's own object; "0" is just the text it starts with.
  Label(box->gameObject(), "QCoinCaculate", UiRect::Fill(80, 0, 20, 0), "0", 38, kText, TextAnchor::MiddleRight)
      ->gameObject()
      ->AddComponent<QCoinCaculate>();

  // Each string is the tab's object name, its caption and the id given to SelectTab, so renaming a
  // caption here also changes the id.
  const char* tabs[] = {"Melee", "Gun", "Boom"};
  for (int i = 0; i < 3; ++i) {
    Object* tab = UB::MakeObject(card, tabs[i], UiRect::At({0, 1}, {220, 90}, {150.0f + 240.0f * i, -190}));
    eng::Button* b = RoundButton(tab, "Button", UiRect::Centered({220, 90}), "", kButton);
    Label(b->gameObject(), "Text", UiRect::Fill(), tabs[i], 38);
    eng::Image* mark = RoundPanel(b->gameObject(), "SelectTool", UiRect::At({0.5f, 0}, {170, 8}, {0, 10}), kAccent, 4);
    mark->set_raycastTarget(false);
    // The listener captures this copy, which stays as written when the caption is translated.
    const std::string id = tabs[i];
    WithClickSound(b)->onClick.AddPersistentListener([p, id] { p->SelectTab(id); });
    p->Tabs.emplace_back(tab);
  }

  // The list ends at 40 + 740 = 780 and the info panel starts at 1640 - 40 - 780 = 820, which
  // leaves 40 between them.
  eng::ScrollRect* list = UB::MakeScrollView(card, "List", UiRect::At({0, 0}, {740, 640}, {40, 40}), true, 16,
                                             Color(0, 0, 0, 0.25f));
  Object* content = list->content()->gameObject();
  p->itemContainer = content;
  p->itemContainerTopY = 0.0f;
  // Rows are made on demand, after Finish has translated the rest of the popup, so each new row
  // has to run its own translation pass.
  p->rowTemplate = [](Object* parent) {
    Object* row = UpgradeRow(parent);
    LocalizeTexts(row);
    return row;
  };

  eng::Image* infoPanel = RoundPanel(card, "InfoPanel", UiRect::At({1, 0}, {780, 640}, {-40, 40}), kRow, 26);
  Object* info = infoPanel->gameObject();
  Object* picture = UB::MakeObject(info, "Picture", UiRect::At({0.5f, 1}, {300, 240}, {0, -150}));
  eng::Image* big = UB::MakeImage(picture, "ItemUpgrade", UiRect::Centered({64, 64}), nullptr);
  big->set_raycastTarget(false);
  p->ItemUpgrade = big;
  // Three lines at -300, -356 and -412, spaced by their own height. Infos keeps them from top to
  // bottom.
  for (int i = 0; i < 3; ++i) {
    eng::Text* t = Label(info, "Info" + std::to_string(i), UiRect::At({0, 1}, {700, 56}, {40, -300.0f - 56.0f * i}), "",
                         34, kText, TextAnchor::MiddleLeft, false);
    t->set_supportRichText(true);
    p->Infos.emplace_back(t);
  }
  eng::Text* price = Label(info, "PriceUpgrade", UiRect::At({0.5f, 0}, {500, 70}, {30, 60}), "", 44);
  // Allows markup inside the string, so parts of it can have their own colour or size.
  price->set_supportRichText(true);
  UB::MakeImage(price->gameObject(), "Coin", UiRect::At({0, 0.5f}, {50, 50}, {20, 0}), UB::CircleSprite(), kAccent)
      ->set_raycastTarget(false);
  p->PriceUpgrade = price;
  Finish(cm, root, p);
}

}  // namespace

// The call order is also the order of cm->popupCanvas. The range marker comes last and is not a
// popup: it is an object in the world and does not enter that list.
void BuildPopups(CanvasManager* cm) {
  BuildRate(cm);
  BuildSetting(cm);
  BuildConfirm(cm);
  BuildMap(cm);
  SliderPopup<PopupGravity>(cm, "PopupGravity", Popup::Gravity, "Gravity", true);
  SliderPopup<PopupResize>(cm, "PopupResize", Popup::Resize, "Size", true);
  SliderPopup<PopupAttackSize>(cm, "PopupAttackSize", Popup::AttackSize, "Attack Range", false);
  ResultPopup<PopupVictory>(cm, "PopupVictory", Popup::Victory, "Victory!", "Next", kAccent, &PopupVictory::Next);
  ResultPopup<PopupDefeat>(cm, "PopupDefeat", Popup::Defeat, "Defeat", "Replay", kRed, &PopupDefeat::Replay);
  BuildUpgrade(cm);
  BuildRangeMarker();
}

eng::Object* BuildTutorialCanvas() {
  // Does not go through Finish, so this canvas stays active and gets no translation pass; its
  // texts start empty.
  eng::Canvas* canvas = UB::MakeCanvas("TutorialCanvas", kToastOrder);
  Object* o = canvas->gameObject();
  auto* tutorial = o->AddComponent<TutorialCanvas>();
  eng::Text* line = Label(o, "tutorialText", UiRect::At({0.5f, 1}, {1500, 80}, {0, -175}), "", 42, kAccent);
  line->set_supportRichText(true);
  tutorial->tutorialText = line;
  // The hand pointer: nothing starts a tutorial, so it stays hidden.
  Object* hand = UB::MakeObject(o, "handTutorial", UiRect::Centered({200, 200}));
  UB::MakeImage(hand, "BG", UiRect::Centered({160, 160}), UB::CircleSprite(), Color(1, 1, 1, 0.25f))->set_raycastTarget(false);
  UB::MakeImage(hand, "Hand", UiRect::Centered({70, 70}), UB::CircleSprite(), kAccent)->set_raycastTarget(false);
  UB::MakeObject(hand, "EndPosition", UiRect::Centered({10, 10}, {40, -60}));
  tutorial->handTutorial = hand;
  tutorial->handText = Label(hand, "handText", UiRect::At({0.5f, 0}, {600, 60}, {0, -40}), "", 34);
  // Hidden once all its parts are in place and referenced.
  hand->SetActive(false);
  return o;
}

// A square frame of four thin bars, 6 units a side, around the marker's origin. It is returned
// hidden and also handed to the GameManager.
eng::Object* BuildRangeMarker() {
  Object* marker = Object::Create("ObjectSize");
  marker->set_layer(19);
  Object* radius = Object::Create("radius", marker);
  // Three units out is half the side, the same distance as the right-hand bar.
  radius->transform()->SetLocalPosition({3, 0, 0});
  auto* handle = marker->AddComponent<AutoSizeHandle>();
  auto tex = eng::Texture::Create(16, 16);
  tex->Fill(Color::white());
  auto white = art::WholeSprite(tex);
  auto edge = [&](const std::string& name, eng::Vector3 at, eng::Vector3 scale) {
    Object* e = Object::Create(name, marker);
    // Set on each bar as well as on the marker. Layer 19 is among those the raycast manager
    // ignores, so the frame does not get in the way of picking objects.
    e->set_layer(19);
    e->transform()->SetLocalPosition(at);
    e->transform()->SetLocalScale(scale);
    auto* r = e->AddComponent<eng::SpriteRenderer>();
    r->sprite = white;
    r->color = Color(1.0f, 0.35f, 0.3f, 0.9f);
    r->set_sortingOrder(art::kOrderEffects + 5);
    return eng::Ref<Object>(e);
  };
  // Bars are k thick and centred on the square's sides. Making them 6 + k long lets each reach the
  // outer edge of its neighbours, 3 + k / 2, so the corners close without a notch.
  const float k = AutoSizeHandle::kEdge;
  handle->objectScaleX = {edge("Left", {-3, 0, 0}, {k, 6 + k, 1}), edge("Right", {3, 0, 0}, {k, 6 + k, 1})};
  handle->objectScaleY = {edge("Bottom", {0, -3, 0}, {6 + k, k, 1}), edge("Top", {0, 3, 0}, {6 + k, k, 1})};
  marker->SetActive(false);
  // Needs the GameManager to exist already, which the play scene ensures by building it first.
  // Without one the marker is still made and returned.
  if (GameManager* gm = GameManager::Get()) gm->ObjectSize = marker;
  return marker;
}

}  // namespace content

// The sandbox HUD layout at the 1920x1080 reference: the category menu along the top, the mode and
// game buttons along the bottom, the tile panel and the action panel sliding in from the left, the
// tool and power panels from the right, the character counter top right and the paused banner.
#include "game/content/hud_layout.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "engine/render/camera.h"
#include "engine/render/display.h"
#include "engine/render/paint.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_builder.h"
#include "engine/ui/ui_system.h"
#include "game/content/arena.h"
#include "game/content/item_catalogue.h"
#include "game/content/sound_table.h"
#include "game/content/ui_style.h"
#include "game/framework/object_template.h"
#include "game/sandbox/game_manager.h"
#include "game/ui/item_ui.h"
#include "game/ui/sandbox_hud.h"

namespace content {

using eng::Color;
using eng::Object;
using eng::TextAnchor;
using eng::UiRect;
using eng::Vector2;
namespace UB = eng::UiBuilder;

using namespace ui_style;

namespace {

const Color kOn = Color::FromHex(0x3FD05A);


// Centred at y below the parent's top edge (or above its bottom edge).
UiRect Top(Vector2 size, float y) { return {{0.5f, 1}, {0.5f, 1}, {0.5f, 0.5f}, {0, y}, size}; }
// Y grows upwards, so Top and TopLeft are given negative values and Bottom and BottomLeft positive
// ones: Top({140, 130}, -75) reaches from 10 to 140 below the edge.
UiRect Bottom(Vector2 size, float y) { return {{0.5f, 0}, {0.5f, 0}, {0.5f, 0.5f}, {0, y}, size}; }
// Centred at (x, y) from the parent's top-left (or bottom-left) corner.
UiRect TopLeft(Vector2 size, float x, float y) { return {{0, 1}, {0, 1}, {0.5f, 0.5f}, {x, y}, size}; }
UiRect BottomLeft(Vector2 size, float x, float y) { return {{0, 0}, {0, 0}, {0.5f, 0.5f}, {x, y}, size}; }

// Paints the sprite at exactly r.size, so the corners are not stretched. The rect therefore needs
// a real size of its own, not one taken from its parent.
eng::Image* RoundPanel(Object* parent, const std::string& name, const UiRect& r, Color c, int radius = 18) {
  return UB::MakeImage(parent, name, r, Rounded(static_cast<int>(r.size.x), static_cast<int>(r.size.y), radius), c);
}

// A rounded button with a label filling it.
eng::Button* RoundButton(Object* parent, const std::string& name, const UiRect& r, const std::string& label, Color c,
                         int fontSize = 24) {
  eng::Button* b = UB::MakeButton(parent, name, r, "", c);
  if (auto* img = b->gameObject()->GetComponent<eng::Image>())
    img->set_sprite(Rounded(static_cast<int>(r.size.x), static_cast<int>(r.size.y), 16));
  // With an empty label no Text is added here, which leaves the caller to choose child 0: the
  // on-mark for the action buttons, the label for the bottom row.
  if (!label.empty()) {
    eng::Text* t = UB::MakeText(b->gameObject(), "Text", UiRect::Fill(6, 4, 6, 4), label, fontSize, kText);
    t->set_fontStyle(eng::FontStyle::Bold);
    t->set_raycastTarget(false);
  }
  return b;
}

// A frame drawn round a button while it is chosen.
Object* Frame(Object* parent, const std::string& name, Vector2 size, Color c) {
  // The frame is 10 wider and taller than the button, so it stands out 5 on each side: a 112
  // button gets a 122 frame. It is returned active; callers hide it.
  eng::Image* img = UB::MakeImage(parent, name, UiRect::Centered(size + Vector2{10, 10}),
                                  Rounded(static_cast<int>(size.x + 10), static_cast<int>(size.y + 10), 20, true, 5), c);
  // The frame covers the whole button, so as a raycast target it would catch the clicks meant for
  // it.
  img->set_raycastTarget(false);
  return img->gameObject();
}

// The tile: rounded card, selection frame, picture, name.
void BuildTile(Object* root) {
  auto* rt = eng::RectTransform::Of(root);
  UB::Apply(rt, UiRect::At({0, 1}, {160, 190}));
  auto* bg = root->AddComponent<eng::Image>();
  bg->set_sprite(Rounded(160, 190, 18));
  bg->set_color(Color::FromHex(0x2A3148));
  auto* button = root->AddComponent<eng::Button>();
  button->set_targetGraphic(bg);
  WithClickSound(button);
  auto* ui = root->AddComponent<ItemUI>();

  eng::Image* well = UB::MakeImage(root, "Well", Top({140, 130}, -75), Rounded(140, 130, 14),
                                   Color::FromHex(0x3A4466));
  well->set_raycastTarget(false);
  eng::Image* icon = UB::MakeImage(root, "Icon", Top({96, 96}, -75), nullptr);
  icon->set_raycastTarget(false);
  icon->set_preserveAspect(true);
  eng::Text* label = UB::MakeText(root, "Text", Bottom({150, 46}, 26), "", 20, kText);
  label->set_resizeTextForBestFit(true);
  label->SetBestFitRange(12, 20);
  label->set_raycastTarget(false);
  Object* mark = Frame(root, "Select", {160, 190}, kAccent);
  mark->SetActive(false);

  ui->icon = icon;
  ui->text = label;
  ui->select = mark;
  // ui can be captured as a raw pointer because it sits on the same object as the button and goes
  // away with it.
  button->onClick.AddPersistentListener([ui] { ui->OnClick(); });
}

const ObjectTemplate* TileTemplate() {
  // Created on the first call and kept for the whole run, so the pointer stored in the hud and the
  // one from ItemTileTemplate are the same and stay valid.
  static const ObjectTemplate tile("ItemTile", [](Object* root) { BuildTile(root); });
  return &tile;
}

// name becomes the object's name and, in the bottom row, also picks the handler; label is only
// what the player reads.
struct MenuButton {
  const char* name;
  const char* label;
  Color color;
};

}  // namespace

const ObjectTemplate* ItemTileTemplate() { return TileTemplate(); }

// Builds the whole tree and stores in GameUICanvas the parts its handlers need. Creation order
// matters: it decides the child order and the index of each entry in buttonMenuRects and
// lstActive. Run it once per canvas, as nothing here looks for an earlier hud; a null canvas is
// ignored.
void BuildGameHud(Object* gameUICanvas) {
  if (!gameUICanvas) return;
  GameManager* gm = GameManager::Get();
  ItemDescriptionData* catalogue = SandboxCatalogue();
  // The GameManager may be absent, and a catalogue it already holds is kept.
  if (gm && !gm->DataItem) gm->DataItem = catalogue;

  auto* hud = gameUICanvas->AddComponent<GameUICanvas>();
  hud->itemTemplate = TileTemplate();

  // ---- the paused banner, under the game panel (the panel fades out on pause)
  Object* pausedBanner = UB::MakeObject(gameUICanvas, "PausedBanner", UiRect::Fill());
  // At alpha 0 the banner still fills the screen, so its raycasts stay off until it is shown;
  // otherwise an unseen Resume button could take clicks.
  UB::AddCanvasGroup(pausedBanner, 0.0f)->set_blocksRaycasts(false);
  hud->GameUI_PausePanel = pausedBanner;
  {
    eng::Image* dim = UB::MakePanel(pausedBanner, "Dim", UiRect::Fill(), Color(0, 0, 0, 0.25f));
    dim->set_raycastTarget(false);
    eng::Text* title = UB::MakeText(pausedBanner, "Title", UiRect::At({0.5f, 0.5f}, {600, 110}, {0, 150}), "PAUSED", 84,
                                    kText);
    title->set_fontStyle(eng::FontStyle::Bold);
    title->set_raycastTarget(false);
    eng::Button* play = RoundButton(pausedBanner, "Play", UiRect::At({0.5f, 0.5f}, {320, 120}, {0, -20}), "\u25B6  Resume",
                                    Color::FromHex(0x2FA84F), 44);
    play->onClick.AddPersistentListener([hud] { hud->Play(); });
  }

  // ---- the game panel: everything but Play
  Object* panel = UB::MakeObject(gameUICanvas, "GameUI_GamePanel", UiRect::Fill());
  UB::AddCanvasGroup(panel, 1.0f);
  hud->GameUI_GamePanel = panel;

  // Tile panel: slides in from the left edge.
  eng::Image* tabPanel = RoundPanel(panel, "TabPanel", {{0, 0.5f}, {0, 0.5f}, {1, 0.5f}, {0, 0}, {720, 770}}, kPanel, 24);
  // The pivot is on the panel's right side and the anchor on the screen's left edge, so x = 0 puts
  // it at -720 to 0, just out of view, and x = 720 would bring it fully in.
  hud->tabPanel = eng::RectTransform::Of(tabPanel->gameObject());
  {
    Object* tp = tabPanel->gameObject();
    eng::Text* title = UB::MakeText(tp, "TabText", Top({660, 60}, -40), "", 38, kAccent);
    title->set_fontStyle(eng::FontStyle::Bold);
    hud->tabText = title;
    eng::Image* rule = UB::MakePanel(tp, "Rule", Top({660, 3}, -76), kPanelEdge);
    rule->set_raycastTarget(false);
    // The top inset of 86 clears the title and the rule, whose lower edge lies 77.5 below the
    // panel's top.
    Object* view = UB::MakeObject(tp, "Scroll", UiRect::Fill(16, 16, 16, 86));
    Object* viewport = UB::MakeObject(view, "Viewport", UiRect::Fill());
    viewport->AddComponent<eng::RectMask>();
    // Fully transparent, but unlike the decorations here it remains a raycast target, so the gaps
    // between tiles also belong to the area the pointer can hit.
    viewport->AddComponent<eng::Image>()->set_color(Color::clear());
    // Stretched to the viewport's width and held by its top edge, so added rows lengthen it
    // downwards and the first row stays in place.
    Object* content = UB::MakeObject(viewport, "Content", {{0, 1}, {1, 1}, {0.5f, 1}, {}, {0, 0}});
    auto* grid = content->AddComponent<eng::GridLayoutGroup>();
    // Four columns fill the width exactly: 4 x 160 + 3 x 12 + 2 x 6 = 688, which is the panel's
    // 720 less two insets of 16. A change to one of these numbers needs a change to the others.
    grid->cellSize = {160, 190};
    grid->spacing = {12, 12};
    grid->padding = {6, 6, 6, 6};
    grid->constraint = eng::GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 4;
    grid->childAlignment = TextAnchor::UpperCenter;
    // The height follows the number of rows, which gives the scroll view its range. Three rows
    // need 3 x 190 + 2 x 12 + 12 = 606 and fit the 668 high viewport; four need 808 and scroll.
    content->AddComponent<eng::ContentSizeFitter>()->verticalFit = eng::ContentSizeFitter::FitMode::PreferredSize;
    auto* sr = view->AddComponent<eng::ScrollRect>();
    sr->set_viewport(eng::RectTransform::Of(viewport));
    sr->set_content(eng::RectTransform::Of(content));
    sr->horizontal = false;
    hud->itemParent = content;
  }
  hud->setPosY = tabPanel->gameObject();

  // Action panel: the same place as the tile panel (opening a tab hides it).
  static const MenuButton kActions[12] = {
      {"Act_Control", "Control", Color::FromHex(0x8A3CFF)},
      {"Act_Active", "Activate", Color::FromHex(0x2FA84F)},
      {"Act_AutoAttack", "Auto Attack", Color::FromHex(0xE0533A)},
      {"Act_Flip", "Flip", Color::FromHex(0x3A6FD8)},
      {"Act_FolowCamera", "Follow Cam", Color::FromHex(0x2A8A9A)},
      {"Act_MakeWeightless", "Gravity", Color::FromHex(0x5A4AC8)},
      {"Act_Frezze", "Freeze", Color::FromHex(0x3AA0D8)},
      {"Act_Resize", "Size", Color::FromHex(0xC87A2A)},
      {"Act_Clean", "Clean", Color::FromHex(0x4A8A5A)},
      {"Act_Walk", "Walk", Color::FromHex(0x6A7A8A)},
      {"Act_Spare", "", Color::FromHex(0x6A7A8A)},
      {"Act_Aim", "Aim", Color::FromHex(0xB0303A)},
  };
  eng::Image* actionPanel =
      RoundPanel(panel, "ActionPanel", {{0, 0.5f}, {0, 0.5f}, {1, 0.5f}, {0, 0}, {720, 430}}, kPanel, 24);
  hud->actionPanel = eng::RectTransform::Of(actionPanel->gameObject());
  {
    Object* ap = actionPanel->gameObject();
    eng::Text* title = UB::MakeText(ap, "Title", Top({660, 60}, -40), "Actions", 36, kAccent);
    title->set_fontStyle(eng::FontStyle::Bold);
    Object* list = UB::MakeObject(ap, "List", UiRect::Fill(24, 20, 24, 86));
    // Three columns take 3 x 212 + 2 x 14 = 664 of the 672 left between the side insets.
    auto* grid = list->AddComponent<eng::GridLayoutGroup>();
    grid->cellSize = {212, 92};
    grid->spacing = {14, 14};
    grid->constraint = eng::GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 3;
    grid->childAlignment = TextAnchor::UpperCenter;
    for (const MenuButton& a : kActions) {
      // The size repeats the grid's cell size because the rounded sprite is painted from it. The
      // label is left empty so that the mark below comes before the text.
      eng::Button* b = WithClickSound(RoundButton(list, a.name, UiRect::At({0, 1}, {212, 92}), "", a.color));
      // Child 0 is the on-mark.
      eng::Image* mark = UB::MakeImage(b->gameObject(), "On", UiRect::At({1, 1}, {26, 26}, {-18, -18}),
                                       UB::CircleSprite(), kOn);
      mark->set_raycastTarget(false);
      mark->gameObject()->SetActive(false);
      // The right inset of 30, against 8 on the left, leaves room for the on-mark in the corner.
      eng::Text* t = UB::MakeText(b->gameObject(), "Text", UiRect::Fill(8, 4, 30, 4), a.label, 28, kText);
      t->set_fontStyle(eng::FontStyle::Bold);
      t->set_raycastTarget(false);
      auto* act = b->gameObject()->AddComponent<ActionUI>();
      b->onClick.AddPersistentListener([act] { act->OnClick(); });
      // Buttons start hidden and enter lstActive in table order: Act_Control is entry 0, Act_Spare
      // holds entry 10 and Act_Aim is entry 11.
      b->gameObject()->SetActive(false);
      hud->lstActive.push_back(b->gameObject());
    }
  }

  // Tool and power panels: slide in from the right edge.
  auto sidePanel = [&](const std::string& name, const std::string& title, float height) {
    // The mirror image of the left panels: the pivot is on the left side and the anchor on the
    // screen's right edge, so x = 0 hides the panel and x = -320 would show it whole.
    eng::Image* p = RoundPanel(panel, name, {{1, 0.5f}, {1, 0.5f}, {0, 0.5f}, {0, 0}, {320, height}}, kPanel, 24);
    eng::Text* t = UB::MakeText(p->gameObject(), "Title", Top({300, 56}, -36), title, 34, kAccent);
    t->set_fontStyle(eng::FontStyle::Bold);
    return p;
  };
  eng::Image* toolPanel = sidePanel("ToolPanel", "Tools", 640);
  hud->lstToolPanel = eng::RectTransform::Of(toolPanel->gameObject());
  {
    Object* content = UB::MakeObject(toolPanel->gameObject(), "ToolContent", UiRect::Fill(20, 20, 20, 80));
    // Five tools need 5 x 92 + 4 x 14 = 516 of the 540 available, so a sixth would call for a
    // taller panel.
    auto* v = content->AddComponent<eng::VerticalLayoutGroup>();
    v->spacing = 14;
    v->childAlignment = TextAnchor::UpperCenter;
    for (const char* tool : {"Rope", "Wood", "Steel", "Spring", "Bandage"}) {
      eng::Button* b = WithClickSound(RoundButton(content, tool, UiRect::At({0.5f, 1}, {270, 92}), tool, kButton, 30));
      Frame(b->gameObject(), "SelectTool", {270, 92}, kAccent)->SetActive(false);
      // The same word is the object's name, its label and the key passed to Tool, and the listener
      // keeps its own copy of it.
      std::string name = tool;
      b->onClick.AddPersistentListener([hud, name] { hud->Tool(name); });
    }
    hud->toolContent = content;
  }
  eng::Image* powerPanel = sidePanel("PowerPanel", "Powers", 560);
  hud->lstPowerPanel = eng::RectTransform::Of(powerPanel->gameObject());
  {
    Object* content = UB::MakeObject(powerPanel->gameObject(), "PowerContent", UiRect::Fill(20, 20, 20, 80));
    auto* grid = content->AddComponent<eng::GridLayoutGroup>();
    // Two columns take 2 x 132 + 12 = 276 of 280, and eight powers make four rows of 4 x 96 + 3 x
    // 12 = 420 out of 460.
    grid->cellSize = {132, 96};
    grid->spacing = {12, 12};
    grid->constraint = eng::GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 2;
    grid->childAlignment = TextAnchor::UpperCenter;
    // The first string is the object's name and the key passed to Power, the second only the
    // label. They differ for "Lighting", so a change of wording belongs in the second.
    const std::pair<const char*, const char*> powers[] = {{"Wind", "Wind"},   {"Gravity", "Gravity"},
                                                          {"Lighting", "Lightning"}, {"Fire", "Fire"},
                                                          {"Ice", "Ice"},     {"Water", "Water"},
                                                          {"Laser", "Laser"}, {"Teleport", "Teleport"}};
    for (auto [name, label] : powers) {
      eng::Button* b = WithClickSound(RoundButton(content, name, UiRect::At({0, 1}, {132, 96}), label, kButton, 21));
      // name is a structured binding, which a lambda could not capture before C++20, so a plain
      // string is made for the listener.
      std::string n = name;
      b->onClick.AddPersistentListener([hud, n] { hud->Power(n); });
    }
  }

  // ---- the category menu (entries 0-7), its toggle (8) along the top
  auto* fit = gameUICanvas->AddComponent<HudBarFit>();
  // Anchor and pivot are both the top-left corner, so when HudBarFit scales the bar down it
  // shrinks into that corner instead of drifting inwards.
  Object* top = UB::MakeObject(panel, "MenuTop", {{0, 1}, {0, 1}, {0, 1}, {0, 0}, {1200, 150}});
  // Three lists are read with the same index: these tabs, GameUICanvas::Tabs() and kTabLabels. All
  // need at least eight entries in the same category order.
  const auto& tabs = CatalogueTabs();
  static const char* kTabLabels[8] = {"Character", "Explosives", "Firearms", "Stabbing",
                                      "Vehicle",   "Machine",    "Material", "Biohazard"};
  for (int i = 0; i < 8; ++i) {
    const GameUICanvas::TabInfo& info = GameUICanvas::Tabs()[static_cast<size_t>(i)];
    const Color c = eng::Paint::Shade(CategoryColor(info.type), 0.8f);
    // Centres are 125 apart, starting at 75: the first tab spans 19 to 131 and the next 144 to
    // 256, leaving a gap of 13.
    eng::Button* b = RoundButton(top, std::string("Tab") + info.id, TopLeft({112, 112}, 75.0f + 125.0f * i, -80),
                                 "", c);
    // The tab shows its first item's picture.
    if (!tabs[static_cast<size_t>(i)].ids.empty()) {
      // A category without items skips this and shows only its label.
      PoolName first = tabs[static_cast<size_t>(i)].ids.front();
      eng::Image* pic = UB::MakeImage(b->gameObject(), "Icon", Top({70, 70}, -40),
                                      ItemIcon(first, info.type));
      pic->set_preserveAspect(true);
      pic->set_raycastTarget(false);
    }
    eng::Text* t = UB::MakeText(b->gameObject(), "Text", Bottom({106, 30}, 18), kTabLabels[i], 17, kText);
    t->set_resizeTextForBestFit(true);
    t->SetBestFitRange(11, 17);
    t->set_fontStyle(eng::FontStyle::Bold);
    t->set_raycastTarget(false);
    Frame(b->gameObject(), "SelectTool", {112, 112}, kAccent)->SetActive(false);
    std::string id = info.id;
    b->onClick.AddPersistentListener([hud, id] { hud->TabSelect(id); });
    // The position in buttonMenuRects is simply the order of these calls, so a button added
    // earlier in the function would shift the entries after it.
    hud->buttonMenuRects.push_back(eng::RectTransform::Of(b->gameObject()));
  }
  {
    // Takes the ninth place in the row, centred at 75 + 125 x 8 = 1075; its right edge at 1131
    // stays inside the 1200 wide bar.
    eng::Button* toggle = RoundButton(top, "MenuToggle", TopLeft({112, 112}, 75.0f + 125.0f * 8, -80), "",
                                      Color::FromHex(0x444C66));
    // Child 0: the arrow that turns when the menu folds.
    eng::Text* arrow = UB::MakeText(toggle->gameObject(), "Arrow", UiRect::Fill(), "\u25C0", 54, kAccent);
    arrow->set_raycastTarget(false);
    toggle->onClick.AddPersistentListener([hud] { hud->TabSelect(""); });
    hud->buttonMenuRects.push_back(eng::RectTransform::Of(toggle->gameObject()));
  }

  // ---- mode and game buttons (entries 9-16) along the bottom
  Object* bottom = UB::MakeObject(panel, "MenuBottom", {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {1100, 150}});
  // This assignment replaces the whole list, so it has to come before the counter is appended
  // further down.
  fit->bars = {top, bottom};
  static const MenuButton kButtons[8] = {
      {"Tool", "Tools", Color::FromHex(0x3A6FD8)},     {"Power", "Powers", Color::FromHex(0x8A3CFF)},
      {"Remove", "Remove", Color::FromHex(0xB0303A)},  {"Clear", "Clear", Color::FromHex(0xC87A2A)},
      {"Home", "Home", Color::FromHex(0x444C66)},      {"Map", "Map", Color::FromHex(0x2A8A5A)},
      {"Pause", "Pause", Color::FromHex(0x444C66)},    {"ButtonAutoAttack", "Auto", Color::FromHex(0xE0533A)},
  };
  for (int k = 0; k < 8; ++k) {
    const MenuButton& m = kButtons[k];
    // Same spacing as the top row: the eighth button is centred at 75 + 875 = 950 and ends at
    // 1006, within the bar's 1100.
    eng::Button* b = RoundButton(bottom, m.name, BottomLeft({112, 112}, 75.0f + 125.0f * k, 80), "", m.color);
    Object* o = b->gameObject();
    // Child 0 the label; the auto-attack switch has its on-mark as child 1.
    eng::Text* t = UB::MakeText(o, "Text", UiRect::Fill(4, 4, 4, 4), m.label, 21, kText);
    t->set_fontStyle(eng::FontStyle::Bold);
    t->set_raycastTarget(false);
    const std::string name = m.name;
    if (name == "ButtonAutoAttack") {
      WithClickSound(b);  // the only one of the row that does not click in its handler
      // Replaces the table's one-line label with two lines, in a slightly smaller size.
      t->set_text("Auto\nAttack");
      t->set_fontSize(20);
      // Unlike the two frames below, this one is not stored in the hud and can be reached only by
      // its child index, so nothing may be inserted before it.
      Object* on = Frame(o, "On", {112, 112}, kOn);
      on->SetActive(false);
    } else if (name == "Power") {
      Object* on = Frame(o, "PowerSelect", {112, 112}, kAccent);
      on->SetActive(false);
      hud->powerSelectObject = on;
    } else if (name == "Remove") {
      Object* on = Frame(o, "RemoveSelect", {112, 112}, kAccent);
      on->SetActive(false);
      hud->removeSelectObject = on;
    }
    // The handler is chosen by comparing the table's name, so a renamed entry would still be drawn
    // but do nothing when clicked. Tool and Power are called without a key here; the side panels'
    // buttons pass one.
    if (name == "Tool") b->onClick.AddPersistentListener([hud] { hud->Tool(); });
    if (name == "Power") b->onClick.AddPersistentListener([hud] { hud->Power(); });
    if (name == "Remove") b->onClick.AddPersistentListener([hud] { hud->Remove(); });
    if (name == "Clear") b->onClick.AddPersistentListener([hud] { hud->Clear(); });
    if (name == "Home") b->onClick.AddPersistentListener([hud] { hud->Home(); });
    if (name == "Map") b->onClick.AddPersistentListener([hud] { hud->Map(); });
    if (name == "Pause") b->onClick.AddPersistentListener([hud] { hud->Pause(); });
    if (name == "ButtonAutoAttack") b->onClick.AddPersistentListener([hud] { hud->ScreenAutoAttack(); });
    hud->buttonMenuRects.push_back(eng::RectTransform::Of(o));
  }

  // ---- the counter, top right
  {
    // Held by its top-right corner, so it shrinks into the corner in a narrow window.
    eng::Image* box = RoundPanel(panel, "Counter", {{1, 1}, {1, 1}, {1, 1}, {-30, -25}, {260, 90}}, kPanel, 20);
    // Added to the bars so that it shrinks by the same factor as the two rows.
    fit->bars.emplace_back(box->gameObject());
    box->set_raycastTarget(false);
    eng::Image* pic = UB::MakeImage(box->gameObject(), "Icon", UiRect::At({0, 0.5f}, {64, 64}, {46, 0}),
                                    ItemIcon(PoolName::Character, WeaponType::None));
    pic->set_preserveAspect(true);
    pic->set_raycastTarget(false);
    // The text is only a starting value; the pointer is stored in the hud so the count can be
    // rewritten. The left inset of 86 keeps it beside the picture.
    eng::Text* count = UB::MakeText(box->gameObject(), "NumberOfCharacter", UiRect::Fill(86, 0, 14, 0), "0 / 10", 40,
                                    kText, TextAnchor::MiddleCenter);
    count->set_fontStyle(eng::FontStyle::Bold);
    count->set_raycastTarget(false);
    hud->tmp_NumberOfCharacter = count;
  }

  // Panels start hidden off the edges.
  hud->tabPanel->SetAnchoredX(0);
  hud->actionPanel->SetAnchoredX(0);
  hud->lstToolPanel->SetAnchoredX(0);
  hud->lstPowerPanel->SetAnchoredX(0);
}

// Only ever shrinks: a canvas narrower than kHudRowWidth gets the ratio, so half that width gives
// 0.5, while a wider one, or a width of zero or less, gives 1.
float HudBarScale(float canvasWidth) {
  return canvasWidth > 0.0f && canvasWidth < kHudRowWidth ? canvasWidth / kHudRowWidth : 1.0f;
}

namespace {
// The play canvas's scale: the 1920x1080 reference, width and height matched evenly.
float CanvasScale(int w, int h) { return eng::Canvas::ScaleFor(w, h, {1920.0f, 1080.0f}, 0.5f); }
}  // namespace

// Finds the largest rectangle of shape kViewAspect that fits between the two bars, centres it and
// returns it as fractions of the window.
eng::Rect PlayViewport(int w, int h) {
  // A window without area gets the full rectangle, which avoids the divisions by w and h below.
  if (w <= 0 || h <= 0) return {0, 0, 1, 1};
  const float W = static_cast<float>(w), H = static_cast<float>(h);
  const float scale = CanvasScale(w, h);
  // W / scale is the window's width in canvas units, which HudBarScale expects; the last factor
  // turns the bar's height back into pixels.
  const float bar = kHudBarHeight * HudBarScale(W / scale) * scale;
  // One bar is taken off at the top and one at the bottom. The floor of 1 keeps the view's height
  // positive in a window shorter than its bars.
  const float freeH = std::max(H - 2.0f * bar, 1.0f);
  float vw = W, vh = W / kViewAspect;
  // Full width is tried first, and height takes over when that is too tall. With an aspect of 2, a
  // width of 1000 asks for 500; if 400 is free, the view becomes 800 by 400.
  if (vh > freeH) {
    vh = freeH;
    vw = vh * kViewAspect;
  }
  const float x = (W - vw) / 2.0f, y = bar + (freeH - vh) / 2.0f;
  return {x / W, y / H, vw / W, vh / H};
}

// Recomputed each frame, so a resized window is followed without an event. It uses the same two
// scale functions as PlayViewport, which keeps the bars and the space reserved for them in step.
void HudBarFit::LateUpdate() {
  const eng::Vector2Int s = eng::UI::screenSize();
  const float scale = CanvasScale(s.x, s.y);
  const float k = HudBarScale(static_cast<float>(s.x) / scale);
  // Entries whose object no longer exists yield null and are skipped.
  for (const auto& r : bars)
    if (Object* o = r.Get()) o->transform()->SetLocalScale({k, k, 1.0f});
}

void ViewFraming::Apply() {
  // Takes the window's size at the moment of the call, so it has to be called again after a
  // resize; an object without a Camera is left alone.
  if (auto* cam = GetComponent<eng::Camera>()) cam->set_rect(PlayViewport(eng::Display::width(), eng::Display::height()));
}

}  // namespace content

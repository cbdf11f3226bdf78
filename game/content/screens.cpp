// The play scene's five screens at the 1920x1080 reference and the CanvasManager that switches
// them. Colours follow the sandbox HUD: deep navy panels, a warm yellow accent, white bold labels.
#include "game/content/screens.h"
#include "game/content/ui_style.h"

#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "engine/render/paint.h"
#include "engine/render/texture.h"
#include "engine/ui/ui_builder.h"
#include "game/content/hud_layout.h"
#include "game/content/popup_layout.h"
#include "game/content/sound_table.h"
#include "game/content/translations.h"
#include "game/sandbox/game_manager.h"
#include "game/sandbox/spawn_system.h"
#include "game/ui/canvas_manager.h"
#include "game/ui/coin_counter.h"
#include "game/ui/coin_shop.h"
#include "game/ui/sandbox_hud.h"
#include "game/ui/titan_skill_ui.h"
#include "game/ui/kill_ui_canvas.h"
#include "game/content/killthem_catalogue.h"
#include "engine/ui/layout.h"
#include "game/content/titan_templates.h"
#include "game/ui/ui_animation.h"

namespace content {

using eng::Color;
using eng::Object;
using eng::TextAnchor;
using eng::UiRect;
using eng::Vector2;
namespace UB = eng::UiBuilder;

using namespace ui_style;
using namespace ui_kit;

namespace {

// Builds the play scene's screens as object trees and hands them to a CanvasManager. A screen
// builder starts with MakeScreen, which leaves the screen hidden, then lays out its widgets and
// stores those a controller needs in that controller's fields. Click listeners call the
// controller, or look up the current manager at the moment of the click. BuildScreens runs the
// builders in turn, fills the manager's list and references, localizes the texts, adds the popups
// and finally turns on the main screen.
const Color kGreen = Color::FromHex(0x2FA84F);
const Color kRed = Color::FromHex(0xD64545);
const Color kDimText = Color::FromHex(0x9AA3BF);


// A root screen: canvas, canvas group, inactive until CanvasManager shows it.
Object* MakeScreen(const std::string& name) {
  eng::Canvas* canvas = UB::MakeCanvas(name, kScreenOrder);
  Object* o = canvas->gameObject();
  // The group starts at alpha 0 and the object is then switched off, so showing a screen takes
  // both steps: activating it and raising its alpha. BuildScreens does both by hand for the main
  // screen.
  UB::AddCanvasGroup(o, 0.0f);
  o->SetActive(false);
  return o;
}

// The coin balance box: a coin disc and the balance label the shop counter drives.
void CoinBox(Object* parent, const UiRect& r) {
  eng::Image* box = RoundPanel(parent, "QCoinBox", r, kPanel, 22);
  // The box only displays a value, so it lets touches pass to whatever lies behind it.
  box->set_raycastTarget(false);
  Object* b = box->gameObject();
  eng::Image* coin = UB::MakeImage(b, "Coin", UiRect::At({0, 0.5f}, {56, 56}, {48, 0}), UB::CircleSprite(), kAccent);
  coin->set_raycastTarget(false);
  Label(coin->gameObject(), "Q", UiRect::Fill(), "Q", 34, Color::FromHex(0x7A5A00));
  // The main screen and the shop each build a coin box, so there are two counters, each on its own
  // label.
  Label(b, "QCoinCaculate", UiRect::Fill(90, 0, 24, 0), "0", 40, kText, TextAnchor::MiddleRight)
      ->gameObject()
      ->AddComponent<QCoinCaculate>();
}

// Listeners call this when clicked instead of holding the pointer, and they test the result for
// null, so a click without a manager does nothing.
CanvasManager* Manager() { return CanvasManager::Current(); }

// Centred on a point given from an anchor of the parent.
UiRect Around(Vector2 anchor, Vector2 size, Vector2 centre) { return {anchor, anchor, {0.5f, 0.5f}, centre, size}; }

}  // namespace

// ---- Main

Object* BuildMainUICanvas() {
  Object* screen = MakeScreen("MainUICanvas");
  auto* main = screen->AddComponent<MainUICanvas>();

  eng::Image* dim = UB::MakePanel(screen, "Backdrop", UiRect::Fill(), Color(0.04f, 0.05f, 0.09f, 0.55f));
  // This backdrop only tints the scene and takes no touches, unlike the shop's.
  dim->set_raycastTarget(false);

  Object* title = UB::MakeObject(screen, "Title", UiRect::At({0.5f, 0.5f}, {1200, 260}, {0, 250}));
  Label(title, "Name", UiRect::At({0.5f, 0.5f}, {1200, 180}, {0, 30}), "RAGYARD", 168, kAccent);
  Label(title, "Tagline", UiRect::At({0.5f, 0.5f}, {1200, 60}, {0, -90}), "Ragdoll Sandbox", 46, kText, TextAnchor::MiddleCenter,
        false);
  // Sits on the parent of the name and the tagline, so both scale together as one title.
  auto* anim = title->AddComponent<DWAnimation>();
  anim->dWAnimtionTypes = {DWAnimation::DWAnimtionType::Scale, DWAnimation::DWAnimtionType::LoopScale};

  RoundButton(screen, "Play", UiRect::At({0.5f, 0.5f}, {560, 150}, {0, -60}), "PLAY", kGreen, 66)
      ->onClick.AddPersistentListener([] {
        if (CanvasManager* cm = Manager()) cm->StartGame();
      });
  RoundButton(screen, "KillThem", UiRect::At({0.5f, 0.5f}, {560, 130}, {0, -230}), "KILL THEM", kRed, 54)
      ->onClick.AddPersistentListener([] {
        if (CanvasManager* cm = Manager()) cm->StartKillThem();
      });

  // The button lives under the object that carries this controller, so the captured pointer and
  // the listener belong to the same tree.
  RoundButton(screen, "Setting", UiRect::At({0, 0}, {240, 100}, {40, 40}), "Settings", kButton, 36)
      ->onClick.AddPersistentListener([main] { main->Setting(); });
  eng::Button* rate = RoundButton(screen, "GameUI_Rate", UiRect::At({0, 0}, {240, 100}, {300, 40}), "Rate", kButton, 36);
  rate->onClick.AddPersistentListener([main] { main->Rate(); });
  main->GameUI_Rate = rate->gameObject();

  CoinBox(screen, {{1, 1}, {1, 1}, {1, 1}, {-40, -40}, {300, 96}});
  // With a current shop the click asks it for the Coin tab directly. Otherwise the manager is
  // asked to select the QCoin screen, and with neither present the click does nothing.
  RoundButton(screen, "Shop", UiRect::At({1, 1}, {200, 96}, {-360, -40}), "Shop", kAccent, 38)
      ->onClick.AddPersistentListener([] {
        // The shop's screen is hidden until this opens it: found through the switchboard.
        if (QCoinUICanvas* shop = QCoinUICanvas::Current()) shop->Shop("Coin");
        else if (CanvasManager* cm = Manager()) cm->SelectCanvas("QCoin");
      });
  // The shop button's label reads dark on the yellow.
  if (Object* t = screen->FindDeep("Shop")->FindChild("Text"))
    if (auto* txt = t->GetComponent<eng::Text>()) txt->set_color(Color::FromHex(0x2A2100));
  return screen;
}

// ---- Game

Object* BuildGameUICanvas() {
  Object* screen = MakeScreen("GameUICanvas");
  // BuildScreens later looks for GameUICanvas on this root object, so the component has to sit
  // here and not on one of the children.
  BuildGameHud(screen);
  return screen;
}

// ---- Kill

Object* BuildKillUICanvas() {
  Object* screen = MakeScreen("KillUICanvas");
  auto* kill = screen->AddComponent<KillUICanvas>();
  kill->itemTemplate = ItemTileTemplate();
  // The catalogue is filled in only when a GameManager exists and has none yet, so data that was
  // set earlier is kept.
  if (GameManager* gm = GameManager::Get(); gm && !gm->DataKillThemItem) gm->DataKillThemItem = KillThemCatalogue();

  // The tab and tile panel along the left edge; a match slides it mostly out.
  Object* panel = UB::MakeObject(screen, "TabPanel", {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {0, 0}, {840, 840}});
  kill->tabPanel = eng::RectTransform::Of(panel);
  eng::Image* strip = RoundPanel(panel, "TabStrip", {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {20, 0}, {240, 840}}, kPanel, 24);
  Object* tabs = strip->gameObject();
  const char* ids[] = {"Remove", "Upgrade", "Melee", "Gun", "Boom", "Machine"};
  // The count must match the list of ids. Tabs are 110 high and step by 128, which leaves 18
  // between them: the first is placed at -75 and the sixth at -715 in a strip 840 high.
  for (int i = 0; i < 6; ++i) {
    eng::Button* b = RoundButton(tabs, ids[i], UiRect::At({0.5f, 1}, {200, 110}, {0, -75.0f - 128.0f * i}), ids[i],
                                 kButton, 32);
    eng::Image* mark = RoundPanel(b->gameObject(), "SelectTool", UiRect::At({0.5f, 0}, {160, 8}, {0, 10}), kAccent, 4);
    mark->set_raycastTarget(false);
    // All marks start hidden, so no tab looks selected until something chooses one.
    mark->gameObject()->SetActive(false);
    // Each listener captures its own copy of the id, which is the key SelectTab receives. The id
    // also serves as the button's object name and its label.
    const std::string id = ids[i];
    b->onClick.AddPersistentListener([kill, id] { kill->SelectTab(id); });
    // Filled in the order of the ids, so index 0 is Remove and index 5 is Machine.
    kill->lstButton.emplace_back(b->gameObject());
  }
  // The tiles sit right of the strip; SelectTab puts their container back at this place.
  Object* grid = UB::MakeObject(panel, "itemContainer",
                                {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {KillUICanvas::kContainerX, 0}, {520, 400}});
  auto* layout = grid->AddComponent<eng::GridLayoutGroup>();
  // Cell size, spacing and container have to agree: three cells of 160 and two gaps of 20 make
  // 520, the container's exact width. Two rows of 190 with one gap make 400, its height before
  // padding.
  layout->cellSize = {160, 190};
  layout->spacing = {20, 20};
  layout->padding = {0, 0, 10, 10};
  // The column count is fixed, so further tiles add rows instead of widening the grid.
  layout->constraint = eng::GridLayoutGroup::Constraint::FixedColumnCount;
  layout->constraintCount = 3;
  layout->childAlignment = TextAnchor::UpperLeft;
  kill->itemContainer = grid;

  // Round state along the top.
  eng::Image* timeBox = RoundPanel(screen, "TimeBox", UiRect::At({0.5f, 1}, {260, 110}, {0, -40}), kPanel, 24);
  timeBox->set_raycastTarget(false);
  // The text here is only the starting value; the label is stored on the controller so that it can
  // be reached during a round.
  kill->tmp_TextTiming = Label(timeBox->gameObject(), "tmp_TextTiming", UiRect::Fill(), "00:30", 64, kAccent);
  eng::Image* countBox = RoundPanel(screen, "CountBox", {{1, 1}, {1, 1}, {1, 1}, {-40, -40}, {260, 96}}, kPanel, 22);
  countBox->set_raycastTarget(false);
  kill->tmp_NumberOfObject = Label(countBox->gameObject(), "tmp_NumberOfObject", UiRect::Fill(), "0 / 5", 40);

  // Match buttons bottom right. Starting and stopping a match has no click of its own; the rest
  // click in their handlers.
  WithClickSound(RoundButton(screen, "Play", UiRect::At({1, 0}, {220, 110}, {-40, 40}), "Play", kGreen, 40))
      ->onClick.AddPersistentListener([kill] { kill->Mode2Play(); });
  // The bottom buttons are 220 wide and their offsets step by 240 (-40, -280, -520), which leaves
  // 20 between neighbours. A wider button needs a larger step.
  WithClickSound(RoundButton(screen, "Stop", UiRect::At({1, 0}, {220, 110}, {-280, 40}), "Stop", kRed, 40))
      ->onClick.AddPersistentListener([kill] { kill->Mode2Stop(); });
  RoundButton(screen, "Clear", UiRect::At({1, 0}, {220, 110}, {-520, 40}), "Clear", kButton, 40)
      ->onClick.AddPersistentListener([kill] { kill->Clear(); });
  RoundButton(screen, "Home", UiRect::At({1, 1}, {200, 96}, {-320, -40}), "Home", kButton, 38)
      ->onClick.AddPersistentListener([kill] { kill->Home(); });
  return screen;
}

// ---- CharacterControl

Object* BuildCharacterControlUICanvas() {
  Object* screen = MakeScreen("CharacterControlUICanvas");
  // The screen starts inactive, so the enable hook subscribes once both sticks are set.
  auto* control = screen->AddComponent<CharacterControlUICanvas>();

  // Around places the centre, so this stick spans 150 to 530 across and 110 to 490 up from the
  // lower left corner. The attack stick mirrors it from the right edge.
  eng::Joystick* move = UB::MakeJoystick(screen, "MovementJoystick", Around({0, 0}, {380, 380}, {340, 300}));
  eng::Joystick* attack = UB::MakeJoystick(screen, "AttackJoystick", Around({1, 0}, {380, 380}, {-340, 300}), 0,
                                           Color(1, 0.55f, 0.5f, 0.35f), Color(1, 0.6f, 0.55f, 0.85f));
  control->movementJoystick = move;
  control->attackJoystick = attack;
  // The caption is centred at height 70 and is 50 high, so its top at 95 stays 15 below the
  // stick's lower edge at 110.
  Label(screen, "MoveCaption", Around({0, 0}, {380, 50}, {340, 70}), "Move", 32, kText);
  Label(screen, "AttackCaption", Around({1, 0}, {380, 50}, {-340, 70}), "Attack", 32, kText);

  control->skillDescription = TitanSkillCatalogue();

  // Skill buttons on an arc round the attack stick's upper left; the fourth is the fly toggle.
  const Vector2 places[] = {{-640, 300}, {-570, 493}, {-418, 590}, {-213, 572}};
  // Runs parallel to the places and the ids: one index picks a button's position, name and skill,
  // so the three lists must keep the same order.
  const char* names[] = {"SkillFirst", "SkillSecond", "SkillThird", "SkillFourth"};
  const CharacterSkills ids[] = {CharacterSkills::SkillFirst, CharacterSkills::SkillSecond, CharacterSkills::SkillThird,
                                 CharacterSkills::SkillFourth};
  for (int i = 0; i < 4; ++i) {
    // The places lie about 300 from the attack stick's centre at (-340, 300); the second, for
    // example, is 230 left and 193 up. With a stick radius of 190 and a button radius of 75, about
    // 35 stays free between them.
    eng::Button* b = UB::MakeButton(screen, names[i], Around({1, 0}, {150, 150}, places[i]), "", kButton);
    Object* bo = b->gameObject();
    if (auto* img = bo->GetComponent<eng::Image>()) img->set_sprite(UB::CircleSprite());
    // The skill buttons show their skill's picture; the fly button its wing.
    eng::Image* thum = i == 3 ? UB::MakeImage(bo, "thum", UiRect::Centered({118, 118}), UB::CircleSprite(),
                                              Color::FromHex(0x4FA3E0))
                              : UB::MakeImage(bo, "thum", UiRect::Centered({104, 104}), nullptr, Color::white());
    // The images laid over the button take no touches, so a tap reaches the button's own image.
    thum->set_raycastTarget(false);
    if (i == 3) Label(thum->gameObject(), "Glyph", UiRect::Fill(), "Fly", 38);
    eng::Image* cd = UB::MakeImage(bo, "cdTimer", UiRect::Centered({150, 150}), UB::CircleSprite(), Color(0, 0, 0, 0.6f));
    // The dark disc covers the whole button and shows the cooldown by its fill: 0 draws nothing,
    // 0.25 a quarter of the disc and 1 all of it. It starts at 0, so the skill looks ready.
    cd->set_type(eng::ImageType::Filled);
    cd->set_fillMethod(eng::FillMethod::Radial360);
    cd->set_fillAmount(0.0f);
    cd->set_raycastTarget(false);
    // A corner radius of 75 on a square of 150 makes the panel a full circle that matches the
    // button.
    eng::Image* lock = RoundPanel(bo, "lockObject", UiRect::Centered({150, 150}, {0, 0}), Color(0.05f, 0.06f, 0.1f, 0.75f),
                                  75);
    lock->set_raycastTarget(false);
    Label(lock->gameObject(), "Text", UiRect::Fill(), "Locked", 28, kDimText);
    lock->gameObject()->SetActive(false);
    // The screen is still inactive at this point, so the fields below are set before the component
    // can be enabled.
    auto* skill = bo->AddComponent<TitanSkillUI>();
    skill->skillId = ids[i];
    skill->thum = thum;
    skill->cdTimer = cd;
    skill->lockObject = lock->gameObject();
    b->onClick.AddPersistentListener([skill] { skill->OnClick(); });
    // Kept in skill order, so index 3 is the fly button.
    control->skillItems.push_back(eng::Ref<Object>(bo));
  }

  // The way back runs through the game HUD, not through this screen's controller. Without a
  // manager or a HUD the click does nothing.
  WithClickSound(RoundButton(screen, "Back", UiRect::At({0, 1}, {220, 96}, {40, -40}), "Back", kButton, 38))
      ->onClick.AddPersistentListener([] {
        CanvasManager* cm = Manager();
        if (GameUICanvas* hud = cm ? cm->gameUICanvas.Get() : nullptr) hud->JoystickToGame();
      });
  return screen;
}

// ---- QCoin

Object* BuildQCoinUICanvas() {
  Object* screen = MakeScreen("QCoinUICanvas");
  eng::Image* dim = UB::MakePanel(screen, "Backdrop", UiRect::Fill(), Color(0.04f, 0.05f, 0.09f, 0.85f));
  (void)dim;  // blocks touches to the arena while the shop is open

  Label(screen, "Title", UiRect::At({0.5f, 1}, {800, 110}, {0, -90}), "Shop", 84, kAccent);
  CoinBox(screen, {{1, 1}, {1, 1}, {1, 1}, {-40, -40}, {300, 96}});

  auto* shop = screen->AddComponent<QCoinUICanvas>();
  // The shop's listeners hold this reference and test it on each click, so a click after the shop
  // is gone does nothing.
  const eng::Ref<QCoinUICanvas> shopRef(shop);
  Object* tabs = UB::MakeObject(screen, "ShopTabs", UiRect::At({0.5f, 1}, {560, 100}, {0, -230}));
  const char* tabIds[] = {"Coin", "Special"};
  for (int i = 0; i < 2; ++i) {
    eng::Button* b = RoundButton(tabs, tabIds[i], UiRect::At({0.5f, 0.5f}, {260, 90}, {i == 0 ? -140.0f : 140.0f, 0}),
                                 "", kButton);
    eng::Image* mark = RoundPanel(b->gameObject(), "Mark", UiRect::At({0.5f, 0}, {200, 8}, {0, 10}), kAccent, 4);
    mark->set_raycastTarget(false);
    // The Coin tab starts marked, which has to agree with the cards below: the Coin cards start
    // shown and the Special card hidden.
    mark->gameObject()->SetActive(i == 0);
    Label(b->gameObject(), "Text", UiRect::Fill(8, 4, 8, 4), i == 0 ? "Coins" : "Special", 38);
    const std::string id = tabIds[i];
    b->onClick.AddPersistentListener([shopRef, id] {
      if (QCoinUICanvas* s = shopRef.Get()) s->ShopSelectTab(id);
    });
    shop->ShopTabs.push_back(eng::Ref<Object>(b->gameObject()));
  }

  Object* content = UB::MakeObject(screen, "ShopContent", UiRect::At({0.5f, 0.5f}, {1600, 440}, {0, -60}));
  shop->ShopContent = content;
  // The soon flag greys a card and disables its button; the shown flag decides whether the card is
  // active at the start and takes a place in the row.
  struct Card {
    const char* name;
    const char* title;
    const char* line;
    bool soon;
    bool shown;
  };
  const Card cards[] = {
      {"Coin-0-Link", "Free QCoin", "Watch a video", false, true},
      {"Coin-1-Soon", "100 QCoin", "Coming soon", true, true},
      {"Coin-2-Soon", "500 QCoin", "Coming soon", true, true},
      {"Coin-3-Soon", "1200 QCoin", "Coming soon", true, true},
      {"Special-1-Free", "Free QCoin", "Watch a video: 10 to 29", false, false},
  };
  int shownIndex = 0;
  for (const Card& c : cards) {
    // Only shown cards advance the index, giving -555, -185, 185 and 555: cards of 340 with gaps
    // of 30, centred as a row. A hidden card gets 0, the middle, where the single Special card
    // stands alone.
    const float x = c.shown ? -555.0f + 370.0f * shownIndex++ : 0.0f;
    eng::Image* card = RoundPanel(content, c.name, UiRect::At({0.5f, 0.5f}, {340, 420}, {x, 0}), kPanel, 28);
    Object* co = card->gameObject();
    eng::Image* coin = UB::MakeImage(co, "Coin", UiRect::At({0.5f, 1}, {130, 130}, {0, -40}), UB::CircleSprite(),
                                     c.soon ? kDimText : kAccent);
    coin->set_raycastTarget(false);
    Label(coin->gameObject(), "Q", UiRect::Fill(), "Q", 72, c.soon ? Color::FromHex(0x4A4F60) : Color::FromHex(0x7A5A00));
    Label(co, "Name", UiRect::At({0.5f, 0.5f}, {320, 60}, {0, -20}), c.title, 40, c.soon ? kDimText : kText);
    eng::Button* buy = RoundButton(co, "Button", UiRect::At({0.5f, 0}, {280, 90}, {0, 40}), "", c.soon ? kButton : kGreen);
    Label(buy->gameObject(), "Text", UiRect::Fill(10, 4, 10, 4), c.line, 28, c.soon ? kDimText : kText);
    if (c.soon) buy->set_interactable(false);
    // The names are wrapped in a string because comparing the raw pointers would compare
    // addresses, not text. This card only leads to the Special tab; it grants nothing by itself.
    if (std::string(c.name) == "Coin-0-Link")
      buy->onClick.AddPersistentListener([shopRef] {
        if (QCoinUICanvas* s = shopRef.Get()) s->ShopSelectTab("Special");
      });
    if (std::string(c.name) == "Special-1-Free") buy->gameObject()->AddComponent<AntiSpamClick>();
    // Set last, once the card is complete. Hidden cards exist from the start and only need to be
    // activated.
    co->SetActive(c.shown);
  }

  RoundButton(screen, "Back", UiRect::At({0, 1}, {220, 96}, {40, -40}), "Back", kButton, 38)
      ->onClick.AddPersistentListener([shopRef] {
        if (QCoinUICanvas* s = shopRef.Get()) s->Shop("Main");
      });
  return screen;
}

// ---- all of them

CanvasManager* BuildScreens() {
  Object* o = Object::Create("CanvasManager");
  auto* cm = o->AddComponent<CanvasManager>();
  Object* mainScreen = BuildMainUICanvas();
  Object* game = BuildGameUICanvas();
  Object* kill = BuildKillUICanvas();
  Object* control = BuildCharacterControlUICanvas();
  Object* shop = BuildQCoinUICanvas();
  // The list holds the root objects, while the typed fields below point to components on the same
  // roots. The kill screen and the shop are stored as objects there too.
  cm->Canvas = {eng::Ref<Object>(mainScreen), eng::Ref<Object>(game), eng::Ref<Object>(kill), eng::Ref<Object>(control),
                eng::Ref<Object>(shop)};
  cm->mainUICanvas = mainScreen->GetComponent<MainUICanvas>();
  cm->gameUICanvas = game->GetComponent<GameUICanvas>();
  cm->ControlUICanvas = control->GetComponent<CharacterControlUICanvas>();
  cm->KillUICanvas = kill;
  cm->QCoinUICanvas = shop;
  // Runs after all five screens are built, since it can only reach texts that already exist. The
  // popups are built after it and are not part of this pass.
  for (Object* screen : {mainScreen, game, kill, control, shop}) LocalizeTexts(screen);
  // The popup builder receives the manager with its screen list and references already filled.
  BuildPopups(cm);
  // The main screen is already up when the scene starts, so the first frame shows no fade from
  // an empty screen.
  mainScreen->SetActive(true);
  // MakeScreen left the alpha at 0, so activating the screen alone would leave it invisible. Both
  // steps come after the manager is filled, so whatever the activation starts finds the references
  // in place.
  if (auto* g = mainScreen->GetComponent<eng::CanvasGroup>()) g->set_alpha(1.0f);
  return cm;
}

}  // namespace content

/*
 * Runs the sandbox screen: the item tab, the tool, power and remove modes, the action panel of a
 * touched object, titan control, pause and clearing. Choices are announced on the GameEvent hub
 * and the mode is kept in GameManager's State. The item handler here writes State itself, so a
 * method that wants another mode sets State after announcing the item. The action panel takes two
 * steps: the touch picks the object and its buttons, and a release close by slides the panel in.
 * At most one of the modes and the tab is meant to be on, which HideSelect sees to.
 */
#include "game/ui/sandbox_hud.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/text.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/collider2d.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_tweens.h"
#include "game/framework/coroutine_utils.h"
#include "game/framework/pool_by_id.h"
#include "game/framework/static_variable.h"
#include "game/sandbox/game_event.h"
#include "game/sandbox/game_manager.h"
#include "game/sandbox/item_interfaces.h"
#include "game/sandbox/object_core.h"
#include "game/sandbox/screen_interfaces.h"
#include "game/framework/sound_manager.h"
#include "game/sandbox/spawn_system.h"
#include "game/sandbox/tool_system.h"
#include "game/sandbox/utility_core.h"
#include "game/ui/canvas_manager.h"
#include "game/ui/item_ui.h"
#include "game/ui/ui_animation.h"

namespace {

constexpr float kSlide = 0.3f;
// In world units, as the release point is converted from screen to world before it is compared.
constexpr float kTapDistance = 0.5f;

void Click() {
  if (SoundManager* sound = SoundManager::Current()) sound->PlayOnShot(Sound::Click, 1.0f);
}

void ShowPopup(Popup p) {
  if (CanvasManager* cm = CanvasManager::Current()) cm->ShowPopup(p);
}

// The action word of a button name "prefix_Word"; empty without an underscore.
std::string ActionWord(const std::string& name) {
  // Only the second part counts: "Button_Resize" gives "Resize", and "a_b_c" gives "b".
  std::vector<std::string> parts = eng::Split(name, '_');
  return parts.size() >= 2 ? parts[1] : std::string();
}

}  // namespace

// The button knows only its own name; GameUICanvas::OnActionSelected hears it through the hub and
// cuts the action word from it.
void ActionUI::OnClick() { GameEvent::OnActionSelectedMethod(gameObject()->name()); }

// The position in this list is also the index BorderSelectTab uses on buttonMenuRects, so the
// order must match the menu buttons. The ids are compared letter for letter with what TabSelect
// receives and are shown as the tab text, so a spelling must not be changed here alone.
const std::vector<GameUICanvas::TabInfo>& GameUICanvas::Tabs() {
  static const std::vector<TabInfo> tabs = {
      {"Character", WeaponType::None},   {"Explosives", WeaponType::Explosives}, {"Firearrms", WeaponType::Gun},
      {"Stabbing", WeaponType::Melee},   {"Vehicle", WeaponType::Vehicle},       {"Machine", WeaponType::Machine},
      {"Material", WeaponType::Material}, {"Biohazard", WeaponType::Biohazard},
  };
  return tabs;
}

// The numbers are positions in lstActive, so reordering those buttons in the scene changes what an
// object offers. A tag not listed gives an empty list, and OnTouchBegan then opens no panel.
std::vector<int> GameUICanvas::ActionIndices(const std::string& tag, PoolName id) {
  if (tag == "People") {
    // rfind at position 0 tests only the start of the name, so each id whose name begins with
    // "Titan" gets the shorter set.
    if (eng::EnumName(id).rfind("Titan", 0) == 0) return {0, 5, 7, 8};
    return {1, 2, 4, 5, 6, 7, 8};
  }
  if (tag == "Weapon") {
    if (id == PoolName::OpticBlast) return {5, 6, 7, 8, 11};
    return {3, 5, 6, 7, 8, 11};
  }
  if (tag == "Vehicle") return {1};
  return {};
}

bool GameUICanvas::Paused() const {
  GameManager* gm = GameManager::Get();
  return gm && gm->GameState == ::GameState::Pause;
}

void GameUICanvas::SlidePanel(eng::RectTransform* panel, float x, bool realTime) {
  if (!panel) return;
  // The running slide is dropped so that a reversal starts from where the panel is now. With
  // realTime the new one keeps moving while Pause holds the time scale at 0.
  eng::Tweens::KillAll(panel);
  eng::UiTw::AnchorPosX(panel, x, kSlide).SetRealTime(realTime);
}

// ---- tabs

void GameUICanvas::TabSelect(const std::string& tabId) {
  if (Paused()) return;
  // An empty id is the menu toggle: it folds the tab away and opens or closes the row of menu
  // buttons.
  if (tabId.empty()) {
    HideTab();
    HideActionPanel();
    Click();
    CheckingMenu();
    isTab = false;
    return;
  }
  // Choosing the open tab again closes it; "1" is the same request made by HideSelect.
  if (tabId == previeusTabId || tabId == "1") {
    HideAllBorder();
    HideTab();
    previeusTabId.clear();
    isTab = false;
    // Announcing None makes OnItemSelected clear the power and tool and put State back to Ingame.
    GameEvent::OnItemSelectedMethod(PoolName::None);
    return;
  }
  // The tiles go back to the pool, last first; they stay under their parent, so the next tab's
  // tiles keep the sibling order they are taken in.
  if (eng::Object* parent = itemParent.Get()) {
    eng::Transform* pt = parent->transform();
    for (int i = pt->childCount() - 1; i >= 0; --i) {
      eng::Object* tile = pt->GetChild(i)->gameObject();
      if (PoolByID* pool = PoolByID::Get())
        pool->PushToPool(tile, true);
      else
        tile->SetActive(false);
    }
  }
  // Has to run before isTab turns true, or HideSelect would call TabSelect("1") and close the tab
  // being opened.
  if (!isTab) HideSelect();
  isTab = true;
  const auto& tabs = Tabs();
  auto it = std::find_if(tabs.begin(), tabs.end(), [&](const TabInfo& t) { return tabId == t.id; });
  if (it != tabs.end()) {
    Click();
    SpawnItemUI(it->type);
    BorderSelectTab(static_cast<int>(it - tabs.begin()));
  } else {
    isTab = false;
  }
  ShowTab();
  if (tabText) tabText->set_text(tabId);
  previeusTabId = tabId;
}

void GameUICanvas::SpawnItemUI(WeaponType type) {
  GameManager* gm = GameManager::Get();
  eng::Object* parent = itemParent.Get();
  if (!gm || !gm->DataItem || !parent || !itemTemplate) return;
  bool first = true;
  for (const auto& entry : gm->DataItem->itemDescriptions) {
    if (entry.type != type) continue;
    ItemUI* ui = ItemUI::TakeTile(itemTemplate, parent);
    if (!ui) continue;
    ui->Init(entry);
    // The first matching item is selected at once, so the tab opens with something ready to place.
    // A type without entries announces nothing.
    if (first) {
      first = false;
      GameEvent::OnItemSelectedMethod(entry.name);
      // The earlier delay is stopped first, so quick tab changes leave a single pending switch to
      // Spawn.
      spawnDelay_.Kill();
      spawnDelay_ = CoroutineUtils::PlayCoroutine(
          [] {
            if (GameManager* g = GameManager::Get()) g->State = Gameplay::Spawn;
          },
          0.1f, eng::LifeToken::Of(this));
    }
  }
}

// ---- menu and borders

void GameUICanvas::CheckingMenu() {
  if (IsMenuShow)
    HideMenu();
  else
    ShowMenu();
}

void GameUICanvas::ShowMenu() {
  IsMenuShow = true;
  for (int i = 0; i < static_cast<int>(buttonMenuRects.size()); ++i) {
    eng::RectTransform* r = buttonMenuRects[static_cast<size_t>(i)].Get();
    if (!r) continue;
    // Buttons up to and including buttonSpawnSize stand 125 apart from x 75, and those after it
    // start again at 75. With buttonSpawnSize 8, index 8 goes to 1075, index 9 to 75 and index 10
    // to 200.
    const float x = i <= buttonSpawnSize ? 75.0f + 125.0f * i : 75.0f + 125.0f * (i - buttonSpawnSize - 1);
    eng::Tweens::KillAll(r);
    eng::UiTw::AnchorPosX(r, x, kSlide);
  }
  // The button at buttonSpawnSize is the menu toggle. Its child 0 is the arrow, which HideMenu
  // turns half round about y.
  if (buttonSpawnSize >= 0 && buttonSpawnSize < static_cast<int>(buttonMenuRects.size()))
    if (eng::RectTransform* toggle = buttonMenuRects[static_cast<size_t>(buttonSpawnSize)].Get())
      if (eng::Transform* arrow = StaticVariable::FindChild(toggle->gameObject(), 0))
        arrow->SetLocalRotation(eng::Quaternion::Euler(0, 0, 0));
}

void GameUICanvas::HideMenu() {
  IsMenuShow = false;
  for (auto& ref : buttonMenuRects) {
    eng::RectTransform* r = ref.Get();
    if (!r) continue;
    eng::Tweens::KillAll(r);
    // The buttons all gather at 75, the place of the first one, so they fold behind each other.
    eng::UiTw::AnchorPosX(r, 75.0f, kSlide);
  }
  if (buttonSpawnSize >= 0 && buttonSpawnSize < static_cast<int>(buttonMenuRects.size()))
    if (eng::RectTransform* toggle = buttonMenuRects[static_cast<size_t>(buttonSpawnSize)].Get())
      if (eng::Transform* arrow = StaticVariable::FindChild(toggle->gameObject(), 0))
        arrow->SetLocalRotation(eng::Quaternion::Euler(0, 180, 0));
}

void GameUICanvas::BorderSelectTab(int index) {
  // Only the buttons before the toggle stand for tabs, so the toggle's own index is refused too.
  if (index < 0 || index >= buttonSpawnSize) return;
  // The smaller count guards against a scene with fewer menu buttons than buttonSpawnSize says.
  const int n = std::min(buttonSpawnSize, static_cast<int>(buttonMenuRects.size()));
  for (int i = 0; i < n; ++i)
    if (eng::RectTransform* r = buttonMenuRects[static_cast<size_t>(i)].Get())
      if (eng::Transform* border = StaticVariable::FindChildByParent(r->gameObject(), "SelectTool"))
        border->gameObject()->SetActive(i == index);
}

void GameUICanvas::HideAllBorder() {
  const int n = std::min(buttonSpawnSize, static_cast<int>(buttonMenuRects.size()));
  for (int i = 0; i < n; ++i)
    if (eng::RectTransform* r = buttonMenuRects[static_cast<size_t>(i)].Get())
      if (eng::Transform* border = StaticVariable::FindChildByParent(r->gameObject(), "SelectTool"))
        border->gameObject()->SetActive(false);
}

// ---- panels

void GameUICanvas::ShowTab() {
  // The tab and the action panel both slide to x 750, so the action panel gives way. This happens
  // even when the tab is already out.
  HideActionPanel();
  if (IsTabState) return;
  IsTabState = true;
  SlidePanel(tabPanel.Get(), 750.0f, false);
}

void GameUICanvas::HideTab() {
  if (!IsTabState) return;
  IsTabState = false;
  SlidePanel(tabPanel.Get(), 0.0f, false);
}

void GameUICanvas::ShowToolPanel() { SlidePanel(lstToolPanel.Get(), -340.0f, false); }

void GameUICanvas::HideToolPanel() {
  SlidePanel(lstToolPanel.Get(), 0.0f, false);
  // The marks on the tools go off along with the panel, so it opens next time with none lit.
  if (eng::Object* content = toolContent.Get())
    for (eng::Transform* c : content->transform()->children())
      if (eng::Transform* mark = StaticVariable::FindChildByParent(c, "SelectTool")) mark->gameObject()->SetActive(false);
}

void GameUICanvas::ShowPowerPanel(bool isBoder) {
  SlidePanel(lstPowerPanel.Get(), -340.0f, false);
  if (powerSelectObject) powerSelectObject->SetActive(isBoder);
}

// isBoder sets the mark on the power button apart from the panel. Choosing a power folds the panel
// but keeps the mark, while leaving the mode passes false.
void GameUICanvas::HidePowerPanel(bool isBoder) {
  SlidePanel(lstPowerPanel.Get(), 0.0f, false);
  if (powerSelectObject) powerSelectObject->SetActive(isBoder);
}

void GameUICanvas::ShowActionPanel() {
  // The flag makes repeated calls harmless: the slide is not restarted on a panel that is already
  // out.
  if (IsActionState) return;
  IsActionState = true;
  SlidePanel(actionPanel.Get(), 750.0f, true);
}

void GameUICanvas::HideActionPanel() {
  if (!IsActionState) return;
  IsActionState = false;
  SlidePanel(actionPanel.Get(), 0.0f, true);
}

// ---- modes

void GameUICanvas::HideSelect() {
  // Each call toggles a mode that is on, and so switches it off. The toggles call HideSelect only
  // on their way in, before setting their own flag, so the recursion stops there. While the game
  // is paused they return at once and the modes stay on.
  if (IsPower) PowerChangeSelection();
  if (IsTool) ToolChangeSelection();
  if (IsRemove) RemoveChangeSelection();
  if (isTab) TabSelect("1");
}

void GameUICanvas::ToolChangeSelection() {
  if (Paused()) return;
  if (!IsTool) {
    // The other modes are closed before IsTool is set; the other way round HideSelect would switch
    // this mode straight off again. State is left alone until a tool is picked in the panel.
    HideSelect();
    IsTool = true;
    ShowToolPanel();
    return;
  }
  IsTool = false;
  HideToolPanel();
  if (GameManager* gm = GameManager::Get()) gm->State = Gameplay::Ingame;
  GameEvent::OnSelectToolMethod(ToolType::None);
  GameEvent::OnItemSelectedMethod(PoolName::None);
}

void GameUICanvas::Tool() {
  if (Paused()) return;
  // The click belongs to the button press; HideSelect uses ToolChangeSelection directly and stays
  // silent.
  Click();
  ToolChangeSelection();
}

void GameUICanvas::PowerChangeSelection() {
  if (Paused()) return;
  if (!IsPower) {
    // Same order as in ToolChangeSelection: close the others first, then set the flag.
    HideSelect();
    IsPower = true;
    ShowPowerPanel(true);
    return;
  }
  IsPower = false;
  HidePowerPanel(false);
  if (GameManager* gm = GameManager::Get()) gm->State = Gameplay::Ingame;
  GameEvent::OnSelectPowerMethod(PowerType::None);
  GameEvent::OnItemSelectedMethod(PoolName::None);
}

void GameUICanvas::Power() {
  if (Paused()) return;
  Click();
  PowerChangeSelection();
}

void GameUICanvas::RemoveChangeSelection() {
  if (Paused()) return;
  GameManager* gm = GameManager::Get();
  if (!IsRemove) {
    HideSelect();
    IsRemove = true;
    if (removeSelectObject) removeSelectObject->SetActive(true);
    // Remove has no panel to choose from, so its State applies at once. It comes after HideSelect
    // because leaving another mode sets Ingame.
    if (gm) gm->State = Gameplay::Remove;
    return;
  }
  IsRemove = false;
  if (removeSelectObject) removeSelectObject->SetActive(false);
  if (gm) gm->State = Gameplay::Ingame;
}

void GameUICanvas::Remove() {
  Click();
  RemoveChangeSelection();
}

void GameUICanvas::Tool(const std::string& tool) {
  // Announced first, since OnItemSelected answers None by setting Ingame; written earlier,
  // Gameplay::Tool would be lost.
  GameEvent::OnItemSelectedMethod(PoolName::None);
  GameEvent::OnSelectPowerMethod(PowerType::None);
  if (GameManager* gm = GameManager::Get()) gm->State = Gameplay::Tool;
  std::optional<ToolType> t = eng::EnumParse<ToolType>(tool);
  // An unknown name or None is not announced, so no tool is chosen although State is already Tool.
  if (t && *t != ToolType::None) GameEvent::OnSelectToolMethod(*t);
}

void GameUICanvas::Power(const std::string& power) {
  // As with the tools, the None item has to come before State is set to Power.
  GameEvent::OnItemSelectedMethod(PoolName::None);
  GameEvent::OnSelectToolMethod(ToolType::None);
  if (GameManager* gm = GameManager::Get()) gm->State = Gameplay::Power;
  std::optional<PowerType> p = eng::EnumParse<PowerType>(power);
  // The panel offers Wind to Teleport; Acid has no button.
  if (!p || *p == PowerType::None || *p == PowerType::Acid) return;
  GameEvent::OnSelectPowerMethod(*p);
  // The panel folds after a valid choice only; true keeps the button marked, as IsPower is still
  // on.
  HidePowerPanel(true);
}

void GameUICanvas::DisableTool() {
  // Drops the chosen tool but leaves IsTool and the panel as they are, so another tool can be
  // picked.
  if (GameManager* gm = GameManager::Get()) gm->State = Gameplay::Ingame;
  GameEvent::OnSelectToolMethod(ToolType::None);
  GameEvent::OnItemSelectedMethod(PoolName::None);
}

// ---- hub handlers

void GameUICanvas::OnItemSelected(PoolName item) {
  GameManager* gm = GameManager::Get();
  // Spawn is set for a real item, and None overrides it with Ingame at the end. Callers that need
  // Tool, Power or Remove must therefore write State after the announcement.
  if (gm) gm->State = Gameplay::Spawn;
  GameEvent::OnSelectPowerMethod(PowerType::None);
  GameEvent::OnSelectToolMethod(ToolType::None);
  if (item == PoolName::None && gm) gm->State = Gameplay::Ingame;
}

void GameUICanvas::OnSelectTool(ToolType tool) {
  eng::Object* content = toolContent.Get();
  if (!content) return;
  const std::string name = eng::EnumName(tool);
  // The children of toolContent must bear the ToolType names. A tool without a child of its name,
  // such as None, clears the marks.
  for (eng::Transform* c : content->transform()->children())
    if (eng::Transform* mark = StaticVariable::FindChildByParent(c, "SelectTool"))
      mark->gameObject()->SetActive(c->gameObject()->name() == name);
}

void GameUICanvas::OnTouchBegan(eng::RaycastHit2D hit) {
  if (!hit.collider) return;
  HideAllBorder();
  GameManager* gm = GameManager::Get();
  // In Remove mode a touch is not meant to open actions, so it goes no further.
  if (!gm || gm->State == Gameplay::Remove) return;
  eng::Object* target = hit.collider->gameObject()->root();
  if (!target) return;
  // While Aim is on, a touch on another object must not take the selection away from the one that
  // aims.
  if (gm->IsActionObject("Aim") && target != gm->ObjectSelection.Get()) return;
  auto* core = target->GetComponent<ObjectCore>();
  if (!core || core->UtilityState == ::UtilityState::Broken) return;
  std::vector<int> indices = ActionIndices(core->Tag, core->Id);
  if (indices.empty()) return;
  if (core->Tag == "Weapon") {
    // Bombs carry a bomb base; until every bomb does, the catalogue also marks its Explosives.
    bool bomb = target->GetComponent<BombBase>() != nullptr;
    if (!bomb && gm->DataItem) {
      for (const auto& e : gm->DataItem->itemDescriptions)
        if (e.name == core->Id) bomb = e.type == WeaponType::Explosives;
    }
    if (bomb) return;
  }
  // The panel is filled here but not shown; OnTouchEnded decides that, so a drag does not open it.
  ActionPanel(core->Actions, indices);
  gm->ObjectSelection = target;
  IsPauseBegan = true;
  // The hit point is in world space, the same space OnTouchEnded measures in.
  VectorPauseBegan = hit.point;
}

void GameUICanvas::OnTouchEnded(eng::Vector2 touchPosition) {
  if (!IsPauseBegan) return;
  // Cleared whether or not the release counts as a tap, so one touch can open the panel at most
  // once.
  IsPauseBegan = false;
  eng::Camera* cam = eng::Camera::main();
  if (!cam) return;
  eng::Vector3 w = cam->ScreenToWorldPoint({touchPosition.x, touchPosition.y, 0.0f});
  // A release 0.4 units away opens the panel; one exactly 0.5 away does not.
  if (eng::Vector2::Distance({w.x, w.y}, VectorPauseBegan) < kTapDistance) ShowActionPanel();
}

void GameUICanvas::OnTouchPBegan(eng::Vector2) {
  // Closed directly and not through TabSelect("1"), which would announce None; this way the item
  // chosen in the tab stays selected for placing.
  if (isTab) {
    HideTab();
    previeusTabId.clear();
    isTab = false;
  }
  ToolSystem* tools = ToolSystem::Get();
  const ToolType chosen = tools ? tools->ToolSelect : ToolType::None;
  // The tool panel folds only while no tool is chosen; with one in hand the touch is for using it.
  // Without a ToolSystem the choice counts as None.
  if (IsTool && chosen == ToolType::None) {
    IsTool = false;
    HideToolPanel();
  }
  // The panel of the previous object closes at touch-down, and a tap on an object brings it back
  // at release.
  HideActionPanel();
}

void GameUICanvas::ActionPanel(const std::vector<std::string>& actives, const std::vector<int>& indexs) {
  // Everything is switched off first, so buttons of the last touched object do not remain.
  for (auto& b : lstActive)
    if (b) b->SetActive(false);
  for (int i : indexs) {
    if (i < 0 || i >= static_cast<int>(lstActive.size())) continue;  // a scene with fewer buttons
    eng::Object* b = lstActive[static_cast<size_t>(i)].Get();
    if (!b) continue;
    b->SetActive(true);
    const std::string word = ActionWord(b->name());
    // The mark shows which actions are on now: a button ending in "_Resize" is lit only when
    // "Resize" is among the object's Actions.
    const bool on = !word.empty() && std::find(actives.begin(), actives.end(), word) != actives.end();
    if (eng::Transform* mark = StaticVariable::FindChild(b, 0)) mark->gameObject()->SetActive(on);
  }
}

void GameUICanvas::OnActionSelected(std::string name) {
  const std::string word = ActionWord(name);
  if (word.empty()) {
    // Not an action button of ours: nothing to route.
    eng::Log::Warning("[GameUICanvas] Action select without a word: " + name);
    HideActionPanel();
    return;
  }
  eng::Log::Info("[GameUICanvas] Action select: " + word);
  GameManager* gm = GameManager::Get();
  if (word == "Control") {
    if (gm && gm->IsTitanObject())
      GameToJoystick();
    else if (TutorialScreen* tutorial = InScene<TutorialScreen>())
      tutorial->ShowTutorial(kTitanOnlyToast);
  } else if (word == "MakeWeightless") {
    ShowPopup(Popup::Gravity);
  } else if (word == "Resize") {
    ShowPopup(Popup::Resize);
  } else if (word == "AutoAttack") {
    // Auto-attack that is on is switched off at once. Otherwise the radius popup opens first, and
    // its Hide sends the action.
    if (gm && gm->IsActionObject("AutoAttack"))
      gm->SetActionObject("AutoAttack");
    else
      ShowPopup(Popup::AttackSize);
  } else if (gm) {
    gm->SetActionObject(word);
  }
  // The panel closes after each route, popups included, so it does not stay out behind them.
  HideActionPanel();
}

// ---- titan control

void GameUICanvas::GameToJoystick() {
  GameManager* gm = GameManager::Get();
  eng::Object* sel = gm ? gm->ObjectSelection.Get() : nullptr;
  // Without a selected object there is nothing to steer, so neither the screen nor State changes.
  if (!sel) return;
  CanvasManager* screens = CanvasManager::Current();
  if (screens) screens->SelectCanvas("CharacterControl");
  // ObjectSelection has to stay set during control, because JoystickToGame uses it to give the
  // control back.
  gm->State = Gameplay::Control;
  if (auto* u = sel->GetComponent<UtilityCore>()) u->SetControl(true);
  if (CharacterControlUICanvas* control = screens ? screens->ControlUICanvas.Get() : nullptr)
    if (auto* core = sel->GetComponent<ObjectCore>()) control->ResetAllSkill(core->Id);
}

void GameUICanvas::JoystickToGame() {
  if (CanvasManager* screens = CanvasManager::Current()) {
    screens->SelectCanvas("Game");
    // The next control starts with no skill chosen.
    screens->SetSkill(CharacterSkills::None);
  }
  GameManager* gm = GameManager::Get();
  if (!gm) return;
  gm->State = Gameplay::Ingame;
  if (eng::Object* sel = gm->ObjectSelection.Get()) {
    if (auto* u = sel->GetComponent<UtilityCore>()) u->SetControl(false);
    // Cleared last: SetControl(false) must still reach the object that was steered.
    gm->ObjectSelection = nullptr;
  }
}

// ---- other buttons

void GameUICanvas::Play() {
  Click();
  // Time runs again before the screen fades back in, so the game is already moving behind the
  // fade.
  eng::Time::SetTimeScale(1.0f);
  if (GameManager* gm = GameManager::Get()) gm->GameState = ::GameState::Default;
  if (eng::Object* panel = GameUI_GamePanel.Get())
    if (auto* g = panel->GetComponent<eng::CanvasGroup>()) {
      eng::Tweens::KillAll(g);
      g->set_blocksRaycasts(true);
      eng::UiTw::Fade(g, 1.0f, kSlide).SetRealTime(true);
    }
  FadePausePanel(false);
}

void GameUICanvas::Pause() {
  Click();
  // At scale 0 tweens on game time stand still, which is why the fades here ask for real time.
  eng::Time::SetTimeScale(0.0f);
  // This is what Paused() reads, so tabs, modes, Clear, Home and Map ignore their buttons until
  // Play.
  if (GameManager* gm = GameManager::Get()) gm->GameState = ::GameState::Pause;
  if (eng::Object* panel = GameUI_GamePanel.Get())
    if (auto* g = panel->GetComponent<eng::CanvasGroup>()) {
      eng::Tweens::KillAll(g);
      // The faded panel must not swallow the taps meant for Play underneath.
      g->set_blocksRaycasts(false);
      eng::UiTw::Fade(g, 0.0f, kSlide).SetRealTime(true);
    }
  FadePausePanel(true);
}

void GameUICanvas::FadePausePanel(bool show) {
  eng::Object* banner = GameUI_PausePanel.Get();
  auto* g = banner ? banner->GetComponent<eng::CanvasGroup>() : nullptr;
  if (!g) return;
  eng::Tweens::KillAll(g);
  // Switched at once and not at the end of the fade, so a vanishing pause panel takes no more
  // taps.
  g->set_blocksRaycasts(show);
  eng::UiTw::Fade(g, show ? 1.0f : 0.0f, kSlide).SetRealTime(true);
}

eng::Object* GameUICanvas::AutoAttackButton() const {
  // Our own switch first (it is found while the screen is still being switched on), else any
  // active one in the scene.
  if (eng::Transform* t = gameObject()->transform()->FindDeep("ButtonAutoAttack")) return t->gameObject();
  return eng::World::Get().Find("ButtonAutoAttack");
}

void GameUICanvas::ShowAutoAttackMark(bool on) {
  // Child 1 of the button is the mark; a button without it is passed over.
  if (eng::Object* button = AutoAttackButton())
    if (eng::Transform* mark = StaticVariable::FindChild(button, 1)) mark->gameObject()->SetActive(on);
}

void GameUICanvas::ScreenAutoAttack() {
  GameManager* gm = GameManager::Get();
  if (!gm) return;
  // A toggle, so callers that want it off must test IsAutoAttack first. The message carries the
  // new state as "1" or "0".
  gm->IsAutoAttack = !gm->IsAutoAttack;
  eng::Object* button = AutoAttackButton();
  if (!button) return;
  if (eng::Transform* mark = StaticVariable::FindChild(button, 1)) mark->gameObject()->SetActive(gm->IsAutoAttack);
  GameEvent::OnSendMessageMethod(Config::MessageAutoAtack, {gm->IsAutoAttack ? "1" : "0"});
}

void GameUICanvas::ResetAutoAttack() {
  GameManager* gm = GameManager::Get();
  if (!gm) return;
  if (gm->IsAutoAttack)
    ScreenAutoAttack();  // off, and the characters are told
  else
    ShowAutoAttackMark(false);
}

void GameUICanvas::Clear() {
  if (Paused()) return;
  HideActionPanel();
  HideSelect();
  // Sent before the objects are cleared, while the characters are still there to hear it.
  if (GameManager* gm = GameManager::Get(); gm && gm->IsAutoAttack) ScreenAutoAttack();
  if (SpawnSystem* s = SpawnSystem::Get()) s->ClearAllObject();
  // A second Clear within the delay replaces the first, so only one new character is spawned.
  clearDelay_.Kill();
  clearDelay_ = CoroutineUtils::PlayCoroutine(
      [this] {
        // The fresh round starts with one character at the origin and its tab open.
        if (SpawnSystem* s = SpawnSystem::Get()) s->SpawnWithId(eng::Vector3::zero(), PoolName::Character);
        TabSelect("Character");
        if (SetPosY* place = setPosY ? setPosY->GetComponent<SetPosY>() : nullptr) place->Test();
      },
      0.1f, eng::LifeToken::Of(this));
}

void GameUICanvas::Home() {
  if (Paused()) return;
  Click();
  HideSelect();
  // Leaving the sandbox ends its round: the switch goes off with the characters told, so the next
  // session starts in step with it.
  if (GameManager* gm = GameManager::Get(); gm && gm->IsAutoAttack) ScreenAutoAttack();
  if (CanvasManager* screens = CanvasManager::Current()) screens->SelectCanvas("Main");
  // Written after HideSelect, which may set Ingame while closing a mode.
  if (GameManager* gm = GameManager::Get()) gm->State = Gameplay::None;
  if (SpawnSystem* s = SpawnSystem::Get()) s->ClearAllObject();
}

void GameUICanvas::Map() {
  if (Paused()) return;
  Click();
  ShowPopup(Popup::Map);
}

// ---- lifecycle

void GameUICanvas::OnEnable() {
  // The switch keeps its state across a visit to another screen (titan control); only a new round
  // resets it (ResetAutoAttack), so the mark always tells what the characters were told.
  if (GameManager* gm = GameManager::Get()) ShowAutoAttackMark(gm->IsAutoAttack);
  // The handlers are on the hub only while the screen is enabled. One added here needs its Remove
  // in OnDisable, or it would still be called on a hidden screen and be added again at the next
  // enable.
  GameEvent::OnItemSelected.Add(eng::bind<&GameUICanvas::OnItemSelected>(this));
  GameEvent::OnTouchBegan.Add(eng::bind<&GameUICanvas::OnTouchBegan>(this));
  GameEvent::OnTouchEnded.Add(eng::bind<&GameUICanvas::OnTouchEnded>(this));
  GameEvent::OnTouchPBegan.Add(eng::bind<&GameUICanvas::OnTouchPBegan>(this));
  GameEvent::OnSelectTool.Add(eng::bind<&GameUICanvas::OnSelectTool>(this));
  GameEvent::OnActionSelected.Add(eng::bind<&GameUICanvas::OnActionSelected>(this));
}

void GameUICanvas::OnDisable() {
  GameEvent::OnItemSelected.Remove(eng::bind<&GameUICanvas::OnItemSelected>(this));
  GameEvent::OnTouchBegan.Remove(eng::bind<&GameUICanvas::OnTouchBegan>(this));
  GameEvent::OnTouchEnded.Remove(eng::bind<&GameUICanvas::OnTouchEnded>(this));
  GameEvent::OnTouchPBegan.Remove(eng::bind<&GameUICanvas::OnTouchPBegan>(this));
  GameEvent::OnSelectTool.Remove(eng::bind<&GameUICanvas::OnSelectTool>(this));
  GameEvent::OnActionSelected.Remove(eng::bind<&GameUICanvas::OnActionSelected>(this));
}

void GameUICanvas::Update() {
  SpawnSystem* s = SpawnSystem::Get();
  // The text is rebuilt only when the count differs from the last one shown, not each frame; 3
  // characters of 10 read "3 / 10".
  if (!s || s->NumberOfCharacter == numberOfCharacter) return;
  numberOfCharacter = s->NumberOfCharacter;
  if (tmp_NumberOfCharacter)
    tmp_NumberOfCharacter->set_text(eng::Format("{0} / {1}", s->NumberOfCharacter, s->MaxNumberOfCharacter));
}

// Screen switching, the one-popup rule, the rate timer and the mode starts.
#include "game/ui/canvas_manager.h"

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/ui/ui_tweens.h"
#include "game/framework/settings_override.h"
#include "game/sandbox/game_manager.h"
#include "game/framework/sound_manager.h"
#include "game/sandbox/spawn_system.h"
#include "game/ui/sandbox_hud.h"
#include "game/ui/ui_animation.h"

namespace {
void Click() {
  if (SoundManager* sound = SoundManager::Current()) sound->PlayOnShot(Sound::Click, 1.0f);
}
}  // namespace

// ---- MainUICanvas

void MainUICanvas::Rate() {
  Click();
  if (CanvasManager* cm = CanvasManager::Current()) cm->ShowPopup(Popup::RateUs);
}

void MainUICanvas::Setting() {
  Click();
  if (CanvasManager* cm = CanvasManager::Current()) cm->ShowPopup(Popup::Setting);
}

// ---- CharacterControlUICanvas

void CharacterControlUICanvas::ResetAllSkill(PoolName id) {
  // A skill left on in the last control must not make this control's first press a mere "off".
  skillSelected = CharacterSkills::None;
  const int buttons = static_cast<int>(skillItems.size());
  auto reset = [](eng::Object* b) {
    if (TitanSkillButton* skill = b ? b->GetComponent<TitanSkillButton>() : nullptr) skill->ResetSkill();
  };
  bool found = false;
  for (const SkillData& row : skillDescription.skillDatas) {
    // The loop does not stop at a match, so if a titan has several rows the last one decides the
    // buttons.
    if (row.titanID != id) continue;
    found = true;
    const int count = static_cast<int>(row.skillInfos.size());
    // Only the first three buttons follow the row. With two skills in it, buttons 0 and 1 are
    // shown and bound, button 2 is hidden, and those from 3 up are just reset.
    for (int i = 0; i < buttons; ++i) {
      eng::Object* b = skillItems[i].Get();
      if (!b) continue;
      if (i > 2) {
        reset(b);
      } else if (i < count) {
        b->SetActive(true);
        if (TitanSkillButton* skill = b->GetComponent<TitanSkillButton>()) skill->Initialized(row.skillInfos[i]);
      } else {
        b->SetActive(false);
      }
    }
  }
  if (found) return;
  // No row for this titan: the previous titan's skills must not stay bound to the buttons.
  for (int i = 0; i < buttons; ++i) {
    eng::Object* b = skillItems[i].Get();
    if (!b) continue;
    if (i > 2) reset(b);
    else b->SetActive(false);
  }
}

void CharacterControlUICanvas::ClearJoysticks() {
  movementJoystickValue = {};
  attackJoystickValue = {};
}

// The handlers capture this component, so the listener ids are kept for OnDisable to remove
// exactly these two. Without that removal each enabling would add another pair.
void CharacterControlUICanvas::OnEnable() {
  if (eng::Joystick* j = movementJoystick.Get())
    moveListener_ = j->onMove.AddListener([this](eng::Vector2 v) { GetJoyStickMovement(v); });
  if (eng::Joystick* j = attackJoystick.Get())
    attackListener_ = j->onMove.AddListener([this](eng::Vector2 v) { GetJoystickAttack(v); });
}

void CharacterControlUICanvas::OnDisable() {
  if (eng::Joystick* j = movementJoystick.Get()) j->onMove.RemoveListener(moveListener_);
  if (eng::Joystick* j = attackJoystick.Get()) j->onMove.RemoveListener(attackListener_);
  moveListener_ = attackListener_ = 0;
}

// ---- CanvasManager

void CanvasManager::SingletonDestroy() {
  // Running fades belong to this scene's screens; they end with their targets, nothing to run.
  fades_.clear();
}

eng::Object* CanvasManager::FindCanvas(const std::string& fullName) const {
  for (const auto& c : Canvas)
    if (eng::Object* o = c.Get(); o && o->name() == fullName) return o;
  return nullptr;
}

// Takes the short screen name: "Game" selects the object named "GameUICanvas". If no screen
// matches, those now showing are still hidden.
void CanvasManager::SelectCanvas(const std::string& canvasName) {
  const std::string full = canvasName + "UICanvas";
  // Grows the list to match Canvas, so that fades_[i] below is valid for each screen, including
  // those added since the last call.
  if (fades_.size() < Canvas.size()) fades_.resize(Canvas.size());
  for (size_t i = 0; i < Canvas.size(); ++i) {
    eng::Object* o = Canvas[i].Get();
    if (!o) continue;
    auto* group = o->GetComponent<eng::CanvasGroup>();
    const bool chosen = o->name() == full;
    // A screen that is already hidden needs no fade; the chosen one goes on even if it is showing,
    // since it may be in the middle of fading out.
    if (!chosen && !o->activeInHierarchy()) continue;
    // Killing drops a fade-out's deactivation with it, so a screen chosen again mid-fade stays.
    fades_[i].Kill();
    if (group) eng::Tweens::KillAll(group);
    if (chosen) {
      o->SetActive(true);
      if (group) fades_[i] = eng::UiTw::Fade(group, 1.0f, kFadeTime);
    } else if (group) {
      // The screen may be destroyed before the fade ends, so the completion holds a reference it
      // can check instead of a raw pointer.
      eng::Ref<eng::Object> ref(o);
      fades_[i] = eng::UiTw::Fade(group, 0.0f, kFadeTime).OnComplete([ref] {
        if (eng::Object* obj = ref.Get()) obj->SetActive(false);
      });
    } else {
      // Without a canvas group there is nothing to fade, so the screen is hidden at once.
      o->SetActive(false);
    }
  }
}

void CanvasManager::ShowPopup(Popup p) { ShowPopup(p, std::function<void()>()); }

void CanvasManager::ShowPopup(Popup p, std::function<void()> afterPopup) {
  // A repeat of the current popup is dropped together with its callback. The same popup can be
  // asked for again only after HidePopup, HideAllPopup or a request for another one has changed
  // the record.
  if (p == popup) return;
  // Recorded before the broadcast, so that a request made from inside Show is compared with this
  // popup and can be noticed after the call.
  popup = p;
  const auto popups = popupCanvas;  // a popup's action may change the list
  for (const auto& ref : popups) {
    PopupCanvas* pc = ref.Get();
    if (!pc) continue;
    // Every listed popup receives the request, not just the one asked for, which lets the others
    // react to it by closing.
    pc->Show(p, afterPopup);
    // A closing popup's action asked for another popup: that request has been broadcast already.
    if (popup != p) return;
  }
}

void CanvasManager::ShowPopup(Popup p, const std::string& description, std::function<void()> onActionFirst,
                              std::function<void()> onActionSecond, const std::vector<int>& value) {
  if (p == popup) return;
  popup = p;
  const auto popups = popupCanvas;
  for (const auto& ref : popups) {
    PopupCanvas* pc = ref.Get();
    if (!pc) continue;
    pc->Show(p, description, onActionFirst, onActionSecond, value);
    // As in the overload above, a newer request made inside Show has already reached the popups,
    // and going on would send them the older one after it.
    if (popup != p) return;
  }
}

void CanvasManager::HidePopup(Popup p) {
  // Changes only the record and hides nothing. A popup that reports its closing late, after
  // another was requested, leaves the newer record alone.
  if (p == popup) popup = Popup::None;
}

void CanvasManager::HideAllPopup() {
  // Cleared before the calls to Hide, so a popup requested from inside one of them is neither
  // refused as a repeat nor wiped from the record afterwards.
  popup = Popup::None;
  const auto popups = popupCanvas;
  for (const auto& ref : popups)
    if (PopupCanvas* pc = ref.Get()) pc->Hide();
}

void CanvasManager::ShowLanguage(std::function<void()>) {}
void CanvasManager::ShowBorn(std::function<void()>) {}

void CanvasManager::StartGame() {
  SelectCanvas("Game");
  if (GameUICanvas* hud = gameUICanvas.Get()) hud->TabSelect("Character");
  // Mode and state are set before the spawn below, so code that runs during the spawn already sees
  // the new game.
  if (GameManager* gm = GameManager::Get()) {
    gm->Mode = GameMode::Default;
    gm->State = Gameplay::Ingame;
  }
  if (TutorialScreen* tutorial = InScene<TutorialScreen>()) tutorial->ShowIngameTutorial();
  if (SpawnSystem* s = SpawnSystem::Get()) s->SpawnWithId({0, 0, 0}, PoolName::Character);
}

void CanvasManager::StartKillThem() {
  SelectCanvas("Kill");
  if (KillMenuScreen* kill = InScene<KillMenuScreen>()) {
    kill->ShowMenu();
    kill->SelectTab("Gun");
  }
  // As in StartGame, this must come before the character is spawned.
  if (GameManager* gm = GameManager::Get()) {
    gm->Mode = GameMode::KillThem;
    gm->State = Gameplay::Ingame;
  }
  if (SpawnSystem* s = SpawnSystem::Get()) s->SpawnWithId({0, 0, 0}, PoolName::Character);
}

void CanvasManager::Reset() {
  // The reload must not carry a paused clock into the loading screen.
  eng::Time::SetTimeScale(1.0f);
  if (GameManager* gm = GameManager::Get()) {
    gm->ResetGame();
  } else {
    eng::Log::Warning("[CanvasManager] Reset without a GameManager");
  }
}

eng::Vector2 CanvasManager::GetJoyStickMovement() const {
  const CharacterControlUICanvas* c = ControlUICanvas.Get();
  // Without a control screen the stick reads as centred, so callers need no null check of their
  // own.
  return c ? c->movementJoystickValue : eng::Vector2{};
}

eng::Vector2 CanvasManager::GetJoystickAttack() const {
  const CharacterControlUICanvas* c = ControlUICanvas.Get();
  return c ? c->attackJoystickValue : eng::Vector2{};
}

CharacterSkills CanvasManager::GetSkill() const {
  const CharacterControlUICanvas* c = ControlUICanvas.Get();
  return c ? c->skillSelected : CharacterSkills::None;
}

void CanvasManager::SetSkill(CharacterSkills skill) {
  if (CharacterControlUICanvas* c = ControlUICanvas.Get()) c->skillSelected = skill;
}

void CanvasManager::Start() {
  // The saved flag is read once here; while it is true, Update stops before the rate timer.
  IsRate = SettingsOverride::GetBool(kRateKey, false);
  SelectCanvas("Main");
}

void CanvasManager::Update() {
  if (MainUICanvas* m = mainUICanvas.Get())
    if (eng::Object* rate = m->GameUI_Rate.Get(); rate && !rate->activeInHierarchy()) rate->SetActive(true);
  if (IsRate) return;
  TimerRate += eng::Time::deltaTime();
  if (TimerRate > TimeAfterShowRate) {
    TimeAfterShowRate = eng::Random::Range(kRateMin, kRateMax);
    ShowPopup(Popup::RateUs);
  }
}

// ---- AutoRate

void AutoRate::Start() {
  // Looks on this component's own object, so the manager is found only when both sit on the same
  // one.
  canvasManager = GetComponent<CanvasManager>();
  IsRate = SettingsOverride::GetBool(CanvasManager::kRateKey, false);
}

void AutoRate::Update() {
  // A rating made during this scene stops this copy too.
  CanvasManager* cm = canvasManager.Get();
  if (IsRate || (cm && cm->IsRate)) return;
  Timer += eng::Time::deltaTime();
  if (TimeAfterShow < Timer) {
    // Starting again from zero makes each new limit a full wait: after a draw of 550, another 550
    // seconds must add up before the next prompt.
    Timer = 0.0f;
    TimeAfterShow = eng::Random::Range(CanvasManager::kRateMin, CanvasManager::kRateMax);
    // Without a manager the prompt is skipped, but the timer has still begun its next wait.
    if (cm) cm->ShowPopup(Popup::RateUs);
  }
}

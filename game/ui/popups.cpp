// The popups of the play scene and the auto-attack range frame.
#include "game/ui/popups.h"

#include <cmath>

#include "engine/core/build_config.h"
#include "engine/core/enum_table.h"
#include "engine/core/time.h"
#include "engine/ui/ui_tweens.h"
#include "game/framework/settings_override.h"
#include "game/framework/sound_manager.h"
#include "game/framework/sound_settings.h"
#include "game/framework/static_variable.h"
#include "game/sandbox/game_manager.h"
#include "game/sandbox/object_core.h"
#include "game/ui/canvas_manager.h"
#include "game/shell/localization.h"
#include "game/shell/manager.h"

namespace {

// Without a SoundManager the click is simply dropped, so callers need no check of their own.
void Click() {
  if (SoundManager* sound = SoundManager::Current()) sound->PlayOnShot(Sound::Click, 1.0f);
}

// Gives null when the manager, the selection or its ObjectCore is missing; the slider popups test
// for that and then leave their controls as they were.
ObjectCore* Selected() {
  GameManager* gm = GameManager::Get();
  eng::Object* o = gm ? gm->ObjectSelection.Get() : nullptr;
  return o ? o->GetComponent<ObjectCore>() : nullptr;
}

}  // namespace

std::string PercentText(float value) {
  // NaN and infinity become 0 because converting them to int is undefined. trunc cuts toward zero,
  // so 149.9 reads "149 %".
  const float v = std::isfinite(value) ? std::trunc(value) : 0.0f;
  return std::to_string(static_cast<int>(v)) + " %";
}

// ---- rate prompt

void PopupRate::Hide() {
  // Tested before the base Hide runs. Only the closing of an open prompt restarts the timer; a
  // Hide on a closed one leaves it alone.
  if (IsActive)
    if (CanvasManager* cm = CanvasManager::Current()) cm->TimerRate = 0.0f;
  PopupCanvas::Hide();
}

std::string PopupRate::DefaultStoreAddress() { return RAGYARD_STORE_URL; }

void PopupRate::DefaultOpen(const std::string& address) { StaticVariable::OpenUrl(address); }

void PopupRate::Rated() {
  // The answer goes both to the saved settings and to the live CanvasManager, so the running scene
  // knows it too.
  SettingsOverride::SetBool(CanvasManager::kRateKey, true);
  if (CanvasManager* cm = CanvasManager::Current()) cm->IsRate = true;
}

void PopupRate::Rate() {
  Rated();
  // An empty std::function throws when called, so openAddress is tested as well as the address.
  if (!storeAddress.empty() && openAddress) openAddress(storeAddress);
  // The prompt will not come back, so the timer is left as it is.
  PopupCanvas::Hide();
}

// Counts as an answer just like Rate, but opens no page. It also calls the base Hide directly,
// which skips the timer reset in this class's Hide.
void PopupRate::Rate1Star() {
  Rated();
  PopupCanvas::Hide();
}

// ---- settings

void PopupSetting::Bind() {
  if (bound_) return;
  bound_ = true;
  // Bound once: a listener added at every show would store and glide once per opening so far.
  if (eng::Slider* s = volume.Get()) s->onValueChanged.AddListener([](float v) { SoundSettings::SetVolume(v); });
  if (eng::Toggle* t = sound.Get())
    t->onValueChanged.AddListener([](bool on) {
      // The click is requested before the new state is stored, so switching sound off still asks
      // for it under the old setting.
      Click();
      SoundSettings::SetSoundOn(on);
    });
  if (eng::Toggle* t = music.Get())
    t->onValueChanged.AddListener([](bool on) {
      Click();
      SoundSettings::SetMusicOn(on);
    });
}

namespace {
// The languages of the settings popup, in cycle order.
const std::vector<LanguageFlag::Language>* LanguageList() {
  // The result points into the localization data and is fetched again at each use rather than
  // kept. Null means there is no list.
  LanguageLocalizationData* data = LanguageLocalizationData::Current();
  const LanguageFlag* flags = data ? data->GetLanguageFlag() : nullptr;
  return flags ? &flags->Languages : nullptr;
}
}  // namespace

void PopupSetting::Show(Popup p, std::function<void()> afterPopup) {
  // Taken before the base Show, since the controls are loaded only by the call that opens this
  // popup, not by a repeated one or one for another Popup value.
  const bool opening = p == popup && !IsActive;
  PopupCanvas::Show(p, std::move(afterPopup));
  if (!opening) return;
  languageStr = LanguageLocalizationData::GetLanguage();
  // Searches from the end, so of two entries with the same name the later one wins. Without a
  // match languageInt keeps its former value.
  if (const auto* list = LanguageList())
    for (int i = static_cast<int>(list->size()) - 1; i >= 0; --i)
      if ((*list)[static_cast<size_t>(i)].Name == languageStr) {
        languageInt = i;
        break;
      }
  ShowLanguage();
  // Set silently: from the second opening on the listeners are already bound, and a notification
  // would click and write the settings back.
  if (eng::Slider* s = volume.Get()) s->SetValueWithoutNotify(SoundSettings::Volume());
  if (eng::Toggle* t = sound.Get()) t->SetIsOnWithoutNotify(SoundSettings::SoundOn());
  if (eng::Toggle* t = music.Get()) t->SetIsOnWithoutNotify(SoundSettings::MusicOn());
  Bind();
}

void PopupSetting::ShowLanguage() {
  if (eng::Text* t = language.Get()) t->set_text(languageStr);
  const auto* list = LanguageList();
  // The index may be left from an earlier list, so it is checked against this one. The name is
  // shown even when no flag can be.
  if (eng::Image* flag = languageFlag.Get(); flag && list && languageInt >= 0 && languageInt < static_cast<int>(list->size()))
    flag->set_sprite((*list)[static_cast<size_t>(languageInt)].Flag);
}

// Steps through the list and wraps at both ends: with 5 languages, 4 + 1 gives 0 and 0 - 1 gives
// 4. A longer step past an end lands on the opposite end and does not carry the remainder. An
// empty list returns early, as there would be no entry to index.
void PopupSetting::SelectLanguage(int add) {
  const auto* list = LanguageList();
  const int n = list ? static_cast<int>(list->size()) : 0;
  if (n == 0) return;
  languageInt += add;
  if (languageInt >= n) languageInt = 0;
  if (languageInt < 0) languageInt = n - 1;
  languageStr = (*list)[static_cast<size_t>(languageInt)].Name;
  ShowLanguage();
  LanguageLocalizationData::ChangeLanguage(languageStr);
}

void PopupSetting::Hide() {
  // Every call clicks, open or not: it is the one sound of a popup request closing the others.
  Click();
  PopupCanvas::Hide();
}

// ---- confirm

void PopupConfirm::Show(Popup p, const std::string& text, std::function<void()> onActionFirst,
                        std::function<void()> onActionSecond, const std::vector<int>& value) {
  // Text, actions and cost are replaced on each call, even while the popup is open; only a real
  // opening arms the buttons.
  if (eng::Text* t = description.Get()) t->set_text(text);
  first_ = std::move(onActionFirst);
  second_ = std::move(onActionSecond);
  valueQCoin = value.empty() ? 0 : value[0];
  if (eng::Button* b = btnFirst.Get()) {
    // Listeners of the previous Show are dropped, or they would pile up. The new one passes the
    // member itself, so a press runs the action stored last.
    b->onClick.RemoveAllListeners();
    b->onClick.AddListener([this] { Press(first_); });
    b->set_interactable(Manager::IsEnoughQCoin(valueQCoin));
  }
  if (eng::Button* b = btnSecond.Get()) {
    b->onClick.RemoveAllListeners();
    b->onClick.AddListener([this] { Press(second_); });
  }
  const bool opening = p == popup && !IsActive;
  PopupCanvas::Show(p, text, nullptr, nullptr, value);
  // A repeated Show on an open popup does not arm it again after a press.
  if (opening) armed_ = true;
}

void PopupConfirm::Press(std::function<void()>& action) {
  // One action per opening, only while open: a second press during the closing animation (or one
  // after the close button) must not pay twice.
  if (!armed_ || !IsActive) return;
  armed_ = false;
  // action refers to first_ or second_, which a new Show overwrites; the copy stays whole until
  // the call returns.
  std::function<void()> run = action;  // the action may ask for another confirm
  // Closed before the action runs, so a confirm opened by the action is not closed again from
  // here.
  PopupCanvas::Hide();
  if (run) run();
}

void PopupConfirm::Hide() {
  // Disarmed on the way out, so a press during the closing animation does nothing.
  armed_ = false;
  PopupCanvas::Hide();
}

void PopupConfirm::Update() {
  if (!IsActive) return;
  // The balance can change while the popup is open, so the paying button is checked each frame.
  // The second button is never gated.
  if (eng::Button* b = btnFirst.Get()) b->set_interactable(Manager::IsEnoughQCoin(valueQCoin));
}

// ---- map

void PopupMap::Mark(const std::string& mapName) {
  // One pass switches the chosen mark on and the others off, so the old mark needs no separate
  // clearing. Entries without a child have no mark and are skipped.
  for (const auto& ref : mapUIObjects) {
    eng::Object* o = ref.Get();
    if (!o || o->transform()->childCount() == 0) continue;
    o->transform()->GetChild(0)->gameObject()->SetActive(o->name() == "Map_" + mapName);
  }
}

void PopupMap::Show(Popup p, std::function<void()> afterPopup) {
  if (p == popup && !IsActive)
    if (GameManager* gm = GameManager::Get()) Mark(std::string(eng::EnumName(gm->Map)));
  PopupCanvas::Show(p, std::move(afterPopup));
}

void PopupMap::MapSelect(const std::string& mapName) {
  Click();
  const GameMap map = eng::EnumParseIgnoreCase(mapName, GameMap::Default);
  if (GameManager* gm = GameManager::Get()) gm->Map = map;
  // Marked by the map the arena will show, so "space" or an unknown name cannot leave the marks
  // disagreeing with the arena.
  Mark(std::string(eng::EnumName(map)));
}

// ---- gravity and size

void PopupSlider::Show(Popup p, std::function<void()> afterPopup) {
  if (p == popup && !IsActive) {
    if (ObjectCore* core = Selected(); core && SliderObject.Get()) {
      // The slider is placed silently, then OnValueChange is called once by hand to refresh the
      // reading. That sends the same rate back to the object: gravity 1.5 puts the slider at 0.75,
      // which sends 1.5 and shows "150 %".
      SliderObject.Get()->SetValueWithoutNotify(StartValue(*core));
      OnValueChange();
    }
  }
  PopupCanvas::Show(p, std::move(afterPopup));
}

void PopupSlider::ResetValue() {
  eng::Slider* s = SliderObject.Get();
  if (!s) return;
  // An earlier glide is stopped first so that two do not pull at the slider. The target 0.5 is
  // rate 1, or 100 %, in both subclasses.
  eng::Tweens::KillAll(s);
  // The slider notifies on every step, and its listener is OnValueChange.
  eng::UiTw::Value(s, 0.5f, 0.5f);
}

void PopupSlider::ShowPercent(float percent) {
  if (eng::Text* t = ScaleValueText.Get()) t->set_text(PercentText(percent));
}

// Must stay the inverse of the doubling in OnValueChange, or opening the popup would itself change
// the object's gravity.
float PopupGravity::StartValue(const ObjectCore& selected) const { return selected.GetGravityRate() * 0.5f; }

void PopupGravity::OnValueChange() {
  eng::Slider* s = SliderObject.Get();
  if (!s) return;
  const float v = s->value();
  // One unit everywhere, 1 = normal gravity: the slider's middle sends 1.
  if (GameManager* gm = GameManager::Get()) gm->SetActionObject("MakeWeightless", {v * 2.0f});
  ShowPercent(v * 200.0f);
}

float PopupResize::StartValue(const ObjectCore& selected) const { return selected.GetScaleRate() * 0.5f; }

void PopupResize::OnValueChange() {
  eng::Slider* s = SliderObject.Get();
  if (!s) return;
  float v = s->value();
  // The floor keeps the size from reaching zero: 0.05 becomes 0.1, which sends 0.2 and shows "20
  // %". The corrected value is written back silently so that it does not call this method again.
  if (v < kMinSlider || v > 1.0f) {
    v = std::clamp(v, kMinSlider, 1.0f);
    s->SetValueWithoutNotify(v);
  }
  if (GameManager* gm = GameManager::Get()) gm->SetActionObject("Resize", {v * 2.0f});
  ShowPercent(v * 200.0f);
}

// ---- auto-attack radius

void PopupAttackSize::Show(Popup p, std::function<void()> afterPopup) {
  if (p == popup && !IsActive) {
    ObjectCore* core = Selected();
    GameManager* gm = GameManager::Get();
    if (core && SliderObject.Get()) {
      timer = 0.0f;
      // Here slider 0 to 1 means rate 1 to 2, so the offset is 1 and not a factor: rate 1.5 gives
      // 0.5, and OnValueChange turns it back into 150.
      SliderObject.Get()->SetValueWithoutNotify(core->GetAutoSizeRate() - 1.0f);
      if (eng::Object* marker = gm ? gm->ObjectSize.Get() : nullptr) marker->SetActive(true);
      OnValueChange();
    }
  }
  PopupCanvas::Show(p, std::move(afterPopup));
}

void PopupAttackSize::OnValueChange() {
  eng::Slider* s = SliderObject.Get();
  if (!s) return;
  // Each change restarts the countdown, so the popup closes TimeAutoHide seconds after the last
  // one.
  timer = 0.0f;
  const float x = (s->value() + 1.0f) * 100.0f;
  // Called with an argument, this hands the new rate to the object: x of 150 passes 1.5.
  if (ObjectCore* core = Selected()) core->GetAutoSizeRate(x / 100.0f);
  GameManager* gm = GameManager::Get();
  if (eng::Object* marker = gm ? gm->ObjectSize.Get() : nullptr) {
    eng::Tweens::KillAll(marker->transform());
    eng::Tw::Scale(marker->transform(), x / 100.0f, kMarkerTime);
  }
  if (eng::Text* t = ScaleValueText.Get()) t->set_text(PercentText(x));
}

void PopupAttackSize::Update() {
  if (!IsActive) return;
  timer += eng::Time::deltaTime();
  // Goes through this class's Hide, so a timeout applies the radius just as closing by hand does.
  if (timer > TimeAutoHide) Hide();
}

void PopupAttackSize::Hide() {
  // A Hide on a popup that is already closed must not send AutoAttack, or closing other popups
  // would change the selected object.
  if (IsActive) {
    GameManager* gm = GameManager::Get();
    eng::Object* marker = gm ? gm->ObjectSize.Get() : nullptr;
    // The radius is read from the marker: a scale still gliding would give a radius short of the
    // one shown on the slider.
    if (marker) eng::Tweens::KillAll(marker->transform(), true);
    if (gm) gm->SetActionObject("AutoAttack");
    if (marker) marker->SetActive(false);
  }
  PopupCanvas::Hide();
}

// ---- range frame

ObjectCore* AutoSizeHandle::targetScript() const {
  eng::Object* t = target.Get();
  return t ? t->GetComponent<ObjectCore>() : nullptr;
}

// The target is taken only here; a selection made while the frame is enabled does not move it.
void AutoSizeHandle::OnEnable() {
  GameManager* gm = GameManager::Get();
  target = gm ? gm->ObjectSelection.Get() : nullptr;
}

void AutoSizeHandle::Update() {
  eng::Transform* self = transform();
  const eng::Vector3 s = self->localScale();
  // A frame scaled to nothing has no edges to correct.
  if (s.x == 0.0f && s.y == 0.0f && s.z == 0.0f) return;
  eng::Object* t = target.Get();
  ObjectCore* core = targetScript();
  if (!t || !t->activeInHierarchy() || !core) return;
  const eng::Vector3 at = core->GetPosition();
  if (self->position() != at) self->SetPosition(at);
  for (size_t i = 0; i < objectScaleX.size() && i < objectScaleY.size(); ++i) {
    if (eng::Object* xo = objectScaleX[i].Get()) {
      eng::Transform* x = xo->transform();
      eng::Vector3 l = x->localScale();
      // The edge inherits the frame's scale, so dividing by it cancels out: at 1.5 the local scale
      // is 0.08, and 0.08 * 1.5 is 0.12 again. A zero axis keeps the old value to avoid dividing
      // by zero.
      if (s.x != 0.0f) l.x = kEdge / s.x;
      x->SetLocalScale(l);
    }
    if (eng::Object* yo = objectScaleY[i].Get()) {
      eng::Transform* y = yo->transform();
      eng::Vector3 l = y->localScale();
      if (s.y != 0.0f) l.y = kEdge / s.y;
      y->SetLocalScale(l);
    }
  }
}

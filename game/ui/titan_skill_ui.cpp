/*
 * A press never lights the button directly: OnClick raises hub events, and OnCharacterUsingSkill
 * turns them into the selected state, the fill and the countdown. Update runs a timed skill down
 * and ends it by raising None, which comes back through the same handler. A press on a locked
 * skill goes to OfferUnlock instead, where a paid confirm leads through SpendQCoin to Unlock.
 */
#include "game/ui/titan_skill_ui.h"

#include "game/ui/coin_shop.h"

#include <memory>

#include "engine/core/life_token.h"
#include "engine/core/time.h"
#include "game/framework/coroutine_utils.h"
#include "game/framework/runtime_storage_data.h"
#include "game/sandbox/game_event.h"
#include "game/shell/manager.h"

bool SpendQCoin(int amount) {
  // The shell owns the balance; a spend it refuses (too few coins) leaves it as it was.
  if (!RuntimeStorageData::Player || !Manager::IsEnoughQCoin(amount)) return false;
  bool taken = false;
  // The callback writes to a local by reference, so it has to run before CaculateQCoin returns.
  Manager::CaculateQCoin(-amount, [&taken](int) { taken = true; });
  return taken;
}

bool TitanSkillUI::IsLocked() const {
  // A skill priced at zero or less is never locked, even with no player record; a priced one
  // without a record counts as locked.
  if (skillInfo.qcoin <= 0) return false;
  return !RuntimeStorageData::Player || !RuntimeStorageData::Player->IsTitanSkillId(skillInfo.name);
}

void TitanSkillUI::SetFill(float amount) {
  if (eng::Image* img = cdTimer.Get()) img->set_fillAmount(amount);
}

void TitanSkillUI::Deselect() {
  isSelection = false;
  timer = 0.0f;
  SetFill(0.0f);
}

void TitanSkillUI::Initialized(const SkillInfo& data) {
  skillInfo = data;
  Deselect();
  if (eng::Object* lock = lockObject.Get()) lock->SetActive(IsLocked());
  if (eng::Image* img = thum.Get()) img->set_sprite(skillInfo.thumnail);
}

void TitanSkillUI::ResetSkill() { Deselect(); }

void TitanSkillUI::OnClick() {
  if (skillId != CharacterSkills::SkillFourth && IsLocked()) {
    OfferUnlock();
    return;
  }
  // A timed skill still counting down ignores presses, so its own button cannot cut it short.
  if (timer > TitanSkillDescriptionData::kToggleTime) return;
  // A second press before the first one's skill arrived would switch it on twice.
  if (pendingRaise_.IsActive()) return;
  CanvasManager* cm = CanvasManager::Current();
  // Read before None is raised, since the handler stores None as the current skill. If this
  // button's skill was the current one, the press ends there as a plain switch-off.
  const CharacterSkills current = cm ? cm->GetSkill() : CharacterSkills::None;
  if (skillId != CharacterSkills::SkillFourth) GameEvent::OnCharacterUsingSkillMethod(CharacterSkills::None);
  if (current == skillId) return;
  const CharacterSkills id = skillId;
  pendingRaise_ = CoroutineUtils::PlayCoroutine([id] { GameEvent::OnCharacterUsingSkillMethod(id); }, kRaiseDelay,
                                                eng::LifeToken::Of(gameObject()));
}

void TitanSkillUI::OfferUnlock() {
  CanvasManager* cm = CanvasManager::Current();
  if (!cm) return;
  eng::Ref<TitanSkillUI> self = this;
  // A confirm pressed twice while its popup closes must not pay twice.
  auto answered = std::make_shared<bool>(false);
  auto yes = [self, answered] {
    if (*answered) return;
    *answered = true;
    TitanSkillUI* b = self.Get();
    // Unlock runs only once the coins are really taken; the button may be gone by the time the
    // popup is answered.
    if (b && SpendQCoin(TitanSkillDescriptionData::kUnlockPrice)) b->Unlock();
  };
  auto no = [answered] {
    if (*answered) return;
    *answered = true;
    CanvasManager* m = CanvasManager::Current();
    if (m) m->HideAllPopup();
    // The shop's screen is hidden until it opens: found through the switchboard, not the scene.
    CoinShopScreen* shop = QCoinUICanvas::Current();
    if (!shop) shop = InScene<CoinShopScreen>();
    if (shop) shop->SelectShopFromGame();
    else if (m) m->SelectCanvas("QCoin");
  };
  cm->ShowPopup(Popup::Confirm, kUnlockText, yes, no, {TitanSkillDescriptionData::kUnlockPrice});
}

void TitanSkillUI::Unlock() {
  if (eng::Object* lock = lockObject.Get()) lock->SetActive(false);
  if (CanvasManager* cm = CanvasManager::Current()) cm->HideAllPopup();
  if (RuntimeStorageData::Player) RuntimeStorageData::Player->AddTitanSkillId(skillInfo.name);
}

void TitanSkillUI::OnCharacterUsingSkill(CharacterSkills skill) {
  // Flight flips on each of its own events and leaves the canvas manager's current skill alone, so
  // it can run beside a slot skill.
  if (skill == CharacterSkills::SkillFourth) {
    if (skillId != CharacterSkills::SkillFourth) return;
    isSelection = !isSelection;
    SetFill(isSelection ? 1.0f : 0.0f);
    return;
  }
  if (skillId == CharacterSkills::SkillFourth) return;
  if (CanvasManager* cm = CanvasManager::Current()) cm->SetSkill(skill);
  // A repeat of the running skill also switches it off. With the first skill running, an event for
  // the second clears the first button, while the second passes this test and starts.
  if (isSelection || skill != skillId) {
    Deselect();
    return;
  }
  isSelection = true;
  SetFill(1.0f);
  timer = skillInfo.time;
}

void TitanSkillUI::Update() {
  // Skills shorter than the toggle time have no countdown: their fill stays full until an event
  // switches them off.
  if (!isSelection || skillInfo.time < TitanSkillDescriptionData::kToggleTime) return;
  if (timer <= TitanSkillDescriptionData::kToggleTime) return;
  timer -= eng::Time::deltaTime();
  // A skill time of 10 with 4 left gives a fill of 0.4.
  SetFill(timer / skillInfo.time);
  // Raised once per run, because the handler's Deselect clears isSelection before the next frame.
  if (timer <= TitanSkillDescriptionData::kToggleTime) GameEvent::OnCharacterUsingSkillMethod(CharacterSkills::None);
}

void TitanSkillUI::OnEnable() {
  GameEvent::OnCharacterUsingSkill.Add(eng::bind<&TitanSkillUI::OnCharacterUsingSkill>(this));
}

void TitanSkillUI::OnDisable() {
  GameEvent::OnCharacterUsingSkill.Remove(eng::bind<&TitanSkillUI::OnCharacterUsingSkill>(this));
  // Hidden mid-press (control ended): the late raise must not switch a skill on afterwards.
  pendingRaise_.Kill();
}

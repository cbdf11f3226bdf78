// TitanSkillUI: one button of the titan-control screen. The first three switch the steered titan's
// skill slots (off at once, the button's own skill on a moment later), show a timed skill's
// remaining run time as a radial fill and offer a locked skill for QCoin; the fourth toggles
// flight. Every button hears every skill use on the hub and keeps its own look in step with it.
#pragma once

#include <string>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/tween.h"
#include "engine/ui/image.h"
#include "game/characters/titan_skill_data.h"
#include "game/sandbox/enum_variable.h"
#include "game/ui/canvas_manager.h"

class TitanSkillUI : public eng::Component, public TitanSkillButton {
 public:
  std::string TypeName() const override { return "TitanSkillUI"; }

  static constexpr const char* kUnlockText =
      "Need 450 <color=#FFD200>QCoin</color> to <color=#17FF00>Unlock Skill.</color>";
  // The button's own skill follows the "all off" after this long (real time).
  static constexpr float kRaiseDelay = 0.1f;

  CharacterSkills skillId = CharacterSkills::SkillFirst;
  SkillInfo skillInfo;
  eng::Ref<eng::Image> thum;
  eng::Ref<eng::Image> cdTimer;  // its fill shows the remaining run time
  bool isSelection = false;      // the button's skill is running
  float timer = 0.0f;            // seconds left
  eng::Ref<eng::Object> lockObject;

  void Initialized(const SkillInfo& data) override;
  void ResetSkill() override;
  void OnClick();
  // Hub handler.
  void OnCharacterUsingSkill(CharacterSkills skill);

  // Locked: it costs coins and the player record has not bought it.
  bool IsLocked() const;

  void Update() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void SetFill(float amount);
  void Deselect();
  void OfferUnlock();
  void Unlock();

  eng::Tween pendingRaise_;
};

// Takes this many QCoin from the player's balance; false (balance unchanged) when there are not
// enough or no player record is loaded.
bool SpendQCoin(int amount);

// TutorialCanvas: the one-line message toast and the tutorial's phase hook. The toast types its
// message out and clears itself 3 s of real time later; a new message replaces the old one. The
// tutorial itself is switched off when the scene starts, so the phase hook hears every phase and
// does nothing. The hand-pointer sequences are kept for a tutorial that nothing starts.
#pragma once

#include <string>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/tween.h"
#include "engine/math/math.h"
#include "engine/ui/text.h"
#include "game/framework/mono_singleton.h"
#include "game/sandbox/screen_interfaces.h"

class TutorialCanvas : public MonoSingleton<TutorialCanvas>, public TutorialScreen {
 public:
  std::string TypeName() const override { return "TutorialCanvas"; }

  static constexpr float kTypingTime = 0.4f;
  static constexpr float kShowTime = 3.0f;

  // Stored-settings keys of the tutorial steps.
  static constexpr const char* Tutorial = "tut_complete";
  static constexpr const char* TutorialSpawnWeapon = "tut_weapon_select";
  static constexpr const char* TutorialUseWeapon = "tut_weapon_use";
  static constexpr const char* TutorialTool = "tut_tool";
  static constexpr const char* TutorialPower = "tut_power";
  static constexpr const char* kUseWeaponToast = "Use your second finger to determine where you want to shoot.";
  static constexpr const char* kNoObjectToast = "Object not available.";

  eng::Ref<eng::Text> tutorialText;
  eng::Tween tutorialAutoHide;  // the pending clearing of the toast
  bool IsTutorial = false;      // set: the phase hook does nothing
  eng::Ref<eng::Object> handTutorial;  // children "BG", "Hand", "EndPosition"
  eng::Ref<eng::Text> handText;
  eng::Ref<eng::Object> selectionPosition, dropPosition, resetPosition, toolPosition, powerPosition;

  static TutorialCanvas* Current() { return m_Instance.Get(); }

  void ShowTutorial(const std::string& text) override;
  void CheckingTutoralPhase(const std::string& info) override;
  void CheckingCompleteTutorial();
  void ShowIngameTutorial() override {}

  // Hand-pointer sequences.
  void ShowDropItemTutorial();
  void ShowSelectionWeapon();
  void ShowFireTutorial();
  void ShowResetGameScreen();
  void ShowToolGameScreen();
  void ShowToolTutorial();
  void ShowPowerGameScreen();
  void ShowPowerTutorial();

  void Start() override;

 protected:
  void SingletonDestroy() override;

 private:
  enum class CaptionSide { AsIs, MirroredRight, MirroredLeft };
  // The shared pattern: pointer to the anchor, highlight shrinks to bgScale, hand slides to its end
  // point, caption typed.
  void PointAt(eng::Vector3 anchor, eng::Vector3 bgScale, const std::string& caption, CaptionSide side);
  void HideHand();
};

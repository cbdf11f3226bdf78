// CanvasManager: the play scene's switchboard of the interface. It owns which screen is shown (one
// canvas object per screen, switched by name with a short fade of its canvas group), which popup is
// asked for (at most one), and the rate prompt's play-time timer; it starts the two game modes from
// the main screen and hands the titan-control screen's joysticks and selected skill to the
// characters. Screens and popups are scene objects it only refers to.
//
// Companions: MainUICanvas (the main screen's Rate and Setting buttons), CharacterControlUICanvas
// (the titan-control screen: two joysticks and the skill buttons) and AutoRate (a stand-alone copy of
// the rate timer that the scene may put beside CanvasManager).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/tween.h"
#include "engine/math/math.h"
#include "engine/ui/canvas.h"
#include "engine/ui/joystick.h"
#include "game/framework/mono_singleton.h"
#include "game/characters/titan_skill_data.h"
#include "game/framework/pool_name.h"
#include "game/sandbox/enum_variable.h"
#include "game/sandbox/screen_interfaces.h"
#include "game/ui/popup_canvas.h"
#include "game/ui/sandbox_hud.h"

// The screens built by later parts of the interface, each found in the scene (InScene<I>()); the
// titan skill button is found on the button object. Without one the call does nothing.
class KillMenuScreen {  // the KillThem HUD
 public:
  virtual ~KillMenuScreen() = default;
  virtual void ShowMenu() = 0;
  virtual void SelectTab(const std::string& id) = 0;
};
class CoinShopScreen {  // the coin shop
 public:
  virtual ~CoinShopScreen() = default;
  // Opens the shop on this page ("Coin", "Main").
  virtual void Shop(const std::string& id) = 0;
  // One of the shop's own tabs.
  virtual void ShopSelectTab(const std::string& id) = 0;
  // Opens the shop from the KillThem upgrade popup, remembering KillThem as the screen to return to.
  virtual void SelectShopFromKillThem() { Shop("Coin"); }
  // Opens the shop over the sandbox screen, to come back to it.
  virtual void SelectShopFromGame() { Shop("Coin"); }
};
class TitanSkillButton {  // a titan-control skill button
 public:
  virtual ~TitanSkillButton() = default;
  // Binds it to one skill of the steered titan.
  virtual void Initialized(const SkillInfo& data) = 0;
  // Back to its empty look.
  virtual void ResetSkill() = 0;
};

class MainUICanvas : public eng::Component {
 public:
  std::string TypeName() const override { return "MainUICanvas"; }
  eng::Ref<eng::Object> GameUI_Rate;  // the rate button
  void Rate();
  void Setting();
};

class CharacterControlUICanvas : public eng::Component {
 public:
  std::string TypeName() const override { return "CharacterControlUICanvas"; }

  TitanSkillDescriptionData skillDescription;  // the titan skill catalogue
  eng::Ref<eng::Joystick> movementJoystick;
  eng::Ref<eng::Joystick> attackJoystick;
  std::vector<eng::Ref<eng::Object>> skillItems;  // skill buttons in index order; from 3 up only reset
  CharacterSkills skillSelected = CharacterSkills::None;
  eng::Vector2 movementJoystickValue;
  eng::Vector2 attackJoystickValue;

  // The joysticks' move handlers.
  void GetJoyStickMovement(eng::Vector2 position) { movementJoystickValue = position; }
  void GetJoystickAttack(eng::Vector2 position) { attackJoystickValue = position; }
  // Sets the skill buttons up for this titan, with no skill chosen.
  void ResetAllSkill(PoolName id);
  // Forgets both stick vectors (before a character is taken under control).
  void ClearJoysticks();

  void OnEnable() override;
  void OnDisable() override;

 private:
  int moveListener_ = 0;
  int attackListener_ = 0;
};

class CanvasManager : public MonoSingleton<CanvasManager>, public ScreenSwitch, public ControlSticks {
 public:
  std::string TypeName() const override { return "CanvasManager"; }

  static constexpr float kFadeTime = 0.3f;
  static constexpr float kRateFirst = 490.0f;
  static constexpr float kRateMin = 490.0f;
  static constexpr float kRateMax = 600.0f;
  static constexpr const char* kRateKey = "Rate";

  std::vector<eng::Ref<PopupCanvas>> popupCanvas;
  Popup popup = Popup::None;
  std::vector<eng::Ref<eng::Object>> Canvas;  // screens, each named screen name + "UICanvas"
  eng::Ref<GameUICanvas> gameUICanvas;
  eng::Ref<MainUICanvas> mainUICanvas;
  eng::Ref<CharacterControlUICanvas> ControlUICanvas;
  eng::Ref<eng::Object> KillUICanvas;
  eng::Ref<eng::Object> QCoinUICanvas;
  bool IsRate = false;
  float TimeAfterShowRate = kRateFirst;
  float TimerRate = 0.0f;

  void SelectCanvas(const std::string& canvasName) override;
  virtual void ShowPopup(Popup p);
  void ShowPopup(Popup p, std::function<void()> afterPopup);
  void ShowPopup(Popup p, const std::string& description, std::function<void()> onActionFirst,
                 std::function<void()> onActionSecond, const std::vector<int>& value);
  void HidePopup(Popup p);
  void HideAllPopup();
  // First-run prompts: nothing opens them and the callback is never run.
  void ShowLanguage(std::function<void()> afterPopup);
  void ShowBorn(std::function<void()> afterPopup);
  void ShowLanguagePrompt() override { ShowLanguage(nullptr); }
  void ShowBornPrompt() override { ShowBorn(nullptr); }

  void StartGame();
  void StartKillThem();
  void Reset();

  eng::Vector2 GetJoyStickMovement() const;
  eng::Vector2 GetJoystickAttack() const;
  eng::Vector2 MovementStick() const override { return GetJoyStickMovement(); }
  eng::Vector2 AttackStick() const override { return GetJoystickAttack(); }
  CharacterSkills GetSkill() const;
  void SetSkill(CharacterSkills skill);

  // The registered instance, never made on demand (nullptr without a play scene).
  static CanvasManager* Current() { return m_Instance.Get(); }

  // The screen object of this full name ("GameUICanvas"), or nullptr.
  eng::Object* FindCanvas(const std::string& fullName) const;

  void Start() override;
  void Update() override;

 protected:
  void SingletonDestroy() override;

 private:
  // One running fade per screen, indexed like Canvas.
  std::vector<eng::Tween> fades_;
};

class AutoRate : public eng::Component {
 public:
  std::string TypeName() const override { return "AutoRate"; }
  eng::Ref<CanvasManager> canvasManager;
  bool IsRate = false;  // read when the scene starts; a rating made later is seen through the manager
  float TimeAfterShow = CanvasManager::kRateFirst;
  float Timer = 0.0f;
  void Start() override;
  void Update() override;
};

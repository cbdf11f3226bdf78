// The sandbox heads-up display (the "GameUICanvas" screen) and its action buttons. GameUICanvas
// lets the player open a category of item tiles, the tool and power panels and remove mode (at most
// one at a time), pause, clear, go home, open the map, toggle auto-attack, and shows the action
// panel of a tapped object. It never moves objects: it writes GameManager's play state, raises hub
// events and asks for popups. It owns no objects; every field is a scene reference set by the
// layout code.
#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/tween.h"
#include "engine/physics/physics_types.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/framework/object_template.h"
#include "game/framework/pool_name.h"
#include "game/sandbox/enum_variable.h"

// The action panel's button: its click raises OnActionSelected with its own object name.
class ActionUI : public eng::Component {
 public:
  std::string TypeName() const override { return "ActionUI"; }
  void OnClick();
};

class GameUICanvas : public eng::Component {
 public:
  std::string TypeName() const override { return "GameUICanvas"; }
  static constexpr const char* kTitanOnlyToast = "This part is only available for Titan characters.";

  // The tab ids in border order and the WeaponType each lists.
  struct TabInfo {
    const char* id;
    WeaponType type;
  };
  static const std::vector<TabInfo>& Tabs();
  // The offered action-button indices for a tapped object (empty: nothing is selected).
  static std::vector<int> ActionIndices(const std::string& tag, PoolName id);

  // ---- scene references and state
  eng::Ref<eng::Text> tmp_NumberOfCharacter;
  int numberOfCharacter = 0;
  eng::Ref<eng::Object> GameUI_GamePanel;
  // The paused banner holding Play: shown while the game panel is faded out (optional).
  eng::Ref<eng::Object> GameUI_PausePanel;
  std::vector<eng::Ref<eng::RectTransform>> buttonMenuRects;
  eng::Ref<eng::Object> setPosY;  // the tile panel's placement, run again after a clear
  bool IsPauseBegan = false;
  eng::Vector2 VectorPauseBegan;
  bool IsMenuShow = true;
  int buttonSpawnSize = 8;
  eng::Ref<eng::Text> tabText;
  eng::Ref<eng::RectTransform> tabPanel;
  const ObjectTemplate* itemTemplate = nullptr;  // the tile template
  eng::Ref<eng::Object> itemParent;
  bool isTab = false;
  std::string previeusTabId;
  bool IsTabState = false;
  bool IsTool = false;
  eng::Ref<eng::RectTransform> lstToolPanel;
  eng::Ref<eng::Object> toolContent;
  bool IsPower = false;
  eng::Ref<eng::Object> powerSelectObject;
  eng::Ref<eng::RectTransform> lstPowerPanel;
  bool IsRemove = false;
  eng::Ref<eng::Object> removeSelectObject;
  bool IsActionState = false;
  eng::Ref<eng::RectTransform> actionPanel;
  std::vector<eng::Ref<eng::Object>> lstActive;

  // ---- buttons
  void TabSelect(const std::string& tabId);
  void Play();
  void Pause();
  void ScreenAutoAttack();
  void Tool();
  void Tool(const std::string& tool);
  void ShowToolPanel();
  void DisableTool();
  void Power();
  void Power(const std::string& power);
  void Remove();
  void Clear();
  void Home();
  void Map();
  void JoystickToGame();

  // ---- hub handlers
  void OnItemSelected(PoolName item);
  void OnTouchBegan(eng::RaycastHit2D hit);
  void OnTouchEnded(eng::Vector2 touchPosition);
  void OnTouchPBegan(eng::Vector2 position);
  void OnSelectTool(ToolType tool);
  void OnActionSelected(std::string name);

  // ---- steps
  void HideSelect();
  void PowerChangeSelection();
  void ToolChangeSelection();
  void RemoveChangeSelection();
  void CheckingMenu();
  void ShowMenu();
  void HideMenu();
  void BorderSelectTab(int index);
  void HideAllBorder();
  void ShowTab();
  void HideTab();
  void HideToolPanel();
  void ShowPowerPanel(bool isBoder);
  void HidePowerPanel(bool isBoder);
  void SpawnItemUI(WeaponType type);
  void ActionPanel(const std::vector<std::string>& actives, const std::vector<int>& indexs);
  void ShowActionPanel();
  void HideActionPanel();
  void GameToJoystick();
  void OnTouchPositionBegan(eng::Vector2 position) { OnTouchPBegan(position); }

  // A new round of play (a mode starting): auto-attack off, and the characters told so when it
  // was on.
  void ResetAutoAttack();

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  bool Paused() const;
  void SlidePanel(eng::RectTransform* panel, float x, bool realTime);
  eng::Object* AutoAttackButton() const;
  void ShowAutoAttackMark(bool on);
  void FadePausePanel(bool show);
  eng::Tween spawnDelay_;
  eng::Tween clearDelay_;
};

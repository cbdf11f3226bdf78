// KillUICanvas: the KillThem mode's heads-up display. Before a match the player picks automatic
// weapons from the weapon tabs and places them, removes objects or opens the upgrade popup; Play
// starts a 30-second match (the weapons switch on through the hub), the countdown runs and is cut
// to 4 seconds once no character is left standing, and the end shows Victory (no character left)
// or Defeat, whose closing reloads the arena for the next match. A match is judged once.
#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/tween.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/framework/object_template.h"
#include "game/sandbox/enum_variable.h"
#include "game/ui/canvas_manager.h"

class KillUICanvas : public eng::Component, public KillMenuScreen {
 public:
  std::string TypeName() const override { return "KillUICanvas"; }

  static constexpr float kMatchSeconds = 30.0f;
  // Once every character is down the match ends this many seconds later.
  static constexpr float kEndAfterAllDown = 4.0f;
  static constexpr float kSlideTime = 0.3f;
  static constexpr float kPanelOutX = -150.0f;
  static constexpr float kContainerX = 300.0f;
  static constexpr float kDelay = 0.1f;

  eng::Ref<eng::Text> tmp_NumberOfObject;
  int numberOfObject = 0;
  float Timer = 0.0f;
  int TimerCache = -1;
  bool IsRemove = false;
  const ObjectTemplate* itemTemplate = nullptr;  // the item tile
  eng::Ref<eng::Object> itemContainer;
  eng::Ref<eng::RectTransform> tabPanel;
  eng::Ref<eng::Text> tmp_TextTiming;
  std::vector<eng::Ref<eng::Object>> lstButton;  // tab buttons in border order, each with "SelectTool"

  // Buttons.
  void SelectTab(const std::string& tab) override;
  void Mode2Play();
  void Mode2Stop();
  void Clear();
  void Remove();
  void Home();
  // Prepares the next match.
  void ShowMenu() override;

  // The countdown's text for this many seconds left.
  static std::string TimingText(float seconds);

  void Update() override;

 private:
  void SpawnItemUI(WeaponType type);
  void BorderSelectTab(int index);
  void CheckingAfterGame();
  void CheckingAutoVictory();
  void ReloadGame();
  void ReturnTiles();
  void SlidePanel(float x);
  // The end of a match: the result popup and the weapons switched off, once per match.
  void EndMatch();
  static bool IsPaused();

  bool judged_ = false;
  eng::Tween spawnDelay_;
};

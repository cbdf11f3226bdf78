// The base of every popup: PopupCanvas opens and closes one panel with its animation and reports
// its closing to CanvasManager. Popup names the popups, PopupAnimation their open/close motion.
// A popup owns only its tweens and its pending after-close action.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/enum_table.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/ui/rect_transform.h"

enum class Popup : int {
  None = 0,
  RateUs = 1,
  Born = 2,
  Language = 3,
  Setting = 4,
  Confirm = 5,
  Map = 6,
  Gravity = 7,
  Resize = 8,
  AttackSize = 9,
  Victory = 10,
  Defeat = 11,
  Upgrade = 12,
};
ENG_ENUM_NAMES(Popup, {Popup::None, "None"}, {Popup::RateUs, "RateUs"}, {Popup::Born, "Born"},
               {Popup::Language, "Language"}, {Popup::Setting, "Setting"}, {Popup::Confirm, "Confirm"},
               {Popup::Map, "Map"}, {Popup::Gravity, "Gravity"}, {Popup::Resize, "Resize"},
               {Popup::AttackSize, "AttackSize"}, {Popup::Victory, "Victory"}, {Popup::Defeat, "Defeat"},
               {Popup::Upgrade, "Upgrade"})

// The popup of a name ("RateUs", "Map", ...); nullopt for a name that is not one.
std::optional<Popup> ParsePopup(const std::string& name);

enum class PopupAnimation : int { None = 0, Punch = 1, MoveToUp = 2, MoveToRight = 3 };
ENG_ENUM_NAMES(PopupAnimation, {PopupAnimation::None, "None"}, {PopupAnimation::Punch, "Punch"},
               {PopupAnimation::MoveToUp, "MoveToUp"}, {PopupAnimation::MoveToRight, "MoveToRight"})

class PopupCanvas : public eng::Component {
 public:
  std::string TypeName() const override { return "PopupCanvas"; }

  // Distance the sliding popups travel off screen, in reference canvas units.
  static constexpr float kSlideDistance = 1200.0f;
  static constexpr float kSlideTime = 0.3f;
  static constexpr float kPunchTime = 0.25f;

  bool IsActive = false;  // open: set at show, cleared at the start of the closing
  Popup popup = Popup::None;
  PopupAnimation popupAnimation = PopupAnimation::None;
  eng::Ref<eng::RectTransform> panel;  // what the animation moves or scales
  std::function<void()> onCloseAction;  // run once when the closing has finished

  // Shows this popup when p is its own value, hides it otherwise. afterPopup runs once it has
  // finished closing.
  virtual void Show(Popup p, std::function<void()> afterPopup);
  // The confirm form: the base ignores the description, the two actions and the values.
  virtual void Show(Popup p, const std::string& description, std::function<void()> onActionFirst,
                    std::function<void()> onActionSecond, const std::vector<int>& value);
  virtual void Hide();

 protected:
  // Steps shared by both shows; false when nothing more is to be done.
  bool Open(Popup p, std::function<void()> afterPopup);
  void Finish();
};

// Interactive widgets: the Selectable base (interactable flag, colour tint of a target graphic by
// state), Button, Toggle (with ToggleGroup) and Slider.
#pragma once

#include "engine/core/object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/pointer.h"
#include "engine/ui/ui_event.h"

namespace eng {

struct ColorBlock {
  Color normalColor = Color::white();
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float colorMultiplier = 1.0f;
};

// Holds the pressed and hovered state and tints its target graphic: normal, highlighted (mouse
// over), pressed, disabled. Inert while not interactable, disabled, or inside a group that is not
// interactable.
class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
 public:
  Selectable();
  std::string TypeName() const override { return "Selectable"; }
  bool interactable() const { return interactable_; }
  void set_interactable(bool b);
  // Own flag, enabled, active, and every canvas group above allows it.
  bool IsInteractable() const;
  Graphic* targetGraphic() const { return target_.Get(); }
  void set_targetGraphic(Graphic* g) { target_ = g; RefreshTint(); }
  ColorBlock colors;
  bool isPressed() const { return pressed_; }
  bool isHovered() const { return hovered_; }

  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnPointerEnter(PointerEventData& e) override;
  void OnPointerExit(PointerEventData& e) override;
  void OnEnable() override;
  void OnDisable() override;
  // Applies the state's tint to the target graphic (the draw pass calls it every frame, so a
  // canvas group turning non-interactable shows at once).
  void RefreshTint();

 private:
  Ref<Graphic> target_;
  bool interactable_ = true;
  bool pressed_ = false;
  bool hovered_ = false;
  int pressCount_ = 0;
};

// A click (the same pointer down and up on it) runs onClick. onPointerDown runs on every press
// while interactable (click sounds hang here).
class Button : public Selectable, public IPointerClickHandler {
 public:
  std::string TypeName() const override { return "Button"; }
  UiEvent<> onClick;
  UiEvent<> onPointerDown;
  void OnPointerDown(PointerEventData& e) override;
  void OnPointerClick(PointerEventData& e) override;
  // Runs onClick as a click would (nothing when not interactable).
  void Press();
};

class Toggle;

// At most one toggle of the group is on; with allowSwitchOff false the last one cannot go off.
class ToggleGroup : public Component {
 public:
  ToggleGroup();
  std::string TypeName() const override { return "ToggleGroup"; }
  bool allowSwitchOff = false;
  void NotifyOn(Toggle* t);
  bool AnyOn() const;
  bool AnyOnExcept(const Toggle* t) const;
  void Register(Toggle* t);
  void Unregister(Toggle* t);

 private:
  std::vector<Ref<Toggle>> toggles_;
};

// An on/off switch flipped by a click; shows its graphic (a check mark) while on. onValueChanged
// runs only on a change; SetIsOnWithoutNotify changes it silently.
class Toggle : public Selectable, public IPointerClickHandler {
 public:
  std::string TypeName() const override { return "Toggle"; }
  ~Toggle() override;
  bool isOn() const { return isOn_; }
  // Notifies onValueChanged only when the state changes.
  void set_isOn(bool on) { Set(on, true); }
  void SetIsOnWithoutNotify(bool on) { Set(on, false); }
  UiEvent<bool> onValueChanged;
  // Shown while on (a check mark).
  Graphic* graphic() const { return graphic_.Get(); }
  void set_graphic(Graphic* g);
  ToggleGroup* group() const { return group_.Get(); }
  void set_group(ToggleGroup* g);
  void OnPointerClick(PointerEventData& e) override;

 private:
  void Set(bool on, bool notify);
  void UpdateGraphic();
  bool isOn_ = false;
  Ref<Graphic> graphic_;
  Ref<ToggleGroup> group_;
};

// A value between min and max, clamped, optionally whole numbers, shown by a fill rect and a
// handle. onValueChanged runs only when the value actually changes; SetValueWithoutNotify moves
// it silently. A press jumps the value to the pointer (or grabs the handle); dragging follows it.
class Slider : public Selectable, public IInitializePotentialDragHandler, public IDragHandler {
 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
  std::string TypeName() const override { return "Slider"; }

  float minValue() const { return min_; }
  float maxValue() const { return max_; }
  // Changing the range or wholeNumbers re-applies the value (notifying if it changes).
  void set_minValue(float v);
  void set_maxValue(float v);
  bool wholeNumbers() const { return whole_; }
  void set_wholeNumbers(bool w);
  Direction direction() const { return dir_; }
  void set_direction(Direction d) { dir_ = d; UpdateVisuals(); }

  float value() const { return value_; }
  void set_value(float v) { Set(v, true); }
  void SetValueWithoutNotify(float v) { Set(v, false); }
  float normalizedValue() const;
  void set_normalizedValue(float n);
  UiEvent<float> onValueChanged;

  RectTransform* fillRect() const { return fill_.Get(); }
  void set_fillRect(RectTransform* r) { fill_ = r; UpdateVisuals(); }
  RectTransform* handleRect() const { return handle_.Get(); }
  void set_handleRect(RectTransform* r) { handle_ = r; UpdateVisuals(); }

  void OnPointerDown(PointerEventData& e) override;
  void OnInitializePotentialDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEnable() override;

 private:
  void Set(float v, bool notify);
  float Clamp(float v) const;
  void UpdateVisuals();
  void UpdateDrag(Vector2 screen);
  RectTransform* DragArea() const;
  bool Horizontal() const { return dir_ == Direction::LeftToRight || dir_ == Direction::RightToLeft; }
  bool Reversed() const { return dir_ == Direction::RightToLeft || dir_ == Direction::TopToBottom; }
  float min_ = 0, max_ = 1, value_ = 0;
  bool whole_ = false;
  Direction dir_ = Direction::LeftToRight;
  Ref<RectTransform> fill_;
  Ref<RectTransform> handle_;
  Vector2 grabOffset_;
  int dragPointer_ = -2;
};

}  // namespace eng

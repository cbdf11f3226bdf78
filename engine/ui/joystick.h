// An on-screen stick: a finger pressed on its base moves the handle within the radius and reports
// the offset as a vector of length at most 1. Each joystick follows the one pointer that pressed
// it, so two sticks work at once with two fingers. Keys can stand in while no pointer holds it.
#pragma once

#include "engine/core/object.h"
#include "engine/input/input.h"
#include "engine/ui/pointer.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_event.h"

namespace eng {

class Joystick : public Component,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IInitializePotentialDragHandler,
                 public IDragHandler {
 public:
  Joystick();
  std::string TypeName() const override { return "Joystick"; }

  // Travel of the handle in canvas units; <= 0 uses half the base's smaller side.
  float radius = 0.0f;
  // Inputs shorter than this (as a fraction of the radius) read as zero.
  float deadZone = 0.0f;
  RectTransform* handle() const { return handle_.Get(); }
  void set_handle(RectTransform* h) { handle_ = h; }

  Vector2 Direction() const { return value_; }
  float Horizontal() const { return value_.x; }
  float Vertical() const { return value_.y; }
  bool isHeld() const { return pointerId_ != kNoPointer; }
  int pointerId() const { return pointerId_; }
  float EffectiveRadius() const;

  // Runs on every change of the vector; a release sends one (0, 0). Disabling sends nothing.
  UiEvent<Vector2> onMove;

  // Keys standing in for the stick while no pointer holds it (None: no key).
  void SetKeys(KeyCode up, KeyCode down, KeyCode left, KeyCode right);

  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnInitializePotentialDrag(PointerEventData& e) override { e.useDragThreshold = false; }
  void OnDrag(PointerEventData& e) override;
  void Update() override;
  void OnDisable() override;

 private:
  static constexpr int kNoPointer = -1000;
  void Follow(Vector2 screen);
  void Set(Vector2 v, bool notify = true);
  Ref<RectTransform> handle_;
  Vector2 value_;
  int pointerId_ = kNoPointer;
  KeyCode keys_[4] = {KeyCode::None, KeyCode::None, KeyCode::None, KeyCode::None};
  bool keysDriving_ = false;
};

}  // namespace eng

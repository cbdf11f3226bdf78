// Pointer events the interface sends to components. Any component may implement these handlers;
// a press goes to the nearest object (the hit element or an ancestor) with a component handling
// it, and every handling component on that object gets the call.
#pragma once

#include "engine/math/math.h"

namespace eng {

class Object;

struct PointerEventData {
  int pointerId = -1;       // finger id; -1 is the mouse cursor
  Vector2 position;         // window pixels, bottom-left origin
  Vector2 delta;            // since the previous event for this pointer
  Vector2 pressPosition;    // where the press began
  Vector2 scrollDelta;      // wheel movement (scroll events only)
  bool dragging = false;
  // Drags start once the pointer moved this far (pixels) unless a handler clears it on
  // OnInitializePotentialDrag (sliders and joysticks react at once).
  bool useDragThreshold = true;
  bool eligibleForClick = false;
  Object* pointerPress = nullptr;  // object that received the down (valid during the call only)
  Object* pointerDrag = nullptr;   // object receiving drags (valid during the call only)
};

struct IPointerDownHandler {
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& e) = 0;
};
struct IPointerUpHandler {
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& e) = 0;
};
struct IPointerClickHandler {
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& e) = 0;
};
struct IPointerEnterHandler {
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(PointerEventData& e) = 0;
};
struct IPointerExitHandler {
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(PointerEventData& e) = 0;
};
struct IInitializePotentialDragHandler {
  virtual ~IInitializePotentialDragHandler() = default;
  virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
struct IBeginDragHandler {
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& e) = 0;
};
struct IDragHandler {
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& e) = 0;
};
struct IEndDragHandler {
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& e) = 0;
};
struct IScrollHandler {
  virtual ~IScrollHandler() = default;
  virtual void OnScroll(PointerEventData& e) = 0;
};

}  // namespace eng

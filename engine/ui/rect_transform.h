// The interface layout of one object: anchors in the parent's rect, pivot, anchored position and
// size delta, in canvas units. It keeps the object's Transform local position in step (the pivot's
// place relative to the parent's pivot), so local scale and rotation of the Transform turn and
// scale the rect about its pivot. A direct write of the Transform's local position is honoured:
// the anchored position is worked back from it.
#pragma once

#include <array>

#include "engine/core/object.h"

namespace eng {

class RectTransform : public Component {
 public:
  RectTransform();
  std::string TypeName() const override { return "RectTransform"; }
  bool MarksInterfaceObject() const override { return true; }

  // The object's RectTransform, added when missing (null object: nullptr).
  static RectTransform* Of(Object* o);

  Vector2 anchorMin() const { return anchorMin_; }
  Vector2 anchorMax() const { return anchorMax_; }
  Vector2 pivot() const { return pivot_; }
  Vector2 anchoredPosition() const;
  Vector2 sizeDelta() const { return sizeDelta_; }
  void set_anchorMin(Vector2 v);
  void set_anchorMax(Vector2 v);
  void SetAnchors(Vector2 min, Vector2 max);
  void set_pivot(Vector2 v);
  void set_anchoredPosition(Vector2 v);
  void SetAnchoredX(float x);
  void SetAnchoredY(float y);
  void set_sizeDelta(Vector2 v);
  // Stretched to the parent with these margins (left, bottom) and (right, top).
  void SetStretch(Vector2 offsetMin = {}, Vector2 offsetMax = {});

  // Rect in the object's own space (canvas units), relative to the pivot.
  Rect rect() const;
  Vector2 size() const { return rect().size(); }
  // Sets the size delta so the rect gets this size under the current anchors.
  void SetSize(Vector2 s);
  void SetSizeWithCurrentAnchors(int axis, float s);

  // The rect's corners in window pixels: bottom-left, top-left, top-right, bottom-right.
  std::array<Vector2, 4> WorldCorners() const;
  void GetWorldCorners(Vector3 out[4]) const;
  // Axis-aligned window-pixel box around the corners.
  Rect WorldBounds() const;
  // Window point to this rect's local space (canvas units relative to the pivot).
  Vector2 ScreenToLocal(Vector2 screen) const;
  bool ContainsScreenPoint(Vector2 screen) const;

  RectTransform* parentRect() const;

  // Layout plumbing: re-reads a hand-written local position, then writes the pivot's local
  // position from the anchors. Layout passes call it top-down.
  void Sync();

  // Everything a layout pass may write here, read as it stands (no sync), for the layout check.
  struct LayoutState {
    Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Vector3 localPosition;
  };
  LayoutState layoutState() const;

 private:
  Vector2 AnchorReference(const Rect& parent) const;
  Rect ParentRect() const;
  void WritePosition();
  Vector2 anchorMin_{0.5f, 0.5f};
  Vector2 anchorMax_{0.5f, 0.5f};
  Vector2 pivot_{0.5f, 0.5f};
  Vector2 anchoredPosition_;
  Vector2 sizeDelta_{100.0f, 100.0f};
  Vector2 lastWritten_;  // local xy this component last wrote
  bool wrote_ = false;
};

}  // namespace eng

// A scroll view: content moved inside a clipping viewport by dragging and by the wheel, kept
// within bounds (content smaller than the viewport sits at its top-left). A drag that begins on a
// button inside scrolls and cancels that button's click.
#pragma once

#include "engine/core/object.h"
#include "engine/ui/layout.h"
#include "engine/ui/pointer.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_event.h"

namespace eng {

class ScrollRect : public Component,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler,
                   public ILayoutSelfController,
                   public LayoutSettingsWatch {
 public:
  ScrollRect();
  std::string TypeName() const override { return "ScrollRect"; }

  RectTransform* content() const { return content_.Get(); }
  void set_content(RectTransform* c) {
    interface_epoch::Bump();
    content_ = c;
  }
  // The clipping rect; its own rect when unset.
  RectTransform* viewport() const;
  void set_viewport(RectTransform* v) {
    interface_epoch::Bump();
    viewport_ = v;
  }
  bool horizontal = true;
  bool vertical = true;
  // Canvas units per wheel step.
  float scrollSensitivity = 40.0f;
  UiEvent<Vector2> onValueChanged;

  // 0..1 per axis: x 0 = left edge shown, y 1 = top edge shown.
  Vector2 normalizedPosition();
  void set_normalizedPosition(Vector2 n);
  float verticalNormalizedPosition() { return normalizedPosition().y; }
  void set_verticalNormalizedPosition(float y) { set_normalizedPosition({normalizedPosition().x, y}); }
  float horizontalNormalizedPosition() { return normalizedPosition().x; }
  void set_horizontalNormalizedPosition(float x) { set_normalizedPosition({x, normalizedPosition().y}); }
  bool isDragging() const { return dragging_; }

  // Moves the content back inside the bounds.
  void Clamp();

  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;
  void OnScroll(PointerEventData& e) override;
  void PostLayout() override { Clamp(); }
  bool SettingsChanged() override { return seen_.Take({horizontal ? 1.0f : 0.0f, vertical ? 1.0f : 0.0f}); }
  void OnDisable() override { dragging_ = false; }

 private:
  Seen<2> seen_;
  // Content and view boxes in viewport space.
  bool Boxes(Rect* view, Rect* content) const;
  void MoveContent(Vector2 deltaViewport);
  Ref<RectTransform> content_;
  Ref<RectTransform> viewport_;
  bool dragging_ = false;
  int dragPointer_ = -2;
  Vector2 startPointer_;
  Vector2 startContent_;
};

}  // namespace eng

// Automatic layout: horizontal, vertical and grid groups place their active children in sibling
// order; a content-size fitter sizes its rect to what its content prefers; a layout element
// overrides an element's preferred size or takes it out of layout. The UI layout pass runs them
// top-down before every hit test and draw, so any change shows on the next pass.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_types.h"

namespace eng {

struct RectOffset {
  float left = 0, right = 0, top = 0, bottom = 0;
};

// Components whose public settings a layout reads. Game code writes those fields directly, so the
// interface cannot hear of a change as it is made: before each layout pass it asks every live one
// whether its settings differ from what it saw last time.
class LayoutSettingsWatch {
 public:
  LayoutSettingsWatch();
  virtual ~LayoutSettingsWatch();
  LayoutSettingsWatch(const LayoutSettingsWatch&) = delete;
  LayoutSettingsWatch& operator=(const LayoutSettingsWatch&) = delete;
  // True when a setting changed since the last call (the first call: true); keeps what it saw.
  virtual bool SettingsChanged() = 0;
  // Asks every live watch (all of them, so each keeps what it saw); true when any changed.
  static bool AnyChanged();

 protected:
  // The settings as bits, so every change counts (a NaN, a sign of zero) and a steady value never does.
  template <size_t N>
  struct Seen {
    std::array<uint32_t, N> bits{};
    bool valid = false;
    bool Take(const std::array<float, N>& now) {
      bool changed = !valid;
      valid = true;
      for (size_t i = 0; i < N; ++i) {
        uint32_t b = std::bit_cast<uint32_t>(now[i]);
        if (b != bits[i]) {
          bits[i] = b;
          changed = true;
        }
      }
      return changed;
    }
  };

 private:
  size_t index_;
};

// Components that adjust their own subtree after it has been laid out (scroll views clamp here).
struct ILayoutSelfController {
  virtual ~ILayoutSelfController() = default;
  virtual void PostLayout() = 0;
};

// Per-element layout overrides: preferred and minimum sizes, or leaving layout altogether.
class LayoutElement : public Component, public LayoutSettingsWatch {
 public:
  LayoutElement();
  std::string TypeName() const override { return "LayoutElement"; }
  bool ignoreLayout = false;
  float minWidth = -1, minHeight = -1;              // -1: none
  float preferredWidth = -1, preferredHeight = -1;  // -1: none
  bool SettingsChanged() override;

 private:
  Seen<5> seen_;
};

// Base of the groups that place their children: padding, child alignment, the children it
// places; the groups own only their settings (children keep their own components).
class LayoutGroup : public Component, public LayoutSettingsWatch {
 public:
  LayoutGroup();
  RectOffset padding;
  TextAnchor childAlignment = TextAnchor::UpperLeft;

  // Children the group places: active, not ignoring layout, in sibling order.
  // Kept in the group between calls, so a steady layout pass allocates nothing.
  const std::vector<RectTransform*>& LayoutChildren() const;
  // Size the content wants (canvas units).
  virtual Vector2 CalcPreferredSize() = 0;
  // Places the children inside the current rect.
  virtual void SetChildren() = 0;

 protected:
  // Puts a child at (x, y) from the parent's top-left corner (y down) with this size.
  static void SetChildRect(RectTransform* child, const Rect& parentRect, float x, float yDown, float w, float h);
  // The base settings (padding, alignment) as the watch compares them.
  std::array<float, 5> BaseSettings() const;
 private:
  mutable std::vector<RectTransform*> children_;
};

// Children in a row (or a column): spacing between them, child sizes from their preferred sizes
// when the group controls them (else their own), spare room shared out when force-expand is on
// together with control.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}
  float spacing = 0;
  bool childControlWidth = false, childControlHeight = false;
  bool childForceExpandWidth = false, childForceExpandHeight = false;
  Vector2 CalcPreferredSize() override;
  void SetChildren() override;
  bool SettingsChanged() override;

 private:
  Seen<10> seen_;
  bool vertical_;
  std::vector<Vector2> sizes_;  // per-child sizes of the last SetChildren, kept for the next
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
  std::string TypeName() const override { return "HorizontalLayoutGroup"; }
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
  std::string TypeName() const override { return "VerticalLayoutGroup"; }
};

// Fixed-size cells filled row by row from the top-left. Columns: as many as fit (Flexible), a
// fixed count, or enough for a fixed row count.
class GridLayoutGroup : public LayoutGroup {
 public:
  enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };
  GridLayoutGroup();
  std::string TypeName() const override { return "GridLayoutGroup"; }
  Vector2 cellSize{100, 100};
  Vector2 spacing{0, 0};
  Constraint constraint = Constraint::Flexible;
  int constraintCount = 2;
  Vector2 CalcPreferredSize() override;
  void SetChildren() override;
  // Columns for n children at the current width.
  int ColumnCount(int n) const;
  bool SettingsChanged() override;

 private:
  Seen<11> seen_;
};

// Sizes its own rect, per axis, to what its content prefers (a group's or a text's size).
class ContentSizeFitter : public Component, public LayoutSettingsWatch {
 public:
  enum class FitMode { Unconstrained, MinSize, PreferredSize };
  ContentSizeFitter();
  std::string TypeName() const override { return "ContentSizeFitter"; }
  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;
  void Apply();
  bool SettingsChanged() override;

 private:
  Seen<2> seen_;
};

namespace UiLayout {
// Preferred and minimum sizes of an element: a layout element's values, else a layout group's,
// else its graphics' (text, sprite), else its current size (minimum: 0).
Vector2 PreferredSize(RectTransform* rt);
Vector2 MinSize(RectTransform* rt);
// The top-down pass over a subtree: fitters, groups, position sync, post-layout hooks.
void Run(RectTransform* root);
}  // namespace UiLayout

}  // namespace eng

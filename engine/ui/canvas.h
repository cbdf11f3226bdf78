// Screen-space canvases and the per-subtree modifiers that go with them.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"

namespace eng {

// A screen-space interface root, drawn over the world. Its rect is the window in canvas units: the
// reference is 1920x1080 and the scale blends log(w/1920) and log(h/1080) by matchWidthOrHeight
// (0 = match width, 1 = match height, 0.5 = their geometric mean, the default). Canvases draw by
// sortingOrder, then creation; inside one, in sibling pre-order (later on top). A canvas under
// another canvas is just part of the outer one.
class Canvas : public Component {
 public:
  Canvas();
  ~Canvas() override;
  std::string TypeName() const override { return "Canvas"; }

  int sortingOrder() const { return sortingOrder_; }
  void set_sortingOrder(int o) { sortingOrder_ = o; }
  float matchWidthOrHeight() const { return match_; }
  void set_matchWidthOrHeight(float m);
  Vector2 referenceResolution() const { return reference_; }
  void set_referenceResolution(Vector2 r);
  // A modal canvas, while active, takes every pointer: nothing drawn below it is hit and every
  // pointer reads as over the interface (full-screen ads, consent forms).
  bool modal() const { return modal_; }
  void set_modal(bool m) { modal_ = m; }

  // Canvas units to window pixels for the current window.
  float scaleFactor() const;
  static float ScaleFor(int w, int h, Vector2 reference, float match);
  bool isRootCanvas() const;
  uint64_t sequence() const { return sequence_; }

  // Sizes the canvas rect to the window and places its transform so that world positions of its
  // elements are window pixels.
  void FitToScreen();

  // Layout plumbing: the interface epoch at which this canvas was last laid out with nothing left
  // to change (0: never).
  uint64_t settledEpoch() const { return settledEpoch_; }
  void set_settledEpoch(uint64_t e) { settledEpoch_ = e; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  // Enabled root canvases on active objects, in draw order (first drawn first).
  static std::vector<Canvas*> DrawOrder();
  // The same into `out` (its storage reused: no allocation once it is big enough).
  static void DrawOrder(std::vector<Canvas*>& out);

 private:
  int sortingOrder_ = 0;
  float match_ = 0.5f;
  Vector2 reference_{1920.0f, 1080.0f};
  bool modal_ = false;
  uint64_t sequence_ = 0;
  uint64_t settledEpoch_ = 0;
};

// Canvas units to window pixels for an element: its root canvas's scale (1 outside a canvas).
float UiScaleOf(const Object* o);
// The root canvas an element belongs to, or nullptr.
Canvas* RootCanvasOf(const Object* o);

// Alpha, interactability and pointer blocking for a subtree. Alpha multiplies down the tree;
// blocksRaycasts false lets pointers through the whole subtree (alpha 0 alone still blocks);
// interactable false makes the subtree's buttons, toggles, sliders and joysticks inert.
class CanvasGroup : public Component {
 public:
  CanvasGroup();
  std::string TypeName() const override { return "CanvasGroup"; }
  float alpha() const { return alpha_; }
  void set_alpha(float a);
  bool interactable() const { return interactable_; }
  void set_interactable(bool b) { interactable_ = b; }
  bool blocksRaycasts() const { return blocksRaycasts_; }
  void set_blocksRaycasts(bool b) { blocksRaycasts_ = b; }

  // Product of the enabled groups' alphas from o up to its canvas.
  static float AlphaOf(const Object* o);
  // False when an enabled group on o or an ancestor is not interactable.
  static bool InteractableAt(const Object* o);

 private:
  float alpha_ = 1.0f;
  bool interactable_ = true;
  bool blocksRaycasts_ = true;
};

// Clips the drawing and the pointer hits of the subtree below it to its rect (scroll viewports).
class RectMask : public Component {
 public:
  RectMask();
  std::string TypeName() const override { return "RectMask"; }
};

}  // namespace eng

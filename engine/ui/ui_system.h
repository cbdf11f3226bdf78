// The interface's frame work: layout of every canvas, drawing them over the world, the pointer hit
// test and the dispatch of touches to elements. Touches that begin on an element belong to the
// interface until they lift; game code asks IsPointerOverUI / PressBeganOverUI before treating a
// touch as a world touch. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/render/draw.h"

namespace eng {

class Object;
class Graphic;
class Canvas;

struct UiHit {
  Object* object = nullptr;    // the topmost element hit (nullptr: nothing, or only a modal canvas)
  Graphic* graphic = nullptr;
  Canvas* canvas = nullptr;
  bool blocked = false;        // the point is over the interface (an element or a modal canvas)
};

class UI {
 public:
  // Adds the interface module to the engine and its drawer to the renderer (once).
  static void Install();
  // Takes them away again (tests that run the whole game in-process, then a scene without it).
  static void Uninstall();

  // Window size the canvases fit (set each frame from the display; tests set it directly).
  static Vector2Int screenSize();
  static void SetScreenSize(int w, int h);

  // Fits every canvas to the window and runs the layout pass. A canvas whose last pass changed
  // nothing is skipped until something the layout reads changes (see interface_epoch).
  static void UpdateLayout();

  // The layout check, for tests: a canvas that would be skipped is laid out anyway, and any change
  // that pass makes is a change the skip missed. Report logs each and counts it; Abort logs and
  // stops the program. The environment variable RAGYARD_UI_LAYOUT_CHECK=1 starts it in Abort.
  enum class LayoutCheck { Off, Report, Abort };
  static void SetLayoutCheck(LayoutCheck mode);
  static LayoutCheck layoutCheck();
  // Canvas layout passes run, passes skipped, and misses the check found, since the start.
  struct LayoutCounts {
    uint64_t passes = 0, skipped = 0, checkMisses = 0;
  };
  static LayoutCounts layoutCounts();
  // Tests: takes the interface as laid out as it stands, as if whatever changed last was missed.
  static void SettleLayoutForTests();
  // Lays out and draws every canvas in order.
  static void Draw(DrawList& list);

  // The element under a window point: topmost (last drawn) first, skipping inactive objects,
  // graphics that are not hit targets, subtrees of groups that do not block, and points outside a
  // clipping viewport. A modal canvas stops the search.
  static UiHit Raycast(Vector2 screen);

  // The primary press began this frame over the interface.
  static bool PressBeganOverUI();
  // Mouse (-1): the cursor is over the interface. A finger id: that touch began on the interface
  // and is still down (or ended this frame), or is over it now.
  static bool IsPointerOverUI(int pointerId = -1);
  // A modal canvas is up.
  static bool modalActive();

  // One frame of pointer input (the module passes Input's touches and the primary finger id;
  // primaryId -1: the first touch that began this frame). Mouse hover and the wheel go to the
  // element under the cursor.
  static void ProcessPointers(const std::vector<Touch>& touches, int primaryId = -1);
  static void ProcessMouse(Vector2 position, Vector2 wheel);

  // Pixels a pointer must move before a drag starts (unless the handler asks for none).
  static constexpr float kDragThreshold = 10.0f;

  static void ResetForTests();
};

// Runs UI::ProcessPointers and ProcessMouse in the input phase, after the input module.
class UIModule : public EngineModule {
 public:
  void OnPhase(Phase phase) override;
  int order() const override { return 50; }
};

}  // namespace eng

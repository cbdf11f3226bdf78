// The drawing module: once a frame (the Draw phase) it sorts the active world renderers, draws
// them through the main camera, lets the overlay drawers (interface canvases, debug views) add
// their triangles on top, and hands the list to the display. It owns the frame's draw list and the
// list of active renderers; the display owns the window or offscreen surface.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/render/draw.h"

namespace eng {

class Renderer2D;
class Camera;

// Called after the world each frame with the frame's list and the window size in pixels.
using OverlayDrawer = std::function<void(DrawList& list, int width, int height)>;

class Renderer {
 public:
  // Overlay drawers run in ascending order (ties: the one added first). Returns a handle for
  // RemoveOverlayDrawer. A drawer may add or remove drawers; changes apply from the next frame.
  static int AddOverlayDrawer(int order, OverlayDrawer drawer);
  static void RemoveOverlayDrawer(int handle);

  // Builds a whole frame into `out` for a w x h target: the main camera's background and world,
  // then the overlays. No display needed (tests, benchmarks).
  static void BuildFrame(DrawList& out, int width, int height);
  // Builds the frame and submits it to the open display (what the Draw phase does).
  static void RenderFrame();
  // The list drawn last frame. Its texture pointers are for comparison only: a texture may have
  // died since.
  static const DrawList& lastFrame();

  // A picture of these renderers, drawn in the order given (enabled or not, in the frame list or
  // not) with the frame's own rasteriser onto a clear w x h texture that shows the world rectangle
  // `world` (point filtered, straight alpha). Sizes are clamped to 1..8192.
  static std::shared_ptr<Texture> DrawToTexture(const std::vector<Renderer2D*>& renderers, Rect world, int w, int h);

  // Active renderers in this frame's draw order (after the last BuildFrame).
  static const std::vector<Renderer2D*>& drawOrder();
  static int activeRendererCount();

  // Adds the module to the engine loop (Display::Open* does it); safe to repeat.
  static void Install();
  static void Uninstall();
  static void ResetForTests();

 private:
  friend class Renderer2D;
  static void Register(Renderer2D* r);
  static void Unregister(Renderer2D* r);
};

}  // namespace eng

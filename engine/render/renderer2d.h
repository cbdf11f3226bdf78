// Base of every component that draws into the world: sorting layer and order, world bounds, and
// the hook that turns it into triangles. Enabled renderers on active objects sit in the renderer's
// frame list from OnEnable to OnDisable; nothing else is visited when a frame is drawn.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/object.h"
#include "engine/math/math.h"
#include "engine/render/camera.h"
#include "engine/render/draw.h"

namespace eng {

// What a renderer needs to draw itself this frame.
struct DrawContext {
  DrawList& list;
  ScreenMap worldToScreen;  // world (x, y, z) to window pixels
  Rect screen;              // the camera's viewport in pixels, for skipping what is off-screen
  // True when every point is off the same side of the screen (nothing of the shape can show).
  bool AllOutside(const Vector2* pts, int n) const;
};

class Renderer2D : public Component {
 public:
  Renderer2D();
  ~Renderer2D() override;

  // Sorting layer by id or name; an unknown id or name is refused with a warning.
  int sortingLayerID() const { return sortingLayerID_; }
  void set_sortingLayerID(int id);
  std::string sortingLayerName() const;
  void set_sortingLayerName(std::string_view name);
  int sortingOrder() const { return sortingOrder_; }
  void set_sortingOrder(int order) { sortingOrder_ = order; }

  // World-space box around what is drawn.
  virtual Bounds bounds() const = 0;
  // Ties in layer, order and z go to the renderer made first.
  uint64_t creationOrder() const { return serial_; }
  // Appends this renderer's triangles (engine use: the renderer module calls it).
  virtual void Draw(DrawContext& ctx) = 0;

  // Join and leave the frame list; subclasses that override them must call these.
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class Renderer;
  int sortingLayerID_ = 0;
  int sortingOrder_ = 0;
  uint64_t serial_;
  int listIndex_ = -1;  // place in the frame list, -1 when not in it
};

}  // namespace eng

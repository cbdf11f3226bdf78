// Images: a sprite (or a plain colour when there is none), tinted, optionally kept to the sprite's
// aspect, drawn whole or filled (horizontal, vertical or radial 360) by fillAmount.
#pragma once

#include <memory>
#include <vector>

#include "engine/render/sprite.h"
#include "engine/ui/graphic.h"

namespace eng {

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };
// fillOrigin values per method.
enum class OriginHorizontal { Left = 0, Right = 1 };
enum class OriginVertical { Bottom = 0, Top = 1 };
enum class Origin360 { Bottom = 0, Right = 1, Top = 2, Left = 3 };

// Triangles of a fill, in the rect's local space; uv01 is each vertex's place in the rect (0..1).
struct UiMesh {
  std::vector<Vector2> positions;
  std::vector<Vector2> uv01;
  std::vector<int> indices;
  // Sum of the triangles' areas (tests and sanity checks).
  float Area() const;
};

// The filled part of rect r. amount is clamped to 0..1; fillOrigin is read per method (see the
// Origin enums); radial fills sweep about the centre, clockwise or not.
UiMesh BuildFillMesh(Rect r, FillMethod method, int fillOrigin, bool clockwise, float amount);

class Image : public Graphic {
 public:
  Image();
  std::string TypeName() const override { return "Image"; }

  const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
  void set_sprite(std::shared_ptr<Sprite> s) {
    if (s != sprite_) interface_epoch::Bump();  // the preferred size is the sprite's
    sprite_ = std::move(s);
  }
  ImageType type() const { return type_; }
  void set_type(ImageType t) { type_ = t; }
  FillMethod fillMethod() const { return fillMethod_; }
  void set_fillMethod(FillMethod m) { fillMethod_ = m; }
  float fillAmount() const { return fillAmount_; }
  // Clamped to 0..1; NaN is refused.
  void set_fillAmount(float f);
  int fillOrigin() const { return fillOrigin_; }
  void set_fillOrigin(int o) { fillOrigin_ = o; }
  bool fillClockwise() const { return fillClockwise_; }
  void set_fillClockwise(bool b) { fillClockwise_ = b; }
  bool preserveAspect() const { return preserveAspect_; }
  void set_preserveAspect(bool b) { preserveAspect_ = b; }

  // Sizes the rect to the sprite's pixel size (no sprite: nothing).
  void SetNativeSize();

  // The part of the rect actually drawn (preserveAspect shrinks it to the sprite's shape).
  Rect DrawRect() const;
  // Local-space mesh this image draws.
  UiMesh BuildMesh() const;

  void Draw(UiDrawContext& ctx) override;
  Vector2 PreferredSize(float canvasScale) override;

 private:
  std::shared_ptr<Sprite> sprite_;
  ImageType type_ = ImageType::Simple;
  FillMethod fillMethod_ = FillMethod::Radial360;
  float fillAmount_ = 1.0f;
  int fillOrigin_ = 0;
  bool fillClockwise_ = true;
  bool preserveAspect_ = false;
  // The last mesh built and what it was built from: remade only when one of them changes.
  struct MeshKey {
    float x, y, w, h;  // the drawn rectangle
    ImageType type;
    FillMethod method;
    float amount;
    int origin;
    bool clockwise;
    bool operator==(const MeshKey&) const = default;
  };
  MeshKey meshKey_{};
  bool meshValid_ = false;
  UiMesh mesh_;
};

}  // namespace eng

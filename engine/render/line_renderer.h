// Lines drawn as quad strips: the line renderer (points, widths and colours from start to end,
// optional texture with scale and offset) and the volumetric line (an additive glowing beam from
// the object's origin to a local end point). Each owns only its points and settings.
#pragma once

#include <memory>
#include <vector>

#include "engine/render/renderer2d.h"
#include "engine/render/texture.h"

namespace eng {

enum class LineTextureMode { Stretch, Tile };

class LineRenderer : public Renderer2D {
 public:
  std::string TypeName() const override { return "LineRenderer"; }

  int positionCount() const { return static_cast<int>(positions_.size()); }
  // New points start at zero. Negative counts are refused with a log.
  void set_positionCount(int n);
  // Out-of-range indexes are refused with a log (GetPosition gives zero).
  void SetPosition(int i, Vector3 p);
  Vector3 GetPosition(int i) const;
  void SetPositions(const std::vector<Vector3>& points);
  const std::vector<Vector3>& positions() const { return positions_; }

  // Points are world points, or local to the object when false.
  bool useWorldSpace = true;
  // Joins the last point back to the first.
  bool loop = false;
  float startWidth = 1.0f, endWidth = 1.0f;
  Color startColor = Color::white(), endColor = Color::white();
  void set_widthMultiplier(float w) { startWidth = endWidth = w; }

  // Optional texture; u runs along the line (0..1 when stretched, one repeat per start width when
  // tiled), v across it, then uv * textureScale + textureOffset (scrolling sheets move the offset).
  std::shared_ptr<Texture> texture;
  LineTextureMode textureMode = LineTextureMode::Stretch;
  Vector2 textureScale{1, 1};
  Vector2 textureOffset{0, 0};
  BlendMode blend = BlendMode::Alpha;

  Bounds bounds() const override;
  void Draw(DrawContext& ctx) override;

 private:
  std::vector<Vector3> positions_;
  // Scratch kept between frames so drawing allocates nothing once warmed up.
  std::vector<Vector3> world_;
  std::vector<float> dist_;
  std::vector<Vector3> left_, right_;
};

// A glowing beam from the local origin to `endPos` (local), `lineWidth` world units wide, drawn
// additively with a bright core and soft edges and rounded ends.
class VolumetricLine : public Renderer2D {
 public:
  std::string TypeName() const override { return "VolumetricLine"; }

  Vector3 startPos() const { return Vector3::zero(); }
  Vector3 endPos = {1, 0, 0};
  float lineWidth = 0.5f;
  Color lineColor = Color::white();
  void SetEndPos(Vector3 p) { endPos = p; }
  // Call after changing the end, width or colour. Drawing reads the current values every frame,
  // so a missed call shows the change anyway.
  void UpdateLine() {}

  Bounds bounds() const override;
  void Draw(DrawContext& ctx) override;
};

}  // namespace eng

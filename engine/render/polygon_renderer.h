// A textured polygon: triangles in local units whose texture coordinates come from a source sprite
// (fragments and slices of a sprite keep showing its pixels). Owns its vertices and triangles.
#pragma once

#include <memory>
#include <vector>

#include "engine/render/renderer2d.h"
#include "engine/render/sprite.h"

namespace eng {

class PolygonRenderer : public Renderer2D {
 public:
  std::string TypeName() const override { return "PolygonRenderer"; }

  // Texture and mapping source; without one the polygon is drawn in flat colour.
  std::shared_ptr<Sprite> sprite;
  Color color = Color::white();

  // A simple polygon (either winding) in local units, triangulated here. Fewer than three points,
  // or a polygon that cannot be triangulated, leaves it empty (logged).
  bool SetPolygon(const std::vector<Vector2>& points);
  // Ready-made triangles; an index out of range or a partial triangle is refused (logged).
  bool SetMesh(const std::vector<Vector2>& vertices, const std::vector<int>& triangles);
  void Clear();
  const std::vector<Vector2>& vertices() const { return vertices_; }
  const std::vector<int>& triangles() const { return triangles_; }

  // Ear-clipping triangulation of a simple polygon: index triples, counter-clockwise. Empty when it
  // fails (fewer than 3 points, zero area, self-crossing).
  static std::vector<int> Triangulate(const std::vector<Vector2>& points);

  Bounds bounds() const override;
  void Draw(DrawContext& ctx) override;

 private:
  std::vector<Vector2> vertices_;
  std::vector<int> triangles_;
  std::vector<Vertex2D> scratch_;
};

}  // namespace eng

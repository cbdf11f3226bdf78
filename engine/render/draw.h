// The low-level drawing seam between the scene renderers, the interface layer and the back-end.
// Everything drawn in a frame becomes a list of textured triangles in window pixels (origin at the
// bottom left, y up, as touches report them); the back-end submits them in order.
#pragma once

#include <memory>
#include <vector>

#include "engine/math/math.h"
#include "engine/render/texture.h"

namespace eng {

struct Vertex2D {
  Vector2 position;  // window pixels, origin bottom-left
  Color color = Color::white();
  Vector2 uv;        // 0..1, v up from the bottom row of the texture
};

enum class BlendMode { Alpha, Additive };

// One run of triangles sharing texture, blend and clip. Its indices are relative to firstVertex.
struct DrawCommand {
  const Texture* texture = nullptr;  // nullptr: untextured (vertex colours only)
  BlendMode blend = BlendMode::Alpha;
  int firstVertex = 0, vertexCount = 0;
  int firstIndex = 0, indexCount = 0;
  bool clip = false;
  RectInt clipRect;  // window pixels, bottom-left origin
};

// One frame's triangles, in submission order.
class DrawList {
 public:
  void Clear();
  // Indices are into `verts` (nullptr: the vertices taken three by three). Calls with a non-finite or
  // far-off vertex, a bad index or a partial triangle are dropped with a log.
  void AddTriangles(const Texture* tex, const Vertex2D* verts, int vertexCount, const int* indices, int indexCount,
                    BlendMode blend = BlendMode::Alpha);
  // An axis-aligned quad; uvRect in 0..1 texture space.
  void AddQuad(const Texture* tex, Rect screenRect, Color color, Rect uvRect = {0, 0, 1, 1},
               BlendMode blend = BlendMode::Alpha);
  // A convex or fan-able quad with four corners, bottom-left first, counter-clockwise.
  void AddQuad(const Texture* tex, const Vector2 corners[4], Color color, const Vector2 uvs[4],
               BlendMode blend = BlendMode::Alpha);
  // Clip rectangles nest: each push is cut to the one below it.
  void PushClip(RectInt r);
  void PopClip();

  const std::vector<Vertex2D>& vertices() const { return vertices_; }
  const std::vector<int>& indices() const { return indices_; }
  const std::vector<DrawCommand>& commands() const { return commands_; }

 private:
  std::vector<Vertex2D> vertices_;
  std::vector<int> indices_;
  std::vector<DrawCommand> commands_;
  std::vector<RectInt> clips_;
};

}  // namespace eng

/*
 * Collects a frame's triangles into three arrays that the back-end walks in order: vertices,
 * indices and the commands that cut them into runs. Both AddQuad forms end in AddTriangles, which
 * checks its input, stamps the current clip on the run and either extends the last command or
 * starts a new one. PushClip and PopClip change the clip only for triangles added afterwards.
 */
#include "engine/render/draw.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace eng {

namespace {
// Far beyond any window, yet small enough that the software rasteriser's fixed-point maths cannot
// overflow on it.
constexpr float kMaxCoord = 1.0e6f;

bool Usable(const Vertex2D& v) {
  return std::isfinite(v.position.x) && std::isfinite(v.position.y) && std::fabs(v.position.x) < kMaxCoord &&
         std::fabs(v.position.y) < kMaxCoord && std::isfinite(v.uv.x) && std::isfinite(v.uv.y);
}

// Rectangles that do not meet give a zero size, not a negative one: x from 0 to 10 against 20 to
// 25 has x1 - x0 = 10 - 20, so width 0.
RectInt Intersect(RectInt a, RectInt b) {
  int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  int x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}
}  // namespace

void DrawList::Clear() {
  vertices_.clear();
  indices_.clear();
  commands_.clear();
  clips_.clear();
}

void DrawList::AddTriangles(const Texture* tex, const Vertex2D* verts, int vertexCount, const int* indices,
                            int indexCount, BlendMode blend) {
  if (!verts || vertexCount <= 0) return;
  // Without indices the passed indexCount is ignored: 6 vertices make two triangles, 4 are
  // refused.
  if (!indices) indexCount = vertexCount;
  if (indexCount <= 0 || indexCount % 3 != 0) {
    Log::LogOnce(LogLevel::Error, "DrawList.indexCount", "DrawList::AddTriangles: index count is not whole triangles");
    return;
  }
  // All input is checked before the first append, so a refused call leaves the list as it was.
  for (int i = 0; i < vertexCount; ++i)
    if (!Usable(verts[i])) {
      Log::LogOnce(LogLevel::Warning, "DrawList.badVertex",
                   "DrawList::AddTriangles: dropped triangles with a non-finite or far-off vertex");
      return;
    }
  if (indices)
    for (int i = 0; i < indexCount; ++i)
      if (indices[i] < 0 || indices[i] >= vertexCount) {
        Log::LogOnce(LogLevel::Error, "DrawList.badIndex", "DrawList::AddTriangles: index out of range");
        return;
      }

  bool clip = !clips_.empty();
  RectInt clipRect = clip ? clips_.back() : RectInt{};
  // Runs with the same state share one command, so the back-end makes one call for them.
  DrawCommand* cmd = commands_.empty() ? nullptr : &commands_.back();
  // Only the last command is compared, which keeps the drawing order: textures A, B, A make three
  // commands.
  if (!cmd || cmd->texture != tex || cmd->blend != blend || cmd->clip != clip || (clip && cmd->clipRect != clipRect)) {
    DrawCommand c;
    c.texture = tex;
    c.blend = blend;
    c.firstVertex = static_cast<int>(vertices_.size());
    c.firstIndex = static_cast<int>(indices_.size());
    c.clip = clip;
    c.clipRect = clipRect;
    commands_.push_back(c);
    cmd = &commands_.back();
  }
  // Indices count from the command's first vertex: a second quad in the same command has base 4
  // and stores 4, 5, 6, 4, 6, 7.
  int base = cmd->vertexCount;
  vertices_.insert(vertices_.end(), verts, verts + vertexCount);
  if (indices) {
    for (int i = 0; i < indexCount; ++i) indices_.push_back(base + indices[i]);
  } else {
    for (int i = 0; i < indexCount; ++i) indices_.push_back(base + i);
  }
  cmd->vertexCount += vertexCount;
  cmd->indexCount += indexCount;
}

void DrawList::AddQuad(const Texture* tex, Rect r, Color color, Rect uv, BlendMode blend) {
  const Vector2 corners[4] = {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
  const Vector2 uvs[4] = {{uv.x, uv.y}, {uv.x + uv.width, uv.y}, {uv.x + uv.width, uv.y + uv.height}, {uv.x, uv.y + uv.height}};
  AddQuad(tex, corners, color, uvs, blend);
}

void DrawList::AddQuad(const Texture* tex, const Vector2 corners[4], Color color, const Vector2 uvs[4],
                       BlendMode blend) {
  static const int kIdx[6] = {0, 1, 2, 0, 2, 3};
  Vertex2D v[4];
  for (int i = 0; i < 4; ++i) v[i] = {corners[i], color, uvs[i]};
  AddTriangles(tex, v, 4, kIdx, 6, blend);
}

void DrawList::PushClip(RectInt r) {
  r.width = std::max(0, r.width);
  r.height = std::max(0, r.height);
  // Each entry is stored already cut: {0, 0, 100, 100} then {50, 50, 100, 100} stores {50, 50, 50,
  // 50}, and a pop brings the outer one back.
  clips_.push_back(clips_.empty() ? r : Intersect(clips_.back(), r));
}

void DrawList::PopClip() {
  if (clips_.empty()) {
    Log::LogOnce(LogLevel::Warning, "DrawList.popClip", "DrawList::PopClip without a matching PushClip");
    return;
  }
  clips_.pop_back();
}

}  // namespace eng

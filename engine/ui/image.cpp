/*
 * Builds the triangles for whole or partly filled images and draws them with the sprite's texture.
 * Shapes are made in 0..1 coordinates of the drawn rectangle, then mapped to local positions for
 * the geometry and to the sprite's uv rectangle for the texture. Draw takes the rectangle from
 * DrawRect, rebuilds the cached mesh when its key changes, and transforms the vertices on each
 * call that has something to show.
 */
#include "engine/ui/image.h"

#include <cmath>

#include "engine/core/log.h"

namespace eng {

// Takes the absolute cross product, so the winding of a triangle does not affect the sum.
float UiMesh::Area() const {
  float a = 0.0f;
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    Vector2 p0 = positions[indices[i]], p1 = positions[indices[i + 1]], p2 = positions[indices[i + 2]];
    a += std::fabs(Vector2::Cross(p1 - p0, p2 - p0)) * 0.5f;
  }
  return a;
}

namespace {

void AddQuad01(UiMesh& m, Rect r, Vector2 lo, Vector2 hi) {
  // Indices are offset by the vertices already present, so a quad can be appended to a mesh that
  // is not empty.
  int base = static_cast<int>(m.positions.size());
  const Vector2 uv[4] = {{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}};
  for (const Vector2& u : uv) {
    m.uv01.push_back(u);
    m.positions.push_back({r.x + u.x * r.width, r.y + u.y * r.height});
  }
  for (int i : {0, 1, 2, 0, 2, 3}) m.indices.push_back(base + i);
}

// Where a ray from the centre of the unit square at this angle meets its edge (0..1 coordinates).
Vector2 SquareEdge(float deg) {
  float a = deg * Mathf::Deg2Rad;
  float dx = std::cos(a), dy = std::sin(a);
  // Dividing by the larger component pushes the point out to the edge: 90 degrees gives (0.5, 1)
  // and 45 degrees gives the corner (1, 1). Angles are measured in the unit square, so the corners
  // stay on the diagonals whatever the rectangle's shape.
  float m = std::fmax(std::fabs(dx), std::fabs(dy));
  return {0.5f + dx / m * 0.5f, 0.5f + dy / m * 0.5f};
}

}  // namespace

UiMesh BuildFillMesh(Rect r, FillMethod method, int fillOrigin, bool clockwise, float amount) {
  UiMesh m;
  if (!std::isfinite(amount)) return m;
  amount = Mathf::Clamp01(amount);
  if (amount <= 0.0f) return m;
  switch (method) {
    case FillMethod::Horizontal:
      if (fillOrigin == static_cast<int>(OriginHorizontal::Right))
        AddQuad01(m, r, {1.0f - amount, 0.0f}, {1.0f, 1.0f});
      else
        AddQuad01(m, r, {0.0f, 0.0f}, {amount, 1.0f});
      return m;
    case FillMethod::Vertical:
      if (fillOrigin == static_cast<int>(OriginVertical::Top))
        AddQuad01(m, r, {0.0f, 1.0f - amount}, {1.0f, 1.0f});
      else
        AddQuad01(m, r, {0.0f, 0.0f}, {1.0f, amount});
      return m;
    case FillMethod::Radial360:
      break;
  }
  // A full circle is drawn as a plain quad, without a fan whose first and last edge points
  // coincide.
  if (amount >= 1.0f) {
    AddQuad01(m, r, {0, 0}, {1, 1});
    return m;
  }
  float start = 0.0f;
  switch (fillOrigin) {
    case static_cast<int>(Origin360::Right): start = 0.0f; break;
    case static_cast<int>(Origin360::Top): start = 90.0f; break;
    case static_cast<int>(Origin360::Left): start = 180.0f; break;
    default: start = 270.0f; break;  // bottom
  }
  // For a bottom origin, clockwise, at amount 0.5: start is 270 and sweep 180. The corners at 225
  // and 135 are passed, the one at 45 is too far, and the end is at 90. The edge runs (0.5, 0),
  // (0, 0), (0, 1), (0.5, 1), which is the left half.
  float sweep = amount * 360.0f;
  float dir = clockwise ? -1.0f : 1.0f;
  // Boundary points: the start, every square corner passed, the end.
  std::vector<Vector2> edge;
  edge.push_back(SquareEdge(start));
  // Corners sit at 45 + 90k degrees; walk them in sweep order.
  for (int k = 0; k < 8; ++k) {
    float c;
    if (clockwise) {
      // Next corner below start, going down.
      float first = std::floor((start - 45.0f) / 90.0f) * 90.0f + 45.0f;
      if (first >= start - 1e-4f) first -= 90.0f;
      c = first - 90.0f * k;
    } else {
      float first = std::ceil((start - 45.0f) / 90.0f) * 90.0f + 45.0f;
      if (first <= start + 1e-4f) first += 90.0f;
      c = first + 90.0f * k;
    }
    // The tolerance leaves out a corner that coincides with the end point, which is added after
    // the loop. A sweep of 45 degrees from the bottom would otherwise list that corner twice.
    if (std::fabs(c - start) >= sweep - 1e-4f) break;
    edge.push_back(SquareEdge(c));
  }
  edge.push_back(SquareEdge(start + dir * sweep));
  int centre = 0;
  m.uv01.push_back({0.5f, 0.5f});
  for (const Vector2& e : edge) m.uv01.push_back(e);
  for (const Vector2& u : m.uv01) m.positions.push_back({r.x + u.x * r.width, r.y + u.y * r.height});
  // Fans out from the centre at vertex 0, so n edge points give n - 1 triangles.
  for (int i = 1; i + 1 < static_cast<int>(m.uv01.size()); ++i) {
    m.indices.push_back(centre);
    m.indices.push_back(i);
    m.indices.push_back(i + 1);
  }
  return m;
}

Image::Image() { SetTickFlags(kTickNone); }

void Image::set_fillAmount(float f) {
  if (!std::isfinite(f)) {
    Log::Error("Image: non-finite fillAmount ignored");
    return;
  }
  fillAmount_ = Mathf::Clamp01(f);
}

void Image::SetNativeSize() {
  if (!sprite_) return;
  Rect sr = sprite_->rect();
  rectTransform()->SetSize({sr.width, sr.height});
}

// The pivot decides how the spare room is split. A square sprite in a 200x100 rect is drawn 100
// wide; with pivot x 0.5 it moves right by 50, and with 0 it stays at the left edge. A sprite or
// rect without area leaves the rect as it is.
Rect Image::DrawRect() const {
  Rect r = rectTransform()->rect();
  if (!preserveAspect_ || !sprite_) return r;
  Rect sr = sprite_->rect();
  if (sr.width <= 0 || sr.height <= 0 || r.width <= 0 || r.height <= 0) return r;
  float spriteAspect = sr.width / sr.height;
  float rectAspect = r.width / r.height;
  Vector2 piv = rectTransform()->pivot();
  if (spriteAspect > rectAspect) {
    float h = r.width / spriteAspect;
    r.y += (r.height - h) * piv.y;
    r.height = h;
  } else {
    float w = r.height * spriteAspect;
    r.x += (r.width - w) * piv.x;
    r.width = w;
  }
  return r;
}

UiMesh Image::BuildMesh() const {
  Rect r = DrawRect();
  if (type_ == ImageType::Filled) return BuildFillMesh(r, fillMethod_, fillOrigin_, fillClockwise_, fillAmount_);
  UiMesh m;
  AddQuad01(m, r, {0, 0}, {1, 1});
  return m;
}

void Image::Draw(UiDrawContext& ctx) {
  if (!ctx.list) return;
  Color c = DrawColor(ctx);
  if (c.a <= 0.0f) return;
  const Rect r = DrawRect();
  // Colour, texture and uv are not part of the key because they are applied per vertex below; the
  // sprite affects the mesh only through the rectangle.
  const MeshKey key{r.x, r.y, r.width, r.height, type_, fillMethod_, fillAmount_, fillOrigin_, fillClockwise_};
  // The flag is needed because a default key could equal a real one, such as that of an empty
  // rectangle.
  if (!meshValid_ || !(key == meshKey_)) {
    mesh_ = BuildMesh();
    meshKey_ = key;
    meshValid_ = true;
  }
  if (mesh_.indices.empty()) return;
  const Texture* tex = sprite_ ? sprite_->texture().get() : nullptr;
  Rect uv = sprite_ ? sprite_->uvRect() : Rect{0, 0, 1, 1};
  const Matrix4x4& w = transform()->localToWorldMatrix();
  // Scratch kept between frames: a steady interface allocates nothing here.
  static std::vector<Vertex2D> verts;
  // The buffer is shared by all images, so two Draw calls must not run at the same time.
  verts.resize(mesh_.positions.size());
  for (size_t i = 0; i < verts.size(); ++i) {
    Vector3 p = w.MultiplyPoint({mesh_.positions[i].x, mesh_.positions[i].y, 0});
    verts[i].position = {p.x, p.y};
    verts[i].color = c;
    // Scaling uv01 into the sprite's uv rectangle makes a partial fill reveal part of the picture
    // instead of squeezing it.
    verts[i].uv = {uv.x + mesh_.uv01[i].x * uv.width, uv.y + mesh_.uv01[i].y * uv.height};
  }
  ctx.list->AddTriangles(tex, verts.data(), static_cast<int>(verts.size()), mesh_.indices.data(),
                         static_cast<int>(mesh_.indices.size()));
}

Vector2 Image::PreferredSize(float) {
  if (!sprite_) return {-1, -1};
  return sprite_->rect().size();
}

}  // namespace eng

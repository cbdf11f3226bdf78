/*
 * Cuts a sprite's outline into convex cells and turns each cell into a fragment object. A split
 * runs in three stages: SourceArea checks the source and finds its rect, VoronoiCells or
 * TriangleCells cuts that rect using a generator seeded by the caller, and Build makes the pieces,
 * activates them and tells the listeners. The rest pose that Build stores in each ShatterFragment
 * is what Reassemble later restores, while Release only detaches and shows the pieces.
 */
#include "engine/render/sprite_shatter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/fx_geometry.h"
#include "engine/render/fx_cutout.h"
#include "engine/render/sprite_renderer.h"

namespace eng {

namespace {

using fx::Poly;

// Counter-clockwise from the bottom-left corner.
Poly RectPoly(Rect r) { return {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}}; }

// Cells fit for a collider: welded, no straight-through points, at most kMaxVertices.
std::vector<Poly> Finish(const std::vector<Poly>& cells, float weld) {
  // SplitConvex appends to out, so one cell may add several polygons and indices here need not
  // match those of the input.
  std::vector<Poly> out;
  for (const Poly& c : cells) {
    Poly s = fx::Simplify(fx::MakeCCW(c), weld);
    // Cells that collapse to a line or a speck are dropped after welding, so the result can be
    // shorter than the input, or empty.
    if (s.size() < 3 || fx::SignedArea(s) <= weld * weld) continue;
    fx::SplitConvex(s, SpriteShatter::kMaxVertices, out);
  }
  return out;
}

// Makes one child per cell in cell order, and returns an empty list when the source's look cannot
// be read. Listeners run last, when all fragments are active and synced, so they may push them
// straight away.
std::vector<Object*> Build(Object* source, const std::vector<Poly>& cells, const char* what) {
  std::vector<Object*> frags;
  fx::PieceLook look;
  if (!fx::ReadLook(source, &look)) return frags;
  frags.reserve(cells.size());
  for (size_t i = 0; i < cells.size(); ++i) {
    Vector2 c = fx::Centroid(cells[i]);
    Poly rel = cells[i];
    // The outline is moved to be relative to its centroid, which becomes the fragment's rest
    // position; adding the two gives back the cell in the source's local units.
    for (Vector2& v : rel) v -= c;
    Object* f = fx::MakePiece(source->name() + " fragment " + std::to_string(i), source, {rel}, c, look);
    auto* sf = f->AddComponent<ShatterFragment>();
    sf->source = source;
    sf->index = static_cast<int>(i);
    sf->restPosition = Vector3(c.x, c.y, 0);
    sf->restRotation = Quaternion::identity();
    sf->restScale = Vector3::one();
    // Moved only here, after MakePiece has used the outline.
    sf->outline = std::move(rel);
    frags.push_back(f);
  }
  // A separate pass, so no fragment is activated before all of them have their rest pose and
  // outline.
  for (Object* f : frags) f->SetActive(true);
  // Bodies go live at the next sync; do it now so the caller can push the fragments at once.
  Physics2D::SyncTransforms();
  Log::Debug(std::string("SpriteShatter.") + what + ": " + std::to_string(frags.size()) + " fragments of \"" +
             source->name() + "\"");
  // Disabled listeners are skipped; one that throws does not stop the others.
  for (IShatterListener* l : source->GetComponents<IShatterListener>()) {
    // The interface has no enabled flag, so it is read through Component; a listener that is not a
    // Component is called regardless.
    auto* comp = dynamic_cast<Component*>(l);
    if (comp && !comp->enabled()) continue;
    try {
      l->OnShatter(frags);
    } catch (const std::exception& e) {
      Log::Exception(std::string("IShatterListener.OnShatter: ") + e.what());
    }
  }
  return frags;
}

// Checks the source and gives its outline in local units.
bool SourceArea(Object* source, ShatterOutline outline, const char* what, Rect* area) {
  if (!source) {
    Log::Error(std::string("SpriteShatter.") + what + ": no object");
    return false;
  }
  auto* sr = source->GetComponent<SpriteRenderer>();
  if (!sr || !sr->sprite) {
    Log::Error(std::string("SpriteShatter.") + what + ": \"" + source->name() + "\" has no sprite to shatter");
    return false;
  }
  // The size is tested only after OutlineRect succeeds, because on failure it leaves the rect
  // unwritten.
  if (!SpriteShatter::OutlineRect(sr, outline, area) || area->width <= 0 || area->height <= 0) {
    Log::Error(std::string("SpriteShatter.") + what + ": \"" + source->name() + "\" has an empty sprite");
    return false;
  }
  return true;
}

}  // namespace

bool SpriteShatter::OutlineRect(const SpriteRenderer* renderer, ShatterOutline outline, Rect* out) {
  if (!renderer || !renderer->sprite || !out) return false;
  const Sprite& s = *renderer->sprite;
  Rect r = s.rect();
  float ppu = s.pixelsPerUnit();
  Vector2 pv = s.pivotPixels();
  float px0 = 0, py0 = 0, px1 = r.width, py1 = r.height;  // texels from the rect's corner
  if (outline == ShatterOutline::OpaqueRect && s.texture()) {
    const Texture& t = *s.texture();
    // A fractional rect is widened to whole texels so that partly covered edge texels are scanned
    // too.
    int x0 = static_cast<int>(std::floor(r.x)), y0 = static_cast<int>(std::floor(r.y));
    int x1 = static_cast<int>(std::ceil(r.x + r.width)), y1 = static_cast<int>(std::ceil(r.y + r.height));
    // The box starts inside out, so the first opaque texel sets all four sides. If none is found,
    // ox1 stays below ox0 and the whole rect is kept.
    int ox0 = x1, oy0 = y1, ox1 = x0 - 1, oy1 = y0 - 1;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (t.GetPixel(x, y).a > 0.01f) {
          ox0 = std::min(ox0, x);
          oy0 = std::min(oy0, y);
          ox1 = std::max(ox1, x);
          oy1 = std::max(oy1, y);
        }
    // A sprite with no opaque texel keeps its whole rect.
    if (ox1 >= ox0) {
      // The clamps undo the widening: with r.x at 2.5 and an opaque texel at 2, the offset of -0.5
      // becomes 0. The far sides add 1 because ox1 and oy1 are the last opaque texels, not the
      // edges after them.
      px0 = std::max(0.0f, ox0 - r.x);
      py0 = std::max(0.0f, oy0 - r.y);
      px1 = std::min(r.width, ox1 + 1 - r.x);
      py1 = std::min(r.height, oy1 + 1 - r.y);
    }
  }
  *out = Rect{(px0 - pv.x) / ppu, (py0 - pv.y) / ppu, (px1 - px0) / ppu, (py1 - py0) / ppu};
  return true;
}

std::vector<std::vector<Vector2>> SpriteShatter::VoronoiCells(Rect area, int points, int subSteps, uint32_t seed) {
  // The negated tests also turn away NaN sizes.
  if (!(area.width > 0) || !(area.height > 0)) return {};
  RandomStream rng(seed);
  // Half the budget for sites: a cell of more than kMaxVertices corners becomes two fragments.
  points = std::clamp(points, 1, kMaxFragments / 2);
  subSteps = std::clamp(subSteps, 0, 8);
  Poly region = RectPoly(area);
  std::vector<Vector2> sites;
  sites.reserve(static_cast<size_t>(points));
  // Elements in braces are evaluated left to right, so x is drawn before y and a seed pairs its
  // numbers the same way under any compiler.
  for (int i = 0; i < points; ++i)
    sites.push_back({area.x + rng.value() * area.width, area.y + rng.value() * area.height});
  std::vector<Poly> cells = fx::VoronoiCells(region, sites);
  for (int step = 0; step < subSteps; ++step) {
    // Three sites turn a cell into at most three, so a round runs only if the tripled count fits
    // in 256: 85 cells may go on, 86 stop with the cells they have.
    if (cells.size() * 3 > static_cast<size_t>(kMaxFragments / 2)) {
      Log::Warning("SpriteShatter: further split rounds skipped at " + std::to_string(cells.size()) + " cells");
      break;
    }
    std::vector<Poly> next;
    for (const Poly& cell : cells) {
      std::vector<Vector2> sub;
      for (int k = 0; k < 3; ++k) sub.push_back(fx::SampleConvex(cell, rng));
      std::vector<Poly> parts = fx::VoronoiCells(cell, sub);
      // A cell that could not be split is kept whole, so no hole opens in the outline.
      if (parts.empty()) next.push_back(cell);
      for (Poly& p : parts) next.push_back(std::move(p));
    }
    cells = std::move(next);
  }
  // The weld distance follows the shorter side: a 2x1 area welds at 0.0001, and Finish then drops
  // cells of area 1e-8 or less.
  float weld = std::min(area.width, area.height) * 1e-4f;
  return Finish(cells, weld);
}

std::vector<std::vector<Vector2>> SpriteShatter::TriangleCells(Rect area, int points, uint32_t seed) {
  if (!(area.width > 0) || !(area.height > 0)) return {};
  RandomStream rng(seed);
  // n inner points make 2n + 2 triangles.
  points = std::clamp(points, 0, kMaxFragments / 2 - 1);
  // The four corners go in first, so zero inner points still give two triangles covering the rect.
  std::vector<Vector2> pts = RectPoly(area);
  // Kept off the border, where a point would make slivers.
  float mx = area.width * 0.02f, my = area.height * 0.02f;
  for (int i = 0; i < points; ++i)
    pts.push_back({area.x + mx + rng.value() * (area.width - 2 * mx), area.y + my + rng.value() * (area.height - 2 * my)});
  float weld = std::min(area.width, area.height) * 1e-4f;
  return Finish(fx::DelaunayTriangles(pts), weld);
}

std::vector<Object*> SpriteShatter::SplitVoronoi(Object* source, int points, int subSteps, uint32_t seed,
                                                 ShatterOutline outline) {
  Rect area;
  if (!SourceArea(source, outline, "SplitVoronoi", &area)) return {};
  return Build(source, VoronoiCells(area, points, subSteps, seed), "SplitVoronoi");
}

std::vector<Object*> SpriteShatter::SplitTriangles(Object* source, int points, uint32_t seed, ShatterOutline outline) {
  Rect area;
  if (!SourceArea(source, outline, "SplitTriangles", &area)) return {};
  return Build(source, TriangleCells(area, points, seed), "SplitTriangles");
}

// Null entries, objects without a ShatterFragment and fragments whose source is gone are passed
// over, so a mixed list is fine.
void SpriteShatter::Reassemble(const std::vector<Object*>& fragments, bool park) {
  for (Object* f : fragments) {
    if (!f) continue;
    auto* sf = f->GetComponent<ShatterFragment>();
    Object* src = sf ? sf->source.Get() : nullptr;
    if (!src) continue;
    // The parent comes first because the rest pose is local to the source. The world pose need not
    // be kept, as the next two calls overwrite it.
    f->transform()->SetParent(src->transform(), false);
    f->transform()->SetLocalPositionAndRotation(sf->restPosition, sf->restRotation);
    f->transform()->SetLocalScale(sf->restScale);
    if (auto* rb = f->GetComponent<Rigidbody2D>()) {
      rb->set_velocity(Vector2::zero());
      rb->set_angularVelocity(0.0f);
    }
    if (park) f->SetActive(false);
  }
}

void SpriteShatter::Release(const std::vector<Object*>& fragments) {
  for (Object* f : fragments) {
    if (!f) continue;
    // The ShatterFragment keeps its source and rest pose, so Reassemble can still bring a released
    // fragment back.
    f->transform()->SetParent(nullptr, true);
    f->SetActive(true);
  }
  // Shown fragments take forces at once (an explosion follows straight away).
  if (!fragments.empty()) Physics2D::SyncTransforms();
}

}  // namespace eng

/*
 * Keeps the set of enabled renderers, puts it in draw order once a frame and turns it into one
 * draw list for the display. Renderers enter and leave through Register and Unregister, called
 * from OnEnable, OnDisable and the destructor; the module's Draw phase then runs RenderFrame,
 * which builds the list with BuildFrame and submits it. These paths share the single State behind
 * S(), whose cached order is rebuilt after a membership change. DrawToTexture stands apart: it
 * draws a caller's own renderers into a local list and rasterises that on the CPU.
 */
#include "engine/render/renderer.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/display.h"
#include "engine/render/display_backend.h"
#include "engine/render/renderer2d.h"
#include "engine/render/soft_raster.h"
#include "engine/render/sorting.h"

namespace eng {

namespace {

// Raised before it is read, so the first renderer gets serial 1 and later ones get larger values.
uint64_t g_rendererSerial = 0;

// The sort keys are copied out of the renderer, so comparing two entries needs no matrix or layer
// lookup.
struct Entry {
  int layer;
  int order;
  float z;
  uint64_t serial;
  Renderer2D* r;
};

// Serials differ between renderers, so no two entries tie completely and the unstable std::sort
// still gives a repeatable order.
bool Before(const Entry& a, const Entry& b) {
  if (a.layer != b.layer) return a.layer < b.layer;
  if (a.order != b.order) return a.order < b.order;
  if (a.z != b.z) return a.z > b.z;  // farther from the camera (larger z) first
  return a.serial < b.serial;
}

struct OverlaySlot {
  int order;
  int handle;
  OverlayDrawer fn;
};

struct State {
  std::vector<Renderer2D*> active;  // unordered; Renderer2D::listIndex_ points in here
  std::vector<Entry> entries;       // last frame's order
  // Set by Register and Unregister; tells SortEntries that entries no longer matches active and
  // must be refilled.
  bool membershipChanged = false;
  std::vector<std::shared_ptr<OverlaySlot>> overlays;
  std::vector<std::shared_ptr<OverlaySlot>> overlayRun;  // the drawers of the frame being built
  // Starts at 1 because AddOverlayDrawer returns 0 for a refused drawer.
  int nextHandle = 1;
  DrawList frame;
};

State& S() {
  static State s;
  return s;
}

class RenderModule final : public EngineModule {
 public:
  void OnPhase(Phase p) override {
    if (p == Phase::Draw) {
      if (Display::isOpen()) Renderer::RenderFrame();
    } else if (p == Phase::EndOfFrame) {
      detail::DisplayEndFrame();
    }
  }
  // After every other drawing-phase module (layout, animation write-back) and end-of-frame wait.
  int order() const override { return 1000; }
};

RenderModule& Module() {
  static RenderModule m;
  return m;
}

// Refreshes the keys of each entry on every call, since moving a renderer or changing its order
// does not notify this module. Only the set of pointers is cached, in last frame's order, which is
// usually still nearly sorted.
void SortEntries(State& s) {
  if (s.membershipChanged) {
    s.entries.clear();
    s.entries.reserve(s.active.size());
    for (Renderer2D* r : s.active) s.entries.push_back({0, 0, 0, 0, r});
    s.membershipChanged = false;
  }
  for (Entry& e : s.entries) {
    e.layer = SortingLayers::GetLayerValueFromID(e.r->sortingLayerID());
    e.order = e.r->sortingOrder();
    const Transform* t = e.r->transform();
    // The translation part of the matrix, so z is the world depth of the object's origin.
    float z = t ? t->localToWorldMatrix().m[2][3] : 0.0f;
    // A NaN compares false both ways and would break the strict ordering that std::sort relies on.
    e.z = std::isfinite(z) ? z : 0.0f;
    e.serial = e.r->creationOrder();
  }
  // Usually nothing moved in the order: one pass proves it and the sort is skipped.
  if (!std::is_sorted(s.entries.begin(), s.entries.end(), Before)) std::sort(s.entries.begin(), s.entries.end(), Before);
}

}  // namespace

// ---------------------------------------------------------------- DrawContext

bool DrawContext::AllOutside(const Vector2* p, int n) const {
  // Each flag survives only while all points lie strictly beyond that side. With a screen spanning
  // x 0 to 100, points at -5 and -1 keep left true, while -5 and 105 clear both left and right,
  // since the shape may cross the view. A false result is therefore no proof of visibility. With n
  // of 0 the answer is true.
  bool left = true, right = true, below = true, above = true;
  float x1 = screen.x + screen.width, y1 = screen.y + screen.height;
  for (int i = 0; i < n; ++i) {
    left = left && p[i].x < screen.x;
    right = right && p[i].x > x1;
    below = below && p[i].y < screen.y;
    above = above && p[i].y > y1;
  }
  return left || right || below || above;
}

// ---------------------------------------------------------------- Renderer2D

Renderer2D::Renderer2D() : serial_(++g_rendererSerial) { SetTickFlags(kTickNone); }

// Covers a renderer destroyed while still listed; if OnDisable already ran, Unregister returns at
// once.
Renderer2D::~Renderer2D() { Renderer::Unregister(this); }

void Renderer2D::OnEnable() { Renderer::Register(this); }
void Renderer2D::OnDisable() { Renderer::Unregister(this); }

void Renderer2D::set_sortingLayerID(int id) {
  // A refused id leaves the previous layer in place.
  if (!SortingLayers::IsValid(id)) {
    Log::Warning("Renderer: unknown sorting layer id " + std::to_string(id));
    return;
  }
  sortingLayerID_ = id;
}

std::string Renderer2D::sortingLayerName() const {
  std::string n = SortingLayers::IDToName(sortingLayerID_);
  return n.empty() ? std::string("Default") : n;
}

void Renderer2D::set_sortingLayerName(std::string_view name) {
  int id = SortingLayers::NameToID(name);
  if (id < 0) {
    Log::Warning("Renderer: unknown sorting layer \"" + std::string(name) + "\"");
    return;
  }
  sortingLayerID_ = id;
}

// ---------------------------------------------------------------- Renderer

void Renderer::Register(Renderer2D* r) {
  // A second call must not add a second slot, as listIndex_ can point at just one.
  if (r->listIndex_ >= 0) return;
  State& s = S();
  r->listIndex_ = static_cast<int>(s.active.size());
  s.active.push_back(r);
  s.membershipChanged = true;
}

// Removes in constant time by moving the last renderer into the gap: taking A out of [A, B, C]
// leaves [C, B] with C's index set to 0. When r is itself the last one, its index is first
// rewritten with i, so the reset to -1 has to come afterwards.
void Renderer::Unregister(Renderer2D* r) {
  if (r->listIndex_ < 0) return;
  State& s = S();
  int i = r->listIndex_;
  Renderer2D* last = s.active.back();
  s.active[i] = last;
  last->listIndex_ = i;
  s.active.pop_back();
  r->listIndex_ = -1;
  s.membershipChanged = true;
  // The cached order must not keep a pointer to a renderer that may be freed next.
  s.entries.clear();
}

int Renderer::AddOverlayDrawer(int order, OverlayDrawer drawer) {
  State& s = S();
  if (!drawer) {
    Log::Warning("Renderer::AddOverlayDrawer: empty drawer ignored");
    return 0;
  }
  int h = s.nextHandle++;
  // upper_bound lands after equal orders: adding 10 to 10, 20 goes between them, which keeps ties
  // in the order they were added.
  auto it = std::upper_bound(s.overlays.begin(), s.overlays.end(), order,
                             [](int o, const std::shared_ptr<OverlaySlot>& slot) { return o < slot->order; });
  s.overlays.insert(it, std::make_shared<OverlaySlot>(OverlaySlot{order, h, std::move(drawer)}));
  return h;
}

// A handle that matches no slot, 0 included, removes nothing.
void Renderer::RemoveOverlayDrawer(int handle) {
  auto& v = S().overlays;
  v.erase(std::remove_if(v.begin(), v.end(), [&](const std::shared_ptr<OverlaySlot>& o) { return o->handle == handle; }),
          v.end());
}

// Without a main camera, or with an empty viewport, the background and world are skipped but the
// overlays still run.
void Renderer::BuildFrame(DrawList& out, int width, int height) {
  State& s = S();
  out.Clear();
  SortEntries(s);
  Camera* cam = Camera::main();
  if (cam) {
    Rect vp = cam->pixelRect();
    if (vp.width > 0 && vp.height > 0) {
      // A viewport that covers the whole target needs no clip.
      bool partial = vp.x > 0 || vp.y > 0 || vp.width < width || vp.height < height;
      if (partial)
        out.PushClip({Mathf::FloorToInt(vp.x), Mathf::FloorToInt(vp.y), Mathf::CeilToInt(vp.width),
                      Mathf::CeilToInt(vp.height)});
      // Alpha is forced to 1 so the background is opaque whatever alpha the camera's colour
      // carries.
      out.AddQuad(nullptr, vp, cam->backgroundColor.WithAlpha(1.0f));
      DrawContext ctx{out, cam->WorldToScreenMap(), vp};
      for (const Entry& e : s.entries) e.r->Draw(ctx);
      if (partial) out.PopClip();
    }
  }
  // A drawer may add or remove drawers while it runs: each runs from a shared hold on its slot,
  // which the list may drop meanwhile. The snapshot's storage is kept between frames.
  std::vector<std::shared_ptr<OverlaySlot>>& run = s.overlayRun;
  run.assign(s.overlays.begin(), s.overlays.end());
  for (const auto& o : run) {
    // A drawer that throws a standard exception is logged and the next ones still run; triangles
    // it had already added stay in the list.
    try {
      o->fn(out, width, height);
    } catch (const std::exception& e) {
      Log::Exception(std::string("Overlay drawer: ") + e.what());
    }
  }
  // Drops the shared holds, so a drawer removed during the run can be destroyed now that no drawer
  // is executing.
  run.clear();
}

void Renderer::RenderFrame() {
  State& s = S();
  BuildFrame(s.frame, Display::width(), Display::height());
  detail::DisplaySubmit(s.frame);
}

std::shared_ptr<Texture> Renderer::DrawToTexture(const std::vector<Renderer2D*>& renderers, Rect world, int w, int h) {
  w = std::clamp(w, 1, 8192);
  h = std::clamp(h, 1, 8192);
  auto out = Texture::Create(w, h);
  // Written as a negated test so that a NaN size is refused along with zero and negative ones,
  // before the divisions below.
  if (!(world.width > 0) || !(world.height > 0)) return out;
  DrawList list;
  ScreenMap map;
  // Maps the world rectangle onto the texture as scale and offset. With world.x 2, world.width 4
  // and w 100, the scale is 25 and the offset -50, so world x 4 lands on pixel 50.
  map.m[0][0] = static_cast<float>(w) / world.width;
  map.m[0][3] = -world.x * map.m[0][0];
  map.m[1][1] = static_cast<float>(h) / world.height;
  map.m[1][3] = -world.y * map.m[1][1];
  DrawContext ctx{list, map, Rect{0, 0, static_cast<float>(w), static_cast<float>(h)}};
  for (Renderer2D* r : renderers)
    if (r) r->Draw(ctx);
  // The list's own texture copies, made once per texture.
  std::vector<std::pair<const Texture*, std::unique_ptr<detail::SoftTexture>>> copies;
  auto lookup = [&copies](const Texture* t) -> const detail::SoftTexture* {
    // Copies are held by unique_ptr, so a pointer handed out earlier stays good when the vector
    // grows.
    for (auto& [k, v] : copies)
      if (k == t) return v.get();
    copies.emplace_back(t, std::make_unique<detail::SoftTexture>());
    copies.back().second->CopyFrom(*t);
    return copies.back().second.get();
  };
  std::vector<uint32_t> px(static_cast<size_t>(w) * h, 0u);
  auto* frame = reinterpret_cast<uint8_t*>(px.data());
  detail::SoftRaster::Draw(list, frame, w, h, w * 4, lookup);
  // Drawn over clear black, the colours come out multiplied by their alpha: back to straight.
  std::vector<Color> pixels(px.size(), Color::clear());
  for (int row = 0; row < h; ++row)
    for (int x = 0; x < w; ++x) {
      const uint32_t p = px[static_cast<size_t>(row) * w + x];
      const int a = static_cast<int>(p >> 24);
      // The rasteriser stores the top row first and the texture takes its bottom row first, so
      // rows are flipped: with h of 4, row 0 goes to row 3.
      Color& c = pixels[static_cast<size_t>(h - 1 - row) * w + x];
      // Leaves the pixel clear and keeps the division by alpha below away from zero.
      if (a == 0) continue;
      // Divides by alpha with rounding: a stored 64 at alpha 128 gives (64 * 255 + 64) / 128 =
      // 128. The cap holds back results that rounding pushes above 255.
      auto un = [a](uint32_t v) { return std::min(255, (static_cast<int>(v & 0xff) * 255 + a / 2) / a); };
      c = Color::FromBytes(un(p), un(p >> 8), un(p >> 16), a);
    }
  out->SetPixels(pixels);
  return out;
}

const DrawList& Renderer::lastFrame() { return S().frame; }

// Returns one shared vector that the next call refills. Unregister empties the cached entries, so
// after a removal the order is empty until the next BuildFrame.
const std::vector<Renderer2D*>& Renderer::drawOrder() {
  static std::vector<Renderer2D*> out;
  out.clear();
  for (const Entry& e : S().entries) out.push_back(e.r);
  return out;
}

int Renderer::activeRendererCount() { return static_cast<int>(S().active.size()); }

void Renderer::Install() {
  Engine::Get().AddModule(&Module());
}

void Renderer::Uninstall() { Engine::Get().RemoveModule(&Module()); }

// Active renderers stay registered and handle numbering carries on.
void Renderer::ResetForTests() {
  State& s = S();
  s.overlays.clear();
  s.frame.Clear();
  SortingLayers::ResetForTests();
}

}  // namespace eng

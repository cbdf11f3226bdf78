/*
 * Paints a handful of sprites in code and arranges them, with lines, a camera and three small
 * behaviours, into a test scene. BuildDemoScene drives it all: each sprite function fills a
 * texture through Painter, Finish turns it into a sprite, and AddSprite or AddLine puts it on an
 * object. After that the components run on their own, each working only from its own fields, game
 * time and the current touches. Texture rows count upwards from the bottom, and the layout relies
 * on 16 pixels making one world unit.
 */
#include "app/demo_scene.h"

#include <cmath>
#include <memory>

#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"

namespace app {

using eng::Color;
using eng::Object;
using eng::Sprite;
using eng::SpriteRenderer;
using eng::Texture;
using eng::Vector2;
using eng::Vector3;

namespace {

constexpr float kPi = 3.14159265f;

// Small painting kit: filled shapes with a one-pixel darker outline, as the game's art has.
struct Painter {
  // Held by reference, so the texture must outlive the painter; the sprite functions keep it in a
  // shared pointer for that long.
  Texture& t;

  // Does no clipping of its own: every coordinate goes straight to SetPixel, so callers pass
  // rectangles that fit the texture. A zero or negative size paints nothing.
  void Rect(int x0, int y0, int w, int h, Color fill) {
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) t.SetPixel(x, y, fill);
  }
  void OutlinedRect(int x0, int y0, int w, int h, Color fill, Color edge) {
    // Paints the whole area in the edge colour, then covers all but a one-pixel rim. At a width or
    // height of 2 or less the inner rectangle is empty and only edge colour remains.
    Rect(x0, y0, w, h, edge);
    Rect(x0 + 1, y0 + 1, w - 2, h - 2, fill);
  }
  // Disc centred on the middle of the texture's pixels (cx, cy may be half-integers).
  void Disc(float cx, float cy, float r, Color fill, Color edge) {
    for (int y = 0; y < t.height(); ++y)
      for (int x = 0; x < t.width(); ++x) {
        // Distance is measured from the pixel's middle, hence the added 0.5. With centre (8, 8)
        // and radius 8, pixel (15, 8) lies at (7.5, 0.5), about 7.52 away, so it falls in the
        // outer one-pixel ring and gets the edge colour.
        float dx = static_cast<float>(x) + 0.5f - cx, dy = static_cast<float>(y) + 0.5f - cy;
        float d = std::sqrt(dx * dx + dy * dy);
        if (d <= r - 1.0f) t.SetPixel(x, y, fill);
        else if (d <= r) t.SetPixel(x, y, edge);
      }
  }
};

// Deterministic speckle so the demo never draws from the game's generator.
uint32_t Hash(int x, int y) {
  // The casts to unsigned make the multiplications wrap; in signed arithmetic the overflow would
  // be undefined. The same pixel gives the same value on every run, which keeps screenshots
  // comparable.
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

// Last step of each sprite function: painting has to be finished before this, since Apply is
// called here once, ahead of creating the sprite.
std::shared_ptr<Sprite> Finish(const std::shared_ptr<Texture>& tex, const char* name) {
  tex->name = name;
  tex->Apply();
  auto s = Sprite::Create(tex);
  s->name = name;
  return s;
}

std::shared_ptr<Sprite> GroundSprite() {
  auto tex = Texture::Create(384, 40);
  Painter p{*tex};
  const Color dirt = Color::FromBytes(134, 92, 58), dirtDark = Color::FromBytes(104, 70, 44);
  const Color grass = Color::FromBytes(92, 178, 72), grassDark = Color::FromBytes(62, 138, 52);
  p.Rect(0, 0, 384, 40, dirt);
  // Speckles about one dirt pixel in eleven. The loop also reaches row 33, which the dark grass
  // line below then overwrites.
  for (int y = 0; y < 34; ++y)
    for (int x = 0; x < 384; ++x)
      if (Hash(x, y) % 11 == 0) tex->SetPixel(x, y, dirtDark);
  p.Rect(0, 34, 384, 6, grass);
  for (int x = 0; x < 384; ++x) {
    tex->SetPixel(x, 33, grassDark);
    // 99 is not a row of this 40-pixel texture; it only picks a hash sequence apart from the
    // speckle's. About a third of the columns get a second dark pixel, which makes the grass edge
    // ragged.
    if (Hash(x, 99) % 3 == 0) tex->SetPixel(x, 34, grassDark);
  }
  return Finish(tex, "DemoGround");
}

std::shared_ptr<Sprite> CrateSprite() {
  auto tex = Texture::Create(16, 16);
  Painter p{*tex};
  const Color wood = Color::FromBytes(196, 142, 78), edge = Color::FromBytes(110, 70, 34);
  p.OutlinedRect(0, 0, 16, 16, wood, edge);
  p.Rect(1, 7, 14, 2, edge);  // middle plank
  for (int i = 1; i < 15; ++i) tex->SetPixel(i, i, edge);  // brace
  return Finish(tex, "DemoCrate");
}

std::shared_ptr<Sprite> BallSprite() {
  auto tex = Texture::Create(16, 16);
  Painter p{*tex};
  p.Disc(8, 8, 8, Color::FromBytes(226, 64, 64), Color::FromBytes(120, 24, 30));
  p.Disc(5.5f, 10.5f, 2.5f, Color::FromBytes(250, 170, 160), Color::FromBytes(250, 170, 160));  // shine
  return Finish(tex, "DemoBall");
}

std::shared_ptr<Sprite> SunSprite() {
  auto tex = Texture::Create(40, 40);
  Painter p{*tex};
  p.Disc(20, 20, 20, Color::FromBytes(255, 214, 64), Color::FromBytes(230, 150, 40));
  return Finish(tex, "DemoSun");
}

// Four coloured blades around a hub, so its turning shows.
std::shared_ptr<Sprite> PinwheelSprite() {
  auto tex = Texture::Create(32, 32);
  const Color blades[4] = {Color::FromBytes(240, 84, 84), Color::FromBytes(84, 140, 240),
                           Color::FromBytes(250, 210, 70), Color::FromBytes(90, 200, 110)};
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      // The centre (16, 16) lies on a pixel corner, so no pixel has a zero offset and atan2 always
      // gets a real direction.
      float dx = static_cast<float>(x) + 0.5f - 16, dy = static_cast<float>(y) + 0.5f - 16;
      float r = std::sqrt(dx * dx + dy * dy);
      if (r > 16) continue;
      float a = std::atan2(dy, dx);
      // atan2 gives -pi to pi; shifting the negative half makes the angle run from 0 to a full
      // turn, so the division below yields quarters 0 to 3. The remainder keeps the index inside
      // blades even if rounding reaches a full turn.
      if (a < 0) a += 2 * kPi;
      int quadrant = static_cast<int>(a / (kPi / 2)) % 4;
      float inQuadrant = a - static_cast<float>(quadrant) * (kPi / 2);
      // Each blade fills the first part of its quarter and narrows outwards.
      if (inQuadrant < (kPi / 2) * (1.0f - r / 24.0f)) tex->SetPixel(x, y, blades[quadrant]);
    }
  // Drawn after the blades, so the hub covers the point where they meet.
  Painter{*tex}.Disc(16, 16, 3, Color::FromBytes(240, 240, 240), Color::FromBytes(90, 90, 90));
  return Finish(tex, "DemoPinwheel");
}

std::shared_ptr<Sprite> MarkerSprite() {
  auto tex = Texture::Create(16, 16);
  Painter p{*tex};
  p.Disc(8, 8, 8, Color(1, 1, 1, 0.85f), Color(0.1f, 0.1f, 0.1f, 1));
  // Writes clear pixels over the middle of the first disc, which leaves a ring: white from 5 to 7
  // pixels out, with a dark line on both sides. Swapping the two discs would fill the hole again.
  p.Disc(8, 8, 5, Color(0, 0, 0, 0), Color(0.1f, 0.1f, 0.1f, 1));
  return Finish(tex, "DemoMarker");
}

// The position is local, so with a parent it is an offset from that parent. The sprite may be
// shared between objects, as the three crates do.
Object* AddSprite(const char* name, std::shared_ptr<Sprite> sprite, Vector3 pos, int order, Object* parent = nullptr) {
  Object* o = Object::Create(name, parent);
  o->transform()->SetLocalPosition(pos);
  auto* r = o->AddComponent<SpriteRenderer>(std::move(sprite));
  r->set_sortingOrder(order);
  return o;
}

eng::LineRenderer* AddLine(const char* name, const std::vector<Vector3>& points, float width, Color a, Color b,
                           int order) {
  Object* o = Object::Create(name);
  auto* line = o->AddComponent<eng::LineRenderer>();
  line->SetPositions(points);
  line->set_widthMultiplier(width);
  line->startColor = a;
  line->endColor = b;
  line->set_sortingOrder(order);
  return line;
}

}  // namespace

// Scaling by the frame time keeps the rate independent of the frame rate: 90 degrees per second
// turns 1.5 degrees in a frame of 1/60 s.
void Spinner::Update() { transform()->Rotate({0, 0, speed_ * eng::Time::deltaTime()}); }

// Taken at Start rather than in the constructor, so a position set after adding the component
// still counts.
void Bobber::Start() { origin_ = transform()->localPosition(); }

void Bobber::Update() {
  // Worked out from total time instead of added up per frame, so the motion cannot drift. With
  // period 2 and amplitude 1, at 0.5 s the phase is pi/2 and the offset is +1. A period of zero or
  // less holds the object at its origin.
  float phase = period_ > 0 ? 2 * kPi * eng::Time::time() / period_ : 0.0f;
  transform()->SetLocalPosition(origin_ + Vector3{0, amplitude_ * std::sin(phase), 0});
}

void TouchMarkers::Start() {
  auto sprite = MarkerSprite();
  for (int i = 0; i < 4; ++i) {
    Object* m = AddSprite(("Marker" + std::to_string(i)).c_str(), sprite, {}, 100, gameObject());
    // Markers start hidden; LateUpdate shows one once a touch takes its place in the list.
    m->SetActive(false);
    markers_.emplace_back(m);
  }
}

void TouchMarkers::LateUpdate() {
  eng::Camera* cam = eng::Camera::main();
  const auto& touches = eng::Input::touches();
  for (size_t i = 0; i < markers_.size(); ++i) {
    // The reference comes back null when the marker object is gone, and that slot is then skipped.
    Object* m = markers_[i].Get();
    if (!m) continue;
    // Marker i follows the touch at index i, not a finger id, so a finger may change marker when
    // an earlier one lifts. The index test comes before the phase tests because touches is often
    // shorter than markers_.
    bool show = cam && i < touches.size() && touches[i].phase != eng::TouchPhase::Ended &&
                touches[i].phase != eng::TouchPhase::Canceled;
    if (show) {
      Vector3 w = cam->ScreenToWorldPoint({touches[i].position.x, touches[i].position.y, 0});
      // Only x and y are taken from the camera's answer; z is set to 0, the plane of the other
      // objects.
      m->transform()->SetPosition({w.x, w.y, 0});
    }
    if (m->activeSelf() != show) m->SetActive(show);
  }
}

void BuildDemoScene() {
  Object* camObj = Object::Create("Main Camera");
  camObj->set_tag("MainCamera");
  camObj->transform()->SetPosition({0, 0, -10});
  auto* cam = camObj->AddComponent<eng::Camera>();
  cam->set_orthographicSize(5);
  cam->backgroundColor = Color::FromBytes(132, 196, 238);

  AddSprite("Sun", SunSprite(), {-6.5f, 3.0f, 0}, -10);
  AddSprite("Ground", GroundSprite(), {0, -3.75f, 0}, 0);  // its top edge sits at y = -2.5

  Object* crates = Object::Create("Crates");
  // The crates' positions are relative to this parent: the lower two stand at x = -3 and -2 with
  // their bottoms on the ground at y = -2.5, and the third rests across them at x = -2.5.
  crates->transform()->SetPosition({-3, 0, 0});
  auto crate = CrateSprite();
  AddSprite("Crate", crate, {0, -2.0f, 0}, 1, crates);
  AddSprite("Crate", crate, {1, -2.0f, 0}, 1, crates);
  AddSprite("Crate", crate, {0.5f, -1.0f, 0}, 1, crates);

  Object* ball = AddSprite("Ball", BallSprite(), {1.5f, -1.0f, 0}, 2);
  // The ball is one unit wide and swings between y = -2 and 0, so at its lowest it just touches
  // the ground.
  ball->AddComponent<Bobber>(1.0f, 2.0f);

  AddLine("Post", {{5, -2.5f, 0}, {5, 1.8f, 0}}, 0.2f, Color::FromBytes(120, 84, 50), Color::FromBytes(150, 108, 66),
          1);
  Object* wheel = AddSprite("Pinwheel", PinwheelSprite(), {5, 2.0f, 0}, 3);
  wheel->AddComponent<Spinner>(90.0f);

  AddLine("Zigzag", {{-8, 4.2f, 0}, {-5, 3.4f, 0}, {-2, 4.4f, 0}, {1, 3.4f, 0}, {4, 4.3f, 0}}, 0.12f,
          Color::FromBytes(255, 120, 200), Color::FromBytes(120, 220, 255), 5);

  Object::Create("Touches")->AddComponent<TouchMarkers>();
}

}  // namespace app

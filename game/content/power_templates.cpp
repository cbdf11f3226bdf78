// Power cursors, bolt, beam, teleport flash and the slicer: pictures painted at start-up, a little
// motion each, and the rows of the cursors' records.
#include "game/content/power_templates.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/paint.h"
#include "engine/render/polygon_renderer.h"
#include "game/content/effect_templates.h"
#include "game/content/procedural_art.h"
#include "game/framework/object_template.h"
#include "game/framework/pool_manager.h"
#include "game/sandbox/object_core.h"
#include "game/sandbox/power_systerm.h"

namespace content {
namespace {

using art::Hex;
using eng::Color;
using eng::Object;
using eng::Vector2;
using eng::Vector3;
namespace Paint = eng::Paint;
using TexPtr = std::shared_ptr<eng::Texture>;

const Color kClear{0, 0, 0, 0};
// Above every order the templates here use, the highest being the beam end's flash at +22. The
// water band sits 5 lower, at +25, so it is still over the bolt but under the other cursors'
// pictures.
constexpr int kCursorOrder = art::kOrderEffects + 30;

// Tests each pixel by its centre, hence the half-pixel offset: in a 24-wide texture the middle,
// 12, falls between the pixel centres 11.5 and 12.5, so the ring comes out symmetrical. The band
// reaches inwards from r, so r 10.5 with thickness 1.6 paints distances 8.9 to 10.5.
void Ring(eng::Texture& t, float cx, float cy, float r, float thickness, Color c) {
  for (int y = 0; y < t.height(); ++y)
    for (int x = 0; x < t.width(); ++x) {
      const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
      if (d <= r && d >= r - thickness) t.SetPixel(x, y, c);
    }
}

// A crosshair: a ring, four ticks with a gap at the centre and a centre dot.
TexPtr Crosshair(Color c, Color light) {
  const int n = 24;
  TexPtr t = art::NewTexture(n, n);
  Ring(*t, n / 2.0f, n / 2.0f, 10.5f, 1.6f, c);
  // Each tick is 7 long and stops three pixels short of the dot: the lower one fills rows 1 to 7,
  // rows 8 to 10 stay empty, and the dot takes 11 and 12.
  Paint::FillRect(*t, {11, 1, 2, 7}, c);
  Paint::FillRect(*t, {11, 16, 2, 7}, c);
  Paint::FillRect(*t, {1, 11, 7, 2}, c);
  Paint::FillRect(*t, {16, 11, 7, 2}, c);
  Paint::FillRect(*t, {11, 11, 2, 2}, light);
  return t;
}

// The streak is faint and one pixel thin at its left end, full and two pixels thick to the right.
// Alpha runs from 0.45 at x 0 to 1.0 at x 19, so the bright head leads when the streak moves
// towards +x.
TexPtr Streak(Color c) {
  TexPtr t = art::NewTexture(20, 2);
  for (int x = 0; x < 20; ++x) {
    const Color px(c.r, c.g, c.b, 0.45f + 0.55f * x / 19.0f);
    t->SetPixel(x, 0, px);
    if (x > 4) t->SetPixel(x, 1, px);
  }
  return t;
}

// A spiral of two arms, bright at the centre: the gravity vortex.
TexPtr Vortex() {
  const int n = 40;
  TexPtr t = art::NewTexture(n, n);
  const Color dark = art::palette::kViolet, light = Hex(0xC89BFF);
  for (int arm = 0; arm < 3; ++arm)
    for (float s = 0.0f; s < 1.0f; s += 0.004f) {
      // The arms start a third of a turn apart and each winds through 7 radians, a little over one
      // full turn. The radius grows from 2 to almost 19 while the dots shrink from 1.4 towards
      // 0.8, which keeps the outer end just inside the 20-pixel half width.
      const float a = arm * 2.0943951f + s * 7.0f;
      const float r = 2.0f + s * 17.0f;
      Paint::FillCircle(*t, n / 2.0f + std::cos(a) * r, n / 2.0f + std::sin(a) * r, 1.4f - s * 0.6f,
                        s < 0.4f ? light : dark);
    }
  // Painted last, so that the dark core covers the inner ends of the arms, which begin at radius
  // 2.
  Paint::FillCircle(*t, n / 2.0f, n / 2.0f, 3.0f, Hex(0x1A0638));
  return t;
}

TexPtr Flame() {
  TexPtr t = art::NewTexture(16, 22);
  Paint::FillEllipse(*t, {1, 0, 14, 14}, art::palette::kFire);
  for (int y = 10; y < 22; ++y) {
    // The tip narrows linearly from a half width of 7 at y 10, inside the round body, to about
    // 0.58 at y 21, where two pixels are still filled. Starting within the ellipse leaves no seam
    // between body and tip.
    const float half = 7.0f * (1.0f - (y - 10) / 12.0f);
    for (int x = 0; x < 16; ++x)
      if (std::fabs(x + 0.5f - 8.0f) < half) t->SetPixel(x, y, art::palette::kFire);
  }
  Paint::FillEllipse(*t, {4, 1, 8, 9}, art::palette::kFireLight);
  Paint::FillEllipse(*t, {6, 2, 4, 4}, Hex(0xFFFFFF));
  return t;
}

TexPtr Snowflake() {
  const int n = 24;
  TexPtr t = art::NewTexture(n, n);
  const Color c = art::palette::kIce, w = Hex(0xFFFFFF);
  for (int k = 0; k < 6; ++k) {
    // Six spokes, 60 degrees apart. Each carries two white barbs that start at radius 6 and lean
    // 0.7 radians to either side of the spoke's direction.
    const float a = k * 1.0471976f;
    const float ex = n / 2.0f + std::cos(a) * 10.5f, ey = n / 2.0f + std::sin(a) * 10.5f;
    Paint::Line(*t, n / 2, n / 2, static_cast<int>(ex), static_cast<int>(ey), c);
    const float bx = n / 2.0f + std::cos(a) * 6.0f, by = n / 2.0f + std::sin(a) * 6.0f;
    for (float side : {-0.7f, 0.7f})
      Paint::Line(*t, static_cast<int>(bx), static_cast<int>(by), static_cast<int>(bx + std::cos(a + side) * 3.5f),
                  static_cast<int>(by + std::sin(a + side) * 3.5f), w);
  }
  Paint::FillCircle(*t, n / 2.0f, n / 2.0f, 2.0f, w);
  return t;
}

// One period of the water's wavy band: deep blue below, a light crest on top.
TexPtr WaterBand() {
  TexPtr t = art::NewTexture(32, 24);
  for (int x = 0; x < 32; ++x) {
    // One full sine over the 32 columns, so the right edge meets the left edge of the next copy.
    // The surface stays between rows 18 and 22 of 24; at x 8 it peaks at 22 and the crest takes
    // rows 21 and 22.
    const int top = 20 + static_cast<int>(std::round(2.0f * std::sin(x / 32.0f * 6.2831853f)));
    for (int y = 0; y <= top; ++y)
      t->SetPixel(x, y, y >= top - 1 ? Color(0.75f, 0.92f, 1.0f, 0.85f) : Color(0.16f, 0.45f, 0.95f, 0.55f + 0.2f * y / 24.0f));
  }
  return t;
}

TexPtr TeleportRing() {
  const int n = 28;
  TexPtr t = art::NewTexture(n, n);
  Ring(*t, n / 2.0f, n / 2.0f, 13.0f, 2.0f, Hex(0x5AF0FF));
  Ring(*t, n / 2.0f, n / 2.0f, 9.0f, 1.0f, Hex(0xC8FBFF));
  // The dots lie in the middle of the outer ring's band, 11 to 13. They also make the spin
  // visible, since plain rings look the same at every angle.
  for (int k = 0; k < 4; ++k) {
    const float a = k * 1.5707963f + 0.4f;
    Paint::FillCircle(*t, n / 2.0f + std::cos(a) * 12.0f, n / 2.0f + std::sin(a) * 12.0f, 1.8f, Hex(0xFFFFFF));
  }
  return t;
}

TexPtr Column() {
  TexPtr t = art::NewTexture(12, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 12; ++x) {
      // Brightness falls from 0.92 beside the middle to 0.08 at the side edges, and alpha also
      // drops with height, from full strength at y 0 to about 0.31 of it in the top row.
      const float across = 1.0f - std::fabs(x + 0.5f - 6.0f) / 6.0f;
      const float up = 1.0f - y / 64.0f;
      t->SetPixel(x, y, Color(0.35f + 0.65f * across, 0.95f, 1.0f, across * (0.3f + 0.7f * up)));
    }
  return t;
}

TexPtr Flash(Color c, Color light) {
  const int n = 16;
  TexPtr t = art::NewTexture(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float dx = x + 0.5f - n / 2.0f, dy = y + 0.5f - n / 2.0f;
      const float a = std::atan2(dy, dx);
      // The cubed cosine of three times the angle gives six rays, with a radius between 3 in the
      // gaps and 7.5 at the tips. The light core of 2.5 is smaller than the gaps' radius, so it is
      // always a full disc.
      const float r = 3.0f + 4.5f * std::pow(std::fabs(std::cos(a * 3.0f)), 3.0f);
      const float d = std::hypot(dx, dy);
      if (d <= r) t->SetPixel(x, y, d < 2.5f ? light : c);
    }
  return t;
}

// The scale goes on the picture's own transform, where a CursorMotion on the same object picks it
// up as its base on its first update.
Object* Picture(const char* name, Object* parent, const TexPtr& tex, Vector3 at, float scale, int order,
                Vector2 pivot = {0.5f, 0.5f}) {
  Object* o = art::SpriteObject(name, parent, tex, at, order, pivot);
  o->transform()->SetLocalScale({scale, scale, 1.0f});
  return o;
}

// What the numbers mean depends on the kind: speed is degrees per second for Spin, radians per
// second for Pulse and Flicker, and distance per second for Streaks and Waves. Only Pulse and
// Flicker read amount, and only Streaks and Waves read span.
CursorMotion* Motion(Object* o, CursorMotion::Kind kind, float speed, float amount = 0.1f, float span = 1.0f) {
  auto* m = o->AddComponent<CursorMotion>();
  m->kind = kind;
  m->speed = speed;
  m->amount = amount;
  m->span = span;
  return m;
}

// Looks the name up first, so a repeated call returns the registered template instead of
// registering it again. The other template functions here do the same.
const ObjectTemplate* BoltTemplate() {
  if (const ObjectTemplate* t = ObjectTemplate::Find("Bolt")) return t;
  return ObjectTemplate::Register("Bolt", [](Object* root) {
    root->set_layer(kEffectLayer);
    auto* line = root->AddComponent<eng::LineRenderer>();
    // BoltLook lays its points out relative to the strike, with the last one at the local origin,
    // so the line must follow the object's transform.
    line->useWorldSpace = false;
    line->startWidth = 0.22f;
    line->endWidth = 0.12f;
    line->startColor = Hex(0xFFFFFF);
    line->endColor = Hex(0xFFF27A);
    line->blend = eng::BlendMode::Additive;
    line->set_sortingOrder(art::kOrderEffects + 20);
    root->AddComponent<BoltLook>();
    Picture("strike", root, Flash(Hex(0xFFE066), Hex(0xFFFFFF)), Vector3::zero(), 2.0f, art::kOrderEffects + 21);
  });
}

const ObjectTemplate* BeamLineTemplate() {
  if (const ObjectTemplate* t = ObjectTemplate::Find("LaserBeamLine")) return t;
  return ObjectTemplate::Register("LaserBeamLine", [](Object* root) {
    root->set_layer(kEffectLayer);
    auto* line = root->AddComponent<eng::LineRenderer>();
    line->set_positionCount(2);
    line->set_widthMultiplier(0.25f);
    line->startColor = Hex(0xFF2A2A);
    line->endColor = Hex(0xFF7070);
    line->blend = eng::BlendMode::Additive;
    line->set_sortingOrder(art::kOrderEffects + 20);
  });
}

const ObjectTemplate* BeamEndTemplate() {
  if (const ObjectTemplate* t = ObjectTemplate::Find("LaserBeamEnd")) return t;
  return ObjectTemplate::Register("LaserBeamEnd", [](Object* root) {
    root->set_layer(kEffectLayer);
    Object* flash = Picture("flash", root, Flash(Hex(0xFF3A2A), Hex(0xFFFFFF)), Vector3::zero(), 1.6f,
                            art::kOrderEffects + 22);
    // Swings the flash's scale of 1.6 by 35 percent either way, between 1.04 and 2.16.
    Motion(flash, CursorMotion::Kind::Pulse, 14.0f, 0.35f);
    Motion(root, CursorMotion::Kind::Spin, 400.0f);
  });
}

const ObjectTemplate* LaserBeamTemplate() {
  if (const ObjectTemplate* t = ObjectTemplate::Find("LaserBeam")) return t;
  // Both parts are looked up before the beam is registered, so the builder can carry their
  // pointers by value and hand them to each handle it makes.
  const ObjectTemplate* lineT = BeamLineTemplate();
  const ObjectTemplate* endT = BeamEndTemplate();
  return ObjectTemplate::Register("LaserBeam", [lineT, endT](Object* root) {
    root->set_layer(kEffectLayer);
    auto* handle = root->AddComponent<LaserPowerHandle>();
    handle->beamLineTemplate = lineT;
    handle->beamEndTemplate = endT;
    handle->laserBeam = Object::Create("laserBeam", root);
  });
}

const ObjectTemplate* TeleportFlashTemplate() {
  if (const ObjectTemplate* t = ObjectTemplate::Find("TeleportFlash")) return t;
  return ObjectTemplate::Register("TeleportFlash", [](Object* root) {
    root->set_layer(kEffectLayer);
    // The pivot at the foot keeps the column standing on its spot while the flicker changes its
    // height.
    Object* col = Picture("column", root, Column(), Vector3::zero(), 1.0f, art::kOrderEffects + 15, {0.5f, 0.0f});
    Motion(col, CursorMotion::Kind::Flicker, 20.0f, 0.15f);
    root->AddComponent<FadeAway>()->seconds = TeleportPower::kEffectSeconds;
  });
}

// One cursor: a hidden scene object with its class, record and pictures.
template <class T>
T* Cursor(Object* parent, const char* name, PowerData record) {
  Object* o = Object::Create(name, parent);
  o->set_layer(kEffectLayer);
  T* c = o->AddComponent<T>();
  c->Power = record;
  return c;
}

// Damage and DamagePerSecond are written even when left out, as zero. Of the cursors built here
// only lighting passes the first, 25, and only fire the second, 10.
PowerData Record(PowerType type, float scale, float size, float damage = 0.0f, float perSecond = 0.0f) {
  PowerData d;
  d.PowerType = type;
  d.PowerScale = scale;
  d.PowerSize = size;
  d.Damage = damage;
  d.DamagePerSecond = perSecond;
  return d;
}

}  // namespace

// ---------------------------------------------------------------- motions

void CursorMotion::Update() {
  // Unscaled time keeps the cursors moving while the game's time scale is slowed or zero.
  const float dt = eng::Time::unscaledDeltaTime();
  t_ += dt;
  eng::Transform* tr = transform();
  // The base is taken on the first update rather than when the component is added, so a scale set
  // in between still counts. From then on Pulse and Flicker write the scale from this base, and a
  // scale set elsewhere is overwritten.
  if (!hasBase_) {
    base_ = tr->localScale();
    hasBase_ = true;
  }
  switch (kind) {
    case Kind::Spin:
      // The angle is worked out from the total time, not added to the last one, so no error builds
      // up. A negative speed turns the other way: -220 after 2 seconds gives -440, which wraps to
      // -80.
      tr->SetLocalRotation(eng::Quaternion::Euler(0.0f, 0.0f, std::fmod(t_ * speed, 360.0f)));
      break;
    case Kind::Pulse: {
      const float s = 1.0f + amount * std::sin(t_ * speed);
      tr->SetLocalScale({base_.x * s, base_.y * s, base_.z});
      break;
    }
    case Kind::Flicker: {
      // Two sines of different rates make the beat uneven. Width moves against height: with amount
      // 0.18, a flame at 1.18 of its height has 0.82 of its width.
      const float s = 1.0f + amount * std::sin(t_ * speed) * std::sin(t_ * speed * 0.37f + 1.0f);
      tr->SetLocalScale({base_.x * (2.0f - s), base_.y * s, base_.z});
      break;
    }
    case Kind::Streaks:
      for (eng::Transform* c : tr->children()) {
        Vector3 p = c->localPosition();
        p.x += speed * dt;
        // Subtracting the whole width keeps the overshoot: with span 1.4, 1.45 becomes -1.35. The
        // alpha below reaches zero at both ends, which hides the jump. Only the right end is
        // checked, so speed must be positive, and span must be above zero for the division.
        if (p.x > span) p.x -= 2.0f * span;
        c->SetLocalPosition(p);
        if (auto* r = c->gameObject()->GetComponent<eng::SpriteRenderer>())
          r->color = r->color.WithAlpha(eng::Mathf::Clamp01(1.0f - std::fabs(p.x) / span));
      }
      break;
    case Kind::Waves: {
      // The band's pattern drifts sideways and bobs.
      Vector3 p = tr->localPosition();
      // Runs from minus half a span to plus half and jumps back by one span. With speed 0.8 and
      // span 2, 3 seconds gives 0.4 - 1 = -0.6. The jump does not show in the band because span
      // equals the distance between its identical tiles.
      p.x = std::fmod(t_ * speed, span) - span * 0.5f;
      tr->SetLocalPosition(p);
      break;
    }
  }
}

void FadeAway::Update() {
  t_ += eng::Time::unscaledDeltaTime();
  // A duration of zero or less counts as one second, which avoids dividing by zero. The alpha
  // replaces whatever the sprites had, and the object itself is left in place once it is
  // invisible.
  const float a = eng::Mathf::Clamp01(1.0f - t_ / (seconds > 0.0f ? seconds : 1.0f));
  for (eng::SpriteRenderer* r : gameObject()->GetComponentsInChildren<eng::SpriteRenderer>()) r->color = r->color.WithAlpha(a);
}

// A bolt reused from the pool would otherwise start with its old clock, already faded, and with
// its old shape.
void BoltLook::OnEnable() {
  t_ = 0.0f;
  nextJag_ = 0.0f;
  Jag();
}

void BoltLook::Jag() {
  auto* line = GetComponent<eng::LineRenderer>();
  if (!line) return;
  // From just above the view's top edge straight down to the strike, wandering left and right.
  float top = 8.0f;
  // The height is relative to the strike: a camera at y 0 with size 5 and a strike at y -2 give
  // 7.5. Without a main camera 8 is used, and the minimum of 1 keeps the bolt pointing down when
  // the strike is near or above the view's top.
  if (eng::Camera* cam = eng::Camera::main())
    top = cam->transform()->position().y + cam->orthographicSize() + 0.5f - transform()->position().y;
  if (top < 1.0f) top = 1.0f;
  const int n = 14;
  std::vector<Vector3> pts;
  pts.reserve(n + 1);
  float x = 0.0f;
  for (int i = 0; i <= n; ++i) {
    const float f = static_cast<float>(i) / n;
    // A random walk of at most 0.45 per step, held within 1.2 of the centre line. The first and
    // last points stay at x 0, so the bolt always ends exactly on the strike.
    if (i > 0 && i < n) x = eng::Mathf::Clamp(x + eng::Random::Particles().Range(-0.45f, 0.45f), -1.2f, 1.2f);
    pts.push_back({i == n ? 0.0f : x, top * (1.0f - f), 0.0f});
  }
  line->SetPositions(pts);
}

void BoltLook::Update() {
  t_ += eng::Time::unscaledDeltaTime();
  if (t_ >= nextJag_) {
    Jag();
    // Counted from the current time, so a long frame causes one new shape and not a burst of
    // overdue ones.
    nextJag_ = t_ + 0.06f;
  }
  // Bright at the strike, then fading away well before the pool takes it back.
  const float a = t_ < 0.35f ? 1.0f : eng::Mathf::Clamp01(1.0f - (t_ - 0.35f) / 0.6f);
  if (auto* line = GetComponent<eng::LineRenderer>()) {
    line->startColor = line->startColor.WithAlpha(a);
    line->endColor = line->endColor.WithAlpha(a);
  }
  for (eng::SpriteRenderer* r : gameObject()->GetComponentsInChildren<eng::SpriteRenderer>())
    r->color = r->color.WithAlpha(a);
}

// ---------------------------------------------------------------- cut materials

void SliceDebris::Update() {
  // Scaled time, unlike the cursor motions: pieces stop ageing while the game's time stands still.
  age += eng::Time::deltaTime();
  if (age <= kLifeSeconds) return;
  const float f = eng::Mathf::Clamp01(1.0f - (age - kLifeSeconds) / kShrinkSeconds);
  // Writes the scale outright, so it relies on a piece having a local scale of 1 when the
  // shrinking starts.
  transform()->SetLocalScale({f, f, 1.0f});
  if (f <= 0.0f) Object::Destroy(gameObject());
}

// Called for each result of the slicer. A source that is neither debris nor an ObjectCore is left
// alone, but its pieces still get a fresh clock and so disappear in time.
void OnMaterialSliced(const eng::SliceResult& result) {
  Object* src = result.source;
  if (!src) return;
  float age = 0.0f;
  if (SliceDebris* old = src->GetComponent<SliceDebris>()) {
    // A piece cut again: its halves keep its clock, and the cut piece itself is gone for good.
    age = old->age;
    Object::Destroy(src);
  } else if (ObjectCore* core = src->GetComponent<ObjectCore>()) {
    // The whole material broke; it goes back to its pool when its halves are gone.
    core->UtilityState = UtilityState::Broken;
    if (PoolManager* pool = PoolManager::Get())
      pool->PushToPushAfter(src, core->Id, SliceDebris::kLifeSeconds, nullptr);
  }
  for (Object* piece : result.pieces) {
    // All pieces of one cut get the same age and therefore shrink together; empty entries are
    // skipped.
    if (!piece) continue;
    piece->AddComponent<SliceDebris>()->age = age;
  }
}

// ---------------------------------------------------------------- the scene

void BuildPowers() {
  Object* root = Object::Create("PowerSysterm");
  auto* system = root->AddComponent<PowerSysterm>();
  system->dataOff = PowerData{};

  std::vector<PowerCore*> cursors;
  {
    auto* c = Cursor<WindPower>(root, "WindPower", Record(PowerType::Wind, 1.5f, 5.0f));
    Object* streaks = Object::Create("streaks", c->gameObject());
    const TexPtr tex = Streak(Hex(0xFFFFFF));
    // Start positions as x and y. The x values are spread within the span of 1.4, so the streaks
    // wrap at different moments; at speed 3.5 each crosses the 2.8 width in 0.8 seconds.
    const float rows[][2] = {{-0.9f, 0.5f}, {0.2f, 0.1f}, {-0.3f, -0.35f}, {0.7f, 0.75f}, {0.0f, -0.8f}};
    for (const auto& r : rows) Picture("streak", streaks, tex, {r[0], r[1], 0.0f}, 1.6f, kCursorOrder);
    Motion(streaks, CursorMotion::Kind::Streaks, 3.5f, 0.0f, 1.4f);
    cursors.push_back(c);
  }
  {
    auto* c = Cursor<GravityPower>(root, "GravityPower", Record(PowerType::Gravity, 1.5f, 5.0f));
    Object* v = Picture("vortex", c->gameObject(), Vortex(), Vector3::zero(), 1.0f, kCursorOrder);
    Motion(v, CursorMotion::Kind::Spin, -220.0f);
    cursors.push_back(c);
  }
  {
    auto* c = Cursor<LightingPower>(root, "LightingPower", Record(PowerType::Lighting, 1.0f, 2.5f, 25.0f));
    c->lightingTemplate = BoltTemplate();
    Object* x = Picture("crosshair", c->gameObject(), Crosshair(Hex(0xFFE066), Hex(0xFFFFFF)), Vector3::zero(), 1.0f,
                        kCursorOrder);
    Motion(x, CursorMotion::Kind::Pulse, 6.0f, 0.08f);
    cursors.push_back(c);
  }
  {
    auto* c = Cursor<FirePower>(root, "FirePower", Record(PowerType::Fire, 1.0f, 1.5f, 0.0f, 10.0f));
    // The low pivot keeps the flame's foot nearly still while the flicker stretches it.
    Object* f = Picture("flame", c->gameObject(), Flame(), {0.0f, -0.3f, 0.0f}, 1.0f, kCursorOrder, {0.5f, 0.1f});
    Motion(f, CursorMotion::Kind::Flicker, 17.0f, 0.18f);
    cursors.push_back(c);
  }
  {
    auto* c = Cursor<IcePower>(root, "IcePower", Record(PowerType::Ice, 1.0f, 1.5f));
    Object* s = Picture("snowflake", c->gameObject(), Snowflake(), Vector3::zero(), 1.0f, kCursorOrder);
    Motion(s, CursorMotion::Kind::Spin, 40.0f);
    cursors.push_back(c);
  }
  {
    auto* c = Cursor<WaterPower>(root, "WaterPower", Record(PowerType::Water, 1.0f, 20.0f));
    // A band as wide as the arena, below the cursor.
    Object* band = Object::Create("band", c->gameObject());
    const TexPtr tex = WaterBand();
    // 25 tiles, 2 apart, with centres from -24 to 24 around the cursor. Their pivot is the top
    // edge, so the band hangs down from 0.75 below it. The spacing must stay equal to the span
    // given to Waves.
    for (int i = -12; i <= 12; ++i)
      Picture("wave", band, tex, {i * 2.0f, -0.75f, 0.0f}, 1.0f, kCursorOrder - 5, {0.5f, 1.0f});
    Motion(band, CursorMotion::Kind::Waves, 0.8f, 0.0f, 2.0f);
    cursors.push_back(c);
  }
  {
    auto* c = Cursor<LaserPower>(root, "LaserPower", Record(PowerType::Laser, 1.0f, 0.5f));
    c->lightingTemplate = LaserBeamTemplate();
    Object* x = Picture("crosshair", c->gameObject(), Crosshair(Hex(0xFF3030), Hex(0xFFFFFF)), Vector3::zero(), 1.0f,
                        kCursorOrder);
    Motion(x, CursorMotion::Kind::Spin, 60.0f);
    cursors.push_back(c);
  }
  {
    auto* c = Cursor<TeleportPower>(root, "TeleportPower", Record(PowerType::Teleport, 1.0f, 0.5f));
    c->teleportEffect = TeleportFlashTemplate();
    Object* ring = Picture("ring", c->gameObject(), TeleportRing(), Vector3::zero(), 1.0f, kCursorOrder);
    Motion(ring, CursorMotion::Kind::Spin, -120.0f);
    // The pulse sits on the cursor's root and the spin on the ring, so the root itself never
    // turns.
    Motion(c->gameObject(), CursorMotion::Kind::Pulse, 5.0f, 0.06f);
    cursors.push_back(c);
  }
  for (PowerCore* c : cursors) {
    system->powers.emplace_back(c);
    // Hidden only now, after its components and pictures are in place.
    c->gameObject()->SetActive(false);
  }

  Object* slicerObject = Object::Create("SliceHandle");
  auto* slicer = slicerObject->AddComponent<SliceHandle>();
  slicer->SetLayerType(0);
  slicer->SetSlicerColor(3);
  slicer->AddResultEvent(slicer, "materials", [](const eng::SliceResult& r) { OnMaterialSliced(r); });
}

}  // namespace content

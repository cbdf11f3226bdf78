// Machine templates: pictures, bodies, colliders, moving parts and switch data.
#include "game/content/machine_templates.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/animation.h"
#include "engine/render/light2d.h"
#include "engine/render/line_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "game/content/procedural_art.h"
#include "game/framework/pool_manager.h"
#include "game/framework/visual_helpers.h"
#include "game/items/machine_core.h"
#include "game/pixelart/pixel_art.h"

namespace content {

namespace {

using eng::Vector2;
using eng::Vector3;
using TexPtr = std::shared_ptr<eng::Texture>;
using P = PoolName;
using namespace pixelart;

constexpr float kPpu = art::kPixelsPerUnit;

// The outline goes last in the list, after the shapes it has to surround. Pass false for pictures
// that should keep a bare edge, such as flames.
TexPtr Paint(int w, int h, const Look& look, bool outline = true) {
  return Draw(w, h, outline ? look + Look{Outline()} : look);
}

// Painted once per key.
const TexPtr& Cached(const std::string& key, int w, int h, const Look& look, bool outline = true) {
  // The key alone decides what comes back: on a hit the size, look and outline flag are ignored,
  // so two different pictures must never share a key. Map entries stay put as others are added,
  // which keeps the returned reference valid.
  static std::map<std::string, TexPtr> cache;
  // Indexing inserts a null pointer for a new key, and that null is the sign that the picture
  // still has to be painted.
  TexPtr& t = cache[key];
  if (!t) t = Paint(w, h, look, outline);
  return t;
}

const Ink kSteel = Rgb(art::palette::kSteel), kSteelDark = Rgb(art::palette::kSteelDark);
const Ink kFire = Rgb(art::palette::kFire), kFireLight = Rgb(art::palette::kFireLight);

// The common root: tag, layer, body, the picture as the root's sprite child, the query box.
eng::Rigidbody2D* Root(eng::Object* root, const std::string& tag, Vector2 size, float mass = 1.0f) {
  root->set_tag(tag);
  root->set_layer(0);
  // This body is returned so that the builder can set it as the machine's rb. Solid colliders and
  // the picture are left to the builder.
  auto* rb = root->AddComponent<eng::Rigidbody2D>();
  rb->set_angularDrag(0.5f);
  rb->set_mass(mass);
  // The builders call Root before adding anything else, so this child comes ahead of their
  // pictures and moving parts.
  eng::Object* ray = eng::Object::Create("raycast", root);
  ray->set_tag(tag);
  ray->set_layer(ObjectCore::kDropLayer);
  auto* query = ray->AddComponent<eng::BoxCollider2D>();
  query->set_size(size);
  // A trigger reports overlaps without pushing anything, so the query box can cover the full
  // outline even where the solid shape is smaller or has gaps.
  query->set_isTrigger(true);
  return rb;
}

// Size and offset are in units from the object's own centre. Calling it repeatedly on one object
// builds a compound shape, as the press frame does, and the returned box lets a caller override
// the friction.
eng::BoxCollider2D* Box(eng::Object* o, Vector2 size, Vector2 offset = Vector2::zero()) {
  auto* box = o->AddComponent<eng::BoxCollider2D>();
  box->set_size(size);
  box->set_offset(offset);
  box->set_friction(0.6f);
  return box;
}

Vector2 SizeOf(int w, int h) { return {static_cast<float>(w) / kPpu, static_cast<float>(h) / kPpu}; }

// A soft round glow sprite, painted once per colour.
TexPtr Glow(uint32_t rgb) {
  // Keyed by colour, so a lamp and its later copies share one texture, and the 32 by 32 loop runs
  // once per colour.
  static std::map<uint32_t, TexPtr> cache;
  TexPtr& t = cache[rgb];
  if (t) return t;
  t = art::NewTexture(32, 32);
  const eng::Color c = art::Hex(rgb);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      // 15.5 is the midpoint of pixels 0 to 31, which keeps the glow symmetrical. Dividing by 16
      // brings the distance to about 0.97 at the middle of an edge and 1.37 in a corner.
      const float d = std::hypot(static_cast<float>(x) - 15.5f, static_cast<float>(y) - 15.5f) / 16.0f;
      // Corners lie beyond distance 1 and would go negative; squaring that would make them visible
      // again, so they are clamped to 0 first.
      const float a = std::clamp(1.0f - d, 0.0f, 1.0f);
      // Squaring makes the light fall off quickly: halfway out, a is 0.5 and the alpha 0.5 * 0.5 *
      // 0.8 = 0.2, against about 0.73 at the centre.
      t->SetPixel(x, y, eng::Color(c.r, c.g, c.b, a * a * 0.8f));
    }
  return t;
}

// A flame pointing down (-y), painted once.
const TexPtr& Flame() {
  // Row 0 is the bottom of a picture, so the corner at {3, 0} is the tip. The jet pack uses the
  // flame as it is, the jet engine turns it.
  return Cached("flame", 6, 10,
                {Polygon({{0, 10}, {6, 10}, {3, 0}}, kFire), Polygon({{1, 10}, {5, 10}, {3, 3}}, kFireLight),
                 Fill(Rect(2, 8, 2, 2), kWhite)},
                false);
}

// ---- the lamps

void BuildLamp(eng::Object* root, uint32_t glassRgb) {
  const int w = 10, h = 16;
  auto* rb = Root(root, "Machine", SizeOf(w, h));
  Box(root, SizeOf(w, h));
  // The colour is part of the key; without it the second lamp built would get the glass of the
  // first.
  const std::string key = "lamp" + std::to_string(glassRgb);
  const TexPtr& tex = Cached(key, w, h,
                             {Fill(Rect(1, 0, 8, 3), kSteelDark), Fill(Rect(3, 3, 4, 2), kSteel),  // base and neck
                              Ellipse(Rect(0, 4, 10, 12), Rgb(glassRgb)),                          // the glass
                              Ellipse(Rect(2, 6, 6, 8), Rgb(glassRgb, 1.35f)),
                              Line({5, 5}, {5, 13}, Rgb(0xFFF6D0)),                                // filament
                              Fill(Rect(2, 11, 2, 3), Rgb(0xFFFFFF, 0.9f))});
  art::SpriteObject("sprite", root, tex, Vector3::zero(), art::kOrderObjects);
  // The light and its halo hang on this one child, so switching it on or off takes both together.
  eng::Object* light = eng::Object::Create("Light", root);
  light->transform()->SetLocalPosition({0.0f, 0.15f, 0.0f});
  auto* glow = light->AddComponent<eng::Light2D>();
  glow->color = art::Hex(glassRgb);
  glow->radius = 3.0f;
  glow->intensity = 1.4f;
  glow->set_sortingOrder(art::kOrderEffects);
  eng::Object* halo = art::SpriteObject("halo", light, Glow(glassRgb), Vector3::zero(), art::kOrderObjects + 1);
  halo->transform()->SetLocalScale({0.9f, 0.9f, 1.0f});
  // The lamp starts dark. The machine keeps the child in its Light field and can reach it there
  // while it is inactive.
  light->SetActive(false);
  auto* m = root->AddComponent<CatholeLightMachine>();
  m->Light = light;
  m->rb = rb;
}

// ---- the hydraulic press: a frame with three plates stroking down and up

void BuildPress(eng::Object* root) {
  const int w = 48, h = 40;
  const Vector2 size = SizeOf(w, h);
  auto* rb = Root(root, "Machine", size, 4.0f);
  // The base slab and the two pillars; the plates move in the gap between them.
  Box(root, {size.x, 0.375f}, {0.0f, -size.y * 0.5f + 0.1875f});
  // The pillars are 0.25 wide, 4 pixels at 16 to the unit, and their centres are moved in by half
  // of that so the outer faces line up with the picture's edge.
  Box(root, {0.25f, size.y}, {-size.x * 0.5f + 0.125f, 0.0f});
  Box(root, {0.25f, size.y}, {size.x * 0.5f - 0.125f, 0.0f});
  const TexPtr& frame = Cached("press", w, h,
                               {Fill(Rect(0, 0, W, 6), kSteelDark), Stripes(Rect(0, 1, W, 4), Rgb(0xE8C020), 4, 2, Direction::Diagonal).OverOpaque(),
                                Fill(Rect(0, 0, 4, H), kSteel), Fill(Rect(W - 4, 0, 4, H), kSteel),
                                Fill(Rect(0, H - 6, W, 6), kSteel), Fill(Rect(18, H - 4, 12, 3), Rgb(0x3A3F46)),
                                Dot(24, H - 3, Rgb(0x40FF60))});
  art::SpriteObject("sprite", root, frame, Vector3::zero(), art::kOrderObjects);
  const int pw = 12, ph = 5;
  // The picture is 17 pixels high: a 5-pixel plate with a 12-pixel rod standing on it. The rod is
  // paint only; the plate's collider leaves it out.
  const TexPtr& plateTex = Cached("pressPlate", pw, ph + 12,
                                  {Fill(Rect(5, 5, 2, 12), Rgb(0xC8CDD2)),  // the piston rod
                                   Fill(Rect(0, 0, pw, ph), Rgb(0x6A7078)), Fill(Rect(0, 0, pw, 1), Rgb(0x3A3F46))});
  // At 16 pixels to the unit the frame is 2.5 high, giving 1.25 - 0.375 - 0.9 = -0.025. From there
  // the rod, which rises about 0.9 above the plate's centre, just reaches the top beam.
  const float top = size.y * 0.5f - 0.375f - 0.9f;     // plate centres when raised
  // This gives -1.25 + 0.375 + 0.3 = -0.575, a stroke of 0.55. The plate is about 0.31 thick, so
  // its underside stops some 0.14 above the base slab.
  const float low = -size.y * 0.5f + 0.375f + 0.3f;    // and at the bottom of a stroke
  eng::AnimClip press{.name = "Press", .length = 1.2f, .loop = true};
  eng::AnimClip rise{.name = "Rise", .length = 0.3f, .loop = false};
  for (int i = 0; i < 3; ++i) {
    // The curves below find their plate by this name as the path, so the three names have to
    // differ and the child must carry the same string.
    const std::string name = "plate" + std::to_string(i);
    // The centres fall at -0.85, 0 and 0.85. Plates 0.75 wide then leave gaps of 0.1 between them
    // and 0.025 to the pillars; wider plates would run into the frame.
    const float x = (static_cast<float>(i) - 1.0f) * 0.85f;
    // The pivot sits at the middle of the plate part, 2.5 of 17 pixels up, not at the middle of
    // the picture. That makes the animated height the plate's centre and lets the box below go
    // without an offset.
    eng::Object* plate = art::SpriteObject(name, root, plateTex, {x, top, 0.0f}, art::kOrderObjects - 1, {0.5f, ph * 0.5f / (ph + 12.0f)});
    plate->set_tag("Object");
    auto* body = plate->AddComponent<eng::Rigidbody2D>();
    // A kinematic body ignores gravity and is not pushed back by what it hits, so the plate keeps
    // to the heights the clip sets.
    body->set_bodyType(eng::RigidbodyType2D::Kinematic);
    Box(plate, {pw / kPpu, ph / kPpu});
    // The three plates stroke in turn: a fast push down, a short hold, a slower lift.
    eng::AnimCurve stroke{.path = name, .property = eng::AnimProperty::LocalPositionY};
    // There are 25 keys, 0.05 seconds apart. The one at 1.2 repeats the pose at 0, so the loop
    // closes without a jump.
    for (int k = 0; k <= 24; ++k) {
      const float t = 1.2f * static_cast<float>(k) / 24.0f;
      // Each plate runs a third of a cycle ahead of the one before it. At time 0 the phases are 0,
      // 0.33 and 0.67.
      const float phase = std::fmod(t / 1.2f + static_cast<float>(i) / 3.0f, 1.0f);
      // The result is 0 when raised and 1 at the bottom: down until phase 0.35, held until 0.5,
      // then lifted over the remaining half. At time 0 plate 0 is up, plate 1 is at 0.33 / 0.35 =
      // 0.95 on its way down, and plate 2 is at 0.67 on its way up.
      const float down = phase < 0.35f ? phase / 0.35f : phase < 0.5f ? 1.0f : 1.0f - (phase - 0.5f) / 0.5f;
      stroke.keys.push_back({t, top + (low - top) * down});
    }
    // The curve is moved into the clip, so stroke must not be read after this line.
    press.curves.push_back(std::move(stroke));
    // The pressure let go: each plate jumps back up and settles.
    rise.curves.push_back({.path = name, .property = eng::AnimProperty::LocalPositionY,
                           .keys = {{0.0f, top - 0.2f}, {0.15f, top + 0.04f}, {0.3f, top}}});
  }
  auto* clips = root->AddComponent<eng::ClipPlayer>();
  clips->playAutomatically = false;  // the machine starts its clip when it is taken from the pool
  // Both clips are complete only after the loop has added a curve for each plate, so the hand-over
  // has to stay below it.
  clips->clips = {std::move(press), std::move(rise)};
  auto* m = root->AddComponent<ElectricHydraulicTripleMachine>();
  m->_animation = clips;
  m->rb = rb;
}

// ---- the conveyor: a belt over three rollers

void BuildConveyor(eng::Object* root) {
  const int w = 64, h = 10;
  const Vector2 size = SizeOf(w, h);
  auto* rb = Root(root, "Machine", size, 6.0f);
  // The belt box stops 0.25 short of the picture at both ends, and the round caps take over from
  // there.
  auto* belt = Box(root, {size.x - 0.5f, size.y}, Vector2::zero());
  // This replaces the 0.6 that Box sets.
  belt->set_friction(0.2f);
  // The end caps are colliders of their own: a body resting on them is not carried.
  auto* capL = root->AddComponent<eng::CircleCollider2D>();
  // The caps are centred on the ends of the belt box. At 16 pixels to the unit their tops are at
  // 0.3 and the belt's at 0.3125, so a body on the flat part rests on the belt and not on a cap.
  capL->set_radius(0.3f);
  capL->set_offset({-size.x * 0.5f + 0.25f, 0.0f});
  auto* capR = root->AddComponent<eng::CircleCollider2D>();
  capR->set_radius(0.3f);
  capR->set_offset({size.x * 0.5f - 0.25f, 0.0f});
  const TexPtr& tex = Cached("conveyor", w, h,
                             {RoundRect(Rect(0, 0, W, H), 5, Rgb(0x2A2D33)),
                              Stripes(Rect(4, H - 2, W - 8, 2), Rgb(0x50555E), 4, 2, Direction::Horizontal).OverOpaque(),
                              Dither(Rect(5, H - 2, W - 10, 2), Rgb(0xE8C020), {"x...", "..x."}),
                              Fill(Rect(5, 3, W - 10, 4), Rgb(0x3A3F46))});
  art::SpriteObject("sprite", root, tex, Vector3::zero(), art::kOrderObjects);
  const TexPtr& roller = Cached("roller", 8, 8,
                                {Circle(4, 4, 4.0f, kSteel), Line({1, 4}, {6, 4}, kSteelDark), Line({4, 1}, {4, 6}, kSteelDark),
                                 Circle(4, 4, 1.0f, Rgb(0x2A2D33))});
  auto* m = root->AddComponent<ConveyorMachine>();
  for (int i = 0; i < 3; ++i) {
    // At 16 pixels to the unit the rollers stand at -1.65, 0 and 1.65, inside the rounded ends.
    const float x = (static_cast<float>(i) - 1.0f) * (size.x * 0.5f - 0.35f);
    eng::Object* r = art::SpriteObject("roller", root, roller, {x, -0.03f, 0.0f}, art::kOrderObjects + 1);
    // The three rollers share a name, so the machine reaches them through this list and not by
    // looking them up.
    m->smartRotations.emplace_back(r->AddComponent<SmartRotation>());
  }
  // The machine gets the belt box alone; this is how it can tell a body on the belt from one on a
  // cap.
  m->ConveyorCollider = belt;
  m->direction = {1.0f, 0.0f, 0.0f};
  m->speed = 3.0f;
  m->rb = rb;
}

// ---- the jet engine: a pod whose nose points -x, its flame out of the back

void BuildJetEngine(eng::Object* root) {
  const int w = 28, h = 10;
  const Vector2 size = SizeOf(w, h);
  auto* rb = Root(root, "Machine", size, 1.5f);
  Box(root, size);
  const TexPtr& tex = Cached("jetEngine", w, h,
                             {Polygon({{0, 5}, {6, 10}, {6, 0}}, kSteel),     // nose cone
                              Fill(Rect(6, 0, 18, 10), Rgb(0xB8BEC6)),
                              Stripes(Rect(8, 0, 14, 10), kSteelDark, 5, 1, Direction::Vertical).OverOpaque(),
                              Fill(Rect(24, 1, 4, 8), Rgb(0x3A3F46)),           // nozzle
                              Circle(14, 5, 2.0f, Rgb(0x8A1E18)),               // the button
                              Circle(14, 5, 1.0f, Rgb(0xD83A2A))});
  art::SpriteObject("sprite", root, tex, Vector3::zero(), art::kOrderObjects);
  // The handle lies over the painted button at pixel 14 of 28: taking off half the width measures
  // from the centre, and the extra 0.5 moves to the middle of that pixel. It is drawn one order
  // above the body so that it covers the red button.
  eng::Object* handle = art::SpriteObject("touchHandle", root, Cached("jetButton", 6, 6, {Circle(3, 3, 3.0f, Rgb(0x60FF80)), Circle(3, 3, 1.5f, kWhite)}, false),
                                          {(14.0f - w * 0.5f + 0.5f) / kPpu, 0.0f, 0.0f}, art::kOrderObjects + 1);
  // The flame is centred 0.3 beyond the tail and drawn one order below the body, which hides the
  // end that overlaps the nozzle.
  eng::Object* flame = art::SpriteObject("fireForce", root, Flame(), {size.x * 0.5f + 0.3f, 0.0f, 0.0f}, art::kOrderObjects - 1);
  flame->transform()->SetLocalEulerAngles({0.0f, 0.0f, 90.0f});  // the flame points down; turn it to +x
  flame->transform()->SetLocalScale({1.2f, 1.2f, 1.0f});
  auto* m = root->AddComponent<JetEngineMachine>();
  m->touchHandle = handle;
  m->fireForce = flame;
  m->moveSpeed = 10.0f;
  m->rb = rb;
  // The handle and the flame start hidden; the machine already holds both and can show them later.
  handle->SetActive(false);
  flame->SetActive(false);
}

// ---- the jet pack and the parachute

void BuildJetPack(eng::Object* root) {
  const int w = 12, h = 14;
  const Vector2 size = SizeOf(w, h);
  auto* rb = Root(root, "Machine", size);
  Box(root, size);
  const TexPtr& tex = Cached("jetPack", w, h,
                             {RoundRect(Rect(0, 3, 5, 11), 2, Rgb(0xC83A2A)), RoundRect(Rect(7, 3, 5, 11), 2, Rgb(0xC83A2A)),
                              Fill(Rect(4, 6, 4, 6), kSteelDark),                 // strap plate
                              Fill(Rect(1, 0, 3, 3), kSteel), Fill(Rect(8, 0, 3, 3), kSteel),  // nozzles
                              Fill(Rect(1, 11, 2, 2), Rgb(0xF07060)), Fill(Rect(8, 11, 2, 2), Rgb(0xF07060))});
  art::SpriteObject("sprite", root, tex, Vector3::zero(), art::kOrderObjects);
  auto* m = root->AddComponent<JetPackMachine>();
  // The offsets are in pixels from the centre. The nozzles cover pixels 1 to 4 and 8 to 11 of 12,
  // so their middles are 2.5 - 6 = -3.5 and 9.5 - 6 = 3.5.
  for (float x : {-3.5f, 3.5f}) {
    eng::Object* f = art::SpriteObject("JetFlame", root, Flame(), {x / kPpu, -size.y * 0.5f - 0.3f, 0.0f}, art::kOrderObjects - 1);
    // The flames share a name as well, so this list is the machine's way to them. They stay hidden
    // until switched on.
    m->JetFlames.emplace_back(f);
    f->SetActive(false);
  }
  m->CanUsing = true;
  m->rb = rb;
}

void BuildParachute(eng::Object* root) {
  const int w = 12, h = 10;
  const Vector2 size = SizeOf(w, h);
  auto* rb = Root(root, "Machine", size);
  // The pack is the solid part. The canopy gets no collider, so opening it does not change the
  // shape other bodies touch.
  Box(root, size);
  const TexPtr& tex = Cached("parachutePack", w, h,
                             {RoundRect(Rect(0, 0, W, H), 2, Rgb(0x4E6B2E)), Fill(Rect(0, 6, W, 1), Rgb(0x33481E)),
                              Fill(Rect(4, 1, 4, 3), Rgb(0xE8C020)), Dot(5, 8, kSteel), Dot(6, 8, kSteel)});
  art::SpriteObject("sprite", root, tex, Vector3::zero(), art::kOrderObjects);
  // The canopy: three units across, striped orange and white, its lines down to the pack.
  const TexPtr& canopy =
      Cached("canopy", 48, 28,
             {Ellipse(Rect(0, 10, 48, 36), Rgb(0xF08A24)), Fill(Rect(0, 0, 48, 16), kClear),
              Stripes(Rect(0, 16, 48, 12), kWhite, 12, 6, Direction::Vertical).OverOpaque(),
              Line({2, 16}, {22, 0}, Rgb(0xE0E0E0)), Line({45, 16}, {25, 0}, Rgb(0xE0E0E0)), Line({16, 16}, {23, 0}, Rgb(0xE0E0E0)),
              Line({31, 16}, {24, 0}, Rgb(0xE0E0E0))},
             false);
  // Half of the 28-pixel canopy picture is 0.875 at 16 to the unit, so an offset of 0.85 from the
  // pack's top edge lets the lines end just inside the pack. Order -2 keeps them behind it.
  eng::Object* chute = art::SpriteObject("Canopy", root, canopy, {0.0f, size.y * 0.5f + 0.85f, 0.0f}, art::kOrderObjects - 2);
  chute->SetActive(false);
  auto* m = root->AddComponent<ParachuteMachine>();
  m->Parachute = chute;
  m->CanUsing = true;
  m->rb = rb;
}

// ---- the pumpkin: a round body whose picture tilts as it hops

void BuildPumpkin(eng::Object* root) {
  const int w = 14, h = 13;
  auto* rb = Root(root, "Machine", SizeOf(w, h));
  auto* c = root->AddComponent<eng::CircleCollider2D>();
  // The radius is a little under half the 14-pixel width, 0.4 against about 0.44, so the pumpkin
  // touches the ground slightly inside its outline.
  c->set_radius(0.4f);
  c->set_friction(0.8f);
  const TexPtr& tex = Cached("pumpkin", w, h,
                             {Ellipse(Rect(0, 0, 14, 11), Rgb(0xF07A18)), Ellipse(Rect(4, 0, 6, 11), Rgb(0xF89A38)),
                              Line({3, 1}, {3, 9}, Rgb(0xB85010)), Line({10, 1}, {10, 9}, Rgb(0xB85010)),
                              Fill(Rect(6, 10, 2, 3), Rgb(0x4E6B2E)),                                   // stalk
                              Polygon({{3, 6}, {6, 6}, {4, 8}}, Rgb(0x2A1200)), Polygon({{8, 6}, {11, 6}, {10, 8}}, Rgb(0x2A1200)),
                              Fill(Rect(3, 2, 8, 2), Rgb(0x2A1200)), Dot(5, 3, Rgb(0xF07A18)), Dot(8, 2, Rgb(0xF07A18))});
  // The picture is a child of its own so that it can tilt without turning the body or the
  // collider.
  eng::Object* pic = art::SpriteObject("PumpkinAnimation", root, tex, {0.0f, 0.0f, 0.0f}, art::kOrderObjects);
  auto* m = root->AddComponent<PumpkinHaloweenMachine>();
  m->PumpkinAnimation = pic;
  m->TimeJump = 1.0f;
  m->rb = rb;
}

// ---- the tesla coil: a coil on a base under a ring, with three lightning lines

// Four rows of jagged bolt, one per sheet cell, white at the core and blue at the edges.
const TexPtr& BoltSheet() {
  static TexPtr t;
  if (t) return t;
  constexpr int w = 32, row = 8;
  // The sheet is 32 by 32 pixels: four cells stacked vertically, 8 rows each.
  t = art::NewTexture(w, row * 4);
  // The stream starts from a fixed number, so the bolts come out the same on each run.
  eng::RandomStream r = art::Painter(67);
  for (int cell = 0; cell < 4; ++cell) {
    // A zigzag across the whole cell, so the strike reads as a bolt and not a wire.
    int y = row / 2;
    const int base = cell * row;
    for (int x = 0; x < w; ++x) {
      // The height changes on even columns and holds for two pixels, which gives the jagged steps.
      // Keeping y between 1 and 6 leaves room for the blue pixel above and below; without the
      // clamp they would spill into the next cell or off the sheet.
      if (x % 2 == 0) y = std::clamp(y + r.Range(-2, 3), 1, row - 2);
      t->SetPixel(x, base + y, eng::Color::white());
      t->SetPixel(x, base + y - 1, art::Hex(0x7AC8FF, 0.8f));
      t->SetPixel(x, base + y + 1, art::Hex(0x7AC8FF, 0.8f));
    }
  }
  return t;
}

void BuildTeslaCoil(eng::Object* root) {
  const int w = 16, h = 40;
  const Vector2 size = SizeOf(w, h);
  auto* rb = Root(root, "Machine", size, 3.0f);
  // The box is half a unit shorter than the picture and moved down by half of that. Its bottom
  // stays flush with the base while the top half unit, with most of the ring, is left without a
  // collider.
  Box(root, {size.x, size.y - 0.5f}, {0.0f, -0.25f});
  const TexPtr& tex = Cached("tesla", w, h,
                             {Fill(Rect(1, 0, 14, 5), Rgb(0x3A3F46)), Fill(Rect(3, 5, 10, 2), kSteelDark),
                              Fill(Rect(5, 7, 6, 24), Rgb(0xB86A2A)),                                          // copper coil
                              Stripes(Rect(5, 7, 6, 24), Rgb(0xE8A050), 2, 1).OverOpaque(),
                              Ellipse(Rect(0, 30, 16, 9), kSteel), Ellipse(Rect(3, 32, 10, 5), Rgb(0x7A848E)),  // the ring
                              Fill(Rect(6, 38, 4, 2), Rgb(0xC8F0FF))});
  art::SpriteObject("sprite", root, tex, Vector3::zero(), art::kOrderObjects);
  auto* m = root->AddComponent<TeslaCoilMachine>();
  for (int i = 0; i < 3; ++i) {
    eng::Object* o = eng::Object::Create("Lighting", root);
    // All three bolts start 0.3 below the top. At 16 pixels to the unit that is about pixel row
    // 35, inside the ring painted on rows 30 to 38.
    o->transform()->SetLocalPosition({0.0f, size.y * 0.5f - 0.3f, 0.0f});
    o->set_layer(19);
    auto* line = o->AddComponent<eng::LineRenderer>();
    line->set_widthMultiplier(0.3f);
    line->texture = BoltSheet();
    line->textureMode = eng::LineTextureMode::Tile;
    // Additive blending adds the bolt's colour to what is behind it, so crossing bolts grow
    // brighter instead of covering one another.
    line->blend = eng::BlendMode::Additive;
    line->startColor = eng::Color::white();
    line->endColor = art::Hex(0xB8E4FF);
    line->set_sortingOrder(art::kOrderEffects + 2);
    auto* bolt = o->AddComponent<LineRenderContrl>();
    // This has to match the four cells painted by BoltSheet; change the two together.
    bolt->TexSheetCount = 4;
    bolt->TexSheetRandom = true;
    bolt->TexAutoDistanceDiv = true;
    bolt->TexSheetTotalTime = 0.2f;
    bolt->TexMoverTotalTime = 0.5f;
    m->Lightings.emplace_back(bolt);
    // The line objects start inactive, and the machine keeps their bolt components in Lightings.
    // The glow added after the loop is left on.
    o->SetActive(false);
  }
  eng::Object* halo = art::SpriteObject("glow", root, Glow(0x7AC8FF), {0.0f, size.y * 0.5f - 0.3f, 0.0f}, art::kOrderObjects + 1);
  halo->transform()->SetLocalScale({0.7f, 0.7f, 1.0f});
  m->Damage = 25.0f;
  m->NumberLightingPerSecond = 1.0f;
  m->rb = rb;
}

// ---- the bear trap: a plate with two toothed jaws hinged at its centre

void BuildTrap(eng::Object* root) {
  const int w = 24, h = 4;
  const Vector2 size = SizeOf(w, h);
  // The query box is made 0.5 high, twice the plate's height at 16 pixels to the unit, so it also
  // takes in space above the flat plate.
  auto* rb = Root(root, "Trap", {size.x, 0.5f}, 2.0f);
  Box(root, {size.x, 0.3f}, {0.0f, -0.05f});
  const TexPtr& plate = Cached("trapPlate", w, h,
                               {Fill(Rect(0, 0, W, 2), kSteelDark), Fill(Rect(9, 2, 6, 2), Rgb(0x3A3F46)), Circle(12, 2, 1.5f, Rgb(0xB8BEC6))});
  art::SpriteObject("sprite", root, plate, Vector3::zero(), art::kOrderObjects);
  // A jaw lies flat away from the hinge, teeth up; the right one turns up by +radian, the left by -radian.
  const TexPtr& jaw = Cached("trapJaw", 12, 5,
                             {Fill(Rect(0, 0, 12, 2), Rgb(0x8A9098)), Polygon({{0, 2}, {2, 2}, {1, 5}}, Rgb(0xD8DDE2)),
                              Polygon({{3, 2}, {5, 2}, {4, 5}}, Rgb(0xD8DDE2)), Polygon({{6, 2}, {8, 2}, {7, 5}}, Rgb(0xD8DDE2)),
                              Polygon({{9, 2}, {11, 2}, {10, 5}}, Rgb(0xD8DDE2))});
  // The pivot is at the picture's left end, one pixel up, in the middle of the jaw's two-pixel
  // bar. Turning the object therefore swings the jaw about the hinge and not about its own centre.
  eng::Object* right = art::SpriteObject("part1", root, jaw, {0.0f, 0.08f, 0.0f}, art::kOrderObjects + 1, {0.0f, 0.2f});
  eng::Object* left = art::SpriteObject("part2", root, jaw, {0.0f, 0.08f, 0.0f}, art::kOrderObjects + 1, {0.0f, 0.2f});
  // Scaling x by -1 mirrors the shared picture about the hinge, so the left jaw needs no texture
  // of its own.
  left->transform()->SetLocalScale({-1.0f, 1.0f, 1.0f});
  auto* m = root->AddComponent<TrapMachine>();
  m->part1 = right;
  m->part2 = left;
  m->radian = 50.0f;
  m->rb = rb;
}

void BuildMachine(eng::Object* root, PoolName id) {
  switch (id) {
    case P::BlueCatholeLight: BuildLamp(root, 0x4AA8FF); break;
    case P::RedCatholeLight: BuildLamp(root, 0xFF4A4A); break;
    case P::ElectricHydraulicTriple: BuildPress(root); break;
    case P::Conveyor: BuildConveyor(root); break;
    case P::JetEngineMachine: BuildJetEngine(root); break;
    case P::JetPack: BuildJetPack(root); break;
    case P::Parachute: BuildParachute(root); break;
    case P::PumpkinHaloween: BuildPumpkin(root); break;
    case P::TeslaCoil: BuildTeslaCoil(root); break;
    case P::Trap: BuildTrap(root); break;
    // An id without a case leaves the root bare, with no body and no machine component. A new
    // machine needs a case here as well as a place in the list in RegisterMachineTemplates.
    default: break;
  }
}

}  // namespace

void RegisterMachineTemplates() {
  for (PoolName id : {P::BlueCatholeLight, P::RedCatholeLight, P::ElectricHydraulicTriple, P::Conveyor, P::JetEngineMachine,
                      P::JetPack, P::Parachute, P::PumpkinHaloween, P::TeslaCoil, P::Trap}) {
    // Skipping known ids makes a second call harmless and lets a row that was added earlier keep
    // its own builder.
    if (PoolTable::HasOther(id)) continue;
    // Registering stores a builder and does not build here. The id is captured by value because
    // the builder can run after the loop variable is gone.
    PoolTable::AddOther(id, [id](eng::Object* root) { BuildMachine(root, id); }, kMachinePoolMax);
  }
}

}  // namespace content

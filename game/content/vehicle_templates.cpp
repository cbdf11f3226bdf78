// Vehicle templates: looks, bodies, wheels, bumpers, children and data.
#include "game/content/vehicle_templates.h"

#include <algorithm>
#include <map>
#include <memory>

#include "engine/physics/collider2d.h"
#include "engine/physics/joint2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/particle_system.h"
#include "game/content/procedural_art.h"
#include "game/framework/object_template.h"
#include "game/framework/pool_manager.h"
#include "game/items/fire_animation.h"
#include "game/items/vehicle_weapon_core.h"
#include "game/pixelart/pixel_art.h"

namespace content {

namespace {

using eng::Vector2;
using eng::Vector3;
using TexPtr = std::shared_ptr<eng::Texture>;
using P = PoolName;
using namespace pixelart;

// Converts art pixels to world units. Sizes and offsets below are written in pixels and multiplied
// by U only where they reach a transform or a collider.
constexpr float U = 1.0f / art::kPixelsPerUnit;
constexpr int kPoolMax = 4;

const Ink kSteel = Rgb(art::palette::kSteel), kSteelDark = Rgb(art::palette::kSteelDark);
const Ink kTyre = Rgb(0x1E1E22), kGlass = Rgb(0x9FD8F0), kLamp = Rgb(art::palette::kFireLight);
const Ink kWood = Rgb(art::palette::kWood), kWoodDark = Rgb(art::palette::kWoodDark);

// The outline goes last, so it follows the finished silhouette, including the wheel arches that
// the looks cut out with kClear.
TexPtr Paint(int w, int h, Look ops) { return Draw(w, h, ops + Look{Outline()}); }

// The painted look of a template part, made once per name.
TexPtr Once(const char* name, int w, int h, const Look& ops) {
  // The name alone is the key: once a name is painted, later calls get that texture whatever size
  // or ops they pass. Two different looks must therefore never share a name. A new name first
  // yields a null entry, which is then filled in place through the reference.
  static std::map<std::string, TexPtr> cache;
  TexPtr& t = cache[name];
  if (!t) t = Paint(w, h, ops);
  return t;
}

// Has to run before any step that needs the body, since BuildWheeled fetches it from the root
// again. Auto mass is switched off before the mass is set, so the figure given here stands however
// many boxes the builder adds afterwards.
eng::Rigidbody2D* VehicleRoot(eng::Object* root, float mass) {
  root->set_tag("Vehicle");
  root->set_layer(0);
  auto* rb = root->AddComponent<eng::Rigidbody2D>();
  rb->set_useAutoMass(false);
  rb->set_mass(mass);
  rb->set_angularDrag(1.0f);
  return rb;
}

// A box on the object in pixels: size and the offset of its centre.
eng::BoxCollider2D* Box(eng::Object* o, float w, float h, float ox = 0.0f, float oy = 0.0f, float friction = 0.6f) {
  // Each call adds another collider, so one object can carry several boxes with their own
  // friction, as the sled does with its tub and its runner.
  auto* b = o->AddComponent<eng::BoxCollider2D>();
  b->set_size({w * U, h * U});
  b->set_offset({ox * U, oy * U});
  b->set_friction(friction);
  return b;
}

// Thin boxes at both ends: what the vehicle runs into is hurt by their contact.
void Bumpers(eng::Object* root, float halfWidth, float h, float oy) {
  // The centre sits 1 px inside halfWidth and the box is 2 px wide, so its outer face lies exactly
  // at halfWidth. Callers mostly pass half the chassis width plus 1: the jeep's chassis ends at 24
  // px, its bumpers span 23 to 25, and so they stick out by 1 px and touch an obstacle first.
  for (float side : {-1.0f, 1.0f}) {
    eng::Object* b = eng::Object::Create("bumper", root);
    b->set_tag("Object");
    b->set_layer(0);
    // The bumper gets no rigid body of its own; it is a plain child of the root, set apart from
    // the rest of the vehicle by its "Object" tag.
    b->transform()->SetLocalPosition({side * (halfWidth - 1.0f) * U, oy * U, 0.0f});
    Box(b, 2.0f, h);
  }
}

// Adds a separate child that covers the look as a whole, so a query on the drop layer finds one
// simple area in place of the many small boxes. As a trigger it pushes nothing away, which lets it
// overlap the solid colliders and wheels freely.
void Query(eng::Object* root, float w, float h, float ox = 0.0f, float oy = 0.0f) {
  eng::Object* ray = eng::Object::Create("raycast", root);
  ray->set_tag("Vehicle");
  ray->set_layer(ObjectCore::kDropLayer);
  auto* q = Box(ray, w, h, ox, oy);
  q->set_isTrigger(true);
}

TexPtr WheelTexture(int r) {
  // Wheels of equal radius share one texture across all vehicles. The two light dots sit at
  // opposite ends of the upright diameter; without them the picture would be the same at every
  // angle and a rolling wheel would seem to stand still.
  static std::map<int, TexPtr> cache;
  TexPtr& t = cache[r];
  if (!t) {
    const float c = static_cast<float>(r);
    t = Paint(2 * r, 2 * r,
              {Circle(c, c, c, kTyre), Circle(c, c, c * 0.55f, kSteel), Circle(c, c, c * 0.25f, kSteelDark),
               Dot(r, 2 * r - 2, Rgb(0x4A4A50)), Dot(r, 1, Rgb(0x4A4A50))});
  }
  return t;
}

// A wheel under `parent` at (x, y) pixels from the root, on its own body, held to the root's body by
// a wheel joint with soft suspension and no motor.
eng::Object* Wheel(eng::Object* root, eng::Object* parent, eng::Rigidbody2D* rootBody, float x, float y, int r,
                   std::vector<eng::Ref<eng::Joint2D>>* joints = nullptr) {
  eng::Object* w = eng::Object::Create("wheel", parent);
  w->set_layer(0);
  w->set_tag("Vehicle");
  // The same (x, y) serves as the wheel's position under its parent and as the joint's anchor on
  // the root. The two agree only while the parent sits unrotated and unscaled at the root's
  // origin, so a parent with an offset would start the joint stretched.
  w->transform()->SetLocalPosition({x * U, y * U, 0.0f});
  art::SpriteObject("sprite", w, WheelTexture(r), Vector3::zero(), art::kOrderObjects + 2);
  auto* body = w->AddComponent<eng::Rigidbody2D>();
  body->set_useAutoMass(false);
  body->set_mass(3.0f);
  body->set_angularDrag(0.2f);
  auto* c = w->AddComponent<eng::CircleCollider2D>();
  // Half a pixel smaller than the painted radius, so a wheel of radius 6 collides at 5.5 px.
  c->set_radius((static_cast<float>(r) - 0.5f) * U);
  c->set_friction(1.0f);
  // The joint lives on the root and points at the wheel's body, so a vehicle with three wheels has
  // three such joints on its root.
  auto* joint = root->AddComponent<eng::WheelJoint2D>();
  joint->set_connectedBody(body);
  joint->set_anchor({x * U, y * U});
  joint->set_suspension({0.7f, 4.0f, 90.0f});
  joint->set_useMotor(false);
  (void)rootBody;
  // Only the bus passes a list, because it keeps its joints as well as its wheels. The other
  // callers leave it null.
  if (joints) joints->emplace_back(joint);
  return w;
}

// ---------------------------------------------------------------- the driving vehicles

struct WheeledLook {
  // Picture size in pixels. The paint ops count from the picture's lower left corner, while boxes
  // and wheels count from its centre, so a point shifts by (-w/2, -h/2) between the two. On the
  // jeep, 52 by 22, the arch at (13, 5) becomes the wheel at (-13, -6).
  int w, h;
  // Ops are painted in list order, later ones over earlier ones, so a kClear circle removes
  // whatever was painted there before it.
  Look ops;
  float boxW, boxH, boxY;  // chassis box, pixels from the centre
  std::vector<float> wheelX;  // the rear (right) wheel last: the drive acts there
  float wheelY;
  int wheelR;
  float mass;
};

// The vehicle faces left, with its lamp at x = 0. The arches have radius 7.5 and the wheels 6,
// which leaves a visible gap around the tyre. The chassis box spans -5 to 3 px in height while the
// wheels reach down to -12, so the box stays 7 px clear of flat ground.
WheeledLook JeepLook() {
  const Ink olive = Rgb(0x5E6B34), oliveDark = Rgb(0x434D24);
  return {52, 22,
          {Fill(Rect(2, 5, 48, 8), olive),
           Polygon({{2, 13}, {16, 13}, {16, 10}, {2, 10}}, Rgb(0x6E7B40)),  // bonnet
           Fill(Rect(0, 6, 3, 5), oliveDark),                               // grille
           Fill(Rect(0, 10, 2, 2), kLamp),                                  // headlight
           Line({16, 13}, {20, 20}, kSteelDark, 2.0f), Line({17, 13}, {20, 19}, kGlass),  // windscreen
           Fill(Rect(26, 13, 7, 3), Rgb(0x7A4A26)),                         // seat
           Frame(Rect(34, 13, 12, 8), oliveDark, 2),                        // roll bar
           Fill(Rect(2, 5, 48, 1), oliveDark), Stripes(Rect(20, 6, 10, 6), oliveDark, 3),
           Circle(13, 5, 7.5f, kClear), Circle(41, 5, 7.5f, kClear),        // wheel arches
           Fill(Rect(48, 7, 4, 7), kTyre)},                                 // spare tyre
          48, 8, -1, {-13.0f, 15.0f}, -6, 6, 60.0f};
}

// The arches at x 11 and 59 of a 72 px picture give the wheels at -25 and 23. If an arch is moved,
// wheelX must move with it, since nothing derives one from the other.
WheeledLook TruckLook() {
  const Ink red = Rgb(0xC8342A), redDark = Rgb(0x8A1E18), cargo = Rgb(0x8A949C);
  return {72, 34,
          {RoundRect(Rect(0, 6, 22, 22), 3, red), Fill(Rect(0, 6, 22, 3), redDark),
           Fill(Rect(3, 17, 12, 8), kGlass), Fill(Rect(4, 23, 10, 1), Rgb(0xD8F4FF)),  // window
           Fill(Rect(0, 10, 2, 3), kLamp), Fill(Rect(17, 10, 2, 6), redDark),          // lamp, handle
           Fill(Rect(22, 6, 50, 3), Rgb(0x3A3A3A)),                                    // frame
           Fill(Rect(24, 9, 48, 25), cargo), Stripes(Rect(24, 9, 48, 25), Rgb(0x6A747C), 6, 1, Direction::Vertical),
           Fill(Rect(24, 31, 48, 3), Rgb(0xA8B0B8)),
           Circle(11, 5, 8.5f, kClear), Circle(59, 5, 8.5f, kClear)},
          70, 26, 3, {-25.0f, 23.0f}, -12, 7, 80.0f};
}

// There are no arches to cut here, as the wheels hang in the open under the forks. The box is 22
// px wide on a 36 px picture: it covers the tank, seat and engine, and the wheels stand outside
// it.
WheeledLook MotoLook() {
  const Ink blue = Rgb(0x2A5FC8), blueDark = Rgb(0x1A3A8A);
  return {36, 22,
          {Line({8, 6}, {16, 12}, kSteelDark, 2.0f), Line({28, 6}, {22, 12}, kSteelDark, 2.0f),  // forks
           Polygon({{12, 10}, {26, 10}, {24, 16}, {14, 16}}, blue),  // tank and body
           Fill(Rect(22, 15, 10, 2), Rgb(0x2A2A2A)),                 // seat
           Line({6, 20}, {12, 14}, kSteelDark, 2.0f), Fill(Rect(4, 19, 4, 2), Rgb(0x2A2A2A)),  // bars
           Fill(Rect(9, 13, 3, 3), kLamp), Fill(Rect(16, 8, 6, 3), kSteel),  // lamp, engine
           Line({20, 8}, {34, 8}, kSteelDark), Fill(Rect(14, 12, 10, 1), blueDark)},
          22, 8, 2, {-10.0f, 10.0f}, -6, 6, 35.0f};
}

// The bus is painted whole, then cut into its four panels.
Look BusOps() {
  // The windows are one long strip of glass divided by upright stripes in the darker body colour.
  // The arches are cut last so that they go through the lower trim too, and their centres at x 18
  // and 74 match the wheels at -28 and 28.
  const Ink yellow = Rgb(0xF2C230), yellowDark = Rgb(0xB8901E);
  return {RoundRect(Rect(0, 5, 92, 30), 4, yellow), Fill(Rect(0, 5, 92, 4), yellowDark),
          Fill(Rect(2, 13, 4, 18), kGlass),                                  // windscreen
          Stripes(Rect(10, 20, 78, 10), Rgb(0xB8901E), 13, 2, Direction::Vertical).OverOpaque(),
          Fill(Rect(10, 20, 78, 10), kGlass), Stripes(Rect(10, 20, 78, 10), yellowDark, 13, 2, Direction::Vertical),
          Fill(Rect(8, 8, 8, 22), Rgb(0x3A3A3A)), Fill(Rect(9, 9, 2, 20), kGlass), Fill(Rect(13, 9, 2, 20), kGlass),
          Fill(Rect(0, 9, 2, 3), kLamp), Fill(Rect(0, 15, 92, 2), Rgb(0x2A2A2A)),
          Circle(18, 5, 9.5f, kClear), Circle(74, 5, 9.5f, kClear)};
}

// Finishes a root that already has its rigid body and its core component. It adds the picture, the
// chassis box, the bumpers, the wheels and the query area, all from the numbers in the look.
void BuildWheeled(eng::Object* root, const WheeledLook& look, WheeledVehicle* core, const char* name) {
  auto* rb = root->GetComponent<eng::Rigidbody2D>();
  art::SpriteObject("sprite", root, Once(name, look.w, look.h, look.ops), Vector3::zero(), art::kOrderObjects);
  Box(root, look.boxW, look.boxH, 0.0f, look.boxY);
  Bumpers(root, look.boxW * 0.5f + 1.0f, look.boxH, look.boxY);
  // Wheels enter the core's list in wheelX order, so the rear wheel ends up last, as the look's
  // rule about the drive requires.
  for (float x : look.wheelX) core->wheels.emplace_back(Wheel(root, root, rb, x, look.wheelY, look.wheelR));
  // The query area takes the size of the whole picture and not of the chassis box, so the jeep can
  // be found anywhere in 52 by 22 px though its box is only 48 by 8.
  Query(root, look.w, look.h);
  core->forceMagnitude = 500.0f;
}

template <class T>
void BuildDriver(eng::Object* root, const WheeledLook& look, const char* name) {
  // T must derive from WheeledVehicle, because BuildWheeled fills the wheels and the force through
  // that base. The body comes first, as BuildWheeled reads it back from the root.
  VehicleRoot(root, look.mass);
  auto* core = root->AddComponent<T>();
  BuildWheeled(root, look, core, name);
}

// The bus looks like one vehicle but is drawn by four separate panels, each able to shatter.
// Driving contact is handled by one box on the root, and the wheels hang under a child of their
// own.
void BuildBus(eng::Object* root) {
  constexpr int kW = 92, kH = 36;
  auto* rb = VehicleRoot(root, 100.0f);
  auto* bus = root->AddComponent<BusVehicle>();
  // Painted on the first build only. It is never shown itself; it is the source from which the
  // panels copy their pixels.
  static const TexPtr whole = Paint(kW, kH, BusOps());
  // The body: the renderObject holding the wheels, and four panels that shatter.
  eng::Object* body = eng::Object::Create("body", root);
  // This child keeps its default place at the root's origin. The wheels below rely on that, since
  // their joint anchors are measured from the root.
  bus->renderObject = body;
  // Five borders make four panels of 23 px each. The last border is the full width, so no column
  // of the picture is left out.
  const int cuts[] = {0, 23, 46, 69, kW};
  for (int i = 0; i < 4; ++i) {
    const int x0 = cuts[i], pw = cuts[i + 1] - cuts[i];
    // Static, so all buses share the four panel textures and the pixel copy runs once per index.
    static std::map<int, TexPtr> panels;
    TexPtr& tex = panels[i];
    if (!tex) {
      tex = art::NewTexture(pw, kH);
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < pw; ++x) tex->SetPixel(x, y, whole->GetPixel(x0 + x, y));
      tex->Apply();
    }
    eng::Object* panel = eng::Object::Create("panel", root);
    panel->set_layer(0);
    // Puts the panel's centre where its slice was in the whole picture: (x0 + 11.5 - 46) gives
    // -34.5, -11.5, 11.5 and 34.5, so neighbouring panels meet without a gap or an overlap.
    panel->transform()->SetLocalPosition({(x0 + pw * 0.5f - kW * 0.5f) * U, 0.0f, 0.0f});
    auto* r = panel->AddComponent<eng::SpriteRenderer>(art::WholeSprite(tex));
    r->set_sortingOrder(art::kOrderObjects);
    // Each panel has its own body, kinematic so that gravity and contacts do not pull it off the
    // bus.
    auto* pb = panel->AddComponent<eng::Rigidbody2D>();
    pb->set_bodyType(eng::RigidbodyType2D::Kinematic);
    auto* pc = Box(panel, static_cast<float>(pw), 28.0f, 0.0f, 3.0f);
    // The panel's box starts disabled because it covers the same height as the root's box, which
    // acts as the shell of the intact bus. With both enabled the two would overlap.
    pc->set_enabled(false);
    auto* shatter = panel->AddComponent<ObjectExplodable>();
    shatter->shatterType = ObjectExplodable::ShatterType::Voronoi;
    shatter->extraPoints = 5;
    shatter->force = 400.0f;
    shatter->radius = 6.0f;
    shatter->fragmentLayer = "Fragments";
    shatter->allowRuntimeFragmentation = true;
    shatter->orderInLayer = art::kOrderObjects;
    // Seeds run from 7 to 10, so each panel has its own, and the same panel has the same seed on
    // every bus.
    shatter->seed = static_cast<uint32_t>(7 + i);
    // Panels are stored from front to rear, in the order of the cuts.
    bus->explodables.emplace_back(shatter);
  }
  // The shell spans 90 px, so the bumpers at 46 reach 1 px beyond it on either side.
  Box(root, 90.0f, 28.0f, 0.0f, 3.0f);
  Bumpers(root, 46.0f, 28.0f, 3.0f);
  // The wheels go under the body child, though their joints are still added to the root. The rear
  // wheel comes last here too.
  for (float x : {-28.0f, 28.0f}) bus->wheels.emplace_back(Wheel(root, body, rb, x, -12.0f, 7, &bus->wheelJoints));
  Query(root, kW, kH);
  bus->IsExplodable = true;
  bus->forceMagnitude = 500.0f;
}

// A vehicle without wheels: it rests on a low-friction box and slides when a force pushes it.
void BuildSanta(eng::Object* root) {
  VehicleRoot(root, 50.0f);
  const Ink red = Rgb(0xC8202A), gold = Rgb(0xD9A441);
  static const TexPtr tex = Paint(48, 28,
                                  {Polygon({{6, 6}, {44, 6}, {46, 20}, {14, 20}, {8, 14}}, red),  // the tub
                                   Fill(Rect(10, 17, 34, 2), gold),
                                   Line({2, 2}, {44, 2}, gold, 2.0f), Line({2, 2}, {0, 6}, gold, 2.0f),  // runner
                                   Line({12, 2}, {12, 6}, gold), Line({36, 2}, {36, 6}, gold),
                                   Circle(34, 22, 6.0f, Rgb(0x7A4A26)), Fill(Rect(32, 26, 4, 2), Rgb(0x5A3416)),  // sack
                                   Fill(Rect(24, 20, 6, 5), Rgb(0x3AA040)), Fill(Rect(26, 20, 2, 5), gold)});    // gift
  art::SpriteObject("sprite", root, tex, Vector3::zero(), art::kOrderObjects);
  // The tub's box spans -10 to 6 px in height. Its bottom stays above the runner's, so on level
  // ground the grippier tub does not touch.
  Box(root, 42.0f, 16.0f, 1.0f, -2.0f, 0.6f);
  // The runner slides.
  Box(root, 44.0f, 3.0f, -1.0f, -11.5f, 0.05f);
  // The runner's box starts right under the tub, from -13 to -10 px, with friction 0.05 against
  // the tub's 0.6. Raising it or lowering the tub would bring the tub to the ground and brake the
  // sled. The bumpers cover only the tub's height, so they stay off the ground as well.
  Bumpers(root, 23.0f, 16.0f, -2.0f);
  Query(root, 48.0f, 28.0f);
  auto* core = root->AddComponent<SantaVehicle>();
  core->forceMagnitude = 500.0f;
}

// ---------------------------------------------------------------- excavator

void BuildExcavator(eng::Object* root) {
  // Builds a tracked base, a cab on top of it and an arm of three parts, each a child of the one
  // before. Only the root has a rigid body; the cab and the arm are moved through their transforms
  // and add their boxes to the vehicle.
  VehicleRoot(root, 90.0f);
  const Ink yellow = Rgb(0xF2B01E), yellowDark = Rgb(0xB8801A);
  static const TexPtr tracks = Paint(44, 10,
                                     {RoundRect(Rect(0, 0, 44, 10), 5, kTyre),
                                      Circle(5, 5, 3.0f, kSteelDark), Circle(39, 5, 3.0f, kSteelDark),
                                      Circle(16, 4, 2.0f, kSteelDark), Circle(28, 4, 2.0f, kSteelDark),
                                      Stripes(Rect(0, 8, 44, 2), Rgb(0x3A3A40), 3, 1, Direction::Vertical)});
  static const TexPtr cab = Paint(30, 20,
                                  {Fill(Rect(0, 0, 30, 8), yellow), Fill(Rect(0, 0, 30, 2), yellowDark),
                                   RoundRect(Rect(14, 6, 14, 14), 2, yellow), Fill(Rect(16, 9, 10, 8), kGlass),
                                   Fill(Rect(0, 8, 8, 5), Rgb(0x5A5A5A)),  // counterweight
                                   Fill(Rect(9, 8, 2, 6), Rgb(0x3A3A3A))});  // exhaust
  static const TexPtr boom = Paint(36, 6, {RoundRect(Rect(0, 0, 36, 6), 2, yellow), Fill(Rect(2, 2, 32, 1), yellowDark)});
  static const TexPtr stick = Paint(30, 5, {RoundRect(Rect(0, 0, 30, 5), 2, yellow), Fill(Rect(2, 2, 26, 1), yellowDark)});
  static const TexPtr bucket = Paint(14, 12,
                                     {Polygon({{0, 8}, {14, 12}, {14, 0}, {4, 0}}, kSteelDark),
                                      Fill(Rect(0, 8, 3, 3), kSteel)});
  // The tracks span -11 to -1 px in height. The cab's picture, 20 px tall and centred at 9, starts
  // at -1 and so stands right on them.
  art::SpriteObject("tracks", root, tracks, {0.0f, -6.0f * U, 0.0f}, art::kOrderObjects + 1);
  // Its tracks slide: a drive force this size must be able to move it.
  Box(root, 44.0f, 10.0f, 0.0f, -6.0f, 0.2f);
  Bumpers(root, 23.0f, 10.0f, -6.0f);
  auto* core = root->AddComponent<ExcavatorVehicle>();
  // An empty marker without picture, collider or body. It sits at -10 px, just above the bottom of
  // the tracks.
  eng::Object* wheel = eng::Object::Create("wheel", root);
  wheel->transform()->SetLocalPosition({0.0f, -10.0f * U, 0.0f});
  core->wheel = wheel;
  eng::Object* body = eng::Object::Create("body", root);
  body->transform()->SetLocalPosition({0.0f, 9.0f * U, 0.0f});
  art::SpriteObject("sprite", body, cab, Vector3::zero(), art::kOrderObjects);
  // Measured from the body child and not from the root: the box covers the lower 8 px of the cab,
  // from -1 to 7 px above the root's centre. The cabin with its window has no solid box.
  Box(body, 30.0f, 8.0f, 0.0f, -6.0f);
  core->body = body;
  // The arm hangs off the cab's front (its +x side): boom, stick, bucket, each turning at its base.
  struct Seg {
    const char* name;
    TexPtr tex;
    float length, thick;
  };
  const Seg segs[] = {{"boom", boom, 36, 6}, {"stick", stick, 30, 5}, {"bucket", bucket, 14, 12}};
  eng::Object* parent = body;
  // The boom's base, measured from the cab's centre: 2 px inside its right edge and 8 px up. After
  // each pass this holds the base of the next segment, measured from the one just made.
  Vector3 at{13.0f * U, 8.0f * U, 0.0f};
  for (const Seg& s : segs) {
    eng::Object* seg = eng::Object::Create(s.name, parent);
    // The arm has a tag of its own, which tells a hit by the arm apart from a hit by the vehicle's
    // other parts.
    seg->set_tag("Melee");
    seg->set_layer(0);
    seg->transform()->SetLocalPosition(at);
    // The picture is shifted by half its length, which leaves the segment's origin at its base.
    // Turning the object therefore swings it about that end and not about its middle.
    art::SpriteObject("sprite", seg, s.tex, {s.length * 0.5f * U, 0.0f, 0.0f}, art::kOrderObjects + 1);
    // The box stops 1 px short of both ends. The boom's box ends at 35 px, and the stick, based at
    // 34 px, starts its own there, so in a straight arm the boxes touch without overlapping.
    Box(seg, s.length - 2.0f, s.thick, s.length * 0.5f, 0.0f);
    // Stored from base to tip: boom, stick, bucket.
    core->arm.emplace_back(seg);
    // Chaining the parents makes each turn carry everything further out. Stretched straight, the
    // bases lie at 13, 47 and 75 px from the root's centre and the tip at 89.
    parent = seg;
    at = {(s.length - 2.0f) * U, 0.0f, 0.0f};
  }
  // Covers the tracks and most of the cab, from -12 to 18 px in height. The arm is left out, as it
  // reaches far beyond this area and moves.
  Query(root, 44.0f, 30.0f, 0.0f, 3.0f);
  core->forceMagnitude = 500.0f;
}

// ---------------------------------------------------------------- jump pole

void BuildJumpPole(eng::Object* root) {
  auto* rb = VehicleRoot(root, 120.0f);
  // Keeps the pole upright: with its rotation frozen, an uneven load on the pad cannot tip it
  // over.
  rb->set_freezeRotation(true);
  static const TexPtr base = Paint(26, 6, {RoundRect(Rect(0, 0, 26, 6), 2, kSteelDark), Fill(Rect(2, 4, 22, 1), kSteel)});
  static const TexPtr spring = Paint(14, 14,
                                     {Stripes(Rect(0, 0, 14, 14), Rgb(0xD8342A), 3, 2),
                                      Fill(Rect(6, 0, 2, 14), Rgb(0x8A1E18)).OverOpaque()});
  static const TexPtr pad = Paint(28, 5, {RoundRect(Rect(0, 0, 28, 5), 2, Rgb(0x3A8A3A)), Fill(Rect(2, 3, 24, 1), Rgb(0x6ED07A))});
  art::SpriteObject("base", root, base, {0.0f, -9.0f * U, 0.0f}, art::kOrderObjects);
  eng::Object* press = eng::Object::Create("spring", root);
  // The spring squashes toward its foot.
  press->transform()->SetLocalPosition({0.0f, -6.0f * U, 0.0f});
  // The pivot {0.5, 0} puts the sprite's lower edge at the object's origin, which lies on top of
  // the base plate at -6 px. Scaling the object's height then lowers the top while the foot stays
  // in place.
  art::SpriteObject("sprite", press, spring, Vector3::zero(), art::kOrderObjects - 1, {0.5f, 0.0f});
  // The pad is a child of the spring, so it goes down with it. At 15 px it rests on the spring,
  // which is 14 px tall.
  art::SpriteObject("pad", press, pad, {0.0f, 15.0f * U, 0.0f}, art::kOrderObjects);
  // The three boxes for base, pad and middle sit on the root and not on the spring, so squashing
  // the spring changes the picture but not the collision shape.
  Box(root, 26.0f, 6.0f, 0.0f, -9.0f);
  Box(root, 28.0f, 5.0f, 0.0f, 9.5f);
  Box(root, 8.0f, 14.0f, 0.0f, 1.0f);
  Query(root, 28.0f, 24.0f);
  auto* core = root->AddComponent<JumpPoleMachine>();
  // The core receives the spring object, whose children are the spring picture and the pad, so
  // both move together.
  core->_animation = press;
}

// ---------------------------------------------------------------- armed vehicles

// A muzzle flash at the muzzle.
FireAnimation* Flash(eng::Object* muzzle) {
  // As a child of the muzzle, the flash follows the gun's turning without further work.
  eng::Object* flash = eng::Object::Create("flash", muzzle);
  auto* anim = flash->AddComponent<FireAnimation>();
  anim->effect = PoolName::MuzzleFlashSpikyRed;
  return anim;
}

// Makes an empty child to serve as a pivot or a muzzle. The offset is in pixels from the given
// parent and not from the root, so a muzzle under a pivot turns with it.
eng::Object* Point(const char* name, eng::Object* parent, float x, float y) {
  eng::Object* o = eng::Object::Create(name, parent);
  o->transform()->SetLocalPosition({x * U, y * U, 0.0f});
  return o;
}

// Fills the firing data that the armed vehicles share. The bullet is looked up by name at this
// moment, during the build, so its template has to be registered under exactly that name
// beforehand.
void Weapon(VehicleWeaponCore* core, const char* bullet, float damage, float perSecond, float speed, Sound shot) {
  core->bulletPrefabs = ObjectTemplate::Find(bullet);
  core->bulletDamage = damage;
  core->bulletPerSecond = perSecond;
  core->bulletSpeed = speed;
  core->shot = shot;
}

// A fixed gun with neither wheels nor bumpers. The tripod stands on a wide, low box with friction
// 0.9, and a narrow box fills in the column above it.
void BuildGatling(eng::Object* root) {
  VehicleRoot(root, 60.0f);
  static const TexPtr tripod = Paint(26, 18,
                                     {Line({13, 16}, {2, 0}, kSteelDark, 2.0f), Line({13, 16}, {24, 0}, kSteelDark, 2.0f),
                                      Line({13, 16}, {13, 0}, kSteel, 2.0f), Circle(13, 15, 3.0f, kSteelDark)});
  static const TexPtr gun = Paint(32, 10,
                                  {RoundRect(Rect(0, 1, 12, 8), 2, Rgb(0x4A5058)), Fill(Rect(2, 3, 8, 1), kSteel),
                                   Fill(Rect(12, 2, 18, 2), kSteelDark), Fill(Rect(12, 4, 18, 2), kSteel),
                                   Fill(Rect(12, 6, 18, 2), kSteelDark), Fill(Rect(28, 1, 4, 8), Rgb(0x3A3A3A)),
                                   Fill(Rect(3, 0, 4, 2), Rgb(0xB8901E))});  // ammo box
  art::SpriteObject("sprite", root, tripod, Vector3::zero(), art::kOrderObjects);
  Box(root, 24.0f, 6.0f, 0.0f, -6.0f, 0.9f);
  Box(root, 6.0f, 14.0f, 0.0f, 1.0f);
  Query(root, 26.0f, 18.0f);
  auto* core = root->AddComponent<GalingVehicle>();
  // At 7 px above the centre the pivot lies where the tripod's three legs meet, at (13, 16) in its
  // picture.
  eng::Object* pivot = Point("rotation", root, 0.0f, 7.0f);
  art::SpriteObject("sprite", pivot, gun, {10.0f * U, 0.0f, 0.0f}, art::kOrderObjects + 1);
  // This box is on the pivot, so the gun's solid shape turns with its picture.
  Box(pivot, 30.0f, 8.0f, 10.0f, 0.0f);
  core->rotationGun = pivot;
  // The gun's picture runs from -6 to 26 px along the pivot and its box ends at 25. At 31 px a
  // bullet starts clear of the gun's own collider.
  eng::Object* muzzle = Point("muzzle", pivot, 31.0f, 0.0f);
  core->spawnButtlet = muzzle;
  core->fireAnimation = Flash(muzzle);
  // The pivot fills two roles: it is the part that turns and also the core's point.
  core->point = pivot;
  Weapon(core, "Bullet", 10.0f, 10.0f, 50.0f, Sound::AK47);
}

// A tall tower built from three stacked boxes: the foot from -30 to -26 px, the mast up to 18 and
// the cabin up to 30. They meet edge to edge, and only the foot has the high friction, as it is
// the part that stands on the ground.
void BuildTuret(eng::Object* root) {
  VehicleRoot(root, 80.0f);
  const Ink green = Rgb(0x4E6B2E), greenDark = Rgb(0x33481E);
  static const TexPtr tower = Paint(24, 60,
                                    {Line({4, 0}, {9, 50}, kSteelDark, 2.0f), Line({20, 0}, {15, 50}, kSteelDark, 2.0f),
                                     Line({6, 16}, {18, 30}, kSteel), Line({18, 16}, {6, 30}, kSteel),
                                     Line({8, 34}, {16, 46}, kSteel), Line({16, 34}, {8, 46}, kSteel),
                                     Fill(Rect(0, 0, 24, 3), kSteelDark),
                                     RoundRect(Rect(2, 48, 20, 12), 3, green), Fill(Rect(2, 48, 20, 2), greenDark),
                                     Fill(Rect(6, 54, 12, 3), Rgb(0x2A2A2A))});  // slit
  static const TexPtr guns = Paint(26, 12,
                                   {RoundRect(Rect(12, 2, 12, 8), 2, greenDark),
                                    Fill(Rect(0, 2, 14, 2), kSteelDark), Fill(Rect(0, 8, 14, 2), kSteelDark),
                                    Fill(Rect(0, 1, 3, 4), Rgb(0x2A2A2A)), Fill(Rect(0, 7, 3, 4), Rgb(0x2A2A2A))});
  art::SpriteObject("sprite", root, tower, Vector3::zero(), art::kOrderObjects);
  Box(root, 24.0f, 4.0f, 0.0f, -28.0f, 0.9f);
  Box(root, 10.0f, 44.0f, 0.0f, -4.0f);
  Box(root, 20.0f, 12.0f, 0.0f, 24.0f);
  Query(root, 24.0f, 60.0f);
  auto* core = root->AddComponent<TuretVehicle>();
  // The twin guns hang under the cabin; their barrels point along -x at rest.
  eng::Object* pivot = Point("rotation", root, 0.0f, 16.0f);
  art::SpriteObject("sprite", pivot, guns, {-6.0f * U, 0.0f, 0.0f}, art::kOrderObjects + 1);
  Box(pivot, 24.0f, 10.0f, -6.0f, 0.0f);
  core->rotationGun = pivot;
  // The muzzles lie 3 px above and below the pivot, level with the two painted barrels, and 3 px
  // past their tips at -19. The x values are negative because this gun points left at rest.
  core->spawnButtlet = Point("muzzle", pivot, -22.0f, 3.0f);
  core->spawnBulletExtra = Point("muzzle2", pivot, -22.0f, -3.0f);
  // Only the first muzzle gets a flash; the second is just a place for bullets to start. The
  // muzzle must be assigned before this line, as it is read back from the core.
  core->fireAnimation = Flash(core->spawnButtlet.Get());
  Weapon(core, "Bullet", 15.0f, 4.0f, 45.0f, Sound::Pistol);
}

// The tank has no wheels: its road wheels are only painted, and one box with friction 0.9 stands
// on the ground. The turret and the barrel are separate objects so that each can be turned by
// itself.
void BuildTank(eng::Object* root) {
  VehicleRoot(root, 140.0f);
  const Ink green = Rgb(0x4E6B2E), greenDark = Rgb(0x33481E);
  static const TexPtr hull = Paint(60, 20,
                                   {RoundRect(Rect(0, 0, 60, 10), 5, kTyre),
                                    Circle(6, 5, 3.5f, kSteelDark), Circle(54, 5, 3.5f, kSteelDark),
                                    Circle(18, 4, 3.0f, kSteelDark), Circle(30, 4, 3.0f, kSteelDark), Circle(42, 4, 3.0f, kSteelDark),
                                    Polygon({{2, 10}, {58, 10}, {54, 17}, {8, 17}}, green),
                                    Fill(Rect(4, 10, 52, 1), greenDark), Fill(Rect(44, 12, 8, 3), greenDark)});
  static const TexPtr turret = Paint(26, 12, {RoundRect(Rect(0, 0, 26, 10), 4, green), Fill(Rect(8, 10, 8, 2), greenDark),
                                              Fill(Rect(3, 5, 6, 2), greenDark)});
  static const TexPtr barrel = Paint(30, 5, {Fill(Rect(0, 1, 30, 3), Rgb(0x3A4A22)), Fill(Rect(0, 0, 5, 5), Rgb(0x2A3418))});
  art::SpriteObject("sprite", root, hull, Vector3::zero(), art::kOrderObjects);
  Box(root, 58.0f, 17.0f, 0.0f, -1.5f, 0.9f);
  Bumpers(root, 31.0f, 12.0f, -3.0f);
  // Reaches from -10 to 20 px, so it takes in the turret, which ends at 18, as well as the hull.
  Query(root, 60.0f, 30.0f, 0.0f, 5.0f);
  auto* core = root->AddComponent<TankVehicle>();
  eng::Object* pivot = Point("turret", root, 0.0f, 12.0f);
  art::SpriteObject("sprite", pivot, turret, Vector3::zero(), art::kOrderObjects + 1);
  core->rotationGun = pivot;
  // The barrel points -x from the turret; its collider is what the finger takes to aim.
  eng::Object* barrel_ = Point("position", pivot, 0.0f, 0.0f);
  // The picture has its own child, set 25 px forward, while the aiming object stays at the
  // turret's centre. Turning that object swings the barrel about the turret and not about its own
  // middle.
  eng::Object* look = Point("barrel", barrel_, -25.0f, 1.0f);
  // One order below the turret. The barrel's inner end, at -10 px, lies under the turret's edge at
  // -13, which hides the joint between them.
  art::SpriteObject("sprite", look, barrel, Vector3::zero(), art::kOrderObjects);
  Box(barrel_, 30.0f, 6.0f, -25.0f, 1.0f);
  core->positionGun = barrel_;
  // The barrel and its box end at -40 px, so the shell starts 6 px in front of them. It hangs
  // under the aiming object and thus follows its turning.
  core->spawnButtlet = Point("muzzle", barrel_, -46.0f, 1.0f);
  core->fireAnimation = Flash(core->spawnButtlet.Get());
  // Two smoke sources near the hull's rear, which is the right side.
  for (float x : {26.0f, 22.0f}) {
    eng::Object* o = Point("smoke", root, x, 8.0f);
    auto* ps = o->AddComponent<eng::ParticleSystem>();
    // The smoke neither starts by itself nor loops, so it shows only when played. One run emits
    // for 0.3 s at 40 per second, about 12 puffs.
    ps->main.playOnAwake = false;
    ps->main.loop = false;
    ps->main.duration = 0.3f;
    ps->main.startLifetime = {0.6f, 1.0f};
    ps->main.startSpeed = {0.5f, 1.2f};
    ps->main.startSize = {0.2f, 0.45f};
    ps->main.startColor = eng::ParticleColor(art::Hex(0x6A6A6A, 0.8f), art::Hex(0x3A3A3A, 0.7f));
    ps->emission.rateOverTime = 40.0f;
    ps->set_sortingOrder(art::kOrderObjects + 3);
    core->smokes.emplace_back(ps);
  }
  Weapon(core, "TankShell", 60.0f, 1.0f, 30.0f, Sound::TankT90);
}

// A low mount with a gun that can be turned and mirrored. Only the mount has a solid box; the gun
// is a picture without a collider.
void BuildNavalTurret(eng::Object* root) {
  VehicleRoot(root, 120.0f);
  const Ink grey = Rgb(0x7A8490), greyDark = Rgb(0x545C66);
  static const TexPtr base = Paint(30, 14, {Polygon({{0, 0}, {30, 0}, {26, 10}, {4, 10}}, greyDark),
                                            Fill(Rect(4, 10, 22, 4), grey), Stripes(Rect(2, 2, 26, 6), Rgb(0x3A424A), 4, 1, Direction::Vertical)});
  static const TexPtr gun = Paint(40, 14, {RoundRect(Rect(0, 0, 18, 14), 5, grey), Fill(Rect(2, 10, 12, 2), Rgb(0xA8B0B8)),
                                           Fill(Rect(16, 5, 24, 4), greyDark), Fill(Rect(36, 4, 4, 6), Rgb(0x3A424A))});
  art::SpriteObject("sprite", root, base, Vector3::zero(), art::kOrderObjects);
  Box(root, 30.0f, 14.0f, 0.0f, 0.0f, 0.9f);
  // Taller than the mount, from -7 to 21 px, so that the gun above it, which has no collider, is
  // covered too.
  Query(root, 30.0f, 28.0f, 0.0f, 7.0f);
  auto* core = root->AddComponent<NavalTurretVehicle>();
  eng::Object* pivot = Point("center", root, 0.0f, 11.0f);
  // Two nested objects keep turning and mirroring apart: the pivot takes the angle, and the child,
  // which holds only the picture, can be flipped without changing that angle.
  eng::Object* flip = Point("flip", pivot, 0.0f, 0.0f);
  art::SpriteObject("sprite", flip, gun, {11.0f * U, 0.0f, 0.0f}, art::kOrderObjects + 1);
  core->centerRotation = pivot;
  core->centerFlip = flip;
  core->centerRaycast = pivot;
  // Attached to the pivot and not to the flipped child, so mirroring the picture leaves the muzzle
  // where it is. At 34 px it lies 3 px past the barrel's tip.
  core->spawnButtlet = Point("muzzle", pivot, 34.0f, 0.0f);
  core->fireAnimation = Flash(core->spawnButtlet.Get());
  core->targetDistance = 5.0f;
  Weapon(core, "Bullet", 25.0f, 2.0f, 50.0f, Sound::Sniper);
}

// A wooden frame on two wheels with a throwing arm. The arm has no collider, so it can swing
// through the frame and past its load without pushing anything.
void BuildCatapult(eng::Object* root) {
  auto* rb = VehicleRoot(root, 70.0f);
  static const TexPtr frame = Paint(50, 22,
                                    {Fill(Rect(0, 4, 50, 4), kWood), Fill(Rect(0, 4, 50, 1), kWoodDark),
                                     Line({14, 8}, {24, 22}, kWoodDark, 3.0f), Line({34, 8}, {24, 22}, kWoodDark, 3.0f),
                                     Fill(Rect(20, 19, 8, 3), kWood), Fill(Rect(38, 8, 8, 6), Rgb(0x5A5A5A))});  // weight
  static const TexPtr armTex = Paint(40, 10, {Fill(Rect(0, 3, 32, 3), kWood), Fill(Rect(0, 3, 32, 1), kWoodDark),
                                              Ellipse(Rect(29, 0, 11, 10), kWoodDark), Ellipse(Rect(31, 3, 7, 6), Rgb(0x3A2410))});
  art::SpriteObject("sprite", root, frame, Vector3::zero(), art::kOrderObjects);
  Box(root, 50.0f, 5.0f, 0.0f, -5.5f);
  Bumpers(root, 26.0f, 5.0f, -5.5f);
  auto* core = root->AddComponent<HeavyCatapult>();
  // The returned wheels are dropped on purpose of the list alone: no core list needs them here,
  // and the joints on the root still hold them, so they simply roll along.
  for (float x : {-18.0f, 18.0f}) Wheel(root, root, rb, x, -9.0f, 5);
  // The arm turns at the top of the frame with its bucket at the rear (+x); the throw swings it
  // over the top, and the stone leaves along the muzzle's doubled up axis: up and forward.
  eng::Object* arm = Point("arm", root, 0.0f, 9.0f);
  art::SpriteObject("sprite", arm, armTex, {12.0f * U, 0.0f, 0.0f}, art::kOrderObjects + 1);
  core->arm = arm;
  // The painted bucket is centred about 26 px along the arm and the arm's picture is 10 px tall,
  // so this point lies over the bucket, 1 px above its rim.
  eng::Object* muzzle = Point("muzzle", arm, 26.0f, 6.0f);
  core->spawnButtlet = muzzle;
  core->catapultAnimation = {{"Rest", 0.6f, -15.0f}, {"Throw", 1.0f, 100.0f}};
  Query(root, 50.0f, 22.0f);
  Weapon(core, "Stone", 40.0f, 1.0f, 600.0f, Sound::Catapult);
}

// A three-axle launcher with two tube sets that turn separately. The tubes are pictures without
// colliders; the solid parts are the truck's box, its bumpers and its wheels.
void BuildTOS(eng::Object* root) {
  auto* rb = VehicleRoot(root, 110.0f);
  const Ink olive = Rgb(0x5E6B34), oliveDark = Rgb(0x434D24);
  static const TexPtr truck = Paint(64, 22, {RoundRect(Rect(0, 6, 16, 16), 2, olive), Fill(Rect(2, 14, 9, 6), kGlass),
                                             Fill(Rect(0, 6, 64, 5), oliveDark), Fill(Rect(16, 11, 48, 4), olive),
                                             Fill(Rect(0, 9, 2, 2), kLamp),
                                             Circle(9, 5, 6.5f, kClear), Circle(33, 5, 6.5f, kClear), Circle(53, 5, 6.5f, kClear)});
  static const TexPtr tubes = Paint(34, 10, {Fill(Rect(0, 0, 34, 10), olive),
                                             Stripes(Rect(0, 0, 34, 10), oliveDark, 3, 1),
                                             Fill(Rect(0, 0, 2, 10), Rgb(0x2A2A2A)), Fill(Rect(30, 0, 4, 10), oliveDark)});
  art::SpriteObject("sprite", root, truck, Vector3::zero(), art::kOrderObjects);
  Box(root, 62.0f, 12.0f, 0.0f, -2.0f);
  Bumpers(root, 32.0f, 12.0f, -2.0f);
  // Extends to 21 px, well above the truck's own picture, so that the resting tubes are part of
  // the area.
  Query(root, 64.0f, 32.0f, 0.0f, 5.0f);
  auto* core = root->AddComponent<TOSVehicle>();
  // The positions match the arches at x 9, 33 and 53 of the 64 px picture. As with the catapult,
  // the wheels are not handed to the core.
  for (float x : {-23.0f, 1.0f, 21.0f}) Wheel(root, root, rb, x, -6.0f, 6);
  // Two tube sets side by side on the bed, pivoting at their rear (+x) end.
  const float pivots[] = {24.0f, 16.0f};
  for (int i = 0; i < 2; ++i) {
    // The first set's pivot is at 9 px, and its picture, 10 px tall, rests on the bed at 4. The
    // second is 8 px further forward and 2 px higher, so it shows from behind the first.
    eng::Object* set = Point(i == 0 ? "tubes" : "tubes2", root, pivots[i], 9.0f + 2.0f * static_cast<float>(i));
    // The tubes run from -32 to 2 px along their pivot. The second set is drawn one order lower,
    // which puts it behind the first.
    art::SpriteObject("sprite", set, tubes, {-15.0f * U, 0.0f, 0.0f}, art::kOrderObjects + 1 - i);
    // Lies 6 px in front of the tube mouths and turns with its own set.
    eng::Object* muzzle = Point("muzzle", set, -38.0f, 0.0f);
    if (i == 0) {
      core->rotationGun = set;
      core->spawnButtlet = muzzle;
    } else {
      core->rotationGunExtra = set;
      core->spawnBulletExtra = muzzle;
    }
  }
  Weapon(core, "TOSRocket", 40.0f, 1.0f, 8.0f, Sound::TankT90);
}

// A linear search through the pool table's extra rows, used to avoid registering an id twice.
bool HasRow(PoolName id) {
  const auto& rows = PoolTable::OtherRows();
  return std::any_of(rows.begin(), rows.end(), [id](const PoolNameAndNamePrefab& r) { return r.poolName == id; });
}

}  // namespace

// Lists the same 13 ids as the rows in RegisterVehicleTemplates, in another order. Nothing ties
// the two lists together, so a new vehicle has to be entered in both. The vector is built on the
// first call and lives until the program ends, so callers may keep the reference.
const std::vector<PoolName>& VehicleIds() {
  static const std::vector<PoolName> ids = {P::Jeep,   P::Truck,       P::Motorcycle, P::Bus,           P::Santa,
                                            P::Excavator, P::Gatling, P::Turet,      P::TankT90,       P::NavalTurret,
                                            P::HeavyCatapult, P::TOS, P::JumpPole};
  return ids;
}

void RegisterVehicleTemplates() {
  // Pairs each id with a plain function pointer; the lambdas capture nothing, so they convert to
  // one. The three driver rows make their look anew on every build, but Once keeps the texture, so
  // it is painted a single time.
  const std::pair<PoolName, void (*)(eng::Object*)> rows[] = {
      {P::Jeep, [](eng::Object* r) { BuildDriver<JeepVehicle>(r, JeepLook(), "Jeep"); }},
      {P::Truck, [](eng::Object* r) { BuildDriver<TruckVehicle>(r, TruckLook(), "Truck"); }},
      {P::Motorcycle, [](eng::Object* r) { BuildDriver<MotoVehicle>(r, MotoLook(), "Motorcycle"); }},
      {P::Bus, BuildBus},
      {P::Santa, BuildSanta},
      {P::Excavator, BuildExcavator},
      {P::JumpPole, BuildJumpPole},
      {P::Gatling, BuildGatling},
      {P::Turet, BuildTuret},
      {P::TankT90, BuildTank},
      {P::NavalTurret, BuildNavalTurret},
      {P::HeavyCatapult, BuildCatapult},
      {P::TOS, BuildTOS},
  };
  // An id that already has a row is skipped, so calling this again adds nothing and an earlier
  // entry keeps its builder and its limit.
  for (const auto& [id, build] : rows)
    if (!HasRow(id)) PoolTable::AddOther(id, build, kPoolMax);
}

}  // namespace content

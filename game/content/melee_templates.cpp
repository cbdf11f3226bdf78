// Melee templates: pictures, colliders, children and damage.
#include "game/content/melee_templates.h"

#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"
#include "game/content/gun_templates.h"
#include "game/content/procedural_art.h"
#include "game/framework/pool_manager.h"
#include "game/framework/visual_helpers.h"
#include "game/items/melee_weapons.h"
#include "game/items/yondu_weapon.h"

namespace content {

namespace {

using eng::Color;
using eng::Vector2;
using eng::Vector3;
using TexPtr = std::shared_ptr<eng::Texture>;
using P = PoolName;

// Turns a table of item specs into pool rows, each with a builder that assembles the item on a
// bare root. RegisterMeleeTemplates paints a spec once and measures its opaque pixels, then hands
// the pool a callback that runs Build with those shared results. Build sets up what the items have
// in common, picks component and colliders by Kind, and fills the shared melee fields last.
// Positions are written in picture pixels and converted by ToLocal, so picture, grip and colliders
// must change together.
constexpr int kPoolMax = 8;

// Selects the branch in Build. A new value needs its own case there; without one the item ends up
// with a body and a sprite but no weapon component.
enum class Kind { Plain, Excalibur, Axe, Beowulf, Saber, Chainsaw, SpikeSaw, Aquila, Thunder, Yondu };

// One item: its class, damage and effect, and its picture (grip pixel at the item's origin).
struct Spec {
  // The rows fill these fields by position, so a field added in the middle shifts every row after
  // it.
  PoolName id;
  Kind kind;
  float damage;
  ParticleType particle;
  // Texture size in pixels. Build also uses it to place the picture and the parts at its right
  // end, such as a sabre's blade.
  int w, h;
  // This pixel becomes the root's origin, which the body's position refers to. The knife's 2, 1
  // lies inside its handle.
  int gripX, gripY;
  // Shapes are painted in list order, later ones covering earlier ones: a blade's highlight has to
  // follow the blade.
  pixelart::Look ops;
  Color glow = Color::white();  // the sabre's blade, the arrow's trail
};

const std::vector<Spec>& Specs() {
  using namespace pixelart;
  const Ink steel = Rgb(art::palette::kSteel), steelDark = Rgb(art::palette::kSteelDark);
  const Ink wood = Rgb(art::palette::kWood), woodDark = Rgb(art::palette::kWoodDark);
  const Ink black = Rgb(0x2E3236), grey = Rgb(0x4A5158), gold = Rgb(0xD9A441), red = Rgb(0xB02020);
  const Ink ice = Rgb(art::palette::kIce), bronze = Rgb(0xB07A3A);
  // Built at the first call and kept for the whole run, so references to the specs stay valid. The
  // inks above are recomputed at each call, but only the first call uses them.
  static const std::vector<Spec> specs = {
      {P::Knife, Kind::Plain, 15, ParticleType::None, 14, 4, 2, 1,
       {Fill(Rect(0, 0, 5, 3), black), Fill(Rect(5, 0, 1, 4), grey),          // handle, guard
        Polygon({{6, 0}, {13, 1}, {14, 2}, {6, 3}}, steel), Fill(Rect(6, 2, 7, 1), Rgb(0xD0D6DC))}},
      {P::Axe, Kind::Axe, 25, ParticleType::None, 22, 10, 2, 5,
       {Fill(Rect(0, 4, 18, 2), wood), Fill(Rect(0, 4, 3, 2), woodDark),      // haft
        Polygon({{15, 3}, {19, 1}, {21, 0}, {21, 9}, {19, 8}, {15, 6}}, steel),  // head
        Fill(Rect(20, 0, 1, 10), Rgb(0xD0D6DC))}},                             // edge
      {P::Hammer, Kind::Plain, 25, ParticleType::None, 22, 10, 2, 4,
       {Fill(Rect(0, 4, 16, 2), wood), Fill(Rect(0, 4, 3, 2), woodDark),
        Fill(Rect(15, 0, 7, 10), steelDark), Fill(Rect(15, 8, 7, 2), steel)}},
      {P::BaseballBat, Kind::Plain, 20, ParticleType::None, 26, 5, 2, 2,
       {Polygon({{0, 1}, {10, 1}, {25, 0}, {26, 2}, {25, 5}, {10, 3}, {0, 3}}, wood),
        Stripes(Rect(0, 1, 7, 3), Rgb(0xE8E8E0), 2, 1, Direction::Vertical)}},  // taped grip
      {P::Katarina, Kind::Plain, 25, ParticleType::None, 30, 6, 2, 2,
       {Fill(Rect(0, 1, 6, 2), red), Stripes(Rect(0, 1, 6, 2), black, 2, 1, Direction::Vertical),
        Fill(Rect(6, 0, 1, 4), gold),                                          // tsuba
        Polygon({{7, 1}, {20, 2}, {27, 3}, {30, 5}, {26, 4}, {19, 3}, {7, 3}}, steel)}},  // curved blade
      {P::IceSword, Kind::Plain, 22, ParticleType::Ice, 26, 8, 2, 3,
       {Fill(Rect(0, 3, 5, 2), Rgb(0x3A5A8A)), Fill(Rect(5, 1, 2, 6), Rgb(0x7AB8E8)),
        Polygon({{7, 2}, {22, 3}, {26, 4}, {22, 5}, {7, 6}}, ice),
        Line({8, 4}, {23, 4}, Rgb(0xFFFFFF))}},                                // crystal shine
      {P::Trident, Kind::Plain, 25, ParticleType::None, 32, 9, 2, 4,
       {Fill(Rect(0, 4, 24, 1), bronze), Fill(Rect(0, 3, 3, 3), woodDark),
        Fill(Rect(23, 1, 2, 7), bronze),                                       // cross bar
        Fill(Rect(24, 4, 8, 1), bronze), Fill(Rect(24, 7, 6, 1), bronze), Fill(Rect(24, 1, 6, 1), bronze),
        Dot(31, 4, Rgb(0xE0B070)), Dot(29, 7, Rgb(0xE0B070)), Dot(29, 1, Rgb(0xE0B070))}},
      {P::Excalibur, Kind::Excalibur, 30, ParticleType::Lighting, 32, 8, 2, 3,
       {Fill(Rect(0, 3, 6, 2), Rgb(0x4A2A7A)), Circle(0.5f, 4, 1.5f, gold),   // grip, pommel
        Fill(Rect(6, 0, 2, 8), gold), Dot(6, 4, Rgb(0x3AA0FF)),                // golden cross-guard
        Polygon({{8, 2}, {29, 2}, {32, 4}, {29, 6}, {8, 6}}, Rgb(0xDCE4EC)),
        Fill(Rect(8, 4, 21, 1), Rgb(0xAAB4C0))}},
      {P::LightSaberBlue, Kind::Saber, 25, ParticleType::Fire, 10, 4, 2, 2,
       {Fill(Rect(0, 0, 10, 4), Rgb(0xC8CED4)), Stripes(Rect(2, 0, 5, 4), grey, 2, 1, Direction::Vertical),
        Fill(Rect(8, 0, 2, 4), black)},
       Color(0.3f, 0.6f, 1.0f)},
      {P::LightSaberRed, Kind::Saber, 25, ParticleType::Fire, 10, 4, 2, 2,
       {Fill(Rect(0, 0, 10, 4), Rgb(0x2A2A30)), Stripes(Rect(2, 0, 5, 4), Rgb(0x6A6A74), 2, 1, Direction::Vertical),
        Fill(Rect(8, 0, 2, 4), steelDark)},
       Color(1.0f, 0.2f, 0.15f)},
      {P::ShainSaw, Kind::Chainsaw, 30, ParticleType::None, 30, 11, 3, 3,
       {RoundRect(Rect(0, 0, 12, 9), 2, Rgb(0xF07A1A)), Fill(Rect(1, 6, 10, 2), Rgb(0xFFA040)),  // orange body
        Fill(Rect(2, 1, 4, 3), black),                                                           // handle gap
        RoundRect(Rect(11, 2, 19, 5), 2, steel),                                                  // guide bar
        Frame(Rect(11, 2, 19, 5), steelDark), Stripes(Rect(12, 2, 17, 5), black, 3, 1, Direction::Vertical)}},
      {P::SpikeSaw, Kind::SpikeSaw, 25, ParticleType::None, 26, 16, 2, 8,
       {Fill(Rect(0, 7, 12, 2), woodDark), Fill(Rect(0, 7, 4, 2), black),
        Circle(18, 8, 7.5f, steelDark), Circle(18, 8, 6.0f, steel),
        Dot(18, 15, steelDark), Dot(18, 0, steelDark), Dot(10, 8, steelDark), Dot(25, 8, steelDark),
        Dot(13, 13, steelDark), Dot(23, 13, steelDark), Dot(13, 2, steelDark), Dot(23, 2, steelDark),
        Circle(18, 8, 1.5f, black)}},
      {P::Beowulf, Kind::Beowulf, 30, ParticleType::Fire, 36, 10, 2, 4,
       {Fill(Rect(0, 3, 7, 3), Rgb(0x3A2A1A)), Fill(Rect(7, 0, 2, 10), Rgb(0x6A6A74)),
        Polygon({{9, 1}, {32, 2}, {36, 5}, {32, 8}, {9, 9}}, Rgb(0x8A929A)),
        Dither(Rect(11, 4, 19, 2), Rgb(0xFF8A3A), {"x..", "..x"})}},  // rune etching
      {P::Aquila, Kind::Aquila, 25, ParticleType::None, 13, 13, 6, 6,
       {Polygon({{6, 13}, {8, 8}, {13, 6}, {8, 5}, {6, 0}, {5, 5}, {0, 6}, {5, 8}}, Rgb(0xD8DEE4)),
        Circle(6.5f, 6.5f, 1.5f, steelDark)}},
      {P::Thunder, Kind::Thunder, 15, ParticleType::Lighting, 20, 9, 2, 4,
       {Polygon({{0, 4}, {8, 8}, {9, 5}, {20, 5}, {12, 1}, {11, 4}}, Rgb(0xFFE040)),
        Line({2, 4}, {17, 5}, Rgb(0xFFFFC0))}},
      {P::YonduWeapon, Kind::Yondu, 20, ParticleType::None, 20, 5, 10, 2,
       {Fill(Rect(3, 2, 14, 1), Rgb(0xC01818)),                      // shaft
        Polygon({{16, 0}, {20, 2}, {16, 5}}, Rgb(0xE02828)),       // head
        Polygon({{0, 0}, {5, 2}, {0, 5}, {2, 2}}, Rgb(0xFF5A3A))},  // glowing fin
       Color(1.0f, 0.3f, 0.2f)},
  };
  return specs;
}

// The outline is appended after the item's own shapes so that it follows the finished silhouette.
TexPtr Paint(const Spec& s) { return pixelart::Draw(s.w, s.h, s.ops + pixelart::Look{pixelart::Outline()}); }

// Picture pixels to item units (origin at the grip pixel's centre).
Vector2 ToLocal(const Spec& s, float px, float py) {
  // Pixel n spans n to n + 1, hence the half. With gripX 2, px 2.5 gives 0 and px 10.5 gives 8 /
  // kPixelsPerUnit.
  return {(px - s.gripX - 0.5f) / art::kPixelsPerUnit, (py - s.gripY - 0.5f) / art::kPixelsPerUnit};
}

// Each call adds another box to the same root, so one item can carry several. The pointer is
// returned so that the caller can disable the box, make it a trigger or list it in cols.
eng::BoxCollider2D* AddBox(eng::Object* root, Vector2 size, Vector2 offset) {
  auto* box = root->AddComponent<eng::BoxCollider2D>();
  box->set_size(size);
  box->set_offset(offset);
  box->set_friction(0.5f);
  return box;
}

// Runs for each object the pool makes. The arrow is wired on its own and returns early; the other
// kinds pass through the switch and then share the assignments at the end. body is the opaque part
// of the picture in pixels, so transparent margins do not collide.
void Build(eng::Object* root, const Spec& s, const TexPtr& tex, eng::RectInt body) {
  root->set_tag(s.kind == Kind::Aquila ? "Melee-Dart" : s.kind == Kind::Yondu ? "Arrow" : "Melee");
  root->set_layer(0);
  auto* rb = root->AddComponent<eng::Rigidbody2D>();
  rb->set_angularDrag(0.5f);
  // A thrown blade is thin and fast; with discrete steps it could pass through a thin collider
  // between two positions.
  rb->set_collisionDetectionMode(eng::CollisionDetectionMode2D::Continuous);

  Vector2 centre = ToLocal(s, s.w * 0.5f - 0.5f, s.h * 0.5f - 0.5f);
  // The picture is a child so that it can shift or spin without moving the body and its colliders,
  // as the axe and the star need.
  eng::Object* sprite = art::SpriteObject("sprite", root, tex, {centre.x, centre.y, 0.0f}, art::kOrderObjects + 2);
  Vector2 size{body.width / art::kPixelsPerUnit, body.height / art::kPixelsPerUnit};
  Vector2 offset = ToLocal(s, body.x + body.width * 0.5f - 0.5f, body.y + body.height * 0.5f - 0.5f);

  // YonduWeapon is filled in here and not through the MeleeCore pointer below, so this branch must
  // set everything the arrow needs before it returns.
  if (s.kind == Kind::Yondu) {
    AddBox(root, size, offset);
    rb->set_gravityScale(1.0f);
    eng::Object* trail = eng::Object::Create("active", root);
    // The picture's left edge, behind the head: with gripX 10 that is 10.5 pixels left of the
    // origin.
    trail->transform()->SetLocalPosition({ToLocal(s, 0, 0).x, 0.0f, 0.0f});
    // Turns the emitter to face -x, so the particles leave backwards while the head points along
    // +x.
    trail->transform()->SetLocalRotation(eng::Quaternion::LookRotation({-1.0f, 0.0f, 0.0f}));
    auto* ps = trail->AddComponent<eng::ParticleSystem>();
    ps->main.startLifetime = {0.3f, 0.5f};
    ps->main.startSpeed = {0.5f, 1.0f};
    ps->main.startSize = {0.15f, 0.3f};
    ps->main.startColor = eng::ParticleColor(s.glow, art::palette::kFireLight);
    // Particles stay where they were emitted instead of travelling with the arrow, which is what
    // draws a trail.
    ps->main.simulationSpace = eng::ParticleSimulationSpace::World;
    ps->emission.rateOverTime = 40.0f;
    ps->shape.angle = 10.0f;
    ps->shape.radius = 0.05f;
    ps->sizeOverLifetime.enabled = true;
    ps->blend = eng::BlendMode::Additive;
    ps->set_sortingOrder(art::kOrderEffects);
    // The trail starts switched off; the arrow holds it in its active field.
    trail->SetActive(false);
    auto* arrow = root->AddComponent<YonduWeapon>();
    arrow->active = trail;
    arrow->rb = rb;
    arrow->damage = s.damage;
    arrow->particleType = s.particle;
    return;
  }

  // Every case below sets this except Yondu's. A case adds to cols only when one box around the
  // picture is not enough.
  MeleeCore* melee = nullptr;
  std::vector<eng::Ref<eng::Collider2D>> cols;
  switch (s.kind) {
    case Kind::Plain: melee = root->AddComponent<MeleeWeapon>(); break;
    case Kind::Excalibur: melee = root->AddComponent<ExcaliburWeapon>(); break;
    case Kind::Axe:
    case Kind::Beowulf: {
      // [0] facing right, [1] its mirror image for the left.
      melee = s.kind == Kind::Axe ? static_cast<MeleeCore*>(root->AddComponent<AxeMelee>())
                                  : static_cast<MeleeCore*>(root->AddComponent<BeowulfWeapon>());
      cols.emplace_back(AddBox(root, size, offset));
      // The grip axis is y = 0, so negating the offset mirrors the box across it: a box centred
      // 0.1 above the axis gets a twin 0.1 below.
      auto* left = AddBox(root, size, {offset.x, -offset.y});
      // Both boxes are on the root, so one starts disabled; otherwise the item would collide on
      // both sides at once.
      left->set_enabled(false);
      cols.emplace_back(left);
      // The axe's picture takes its height from the class constant in place of the picture's
      // centre; x stays centred.
      if (s.kind == Kind::Axe) sprite->transform()->SetLocalPosition({centre.x, AxeMelee::kSpriteY, 0.0f});
      break;
    }
    case Kind::Saber: {
      auto* saber = root->AddComponent<LightSaber>();
      melee = saber;
      eng::Object* blade = eng::Object::Create("blade", root);
      // The right end of the hilt: 9.5 minus grip 2 minus 0.5 is 7 pixels from the origin.
      blade->transform()->SetLocalPosition({ToLocal(s, s.w - 0.5f, 0).x, 0.0f, 0.0f});
      // The line runs along the blade's own +y, and a turn of -90 degrees about z lays that along
      // +x.
      blade->transform()->SetLocalEulerAngles({0.0f, 0.0f, -90.0f});
      auto* line = blade->AddComponent<eng::VolumetricLine>();
      line->lineWidth = 0.16f;
      line->lineColor = s.glow;
      line->SetEndPos({0.0f, LightSaber::kBladeLength, 0.0f});
      // One below the hilt's sorting order, so the hilt covers the root of the glow.
      line->set_sortingOrder(art::kOrderObjects + 1);
      saber->Light = line;
      // The blade cuts along its whole length.
      float tip = ToLocal(s, s.w - 0.5f, 0).x + LightSaber::kBladeLength;
      // The left end of the hilt, 2.5 pixels behind the origin, so the box covers hilt and blade
      // in one piece.
      float start = ToLocal(s, 0, 0).x;
      // The width is the distance between both ends and the offset their midpoint. At 0.2 it is
      // slightly thicker than the 0.16 line.
      cols.emplace_back(AddBox(root, {tip - start, 0.2f}, {(tip + start) * 0.5f, 0.0f}));
      break;
    }
    case Kind::Chainsaw: {
      auto* saw = root->AddComponent<ShainsawWeapon>();
      melee = saw;
      eng::Object* c = eng::Object::Create("center", root);
      // Three pixels short of the bar's end and halfway up it: the bar is painted from y 2 to 7,
      // so its middle is 4.5.
      Vector2 tip = ToLocal(s, s.w - 3.0f, 4.5f);
      c->transform()->SetLocalPosition({tip.x, tip.y, 0.0f});
      saw->center = c;
      break;
    }
    case Kind::SpikeSaw: {
      auto* saw = root->AddComponent<SpikeSawWeapon>();
      melee = saw;
      eng::Object* c = eng::Object::Create("center", root);
      // The same pixel the disc is painted around. Both the center object and the disc collider
      // use it, so moving the painted disc means changing this too.
      Vector2 hub = ToLocal(s, 18, 8);
      c->transform()->SetLocalPosition({hub.x, hub.y, 0.0f});
      saw->center = c;
      auto* disc = root->AddComponent<eng::CircleCollider2D>();
      // The radius of the outer painted circle.
      disc->set_radius(7.5f / art::kPixelsPerUnit);
      disc->set_offset(hub);
      cols.emplace_back(disc);
      // The handle gets its own box. It runs to pixel 11, just past the disc's left edge at 18 -
      // 7.5 = 10.5, so no gap opens between the two colliders.
      Vector2 a = ToLocal(s, 0, 7), b = ToLocal(s, 11, 9);
      cols.emplace_back(AddBox(root, {b.x - a.x + 1.0f / 16, b.y - a.y + 1.0f / 16}, (a + b) * 0.5f));
      break;
    }
    case Kind::Aquila: {
      auto* star = root->AddComponent<AquilaWeapon>();
      melee = star;
      // No gravity and no body rotation: the star flies level, and its whirl is left to the
      // sprite.
      rb->set_gravityScale(0.0f);
      rb->set_freezeRotation(true);
      auto* circle = root->AddComponent<eng::CircleCollider2D>();
      // The circle keeps its default centre at the origin. The picture is 13 pixels wide, so the
      // points reach beyond it.
      circle->set_radius(5.5f / art::kPixelsPerUnit);
      cols.emplace_back(circle);
      // Moved onto the origin so that the picture spins in place instead of circling around it.
      sprite->transform()->SetLocalPosition(Vector3::zero());
      auto* spin = sprite->AddComponent<SmartRotation>();
      spin->speed = -360.0f;  // a quick whirl
      star->smartRotation = spin;
      break;
    }
    case Kind::Thunder: {
      auto* bolt = root->AddComponent<ThunderMelee>();
      melee = bolt;
      rb->set_gravityScale(0.0f);
      rb->set_freezeRotation(true);
      auto* box = AddBox(root, size, offset);
      // A trigger reports what it overlaps without pushing it or being stopped by it.
      box->set_isTrigger(true);
      cols.emplace_back(box);
      eng::Object* sparks = eng::Object::Create("lighting", root);
      auto* ps = sparks->AddComponent<eng::ParticleSystem>();
      ps->main.startLifetime = {0.1f, 0.25f};
      ps->main.startSpeed = {1.0f, 3.0f};
      ps->main.startSize = {0.06f, 0.14f};
      ps->main.startColor = eng::ParticleColor(Color(1.0f, 1.0f, 0.6f), Color(0.6f, 0.8f, 1.0f));
      ps->main.simulationSpace = eng::ParticleSimulationSpace::World;
      // The sparks wait until they are played through the bolt's lighting field.
      ps->main.playOnAwake = false;
      ps->emission.rateOverTime = 60.0f;
      ps->shape.shapeType = eng::ParticleShapeType::Circle;
      ps->shape.radius = 0.4f;
      ps->blend = eng::BlendMode::Additive;
      ps->set_sortingOrder(art::kOrderEffects);
      bolt->lighting = ps;
      break;
    }
    case Kind::Yondu: break;
  }
  // Guards the assignments below against a Kind whose case adds no component.
  if (!melee) return;
  // Plain items, Excalibur and the chainsaw add no collider in the switch and get one box around
  // the opaque picture here.
  if (cols.empty()) cols.emplace_back(AddBox(root, size, offset));
  melee->MeleeType = WeaponType::Melee;
  melee->rb = rb;
  melee->MeleeDamage = s.damage;
  melee->particleType = s.particle;
  melee->spriteObject = sprite;
  // Has to follow the fallback box, so that the list holds at least one collider.
  melee->cols = cols;
}

}  // namespace

// Derived from Specs once, so moving a row there also changes the order given here.
const std::vector<PoolName>& MeleeIds() {
  static const std::vector<PoolName> ids = [] {
    std::vector<PoolName> v;
    for (const Spec& s : Specs()) v.push_back(s.id);
    return v;
  }();
  return ids;
}

void RegisterMeleeTemplates() {
  for (const Spec& s : Specs()) {
    // Tested before painting, so a repeated call paints nothing for ids that already have a row.
    if (HasPoolRow(s.id)) continue;
    TexPtr tex = Paint(s);
    // Measured on the finished picture, so the outline counts towards the collider size.
    eng::RectInt body = OpaqueBounds(*tex);
    // Captured by value because the callback outlives this loop. The shared pointer keeps the
    // texture alive, and all copies of an item show that one texture, so drawing into it later
    // would change them all.
    PoolTable::AddOther(s.id, [s, tex, body](eng::Object* root) { Build(root, s, tex, body); }, kPoolMax);
  }
}

}  // namespace content

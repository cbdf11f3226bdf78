// Bomb templates: pictures, bodies, colliders, children and blast data.
#include "game/content/bomb_templates.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>

#include "engine/core/log.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/particle_system.h"
#include "game/content/procedural_art.h"
#include "game/pixelart/pixel_art.h"
#include "game/framework/object_template.h"
#include "game/framework/pool_manager.h"
#include "game/items/boom_core.h"

namespace content {

namespace {

using art::Hex;
using eng::Color;
using eng::Texture;
using eng::Vector2;
using eng::Vector3;
using TexPtr = std::shared_ptr<Texture>;
using P = PoolName;


// A picture as rows of the pixel-art kit, and the shape of its body: a circle (radius in pixels,
// resting on the picture's bottom) or a box hugging the picture.
struct Look {
  // Canvas size in pixels. BuildBomb divides it by kPixelsPerUnit to size the colliders, so
  // changing a picture's canvas also changes how the bomb collides.
  int w, h;
  pixelart::Look ops;
  float circleRadius = 0.0f;  // pixels; 0 = box
};

// Returns the recipe, not a texture: a canvas size, drawing steps and the body shape. The steps
// paint in order, later ones over earlier ones, with row 0 at the bottom. An id without a case
// gets a plain dark disc of 8 x 8 pixels.
Look LookOf(PoolName id) {
  using namespace pixelart;
  const Ink red = Rgb(0xD8342A), redDark = Rgb(0x9A1E18), fuse = Rgb(art::palette::kWoodDark);
  const Ink steel = Rgb(art::palette::kSteel), steelDark = Rgb(art::palette::kSteelDark);
  const Ink fire = Rgb(art::palette::kFire), spark = Rgb(art::palette::kFireLight);
  const Ink green = Rgb(0x2E8A3A), gold = Rgb(0xD9A441), violet = Rgb(art::palette::kViolet);
  switch (id) {
    case P::Grenade:  // green ribbed grenade with lever and pin
      // The canvas is 13 rows tall but the radius covers just the 10 pixel body, so the fuse head,
      // lever and ring stick out of the collider.
      return {10, 13,
              {Ellipse(Rect(0, 0, 10, 10), Rgb(0x4E6B2E)),
               Stripes(Rect(1, 2, 8, 7), Rgb(0x33481E), 3).OverOpaque(),  // ribs
               Fill(Rect(4, 1, 1, 8), Rgb(0x33481E)),
               Fill(Rect(3, 9, 4, 2), steelDark),  // fuse head
               Fill(Rect(6, 10, 3, 1), steel),     // lever
               Circle(2, 11.5f, 1.3f, steel),      // pin ring
               Fill(Rect(2, 5, 2, 2), Rgb(0x7A9A4A))},
              5.0f};
    case P::TimeBomb:  // a taped dynamite bundle with a dark clock face for the digit
      // The inner clock face covers columns 5 to 10 and rows 2 to 7. BuildBomb places and scales
      // the digit by these numbers, so moving the face means changing the digit's offset there
      // too.
      return {16, 12,
              {Fill(Rect(1, 0, 4, 10), red), Fill(Rect(6, 0, 4, 10), red), Fill(Rect(11, 0, 4, 10), red),
               Fill(Rect(1, 8, 14, 2), Rgb(0xD8342A, 1.2f)).OverOpaque(),  // lit stick tops
               Fill(Rect(0, 3, 16, 2), Rgb(0x2A2A2A)),  // tape
               Fill(Rect(4, 1, 8, 8), Rgb(0x1A1A1A)),   // clock face
               Fill(Rect(5, 2, 6, 6), Rgb(0x2E0A0A)),
               Line({13, 9}, {15, 11}, fuse)}};
    case P::MolotovCocktail:  // green bottle with a burning rag
      return {8, 16,
              {RoundRect(Rect(0, 0, 8, 9), 2, green),
               Fill(Rect(2, 9, 4, 3), green),           // neck
               Fill(Rect(1, 2, 2, 5), Rgb(0x6ED07A)),   // shine
               Fill(Rect(2, 11, 4, 2), Rgb(0xE8E0C8)),  // rag
               Circle(4, 14, 2.0f, fire), Circle(4, 14, 1.0f, spark)}};
    case P::LandMine:  // olive disc with a red lamp
      return {16, 6,
              {RoundRect(Rect(0, 0, 16, 4), 1, Rgb(0x5B6B3A)),
               Fill(Rect(1, 3, 14, 1), Rgb(0x7A8A4E)),
               Fill(Rect(5, 4, 6, 1), Rgb(0x3E4A26)),    // pressure plate
               Fill(Rect(7, 5, 2, 1), Rgb(0xFF3030))}};  // lamp
    case P::TNTBomb:  // red crate with "TNT" on a white band
      // The letters are 12 columns by 5 rows, stamped from column 2 and row 4, which centres them
      // in the white band of rows 3 to 9. The letter d gets its colour from the palette in
      // PaintBomb.
      return {16, 14,
              {Fill(All(), red), Fill(Rect(0, 0, W, 2), redDark), Fill(Rect(0, H - 2, W, 2), redDark),
               Fill(Rect(0, 3, 16, 7), Rgb(0xF2EEE0)),
               Stamp(2, 4, {"ddd.d..d.ddd",
                            ".d..dd.d..d.",
                            ".d..d.dd..d.",
                            ".d..d..d..d.",
                            ".d..d..d..d."})}};
    case P::PetroGas:  // red jerry can with a spout
      return {13, 15,
              {RoundRect(Rect(0, 0, 12, 12), 2, red),
               Line({2, 2}, {9, 9}, redDark), Line({2, 9}, {9, 2}, redDark),
               Fill(Rect(1, 12, 6, 2), redDark),  // handle
               Fill(Rect(9, 11, 2, 3), gold),     // spout
               Fill(Rect(10, 13, 3, 2), gold)}};
    case P::NuclearBomb:  // fat yellow bomb, nose down, fins up
      return {14, 24,
              {Ellipse(Rect(0, 0, 14, 19), Rgb(0xE8C020)),
               Ellipse(Rect(2, 3, 5, 12), Rgb(0xFFE066)),
               Fill(Rect(0, 8, 14, 2), Rgb(0x2A2A2A)).OverOpaque(),  // band
               Circle(7, 12.5f, 2.5f, Rgb(0x2A2A2A)),                 // radiation mark
               Circle(7, 12.5f, 0.9f, Rgb(0xE8C020)),
               Fill(Rect(4, 17, 6, 3), Rgb(0x8A7A20)),             // tail
               Fill(Rect(1, 19, 4, 5), Rgb(0x6A6A6A)).Mirrored(),  // fins
               Fill(Rect(6, 20, 2, 4), Rgb(0x8A8A8A))}};
    case P::SmokeBomb:  // grey canister with a ring pull
      return {9, 14,
              {Fill(Rect(0, 0, 9, 11), Rgb(0x7A7E84)),
               Fill(Rect(0, 3, 9, 2), Rgb(0x4A4E54)),
               Fill(Rect(1, 6, 2, 4), Rgb(0xA8ACB2)),
               Fill(Rect(2, 11, 5, 1), Rgb(0x4A4E54)),  // cap
               Circle(6.5f, 12.5f, 1.5f, steel)}};      // ring
    case P::XmasBomb:  // red-green bauble with a gold cap and a bow
      // The radius of 6 matches the ball; the cap and the bow above row 12 are left out of the
      // collider.
      return {12, 15,
              {Circle(6, 6, 6.0f, Rgb(0xC8202A)),
               Fill(Rect(0, 5, 12, 2), green).OverOpaque(), Fill(Rect(0, 2, 12, 1), green).OverOpaque(),
               Circle(4, 8, 1.3f, Rgb(0xFFB0B0)),
               Fill(Rect(4, 11, 4, 2), gold),              // cap
               Fill(Rect(2, 13, 3, 2), green).Mirrored(),  // bow
               Fill(Rect(5, 13, 2, 1), gold)},
              6.0f};
    case P::BlackHoleBomb:  // black orb in a violet ring
      return {14, 14,
              {Circle(7, 7, 7.0f, violet), Circle(7, 7, 5.5f, Rgb(0x4A1A8A)), Circle(7, 7, 4.0f, Rgb(0x08040E)),
               Circle(5, 9, 1.0f, Rgb(0xC89BFF))},
              7.0f};
    case P::FireworkBox:  // cardboard box with rocket tips poking out
      return {16, 14,
              {Fill(Rect(0, 0, 16, 10), Rgb(0xB8864E)),
               Fill(Rect(0, 8, 16, 2), Rgb(0x8A6038)),
               Fill(Rect(2, 3, 12, 3), Rgb(0xE0533A)),  // label
               Fill(Rect(4, 4, 8, 1), spark),
               Stamp(1, 10, {"w...w...w...w...",
                             "rr..bb..gg..yy..",
                             "rr..bb..gg..yy..",
                             "rr..bb..gg..yy.."})}};
    case P::FireworkBomb:  // striped rocket pointing +x on a stick
      // The rocket lies along the x axis and is exactly 16 pixels, one unit, long. The launch
      // point of the firework box relies on that length.
      return {16, 5,
              {Fill(Rect(0, 2, 6, 1), fuse),  // stick
               Fill(Rect(6, 0, 7, 5), Rgb(0xE0533A)),
               Fill(Rect(7, 0, 1, 5), kWhite), Fill(Rect(10, 0, 1, 5), kWhite),
               Fill(Rect(13, 1, 2, 3), spark),  // cone
               Dot(15, 2, spark)}};
    default:
      return {8, 8, {Circle(4, 4, 4.0f, Rgb(0x303030))}};
  }
}

// What the stamps' slots hold: the TNT's letters and the firework box's rocket tips.
TexPtr PaintBomb(const Look& look) {
  // Draws any recipe with one shared palette. A new letter in a stamp needs an entry here. The
  // outline is appended as the last step so that it follows the finished silhouette, not the
  // parts.
  pixelart::Context ctx;
  ctx.palette = {{'d', 0x9A1E18}, {'r', 0xE0533A}, {'b', 0x3A6FD8}, {'g', 0x90D020}, {'y', 0xFFD23F}, {'w', 0xFFFFFF}};
  return pixelart::Draw(look.w, look.h, look.ops + pixelart::Look{pixelart::Outline()}, ctx);
}

// 3 x 5 glyphs of the digits, one row per string, top row first.
constexpr std::array<std::array<const char*, 5>, 10> kGlyphs = {{
    {"###", "#.#", "#.#", "#.#", "###"}, {".#.", "##.", ".#.", ".#.", "###"}, {"###", "..#", "###", "#..", "###"},
    {"###", "..#", "###", "..#", "###"}, {"#.#", "#.#", "###", "..#", "..#"}, {"###", "#..", "###", "..#", "###"},
    {"###", "#..", "###", "#.#", "###"}, {"###", "..#", ".#.", ".#.", ".#."}, {"###", "#.#", "###", "#.#", "###"},
    {"###", "#.#", "###", "..#", "###"},
}};

// The handle of the black hole: a dark orb, the swirl pulled inward, and three hidden bolts.
void BuildBlackHoleHandle(eng::Object* root) {
  root->set_layer(19);
  // Three discs, each painted over the one before, leave a half-transparent violet halo, a dark
  // ring and a nearly black core. The orb is drawn directly, not through PaintBomb, so it gets no
  // outline.
  TexPtr orb = pixelart::Draw(24, 24,
                               {pixelart::Circle(12, 12, 12.0f, pixelart::Rgb(Hex(0x8A3CFF, 0.6f))),
                                pixelart::Circle(12, 12, 9.0f, pixelart::Rgb(0x2A0A4A)),
                                pixelart::Circle(12, 12, 7.0f, pixelart::Rgb(0x020104))});
  // The orb sorts one below the swirl and the bolts one above it, so the particles pass in front
  // of the orb and the lightning in front of both.
  art::SpriteObject("orb", root, orb, Vector3::zero(), art::kOrderEffects - 1);

  eng::Object* pull = eng::Object::Create("pull", root);
  auto* ps = pull->AddComponent<eng::ParticleSystem>();
  // The swirl does not start by itself; the handle component gets this object as pull further
  // down.
  ps->main.playOnAwake = false;
  ps->main.loop = true;
  ps->main.duration = 1.0f;
  // Lifetime and speed are matched to the radius of 3.5: a particle travels between 0.9 * 3.0 =
  // 2.7 and 1.0 * 3.6 = 3.6 units, so it dies between 0.8 short of the centre and 0.1 past it.
  // Change one of the three and the swirl stops early or shoots out the other side.
  ps->main.startLifetime = {0.9f, 1.0f};
  ps->main.startSpeed = {-3.6f, -3.0f};  // inward from the rim
  ps->main.startSize = {0.15f, 0.35f};
  // Particles already in the air keep their place when the hole moves, instead of being carried
  // along with it.
  ps->main.simulationSpace = eng::ParticleSimulationSpace::World;
  ps->main.startColor = eng::ParticleColor(art::palette::kViolet, Hex(0x4A1A8A));
  ps->emission.rateOverTime = 90.0f;
  ps->shape.shapeType = eng::ParticleShapeType::Circle;
  ps->shape.radius = 3.5f;
  // Zero thickness emits from the circle's edge alone. Particles born further in would cross the
  // centre before they die.
  ps->shape.radiusThickness = 0.0f;
  ps->colorOverLifetime.enabled = true;
  ps->colorOverLifetime.color = eng::ParticleGradient::Fade(Color(1, 1, 1, 0.2f), Color::white());
  ps->blend = eng::BlendMode::Alpha;
  ps->set_sortingOrder(art::kOrderEffects);

  // A jagged bolt from above down to its strike point.
  TexPtr bolt = art::NewTexture(9, 64);
  int x = 4;
  for (int y = 63; y >= 0; --y) {
    // The bolt may shift one column at every sixth row, by -1, 0 or 1 in a fixed pattern with no
    // randomness, so it zigzags between columns 3 and 4. The clamp to 1..7 guarantees that the
    // glow pixels on either side stay within the 9 columns.
    if (y % 6 == 0) x = std::clamp(x + ((y / 6) % 3) - 1, 1, 7);
    bolt->SetPixel(x, y, Hex(0xFFF6A0));
    bolt->SetPixel(x - 1, y, Hex(0xFFD23F, 0.6f));
    bolt->SetPixel(x + 1, y, Hex(0xFFD23F, 0.6f));
  }
  auto* handle = root->AddComponent<BlackHoleBombHandle>();
  handle->pull = pull;
  // Over the upper half, since a hole that landed sits on the floor.
  for (int i = 0; i < 3; ++i) {
    // The angles are 30, 90 and 150 degrees on a circle of radius 2, so the strike points are
    // about (1.73, 1), (0, 2) and (-1.73, 1). The pivot at the bolt's foot puts its lower end
    // there, with 4 units of bolt above.
    const float a = (30.0f + 60.0f * static_cast<float>(i)) * eng::Mathf::Deg2Rad;
    eng::Object* b = art::SpriteObject("lighting", root, bolt, {std::cos(a) * 2.0f, std::sin(a) * 2.0f, 0.0f},
                                       art::kOrderEffects + 1, {0.5f, 0.0f});
    // The bolts start hidden and are handed to the component in order from right to left.
    b->SetActive(false);
    handle->lighting.emplace_back(b);
  }
}

// The pictures of the bombs, painted once.
const TexPtr& Picture(PoolName id) {
  static std::map<PoolName, TexPtr> cache;
  // Indexing adds an empty pointer for a new id, so the test below is true on the first request
  // alone. References into a std::map stay valid when other pictures are added, so returning one
  // is fine.
  TexPtr& t = cache[id];
  if (!t) t = PaintBomb(LookOf(id));
  return t;
}

// Turns an empty root into one kind of bomb: body, solid collider, picture, query child, then the
// weapon component for the row's id. RegisterBombTemplates wraps it as the builder of a pool row.
// The picture comes from the cache and is shared by the bombs of a kind.
void BuildBomb(eng::Object* root, const BombRow& row) {
  const Look look = LookOf(row.id);
  const TexPtr& tex = Picture(row.id);
  const Vector2 size{look.w / art::kPixelsPerUnit, look.h / art::kPixelsPerUnit};
  root->set_tag("Weapon");
  root->set_layer(0);
  auto* rb = root->AddComponent<eng::Rigidbody2D>();
  rb->set_angularDrag(0.5f);
  if (look.circleRadius > 0.0f) {
    auto* c = root->AddComponent<eng::CircleCollider2D>();
    c->set_radius(look.circleRadius / art::kPixelsPerUnit);
    // The picture is centred on the root, so its bottom is half the height below. This offset
    // rests the circle on that bottom: for the grenade (5 - 13 / 2) / 16 = -0.094 units. The black
    // hole's radius is half its height, so its offset is zero.
    c->set_offset({0.0f, (look.circleRadius - look.h * 0.5f) / art::kPixelsPerUnit});
    c->set_friction(0.6f);
  } else {
    auto* box = root->AddComponent<eng::BoxCollider2D>();
    box->set_size(size);
    box->set_friction(0.6f);
  }
  art::SpriteObject("sprite", root, tex, Vector3::zero(), art::kOrderObjects);

  // A second collider on its own child, because it needs another layer than the solid one. As a
  // trigger it pushes nothing, and it covers the whole picture even where the body is a smaller
  // circle: 0.625 x 0.8125 units for the grenade.
  eng::Object* ray = eng::Object::Create("raycast", root);
  ray->set_tag("Weapon");
  ray->set_layer(ObjectCore::kDropLayer);
  auto* query = ray->AddComponent<eng::BoxCollider2D>();
  query->set_size(size);
  query->set_isTrigger(true);

  // Each case adds its own component type, fills the fields through that type and leaves a base
  // pointer here, so the settings common to all weapons are made once after the switch. A case
  // that forgets to set core loses its damage and its body reference.
  BoomCore* core = nullptr;
  switch (row.id) {
    case P::Grenade: {
      auto* b = root->AddComponent<GrenadeWeapon>();
      b->DamageZone = row.zone, b->particleType = row.particle, core = b;
      break;
    }
    case P::LandMine: {
      auto* b = root->AddComponent<LandMineWeapon>();
      b->DamageZone = row.zone, b->particleType = row.particle, core = b;
      break;
    }
    case P::MolotovCocktail: {
      auto* b = root->AddComponent<MolotovCocktailWeapon>();
      b->DamageZone = row.zone, b->particleType = row.particle, b->Timer = row.timer, core = b;
      break;
    }
    case P::PetroGas: {
      auto* b = root->AddComponent<PetroGasBomb>();
      b->DamageZone = row.zone, b->particleType = row.particle, core = b;
      break;
    }
    case P::TNTBomb: {
      auto* b = root->AddComponent<TNTBom>();
      b->DamageZone = row.zone, b->particleType = row.particle, core = b;
      break;
    }
    case P::TimeBomb: {
      auto* b = root->AddComponent<TimeGenadeWeapon>();
      b->DamageZone = row.zone, b->particleType = row.particle, b->Timer = row.timer, core = b;
      // The digit sits on the clock face (pixels 5..10 across, 2..7 up).
      eng::Object* digit = eng::Object::Create("digit", root);
      // The clock face is centred at height 5 on a canvas whose middle is 6, so the digit moves
      // down one pixel.
      digit->transform()->SetLocalPosition({0.0f, -1.0f / art::kPixelsPerUnit, 0.0f});
      // A digit sprite is 8 x 10 pixels, so at 0.6 it measures 4.8 x 6 and fits the 6 x 6 face.
      digit->transform()->SetLocalScale({0.6f, 0.6f, 1.0f});
      auto* r = digit->AddComponent<eng::SpriteRenderer>();
      // Shows the starting count: a timer of 7 selects sprite 7. The clamp keeps the index inside
      // the ten sprites if a row is given a longer or negative timer.
      r->sprite = DigitSprites()[static_cast<size_t>(std::clamp(static_cast<int>(row.timer), 0, 9))];
      r->set_sortingOrder(art::kOrderObjects + 1);
      // The component gets the renderer so that it can reach the displayed digit.
      b->spriteRenderer = r;
      break;
    }
    case P::SmokeBomb: {
      auto* b = root->AddComponent<SmokeBomb>();
      b->DamageZone = row.zone, b->particleType = row.particle, core = b;
      break;
    }
    case P::XmasBomb: {
      auto* b = root->AddComponent<XmasBomb>();
      b->DamageZone = row.zone, b->particleType = row.particle, core = b;
      break;
    }
    case P::NuclearBomb: {
      auto* b = root->AddComponent<AtomBombWeapon>();
      b->DamageZone = row.zone, b->particleType = row.particle, core = b;
      break;
    }
    case P::BlackHoleBomb: {
      auto* b = root->AddComponent<BlackHoleBomb>();
      b->DamageZone = row.zone, b->particleType = row.particle, core = b;
      // Looked up while the bomb is being built, so the handle template has to be registered by
      // then. RegisterBombTemplates does that before it adds any bomb.
      b->effectPrefabs = ObjectTemplate::Find(kBlackHoleHandleTemplate);
      break;
    }
    case P::FireworkBox: {
      auto* b = root->AddComponent<FireworkBoxBomb>();
      core = b;
      // Launch point above the lid, far enough that an upright rocket (one unit long) clears the
      // box's collider.
      eng::Object* at = eng::Object::Create("spawnPosition", root);
      // The box is 0.875 units high, so the point lies 0.4375 + 0.75 = 1.1875 above its centre. An
      // upright rocket reaches half a unit down from there, to 0.6875, which leaves 0.25 above the
      // lid.
      at->transform()->SetLocalPosition({0.0f, size.y * 0.5f + 0.75f, 0.0f});
      eng::Object* turn = eng::Object::Create("spawnRotation", root);
      turn->transform()->SetLocalPosition({0.0f, size.y * 0.5f, 0.0f});
      b->spawnPosition = at;
      b->spawnRotation = turn;
      break;
    }
    case P::FireworkBomb: {
      auto* b = root->AddComponent<FireworkBomb>();
      b->DamageZone = row.zone, b->particleType = row.particle, core = b;
      // Fireworks fly straight: no gravity, and launched ones are never given an id by code.
      rb->set_gravityScale(0.0f);
      b->Id = P::FireworkBomb;
      break;
    }
    default: break;
  }
  // An id that reached the default case has no weapon component, so there is nothing to fill in;
  // it keeps its body, colliders and picture.
  if (core) {
    core->WeaponType = WeaponType::Explosives;
    core->rb = rb;
    core->WeaponDamage = row.damage;
  }
}

// Searches the pool table itself, so it also finds rows that were added elsewhere under the same
// id.
bool HasRow(PoolName id) {
  const auto& rows = PoolTable::OtherRows();
  return std::any_of(rows.begin(), rows.end(), [id](const PoolNameAndNamePrefab& r) { return r.poolName == id; });
}

}  // namespace

const std::vector<BombRow>& BombRows() {
  using PT = ParticleType;
  // Just the time bomb and the Molotov cocktail have a timer above zero, and theirs are the only
  // cases in BuildBomb that read it; a timer in another row would do nothing. For the firework box
  // only the damage is taken from its row, not the zone or the particle.
  static const std::vector<BombRow> rows = {
      {P::Grenade, 60.0f, 4.0f, PT::Fire, 0.0f},
      {P::TimeBomb, 80.0f, 5.0f, PT::Fire, 7.0f},
      {P::MolotovCocktail, 30.0f, 4.0f, PT::Fire, 5.0f},
      {P::LandMine, 70.0f, 3.5f, PT::Fire, 0.0f},
      {P::TNTBomb, 100.0f, 6.0f, PT::Fire, 0.0f},
      {P::PetroGas, 70.0f, 5.0f, PT::Fire, 0.0f},
      {P::NuclearBomb, 300.0f, 12.0f, PT::Fire, 0.0f},
      {P::SmokeBomb, 0.0f, 5.0f, PT::None, 0.0f},
      {P::XmasBomb, 50.0f, 5.0f, PT::Ice, 0.0f},
      {P::BlackHoleBomb, 40.0f, 5.0f, PT::BlackHole, 0.0f},
      {P::FireworkBox, 0.0f, 0.0f, PT::None, 0.0f},
      {P::FireworkBomb, 20.0f, 2.5f, PT::Fire, 0.0f},
  };
  return rows;
}

const std::vector<std::shared_ptr<eng::Sprite>>& DigitSprites() {
  // Built on the first call and kept from then on. The position in the vector is the digit it
  // shows, which the time bomb relies on when it picks its first sprite.
  static const std::vector<std::shared_ptr<eng::Sprite>> digits = [] {
    std::vector<std::shared_ptr<eng::Sprite>> out;
    for (const auto& glyph : kGlyphs) {
      // Each glyph pixel becomes two by two, stamped one pixel in from the bottom-left.
      std::vector<std::string> rows;
      // Doubles both ways: the row "#.#" becomes "dd..dd" and is added twice, so a 3 x 5 glyph
      // grows to 6 x 10. Stamped from column 1, it leaves one empty column on each side of the 8
      // pixel canvas.
      for (const char* line : glyph) {
        std::string wide;
        for (const char* c = line; *c; ++c) wide.append(2, *c == '#' ? 'd' : '.');
        rows.push_back(wide);
        rows.push_back(wide);
      }
      pixelart::Context ctx;
      ctx.palette = {{'d', 0xFF3A2A}};
      out.push_back(art::WholeSprite(pixelart::Draw(8, 10, {pixelart::Stamp(1, 0, rows)}, ctx)));
    }
    return out;
  }();
  return digits;
}

// Can be called again without harm: the handle template and each bomb row are added only if they
// are not there yet. A row already in the table under a bomb's id is kept as it is.
void RegisterBombTemplates() {
  if (!ObjectTemplate::Find(kBlackHoleHandleTemplate)) ObjectTemplate::Register(kBlackHoleHandleTemplate, BuildBlackHoleHandle);
  for (const BombRow& row : BombRows()) {
    if (HasRow(row.id)) continue;
    // The builder holds its own copy of the row, so it does not depend on the loop variable when
    // it runs later. Firework rockets get a pool limit of their own; the other bombs share one.
    PoolTable::AddOther(
        row.id, [row](eng::Object* root) { BuildBomb(root, row); },
        row.id == P::FireworkBomb ? kFireworkPoolMax : kBombPoolMax);
  }
}

}  // namespace content

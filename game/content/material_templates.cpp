// Material templates: each material's own texture, its body and colliders, its fragments and its
// breaking data.
#include "game/content/material_templates.h"

#include <algorithm>
#include <map>
#include <memory>

#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/sprite_slicer.h"
#include "game/content/procedural_art.h"
#include "game/framework/pool_manager.h"
#include "game/items/material_core.h"
#include "game/pixelart/pixel_art.h"

namespace content {

namespace {

using eng::Vector2;
using eng::Vector3;
using TexPtr = std::shared_ptr<eng::Texture>;
using P = PoolName;
using namespace pixelart;

constexpr float kPpu = art::kPixelsPerUnit;

enum class Shape { Box, Circle, Roof, Stair };

// A picture, the collider shape it rests on, and for trees the leaves laid over it.
struct Look2 {
  int w, h;
  pixelart::Look ops;
  Shape shape = Shape::Box;
  uint64_t seed = 0;
};

const Ink kWood = Rgb(art::palette::kWood), kWoodDark = Rgb(art::palette::kWoodDark);
const Ink kSteel = Rgb(art::palette::kSteel), kSteelDark = Rgb(art::palette::kSteelDark);

Look2 LookOf(PoolName id) {
  switch (id) {
    case P::Wood:  // a plank crate with a diagonal brace
      return {16, 16,
              {Fill(All(), kWood), Noise(All(), Rgb(art::palette::kWood, 0.9f), "x...").OverOpaque(),
               Stripes(All(), kWoodDark, 5, 1), Line({1, 1}, {14, 14}, kWoodDark), Line({1, 2}, {13, 14}, Rgb(art::palette::kWood, 1.2f)),
               Fill(Rect(0, 0, W, 2), kWoodDark), Fill(Rect(0, H - 2, W, 2), kWoodDark)},
              Shape::Box, 93};
    case P::BrickCube:  // red bricks in staggered courses, grey mortar
      return {16, 16,
              {Fill(All(), Rgb(0xB8B0A8)),
               Dither(All(), Rgb(0xB0402A), {"xxxxxxx.", "xxxxxxx.", "xxxxxxx.", "........", "xxx.xxxx", "xxx.xxxx",
                                             "xxx.xxxx", "........"}),
               Noise(All(), Rgb(0x8A2E1E), "x....").OverOpaque()},
              Shape::Box, 94};
    case P::IronBlock:  // dark cast iron with rivets
      return {16, 16,
              {Fill(All(), Rgb(0x4A4F56)), Noise(All(), Rgb(0x3A3F46), "x..").OverOpaque(), Frame(All(), Rgb(0x2E3238), 2),
               Dot(3, 3, kSteel), Dot(12, 3, kSteel), Dot(3, 12, kSteel), Dot(12, 12, kSteel)},
              Shape::Box, 88};
    case P::Steel:  // a brushed steel beam
      return {32, 8,
              {Fill(All(), Rgb(0xB8BEC6)), Stripes(All(), Rgb(0xA8AEB6), 2, 1).OverOpaque(),
               Line({4, 7}, {12, 0}, Rgb(0xE8ECF0), 2.0f), Fill(Rect(0, 0, W, 1), kSteelDark), Fill(Rect(0, H - 1, W, 1), kSteelDark)},
              Shape::Box, 97};
    case P::Glass:  // a see-through pane in a thin frame, with shine streaks
      return {20, 20,
              {Fill(All(), Rgb(eng::Color(0.62f, 0.86f, 1.0f, 0.42f))), Frame(All(), Rgb(eng::Color(0.8f, 0.94f, 1.0f, 0.85f))),
               Line({3, 9}, {9, 3}, Rgb(eng::Color(1, 1, 1, 0.7f)), 2.0f), Line({6, 16}, {16, 6}, Rgb(eng::Color(1, 1, 1, 0.5f)))},
              Shape::Box, 111};
    case P::IronBarrel:  // a blue oil drum with ribs
      return {14, 18,
              {RoundRect(All(), 2, Rgb(0x2E5E9A)), Fill(Rect(0, 4, W, 1), Rgb(0x1E3E6A)), Fill(Rect(0, 13, W, 1), Rgb(0x1E3E6A)),
               Fill(Rect(2, 1, 2, 16), Rgb(0x4E7EBA)), Fill(Rect(4, H - 2, 3, 1), kSteel)},
              Shape::Box, 95};
    case P::Ton:  // a black weight stamped "1T"
      return {20, 16,
              {Polygon({{0, 0}, {20, 0}, {16, 14}, {4, 14}}, Rgb(0x2A2D33)), Fill(Rect(7, 14, 6, 2), Rgb(0x3A3F46)),
               Fill(Rect(6, 4, 1, 6), Rgb(0xD8DDE2)), Fill(Rect(5, 9, 2, 1), Rgb(0xD8DDE2)),   // 1
               Fill(Rect(9, 9, 6, 1), Rgb(0xD8DDE2)), Fill(Rect(11, 4, 2, 5), Rgb(0xD8DDE2))},  // T
              Shape::Box, 110};
    case P::Chair:  // a wooden chair seen from the side
      return {12, 18,
              {Fill(Rect(0, 0, 2, 8), kWoodDark), Fill(Rect(9, 0, 2, 8), kWoodDark), Fill(Rect(0, 7, 12, 2), kWood),
               Fill(Rect(9, 9, 2, 9), kWoodDark), Fill(Rect(9, 11, 2, 1), kWood), Fill(Rect(9, 15, 2, 1), kWood)},
              Shape::Box, 74};
    case P::Table:  // a table on two legs
      return {28, 14,
              {Fill(Rect(0, 11, W, 3), kWood), Fill(Rect(0, 11, W, 1), kWoodDark), Fill(Rect(2, 0, 3, 11), kWoodDark),
               Fill(Rect(W - 5, 0, 3, 11), kWoodDark)},
              Shape::Box, 76};
    case P::Door:  // a panelled door with a brass knob
      return {14, 30,
              {Fill(All(), Rgb(0x8A5A30)), Frame(Rect(2, 16, 10, 11), kWoodDark), Frame(Rect(2, 3, 10, 11), kWoodDark),
               Circle(11, 15, 1.0f, Rgb(0xE8C020))},
              Shape::Box, 123};
    case P::Roof:  // a red tiled roof piece
      return {32, 12,
              {Polygon({{0, 0}, {32, 0}, {16, 12}}, Rgb(0xA8382A)), Stripes(All(), Rgb(0x7A2418), 3, 1).OverOpaque(),
               Fill(Rect(0, 0, W, 1), Rgb(0x5A1A10)).OverOpaque()},
              Shape::Roof, 119};
    case P::Stair:  // three stone steps rising to the right
      return {24, 24,
              {Fill(Rect(0, 0, 24, 8), Rgb(0x9A9A92)), Fill(Rect(8, 8, 16, 8), Rgb(0xA8A8A0)), Fill(Rect(16, 16, 8, 8), Rgb(0xB8B8B0)),
               Noise(All(), Rgb(0x7A7A72), "x....").OverOpaque()},
              Shape::Stair, 81};
    case P::WheelWden:  // a spoked cart wheel
      return {16, 16,
              {Circle(8, 8, 8.0f, kWoodDark), Circle(8, 8, 6.0f, kClear), Line({2, 8}, {13, 8}, kWood, 2.0f),
               Line({8, 2}, {8, 13}, kWood, 2.0f), Line({4, 4}, {11, 11}, kWood), Line({4, 11}, {11, 4}, kWood),
               Circle(8, 8, 2.0f, kWoodDark)},
              Shape::Circle, 77};
    case P::WheelMetal:  // a steel rim on a black tyre
      return {16, 16,
              {Circle(8, 8, 8.0f, Rgb(0x1E1E22)), Circle(8, 8, 5.5f, kSteel), Circle(8, 8, 3.5f, kSteelDark), Circle(8, 8, 1.5f, kSteel)},
              Shape::Circle, 75};
    case P::Tree:  // the trunk; the leaf clumps are children
      return {8, 40,
              {Fill(Rect(2, 0, 4, 40), Rgb(0x6A4224)), Noise(Rect(2, 0, 4, 40), Rgb(0x4A2E18), "x..").OverOpaque(),
               Line({4, 26}, {0, 34}, Rgb(0x6A4224), 2.0f), Line({4, 22}, {8, 30}, Rgb(0x6A4224), 2.0f)},
              Shape::Box, 92};
    case P::XmasTree:  // a fir; the baubles are children
      return {24, 36,
              {Fill(Rect(10, 0, 4, 6), Rgb(0x6A4224)), Polygon({{0, 6}, {24, 6}, {12, 20}}, Rgb(0x1E6A32)),
               Polygon({{3, 14}, {21, 14}, {12, 28}}, Rgb(0x248038)), Polygon({{6, 22}, {18, 22}, {12, 35}}, Rgb(0x2E9A44)),
               Circle(12, 34, 1.5f, Rgb(0xFFD23F))},
              Shape::Box, 82};
    case P::Grasses:  // a tuft of grass on a clod
      return {16, 10,
              {Fill(Rect(0, 0, W, 4), Rgb(0x6A4A2A)), Noise(Rect(0, 3, W, 7), Rgb(0x3E9A3A), "xx."),
               Line({2, 3}, {1, 9}, Rgb(0x5AC04A)), Line({6, 3}, {7, 9}, Rgb(0x5AC04A)), Line({11, 3}, {13, 8}, Rgb(0x5AC04A))},
              Shape::Box, 98};
    case P::ChristmasBox:  // a red gift box, gold ribbon and bow
      return {14, 16,
              {Fill(Rect(0, 0, 14, 12), Rgb(0xC8202A)), Fill(Rect(6, 0, 2, 12), Rgb(0xE8C020)), Fill(Rect(0, 5, 14, 2), Rgb(0xE8C020)),
               Fill(Rect(0, 10, 14, 2), Rgb(0xA81820)), Circle(4.5f, 13.5f, 2.0f, Rgb(0xE8C020)), Circle(9.5f, 13.5f, 2.0f, Rgb(0xE8C020))},
              Shape::Box, 99};
    default:
      return {16, 16, {Fill(All(), kWood)}, Shape::Box, 1};
  }
}

const TexPtr& Picture(PoolName id) {
  static std::map<PoolName, TexPtr> cache;
  TexPtr& t = cache[id];
  if (t) return t;
  const Look2 look = LookOf(id);
  Context ctx;
  ctx.seed = look.seed;
  // Glass keeps its soft edge; the others get the dark outline.
  t = Draw(look.w, look.h, id == P::Glass ? look.ops : look.ops + Look{Outline()}, ctx);
  return t;
}

// The leaves (or baubles) of a tree, as local positions in units and a picture each.
struct Leaf {
  Vector2 at;
  uint32_t rgb;
};
std::vector<Leaf> LeavesOf(PoolName id) {
  if (id == P::Tree)
    return {{{-0.55f, 1.2f}, 0x3E9A3A}, {{0.0f, 1.5f}, 0x4EAA44}, {{0.55f, 1.2f}, 0x3E9A3A},
            {{-0.3f, 0.8f}, 0x2E8A32}, {{0.35f, 0.85f}, 0x2E8A32}, {{0.0f, 1.05f}, 0x5AB84E}};
  if (id == P::XmasTree)
    return {{{-0.4f, -0.35f}, 0xE0533A}, {{0.35f, -0.3f}, 0x3A6FD8}, {{-0.2f, 0.2f}, 0xFFD23F},
            {{0.25f, 0.3f}, 0xE0533A}, {{0.0f, 0.75f}, 0x3A6FD8}};
  return {};
}

const TexPtr& LeafPicture(PoolName id, uint32_t rgb) {
  static std::map<std::pair<PoolName, uint32_t>, TexPtr> cache;
  TexPtr& t = cache[{id, rgb}];
  if (t) return t;
  if (id == P::Tree) {
    t = Draw(12, 10, {Ellipse(All(), Rgb(rgb)), Noise(All(), Rgb(rgb, 0.8f), "x..").OverOpaque(), Outline()});
  } else {
    t = Draw(5, 5, {Circle(2.5f, 2.5f, 2.5f, Rgb(rgb)), Dot(1, 3, Rgb(0xFFFFFF)), Outline(0.7f)});
  }
  return t;
}

void AddShape(eng::Object* root, Shape shape, Vector2 size) {
  switch (shape) {
    case Shape::Box: {
      auto* c = root->AddComponent<eng::BoxCollider2D>();
      c->set_size(size);
      c->set_friction(0.6f);
      break;
    }
    case Shape::Circle: {
      auto* c = root->AddComponent<eng::CircleCollider2D>();
      c->set_radius(size.x * 0.5f);
      c->set_friction(0.6f);
      break;
    }
    case Shape::Roof: {
      auto* c = root->AddComponent<eng::PolygonCollider2D>();
      c->set_points({{-size.x * 0.5f, -size.y * 0.5f}, {size.x * 0.5f, -size.y * 0.5f}, {0.0f, size.y * 0.5f}});
      c->set_friction(0.6f);
      break;
    }
    case Shape::Stair: {
      auto* c = root->AddComponent<eng::PolygonCollider2D>();
      const float x0 = -size.x * 0.5f, y0 = -size.y * 0.5f, s = size.x / 3.0f;
      c->set_points({{x0, y0}, {x0 + 3 * s, y0}, {x0 + 3 * s, y0 + 3 * s}, {x0 + 2 * s, y0 + 3 * s}, {x0 + 2 * s, y0 + 2 * s},
                     {x0 + s, y0 + 2 * s}, {x0 + s, y0 + s}, {x0, y0 + s}});
      c->set_friction(0.6f);
      break;
    }
  }
}

void BuildMaterial(eng::Object* root, const MaterialRow& row) {
  const Look2 look = LookOf(row.id);
  const Vector2 size{look.w / kPpu, look.h / kPpu};
  root->set_tag("Object");
  root->set_layer(0);
  auto* r = root->AddComponent<eng::SpriteRenderer>();
  r->sprite = art::WholeSprite(Picture(row.id));
  r->set_sortingOrder(art::kOrderObjects);
  auto* body = root->AddComponent<eng::Rigidbody2D>();
  body->set_angularDrag(0.5f);
  body->set_mass(std::max(0.2f, row.density * size.x * size.y));
  AddShape(root, look.shape, size);

  // Child 0: the query box that marks a pause-time drop place taken.
  eng::Object* ray = eng::Object::Create("raycast", root);
  ray->set_tag("Object");
  ray->set_layer(ObjectCore::kDropLayer);
  auto* query = ray->AddComponent<eng::BoxCollider2D>();
  query->set_size(size);
  query->set_isTrigger(true);

  auto* explodable = root->AddComponent<ObjectExplodable>();
  explodable->allowRuntimeFragmentation = true;
  explodable->extraPoints = row.id == P::Glass ? 8 : 4;
  // Enough to scatter the pieces around where the block stood, not across the arena.
  explodable->force = row.id == P::Glass ? 25.0f : 40.0f;
  explodable->fragmentLayer = "Fragments";
  explodable->orderInLayer = 5;
  explodable->seed = static_cast<uint32_t>(row.id);
  // The laser cuts a material in two.
  root->AddComponent<eng::Sliceable>();

  MaterialCore* core = nullptr;
  if (row.id == P::Tree || row.id == P::XmasTree) {
    auto* tree = root->AddComponent<TreeMaterial>();
    // The leaves lie over the trunk on the effects layer, so only the floor stops them once loose.
    for (const Leaf& leaf : LeavesOf(row.id)) {
      eng::Object* l = art::SpriteObject("leaf", root, LeafPicture(row.id, leaf.rgb), {leaf.at.x, leaf.at.y, 0.0f}, art::kOrderObjects + 1);
      l->set_layer(19);
      auto* lb = l->AddComponent<eng::Rigidbody2D>();
      // Held on the tree: it rides along until a knock loosens it.
      lb->set_bodyType(eng::RigidbodyType2D::Kinematic);
      lb->set_simulated(false);
      lb->set_mass(0.1f);
      auto* lc = l->AddComponent<eng::CircleCollider2D>();
      lc->set_radius(row.id == P::Tree ? 0.3f : 0.15f);
    }
    core = tree;
  } else if (row.id == P::ChristmasBox) {
    core = root->AddComponent<ChristmasBoxMaterial>();
  } else {
    core = root->AddComponent<MaterialCore>();
  }
  core->IsExplodable = row.explodable;
  core->ForceExplodable = row.forceExplodable;
  core->objectExplodables.emplace_back(explodable);
}

}  // namespace

const std::vector<MaterialRow>& MaterialRows() {
  static const std::vector<MaterialRow> rows = {
      {P::Wood, 10.0f, true, 1.0f},       {P::BrickCube, 10.0f, true, 2.0f},  {P::IronBlock, 30.0f, true, 4.0f},
      {P::Steel, 30.0f, true, 4.0f},      {P::Glass, 4.0f, true, 1.2f},       {P::IronBarrel, 10.0f, true, 1.5f},
      {P::Ton, 10.0f, false, 8.0f},       {P::Chair, 10.0f, true, 0.6f},      {P::Table, 10.0f, true, 0.6f},
      {P::Door, 10.0f, true, 0.8f},       {P::Roof, 10.0f, true, 1.0f},       {P::Stair, 10.0f, true, 2.0f},
      {P::WheelWden, 10.0f, true, 0.8f},  {P::WheelMetal, 10.0f, true, 2.0f}, {P::Tree, 10.0f, true, 0.8f},
      {P::XmasTree, 10.0f, true, 0.8f},   {P::Grasses, 10.0f, true, 0.5f},    {P::ChristmasBox, 10.0f, true, 0.6f},
  };
  return rows;
}

void RegisterMaterialTemplates() {
  for (const MaterialRow& row : MaterialRows()) {
    if (PoolTable::HasOther(row.id)) continue;
    PoolTable::AddOther(row.id, [row](eng::Object* root) { BuildMaterial(root, row); }, kMaterialPoolMax);
  }
}

}  // namespace content

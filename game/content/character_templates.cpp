// The ragdoll character templates: the table of looks and the ragdoll built from them (the
// pictures come from character_art.cpp).
#include "game/content/character_templates.h"

#include <algorithm>
#include <array>
#include <memory>

#include "engine/physics/collider2d.h"
#include "engine/physics/joint2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/animation.h"
#include "game/characters/character_control.h"
#include "game/characters/character_movement.h"
#include "game/characters/character_weapon.h"
#include "game/characters/character_part.h"
#include "game/characters/pixel2d_caculate.h"
#include "game/content/character_art.h"
#include "game/content/procedural_art.h"
#include "game/framework/pool_manager.h"
#include "game/sandbox/spawn_system.h"
#include "game/sandbox/utility_collision.h"

namespace content {

using eng::Color;
using eng::Object;
using eng::Texture;
using eng::Vector2;
using eng::Vector3;
using TexPtr = std::shared_ptr<Texture>;

// ---------------------------------------------------------------- the looks

namespace {

// Skin and shirt share one colour, which makes ContextOf leave out the sleeves, so body and arms
// look like one piece. Callers change single fields of the returned copy for variants such as
// BotSprinky.
CharacterLook Sprinky(PoolName id, uint32_t c, uint32_t dark) {
  CharacterLook l;
  l.id = id;
  l.head = HeadKind::Round;
  l.hair = HairKind::None;
  l.chest = ChestKind::Plain;
  l.skin = c;
  l.shirt = c;
  l.pants = dark;
  l.shoes = 0x2A2A2A;
  l.hair_ = dark;
  l.headW = 10;
  l.headH = 10;
  return l;
}

// The Crest head fills its whole shape with the hair colour and paints the face over it in the
// skin colour. That is why hair_ takes the body colour although the hair kind is None. The accent
// colours the Belly chest.
CharacterLook Crest(PoolName id, uint32_t body, uint32_t belly, uint32_t shoes) {
  CharacterLook l;
  l.id = id;
  l.head = HeadKind::Crest;
  l.hair = HairKind::None;
  l.chest = ChestKind::Belly;
  l.skin = 0xF2D2A0;
  l.shirt = body;
  l.pants = body;
  l.shoes = shoes;
  l.hair_ = body;
  l.accent = belly;
  l.headW = 10;
  return l;
}

// The order of this list is the order in which the templates are registered. Fields left out of an
// entry keep the defaults of CharacterLook, and designated initialisers must follow the order in
// which that struct declares its fields.
std::vector<CharacterLook> MakeLooks() {
  std::vector<CharacterLook> v;
  auto add = [&v](CharacterLook l) { v.push_back(l); };
  using H = HeadKind;
  using C = ChestKind;
  using R = HairKind;

  add({.id = PoolName::Character});
  add({.id = PoolName::Zombie, .hair = R::Messy, .chest = C::Torn, .skin = 0x7FB069, .shirt = 0x6B5B4A,
       .pants = 0x3E4A3A, .shoes = 0x2A2A2A, .hair_ = 0x2F3B22, .accent = 0x9FCC80, .eyes = 0xC81818});
  add({.id = PoolName::Robot, .head = H::Robot, .hair = R::None, .chest = C::Plates, .skin = 0x9AA3AC,
       .shirt = 0x9AA3AC, .pants = 0x5C646C, .shoes = 0x3A4048, .hair_ = 0x5C646C, .accent = 0x35E0FF,
       .eyes = 0x35E0FF, .robot = true});
  add(Crest(PoolName::Zonic, 0x1E4FD8, 0xF2D2A0, 0xD82020));
  add(Crest(PoolName::Shinzonic, 0xF2C230, 0xFFF0B0, 0xD82020));
  add(Sprinky(PoolName::RedSprinky, 0xE23B3B, 0x8A1E1E));
  add(Sprinky(PoolName::OrangeSprinky, 0xF08A24, 0x9A5010));
  add(Sprinky(PoolName::YellowSprinky, 0xF2D43A, 0x9A8414));
  add(Sprinky(PoolName::WhiteSprinky, 0xF2F2F2, 0x9A9AA4));
  add(Sprinky(PoolName::BrownSprinky, 0x8A5A34, 0x4A2E18));
  add(Sprinky(PoolName::GreenSprinky, 0x3FAF4A, 0x1E6A28));
  add(Sprinky(PoolName::SilverSprinky, 0xB8C0C8, 0x6A727A));
  add(Sprinky(PoolName::LimeSprinky, 0xA8E04A, 0x5E8A1E));
  add(Sprinky(PoolName::PinkSprinky, 0xF28AC8, 0xA8487E));
  {
    // Streaks paints its own fixed chest patch and uses the accent for the stripes, so the accent
    // passed to Crest as a belly colour is replaced with red here.
    CharacterLook l = Crest(PoolName::Shinshadow, 0x1E1E24, 0xF2D2A0, 0xE8E8E8);
    l.chest = C::Streaks;
    l.accent = 0xD82828;
    l.eyes = 0xD82828;
    add(l);
  }
  {
    // Tails can show on this head because the Crest row has a hair place; the Round head of a
    // Sprinky would ignore it.
    CharacterLook l = Crest(PoolName::Shintail, 0xE8A030, 0xFFF4E0, 0xD82020);
    l.hair = R::Tails;
    add(l);
  }
  add({.id = PoolName::Shinamy, .hair = R::Band, .chest = C::Plain, .skin = 0xF2D2A0, .shirt = 0xD82848,
       .pants = 0xD82848, .shoes = 0xD82020, .hair_ = 0xF28AC8, .accent = 0xD82020, .eyes = 0x2A7A3A});
  {
    // The robot flag changes more than the picture: BuildCharacter also picks the hit effect, the
    // spawn sound and the injured colour by it.
    CharacterLook l = Sprinky(PoolName::BotSprinky, 0xD0D8E0, 0x8A949E);
    l.chest = C::Plates;
    l.accent = 0x35E0FF;
    l.eyes = 0x35E0FF;
    l.robot = true;
    add(l);
  }
  {
    // Big fists widen the forearm picture by two pixels, and with it the forearm's collider, which
    // is sized from the picture.
    CharacterLook l = Crest(PoolName::ShinKnucle, 0xC81E2A, 0xF2D2A0, 0x2A8A3A);
    l.bigFists = true;
    add(l);
  }
  {
    CharacterLook l = Crest(PoolName::SonicUpgrade, 0xA8C8E8, 0xFFFFFF, 0x3A6FD8);
    l.glow = true;
    add(l);
  }
  add({.id = PoolName::Tung, .head = H::Log, .hair = R::None, .chest = C::Wood, .skin = 0xB07440, .shirt = 0xB07440,
       .pants = 0x8A5A30, .shoes = 0x4A2A16, .hair_ = 0x7A4A26, .accent = 0xD8A070, .headH = 11});
  add({.id = PoolName::Shark, .head = H::Shark, .hair = R::None, .chest = C::Belly, .skin = 0x6A8FB0,
       .shirt = 0x6A8FB0, .pants = 0x2E3A55, .shoes = 0xF2F2F2, .hair_ = 0x4A6A88, .accent = 0xF0F4F8,
       .headH = 10});
  add({.id = PoolName::Bale, .hair = R::Messy, .chest = C::Straw, .skin = 0xE8B48A, .shirt = 0xE0C050,
       .pants = 0xC8A038, .shoes = 0x5A3A22, .hair_ = 0xE0C050, .accent = 0x9A7420, .bodyW = 11, .chestH = 9});
  add({.id = PoolName::TungV2, .head = H::Log, .hair = R::None, .chest = C::Wood, .skin = 0x7A4A26, .shirt = 0x7A4A26,
       .pants = 0x5A3418, .shoes = 0x2A1A0E, .hair_ = 0x4A2A16, .accent = 0xA87048, .headH = 11, .bigGrin = true});
  add({.id = PoolName::SharkV2, .head = H::Hammerhead, .hair = R::None, .chest = C::Belly, .skin = 0x7A8A98,
       .shirt = 0x7A8A98, .pants = 0x3A3A48, .shoes = 0xF2F2F2, .hair_ = 0x5A6A78, .accent = 0xF0F4F8,
       .headW = 13, .headH = 8});
  add({.id = PoolName::Croc, .head = H::Croc, .hair = R::None, .chest = C::Belly, .skin = 0x4E8A3A, .shirt = 0x4E8A3A,
       .pants = 0x2E5A22, .shoes = 0x3A2A1A, .hair_ = 0x3A6A2A, .accent = 0xC8DC98, .headW = 11, .headH = 9});
  add({.id = PoolName::Orange, .head = H::Fruit, .hair = R::None, .chest = C::Plain, .skin = 0xF08A24,
       .shirt = 0x3A9A3A, .pants = 0x2E3A55, .shoes = 0x3B2A20, .hair_ = 0x2E8A2E, .headW = 10, .headH = 10});
  add({.id = PoolName::Capuchino, .head = H::Cup, .hair = R::None, .chest = C::Plain, .skin = 0xF4EEE4,
       .shirt = 0x8A5A34, .pants = 0x4A2A16, .shoes = 0x2A1A0E, .hair_ = 0x6B3E1E, .accent = 0xE8D0B0, .headW = 11,
       .headH = 9});
  add({.id = PoolName::Cat, .head = H::Cat, .hair = R::None, .chest = C::Belly, .skin = 0xF0A040, .shirt = 0xF0A040,
       .pants = 0x6A4AC8, .shoes = 0x3A2A6A, .hair_ = 0xC87820, .accent = 0xFFF0DC, .eyes = 0x2A8A3A, .headH = 10});
  add({.id = PoolName::Brrrr, .head = H::Frost, .hair = R::None, .chest = C::Frost, .skin = 0xAEEBFF,
       .shirt = 0x7FC8F0, .pants = 0x3A6FA8, .shoes = 0xE8F8FF, .hair_ = 0xFFFFFF, .accent = 0xFFFFFF,
       .eyes = 0x1E3A8A, .headH = 10});
  add({.id = PoolName::Elephant, .head = H::Elephant, .hair = R::None, .chest = C::Belly, .skin = 0x9AA0A8,
       .shirt = 0x9AA0A8, .pants = 0x6A7078, .shoes = 0x4A4E56, .hair_ = 0x7A8088, .accent = 0xB8BEC6, .headW = 13});
  add({.id = PoolName::Monkey, .head = H::Monkey, .hair = R::None, .chest = C::Belly, .skin = 0x8A5A34,
       .shirt = 0x8A5A34, .pants = 0x6A4226, .shoes = 0x3A2414, .hair_ = 0x6A4226, .accent = 0xE0B890, .headW = 10});
  add({.id = PoolName::SixSeventBrain, .head = H::Brain, .hair = R::None, .chest = C::Number67, .skin = 0xF2A0B0,
       .shirt = 0x2A2A2A, .pants = 0x3A4A6A, .shoes = 0xF2F2F2, .hair_ = 0xC87088, .accent = 0xFFFFFF, .headW = 10,
       .headH = 10});
  add({.id = PoolName::JobBrain, .head = H::Brain, .hair = R::None, .chest = C::TieBadge, .skin = 0xF2A0B0,
       .shirt = 0xF2F2F2, .pants = 0x2A2A3A, .shoes = 0x1A1A1A, .hair_ = 0xC87088, .accent = 0xD82020, .headW = 10,
       .headH = 10});
  add({.id = PoolName::ElephantStrawbery, .head = H::Elephant, .hair = R::None, .chest = C::Berries,
       .skin = 0xF2A0C0, .shirt = 0xF2A0C0, .pants = 0xC86090, .shoes = 0x8A2A50, .hair_ = 0xD880A0,
       .accent = 0xD82040, .headW = 13});
  // Small enough to follow the layout in BuildRagdollBody by hand. In pixels from the root: the
  // pelvis top is 3, the chest centre 6.5, the head centre 14, the shoulders 10, the upper arms
  // 7.5, the forearms 2.5, the thighs -5.5 and the shins -10.5, so the soles are at -13.
  add({.id = PoolName::Giblet, .hair = R::None, .chest = C::Belly, .skin = 0xF2B0B8, .shirt = 0xF2B0B8,
       .pants = 0xE08898, .shoes = 0xA85060, .hair_ = 0xE08898, .accent = 0xFFE0E4, .headH = 8, .bodyW = 11,
       .chestH = 7, .pelvisH = 6, .armLen = 5, .legLen = 5});
  add({.id = PoolName::Chompkins, .head = H::Jaw, .hair = R::None, .chest = C::Plain, .skin = 0x8A6ACF,
       .shirt = 0x4A3A8A, .pants = 0x2A2A4A, .shoes = 0x1A1A2A, .hair_ = 0x5A3A9A, .accent = 0xFFFFFF,
       .eyes = 0xF2D43A, .headW = 11, .headH = 10});
  add({.id = PoolName::Lovebraids, .hair = R::Braids, .chest = C::Heart, .skin = 0xC98F63, .shirt = 0xF2F2F2,
       .pants = 0x4A6AB0, .shoes = 0xE0306A, .hair_ = 0x3A2418, .accent = 0xE0306A});
  add({.id = PoolName::Prototype, .head = H::Dummy, .hair = R::None, .chest = C::Plates, .skin = 0xA8A8A8,
       .shirt = 0xA8A8A8, .pants = 0x8A8A8A, .shoes = 0x5A5A5A, .hair_ = 0x7A7A7A, .accent = 0xF2D43A});
  return v;
}

}  // namespace

// Built on the first call and constant from then on, so pointers and references into it remain
// valid.
const std::vector<CharacterLook>& CharacterLooks() {
  static const std::vector<CharacterLook> looks = MakeLooks();
  return looks;
}

// Returns null for an id that has no look; callers have to check for it.
const CharacterLook* FindCharacterLook(PoolName id) {
  for (const CharacterLook& l : CharacterLooks())
    if (l.id == id) return &l;
  return nullptr;
}

// ---------------------------------------------------------------- the ragdoll

namespace {

constexpr float kPpu = art::kPixelsPerUnit;
// Balance forces: the share of the way back to upright a part turns per second. The torso and legs
// must be strong enough to lift the figure off the floor after a fall, yet loose enough to wobble.
constexpr float kHeadBalance = 5.0f;
constexpr float kBodyBalance = 30.0f;
constexpr float kLegBalance = 30.0f;
// Legs are denser than the rest, so their turn back to upright carries the torso with it.
constexpr float kLegDensity = 2.0f;

// One line of the ragdoll table. Positions are in picture pixels and are divided by kPpu when the
// objects are made.
struct PartSpec {
  // PartOf finds the finished part by this name, so it must agree with the entry of kPartNames at
  // the same index.
  const char* name;
  PartTex tex;
  Vector2 at;        // pixels from the root
  int parent;        // index of the part it hangs from, -1 for the torso
  Vector2 anchor;    // pixels in the part's own frame
  // When false, lo and hi are ignored and the hinge turns freely, as the upper arms do.
  bool limited;
  float lo, hi;      // degrees
  CharacterJoint joint;
  float balance;     // 0: no balancer
  CharacterPosition position;
  // Added to art::kOrderObjects: the arms (5) are drawn in front of the head (4) and torso (3 and
  // 2), and the legs (1) behind them.
  int order;
};

}  // namespace

// Works in two passes, first all the parts and then the hinges, because a part may hang from one
// further down the table: the head (0) hangs from the chest (1), and the chest from the pelvis
// (2).
void BuildRagdollBody(Object* root, const CharacterLook& l, const RagdollBuild& build) {
  root->set_tag("People");
  const CharacterArt& art = CharacterArtFor(l);

  const float pelvisTop = l.pelvisH / 2.0f;
  const float chestY = pelvisTop + l.chestH / 2.0f;
  const float headY = pelvisTop + l.chestH + l.headH / 2.0f;
  const float shoulderY = pelvisTop + l.chestH;
  // The arms hang just outside the torso, touching its sides, while the legs below are set inside
  // it, flush with its edges.
  const float armX = l.bodyW / 2.0f + l.armW / 2.0f;
  const float upperArmY = shoulderY - l.armLen / 2.0f;
  const float foreArmY = upperArmY - l.armLen;
  const float legX = l.bodyW / 2.0f - l.legW / 2.0f;
  const float thighY = -pelvisTop - l.legLen / 2.0f;
  const float shinY = thighY - l.legLen;
  // The pivot is half an arm's width below the top end, so the end of the arm turns about its own
  // middle. An arm 5 long and 3 wide pivots 1 pixel above its centre. Elbows, hips and knees pivot
  // at the very end instead.
  const float shoulder = l.armLen / 2.0f - l.armW / 2.0f;
  const float top = l.armLen / 2.0f, legTop = l.legLen / 2.0f;

  using J = CharacterJoint;
  using P = CharacterPosition;
  // The order is fixed by everything that uses indices: parent, the links below, kPartNames,
  // AddHands and AddLocomotion. Limits of a right limb are those of the left one negated and
  // swapped, such as -100 to 40 and -40 to 100 for the thighs; otherwise the two sides would bend
  // differently.
  const PartSpec specs[] = {
      {"head", kHead, {0, headY}, 1, {0, -l.headH / 2.0f}, true, -35, 35, J::Connect, kHeadBalance, P::Head, 4},
      {"body-0", kChest, {0, chestY}, 2, {0, -l.chestH / 2.0f}, true, -25, 25, J::Normal, kBodyBalance, P::Body, 3},
      {"body-1", kPelvis, {0, 0}, -1, {0, 0}, false, 0, 0, J::Normal, kBodyBalance, P::Body, 2},
      {"arm-left-0", kUpperArm, {-armX, upperArmY}, 1, {0, shoulder}, false, 0, 0, J::Connect, 0, P::Arm, 5},
      {"arm-left-1", kForearm, {-armX, foreArmY}, 3, {0, top}, true, -150, 0, J::Connect, 0, P::Arm, 5},
      {"arm-right-0", kUpperArm, {armX, upperArmY}, 1, {0, shoulder}, false, 0, 0, J::Connect, 0, P::Arm, 5},
      {"arm-right-1", kForearm, {armX, foreArmY}, 5, {0, top}, true, 0, 150, J::Connect, 0, P::Arm, 5},
      {"leg-left-0", kThigh, {-legX, thighY}, 2, {0, legTop}, true, -100, 40, J::Connect, kLegBalance, P::Leg, 1},
      {"leg-left-1", kShin, {-legX, shinY}, 7, {0, legTop}, true, 0, 130, J::Connect, kLegBalance, P::Leg, 1},
      {"leg-right-0", kThigh, {legX, thighY}, 2, {0, legTop}, true, -40, 100, J::Connect, kLegBalance, P::Leg, 1},
      {"leg-right-1", kShin, {legX, shinY}, 9, {0, legTop}, true, -130, 0, J::Connect, kLegBalance, P::Leg, 1},
  };
  constexpr int kCount = static_cast<int>(std::size(specs));
  // Fire and ice spread along the tree, both ways.
  const std::pair<int, int> links[] = {{0, 1}, {1, 2}, {1, 3}, {3, 4}, {1, 5}, {5, 6}, {2, 7}, {7, 8}, {2, 9}, {9, 10}};

  std::array<Object*, kCount> objects{};
  std::array<CharacterPart*, kCount> parts{};
  for (int i = 0; i < kCount; ++i) {
    const PartSpec& s = specs[i];
    const TexPtr& tex = art.part[static_cast<size_t>(s.tex)];
    // Taken from the texture, so the collider and the query box cover exactly the picture,
    // including a forearm widened for big fists.
    const Vector2 size{tex->width() / kPpu, tex->height() / kPpu};
    Object* o = Object::Create(s.name, root);
    o->set_tag("People");
    o->set_layer(kBodyPartLayer);
    o->transform()->SetLocalPosition({s.at.x / kPpu, s.at.y / kPpu, 0.0f});
    auto* sr = o->AddComponent<eng::SpriteRenderer>();
    sr->sprite = art::WholeSprite(tex);
    sr->set_sortingOrder(art::kOrderObjects + s.order);
    auto* rb = o->AddComponent<eng::Rigidbody2D>();
    // Kinematic bodies aren't moved by gravity or by their joints, so the figure keeps its
    // assembled pose until the body type is changed.
    rb->set_bodyType(eng::RigidbodyType2D::Kinematic);
    rb->set_angularDrag(0.5f);
    auto* box = o->AddComponent<eng::BoxCollider2D>();
    box->set_size(size);
    if (s.position == CharacterPosition::Leg) box->set_density(kLegDensity);

    auto* part = o->AddComponent<CharacterPart>();
    part->joint = s.joint;
    // Parts with a balance force are marked Balance and get a balancer below. The arms have 0 and
    // hang loose from the chest.
    part->support = s.balance > 0 ? CharacterSupport::Balance : CharacterSupport::Normal;
    part->position = s.position;
    part->hp = build.hp;
    // Both values start equal, so the part begins at full health.
    part->_hp = part->hp;
    if (s.balance > 0) {
      auto* b = o->AddComponent<CharacterBalance>();
      b->targetRotation = 0.0f;
      b->force = s.balance;
    }
    o->AddComponent<Pixel2DCaculate>()->pixelPerUnit = kPpu;
    o->AddComponent<UtilityCollision>();

    // The bones, hidden until a lightning flash.
    Object* bones = art::SpriteObject("skeleton", o, art.bone[static_cast<size_t>(s.tex)], Vector3::zero(),
                                      art::kOrderObjects + s.order + 10);
    // The order of the bones is 10 above that of their part. The highest part order is 5, so even
    // the bones of the legs, at 11, are drawn in front of every part.
    bones->set_layer(kBodyPartLayer);
    bones->SetActive(false);
    // The query-only box that marks a drop place taken.
    Object* query = Object::Create("raycast", o);
    query->set_tag("People");
    query->set_layer(kQueryLayer);
    auto* qbox = query->AddComponent<eng::BoxCollider2D>();
    qbox->set_size(size);
    // As a trigger it pushes nothing, and with zero density it adds no weight, so the box can be
    // found by queries without changing how the part moves.
    qbox->set_isTrigger(true);
    qbox->set_density(0.0f);
    // Hand and eye points for held weapons.
    if (s.tex == kForearm)
      Object::Create("weapon", o)->transform()->SetLocalPosition({0.0f, (-l.armLen / 2.0f + 1.0f) / kPpu, 0.0f});
    // Has the same name as the points on the forearms, since AddHands looks for a child called
    // "weapon" on each of the three parts. The head's point is 1 pixel above its centre; a
    // forearm's is 1 pixel above its lower end.
    if (s.tex == kHead) Object::Create("weapon", o)->transform()->SetLocalPosition({0.0f, 1.0f / kPpu, 0.0f});

    objects[static_cast<size_t>(i)] = o;
    parts[static_cast<size_t>(i)] = part;
  }

  for (int i = 0; i < kCount; ++i) {
    const PartSpec& s = specs[i];
    // The pelvis is the root of the tree and gets no hinge of its own; the other ten parts hang
    // from it directly or through others.
    if (s.parent < 0) continue;
    auto* hinge = objects[static_cast<size_t>(i)]->AddComponent<eng::HingeJoint2D>();
    hinge->set_connectedBody(objects[static_cast<size_t>(s.parent)]->GetComponent<eng::Rigidbody2D>());
    hinge->set_anchor({s.anchor.x / kPpu, s.anchor.y / kPpu});
    // The socket is fixed on the parent: a hinge switched on again pulls the limb to it rather
    // than joining it wherever it lies.
    const Vector2 socket = s.at + s.anchor - specs[s.parent].at;
    // Must be off for the connected anchor set next to stay as given. For the Giblet's head the
    // socket is 14 - 4 - 6.5 = 3.5 pixels above the chest centre, which is the top edge of a chest
    // 7 pixels high.
    hinge->set_autoConfigureConnectedAnchor(false);
    hinge->set_connectedAnchor({socket.x / kPpu, socket.y / kPpu});
    hinge->set_useLimits(s.limited);
    if (s.limited) hinge->set_limits({s.lo, s.hi});
    // Speed 0 with a torque limit, and switched off on the next line: the joint swings freely
    // until other code enables the motor and gives it a speed.
    hinge->set_motor({0.0f, build.motorTorque});
    hinge->set_useMotor(false);
  }
  // Each pair is entered on both parts, so a neighbour can be reached from either side. The chest
  // ends up with four: head, pelvis and both upper arms.
  for (const auto& [a, b] : links) {
    parts[static_cast<size_t>(a)]->connects.emplace_back(parts[static_cast<size_t>(b)]);
    parts[static_cast<size_t>(b)]->connects.emplace_back(parts[static_cast<size_t>(a)]);
  }

  root->AddComponent<IgnoreCollision>();
}

namespace {

// Hover height of the torso while flying; the other hovering parts keep their rest offsets to it.
constexpr float kHoverHeight = 1.5f;
// The parts in the order of the ragdoll's table.
constexpr const char* kPartNames[] = {"head", "body-0", "body-1", "arm-left-0", "arm-left-1", "arm-right-0",
                                      "arm-right-1", "leg-left-0", "leg-left-1", "leg-right-0", "leg-right-1"};

// Works on a root that BuildRagdollBody has already filled. The callers use the result without a
// null check, so a renamed part would break them.
Object* PartOf(Object* root, size_t i) { return root->FindChild(kPartNames[i]); }

// The held-weapon hands of a built ragdoll.
void AddHands(Object* root) {
  auto* hands = root->AddComponent<CharacterWeapon>();
  // Left forearm, right forearm, then head: this is also the order of the entries in
  // weaponConnect. A part without a "weapon" point is skipped, which moves the later entries
  // forward.
  for (size_t i : {size_t{4}, size_t{6}, size_t{0}})
    if (eng::Transform* point = PartOf(root, i)->transform()->Find("weapon"))
      hands->weaponConnect.emplace_back(point->gameObject());
  // The kick is an impulse: our forearms weigh a small part of a unit body, so a unit-body kick of 5
  // would throw the whole figure back across the arena.
  hands->scaleForce = 0.4f;
  hands->randomOffsetRotation = 5.0f;
  hands->targetDistance = 3.0f;
}

}  // namespace

// Fills in a locomotion component that the caller has already added to the root, so it can serve
// any class derived from CharacterLocomotion. The ragdoll must have been built before.
void AddLocomotion(Object* root, CharacterLocomotion* move) {
  // Indices 7 and 9 are the thighs; the shins get no reference here and follow through their knee
  // hinges.
  move->leftLegRB = PartOf(root, 7)->GetComponent<eng::Rigidbody2D>();
  move->rightLegRB = PartOf(root, 9)->GetComponent<eng::Rigidbody2D>();
  move->leftArm0 = PartOf(root, 3)->GetComponent<eng::HingeJoint2D>();
  move->leftArm1 = PartOf(root, 4)->GetComponent<eng::HingeJoint2D>();
  move->rightArm0 = PartOf(root, 5)->GetComponent<eng::HingeJoint2D>();
  move->rightArm1 = PartOf(root, 6)->GetComponent<eng::HingeJoint2D>();
  move->speed = 2.0f;
  move->legWait = 0.5f;
  // The reference is the pelvis, index 2, which is built at the root's own height.
  const float torsoY = PartOf(root, 2)->transform()->localPosition().y;
  for (size_t i : {size_t{0}, size_t{1}, size_t{2}}) {
    Object* part = PartOf(root, i);
    auto* g = part->AddComponent<CharacterGravity>();
    // Keeps the rest pose while hovering. The pelvis aims at 1.5 units, and the Giblet's chest at
    // 1.5 plus 6.5 / kPpu. One common height for all three would squeeze the head and torso
    // together.
    g->desiredHeight = kHoverHeight + part->transform()->localPosition().y - torsoY;
    g->heightDifferenceThreshold = 0.1f;
    g->heightAdjustmentForce = 10.0f;
    if (i == 0)
      move->headGravity = g;
    else
      move->bodyGravitys.emplace_back(g);
  }
  // The walk has no keyed poses of its own: the legs are pushed by physics, so the states only mark
  // what the character is doing.
  auto* anim = root->AddComponent<eng::AnimationController>();
  anim->AddState({.name = "Idle", .length = 1.0f, .loop = true});
  anim->AddState({.name = CharacterLocomotion::kMoveRight, .length = 1.0f, .loop = true});
  anim->AddState({.name = CharacterLocomotion::kMoveLeft, .length = 1.0f, .loop = true});
  anim->AddTransition("", CharacterLocomotion::kStopTrigger, "Idle");
  anim->defaultState = "Idle";
  move->anim = anim;
}

// The order matters: the body comes first, because AddLocomotion and AddHands look up its parts by
// name.
void BuildCharacter(Object* root, const CharacterLook& l) {
  BuildRagdollBody(root, l, {});
  auto* control = root->AddComponent<CharacterControl>();
  // Robots burst into a red explosion where others bleed, although effectBlood on the next line is
  // the same for both.
  control->effectBulletCollision = l.robot ? PoolName::BulletExplosionRed : PoolName::BloodExplosionDirectional;
  control->effectBlood = PoolName::BloodSprayShort;
  control->spawn = l.robot ? CharacterControl::kSoundSpawnedRobot : CharacterControl::kSoundSpawnedRagdoll;
  control->timeAfterToRemove = 5.0f;
  control->distanceFindWeapon = 4.0f;
  if (l.robot) control->injuredColor = Color{0.15f, 0.15f, 0.18f, 1.0f};
  auto* move = root->AddComponent<CharacterAutoMovement>();
  AddLocomotion(root, move);
  move->motorSpeed = 500.0f;
  AddHands(root);
}

// Adds a pool row for each look whose id has none yet, so a row that was registered earlier keeps
// its own builder and limit.
void RegisterCharacterTemplates() {
  for (const CharacterLook& l : CharacterLooks()) {
    bool present = false;
    for (const PoolNameAndNamePrefab& row : PoolTable::OtherRows()) present = present || row.poolName == l.id;
    if (present) continue;
    const int max = SpawnSystem::IsCappedCharacter(l.id) ? kCappedCharacterMax : kOtherCharacterMax;
    // A copy for the builder to capture. The builder looks the character up again by id when it
    // runs, so it holds no reference to the loop variable, and it leaves the root empty if the id
    // has no look.
    const PoolName id = l.id;
    PoolTable::AddOther(
        id,
        [id](Object* root) {
          if (const CharacterLook* look = FindCharacterLook(id)) BuildCharacter(root, *look);
        },
        max);
  }
}

}  // namespace content

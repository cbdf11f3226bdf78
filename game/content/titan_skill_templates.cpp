/*
 * Builds the skills a titan can carry and the templates those skills spawn: beams, drill bits and
 * ring guns. BuildSkillSlot picks a case by kind, creates the skill objects under the titan's root
 * through SkillObject, and ties them to body parts found by name. It returns the skills it made,
 * one or a left and right pair. Template functions look for their name first and register only
 * when it is absent, so repeated calls share one template. Pictures are painted in code while each
 * object is built.
 */
#include "game/content/titan_skill_templates.h"

#include <string>

#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/line_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "game/characters/titan_aimed_skills.h"
#include "game/characters/titan_area_skills.h"
#include "game/content/character_templates.h"
#include "game/content/power_templates.h"
#include "game/content/procedural_art.h"
#include "game/content/titan_templates.h"
#include "game/items/bullet_core.h"
#include "game/items/tv_gun.h"
#include "game/pixelart/pixel_art.h"

namespace content {

using eng::Object;
using eng::Vector3;
using namespace pixelart;

namespace {

using K = TitanSkillKind;
using art::Hex;

constexpr int kEffects = 19;
// Skill pictures sit 12 above ordinary effects. Other offsets in use build on the same base: the
// beam line at 24, its scorch at 25 and the red vignette at 40, so the vignette covers them all.
constexpr int kOrderSkill = art::kOrderEffects + 12;

// Maps letters to colours for one picture, so a look can ask for shades of a letter with Ink.
// Looks that use only Rgb colours pass an empty palette.
std::shared_ptr<eng::Texture> Paint(int w, int h, const Look& look, std::initializer_list<std::pair<char, uint32_t>> p) {
  Context ctx;
  ctx.palette = Palette(p);
  return Draw(w, h, look, ctx);
}

Object* Picture(const std::string& name, Object* parent, const std::shared_ptr<eng::Texture>& tex, Vector3 at,
                int order, float scale = 1.0f) {
  Object* o = art::SpriteObject(name, parent, tex, at, order);
  o->transform()->SetLocalScale({scale, scale, 1.0f});
  return o;
}

// Gives the line two points but no positions; whoever owns the line has to place them.
eng::LineRenderer* Line(Object* o, float width, uint32_t start, uint32_t end, int order) {
  auto* line = o->AddComponent<eng::LineRenderer>();
  line->set_positionCount(2);
  line->set_widthMultiplier(width);
  line->startColor = Hex(start);
  line->endColor = Hex(end);
  line->blend = eng::BlendMode::Additive;
  line->set_sortingOrder(order);
  return line;
}

const ObjectTemplate* BeamLineTemplate() {
  if (const ObjectTemplate* t = ObjectTemplate::Find("TitanBeamLine")) return t;
  return ObjectTemplate::Register("TitanBeamLine", [](Object* root) {
    root->set_layer(kEffects);
    Line(root, 0.6f, 0xFFF0F0, 0xFF2A2A, art::kOrderEffects + 24);
  });
}

const ObjectTemplate* BeamEndTemplate() {
  if (const ObjectTemplate* t = ObjectTemplate::Find("TitanBeamEnd")) return t;
  return ObjectTemplate::Register("TitanBeamEnd", [](Object* root) {
    root->set_layer(kEffects);
    // Three nested ellipses on a 20 x 6 picture, dark to bright: the whole area, then x 3 to 17 by
    // y 1 to 5, then x 6 to 14 by y 2 to 4.
    const Look scorch = {Ellipse(All(), Rgb(0x2A0A06, 1.0f)), Ellipse(Box(3, 1, W - 3, H - 1), Rgb(0xFF5A2A)),
                         Ellipse(Box(6, 2, W - 6, H - 2), Rgb(0xFFE0A0))};
    Picture("scorch", root, Paint(20, 6, scorch, {}), Vector3::zero(), art::kOrderEffects + 25);
    auto* spin = root->AddComponent<CursorMotion>();
    spin->kind = CursorMotion::Kind::Flicker;
    spin->speed = 18.0f;
    spin->amount = 0.2f;
  });
}

}  // namespace

const ObjectTemplate* TitanBeamTemplate() {
  if (const ObjectTemplate* t = ObjectTemplate::Find("TitanBeam")) return t;
  // Both parts are registered before the beam so that its builder can capture the pointers and
  // hand them to the handle.
  const ObjectTemplate* lineT = BeamLineTemplate();
  const ObjectTemplate* endT = BeamEndTemplate();
  return ObjectTemplate::Register("TitanBeam", [lineT, endT](Object* root) {
    root->set_layer(kEffects);
    auto* handle = root->AddComponent<LaserTitanHandle>();
    handle->beamLineRendererPrefab = lineT;
    handle->beamEndPrefab = endT;
    handle->laserBeam = Object::Create("laserBeam", root);
  });
}

const ObjectTemplate* TitanDrillTemplate() {
  if (const ObjectTemplate* t = ObjectTemplate::Find("TitanDrillBit")) return t;
  return ObjectTemplate::Register("TitanDrillBit", [](Object* root) {
    root->set_tag("Bullet");
    root->set_layer(9);
    // The outline narrows from the full 10 pixels at the base to 2 pixels, x 4 to 6, at the top.
    // OverOpaque keeps the shading and the stripes inside that shape.
    const Look bit = {Polygon({{0, 0}, {W, 0}, {W / 2 + 1, H}, {W / 2 - 1, H}}, 's'),
                      Gradient(All(), Ink('s', 0.75f), Ink('s', 1.2f), Direction::Horizontal).OverOpaque(),
                      Stripes(All(), Ink('s', 0.55f), 4, 1, Direction::Diagonal).OverOpaque(),
                      Fill(Box(0, 0, W, 3), 'h'), Outline(0.6f)};
    auto tex = Paint(10, 20, bit, {{'s', 0xB8C0C8}, {'h', 0xD9A441}});
    Picture("sprite", root, tex, {0.0f, 0.625f, 0.0f}, art::kOrderObjects + 6);
    auto* body = root->AddComponent<eng::Rigidbody2D>();
    body->set_bodyType(eng::RigidbodyType2D::Kinematic);
    auto* box = root->AddComponent<eng::BoxCollider2D>();
    // With the offset below, the box spans y 0.1 to 1.2, so its far edge meets the contact point
    // at 1.2. Move them together.
    box->set_size({0.5f, 1.1f});
    box->set_offset({0.0f, 0.65f});
    box->set_isTrigger(true);
    auto* b = root->AddComponent<BulletTriggerCore>();
    b->damage = 20.0f;
    b->direction = {0.0f, -1.0f, 0.0f};
    Object* tip = Object::Create("contact", root);
    tip->transform()->SetLocalPosition({0.0f, 1.2f, 0.0f});
    b->contact = tip;
    root->AddComponent<ChildDrillAttack>()->speed = 5.0f;
  });
}

const ObjectTemplate* TvGunTemplate() {
  if (const ObjectTemplate* t = ObjectTemplate::Find("TvGun")) return t;
  return ObjectTemplate::Register("TvGun", [](Object* root) {
    root->set_layer(kEffects);
    // The body colour fills all 6 x 5 pixels and the screen covers x 1 to 5 by y 1 to 4, leaving a
    // one-pixel casing.
    const Look tv = {Fill(All(), 's'), Fill(Box(1, 1, W - 1, H - 1), 'a'), Stripes(Box(1, 1, W - 1, H - 1), Ink('a', 0.8f), 2),
                     Outline(0.6f)};
    Picture("sprite", root, Paint(6, 5, tv, {{'s', 0x3A3A44}, {'a', 0x9AF0A0}}), Vector3::zero(), kOrderSkill);
    auto* gun = root->AddComponent<TvGun>();
    // The ring turns each gun to face its titan: its shots leave from the far side, flying outward.
    Object* point = Object::Create("shootPoint", root);
    point->transform()->SetLocalPosition({-0.25f, 0.0f, 0.0f});
    // A quarter turn swings the point's up axis from (0, 1) to (-1, 0), the same side as its
    // offset of -0.25.
    point->transform()->SetLocalRotation(eng::Quaternion::Euler(0.0f, 0.0f, 90.0f));
    gun->shootPoint = point;
    // Resolved by name inside the builder, so the bullet template must be registered before a gun
    // is built.
    gun->bullet = ObjectTemplate::Find("TvBullet");
  });
}

namespace {

// Returns null for a part the body does not have; callers test for that.
Object* Part(Object* root, const char* name) { return root->FindChild(name); }

// Null if either the part or its joint is missing.
eng::HingeJoint2D* Hinge(Object* root, const char* name) {
  Object* o = Part(root, name);
  return o ? o->GetComponent<eng::HingeJoint2D>() : nullptr;
}

// Makes one skill object, adds it to the slot's list and returns it typed for further setup. The
// object is a child of the root, not of the anchor: it is only moved to the anchor's position at
// build time, and the skill keeps the reference. With no anchor name, or no such part, the object
// stays at its default place and is still listed.
template <class T>
T* SkillObject(Object* root, const std::string& name, const char* anchor, std::vector<eng::Ref<CharacterSkillPrefabs>>& out) {
  Object* o = Object::Create(name, root);
  T* s = o->AddComponent<T>();
  if (Object* a = anchor ? Part(root, anchor) : nullptr) {
    s->anchor = a;
    o->transform()->SetPosition(a->transform()->position());
  }
  out.emplace_back(s);
  return s;
}

// Collects the torso bodies in the order body-0, body-1, skipping a part that is absent.
std::vector<eng::Ref<eng::Rigidbody2D>> Torso(Object* root) {
  std::vector<eng::Ref<eng::Rigidbody2D>> v;
  for (const char* n : {"body-0", "body-1"})
    if (Object* p = Part(root, n)) v.emplace_back(p->GetComponent<eng::Rigidbody2D>());
  return v;
}

void AddGun(Object* root, const std::string& name, bool left, bool camera, std::vector<eng::Ref<CharacterSkillPrefabs>>& out) {
  auto* g = SkillObject<GunSkill>(root, name, left ? "arm-left-1" : "arm-right-1", out);
  g->dirction = left ? GunSkill::Dirction::Left : GunSkill::Dirction::Right;
  g->_connect = Hinge(root, left ? "arm-left-1" : "arm-right-1");
  // Camera bullets are the same for both arms; ordinary ones have a template per side.
  g->bulletPrefab = ObjectTemplate::Find(camera ? "TitanCameraBullet" : (left ? "TitanBullet-L" : "TitanBullet-R"));
  g->sound = Sound::Pistol;
  g->bulletPerSecond = 5.0f;
  g->bulletSpeed = 30.0f;
  g->damageSkills = 10.0f;
  g->BlockingBySkill = true;
  // Drawn pointing right: body in rows 2 to 5, grip at the lower left, and a darker muzzle in the
  // last two columns.
  const Look gun = {Fill(Box(0, 2, W, H), 's'), Fill(Box(1, 0, 4, 3), 's'), Fill(Row(H - 1), Ink('s', 1.3f)),
                    Fill(Box(W - 2, 3, W, 4), Ink('s', 0.6f)), Outline(0.6f)};
  // A left gun is turned half round from rest: its picture is drawn upside down to stand upright.
  Object* pic = Picture("sprite", g->gameObject(), Paint(14, 6, gun, {{'s', camera ? 0xD8D8DC : 0x5C646C}}),
                        {0.45f, 0.0f, 0.0f}, kOrderSkill);
  // Flipping y cancels the half turn applied to the whole gun at the end. The offsets need no
  // change: the turn carries the muzzle from (0.95, 0) to (-0.95, 0), on the left.
  if (left) pic->transform()->SetLocalScale({1.0f, -1.0f, 1.0f});
  Object* muzzle = Object::Create("muzzle", g->gameObject());
  muzzle->transform()->SetLocalPosition({0.95f, 0.0f, 0.0f});
  g->_bulletSpawn = muzzle;
  g->gameObject()->transform()->SetLocalRotation(eng::Quaternion::Euler(0, 0, left ? 180.0f : 0.0f));
}

void AddLaser(Object* root, const std::string& name, bool left, std::vector<eng::Ref<CharacterSkillPrefabs>>& out) {
  auto* l = SkillObject<LaserSkill>(root, name, "head", out);
  l->Position = left ? "Left" : "Right";
  // The skill sits at the head but also receives both arm joints of its side.
  l->arm1 = Hinge(root, left ? "arm-left-0" : "arm-right-0");
  l->arm2 = Hinge(root, left ? "arm-left-1" : "arm-right-1");
  l->BulletPrefabs = ObjectTemplate::Find(left ? "TitanBullet-L" : "TitanBullet-R");
  l->BulletDamage = 25.0f;
  l->BulletSpeed = 40.0f;
  // It fires along the negative of its spawn's right: a left shooter fires right, so it is turned.
  Object* spawn = Object::Create("BulletSpawn", l->gameObject());
  spawn->transform()->SetLocalRotation(eng::Quaternion::Euler(0, 0, left ? 180.0f : 0.0f));
  l->BulletSpawn = spawn;
}

void AddCut(Object* root, const std::string& name, bool left, std::vector<eng::Ref<CharacterSkillPrefabs>>& out) {
  auto* c = SkillObject<CutSkill>(root, name, nullptr, out);
  // No anchor is passed: the skill object stays with the root, while the blade made below hangs
  // from the forearm.
  c->dirction = left ? CutSkill::Dirction::Left : CutSkill::Dirction::Right;
  c->arm1 = Hinge(root, left ? "arm-left-0" : "arm-right-0");
  c->arm2 = Hinge(root, left ? "arm-left-1" : "arm-right-1");
  c->motorSpeed = 500.0f;
  c->BlockingBySkill = true;
  Object* forearm = Part(root, left ? "arm-left-1" : "arm-right-1");
  // The skill is already in the list by now, so a body without this forearm still gets the skill,
  // just without a blade.
  if (!forearm) return;
  Object* blade = Object::Create("arm", forearm);
  blade->set_tag("Melee-Titan");
  blade->set_layer(kBodyPartLayer);
  blade->transform()->SetLocalPosition({0.0f, -1.2f, 0.0f});
  const Look look = {Polygon({{0, 0}, {W, 0}, {W, H - 3}, {W / 2, H}, {0, H - 3}}, 's'),
                     Gradient(All(), Ink('s', 0.8f), Ink('s', 1.2f), Direction::Horizontal).OverOpaque(),
                     Fill(Column(W / 2), Ink('s', 1.35f)), Outline(0.6f)};
  Object* pic = Picture("sprite", blade, Paint(6, 24, look, {{'s', 0xC8D0D8}}), {0.0f, -0.75f, 0.0f}, kOrderSkill);
  // The blade is painted with its point up, so a half turn aims it down, away from the forearm.
  pic->transform()->SetLocalRotation(eng::Quaternion::Euler(0, 0, 180.0f));
  auto* box = blade->AddComponent<eng::BoxCollider2D>();
  box->set_size({0.35f, 1.5f});
  // The box is centred on the picture and runs from the blade's origin down to -1.5. As the origin
  // is 1.2 below the forearm's, the tip reaches 2.7 below it.
  box->set_offset({0.0f, -0.75f});
  box->set_isTrigger(true);
  // Zero density keeps the blade from adding mass to the arm that swings it.
  box->set_density(0.0f);
  auto* weapon = blade->AddComponent<TitanWeaponCollider>();
  weapon->Damage = 25.0f;
  // Links the blade back to its own skill, so each side's hits belong to the matching cut.
  weapon->CutSkill = c;
}

}  // namespace

std::vector<eng::Ref<CharacterSkillPrefabs>> BuildSkillSlot(Object* root, int slot, TitanSkillKind kind,
                                                            bool cameraBullets) {
  std::vector<eng::Ref<CharacterSkillPrefabs>> out;
  // The slot number keeps names apart when one kind fills two slots: names in slot 2 begin with
  // "skill-2-". Paired kinds add -L or -R.
  const std::string base = "skill-" + std::to_string(slot) + "-" + SkillKindName(kind);
  switch (kind) {
    case K::BlackHole: {
      auto* s = SkillObject<BlackHoleSkill>(root, base, "body-0", out);
      s->centers = Torso(root);
      // Painted from the outside in: a faint rim, a solid disc, diagonal stripes limited to what
      // is already painted, then two dark circles that cover the stripes in the centre. Radius
      // 23.5 just fits the 48-pixel square.
      const Look swirl = {Circle(W / 2, H / 2, 23.5f, Rgb(0x8A3CFF, 0.7f)), Circle(W / 2, H / 2, 19.0f, Rgb(0x8A3CFF)),
                          Stripes(All(), Rgb(0xC8A0FF), 6, 2, Direction::Diagonal).OverOpaque(),
                          Circle(W / 2, H / 2, 10.0f, Rgb(0x0A0512)), Circle(W / 2, H / 2, 6.0f, Rgb(0x000000))};
      Object* disc = Picture("blackHole", s->gameObject(), Paint(48, 48, swirl, {}), Vector3::zero(), kOrderSkill);
      auto* spin = disc->AddComponent<CursorMotion>();
      spin->kind = CursorMotion::Kind::Spin;
      spin->speed = -240.0f;
      // Starts hidden, so building a titan shows no hole.
      disc->SetActive(false);
      s->blackHole = disc;
      break;
    }
    case K::Stun: {
      auto* s = SkillObject<StunDownSkill>(root, base, "body-0", out);
      s->centers = Torso(root);
      s->BlockingBySkill = true;
      break;
    }
    case K::MapLaser: {
      auto* s = SkillObject<MapLaserSkill>(root, base, nullptr, out);
      s->lightingPrefab = TitanBeamTemplate();
      // Creates the fixed number of slots up front, each still empty.
      s->positions.assign(MapLaserSkill::kSlots, {});
      const Look red = {Fill(All(), Rgb(0xFF1A1A)), Frame(All(), Rgb(0xFF6060), 1)};
      // The picture is only 4 pixels wide; scaled by 480 it covers the width of 1920 pixels, so a
      // tiny texture is enough.
      Object* vignette = Picture("vignette", s->gameObject(), Paint(4, 4, red, {}), Vector3::zero(), art::kOrderEffects + 40,
                                 480.0f);  // wider than the arena wherever the titan stands
      // An alpha of 0.16 makes it a light red wash that leaves the arena visible.
      if (auto* sr = vignette->GetComponent<eng::SpriteRenderer>()) sr->color = eng::Color(1, 1, 1, 0.16f);
      vignette->SetActive(false);
      s->screenObjects = {eng::Ref<Object>(vignette)};
      break;
    }
    case K::Drill: {
      auto* s = SkillObject<MapDrillSkill>(root, base, nullptr, out);
      s->drillPrefab = TitanDrillTemplate();
      break;
    }
    case K::Pulse: {
      auto* s = SkillObject<FrequencySkill>(root, base, "body-0", out);
      s->damageSize = 5.0f;
      s->damageSkills = 40.0f;
      // The clear inner circle turns the disc into a ring 3.5 pixels wide, from radius 28 to 31.5.
      const Look ring = {Circle(W / 2, H / 2, 31.5f, Rgb(0x35E0FF)), Circle(W / 2, H / 2, 28.0f, kClear)};
      Object* wave = Picture("pulse", s->gameObject(), Paint(64, 64, ring, {}), Vector3::zero(), kOrderSkill);
      auto* grow = wave->AddComponent<CursorMotion>();
      grow->kind = CursorMotion::Kind::Pulse;
      grow->speed = 2.0f;
      grow->amount = 0.4f;
      wave->AddComponent<FadeAway>()->seconds = 1.0f;
      // Replaces the scale of 1 that Picture set.
      wave->transform()->SetLocalScale({2.5f, 2.5f, 1.0f});
      wave->SetActive(false);
      s->effectSkills = {eng::Ref<Object>(wave)};
      break;
    }
    case K::Gun:
      // The left skill comes before the right in the returned list, as for the other paired kinds.
      AddGun(root, base + "-L", true, cameraBullets, out);
      AddGun(root, base + "-R", false, cameraBullets, out);
      break;
    case K::Laser:
      AddLaser(root, base + "-L", true, out);
      AddLaser(root, base + "-R", false, out);
      break;
    case K::Beam: {
      auto* s = SkillObject<EngineLaserSkill>(root, base, "head", out);
      s->damageSkills = 6.0f;
      Object* eye = Object::Create("laser", s->gameObject());
      eng::LineRenderer* line = Line(eye, 0.35f, 0xFFFFFF, 0xFF2A2A, kOrderSkill);
      // The line's points are relative to the eye object, so the beam moves and turns with it.
      line->useWorldSpace = false;
      // The whole eye object is switched off, not just its line, so showing the beam means
      // activating the object.
      eye->SetActive(false);
      s->laser = line;
      break;
    }
    case K::Cut:
      AddCut(root, base + "-L", true, out);
      AddCut(root, base + "-R", false, out);
      break;
    case K::Ring: {
      auto* s = SkillObject<ShootBulletTv>(root, base, "body-0", out);
      // The ring spawns its guns from a template, so none of them are built here.
      s->gunPrefab = TvGunTemplate();
      s->startRadius = 2.0f;
      s->numGuns = 8;
      s->speed = 50.0f;
      s->timeDelay = 0.2f;
      break;
    }
  }
  return out;
}

}  // namespace content

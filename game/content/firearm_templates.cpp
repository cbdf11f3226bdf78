// Templates of the bullet, beam and special guns.
#include "game/content/firearm_templates.h"

#include <functional>
#include <memory>

#include "engine/core/log.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/light2d.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_system.h"
#include "game/content/gun_templates.h"
#include "game/content/procedural_art.h"
#include "game/content/projectile_templates.h"
#include "game/framework/object_template.h"
#include "game/framework/pool_manager.h"
#include "game/framework/visual_helpers.h"
#include "game/items/beam_guns.h"
#include "game/items/bullet_guns.h"
#include "game/items/fire_animation.h"

namespace content {

namespace {

using eng::Color;
using eng::Vector3;
using TexPtr = std::shared_ptr<eng::Texture>;
using P = PoolName;

// Builds the special guns from two tables, one of firing numbers and one of pictures, joined by
// pool id. Registration paints each picture once, measures its opaque area and hands the pool
// table a builder that owns copies of all it needs. When that builder runs, it makes the common
// gun frame, then adds the weapon class and extra children picked by the row's kind. Bullets are
// looked up by name at that later moment, so the projectile templates and the paper sheet are
// registered before any gun row is added.
constexpr int kPoolMax = 8;
constexpr float kBeamWidth = 0.12f;
inline const std::string kPaperSheet = "PaperSheet";

// What a template adds on top of the gun frame.
enum class Kind {
  // Each value picks one case of the switch in Build, which has no default: a kind without a case
  // would give a gun frame with no weapon component on it. Click is also read in AddGun, where it
  // changes the bullet.
  Shotgun, Bow, Click, Candy, Paper, Rocket, Cyber, Acid, Javalin,
  Sonic, Tesla, Growth, Shrink, Optic, Flame, Gravity
};

// The table below fills this by position, so a new field in the middle shifts the values of each
// row. The fields from damage to particle are copied onto the weapon by AddGun, while the beam
// colour is used only by the kinds that draw a line.
struct Row {
  // Joins the row to its picture in Looks and names its row in the pool table.
  PoolName id;
  Kind kind;
  float damage;
  float bulletPerSecond;
  float bulletSpeed;
  int sound;  // -1: silent
  // Name of a registered object template; empty for guns that launch nothing, whose prefab is then
  // left alone. For the Click kind it only has to be non-empty, because AddGun takes the nail
  // template instead of looking the name up.
  std::string bullet;
  ParticleType particle;
  Color beam;  // beam or sight colour
};

// The order here is also the order of SpecialGunIds. A new row needs an entry with the same id in
// Looks, or registration logs an error and passes over it.
const std::vector<Row>& Rows() {
  const int none = -1;
  static const std::vector<Row> rows = {
      {P::Shotgun, Kind::Shotgun, 40, 1.2f, 35, static_cast<int>(Sound::Shotgun), "Bullet", ParticleType::None, {}},
      {P::Bow, Kind::Bow, 35, 1, 30, static_cast<int>(Sound::Bow), "arrow", ParticleType::None, {}},
      {P::ClickGun, Kind::Click, 10, 6, 35, static_cast<int>(Sound::Tap), "arrow", ParticleType::None, {}},
      {P::CandyGun, Kind::Candy, 10, 4, 25, static_cast<int>(Sound::Tap), "candy", ParticleType::None, {}},
      {P::PaperGun, Kind::Paper, 0, 2, 0, none, kPaperSheet, ParticleType::None, {}},
      {P::Rocket, Kind::Rocket, 40, 0.8f, 20, static_cast<int>(Sound::TankT90), "Rocket", ParticleType::None, {}},
      {P::CyberpunkGun, Kind::Cyber, 15, 3, 20, static_cast<int>(Sound::Cyberpunk), "CyberBolt", ParticleType::None,
       {}},
      {P::AcidGun, Kind::Acid, 8, 6, 20, static_cast<int>(Sound::Liquid), "AcidBlob", ParticleType::None, {}},
      {P::JavalinWeapon, Kind::Javalin, 50, 1, 70, static_cast<int>(Sound::Sniper), "Bullet", ParticleType::None,
       Color(1.0f, 0.1f, 0.1f, 0.9f)},
      {P::SonicGun, Kind::Sonic, 20, 2, 0, none, "", ParticleType::None, art::Hex(0xBFE8FF)},
      {P::TeslaGun, Kind::Tesla, 15, 2, 0, none, "", ParticleType::Lighting, art::Hex(0x7FD8FF)},
      {P::GaintLight, Kind::Growth, 0, 1, 0, none, "", ParticleType::None, art::Hex(0xFF9A2A)},
      {P::SmallGun, Kind::Shrink, 0, 1, 0, none, "", ParticleType::None, art::Hex(0x3A8CFF)},
      {P::OpticBlast, Kind::Optic, 25, 2, 0, none, "", ParticleType::Fire, art::Hex(0xFF2A3A)},
      {P::FlameThrower, Kind::Flame, 0.5f, 1, 0, none, "", ParticleType::Fire, {}},
      {P::GravityWeapon, Kind::Gravity, 0, 1, 0, none, "", ParticleType::None, art::palette::kViolet},
  };
  return rows;
}

// The pictures are in pixels with y growing upwards, so grips sit at y 0. Rect takes x, y, width
// and height: the shotgun's barrel at (14, 5, 14, 1) fills columns 14 to 27, right up to the edge
// of its 28 pixel canvas. Later shapes cover earlier ones, so highlights and details must come
// after the body they lie on. The order of the guns does not matter, since they are found by id.
const std::vector<GunLook>& Looks() {
  using namespace pixelart;
  const Ink black = Rgb(0x2E3236), grey = Rgb(0x4A5158);
  const Ink wood = Rgb(art::palette::kWood), woodDark = Rgb(art::palette::kWoodDark);
  const Ink steel = Rgb(art::palette::kSteel), steelDark = Rgb(art::palette::kSteelDark);
  const Ink copper = Rgb(0xC8703A);
  static const std::vector<GunLook> looks = {
      {P::Shotgun, 28, 8, 5, 8, 1,
       {Fill(Rect(0, 2, 7, 3), wood), Fill(Rect(0, 1, 2, 4), woodDark),  // stock
        Fill(Rect(7, 3, 7, 3), grey),                                    // receiver
        Fill(Rect(14, 5, 14, 1), black),                                 // barrel
        Fill(Rect(14, 3, 12, 1), steelDark),                             // magazine tube
        Fill(Rect(16, 2, 6, 3), Rgb(0x8A5A30)),                          // brown forend
        Fill(Rect(8, 0, 2, 3), wood)}},                                  // grip
      {P::Bow, 12, 24, 12, 3, 12,
       {Line({9, 0}, {4, 5}, wood, 2), Line({4, 5}, {3, 11}, wood, 2),    // lower limb
        Line({3, 12}, {4, 18}, wood, 2), Line({4, 18}, {9, 23}, wood, 2),  // upper limb
        Fill(Rect(2, 10, 3, 4), woodDark),                                 // grip
        Line({10, 0}, {10, 23}, Rgb(0xEDE6D6))}},                          // string
      {P::ClickGun, 16, 10, 7, 4, 1,
       {Fill(Rect(1, 4, 12, 5), Rgb(0xF2C21A)), Fill(Rect(1, 8, 12, 1), Rgb(0xFFE07A)),  // yellow body
        Fill(Rect(13, 6, 3, 2), black),                                                   // nose
        Fill(Rect(3, 0, 3, 4), black), Fill(Rect(9, 1, 2, 3), grey)}},                    // grip, nail strip
      {P::CandyGun, 16, 11, 7, 4, 1,
       {Fill(Rect(1, 4, 10, 5), Rgb(0xFF6FB0)), Stripes(Rect(1, 4, 10, 5), Rgb(0xFFFFFF), 3, 1, Direction::Vertical),
        Fill(Rect(11, 5, 5, 4), Rgb(0xC8408A)),                  // barrel
        Circle(5, 9.5f, 1.6f, Rgb(0x8AE0FF)),                    // candy hopper
        Fill(Rect(3, 0, 3, 4), Rgb(0xC8408A))}},
      {P::PaperGun, 13, 9, 6, 3, 1,
       {Polygon({{1, 4}, {12, 4}, {12, 8}, {3, 8}}, Rgb(0xF4F4EC)),  // folded slide
        Line({3, 6}, {11, 6}, Rgb(0xC8C8BC)),                       // the fold
        Polygon({{2, 0}, {5, 0}, {6, 4}, {2, 4}}, Rgb(0xE4E4DA))}},
      {P::Rocket, 30, 9, 4, 12, 1,
       {Fill(Rect(0, 2, 30, 5), Rgb(0x5B6B3A)), Fill(Rect(0, 6, 30, 1), Rgb(0x7A8A50)),  // tube
        Fill(Rect(0, 1, 2, 7), black), Fill(Rect(28, 1, 2, 7), black),                  // rims
        Fill(Rect(13, 7, 4, 2), black),                                                 // sight
        Fill(Rect(11, 0, 2, 2), black), Fill(Rect(16, 0, 2, 2), black)}},               // grips
      {P::CyberpunkGun, 15, 9, 6, 4, 1,
       {Polygon({{1, 3}, {14, 4}, {14, 8}, {1, 8}}, Rgb(0x2A1A3A)),
        Fill(Rect(2, 6, 11, 1), Rgb(0xFF2FD0)),   // neon strip
        Fill(Rect(13, 5, 2, 2), Rgb(0x3AF0FF)),   // emitter
        Fill(Rect(3, 0, 3, 3), Rgb(0x3A2A4A))}},
      {P::AcidGun, 20, 11, 6, 6, 1,
       {Fill(Rect(2, 4, 12, 4), grey),
        Circle(5, 8.5f, 2.4f, Rgb(art::palette::kAcid)),      // tank
        Circle(10, 8.5f, 2.4f, Rgb(art::palette::kAcid)),
        Fill(Rect(14, 5, 6, 2), Rgb(0x3A5A2A)),          // nozzle
        Fill(Rect(18, 4, 2, 4), Rgb(0x5A8A2A)),
        Fill(Rect(5, 0, 3, 4), black)}},
      {P::JavalinWeapon, 30, 9, 5, 9, 1,
       {Fill(Rect(0, 2, 7, 3), black), Fill(Rect(7, 3, 10, 3), grey),
        Fill(Rect(17, 5, 13, 1), black),                     // barrel
        Fill(Rect(9, 6, 8, 2), black),                       // scope
        Fill(Rect(18, 3, 3, 2), Rgb(0xA01818)),              // laser module
        Dot(20, 4, Rgb(0xFF4040)),
        Fill(Rect(8, 0, 2, 3), grey)}},
      {P::SonicGun, 18, 12, 6, 5, 1,
       {Fill(Rect(1, 4, 9, 5), Rgb(0x4A5A7A)), Fill(Rect(1, 8, 9, 1), Rgb(0x6A7A9A)),
        Polygon({{10, 4}, {13, 2}, {18, 0}, {18, 12}, {13, 10}, {10, 8}}, Rgb(0xBFC8D8)),  // speaker horn
        Ellipse(Rect(15, 2, 3, 8), Rgb(0x2A2A3A)),                                          // speaker mouth
        Fill(Rect(3, 0, 3, 4), black)}},
      {P::TeslaGun, 20, 11, 6, 5, 1,
       {Fill(Rect(1, 3, 8, 5), grey),
        Stripes(Rect(9, 3, 8, 6), copper, 2, 1, Direction::Vertical), Fill(Rect(9, 5, 9, 2), Rgb(0x8A4A20)),  // coils
        Circle(18, 6, 1.8f, Rgb(0xBFEFFF)),                                                                 // tip ball
        Fill(Rect(3, 0, 3, 3), black)}},
      {P::GaintLight, 18, 14, 7, 5, 2,
       {Fill(Rect(1, 5, 9, 4), Rgb(0xD86A1A)), Fill(Rect(1, 8, 9, 1), Rgb(0xFF9A3A)),
        Fill(Rect(10, 6, 4, 2), grey),
        Ellipse(Rect(13, 0, 5, 14), Rgb(0xFFB84A)), Ellipse(Rect(14, 3, 3, 8), Rgb(0xFFE0A0)),  // wide dish
        Fill(Rect(3, 1, 3, 4), black)}},
      {P::SmallGun, 16, 10, 5, 4, 1,
       {Fill(Rect(1, 3, 8, 4), Rgb(0x2A5AC8)), Fill(Rect(1, 6, 8, 1), Rgb(0x4A8AFF)),
        Fill(Rect(9, 4, 4, 2), grey),
        Ellipse(Rect(13, 2, 3, 6), Rgb(0x8AC8FF)),  // small dish
        Fill(Rect(3, 0, 3, 3), black)}},
      {P::OpticBlast, 14, 6, 3, 7, 3,
       {RoundRect(Rect(0, 1, 14, 4), 1, Rgb(0x3A3A44)),   // visor band
        Fill(Rect(2, 2, 10, 2), Rgb(0xC81830)),          // ruby lens
        Fill(Rect(3, 3, 8, 1), Rgb(0xFF6A7A))}},
      {P::FlameThrower, 30, 12, 6, 11, 1,
       {Fill(Rect(0, 3, 6, 4), black),                                        // stock
        Fill(Rect(6, 4, 14, 3), grey), Fill(Rect(20, 5, 10, 2), steelDark),   // body, nozzle
        Fill(Rect(27, 4, 3, 4), black),
        RoundRect(Rect(8, 7, 10, 5), 2, Rgb(0xC83A1A)),                       // fuel tank
        Fill(Rect(9, 10, 8, 1), Rgb(0xFF6A3A)),
        Dot(29, 3, Rgb(0xFF8A1F)),                                            // pilot light
        Fill(Rect(10, 0, 2, 4), black)}},
      {P::GravityWeapon, 22, 11, 5, 6, 1,
       {Fill(Rect(0, 3, 12, 5), Rgb(0x5A2A9A)), Fill(Rect(0, 7, 12, 1), Rgb(0x8A5ACA)),
        Circle(7, 5.5f, 1.6f, Rgb(0xE0C8FF)),                      // core
        Fill(Rect(12, 4, 5, 3), grey),
        Line({17, 7}, {21, 9}, steel, 1.5f), Line({17, 3}, {21, 1}, steel, 1.5f),  // claw tip
        Fill(Rect(3, 0, 3, 3), black)}},
  };
  return looks;
}

// Returns a pointer into the static table, which stays valid for the rest of the run, or null when
// no picture has this id. The caller has to check for null.
const GunLook* LookOf(PoolName id) {
  for (const GunLook& l : Looks())
    if (l.id == id) return &l;
  return nullptr;
}

// The glowing line child of the ray guns, collapsed; its local up runs along the barrel (the
// optic blast's along its right).
eng::VolumetricLine* AddBeam(eng::Object* muzzle, Color color, bool alongRight) {
  // The beam is a sibling of the muzzle rather than its child, so it copies the muzzle's position
  // once and takes on none of its rotation or scale.
  eng::Object* beam = eng::Object::Create("beam", muzzle->parent());
  beam->transform()->SetLocalPosition(muzzle->transform()->localPosition());
  // A turn of -90 degrees about z carries local up (0, 1) to (1, 0), the barrel's direction.
  // Without it the line's up would point out of the top of the gun.
  if (!alongRight) beam->transform()->SetLocalEulerAngles({0.0f, 0.0f, -90.0f});
  auto* line = beam->AddComponent<eng::VolumetricLine>();
  line->lineWidth = kBeamWidth;
  line->lineColor = color;
  line->set_sortingOrder(art::kOrderEffects);
  line->SetEndPos(Vector3::zero());
  return line;
}

// The shared base of each case in Build, reached directly or through AddBeamGun. The row's values
// are written after WireGun, so they are the ones that stand for these fields.
template <class T>
T* AddGun(eng::Object* root, const GunFrame& f, const Row& row) {
  auto* gun = root->AddComponent<T>();
  WireGun(gun, f);
  gun->particleType = row.particle;
  gun->WeaponDamage = row.damage;
  gun->shot = row.sound;
  gun->bulletPerSecond = row.bulletPerSecond;
  gun->bulletSpeed = row.bulletSpeed;
  // The lookup runs when a gun is built, not when it is registered, so a template registered in
  // between is still found.
  if (!row.bullet.empty())
    gun->bulletPrefab = row.kind == Kind::Click ? NailTemplate() : ObjectTemplate::Find(row.bullet);
  return gun;
}

// Adds the line child on top of AddGun. The weapon gets both the line's object and the line
// component, which must belong to the same child, plus the layers its beam may hit.
template <class T>
T* AddBeamGun(eng::Object* root, const GunFrame& f, const Row& row, int hits, bool alongRight = false) {
  T* gun = AddGun<T>(root, f, row);
  eng::VolumetricLine* line = AddBeam(f.muzzle, row.beam, alongRight);
  gun->bulletObject = line->gameObject();
  gun->volumetricLine = line;
  gun->layerMask = hits;
  return gun;
}

// A point on the barrel's line at the muzzle (the sight and the claw).
eng::Object* MuzzlePoint(const GunFrame& f, const std::string& name) {
  // Made beside the muzzle, like the beam, so the point moves with the gun but is a separate
  // object from the muzzle.
  eng::Object* p = eng::Object::Create(name, f.muzzle->parent());
  p->transform()->SetLocalPosition(f.muzzle->transform()->localPosition());
  return p;
}

// Runs once for each gun object made. The look, texture and bounds were prepared at registration,
// so nothing is painted here and the guns of one kind share a texture.
void Build(eng::Object* root, const Row& row, const GunLook& look, const TexPtr& tex, eng::RectInt body) {
  GunFrame f = BuildGunFrame(root, look, tex, body);
  // Sonic, tesla and optic beams use this mask; the growth and shrink rays use the next one, which
  // adds layer 20.
  const int people = eng::Physics2D::MaskOf({0, 6});
  const int peopleAndArena = eng::Physics2D::MaskOf({0, 6, 20});
  switch (row.kind) {
    case Kind::Shotgun: {
      auto* g = AddGun<ShotGunWeapon>(root, f, row);
      g->totalBulletOneShot = 5.0f;
      g->offSetDirection = 3.0f;
      break;
    }
    case Kind::Bow: AddGun<BowWeapon>(root, f, row); break;
    case Kind::Click: AddGun<ClickGun>(root, f, row)->IsRandomSpawnedBulletPosition = true; break;
    case Kind::Candy: AddGun<CandyWeapon>(root, f, row); break;
    case Kind::Paper: AddGun<PaperWeapon>(root, f, row); break;
    case Kind::Rocket: AddGun<RocketWeapon>(root, f, row); break;
    case Kind::Cyber: AddGun<CyberpunkWeapon>(root, f, row); break;
    case Kind::Acid: AddGun<AcidWeapon>(root, f, row)->IsRandomSpawnedBulletPosition = true; break;
    case Kind::Javalin: {
      auto* g = AddGun<JavalinWeapon>(root, f, row);
      // Only this rifle and the gravity gun get ray points, so they are set here and not in
      // AddGun.
      g->spawnRaycast = MuzzlePoint(f, "spawnRaycast");
      g->layerMask = eng::Physics2D::MaskOf({9, 10, 19, 20, 29, 31});
      // The sight hangs from the root, not from the muzzle's parent. It has two points for one
      // straight segment, and no positions are given to them here.
      eng::Object* sight = eng::Object::Create("sight", root);
      auto* line = sight->AddComponent<eng::LineRenderer>();
      line->set_positionCount(2);
      line->set_widthMultiplier(0.03f);
      line->startColor = line->endColor = row.beam;
      line->set_sortingOrder(art::kOrderEffects);
      g->targetLine = line;
      break;
    }
    case Kind::Sonic: AddBeamGun<SonicWeapon>(root, f, row, people); break;
    case Kind::Tesla: AddBeamGun<TeslaWeapon>(root, f, row, people); break;
    case Kind::Growth: AddBeamGun<GaintWeapon>(root, f, row, peopleAndArena); break;
    case Kind::Shrink: AddBeamGun<SmallWeapon>(root, f, row, peopleAndArena); break;
    case Kind::Optic: {
      auto* g = AddBeamGun<OpticBlastWeapon>(root, f, row, people, true);
      // Set after AddBeamGun, so it replaces whatever hold point the shared wiring may have
      // chosen; moving it before that call is not possible, as the weapon does not exist yet.
      g->PositionPoint = WeaponCore::PointPosition::Head;
      break;
    }
    // AddFlame needs the finished weapon, because it ends by storing the flame and its collision
    // component in it.
    case Kind::Flame: AddFlame(AddGun<FlameThrower>(root, f, row), f.muzzle); break;
    case Kind::Gravity: {
      auto* g = AddGun<GravityGun>(root, f, row);
      g->spawnRaycast = MuzzlePoint(f, "spawnRaycast");
      g->targetRaycast = MuzzlePoint(f, "targetRaycast");
      // Wired by hand instead of through AddBeamGun, with the same two links to the line but a
      // thinner beam, 0.08 against the usual 0.12, and a wider set of layers.
      eng::VolumetricLine* line = AddBeam(f.muzzle, row.beam, false);
      line->lineWidth = 0.08f;
      g->bulletObject = line->gameObject();
      g->volumetricLine = line;
      g->layerMask = eng::Physics2D::MaskOf({9, 10, 19, 20, 29, 31});
      break;
    }
  }
}

// The paper gun's sheet: no projectile class, untagged, on the effects layer, fluttering down.
void RegisterPaperSheet() {
  // The name is the key, so a second call leaves the first template in place.
  if (ObjectTemplate::Find(kPaperSheet)) return;
  using namespace pixelart;
  TexPtr tex = Draw(8, 10, {Fill(All(), Rgb(0xF4F4EC)), Stripes(Rect(1, 1, 6, 8), Rgb(0xB8C8E0), 2),
                           Fill(Rect(6, 8, 2, 2), kClear), Dot(6, 8, Rgb(0xD8D8CC)), Outline(0.75f)});
  // The captured shared pointer keeps the texture alive as long as the template, and the sheets
  // made from it share that one picture.
  ObjectTemplate::Register(kPaperSheet, [tex](eng::Object* root) {
    // The same number as kEffectLayer.
    root->set_layer(19);
    auto* rb = root->AddComponent<eng::Rigidbody2D>();
    // A fifth of normal gravity against a strong drag gives the slow, floating fall.
    rb->set_gravityScale(0.2f);
    rb->set_drag(3.0f);
    auto* box = root->AddComponent<eng::BoxCollider2D>();
    // Pixels divided by pixels per unit give world units. Taking the size from the finished
    // texture keeps the box in step with the picture if that is redrawn.
    box->set_size({tex->width() / art::kPixelsPerUnit, tex->height() / art::kPixelsPerUnit});
    art::SpriteObject("sprite", root, tex, Vector3::zero(), art::kOrderObjects + 5);
  });
}

}  // namespace

// Everything hangs under one "flame" object beside the muzzle: the particles in "fire", the light
// and its flicker in "glow", and the collision component on the flame itself. Switching that
// object on or off therefore switches the whole effect. The gun must already exist, and it ends up
// holding both the flame and the collision component.
void AddFlame(FlameThrower* gun, eng::Object* muzzle) {
  eng::Object* flame = eng::Object::Create("flame", muzzle->parent());
  flame->transform()->SetLocalPosition(muzzle->transform()->localPosition());
  eng::Object* fire = eng::Object::Create("fire", flame);
  // Turns the child's forward axis to +x, so the particle cone opens along the barrel instead of
  // into the screen.
  fire->transform()->SetLocalRotation(eng::Quaternion::LookRotation({1.0f, 0.0f, 0.0f}));
  auto* ps = fire->AddComponent<eng::ParticleSystem>();
  ps->main.duration = 0.5f;
  ps->main.loop = true;
  // Lifetime and speed together set the reach: from 0.35 s at 10 units per second, 3.5 units, to
  // 0.45 s at 12, 5.4 units. Change either and the visible flame grows or shrinks.
  ps->main.startLifetime = {0.35f, 0.45f};
  ps->main.startSpeed = {10.0f, 12.0f};
  ps->main.startSize = {0.12f, 0.25f};
  ps->main.startColor = eng::ParticleColor(art::palette::kFire, art::palette::kFireLight);
  // Particles already in the air stay on their own course when the gun moves or turns; in local
  // space the whole flame would swing with the barrel like a solid object.
  ps->main.simulationSpace = eng::ParticleSimulationSpace::World;
  // Well above what the rate needs: 120 particles a second living at most 0.45 s gives about 54 at
  // once. A much higher rate or lifetime would need a higher cap too.
  ps->main.maxParticles = 200;
  ps->emission.rateOverTime = 120.0f;
  ps->shape.shapeType = eng::ParticleShapeType::Cone;
  ps->shape.angle = 7.0f;
  ps->shape.radius = 0.05f;
  ps->sizeOverLifetime.enabled = true;
  ps->sizeOverLifetime.size = eng::ParticleCurve::Linear(0.6f, 2.0f);
  ps->colorOverLifetime.enabled = true;
  // The last key has zero alpha, so a particle has faded out by the time it is removed and does
  // not pop.
  ps->colorOverLifetime.color = {{{0.0f, Color::white()}, {0.6f, Color(1.0f, 0.5f, 0.2f, 0.8f)},
                                  {1.0f, Color(0.3f, 0.3f, 0.3f, 0.0f)}}};
  ps->blend = eng::BlendMode::Additive;
  ps->set_sortingOrder(art::kOrderEffects);
  eng::Object* glow = eng::Object::Create("glow", flame);
  glow->transform()->SetLocalPosition({1.0f, 0.0f, 0.0f});
  auto* light = glow->AddComponent<eng::Light2D>();
  light->radius = 1.4f;
  // One step below the fire, so the glow is drawn behind the particles.
  light->set_sortingOrder(art::kOrderEffects - 1);
  auto* flicker = glow->AddComponent<FlameThrowerLightController>();
  flicker->lightSource = light;
  flicker->minIntensity = 0.6f;
  flicker->maxIntensity = 1.0f;
  flicker->minDelay = 0.05f;
  flicker->maxDelay = 0.12f;
  flicker->firstColor = Color(1.0f, 0.55f, 0.1f);
  flicker->secondColor = Color(1.0f, 0.85f, 0.3f);
  auto* collision = flame->AddComponent<FlameCollision>();
  collision->particles = {ps};
  collision->particleObject = fire;
  // A newly built gun must not be burning. The fire and the glow are children, so they go dark
  // together with the flame.
  flame->SetActive(false);
  gun->bulletObject = flame;
  gun->flameCollision = collision;
}

// Derived from Rows, so a new row shows up here by itself. An id is listed even if registration
// passed over it, whether for want of a picture or because the pool table already had it.
const std::vector<PoolName>& SpecialGunIds() {
  static const std::vector<PoolName> ids = [] {
    std::vector<PoolName> v;
    for (const Row& r : Rows()) v.push_back(r.id);
    return v;
  }();
  return ids;
}

void RegisterSpecialGunTemplates() {
  // "Bullet" stands for the whole set of projectile templates: if it is found, the others are
  // taken to be registered as well.
  if (!ObjectTemplate::Find("Bullet")) RegisterProjectileTemplates();
  RegisterPaperSheet();
  for (const Row& row : Rows()) {
    // Keeps a row that is already there and makes a second call harmless, without painting the
    // picture again.
    if (HasPoolRow(row.id)) continue;
    const GunLook* look = LookOf(row.id);
    if (!look) {
      // A missing picture costs only this gun; the loop goes on to register the rest.
      eng::Log::Error("[SpecialGunTemplates] no picture for " + eng::EnumName(row.id));
      continue;
    }
    // Painted and measured outside the builder, so the work is done once per kind and not for each
    // pooled gun.
    TexPtr tex = PaintGun(*look);
    eng::RectInt body = OpaqueBounds(*tex);
    GunLook l = *look;
    // All captures are copies, so the builder does not depend on this loop's variables, and its
    // shared pointer keeps the texture alive.
    PoolTable::AddOther(row.id, [row, l, tex, body](eng::Object* root) { Build(root, row, l, tex, body); }, kPoolMax);
  }
}

}  // namespace content

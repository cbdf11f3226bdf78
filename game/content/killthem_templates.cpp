// KillThem weapon templates: three looks each, the turrets' range disc and test point.
#include "game/content/killthem_templates.h"

#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/light2d.h"
#include "engine/render/sprite_renderer.h"
#include "game/content/gun_templates.h"
#include "game/content/procedural_art.h"
#include "game/content/projectile_templates.h"
#include "game/content/firearm_templates.h"
#include "game/framework/object_template.h"
#include "game/framework/pool_manager.h"
#include "game/framework/visual_helpers.h"
#include "game/items/mode2_weapons.h"

namespace content {

namespace {

using eng::Vector2;
using eng::Vector3;
using TexPtr = std::shared_ptr<eng::Texture>;
using P = PoolName;
using namespace pixelart;

// The three looks: metal, its shade and the trim, then a glow for the top level.
struct LevelPalette {
  // Colours as 0xRRGGBB. Paint binds them to the letters m, d and t that the drawings use.
  uint32_t metal, dark, trim;
  bool glow;
};
// The index is the upgrade level, counted from zero. If kLevelCount grows without a new row here,
// the extra levels are filled with zeros and come out black.
constexpr std::array<LevelPalette, mode2::kLevelCount> kLevels = {{
    {0xB87333, 0x6E4220, 0xE0A060, false},  // bronze
    {0xA8B0B8, 0x525A62, 0xE8EEF4, false},  // steel
    {0xF2C230, 0x9A7412, 0xFFF2A0, true},   // gold
}};

// Recolours one drawing for a level; the accent stays the same at each level, so the weapon
// remains recognisable. The outline is added last, to go around the finished figure.
TexPtr Paint(int w, int h, const Look& ops, const LevelPalette& p, uint32_t accent) {
  return Draw(w, h, ops + Look{Outline()},
              {.palette = {{'m', p.metal}, {'d', p.dark}, {'t', p.trim}, {'a', accent}}});
}

// The look children, in level order; each level's picture from the same drawing.
std::vector<eng::Ref<eng::Object>> AddLevels(eng::Object* parent, int w, int h, const Look& ops, uint32_t accent,
                                             Vector3 at, int order) {
  std::vector<eng::Ref<eng::Object>> levels;
  for (size_t i = 0; i < kLevels.size(); ++i) {
    eng::Object* o = art::SpriteObject("level-" + std::to_string(i + 1), parent, Paint(w, h, ops, kLevels[i], accent),
                                       at, order);
    if (kLevels[i].glow) {
      // The light sits on the level's own object, so it goes on and off with that look.
      auto* light = o->AddComponent<eng::Light2D>();
      light->color = eng::Color::FromHex(kLevels[i].trim);
      light->radius = 1.2f;
      light->intensity = 0.6f;
      light->set_sortingOrder(order - 1);
    }
    // The first look is the one shown on a fresh weapon; the others wait inactive. Their place in
    // the returned list has to match the level number.
    o->SetActive(i == 0);
    levels.emplace_back(o);
  }
  return levels;
}

// ---- turrets ----

struct TurretRow {
  PoolName id;
  float damage, bulletPerSecond, bulletSpeed;
  int sound;
  // Name of a registered template, looked up when the turret is built.
  const char* bullet;  // "" for the flame
  ParticleType particle;
  uint32_t accent;
  GunLook look;
};

// Fire rate and bullet speed go straight onto the gun component. The flame thrower has no bullet
// and a speed of 0, because BuildTurret gives it a flame instead.
const std::vector<TurretRow>& TurretRows() {
  static const std::vector<TurretRow> rows = {
      {P::Mode2_CrossBow, 15.0f, 1.5f, 30.0f, static_cast<int>(Sound::Bow), "arrow", ParticleType::None, 0x8A5A30,
       {P::Mode2_CrossBow, 18, 14, 7, 5, 4,
        {Fill(Rect(0, 6, 14, 2), 'a'),              // stock
         Fill(Rect(3, 3, 3, 4), 'd'),               // grip
         Fill(Rect(12, 1, 2, 12), 'm'),             // the bow's limbs
         Fill(Rect(11, 0, 2, 2), 'd'), Fill(Rect(11, 12, 2, 2), 'd'),
         Line({11, 1}, {6, 7}, 't'), Line({11, 13}, {6, 7}, 't'),  // string drawn back
         Fill(Rect(14, 6, 4, 2), 'm')}}},           // bolt tip
      {P::Mode2_FlameThrower, 0.5f, 1.0f, 0.0f, -1, "", ParticleType::Fire, 0xE04A20,
       {P::Mode2_FlameThrower, 24, 12, 7, 6, 3,
        {Fill(Rect(0, 3, 8, 8), 'a'),               // fuel tank
         Fill(Rect(1, 9, 6, 1), 'a'),
         Fill(Rect(2, 4, 1, 5), 't'),
         Fill(Rect(8, 5, 10, 4), 'm'),              // body
         Fill(Rect(8, 8, 10, 1), 't'),
         Fill(Rect(18, 6, 6, 2), 'd'),              // nozzle
         Fill(Rect(22, 5, 2, 4), 'm'),
         Fill(Rect(10, 1, 3, 4), 'd')}}},           // grip
      {P::Mode2_AcidGun, 8.0f, 4.0f, 20.0f, static_cast<int>(Sound::Liquid), "AcidBlob", ParticleType::Biohazard,
       0x7CE020,
       {P::Mode2_AcidGun, 22, 12, 6, 6, 2,
        {Fill(Rect(0, 3, 6, 4), 'd'),               // stock
         Fill(Rect(6, 2, 10, 6), 'm'),              // body
         Fill(Rect(8, 8, 6, 4), 'a'),               // acid flask on top
         Fill(Rect(9, 11, 4, 1), 't'),
         Fill(Rect(16, 5, 6, 2), 'd'),              // barrel
         Fill(Rect(20, 4, 2, 4), 'a'),              // dripping tip
         Fill(Rect(7, 0, 2, 3), 'd')}}},            // grip
  };
  return rows;
}

// A faint red disc with a stronger dot at its centre, drawn once and shared by the turrets. The
// radius of 31.5 keeps the circle within the 64 pixels.
TexPtr ZoneDisc() {
  static const TexPtr tex = Draw(64, 64, {Circle(W / 2, H / 2, 31.5f, Rgb(eng::Color(1.0f, 0.15f, 0.15f, 0.16f))),
                                          Circle(W / 2, H / 2, 2.0f, Rgb(eng::Color(1.0f, 0.2f, 0.2f, 0.5f)))});
  return tex;
}

// Adds the visible range disc and a marker on its rim, and hands both back through the two
// pointers.
void AddZone(eng::Object* root, WeaponCore& gun, eng::Ref<eng::Object>* attackZone, eng::Ref<eng::Object>* testZone) {
  eng::Object* zone = art::SpriteObject("attack-zone", root, ZoneDisc(), Vector3::zero(), art::kOrderProps);
  // 64 pixels at 16 per unit is 4 units across: scaled to the range.
  const float scale = 2.0f * kTurretRange / (64.0f / art::kPixelsPerUnit);
  // With the disc 4 units across at scale 1, the factor is half the range: a range of 6 would give
  // 2 * 6 / 4 = 3, a disc 12 units wide.
  zone->transform()->SetLocalScale({scale, scale, 1.0f});
  eng::Object* test = eng::Object::Create("test-zone", root);
  // Exactly one range to the right of the root. It hangs from the root and not from the disc, so
  // the disc's scale does not move it.
  test->transform()->SetLocalPosition({kTurretRange, 0.0f, 0.0f});
  *attackZone = zone;
  *testZone = test;
  (void)gun;
}

// Builds the common parts of a turret around the component type T and returns the component, so
// BuildTurret can add what is particular to one weapon.
template <class T>
T* AddTurret(eng::Object* root, const TurretRow& row) {
  const GunLook& look = row.look;
  // The bronze picture is drawn first because the gun frame is fitted to its opaque pixels. The
  // other looks share the same drawing, so the frame suits them too.
  TexPtr first = Paint(look.w, look.h, look.ops, kLevels[0], row.accent);
  GunFrame f = BuildGunFrame(root, look, first, OpaqueBounds(*first));
  auto* gun = root->AddComponent<T>();
  WireGun(gun, f);
  // The row's values are written after WireGun, so they have the last word over anything it sets.
  gun->WeaponDamage = row.damage;
  gun->bulletPerSecond = row.bulletPerSecond;
  gun->bulletSpeed = row.bulletSpeed;
  gun->shot = row.sound;
  gun->particleType = row.particle;
  // An empty name leaves bulletPrefab as it was. The named templates have to exist by now, which
  // RegisterKillThemTemplates sees to.
  if (row.bullet[0] != '\0') gun->bulletPrefab = ObjectTemplate::Find(row.bullet);
  // The frame's own picture gives way to the three looks.
  f.sprite->SetActive(false);
  gun->levelObjects = AddLevels(root, look.w, look.h, look.ops, row.accent, Vector3::zero(), art::kOrderObjects);
  // Points at the first look, since the frame's own sprite has just been hidden.
  gun->spriteObject = gun->levelObjects.front();
  AddZone(root, *gun, &gun->attackZone, &gun->testZone);
  return gun;
}

// The id picks the component class. A new row in TurretRows needs a case here as well, or its root
// stays empty.
void BuildTurret(eng::Object* root, const TurretRow& row) {
  switch (row.id) {
    case P::Mode2_CrossBow: AddTurret<Mode2CrossBow>(root, row); break;
    case P::Mode2_AcidGun: AddTurret<Mode2AcidGun>(root, row)->IsRandomSpawnedBulletPosition = true; break;
    case P::Mode2_FlameThrower: {
      auto* flame = AddTurret<Mode2FlameThrower>(root, row);
      // Needs the finished gun and its spawnButtlet, so it follows AddTurret.
      AddFlame(flame, flame->spawnButtlet.Get());
      break;
    }
    default: break;
  }
}

// ---- the mine ----

constexpr float kMineDamage = 60.0f;

// Builds a small solid body with a trigger of the same size for queries, then the mine component
// and its three looks.
void BuildMine(eng::Object* root) {
  constexpr int w = 14, h = 6;
  const Look ops = {
      Ellipse(Rect(0, 0, W, H * 2), 'm'),  // a dome, its lower half below the canvas
      Fill(Row(0), 'd'),
      Fill(Rect(W / 2 - 1, H - 2, 2, 2), 'a'),  // the red trigger lamp
      Dot(3, 2, 't'), Dot(W - 4, 2, 't'),
  };
  root->set_tag("Weapon");
  root->set_layer(0);
  auto* rb = root->AddComponent<eng::Rigidbody2D>();
  rb->set_angularDrag(0.5f);
  // At 16 pixels per unit the 14 x 6 picture becomes 0.875 x 0.375 units, so the collider matches
  // the drawing.
  const Vector2 size{w / art::kPixelsPerUnit, h / art::kPixelsPerUnit};
  auto* box = root->AddComponent<eng::BoxCollider2D>();
  box->set_size(size);
  box->set_friction(0.8f);
  eng::Object* ray = eng::Object::Create("raycast", root);
  ray->set_tag("Weapon");
  ray->set_layer(ObjectCore::kDropLayer);
  auto* query = ray->AddComponent<eng::BoxCollider2D>();
  query->set_size(size);
  // A trigger does not push other bodies, so this second box leaves the physics to the one on the
  // root.
  query->set_isTrigger(true);
  auto* mine = root->AddComponent<Mode2MineBoom>();
  mine->rb = rb;
  mine->WeaponDamage = kMineDamage;
  mine->DamageZone = 5.0f;
  mine->levelObjects = AddLevels(root, w, h, ops, 0xE02020, Vector3::zero(), art::kOrderObjects);
}

// ---- the blades ----

struct BladeRow {
  PoolName id;
  float damage;
  float spinSpeed;
  // False keeps the rotation component but gives it no axis to turn about.
  bool spins;
  int size;      // pixels across
  // Zero means a smooth rim, which BladeLook draws with a groove across the middle.
  int teeth;     // spikes around the rim
  uint32_t accent;
};

// The spike trap is built like the blades but stands still. Size sets both the picture and the
// colliders, so changing it changes the reach as well.
const std::vector<BladeRow>& BladeRows() {
  static const std::vector<BladeRow> rows = {
      {P::Mode2_SawBlade, 11.0f, -360.0f, true, 18, 10, 0x3A3A3A},
      {P::Mode2_SpikeTrap, 12.0f, 0.0f, false, 16, 6, 0x5A2A2A},
      {P::Mode2_MorningStar, 12.0f, -180.0f, true, 16, 8, 0x4A3A2A},
      {P::Mode2_Yoyo, 10.0f, -540.0f, true, 14, 0, 0xD82848},
  };
  return rows;
}

Look BladeLook(const BladeRow& row) {
  Look ops = {Circle(W / 2, H / 2, row.size / 2.0f - 2.0f, 'm'), Circle(W / 2, H / 2, row.size / 2.0f - 4.0f, 'd'),
              Circle(W / 2, H / 2, 1.5f, 'a')};
  // Teeth on the rim, evenly around.
  const float c = row.size / 2.0f, r = row.size / 2.0f - 1.0f;
  // With size 18 the centre is 9 and the radius 8, so the first tooth lands at (17, 9), the last
  // column of the canvas. A larger radius would push it outside. Ten teeth are 36 degrees apart.
  for (int i = 0; i < row.teeth; ++i) {
    const float a = 6.2831853f * i / static_cast<float>(row.teeth);
    ops = ops + Look{Dot(static_cast<int>(c + r * std::cos(a)), static_cast<int>(c + r * std::sin(a)), 't')};
  }
  if (row.teeth == 0) ops = ops + Look{Fill(Rect(0, H / 2, W, 1), 't')};  // the yoyo's groove
  return ops;
}

// The root carries the body and colliders, and a child carries the looks and the spin, so turning
// the picture leaves the physics shapes alone.
void BuildBlade(eng::Object* root, const BladeRow& row) {
  root->set_tag("Melee");
  root->set_layer(0);
  auto* rb = root->AddComponent<eng::Rigidbody2D>();
  rb->set_angularDrag(0.5f);
  // One collider per look, each a little larger than the one before (the upgraded blade's reach).
  std::vector<eng::Ref<eng::Collider2D>> cols;
  for (size_t i = 0; i < kLevels.size(); ++i) {
    auto* c = root->AddComponent<eng::CircleCollider2D>();
    // For the saw blade, 18 pixels across, the radii are 7.5, 8 and 8.5 pixels, or about 0.47, 0.5
    // and 0.53 units.
    c->set_radius((row.size / 2.0f - 1.5f + static_cast<float>(i) * 0.5f) / art::kPixelsPerUnit);
    // Starts in step with the looks: the collider and the picture at index 0 are on, the rest off.
    c->set_enabled(i == 0);
    cols.emplace_back(c);
  }
  eng::Object* ray = eng::Object::Create("raycast", root);
  ray->set_tag("Melee");
  ray->set_layer(ObjectCore::kDropLayer);
  auto* query = ray->AddComponent<eng::CircleCollider2D>();
  // Half the full picture, 9 pixels for the saw blade, so it is wider than even the top level's
  // solid collider.
  query->set_radius(row.size / 2.0f / art::kPixelsPerUnit);
  query->set_isTrigger(true);

  eng::Object* blade = eng::Object::Create("blade", root);
  auto* spin = blade->AddComponent<SmartRotation>();
  spin->speed = row.spinSpeed;
  // The component stays in place even here, so the spin field set below is filled for the trap
  // too.
  if (!row.spins) spin->directionRotation = Vector3::zero();
  auto* saw = root->AddComponent<Mode2SawBladeMelee>();
  saw->MeleeType = WeaponType::Melee;
  saw->rb = rb;
  saw->MeleeDamage = row.damage;
  saw->particleType = ParticleType::None;
  saw->cols = cols;
  saw->spin = spin;
  // Hung under the turning child and not the root, or the pictures would stand still. The order
  // puts them two steps above the turrets' looks.
  saw->levelObjects = AddLevels(blade, row.size, row.size, BladeLook(row), row.accent, Vector3::zero(),
                                art::kOrderObjects + 2);
  saw->spriteObject = saw->levelObjects.front();
}

}  // namespace

// A separate list from the row tables that registration uses, so a new weapon has to be added in
// both places.
const std::vector<PoolName>& KillThemWeaponIds() {
  static const std::vector<PoolName> ids = {P::Mode2_SawBlade, P::Mode2_SpikeTrap, P::Mode2_MorningStar,
                                            P::Mode2_Yoyo, P::Mode2_CrossBow, P::Mode2_FlameThrower,
                                            P::Mode2_AcidGun, P::Mode2_Mine};
  return ids;
}

// Adds a pool row for each weapon that has none yet, so a second call adds nothing and a row
// registered earlier under the same id is kept.
void RegisterKillThemTemplates() {
  // The turrets look up their bullets by name while being built, so these two templates must be
  // registered first.
  if (!ObjectTemplate::Find("arrow") || !ObjectTemplate::Find("AcidBlob")) RegisterProjectileTemplates();
  // The lambda copies its row, so the builder does not depend on the loop variable when it runs
  // later.
  for (const BladeRow& row : BladeRows())
    if (!HasPoolRow(row.id))
      PoolTable::AddOther(row.id, [row](eng::Object* root) { BuildBlade(root, row); }, kKillThemPoolMax);
  for (const TurretRow& row : TurretRows())
    if (!HasPoolRow(row.id))
      PoolTable::AddOther(row.id, [row](eng::Object* root) { BuildTurret(root, row); }, kKillThemPoolMax);
  if (!HasPoolRow(P::Mode2_Mine)) PoolTable::AddOther(P::Mode2_Mine, BuildMine, kKillThemPoolMax);
}

}  // namespace content

// Plain gun templates: pictures, colliders, children and firing data.
#include "game/content/gun_templates.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "engine/core/log.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "game/content/procedural_art.h"
#include "game/content/projectile_templates.h"
#include "game/framework/object_template.h"
#include "game/framework/pool_manager.h"
#include "game/items/fire_animation.h"
#include "game/items/gun_weapon.h"
#include "game/sandbox/spawn_system.h"

namespace content {

namespace {

using eng::RectInt;
using eng::Texture;
using eng::Vector2;
using eng::Vector3;
using TexPtr = std::shared_ptr<Texture>;

using Look = GunLook;

// Pixels between the picture's tip and the muzzle point.
constexpr float kMuzzleClearance = 5.0f;

// Filled on the first call and shared afterwards. An entry gives id, width, height, bore row, grip
// x and grip y, then the fills, counted from the bottom-left pixel. Fills are listed in painting
// order: the PKMGun stock is laid down solid and a clear strip then cuts its hole, so swapping the
// two would lose the hole.
const std::vector<Look>& Looks() {
  using namespace pixelart;
  const Ink black = Rgb(0x2E3236), grey = Rgb(0x4A5158), shine = Rgb(0x6F7880);
  const Ink wood = Rgb(art::palette::kWood), woodDark = Rgb(art::palette::kWoodDark);
  const Ink steel = Rgb(art::palette::kSteel), steelDark = Rgb(art::palette::kSteelDark);
  static const std::vector<Look> looks = {
      {PoolName::Pistol, 12, 8, 6, 3, 2,
       {Fill(Rect(1, 4, 11, 3), black),  // slide
        Fill(Rect(1, 6, 10, 1), shine),  // slide top
        Fill(Rect(2, 0, 3, 5), grey),    // grip
        Fill(Rect(5, 2, 3, 1), black),   // trigger guard
        Fill(Rect(7, 2, 1, 2), black)}},
      {PoolName::AK47, 26, 9, 6, 9, 2,
       {Fill(Rect(0, 3, 6, 3), wood),        // stock
        Fill(Rect(0, 2, 2, 4), woodDark),    // butt
        Fill(Rect(6, 4, 10, 3), grey),       // receiver
        Fill(Rect(6, 6, 10, 1), steel),
        Fill(Rect(16, 4, 4, 2), wood),       // handguard
        Fill(Rect(16, 6, 10, 1), black),     // barrel
        Fill(Rect(16, 7, 5, 1), grey),       // gas tube
        Fill(Rect(24, 7, 1, 2), black),      // front sight
        Fill(Rect(11, 2, 3, 2), woodDark),   // curved magazine
        Fill(Rect(12, 0, 3, 2), woodDark),
        Fill(Rect(8, 1, 2, 3), wood)}},      // pistol grip
      {PoolName::AR15, 24, 9, 5, 8, 2,
       {Fill(Rect(0, 3, 5, 3), black),    // stock
        Fill(Rect(5, 3, 9, 4), grey),     // receiver
        Fill(Rect(6, 7, 7, 1), black),    // rail
        Fill(Rect(8, 8, 3, 1), black),    // rail sight
        Fill(Rect(14, 4, 6, 2), black),   // handguard
        Fill(Rect(20, 5, 4, 1), black),   // barrel
        Fill(Rect(11, 0, 2, 3), black),   // straight magazine
        Fill(Rect(7, 1, 2, 2), grey)}},   // grip
      {PoolName::Sniper, 32, 9, 4, 9, 1,
       {Fill(Rect(0, 2, 7, 3), Rgb(0x556B3A)),  // stock
        Fill(Rect(0, 1, 2, 4), Rgb(0x3E4F2A)),
        Fill(Rect(7, 3, 10, 2), grey),          // action
        Fill(Rect(17, 4, 15, 1), black),        // long barrel
        Fill(Rect(29, 3, 3, 3), black),         // muzzle brake
        Fill(Rect(9, 6, 9, 2), black),          // scope
        Fill(Rect(9, 7, 9, 1), shine),
        Fill(Rect(11, 5, 1, 1), grey),          // scope mounts
        Fill(Rect(15, 5, 1, 1), grey),
        Fill(Rect(8, 1, 2, 2), grey)}},         // grip
      {PoolName::MiniGun, 24, 10, 5, 5, 1,
       {Fill(Rect(1, 2, 9, 6), grey),         // motor housing
        Fill(Rect(1, 7, 9, 1), steel),
        Fill(Rect(3, 8, 5, 2), black),        // carry handle
        Fill(Rect(10, 3, 2, 5), black),       // barrel clamp
        Fill(Rect(12, 3, 12, 1), steel),      // rotary barrels
        Fill(Rect(12, 5, 12, 1), steelDark),
        Fill(Rect(12, 7, 12, 1), steel),
        Fill(Rect(20, 3, 1, 5), black),       // front clamp
        Fill(Rect(4, 0, 2, 2), black)}},      // grip
      {PoolName::PKMGun, 28, 10, 6, 8, 2,
       {Fill(Rect(0, 3, 6, 3), woodDark),         // skeleton stock
        Fill(Rect(1, 4, 4, 1), kClear),
        Fill(Rect(6, 4, 11, 3), grey),            // receiver
        Fill(Rect(17, 6, 11, 1), black),          // barrel
        Fill(Rect(17, 5, 4, 1), black),           // gas block
        Fill(Rect(26, 6, 1, 3), black),           // front sight
        Fill(Rect(10, 0, 5, 4), Rgb(0x5B6B3A)),   // belt box
        Fill(Rect(15, 3, 3, 1), Rgb(0xD9A441)),   // belt
        Fill(Rect(22, 2, 1, 4), black),           // bipod
        Fill(Rect(24, 2, 1, 4), black),
        Fill(Rect(7, 1, 2, 3), wood)}},           // grip
      {PoolName::PlasmaGun, 22, 9, 5, 7, 1,
       {Fill(Rect(0, 3, 5, 3), Rgb(0x3C3F58)),   // stock
        Fill(Rect(5, 2, 10, 5), Rgb(0x50557A)),  // body
        Fill(Rect(6, 4, 2, 2), Rgb(0x3AE0FF)),   // cyan cells
        Fill(Rect(9, 4, 2, 2), Rgb(0x3AE0FF)),
        Fill(Rect(12, 4, 2, 2), Rgb(0x3AE0FF)),
        Fill(Rect(15, 4, 5, 2), Rgb(0x3C3F58)),  // emitter
        Fill(Rect(20, 3, 2, 4), Rgb(0x9AF6FF)),  // glowing tip
        Fill(Rect(6, 0, 2, 2), Rgb(0x3C3F58))}}, // grip
      {PoolName::SineBlaster, 18, 10, 5, 5, 1,
       {Fill(Rect(1, 3, 7, 5), Rgb(0x5A2A7A)),   // body
        Fill(Rect(1, 7, 7, 1), Rgb(0x8A4AB0)),
        Fill(Rect(8, 2, 1, 6), Rgb(0xE040E0)),   // wave coils
        Fill(Rect(10, 3, 1, 6), Rgb(0xE040E0)),
        Fill(Rect(12, 2, 1, 6), Rgb(0xE040E0)),
        Fill(Rect(14, 3, 1, 6), Rgb(0xE040E0)),
        Fill(Rect(8, 5, 9, 1), Rgb(0x7A3A9A)),   // core rod
        Fill(Rect(16, 4, 2, 3), Rgb(0xFFC8FF)),  // orb tip
        Fill(Rect(3, 0, 2, 3), Rgb(0x3A1A50))}}, // grip
  };
  return looks;
}

Look LookOf(PoolName id) {
  for (const Look& l : Looks())
    if (l.id == id) return l;
  // An id with no entry still gets a usable gun: an 8 by 4 picture with a plain bar on rows 1 and
  // 2, the bore on row 2 and the grip at pixel (2, 1).
  return {id, 8, 4, 2, 2, 1, {pixelart::Fill(pixelart::Rect(0, 1, 8, 2), pixelart::Rgb(0x2E3236))}};
}

}  // namespace

// The outline goes in as the last operation because it has to follow the finished silhouette. The
// joined list is a new one, so look keeps its own operations unchanged.
TexPtr PaintGun(const GunLook& look) {
  return pixelart::Draw(look.w, look.h, look.ops + pixelart::Look{pixelart::Outline()});
}

// Widens an inclusive box around the pixels with alpha above zero, so faint pixels count too. The
// box starts inside out (minimum at the far edge, maximum at -1), which lets the first hit set all
// four sides.
RectInt OpaqueBounds(const Texture& t) {
  int x0 = t.width(), y0 = t.height(), x1 = -1, y1 = -1;
  for (int y = 0; y < t.height(); ++y)
    for (int x = 0; x < t.width(); ++x)
      if (t.GetPixel(x, y).a > 0.0f) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
      }
  // x1 is still -1 when no pixel was hit; the whole picture is then used, because the sum below
  // would give a negative size.
  if (x1 < 0) return {0, 0, t.width(), t.height()};
  // The +1 turns inclusive ends into a size: columns 1 to 11 give 11 - 1 + 1 = 11 pixels.
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// Fractions are kept, so half pixels work: on a 12-pixel-wide picture px 12 is 6 pixels right of
// the centre and px 3.5 is 2.5 left of it, before the division by kPixelsPerUnit.
float UnitX(const GunLook& l, float px) { return (px - l.w * 0.5f) / art::kPixelsPerUnit; }
float UnitY(const GunLook& l, float py) { return (py - l.h * 0.5f) / art::kPixelsPerUnit; }

GunFrame BuildGunFrame(eng::Object* root, const GunLook& look, const TexPtr& tex, RectInt body) {
  root->set_tag("Weapon");
  root->set_layer(0);
  auto* rb = root->AddComponent<eng::Rigidbody2D>();
  rb->set_angularDrag(0.5f);

  // Right- and left-facing boxes, mirror images about the picture's centre line.
  Vector2 size{body.width / art::kPixelsPerUnit, body.height / art::kPixelsPerUnit};
  Vector2 offset{UnitX(look, body.x + body.width * 0.5f), UnitY(look, body.y + body.height * 0.5f)};
  auto* right = root->AddComponent<eng::BoxCollider2D>();
  right->set_size(size);
  right->set_offset(offset);
  right->set_friction(0.6f);
  auto* left = root->AddComponent<eng::BoxCollider2D>();
  left->set_size(size);
  // Only y changes sign: a box centred 0.1 above the middle becomes one 0.1 below it, with the
  // same reach along the barrel.
  left->set_offset({offset.x, -offset.y});
  left->set_friction(0.6f);
  // The gun starts facing right, so just one of the two boxes may collide; with both on, the body
  // would no longer match the silhouette.
  left->set_enabled(false);

  eng::Object* sprite = art::SpriteObject("sprite", root, tex, Vector3::zero(), art::kOrderObjects);

  // Adding 0.5 aims at the middle of the pixel row instead of its lower edge. For the Pistol, row
  // 6 of 8 gives 6.5 - 4 = 2.5 pixels above the centre.
  float boreY = UnitY(look, look.boreY + 0.5f);
  float gripY = UnitY(look, look.gripY + 0.5f);
  eng::Object* muzzle = eng::Object::Create("muzzle", root);
  // Clear of the gun's own boxes by the longest projectile's half length and a pixel, so a shot
  // never starts inside its shooter.
  muzzle->transform()->SetLocalPosition({UnitX(look, look.w + kMuzzleClearance), boreY, 0.0f});
  // A child of the muzzle, set three pixels back from it: the muzzle is at look.w + 5, so the
  // flash lands at look.w + 2.
  eng::Object* flash = eng::Object::Create("flash", muzzle);
  // The flash blooms at the barrel's tip, not at the clear point ahead of it.
  flash->transform()->SetLocalPosition({-(kMuzzleClearance - 2.0f) / art::kPixelsPerUnit, 0.0f, 0.0f});
  auto* anim = flash->AddComponent<FireAnimation>();
  anim->effect = PoolName::MuzzleFlashSpikyRed;
  eng::Object* aim = eng::Object::Create("point", root);
  aim->transform()->SetLocalPosition({UnitX(look, look.gripX + 0.5f), gripY, 0.0f});

  // The query box that marks a drop place taken.
  eng::Object* ray = eng::Object::Create("raycast", root);
  ray->set_tag("Weapon");
  ray->set_layer(ObjectCore::kDropLayer);
  auto* box = ray->AddComponent<eng::BoxCollider2D>();
  // Spans the full picture, not just the opaque body, and as a trigger it can be found by queries
  // without pushing other bodies.
  box->set_size({look.w / art::kPixelsPerUnit, look.h / art::kPixelsPerUnit});
  box->set_isTrigger(true);

  // The order must match the members of GunFrame: right and left share a type, as do sprite,
  // muzzle and point, so a swap would compile without complaint.
  return {rb, right, left, sprite, muzzle, anim, aim, boreY, gripY};
}

void WireGun(WeaponCore* gun, const GunFrame& f) {
  gun->WeaponType = WeaponType::Gun;
  gun->rb = f.rb;
  gun->fireAnimation = f.flash;
  gun->spriteObject = f.sprite;
  gun->spawnButtlet = f.muzzle;
  gun->point = f.point;
  // cols, bulletSpawns and points run in parallel: index 0 is the right-facing value and index 1
  // the left-facing one, with y negated as for the left box.
  gun->cols = {f.right, f.left};
  gun->bulletSpawns = {f.boreY, -f.boreY};
  gun->points = {f.gripY, -f.gripY};
  gun->PositionPoint = WeaponCore::PointPosition::Hand;
}

bool HasPoolRow(PoolName id) {
  const auto& rows = PoolTable::OtherRows();
  return std::any_of(rows.begin(), rows.end(), [id](const PoolNameAndNamePrefab& r) { return r.poolName == id; });
}

namespace {

void BuildGun(eng::Object* root, const GunRow& row, const Look& look, const TexPtr& tex, RectInt body) {
  GunFrame f = BuildGunFrame(root, look, tex, body);
  auto* gun = root->AddComponent<GunWeapon>();
  WireGun(gun, f);
  // The choice hangs on the projectile's template name, so of the rows below only PlasmaGun gets
  // Lighting.
  gun->particleType = row.bullet == "PlasmaBolt" ? ParticleType::Lighting : ParticleType::None;
  gun->WeaponDamage = row.damage;
  gun->shot = row.sound;
  gun->bulletPerSecond = row.bulletPerSecond;
  gun->bulletSpeed = row.bulletSpeed;
  // Looked up when the gun is built, not when its row is added, so the projectile templates have
  // to be registered by then; RegisterGunTemplates sees to that first.
  gun->bulletPrefab = ObjectTemplate::Find(row.bullet);
  gun->IsRandomSpawnedBulletPosition = row.randomMuzzle;
}

}  // namespace


// Damage times bulletPerSecond helps to compare rows: MiniGun 6 x 15 = 90, Sniper 60 x 0.7 = 42. A
// new row also needs an entry in Looks, or LookOf gives it the plain bar.
const std::vector<GunRow>& GunRows() {
  static const std::vector<GunRow> rows = {
      {PoolName::Pistol, 15.0f, 2.0f, 40.0f, kSoundPistol, "Bullet", false},
      {PoolName::AK47, 12.0f, 8.0f, 45.0f, kSoundAK47, "Bullet", true},
      {PoolName::AR15, 12.0f, 7.0f, 45.0f, kSoundAK47, "Bullet", true},
      {PoolName::Sniper, 60.0f, 0.7f, 80.0f, kSoundSniper, "Bullet", false},
      {PoolName::MiniGun, 6.0f, 15.0f, 50.0f, kSoundAK47, "Bullet", true},
      {PoolName::PKMGun, 14.0f, 10.0f, 50.0f, kSoundAK47, "Bullet", true},
      {PoolName::PlasmaGun, 20.0f, 4.0f, 30.0f, kSoundScifi, "PlasmaBolt", false},
      {PoolName::SineBlaster, 18.0f, 3.0f, 25.0f, kSoundScifi, "SineOrb", false},
  };
  return rows;
}

// Sees to the projectiles first, then paints and measures each new gun once, so the build function
// has no painting left to do.
void RegisterGunTemplates() {
  for (const GunRow& row : GunRows())
    if (!ObjectTemplate::Find(row.bullet)) {
      RegisterProjectileTemplates();
      break;
    }
  for (const GunRow& row : GunRows()) {
    if (HasPoolRow(row.id)) continue;
    Look look = LookOf(row.id);
    TexPtr tex = PaintGun(look);
    RectInt body = OpaqueBounds(*tex);
    // The captures are copies because the function outlives this loop, while look, tex and body
    // are locals of one pass. Copying tex shares the texture, so all copies of one gun use a
    // single picture. kGunPoolMax applies to each gun separately.
    PoolTable::AddOther(
        row.id, [row, look, tex, body](eng::Object* root) { BuildGun(root, row, look, tex, body); }, kGunPoolMax);
  }
}

}  // namespace content

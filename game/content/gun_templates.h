// The plain gun templates (GunWeapon): pistol, AK47, AR15, sniper, minigun, PKM, plasma gun and sine
// blaster. Each is a "Weapon" root on layer 0 with a dynamic body, its right- and left-facing box
// colliders, the "sprite", "muzzle" (with its "flash"), "point" and "raycast" children, and a
// pixel-art picture of its own shape. RegisterGunTemplates adds one pool row per gun.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/math/math.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/texture.h"
#include "game/framework/pool_name.h"
#include "game/framework/sound_id.h"
#include "game/pixelart/pixel_art.h"

class FireAnimation;
class WeaponCore;

namespace content {

// Sound ids the plain guns play.
inline constexpr int kSoundAK47 = static_cast<int>(Sound::AK47);
inline constexpr int kSoundSniper = static_cast<int>(Sound::Sniper);
inline constexpr int kSoundPistol = static_cast<int>(Sound::Pistol);
inline constexpr int kSoundScifi = static_cast<int>(Sound::Scifi);

// Most live copies of one gun.
inline constexpr int kGunPoolMax = 8;

// The guns and their firing data.
struct GunRow {
  PoolName id;
  float damage;
  float bulletPerSecond;
  float bulletSpeed;
  int sound;
  std::string bullet;  // projectile template name
  bool randomMuzzle;
};
const std::vector<GunRow>& GunRows();

// One gun picture: its size, the bore row (muzzle height) and the grip pixel, in pixels from the
// bottom-left, and its silhouette as rows of the pixel-art kit.
struct GunLook {
  PoolName id;
  int w, h;
  int boreY;
  int gripX, gripY;
  pixelart::Look ops;
};

// The parts every gun template has, made by BuildGunFrame.
struct GunFrame {
  eng::Rigidbody2D* rb;
  eng::BoxCollider2D* right;
  eng::BoxCollider2D* left;
  eng::Object* sprite;
  eng::Object* muzzle;
  FireAnimation* flash;
  eng::Object* point;
  float boreY, gripY;  // local y of the muzzle and the grip point facing right
};

// The picture with the guns' dark outline.
std::shared_ptr<eng::Texture> PaintGun(const GunLook& look);
// The opaque pixels' bounds, so a collider hugs the picture rather than its empty corners.
eng::RectInt OpaqueBounds(const eng::Texture& t);
// Pixel coordinates to local units about the picture's centre.
float UnitX(const GunLook& l, float px);
float UnitY(const GunLook& l, float py);
// A "Weapon" root on layer 0: dynamic body, right- and left-facing boxes around `body` (pixels),
// the "sprite", "muzzle" (with its "flash"), "point" and "raycast" children.
GunFrame BuildGunFrame(eng::Object* root, const GunLook& look, const std::shared_ptr<eng::Texture>& tex,
                       eng::RectInt body);
// Hands the frame's parts to the gun component (Gun type, held in the hand).
void WireGun(WeaponCore* gun, const GunFrame& frame);
// Whether the pool table already has a row for the id.
bool HasPoolRow(PoolName id);

// Adds a pool row for every plain gun (ids already in the table are left alone). Registers the
// projectile templates they fire when that has not happened yet, and installs the pickup filter.
void RegisterGunTemplates();

}  // namespace content

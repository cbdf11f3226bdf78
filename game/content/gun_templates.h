// The plain gun templates (GunWeapon): pistol, AK47, AR15, sniper, minigun, PKM, plasma gun and sine
// blaster. Each is a "Weapon" root on layer 0 with a dynamic body, its right- and left-facing box
// colliders, the "sprite", "muzzle" (with its "flash"), "point" and "raycast" children, and a
// pixel-art picture of its own shape. RegisterGunTemplates adds one pool row per gun.
#pragma once

#include <string>
#include <vector>

#include "game/framework/pool_name.h"

namespace content {

// Sound table ids the plain guns play.
inline constexpr int kSoundAK47 = 2;
inline constexpr int kSoundSniper = 3;
inline constexpr int kSoundPistol = 5;
inline constexpr int kSoundScifi = 15;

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

// Adds a pool row for every plain gun (ids already in the table are left alone). Registers the
// projectile templates they fire when that has not happened yet, and installs the pickup filter.
void RegisterGunTemplates();

}  // namespace content

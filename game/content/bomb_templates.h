// The bomb templates of the Explosives tab: grenade, time bomb, Molotov cocktail, land mine, TNT,
// petrol can, nuclear bomb, smoke bomb, Christmas bauble, black-hole bomb, firework box and the
// firework it launches. Each is a "Weapon" root on layer 0 with a dynamic body, its colliders on the
// root, a painted "sprite" child and the "raycast" query box. Also the black hole's handle (a
// PoolByID template named "BlackHoleHandle") and the play scene's digit sprites.
#pragma once

#include <memory>
#include <vector>

#include "engine/render/sprite.h"
#include "game/framework/pool_name.h"
#include "game/sandbox/enum_variable.h"

namespace content {

// Most live copies of one bomb; a box launches forty fireworks.
inline constexpr int kBombPoolMax = 8;
inline constexpr int kFireworkPoolMax = 60;
inline constexpr const char* kBlackHoleHandleTemplate = "BlackHoleHandle";

// The blast data of each bomb.
struct BombRow {
  PoolName id;
  float damage;       // WeaponDamage
  float zone;         // DamageZone
  ParticleType particle;
  float timer;        // fuse or countdown seconds (Molotov, time bomb); 0 for the others
};
const std::vector<BombRow>& BombRows();

// Adds a pool row for every bomb (ids already there are left alone) and the handle template.
void RegisterBombTemplates();

// The digits 0 to 9 the time bomb shows, 8 x 10 pixels each (painted once).
const std::vector<std::shared_ptr<eng::Sprite>>& DigitSprites();

}  // namespace content

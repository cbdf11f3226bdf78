// The KillThem weapon templates: the acid gun, crossbow and flame thrower turrets, the mine and the
// four spinning or spiked blades. Each has three looks, children "level-1" (bronze), "level-2"
// (steel) and "level-3" (gold, glowing); a turret also has its translucent range disc
// "attack-zone" and the empty "test-zone" child whose distance is its range.
#pragma once

#include <vector>

#include "game/framework/pool_name.h"

namespace content {

inline constexpr int kKillThemPoolMax = 5;
// Range of a turret: where its test-zone child sits.
inline constexpr float kTurretRange = 5.0f;

// The items this file builds, in id order.
const std::vector<PoolName>& KillThemWeaponIds();

// Adds a pool row for each (ids already in the table are left alone).
void RegisterKillThemTemplates();

}  // namespace content

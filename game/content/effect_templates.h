// The pooled effect templates (blood sprays, muzzle flashes, explosions, torches, ice shards, smoke,
// glitter, acid, the stun clock) and their rows in the effect pool table.
#pragma once

#include <string>
#include <vector>

#include "engine/math/math.h"
#include "game/framework/pool_name.h"
#include "game/sandbox/object_core.h"

namespace content {

// Physics layer of effects (never picked by touches, teleports or rays).
inline constexpr int kEffectLayer = 19;

// One effect row: the id and its maximum live count.
struct EffectRow {
  PoolName id;
  int maxCount;
};
// Every effect the game pops, with its maximum.
const std::vector<EffectRow>& EffectRows();

// Adds the effect rows to the pool table (ids already there are left alone).
void RegisterEffectTemplates();

}  // namespace content

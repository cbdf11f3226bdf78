// The pooled effect templates (blood sprays, muzzle flashes, explosions, torches, ice shards, smoke,
// glitter, acid, the stun clock) and their rows in the effect pool table, plus the plain test box
// spawned until the item families bring their own templates.
#pragma once

#include <vector>

#include "game/framework/pool_name.h"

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

// The test object: a wooden crate with an ObjectCore, a body and a box collider, under this id.
inline constexpr PoolName kTestObjectId = PoolName::Wood;
inline constexpr int kTestObjectMax = 15;
void RegisterTestObjects();

}  // namespace content

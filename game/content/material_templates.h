// The material templates of the Material tab: wooden crate, bricks, iron block, steel, glass, iron
// barrel, the ton weight, chair, table, door, roof, stairs, wooden and metal wheels, the tree, the
// Christmas tree, a grass tuft and the gift box. Each is an "Object" root on layer 0 with its picture
// on the root (the sprite that hides when it breaks), a dynamic body, its colliders on the root, an
// ObjectExplodable that cuts the picture into fragments at the first break, and the "raycast" query
// box as child 0. The trees' leaves or baubles are the children after it.
#pragma once

#include <vector>

#include "game/framework/pool_name.h"

namespace content {

// Most live copies of one material.
inline constexpr int kMaterialPoolMax = 15;
// What the sandbox's key 1 drops: the wooden crate.
inline constexpr PoolName kTestObjectId = PoolName::Wood;

// The breaking data of each material.
struct MaterialRow {
  PoolName id;
  float forceExplodable;  // contact speed above which it breaks (and a tenth of its bullet budget)
  bool explodable;        // false: it never breaks
  float density;          // body mass per square unit
};
const std::vector<MaterialRow>& MaterialRows();

// Adds a pool row for every material (ids already there are left alone).
void RegisterMaterialTemplates();

}  // namespace content

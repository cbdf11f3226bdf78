// The play scene's arena: the object carrying BlockManager, its five map looks (sky, ground and a
// few props each, painted at start-up), the static "Block Box" walls on the arena layer, the wall
// markers and the two layouts.
#pragma once

#include "engine/core/object.h"

namespace content {

// Physics layer of the arena's floor, walls and ceiling.
inline constexpr int kArenaLayer = 20;
// Inner faces of the walls (world units, in the sandbox layout).
inline constexpr float kFloorTopY = -4.5f;
inline constexpr float kCeilingY = 6.5f;
inline constexpr float kWallInnerX = 10.5f;

// Makes the arena object "Arena" at the scene root, with its BlockManager set up.
eng::Object* BuildArena();

// One look, named after its map ("Default", "Autumn", "Game", "Space", "Halloween"), under parent.
eng::Object* BuildMapLook(eng::Object* parent, int map);

}  // namespace content

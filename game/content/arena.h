// The play scene's arena: the object carrying BlockManager, its five map looks (sky, ground and a
// few props each, painted at start-up), the static "Block Box" walls on the arena layer, the wall
// markers and the two layouts.
#pragma once

#include "engine/core/object.h"

namespace content {

// Physics layer of the arena's floor, walls and ceiling.
inline constexpr int kArenaLayer = 20;
// Inner faces of the walls (world units, in the sandbox layout). The view frames the arena at
// kViewAspect (width over height) around the origin, so at the sandbox zoom (half height 5.5) the
// floor, both walls and the ceiling show with a strip of their art inside the view.
inline constexpr float kFloorTopY = -4.7f;
inline constexpr float kCeilingY = 4.8f;
inline constexpr float kWallInnerX = 12.4f;
inline constexpr float kViewAspect = 2.4f;

// Makes the arena object "Arena" at the scene root, with its BlockManager set up.
eng::Object* BuildArena();

// One look, named after its map ("Default", "Autumn", "Game", "Space", "Halloween"), under parent.
eng::Object* BuildMapLook(eng::Object* parent, int map);

}  // namespace content

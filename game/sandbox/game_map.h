// The arena looks. Each value's name is also the name of its look object in the arena, so the
// names are data.
#pragma once

#include "engine/core/enum_table.h"

enum class GameMap : int { Default = 0, Autumn = 1, Game = 2, Space = 3, Halloween = 4 };
ENG_ENUM_NAMES(GameMap, {GameMap::Default, "Default"}, {GameMap::Autumn, "Autumn"}, {GameMap::Game, "Game"},
               {GameMap::Space, "Space"}, {GameMap::Halloween, "Halloween"})

// The game library: registers the game's scenes and templates with the engine.
#include "game/game.h"

namespace game {
void RegisterGame() {}
}  // namespace game

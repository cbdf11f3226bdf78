// Entry point of the game library for the program and the tests.
#pragma once

namespace game {
// Registers the game's scenes, templates and content with the engine.
void RegisterGame();
}  // namespace game

// Entry point of the game library for the program and the tests.
#pragma once

namespace game {
// Registers the game's scenes, templates and content with the engine.
void RegisterGame();
// Test hook: forgets every piece of game state that outlives a scene (the event hub, the pool and
// template tables, the runtime save data, the sound requests and every singleton registration).
// The engine's own state has its own resets.
void ResetForTests();
}  // namespace game

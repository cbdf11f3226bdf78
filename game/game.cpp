// The game library: registers the game's scenes and templates with the engine.
#include "game/game.h"

#include "engine/core/world.h"
#include "game/content/play_scene.h"

namespace game {
void RegisterGame() {
  RegisterPlayScene();
  // The start scene and the loading screen come later; for now the program opens on the play scene.
  eng::World::Get().LoadScene(1);
}
}  // namespace game

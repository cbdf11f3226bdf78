// The game library: registers the game's scenes and templates with the engine.
#include "game/game.h"

#include "engine/core/world.h"
#include "game/content/play_scene.h"
#include "game/framework/mono_singleton.h"
#include "game/framework/object_template.h"
#include "game/framework/pool_manager.h"
#include "game/framework/runtime_storage_data.h"
#include "game/sandbox/game_event.h"
#include "game/sandbox/sound_request.h"

namespace game {
void RegisterGame() {
  RegisterPlayScene();
  // The start scene and the loading screen come later; for now the program opens on the play scene.
  eng::World::Get().LoadScene(1);
}

void ResetForTests() {
  GameEvent::ResetForTests();
  PoolTable::ResetForTests();
  ObjectTemplate::ResetForTests();
  RuntimeStorageData::ResetForTests();
  SoundRequest::ResetForTests();
  ResetSingletonsForTests();
}
}  // namespace game

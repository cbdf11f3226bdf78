// The game library: registers the game's scenes and templates with the engine.
#include "game/game.h"

#include "engine/audio/audio.h"
#include "engine/core/world.h"
#include "game/content/sound_recipes.h"
#include "game/content/play_scene.h"
#include "game/ads/ads_services.h"
#include "game/content/start_scene.h"
#include "engine/services/analytics_service.h"
#include "engine/services/consent_service.h"
#include "game/framework/mono_singleton.h"
#include "game/shell/manager.h"
#include "game/shell/ump.h"
#include "game/framework/object_template.h"
#include "game/framework/pool_manager.h"
#include "game/framework/runtime_storage_data.h"
#include "game/sandbox/game_event.h"
#include "game/framework/sound_settings.h"

namespace game {
void RegisterGame() {
  // The saved mute and volume apply from the first sound on.
  SoundSettings::Load();
  // With a device the sounds are made on a worker while the game starts; without one nothing needs them.
  if (eng::Audio::deviceOpen()) eng::Audio::PrepareInBackground(content::AllAudioClips());
  qvkit::ads::StartAdsServices();
  RegisterStartScene();
  RegisterPlayScene();
  // The start scene shows the loading screen and loads the play scene from there.
  eng::World::Get().LoadScene(content::kStartSceneIndex);
}

void ResetForTests() {
  GameEvent::ResetForTests();
  PoolTable::ResetForTests();
  ObjectTemplate::ResetForTests();
  RuntimeStorageData::ResetForTests();
  ResetSingletonsForTests();
  GameAds::ResetForTests();
  Tarsel::UMP::ResetForTests();
  eng::services::ResetAnalyticsForTests();
  eng::services::ResetConsentForTests();
}
}  // namespace game

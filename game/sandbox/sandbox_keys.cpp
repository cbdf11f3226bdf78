/*
 * Polls the keyboard each frame and turns every fresh press into a change on the GameManager, an
 * item choice on the event hub, a camera layout, another language or the shop callback. It
 * remembers nothing between frames: each toggle reads the manager's present value and writes the
 * other one. Without a GameManager the frame ends early, so even the keys that don't use it do
 * nothing.
 */
#include "game/sandbox/sandbox_keys.h"

#include "engine/core/time.h"
#include "engine/input/input.h"
#include "game/sandbox/camera_handle.h"
#include "game/sandbox/game_event.h"
#include "game/sandbox/game_manager.h"
#include "game/shell/localization.h"

void SandboxKeys::Update() {
  using eng::Input;
  using eng::KeyCode;
  GameManager* gm = GameManager::Get();
  if (!gm) return;
  if (Input::GetKeyDown(KeyCode::Alpha1)) {
    GameEvent::OnItemSelectedMethod(testObject);
    gm->State = Gameplay::Spawn;
  }
  if (Input::GetKeyDown(KeyCode::Alpha0) || Input::GetKeyDown(KeyCode::Escape)) {
    GameEvent::OnItemSelectedMethod(PoolName::None);
    gm->State = Gameplay::Ingame;
  }
  if (Input::GetKeyDown(KeyCode::R))
    gm->State = gm->State == Gameplay::Remove ? Gameplay::Ingame : Gameplay::Remove;
  // The cast works on the enum's numbers and wraps after Halloween: were its value 3, then (3 + 1)
  // % 4 gives 0. A map numbered above Halloween would not be reached.
  if (Input::GetKeyDown(KeyCode::M))
    gm->Map = static_cast<GameMap>((static_cast<int>(gm->Map) + 1) % (static_cast<int>(GameMap::Halloween) + 1));
  if (Input::GetKeyDown(KeyCode::P)) {
    // Resuming goes to Default and time scale 1, whatever state and scale came before the pause.
    const bool pause = gm->GameState != ::GameState::Pause;
    gm->GameState = pause ? ::GameState::Pause : ::GameState::Default;
    eng::Time::SetTimeScale(pause ? 0.0f : 1.0f);
  }
  if (Input::GetKeyDown(KeyCode::K)) {
    gm->Mode = gm->Mode == GameMode::KillThem ? GameMode::Default : GameMode::KillThem;
    // The layout follows the mode the next time play starts; show it now.
    if (gm->Mode == GameMode::KillThem) {
      if (CameraHandle* c = CameraHandle::Get()) c->OnKillScene();
    } else if (CameraHandle* c = CameraHandle::Get()) {
      c->OnGameScene();
    }
  }
  if (Input::GetKeyDown(KeyCode::Q) && openShop) openShop();
  if (Input::GetKeyDown(KeyCode::L)) {
    // The next language of the list, as the settings popup's arrow does.
    LanguageLocalizationData* data = LanguageLocalizationData::Existing();
    const LanguageFlag* flags = data ? data->GetLanguageFlag() : nullptr;
    if (flags && !flags->Languages.empty()) {
      const std::string now = LanguageLocalizationData::GetLanguage();
      // A current language missing from the list leaves this at 0, so the first entry is chosen.
      // With three languages, index 2 wraps to (2 + 1) % 3 = 0.
      size_t next = 0;
      for (size_t i = 0; i < flags->Languages.size(); ++i)
        if (flags->Languages[i].Name == now) next = (i + 1) % flags->Languages.size();
      LanguageLocalizationData::ChangeLanguage(flags->Languages[next].Name);
    }
  }
}

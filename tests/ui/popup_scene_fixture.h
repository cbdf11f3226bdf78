// The play scene on its screens with its popups, for the popup tests: finds a popup by its class,
// a named child under it, and taps the window point of an element.
#pragma once

#include <string>

#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "game/characters/character_control.h"
#include "game/framework/runtime_storage_data.h"
#include "game/sandbox/game_manager.h"
#include "game/sandbox/spawn_system.h"
#include "game/ui/canvas_manager.h"
#include "tests/ui/play_screen_fixture.h"

class PopupSceneTest : public PlayScreenTest {
 protected:
  void SetUp() override {
    PlayScreenTest::SetUp();
    OpenPlayScreens(640, 360);
    Frames(2);
    cm = CanvasManager::Current();
    gm = GameManager::Get();
    ASSERT_NE(cm, nullptr);
    ASSERT_NE(gm, nullptr);
    if (!RuntimeStorageData::Player) RuntimeStorageData::Player = PlayerSerializable{};
  }

  template <class P>
  P* Find() const {
    for (const auto& ref : cm->popupCanvas)
      if (P* p = dynamic_cast<P*>(ref.Get())) return p;
    return nullptr;
  }

  // A button under the popup's object, by name (inactive ones too).
  static eng::Button* ButtonOf(eng::Component* popup, const std::string& name) {
    eng::Object* o = popup->gameObject()->FindDeep(name);
    return o ? o->GetComponent<eng::Button>() : nullptr;
  }

  // A character at the origin, selected as the action panel selects it.
  CharacterControl* SelectedCharacter() {
    SpawnSystem::Get()->SpawnWithId({0, 0, 0}, PoolName::Character);
    eng::Object* o = SpawnSystem::Get()->lstObject.back().Get();
    gm->ObjectSelection = o;
    Frames(2);
    return o->GetComponent<CharacterControl>();
  }

  static void SetBalance(int gold) { RuntimeStorageData::Player->Gold = gold; }
  static int Balance() { return RuntimeStorageData::Player->Gold; }

  CanvasManager* cm = nullptr;
  GameManager* gm = nullptr;
};

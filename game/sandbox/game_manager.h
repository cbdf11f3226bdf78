// GameManager: the play scene's owner of the play state. It holds whether the game is paused, what a
// touch does (State), which mode runs and which arena look is shown, the two item catalogues, the
// selected object and the range marker. Once per frame it acts on a changed State, then on a
// changed Map (only the last value written in a frame counts); it applies action words to the
// selected object and answers ray queries from a screen point.
//
// It drives the camera, the arena and the selected object's core directly, and the screens and the
// application shell through their interfaces (game/sandbox/screen_interfaces.h).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/math.h"
#include "engine/physics/physics_types.h"
#include "game/framework/mono_singleton.h"
#include "game/sandbox/enum_variable.h"
#include "game/sandbox/game_map.h"
#include "game/sandbox/item_description_data.h"

// The first hit of the 3D physics. The game has no 3D physics: it never hits.
struct RaycastHit {
  eng::Object* gameObject = nullptr;
  eng::Vector3 point;
  explicit operator bool() const { return gameObject != nullptr; }
};

class GameManager : public MonoSingleton<GameManager> {
 public:
  std::string TypeName() const override { return "GameManager"; }

  ::GameState GameState = ::GameState::Default;  // Pause while the game is paused
  Gameplay State = Gameplay::None;               // what a touch does now
  GameMode Mode = GameMode::Default;             // sandbox or KillThem
  GameMap Map = GameMap::Default;                // the arena look
  Gameplay _state = Gameplay::None;              // the last State acted on
  GameMap _map = GameMap::Default;               // the last Map acted on
  ItemDescriptionData* DataItem = nullptr;                    // the sandbox catalogue
  ItemKillThemDescriptionData* DataKillThemItem = nullptr;    // the KillThem catalogue
  bool IsAutoAttack = false;                                  // the sandbox auto-attack toggle
  eng::Ref<eng::Object> ObjectSelection;  // root of the object the player selected
  eng::Ref<eng::Object> ObjectSize;       // the attack-range marker; its child 0 marks the radius

  // The reactions the per-frame step calls.
  void OnChangeState(Gameplay state);
  void OnchangeMap(GameMap map);

  // The primary press began this frame over the interface: the touch belongs to it.
  bool IsClickingUI() const;

  // Ray queries from a screen point through the main camera. layerMask names the layers to skip.
  eng::Collider2D* Collider2DChecking(eng::Vector3 touchPosition, int layerMask) const;
  eng::RaycastHit2D RaycastHit2DChecking(eng::Vector3 touchPosition, int layerMask) const;
  RaycastHit RaycastHitChecking(eng::Vector3 touchPosition, int layerMask) const;
  bool IsLayerMask(eng::Vector3 touchPosition, int layerMask) const;
  std::vector<eng::RaycastHit2D> RaycastAllChecking(eng::Vector3 touchPosition, int layerMask) const;

  // Action words on the selected object (nothing, or false, without a selection).
  bool IsActionObject(const std::string& action) const;
  bool IsTitanObject() const;
  bool IsSelectionActionObject(const eng::Object* target) const;
  void SetActionObject(const std::string& action);
  // Only "MakeWeightless" and "Resize" are passed on.
  void SetActionObject(const std::string& action, const std::vector<float>& values);

  // Back to the start scene, unpaused.
  void ResetGame();
  void CheckingToturial() {}

  void Start() override;
  void Update() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void OnTouchBegan(eng::RaycastHit2D hit);
  eng::Routine StartUp();
};

// UtilityCore: the ObjectCore that character and titan controllers derive from. It owns what the
// body parts and the input reach through the root: the movement and attack handlers, the
// player-control flag with its listener, the walking, flying and machine flags, the syringe flags,
// three character events and the tint colours the wound painter uses. While enabled it also marks
// itself selected while a touch that began on one of its parts is held.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/math/math.h"
#include "engine/physics/physics_types.h"
#include "game/sandbox/object_core.h"

class UtilityCore : public ObjectCore {
 public:
  using Movement = std::function<void(eng::Vector2)>;
  using Attack = std::function<void(eng::Vector2)>;
  using RemoveCharacter = std::function<void()>;
  using WeaponActiveIntoCharacter = std::function<void(eng::Object*)>;
  using MachineActiveIntoCharacter = std::function<void(eng::Object*)>;

  std::string TypeName() const override { return "UtilityCore"; }

  // ---- fields, in declaration order ----
  Movement OnMovement;               // set by the movement components
  Attack OnAttack;                   // set by the held weapon / titan skills
  bool IsControlCharacter = false;   // the player steers this character
  bool IsMovement = false;           // walking under its own power: "Object" contacts do no harm
  bool IsFly = false;
  bool IsMachine = false;            // using a machine
  bool IsSupermanSyringe = false;
  bool IsZomebieSyringe = false;     // infects the characters it touches
  // Subscribe with Add, unsubscribe with Remove (the hub's identity rules). ChangeStateControl is
  // told when IsControlCharacter is set (a titan's locomotion and its skills both listen).
  eng::Multicast<bool> ChangeStateControl;
  eng::Multicast<> OnRemoveCharacter;
  eng::Multicast<eng::Object*> OnWeaponActiveIntoCharacter;
  eng::Multicast<eng::Object*> OnMachineActiveIntoCharacter;
  eng::Color acidColor{0.5647059f, 1.0f, 0.0f, 1.0f};
  eng::Color injuredColor{1.0f, 0.0f, 0.0f, 1.0f};
  eng::Color burningWoodColor{0.4f, 0.2f, 0.101960786f, 1.0f};
  eng::Color iceBlueColor{0.6784314f, 1.0f, 1.0f, 1.0f};

  // ---- virtual operations added after ObjectCore's, in slot order ----
  // The character's velocity (its body's); zero here.
  virtual eng::Vector2 GetVelocity() { return eng::Vector2::zero(); }
  // A body part reports [position name, state name]; nothing here.
  virtual void Report(const std::vector<std::string>& message) {}
  virtual void ReportWeapon(std::vector<eng::Object*> gos) {}
  // DragState Selection when true, else None.
  virtual void Selection(bool isSelection);

  // ---- operations ----
  void OnMovementMethod(eng::Vector2 movement);
  void OnAttackMethod(eng::Vector2 attack);
  void SetControl(bool isControl);
  void OnRemoveCharacterMethod();
  void OnWeaponActiveIntoCharacterMethod(eng::Object* weapon);
  void OnMachineActiveIntoCharacterMethod(eng::Object* machine);

  // The base with isReverse false, then both syringe flags cleared.
  void Initialized(PoolName id, bool isReverse) override;
  // The base's hub wiring plus the touch-began / touch-ended handlers.
  void OnEnable() override;
  void OnDisable() override;

  // Hub handlers.
  void OnTouchBegan(eng::RaycastHit2D hit);
  void OnTouchEnded(eng::Vector2 touchPosition);
};

// UtilityCore: input handler calls, the control flag, the three character events and the selection
// by touch.
#include "game/sandbox/utility_core.h"

#include "game/sandbox/game_event.h"

void UtilityCore::Selection(bool isSelection) {
  DragState = isSelection ? ::DragState::Selection : ::DragState::None;
}

// The handler is optional: with none set the input is dropped, because calling an empty
// std::function would throw.
void UtilityCore::OnMovementMethod(eng::Vector2 movement) {
  if (OnMovement) OnMovement(movement);
}

void UtilityCore::OnAttackMethod(eng::Vector2 attack) {
  if (OnAttack) OnAttack(attack);
}

void UtilityCore::SetControl(bool isControl) {
  // The flag is written before the event is raised, so a listener that reads IsControlCharacter
  // sees the new value.
  IsControlCharacter = isControl;
  if (!ChangeStateControl.empty()) ChangeStateControl.Raise(isControl);
}

void UtilityCore::OnRemoveCharacterMethod() {
  if (!OnRemoveCharacter.empty()) OnRemoveCharacter.Raise();
}

void UtilityCore::OnWeaponActiveIntoCharacterMethod(eng::Object* weapon) {
  if (!OnWeaponActiveIntoCharacter.empty()) OnWeaponActiveIntoCharacter.Raise(weapon);
}

void UtilityCore::OnMachineActiveIntoCharacterMethod(eng::Object* machine) {
  if (!OnMachineActiveIntoCharacter.empty()) OnMachineActiveIntoCharacter.Raise(machine);
}

// The isReverse argument is ignored and the base receives false whatever the caller passes.
void UtilityCore::Initialized(PoolName id, bool) {
  ObjectCore::Initialized(id, false);
  IsSupermanSyringe = false;
  IsZomebieSyringe = false;
}

void UtilityCore::OnEnable() {
  ObjectCore::OnEnable();
  // OnDisable has to remove the same method and object pair that is added here, or the hub would
  // keep calling a disabled character.
  GameEvent::OnTouchBegan.Add(eng::bind<&UtilityCore::OnTouchBegan>(this));
  GameEvent::OnTouchEnded.Add(eng::bind<&UtilityCore::OnTouchEnded>(this));
}

void UtilityCore::OnDisable() {
  ObjectCore::OnDisable();
  GameEvent::OnTouchBegan.Remove(eng::bind<&UtilityCore::OnTouchBegan>(this));
  GameEvent::OnTouchEnded.Remove(eng::bind<&UtilityCore::OnTouchEnded>(this));
}

void UtilityCore::OnTouchBegan(eng::RaycastHit2D hit) {
  eng::Transform* t = hit.transform();
  if (!t) return;
  eng::Transform* root = t->root();
  // The hit may be on a nested part, so its root is compared with this object. A touch on another
  // character leaves DragState as it was.
  if (!root || root->gameObject() != gameObject()) return;
  if (!root->gameObject()->CompareTag(Tag)) return;
  DragState = ::DragState::Selection;
}

void UtilityCore::OnTouchEnded(eng::Vector2) { DragState = ::DragState::None; }

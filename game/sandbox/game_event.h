// GameEvent: the static hub through which the play scene's parts talk without holding one another:
// touches, HUD choices, broadcasts every live object must hear, and the pools' creation and
// removal. Each event is a process-wide multicast list; a raise calls its handlers at once, in
// subscription order, over the snapshot taken when it began (a handler added or removed meanwhile
// counts from the next raise), with the arguments by value. Handlers are identified by (receiver,
// operation): subscribe with Add(eng::bind<&T::M>(this)) in an enable hook and Remove the same in
// the disable hook. Config holds the one message name that travels through the hub. Main thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/math/math.h"
#include "engine/physics/physics_types.h"
#include "game/framework/pool_events.h"
#include "game/framework/pool_name.h"
#include "game/sandbox/enum_variable.h"
#include "game/sandbox/power_data.h"

class Config {
 public:
  // The only message name sent through OnReciveMessage; its arguments are ["1"] (on) or ["0"].
  static inline const std::string MessageAutoAtack = "auto_attack_message";
};

class GameEvent {
 public:
  GameEvent() = delete;

  // Handler types, named after their events without the leading "On".
  using ChangeLanguage = std::function<void()>;
  using TouchBegan = std::function<void(eng::RaycastHit2D)>;
  using TouchPBegan = std::function<void(eng::Vector2)>;
  using TouchDrag = std::function<void(eng::Vector2)>;
  using TouchEnded = std::function<void(eng::Vector2)>;
  using InfluenceOfPower = std::function<void(PowerData)>;
  using SelectPower = std::function<void(PowerType)>;
  using SelectTool = std::function<void(ToolType)>;
  using TitanAbilityChange = std::function<void(TitanSkill, eng::Vector3, eng::Object*)>;
  using AOEDamage = std::function<void(eng::Vector3, float, float, ParticleType)>;
  using CreateObject = std::function<void(eng::Object*)>;
  using RemoveObject = std::function<void(eng::Object*)>;
  using ItemSelected = std::function<void(PoolName)>;
  using ActionSelected = std::function<void(std::string)>;
  using TouchBeganPauseState = std::function<void(eng::Transform*)>;
  using TouchMovePauseState = std::function<void(eng::Vector2)>;
  using TouchEndPauseState = std::function<void(eng::Vector2)>;
  using CharacterUsingSkill = std::function<void(CharacterSkills)>;
  using ReciveMessage = std::function<void(std::string, std::vector<std::string>)>;
  using Mode2Play = std::function<void()>;
  using Mode2Stop = std::function<void()>;
  using Mode2Upgrade = std::function<void(std::string)>;

  // ---- the events, in declaration order (subscribe with Add, unsubscribe with Remove)

  // The interface language changed.
  static inline eng::Multicast<> OnChangeLanguage;
  // A new touch hit a collider (the hit record).
  static inline eng::Multicast<eng::RaycastHit2D> OnTouchBegan;
  // Every new touch, after OnTouchBegan (screen point).
  static inline eng::Multicast<eng::Vector2> OnTouchPBegan;
  // Every frame while the touch is moving or held still (screen point).
  static inline eng::Multicast<eng::Vector2> OnTouchDrag;
  // The touch ended (screen point).
  static inline eng::Multicast<eng::Vector2> OnTouchEnded;
  // A power broadcast; the all-zero record switches powers off.
  static inline eng::Multicast<PowerData> OnInfluenceOfPower;
  // A power was chosen (None deselects).
  static inline eng::Multicast<PowerType> OnSelectPower;
  // A tool was chosen (None after every placed tool).
  static inline eng::Multicast<ToolType> OnSelectTool;
  // A titan skill that acts on every object: the skill, its centre, the titan's object.
  static inline eng::Multicast<TitanSkill, eng::Vector3, eng::Object*> OnTitanAbilityChange;
  // An area hit: centre, radius, damage, effect.
  static inline eng::Multicast<eng::Vector3, float, float, ParticleType> OnAOEDamage;
  // An object that is not an effect came out of a pool (raised by the pools).
  static inline eng::Multicast<eng::Object*>& OnCreateObject = PoolEvents::OnCreateObject;
  // Such an object went back to its pool.
  static inline eng::Multicast<eng::Object*>& OnRemoveObject = PoolEvents::OnRemoveObject;
  // An item was chosen (None clears the choice).
  static inline eng::Multicast<PoolName> OnItemSelected;
  // An action button was pressed (its object name).
  static inline eng::Multicast<std::string> OnActionSelected;
  // Pause-time touches: the object under the pointer, then screen points.
  static inline eng::Multicast<eng::Transform*> OnTouchBeganPauseState;
  static inline eng::Multicast<eng::Vector2> OnTouchMovePauseState;
  static inline eng::Multicast<eng::Vector2> OnTouchEndPauseState;
  // A titan skill button was used. Users combine their handler into the field directly.
  static inline eng::Multicast<CharacterSkills> OnCharacterUsingSkill;
  // A message with its arguments. Users combine their handler into the field directly.
  static inline eng::Multicast<std::string, std::vector<std::string>> OnReciveMessage;
  // The KillThem match started / stopped.
  static inline eng::Multicast<> OnMode2Play;
  static inline eng::Multicast<> OnMode2Stop;
  // An upgrade: "{0}|{1}" with the item's PoolName name and its new level.
  static inline eng::Multicast<std::string> OnMode2Upgrade;

  // ---- raise operations

  static void OnChangeLanguageMethod() { OnChangeLanguage.Raise(); }
  static void OnTouchBeganMethod(eng::RaycastHit2D hit) { OnTouchBegan.Raise(hit); }
  static void OnTouchBeganMethod(eng::Vector2 touchPosition) { OnTouchPBegan.Raise(touchPosition); }
  static void OnTouchDragMethod(eng::Vector2 touchPosition) { OnTouchDrag.Raise(touchPosition); }
  static void OnTouchEndedMethod(eng::Vector2 touchPosition) { OnTouchEnded.Raise(touchPosition); }
  static void OnInfluenceOfPowerMethod(PowerData power) { OnInfluenceOfPower.Raise(power); }
  static void OnSelectPowerMethod(PowerType power) { OnSelectPower.Raise(power); }
  static void OnSelectToolMethod(ToolType tool) { OnSelectTool.Raise(tool); }
  static void OnTitanAbilityChangeMethod(TitanSkill ability, eng::Vector3 center, eng::Object* mine) {
    OnTitanAbilityChange.Raise(ability, center, mine);
  }
  static void OnAOEDamageMethod(eng::Vector3 center, float size, float damage, ParticleType type) {
    OnAOEDamage.Raise(center, size, damage, type);
  }
  static void OnCreateObjectMethod(eng::Object* go) { OnCreateObject.Raise(go); }
  static void RemoveObjectMethod(eng::Object* obj) { OnRemoveObject.Raise(obj); }
  static void OnItemSelectedMethod(PoolName poolName) { OnItemSelected.Raise(poolName); }
  static void OnActionSelectedMethod(std::string name) { OnActionSelected.Raise(std::move(name)); }
  static void OnTouchBeganPauseStateMethod(eng::Transform* transform) { OnTouchBeganPauseState.Raise(transform); }
  static void OnTouchMovePauseStateMethod(eng::Vector2 vector) { OnTouchMovePauseState.Raise(vector); }
  static void OnTouchEndPauseStateMethod(eng::Vector2 vector) { OnTouchEndPauseState.Raise(vector); }
  static void OnCharacterUsingSkillMethod(CharacterSkills skills) { OnCharacterUsingSkill.Raise(skills); }
  static void OnSendMessageMethod(std::string mesage, std::vector<std::string> args) {
    OnReciveMessage.Raise(std::move(mesage), std::move(args));
  }
  static void OnMode2PlayMethod() { OnMode2Play.Raise(); }
  static void OnMode2StopMethod() { OnMode2Stop.Raise(); }
  static void OnMode2UpgradeMethod(std::string _info) { OnMode2Upgrade.Raise(std::move(_info)); }

  // The upgrade message for an item and its new level: name, a vertical bar, the level.
  static std::string Mode2UpgradeInfo(PoolName item, int level);

  // Drops every handler of every event.
  static void ResetForTests();
};

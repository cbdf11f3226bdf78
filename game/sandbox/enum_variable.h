// The enumerations the whole game shares, declared together. Their value names are used as text
// (map objects, tool and power buttons, pool names, logs), so every one has a name table and the
// names are part of the data: keep them exactly as they are.
#pragma once

#include "engine/core/enum_table.h"

// Declared with the shared enumerations; nothing uses it.
class EnumVariable {};

enum class GameState : int { Default = 0, Pause = 1 };
ENG_ENUM_NAMES(GameState, {GameState::Default, "Default"}, {GameState::Pause, "Pause"})

enum class GameMode : int { Default = 0, KillThem = 1 };
ENG_ENUM_NAMES(GameMode, {GameMode::Default, "Default"}, {GameMode::KillThem, "KillThem"})

// What a touch does now.
enum class Gameplay : int { None = 0, Ingame = 1, Power = 2, Tool = 3, Spawn = 4, Remove = 5, Control = 6 };
ENG_ENUM_NAMES(Gameplay, {Gameplay::None, "None"}, {Gameplay::Ingame, "Ingame"}, {Gameplay::Power, "Power"},
               {Gameplay::Tool, "Tool"}, {Gameplay::Spawn, "Spawn"}, {Gameplay::Remove, "Remove"},
               {Gameplay::Control, "Control"})

// A body part's state.
enum class CharacterState : int { Strong = 0, Normal = 1, Dead = 2, Destroy = 3 };
ENG_ENUM_NAMES(CharacterState, {CharacterState::Strong, "Strong"}, {CharacterState::Normal, "Normal"},
               {CharacterState::Dead, "Dead"}, {CharacterState::Destroy, "Destroy"})

// Where a body part sits.
enum class CharacterPosition : int { Head = 0, Body = 1, Arm = 2, Leg = 3 };
ENG_ENUM_NAMES(CharacterPosition, {CharacterPosition::Head, "Head"}, {CharacterPosition::Body, "Body"},
               {CharacterPosition::Arm, "Arm"}, {CharacterPosition::Leg, "Leg"})

// A body part that carries a balancer.
enum class CharacterSupport : int { Normal = 0, Balance = 1 };
ENG_ENUM_NAMES(CharacterSupport, {CharacterSupport::Normal, "Normal"}, {CharacterSupport::Balance, "Balance"})

// A body part whose joint releases when it dies.
enum class CharacterJoint : int { Normal = 0, Connect = 1 };
ENG_ENUM_NAMES(CharacterJoint, {CharacterJoint::Normal, "Normal"}, {CharacterJoint::Connect, "Connect"})

// The titan skill buttons; SkillFourth is the fly toggle.
enum class CharacterSkills : int { None = 0, SkillFirst = 1, SkillSecond = 2, SkillThird = 3, SkillFourth = 4 };
ENG_ENUM_NAMES(CharacterSkills, {CharacterSkills::None, "None"}, {CharacterSkills::SkillFirst, "SkillFirst"},
               {CharacterSkills::SkillSecond, "SkillSecond"}, {CharacterSkills::SkillThird, "SkillThird"},
               {CharacterSkills::SkillFourth, "SkillFourth"})

// Titan effects sent to every object.
enum class TitanSkill : int { BlackHole = 0, MapLaser = 1, MapLaserHole = 2, StunDown = 3 };
ENG_ENUM_NAMES(TitanSkill, {TitanSkill::BlackHole, "BlackHole"}, {TitanSkill::MapLaser, "MapLaser"},
               {TitanSkill::MapLaserHole, "MapLaserHole"}, {TitanSkill::StunDown, "StunDown"})

// Broken: the object was destroyed, exploded or died.
enum class UtilityState : int { Normal = 0, Broken = 1 };
ENG_ENUM_NAMES(UtilityState, {UtilityState::Normal, "Normal"}, {UtilityState::Broken, "Broken"})

enum class DragState : int { None = 0, Selection = 1 };
ENG_ENUM_NAMES(DragState, {DragState::None, "None"}, {DragState::Selection, "Selection"})

enum class PowerType : int {
  None = 0,
  Wind = 1,
  Gravity = 2,
  Lighting = 3,
  Fire = 4,
  Ice = 5,
  Water = 6,
  Laser = 7,
  Teleport = 8,
  Acid = 9,
};
ENG_ENUM_NAMES(PowerType, {PowerType::None, "None"}, {PowerType::Wind, "Wind"}, {PowerType::Gravity, "Gravity"},
               {PowerType::Lighting, "Lighting"}, {PowerType::Fire, "Fire"}, {PowerType::Ice, "Ice"},
               {PowerType::Water, "Water"}, {PowerType::Laser, "Laser"}, {PowerType::Teleport, "Teleport"},
               {PowerType::Acid, "Acid"})

enum class ToolType : int { None = 0, Rope = 1, Wood = 2, Steel = 3, Spring = 4, Bandage = 5 };
ENG_ENUM_NAMES(ToolType, {ToolType::None, "None"}, {ToolType::Rope, "Rope"}, {ToolType::Wood, "Wood"},
               {ToolType::Steel, "Steel"}, {ToolType::Spring, "Spring"}, {ToolType::Bandage, "Bandage"})

enum class ToolPoint : int { OnePoint = 0, TwoPoint = 1 };
ENG_ENUM_NAMES(ToolPoint, {ToolPoint::OnePoint, "OnePoint"}, {ToolPoint::TwoPoint, "TwoPoint"})

// Item category; characters and titans are None.
enum class WeaponType : int {
  Melee = 0,
  Gun = 1,
  Explosives = 2,
  Vehicle = 3,
  Material = 4,
  Biohazard = 5,
  None = 6,
  Machine = 7,
  Action = 8,
};
ENG_ENUM_NAMES(WeaponType, {WeaponType::Melee, "Melee"}, {WeaponType::Gun, "Gun"},
               {WeaponType::Explosives, "Explosives"}, {WeaponType::Vehicle, "Vehicle"},
               {WeaponType::Material, "Material"}, {WeaponType::Biohazard, "Biohazard"}, {WeaponType::None, "None"},
               {WeaponType::Machine, "Machine"}, {WeaponType::Action, "Action"})

// The effect an area hit, a bullet or a melee weapon carries.
enum class ParticleType : int { None = 0, Fire = 1, Ice = 2, Lighting = 3, BlackHole = 4, Biohazard = 5 };
ENG_ENUM_NAMES(ParticleType, {ParticleType::None, "None"}, {ParticleType::Fire, "Fire"}, {ParticleType::Ice, "Ice"},
               {ParticleType::Lighting, "Lighting"}, {ParticleType::BlackHole, "BlackHole"},
               {ParticleType::Biohazard, "Biohazard"})

enum class Melee : int { Damage = 0, Force = 1 };
ENG_ENUM_NAMES(Melee, {Melee::Damage, "Damage"}, {Melee::Force, "Force"})

// Damage at the contact point, or an area hit of radius 2 there.
enum class DamageType : int { Damage = 0, AreaDamage = 1 };
ENG_ENUM_NAMES(DamageType, {DamageType::Damage, "Damage"}, {DamageType::AreaDamage, "AreaDamage"})

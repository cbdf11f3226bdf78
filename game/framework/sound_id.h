// The ids of the game's sound effects and music pieces; the sound and music tables are keyed by
// them.
#pragma once

#include "engine/core/enum_table.h"

// The values run from 0 to 29 without a gap. A new id needs its own enumerator here, a higher
// kSoundCount and an entry in the name list below.
enum class Sound : int {
  Spawned = 0,
  RagdollHit = 1,
  AK47 = 2,
  Sniper = 3,
  Shotgun = 4,
  Pistol = 5,
  Bow = 6,
  RobotHit = 7,
  SpawnedRagdoll = 8,
  SpawnedRobot = 9,
  TankT90 = 10,
  Cyberpunk = 11,
  Click = 12,
  Wall = 13,
  Laser = 14,
  Scifi = 15,
  LaserLoop = 16,
  SwordSlash = 17,
  BlackHole = 18,
  Catapult = 19,
  AcidExplosion = 20,
  Liquid = 21,
  Tap = 22,
  MachineSwitch = 23,
  PumpkinHop = 24,
  TeslaZap = 25,
  TrapSnap = 26,
  MaterialBreak = 27,
  GlassBreak = 28,
  SyringeInject = 29,
};
// One more than the last id, SyringeInject = 29, so an array of this size can be indexed by each
// id.
inline constexpr int kSoundCount = 30;

// SoundManager's table builder puts these names into its log message when an id is repeated.
ENG_ENUM_NAMES(Sound, {Sound::Spawned, "Spawned"}, {Sound::RagdollHit, "RagdollHit"}, {Sound::AK47, "AK47"},
               {Sound::Sniper, "Sniper"}, {Sound::Shotgun, "Shotgun"}, {Sound::Pistol, "Pistol"},
               {Sound::Bow, "Bow"}, {Sound::RobotHit, "RobotHit"}, {Sound::SpawnedRagdoll, "SpawnedRagdoll"},
               {Sound::SpawnedRobot, "SpawnedRobot"}, {Sound::TankT90, "TankT90"},
               {Sound::Cyberpunk, "Cyberpunk"}, {Sound::Click, "Click"}, {Sound::Wall, "Wall"},
               {Sound::Laser, "Laser"}, {Sound::Scifi, "Scifi"}, {Sound::LaserLoop, "LaserLoop"},
               {Sound::SwordSlash, "SwordSlash"}, {Sound::BlackHole, "BlackHole"},
               {Sound::Catapult, "Catapult"}, {Sound::AcidExplosion, "AcidExplosion"},
               {Sound::Liquid, "Liquid"}, {Sound::Tap, "Tap"},
               {Sound::MachineSwitch, "MachineSwitch"}, {Sound::PumpkinHop, "PumpkinHop"},
               {Sound::TeslaZap, "TeslaZap"}, {Sound::TrapSnap, "TrapSnap"},
               {Sound::MaterialBreak, "MaterialBreak"}, {Sound::GlassBreak, "GlassBreak"},
               {Sound::SyringeInject, "SyringeInject"})

enum class Music : int {
  // MusicManager::Start asks for this piece when its table has any rows.
  Login = 0,
  Main = 1,
};
// Must grow with Music: ids 0 and 1 make 2.
inline constexpr int kMusicCount = 2;

ENG_ENUM_NAMES(Music, {Music::Login, "Login"}, {Music::Main, "Main"})

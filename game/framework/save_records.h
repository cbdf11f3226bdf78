// The two records the game keeps its progress in, held in memory for the whole run and stored as
// save files by RuntimeStorageData. Every field is saved with its name as the JSON key, in
// declaration order; enumerations as their integers.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/json_record.h"
#include "game/framework/pool_name.h"

// A random identifier made once per installation and kept in the stored settings; it stands for
// the player's record, never for the hardware.
std::string PlayerIdentifier();

// The QCoin balance after a change, added in 64 bits: nullopt when the result would fall below 0 or
// past the int range, so the change is refused instead of wrapping.
std::optional<int> CoinBalanceAfter(int balance, int change);

struct PlayerSerializable {
  // Upgrade level of one KillThem weapon.
  struct ItemLevel {
    PoolName Id = PoolName::None;
    int Level = 0;
    ItemLevel() = default;
    ItemLevel(PoolName id, int level) : Id(id), Level(level) {}
    bool operator==(const ItemLevel&) const = default;
  };

  PlayerSerializable();

  std::string Id;                    // set when the record is made; nothing else reads it
  int Gold = 0;                      // the QCoin balance
  std::string Language = "English";  // Name of the chosen language
  std::vector<std::string> TitanSkills;  // titan skills bought with QCoin
  std::vector<ItemLevel> ItemLevels;     // upgrade levels of the KillThem weapons

  // Whether an ItemLevels entry exists for the id.
  bool IsItemData(PoolName id) const;
  // The first entry for the id, or nullptr.
  ItemLevel* GetItemData(PoolName id);
  const ItemLevel* GetItemData(PoolName id) const;
  bool IsTitanSkillId(const std::string& id) const;
  // Appends the id unless it is already there.
  void AddTitanSkillId(const std::string& id);

  bool operator==(const PlayerSerializable&) const = default;
};
ENG_JSON_RECORD(PlayerSerializable::ItemLevel, Id, Level)
ENG_JSON_RECORD(PlayerSerializable, Id, Gold, Language, TitanSkills, ItemLevels)

struct SoundSerializable {
  bool isSound = true;      // the music player mutes itself when false
  float volumeSound = 1.0f; // the settings slider
  bool isMusic = true;
  float volumeMusic = 1.0f;
  bool isVibrate = true;

  bool operator==(const SoundSerializable&) const = default;
};
ENG_JSON_RECORD(SoundSerializable, isSound, volumeSound, isMusic, volumeMusic, isVibrate)

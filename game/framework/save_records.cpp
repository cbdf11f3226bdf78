/*
 * Creates the stored player identifier, checks coin changes and searches a player record's item
 * and skill lists. Constructing a PlayerSerializable calls PlayerIdentifier, which reads the
 * settings and, when no identifier is stored, writes a new one there.
 */
#include "game/framework/save_records.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>

#include "engine/core/settings.h"

namespace {
const char* const kPlayerIdKey = "PlayerId";

// A version 4 UUID from the operating system's entropy (not the game's seeded generator, which
// would hand every seeded run the same identifier).
std::string MakeUuidV4() {
  std::random_device rd;
  unsigned char b[16];
  for (int i = 0; i < 16; i += 4) {
    unsigned v = rd();
    // Each 32-bit draw fills four bytes, lowest first: 0x11223344 gives 44, 33, 22, 11.
    for (int k = 0; k < 4; ++k) b[i + k] = static_cast<unsigned char>(v >> (8 * k));
  }
  // The high half of byte 6 carries the version: 0xA7 becomes 0x47.
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
  // The top two bits of byte 8 become 10, the variant: 0xC5 becomes 0x85.
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
  // Room for 32 hex digits, 4 hyphens and the terminating zero.
  char out[37];
  std::snprintf(out, sizeof out, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
                b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  return out;
}
}  // namespace

std::string PlayerIdentifier() {
  std::string id = eng::Settings::GetString(kPlayerIdKey);
  if (id.empty()) {
    id = MakeUuidV4();
    eng::Settings::SetString(kPlayerIdKey, id);
  }
  return id;
}

std::optional<int> CoinBalanceAfter(int balance, int change) {
  // 2147483647 plus 1 stays 2147483648 here and is refused; in int it would overflow.
  int64_t next = static_cast<int64_t>(balance) + static_cast<int64_t>(change);
  if (next < 0 || next > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(next);
}

PlayerSerializable::PlayerSerializable() : Id(PlayerIdentifier()) {}

bool PlayerSerializable::IsItemData(PoolName id) const { return GetItemData(id) != nullptr; }

// The pointer goes into ItemLevels, so adding or removing entries can make it dangle.
PlayerSerializable::ItemLevel* PlayerSerializable::GetItemData(PoolName id) {
  for (auto& e : ItemLevels)
    if (e.Id == id) return &e;
  return nullptr;
}

const PlayerSerializable::ItemLevel* PlayerSerializable::GetItemData(PoolName id) const {
  for (const auto& e : ItemLevels)
    if (e.Id == id) return &e;
  return nullptr;
}

bool PlayerSerializable::IsTitanSkillId(const std::string& id) const {
  return std::find(TitanSkills.begin(), TitanSkills.end(), id) != TitanSkills.end();
}

void PlayerSerializable::AddTitanSkillId(const std::string& id) {
  if (!IsTitanSkillId(id)) TitanSkills.push_back(id);
}

/*
 * Reads and changes the gold in the runtime player record, which is created with default values on
 * first use, so callers need not check that one exists.
 */
#include "game/ui/coin_purse.h"

#include "game/framework/runtime_storage_data.h"

namespace coin_purse {

namespace {
PlayerSerializable& Player() {
  if (!RuntimeStorageData::Player) RuntimeStorageData::Player = PlayerSerializable{};
  return *RuntimeStorageData::Player;
}
}  // namespace

int Balance() { return Player().Gold; }

bool IsEnough(int value) { return Player().Gold >= value; }

bool Change(int change) {
  PlayerSerializable& p = Player();
  const auto after = CoinBalanceAfter(p.Gold, change);
  if (!after) return false;
  p.Gold = *after;
  return true;
}

}  // namespace coin_purse

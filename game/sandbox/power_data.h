// The record of one power broadcast, copied on every pass: which power, how strong, how far, where
// the cursor was and how much it hurts. The all-zero record (type None) means no power acts. The
// powers' system names it PowerSysterm::PowerData (an alias of this type).
#pragma once

#include "engine/math/vector.h"
#include "game/sandbox/enum_variable.h"

struct PowerData {
  ::PowerType PowerType = ::PowerType::None;
  float PowerScale = 0.0f;       // strength factor
  float PowerSize = 0.0f;        // radius of action
  eng::Vector2 PowerPosition;    // the cursor's world position at the broadcast
  float Damage = 0.0f;           // damage of one hit
  float DamagePerSecond = 0.0f;  // damage per second of a lasting effect

  bool operator==(const PowerData&) const = default;
};

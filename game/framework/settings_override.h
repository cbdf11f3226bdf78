// SettingsOverride: booleans in the stored settings, kept as the integers 1 and 0. The keys belong
// to the code that uses them.
#pragma once

#include <string>

#include "engine/core/settings.h"

struct SettingsOverride : eng::Settings {
  // True when the stored integer (default 1 or 0) is not 0.
  static bool GetBool(const std::string& key, bool defaultValue = false) {
    return GetInt(key, defaultValue ? 1 : 0) != 0;
  }
  static void SetBool(const std::string& key, bool value) { SetInt(key, value ? 1 : 0); }
};

// The ad-unit table: every advertisement the kit can show is one row keyed by an AD_TYPE value.
// The key alone decides the back-end (an odd key / 10 is the native overlay, an even one the
// network), the format and the decorator.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/enum_table.h"

namespace qvkit::ads::main {

// The numbers are a layout, not a plain count. Each block of ten is one family, and an odd block
// is the native counterpart of the even block before it, as 90 BANNER_NATIVE is to 80 BANNER. The
// last digit tells the variants of a family apart, counting from 0. A new variant must stay within
// its block: 89 would still be a network banner, but 90 counts as native.
enum class AD_TYPE : int32_t {
  INTER_FORCE = 0, INTER_FORCE_2 = 1, INTER_FORCE_3 = 2,
  INTER_FORCE_NATIVE = 10, INTER_FORCE_NATIVE_2 = 11, INTER_FORCE_NATIVE_3 = 12,
  INTER_OPEN = 20, INTER_OPEN_2 = 21, INTER_OPEN_3 = 22,
  INTER_OPEN_NATIVE = 30, INTER_OPEN_NATIVE_2 = 31, INTER_OPEN_NATIVE_3 = 32,
  REWARD_ITEM = 40, REWARD_ITEM_2 = 41, REWARD_ITEM_3 = 42,
  REWARD_ITEM_NATIVE = 50, REWARD_ITEM_NATIVE_2 = 51, REWARD_ITEM_NATIVE_3 = 52,
  OPEN_AD = 60, OPEN_AD_2 = 61,
  OPEN_AD_NATIVE = 70, OPEN_AD_NATIVE_2 = 71,
  BANNER = 80, BANNER_2 = 81,
  BANNER_NATIVE = 90, BANNER_NATIVE_2 = 91,
  OPEN_AD_FIRST = 100,
  OPEN_AD_FIRST_NATIVE = 110, OPEN_AD_FIRST_NATIVE_2 = 111,
  BANNER_COLLAPSE = 120,
  BANNER_COLLAPSE_NATIVE = 130, BANNER_COLLAPSE_NATIVE_2 = 131, BANNER_COLLAPSE_NATIVE_3 = 132,
};

// Pairs each AD_TYPE value with its own spelling; a value added to the enum needs its pair here
// too.
ENG_ENUM_NAMES(AD_TYPE, {AD_TYPE::INTER_FORCE, "INTER_FORCE"}, {AD_TYPE::INTER_FORCE_2, "INTER_FORCE_2"},
               {AD_TYPE::INTER_FORCE_3, "INTER_FORCE_3"}, {AD_TYPE::INTER_FORCE_NATIVE, "INTER_FORCE_NATIVE"},
               {AD_TYPE::INTER_FORCE_NATIVE_2, "INTER_FORCE_NATIVE_2"},
               {AD_TYPE::INTER_FORCE_NATIVE_3, "INTER_FORCE_NATIVE_3"}, {AD_TYPE::INTER_OPEN, "INTER_OPEN"},
               {AD_TYPE::INTER_OPEN_2, "INTER_OPEN_2"}, {AD_TYPE::INTER_OPEN_3, "INTER_OPEN_3"},
               {AD_TYPE::INTER_OPEN_NATIVE, "INTER_OPEN_NATIVE"}, {AD_TYPE::INTER_OPEN_NATIVE_2, "INTER_OPEN_NATIVE_2"},
               {AD_TYPE::INTER_OPEN_NATIVE_3, "INTER_OPEN_NATIVE_3"}, {AD_TYPE::REWARD_ITEM, "REWARD_ITEM"},
               {AD_TYPE::REWARD_ITEM_2, "REWARD_ITEM_2"}, {AD_TYPE::REWARD_ITEM_3, "REWARD_ITEM_3"},
               {AD_TYPE::REWARD_ITEM_NATIVE, "REWARD_ITEM_NATIVE"},
               {AD_TYPE::REWARD_ITEM_NATIVE_2, "REWARD_ITEM_NATIVE_2"},
               {AD_TYPE::REWARD_ITEM_NATIVE_3, "REWARD_ITEM_NATIVE_3"}, {AD_TYPE::OPEN_AD, "OPEN_AD"},
               {AD_TYPE::OPEN_AD_2, "OPEN_AD_2"}, {AD_TYPE::OPEN_AD_NATIVE, "OPEN_AD_NATIVE"},
               {AD_TYPE::OPEN_AD_NATIVE_2, "OPEN_AD_NATIVE_2"}, {AD_TYPE::BANNER, "BANNER"},
               {AD_TYPE::BANNER_2, "BANNER_2"}, {AD_TYPE::BANNER_NATIVE, "BANNER_NATIVE"},
               {AD_TYPE::BANNER_NATIVE_2, "BANNER_NATIVE_2"}, {AD_TYPE::OPEN_AD_FIRST, "OPEN_AD_FIRST"},
               {AD_TYPE::OPEN_AD_FIRST_NATIVE, "OPEN_AD_FIRST_NATIVE"},
               {AD_TYPE::OPEN_AD_FIRST_NATIVE_2, "OPEN_AD_FIRST_NATIVE_2"},
               {AD_TYPE::BANNER_COLLAPSE, "BANNER_COLLAPSE"}, {AD_TYPE::BANNER_COLLAPSE_NATIVE, "BANNER_COLLAPSE_NATIVE"},
               {AD_TYPE::BANNER_COLLAPSE_NATIVE_2, "BANNER_COLLAPSE_NATIVE_2"},
               {AD_TYPE::BANNER_COLLAPSE_NATIVE_3, "BANNER_COLLAPSE_NATIVE_3"})

enum class BANNER_TYPE : int32_t { ADAPTIVE = 0, BANNER = 1, MEDIUM_RECTANGLE = 2, IABBANNER = 3, LEADERBOARD = 4 };
enum class NATIVE_TEMPLATE_TYPE : uint8_t {
  DEFAULT = 0, FULLSCREEN_MEDIA_2 = 1, FULLSCREEN_FAN = 2, FULLSCREEN_BANNER = 3, FULLSCREEN_ORIGIN = 4, FULLSCREEN_ORIGIN_2 = 5
};
// The numbers do not follow the names, INTER_1 being 3, so one cannot be computed from the other.
enum class NATIVE_LAYOUT_QUIT_INTER : uint8_t { DEFAULT = 0, INTER_2 = 1, INTER_3 = 2, INTER_1 = 3 };

// IsNative divides this number by ten: 132 gives 13, odd, so native; 120 gives 12, even, so
// network.
inline int Key(AD_TYPE t) { return static_cast<int>(t); }
// Odd family: the native overlay.
inline bool IsNative(AD_TYPE t) { return (Key(t) / 10) % 2 == 1; }

struct AdUnitConfig {
  AD_TYPE ad_type = AD_TYPE::INTER_FORCE;
  std::string ad_id_android;
  std::string ad_id_ios;
  // When set, the test copy replaces the second pair of ids along with the first.
  bool is_multi_ad = false;
  std::string ad_id_android_2;
  std::string ad_id_ios_2;
  bool removable = false;
  bool preload_ad = false;
  bool reload_on_fail = true;
  int time_close_native = 3;
  NATIVE_LAYOUT_QUIT_INTER layout_quit_native = NATIVE_LAYOUT_QUIT_INTER::DEFAULT;
  NATIVE_TEMPLATE_TYPE layout_template_native = NATIVE_TEMPLATE_TYPE::DEFAULT;
  bool layout_support_media = true;
  bool has_close = true;
  bool use_only_portrait = false;

  // Both accessors read the Android columns and return references into the row, which must outlive
  // them.
  const std::string& ad_id() const { return ad_id_android; }
  const std::string& ad_id_2() const { return ad_id_android_2; }
};

class AdsScriptableObj {
 public:
  bool use_test_ad = false;
  // The test copy is taken from these rows once, so fill them before the first call in test mode;
  // later edits do not reach it.
  std::vector<AdUnitConfig> AdUnitConfigs;

  // The rows in use: the test copy in test mode (built once), else the real rows.
  const std::vector<AdUnitConfig>& GetAdUnitConfigs();
  // Copies each row with its type and options and swaps in sample ids, leaving AdUnitConfigs
  // unchanged.
  std::vector<AdUnitConfig> BuildTestAdUnitConfigs() const;
  // Checks for a native family first and only then the ranges of 20, since those span both: 90
  // lies in 80 to 99 but gets the native sample, while 81 gets the banner one.
  static std::string GetTestAdUnitId(AD_TYPE key);

 private:
  // Empty until the first call in test mode; the optional tells "not built yet" from "built with
  // no rows".
  std::optional<std::vector<AdUnitConfig>> AdUnitConfigsTest;
};

}  // namespace qvkit::ads::main

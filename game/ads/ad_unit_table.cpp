#include "game/ads/ad_unit_table.h"

namespace qvkit::ads::main {

namespace {
// Sample units of our stand-in network, one per format (the stand-in fills any id).
constexpr const char* kTestNative = "stand-in/sample-native";
constexpr const char* kTestBanner = "stand-in/sample-adaptive-banner";
constexpr const char* kTestRewarded = "stand-in/sample-rewarded";
constexpr const char* kTestAppOpen = "stand-in/sample-app-open";
constexpr const char* kTestInterstitial = "stand-in/sample-interstitial";
}  // namespace

std::string AdsScriptableObj::GetTestAdUnitId(AD_TYPE key) {
  const int k = Key(key);
  if (IsNative(key)) return kTestNative;
  // Network banners of both banner ranges get the banner sample: an interstitial id would make a
  // banner that never loads.
  if ((k >= 80 && k < 100) || (k >= 120 && k < 140)) return kTestBanner;
  if (k >= 40 && k < 60) return kTestRewarded;
  if (k >= 60 && k < 80) return kTestAppOpen;
  return kTestInterstitial;
}

std::vector<AdUnitConfig> AdsScriptableObj::BuildTestAdUnitConfigs() const {
  std::vector<AdUnitConfig> out;
  out.reserve(AdUnitConfigs.size());
  for (const AdUnitConfig& row : AdUnitConfigs) {
    AdUnitConfig c = row;
    c.ad_id_android = c.ad_id_ios = GetTestAdUnitId(row.ad_type);
    if (row.is_multi_ad) c.ad_id_android_2 = c.ad_id_ios_2 = c.ad_id_android;
    out.push_back(std::move(c));
  }
  return out;
}

const std::vector<AdUnitConfig>& AdsScriptableObj::GetAdUnitConfigs() {
  if (!use_test_ad) return AdUnitConfigs;
  if (!AdUnitConfigsTest) AdUnitConfigsTest = BuildTestAdUnitConfigs();
  return *AdUnitConfigsTest;
}

}  // namespace qvkit::ads::main

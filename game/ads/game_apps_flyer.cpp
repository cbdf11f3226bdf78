#include "game/ads/game_apps_flyer.h"

#include "engine/core/log.h"
#include "engine/core/settings.h"
#include "engine/core/text.h"
#include "engine/services/consent_sdk.h"

namespace quorvex {

namespace {
// The value the build ships with; a deployment overrides it in its settings.
constexpr const char* kDefaultDevKey = "Vt3kWm8RpLx2Nc7BzQa5Ef";

void Report(std::vector<std::pair<std::string, std::string>> params, double revenue, const std::string& currency) {
  eng::services::AdRevenueData data;
  data.monetizationNetwork = "admob";
  data.mediationNetwork = eng::services::MediationNetwork::GoogleAdMob;
  data.currencyIso4217Code = currency;
  data.eventRevenue = revenue / static_cast<double>(GameAppsFlyer::microvalue);
  eng::services::AttributionSdk::Get().LogAdRevenue(data, std::move(params));
}
}  // namespace

GameAppsFlyer::GameAppsFlyer() {
  devKey = eng::Settings::GetString(kDevKeySetting, kDefaultDevKey);
  appID = eng::Settings::GetString(kAppIdSetting, "com.ragyard.sandbox");
}

GameAppsFlyer::~GameAppsFlyer() = default;

void GameAppsFlyer::Start() {
  auto& sdk = eng::services::AttributionSdk::Get();
  sdk.InitSDK(devKey, appID, this);
  sdk.StartSDK();
}

void GameAppsFlyer::OnDestroy() {
  auto& sdk = eng::services::AttributionSdk::Get();
  sdk.ForgetListener(this);
}

void GameAppsFlyer::SendAdRevenue(double revenue, const std::string& currency) {
  std::string region = eng::services::DeviceRegionCode();
  Report({{"country", region}, {"placement", "place"}}, revenue, currency);
  eng::Log::Info(eng::Format("[AppsFlyer] Logged Ad Revenue: {0} {1}",
                             eng::ToText(revenue / static_cast<double>(microvalue)), currency));
}

void GameAppsFlyer::SendAdRevenue(const std::string& ad_unit, const std::string& ad_type, double revenue,
                                  const std::string& currency) {
  std::string region = eng::services::DeviceRegionCode();
  Report({{"country", region}, {"ad_unit", ad_unit}, {"ad_type", ad_type}, {"placement", "place"}}, revenue, currency);
  eng::Log::Info(eng::Format("[AppsFlyer] Logged Ad Revenue: {0} {1}, type: {2}, unit: {3}",
                             eng::ToText(revenue / static_cast<double>(microvalue)), currency, ad_type, ad_unit));
}

void GameAppsFlyer::onConversionDataSuccess(const std::string& conversionData) {
  eng::services::AttributionSdk::Get().SendLog("didReceiveConversionData", conversionData);
  _initialized = true;
}

void GameAppsFlyer::onConversionDataFail(const std::string& error) {
  eng::services::AttributionSdk::Get().SendLog("didReceiveConversionDataWithError", error);
}

void GameAppsFlyer::onAppOpenAttribution(const std::string& attributionData) {
  eng::services::AttributionSdk::Get().SendLog("onAppOpenAttribution", attributionData);
}

void GameAppsFlyer::onAppOpenAttributionFailure(const std::string& error) {
  eng::services::AttributionSdk::Get().SendLog("onAppOpenAttributionFailure", error);
}

}  // namespace quorvex

// Starts the attribution SDK and reports the revenue of every paid ad impression to it.
// The developer key is a deployment setting ("attribution.dev_key"), read at start and never
// logged or shown.
#pragma once

#include <atomic>
#include <string>

#include "engine/core/object.h"
#include "engine/services/attribution_sdk.h"

namespace quorvex {

class GameAppsFlyer : public eng::Component, public eng::services::IConversionListener {
 public:
  static constexpr const char* kDevKeySetting = "attribution.dev_key";
  static constexpr const char* kAppIdSetting = "attribution.app_id";

  GameAppsFlyer();
  ~GameAppsFlyer() override;
  std::string TypeName() const override { return "GameAppsFlyer"; }

  std::string devKey;  // from the deployment setting
  std::string appID;
  bool initialized() const { return _initialized.load(); }

  void Start() override;
  void OnDestroy() override;

  // One paid impression: revenue in micros of the currency unit.
  static void SendAdRevenue(double revenue, const std::string& currency);
  static void SendAdRevenue(const std::string& ad_unit, const std::string& ad_type, double revenue,
                            const std::string& currency);
  static constexpr float microvalue = 1000000.0f;

  void onConversionDataSuccess(const std::string& conversionData) override;
  void onConversionDataFail(const std::string& error) override;
  void onAppOpenAttribution(const std::string& attributionData) override;
  void onAppOpenAttributionFailure(const std::string& error) override;

 private:
  std::atomic<bool> _initialized{false};
};

}  // namespace quorvex

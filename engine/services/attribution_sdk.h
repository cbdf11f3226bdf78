// Our stand-in for the attribution SDK: start-up with a developer key, an application id and a
// conversion listener, its own log lines and ad-revenue events, all recorded. Conversion data
// arrives (or fails) a while after the start. The key is kept, never logged.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/services/sim_world.h"

namespace eng::services {

class IConversionListener {
 public:
  virtual ~IConversionListener() = default;
  virtual void onConversionDataSuccess(const std::string& conversionData) = 0;
  virtual void onConversionDataFail(const std::string& error) = 0;
  virtual void onAppOpenAttribution(const std::string& attributionData) = 0;
  virtual void onAppOpenAttributionFailure(const std::string& error) = 0;
};

enum class MediationNetwork { None, GoogleAdMob, Custom };

struct AdRevenueData {
  std::string monetizationNetwork;
  MediationNetwork mediationNetwork = MediationNetwork::None;
  std::string currencyIso4217Code;
  double eventRevenue = 0;
};

struct RevenueEvent {
  AdRevenueData data;
  std::vector<std::pair<std::string, std::string>> parameters;  // in the order given
};

struct AttributionScenario {
  double conversionAfter = 1.0;
  bool conversionFails = false;
  Delivery delivery = Delivery::Main;
};

class AttributionSdk {
 public:
  static AttributionSdk& Get();
  AttributionScenario& scenario() { return scenario_; }

  void InitSDK(const std::string& devKey, const std::string& appId, IConversionListener* listener);
  void StartSDK();
  // The listener is going away: nothing more is delivered to it.
  void ForgetListener(IConversionListener* listener) {
    if (listener_ == listener) listener_ = nullptr;
  }
  void SendLog(const std::string& label, const std::string& text);
  void LogAdRevenue(const AdRevenueData& data, std::vector<std::pair<std::string, std::string>> parameters);

  const std::vector<RevenueEvent>& revenue() const { return revenue_; }
  const std::vector<std::pair<std::string, std::string>>& logs() const { return logs_; }
  bool started() const { return started_; }
  bool keyGiven() const { return !devKey_.empty(); }
  const std::string& appId() const { return appId_; }
  void ResetForTests();

 private:
  AttributionSdk() = default;
  AttributionScenario scenario_;
  std::string devKey_, appId_;
  IConversionListener* listener_ = nullptr;
  bool started_ = false;
  std::vector<RevenueEvent> revenue_;
  std::vector<std::pair<std::string, std::string>> logs_;
};

}  // namespace eng::services

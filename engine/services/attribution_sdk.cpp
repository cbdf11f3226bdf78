/*
 * Records attribution calls in memory and plays back one scripted conversion result per StartSDK.
 * InitSDK must come first, since StartSDK delivers to the listener it finds registered and
 * schedules nothing when there is none.
 */
#include "engine/services/attribution_sdk.h"

#include "engine/core/log.h"

namespace eng::services {

AttributionSdk& AttributionSdk::Get() {
  static AttributionSdk a;
  return a;
}

void AttributionSdk::InitSDK(const std::string& devKey, const std::string& appId, IConversionListener* listener) {
  devKey_ = devKey;
  appId_ = appId;
  listener_ = listener;
}

void AttributionSdk::StartSDK() {
  started_ = true;
  IConversionListener* l = listener_;
  if (!l) return;
  // The outcome is fixed at the start, but the listener may change during the delay: after
  // ForgetListener, ResetForTests or an InitSDK with another listener, the pending delivery
  // returns without touching the old pointer, which is not owned.
  const bool fails = scenario_.conversionFails;
  // The listener is a scene component: deliver on the main thread only while it is still ours.
  SimWorld::Get().After(scenario_.conversionAfter, scenario_.delivery, [this, l, fails] {
    if (listener_ != l) return;
    if (fails)
      l->onConversionDataFail("stand-in: no conversion data");
    else
      l->onConversionDataSuccess("{\"af_status\":\"Organic\",\"is_first_launch\":true}");
  });
}

void AttributionSdk::SendLog(const std::string& label, const std::string& text) {
  logs_.emplace_back(label, text);
  Log::Info("[Attribution stand-in] " + label + ": " + text);
}

void AttributionSdk::LogAdRevenue(const AdRevenueData& data, std::vector<std::pair<std::string, std::string>> parameters) {
  revenue_.push_back({data, std::move(parameters)});
}

void AttributionSdk::ResetForTests() {
  scenario_ = {};
  devKey_.clear();
  appId_.clear();
  listener_ = nullptr;
  started_ = false;
  revenue_.clear();
  logs_.clear();
}

}  // namespace eng::services

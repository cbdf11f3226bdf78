// Start-up of the mobile-ads network (which mediates the other networks) and the hub every paid
// impression of every back-end passes through on its way to attribution.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/services/mobile_ads.h"
#include "game/ads/ads_contracts.h"

namespace qvkit::ads::admob {

using AdValue = eng::services::AdValue;
using ResponseInfo = eng::services::ResponseInfo;

// The record of one paid impression.
struct AdPaidInfo {
  static constexpr const char* FormatBanner = "banner";
  static constexpr const char* FormatInterstitial = "interstitial";
  static constexpr const char* FormatRewarded = "rewarded";
  static constexpr const char* FormatRewardedInterstitial = "rewarded interstitial";
  static constexpr const char* FormatNative = "native";
  static constexpr const char* FormatAppOpen = "splash";

  AdPaidInfo(eng::services::AdValue adValue, const std::optional<std::string>& adUnitId,
             const std::optional<std::string>& adFormat, std::optional<eng::services::ResponseInfo> responseInfo)
      : AdValue(std::move(adValue)),
        AdUnitId(adUnitId.value_or("")),
        AdFormat(adFormat.value_or("")),
        ResponseInfo(std::move(responseInfo)) {}

  eng::services::AdValue AdValue;
  std::string AdUnitId;  // empty when the id was absent
  std::string AdFormat;  // one of the format words; empty when absent
  std::optional<eng::services::ResponseInfo> ResponseInfo;  // none from the native overlay
};

// Prepares the ads SDK before consent is asked: its events are to reach the main thread.
class GoogleAdsConfig : public IConfigProvider {
 public:
  std::string TypeName() const override { return "GoogleAdsConfig"; }
  void RunConfig() override;
};

class GoogleAdsMediation : public IMediationProvider, public std::enable_shared_from_this<GoogleAdsMediation> {
 public:
  std::string TypeName() const override { return "GoogleAdsMediation"; }
  AdEvent& OnMediationInitializeCompleted() override { return onCompleted_; }
  // Starts the ads SDK; OnMediationInitializeCompleted follows on the main thread, whatever
  // status the SDK reports.
  void Initialize() override;

  static eng::ThreadSafeEvent<AdValue>& OnPaid();
  static eng::ThreadSafeEvent<AdPaidInfo>& OnPaidInfo();
  // Every adapter's paid handler calls this (on the main thread).
  static void RaisePaid(const AdValue& adValue, const std::optional<std::string>& adUnitId,
                        const std::optional<std::string>& adFormat, const std::optional<ResponseInfo>& responseInfo);
  static void ResetForTests();

 private:
  void OnInitCompleted();
  AdEvent onCompleted_;
};

}  // namespace qvkit::ads::admob

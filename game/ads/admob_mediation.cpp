/*
 * Starts the mobile-ads SDK and passes paid impressions on to static events. The completion of
 * Initialize comes back through RunOnMain to raise onCompleted_, while RaisePaid feeds OnPaid
 * first and OnPaidInfo second.
 */
#include "game/ads/admob_mediation.h"

#include "game/ads/kit_wait.h"

namespace qvkit::ads::admob {

void GoogleAdsConfig::RunConfig() { eng::services::MobileAds::Get().SetRaiseAdEventsOnMainThread(true); }

void GoogleAdsMediation::Initialize() {
  // Weak, so that a start still running neither keeps the provider alive nor calls into one
  // already destroyed.
  std::weak_ptr<GoogleAdsMediation> weak = weak_from_this();
  eng::services::MobileAds::Get().Initialize([weak](const std::map<std::string, std::string>&) {
    // The status is not read: a start with failing adapters still counts as completed.
    RunOnMain([weak] {
      if (auto self = weak.lock()) self->OnInitCompleted();
    });
  });
}

void GoogleAdsMediation::OnInitCompleted() {
  if (onCompleted_.count() > 0) onCompleted_.Raise();
}

eng::ThreadSafeEvent<AdValue>& GoogleAdsMediation::OnPaid() {
  // A function-local static is built on first use, so a subscriber in another file's static
  // initialiser finds it ready.
  static eng::ThreadSafeEvent<AdValue> e;
  return e;
}

eng::ThreadSafeEvent<AdPaidInfo>& GoogleAdsMediation::OnPaidInfo() {
  static eng::ThreadSafeEvent<AdPaidInfo> e;
  return e;
}

void GoogleAdsMediation::RaisePaid(const AdValue& adValue, const std::optional<std::string>& adUnitId,
                                   const std::optional<std::string>& adFormat,
                                   const std::optional<ResponseInfo>& responseInfo) {
  if (OnPaid().count() > 0) OnPaid().Raise(adValue);
  // The record is only built when somebody listens.
  if (OnPaidInfo().count() > 0) OnPaidInfo().Raise(AdPaidInfo(adValue, adUnitId, adFormat, responseInfo));
}

void GoogleAdsMediation::ResetForTests() {
  OnPaid().Clear();
  OnPaidInfo().Clear();
}

}  // namespace qvkit::ads::admob

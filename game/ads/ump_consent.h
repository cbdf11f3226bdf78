// Consent before the ad networks start. The start of the ads can never hang on the consent SDK:
// a watchdog covers the consent-information update and another the loading of the form, and
// OnDismissed is raised exactly once per request, whichever of answer, error or time-out comes
// first. While the form is on screen there is no time limit.
//
// UmpTcfConsent reads the consent strings the consent SDK keeps (TCF version 2) in the phone's
// preferences; the kit offers it to the game.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/services/consent_sdk.h"
#include "game/ads/ads_contracts.h"
#include "game/ads/kit_wait.h"

namespace qvkit::ads::admob {

using eng::services::ump::FormError;

class GoogleUMPConsent : public IConsentProvider, public std::enable_shared_from_this<GoogleUMPConsent> {
 public:
  static constexpr float UpdateTimeoutSeconds = 8.0f;
  static constexpr float LoadFormTimeoutSeconds = 8.0f;

  GoogleUMPConsent() = default;
  std::string TypeName() const override { return "GoogleUMPConsent"; }

  AdEvent& OnDismissed() override { return onDismissed_; }
  void RequestConsent() override;
  bool CanRequestAds() override;

  bool IsPrivacyOptionsRequired() const;
  void ShowPrivacyOptionsForm(std::function<void(std::optional<FormError>)> onDone);

  eng::services::ump::DebugGeography debugGeography = eng::services::ump::DebugGeography::EEA;

  bool requestInFlight() const { return requestInFlight_; }

 private:
  void StartWatchdog(float seconds);
  static void WatchForTimeout(float seconds, CancellationToken token, std::function<void()> callback);
  void OnConsentInfoUpdated(std::optional<FormError> error);
  void OnConsentFormLoaded(std::shared_ptr<eng::services::ump::ConsentForm> form, std::optional<FormError> error);
  void OnConsentDismissed(std::optional<FormError> error);
  void FireOnDismissed();
  void CancelWatchdog();

  AdEvent onDismissed_;
  bool requestInFlight_ = false;
  bool dismissedFired_ = false;
  std::unique_ptr<CancellationSource> timeoutCts_;
};

class UmpTcfConsent {
 public:
  static constexpr float ConsentWaitTimeoutSeconds = 60.0f;
  static constexpr float ConsentPollIntervalSeconds = 0.5f;
  static constexpr const char* KeyGdprApplies = "IABTCF_gdprApplies";
  static constexpr const char* KeyPurposeConsents = "IABTCF_PurposeConsents";
  static constexpr const char* KeyVendorConsents = "IABTCF_VendorConsents";

  static bool GdprApplies();
  static bool HasVendorConsent(int vendorId, const std::vector<int>* purposes, const std::string& logTag);
  // Completes (on the main thread) once the consent status is no longer "required", or after 60
  // seconds of waiting in steps of half a second.
  static void WaitForConsentAsync(std::function<void()> onDone);

  // Visible for tests.
  static bool HasTcfBit(const std::string& key, int id);

 private:
  static int ReadTcfInt(const std::string& key);
  static std::string ReadTcfString(const std::string& key);
  static std::shared_ptr<eng::services::Preferences> GetDefaultSharedPreferences();
};

}  // namespace qvkit::ads::admob

// Our stand-in for the outside consent service that the start scene's consent wrapper talks to:
// a consent-information update with its request, the consent status, whether ads may be requested,
// the consent form (loaded and shown when required) and the privacy-options form, and a reset.
//
// The stand-in answers on the real clock (it runs while the game is stood still) on the main
// thread, after `updateDelay` seconds (0.3 s on the desktop, where consent is not required). Its
// forms are answered by the scenario (or by a test calling Answer while a form is up). What it
// answers is set in code, or from the optional file <data>/services/consent.json, e.g.
//   {"status": "Required", "updateError": "", "hangUpdate": false, "formError": "", "answer": "consent"}
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace eng::services {

enum class ConsentStatus { Unknown = 0, NotRequired = 1, Required = 2, Obtained = 3 };
enum class DebugGeography { Disabled = 0, EEA = 1, NotEEA = 2, RegulatedUSState = 3, Other = 4 };
enum class PrivacyOptionsRequirementStatus { Unknown = 0, NotRequired = 1, Required = 2 };
const char* ConsentStatusName(ConsentStatus s);

struct ConsentDebugSettings {
  DebugGeography geography = DebugGeography::Disabled;
  std::vector<std::string> testDeviceHashedIds;
};

struct ConsentRequest {
  bool tagForUnderAgeOfConsent = false;
  std::optional<ConsentDebugSettings> debug;  // none: a plain request
};

// A failure the service reports; none means success.
using ConsentError = std::optional<std::string>;

class ConsentService {
 public:
  virtual ~ConsentService() = default;
  virtual void Update(const ConsentRequest& request, std::function<void(ConsentError)> done) = 0;
  virtual ConsentStatus status() const = 0;
  virtual bool canRequestAds() const = 0;
  virtual bool isConsentFormAvailable() const = 0;
  virtual void Reset() = 0;
  virtual void LoadAndShowConsentFormIfRequired(std::function<void(ConsentError)> done) = 0;
  virtual void ShowPrivacyOptionsForm(std::function<void(ConsentError)> done) = 0;
  virtual PrivacyOptionsRequirementStatus privacyOptionsRequirementStatus() const = 0;
};

struct ConsentScenario {
  ConsentStatus status = ConsentStatus::NotRequired;  // what an update finds
  std::string updateError;                            // non-empty: the update fails with it
  bool hangUpdate = false;                            // the update never answers
  float updateDelay = 0.3f;                           // real seconds
  std::string formError;                              // non-empty: showing the form fails with it
  bool answerForms = true;                            // false: a form waits for Answer()
  bool consent = true;                                // the scenario's answer to the consent form
  std::string privacyError;                           // non-empty: the privacy-options form fails
  PrivacyOptionsRequirementStatus privacy = PrivacyOptionsRequirementStatus::NotRequired;
};

class ConsentStandIn final : public ConsentService {
 public:
  ConsentStandIn();
  ~ConsentStandIn() override;

  ConsentScenario scenario;
  bool LoadScenarioFile(const std::string& path);

  void Update(const ConsentRequest& request, std::function<void(ConsentError)> done) override;
  ConsentStatus status() const override { return status_; }
  bool canRequestAds() const override;
  bool isConsentFormAvailable() const override { return formAvailable_; }
  void Reset() override;
  void LoadAndShowConsentFormIfRequired(std::function<void(ConsentError)> done) override;
  void ShowPrivacyOptionsForm(std::function<void(ConsentError)> done) override;
  PrivacyOptionsRequirementStatus privacyOptionsRequirementStatus() const override { return privacy_; }

  // A form is up and waiting for its answer.
  bool formShowing() const { return static_cast<bool>(pendingForm_); }
  // Answers the form that is up (consent or refusal); false when none is.
  bool Answer(bool consent);

  // What the game did.
  const std::vector<ConsentRequest>& requests() const { return requests_; }
  int resets() const { return resets_; }

 // Deliveries hold this, not the stand-in: once the stand-in is gone they do nothing.
  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
  ConsentStatus status_ = ConsentStatus::Unknown;
  bool formAvailable_ = false;
  bool refused_ = false;
  PrivacyOptionsRequirementStatus privacy_ = PrivacyOptionsRequirementStatus::Unknown;
  std::function<void(ConsentError)> pendingForm_;
  std::vector<ConsentRequest> requests_;
  int resets_ = 0;
};

ConsentService& Consent();
ConsentStandIn* ConsentStandInOrNull();
void SetConsent(std::unique_ptr<ConsentService> service);
void ResetConsentForTests();

}  // namespace eng::services

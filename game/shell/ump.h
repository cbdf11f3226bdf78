// Tarsel::UMP: the start scene's consent-gathering wrapper over the consent service. It can ask for
// a consent update, show the consent form when one is required and the privacy-options form, and
// reports every step as an analytics event. Its ready flag IsUMPReady is the loading screen's third
// gate. Nothing in the game starts a gathering, so the gate keeps the value the scene gives it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/services/consent_service.h"
#include "engine/ui/selectable.h"

namespace Tarsel {

class UMP : public eng::Component {
 public:
  std::string TypeName() const override { return "UMP"; }

  static inline eng::Ref<UMP> Instance;

  std::string logPrefix = "UMP ";
  bool IsUMPReady = false;
  bool CanRequestAds = false;
  bool HasUnknownError = false;
  bool isChecking = false;
  std::function<eng::Routine()> ContinuteLoadAd;
  eng::services::DebugGeography debugGeography = eng::services::DebugGeography::Disabled;
  std::vector<std::string> testDeviceIds;
  bool IsDisableOnEditor = true;

  // The gathering routine; starts it on the wrapper and returns its handle.
  eng::RoutineHandle StartGatherConsent(std::function<eng::Routine()> continuation);
  eng::Routine DOGatherConsent(std::function<eng::Routine()> continuation);
  void ResetConsentInformation();
  void ShowPrivacyOptionsForm(eng::Button* button, std::function<void(const std::string*)> onComplete);
  void LogAllConsentInformation();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // Forgets the kept instance (tests).
  static void ResetForTests() { Instance.Reset(); }

 private:
  std::string STATUS() const;
  void Send(const std::string& event) const;
  void OnUpdate(eng::services::ConsentError error);
  void OnForm(eng::services::ConsentError error);
  void StartContinuation();
  bool continuationStarted_ = false;
};

}  // namespace Tarsel

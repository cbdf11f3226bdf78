/*
 * Gathers the player's ad consent through the consent service and sends an analytics event at each
 * step. DOGatherConsent stops the clock, resets the stored consent, requests an update and then
 * polls the status once a frame, while the service's callbacks run OnUpdate and, if ads may not be
 * requested yet, OnForm. Either the poll or OnUpdate can finish a gathering: clearing isChecking
 * tells the poll to end, and continuationStarted_ keeps the continuation from starting twice. Both
 * finishing paths call LogAllConsentInformation before the continuation, because that call sets
 * the clock running again.
 */
#include "game/shell/ump.h"

#include "engine/core/log.h"
#include "engine/core/text.h"
#include "engine/core/time.h"
#include "game/shell/firebase_manager.h"

namespace Tarsel {

namespace svc = eng::services;

void UMP::Awake() {
  // The first wrapper stays registered; a later one removes its whole game object and returns
  // before it can replace Instance.
  if (UMP* kept = Instance.Get(); kept && kept != this) {
    eng::Object::DestroyImmediate(gameObject());
    return;
  }
  Instance = this;
  eng::Object::KeepAcrossLoads(gameObject());
}

void UMP::OnDestroy() {
  // A duplicate destroyed by Awake also gets here, and must not unregister the kept wrapper.
  if (Instance.Get() == this) Instance.Reset();
}

void UMP::Start() { CanRequestAds = svc::Consent().canRequestAds(); }

std::string UMP::STATUS() const { return eng::ToUpper(svc::ConsentStatusName(svc::Consent().status())); }

void UMP::Send(const std::string& event) const {
  if (FirebaseManager* f = FirebaseManager::Current()) f->LogUMP(event);
}

eng::RoutineHandle UMP::StartGatherConsent(std::function<eng::Routine()> continuation) {
  return eng::Routines::Start(this, DOGatherConsent(std::move(continuation)));
}

eng::Routine UMP::DOGatherConsent(std::function<eng::Routine()> continuation) {
  if (!Instance.Get()) {
    eng::Log::Error(logPrefix + "AdmobConsentController NULL");
    co_return;
  }
  // The game stands still while consent is gathered.
  eng::Time::SetTimeScale(0.0f);
  if (isChecking) {
    eng::Log::Error(logPrefix + STATUS() + " CHECKING");
    co_return;
  }
  isChecking = true;
  ResetConsentInformation();
  Send("ump_check");
  ContinuteLoadAd = std::move(continuation);
  // Rearms the once-only guard; without this a second gathering would never start its
  // continuation.
  continuationStarted_ = false;

  svc::ConsentRequest request;
  if (debugGeography != svc::DebugGeography::Disabled) {
    request.tagForUnderAgeOfConsent = false;
    request.debug = svc::ConsentDebugSettings{debugGeography, testDeviceIds};
  }
  eng::Log::Info(logPrefix + STATUS() + " --> UPDATE");
  eng::Ref<UMP> self(this);
  svc::Consent().Update(request, [self](svc::ConsentError error) {
    if (UMP* u = self.Get()) u->OnUpdate(std::move(error));
  });

  while (true) {
    const svc::ConsentStatus status = svc::Consent().status();
    // Ends when a callback has cleared isChecking or the status has left Required and Unknown. For
    // example, a failed update may leave the status at Unknown, but OnUpdate clears isChecking, so
    // the next pass still ends the wait.
    if (!isChecking || (status != svc::ConsentStatus::Required && status != svc::ConsentStatus::Unknown)) {
      Send(std::string("ump_status_") + svc::ConsentStatusName(status));
      // Ready means that the gathering has ended, even with an error; whether ads may be requested
      // is kept in CanRequestAds.
      IsUMPReady = true;
      LogAllConsentInformation();
      StartContinuation();
      co_return;
    }
    co_await eng::WaitCache::nextFrame();
  }
}

void UMP::StartContinuation() {
  // Once per gathering, by whichever of the update result and the poll ends it first.
  if (continuationStarted_) return;
  continuationStarted_ = true;
  if (ContinuteLoadAd) eng::Routines::Start(this, ContinuteLoadAd());
}

void UMP::OnUpdate(svc::ConsentError error) {
  const std::string statusName = svc::ConsentStatusName(svc::Consent().status());
  if (error) {
    eng::Log::Error(logPrefix + STATUS() + " --> " + *error);
    Send("ump_update_error_" + statusName);
    // Only the flag is cleared here; the poll then sets IsUMPReady, restarts the clock and starts
    // the continuation.
    isChecking = false;
    HasUnknownError = true;
    return;
  }
  CanRequestAds = svc::Consent().canRequestAds();
  if (CanRequestAds) {
    eng::Log::Info(logPrefix + "Update " + STATUS() + " -- Consent has already been gathered or not required");
    Send("ump_update_success_" + statusName);
    isChecking = false;
    IsUMPReady = true;
    LogAllConsentInformation();
    StartContinuation();
    return;
  }
  eng::Log::Info(logPrefix + STATUS() + " --> LOAD AND SHOW ConsentForm If Required");
  Send("ump_loadshow");
  eng::Ref<UMP> self(this);
  svc::Consent().LoadAndShowConsentFormIfRequired([self](svc::ConsentError formError) {
    if (UMP* u = self.Get()) u->OnForm(std::move(formError));
  });
}

void UMP::OnForm(svc::ConsentError error) {
  if (error) {
    eng::Log::Error(logPrefix + STATUS() + " --> " + *error);
    Send("ump_loadshow_error");
    HasUnknownError = true;
  } else {
    eng::Log::Info(logPrefix + STATUS() + " --> LOAD AND SHOW SUCCESS");
    Send("ump_loadshow_success");
  }
  CanRequestAds = svc::Consent().canRequestAds();
  // Releases the poll after success and failure alike; the form's result does not start the
  // continuation itself.
  isChecking = false;
}

void UMP::ResetConsentInformation() {
  Send("ump_reset");
  svc::Consent().Reset();
}

void UMP::ShowPrivacyOptionsForm(eng::Button* button, std::function<void(const std::string*)> onComplete) {
  eng::Log::Info(logPrefix + "Showing privacy options form...");
  Send("ump_option_show");
  eng::Ref<UMP> self(this);
  eng::Ref<eng::Button> buttonRef(button);
  const bool hadButton = button != nullptr;
  svc::Consent().ShowPrivacyOptionsForm([self, buttonRef, hadButton, onComplete](svc::ConsentError error) {
    UMP* u = self.Get();
    // Once the wrapper is gone, onComplete is not called either.
    if (!u) return;
    if (error) {
      eng::Log::Error(u->logPrefix + "Showing privacy options form - ERROR " + *error);
      // The pointer refers to this callback's own argument, so onComplete must copy the text to
      // keep it; null stands for success.
      if (onComplete) onComplete(&*error);
      u->Send("ump_option_show_error");
      return;
    }
    if (eng::Button* b = buttonRef.Get(); hadButton && b)
      b->set_interactable(svc::Consent().privacyOptionsRequirementStatus() ==
                          svc::PrivacyOptionsRequirementStatus::Required);
    eng::Log::Info(u->logPrefix + "Showing privacy options form - SUCCESS");
    if (onComplete) onComplete(nullptr);
    u->Send("ump_option_show_success");
  });
}

void UMP::LogAllConsentInformation() {
  // Not just logging: this undoes the zero time scale set by DOGatherConsent, so the game would
  // stay frozen without this call.
  eng::Time::SetTimeScale(1.0f);
  const std::string tag = "[UMP] ";
  const std::string dashes(33, '-');
  eng::Log::Info(tag + dashes + " Log All Consent Information " + dashes);
  eng::Log::Info(tag + "Is Consent Form Available : " + eng::ToText(svc::Consent().isConsentFormAvailable()));
  eng::Log::Info(tag + "Consent Status : " + svc::ConsentStatusName(svc::Consent().status()));
  eng::Log::Info(tag + "Can Request Ads : " + eng::ToText(svc::Consent().canRequestAds()));
}

}  // namespace Tarsel

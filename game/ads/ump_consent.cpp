/*
 * Takes a consent request from the information update through loading and showing the form, and
 * reads stored TCF consent strings for the game. Each stage of the request either starts the next
 * one or ends in FireOnDismissed, which closes the request and tells the listeners. The SDK's
 * answers pass through Hop, so the stage handlers run on the main thread and share the two request
 * flags and the watchdog there. The object must be owned by a shared_ptr, since the callbacks find
 * it through weak_from_this(). The TCF readers keep no state and look up the values anew on each
 * call.
 */
#include "game/ads/ump_consent.h"

#include <stdexcept>

#include "engine/core/log.h"
#include "engine/core/routine.h"

namespace qvkit::ads::admob {

using eng::services::ump::ConsentSdk;
using eng::services::ump::ConsentStatus;

namespace {
// The weak pointer is locked inside the queued call, not when the SDK answers, so an object
// destroyed while the call waits in the queue is skipped. The locked pointer then keeps it alive
// until f returns.
template <class F>
void Hop(const std::weak_ptr<GoogleUMPConsent>& weak, F&& f) {
  RunOnMain([weak, f = std::forward<F>(f)]() mutable {
    if (auto self = weak.lock()) f(*self);
  });
}
}  // namespace

void GoogleUMPConsent::RequestConsent() {
  // A second call during a request starts nothing; its caller is served by the event of the
  // request already running.
  if (requestInFlight_) return;
  requestInFlight_ = true;
  dismissedFired_ = false;
  // Armed before the SDK is called, so no answer can arrive ahead of its watchdog.
  StartWatchdog(UpdateTimeoutSeconds);
  std::weak_ptr<GoogleUMPConsent> weak = weak_from_this();
  // New default parameters: the debug geography is not sent.
  ConsentSdk::Get().Update(eng::services::ump::ConsentRequestParameters{}, [weak](std::optional<FormError> error) {
    Hop(weak, [error](GoogleUMPConsent& self) { self.OnConsentInfoUpdated(error); });
  });
}

bool GoogleUMPConsent::CanRequestAds() { return ConsentSdk::Get().CanRequestAds(); }

bool GoogleUMPConsent::IsPrivacyOptionsRequired() const {
  return ConsentSdk::Get().GetPrivacyOptionsRequirementStatus() ==
         eng::services::ump::PrivacyOptionsRequirementStatus::Required;
}

// Stands apart from the request flow: it touches neither flag and does not raise OnDismissed. The
// callbacks capture only onDone, so the caller gets its answer even if this object is gone by
// then.
void GoogleUMPConsent::ShowPrivacyOptionsForm(std::function<void(std::optional<FormError>)> onDone) {
  ConsentSdk::Get().ShowPrivacyOptionsForm([onDone](std::optional<FormError> error) {
    RunOnMain([onDone, error] {
      if (error) eng::Log::Warning(error->message);
      if (onDone) onDone(error);
    });
  });
}

void GoogleUMPConsent::StartWatchdog(float seconds) {
  // The earlier delay holds its own token, so it is cancelled before the source is replaced; that
  // leaves one live time-out at a time.
  CancelWatchdog();
  timeoutCts_ = std::make_unique<CancellationSource>();
  std::weak_ptr<GoogleUMPConsent> weak = weak_from_this();
  WatchForTimeout(seconds, timeoutCts_->Token(), [weak] {
    if (auto self = weak.lock()) self->FireOnDismissed();
  });
}

void GoogleUMPConsent::WatchForTimeout(float seconds, CancellationToken token, std::function<void()> callback) {
  DelayReal(seconds, [token, callback] {
    // Checked again when the delay ends, so a cancelled watchdog neither logs nor calls back. A
    // null token counts as not cancelled.
    if (token && token->load()) return;
    eng::Log::Warning("[GoogleUMPConsent] Timed out waiting for consent callback, resuming ad init.");
    if (callback) callback();
  }, token);
}

void GoogleUMPConsent::CancelWatchdog() {
  if (timeoutCts_) timeoutCts_->Cancel();
}

void GoogleUMPConsent::OnConsentInfoUpdated(std::optional<FormError> error) {
  if (dismissedFired_) return;  // a late answer after a time-out
  if (error) {
    eng::Log::Warning(error->message);
    FireOnDismissed();
    return;
  }
  ConsentSdk& sdk = ConsentSdk::Get();
  // Both conditions are needed to go on to a form. Any other status, or no available form, falls
  // through to the end and closes the request without showing anything.
  if (sdk.GetConsentStatus() == ConsentStatus::Required && sdk.IsConsentFormAvailable()) {
    // Replaces the update's watchdog with a full new period: if the update answered after 7 s, the
    // form still has 8 s, and the time-out falls at 15 s.
    StartWatchdog(LoadFormTimeoutSeconds);
    std::weak_ptr<GoogleUMPConsent> weak = weak_from_this();
    sdk.LoadConsentForm([weak](std::shared_ptr<eng::services::ump::ConsentForm> form, std::optional<FormError> err) {
      Hop(weak, [form, err](GoogleUMPConsent& self) { self.OnConsentFormLoaded(form, err); });
    });
    return;
  }
  FireOnDismissed();
}

void GoogleUMPConsent::OnConsentFormLoaded(std::shared_ptr<eng::services::ump::ConsentForm> form,
                                           std::optional<FormError> error) {
  if (dismissedFired_) return;  // a form that loads after the time-out is never shown
  // Has to come before Show, or the loading time-out would close the request while the user is
  // still reading the form.
  CancelWatchdog();
  if (error) {
    eng::Log::Warning(error->message);
    FireOnDismissed();
    return;
  }
  // No form and no error is treated like a failure, so Show is not called on a null pointer.
  if (!form) {
    eng::Log::Warning("");
    FireOnDismissed();
    return;
  }
  std::weak_ptr<GoogleUMPConsent> weak = weak_from_this();
  form->Show([weak](std::optional<FormError> err) {
    Hop(weak, [err](GoogleUMPConsent& self) { self.OnConsentDismissed(err); });
  });
}

// A form that fails to show ends the request just as a dismissed one does. The event carries no
// result, so listeners learn the outcome from CanRequestAds.
void GoogleUMPConsent::OnConsentDismissed(std::optional<FormError> error) {
  if (error) eng::Log::Warning(error->message);
  FireOnDismissed();
}

void GoogleUMPConsent::FireOnDismissed() {
  if (dismissedFired_) return;
  // Both flags change before the event is raised. A listener may therefore call RequestConsent
  // from inside the event; updating them afterwards would overwrite the state of that new request.
  requestInFlight_ = false;
  dismissedFired_ = true;
  CancelWatchdog();
  if (onDismissed_.count() > 0) onDismissed_.Raise();
}

// ---- TCF reader ----

std::shared_ptr<eng::services::Preferences> UmpTcfConsent::GetDefaultSharedPreferences() {
  auto& store = eng::services::TcfPreferences::Get();
  return store.Open(store.PackageName() + "_preferences", 0);
}

int UmpTcfConsent::ReadTcfInt(const std::string& key) {
  auto prefs = GetDefaultSharedPreferences();
  // Releases the preferences on leaving the scope, after the value has been read and also when the
  // read throws.
  struct Release {
    std::shared_ptr<eng::services::Preferences> p;
    ~Release() {
      if (p) p->Release();
    }
  } release{prefs};
  return prefs->GetInt(key, 0);
}

std::string UmpTcfConsent::ReadTcfString(const std::string& key) {
  auto prefs = GetDefaultSharedPreferences();
  struct Release {
    std::shared_ptr<eng::services::Preferences> p;
    ~Release() {
      if (p) p->Release();
    }
  } release{prefs};
  // A missing key gives the default and an absent value becomes an empty string, in which
  // HasTcfBit finds no bit set.
  return prefs->GetString(key, "").value_or("");
}

// Ids count from 1 while the string counts from 0: with "0110", id 3 reads index 2 and gives true,
// and id 5 lies past the end and gives false. An id of 0 or less throws, which HasVendorConsent
// turns into a refusal.
bool UmpTcfConsent::HasTcfBit(const std::string& key, int id) {
  std::string s = ReadTcfString(key);
  if (id < 1) throw std::out_of_range("TCF id below 1: " + std::to_string(id));
  return static_cast<int>(s.size()) >= id && s[static_cast<size_t>(id - 1)] == '1';
}

// A missing key reads as 0, so it counts as "does not apply".
bool UmpTcfConsent::GdprApplies() { return ReadTcfInt(KeyGdprApplies) == 1; }

bool UmpTcfConsent::HasVendorConsent(int vendorId, const std::vector<int>* purposes, const std::string& logTag) {
  ConsentSdk& sdk = ConsentSdk::Get();
  // Answers before any preference is read, so in this case neither the vendor nor the purposes
  // matter, not even a null list.
  if (sdk.GetConsentStatus() == ConsentStatus::NotRequired) return true;
  try {
    if (!GdprApplies()) return sdk.CanRequestAds();
    if (!HasTcfBit(KeyVendorConsents, vendorId)) return false;
    // The throw lands in the handler below and becomes a logged refusal. An empty list is
    // different: it passes on the vendor's consent alone. With purpose consents "101", the list
    // {1, 3} passes and {1, 2} does not.
    if (!purposes) throw std::invalid_argument("no purpose list");
    for (int p : *purposes)
      if (!HasTcfBit(KeyPurposeConsents, p)) return false;
    return true;
  } catch (const std::exception& e) {
    eng::Log::Warning(logTag + " Read TCF failed: " + e.what());
    return false;
  }
}

namespace {
// The status is tested before the first wait, so a settled status completes without delay. The
// limit counts steps and not measured time: 60 s in steps of 0.5 s makes at most 120 waits. onDone
// is not told whether the status settled or the time ran out.
eng::Routine PollConsent(std::function<void()> onDone) {
  float waited = 0.0f;
  while (ConsentSdk::Get().GetConsentStatus() == ConsentStatus::Required &&
         waited < UmpTcfConsent::ConsentWaitTimeoutSeconds) {
    co_await eng::WaitRealSeconds{UmpTcfConsent::ConsentPollIntervalSeconds};
    waited += UmpTcfConsent::ConsentPollIntervalSeconds;
  }
  if (onDone) onDone();
}
}  // namespace

void UmpTcfConsent::WaitForConsentAsync(std::function<void()> onDone) {
  if (!eng::Routines::IsMainThread()) {
    // Off the main thread the call queues itself and returns; the second pass takes the branch
    // below and starts the routine.
    RunOnMain([onDone] { WaitForConsentAsync(onDone); });
    return;
  }
  eng::Routines::Start(PollConsent(std::move(onDone)));
}

}  // namespace qvkit::ads::admob

/*
 * Plays a scripted consent service whose answers arrive at least one frame after the call. Update
 * moves the status to the scenario's, LoadAndShowConsentFormIfRequired parks its callback in
 * pendingForm_ when the status is Required, and Answer records the choice and releases that
 * callback. The scenario is copied when a call is made, whereas the status is read when the call
 * is delivered.
 */
#include "engine/services/consent_service.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"

namespace eng::services {

const char* ConsentStatusName(ConsentStatus s) {
  switch (s) {
    case ConsentStatus::Unknown: return "Unknown";
    case ConsentStatus::NotRequired: return "NotRequired";
    case ConsentStatus::Required: return "Required";
    case ConsentStatus::Obtained: return "Obtained";
  }
  return "Unknown";
}

struct ConsentStandIn::Shared {
  ConsentStandIn* owner = nullptr;
};

namespace {

// Runs fn on the main thread after `seconds` of real time (at least one frame), while the owner lives.
eng::Routine Later(std::weak_ptr<ConsentStandIn::Shared> shared, float seconds, std::function<void()> fn) {
  // The frame wait comes first even for zero seconds, so done never runs inside the call that
  // asked for it.
  co_await eng::WaitCache::nextFrame();
  if (seconds > 0) co_await eng::WaitCache::GetReal(seconds);
  auto s = shared.lock();
  if (!s || !s->owner) co_return;
  fn();
}

}  // namespace

ConsentStandIn::ConsentStandIn() : shared_(std::make_shared<Shared>()) { shared_->owner = this; }
ConsentStandIn::~ConsentStandIn() { shared_->owner = nullptr; }

bool ConsentStandIn::LoadScenarioFile(const std::string& path) {
  auto text = File::TryReadAllText(path);
  if (!text) return false;
  nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    Log::Error("The consent scenario " + path + " is not a JSON object; ignored");
    return false;
  }
  ConsentScenario s;
  auto str = [&](const char* key) -> std::string {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  if (std::string v = str("status"); !v.empty())
    for (auto c : {ConsentStatus::Unknown, ConsentStatus::NotRequired, ConsentStatus::Required, ConsentStatus::Obtained})
      if (v == ConsentStatusName(c)) s.status = c;
  s.updateError = str("updateError");
  s.formError = str("formError");
  s.privacyError = str("privacyError");
  if (std::string a = str("answer"); !a.empty()) {
    // "wait" leaves the form up until Answer is called, "consent" accepts, and any other text
    // refuses.
    s.answerForms = a != "wait";
    s.consent = a == "consent";
  }
  if (auto it = j.find("hangUpdate"); it != j.end() && it->is_boolean()) s.hangUpdate = it->get<bool>();
  if (auto it = j.find("updateDelay"); it != j.end() && it->is_number()) {
    double d = it->get<double>();
    if (std::isfinite(d) && d >= 0 && d < 3600) s.updateDelay = static_cast<float>(d);
  }
  scenario = s;
  return true;
}

bool ConsentStandIn::canRequestAds() const {
  // A refusal also ends as Obtained, so refused_ is what keeps ads off after it.
  return !refused_ && (status_ == ConsentStatus::NotRequired || status_ == ConsentStatus::Obtained);
}

void ConsentStandIn::Update(const ConsentRequest& request, std::function<void(ConsentError)> done) {
  requests_.push_back(request);
  if (scenario.hangUpdate) return;
  const ConsentScenario s = scenario;
  Shared* shared = shared_.get();
  Routines::Start(Later(shared_, s.updateDelay, [shared, s, done = std::move(done)] {
    ConsentStandIn* self = shared->owner;
    // An error returns before any state changes, so the status, form availability and privacy
    // requirement of an earlier update stand.
    if (!s.updateError.empty()) {
      if (done) done(s.updateError);
      return;
    }
    // An answer already given stands until a reset.
    if (self->status_ != ConsentStatus::Obtained) self->status_ = s.status;
    // When an earlier answer kept the status at Obtained, this turns false even if the scenario
    // says Required, so the form is not offered again.
    self->formAvailable_ = self->status_ == ConsentStatus::Required;
    self->privacy_ = s.privacy;
    if (done) done(std::nullopt);
  }));
}

void ConsentStandIn::Reset() {
  ++resets_;
  // Leaving Obtained lifts the guard in Update, so the next successful update takes the scenario's
  // status afresh.
  status_ = ConsentStatus::Unknown;
  formAvailable_ = false;
  refused_ = false;
  privacy_ = PrivacyOptionsRequirementStatus::Unknown;
}

void ConsentStandIn::LoadAndShowConsentFormIfRequired(std::function<void(ConsentError)> done) {
  const ConsentScenario s = scenario;
  Shared* shared = shared_.get();
  Routines::Start(Later(shared_, 0.0f, [shared, s, done = std::move(done)]() mutable {
    ConsentStandIn* self = shared->owner;
    // Checked at delivery, so an Update that finishes in between counts. When no form is required,
    // done gets no error, just as it does after an answered form.
    if (self->status_ != ConsentStatus::Required) {
      if (done) done(std::nullopt);
      return;
    }
    if (!s.formError.empty()) {
      if (done) done(s.formError);
      return;
    }
    self->pendingForm_ = std::move(done);
    if (s.answerForms) self->Answer(s.consent);
  }));
}

bool ConsentStandIn::Answer(bool consent) {
  if (!pendingForm_) return false;
  // The callback is taken out and the slot emptied before it runs: a moved-from std::function is
  // not guaranteed to be empty, and done may call Answer again. The status and refusal are set
  // first too, so canRequestAds already reflects the answer inside done.
  auto done = std::move(pendingForm_);
  pendingForm_ = nullptr;
  status_ = ConsentStatus::Obtained;
  refused_ = !consent;
  if (done) done(std::nullopt);
  return true;
}

void ConsentStandIn::ShowPrivacyOptionsForm(std::function<void(ConsentError)> done) {
  const ConsentScenario s = scenario;
  Routines::Start(Later(shared_, 0.0f, [s, done = std::move(done)] {
    if (done) done(s.privacyError.empty() ? ConsentError{} : ConsentError{s.privacyError});
  }));
}

namespace {
std::unique_ptr<ConsentService>& Slot() {
  static std::unique_ptr<ConsentService> s;
  return s;
}
}  // namespace

ConsentService& Consent() {
  auto& s = Slot();
  if (!s) {
    auto standIn = std::make_unique<ConsentStandIn>();
    standIn->LoadScenarioFile(DataFolders::Data() + "/services/consent.json");
    s = std::move(standIn);
  }
  return *s;
}

ConsentStandIn* ConsentStandInOrNull() { return dynamic_cast<ConsentStandIn*>(&Consent()); }

void SetConsent(std::unique_ptr<ConsentService> service) {
  Slot() = service ? std::move(service) : std::make_unique<ConsentStandIn>();
}

void ResetConsentForTests() { Slot() = std::make_unique<ConsentStandIn>(); }

}  // namespace eng::services

/*
 * Simulates a consent flow: Update settles the status, LoadConsentForm hands out a form, and the
 * answer given on it decides whether ads may be requested. Answer ties the flow to its storage: it
 * writes the choice to the settings, sets the status and fills the TCF strings that Preferences
 * reads back. status_ starts as Unknown even when an answer is stored, so CanRequestAds stays
 * false until Update or Answer has set it. The device region lookup stands apart from this flow.
 */
#include "engine/services/consent_sdk.h"

#include <cctype>
#include <cstdlib>
#include <stdexcept>

#include "engine/core/log.h"
#include "engine/core/settings.h"
#include "engine/services/ad_presenter.h"

namespace eng::services {

using ump::ConsentSdk;

namespace {
constexpr const char* kAnswerKey = "consent_sim.answer";  // 1 consent, 0 refusal, missing: not asked
std::optional<std::string> g_region;

// The TCF strings a real form would leave behind: every purpose, and vendor 755 among others.
void WriteTcf(bool consent) {
  TcfPreferences& p = TcfPreferences::Get();
  p.SetInt("IABTCF_gdprApplies", 1);
  p.SetString("IABTCF_PurposeConsents", consent ? "1111111111" : "0000000000");
  std::string vendors(800, '0');
  // Vendor ids count from 1, so index 754 is vendor 755.
  if (consent) vendors[754] = '1';
  p.SetString("IABTCF_VendorConsents", vendors);
}
}  // namespace

namespace ump {

const char* ConsentStatusName(ConsentStatus s) {
  switch (s) {
    case ConsentStatus::Unknown: return "Unknown";
    case ConsentStatus::NotRequired: return "NotRequired";
    case ConsentStatus::Required: return "Required";
    case ConsentStatus::Obtained: return "Obtained";
  }
  return "?";
}

ConsentSdk& ConsentSdk::Get() {
  static ConsentSdk c;
  return c;
}

void ConsentSdk::LoadSettings() {
  scenario_.required = Settings::GetInt("consent_sim.required", scenario_.required ? 1 : 0) != 0;
  scenario_.updateLatency = Settings::GetFloat("consent_sim.update_latency", static_cast<float>(scenario_.updateLatency));
  scenario_.updateHangs = Settings::GetInt("consent_sim.hang", scenario_.updateHangs ? 1 : 0) != 0;
}

void ConsentSdk::Update(const ConsentRequestParameters& params, std::function<void(std::optional<FormError>)> onDone) {
  ++updateCalls_;
  lastParams_ = params;
  if (scenario_.updateHangs) return;
  // The status is settled on the main thread once the latency has passed, and only then is the
  // callback posted to the scenario's delivery thread, so cb finds the status already updated.
  // updateError and required are read at that later moment, not when Update is called.
  SimWorld::Get().After(scenario_.updateLatency, Delivery::Main, [this, cb = std::move(onDone)] {
    std::optional<FormError> err;
    if (!scenario_.updateError.empty()) {
      err = FormError{1, scenario_.updateError};
    } else if (!scenario_.required) {
      status_ = ConsentStatus::NotRequired;
    } else {
      // A stored refusal counts as Obtained too: the status says that the question was answered,
      // not how.
      status_ = Settings::HasKey(kAnswerKey) ? ConsentStatus::Obtained : ConsentStatus::Required;
    }
    SimWorld::Get().After(0, scenario_.delivery, [cb, err] {
      if (cb) cb(err);
    });
  });
}

void ConsentSdk::LoadConsentForm(std::function<void(std::shared_ptr<ConsentForm>, std::optional<FormError>)> onLoaded) {
  if (scenario_.formLoadHangs) return;
  // The outcome is settled at the call. An error wins over nullForm, and nullForm alone passes
  // neither a form nor an error, so callers must check both arguments.
  std::shared_ptr<ConsentForm> form;
  std::optional<FormError> err;
  if (!scenario_.formLoadError.empty())
    err = FormError{2, scenario_.formLoadError};
  else if (!scenario_.nullForm)
    form = std::make_shared<ConsentForm>();
  SimWorld::Get().After(scenario_.formLoadLatency, scenario_.delivery, [cb = std::move(onLoaded), form, err] {
    if (cb) cb(form, err);
  });
}

bool ConsentSdk::CanRequestAds() const {
  if (status_ == ConsentStatus::NotRequired) return true;
  // Obtained covers both answers, so the stored value decides: 1 allows ads, 0 or a missing key
  // does not.
  return status_ == ConsentStatus::Obtained && Settings::GetInt(kAnswerKey, 0) == 1;
}

PrivacyOptionsRequirementStatus ConsentSdk::GetPrivacyOptionsRequirementStatus() const {
  return scenario_.required ? PrivacyOptionsRequirementStatus::Required : PrivacyOptionsRequirementStatus::NotRequired;
}

void ConsentSdk::ShowPrivacyOptionsForm(std::function<void(std::optional<FormError>)> onDone) {
  // The privacy options are the consent form again.
  std::make_shared<ConsentForm>()->Show(std::move(onDone));
}

void ConsentSdk::Reset() {
  Settings::DeleteKey(kAnswerKey);
  status_ = ConsentStatus::Unknown;
  TcfPreferences::Get().Clear();
}

void ConsentSdk::Answer(bool consent) {
  Settings::SetInt(kAnswerKey, consent ? 1 : 0);
  status_ = ConsentStatus::Obtained;
  WriteTcf(consent);
}

void ConsentSdk::ResetForTests() {
  // The stored answer and the TCF values survive this; Reset is what clears them.
  scenario_ = {};
  status_ = ConsentStatus::Unknown;
  updateCalls_ = 0;
  lastParams_ = {};
}

void ConsentForm::Show(std::function<void(std::optional<FormError>)> onDismissed) {
  // The dialog's callback holds self, so the form stays alive for it even if the caller drops its
  // pointer. shared_from_this requires a form already owned by a shared_ptr and throws otherwise.
  auto self = shared_from_this();
  bool up = AdPresenter::Get().ShowConsent([self, cb = std::move(onDismissed)](bool consent) {
    ConsentSdk& sdk = ConsentSdk::Get();
    sdk.Answer(consent);
    std::optional<FormError> err;
    // The answer is recorded before this check, so a scripted show error still leaves the player's
    // choice stored.
    if (!sdk.scenario().formShowError.empty()) err = FormError{3, sdk.scenario().formShowError};
    SimWorld::Get().After(0, sdk.scenario().delivery, [cb, err] {
      if (cb) cb(err);
    });
  });
  if (!up) {
    SimWorld::Get().After(0, ConsentSdk::Get().scenario().delivery, [cb = std::move(onDismissed)] {
      if (cb) cb(FormError{4, "A consent form is already on screen."});
    });
  }
}

}  // namespace ump

// ---- preferences ----

TcfPreferences& TcfPreferences::Get() {
  static TcfPreferences p;
  return p;
}

std::shared_ptr<Preferences> TcfPreferences::Open(const std::string& name, int mode) {
  ++opens;
  lastOpenedName = name;
  lastOpenedMode = mode;
  return std::make_shared<Preferences>();
}

int Preferences::GetInt(const std::string& key, int def) {
  // Handles carry no state: reads go to the one TcfPreferences map, whatever name was opened. A
  // value of another type throws instead of falling back to def, which serves missing keys only.
  TcfPreferences& p = TcfPreferences::Get();
  if (p.failReads) throw std::runtime_error("java.lang.ClassCastException: stand-in read failure");
  auto it = p.values_.find(key);
  if (it == p.values_.end()) return def;
  if (const int* v = std::get_if<int>(&it->second)) return *v;
  throw std::runtime_error("java.lang.ClassCastException: " + key + " is not an int");
}

std::optional<std::string> Preferences::GetString(const std::string& key, const std::string& def) {
  TcfPreferences& p = TcfPreferences::Get();
  if (p.failReads) throw std::runtime_error("java.lang.ClassCastException: stand-in read failure");
  auto it = p.values_.find(key);
  // An empty def means no default: a missing key then gives nullopt, while a def of "0" gives "0".
  if (it == p.values_.end()) return def.empty() ? std::nullopt : std::optional<std::string>(def);
  if (const std::string* v = std::get_if<std::string>(&it->second)) return *v;
  throw std::runtime_error("java.lang.ClassCastException: " + key + " is not a string");
}

void Preferences::Release() { ++TcfPreferences::Get().releases; }

void TcfPreferences::ResetForTests() {
  values_.clear();
  failReads = false;
  lastOpenedName.clear();
  lastOpenedMode = -1;
  opens = 0;
  releases = 0;
}

// ---- region ----

std::string DeviceRegionCode() {
  if (g_region) return *g_region;
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    if (!v || !*v) continue;
    std::string s(v);
    size_t u = s.find('_');
    // Two characters must follow the underscore: in "pt_BR" u is 2 and u + 3 equals the size, 5,
    // so "BR" is taken. "C" has no underscore, and "es_419" yields "41", which fails the uppercase
    // test; both move on to the next variable.
    if (u == std::string::npos || u + 3 > s.size()) continue;
    std::string code = s.substr(u + 1, 2);
    if (std::isupper(static_cast<unsigned char>(code[0])) && std::isupper(static_cast<unsigned char>(code[1])))
      return code;
  }
  return "US";
}

void SetDeviceRegionForTests(std::optional<std::string> code) { g_region = std::move(code); }

}  // namespace eng::services

// Our stand-in for the consent SDK: an information update with latency (or an error, or no answer
// at all), a consent status, a consent form that is our own modal dialog with two answers, and
// whether ads may be requested. The player's answer is kept in the settings ("consent_sim.answer")
// so the form is not shown at every start, and written as the TCF consent strings into the
// preferences stand-in. Callbacks arrive on the stand-ins' worker thread by default.
//
// Also here: the preferences store the TCF values live in on the phone (map-backed, recording what
// was opened and released), and the device's region code.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "engine/services/sim_world.h"

namespace eng::services {

// The ad kit's consent SDK (its own namespace: the start scene's consent wrapper has another
// stand-in with a different surface).
namespace ump {

enum class ConsentStatus { Unknown, NotRequired, Required, Obtained };
const char* ConsentStatusName(ConsentStatus s);
enum class PrivacyOptionsRequirementStatus { Unknown, NotRequired, Required };
enum class DebugGeography { Disabled, EEA, NotEEA };

struct FormError {
  int code = 0;
  std::string message;
};

struct ConsentRequestParameters {
  bool tagForUnderAgeOfConsent = false;
  std::optional<DebugGeography> debugGeography;  // absent: no debug settings sent
};

struct ConsentScenario {
  bool required = false;           // the player is where consent is required
  double updateLatency = 0.3;
  bool updateHangs = false;        // the update never answers
  std::string updateError;         // non-empty: the update fails with it
  bool formAvailable = true;
  double formLoadLatency = 0.5;
  bool formLoadHangs = false;
  std::string formLoadError;
  bool nullForm = false;           // the form load answers with neither form nor error
  std::string formShowError;       // non-empty: the form closes with this error
  Delivery delivery = Delivery::Worker;
};

class ConsentForm;

class ConsentSdk {
 public:
  static ConsentSdk& Get();

  ConsentScenario& scenario() { return scenario_; }
  // Reads "consent_sim.required", "consent_sim.update_latency" and "consent_sim.hang" over the defaults.
  void LoadSettings();

  void Update(const ConsentRequestParameters& params, std::function<void(std::optional<FormError>)> onDone);
  ConsentStatus GetConsentStatus() const { return status_; }
  bool IsConsentFormAvailable() const { return scenario_.formAvailable; }
  void LoadConsentForm(std::function<void(std::shared_ptr<ConsentForm>, std::optional<FormError>)> onLoaded);
  bool CanRequestAds() const;
  PrivacyOptionsRequirementStatus GetPrivacyOptionsRequirementStatus() const;
  void ShowPrivacyOptionsForm(std::function<void(std::optional<FormError>)> onDone);
  // Forgets the stored answer.
  void Reset();

  // The player's answer (the dialog's buttons, or a test).
  void Answer(bool consent);

  int updateCalls() const { return updateCalls_; }
  const ConsentRequestParameters& lastParameters() const { return lastParams_; }
  void ResetForTests();

 private:
  friend class ConsentForm;
  ConsentSdk() = default;
  ConsentScenario scenario_;
  ConsentStatus status_ = ConsentStatus::Unknown;
  int updateCalls_ = 0;
  ConsentRequestParameters lastParams_;
};

class ConsentForm : public std::enable_shared_from_this<ConsentForm> {
 public:
  // Puts the dialog up; onDismissed runs once the player has answered.
  void Show(std::function<void(std::optional<FormError>)> onDismissed);
};

}  // namespace ump

// ---- the phone's preferences, where the consent SDK writes the TCF strings ----

class Preferences {
 public:
  int GetInt(const std::string& key, int def);
  // Absent when the key is missing (the phone answers null).
  std::optional<std::string> GetString(const std::string& key, const std::string& def);
  void Release();
};

class TcfPreferences {
 public:
  static TcfPreferences& Get();
  std::string PackageName() const { return "com.ragyard.sandbox"; }
  // Opens the store by name and mode; throws (as the phone's bridge does) when told to fail.
  std::shared_ptr<Preferences> Open(const std::string& name, int mode);

  void SetInt(const std::string& key, int v) { values_[key] = v; }
  void SetString(const std::string& key, const std::string& v) { values_[key] = v; }
  void Clear() { values_.clear(); }

  // Test hooks and records.
  bool failReads = false;
  std::string lastOpenedName;
  int lastOpenedMode = -1;
  int opens = 0;
  int releases = 0;
  void ResetForTests();

 private:
  friend class Preferences;
  std::map<std::string, std::variant<int, std::string>> values_;
};

// Two-letter region code of the device: a test override, else the territory of LC_ALL,
// LC_MESSAGES or LANG ("en_GB.UTF-8" gives "GB"), else "US".
std::string DeviceRegionCode();
void SetDeviceRegionForTests(std::optional<std::string> code);

}  // namespace eng::services

#include "engine/services/analytics_service.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"

namespace eng::services {

// These names are also the spelling LoadScenarioFile accepts for "dependencies", so renaming one
// changes the scenario file format.
const char* DependencyStatusName(DependencyStatus s) {
  switch (s) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case DependencyStatus::UnavailableOther: return "UnavailableOther";
  }
  return "UnavailableOther";
}

const char* FetchStatusName(FetchStatus s) {
  switch (s) {
    case FetchStatus::Success: return "Success";
    case FetchStatus::Failure: return "Failure";
    case FetchStatus::Pending: return "Pending";
  }
  return "Pending";
}

// Deliveries hold this, not the stand-in: once the stand-in is gone they do nothing.
struct AnalyticsStandIn::Shared {
  AnalyticsStandIn* owner = nullptr;
};

namespace {

// Runs fn on the main thread after `frames` frames, then `seconds` of real time, while the owner lives.
eng::Routine Deliver(std::weak_ptr<AnalyticsStandIn::Shared> shared, int frames, float seconds,
                     std::function<void()> fn) {
  for (int i = 0; i < frames; ++i) co_await eng::WaitCache::nextFrame();
  if (seconds > 0) co_await eng::WaitCache::GetReal(seconds);
  auto s = shared.lock();
  if (!s || !s->owner) co_return;
  fn();
}

}  // namespace

AnalyticsStandIn::AnalyticsStandIn() : shared_(std::make_shared<Shared>()) { shared_->owner = this; }

AnalyticsStandIn::~AnalyticsStandIn() { shared_->owner = nullptr; }

bool AnalyticsStandIn::LoadScenarioFile(const std::string& path) {
  auto text = File::TryReadAllText(path);
  if (!text) return false;
  nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    Log::Error("The analytics scenario " + path + " is not a JSON object; ignored");
    return false;
  }
  AnalyticsScenario s;
  auto str = [&](const char* key) -> std::string {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  if (std::string d = str("dependencies"); !d.empty()) {
    // A name that matches none of the four below stays UnavailableOther; a missing or non-string
    // key keeps the default, Available.
    s.dependencies = DependencyStatus::UnavailableOther;
    for (auto v : {DependencyStatus::Available, DependencyStatus::UnavailableDisabled,
                   DependencyStatus::UnavailableInvalid, DependencyStatus::UnavailableMissing})
      if (d == DependencyStatusName(v)) s.dependencies = v;
  }
  if (std::string f = str("fetch"); !f.empty()) {
    s.fetch = f == "Success" ? FetchStatus::Success : f == "Pending" ? FetchStatus::Pending : FetchStatus::Failure;
  }
  if (auto it = j.find("hangCheck"); it != j.end() && it->is_boolean()) s.hangCheck = it->get<bool>();
  if (auto it = j.find("fetchCompletes"); it != j.end() && it->is_boolean()) s.fetchCompletes = it->get<bool>();
  if (auto it = j.find("fetchDelay"); it != j.end() && it->is_number()) {
    double d = it->get<double>();
    // A delay outside the range keeps the default: 3600 or -1 gives 0.5 seconds, while 0 is
    // accepted.
    if (std::isfinite(d) && d >= 0 && d < 3600) s.fetchDelay = static_cast<float>(d);
  }
  // Entries are laid over the default values, so a file with only "Enable_Rate": 1 still serves
  // ad_scale_btn as 0.1.
  if (auto it = j.find("values"); it != j.end() && it->is_object())
    for (auto& [k, v] : it->items())
      if (v.is_number() && std::isfinite(v.get<double>())) s.values[k] = v.get<double>();
  scenario = s;
  return true;
}

void AnalyticsStandIn::CheckDependencies(std::function<void(DependencyStatus)> done) {
  if (scenario.hangCheck || !done) return;
  DependencyStatus status = scenario.dependencies;
  Routines::Start(Deliver(shared_, 1, 0.0f, [done = std::move(done), status] { done(status); }));
}

void AnalyticsStandIn::LogEvent(const std::string& name) {
  events_.push_back(name);
  Log::Debug("Analytics event: " + name);
}

void AnalyticsStandIn::Fetch(double cacheAgeSeconds, std::function<void(bool)> done) {
  ++fetches_;
  const AnalyticsScenario s = scenario;
  Shared* shared = shared_.get();
  Routines::Start(Deliver(shared_, 1, s.fetchDelay, [shared, s, done = std::move(done)] {
    AnalyticsStandIn* self = shared->owner;
    if (!s.fetchCompletes) {
      if (done) done(false);
      return;
    }
    // Completion and success are separate: a Failure scenario still answers done(true), and the
    // caller tells the two apart by lastFetchStatus. fetched_ then keeps the values of the last
    // successful fetch. An unfinished fetch changes neither field.
    self->lastFetch_ = s.fetch;
    if (s.fetch == FetchStatus::Success) self->fetched_ = s.values;
    if (done) done(true);
  }));
}

void AnalyticsStandIn::Activate(std::function<void(bool)> done) {
  // Compared before the copy, and both happen at once: the new values can be read as soon as
  // Activate returns, ahead of done. Activating twice after one fetch of new values reports true,
  // then false.
  bool changed = active_ != fetched_;
  active_ = fetched_;
  Routines::Start(Deliver(shared_, 1, 0.0f, [changed, done = std::move(done)] {
    if (done) done(changed);
  }));
}

double AnalyticsStandIn::GetDouble(const std::string& key) const {
  auto it = active_.find(key);
  return it == active_.end() ? 0.0 : it->second;
}

long AnalyticsStandIn::GetLong(const std::string& key) const {
  double v = GetDouble(key);
  // Out-of-range values read as the nearest long, never as an undefined conversion.
  if (std::isnan(v)) return 0;
  if (v <= static_cast<double>(std::numeric_limits<long>::min())) return std::numeric_limits<long>::min();
  // With a 64-bit long, max() rounds up to 2^63 as a double, so the test must be >=: a v of
  // exactly 2^63 would slip past a > test and overflow the cast.
  if (v >= static_cast<double>(std::numeric_limits<long>::max())) return std::numeric_limits<long>::max();
  return static_cast<long>(v);
}

namespace {
std::unique_ptr<AnalyticsService>& Slot() {
  static std::unique_ptr<AnalyticsService> s;
  return s;
}
}  // namespace

AnalyticsService& Analytics() {
  auto& s = Slot();
  if (!s) {
    auto standIn = std::make_unique<AnalyticsStandIn>();
    standIn->LoadScenarioFile(DataFolders::Data() + "/services/analytics.json");
    s = std::move(standIn);
  }
  return *s;
}

AnalyticsStandIn* AnalyticsStandInOrNull() { return dynamic_cast<AnalyticsStandIn*>(&Analytics()); }

void SetAnalytics(std::unique_ptr<AnalyticsService> service) {
  // The previous service is destroyed here, so a reference obtained earlier from Analytics() must
  // not be used after this call.
  Slot() = service ? std::move(service) : std::make_unique<AnalyticsStandIn>();
}

void ResetAnalyticsForTests() { Slot() = std::make_unique<AnalyticsStandIn>(); }

}  // namespace eng::services

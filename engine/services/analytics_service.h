// Our stand-in for the outside analytics and remote-settings service. The game reaches it through
// the AnalyticsService interface; the stand-in answers the way the real service would (its
// dependency check answers on the next frame, on the main thread; a fetch answers after a short
// delay), records every call, and sends events nowhere but the game's log at debug level.
//
// What it answers is set by a scenario: in code (tests), or from the optional file
// <data>/services/analytics.json, e.g.
//   {"dependencies": "Available", "hangCheck": false, "fetch": "Success", "fetchDelay": 0.5,
//    "values": {"ad_scale_btn": 0.2, "ad_refresh_time": 30, "Enable_Rate": 1}}
// Everything is deterministic for a given sequence of frames. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace eng::services {

enum class DependencyStatus { Available, UnavailableDisabled, UnavailableInvalid, UnavailableMissing, UnavailableOther };
enum class FetchStatus { Success, Failure, Pending };
const char* DependencyStatusName(DependencyStatus s);
const char* FetchStatusName(FetchStatus s);

class AnalyticsService {
 public:
  virtual ~AnalyticsService() = default;
  // The service's default application; every call below works on it.
  virtual void CreateDefaultApp() = 0;
  virtual bool appCreated() const = 0;
  // Answers with the dependency status on the main thread (never, when the scenario hangs).
  virtual void CheckDependencies(std::function<void(DependencyStatus)> done) = 0;
  virtual void SetCollectionEnabled(bool on) = 0;
  virtual void LogEvent(const std::string& name) = 0;
  // Fetches the remote values no older than cacheAgeSeconds; done(completed, status) on the main thread.
  virtual void Fetch(double cacheAgeSeconds, std::function<void(bool completed)> done) = 0;
  virtual FetchStatus lastFetchStatus() const = 0;
  // Makes the fetched values the ones read; done(changed) on the main thread.
  virtual void Activate(std::function<void(bool changed)> done) = 0;
  // The active value of a key (0 when the service has none).
  virtual double GetDouble(const std::string& key) const = 0;
  virtual long GetLong(const std::string& key) const = 0;
};

struct AnalyticsScenario {
  DependencyStatus dependencies = DependencyStatus::Available;
  bool hangCheck = false;                 // the dependency check never answers
  FetchStatus fetch = FetchStatus::Success;
  bool fetchCompletes = true;             // false: the fetch answers with an unfinished task
  float fetchDelay = 0.5f;                // real seconds
  // What the server holds (the values the game ships with, until a scenario says otherwise).
  std::map<std::string, double> values = {{"ad_scale_btn", 0.1}, {"ad_refresh_time", 15}, {"Enable_Rate", 0}};
};

class AnalyticsStandIn final : public AnalyticsService {
 public:
  AnalyticsStandIn();
  ~AnalyticsStandIn() override;

  AnalyticsScenario scenario;

  // Reads <data>/services/analytics.json when there is one; false (logged) for a bad file, which is
  // then ignored.
  bool LoadScenarioFile(const std::string& path);

  void CreateDefaultApp() override { created_ = true; }
  bool appCreated() const override { return created_; }
  void CheckDependencies(std::function<void(DependencyStatus)> done) override;
  void SetCollectionEnabled(bool on) override { collectionEnabled_ = on; }
  void LogEvent(const std::string& name) override;
  void Fetch(double cacheAgeSeconds, std::function<void(bool completed)> done) override;
  FetchStatus lastFetchStatus() const override { return lastFetch_; }
  void Activate(std::function<void(bool changed)> done) override;
  double GetDouble(const std::string& key) const override;
  long GetLong(const std::string& key) const override;

  // What the game did, for tests and the dump.
  const std::vector<std::string>& events() const { return events_; }
  bool collectionEnabled() const { return collectionEnabled_; }
  int fetchCount() const { return fetches_; }

 // Deliveries hold this, not the stand-in: once the stand-in is gone they do nothing.
  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;  // alive while deliveries are pending
  bool created_ = false;
  bool collectionEnabled_ = false;
  std::vector<std::string> events_;
  FetchStatus lastFetch_ = FetchStatus::Pending;
  std::map<std::string, double> fetched_, active_;
  int fetches_ = 0;
};

// The service the game uses: the stand-in unless a test installs another. Never null.
AnalyticsService& Analytics();
// The stand-in when it is the installed service, else nullptr.
AnalyticsStandIn* AnalyticsStandInOrNull();
// Installs a service (nullptr: a fresh stand-in).
void SetAnalytics(std::unique_ptr<AnalyticsService> service);
// A fresh stand-in with the default scenario (tests).
void ResetAnalyticsForTests();

}  // namespace eng::services

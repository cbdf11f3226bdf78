/*
 * Brings the analytics service up and feeds it events and remote values. Start launches a routine
 * that asks for a dependency check, and the answer arrives in OnDependencies. A good answer sets
 * IsInitialized, flushes the queued events and begins the chain of fetch, activate and read. Until
 * then LogUMP stores events in Messages, while the loading gate opens on a timer that does not
 * depend on the answer.
 */
#include "game/shell/firebase_manager.h"

#include "engine/core/log.h"
#include "engine/core/text.h"
#include "engine/services/analytics_service.h"
#include "game/framework/coroutine_utils.h"
#include "game/shell/manager.h"

namespace {
const std::string kTag = "[FirebaseManager] ";
namespace svc = eng::services;
}  // namespace

void FirebaseManager::Start() { eng::Routines::Start(this, StartService()); }

eng::Routine FirebaseManager::StartService() {
  svc::Analytics().CreateDefaultApp();
  co_await eng::WaitCache::nextFrame();
  // The callback holds a weak link instead of this, because the answer may come after the
  // component has been destroyed. The other service callbacks here do the same.
  eng::Ref<FirebaseManager> self(this);
  svc::Analytics().CheckDependencies([self](svc::DependencyStatus status) {
    if (FirebaseManager* f = self.Get()) f->OnDependencies(static_cast<int>(status));
  });
  co_await WaitForSecondCache::WAIT_TIME_ONE;
  // The gate opens whether or not the service answered.
  if (Manager* m = Manager::Current()) m->IsFirebase = true;
}

void FirebaseManager::OnDependencies(int statusValue) {
  const auto status = static_cast<svc::DependencyStatus>(statusValue);
  svc::Analytics().SetCollectionEnabled(true);
  eng::Log::Info(kTag + "Firebase Set Analytics Collection Enabled");
  if (status == svc::DependencyStatus::Available) {
    app = svc::Analytics().appCreated();
    IsInitialized = true;
    eng::Log::Info(kTag + "Firebase Initialized");
    // IsInitialized is already true at this point, so an event logged by a queued action is sent
    // directly instead of joining the queue again.
    RunAllMessage();
    FetchDataAsync();
  } else {
    // Events stay queued for the rest of the run.
    eng::Log::Error(std::string("Could not resolve all Firebase dependencies: ") + svc::DependencyStatusName(status));
  }
}

void FirebaseManager::LogUMP(const std::string& name) {
  if (IsInitialized) {
    LogMessage(name);
    return;
  }
  eng::Ref<FirebaseManager> self(this);
  AddMessage([self, name] {
    if (FirebaseManager* f = self.Get()) f->LogMessage(name);
  });
}

void FirebaseManager::LogEvent(const std::string& name) { LogUMP(name); }

void FirebaseManager::LogMessage(const std::string& name) {
  // Analytics reach nothing but the log, and only at debug level.
  eng::Log::Debug(kTag + "Log event: " + name);
  svc::Analytics().LogEvent(name);
}

void FirebaseManager::LogEvent(const std::string& name, const std::vector<std::string>& parameters) {
  if (!IsInitialized) return;
  eng::Log::Debug(kTag + "Log event: " + name);
  for (const std::string& p : parameters) eng::Log::Debug(kTag + "Log parameter: " + p);
}

void FirebaseManager::AddMessage(std::function<void()> action) { Messages.push_back(std::move(action)); }

void FirebaseManager::RunAllMessage() {
  // By index: an action may queue more, which run in this pass too.
  for (size_t i = 0; i < Messages.size(); ++i) {
    // The action is copied out of the vector first: if it queues another one, push_back may
    // reallocate the storage and would destroy the function while it runs.
    std::function<void()> action = Messages[i];
    if (action) action();
  }
  Messages.clear();
}

void FirebaseManager::FetchDataAsync() {
  eng::Ref<FirebaseManager> self(this);
  svc::Analytics().Fetch(0.0, [self](bool completed) {
    if (FirebaseManager* f = self.Get()) f->OnFetched(completed);
  });
}

void FirebaseManager::OnFetched(bool completed) {
  if (!completed) {
    eng::Log::Error("Retrieval hasn't finished.");
    return;
  }
  // A completed fetch can still have failed, so the status is checked too. On either failure the
  // three settings keep their current values, at first 0.1, 15 and false.
  const svc::FetchStatus status = svc::Analytics().lastFetchStatus();
  if (status != svc::FetchStatus::Success) {
    eng::Log::Error(std::string("FetchComplete was unsuccessful\nLastFetchStatus: ") + svc::FetchStatusName(status));
    return;
  }
  eng::Ref<FirebaseManager> self(this);
  svc::Analytics().Activate([self](bool) {
    if (FirebaseManager* f = self.Get()) f->ReadRemoteValues();
  });
}

void FirebaseManager::ReadRemoteValues() {
  svc::AnalyticsService& a = svc::Analytics();
  scaleButtonNative = static_cast<float>(a.GetDouble("ad_scale_btn"));
  refreshTimeNative = a.GetLong("ad_refresh_time");
  const double rate = a.GetDouble("Enable_Rate");
  // The remote number acts as a switch: 0 turns rating off, and another value such as 1 turns it
  // on.
  IsRateActive = rate != 0;
  eng::Log::Info("[FirebaseManager] Rate: " + eng::ToText(rate));
}

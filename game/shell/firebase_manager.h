// FirebaseManager: the application-lifetime link to the analytics and remote-settings service. It
// starts the service, opens the loading screen's second gate (Manager::IsFirebase) one second after
// it starts whatever the service answers, sends analytics events by name (queued until the service
// is ready) and reads three remote values.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/routine.h"
#include "game/framework/mono_singleton.h"

class FirebaseManager : public MonoSingletonGlobal<FirebaseManager> {
 public:
  std::string TypeName() const override { return "FirebaseManager"; }

  bool IsInitialized = false;
  bool app = false;  // the service's default application is kept
  float scaleButtonNative = 0.1f;   // "ad_scale_btn"
  long refreshTimeNative = 15;      // "ad_refresh_time"
  bool IsRateActive = false;        // "Enable_Rate" is not 0
  std::vector<std::function<void()>> Messages;  // events waiting for the service

  void LogUMP(const std::string& name);
  void LogEvent(const std::string& name);
  void LogMessage(const std::string& name);
  void LogEvent(const std::string& name, const std::vector<std::string>& parameters);
  void AddMessage(std::function<void()> action);
  void RunAllMessage();
  void FetchDataAsync();
  float GetScaleBtn() const { return scaleButtonNative; }
  long GetRefreshNative() const { return refreshTimeNative; }

  // The registered instance, never made on demand.
  static FirebaseManager* Current() { return m_Instance.Get(); }

  void Start() override;

 private:
  eng::Routine StartService();
  void OnDependencies(int status);
  void OnFetched(bool completed);
  void ReadRemoteValues();
};

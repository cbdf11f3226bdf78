// Our stand-in for the mobile-ads network SDK: initialisation, loads of the full-screen formats
// (interstitial, rewarded, rewarded interstitial, app open) with latency, fill or no fill and
// failures, ads that show as our own full-screen panel (impression, paid value, close, reward) and
// banner views. Callbacks arrive on the stand-ins' worker thread by default, as the real ones may.
// Behaviour comes from a scenario (defaults, then the "ads_sim.*" settings, then per-unit outcomes a
// test queues); every request is recorded.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/services/sim_world.h"

namespace eng::services {

struct AdValue {
  int64_t valueMicros = 0;
  std::string currencyCode;
  int precision = 0;
};

struct AdError {
  int code = 0;
  std::string message;
  std::string ToString() const { return "Code: " + std::to_string(code) + ", Message: " + message; }
};

// Opaque answer of the network behind an ad; the kit passes it on unread.
struct ResponseInfo {
  std::string adapter = "StandInAdapter";
  std::string responseId;
};

struct Reward {
  std::string type = "coins";
  double amount = 1;
};

enum class AdFormat { Interstitial, Rewarded, RewardedInterstitial, AppOpen, Banner };
const char* FormatName(AdFormat f);

enum class LoadOutcome { Fill, NoFill, Error, Hang };
enum class ShowOutcome { Normal, FailToShow, FailThenClose, CloseTwice };
// What a load asked before the SDK finished starting gets.
enum class BeforeInit { Fail, Hang, Serve };

struct AdsScenario {
  double initLatency = 0.5;
  bool initHangs = false;
  double loadLatency = 1.0;
  float fillRate = 1.0f;             // chance a load fills when no outcome is queued
  std::string errorMessage = "Network error.";
  double validFor = 3600;            // seconds an ad stays showable after its load
  BeforeInit beforeInit = BeforeInit::Fail;
  ShowOutcome show = ShowOutcome::Normal;
  double interstitialCloseAfter = 3;  // seconds before the close button works
  double rewardAfter = 5;             // seconds to watch a rewarded ad for its reward
  int paidEvents = 1;                 // paid reports per impression
  int64_t paidMicros = 1500;
  std::string currency = "USD";
  Delivery delivery = Delivery::Worker;
};

class FullScreenAd;
class BannerView;

struct LoadRecord {
  AdFormat format;
  std::string unitId;
  double time = 0;
};

class MobileAds {
 public:
  static MobileAds& Get();

  AdsScenario& scenario() { return scenario_; }
  // Reads the "ads_sim.*" settings over the defaults (fill_rate, load_latency, init_latency,
  // load_error, show_fail, close_after, reward_after).
  void LoadSettings();
  // Outcomes for the next loads of one unit, used before the fill rate.
  void QueueOutcome(const std::string& unitId, LoadOutcome o);

  // ---- what the kit calls ----
  void SetRequestConfiguration(std::vector<std::string> testDeviceIds);
  void SetRaiseAdEventsOnMainThread(bool on);
  // The completion gets the adapter status map (names to "ready"/"failed"), whatever it holds.
  void Initialize(std::function<void(std::map<std::string, std::string>)> onComplete);
  bool initialized() const { return initialized_; }
  using LoadCallback = std::function<void(std::shared_ptr<FullScreenAd>, std::optional<AdError>)>;
  void Load(AdFormat format, const std::string& unitId, LoadCallback onLoaded);
  std::shared_ptr<BannerView> CreateBanner(const std::string& unitId, int width, int height, int position);

  // ---- records ----
  const std::vector<LoadRecord>& loads() const { return loads_; }
  int LoadCount(const std::string& unitId) const;
  bool raiseOnMainThread() const { return raiseOnMain_; }
  const std::vector<std::string>& testDeviceIds() const { return testDeviceIds_; }
  int initializeCalls() const { return initializeCalls_; }

  // Where callbacks are delivered now (main when the kit asked for it, else the scenario's).
  Delivery delivery() const { return raiseOnMain_ ? Delivery::Main : scenario_.delivery; }
  void ResetForTests();

 private:
  friend class BannerView;
  MobileAds() = default;
  // Decides one load: the queued outcome, else the fill rate, else the state of the SDK.
  LoadOutcome NextOutcome(const std::string& unitId);

  AdsScenario scenario_;
  std::map<std::string, std::deque<LoadOutcome>> queued_;
  std::vector<LoadRecord> loads_;
  std::vector<std::string> testDeviceIds_;
  bool raiseOnMain_ = false;
  bool initialized_ = false;
  int initializeCalls_ = 0;
  int nextResponse_ = 0;
};

// One loaded full-screen ad. Showable once, until it expires or is destroyed.
class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
 public:
  FullScreenAd(AdFormat f, std::string unitId, double expiresAt, ResponseInfo info);
  AdFormat format() const { return format_; }
  const std::string& unitId() const { return unitId_; }
  bool CanShowAd() const;
  // Rewarded formats: onReward runs (on the delivery thread) when the player watched long enough.
  void Show(std::function<void(Reward)> onReward = {});
  void Destroy() { destroyed_ = true; }
  bool destroyed() const { return destroyed_; }
  bool shown() const { return shown_; }
  ResponseInfo GetResponseInfo() const { return info_; }

  ThreadSafeEvent<> OnAdFullScreenContentClosed;
  ThreadSafeEvent<AdError> OnAdFullScreenContentFailed;
  ThreadSafeEvent<AdValue> OnAdPaid;
  ThreadSafeEvent<> OnAdImpressionRecorded;

 private:
  AdFormat format_;
  std::string unitId_;
  double expiresAt_;
  ResponseInfo info_;
  bool shown_ = false;
  bool destroyed_ = false;
};

// A banner view: loads into a strip along an edge, shown or hidden independently of its load.
class BannerView : public std::enable_shared_from_this<BannerView> {
 public:
  BannerView(std::string unitId, int width, int height, int position);
  ~BannerView();
  void LoadAd();
  void Show();
  void Hide();
  void Destroy();
  bool visible() const { return visible_; }
  bool loaded() const { return loaded_; }
  bool destroyed() const { return destroyed_; }
  int showCalls() const { return showCalls_; }
  int hideCalls() const { return hideCalls_; }
  int width() const { return width_; }
  int height() const { return height_; }
  ResponseInfo GetResponseInfo() const { return info_; }

  ThreadSafeEvent<> OnBannerAdLoaded;
  ThreadSafeEvent<AdError> OnBannerAdLoadFailed;
  ThreadSafeEvent<AdValue> OnAdPaid;

 private:
  void SyncStrip();
  std::string unitId_;
  int width_, height_, position_;
  int strip_ = 0;
  bool visible_ = true;
  bool loaded_ = false;
  bool loading_ = false;
  bool destroyed_ = false;
  bool paidReported_ = false;
  int showCalls_ = 0, hideCalls_ = 0;
  ResponseInfo info_;
};

}  // namespace eng::services

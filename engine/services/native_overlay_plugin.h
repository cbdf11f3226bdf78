// Our stand-in for the phone side of the native-overlay plug-in: the bridge object the game builds
// with its sixteen values, its calls (load, show, hide, destroy, pause, quit-button scales, theme,
// refresh) and its callbacks (load succeeded or failed, closed, clicked, impression, paid), which
// arrive on the stand-ins' worker thread. A full-screen template shows as our own stand-in panel,
// the "banner" template as a strip at its rectangle. Loads follow a scenario per unit id ("a_b"
// fills when either id would) and fail until the ads network has started. Every bridge is recorded.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/services/mobile_ads.h"
#include "engine/services/sim_world.h"

namespace eng::services {

// The Java error object: only its text is read, and reading it may fail.
class JavaError {
 public:
  JavaError(std::string text, bool throws) : text_(std::move(text)), throws_(throws) {}
  std::string toString() const;

 private:
  std::string text_;
  bool throws_;
};

// The Java ad-value object; its getters may fail.
class JavaAdValue {
 public:
  JavaAdValue(AdValue v, bool throws) : v_(std::move(v)), throws_(throws) {}
  std::string getCurrencyCode() const;
  int64_t getValueMicros() const;
  int getPrecisionType() const;

 private:
  AdValue v_;
  bool throws_;
};

class NativeOverlayBridgeCallback {
 public:
  virtual ~NativeOverlayBridgeCallback() = default;
  virtual void onLoadSucceed() = 0;
  virtual void onLoadFailed(std::shared_ptr<JavaError> error) = 0;
  virtual void onClosed() = 0;
  virtual void onClicked() = 0;
  virtual void onImpression() = 0;
  virtual void onAdPaid(std::shared_ptr<JavaAdValue> value) = 0;
};

// The constructor's values, in their order.
struct NativeBridgeArgs {
  std::string unitId;
  int64_t refresh = 0;
  float x = 0, yFromTop = 0, width = 0, height = 0;
  std::string templateWord;
  std::string quitType;
  float paddingStart = 0, paddingEnd = 0, paddingTop = 0, paddingBottom = 0;
  bool forcePortrait = false;  // sent in the place the plug-in calls supportMedia
  int timeClose = 3;
  bool reloadOnClick = false;
};

struct NativeOverlayScenario {
  double loadLatency = 1.0;
  float fillRate = 1.0f;
  std::string errorText = "No fill.";
  bool errorToStringThrows = false;
  bool paidGettersThrow = false;
  int closeEvents = 1;             // close reports per close (2: the plug-in repeats itself)
  bool reReportLoadOnRefresh = false;
  bool requiresStartedNetwork = true;
  int64_t paidMicros = 1200;
  std::string currency = "USD";
  Delivery delivery = Delivery::Worker;
};

enum class NativeLoadOutcome { Fill, Fail, Hang };

class NativeOverlayBridge : public std::enable_shared_from_this<NativeOverlayBridge> {
 public:
  NativeOverlayBridge(std::weak_ptr<NativeOverlayBridgeCallback> callback, NativeBridgeArgs args);
  ~NativeOverlayBridge();

  void load();
  void show();
  void hide();
  void destroy();
  void onApplicationPause(bool paused);
  void setQuitButtonScale(float s);
  void setQuitButtonCoverScale(float s);
  void setBannerTheme(const std::string& theme);
  void setRefreshTime(int64_t seconds);
  void setEnforceMinViewTimeBeforeHide(bool on);

  // Records.
  const NativeBridgeArgs& args() const { return args_; }
  const std::vector<std::string>& calls() const { return calls_; }
  float quitScale() const { return quitScale_; }
  float coverScale() const { return coverScale_; }
  const std::string& theme() const { return theme_; }
  int64_t refresh() const { return args_.refresh; }
  bool destroyed() const { return destroyed_; }
  bool loaded() const { return loaded_; }
  bool visible() const { return visible_; }
  // The player clicks the ad.
  void UserClick();

 private:
  void Deliver(std::function<void(NativeOverlayBridgeCallback&)> fn);
  bool fullScreen() const { return args_.templateWord != "banner"; }
  void SyncStrip();

  std::weak_ptr<NativeOverlayBridgeCallback> callback_;
  NativeBridgeArgs args_;
  std::vector<std::string> calls_;
  float quitScale_ = 0, coverScale_ = 0;
  std::string theme_;
  bool destroyed_ = false, loading_ = false, loaded_ = false, visible_ = false, shownOnce_ = false;
  int strip_ = 0;
};

class NativeOverlayPlugin {
 public:
  static NativeOverlayPlugin& Get();
  NativeOverlayScenario& scenario() { return scenario_; }
  void QueueOutcome(const std::string& unitId, NativeLoadOutcome o) { queued_[unitId].push_back(o); }

  std::shared_ptr<NativeOverlayBridge> Create(std::weak_ptr<NativeOverlayBridgeCallback> callback, NativeBridgeArgs args);

  // Every bridge made, oldest first (held weakly: the game owns them).
  std::vector<std::shared_ptr<NativeOverlayBridge>> LiveBridges() const;
  std::shared_ptr<NativeOverlayBridge> LastBridge() const;
  int LoadCount(const std::string& unitId) const;
  void ResetForTests();

 private:
  friend class NativeOverlayBridge;
  NativeOverlayPlugin() = default;
  NativeLoadOutcome Decide(const std::string& unitId);
  NativeOverlayScenario scenario_;
  std::map<std::string, std::deque<NativeLoadOutcome>> queued_;
  std::vector<std::weak_ptr<NativeOverlayBridge>> bridges_;
  std::vector<std::string> loads_;
};

}  // namespace eng::services

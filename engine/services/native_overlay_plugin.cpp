/*
 * Simulates the plug-in's bridge objects, each driving one native ad. A bridge's load asks the
 * plugin singleton for an outcome, updates its own flags on the main thread after the latency, and
 * then reports through Deliver. Show works only after a successful load: the "banner" template
 * toggles a strip, any other template opens a full-screen panel. The plugin keeps only weak
 * references to bridges, so their lifetime belongs to whoever called Create.
 */
#include "engine/services/native_overlay_plugin.h"

#include <stdexcept>

#include "engine/core/text.h"
#include "engine/services/ad_presenter.h"

namespace eng::services {

std::string JavaError::toString() const {
  // A Java exception is played as a C++ one, so callers that must survive it need a try block
  // around the read. The getters of JavaAdValue work the same way.
  if (throws_) throw std::runtime_error("java.lang.NullPointerException");
  return text_;
}

std::string JavaAdValue::getCurrencyCode() const {
  if (throws_) throw std::runtime_error("java.lang.NoSuchMethodError: getCurrencyCode");
  return v_.currencyCode;
}
int64_t JavaAdValue::getValueMicros() const {
  if (throws_) throw std::runtime_error("java.lang.NoSuchMethodError: getValueMicros");
  return v_.valueMicros;
}
int JavaAdValue::getPrecisionType() const {
  if (throws_) throw std::runtime_error("java.lang.NoSuchMethodError: getPrecisionType");
  return v_.precision;
}

NativeOverlayPlugin& NativeOverlayPlugin::Get() {
  static NativeOverlayPlugin p;
  return p;
}

std::shared_ptr<NativeOverlayBridge> NativeOverlayPlugin::Create(std::weak_ptr<NativeOverlayBridgeCallback> callback,
                                                                 NativeBridgeArgs args) {
  auto b = std::make_shared<NativeOverlayBridge>(std::move(callback), std::move(args));
  // Stored as a weak_ptr: the returned pointer is the owning one, and dropping it ends the bridge.
  bridges_.push_back(b);
  return b;
}

std::vector<std::shared_ptr<NativeOverlayBridge>> NativeOverlayPlugin::LiveBridges() const {
  std::vector<std::shared_ptr<NativeOverlayBridge>> out;
  for (const auto& w : bridges_)
    if (auto b = w.lock()) out.push_back(b);
  return out;
}

// Finds the newest bridge still alive, which need not be the last one made; null when none is
// left.
std::shared_ptr<NativeOverlayBridge> NativeOverlayPlugin::LastBridge() const {
  for (auto it = bridges_.rbegin(); it != bridges_.rend(); ++it)
    if (auto b = it->lock()) return b;
  return nullptr;
}

int NativeOverlayPlugin::LoadCount(const std::string& unitId) const {
  int n = 0;
  for (const auto& id : loads_)
    if (id == unitId) ++n;
  return n;
}

NativeLoadOutcome NativeOverlayPlugin::Decide(const std::string& unitId) {
  // A multi-ad id "a_b" fills when either of its ads would.
  std::vector<std::string> ids = Split(unitId, '_');
  ids.insert(ids.begin(), unitId);
  // For "a_b" the order is "a_b", "a", "b". The first queue with an entry decides the load, and
  // the other queues keep theirs.
  for (const std::string& id : ids) {
    auto it = queued_.find(id);
    if (it != queued_.end() && !it->second.empty()) {
      NativeLoadOutcome o = it->second.front();
      it->second.pop_front();
      return o;
    }
  }
  // Checked after the queues, so a queued outcome applies even before the ads network has started.
  if (scenario_.requiresStartedNetwork && !MobileAds::Get().initialized()) return NativeLoadOutcome::Fail;
  return SimWorld::Get().Random01() < scenario_.fillRate ? NativeLoadOutcome::Fill : NativeLoadOutcome::Fail;
}

void NativeOverlayPlugin::ResetForTests() {
  scenario_ = {};
  queued_.clear();
  bridges_.clear();
  loads_.clear();
}

// ---- bridge ----

NativeOverlayBridge::NativeOverlayBridge(std::weak_ptr<NativeOverlayBridgeCallback> callback, NativeBridgeArgs args)
    : callback_(std::move(callback)), args_(std::move(args)) {}

NativeOverlayBridge::~NativeOverlayBridge() {
  if (strip_) AdPresenter::Get().RemoveBanner(strip_);
}

// Callbacks to the game go through here. The bridge is held strongly until delivery, but the
// callback object only weakly, so a listener that is gone is skipped.
void NativeOverlayBridge::Deliver(std::function<void(NativeOverlayBridgeCallback&)> fn) {
  std::weak_ptr<NativeOverlayBridgeCallback> cb = callback_;
  auto self = shared_from_this();
  SimWorld::Get().After(0, NativeOverlayPlugin::Get().scenario().delivery, [cb, self, fn] {
    // Tested at delivery, not at scheduling, so destroy() also silences events already on their
    // way.
    if (self->destroyed_) return;
    if (auto c = cb.lock()) fn(*c);
  });
}

void NativeOverlayBridge::load() {
  calls_.push_back("load");
  if (destroyed_ || loading_) return;
  NativeOverlayPlugin& plugin = NativeOverlayPlugin::Get();
  plugin.loads_.push_back(args_.unitId);
  NativeLoadOutcome o = plugin.Decide(args_.unitId);
  // Returns before loading_ is set, so a later load() can try again after a hang.
  if (o == NativeLoadOutcome::Hang) return;
  loading_ = true;
  const auto& s = plugin.scenario();
  std::weak_ptr<NativeOverlayBridge> weak = weak_from_this();
  // Copied now, so the failure uses the text and throw setting from the time of the call even if
  // the scenario changes during the latency.
  const std::string text = s.errorText;
  const bool throws = s.errorToStringThrows;
  SimWorld::Get().After(s.loadLatency, Delivery::Main, [weak, o, text, throws] {
    auto self = weak.lock();
    if (!self || self->destroyed_) return;
    self->loading_ = false;
    if (o == NativeLoadOutcome::Fill) {
      // Set before SyncStrip, which reads it: a banner already asked to show appears as soon as
      // its load finishes.
      self->loaded_ = true;
      self->SyncStrip();
      self->Deliver([](NativeOverlayBridgeCallback& c) { c.onLoadSucceed(); });
    } else {
      auto err = std::make_shared<JavaError>(text, throws);
      self->Deliver([err](NativeOverlayBridgeCallback& c) { c.onLoadFailed(err); });
    }
  });
  // Refreshing: the plug-in loads again while loaded; it reports that only when told to.
  if (o == NativeLoadOutcome::Fill && args_.refresh > 0 && s.reReportLoadOnRefresh) {
    // With latency 1 and refresh 30 the second success report comes 31 s after the call. It is
    // sent once per load() and doesn't repeat itself.
    SimWorld::Get().After(s.loadLatency + static_cast<double>(args_.refresh), Delivery::Main, [weak] {
      auto self = weak.lock();
      if (self && !self->destroyed_) self->Deliver([](NativeOverlayBridgeCallback& c) { c.onLoadSucceed(); });
    });
  }
}

void NativeOverlayBridge::show() {
  calls_.push_back("show");
  // A show before the load has finished is dropped, not remembered; the caller has to show again
  // after onLoadSucceed.
  if (destroyed_ || !loaded_) return;
  const auto& s = NativeOverlayPlugin::Get().scenario();
  visible_ = true;
  if (fullScreen()) {
    std::weak_ptr<NativeOverlayBridge> weak = weak_from_this();
    const int closes = s.closeEvents;
    FullScreenVisual v{"Native " + args_.templateWord + " (quit " + args_.quitType + ")", args_.unitId,
                       static_cast<double>(args_.timeClose), -1};
    // The panel holds the bridge weakly, so a bridge destroyed or released while it is up gets no
    // close report.
    bool up = AdPresenter::Get().ShowFullScreen(v, [weak, closes](double) {
      auto self = weak.lock();
      if (!self || self->destroyed_) return;
      self->visible_ = false;
      for (int i = 0; i < closes; ++i) self->Deliver([](NativeOverlayBridgeCallback& c) { c.onClosed(); });
    });
    if (!up) return;
  } else {
    SyncStrip();
  }
  // A full-screen ad reports an impression and a payment on each successful show, a banner only on
  // its first show, however often it is hidden and shown again.
  if (fullScreen() || !shownOnce_) {
    shownOnce_ = true;
    auto value = std::make_shared<JavaAdValue>(AdValue{s.paidMicros, s.currency, 1}, s.paidGettersThrow);
    Deliver([value](NativeOverlayBridgeCallback& c) {
      c.onImpression();
      c.onAdPaid(value);
    });
  }
}

void NativeOverlayBridge::hide() {
  calls_.push_back("hide");
  // loaded_ is kept, so a hidden banner can be shown again without a new load.
  visible_ = false;
  SyncStrip();
}

void NativeOverlayBridge::destroy() {
  calls_.push_back("destroy");
  destroyed_ = true;
  visible_ = false;
  if (strip_) AdPresenter::Get().RemoveBanner(strip_);
  // Cleared so that the destructor doesn't remove the same strip again.
  strip_ = 0;
}

void NativeOverlayBridge::onApplicationPause(bool paused) { calls_.push_back(paused ? "onApplicationPause(true)" : "onApplicationPause(false)"); }
void NativeOverlayBridge::setQuitButtonScale(float s) {
  calls_.push_back("setQuitButtonScale");
  quitScale_ = s;
}
void NativeOverlayBridge::setQuitButtonCoverScale(float s) {
  calls_.push_back("setQuitButtonCoverScale");
  coverScale_ = s;
}
void NativeOverlayBridge::setBannerTheme(const std::string& theme) {
  calls_.push_back("setBannerTheme");
  theme_ = theme;
}
void NativeOverlayBridge::setRefreshTime(int64_t seconds) {
  calls_.push_back("setRefreshTime");
  // The next load() reads this value; a refresh report already scheduled keeps its old time.
  args_.refresh = seconds;
}
void NativeOverlayBridge::setEnforceMinViewTimeBeforeHide(bool) { calls_.push_back("setEnforceMinViewTimeBeforeHide"); }

void NativeOverlayBridge::UserClick() {
  if (destroyed_ || !visible_) return;
  Deliver([](NativeOverlayBridgeCallback& c) { c.onClicked(); });
  if (args_.reloadOnClick) {
    // Clearing this blocks show() until the new ad arrives. visible_ stays set, so a banner needs
    // no further show() once the reload succeeds.
    loaded_ = false;
    load();
  }
}

void NativeOverlayBridge::SyncStrip() {
  // Full-screen templates never own a strip, so for them this does nothing.
  if (fullScreen() || destroyed_) return;
  if (!strip_) {
    BannerVisual v{args_.unitId, args_.yFromTop < 1.0f ? BannerEdge::Top : BannerEdge::Bottom,
                   static_cast<int>(args_.height)};
    // The rectangle is handed over only when the strip is added; later calls change just its
    // visibility.
    v.hasRect = true;
    v.x = args_.x;
    v.yFromTop = args_.yFromTop;
    v.width = args_.width;
    v.height = args_.height;
    strip_ = AdPresenter::Get().AddBanner(v);
  }
  AdPresenter::Get().SetBannerVisible(strip_, visible_ && loaded_);
}

}  // namespace eng::services

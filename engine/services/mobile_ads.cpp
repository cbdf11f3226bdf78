/*
 * Simulates an ads network in process: a load picks its outcome at the moment of the call, then
 * the answer is scheduled through SimWorld. MobileAds holds the scenario, the queued outcomes and
 * the request records; FullScreenAd and BannerView read them back through the singleton.
 * Initialize has to complete before loads are served, unless the scenario says otherwise. What
 * appears on screen goes through AdPresenter, and its close callback leads back to the ad's reward
 * and close events.
 */
#include "engine/services/mobile_ads.h"

#include "engine/core/log.h"
#include "engine/core/settings.h"
#include "engine/services/ad_presenter.h"

namespace eng::services {

const char* FormatName(AdFormat f) {
  switch (f) {
    case AdFormat::Interstitial: return "Interstitial";
    case AdFormat::Rewarded: return "Rewarded";
    case AdFormat::RewardedInterstitial: return "Rewarded interstitial";
    case AdFormat::AppOpen: return "App open";
    case AdFormat::Banner: return "Banner";
  }
  return "?";
}

MobileAds& MobileAds::Get() {
  static MobileAds m;
  return m;
}

void MobileAds::LoadSettings() {
  AdsScenario& s = scenario_;
  // The current value is passed as the default, so a setting that is absent leaves the scenario as
  // it was.
  s.fillRate = Settings::GetFloat("ads_sim.fill_rate", s.fillRate);
  s.loadLatency = Settings::GetFloat("ads_sim.load_latency", static_cast<float>(s.loadLatency));
  s.initLatency = Settings::GetFloat("ads_sim.init_latency", static_cast<float>(s.initLatency));
  s.interstitialCloseAfter = Settings::GetFloat("ads_sim.close_after", static_cast<float>(s.interstitialCloseAfter));
  s.rewardAfter = Settings::GetFloat("ads_sim.reward_after", static_cast<float>(s.rewardAfter));
  std::string err = Settings::GetString("ads_sim.load_error", "");
  if (!err.empty()) {
    s.errorMessage = err;
    // NextOutcome tests for a negative rate before it draws a random number. Outcomes queued for a
    // unit still come first.
    s.fillRate = -1.0f;  // every load fails with this message
  }
  if (Settings::GetInt("ads_sim.show_fail", 0) != 0) s.show = ShowOutcome::FailToShow;
}

void MobileAds::QueueOutcome(const std::string& unitId, LoadOutcome o) { queued_[unitId].push_back(o); }

void MobileAds::SetRequestConfiguration(std::vector<std::string> ids) { testDeviceIds_ = std::move(ids); }

void MobileAds::SetRaiseAdEventsOnMainThread(bool on) { raiseOnMain_ = on; }

void MobileAds::Initialize(std::function<void(std::map<std::string, std::string>)> onComplete) {
  ++initializeCalls_;
  // Nothing is scheduled, so initialized_ stays false and the completion never runs.
  if (scenario_.initHangs) return;
  SimWorld::Get().After(scenario_.initLatency, scenario_.delivery, [this, cb = std::move(onComplete)] {
    // Set before the completion runs, so a load made from inside it already counts as started.
    initialized_ = true;
    // One mediated network reports a failure: the start still counts as completed.
    if (cb) cb({{"StandInAdapter", "ready"}, {"StandInMediatedNetwork", "failed"}});
  });
}

int MobileAds::LoadCount(const std::string& unitId) const {
  int n = 0;
  for (const LoadRecord& r : loads_)
    if (r.unitId == unitId) ++n;
  return n;
}

LoadOutcome MobileAds::NextOutcome(const std::string& unitId) {
  auto it = queued_.find(unitId);
  // Each load takes one outcome from the front. A used-up queue stays in the map, hence the test
  // for empty.
  if (it != queued_.end() && !it->second.empty()) {
    LoadOutcome o = it->second.front();
    it->second.pop_front();
    return o;
  }
  if (scenario_.fillRate < 0) return LoadOutcome::Error;
  return SimWorld::Get().Random01() < scenario_.fillRate ? LoadOutcome::Fill : LoadOutcome::NoFill;
}

void MobileAds::Load(AdFormat format, const std::string& unitId, LoadCallback onLoaded) {
  // Recorded before the outcome is known, so loads that hang or fail count in LoadCount too.
  loads_.push_back({format, unitId, SimWorld::Get().now()});
  // Hang and Fail return here without touching the unit's queued outcomes; Serve falls through and
  // is decided like a normal load.
  if (!initialized_) {
    if (scenario_.beforeInit == BeforeInit::Hang) return;
    if (scenario_.beforeInit == BeforeInit::Fail) {
      SimWorld::Get().After(0, delivery(), [cb = std::move(onLoaded)] {
        if (cb) cb(nullptr, AdError{3, "Mobile ads were not initialised."});
      });
      return;
    }
  }
  LoadOutcome o = NextOutcome(unitId);
  if (o == LoadOutcome::Hang) return;
  std::shared_ptr<FullScreenAd> ad;
  std::optional<AdError> error;
  if (o == LoadOutcome::Fill) {
    // The number goes up only on a fill and is shared by all units: if the first two fills are for
    // "x" and "y", they get "x#1" and "y#2".
    ResponseInfo info{"StandInAdapter", unitId + "#" + std::to_string(++nextResponse_)};
    // Validity counts from the time the ad is handed over, not from the request: asked for at 10 s
    // with latency 1 and validFor 3600, it expires at 3611.
    ad = std::make_shared<FullScreenAd>(format, unitId, SimWorld::Get().now() + scenario_.loadLatency + scenario_.validFor,
                                        info);
  } else if (o == LoadOutcome::NoFill) {
    error = AdError{3, "No fill."};
  } else {
    error = AdError{0, scenario_.errorMessage};
  }
  // The callback gets either an ad or an error, with the other one empty. The capture keeps the ad
  // alive until then.
  SimWorld::Get().After(scenario_.loadLatency, delivery(), [cb = std::move(onLoaded), ad, error] {
    if (cb) cb(ad, error);
  });
}

std::shared_ptr<BannerView> MobileAds::CreateBanner(const std::string& unitId, int width, int height, int position) {
  return std::make_shared<BannerView>(unitId, width, height, position);
}

void MobileAds::ResetForTests() {
  scenario_ = {};
  queued_.clear();
  loads_.clear();
  testDeviceIds_.clear();
  raiseOnMain_ = false;
  initialized_ = false;
  initializeCalls_ = 0;
  nextResponse_ = 0;
}

// ---- full-screen ad ----

FullScreenAd::FullScreenAd(AdFormat f, std::string unitId, double expiresAt, ResponseInfo info)
    : format_(f), unitId_(std::move(unitId)), expiresAt_(expiresAt), info_(std::move(info)) {}

// The limit is exclusive: at exactly expiresAt_ the ad can no longer be shown.
bool FullScreenAd::CanShowAd() const { return !destroyed_ && !shown_ && SimWorld::Get().now() < expiresAt_; }

void FullScreenAd::Show(std::function<void(Reward)> onReward) {
  MobileAds& sdk = MobileAds::Get();
  const AdsScenario& s = sdk.scenario();
  const Delivery d = sdk.delivery();
  // Needs the ad to be owned by a shared_ptr. The callbacks below hold this copy, so the ad
  // outlives its panel and its pending events even if the caller lets go of it.
  auto self = shared_from_this();
  auto fail = [self, d](const std::string& why) {
    SimWorld::Get().After(0, d, [self, why] { self->OnAdFullScreenContentFailed.Raise(AdError{1, why}); });
  };
  if (!CanShowAd()) {
    // Tested in this order, so an ad both shown and destroyed reports the destruction. Expiry is
    // the one reason left at the end.
    fail(destroyed_ ? "The ad was destroyed." : shown_ ? "The ad was already shown." : "The ad has expired.");
    return;
  }
  // Set before the scenario's failure and the presenter's answer, so a show that fails also uses
  // up the ad.
  shown_ = true;
  if (s.show == ShowOutcome::FailToShow || s.show == ShowOutcome::FailThenClose) {
    fail("The stand-in was told to fail this show.");
    if (s.show == ShowOutcome::FailThenClose)
      SimWorld::Get().After(0, d, [self] { self->OnAdFullScreenContentClosed.Raise(); });
    return;
  }
  const bool rewarded = format_ == AdFormat::Rewarded || format_ == AdFormat::RewardedInterstitial;
  // Rewarded formats can be closed at once but carry a reward time; app open waits 1 s and
  // interstitials wait the scenario's time.
  FullScreenVisual v{FormatName(format_), unitId_, rewarded ? 0.0 : (format_ == AdFormat::AppOpen ? 1.0 : s.interstitialCloseAfter),
                     rewarded ? s.rewardAfter : -1.0};
  // Copied because s refers to the live scenario, which may change before the panel closes.
  const double rewardAfter = s.rewardAfter;
  const int closes = s.show == ShowOutcome::CloseTwice ? 2 : 1;
  bool up = AdPresenter::Get().ShowFullScreen(v, [self, d, rewarded, rewardAfter, closes,
                                                  onReward = std::move(onReward)](double watched) {
    // The small tolerance forgives rounding: with rewardAfter 5, a watch of 4.9999995 s still
    // earns the reward. The reward is scheduled ahead of the close event.
    if (rewarded && watched + 1e-6 >= rewardAfter && onReward)
      SimWorld::Get().After(0, d, [onReward] { onReward(Reward{}); });
    for (int i = 0; i < closes; ++i)
      SimWorld::Get().After(0, d, [self] { self->OnAdFullScreenContentClosed.Raise(); });
  });
  if (!up) {
    fail("Another full-screen ad is on screen.");
    return;
  }
  const AdValue value{s.paidMicros, s.currency, 1};
  const int paid = s.paidEvents;
  // One delivery raises the impression and then the paid reports, so listeners see them in that
  // order. With paidEvents at 0 only the impression is raised.
  SimWorld::Get().After(0, d, [self, value, paid] {
    self->OnAdImpressionRecorded.Raise();
    for (int i = 0; i < paid; ++i) self->OnAdPaid.Raise(value);
  });
}

// ---- banner ----

BannerView::BannerView(std::string unitId, int width, int height, int position)
    : unitId_(std::move(unitId)), width_(width), height_(height), position_(position) {
  info_ = {"StandInAdapter", unitId_ + "#banner"};
}

BannerView::~BannerView() {
  if (strip_) AdPresenter::Get().RemoveBanner(strip_);
}

void BannerView::LoadAd() {
  // A call during a load is dropped without a record. A load that hangs leaves loading_ set, so
  // later calls end here as well.
  if (destroyed_ || loading_) return;
  MobileAds& sdk = MobileAds::Get();
  sdk.loads_.push_back({AdFormat::Banner, unitId_, SimWorld::Get().now()});
  loading_ = true;
  const Delivery d = sdk.delivery();
  // Weak, so a pending load doesn't keep alive a banner its owner has dropped.
  std::weak_ptr<BannerView> weak = weak_from_this();
  // A load refused for want of a start never calls NextOutcome, so the unit's queued outcomes are
  // kept for later.
  LoadOutcome o = (!sdk.initialized() && sdk.scenario().beforeInit != BeforeInit::Serve) ? LoadOutcome::Error
                                                                                          : sdk.NextOutcome(unitId_);
  if (o == LoadOutcome::Hang) return;
  std::string message = o == LoadOutcome::NoFill ? "No fill." : sdk.initialized() ? sdk.scenario().errorMessage
                                                                                   : "Mobile ads were not initialised.";
  const AdValue value{sdk.scenario().paidMicros, sdk.scenario().currency, 1};
  // Main-thread part first (state and strip), then the SDK's events on the delivery thread.
  SimWorld::Get().After(sdk.scenario().loadLatency, Delivery::Main, [weak, o, message, value, d] {
    auto self = weak.lock();
    if (!self || self->destroyed_) return;
    self->loading_ = false;
    if (o != LoadOutcome::Fill) {
      SimWorld::Get().After(0, d, [self, message] { self->OnBannerAdLoadFailed.Raise(AdError{3, message}); });
      return;
    }
    self->loaded_ = true;
    self->SyncStrip();
    // The paid report comes at most once per view, when a load finishes while the banner is
    // visible. If it was hidden then, Show alone doesn't raise it; a later load that finishes
    // while visible does.
    bool firstImpression = self->visible_ && !self->paidReported_;
    if (firstImpression) self->paidReported_ = true;
    // Holds the view strongly, so it lives until its listeners have been called.
    SimWorld::Get().After(0, d, [self, value, firstImpression] {
      self->OnBannerAdLoaded.Raise();
      if (firstImpression) self->OnAdPaid.Raise(value);
    });
  });
}

void BannerView::Show() {
  // Counted before the destroyed check, so the record also has calls made after Destroy.
  ++showCalls_;
  if (destroyed_) return;
  visible_ = true;
  SyncStrip();
}

void BannerView::Hide() {
  ++hideCalls_;
  if (destroyed_) return;
  visible_ = false;
  SyncStrip();
}

void BannerView::Destroy() {
  destroyed_ = true;
  loaded_ = false;
  if (strip_) AdPresenter::Get().RemoveBanner(strip_);
  // Zero means no strip, which keeps the destructor from removing it a second time. With
  // destroyed_ set, SyncStrip can't add a new one.
  strip_ = 0;
}

// Brings the strip in line with the flags, so call it after changing visible_ or loaded_. The
// strip is added on first need, even when hidden, and appears only once the banner is both wanted
// and loaded.
void BannerView::SyncStrip() {
  if (destroyed_) return;
  if (!strip_) {
    bool top = position_ == 0 || position_ == 2 || position_ == 3;
    strip_ = AdPresenter::Get().AddBanner({unitId_, top ? BannerEdge::Top : BannerEdge::Bottom, height_});
  }
  AdPresenter::Get().SetBannerVisible(strip_, visible_ && loaded_);
}

}  // namespace eng::services

/*
 * Adapts the SDK's interstitial, rewarded, app-open and banner ads to the kit's load, show and
 * close events. The load, close, failure and paid callbacks hold a weak pointer and go through
 * Hop, so they change adapter state on the main thread; the reward mark bypasses it. Interstitial
 * and rewarded ads serve one show: Finish destroys the ad, and the next show needs a new Load. The
 * app-open adapter reloads itself after a close or a failed load, while a banner keeps the single
 * view that Make gave it until it is destroyed.
 */
#include "game/ads/admob_units.h"

#include "engine/core/log.h"
#include "engine/core/text.h"
#include "game/ads/admob_mediation.h"
#include "game/ads/kit_wait.h"

namespace qvkit::ads::admob {

using eng::services::AdFormat;
using eng::services::AdValue;
using eng::services::MobileAds;

namespace {
GoogleAdsAppOpen::Clock& AppOpenClock() {
  static GoogleAdsAppOpen::Clock c;
  return c;
}
std::chrono::system_clock::time_point WallNow() {
  return AppOpenClock() ? AppOpenClock()() : std::chrono::system_clock::now();
}

// An SDK callback's way to the adapter: on the main thread, and only while the adapter lives.
template <class T, class F>
void Hop(const std::weak_ptr<T>& weak, F&& f) {
  // The pointer is locked when the task runs, not when it is posted, so an adapter destroyed in
  // between is skipped; the lock then keeps the adapter alive until f returns.
  RunOnMain([weak, f = std::forward<F>(f)]() mutable {
    if (auto self = weak.lock()) f(*self);
  });
}
}  // namespace

// ---- interstitial ----

void GoogleAdsInterstitial::Load() {
  if (_isLoading) return;
  // A showable ad is kept, so repeated calls request nothing; a spent one is destroyed before the
  // new request.
  if (_interstitialAd && _interstitialAd->CanShowAd()) return;
  Destroy();
  _isLoading = true;
  std::weak_ptr<GoogleAdsInterstitial> weak = weak_from_this();
  MobileAds::Get().Load(AdFormat::Interstitial, adUnitId,
                        [weak](std::shared_ptr<FullScreenAd> ad, std::optional<AdError> error) {
                          Hop(weak, [ad, error](GoogleAdsInterstitial& self) { self.OnAdLoaded(ad, error); });
                        });
}

void GoogleAdsInterstitial::OnAdLoaded(std::shared_ptr<FullScreenAd> ad, std::optional<AdError> error) {
  _isLoading = false;
  if (error || !ad) {
    eng::Log::Error("[GoogleAdsInterstitial] Load failed: " + (error ? error->message : std::string()));
    onLoadFailed_.Raise();
    return;
  }
  _interstitialAd = std::move(ad);
  onLoadSucceed_.Raise();
}

bool GoogleAdsInterstitial::IsReady() {
  if (_isRemoved || _isShowing) return false;
  return _interstitialAd && _interstitialAd->CanShowAd();
}

void GoogleAdsInterstitial::Show(std::function<void(bool)> onCallback) {
  if (!IsReady()) {
    if (onCallback) onCallback(false);
    return;
  }
  onAdShow_.Raise();
  _isShowing = true;
  // Shared by the close and failure handlers, so whichever comes first settles this show.
  auto rec = std::make_shared<ShowRecord>();
  rec->callback = std::move(onCallback);
  std::weak_ptr<GoogleAdsInterstitial> weak = weak_from_this();
  // A local owner keeps the ad alive through Show even if a handler makes Destroy reset
  // _interstitialAd.
  std::shared_ptr<FullScreenAd> ad = _interstitialAd;
  ad->OnAdFullScreenContentClosed.Subscribe(
      [weak, rec] { Hop(weak, [rec](GoogleAdsInterstitial& self) { self.Finish(rec, true); }); });
  ad->OnAdFullScreenContentFailed.Subscribe([weak, rec](AdError e) {
    Hop(weak, [rec, e](GoogleAdsInterstitial& self) {
      eng::Log::Error("[GoogleAdsInterstitial] Show failed: " + e.message);
      self.Finish(rec, false);
    });
  });
  ad->OnAdPaid.Subscribe([weak](AdValue v) { Hop(weak, [v](GoogleAdsInterstitial& self) { self.OnAdsPaid(v); }); });
  ad->Show();
}

// Tells the caller first, then the closed listeners, and destroys the ad last; _isShowing is
// cleared by that Destroy, so a callback that asks IsReady gets false.
void GoogleAdsInterstitial::Finish(const std::shared_ptr<ShowRecord>& rec, bool result) {
  if (rec->invoked) return;
  rec->invoked = true;
  if (rec->callback) rec->callback(result);
  onClosed_.Raise();
  Destroy();
}

void GoogleAdsInterstitial::OnAdsPaid(const AdValue& v) {
  std::optional<ResponseInfo> info;
  // The paid event may be handled after Finish has dropped the ad; the payment is then reported
  // without response info.
  if (_interstitialAd) info = _interstitialAd->GetResponseInfo();
  GoogleAdsMediation::RaisePaid(v, adUnitId, AdPaidInfo::FormatInterstitial, info);
}

void GoogleAdsInterstitial::Destroy() {
  _isShowing = false;
  if (_interstitialAd) _interstitialAd->Destroy();
  _interstitialAd.reset();
}

void GoogleAdsInterstitial::OnRemoved() {
  _isRemoved = true;
  Destroy();
}

// ---- rewarded ----

void GoogleAdsRewardedBase::Load() {
  if (_isLoading) return;
  if (_rewardedAd && _rewardedAd->CanShowAd()) return;
  Destroy();
  _isLoading = true;
  std::weak_ptr<GoogleAdsRewardedBase> weak = weak_from_this();
  // format_ chooses the SDK format, while word_ later goes into the paid records and prefix_ into
  // the log lines.
  MobileAds::Get().Load(format_, adUnitId, [weak](std::shared_ptr<FullScreenAd> ad, std::optional<AdError> error) {
    Hop(weak, [ad, error](GoogleAdsRewardedBase& self) { self.OnAdLoaded(ad, error); });
  });
}

void GoogleAdsRewardedBase::OnAdLoaded(std::shared_ptr<FullScreenAd> ad, std::optional<AdError> error) {
  _isLoading = false;
  if (error || !ad) {
    eng::Log::Error(std::string(prefix_) + " Load failed: " + (error ? error->message : std::string()));
    onLoadFailed_.Raise();
    return;
  }
  _rewardedAd = std::move(ad);
  onLoadSucceed_.Raise();
}

bool GoogleAdsRewardedBase::IsReady() { return !_isShowing && _rewardedAd && _rewardedAd->CanShowAd(); }

void GoogleAdsRewardedBase::Show(Action onRewarded, Action onFailed) {
  if (!IsReady()) {
    if (onFailed) onFailed();
    return;
  }
  onAdShow_.Raise();
  _isShowing = true;
  auto rec = std::make_shared<ShowRecord>();
  rec->onRewarded = std::move(onRewarded);
  rec->onFailed = std::move(onFailed);
  std::weak_ptr<GoogleAdsRewardedBase> weak = weak_from_this();
  std::shared_ptr<FullScreenAd> ad = _rewardedAd;
  const char* word = word_;
  std::string id = adUnitId;
  ad->OnAdPaid.Subscribe([weak, word, id](AdValue v) {
    Hop(weak, [v, word, id](GoogleAdsRewardedBase& self) {
      std::optional<ResponseInfo> info;
      if (self._rewardedAd) info = self._rewardedAd->GetResponseInfo();
      GoogleAdsMediation::RaisePaid(v, id, word, info);
    });
  });
  ad->OnAdFullScreenContentClosed.Subscribe(
      [weak, rec] { Hop(weak, [rec](GoogleAdsRewardedBase& self) { self.Finish(rec); }); });
  ad->OnAdFullScreenContentFailed.Subscribe([weak, rec](AdError e) {
    Hop(weak, [rec, e](GoogleAdsRewardedBase& self) {
      eng::Log::Error(std::string(self.prefix_) + " Show failed: " + e.message);
      self.Finish(rec);
    });
  });
  // The reward arrives on the SDK's thread: it only marks this show.
  ad->Show([rec](eng::services::Reward) { rec->earned = true; });
}

// The reward is handed out when the show ends, not when it is earned: closing after earning it
// calls onRewarded, closing early calls onFailed. A show failure takes the same path.
void GoogleAdsRewardedBase::Finish(const std::shared_ptr<ShowRecord>& rec) {
  if (rec->invoked) return;
  rec->invoked = true;
  if (rec->earned.load()) {
    if (rec->onRewarded) rec->onRewarded();
  } else if (rec->onFailed) {
    rec->onFailed();
  }
  onClosed_.Raise();
  Destroy();
}

void GoogleAdsRewardedBase::Destroy() {
  _isShowing = false;
  if (_rewardedAd) _rewardedAd->Destroy();
  _rewardedAd.reset();
}

// ---- app open ----

void GoogleAdsAppOpen::SetClockForTests(Clock clock) { AppOpenClock() = std::move(clock); }

void GoogleAdsAppOpen::Load() {
  if (_isRemoved || _isLoading) return;
  _isLoading = true;
  // Any held ad goes, showable or not, so each load starts from nothing.
  Destroy();
  std::weak_ptr<GoogleAdsAppOpen> weak = weak_from_this();
  MobileAds::Get().Load(AdFormat::AppOpen, adUnitId, [weak](std::shared_ptr<FullScreenAd> ad, std::optional<AdError> error) {
    Hop(weak, [ad, error](GoogleAdsAppOpen& self) { self.OnAdLoaded(ad, error); });
  });
}

void GoogleAdsAppOpen::OnAdLoaded(std::shared_ptr<FullScreenAd> ad, std::optional<AdError> error) {
  _isLoading = false;
  // Removal may have come while the load was running; the late ad is destroyed instead of kept.
  if (_isRemoved) {
    if (ad) ad->Destroy();
    return;
  }
  if (error || !ad) {
    if (error) eng::Log::Error("[GoogleAdsAppOpen] Load failed: " + error->message);
    // Retries after the interval until a load succeeds or the adapter is removed; _isLoading was
    // cleared above, or Load would turn the retry away.
    LoadAdAsync(_reloadInterval);
    return;
  }
  eng::Log::Info("[GoogleAdsAppOpen] Load succeeded.");
  _appOpenAd = ad;
  _expireTime = WallNow() + Timeout;
  std::weak_ptr<GoogleAdsAppOpen> weak = weak_from_this();
  std::string id = adUnitId;
  // Subscribed once per loaded ad rather than in Show, so calling Show again adds no second
  // handler.
  ad->OnAdPaid.Subscribe([weak, id](AdValue v) {
    Hop(weak, [v, id](GoogleAdsAppOpen& self) {
      std::optional<ResponseInfo> info;
      if (self._appOpenAd) info = self._appOpenAd->GetResponseInfo();
      GoogleAdsMediation::RaisePaid(v, id, AdPaidInfo::FormatAppOpen, info);
    });
  });
  ad->OnAdFullScreenContentClosed.Subscribe([weak] { Hop(weak, [](GoogleAdsAppOpen& self) { self.OnAdClosed(); }); });
  ad->OnAdFullScreenContentFailed.Subscribe([weak](AdError e) {
    Hop(weak, [e](GoogleAdsAppOpen& self) {
      eng::Log::Error(eng::Format("[GoogleAdsAppOpen] Show failed: {0}", e.ToString()));
      self.OnAdClosed();
    });
  });
}

void GoogleAdsAppOpen::LoadAdAsync(int seconds) {
  std::weak_ptr<GoogleAdsAppOpen> weak = weak_from_this();
  // The wait holds only a weak pointer, so it does not keep a dropped adapter alive, and Load
  // itself checks for removal.
  DelayReal(static_cast<float>(seconds), [weak] {
    if (auto self = weak.lock()) self->Load();
  });
}

bool GoogleAdsAppOpen::IsAvailable() {
  return _appOpenAd && _appOpenAd->CanShowAd() && WallNow() < _expireTime;
}

void GoogleAdsAppOpen::Show(Action) {
  if (!IsAvailable()) return;
  if (onAdShow_.count() > 0) onAdShow_.Raise();
  _appOpenAd->Show();
}

// Reached on a close and on a failed show alike, and both fetch the next ad at once; after
// OnRemoved, Load returns without asking.
void GoogleAdsAppOpen::OnAdClosed() {
  if (onClosed_.count() > 0) onClosed_.Raise();
  Destroy();
  Load();
}

void GoogleAdsAppOpen::Destroy() {
  if (_appOpenAd) _appOpenAd->Destroy();
  _appOpenAd.reset();
}

void GoogleAdsAppOpen::OnRemoved() {
  _isRemoved = true;
  Destroy();
}

// ---- banner ----

std::shared_ptr<GoogleAdsBanner> GoogleAdsBanner::Make(std::string adUnitId, AdSize size, AdPosition position,
                                                       bool isShowed) {
  auto b = std::make_shared<GoogleAdsBanner>(std::move(adUnitId), isShowed);
  b->_bannerView = MobileAds::Get().CreateBanner(b->adUnitId, size.width, size.height, static_cast<int>(position));
  // The handlers need a weak pointer to an object already owned by a shared_ptr, which is why the
  // wiring is done here and not in the constructor.
  std::weak_ptr<GoogleAdsBanner> weak = b;
  b->loadedToken_ = b->_bannerView->OnBannerAdLoaded.Subscribe([weak] {
    Hop(weak, [](GoogleAdsBanner& self) {
      self._isLoading = false;
      self._isLoaded = true;
      self.onLoadSucceed_.Raise();
      // Checked now, not when the load began: a banner hidden in the meantime is not shown.
      if (self._isShowed && !self._isRemoved && self._bannerView) self._bannerView->Show();
    });
  });
  b->failedToken_ = b->_bannerView->OnBannerAdLoadFailed.Subscribe([weak](AdError e) {
    Hop(weak, [e](GoogleAdsBanner& self) {
      self._isLoading = false;
      eng::Log::Error(e.message);
      self.onLoadFailed_.Raise();
    });
  });
  b->paidToken_ = b->_bannerView->OnAdPaid.Subscribe([weak](AdValue v) {
    Hop(weak, [v](GoogleAdsBanner& self) {
      std::optional<ResponseInfo> info;
      if (self._bannerView) info = self._bannerView->GetResponseInfo();
      GoogleAdsMediation::RaisePaid(v, self.adUnitId, AdPaidInfo::FormatBanner, info);
    });
  });
  // Keeps the view in step with _isShowed from the start.
  if (!(isShowed && !b->_isRemoved)) b->_bannerView->Hide();
  return b;
}

// Repeats the steps of Destroy for a banner dropped without it; after Destroy the view is null and
// nothing is left to do.
GoogleAdsBanner::~GoogleAdsBanner() {
  if (_bannerView) {
    _bannerView->OnBannerAdLoaded.Unsubscribe(loadedToken_);
    _bannerView->OnBannerAdLoadFailed.Unsubscribe(failedToken_);
    _bannerView->OnAdPaid.Unsubscribe(paidToken_);
    _bannerView->Destroy();
  }
}

void GoogleAdsBanner::Load() {
  // A load in progress must end before another starts; the success and failure handlers both clear
  // _isLoading.
  if (_isRemoved || _isLoading || !_bannerView) return;
  _isLoading = true;
  _bannerView->LoadAd();
}

void GoogleAdsBanner::Show() {
  if (_isRemoved || _isShowed) return;
  // Set before the event, so a listener that calls Show again returns early. The load handler
  // reads it too, to show the view once content arrives.
  _isShowed = true;
  onShowed_.Raise();
  if (_bannerView) _bannerView->Show();
}

void GoogleAdsBanner::Hide() {
  if (_isRemoved || !_isShowed) return;
  _isShowed = false;
  onHidden_.Raise();
  if (_bannerView) _bannerView->Hide();
}

void GoogleAdsBanner::Destroy() {
  if (!_bannerView) return;
  _isLoaded = false;
  _bannerView->OnBannerAdLoaded.Unsubscribe(loadedToken_);
  _bannerView->OnBannerAdLoadFailed.Unsubscribe(failedToken_);
  _bannerView->OnAdPaid.Unsubscribe(paidToken_);
  _bannerView->Destroy();
  // With no view left, a later Load returns early.
  _bannerView.reset();
}

void GoogleAdsBanner::OnRemoved() {
  _isRemoved = true;
  Destroy();
  // Raised here directly because Hide refuses once _isRemoved is set; listeners hear of it only if
  // the banner was up.
  if (_isShowed) {
    _isShowed = false;
    onHidden_.Raise();
  }
}

}  // namespace qvkit::ads::admob

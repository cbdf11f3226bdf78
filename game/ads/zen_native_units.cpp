/*
 * Drives native overlays for four kinds of ad unit. Load asks the plug-in for an overlay, AnswerTo
 * brings the reply to OnOverlayLoaded, and the handle kept in _overlay is what Show, Hide and the
 * setters act on. For the full-screen, app-open and rewarded units a close destroys the handle, so
 * the next show needs a new Load; the banner instead remembers whether it should be visible and
 * applies that to each new overlay. _isLoading keeps loads from overlapping. Load uses
 * shared_from_this(), so a unit must already be owned by a shared_ptr.
 */
#include "game/ads/zen_native_units.h"

#include "engine/core/log.h"
#include "engine/core/text.h"
#include "engine/core/time.h"
#include "game/ads/admob_mediation.h"
#include "game/ads/kit_wait.h"

namespace qvkit::ads::zennative {

using zenkit::monetize::ads::NativeOptions;
using zenkit::monetize::ads::PaidValue;

namespace {
// The handler captures only a copy of the unit id, so it does not depend on the adapter that
// loaded the overlay.
void ReportPaid(const std::weak_ptr<NativeOverlay>& handle, const std::string& unitId) {
  if (auto h = handle.lock())
    h->OnAdPaid.Subscribe([unitId](PaidValue v) {
      admob::GoogleAdsMediation::RaisePaid(v, unitId, admob::AdPaidInfo::FormatNative, std::nullopt);
    });
}

std::string ErrorText(const std::optional<LoadAdError>& e) { return e ? e->ToString() : std::string(); }

// The plug-in's answer goes to the adapter while it lives; a handle nobody is left to own is
// destroyed.
template <class T>
NativeOverlay::LoadCallback AnswerTo(const std::shared_ptr<T>& self) {
  // Weak, so a load still under way does not keep alive an adapter its owners have dropped.
  std::weak_ptr<T> weak = self;
  return [weak](std::shared_ptr<NativeOverlay> h, std::optional<LoadAdError> e) {
    if (auto s = weak.lock())
      s->OnOverlayLoaded(std::move(h), std::move(e));
    else if (h)
      h->Destroy();
  };
}

// Options that cannot be built end the load as a failure with the reason.
void LoadWith(NativeOptions::Builder& b, const std::string& unitId, const NativeOverlay::LoadCallback& cb) {
  std::string error;
  auto options = b.Build(unitId, &error);
  if (!options) {
    // Runs inside the caller's Load, not later, so the adapter must have set its state before
    // calling LoadWith.
    cb(nullptr, LoadAdError(error));
    return;
  }
  NativeOverlay::Load(options, cb);
}

}  // namespace

// ---- full screen ----

ZenNativeAdsInterstitial::ZenNativeAdsInterstitial(std::string adUnitId, bool supportMedia, std::string layoutQuit,
                                                   std::string templateWord, bool reloadOnClick)
    : ZenNativeAdsUnit(std::move(adUnitId), supportMedia),
      _layoutQuit(std::move(layoutQuit)),
      _template(std::move(templateWord)),
      _reloadOnClick(reloadOnClick) {
  eng::Log::Info("[ZenNativeAdsInterstitial] Init Ads " + _template + " --  " + _layoutQuit);
}

void ZenNativeAdsInterstitial::SetMultiAd(const std::string& id2) {
  // An empty second id leaves the unit as it was, so _isMultiAd is true only together with a
  // usable second id.
  if (id2.empty()) return;
  _adUnitId2 = id2;
  _isMultiAd = true;
}

void ZenNativeAdsInterstitial::Load() {
  // A unit that already holds an overlay ignores the call and raises no event; Destroy has to come
  // first for a fresh ad.
  if (_isRemoved || _isLoading || _overlay) return;
  // Set before LoadWith, which can report a failure at once. Set afterwards, the flag would stay
  // true after such a failure and block each later Load.
  _isLoading = true;
  eng::Log::Info("[ZenNativeAdsInterstitial] Loading Ads");
  auto [x, y] = NativeOverlay::GetPadding();
  // With unit id "A" and second id "B" the request goes out for "A_B".
  std::string id = _isMultiAd ? adUnitId + "_" + _adUnitId2 : adUnitId;
  NativeOptions::Builder b;
  b.SetForceAdPortrait(_forceAdPortrait)
      .SetOptionFullScreen(_template)
      .Quit(_layoutQuit, y, x)
      .Refresh(-1)
      .SetPauseOnShow(true)
      .SetTimeClose(3)
      .SetReloadOnClick(_reloadOnClick);
  LoadWith(b, id, AnswerTo(shared_from_this()));
}

void ZenNativeAdsInterstitial::OnOverlayLoaded(std::shared_ptr<NativeOverlay> handle, std::optional<LoadAdError> error) {
  // Cleared before any event is raised, so a listener to the failure may call Load again straight
  // away.
  _isLoading = false;
  // The ads were removed while the load was running: the handle is destroyed and no event is
  // raised.
  if (_isRemoved) {
    if (handle) handle->Destroy();
    return;
  }
  if (!handle) {
    eng::Log::Error(eng::Format("[ZenNativeAdsInterstitial] Load failed: {0}", ErrorText(error)));
    onLoadFailed_.Raise();
    return;
  }
  eng::Log::Info("[ZenNativeAdsInterstitial] Loaded Ads");
  // Stored before the success event, so a listener that calls Show from inside it finds the unit
  // ready.
  _overlay = handle;
  ReportPaid(handle, adUnitId);
  onLoadSucceed_.Raise();
  OnFinishClickAd();
}

void ZenNativeAdsInterstitial::OnFinishClickAd() {
  // Runs after the success event, whose listeners may have destroyed the overlay already, hence
  // the second test. The switch is read once for each overlay that loads.
  if (!_closeAdOnClick || !_overlay) return;
  // The handler is stored in the overlay's own event; a strong pointer here would make the overlay
  // keep itself alive.
  std::weak_ptr<NativeOverlay> h = _overlay;
  _overlay->OnClicked.Subscribe([h] {
    if (auto o = h.lock()) o->Hide();
  });
}

void ZenNativeAdsInterstitial::Show(std::function<void(bool)> onCallback) {
  if (!IsReady()) {
    if (onCallback) onCallback(false);
    return;
  }
  // Set before the event, so IsReady is false for its listeners and a nested Show is answered with
  // false.
  _isShowing = true;
  onAdShow_.Raise();
  eng::Log::Info("[ZenNativeAdsInterstitial] : Show");
  const float shownAt = eng::Time::realtimeSinceStartup();
  // Shared on the heap, so copies of the handler see the same flag. A second close report for this
  // show gets no further than the log line.
  auto invoked = std::make_shared<bool>(false);
  std::weak_ptr<ZenNativeAdsInterstitial> weak = weak_from_this();
  // This copy keeps the overlay alive until its Show returns, even if a close during that call
  // makes Destroy drop _overlay.
  std::shared_ptr<NativeOverlay> overlay = _overlay;
  overlay->OnClosed.Subscribe([weak, shownAt, invoked, onCallback] {
    eng::Log::Info(eng::Format("[ZenNativeAdsInterstitial] : Close (visible for {0:F2}s)",
                               eng::Time::realtimeSinceStartup() - shownAt));
    if (*invoked) return;
    *invoked = true;
    auto self = weak.lock();
    // Destroy comes before the callback and the closed event: Load refuses while an overlay is
    // held, so only this order lets either of them load the next ad. The callback runs even if the
    // adapter is gone; the event needs it alive.
    if (self) self->Destroy();
    if (onCallback) onCallback(true);
    if (self) self->onClosed_.Raise();
  });
  overlay->Show();
}

// Makes the unit loadable again but does not cancel a load under way, whose overlay is still
// accepted when it arrives unless the unit has been removed.
void ZenNativeAdsInterstitial::Destroy() {
  _isShowing = false;
  _registeredOnPaid = false;
  if (_overlay) _overlay->Destroy();
  _overlay.reset();
}

// Acts on the overlay held now and stores nothing: a call before the load has no effect, and the
// next overlay does not inherit the value. The two scale setters below work the same way.
void ZenNativeAdsInterstitial::SetRefreshTime(long t) {
  if (_overlay) _overlay->SetRefreshTime(t);
}
void ZenNativeAdsInterstitial::SetQuitButtonScale(float s) {
  if (_overlay) _overlay->SetScaleButtonQuit(s);
}
void ZenNativeAdsInterstitial::SetQuitButtonCoverScale(float s) {
  if (_overlay) _overlay->SetScaleButtonQuitCover(s);
}

void ZenNativeAdsInterstitial::OnRemoved() {
  // Set first and not reset anywhere in the class, so a reply still to come is discarded and later
  // loads are refused.
  _isRemoved = true;
  Destroy();
}

// ---- banner ----

ZenNativeAdsBanner::ZenNativeAdsBanner(std::string adUnitId, eng::Rect rect, long refresh, bool isShowed)
    : ZenNativeAdsUnit(std::move(adUnitId)), _rect(rect), _refresh(refresh <= 0 ? 15 : refresh), _isShowed(isShowed) {}

void ZenNativeAdsBanner::Load() {
  if (_isRemoved || _isLoading || _overlay) return;
  _isLoading = true;
  NativeOptions::Builder b;
  // The collapse and close settings are read here, so SetCollapse has to be called before Load to
  // count.
  b.Template(_isCollapse ? NativeOptions::TEMPLATE_PORTRAIT : NativeOptions::TEMPLATE_BANNER)
      .PositionAndSize(_rect, false)
      .Quit(_hasClose ? NativeOptions::NATIVE_QUIT : NativeOptions::NONE_QUIT, NativeOptions::PADDING_20,
            NativeOptions::PADDING_20)
      .Refresh(_refresh)
      .SetPauseOnShow(false)
      .SetForceAdPortrait(false)
      .SetTimeClose(3)
      .SetReloadOnClick(true);
  LoadWith(b, adUnitId, AnswerTo(shared_from_this()));
}

void ZenNativeAdsBanner::OnOverlayLoaded(std::shared_ptr<NativeOverlay> handle, std::optional<LoadAdError> error) {
  _isLoading = false;
  if (_isRemoved) {
    if (handle) handle->Destroy();
    return;
  }
  if (!handle) {
    eng::Log::Error(eng::Format("[ZenNativeAdsBanner] Load failed: {0}", ErrorText(error)));
    onLoadFailed_.Raise();
    return;
  }
  _overlay = handle;
  // Each new overlay gets the stored scales before it is shown or hidden.
  _overlay->SetScaleButtonQuit(_quitScale);
  _overlay->SetScaleButtonQuitCover(_coverScale);
  ReportPaid(handle, adUnitId);
  // Show and Hide may have been called during the load, when there was no overlay to act on; the
  // latest wish is applied here. No shown or hidden event follows, since those are raised by the
  // calls themselves.
  if (_isShowed)
    _overlay->Show();
  else
    _overlay->Hide();
  onLoadSucceed_.Raise();
}

void ZenNativeAdsBanner::Show() {
  if (_isRemoved || _isShowed) return;
  // Records the wish even without an overlay, and the event is raised at once either way. Repeated
  // calls stop at the test above, so listeners hear only changes.
  _isShowed = true;
  if (_overlay) _overlay->Show();
  onShowed_.Raise();
}

void ZenNativeAdsBanner::Hide() {
  if (_isRemoved || !_isShowed) return;
  _isShowed = false;
  if (_overlay) _overlay->Hide();
  onHidden_.Raise();
}

// _isShowed is left alone, so a banner that was visible appears again after the next Load without
// another Show.
void ZenNativeAdsBanner::Destroy() {
  if (_overlay) _overlay->Destroy();
  _overlay.reset();
}

void ZenNativeAdsBanner::SetRefreshTime(long t) {
  // Uses the constructor's rule, so 0 becomes 15 and 40 stays 40. _refresh is not changed, and the
  // next Load goes back to the constructor's value.
  if (_overlay) _overlay->SetRefreshTime(t <= 0 ? 15 : t);
}
void ZenNativeAdsBanner::SetBannerTheme(const std::string& theme) {
  if (_overlay) _overlay->SetBannerTheme(theme);
}

void ZenNativeAdsBanner::OnRemoved() {
  _isRemoved = true;
  Destroy();
  // Hide() cannot do this, because it returns at once when _isRemoved is set. The event is raised
  // only if the banner counted as shown.
  if (_isShowed) {
    _isShowed = false;
    onHidden_.Raise();
  }
}

// ---- app open ----

void ZenNativeAdsAppOpen::Load() {
  if (_isRemoved || _isLoading) return;
  // Unlike the other units, a Load here drops the overlay it holds and fetches a new one.
  Destroy();
  _isLoading = true;
  NativeOverlay::Load(adUnitId, 30, AnswerTo(shared_from_this()));
}

void ZenNativeAdsAppOpen::OnOverlayLoaded(std::shared_ptr<NativeOverlay> handle, std::optional<LoadAdError> error) {
  _isLoading = false;
  if (_isRemoved) {
    if (handle) handle->Destroy();
    return;
  }
  if (!handle) {
    eng::Log::Error(eng::Format("[ZenNativeAdsAppOpen] Load failed: {0}", ErrorText(error)));
    std::weak_ptr<ZenNativeAdsAppOpen> weak = weak_from_this();
    // The unit retries by itself, and each further failure schedules another attempt. The retry
    // goes through Load, whose tests stop it once the unit is removed or another load is running;
    // the weak pointer ends it when the unit is gone.
    DelayReal(static_cast<float>(_reloadInterval), [weak] {
      if (auto s = weak.lock()) s->Load();
    });
    return;
  }
  eng::Log::Info("[ZenNativeAdsAppOpen] Load succeeded.");
  _overlay = handle;
  std::weak_ptr<ZenNativeAdsAppOpen> weak = weak_from_this();
  // Subscribed once for each loaded overlay, because Show adds no handler of its own.
  handle->OnClosed.Subscribe([weak] {
    if (auto s = weak.lock()) {
      s->onClosed_.Raise();
      s->Destroy();
    }
  });
  ReportPaid(handle, adUnitId);
}

void ZenNativeAdsAppOpen::Show(Action) {
  // Without an overlay nothing happens and no event is raised. The end of a show is reported
  // through OnClosed.
  if (!_overlay) return;
  onAdShow_.Raise();
  _overlay->Show();
}

void ZenNativeAdsAppOpen::Destroy() {
  if (_overlay) _overlay->Destroy();
  _overlay.reset();
}

void ZenNativeAdsAppOpen::SetRefreshTime(long t) {
  if (_overlay) _overlay->SetRefreshTime(t);
}
void ZenNativeAdsAppOpen::SetQuitButtonScale(float s) {
  if (_overlay) _overlay->SetScaleButtonQuit(s);
}

// ---- rewarded ----

void ZenNativeAdsRewarded::Load() {
  if (_isLoading || _overlay) return;
  _isLoading = true;
  NativeOverlay::Load(adUnitId, _refresh, AnswerTo(shared_from_this()));
}

void ZenNativeAdsRewarded::OnOverlayLoaded(std::shared_ptr<NativeOverlay> handle, std::optional<LoadAdError> error) {
  _isLoading = false;
  if (!handle) {
    eng::Log::Error(eng::Format("[ZenNativeAdsRewarded] Load failed: {0}", ErrorText(error)));
    onLoadFailed_.Raise();
    return;
  }
  _overlay = handle;
  ReportPaid(handle, adUnitId);
  // Hidden before the success event, not after it, so a listener that shows the ad at once does
  // not have it hidden again.
  _overlay->Hide();
  onLoadSucceed_.Raise();
}

void ZenNativeAdsRewarded::Show(Action onRewarded, Action onFailed) {
  if (!IsReady()) {
    // A refused show raises no event; the caller hears of it only through onFailed.
    if (onFailed) onFailed();
    return;
  }
  onAdShow_.Raise();
  _isShowing = true;
  // One reward per show, however often the plug-in reports the close.
  auto invoked = std::make_shared<bool>(false);
  std::weak_ptr<ZenNativeAdsRewarded> weak = weak_from_this();
  _overlay->OnClosed.Subscribe([weak, invoked, onRewarded] {
    if (*invoked) return;
    *invoked = true;
    // The reward is given when the ad closes, before the adapter is looked up, so the player
    // receives it even if the adapter no longer exists.
    if (onRewarded) onRewarded();
    if (auto s = weak.lock()) {
      s->onClosed_.Raise();
      s->Destroy();
    }
  });
  _overlay->Show();
}

void ZenNativeAdsRewarded::Destroy() {
  _isShowing = false;
  if (_overlay) _overlay->Destroy();
  _overlay.reset();
}

void ZenNativeAdsRewarded::SetRefreshTime(long t) {
  if (_overlay) _overlay->SetRefreshTime(t);
}
void ZenNativeAdsRewarded::SetQuitButtonScale(float s) {
  if (_overlay) _overlay->SetScaleButtonQuit(s);
}

}  // namespace qvkit::ads::zennative

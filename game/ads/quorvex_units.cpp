/*
 * Wraps an interstitial, a rewarded and a banner unit in decorators that pass the inner unit's
 * events on as their own and load again after failures. Each Make builds the decorator and then
 * subscribes it to the inner unit, and the destructor takes those subscriptions back. Load goes
 * straight to the inner unit, while full-screen shows are queued on the main-thread dispatcher and
 * may load the next ad once the result is known. A decorator without an inner unit stays usable:
 * loads do nothing and full-screen shows report failure.
 */
#include "game/ads/quorvex_units.h"

#include "engine/core/log.h"
#include "game/ads/kit_wait.h"
#include "game/ads/main_thread_dispatcher.h"

namespace qvkit::ads::quorvex {

namespace {
// A relay from the inner unit that holds the decorator weakly.
template <class T>
std::function<void()> Relay(const std::shared_ptr<T>& d, void (*f)(T&)) {
  // The decorator owns the inner unit, whose event holds this handler; a strong pointer here would
  // close a cycle and neither would be freed.
  std::weak_ptr<T> weak = d;
  return [weak, f] {
    if (auto self = weak.lock()) f(*self);
  };
}
// A failed load of a full-screen decorator's inner unit: reported on the main thread, then, unless
// a cancel swallows it or reloading is off, the inner unit loads again after the interval.
template <class T>
void ReportAndReload(std::weak_ptr<T> weak, AdEvent T::*failed, bool T::*cancel, bool T::*reloadOnFail,
                     float T::*interval, std::function<void(T&)> innerLoad) {
  // The decorator may be gone by the time this runs, so it is looked up again here and once more
  // after the wait.
  RunOnMain([weak, failed, cancel, reloadOnFail, interval, innerLoad] {
    auto self = weak.lock();
    if (!self) return;
    ((*self).*failed).Raise();
    // Read after the event is raised, so a failure listener can still set the flag in time. It
    // swallows a single reload: with the flag set and two failures in a row, the first only
    // reports and clears it, the second reports and schedules a load.
    if ((*self).*cancel) {
      (*self).*cancel = false;
      return;
    }
    if (!((*self).*reloadOnFail)) return;
    // The inner unit's load: the cancel flag stays as it is and nothing is logged.
    DelayReal((*self).*interval, [weak, innerLoad] {
      if (auto s = weak.lock()) innerLoad(*s);
    });
  });
}
}  // namespace

// ---- interstitial ----

std::shared_ptr<QuorvexAdsInterstitial> QuorvexAdsInterstitial::Make(std::shared_ptr<IAdsInterstitial> inner,
                                                                     float reloadInterval) {
  // Subscribing needs a shared pointer to take a weak one from, which a constructor cannot supply,
  // hence the factory. The token slots must match the order in which the destructor unsubscribes.
  auto d = std::make_shared<QuorvexAdsInterstitial>(std::move(inner), reloadInterval);
  if (!d->_interstitial) return d;
  d->tokens_[0] = d->_interstitial->OnLoadFailed().Subscribe(
      Relay<QuorvexAdsInterstitial>(d, [](QuorvexAdsInterstitial& s) { s.OnInnerLoadFailed(); }));
  d->tokens_[1] = d->_interstitial->OnLoadSucceed().Subscribe(
      Relay<QuorvexAdsInterstitial>(d, [](QuorvexAdsInterstitial& s) { s.onLoadSucceed_.Raise(); }));
  d->tokens_[2] = d->_interstitial->OnClosed().Subscribe(Relay<QuorvexAdsInterstitial>(d, [](QuorvexAdsInterstitial& s) {
    eng::Log::Info("QuorvexAdsInterstitial : Close");
    s.onClosed_.Raise();
  }));
  return d;
}

// The inner unit is shared and can outlive the decorator, so the handlers are removed here rather
// than left behind in its events.
QuorvexAdsInterstitial::~QuorvexAdsInterstitial() {
  if (!_interstitial) return;
  _interstitial->OnLoadFailed().Unsubscribe(tokens_[0]);
  _interstitial->OnLoadSucceed().Unsubscribe(tokens_[1]);
  _interstitial->OnClosed().Unsubscribe(tokens_[2]);
}

void QuorvexAdsInterstitial::OnInnerLoadFailed() {
  ReportAndReload<QuorvexAdsInterstitial>(weak_from_this(), &QuorvexAdsInterstitial::onLoadFailed_,
                                          &QuorvexAdsInterstitial::_cancelNextReload,
                                          &QuorvexAdsInterstitial::reload_on_fail, &QuorvexAdsInterstitial::_reloadInterval,
                                          [](QuorvexAdsInterstitial& s) {
                                            if (s._interstitial) s._interstitial->Load();
                                          });
}

void QuorvexAdsInterstitial::Load() {
  eng::Log::Info("QuorvexAdsInterstititial.Load()");
  // An explicit load drops a cancel left over from before, so a failure of this load is retried
  // again.
  _cancelNextReload = false;
  if (_interstitial) _interstitial->Load();
}

void QuorvexAdsInterstitial::Show(std::function<void(bool)> onCallback) {
  // Raised at once on the calling thread, before the inner unit is asked, so it announces an
  // attempt and not an ad on screen.
  onAdShow_.Raise();
  std::weak_ptr<QuorvexAdsInterstitial> weak = weak_from_this();
  // Copied at the call; changing the setting while the ad is up does not affect this show.
  const bool reload = reload_after_show;
  // The caller hears the result first and the next load follows, for a failed show too: with
  // reload on, ok = false gives onCallback(false), then Load().
  std::function<void(bool)> completion = [onCallback, reload, weak](bool ok) {
    if (onCallback) onCallback(ok);
    if (reload)
      if (auto self = weak.lock()) self->Load();
  };
  eng::Log::Info("QuorvexAdsInterstitial.Show()");
  // The queued task holds the inner unit itself, so the show still happens and reports back if the
  // decorator is destroyed before its turn.
  std::shared_ptr<IAdsInterstitial> inner = _interstitial;
  MainThreadDispatcher::Enqueue([inner, completion] {
    if (inner)
      inner->Show(completion);
    else
      completion(false);
  });
}

void QuorvexAdsInterstitial::OnRemoved() {
  // A missing inner unit casts to null and is skipped, just like one that does not implement
  // IAdsRemovable.
  if (auto* r = dynamic_cast<IAdsRemovable*>(_interstitial.get())) r->OnRemoved();
}

// ---- rewarded ----

std::shared_ptr<QuorvexAdsRewarded> QuorvexAdsRewarded::Make(std::shared_ptr<IAdsRewarded> inner, float reloadInterval) {
  auto d = std::make_shared<QuorvexAdsRewarded>(std::move(inner), reloadInterval);
  if (!d->_rewarded) return d;
  d->tokens_[0] = d->_rewarded->OnLoadFailed().Subscribe(
      Relay<QuorvexAdsRewarded>(d, [](QuorvexAdsRewarded& s) { s.OnInnerLoadFailed(); }));
  d->tokens_[1] = d->_rewarded->OnLoadSucceed().Subscribe(
      Relay<QuorvexAdsRewarded>(d, [](QuorvexAdsRewarded& s) { s.onLoadSucceed_.Raise(); }));
  d->tokens_[2] =
      d->_rewarded->OnClosed().Subscribe(Relay<QuorvexAdsRewarded>(d, [](QuorvexAdsRewarded& s) { s.onClosed_.Raise(); }));
  return d;
}

QuorvexAdsRewarded::~QuorvexAdsRewarded() {
  if (!_rewarded) return;
  _rewarded->OnLoadFailed().Unsubscribe(tokens_[0]);
  _rewarded->OnLoadSucceed().Unsubscribe(tokens_[1]);
  _rewarded->OnClosed().Unsubscribe(tokens_[2]);
}

void QuorvexAdsRewarded::OnInnerLoadFailed() {
  ReportAndReload<QuorvexAdsRewarded>(weak_from_this(), &QuorvexAdsRewarded::onLoadFailed_,
                                      &QuorvexAdsRewarded::_cancelNextReload, &QuorvexAdsRewarded::reload_on_fail,
                                      &QuorvexAdsRewarded::_reloadInterval, [](QuorvexAdsRewarded& s) {
                                        if (s._rewarded) s._rewarded->Load();
                                      });
}

void QuorvexAdsRewarded::Load() {
  _cancelNextReload = false;
  if (_rewarded) _rewarded->Load();
}

// Reloads here go directly to the inner unit, unlike the interstitial's, so they leave the cancel
// flag alone and do not depend on the decorator still existing.
void QuorvexAdsRewarded::Show(Action onRewarded, Action onFailed) {
  onAdShow_.Raise();
  std::shared_ptr<IAdsRewarded> inner = _rewarded;
  const bool reload = reload_after_show;
  MainThreadDispatcher::Enqueue([inner, onRewarded, onFailed, reload] {
    if (!inner) {
      if (onFailed) onFailed();
      return;
    }
    // Weak, so that an inner unit that stores these callbacks does not keep itself alive through
    // them.
    std::weak_ptr<IAdsRewarded> weakInner = inner;
    inner->Show(
        [onRewarded, reload, weakInner] {
          if (onRewarded) onRewarded();
          if (reload)
            if (auto i = weakInner.lock()) i->Load();
        },
        [onFailed, weakInner] {
          // A failed show loads again whatever reload_after_show says; that setting governs only
          // the rewarded path.
          if (onFailed) onFailed();
          if (auto i = weakInner.lock()) i->Load();
        });
  });
}

// ---- banner ----

std::shared_ptr<QuorvexAdsBanner> QuorvexAdsBanner::Make(std::shared_ptr<IAdsBanner> inner, float reloadInterval) {
  auto d = std::make_shared<QuorvexAdsBanner>(std::move(inner), reloadInterval);
  if (!d->_banner) return d;
  std::weak_ptr<QuorvexAdsBanner> weak = d;
  // Written out instead of using ReportAndReload because the banner has neither a cancel flag nor
  // a reload switch to consult. Each failure schedules one load after the same interval, so
  // retries go on for as long as the decorator lives.
  d->tokens_[0] = d->_banner->OnLoadFailed().Subscribe([weak] {
    auto self = weak.lock();
    if (!self) return;
    // Reported on the raising thread; the reload wait starts on the main thread. No flag stops it.
    self->onLoadFailed_.Raise();
    DelayReal(self->_reloadInterval, [weak] {
      if (auto s = weak.lock(); s && s->_banner) s->_banner->Load();
    });
  });
  d->tokens_[1] = d->_banner->OnLoadSucceed().Subscribe(
      Relay<QuorvexAdsBanner>(d, [](QuorvexAdsBanner& s) { s.onLoadSucceed_.Raise(); }));
  d->tokens_[2] =
      d->_banner->OnShowed().Subscribe(Relay<QuorvexAdsBanner>(d, [](QuorvexAdsBanner& s) { s.onShowed_.Raise(); }));
  d->tokens_[3] = d->_banner->OnHidden().Subscribe(Relay<QuorvexAdsBanner>(d, [](QuorvexAdsBanner& s) {
    // A banner hidden for a full-screen ad goes away silently.
    if (!s._hideByOtherAd) s.onHidden_.Raise();
  }));
  return d;
}

QuorvexAdsBanner::~QuorvexAdsBanner() {
  if (!_banner) return;
  _banner->OnLoadFailed().Unsubscribe(tokens_[0]);
  _banner->OnLoadSucceed().Unsubscribe(tokens_[1]);
  _banner->OnShowed().Unsubscribe(tokens_[2]);
  _banner->OnHidden().Unsubscribe(tokens_[3]);
}

void QuorvexAdsBanner::Show() {
  // Cleared before the inner call, so the next ordinary hide is reported to listeners again.
  _hideByOtherAd = false;
  if (_banner) _banner->Show();
}

void QuorvexAdsBanner::Destroy() {
  // Cleared first, so that a hidden event raised while the inner banner is being destroyed still
  // reaches listeners.
  _hideByOtherAd = false;
  if (_banner) _banner->Destroy();
}

void QuorvexAdsBanner::OnRemoved() {
  if (auto* r = dynamic_cast<IAdsRemovable*>(_banner.get())) r->OnRemoved();
}

}  // namespace qvkit::ads::quorvex

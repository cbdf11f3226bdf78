// Retrying decorators around a network or native-overlay unit: reload after a failed load (after
// a fixed interval), a one-shot cancel of the next reload, inner shows started from the main-thread
// queue, and banners hidden for a full-screen ad without telling their listeners.
// Made through Make: the inner unit's events hold the decorator weakly.
#pragma once

#include <memory>
#include <string>

#include "game/ads/ads_contracts.h"

namespace qvkit::ads::quorvex {

// Puts a wrapper with the same contract in front of an interstitial, a rewarded or a banner unit.
// Simple calls pass straight to the inner unit behind a null check, so without one the queries
// answer false and the setters do nothing. The event accessors hand out the wrapper's own events,
// so a subscriber here is attached to the wrapper and not to the inner unit. The reload switches,
// the cancel flag and the interval belong to the wrapper and are not passed on by their setters.
class QuorvexAdsInterstitial : public IAdsUnit,
                               public IAdsInterstitial,
                               public IAdsRemovable,
                               public std::enable_shared_from_this<QuorvexAdsInterstitial> {
 public:
  // The constructor only stores its arguments: weak_from_this() yields nothing until a shared_ptr
  // owns the object, so anything that needs a weak reference to the decorator has to be wired up
  // after construction.
  static std::shared_ptr<QuorvexAdsInterstitial> Make(std::shared_ptr<IAdsInterstitial> inner, float reloadInterval);
  QuorvexAdsInterstitial(std::shared_ptr<IAdsInterstitial> inner, float reloadInterval)
      : _interstitial(std::move(inner)), _reloadInterval(reloadInterval) {}
  ~QuorvexAdsInterstitial() override;
  std::string TypeName() const override { return "QuorvexAdsInterstitial"; }

  // Off by default, while the reload after a failure is on by default; the two switches are
  // independent of each other.
  bool reload_after_show = false;
  bool reload_on_fail = true;

  AdEvent& OnAdShow() override { return onAdShow_; }
  AdEvent& OnLoadFailed() override { return onLoadFailed_; }
  AdEvent& OnLoadSucceed() override { return onLoadSucceed_; }
  AdEvent& OnClosed() override { return onClosed_; }
  void Load() override;
  void Show(std::function<void(bool)> onCallback) override;
  bool IsReady() override { return _interstitial && _interstitial->IsReady(); }
  // The pointer to the inner unit is kept, so the decorator stays usable and IsReady goes on
  // asking the same unit.
  void Destroy() override {
    if (_interstitial) _interstitial->Destroy();
  }
  void SetRefreshTime(long t) override {
    if (_interstitial) _interstitial->SetRefreshTime(t);
  }
  void SetQuitButtonScale(float s) override {
    if (_interstitial) _interstitial->SetQuitButtonScale(s);
  }
  void SetQuitButtonCoverScale(float s) override {
    if (_interstitial) _interstitial->SetQuitButtonCoverScale(s);
  }
  void OnRemoved() override;

  void SetReloadAfterShow(bool on) { reload_after_show = on; }
  void SetReloadOnFail(bool on) { reload_on_fail = on; }
  // Raises a flag of its own and leaves reload_on_fail as it is, so the general setting survives
  // the cancel. Calling it twice before the flag is used has the same effect as calling it once.
  void CancelReloadOnFail() { _cancelNextReload = true; }
  // A reference to the decorator's own pointer; copy it if the inner unit must outlive the
  // decorator.
  const std::shared_ptr<IAdsInterstitial>& inner() const { return _interstitial; }

 private:
  void OnInnerLoadFailed();
  bool _cancelNextReload = false;
  AdEvent onAdShow_, onLoadFailed_, onLoadSucceed_, onClosed_;
  std::shared_ptr<IAdsInterstitial> _interstitial;
  float _reloadInterval;
  AdEvent::Token tokens_[3] = {0, 0, 0};
};

// Does not implement IAdsRemovable, unlike the interstitial and banner decorators, so it has no
// OnRemoved to call when ads are removed.
class QuorvexAdsRewarded : public IAdsRewarded, public IAdsUnit, public std::enable_shared_from_this<QuorvexAdsRewarded> {
 public:
  static std::shared_ptr<QuorvexAdsRewarded> Make(std::shared_ptr<IAdsRewarded> inner, float reloadInterval);
  QuorvexAdsRewarded(std::shared_ptr<IAdsRewarded> inner, float reloadInterval)
      : _reloadInterval(reloadInterval), _rewarded(std::move(inner)) {}
  ~QuorvexAdsRewarded() override;
  std::string TypeName() const override { return "QuorvexAdsRewarded"; }

  bool reload_after_show = false;
  bool reload_on_fail = true;

  AdEvent& OnAdShow() override { return onAdShow_; }
  AdEvent& OnLoadFailed() override { return onLoadFailed_; }
  AdEvent& OnLoadSucceed() override { return onLoadSucceed_; }
  AdEvent& OnClosed() override { return onClosed_; }
  void Load() override;
  bool IsReady() override { return _rewarded && _rewarded->IsReady(); }
  void Show(Action onRewarded, Action onFailed) override;
  void Destroy() override {
    if (_rewarded) _rewarded->Destroy();
  }
  void SetRefreshTime(long t) override {
    if (_rewarded) _rewarded->SetRefreshTime(t);
  }
  void SetQuitButtonScale(float s) override {
    if (_rewarded) _rewarded->SetQuitButtonScale(s);
  }

  // Only ever switched on.
  void SetReloadAfterShow() { reload_after_show = true; }
  void SetReloadOnFail(bool on) { reload_on_fail = on; }
  void CancelReloadOnFail() { _cancelNextReload = true; }

 private:
  void OnInnerLoadFailed();
  bool _cancelNextReload = false;
  AdEvent onAdShow_, onLoadFailed_, onLoadSucceed_, onClosed_;
  // Declared before _rewarded, and the constructor's initializer list keeps that order, because
  // members are initialized in the order of declaration whatever the list says.
  float _reloadInterval;
  std::shared_ptr<IAdsRewarded> _rewarded;
  AdEvent::Token tokens_[3] = {0, 0, 0};
};

// Has no switches for reloading, only the interval, and carries the _hideByOtherAd mark instead.
class QuorvexAdsBanner : public IAdsUnit, public IAdsBanner, public IAdsRemovable, public std::enable_shared_from_this<QuorvexAdsBanner> {
 public:
  static std::shared_ptr<QuorvexAdsBanner> Make(std::shared_ptr<IAdsBanner> inner, float reloadInterval);
  QuorvexAdsBanner(std::shared_ptr<IAdsBanner> inner, float reloadInterval)
      : _banner(std::move(inner)), _reloadInterval(reloadInterval) {}
  ~QuorvexAdsBanner() override;
  std::string TypeName() const override { return "QuorvexAdsBanner"; }

  AdEvent& OnShowed() override { return onShowed_; }
  AdEvent& OnHidden() override { return onHidden_; }
  AdEvent& OnLoadFailed() override { return onLoadFailed_; }
  AdEvent& OnLoadSucceed() override { return onLoadSucceed_; }
  // Asks the inner banner each time and keeps no copy of the visible state here, so there is no
  // second value to fall out of step.
  bool IsShowed() override { return _banner && _banner->IsShowed(); }
  void Show() override;
  // Only passes the call on: it neither raises onHidden_ itself nor changes _hideByOtherAd.
  void Hide() override {
    if (_banner) _banner->Hide();
  }
  void Load() override {
    if (_banner) _banner->Load();
  }
  void Destroy() override;
  bool IsReady() override { return _banner && _banner->IsReady(); }
  void SetRefreshTime(long t) override {
    if (_banner) _banner->SetRefreshTime(t);
  }
  void SetBannerTheme(const std::string& theme) override {
    if (_banner) _banner->SetBannerTheme(theme);
  }
  void OnRemoved() override;

  bool HideByOtherAd() const { return _hideByOtherAd; }
  // Changes the mark alone. Hiding or showing the banner is a separate call, so the caller has to
  // keep the two in step.
  void SetHideByOtherAd(bool on) { _hideByOtherAd = on; }
  // Drops every OnHidden subscriber.
  void ClearOnHiddenEvent() { onHidden_.Clear(); }

 private:
  AdEvent onShowed_, onHidden_, onLoadFailed_, onLoadSucceed_;
  std::shared_ptr<IAdsBanner> _banner;
  float _reloadInterval;
  bool _hideByOtherAd = false;
  AdEvent::Token tokens_[4] = {0, 0, 0, 0};
};

}  // namespace qvkit::ads::quorvex

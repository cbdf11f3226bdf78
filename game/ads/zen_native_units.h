// The native-overlay plug-in behind the kit's unit contracts: a full-screen unit (every native
// full-screen key), a banner (plain or collapsible), an app-open unit and a rewarded unit. All run
// on the main thread: the overlay handles raise their events there. Made with std::make_shared.
#pragma once

#include <memory>
#include <string>

#include "engine/math/vector.h"
#include "game/ads/ads_contracts.h"
#include "game/ads/native_overlay.h"

namespace qvkit::ads::zennative {

using zenkit::monetize::ads::LoadAdError;
using zenkit::monetize::ads::NativeOverlay;

// Adapts overlay handles to four ad contracts, with the unit id kept in a small common base. Each
// adapter holds at most one overlay: Load requests it, OnOverlayLoaded stores it, and Destroy
// releases it and leaves _overlay null. A non-null _overlay therefore means that an ad is loaded,
// and the flags beside it say whether a load is running, whether the ad is on screen or whether
// ads were removed. Settings that go into the load request must be made before Load.
class ZenNativeAdsUnit {
 public:
  explicit ZenNativeAdsUnit(std::string id, bool media = true) : adUnitId(std::move(id)), supportMedia(media) {}
  std::string adUnitId;
  bool supportMedia = true;  // stored, not sent to the plug-in
};

// Good for one show per load: the overlay is destroyed when it closes, and Load must be called
// again for the next one.
class ZenNativeAdsInterstitial : public ZenNativeAdsUnit,
                                 public IAdsInterstitial,
                                 public IAdsRemovable,
                                 public std::enable_shared_from_this<ZenNativeAdsInterstitial> {
 public:
  ZenNativeAdsInterstitial(std::string adUnitId, bool supportMedia, std::string layoutQuit, std::string templateWord,
                           bool reloadOnClick);
  std::string TypeName() const override { return "ZenNativeAdsInterstitial"; }
  // The plug-in's answer to a load.
  void OnOverlayLoaded(std::shared_ptr<NativeOverlay> handle, std::optional<LoadAdError> error);
  AdEvent& OnAdShow() override { return onAdShow_; }
  AdEvent& OnLoadFailed() override { return onLoadFailed_; }
  AdEvent& OnLoadSucceed() override { return onLoadSucceed_; }
  AdEvent& OnClosed() override { return onClosed_; }
  void Load() override;
  void Show(std::function<void(bool)> onCallback) override;
  // False during a show even though the overlay is still held, which is what makes a second Show
  // fail.
  bool IsReady() override { return !_isRemoved && _overlay && !_isShowing; }
  void Destroy() override;
  void SetRefreshTime(long refreshTime) override;
  void SetQuitButtonScale(float scale) override;
  void SetQuitButtonCoverScale(float scale) override;
  void OnRemoved() override;

  // Read while Load builds its request, so an overlay already loaded or on its way is not
  // affected.
  void SetUseOnlyPortrait(bool on) { _forceAdPortrait = on; }
  // Can only be switched on. It is read when an overlay arrives, so it may still be set while a
  // load is running.
  void SetCloseAdAfterClickAd() { _closeAdOnClick = true; }
  // Has to be called before Load, which joins the two ids into the one it requests.
  void SetMultiAd(const std::string& id2);

  // For tests and the registry's checks.
  const std::string& layoutQuit() const { return _layoutQuit; }
  const std::string& templateWord() const { return _template; }
  bool forceAdPortrait() const { return _forceAdPortrait; }
  bool isMultiAd() const { return _isMultiAd; }
  // Null before the first successful load and again after Destroy. The reference follows the
  // member, so copy the pointer to keep hold of one particular overlay.
  const std::shared_ptr<NativeOverlay>& overlay() const { return _overlay; }

 private:
  void OnFinishClickAd();

  AdEvent onAdShow_, onLoadFailed_, onLoadSucceed_, onClosed_;
  std::shared_ptr<NativeOverlay> _overlay;
  bool _isRemoved = false, _isLoading = false, _isShowing = false, _registeredOnPaid = false;
  std::string _layoutQuit, _template;
  bool _reloadOnClick = false, _closeAdOnClick = false, _forceAdPortrait = false, _isMultiAd = false;
  std::string _adUnitId2;
};

// Keeps the wish to be visible apart from the overlay itself, so it can be shown, hidden and
// reloaded in any order.
class ZenNativeAdsBanner : public ZenNativeAdsUnit,
                           public IAdsBanner,
                           public IAdsRemovable,
                           public std::enable_shared_from_this<ZenNativeAdsBanner> {
 public:
  // A refresh of 0 or less becomes 15 s. The rectangle has its origin at the bottom left.
  ZenNativeAdsBanner(std::string adUnitId, eng::Rect rect, long refresh, bool isShowed);
  std::string TypeName() const override { return "ZenNativeAdsBanner"; }
  void OnOverlayLoaded(std::shared_ptr<NativeOverlay> handle, std::optional<LoadAdError> error);
  AdEvent& OnShowed() override { return onShowed_; }
  AdEvent& OnHidden() override { return onHidden_; }
  AdEvent& OnLoadFailed() override { return onLoadFailed_; }
  AdEvent& OnLoadSucceed() override { return onLoadSucceed_; }
  // Tells what was last asked for, not what is on screen: it can be true while the overlay is
  // still loading or after a failed load.
  bool IsShowed() override { return _isShowed; }
  void Show() override;
  void Hide() override;
  void Load() override;
  void Destroy() override;
  // True for a hidden banner as well, since only the presence of an overlay counts.
  bool IsReady() override { return _overlay != nullptr; }
  void SetRefreshTime(long refreshTime) override;
  void SetBannerTheme(const std::string& theme) override;
  void OnRemoved() override;

  // Returns the banner so that settings can be chained before Load. The two values are
  // independent: SetCollapse(true, false) asks for the portrait template without a quit button.
  ZenNativeAdsBanner& SetCollapse(bool collapse, bool hasClose) {
    _isCollapse = collapse;
    _hasClose = hasClose;
    return *this;
  }
  // Only stores the scale, which is applied when the next overlay arrives; an overlay already
  // loaded keeps its own. The cover scale below behaves the same way.
  ZenNativeAdsBanner& SetQuitButtonScale(float s) {
    _quitScale = s;
    return *this;
  }
  ZenNativeAdsBanner& SetQuitButtonCoverScale(float s) {
    _coverScale = s;
    return *this;
  }
  bool isCollapse() const { return _isCollapse; }
  const std::shared_ptr<NativeOverlay>& overlay() const { return _overlay; }

 private:
  AdEvent onShowed_, onHidden_, onLoadFailed_, onLoadSucceed_;
  std::shared_ptr<NativeOverlay> _overlay;
  eng::Rect _rect;
  // Above zero from construction on, since the constructor replaces smaller values and nothing
  // changes it later.
  long _refresh;
  bool _isShowed, _isRemoved = false, _isLoading = false, _isCollapse = false, _hasClose = false;
  float _quitScale = 0, _coverScale = 0;
};

// Looks after its own reloading when a load fails, so the owner only has to call Initialize once
// to get it going.
class ZenNativeAdsAppOpen : public ZenNativeAdsUnit,
                            public IAppOpenAds,
                            public IAdsRemovable,
                            public std::enable_shared_from_this<ZenNativeAdsAppOpen> {
 public:
  // The interval is in seconds and is the wait between a failed load and the next attempt.
  ZenNativeAdsAppOpen(std::string adUnitId, int reloadInterval)
      : ZenNativeAdsUnit(std::move(adUnitId)), _reloadInterval(reloadInterval) {}
  std::string TypeName() const override { return "ZenNativeAdsAppOpen"; }
  void OnOverlayLoaded(std::shared_ptr<NativeOverlay> handle, std::optional<LoadAdError> error);
  void Initialize() override {
    if (!_isRemoved) Load();
  }
  AdEvent& OnAdShow() override { return onAdShow_; }
  AdEvent& OnLoadFailed() override { return onLoadFailed_; }
  AdEvent& OnLoadSucceed() override { return onLoadSucceed_; }
  AdEvent& OnClosed() override { return onClosed_; }
  void Load() override;
  void Show(Action onCallback) override;
  bool IsReady() override { return !_isRemoved && _overlay; }
  // Looks at the overlay alone, without the test for removal in IsReady. OnRemoved clears the
  // overlay too, so both are false afterwards.
  bool IsAvailable() const { return _overlay != nullptr; }
  void Destroy() override;
  void SetRefreshTime(long refreshTime) override;
  void SetQuitButtonScale(float scale) override;
  void OnRemoved() override {
    // The flag goes first, so a load still under way finds it set and destroys its overlay on
    // arrival.
    _isRemoved = true;
    Destroy();
  }

 private:
  AdEvent onAdShow_, onLoadFailed_, onLoadSucceed_, onClosed_;
  std::shared_ptr<NativeOverlay> _overlay;
  bool _isRemoved = false, _isLoading = false, _showOnLoad = false;
  int _reloadInterval;
};

// Does not implement IAdsRemovable and has no removed state, so neither its Load nor its readiness
// depends on ads having been removed.
class ZenNativeAdsRewarded : public ZenNativeAdsUnit,
                             public IAdsRewarded,
                             public std::enable_shared_from_this<ZenNativeAdsRewarded> {
 public:
  // The refresh value goes to the plug-in as given; the banner's replacement of 0 or less does not
  // apply here.
  ZenNativeAdsRewarded(std::string adUnitId, long refresh, bool supportMedia)
      : ZenNativeAdsUnit(std::move(adUnitId), supportMedia), _refresh(refresh) {}
  std::string TypeName() const override { return "ZenNativeAdsRewarded"; }
  void OnOverlayLoaded(std::shared_ptr<NativeOverlay> handle, std::optional<LoadAdError> error);
  AdEvent& OnAdShow() override { return onAdShow_; }
  AdEvent& OnLoadFailed() override { return onLoadFailed_; }
  AdEvent& OnLoadSucceed() override { return onLoadSucceed_; }
  AdEvent& OnClosed() override { return onClosed_; }
  void Load() override;
  // The overlay stays held during a show, so _isShowing is needed to refuse a second one. Destroy
  // clears both.
  bool IsReady() override { return _overlay && !_isShowing; }
  void Show(Action onRewarded, Action onFailed) override;
  void Destroy() override;
  void SetRefreshTime(long refreshTime) override;
  void SetQuitButtonScale(float scale) override;

 private:
  AdEvent onAdShow_, onLoadFailed_, onLoadSucceed_, onClosed_;
  std::shared_ptr<NativeOverlay> _overlay;
  bool _isLoading = false, _isShowing = false;
  long _refresh;
};

}  // namespace qvkit::ads::zennative

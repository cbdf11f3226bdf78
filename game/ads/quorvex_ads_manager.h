// The advertising kit's front: the one object the game reaches advertising through. It starts the
// kit (configuration, consent, then the networks), builds one unit per row of the ad-unit table,
// shows full-screen ads strictly one at a time through the loading gate with a queue for requests
// that arrive meanwhile, shows the app-open ad when the application comes back to the foreground,
// holds the ads-removed switch, and hands every paid impression to attribution.
//
// Every way a show ends (a close, a refused or failed show, a failed gate request, a missing gate,
// an unsupported key) returns the front to idle once, with the game running again, and a request
// that is not shown always hears false.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/vector.h"
#include "game/ads/ad_unit_table.h"
#include "game/ads/admob_units.h"
#include "game/ads/ads_manager.h"
#include "game/ads/quorvex_units.h"
#include "game/ui/coin_shop.h"

namespace eng {
class RectTransform;
}

namespace qvkit::ads::admob {
class GoogleAdsMediation;
}

namespace qvkit::ads::main {

class QuorvexAdsManager : public eng::Component, public AdShowFront {
 public:
  using Completion = std::function<void(bool)>;

  QuorvexAdsManager();
  ~QuorvexAdsManager() override;
  std::string TypeName() const override { return "QuorvexAdsManager"; }

  static QuorvexAdsManager* Instance();

  // ---- start-up and showing ----
  void Initialize(std::function<void()> onInitialized);
  bool Initialized() const { return _initialized; }
  void ShowAd(AD_TYPE key, Completion onComplete, std::optional<float> minShowDelayOverride = std::nullopt);
  // The coin shop's way in: the key by its name ("OPEN_AD_NATIVE").
  void ShowAd(const std::string& key, std::function<void(bool)> onComplete,
              std::optional<float> minShowDelayOverride) override;
  void ShowMultiAd(Completion onComplete, bool onlyLastAdCallback, const std::vector<AD_TYPE>& keys);
  void StopLoadingAd(AD_TYPE key);
  void OnLoadingSceneLoaded() { _startCheckShowAppOpenAds = true; }
  void SetStopTrackingPaused();
  bool IsAdsRemoved() const { return manager && manager->AdsRemoved(); }
  void SetAdsRemoved();
  bool IsAdBusy() const { return _isAdBusy; }

  // ---- preloading, show-until-loaded, banners ----
  bool IsPreloadAd(AD_TYPE key) const;
  void PreloadAdsWaitShow(AD_TYPE key, Completion onComplete);
  bool AdsIsReady(AD_TYPE key);
  void ShowAdUntilLoaded(AD_TYPE key, bool hideBanner, Completion onComplete);
  void ShowBanner(AD_TYPE key);
  void ShowBannerCollapse(AD_TYPE key, std::function<void()> onComplete);
  void HideBanner(AD_TYPE key);
  void HideAllBanner();
  void HideBannerNoneSetEnable();
  void ShowBannerCheckEnable();
  void SetBannerNativeTheme(AD_TYPE key, const std::string& theme);

  // ---- registry ----
  void RegisterAdUnits();
  std::shared_ptr<AdsObject> Unit(AD_TYPE key) const;
  static eng::Rect GetRectFromTransform(const eng::RectTransform* rect);
  static std::string GetQuitLayoutNative(NATIVE_LAYOUT_QUIT_INTER layout, bool isMultiAd);
  static std::string GetLayoutTemplateNative(NATIVE_TEMPLATE_TYPE type, bool useOnlyPortrait);
  static bool IsBannerFamily(AD_TYPE key) { return Key(key) >= 80 && Key(key) < 100; }
  static bool IsBannerCollapseFamily(AD_TYPE key) { return Key(key) >= 120 && Key(key) < 140; }

  // ---- scene settings ----
  AdsScriptableObj adsData;
  eng::Ref<eng::RectTransform> _rectBannerNative, _rectBannerCollapseNative;
  admob::AdPosition _bannerPosition = admob::AdPosition::Bottom;
  BANNER_TYPE _bannerType = BANNER_TYPE::ADAPTIVE;
  float ad_scale_btn_cover = 1.8f;
  static constexpr float ad_scale_btn = 0.38f;
  static constexpr long ad_refesh_time = -1;
  static constexpr bool reload_on_click = true;
  static constexpr bool close_ad_on_click = false;
  bool _creativeMode = false;
  std::vector<std::string> testDeviceIds;
  AD_TYPE _adTypeAppOpen = AD_TYPE::OPEN_AD_NATIVE;
  bool _useAllNative = true;
  Completion OnClosedOpenAd;
  static constexpr float _multiAdMinShowDelaySeconds = 1.0f;

  std::unique_ptr<AdsManager> manager;

  bool pendingShowAdOpen() const { return _pendingShowAdOpen; }
  bool enableBanner() const { return _enableBanner; }

  void Awake() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;
  static void ResetForTests();

 private:
  struct Pending {
    AD_TYPE key;
    std::function<void()> action;
  };
  // The show in flight: whichever of its ends comes first releases the front, once.
  struct ShowTicket {
    bool released = false;
  };

  void OnInitialize();
  void InitializeDone();
  void LoadAllAds();
  void HandleAdUnits();
  void AddRemovableAd(AD_TYPE key);
  admob::AdSize GetAdSize() const;
  bool IsRemovedUnit(const std::shared_ptr<AdsObject>& unit) const;
  bool QueueIfBusy(AD_TYPE key, const Completion& onComplete, std::function<void()> again);
  void SetAdBusy(bool busy);
  void OnProcessNextQueue();
  void ProcessNextPendingAdRequest();
  void ForceHidePanelShowAd();
  void ReleaseAfterShow();
  bool CanPossiblyShowAds() const;
  void OnAdPaid(const eng::services::AdValue& v);
  void RequestShowATT();
  void TryShowAppOpenOnForeground();
  void PreloadUnit(const std::shared_ptr<AdsObject>& unit, Completion onComplete);
  std::vector<std::shared_ptr<quorvex::QuorvexAdsBanner>> Banners() const;
  void BeginShow();
  void HoldBannerLoadHandler(const std::shared_ptr<quorvex::QuorvexAdsBanner>& b);
  void OnBannerLoadSucceedTryShow();
  // Enables banners and shows a ready one; one still to load is returned, its load handler held.
  std::shared_ptr<quorvex::QuorvexAdsBanner> EnableBanner(AD_TYPE key);
  Completion ReleasingCompletion(Completion onComplete);

  std::map<int, std::shared_ptr<AdsObject>> _adUnits;
  std::vector<AD_TYPE> _order;  // registration order
  std::shared_ptr<admob::GoogleAdsMediation> mediation_;
  std::function<void()> onInitialized;
  bool _initializing = false, _initialized = false, _isAdBusy = false;
  std::deque<Pending> _pendingAdRequests;
  bool _startCheckShowAppOpenAds = false, _stopCheckingPausedApp = false, _pendingShowAdOpen = false;
  bool _isWaitingToShowAppOpen = false, _enableBanner = false;
  eng::RoutineHandle clearingRoutine_, suspensionRoutine_;
  uint64_t paidToken_ = 0, initToken_ = 0;
  std::vector<uint64_t> unitTokens_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::shared_ptr<ShowTicket> ticket_;
  std::map<const void*, uint64_t> bannerLoadTokens_;
};

}  // namespace qvkit::ads::main

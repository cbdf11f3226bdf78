// The mobile-ads network behind the kit's unit contracts, one adapter per format. Every SDK
// callback hops to the main thread before it touches an adapter (the reward callback only marks
// its show), and every paid impression goes to the revenue hub with the format's word.
// Adapters are made with std::make_shared: late SDK callbacks hold them weakly.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/services/mobile_ads.h"
#include "game/ads/ads_contracts.h"

namespace qvkit::ads::admob {

using eng::services::AdError;
using eng::services::FullScreenAd;

class GoogleAdsUnit {
 public:
  explicit GoogleAdsUnit(std::string id) : adUnitId(std::move(id)) {}
  std::string adUnitId;
};

class GoogleAdsInterstitial : public GoogleAdsUnit,
                              public IAdsInterstitial,
                              public IAdsRemovable,
                              public std::enable_shared_from_this<GoogleAdsInterstitial> {
 public:
  explicit GoogleAdsInterstitial(std::string adUnitId) : GoogleAdsUnit(std::move(adUnitId)) {}
  std::string TypeName() const override { return "GoogleAdsInterstitial"; }
  AdEvent& OnAdShow() override { return onAdShow_; }
  AdEvent& OnLoadFailed() override { return onLoadFailed_; }
  AdEvent& OnLoadSucceed() override { return onLoadSucceed_; }
  AdEvent& OnClosed() override { return onClosed_; }
  void Load() override;
  void Show(std::function<void(bool)> onCallback) override;
  bool IsReady() override;
  void Destroy() override;
  void SetRefreshTime(long) override {}
  void SetQuitButtonScale(float) override {}
  void SetQuitButtonCoverScale(float) override {}
  void OnRemoved() override;

 private:
  struct ShowRecord {
    std::function<void(bool)> callback;
    bool invoked = false;
  };
  void OnAdLoaded(std::shared_ptr<FullScreenAd> ad, std::optional<AdError> error);
  void Finish(const std::shared_ptr<ShowRecord>& rec, bool result);
  void OnAdsPaid(const eng::services::AdValue& v);

  AdEvent onAdShow_, onLoadFailed_, onLoadSucceed_, onClosed_;
  std::shared_ptr<FullScreenAd> _interstitialAd;
  bool _isRemoved = false, _isLoading = false, _isShowing = false;
};

// The two rewarded formats differ only in the SDK format, their log prefix and format word.
class GoogleAdsRewardedBase : public GoogleAdsUnit,
                              public IAdsRewarded,
                              public std::enable_shared_from_this<GoogleAdsRewardedBase> {
 public:
  AdEvent& OnAdShow() override { return onAdShow_; }
  AdEvent& OnLoadFailed() override { return onLoadFailed_; }
  AdEvent& OnLoadSucceed() override { return onLoadSucceed_; }
  AdEvent& OnClosed() override { return onClosed_; }
  void Load() override;
  bool IsReady() override;
  void Show(Action onRewarded, Action onFailed) override;
  void Destroy() override;
  void SetRefreshTime(long) override {}
  void SetQuitButtonScale(float) override {}

 protected:
  GoogleAdsRewardedBase(std::string adUnitId, eng::services::AdFormat format, const char* prefix, const char* word)
      : GoogleAdsUnit(std::move(adUnitId)), format_(format), prefix_(prefix), word_(word) {}

 private:
  struct ShowRecord {
    Action onRewarded, onFailed;
    bool invoked = false;
    std::atomic<bool> earned{false};  // written by the SDK's reward callback, on its thread
  };
  void OnAdLoaded(std::shared_ptr<FullScreenAd> ad, std::optional<AdError> error);
  void Finish(const std::shared_ptr<ShowRecord>& rec);

  eng::services::AdFormat format_;
  const char* prefix_;
  const char* word_;
  AdEvent onAdShow_, onLoadFailed_, onLoadSucceed_, onClosed_;
  std::shared_ptr<FullScreenAd> _rewardedAd;
  bool _isLoading = false, _isShowing = false;
};

class GoogleAdsRewardedVideo : public GoogleAdsRewardedBase {
 public:
  explicit GoogleAdsRewardedVideo(std::string adUnitId)
      : GoogleAdsRewardedBase(std::move(adUnitId), eng::services::AdFormat::Rewarded, "[GoogleAdsRewardedVideo]",
                              "rewarded") {}
  std::string TypeName() const override { return "GoogleAdsRewardedVideo"; }
};

class GoogleAdsRewardedInterstitial : public GoogleAdsRewardedBase {
 public:
  explicit GoogleAdsRewardedInterstitial(std::string adUnitId)
      : GoogleAdsRewardedBase(std::move(adUnitId), eng::services::AdFormat::RewardedInterstitial,
                              "[GoogleAdsRewardedInterstitial]", "rewarded interstitial") {}
  std::string TypeName() const override { return "GoogleAdsRewardedInterstitial"; }
};

class GoogleAdsAppOpen : public GoogleAdsUnit,
                         public IAppOpenAds,
                         public IAdsRemovable,
                         public std::enable_shared_from_this<GoogleAdsAppOpen> {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;
  static constexpr std::chrono::hours Timeout{4};

  GoogleAdsAppOpen(std::string adUnitId, int reloadInterval)
      : GoogleAdsUnit(std::move(adUnitId)), _reloadInterval(reloadInterval) {}
  std::string TypeName() const override { return "GoogleAdsAppOpen"; }
  void Initialize() override {}
  AdEvent& OnAdShow() override { return onAdShow_; }
  AdEvent& OnLoadFailed() override { return onLoadFailed_; }
  AdEvent& OnLoadSucceed() override { return onLoadSucceed_; }
  AdEvent& OnClosed() override { return onClosed_; }
  void Load() override;
  void Show(Action onCallback) override;
  bool IsReady() override { return _appOpenAd != nullptr; }
  // Held, showable, and loaded less than Timeout ago.
  bool IsAvailable();
  void Destroy() override;
  void SetRefreshTime(long) override {}
  void SetQuitButtonScale(float) override {}
  void OnRemoved() override;

  // The wall clock the validity is counted on (tests set their own).
  static void SetClockForTests(Clock clock);

 private:
  void OnAdLoaded(std::shared_ptr<FullScreenAd> ad, std::optional<AdError> error);
  void LoadAdAsync(int seconds);
  void OnAdClosed();

  std::shared_ptr<FullScreenAd> _appOpenAd;
  std::chrono::system_clock::time_point _expireTime{};
  bool _isRemoved = false, _isLoading = false;
  int _reloadInterval;
  AdEvent onAdShow_, onLoadFailed_, onLoadSucceed_, onClosed_;
};

enum class AdPosition { Top = 0, Bottom = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5, Center = 6 };
struct AdSize {
  int width = 320, height = 50;
  static AdSize Banner() { return {320, 50}; }
};

class GoogleAdsBanner : public GoogleAdsUnit,
                        public IAdsBanner,
                        public IAdsRemovable,
                        public std::enable_shared_from_this<GoogleAdsBanner> {
 public:
  // Made through Make: the view's events hold the adapter weakly.
  static std::shared_ptr<GoogleAdsBanner> Make(std::string adUnitId, AdSize size, AdPosition position, bool isShowed);
  ~GoogleAdsBanner() override;
  std::string TypeName() const override { return "GoogleAdsBanner"; }
  AdEvent& OnShowed() override { return onShowed_; }
  AdEvent& OnHidden() override { return onHidden_; }
  AdEvent& OnLoadFailed() override { return onLoadFailed_; }
  AdEvent& OnLoadSucceed() override { return onLoadSucceed_; }
  bool IsShowed() override { return _isShowed && !_isRemoved; }
  void Show() override;
  void Hide() override;
  void Load() override;
  void Destroy() override;
  bool IsReady() override { return _isLoaded; }
  void SetRefreshTime(long) override {}
  void SetBannerTheme(const std::string&) override {}
  void OnRemoved() override;

  const std::shared_ptr<eng::services::BannerView>& view() const { return _bannerView; }

  GoogleAdsBanner(std::string adUnitId, bool isShowed) : GoogleAdsUnit(std::move(adUnitId)), _isShowed(isShowed) {}

 private:
  AdEvent onShowed_, onHidden_, onLoadFailed_, onLoadSucceed_;
  bool _isRemoved = false, _isShowed = false, _isLoading = false, _isLoaded = false;
  std::shared_ptr<eng::services::BannerView> _bannerView;
  eng::ThreadSafeEvent<>::Token loadedToken_ = 0, failedToken_ = 0;
  uint64_t paidToken_ = 0;
};

}  // namespace qvkit::ads::admob

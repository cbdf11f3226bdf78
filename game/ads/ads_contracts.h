// The advertising kit's contracts: the ad-unit interfaces every back-end (network adapters,
// native-overlay adapters) and every retrying decorator implements, the switch-off contract, and
// the providers the kit core starts its outside services through.
//
// Events are multicast lists of callbacks without arguments, safe to subscribe to, unsubscribe from
// and raise from any thread; a raise calls the subscribers in subscription order on the raising
// thread. A contract hands out its events by reference: `unit.OnClosed().Subscribe(fn)` returns
// the token that `Unsubscribe` takes.
#pragma once

#include <functional>
#include <string>

#include "engine/core/event.h"

namespace qvkit::ads {

using AdEvent = eng::ThreadSafeEvent<>;
using Action = std::function<void()>;

// Root of every kit object, so a unit held through one contract can be asked for another and
// named in a log line.
class AdsObject {
 public:
  virtual ~AdsObject() = default;
  virtual std::string TypeName() const = 0;
};

class IAdsBanner : public virtual AdsObject {
 public:
  virtual AdEvent& OnShowed() = 0;
  virtual AdEvent& OnHidden() = 0;
  virtual AdEvent& OnLoadFailed() = 0;
  virtual AdEvent& OnLoadSucceed() = 0;
  virtual bool IsShowed() = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void Load() = 0;
  virtual void Destroy() = 0;
  virtual bool IsReady() = 0;
  virtual void SetRefreshTime(long refreshTime) = 0;
  virtual void SetBannerTheme(const std::string& theme) = 0;
};

class IAdsInterstitial : public virtual AdsObject {
 public:
  virtual AdEvent& OnAdShow() = 0;
  virtual AdEvent& OnLoadFailed() = 0;
  virtual AdEvent& OnLoadSucceed() = 0;
  virtual AdEvent& OnClosed() = 0;
  virtual void Load() = 0;
  // Called once when the ad ends: true for a completed show, false for a failed or refused one.
  virtual void Show(std::function<void(bool)> onCallback) = 0;
  virtual bool IsReady() = 0;
  virtual void Destroy() = 0;
  virtual void SetRefreshTime(long refreshTime) = 0;
  virtual void SetQuitButtonScale(float scale) = 0;
  virtual void SetQuitButtonCoverScale(float scale) = 0;
};

class IAdsRewarded : public virtual AdsObject {
 public:
  virtual AdEvent& OnAdShow() = 0;
  virtual AdEvent& OnLoadFailed() = 0;
  virtual AdEvent& OnLoadSucceed() = 0;
  virtual AdEvent& OnClosed() = 0;
  virtual void Load() = 0;
  virtual bool IsReady() = 0;
  // Exactly one of the two runs per show.
  virtual void Show(Action onRewarded, Action onFailed) = 0;
  virtual void Destroy() = 0;
  virtual void SetRefreshTime(long refreshTime) = 0;
  virtual void SetQuitButtonScale(float scale) = 0;
};

class IAppOpenAds : public virtual AdsObject {
 public:
  virtual void Initialize() = 0;
  virtual AdEvent& OnAdShow() = 0;
  virtual AdEvent& OnLoadFailed() = 0;
  virtual AdEvent& OnLoadSucceed() = 0;
  virtual AdEvent& OnClosed() = 0;
  virtual void Load() = 0;
  // The callback is not called: OnClosed tells the end of the show.
  virtual void Show(Action onCallback) = 0;
  virtual bool IsReady() = 0;
  virtual void Destroy() = 0;
  virtual void SetRefreshTime(long refreshTime) = 0;
  virtual void SetQuitButtonScale(float scale) = 0;
};

// A unit switched off for good when ads are removed: it drops its ad and shows nothing more.
class IAdsRemovable : public virtual AdsObject {
 public:
  virtual void OnRemoved() = 0;
};

// Marker of the decorated units the front registers.
class IAdsUnit : public virtual AdsObject {};

class IAdsProvider : public virtual AdsObject {
 public:
  virtual void Initialize() = 0;
};

class IConfigProvider : public virtual AdsObject {
 public:
  virtual void RunConfig() = 0;
};

class IConsentProvider : public virtual AdsObject {
 public:
  virtual AdEvent& OnDismissed() = 0;
  virtual void RequestConsent() = 0;
  virtual bool CanRequestAds() = 0;
};

class IMediationProvider : public virtual AdsObject {
 public:
  virtual AdEvent& OnMediationInitializeCompleted() = 0;
  virtual void Initialize() = 0;
};

}  // namespace qvkit::ads

// The kit core: runs the start-up order (configure, ask for consent, then start the ad networks)
// and owns the ads-removed switch, which goes once from false to true and switches off every
// registered removable unit.
#pragma once

#include <memory>
#include <vector>

#include "game/ads/ads_contracts.h"

namespace qvkit::ads {

class AdsManager {
 public:
  AdsManager(std::shared_ptr<IConsentProvider> consent, bool adsRemoved);
  ~AdsManager();
  AdsManager(const AdsManager&) = delete;
  AdsManager& operator=(const AdsManager&) = delete;

  std::vector<std::shared_ptr<IConfigProvider>> configs;
  std::vector<std::shared_ptr<IMediationProvider>> mediations;
  std::vector<std::shared_ptr<IAdsRemovable>> removables;
  Action onRequestShowATT;  // set by the front; the core never calls it

  // Configures, then asks for consent; the ad networks start when consent is dismissed and allows
  // ad requests.
  void Initialize();

  bool AdsRemoved() const { return adsRemoved_; }
  // A latch: once true it stays; the first true write calls OnRemoved on every registered unit.
  void SetAdsRemoved(bool removed);

  static bool IsPlatformIOS() { return false; }

 private:
  void OnDismissed();
  std::shared_ptr<IConsentProvider> consent_;
  bool adsRemoved_;
  AdEvent::Token dismissedToken_ = 0;
};

}  // namespace qvkit::ads

#include "game/ads/ads_manager.h"

namespace qvkit::ads {

AdsManager::AdsManager(std::shared_ptr<IConsentProvider> consent, bool adsRemoved)
    : consent_(std::move(consent)), adsRemoved_(adsRemoved) {
  if (consent_) dismissedToken_ = consent_->OnDismissed().Subscribe([this] { OnDismissed(); });
}

AdsManager::~AdsManager() {
  if (consent_) consent_->OnDismissed().Unsubscribe(dismissedToken_);
}

void AdsManager::Initialize() {
  for (auto& c : configs)
    if (c) c->RunConfig();
  if (consent_) consent_->RequestConsent();
}

void AdsManager::OnDismissed() {
  // No consent for ad requests: no network starts and nothing is ever loaded.
  if (!consent_ || !consent_->CanRequestAds()) return;
  for (auto& m : mediations)
    if (m) m->Initialize();
}

void AdsManager::SetAdsRemoved(bool removed) {
  if (adsRemoved_) return;
  adsRemoved_ = removed;
  if (!removed) return;
  // A copy: a unit switching off may not change whom the others hear from.
  auto units = removables;
  for (auto& u : units)
    if (u) u->OnRemoved();
}

}  // namespace qvkit::ads

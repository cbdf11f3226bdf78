#include "game/ads/ads_services.h"

#include "engine/services/consent_sdk.h"
#include "engine/services/mobile_ads.h"
#include "game/ads/main_thread_dispatcher.h"

namespace qvkit::ads {

void StartAdsServices() {
  MainThreadDispatcher::IsExist();
  eng::services::MobileAds::Get().LoadSettings();
  eng::services::ump::ConsentSdk::Get().LoadSettings();
}

}  // namespace qvkit::ads

#include "game/content/ads_content.h"

#include "engine/ui/ui_builder.h"
#include "game/ads/ad_loading_gate.h"
#include "game/ads/quorvex_ads_first.h"
#include "game/ads/quorvex_ads_manager.h"
#include "game/shell/manager.h"

namespace content {

using qvkit::ads::AdLoadingGate;
using qvkit::ads::main::AD_TYPE;
using qvkit::ads::main::AdUnitConfig;
using qvkit::ads::main::QuorvexAdsFirst;
using qvkit::ads::main::QuorvexAdsManager;

namespace {

bool g_adsShown = true;

AdUnitConfig Row(AD_TYPE key, const char* id, bool preload) {
  AdUnitConfig r;
  r.ad_type = key;
  r.ad_id_android = id;
  r.preload_ad = preload;
  return r;
}

// The rows the game uses: the first advertisement, the shop's and the app-open one, a banner.
std::vector<AdUnitConfig> Rows() {
  return {Row(AD_TYPE::INTER_FORCE, "ragyard/first-open-interstitial", true),
          Row(AD_TYPE::OPEN_AD_NATIVE, "ragyard/native-full-screen", true),
          Row(AD_TYPE::BANNER_NATIVE, "ragyard/native-banner", false)};
}

void BuildFront() {
  eng::Object* o = eng::Object::Create("QuorvexAds");
  o->SetActive(false);
  auto* front = o->AddComponent<QuorvexAdsManager>();
  front->adsData.AdUnitConfigs = Rows();
  front->_creativeMode = !g_adsShown;
  auto* gate = o->AddComponent<AdLoadingGate>();
  gate->_useWatchdog = true;  // a unit that never reports its close cannot freeze the game for good

  namespace UB = eng::UiBuilder;
  eng::Canvas* canvas = UB::MakeCanvas("AdLoadingCanvas", kAdLoadingOrder);
  eng::Object::KeepAcrossLoads(canvas->gameObject());
  eng::Image* panel = UB::MakePanel(canvas->gameObject(), "LoadingPanel", eng::UiRect::Fill(), eng::Color(0, 0, 0, 0.6f));
  eng::Text* text = UB::MakeText(panel->gameObject(), "Text", eng::UiRect::Centered({900, 120}), "Loading ad…", 56);
  text->set_raycastTarget(false);
  panel->gameObject()->SetActive(false);
  gate->loadingPanel = panel->gameObject();
  // The native banner's place: the free stretch of the bottom edge, right of the shell's buttons.
  eng::Object* place = UB::MakeObject(canvas->gameObject(), "BannerPlace",
                                      eng::UiRect{{1, 0}, {1, 0}, {1, 0}, {-20, 12}, {1000, 90}});
  front->_rectBannerNative = place->GetComponent<eng::RectTransform>();
  o->SetActive(true);
}

}  // namespace

namespace {
// The banner comes on once the networks have started; one still loading is shown when it loads.
void ShowBannerWhenLoaded() {
  QuorvexAdsManager* front = QuorvexAdsManager::Instance();
  if (!front) return;
  front->ShowBanner(AD_TYPE::BANNER_NATIVE);
  auto banner = std::dynamic_pointer_cast<qvkit::ads::quorvex::QuorvexAdsBanner>(front->Unit(AD_TYPE::BANNER_NATIVE));
  if (!banner || banner->IsReady()) return;
  auto token = std::make_shared<qvkit::ads::AdEvent::Token>(0);
  std::weak_ptr<qvkit::ads::quorvex::QuorvexAdsBanner> weak = banner;
  *token = banner->OnLoadSucceed().Subscribe([weak, token] {
    if (auto b = weak.lock()) b->OnLoadSucceed().Unsubscribe(*token);
    if (QuorvexAdsManager* f = QuorvexAdsManager::Instance(); f && f->enableBanner())
      f->ShowBanner(AD_TYPE::BANNER_NATIVE);
  });
}
}  // namespace

void SetAdsShown(bool shown) { g_adsShown = shown; }

void BuildAdsKit() {
  if (!QuorvexAdsManager::Instance()) {
    BuildFront();
    // The first-open screen's own Initialize call then finds the kit already starting.
    if (QuorvexAdsManager* front = QuorvexAdsManager::Instance())
      front->Initialize(g_adsShown ? std::function<void()>(ShowBannerWhenLoaded) : std::function<void()>{});
  }

  eng::Object* first = eng::Object::Create("QuorvexAdsFirst");
  auto* screen = first->AddComponent<QuorvexAdsFirst>();
  screen->adTypeFirst = AD_TYPE::INTER_FORCE;
  screen->onEndLoading.Add(nullptr, "shell", [] {
    if (GameAds* ads = GameAds::Instance.Get()) ads->OnCompleteFirstAd();
  });
}

}  // namespace content

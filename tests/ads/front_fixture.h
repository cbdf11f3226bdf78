// A kit front with its loading gate on one persistent object, a table of rows and the stand-ins,
// as the start scene builds them.
#pragma once

#include "engine/services/device_info.h"
#include "engine/services/native_overlay_plugin.h"
#include "game/ads/ad_loading_gate.h"
#include "game/ads/native_overlay.h"
#include "game/ads/quorvex_ads_manager.h"
#include "tests/ads/ads_fixture.h"

using qvkit::ads::AdLoadingGate;
using qvkit::ads::main::AD_TYPE;
using qvkit::ads::main::AdUnitConfig;
using qvkit::ads::main::QuorvexAdsManager;

class FrontTest : public AdsTest {
 protected:
  void SetUp() override {
    AdsTest::SetUp();
    ResetFront();
  }
  void TearDown() override {
    ResetFront();
    AdsTest::TearDown();
  }
  static void ResetFront() {
    eng::services::NativeOverlayPlugin::Get().ResetForTests();
    zenkit::monetize::ads::NativeOverlay::ResetForTests();
    eng::services::DeviceInfo::ResetForTests();
    eng::services::DeviceInfo::SetScreenForTests(1280, 720);
    AdLoadingGate::ResetForTests();
    QuorvexAdsManager::ResetForTests();
  }
  static AdUnitConfig Row(AD_TYPE k, bool preload = false, std::string id = "") {
    AdUnitConfig r;
    r.ad_type = k;
    r.ad_id_android = id.empty() ? "unit-" + std::to_string(static_cast<int>(k)) : id;
    r.preload_ad = preload;
    return r;
  }
  // The front and its gate (watchdog on, a panel), not yet initialized.
  QuorvexAdsManager* MakeFront(std::vector<AdUnitConfig> rows, bool withGate = true) {
    eng::Object* o = eng::Object::Create("QuorvexAds");
    front = o->AddComponent<QuorvexAdsManager>();
    front->adsData.AdUnitConfigs = std::move(rows);
    if (withGate) {
      gate = o->AddComponent<AdLoadingGate>();
      gate->_useWatchdog = true;
      eng::Object* panel = eng::Object::Create("LoadingPanel", o);
      panel->SetActive(false);
      gate->loadingPanel = panel;
    }
    return front;
  }
  // Front up and initialized (consent not required, the network started).
  QuorvexAdsManager* StartedFront(std::vector<AdUnitConfig> rows, bool withGate = true) {
    MakeFront(std::move(rows), withGate);
    front->Initialize({});
    Advance(1.0);
    EXPECT_TRUE(front->Initialized());
    return front;
  }
  QuorvexAdsManager* front = nullptr;
  AdLoadingGate* gate = nullptr;
};

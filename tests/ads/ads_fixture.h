// Shared set-up of the advertising kit tests: the spine's clean engine plus fresh stand-ins (ads
// network, consent, attribution, preferences, presenter) and the one main-thread dispatcher, with
// a clock driven in exact eighths of a second so due times land on frames.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include "engine/services/ad_presenter.h"
#include "engine/services/attribution_sdk.h"
#include "engine/services/consent_sdk.h"
#include "engine/services/mobile_ads.h"
#include "engine/services/sim_world.h"
#include "game/ads/admob_mediation.h"
#include "game/ads/admob_units.h"
#include "game/ads/main_thread_dispatcher.h"
#include "tests/framework/spine_fixture.h"

class AdsTest : public SpineTest {
 protected:
  static constexpr float kStep = 0.125f;

  void SetUp() override {
    ResetAds();
    qvkit::ads::MainThreadDispatcher::IsExist();
  }
  void TearDown() override { ResetAds(); }

  static void ResetAds() {
    eng::services::SimWorld::Get().ResetForTests();
    SpineTest::Reset();
    qvkit::ads::MainThreadDispatcher::ResetForTests();
    qvkit::ads::admob::GoogleAdsMediation::ResetForTests();
    qvkit::ads::admob::GoogleAdsAppOpen::SetClockForTests(nullptr);
    eng::services::MobileAds::Get().ResetForTests();
    eng::services::ump::ConsentSdk::Get().ResetForTests();
    eng::services::AttributionSdk::Get().ResetForTests();
    eng::services::TcfPreferences::Get().ResetForTests();
    eng::services::AdPresenter::Get().ResetForTests();
    eng::services::SetDeviceRegionForTests(std::nullopt);
  }

  // Runs frames of an eighth of a second until `seconds` of real time have passed.
  static void Advance(double seconds) {
    int n = static_cast<int>(std::ceil(seconds / kStep - 1e-9));
    for (int i = 0; i < n; ++i) eng::Engine::Get().RunFrame(kStep);
  }
  static void Step() { eng::Engine::Get().RunFrame(kStep); }
  static eng::services::AdPresenter& Presenter() { return eng::services::AdPresenter::Get(); }
  static eng::services::MobileAds& Sdk() { return eng::services::MobileAds::Get(); }
};

// Counts raises of a kit event and whether each came on the main thread.
struct EventProbe {
  std::atomic<int> count{0};
  std::atomic<int> offMain{0};
  void Hit() {
    ++count;
    if (!eng::Routines::IsMainThread()) ++offMain;
  }
  template <class E>
  void Watch(E& e) {
    e.Subscribe([this] { Hit(); });
  }
};

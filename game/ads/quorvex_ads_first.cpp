/*
 * Runs two routines side by side from Start: one polls the ad front until the first ad can be
 * shown, the other advances the loading bar frame by frame. They meet only in multi_speed, which
 * the polling routine raises once it has asked for the ad and the bar reads on its next frame. The
 * bar does not wait for the ad, so a slow or absent network cannot hold up the end event.
 */
#include "game/ads/quorvex_ads_first.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/text.h"
#include "engine/core/time.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/ads/quorvex_ads_manager.h"

namespace qvkit::ads::main {

std::string QuorvexAdsFirst::PercentText(float progress) {
  // Only the upper end is clamped. Halves go to the even number: 0.125 gives 12.5 and prints
  // "12%", while 0.375 gives 37.5 and prints "38%".
  return std::to_string(eng::RoundHalfEvenToInt(static_cast<double>(std::min(progress, 1.0f)) * 100.0)) + "%";
}

void QuorvexAdsFirst::Start() {
  multi_speed = 1.0f;
  eng::Routines::Start(this, WaitFirstAd());
  eng::Routines::Start(this, StartLoading());
}

eng::Routine QuorvexAdsFirst::WaitFirstAd() {
  const eng::WaitRealSeconds& wait = eng::WaitCache::GetReal(0.2f);
  co_await wait;
  bool started = false, sawInitialized = false;
  for (;;) {
    QuorvexAdsManager* front = QuorvexAdsManager::Instance();
    if (front && !started) {
      front->Initialize(nullptr);
      started = true;
    }
    if (!front) {
      // No front yet: keep polling instead of reaching for one that is not there.
      if (!started) eng::Log::LogOnce(eng::LogLevel::Warning, "ads-first-no-front", "WaitFirstAd: no ad front yet");
    } else if (front->Initialized()) {
      // The first round that sees the front ready only requests the load, unless start-up already
      // preloads this type. Readiness is tested from the next round on.
      if (!sawInitialized) {
        sawInitialized = true;
        eng::Log::Info("WaitFirstAd Load");
        if (!front->IsPreloadAd(adTypeFirst)) {
          front->PreloadAdsWaitShow(adTypeFirst, nullptr);
          eng::Log::Info("WaitFirstAd PreloadAdsWaitShow");
        }
      } else if (front->AdsIsReady(adTypeFirst)) {
        co_await wait;
        if (QuorvexAdsManager* f = QuorvexAdsManager::Instance()) {
          eng::Log::Info("Show First Ad " + eng::EnumName(adTypeFirst));
          f->ShowAdUntilLoaded(adTypeFirst, false, nullptr);
          // With 15 seconds set and 5 already counted, the remaining 10 now pass in about one
          // second.
          multi_speed = 10.0f;
        }
        co_return;
      }
    }
    co_await wait;
  }
}

eng::Routine QuorvexAdsFirst::StartLoading() {
  multi_speed = 1.0f;
  co_await eng::EndOfFrame{};
  co_await eng::EndOfFrame{};
  float t = 0.0f;
  onBeginLoading.Raise();
  while (t < timeLoading) {
    t += eng::Time::deltaTime() * multi_speed;
    UpdateProcess(timeLoading > 0 ? t / timeLoading : 1.0f);
    co_await eng::EndOfFrame{};
  }
  co_await eng::WaitSeconds{0.5f};
  if (QuorvexAdsManager* front = QuorvexAdsManager::Instance()) front->OnLoadingSceneLoaded();
  onEndLoading.Raise();
}

void QuorvexAdsFirst::UpdateProcess(float progress) {
  if (eng::Slider* s = sliderLoading.Get()) s->set_value(progress);
  if (eng::Text* label = txtLoadingPercent.Get()) label->set_text(PercentText(progress));
}

// Repeats the arming call in case the screen is destroyed before the bar has finished.
void QuorvexAdsFirst::OnDestroy() {
  if (QuorvexAdsManager* front = QuorvexAdsManager::Instance()) {
    front->OnLoadingSceneLoaded();
    if (stopRetryLoadAfterLoading) front->StopLoadingAd(adTypeFirst);
  }
}

}  // namespace qvkit::ads::main

// The first-open screen of the start scene: runs a progress bar for a fixed time, starts the kit
// front, shows the first advertisement as soon as it has loaded, then lets the bar finish ten
// times faster. When the bar is full it raises its end event (the shell ends its loading screen
// there) and arms the front's app-open check.
#pragma once

#include <string>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "game/ads/ad_unit_table.h"

namespace eng {
class Slider;
class Text;
}  // namespace eng

namespace qvkit::ads::main {

class QuorvexAdsFirst : public eng::Component {
 public:
  std::string TypeName() const override { return "QuorvexAdsFirst"; }

  eng::Ref<eng::Slider> sliderLoading;   // optional
  eng::Ref<eng::Text> txtLoadingPercent;  // optional
  float timeLoading = 15.0f;
  AD_TYPE adTypeFirst = AD_TYPE::INTER_FORCE;
  bool stopRetryLoadAfterLoading = false;
  eng::Multicast<> onBeginLoading;
  eng::Multicast<> onEndLoading;
  float multi_speed = 1.0f;

  void Start() override;
  void OnDestroy() override;

  // The label's text for a progress: min(p, 1) x 100, halves to the even neighbour, then "%".
  static std::string PercentText(float progress);

 private:
  eng::Routine WaitFirstAd();
  eng::Routine StartLoading();
  void UpdateProcess(float progress);
};

}  // namespace qvkit::ads::main

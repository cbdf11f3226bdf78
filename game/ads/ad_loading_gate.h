// Stands between a show request of the kit front and the ad unit: freezes the game behind a
// loading panel, gives the unit a short minimum delay, loads it when it is not ready and waits up
// to a fixed limit, checks the connection again, then shows the ad. One request at a time. The
// game stays frozen after a show until ResumeGame (the front calls it when the ad closes), or
// until the watchdog gives up waiting for the close.
#pragma once

#include <functional>
#include <optional>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"

namespace qvkit::ads {

class AdLoadingGate : public eng::Component {
 public:
  static constexpr float MaxWaitSeconds = 10.0f;
  static constexpr float MaxPausedSeconds = 240.0f;

  std::string TypeName() const override { return "AdLoadingGate"; }

  // The live gate, or null.
  static AdLoadingGate* Instance();
  static float MinShowDelaySeconds();

  void RequestShowAd(std::function<bool()> canPossiblyLoad, std::function<bool()> isReady,
                     std::function<void()> requestLoad, std::function<void()> showAd,
                     std::function<void(bool)> onResult, std::optional<float> minShowDelayOverride = std::nullopt);
  void ResumeGame(bool force);
  // The loading panel exists and is up.
  bool IsAdShowing() const;

  // Scene settings.
  void SetMinShowDelaySeconds(float s);
  bool _useWatchdog = false;
  eng::Ref<eng::Object> loadingPanel;

  bool isRequesting() const { return _isRequesting; }
  bool pausedByGate() const { return _pausedByGate; }

  void Awake() override;
  void OnDestroy() override;
  static void ResetForTests();

 private:
  eng::Routine CoRequestShowAd(std::function<bool()> canPossiblyLoad, std::function<bool()> isReady,
                               std::function<void()> requestLoad, std::function<void()> showAd,
                               std::function<void(bool)> onResult, float delay);
  void PauseGame();
  bool AbortIfCannotLoad(const std::function<bool()>& canPossiblyLoad, const std::function<void(bool)>& onResult);
  void HideAfterShow();
  void SetPanel(bool up);
  eng::Routine CoWatchdogResume();

  float _minShowDelaySeconds = 1.0f;
  bool _isRequesting = false;
  bool _pausedByGate = false;
  float _cachedTimeScale = 1.0f;
  eng::RoutineHandle _watchdog;
};

}  // namespace qvkit::ads

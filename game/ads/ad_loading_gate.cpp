/*
 * Runs one ad request at a time as a coroutine: RequestShowAd starts CoRequestShowAd, which pauses
 * the game, puts the panel up, polls for an ad and then calls the caller's callbacks. Time scale,
 * audio and panel change through PauseGame, ResumeGame and SetPanel, and each failure after the
 * pause undoes them before reporting false. A successful show leaves the game paused, so
 * ResumeGame has to follow. The waits count real time, because scaled time stands still during the
 * pause.
 */
#include "game/ads/ad_loading_gate.h"

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace qvkit::ads {

namespace {
eng::Ref<AdLoadingGate> g_instance;
// Copied from the live gate so that it can be read without one; it keeps its last value when the
// gate goes.
float g_minShowDelay = 1.0f;
}  // namespace

AdLoadingGate* AdLoadingGate::Instance() { return g_instance.Get(); }
float AdLoadingGate::MinShowDelaySeconds() { return g_minShowDelay; }

void AdLoadingGate::Awake() {
  if (g_instance && g_instance.Get() != this) {
    eng::Object::Destroy(this);  // the component only; its object stays
    return;
  }
  g_instance = this;
  g_minShowDelay = _minShowDelaySeconds;
}

void AdLoadingGate::OnDestroy() {
  // A gate that goes leaves no dangling instance behind it.
  if (g_instance.Get() == this) g_instance.Reset();
  // The freeze is global state, so a gate destroyed during a pause must lift it, or the time scale
  // would stay 0 and the audio paused.
  if (_pausedByGate) ResumeGame(true);
}

void AdLoadingGate::SetMinShowDelaySeconds(float s) {
  _minShowDelaySeconds = s;
  // A gate that is not the live one stores its setting without changing the shared delay.
  if (g_instance.Get() == this) g_minShowDelay = s;
}

void AdLoadingGate::RequestShowAd(std::function<bool()> canPossiblyLoad, std::function<bool()> isReady,
                                  std::function<void()> requestLoad, std::function<void()> showAd,
                                  std::function<void(bool)> onResult, std::optional<float> minShowDelayOverride) {
  if (_isRequesting) {
    eng::Log::Warning("[AdLoadingGate] Đang có 1 request show ads khác, bỏ qua request mới.");
    if (onResult) onResult(false);
    return;
  }
  float d = minShowDelayOverride.value_or(g_minShowDelay);
  eng::Routines::Start(this, CoRequestShowAd(std::move(canPossiblyLoad), std::move(isReady), std::move(requestLoad),
                                             std::move(showAd), std::move(onResult), d));
}

eng::Routine AdLoadingGate::CoRequestShowAd(std::function<bool()> canPossiblyLoad, std::function<bool()> isReady,
                                            std::function<void()> requestLoad, std::function<void()> showAd,
                                            std::function<void(bool)> onResult, float delay) {
  _isRequesting = true;
  if (canPossiblyLoad && !canPossiblyLoad()) {
    _isRequesting = false;
    if (onResult) onResult(false);
    co_return;
  }
  PauseGame();
  SetPanel(true);
  if (isReady && isReady()) {
    co_await eng::WaitRealSeconds{delay};
  } else {
    if (requestLoad) requestLoad();
    co_await eng::WaitRealSeconds{delay};
    // The minimum delay counts towards the limit: with a delay of 1, polling goes on for about 9
    // more seconds before the request fails.
    float waited = delay;
    for (;;) {
      if (waited >= MaxWaitSeconds) {
        SetPanel(false);
        _isRequesting = false;
        ResumeGame(true);
        if (onResult) onResult(false);
        co_return;
      }
      if (isReady && isReady()) break;
      waited += eng::Time::unscaledDeltaTime();
      co_await eng::NextFrame{};
    }
  }
  if (AbortIfCannotLoad(canPossiblyLoad, onResult)) co_return;
  // Cleared before the callbacks, so one of them may start the next request.
  _isRequesting = false;
  if (showAd) showAd();
  if (onResult) onResult(true);
  HideAfterShow();
}

bool AdLoadingGate::AbortIfCannotLoad(const std::function<bool()>& canPossiblyLoad,
                                      const std::function<void(bool)>& onResult) {
  if (!canPossiblyLoad || canPossiblyLoad()) return false;
  SetPanel(false);
  _isRequesting = false;
  ResumeGame(true);
  if (onResult) onResult(false);
  return true;
}

void AdLoadingGate::HideAfterShow() {
  // The gate is passed as a parameter, which the coroutine frame copies; a capture would live in
  // the lambda object, which is gone once HideAfterShow returns.
  auto hide = [](eng::Ref<AdLoadingGate> self) -> eng::Routine {
    co_await eng::WaitRealSeconds{0.5f};
    if (AdLoadingGate* g = self.Get()) g->SetPanel(false);
  };
  eng::Routines::Start(this, hide(this));
}

void AdLoadingGate::PauseGame() {
  // A second pause must not cache the 0 set by the first.
  if (_pausedByGate) return;
  _pausedByGate = true;
  _cachedTimeScale = eng::Time::timeScale();
  eng::Time::SetTimeScale(0.0f);
  eng::Audio::SetPaused(true);
  if (_useWatchdog) _watchdog = eng::Routines::Start(this, CoWatchdogResume());
}

void AdLoadingGate::ResumeGame(bool force) {
  if (!_pausedByGate && !force) return;
  _pausedByGate = false;
  // A cached scale of 0 or below would leave the game frozen, so 1 is used instead.
  if (_cachedTimeScale <= 0.0f) _cachedTimeScale = 1.0f;
  eng::Time::SetTimeScale(_cachedTimeScale);
  eng::Audio::SetPaused(false);
  SetPanel(false);
  if (_watchdog) eng::Routines::Stop(_watchdog);
  _watchdog = {};
}

eng::Routine AdLoadingGate::CoWatchdogResume() {
  co_await eng::WaitRealSeconds{MaxPausedSeconds};
  if (!_pausedByGate) co_return;
  eng::Log::Warning("[AdLoadingGate] Ad không đóng sau " + std::to_string(static_cast<int>(MaxPausedSeconds)) +
                    "s, force resume game để tránh đứng game.");
  SetPanel(false);
  // Dropped first so that ResumeGame does not stop the very routine it is being called from.
  _watchdog = {};
  ResumeGame(false);
}

bool AdLoadingGate::IsAdShowing() const {
  eng::Object* p = loadingPanel.Get();
  return p && p->activeInHierarchy();
}

void AdLoadingGate::SetPanel(bool up) {
  if (eng::Object* p = loadingPanel.Get()) p->SetActive(up);
}

void AdLoadingGate::ResetForTests() {
  g_instance.Reset();
  g_minShowDelay = 1.0f;
}

}  // namespace qvkit::ads

// The application shell: Manager (the application singleton: save records at start, the start-up
// loading screen, scene loads, the QCoin balance, saving when the application pauses, resumes or
// quits), LoadingCanvas (the loading screen with its bar and its start-up sequence of waits),
// GameAds (the holder of the hook that ends the loading early) and InitalizedScene (loads the play
// scene when it starts).
#pragma once

#include <functional>
#include <string>

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "game/framework/mono_singleton.h"
#include "game/sandbox/screen_interfaces.h"

// The two scenes, by build index.
enum class Scene { Loading = 0, Ingame = 1 };
// Every load replaces the current scene; Additive is taken as Single.
enum class LoadSceneMode { Single, Additive };

class LoadingCanvas;

class Manager : public MonoSingletonGlobal<Manager>, public PlayShell {
 public:
  std::string TypeName() const override { return "Manager"; }

  ::Scene Scene = ::Scene::Loading;  // the scene last loaded through LoadScene
  bool IsAds = false;                // first gate of the loading sequence
  bool IsFirebase = false;           // second gate, opened by FirebaseManager
  bool IsIngame = false;             // play has begun
  bool IsLoading = false;            // the loading screen is up
  float LoadingTimeEstimate = 15.0f;
  float LoadingTime = 0.0f;
  eng::Ref<LoadingCanvas> loadingCanvas;

  void LoadScene(::Scene scene, LoadSceneMode mode = LoadSceneMode::Single);
  // The only way the balance changes. The new balance (added in 64 bits) is stored and passed to
  // confirm when it lies in [0, int max]; otherwise the balance stays and reject runs. Nothing is
  // written to disk here.
  static void CaculateQCoin(int value, std::function<void(int)> confirm = nullptr, std::function<void()> reject = nullptr);
  static bool IsEnoughQCoin(int value);
  void CompleteLoading();
  void ShowLoading();
  void HideLoading();
  void CaculateLoadingTime();
  void CaculateSpaceOpenAd() {}
  void ResetSpaceOpenAd() {}

  // PlayShell
  void SetIngame() override { IsIngame = true; }

  // The start scene has been built (again, after a game reset): the kept Manager runs the loading
  // once more on its live loading screen, so the play scene loads again.
  static void OnStartSceneBuilt();

  // The registered instance, never made on demand.
  static Manager* Current() { return m_Instance.Get(); }

  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;

 protected:
  void SingletonAwake() override;
  void SingletonDestroy() override;
  void SingletonQuit() override;

 private:
  eng::Ref<class GameAds> subscribed_;
};

class LoadingCanvas : public eng::Component {
 public:
  std::string TypeName() const override { return "LoadingCanvas"; }

  eng::Ref<eng::CanvasGroup> canvasGroup;
  eng::Ref<eng::Image> progress;  // the bar: its fill amount 0..1
  eng::RoutineHandle fillCoroutine;

  static constexpr float kStartFill = 0.8f;
  static constexpr float kFinishTime = 1.0f;
  static constexpr float kEarlyFinishTime = 0.3f;
  static constexpr float kFadeTime = 0.5f;

  void InitializedProgress();
  void CompleteProgress();
  void Show();
  void StartFilling(std::function<void()> callback);
  void Hide();
  eng::Routine FillImage(std::function<void()> callback, float startValue, float endValue, float fillSpeed,
                         float fillTime);

  // The play scene has been asked for in this start-up (it is loaded once per start-up).
  bool ingameLoaded() const { return ingameLoaded_; }

 private:
  eng::Routine InitializedScreen();
  void LoadIngameOnce();
  void Finished();
  float Bar() const;
  void SetBar(float v);
  bool ingameLoaded_ = false;
};

class GameAds : public eng::Component {
 public:
  std::string TypeName() const override { return "GameAds"; }
  static inline eng::Ref<GameAds> Instance;
  eng::Multicast<> onCompleteFirstOpen;

  // The first-open screen's hook: ends the loading early.
  void OnCompleteFirstAd();

  void Awake() override;
  void OnDestroy() override;
  static void ResetForTests() { Instance.Reset(); }
};

class InitalizedScene : public eng::Component {
 public:
  std::string TypeName() const override { return "InitalizedScene"; }
  void Start() override;
};

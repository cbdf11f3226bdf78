/*
 * Runs the application from start-up to the play scene and looks after saving and the coin
 * balance. Manager loads or creates the records when it awakes, then starts the loading screen.
 * That screen fills its bar, waits for the ads, Firebase, consent and time gates in turn, asks for
 * the play scene and fades out. GameAds can cut the waits short through its event, which reaches
 * CompleteProgress by way of Manager. Both routes share fillCoroutine and ingameLoaded_, so one
 * fill runs at a time and the scene is requested once per start-up.
 */
#include "game/shell/manager.h"

#include <algorithm>

#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/ui/ui_tweens.h"
#include "game/framework/runtime_storage_data.h"
#include "game/framework/save_records.h"
#include "game/framework/settings_override.h"
#include "game/shell/ump.h"

// ---------------------------------------------------------------- Manager

void Manager::SingletonAwake() {
  // A record another tool (or an earlier install) left is used even when the setting that says
  // saves exist is missing: starting fresh would write over it at the first save.
  const bool saves = eng::File::Exists(RuntimeStorageData::_dataPlayer()) ||
                     eng::File::Exists(RuntimeStorageData::_dataSound());
  if (SettingsOverride::GetBool("Data") || saves)
    RuntimeStorageData::ReadData();
  else
    RuntimeStorageData::CreateData();
  // Set on both paths, so the next start reads the records instead of creating them.
  SettingsOverride::SetBool("Data", true);
}

void Manager::Start() {
  if (LoadingCanvas* lc = loadingCanvas.Get()) lc->InitializedProgress();
  if (GameAds* ads = GameAds::Instance.Get()) {
    ads->onCompleteFirstOpen.Add(eng::bind<&Manager::CompleteLoading>(this));
    // The source is remembered so that SingletonDestroy unsubscribes from the same object, even if
    // GameAds::Instance has changed since.
    subscribed_ = ads;
  }
}

void Manager::SingletonDestroy() {
  if (GameAds* ads = subscribed_.Get()) ads->onCompleteFirstOpen.Remove(eng::bind<&Manager::CompleteLoading>(this));
  subscribed_.Reset();
}

void Manager::Update() { CaculateLoadingTime(); }

void Manager::CaculateLoadingTime() {
  // The clock stops once it has passed the estimate, so it ends at most one frame's time above it.
  if (LoadingTime <= LoadingTimeEstimate) LoadingTime += eng::Time::deltaTime();
}

void Manager::OnApplicationPause(bool paused) {
  // Nothing is saved during the loading period.
  if (LoadingTime < LoadingTimeEstimate) return;
  RuntimeStorageData::SaveAllData();
}

void Manager::SingletonQuit() { RuntimeStorageData::SaveAllData(); }

void Manager::LoadScene(::Scene scene, LoadSceneMode mode) {
  if (mode == LoadSceneMode::Additive) eng::Log::Warning("Manager: scenes are loaded one at a time; additive taken as single");
  Scene = scene;
  eng::World::Get().LoadScene(static_cast<int>(scene));
}

void Manager::CaculateQCoin(int value, std::function<void(int)> confirm, std::function<void()> reject) {
  auto& player = RuntimeStorageData::Player;
  // An empty result covers both a missing record and a refused sum. With 100 Gold, a value of -30
  // gives 70 and is accepted, while -150 would give -50 and is rejected.
  std::optional<int> balance = player ? CoinBalanceAfter(player->Gold, value) : std::nullopt;
  if (!player) eng::Log::Error("Manager: no player record, the QCoin change is refused");
  if (!balance) {
    if (reject) reject();
    return;
  }
  // Stored before confirm runs, so a callback that reads the balance or spends again works from
  // the new amount.
  player->Gold = *balance;
  if (confirm) confirm(*balance);
}

bool Manager::IsEnoughQCoin(int value) {
  const auto& player = RuntimeStorageData::Player;
  return player && player->Gold >= value;
}

void Manager::CompleteLoading() {
  if (LoadingCanvas* lc = loadingCanvas.Get()) lc->CompleteProgress();
}

void Manager::ShowLoading() {
  if (LoadingCanvas* lc = loadingCanvas.Get()) lc->Show();
}

void Manager::HideLoading() {
  if (LoadingCanvas* lc = loadingCanvas.Get()) lc->Hide();
}

void Manager::OnStartSceneBuilt() {
  Manager* m = Current();
  // On the first load the new Manager's own start runs the loading.
  if (!m || !m->started()) return;
  LoadingCanvas* lc = m->loadingCanvas.Get();
  if (!lc) return;
  lc->gameObject()->SetActive(true);
  if (eng::CanvasGroup* g = lc->canvasGroup.Get()) {
    // A fade-out still running from Hide would lower the alpha again and switch the screen off
    // when it completed.
    eng::Tweens::KillAll(g);
    g->set_alpha(1.0f);
  }
  lc->InitializedProgress();
}

// ---------------------------------------------------------------- LoadingCanvas

float LoadingCanvas::Bar() const {
  const eng::Image* p = progress.Get();
  return p ? p->fillAmount() : 0.0f;
}

void LoadingCanvas::SetBar(float v) {
  if (eng::Image* p = progress.Get()) p->set_fillAmount(v);
}

void LoadingCanvas::InitializedProgress() {
  if (Manager* m = Manager::Current()) m->IsLoading = true;
  // The previous routine is stopped before a new one starts, otherwise two fills would write the
  // bar in the same frames.
  fillCoroutine.Stop();
  ingameLoaded_ = false;
  fillCoroutine = eng::Routines::Start(this, InitializedScreen());
}

eng::Routine LoadingCanvas::InitializedScreen() {
  const float estimate = Manager::Current() ? Manager::Current()->LoadingTimeEstimate : 0.0f;
  // The bar covers 0 to 0.8 during the estimate: with 15 seconds it stands at 0.4 after 7.5. It
  // then rests at 0.8 until the gates below are open.
  co_await FillImage(nullptr, 0.0f, kStartFill, 1.0f, estimate);
  // Manager is looked up again at each check instead of being held across the wait. While there is
  // none, the gate stays closed.
  eng::WaitUntil ads{[] { Manager* m = Manager::Current(); return m && m->IsAds; }};
  co_await ads;
  eng::WaitUntil firebase{[] { Manager* m = Manager::Current(); return m && m->IsFirebase; }};
  co_await firebase;
  eng::WaitUntil consent{[] { Tarsel::UMP* u = Tarsel::UMP::Instance.Get(); return u && u->IsUMPReady; }};
  co_await consent;
  eng::WaitUntil time{[] { Manager* m = Manager::Current(); return m && m->LoadingTime >= m->LoadingTimeEstimate; }};
  co_await time;
  LoadIngameOnce();
  // Starts from the bar's present value so that it does not jump. The scene has already been
  // requested, so this last second runs after the request.
  co_await FillImage(nullptr, Bar(), 1.0f, 1.0f, kFinishTime);
  Finished();
}

void LoadingCanvas::LoadIngameOnce() {
  // The first-open hook may come while the last fill runs: the play scene is loaded once per
  // start-up, or the player's first moments would be reset.
  if (ingameLoaded_) return;
  ingameLoaded_ = true;
  if (Manager* m = Manager::Current())
    m->LoadScene(::Scene::Ingame, LoadSceneMode::Single);
  else
    eng::World::Get().LoadScene(static_cast<int>(::Scene::Ingame));
}

void LoadingCanvas::Finished() {
  if (Manager* m = Manager::Current()) m->IsLoading = false;
  Hide();
}

void LoadingCanvas::CompleteProgress() {
  // The event may come after the screen has been hidden; there is then nothing left to finish.
  if (!gameObject()->activeInHierarchy()) return;
  fillCoroutine.Stop();
  LoadIngameOnce();
  // Stopping the start-up routine also dropped its final steps, so Finished is passed as the
  // callback to clear IsLoading and hide the screen.
  fillCoroutine = eng::Routines::Start(this, FillImage([this] { Finished(); }, Bar(), 1.0f, 1.0f, kEarlyFinishTime));
}

void LoadingCanvas::Show() {
  if (Manager* m = Manager::Current()) m->IsLoading = true;
  SetBar(0.0f);
  gameObject()->SetActive(true);
  if (eng::CanvasGroup* g = canvasGroup.Get()) {
    // Ends a fade-out begun by Hide, whose completion would deactivate the object that has just
    // been shown.
    eng::Tweens::KillAll(g);
    eng::UiTw::Fade(g, 1.0f, kFadeTime);
  }
  StartFilling([this] { Finished(); });
}

void LoadingCanvas::StartFilling(std::function<void()> callback) {
  fillCoroutine.Stop();
  fillCoroutine = eng::Routines::Start(this, FillImage(std::move(callback), 0.0f, 1.0f, 1.0f, kFinishTime));
}

void LoadingCanvas::Hide() {
  eng::CanvasGroup* g = canvasGroup.Get();
  // Without a canvas group there is nothing to fade, so the screen is switched off at once.
  if (!g) {
    gameObject()->SetActive(false);
    return;
  }
  eng::Tweens::KillAll(g);
  // A weak link, because the object may be destroyed before the half-second fade completes.
  eng::Ref<eng::Object> self(gameObject());
  eng::UiTw::Fade(g, 0.0f, kFadeTime).OnComplete([self] {
    if (eng::Object* o = self.Get()) o->SetActive(false);
  });
}

eng::Routine LoadingCanvas::FillImage(std::function<void()> callback, float startValue, float endValue, float fillSpeed,
                                      float fillTime) {
  float elapsed = 0.0f;
  // Progress is linear in elapsed time: going from 0.5 to 1 in 0.3 seconds, the bar shows 0.75
  // after 0.15. A fillTime of 0 skips the loop, which also avoids dividing by it. A fillSpeed of 2
  // would halve the duration.
  while (elapsed < fillTime) {
    SetBar(startValue + std::clamp(elapsed / fillTime, 0.0f, 1.0f) * (endValue - startValue));
    elapsed += eng::Time::deltaTime() * fillSpeed;
    co_await eng::WaitCache::nextFrame();
  }
  // Frame times seldom add up to exactly fillTime, so the end value is set outright. The extra
  // frame after it lets the full bar be seen before the callback runs.
  SetBar(endValue);
  co_await eng::WaitCache::nextFrame();
  if (callback) callback();
}

// ---------------------------------------------------------------- GameAds, InitalizedScene

void GameAds::Awake() {
  if (GameAds* kept = Instance.Get(); kept && kept != this) {
    // Only this component goes; the object may hold other things.
    eng::Object::Destroy(this);
    return;
  }
  Instance = this;
  eng::Object::KeepAcrossLoads(gameObject());
}

void GameAds::OnDestroy() {
  // A duplicate destroyed by Awake also passes through here, and the comparison keeps it from
  // clearing the link to the instance that stays.
  if (Instance.Get() == this) Instance.Reset();
}

void GameAds::OnCompleteFirstAd() {
  if (!onCompleteFirstOpen.empty()) onCompleteFirstOpen.Raise();
}

void InitalizedScene::Start() {
  // Going through Manager also records the scene in its Scene field; without one the world loads
  // it directly.
  if (Manager* m = Manager::Current())
    m->LoadScene(::Scene::Ingame, LoadSceneMode::Single);
  else
    eng::World::Get().LoadScene(static_cast<int>(::Scene::Ingame));
}

#include "game/ads/main_thread_dispatcher.h"

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>

#include "engine/core/log.h"

namespace qvkit::ads {

namespace {
struct Queue {
  std::recursive_mutex lock;  // re-entrant: a drained entry may queue another
  std::deque<std::function<void()>> entries;
};
Queue& Q() {
  static Queue q;
  return q;
}
eng::Ref<MainThreadDispatcher> g_instance;
// Readable from any thread: whether g_instance was set when the main thread last looked.
std::atomic<bool> g_registered{false};

void LogMissing() {
  eng::Log::Error(
      "[MainThreadDispatcher] No dispatcher object was found; add the MainThreadDispatcher object to the scene. "
      "The queued work is dropped.");
}
}  // namespace

bool MainThreadDispatcher::IsExist() {
  if (!eng::Routines::IsMainThread()) return g_registered.load();
  if (!g_instance) {
    g_registered = false;
    eng::Object* o = eng::Object::Create("MainThreadDispatcher");
    o->AddComponent<MainThreadDispatcher>();
  }
  g_registered = static_cast<bool>(g_instance);
  return g_registered;
}

void MainThreadDispatcher::Enqueue(std::function<void()> action) {
  if (!IsExist()) {
    LogMissing();
    return;
  }
  // The wrapper is made by the dispatcher when the entry runs, on the main thread.
  auto shared = std::make_shared<std::function<void()>>(std::move(action));
  std::lock_guard<std::recursive_mutex> lock(Q().lock);
  Q().entries.push_back([shared] {
    if (MainThreadDispatcher* d = g_instance.Get())
      eng::Routines::Start(d, d->ActionWrapper(std::move(*shared)));
  });
}

void MainThreadDispatcher::Enqueue(eng::Routine routine) {
  if (!IsExist()) {
    LogMissing();
    return;
  }
  auto shared = std::make_shared<eng::Routine>(std::move(routine));
  std::lock_guard<std::recursive_mutex> lock(Q().lock);
  Q().entries.push_back([shared] {
    // No dispatcher any more: the routine is dropped without a word.
    if (MainThreadDispatcher* d = g_instance.Get()) eng::Routines::Start(d, std::move(*shared));
  });
}

int MainThreadDispatcher::pending() {
  std::lock_guard<std::recursive_mutex> lock(Q().lock);
  return static_cast<int>(Q().entries.size());
}

eng::Routine MainThreadDispatcher::ActionWrapper(std::function<void()> action) {
  if (action) action();
  co_await eng::NextFrame{};
}

void MainThreadDispatcher::Awake() {
  if (g_instance) return;  // a further dispatcher still drains the shared queue
  g_instance = this;
  g_registered = true;
  if (dontDestroyOnLoad) eng::Object::KeepAcrossLoads(gameObject());
}

void MainThreadDispatcher::Update() {
  std::lock_guard<std::recursive_mutex> lock(Q().lock);
  auto& q = Q().entries;
  while (!q.empty()) {
    std::function<void()> entry = std::move(q.front());
    q.pop_front();
    if (!entry) continue;
    try {
      entry();
    } catch (const std::exception& e) {
      eng::Log::Exception(std::string("[MainThreadDispatcher] ") + e.what());
    }
  }
}

void MainThreadDispatcher::OnDestroy() {
  // Whichever dispatcher goes, the next IsExist makes a new one.
  g_instance.Reset();
  g_registered = false;
}

void MainThreadDispatcher::ResetForTests() {
  std::lock_guard<std::recursive_mutex> lock(Q().lock);
  Q().entries.clear();
  g_instance.Reset();
  g_registered = false;
}

}  // namespace qvkit::ads

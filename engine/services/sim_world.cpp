/*
 * Keeps a list of callbacks with due times and runs those that have come due when the module
 * registered here reaches the main-queue phase. After adds entries; Tick takes them out and either
 * runs them on the main thread or hands them to a worker thread, waiting for each one. The list
 * and the random state have no lock, so they belong to the main thread, while the worker's queue
 * has its own mutex.
 */
#include "engine/services/sim_world.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/core/time.h"

namespace eng::services {

namespace {

// Catches everything, since an exception leaving the worker's thread function would end the
// process and one leaving Tick would drop the rest of its batch.
void RunLogged(const std::function<void()>& fn, const char* what) {
  try {
    if (fn) fn();
  } catch (const std::exception& e) {
    Log::Exception(std::string(what) + ": " + e.what());
  } catch (...) {
    Log::Exception(std::string(what) + ": unknown exception");
  }
}

// One thread that runs jobs in the order given; Sync waits until it is idle.
class Worker {
 public:
  // Loop returns only once the queue is empty, so jobs still queued at this point run before the
  // join.
  ~Worker() {
    {
      std::lock_guard<std::mutex> lock(m_);
      stop_ = true;
    }
    cv_.notify_all();
    if (thread_.joinable()) thread_.join();
  }
  void Post(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(m_);
    if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
    jobs_.push_back(std::move(fn));
    cv_.notify_all();
  }
  // Must not be called from a job: busy_ stays true while that job runs, so the wait would never
  // end.
  void Sync() {
    std::unique_lock<std::mutex> lock(m_);
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
  }
  bool OnThread() const { return std::this_thread::get_id() == id_.load(); }

 private:
  void Loop() {
    id_ = std::this_thread::get_id();
    std::unique_lock<std::mutex> lock(m_);
    for (;;) {
      cv_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
      if (jobs_.empty() && stop_) return;
      std::function<void()> job = std::move(jobs_.front());
      jobs_.pop_front();
      busy_ = true;
      lock.unlock();
      RunLogged(job, "Stand-in worker job");
      // Destroys the job's captures while the mutex is free and before busy_ clears, so Sync
      // returns only after they are gone.
      job = nullptr;
      lock.lock();
      busy_ = false;
      if (jobs_.empty()) idle_.notify_all();
    }
  }
  std::mutex m_;
  std::condition_variable cv_, idle_;
  std::deque<std::function<void()>> jobs_;
  bool busy_ = false;
  bool stop_ = false;
  std::atomic<std::thread::id> id_{};
  std::thread thread_;
};

struct Scheduled {
  double due = 0;
  // Breaks ties between equal due times, whose order std::sort would not keep by itself.
  uint64_t seq = 0;
  Delivery delivery = Delivery::Main;
  std::function<void()> fn;
};

class SimModule final : public EngineModule {
 public:
  void OnPhase(Phase p) override {
    if (p == Phase::MainQueue) SimWorld::Get().Tick();
  }
  // Before the main-thread queue is drained, so what a delivery posts back runs this frame.
  int order() const override { return -100; }
};

}  // namespace

struct SimWorld::Impl {
  std::vector<Scheduled> scheduled;
  uint64_t seq = 0;
  uint64_t rng = 0x9E3779B97F4A7C15ull;
  SimModule module;
  Worker worker;
  bool moduleAdded = false;
  void EnsureModule() {
    // Engine resets keep their modules; adding twice is a no-op.
    Engine::Get().AddModule(&module);
    moduleAdded = true;
  }
};

SimWorld& SimWorld::Get() {
  static SimWorld w;
  return w;
}

SimWorld::SimWorld() : impl_(new Impl) { impl_->EnsureModule(); }
SimWorld::~SimWorld() {
  // The engine was given a pointer to the module inside Impl, so it has to be removed before the
  // delete.
  Engine::Get().RemoveModule(&impl_->module);
  delete impl_;
}

double SimWorld::now() const { return Time::unscaledTime(); }

void SimWorld::After(double seconds, Delivery d, std::function<void()> fn) {
  if (!fn) return;
  // The delay counts from when the main thread runs the reposted call, not from this moment.
  if (!Routines::IsMainThread()) {
    // Stand-ins schedule from the main thread only; a worker job that wants more work posts it back.
    Routines::RunOnMain([this, seconds, d, fn = std::move(fn)]() mutable { After(seconds, d, std::move(fn)); });
    return;
  }
  impl_->EnsureModule();
  // An Inline delivery with a positive delay goes into the list and is run later by Tick.
  if (d == Delivery::Inline && seconds <= 0) {
    RunLogged(fn, "Stand-in delivery");
    return;
  }
  impl_->scheduled.push_back({now() + std::max(0.0, seconds), ++impl_->seq, d, std::move(fn)});
}

// Entries that Tick has already moved into its batch are not counted, even if they have yet to
// run.
int SimWorld::pending() const { return static_cast<int>(impl_->scheduled.size()); }

void SimWorld::Tick() {
  auto& list = impl_->scheduled;
  // A delivery that schedules another one due now (a stand-in's two-step answer) runs it in the
  // same frame; the bound only guards against a stand-in rescheduling itself for ever.
  for (int round = 0; round < 64 && !list.empty(); ++round) {
    const double t = now() + 1e-6;
    // The batch is moved out first because a callback may call After, which would invalidate
    // iterators into the list.
    std::vector<Scheduled> due;
    for (auto it = list.begin(); it != list.end();) {
      if (it->due <= t) {
        due.push_back(std::move(*it));
        it = list.erase(it);
      } else {
        ++it;
      }
    }
    if (due.empty()) return;
    std::sort(due.begin(), due.end(), [](const Scheduled& a, const Scheduled& b) {
      return a.due != b.due ? a.due < b.due : a.seq < b.seq;
    });
    for (Scheduled& s : due) {
      if (s.delivery == Delivery::Worker) {
        impl_->worker.Post(std::move(s.fn));
        impl_->worker.Sync();
      } else {
        RunLogged(s.fn, "Stand-in delivery");
      }
    }
  }
}

void SimWorld::SyncWorker() { impl_->worker.Sync(); }
bool SimWorld::OnWorkerThread() const { return impl_->worker.OnThread(); }

float SimWorld::Random01() {
  // splitmix64: small, seedable, the same everywhere.
  uint64_t z = (impl_->rng += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  // The shift leaves 24 bits, which a float holds exactly, so the largest result is
  // 16777215/16777216 and cannot round up to 1.
  return static_cast<float>(z >> 40) / static_cast<float>(1ull << 24);
}

void SimWorld::Seed(uint64_t seed) { impl_->rng = seed; }

void SimWorld::ResetForTests() {
  impl_->worker.Sync();
  impl_->scheduled.clear();
  impl_->seq = 0;
  impl_->rng = 0x9E3779B97F4A7C15ull;
  impl_->EnsureModule();
}

}  // namespace eng::services

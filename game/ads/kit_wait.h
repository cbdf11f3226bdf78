// The kit's awaitable waits and thread hop. Every wait counts real time (the loading gate stops
// game time while a load is awaited) and resumes on the main thread.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

namespace qvkit::ads {

// Cancels one wait; cancelling is immediate and safe to repeat, from any thread.
class CancellationSource {
 public:
  CancellationSource() : flag_(std::make_shared<std::atomic<bool>>(false)) {}
  void Cancel() { flag_->store(true); }
  bool IsCancellationRequested() const { return flag_->load(); }
  std::shared_ptr<const std::atomic<bool>> Token() const { return flag_; }

 private:
  std::shared_ptr<std::atomic<bool>> flag_;
};
using CancellationToken = std::shared_ptr<const std::atomic<bool>>;

// Runs fn on the main thread `seconds` of real time from now, unless the token was cancelled by
// then. Exceptions are logged. From another thread the wait starts on the main thread.
void DelayReal(float seconds, std::function<void()> fn, CancellationToken token = nullptr);

// Runs fn now when on the main thread, else posts it there.
void RunOnMain(std::function<void()> fn);

}  // namespace qvkit::ads

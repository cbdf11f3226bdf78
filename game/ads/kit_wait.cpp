#include "game/ads/kit_wait.h"

#include "engine/core/routine.h"

namespace qvkit::ads {

namespace {
eng::Routine WaitThen(float seconds, std::function<void()> fn, CancellationToken token) {
  co_await eng::WaitRealSeconds{seconds};
  if (token && token->load()) co_return;
  if (fn) fn();  // an exception here ends the routine and is logged by the engine
}
}  // namespace

void DelayReal(float seconds, std::function<void()> fn, CancellationToken token) {
  if (!fn) return;
  if (!eng::Routines::IsMainThread()) {
    eng::Routines::RunOnMain([seconds, fn = std::move(fn), token] { DelayReal(seconds, fn, token); });
    return;
  }
  eng::Routines::Start(WaitThen(seconds, std::move(fn), std::move(token)));
}

void RunOnMain(std::function<void()> fn) { eng::Routines::RunOnMain(std::move(fn)); }

}  // namespace qvkit::ads

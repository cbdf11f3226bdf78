/*
 * Turns one clock hand from a per-frame routine, then runs the caller's callback and returns the
 * clock to its pool.
 */
#include "game/characters/count_down_clock.h"

#include "engine/core/life_token.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/math/math.h"
#include "game/framework/pool_manager.h"

void CountDownClock::Init(std::function<void()> callback) {
  if (eng::Object* fixed = clockWiseFixedPos.Get())
    fixed->transform()->SetRotation(eng::Quaternion::Euler(0.0f, 0.0f, eng::Random::Range(0.0f, 360.0f)));
  // A second Init drops the earlier count together with its callback, so only the newest callback
  // can run.
  eng::Routines::Stop(count_);
  // The count is this clock's own: taken back to its pool, it stops.
  count_ = eng::Routines::Start(this, Count(std::move(callback)), eng::LifeToken::Of(this));
}

eng::Routine CountDownClock::Count(std::function<void()> callback) {
  float t = 0.0f;
  while (t < kSeconds) {
    if (eng::Object* hand = clockWiseActivity.Get())
      hand->transform()->SetRotation(eng::Quaternion::Euler(0.0f, 0.0f, eng::Mathf::Clamp01(t / kSeconds) * -360.0f));
    t += eng::Time::deltaTime();
    co_await eng::NextFrame{};
  }
  // The callback runs before the push, while the clock is still out of its pool.
  if (callback) callback();
  if (PoolManager* pool = PoolManager::Get()) pool->PushPool(gameObject(), PoolName::ClockStunDown);
}

#include "engine/core/routine.h"

#include <cmath>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/time.h"

namespace eng {
namespace detail {

enum class WaitKind : uint8_t { None, NextFrame, GameTime, RealTime, Until, While, EndOfFrame, Handle };

// One started routine: the stack of frames (the started one at the bottom, inline children above)
// and what the top frame waits for.
struct RoutineEntry {
  uint32_t gen = 1;
  bool alive = false;
  bool hasHost = false;
  Ref<Component> host;
  uint32_t hostEpoch = 0;
  LifeToken life;
  std::vector<Routine::Handle> stack;
  int running = 0;  // > 0 while a frame of this routine executes
  bool stopRequested = false;
  bool pushedChild = false;
  WaitKind wait = WaitKind::None;
  int frame = 0;  // frame count at suspension
  double until = 0.0;
  const std::function<bool()>* predicate = nullptr;
  RoutineHandle awaited;
  int eofSkipFrame = -1;
};

}  // namespace detail

namespace {

// Routine frames by size class (64-byte steps up to 1 KiB); larger frames go to the heap. Each
// thread recycles into its own lists (kept for the life of the process). Under AddressSanitizer every frame goes to the heap, so a
// use of a freed frame is still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPoolFrames = false;
#else
constexpr bool kPoolFrames = true;
#endif
constexpr std::size_t kFrameStep = 64, kFrameClasses = 16;

struct FramePool {
  struct Free {
    Free* next;
  };
  Free* lists[kFrameClasses] = {};  // trivially destroyed: a frame freed late at exit still finds it
};
thread_local FramePool t_frames;

std::size_t FrameClass(std::size_t size) { return (size + kFrameStep - 1) / kFrameStep - 1; }

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
  const std::size_t c = FrameClass(size);
  if (!kPoolFrames || c >= kFrameClasses) return ::operator new(size);
  if (FramePool::Free* f = t_frames.lists[c]) {
    t_frames.lists[c] = f->next;
    return f;
  }
  return ::operator new((c + 1) * kFrameStep);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
  const std::size_t c = FrameClass(size);
  if (!kPoolFrames || c >= kFrameClasses) {
    ::operator delete(frame);
    return;
  }
  auto* f = static_cast<FramePool::Free*>(frame);
  f->next = t_frames.lists[c];
  t_frames.lists[c] = f;
}

namespace {

using detail::RoutineEntry;
using detail::WaitKind;

const std::thread::id g_mainThread = std::this_thread::get_id();

class RoutineModule final : public EngineModule {
 public:
  void OnPhase(Phase p) override;
};

struct State {
  std::vector<std::unique_ptr<RoutineEntry>> slots;
  std::vector<uint32_t> freeSlots;
  std::vector<uint32_t> active;  // start order; ended entries leave at the next compaction
  int passes = 0;                // > 0 while a phase walks `active`
  bool inEndOfFrame = false;
  float frameGameTime = 0.0f;  // Time::time() outside the physics steps of this frame
  std::map<float, std::unique_ptr<WaitSeconds>> waits;
  std::map<float, std::unique_ptr<WaitRealSeconds>> realWaits;
  std::mutex queueMutex;
  std::deque<std::function<void()>> queue;
  RoutineModule module;
  bool moduleAdded = false;

  ~State() {
    // Frames still suspended at exit are freed, children first, without resuming them.
    for (auto& e : slots) {
      if (!e) continue;
      for (auto it = e->stack.rbegin(); it != e->stack.rend(); ++it) it->destroy();
      e->stack.clear();
    }
  }
};

State& S() {
  static State s;
  return s;
}

void EnsureModule() {
  State& s = S();
  if (s.moduleAdded) return;
  s.moduleAdded = true;
  Engine::Get().AddModule(&s.module);
}

// Posts from other threads need the queue drained even before any main-thread use.
[[maybe_unused]] const bool g_registered = [] {
  EnsureModule();
  return true;
}();

void LogError(std::exception_ptr err, const char* what) {
  try {
    std::rethrow_exception(err);
  } catch (const std::exception& ex) {
    Log::Exception(std::string(what) + ": " + ex.what());
  } catch (...) {
    Log::Exception(std::string(what) + ": unknown exception");
  }
}

float GameNow() { return Time::inFixedStep() ? S().frameGameTime : Time::time(); }

RoutineEntry* Lookup(uint32_t slot, uint32_t gen) {
  State& s = S();
  if (gen == 0 || slot >= s.slots.size()) return nullptr;
  RoutineEntry* e = s.slots[slot].get();
  if (!e || !e->alive || e->gen != gen) return nullptr;
  return e;
}

bool Valid(const RoutineEntry& e) {
  if (!e.life.valid()) return false;
  if (e.hasHost) {
    const Component* c = e.host.Get();
    if (!c) return false;
    const Object* o = c->gameObject();
    if (!o || !o->activeInHierarchy() || o->activationEpoch() != e.hostEpoch) return false;
  }
  return true;
}

// Frees the frames (children first) and makes every handle to the entry stale.
void End(RoutineEntry& e) {
  if (!e.alive) return;
  e.alive = false;
  if (++e.gen == 0) e.gen = 1;
  std::vector<Routine::Handle> stack = std::move(e.stack);
  e.stack.clear();
  e.host.Reset();
  e.life = {};
  e.predicate = nullptr;
  e.wait = WaitKind::None;
  // A frame's locals may start or stop routines from their destructors: the entry is already done.
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) it->destroy();
  // The entry is reused by a later start: give it its buffer back.
  stack.clear();
  if (!e.alive && e.stack.capacity() == 0) e.stack = std::move(stack);
}

// Resumes the top frame and keeps going while frames finish or push children.
void Step(RoutineEntry& e) {
  ++e.running;
  while (!e.stack.empty()) {
    // Stopped, or its host switched off, from inside the last step: nothing else runs.
    if (e.stopRequested || !Valid(e)) break;
    Routine::Handle h = e.stack.back();
    e.wait = WaitKind::None;
    e.pushedChild = false;
    h.resume();
    if (!h.done()) {
      if (e.pushedChild) continue;  // run the child up to its first suspension
      break;
    }
    std::exception_ptr err = h.promise().error;
    e.stack.pop_back();
    h.destroy();
    if (e.stack.empty()) {
      if (err) {
        const Component* c = e.host.Get();
        std::string what = c ? "Routine on " + c->TypeName() + " (" + c->name() + ")" : std::string("Routine");
        LogError(err, what.c_str());
      }
      break;
    }
    e.stack.back().promise().childError = err;
  }
  --e.running;
  if (e.stack.empty() || e.stopRequested || !Valid(e)) End(e);
}

void Compact() {
  State& s = S();
  if (s.passes > 0) return;
  size_t w = 0;
  for (uint32_t slot : s.active) {
    if (s.slots[slot]->alive)
      s.active[w++] = slot;
    else
      s.freeSlots.push_back(slot);
  }
  s.active.resize(w);
}

RoutineEntry& Allocate(uint32_t& slot) {
  State& s = S();
  if (!s.freeSlots.empty()) {
    slot = s.freeSlots.back();
    s.freeSlots.pop_back();
  } else {
    slot = static_cast<uint32_t>(s.slots.size());
    s.slots.push_back(std::make_unique<RoutineEntry>());
  }
  s.active.push_back(slot);
  RoutineEntry& e = *s.slots[slot];
  e.alive = true;
  e.hasHost = false;
  e.running = 0;
  e.stopRequested = false;
  e.pushedChild = false;
  e.wait = WaitKind::None;
  e.frame = Time::frameCount();
  e.predicate = nullptr;
  e.awaited = {};
  e.eofSkipFrame = -1;
  return e;
}

bool ShouldResume(RoutineEntry& e) {
  const int frame = Time::frameCount();
  switch (e.wait) {
    case WaitKind::None:
    case WaitKind::NextFrame:
      return frame > e.frame;
    case WaitKind::GameTime:
      return frame > e.frame && static_cast<double>(Time::time()) >= e.until;
    case WaitKind::RealTime:
      return frame > e.frame && static_cast<double>(Time::unscaledTime()) >= e.until;
    case WaitKind::Until:
      return !e.predicate || (*e.predicate)();
    case WaitKind::While:
      return !e.predicate || !(*e.predicate)();
    case WaitKind::Handle:
      return !e.awaited.IsRunning();
    case WaitKind::EndOfFrame:
      return false;
  }
  return false;
}

void RunPass(bool endOfFrame) {
  State& s = S();
  ++s.passes;
  s.inEndOfFrame = endOfFrame;
  // Routines started during the pass wait for the next one.
  const size_t n = s.active.size();
  for (size_t i = 0; i < n; ++i) {
    RoutineEntry* e = s.slots[s.active[i]].get();
    if (!e->alive || e->running > 0) continue;
    if (!Valid(*e)) {
      End(*e);
      continue;
    }
    bool resume = false;
    if (endOfFrame) {
      resume = e->wait == WaitKind::EndOfFrame && e->eofSkipFrame != Time::frameCount();
    } else {
      try {
        resume = ShouldResume(*e);
      } catch (...) {
        LogError(std::current_exception(), "Routine wait condition");
        End(*e);
        continue;
      }
    }
    if (resume) Step(*e);
  }
  s.inEndOfFrame = false;
  --s.passes;
  Compact();
}

void DrainMainQueue() {
  State& s = S();
  // Tasks may post more tasks; drain until the queue is empty (bounded, so a task that keeps
  // re-posting itself cannot hang the frame).
  constexpr int kMaxPerFrame = 1 << 20;
  for (int done = 0; done < kMaxPerFrame; ++done) {
    std::function<void()> fn;
    {
      std::lock_guard<std::mutex> lock(s.queueMutex);
      if (s.queue.empty()) return;
      fn = std::move(s.queue.front());
      s.queue.pop_front();
    }
    try {
      if (fn) fn();
    } catch (...) {
      LogError(std::current_exception(), "Main-thread task");
    }
  }
  Log::Warning("Main-thread queue still busy after a full frame of tasks; the rest run next frame");
}

void RoutineModule::OnPhase(Phase p) {
  switch (p) {
    case Phase::Input:
      S().frameGameTime = Time::time();
      break;
    case Phase::MainQueue:
      DrainMainQueue();
      break;
    case Phase::Routines:
      RunPass(false);
      break;
    case Phase::EndOfFrame:
      RunPass(true);
      break;
    default:
      break;
  }
}

RoutineEntry* EntryOf(Routine::Handle h) { return h ? h.promise().entry : nullptr; }

bool SetWait(Routine::Handle h, WaitKind kind, double until = 0.0) {
  RoutineEntry* e = EntryOf(h);
  if (!e) return false;  // not run by the scheduler: carry on at once
  e->wait = kind;
  e->frame = Time::frameCount();
  e->until = until;
  e->eofSkipFrame = (kind == WaitKind::EndOfFrame && S().inEndOfFrame) ? Time::frameCount() : -1;
  return true;
}

}  // namespace

// ---- awaiters ----

bool Routine::ChildAwaiter::await_suspend(Handle p) noexcept {
  RoutineEntry* e = EntryOf(p);
  if (!e) {
    child.destroy();
    child = {};
    return false;
  }
  parent = p;
  child.promise().entry = e;
  e->stack.push_back(child);
  e->pushedChild = true;
  return true;
}

void Routine::ChildAwaiter::await_resume() {
  if (!parent) return;
  if (std::exception_ptr err = std::exchange(parent.promise().childError, nullptr))
    std::rethrow_exception(err);
}

bool RoutineHandle::IsRunning() const { return Routines::IsRunning(*this); }
void RoutineHandle::Stop() const { Routines::Stop(*this); }

bool RoutineHandle::await_suspend(Routine::Handle h) const noexcept {
  RoutineEntry* e = EntryOf(h);
  if (!e) return false;
  if (!SetWait(h, WaitKind::Handle)) return false;
  e->awaited = *this;
  return true;
}

bool NextFrame::await_suspend(Routine::Handle h) const noexcept { return SetWait(h, WaitKind::NextFrame); }

bool WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
  float sec = std::isfinite(seconds) ? seconds : 0.0f;
  return SetWait(h, WaitKind::GameTime, static_cast<double>(GameNow()) + static_cast<double>(sec));
}

bool WaitRealSeconds::await_suspend(Routine::Handle h) const noexcept {
  float sec = std::isfinite(seconds) ? seconds : 0.0f;
  return SetWait(h, WaitKind::RealTime,
                 static_cast<double>(Time::unscaledTime()) + static_cast<double>(sec));
}

bool WaitUntil::await_ready() const { return !predicate || predicate(); }
bool WaitUntil::await_suspend(Routine::Handle h) const noexcept {
  if (!SetWait(h, WaitKind::Until)) return false;
  EntryOf(h)->predicate = &predicate;
  return true;
}

bool WaitWhile::await_ready() const { return !predicate || !predicate(); }
bool WaitWhile::await_suspend(Routine::Handle h) const noexcept {
  if (!SetWait(h, WaitKind::While)) return false;
  EntryOf(h)->predicate = &predicate;
  return true;
}

bool EndOfFrame::await_suspend(Routine::Handle h) const noexcept { return SetWait(h, WaitKind::EndOfFrame); }

// ---- cache ----

namespace {
float CacheKey(float seconds) {
  if (std::isfinite(seconds)) return seconds == 0.0f ? 0.0f : seconds;  // -0 and 0 share one
  Log::Warning("WaitCache: non-finite duration read as 0");
  return 0.0f;
}
}  // namespace

const WaitSeconds& WaitCache::Get(float seconds) {
  auto& m = S().waits;
  float k = CacheKey(seconds);
  auto it = m.find(k);
  if (it == m.end()) it = m.emplace(k, std::make_unique<WaitSeconds>(WaitSeconds{k})).first;
  return *it->second;
}

const WaitRealSeconds& WaitCache::GetReal(float seconds) {
  auto& m = S().realWaits;
  float k = CacheKey(seconds);
  auto it = m.find(k);
  if (it == m.end()) it = m.emplace(k, std::make_unique<WaitRealSeconds>(WaitRealSeconds{k})).first;
  return *it->second;
}

const NextFrame& WaitCache::nextFrame() {
  static const NextFrame w;
  return w;
}

const EndOfFrame& WaitCache::endOfFrame() {
  static const EndOfFrame w;
  return w;
}

// ---- scheduler ----

namespace {
bool CheckStart(const Routine& r, const LifeToken& life) {
  EnsureModule();
  if (!Routines::IsMainThread()) {
    Log::Error("Routines::Start called off the main thread; ignored");
    return false;
  }
  if (!r.valid()) return false;
  return life.valid();
}
}  // namespace

RoutineHandle Routines::Start(Component* host, Routine r, LifeToken life) {
  if (!CheckStart(r, life)) return {};
  if (!host) {
    Log::Error("Routines::Start: no host component");
    return {};
  }
  const Object* o = host->gameObject();
  if (!o || !o->activeInHierarchy()) {
    Log::Warning("Routine not started: " + (o ? o->name() : std::string("?")) +
                 " is inactive in the hierarchy");
    return {};
  }
  uint32_t slot = 0;
  RoutineEntry& e = Allocate(slot);
  e.hasHost = true;
  e.host = host;
  e.hostEpoch = o->activationEpoch();
  e.life = life;
  RoutineHandle h(slot, e.gen);
  Routine::Handle frame = r.Release();
  frame.promise().entry = &e;
  e.stack.push_back(frame);
  Step(e);
  return h;
}

RoutineHandle Routines::Start(Routine r, LifeToken life) {
  if (!CheckStart(r, life)) return {};
  uint32_t slot = 0;
  RoutineEntry& e = Allocate(slot);
  e.life = life;
  RoutineHandle h(slot, e.gen);
  Routine::Handle frame = r.Release();
  frame.promise().entry = &e;
  e.stack.push_back(frame);
  Step(e);
  return h;
}

void Routines::Stop(RoutineHandle h) {
  RoutineEntry* e = Lookup(h.slot_, h.gen_);
  if (!e) return;
  if (e->running > 0)
    e->stopRequested = true;  // ends when its running frame next suspends
  else
    End(*e);
}

void Routines::StopAll(const Component* host) {
  if (!host) return;
  State& s = S();
  // Ending a routine may start others (frame destructors): walk a copy of the list.
  std::vector<uint32_t> slots = s.active;
  for (uint32_t slot : slots) {
    RoutineEntry* e = s.slots[slot].get();
    if (!e->alive || !e->hasHost || e->host.Get() != host) continue;
    if (e->running > 0)
      e->stopRequested = true;
    else
      End(*e);
  }
}

bool Routines::IsRunning(RoutineHandle h) {
  const RoutineEntry* e = Lookup(h.slot_, h.gen_);
  return e && !e->stopRequested && Valid(*e);
}

int Routines::RunningCount() {
  State& s = S();
  int n = 0;
  for (uint32_t slot : s.active) {
    const RoutineEntry* e = s.slots[slot].get();
    if (e->alive && !e->stopRequested && Valid(*e)) ++n;
  }
  return n;
}

bool Routines::IsMainThread() { return std::this_thread::get_id() == g_mainThread; }

void Routines::RunOnMain(std::function<void()> fn) {
  if (!fn) return;
  if (IsMainThread()) {
    try {
      fn();
    } catch (...) {
      LogError(std::current_exception(), "Main-thread task");
    }
    return;
  }
  State& s = S();
  std::lock_guard<std::mutex> lock(s.queueMutex);
  s.queue.push_back(std::move(fn));
}

void Routines::ResetForTests() {
  State& s = S();
  EnsureModule();
  std::vector<uint32_t> slots = s.active;
  for (uint32_t slot : slots) End(*s.slots[slot]);
  // Frame destructors may have started new ones.
  while (true) {
    bool any = false;
    for (uint32_t slot : std::vector<uint32_t>(s.active))
      if (s.slots[slot]->alive) {
        End(*s.slots[slot]);
        any = true;
      }
    if (!any) break;
  }
  Compact();
  s.frameGameTime = 0.0f;
  std::lock_guard<std::mutex> lock(s.queueMutex);
  s.queue.clear();
}

}  // namespace eng

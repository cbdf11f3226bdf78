/*
 * Animates values over time from a pool of tween records addressed by slot and generation. The
 * factory functions wrap an operation in a record and return a light handle; in the engine's
 * Tweens phase RunPass gives each live top-level record to Advance, which turns elapsed time into
 * a fraction, eases it and lets the operation write the value. A sequence is a record too, but it
 * drives member records along its own timeline. User callbacks can kill or create tweens at almost
 * every step, so killing just marks a record dead, and storage is reclaimed by Compact once no
 * pass is running.
 */
#include "engine/core/tween.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/time.h"

namespace eng {

// ---- eases ----

namespace {
constexpr float kPi = Mathf::PI;

// Four parabolas that meet at height 1. n1 is d1 squared, so the first reaches 7.5625 / 7.5625 = 1
// at t = 1 / 2.75; the later ones bottom out at 0.75, 0.9375 and 0.984375. At t = 1 the last gives
// 0.125 * 0.125 * 7.5625 / 7.5625 style scaling, that is 0.015625 + 0.984375 = 1.
float OutBounce(float t) {
  constexpr float n1 = 7.5625f, d1 = 2.75f;
  if (t < 1.0f / d1) return n1 * t * t;
  if (t < 2.0f / d1) {
    t -= 1.5f / d1;
    return n1 * t * t + 0.75f;
  }
  if (t < 2.5f / d1) {
    t -= 2.25f / d1;
    return n1 * t * t + 0.9375f;
  }
  t -= 2.625f / d1;
  return n1 * t * t + 0.984375f;
}
}  // namespace

float EaseValue(Ease e, float t) {
  // Both ends are returned exactly, before the formulas run: InElastic, for one, would give about
  // -0.0005 at t = 0. Between the ends the Back and Elastic curves leave the 0 to 1 range, so
  // operations must accept such fractions.
  if (!(t > 0.0f)) return 0.0f;  // NaN too
  if (t >= 1.0f) return 1.0f;
  constexpr float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1.0f;
  constexpr float c4 = 2.0f * kPi / 3.0f, c5 = 2.0f * kPi / 4.5f;
  switch (e) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1.0f - std::cos(t * kPi / 2.0f);
    case Ease::OutSine: return std::sin(t * kPi / 2.0f);
    case Ease::InOutSine: return -(std::cos(kPi * t) - 1.0f) / 2.0f;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1.0f - (1.0f - t) * (1.0f - t);
    case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 2.0f) / 2.0f;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1.0f - std::pow(1.0f - t, 3.0f);
    case Ease::InOutCubic: return t < 0.5f ? 4.0f * t * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 3.0f) / 2.0f;
    case Ease::InBack: return c3 * t * t * t - c1 * t * t;
    case Ease::OutBack: return 1.0f + c3 * std::pow(t - 1.0f, 3.0f) + c1 * std::pow(t - 1.0f, 2.0f);
    case Ease::InOutBack:
      return t < 0.5f ? (std::pow(2.0f * t, 2.0f) * ((c2 + 1.0f) * 2.0f * t - c2)) / 2.0f
                      : (std::pow(2.0f * t - 2.0f, 2.0f) * ((c2 + 1.0f) * (t * 2.0f - 2.0f) + c2) + 2.0f) / 2.0f;
    case Ease::InBounce: return 1.0f - OutBounce(1.0f - t);
    case Ease::OutBounce: return OutBounce(t);
    case Ease::InOutBounce:
      return t < 0.5f ? (1.0f - OutBounce(1.0f - 2.0f * t)) / 2.0f : (1.0f + OutBounce(2.0f * t - 1.0f)) / 2.0f;
    case Ease::InElastic: return -std::pow(2.0f, 10.0f * t - 10.0f) * std::sin((t * 10.0f - 10.75f) * c4);
    case Ease::OutElastic: return std::pow(2.0f, -10.0f * t) * std::sin((t * 10.0f - 0.75f) * c4) + 1.0f;
    case Ease::InOutElastic:
      return t < 0.5f ? -(std::pow(2.0f, 20.0f * t - 10.0f) * std::sin((20.0f * t - 11.125f) * c5)) / 2.0f
                      : (std::pow(2.0f, -20.0f * t + 10.0f) * std::sin((20.0f * t - 11.125f) * c5)) / 2.0f + 1.0f;
  }
  return t;
}

// The table is indexed by the enum's value, so its order must follow the order of Ease. A value
// outside the table reads as a question mark.
const char* EaseName(Ease e) {
  static const char* kNames[kEaseCount] = {
      "Linear",    "InSine",    "OutSine",     "InOutSine", "InQuad",     "OutQuad",      "InOutQuad",
      "InCubic",   "OutCubic",  "InOutCubic",  "InBack",    "OutBack",    "InOutBack",    "InBounce",
      "OutBounce", "InOutBounce", "InElastic", "OutElastic", "InOutElastic"};
  int i = static_cast<int>(e);
  return i >= 0 && i < kEaseCount ? kNames[i] : "?";
}

TweenTarget::TweenTarget(const Transform* t) : instance(t ? t->gameObject() : nullptr), transform(t != nullptr) {}

// ---- scheduler state ----

namespace {

using Callback = std::shared_ptr<const std::function<void()>>;

// An empty function becomes a null pointer, which Invoke skips.
Callback MakeCallback(std::function<void()> fn) {
  if (!fn) return nullptr;
  return std::make_shared<const std::function<void()>>(std::move(fn));
}

// Call this from inside a catch block: the bare throw re-raises the exception being handled in
// order to sort it by type, and with none in flight it would end the program.
void LogCallbackError(const char* what) {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Exception(std::string("Tween ") + what + ": " + e.what());
  } catch (...) {
    Log::Exception(std::string("Tween ") + what + ": unknown exception");
  }
}

// Runs a callback; the shared pointer keeps it alive even if it replaces itself.
void Invoke(const Callback& cb, const char* what) {
  if (!cb) return;
  Callback keep = cb;
  try {
    (*keep)();
  } catch (...) {
    LogCallbackError(what);
  }
}

// One entry of a sequence timeline. The time is where the entry was placed; a member's own delay
// is added on top when it plays. The member is named by slot alone, which holds because a member's
// slot is released together with its sequence.
struct SeqItem {
  float at = 0.0f;
  bool isCallback = false;
  uint32_t member = 0;  // slot of the member tween
  Callback fn;
  bool done = false;  // this loop: callback fired, or member played through (or back)
};

// The full state of one tween, sequence or delayed call. Slots are reused, so the record is reset
// by Allocate, with the generation carried over.
struct TweenData {
  // Starts at 1 and skips 0 on wrap, so a handle with generation 0 matches no record.
  uint32_t gen = 1;
  bool alive = false;
  bool member = false;
  bool isSequence = false;
  bool hasTarget = false;
  uint32_t targetSlot = 0, targetGen = 0;
  bool targetTransform = false;
  LifeToken life;
  std::unique_ptr<TweenOp> op;
  float duration = 0.0f;
  float delay = 0.0f;
  float delayElapsed = 0.0f;
  Ease ease = kDefaultEase;
  int loops = 1;
  LoopType loopType = LoopType::Restart;
  bool realTime = false;
  bool paused = false;
  bool started = false;
  // Time since the delay ran out, in double so that small steps still count after a long run.
  // Advance is its one writer, so it stays 0 for sequence members.
  double elapsed = 0.0;
  int completedLoops = 0;
  Callback onStart, onUpdate, onComplete;
  // Sequence timeline.
  std::vector<SeqItem> items;
  // Start of the entry added last, which is where Join places the next tween.
  float lastStart = 0.0f;
  int seqLoop = 0;
};

class TweenModule final : public EngineModule {
 public:
  void OnPhase(Phase p) override;
};

// The records sit behind unique pointers so that a reference to one survives the growth of the
// vector when a callback creates a tween. The free and active lists hold slot numbers.
struct State {
  std::vector<std::unique_ptr<TweenData>> slots;
  std::vector<uint32_t> freeSlots;
  std::vector<uint32_t> active;  // top-level tweens in creation order
  // Above zero while RunPass walks the active list; Compact does nothing then.
  int passes = 0;
  TweenModule module;
  bool moduleAdded = false;
};

State& S() {
  static State s;
  return s;
}

void EnsureModule() {
  State& s = S();
  if (s.moduleAdded) return;
  // Set before the call, so a nested call cannot register the module twice.
  s.moduleAdded = true;
  Engine::Get().AddModule(&s.module);
}

// The gate for handles. Out-of-range, dead and reused slots give null, which is why calls on an
// old handle are harmless no-ops rather than changes to a newer tween.
TweenData* Lookup(uint32_t slot, uint32_t gen) {
  State& s = S();
  if (gen == 0 || slot >= s.slots.size()) return nullptr;
  TweenData* d = s.slots[slot].get();
  return d && d->alive && d->gen == gen ? d : nullptr;
}


// Compares the saved slot and generation with the engine's instance table, without following a
// pointer to the object. A tween with no target counts as having a living one.
bool TargetAlive(const TweenData& d) {
  if (!d.hasTarget) return true;
  auto& slots = detail::InstanceSlots();
  return d.targetSlot < slots.size() && slots[d.targetSlot].generation == d.targetGen && slots[d.targetSlot].ptr;
}

// A tween may write only while its target lives and its token holds.
bool Usable(const TweenData& d) { return d.alive && TargetAlive(d) && d.life.valid(); }

// Raising the generation makes existing handles stale at once. The operation and callbacks stay in
// place until Release, since one of them may be running right now. A second call returns early, so
// a life ends with one increment.
void MarkDead(TweenData& d) {
  if (!d.alive) return;
  d.alive = false;
  if (++d.gen == 0) d.gen = 1;
}

// Frees what a dead tween holds (and its members). Only outside callbacks: at compaction and reset.
void Release(uint32_t slot) {
  State& s = S();
  TweenData& d = *s.slots[slot];
  MarkDead(d);
  // The list is moved out first, then each member is released in turn. The member flag stays set
  // on a freed slot until Allocate resets it, so Compact drops a member's entry whether it comes
  // before or after its sequence.
  std::vector<SeqItem> items = std::move(d.items);
  d.items.clear();
  d.op.reset();
  d.onStart = d.onUpdate = d.onComplete = nullptr;
  d.life = {};
  for (const SeqItem& it : items)
    if (!it.isCallback) Release(it.member);
  s.freeSlots.push_back(slot);
}

// Filters the active list in place, keeping creation order. During a pass it must not run: RunPass
// goes by index, and a freed slot could be handed out again while its callback is still on the
// stack.
void Compact() {
  State& s = S();
  if (s.passes > 0) return;
  size_t w = 0;
  for (uint32_t slot : s.active) {
    TweenData& d = *s.slots[slot];
    if (d.member) continue;  // now owned by its sequence
    if (d.alive)
      s.active[w++] = slot;
    else
      Release(slot);
  }
  s.active.resize(w);
}

// Takes the slot freed last or grows the pool, resets the record and appends it to the active
// list. The tween is live from here on, with default settings until the caller fills them in.
std::pair<uint32_t, TweenData*> Allocate() {
  EnsureModule();
  State& s = S();
  uint32_t slot;
  if (!s.freeSlots.empty()) {
    slot = s.freeSlots.back();
    s.freeSlots.pop_back();
  } else {
    slot = static_cast<uint32_t>(s.slots.size());
    s.slots.push_back(std::make_unique<TweenData>());
  }
  TweenData& d = *s.slots[slot];
  // Carried across the reset; starting again at 1 could make a handle from an earlier life match
  // the new tween.
  uint32_t gen = d.gen;
  std::vector<SeqItem> keep = std::move(d.items);  // reuse the capacity
  d = TweenData();
  d.gen = gen;
  keep.clear();
  d.items = std::move(keep);
  d.alive = true;
  s.active.push_back(slot);
  return {slot, &d};
}

void SetTargetOf(TweenData& d, TweenTarget t) {
  d.hasTarget = t.instance != nullptr;
  d.targetSlot = t.instance ? t.instance->slot() : 0;
  d.targetGen = t.instance ? t.instance->generation() : 0;
  d.targetTransform = t.transform;
}

// Tweens on a transform and tweens on its game object count as different targets. A missing target
// on either side matches nothing.
bool SameTarget(const TweenData& d, TweenTarget t) {
  if (!t.instance || !d.hasTarget) return false;
  return d.targetSlot == t.instance->slot() && d.targetGen == t.instance->generation() &&
         d.targetTransform == t.transform;
}

// ---- plain tween sampling ----

struct Sample {
  float f = 0.0f;  // fraction of a forward pass (0 start, 1 end)
  bool finished = false;
  int loopsDone = 0;
};

// Takes a zero-based loop index. A yoyo of 2 loops ends on index 1, back at the start (0); one of
// 3 loops ends on index 2, at the goal (1).
float EndFraction(const TweenData& d, int lastLoop) {
  return d.loopType == LoopType::Yoyo && (lastLoop % 2) == 1 ? 0.0f : 1.0f;
}

// Maps a position in seconds to a fraction and a loop count. With duration 2, 3 yoyo loops and
// position 2.5, the index is 1 and the part within it 0.25; that loop runs backward, so the result
// is 0.75 with 1 loop done.
Sample SampleAt(const TweenData& d, double pos) {
  const double dur = d.duration;
  const int loops = d.loops;
  // A zero duration ends at once, before the divisions below. Endless loops count as one here.
  if (dur <= 0.0) return {EndFraction(d, (loops > 0 ? loops : 1) - 1), true, loops > 0 ? loops : 1};
  if (loops > 0 && pos >= dur * loops) return {EndFraction(d, loops - 1), true, loops};
  if (pos < 0.0) pos = 0.0;
  double idx = std::floor(pos / dur);
  float frac = static_cast<float>((pos - idx * dur) / dur);
  frac = std::clamp(frac, 0.0f, 1.0f);
  bool forward = d.loopType == LoopType::Restart || std::fmod(idx, 2.0) == 0.0;
  // Capped because converting a double beyond the range of int is undefined.
  int done = idx > 1e9 ? 1000000000 : static_cast<int>(idx);
  return {forward ? frac : 1.0f - frac, false, done};
}

double TotalLength(const TweenData& d) { return static_cast<double>(d.duration) * (d.loops > 0 ? d.loops : 1); }

// Eases the fraction unless the operation shapes its own curve. Delayed calls and sequences have
// no operation, so nothing is written for them. An exception from a setter is logged and the tween
// carries on.
void Write(TweenData& d, float f) {
  if (!d.op) return;
  float e = d.op->usesEase() ? EaseValue(d.ease, f) : f;
  try {
    d.op->Apply(e);
  } catch (...) {
    LogCallbackError("setter");
  }
}

// Starts a tween (captures its start values); false if a callback killed it.
bool Begin(TweenData& d) {
  if (d.started) return true;
  // Set before the callbacks, so completing the tween from inside its own OnStart does not begin
  // it twice. Start values are read here, after the delay, not at creation; an appended move
  // therefore starts from wherever the previous one left the object.
  d.started = true;
  uint32_t gen = d.gen;
  if (d.op) {
    try {
      d.op->Begin();
    } catch (...) {
      LogCallbackError("getter");
    }
  }
  Invoke(d.onStart, "OnStart");
  // The generation is compared as well, since a callback may have ended this life of the record.
  return d.alive && d.gen == gen;
}

// ---- sequences ----

float MemberSpan(const TweenData& m) { return m.delay + static_cast<float>(TotalLength(m)); }

float SeqDuration(const TweenData& s) {
  float end = s.duration;  // intervals and callbacks extend it through `duration`
  return end;
}

// Plays one pass of the timeline up to time t (forward passes) or back to SeqDuration - t (yoyo
// backward passes). Returns false when the sequence died in a callback.
bool ProcessPass(TweenData& s, float t, bool forward) {
  // The entries cannot change while this runs, because OpenSequence refuses a started sequence.
  // Any callback can still kill the sequence, so its generation is saved and checked after the
  // calls.
  State& st = S();
  const uint32_t gen = s.gen;
  auto alive = [&] { return s.alive && s.gen == gen; };
  const float sd = SeqDuration(s);
  if (forward) {
    for (size_t i = 0; i < s.items.size(); ++i) {
      SeqItem& it = s.items[i];
      if (it.done) continue;
      if (it.isCallback) {
        if (t < it.at) continue;
        // Marked before the call: a callback that completes this sequence re-enters this function
        // and must not fire itself again.
        it.done = true;
        Callback cb = it.fn;
        Invoke(cb, "callback");
        if (!alive()) return false;
        continue;
      }
      // A member killed through its own handle keeps its slot and is passed over by the Usable
      // test below.
      TweenData& m = *st.slots[it.member];
      const float start = it.at + m.delay;
      if (t < start) continue;
      if (!Usable(m)) continue;
      if (!Begin(m)) continue;
      if (!alive()) return false;
      // A member placed at 1 with a delay of 0.5 starts at 1.5. At t = 2 and a duration of 2 it is
      // sampled at 0.5, a fraction of 0.25. If t has jumped past its end, the sample is its final
      // value and it is marked done.
      Sample smp = SampleAt(m, static_cast<double>(t) - start);
      Write(m, smp.f);
      Invoke(m.onUpdate, "OnUpdate");
      if (!alive()) return false;
      if (smp.finished) {
        s.items[i].done = true;
        if (m.alive) Invoke(m.onComplete, "OnComplete");
        if (!alive()) return false;
      }
    }
  } else {
    // The position on the forward timeline: 1 s into a backward pass of a 3 s sequence is second
    // 2. Entries run last to first, so that where members share a property the earlier one writes
    // last.
    const float tb = sd - t;
    for (size_t i = s.items.size(); i-- > 0;) {
      SeqItem& it = s.items[i];
      // Timeline callbacks fire on forward passes and are skipped on the way back.
      if (it.done || it.isCallback) continue;
      TweenData& m = *st.slots[it.member];
      const float start = it.at + m.delay;
      // Playback has not come back as far as this member's end yet.
      if (tb >= start + static_cast<float>(TotalLength(m))) continue;
      if (!Usable(m) || !m.started) continue;
      // Held at 0 when a step jumps past the member's start, so its start value is still written
      // once before it is marked done.
      double local = std::max(0.0, static_cast<double>(tb) - start);
      Write(m, SampleAt(m, local).f);
      Invoke(m.onUpdate, "OnUpdate");
      if (!alive()) return false;
      if (local <= 0.0) s.items[i].done = true;
    }
  }
  return true;
}

// Next loop: a restart puts the members back at their starts, latest first.
void NextLoop(TweenData& s) {
  State& st = S();
  ++s.seqLoop;
  s.completedLoops = s.seqLoop;
  // Cleared for the new pass, so callbacks fire and members play again.
  for (SeqItem& it : s.items) it.done = false;
  bool forward = s.loopType == LoopType::Restart || s.seqLoop % 2 == 0;
  // A yoyo carries on from where the values are now, so it needs no reset.
  if (!forward || s.loopType != LoopType::Restart) return;
  // Going backward through the list lets the earliest member write last. If two members move the
  // same object, it returns to where the first one found it, not to the point between them.
  for (size_t i = s.items.size(); i-- > 0;) {
    SeqItem& it = s.items[i];
    if (it.isCallback) continue;
    TweenData& m = *st.slots[it.member];
    if (!m.started || !Usable(m)) continue;
    Write(m, SampleAt(m, 0.0).f);
  }
}

// Moves the sequence to `pos` (time since its start). Returns true when it reached its end.
bool SeqAdvance(TweenData& s, double pos) {
  // With a length of 2, 3 loops and position 5, the target is loop 2 at t = 1. If the sequence was
  // still in loop 0, two full passes are played first, then the third up to 1. Position 6 or more
  // holds loop 2 at its end and reports completion.
  const uint32_t gen = s.gen;
  const float sd = SeqDuration(s);
  const int loops = s.loops;
  // With no length there is no loop to count: one pass at 0 fires what is there, and the end is
  // reported whatever the loop setting.
  if (sd <= 0.0f) {
    ProcessPass(s, 0.0f, true);
    return true;
  }
  int targetLoop;
  float t;
  bool finished = false;
  if (loops > 0 && pos >= static_cast<double>(sd) * loops) {
    targetLoop = loops - 1;
    t = sd;
    finished = true;
  } else {
    double idx = std::floor(pos / sd);
    targetLoop = idx > 1e9 ? 1000000000 : static_cast<int>(idx);
    t = static_cast<float>(pos - idx * sd);
  }
  // Loops crossed in one step are played out, callbacks included (bounded for endless ones).
  int guard = 0;
  while (s.seqLoop < targetLoop && guard++ < 10000) {
    bool forward = s.loopType == LoopType::Restart || s.seqLoop % 2 == 0;
    if (!ProcessPass(s, sd, forward)) return false;
    if (!(s.alive && s.gen == gen)) return false;
    NextLoop(s);
  }
  // After 10000 crossed loops the counter jumps ahead, so the rest are dropped instead of being
  // caught up on the next frame.
  if (s.seqLoop < targetLoop) s.seqLoop = targetLoop;
  bool forward = s.loopType == LoopType::Restart || s.seqLoop % 2 == 0;
  if (!ProcessPass(s, t, forward)) return false;
  // NextLoop has counted the crossings between loops, one fewer than the loops played.
  if (finished) s.completedLoops = loops;
  return finished;
}

// ---- driving ----

void Finish(TweenData& d, bool runComplete) {
  // Dead before the callback, so inside OnComplete the handle already reads inactive and killing
  // it does nothing. The callback itself stays stored until Release.
  MarkDead(d);
  if (runComplete) Invoke(d.onComplete, "OnComplete");
}

// Advances a top-level tween by dt seconds of its clock.
void Advance(TweenData& d, float dt) {
  if (!Usable(d)) {
    MarkDead(d);  // target gone or another life: silently
    return;
  }
  // Comes after the target check, so a paused tween whose target is gone is still cleared. The
  // delay stands still during a pause as well.
  if (d.paused) return;
  const uint32_t gen = d.gen;
  auto alive = [&] { return d.alive && d.gen == gen; };
  double step = dt;
  if (!d.started) {
    if (d.delay > 0.0f) {
      d.delayElapsed += dt;
      if (d.delayElapsed < d.delay) return;
      // The time beyond the delay goes into the first step. With a delay of 0.5 and frames of 0.2,
      // the third frame reaches 0.6 and the tween starts 0.1 in.
      step = static_cast<double>(d.delayElapsed) - d.delay;
    }
    if (!Begin(d)) return;
  }
  d.elapsed += step;
  if (d.isSequence) {
    bool done = SeqAdvance(d, d.elapsed);
    if (!alive()) return;
    Invoke(d.onUpdate, "OnUpdate");
    if (!alive()) return;
    // An endless sequence gets here just when it has no length, and then ends without OnComplete.
    if (done) Finish(d, d.loops > 0);
    return;
  }
  if (d.duration <= 0.0f && d.loops < 0) {
    // Endless loops of nothing: write the end and stop, without a completion.
    Write(d, 1.0f);
    Invoke(d.onUpdate, "OnUpdate");
    if (alive()) Finish(d, false);
    return;
  }
  Sample smp = SampleAt(d, d.elapsed);
  d.completedLoops = smp.loopsDone;
  Write(d, smp.f);
  if (!alive()) return;
  Invoke(d.onUpdate, "OnUpdate");
  if (!alive()) return;
  if (smp.finished) Finish(d, true);
}

// Kill with completion: the end state is written, then OnComplete (finite loops only).
void CompleteNow(TweenData& d) {
  const uint32_t gen = d.gen;
  auto alive = [&] { return d.alive && d.gen == gen; };
  if (!Usable(d)) {
    MarkDead(d);
    return;
  }
  // A tween still waiting in its delay is started first, so its start values exist and OnStart
  // runs before OnComplete.
  if (!Begin(d)) return;
  if (d.isSequence) {
    const float sd = SeqDuration(d);
    if (d.loops > 0) {
      SeqAdvance(d, static_cast<double>(sd) * d.loops);
    } else {
      // An endless sequence has no final loop, so the pass it is in is played to its end.
      bool forward = d.loopType == LoopType::Restart || d.seqLoop % 2 == 0;
      ProcessPass(d, sd, forward);
    }
    if (!alive()) return;
    Finish(d, d.loops > 0);
    return;
  }
  if (d.loops > 0) {
    // Sampling at the full length gives the end of the last loop, so a yoyo of 2 loops completes
    // back at its start, not at the goal.
    Write(d, SampleAt(d, TotalLength(d)).f);
  } else {
    Write(d, 1.0f);
  }
  if (!alive()) return;
  Invoke(d.onUpdate, "OnUpdate");
  if (!alive()) return;
  Finish(d, d.loops > 0);
}

void RunPass() {
  State& s = S();
  ++s.passes;
  // With a time scale of 0 the game delta is 0, yet started tweens are still written and their
  // OnUpdate called, at an unchanged position. Real-time tweens keep moving.
  const float gameDt = Time::deltaTime();
  const float realDt = Time::unscaledDeltaTime();
  // Tweens made during the pass start next frame.
  const size_t n = s.active.size();
  // Walks by index because callbacks may append to the list and move its storage. Members are left
  // to their sequence; advancing them here too would play them twice.
  for (size_t i = 0; i < n; ++i) {
    TweenData& d = *s.slots[s.active[i]];
    if (!d.alive || d.member) continue;
    Advance(d, d.realTime ? realDt : gameDt);
  }
  --s.passes;
  Compact();
}

void TweenModule::OnPhase(Phase p) {
  if (p == Phase::Tweens) RunPass();
}

// Refuses a bad value when the tween is made, since a NaN would otherwise reach the target on each
// write.
bool CheckFinite(float v, const char* what) {
  if (std::isfinite(v)) return true;
  Log::Error(std::string("Tween refused: non-finite ") + what);
  return false;
}
bool CheckFinite(Vector3 v, const char* what) {
  return CheckFinite(v.x, what) && CheckFinite(v.y, what) && CheckFinite(v.z, what);
}

Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t) {
  float d = Quaternion::Dot(a, b);
  // A quaternion and its negation are the same rotation; flipping one of them takes the shorter
  // arc.
  if (d < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  // For nearly equal rotations sin(theta) gets close to 0 and the divisions below lose accuracy,
  // so a normalized linear blend is used. Both branches accept t beyond 1, as overshooting eases
  // need.
  if (d > 0.9995f)
    return Quaternion::Normalize(
        {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t});
  // Rounding can push the dot product slightly above 1, where acos gives NaN.
  float theta = std::acos(std::min(d, 1.0f));
  float sn = std::sin(theta);
  float wa = std::sin((1 - t) * theta) / sn, wb = std::sin(t * theta) / sn;
  return Quaternion::Normalize({a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb});
}

// ---- transform operations ----

enum class TfMode { Pos, LocalPos, PosAxis, LocalPosAxis, Rot, LocalRot, LocalRotZ, Scale };

// Drives one transform property chosen by the mode. The goal fields are filled in before the tween
// starts, the start values by Begin. The transform is held as a raw pointer, so the scheduler
// tests Usable before it lets the operation run.
class TransformOp final : public TweenOp {
 public:
  TransformOp(Transform* t, TfMode mode) : t_(t), mode_(mode) {}
  Vector3 toV;
  Quaternion toQ;
  float toF = 0.0f;
  int axis = 0;
  bool shortest = true;

  void Begin() override {
    switch (mode_) {
      case TfMode::Pos: fromV_ = t_->position(); break;
      case TfMode::LocalPos: fromV_ = t_->localPosition(); break;
      case TfMode::PosAxis: fromF_ = Axis(t_->position()); break;
      case TfMode::LocalPosAxis: fromF_ = Axis(t_->localPosition()); break;
      case TfMode::Rot: fromQ_ = t_->rotation(); break;
      case TfMode::LocalRot: fromQ_ = t_->localRotation(); break;
      case TfMode::LocalRotZ: {
        fromQ_ = t_->localRotation();
        fromEuler_ = fromQ_.eulerAngles();
        // From 350 to 10 degrees, the shortest way is +20; the plain difference is -340, nearly a
        // full turn the other way.
        deltaZ_ = shortest ? Mathf::DeltaAngle(fromEuler_.z, toF) : toF - fromEuler_.z;
        break;
      }
      case TfMode::Scale: fromV_ = t_->localScale(); break;
    }
  }

  void Apply(float f) override {
    switch (mode_) {
      case TfMode::Pos: t_->SetPosition(detail::TweenLerp(fromV_, toV, f)); break;
      case TfMode::LocalPos: t_->SetLocalPosition(detail::TweenLerp(fromV_, toV, f)); break;
      case TfMode::PosAxis: {
        // Read anew on each write and changed on one axis, so tweens on x and y can run side by
        // side and other code can move the remaining axes.
        Vector3 p = t_->position();
        SetAxis(p, detail::TweenLerp(fromF_, toF, f));
        t_->SetPosition(p);
        break;
      }
      case TfMode::LocalPosAxis: {
        Vector3 p = t_->localPosition();
        SetAxis(p, detail::TweenLerp(fromF_, toF, f));
        t_->SetLocalPosition(p);
        break;
      }
      // The exact ends are written as they are, free of rounding from the blend.
      case TfMode::Rot: t_->SetRotation(f == 1.0f ? toQ : f == 0.0f ? fromQ_ : SlerpUnclamped(fromQ_, toQ, f)); break;
      case TfMode::LocalRot:
        t_->SetLocalRotation(f == 1.0f ? toQ : f == 0.0f ? fromQ_ : SlerpUnclamped(fromQ_, toQ, f));
        break;
      // In between, the angle itself is scaled and applied around local z. A blend of quaternions
      // would take the shorter arc and lose a turn of more than 180 degrees.
      case TfMode::LocalRotZ:
        if (f == 0.0f)
          t_->SetLocalRotation(fromQ_);
        else if (f == 1.0f)
          t_->SetLocalRotation(Quaternion::Euler(fromEuler_.x, fromEuler_.y, fromEuler_.z + deltaZ_));
        else
          t_->SetLocalRotation(fromQ_ * Quaternion::AngleAxis(deltaZ_ * f, Vector3::forward()));
        break;
      case TfMode::Scale: t_->SetLocalScale(detail::TweenLerp(fromV_, toV, f)); break;
    }
  }

 private:
  float Axis(Vector3 v) const { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }
  void SetAxis(Vector3& v, float x) const { (axis == 0 ? v.x : axis == 1 ? v.y : v.z) = x; }
  Transform* t_;
  TfMode mode_;
  Vector3 fromV_, fromEuler_;
  Quaternion fromQ_;
  float fromF_ = 0.0f, deltaZ_ = 0.0f;
};

// A sine wave that fades out linearly around the start value. With vibrato 1 the factor is 0.75 at
// f = 0.25 and -0.25 at f = 0.75; elasticity scales just the negative swings, so 0.5 makes the
// latter -0.125 and 0 removes it. Both ends write the start value exactly.
class PunchOp final : public TweenOp {
 public:
  PunchOp(Transform* t, bool scale, Vector3 punch, int vibrato, float elasticity)
      : t_(t), scale_(scale), punch_(punch), vibrato_(static_cast<float>(vibrato)), elasticity_(elasticity) {}
  bool usesEase() const override { return false; }
  void Begin() override { from_ = scale_ ? t_->localScale() : t_->localPosition(); }
  void Apply(float f) override {
    Vector3 v = from_;
    if (f > 0.0f && f < 1.0f) {
      float k = (1.0f - f) * std::sin(2.0f * kPi * vibrato_ * f);
      if (k < 0.0f) k *= elasticity_;
      v = from_ + punch_ * k;
    }
    if (scale_)
      t_->SetLocalScale(v);
    else
      t_->SetLocalPosition(v);
  }

 private:
  Transform* t_;
  bool scale_;
  Vector3 punch_, from_;
  float vibrato_, elasticity_;
};

// Moves through random offsets around the start position, with shrinking reach. The time is split
// into equal segments, and the position runs in a straight line from one offset to the next.
class ShakeOp final : public TweenOp {
 public:
  ShakeOp(Transform* t, float duration, Vector3 strength, int vibrato, bool planar)
      : t_(t), strength_(strength), planar_(planar) {
    // Vibrato is a rate per second: 0.5 s at 10 gives 5 segments. The minimum is 1, and since the
    // last segment settles on the start, a shake with a single one does not move at all.
    segments_ = std::max(1, static_cast<int>(std::lround(static_cast<double>(duration) * std::max(vibrato, 1))));
  }
  bool usesEase() const override { return false; }
  void Begin() override {
    start_ = t_->localPosition();
    // Before the first segment, so the first Apply draws an offset.
    seg_ = -1;
    from_ = to_ = Vector3::zero();
  }
  void Apply(float f) override {
    if (f >= 1.0f) {
      t_->SetLocalPosition(start_);
      return;
    }
    int idx = std::clamp(static_cast<int>(f * static_cast<float>(segments_)), 0, segments_ - 1);
    // Offsets are drawn when their segment is entered. A long frame draws those it crossed too,
    // and each starts from the previous goal, which keeps the path unbroken.
    while (seg_ < idx) {
      ++seg_;
      from_ = to_;
      if (seg_ == segments_ - 1) {
        to_ = Vector3::zero();  // the last stretch settles back on the start
      } else {
        // With 5 segments the reach is 1, 0.8, 0.6 and 0.4, then the settling stretch.
        float amp = 1.0f - static_cast<float>(seg_) / static_cast<float>(segments_);
        Vector3 r = planar_ ? Vector3(Random::insideUnitCircle()) : Random::insideUnitSphere();
        to_ = Vector3::Scale(r, strength_) * amp;
      }
    }
    float local = f * static_cast<float>(segments_) - static_cast<float>(idx);
    t_->SetLocalPosition(start_ + Vector3::LerpUnclamped(from_, to_, std::clamp(local, 0.0f, 1.0f)));
  }

 private:
  Transform* t_;
  Vector3 strength_, start_, from_, to_;
  bool planar_;
  int segments_ = 1;
  int seg_ = -1;
};

// ---- typing ----

bool IsTagAt(const std::string& s, size_t i, size_t& end) {
  // A tag needs a letter or a hash sign after the opening bracket and the optional slash, and a
  // closing bracket on the same line before another opening one. A less-than sign before a space
  // or digit therefore stays visible text. The end is set only on success.
  if (s[i] != '<' || i + 1 >= s.size()) return false;
  size_t j = i + 1;
  if (s[j] == '/') ++j;
  if (j >= s.size()) return false;
  // The cast matters: isalpha is undefined for negative values, which bytes of non-ASCII text can
  // have as plain char.
  unsigned char c = static_cast<unsigned char>(s[j]);
  if (!std::isalpha(c) && c != '#') return false;
  for (size_t k = j; k < s.size(); ++k) {
    if (s[k] == '>') {
      end = k + 1;
      return true;
    }
    if (s[k] == '<' || s[k] == '\n') return false;
  }
  return false;
}

size_t Utf8Length(const std::string& s, size_t i) {
  // The lead byte gives the length. A stray, cut-off or malformed sequence counts as one byte, so
  // the caller moves forward on bad text too.
  unsigned char c = static_cast<unsigned char>(s[i]);
  size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
  if (i + n > s.size()) return 1;
  for (size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
  return n;
}

// cuts[k]: byte length of the text with k characters shown (tags before the next character kept).
std::vector<size_t> TypingCuts(const std::string& s) {
  // The word Hi between a 3-byte opening tag and a 4-byte closing tag gives 3, 4 and 9. The text's
  // size is added last, so the list is never empty and holds one entry more than there are visible
  // characters.
  std::vector<size_t> starts;
  size_t i = 0;
  while (i < s.size()) {
    size_t end;
    if (IsTagAt(s, i, end)) {
      i = end;
      continue;
    }
    starts.push_back(i);
    i += Utf8Length(s, i);
  }
  starts.push_back(s.size());
  return starts;
}

class TypingOp final : public TweenOp {
 public:
  TypingOp(std::function<void(const std::string&)> set, std::string text)
      : set_(std::move(set)), text_(std::move(text)), cuts_(TypingCuts(text_)) {
    buffer_.reserve(text_.size());
  }
  // Matches no count, so the first Apply calls the setter even with 0 characters shown.
  void Begin() override { shown_ = -1; }
  void Apply(float f) override {
    const int n = static_cast<int>(cuts_.size()) - 1;
    // Rounds down: 4 characters at 0.6 show 2. The full count is reserved for f = 1 or above,
    // barring rounding.
    int k = f >= 1.0f ? n : std::clamp(static_cast<int>(std::floor(f * static_cast<float>(n))), 0, n);
    // The setter runs when the count changes, not on each frame.
    if (k == shown_) return;
    shown_ = k;
    if (k == n) {
      set_(text_);
      return;
    }
    buffer_.assign(text_, 0, cuts_[static_cast<size_t>(k)]);
    set_(buffer_);
  }

 private:
  std::function<void(const std::string&)> set_;
  std::string text_, buffer_;
  // Declared after the text because members are initialized in declaration order and this one is
  // computed from it.
  std::vector<size_t> cuts_;
  int shown_ = -1;
};

class FadeOp final : public TweenOp {
 public:
  FadeOp(std::function<Color()> get, std::function<void(Color)> set, float to)
      : get_(std::move(get)), set_(std::move(set)), to_(to) {}
  void Begin() override { from_ = get_().a; }
  void Apply(float f) override {
    // The color is read again on each write so that just the alpha is replaced, and changes to the
    // other channels during the fade survive.
    Color c = get_();
    c.a = detail::TweenLerp(from_, to_, f);
    set_(c);
  }

 private:
  std::function<Color()> get_;
  std::function<void(Color)> set_;
  float from_ = 1.0f, to_;
};

// Checks the transform, then lets the setup function fill in the goal fields before ownership of
// the operation passes to the scheduler.
Tween MakeTransformTween(Transform* t, TfMode mode, float duration, const std::function<void(TransformOp&)>& setup) {
  if (!t) {
    Log::Error("Tween refused: no transform");
    return {};
  }
  auto op = std::make_unique<TransformOp>(t, mode);
  setup(*op);
  return Tw::Custom(TweenTarget(t), std::move(op), duration);
}

}  // namespace

// ---- Tween handle ----

#define TWEEN_GET(d)                      \
  TweenData* d = Lookup(slot_, gen_);     \
  if (!d) return *this

bool Tween::IsActive() const { return Lookup(slot_, gen_) != nullptr; }
// A tween waiting in its delay also counts as playing.
bool Tween::IsPlaying() const {
  const TweenData* d = Lookup(slot_, gen_);
  return d && !d->paused;
}
float Tween::duration() const {
  const TweenData* d = Lookup(slot_, gen_);
  return d ? d->duration : 0.0f;
}
float Tween::elapsed() const {
  const TweenData* d = Lookup(slot_, gen_);
  return d ? static_cast<float>(d->elapsed) : 0.0f;
}
int Tween::completedLoops() const {
  const TweenData* d = Lookup(slot_, gen_);
  return d ? d->completedLoops : 0;
}

Tween Tween::SetEase(Ease e) const {
  TWEEN_GET(d);
  d->ease = e;
  return *this;
}
Tween Tween::SetDelay(float seconds) const {
  TWEEN_GET(d);
  // Once the tween has started its delay is spent, so a change is ignored.
  if (d->started) return *this;
  d->delay = std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0f;
  return *this;
}
Tween Tween::SetLoops(int loops, LoopType type) const {
  TWEEN_GET(d);
  // Negative counts all become -1, the endless mark, and 0 becomes 1.
  d->loops = loops < 0 ? -1 : std::max(loops, 1);
  d->loopType = type;
  return *this;
}
Tween Tween::SetRealTime(bool real) const {
  TWEEN_GET(d);
  d->realTime = real;
  return *this;
}
Tween Tween::SetTarget(TweenTarget t) const {
  TWEEN_GET(d);
  SetTargetOf(*d, t);
  return *this;
}
Tween Tween::SetLife(LifeToken life) const {
  TWEEN_GET(d);
  d->life = life;
  return *this;
}
Tween Tween::OnStart(std::function<void()> fn) const {
  TWEEN_GET(d);
  d->onStart = MakeCallback(std::move(fn));
  return *this;
}
Tween Tween::OnUpdate(std::function<void()> fn) const {
  TWEEN_GET(d);
  d->onUpdate = MakeCallback(std::move(fn));
  return *this;
}
Tween Tween::OnComplete(std::function<void()> fn) const {
  TWEEN_GET(d);
  d->onComplete = MakeCallback(std::move(fn));
  return *this;
}
Tween Tween::Pause() const {
  TWEEN_GET(d);
  d->paused = true;
  return *this;
}
Tween Tween::Play() const {
  TWEEN_GET(d);
  d->paused = false;
  return *this;
}

// Without completion the value stays where it is and OnComplete does not run. Either way the
// record is reclaimed later, which lets a tween kill itself from its own callback.
void Tween::Kill(bool complete) const {
  TweenData* d = Lookup(slot_, gen_);
  if (!d) return;
  if (complete)
    CompleteNow(*d);
  else
    MarkDead(*d);
}

// ---- sequences ----

namespace {
// Sequence changes go through here. Refusing a started one keeps the entry list fixed, which
// ProcessPass relies on while it holds references into it.
TweenData* OpenSequence(uint32_t slot, uint32_t gen) {
  TweenData* s = Lookup(slot, gen);
  if (!s || !s->isSequence) return nullptr;
  if (s->started) {
    Log::Warning("Sequence already started: it can no longer change");
    return nullptr;
  }
  return s;
}

// Takes a fresh top-level tween into the sequence at `at`. Returns false (logged) if it cannot.
bool Adopt(TweenData& s, uint32_t seqSlot, float at, uint32_t mslot, uint32_t mgen) {
  TweenData* m = Lookup(mslot, mgen);
  if (!m) {
    Log::Warning("Sequence: inactive tween not added");
    return false;
  }
  if (mslot == seqSlot || m->member || m->isSequence || m->started) {
    Log::Warning("Sequence: tween not added (a sequence, already in one, or already started)");
    return false;
  }
  // A member needs an end for the sequence to have a length.
  if (m->loops < 0) {
    Log::Warning("Sequence: endless loops of a member play once");
    m->loops = 1;
  }
  // From now on RunPass skips this tween and the next Compact takes it off the active list.
  m->member = true;
  m->realTime = s.realTime;
  SeqItem it;
  it.at = at;
  it.member = mslot;
  // Keep the items ordered by start (stable for equal starts).
  auto pos = std::upper_bound(s.items.begin(), s.items.end(), at, [](float a, const SeqItem& i) { return a < i.at; });
  s.items.insert(pos, std::move(it));
  s.lastStart = at;
  // The span is measured once, here, so set a member's delay and loops before adding it. Inserting
  // 1 s at 0.5 into a 2 s sequence leaves the length at 2, the larger of 2 and 1.5.
  s.duration = std::max(s.duration, at + MemberSpan(*m));
  return true;
}

void AddCallback(TweenData& s, float at, std::function<void()> fn) {
  SeqItem it;
  it.at = at;
  it.isCallback = true;
  it.fn = MakeCallback(std::move(fn));
  auto pos = std::upper_bound(s.items.begin(), s.items.end(), at, [](float a, const SeqItem& i) { return a < i.at; });
  s.items.insert(pos, std::move(it));
  s.lastStart = at;
  // A callback placed past the end stretches the sequence, so that a pass reaches it.
  s.duration = std::max(s.duration, at);
}

float SafeTime(float v) { return std::isfinite(v) && v > 0.0f ? v : 0.0f; }
}  // namespace

Sequence Sequence::Append(Tween t) const {
  // Placed at the current end. Appending 1 s and then 2 s puts the second at 1; a Join after that
  // also starts at 1, and the length stays 3 if the joined tween is no longer than 2 s.
  if (TweenData* s = OpenSequence(slot_, gen_)) Adopt(*s, slot_, s->duration, t.slot_, t.gen_);
  return *this;
}
Sequence Sequence::Join(Tween t) const {
  if (TweenData* s = OpenSequence(slot_, gen_)) Adopt(*s, slot_, s->lastStart, t.slot_, t.gen_);
  return *this;
}
Sequence Sequence::Insert(float atSeconds, Tween t) const {
  if (TweenData* s = OpenSequence(slot_, gen_)) Adopt(*s, slot_, SafeTime(atSeconds), t.slot_, t.gen_);
  return *this;
}
Sequence Sequence::AppendInterval(float seconds) const {
  if (TweenData* s = OpenSequence(slot_, gen_)) {
    // The gap counts as the last entry, so a following Join starts together with it.
    s->lastStart = s->duration;
    s->duration += SafeTime(seconds);
  }
  return *this;
}
Sequence Sequence::AppendCallback(std::function<void()> fn) const {
  if (TweenData* s = OpenSequence(slot_, gen_)) AddCallback(*s, s->duration, std::move(fn));
  return *this;
}
Sequence Sequence::InsertCallback(float atSeconds, std::function<void()> fn) const {
  if (TweenData* s = OpenSequence(slot_, gen_)) AddCallback(*s, SafeTime(atSeconds), std::move(fn));
  return *this;
}
Sequence Sequence::PrependInterval(float seconds) const {
  if (TweenData* s = OpenSequence(slot_, gen_)) {
    float d = SafeTime(seconds);
    // A shift by the same amount keeps the entries in order.
    for (SeqItem& it : s->items) it.at += d;
    s->duration += d;
    s->lastStart += d;
  }
  return *this;
}

// ---- kinds ----

Tween Tw::Custom(TweenTarget target, std::unique_ptr<TweenOp> op, float duration) {
  if (!op) {
    Log::Error("Tween refused: nothing to tween");
    return {};
  }
  // Checked before a slot is taken, so a refused tween leaves no trace in the pool. A negative
  // duration becomes 0 and completes on its first step.
  if (!CheckFinite(duration, "duration")) return {};
  auto [slot, d] = Allocate();
  SetTargetOf(*d, target);
  d->op = std::move(op);
  d->duration = std::max(duration, 0.0f);
  return Tween(slot, d->gen);
}

Tween Tw::Move(Transform* t, Vector3 to, float duration) {
  if (!CheckFinite(to, "position")) return {};
  return MakeTransformTween(t, TfMode::Pos, duration, [&](TransformOp& o) { o.toV = to; });
}
Tween Tw::LocalMove(Transform* t, Vector3 to, float duration) {
  if (!CheckFinite(to, "position")) return {};
  return MakeTransformTween(t, TfMode::LocalPos, duration, [&](TransformOp& o) { o.toV = to; });
}

namespace {
Tween AxisMove(Transform* t, bool local, int axis, float to, float duration) {
  if (!CheckFinite(to, "position")) return {};
  return MakeTransformTween(t, local ? TfMode::LocalPosAxis : TfMode::PosAxis, duration, [&](TransformOp& o) {
    o.toF = to;
    o.axis = axis;
  });
}
}  // namespace

Tween Tw::MoveX(Transform* t, float to, float duration) { return AxisMove(t, false, 0, to, duration); }
Tween Tw::MoveY(Transform* t, float to, float duration) { return AxisMove(t, false, 1, to, duration); }
Tween Tw::MoveZ(Transform* t, float to, float duration) { return AxisMove(t, false, 2, to, duration); }
Tween Tw::LocalMoveX(Transform* t, float to, float duration) { return AxisMove(t, true, 0, to, duration); }
Tween Tw::LocalMoveY(Transform* t, float to, float duration) { return AxisMove(t, true, 1, to, duration); }
Tween Tw::LocalMoveZ(Transform* t, float to, float duration) { return AxisMove(t, true, 2, to, duration); }

Tween Tw::Rotate(Transform* t, Quaternion to, float duration) {
  if (!CheckFinite(to.x, "rotation") || !CheckFinite(to.y, "rotation") || !CheckFinite(to.z, "rotation") ||
      !CheckFinite(to.w, "rotation"))
    return {};
  // The goal is written as it is at the end, and the blend's angle from the dot product assumes
  // unit length.
  to = Quaternion::Normalize(to);
  return MakeTransformTween(t, TfMode::Rot, duration, [&](TransformOp& o) { o.toQ = to; });
}
Tween Tw::Rotate(Transform* t, Vector3 toEuler, float duration) {
  if (!CheckFinite(toEuler, "rotation")) return {};
  // As a quaternion the goal keeps no turn count: from 0 to 270 degrees the object turns 90 the
  // other way. LocalRotateZ with shortest off can go the long way round.
  return Rotate(t, Quaternion::Euler(toEuler), duration);
}
Tween Tw::LocalRotate(Transform* t, Quaternion to, float duration) {
  if (!CheckFinite(to.x, "rotation") || !CheckFinite(to.y, "rotation") || !CheckFinite(to.z, "rotation") ||
      !CheckFinite(to.w, "rotation"))
    return {};
  to = Quaternion::Normalize(to);
  return MakeTransformTween(t, TfMode::LocalRot, duration, [&](TransformOp& o) { o.toQ = to; });
}
Tween Tw::LocalRotate(Transform* t, Vector3 toEuler, float duration) {
  if (!CheckFinite(toEuler, "rotation")) return {};
  return LocalRotate(t, Quaternion::Euler(toEuler), duration);
}
Tween Tw::LocalRotateZ(Transform* t, float toDeg, float duration, bool shortest) {
  if (!CheckFinite(toDeg, "angle")) return {};
  return MakeTransformTween(t, TfMode::LocalRotZ, duration, [&](TransformOp& o) {
    o.toF = toDeg;
    o.shortest = shortest;
  });
}

Tween Tw::Scale(Transform* t, Vector3 to, float duration) {
  if (!CheckFinite(to, "scale")) return {};
  return MakeTransformTween(t, TfMode::Scale, duration, [&](TransformOp& o) { o.toV = to; });
}
Tween Tw::Scale(Transform* t, float to, float duration) { return Scale(t, Vector3(to, to, to), duration); }

Tween Tw::PunchScale(Transform* t, Vector3 punch, float duration, int vibrato, float elasticity) {
  if (!t || !CheckFinite(punch, "punch") || !CheckFinite(elasticity, "elasticity")) return {};
  // A vibrato of 0 makes the sine 0 throughout, so the scale does not move.
  return Custom(TweenTarget(t), std::make_unique<PunchOp>(t, true, punch, std::max(vibrato, 0), elasticity), duration);
}
Tween Tw::PunchPosition(Transform* t, Vector3 punch, float duration, int vibrato, float elasticity) {
  if (!t || !CheckFinite(punch, "punch") || !CheckFinite(elasticity, "elasticity")) return {};
  return Custom(TweenTarget(t), std::make_unique<PunchOp>(t, false, punch, std::max(vibrato, 0), elasticity), duration);
}

Tween Tw::ShakePosition(Transform* t, float duration, float strength, int vibrato) {
  // The duration is checked ahead of Custom because the segment count is computed from it first.
  if (!t || !CheckFinite(strength, "strength") || !CheckFinite(duration, "duration")) return {};
  return Custom(TweenTarget(t),
                std::make_unique<ShakeOp>(t, std::max(duration, 0.0f), Vector3(strength, strength, 0.0f), vibrato, true),
                duration);
}
Tween Tw::ShakePosition(Transform* t, float duration, Vector3 strength, int vibrato) {
  if (!t || !CheckFinite(strength, "strength") || !CheckFinite(duration, "duration")) return {};
  return Custom(TweenTarget(t), std::make_unique<ShakeOp>(t, std::max(duration, 0.0f), strength, vibrato, false),
                duration);
}

Tween Tw::Fade(TweenTarget target, std::function<Color()> get, std::function<void(Color)> set, float toAlpha,
               float duration) {
  // The target here decides lifetime and lookup; the color is reached through the two functions
  // alone.
  if (!get || !set || !CheckFinite(toAlpha, "alpha")) return {};
  return Custom(target, std::make_unique<FadeOp>(std::move(get), std::move(set), toAlpha), duration);
}

Tween Tw::Typing(TweenTarget target, std::function<void(const std::string&)> set, std::string text, float duration) {
  if (!set) return {};
  return Custom(target, std::make_unique<TypingOp>(std::move(set), std::move(text)), duration);
}

std::string Tw::TypedPrefix(const std::string& text, int shown) {
  // Uses the same cuts as the typing tween, so both show the same text for a count. At 0 or below,
  // leading tags are still returned; at the full count, trailing ones are included.
  std::vector<size_t> cuts = TypingCuts(text);
  int n = static_cast<int>(cuts.size()) - 1;
  if (shown >= n) return text;
  if (shown < 0) shown = 0;
  return text.substr(0, cuts[static_cast<size_t>(shown)]);
}

int Tw::VisibleCharacters(const std::string& text) { return static_cast<int>(TypingCuts(text).size()) - 1; }

::eng::Sequence Tw::Sequence() {
  // Live at once with a length of 0, so a sequence left empty finishes in its first pass. Add its
  // entries before then.
  auto [slot, d] = Allocate();
  d->isSequence = true;
  return ::eng::Sequence(slot, d->gen);
}

// ---- Tweens ----

Tween Tweens::DelayedCall(float seconds, std::function<void()> fn, bool realTime, LifeToken life) {
  if (!fn) return {};
  auto [slot, d] = Allocate();
  // The wait is the duration of a tween with no operation, and the function is its OnComplete.
  // Killing it with completion therefore runs the function early, while an ended life token drops
  // it silently.
  d->duration = std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0f;
  d->realTime = realTime;
  d->life = life;
  d->ease = Ease::Linear;
  d->onComplete = MakeCallback(std::move(fn));
  return Tween(slot, d->gen);
}

#undef TWEEN_GET

int Tweens::KillAll(TweenTarget target, bool complete) {
  if (!target.instance) return 0;
  State& s = S();
  // Handles are collected first because completing a tween runs callbacks that may change the
  // active list. If one of them kills a later hit, that handle is stale and its Kill does nothing,
  // though it still counts in the result. Members are left out and end with their sequence.
  std::vector<Tween> hits;
  for (uint32_t slot : s.active) {
    const TweenData& d = *s.slots[slot];
    if (d.alive && !d.member && SameTarget(d, target)) hits.push_back(Tween(slot, d.gen));
  }
  for (const Tween& t : hits) t.Kill(complete);
  return static_cast<int>(hits.size());
}

int Tweens::CountOf(TweenTarget target) {
  if (!target.instance) return 0;
  State& s = S();
  int n = 0;
  for (uint32_t slot : s.active) {
    const TweenData& d = *s.slots[slot];
    if (d.alive && !d.member && SameTarget(d, target)) ++n;
  }
  return n;
}

int Tweens::ActiveCount() {
  State& s = S();
  int n = 0;
  for (uint32_t slot : s.active) {
    const TweenData& d = *s.slots[slot];
    // Dead records and adopted members can linger in the list until the next Compact, so both are
    // filtered out.
    if (d.alive && !d.member) ++n;
  }
  return n;
}

void Tweens::ResetForTests() {
  EnsureModule();
  State& s = S();
  // Marks without running OnComplete. Slots keep their generations, so handles from before the
  // reset stay stale.
  for (uint32_t slot : s.active) MarkDead(*s.slots[slot]);
  Compact();
}

}  // namespace eng

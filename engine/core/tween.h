// Tweens: the game's own animation scheduler. A tween writes a value (a transform, a colour, any
// float/int/vector through a getter and setter) from its start to its end over a duration, with an
// ease, delay, loops and callbacks; sequences chain tweens on one timeline; delayed calls run a
// function later. The scheduler owns every tween (pooled slots); callers hold a `Tween` handle, a
// checked id that reads inactive once the tween is over.
//
//   Tw::LocalMove(tr, {0, 2, 0}, 0.5f).SetEase(Ease::OutBack).OnComplete([] { ... });
//   Tw::To(renderer, [=] { return renderer->color(); }, [=](Color c) { renderer->set_color(c); },
//          Color::clear(), 0.3f);
//   Tweens::DelayedCall(1.0f, [] { ... });
//
// Rules: a tween's target is held weakly, and the tween ends silently (no completion) once the
// target is destroyed or its LifeToken goes invalid; get/set functions must only touch things the
// target owns. Tweens made before the tweens phase advance that same frame; those made during it
// start next frame. Start values are read when a tween starts (after its delay; sequence members
// when they begin). Killing does not run the completion unless asked. Callback exceptions are
// logged. Tweens keep running on inactive targets. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "engine/core/life_token.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"

namespace eng {

class Transform;

enum class Ease {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InBack, OutBack, InOutBack,
  InBounce, OutBounce, InOutBounce,
  InElastic, OutElastic, InOutElastic,
};
inline constexpr int kEaseCount = static_cast<int>(Ease::InOutElastic) + 1;
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// The eased fraction for t in [0, 1]: exactly 0 at t <= 0 and exactly 1 at t >= 1 (Back and Elastic
// overshoot in between).
float EaseValue(Ease e, float t);
const char* EaseName(Ease e);

enum class LoopType { Restart, Yoyo };

// What a tween is made on, for the weak check and for Tweens::KillAll. A transform's tweens belong
// to the transform, apart from those made on its object or components.
struct TweenTarget {
  const Instance* instance = nullptr;
  bool transform = false;
  TweenTarget() = default;
  TweenTarget(std::nullptr_t) {}                                    // NOLINT
  TweenTarget(const Instance* i) : instance(i) {}                   // NOLINT
  TweenTarget(const Transform* t);                                  // NOLINT
};

// Handle of a tween, sequence or delayed call. Setters return the handle so calls chain; on a
// handle that is no longer active every call does nothing.
class Tween {
 public:
  Tween() = default;

  // Alive: not yet completed or killed (paused counts as active).
  bool IsActive() const;
  bool IsPlaying() const;  // active and not paused
  float duration() const;  // one loop, without the delay
  float elapsed() const;   // time played since the start (delay excluded, across loops)
  int completedLoops() const;

  Tween SetEase(Ease e) const;
  // Delay before the start; ignored once started.
  Tween SetDelay(float seconds) const;
  // loops: a count (>= 1), or -1 for endless. Yoyo plays every other loop backwards.
  Tween SetLoops(int loops, LoopType type = LoopType::Restart) const;
  // Real time (runs on at time scale 0) or game time.
  Tween SetRealTime(bool real = true) const;
  Tween SetUpdate(bool independentUpdate) const { return SetRealTime(independentUpdate); }
  Tween SetTarget(TweenTarget t) const;
  Tween SetLife(LifeToken life) const;
  Tween OnStart(std::function<void()> fn) const;
  Tween OnUpdate(std::function<void()> fn) const;
  Tween OnComplete(std::function<void()> fn) const;
  Tween Pause() const;
  Tween Play() const;

  // Ends the tween. With complete, the end value is written first and OnComplete runs (except for
  // endless loops, which stop at the end of a forward pass without completing).
  void Kill(bool complete = false) const;
  void Complete() const { Kill(true); }

  bool operator==(const Tween&) const = default;

 protected:
  friend struct Tweens;
  friend struct Tw;
  friend class Sequence;
  Tween(uint32_t slot, uint32_t gen) : slot_(slot), gen_(gen) {}
  uint32_t slot_ = 0;
  uint32_t gen_ = 0;  // 0: never made
};

// A timeline of tweens, intervals and callbacks; it completes after the last item. It owns the
// tweens put in it: they play on the sequence's clock with their own ease, delay and (finite) loops,
// as set when they were added. Only fresh tweens can join (not started, not in another sequence, not
// a sequence), and only until the sequence starts. Killing a member makes the sequence skip it.
// Restart loops put the members back at their starts; Yoyo loops play the timeline back (callbacks
// fire on forward passes only). The sequence's own ease is not used.
class Sequence : public Tween {
 public:
  Sequence() = default;
  // After everything so far.
  Sequence Append(Tween t) const;
  // Alongside the last appended (or inserted) item: same start.
  Sequence Join(Tween t) const;
  // At this time from the sequence start.
  Sequence Insert(float atSeconds, Tween t) const;
  Sequence AppendInterval(float seconds) const;
  Sequence AppendCallback(std::function<void()> fn) const;
  Sequence InsertCallback(float atSeconds, std::function<void()> fn) const;
  // Pushes everything already in it later by seconds.
  Sequence PrependInterval(float seconds) const;

 private:
  friend struct Tw;
  friend struct Tweens;
  Sequence(uint32_t slot, uint32_t gen) : Tween(slot, gen) {}
};

// The operation a tween applies each step: capture the start, then write the value at an eased
// fraction of one forward pass (0 = start, 1 = end).
class TweenOp {
 public:
  virtual ~TweenOp() = default;
  virtual void Begin() {}
  virtual void Apply(float f) = 0;
  // Punch and shake follow their own curves.
  virtual bool usesEase() const { return true; }
};

// The tween kinds. Every one returns a handle; durations below 0 read as 0, NaN arguments are
// refused (logged, inactive handle).
struct Tw {
  // Position, world or local, whole or one axis (the other axes are left as they are each step).
  static Tween Move(Transform* t, Vector3 to, float duration);
  static Tween LocalMove(Transform* t, Vector3 to, float duration);
  static Tween MoveX(Transform* t, float to, float duration);
  static Tween MoveY(Transform* t, float to, float duration);
  static Tween MoveZ(Transform* t, float to, float duration);
  static Tween LocalMoveX(Transform* t, float to, float duration);
  static Tween LocalMoveY(Transform* t, float to, float duration);
  static Tween LocalMoveZ(Transform* t, float to, float duration);

  // Rotation the shortest way to a quaternion or Euler target (degrees), world or local.
  static Tween Rotate(Transform* t, Quaternion to, float duration);
  static Tween Rotate(Transform* t, Vector3 toEuler, float duration);
  static Tween LocalRotate(Transform* t, Quaternion to, float duration);
  static Tween LocalRotate(Transform* t, Vector3 toEuler, float duration);
  // Local z angle only, x and y kept. shortest false turns by the raw difference, so 0 -> 720 spins
  // twice.
  static Tween LocalRotateZ(Transform* t, float toDeg, float duration, bool shortest = true);

  static Tween Scale(Transform* t, Vector3 to, float duration);
  static Tween Scale(Transform* t, float to, float duration);

  // offset(f) = punch * (1 - f) * sin(2 pi vibrato f), lobes against the punch scaled by elasticity;
  // no ease; ends exactly at the start. Position punches are local.
  static Tween PunchScale(Transform* t, Vector3 punch, float duration, int vibrato = 10, float elasticity = 1.0f);
  static Tween PunchPosition(Transform* t, Vector3 punch, float duration, int vibrato = 10, float elasticity = 1.0f);
  // Local position shaken by offsets within strength * (1 - f), a new one drawn vibrato times a
  // second from Random (eased between draws); the start is restored at the end. A float strength
  // shakes x and y only.
  static Tween ShakePosition(Transform* t, float duration, float strength, int vibrato = 10);
  static Tween ShakePosition(Transform* t, float duration, Vector3 strength, int vibrato = 10);

  // Any float, int, Vector2, Vector3 or Color through a getter and setter. Ints round to nearest
  // (ties away from zero) and end exactly. Several may run on one value.
  template <class V>
  static Tween To(TweenTarget target, std::type_identity_t<std::function<V()>> get,
                  std::type_identity_t<std::function<void(V)>> set, V to, float duration);
  // Only the alpha of a colour value (a fade); rgb is left as the getter reads it each step.
  static Tween Fade(TweenTarget target, std::function<Color()> get, std::function<void(Color)> set,
                    float toAlpha, float duration);
  // Types `text` out through set: characters (UTF-8 code points) appear in order; rich-text tags
  // <...> are written whole with what follows them and count for nothing. Ends with `text` exact.
  static Tween Typing(TweenTarget target, std::function<void(const std::string&)> set, std::string text,
                      float duration);
  // The visible prefix Typing writes after `shown` characters (exposed for tests and tools).
  static std::string TypedPrefix(const std::string& text, int shown);
  static int VisibleCharacters(const std::string& text);

  // A custom operation (the escape hatch the kinds above are built on).
  static Tween Custom(TweenTarget target, std::unique_ptr<TweenOp> op, float duration);

  static ::eng::Sequence Sequence();
};

struct Tweens {
  // fn after `seconds` (<= 0: at the next tweens phase); never after a kill.
  static Tween DelayedCall(float seconds, std::function<void()> fn, bool realTime = false, LifeToken life = {});
  // Kills the tweens made on exactly this target. Returns how many.
  static int KillAll(TweenTarget target, bool complete = false);
  static int CountOf(TweenTarget target);
  // Tweens and sequences alive (members of sequences not counted).
  static int ActiveCount();
  static void ResetForTests();
};

// ---- value tweens ----

namespace detail {
template <class V> V TweenLerp(const V& a, const V& b, float f) {
  if (f == 0.0f) return a;
  if (f == 1.0f) return b;
  return a + (b - a) * f;
}
template <> inline int TweenLerp<int>(const int& a, const int& b, float f) {
  if (f == 0.0f) return a;
  if (f == 1.0f) return b;
  double v = static_cast<double>(a) + (static_cast<double>(b) - static_cast<double>(a)) * static_cast<double>(f);
  return static_cast<int>(std::round(v));
}
template <> inline Color TweenLerp<Color>(const Color& a, const Color& b, float f) {
  if (f == 0.0f) return a;
  if (f == 1.0f) return b;
  return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f, a.a + (b.a - a.a) * f};
}

template <class V>
class ValueOp final : public TweenOp {
 public:
  ValueOp(std::function<V()> get, std::function<void(V)> set, V to)
      : get_(std::move(get)), set_(std::move(set)), to_(to) {}
  void Begin() override { from_ = get_(); }
  void Apply(float f) override { set_(TweenLerp(from_, to_, f)); }

 private:
  std::function<V()> get_;
  std::function<void(V)> set_;
  V from_{};
  V to_;
};
}  // namespace detail

template <class V>
Tween Tw::To(TweenTarget target, std::type_identity_t<std::function<V()>> get,
             std::type_identity_t<std::function<void(V)>> set, V to, float duration) {
  static_assert(std::is_same_v<V, float> || std::is_same_v<V, int> || std::is_same_v<V, Vector2> ||
                    std::is_same_v<V, Vector3> || std::is_same_v<V, Color>,
                "Tw::To tweens float, int, Vector2, Vector3 or Color");
  if (!get || !set) return Custom(target, nullptr, duration);
  return Custom(target, std::make_unique<detail::ValueOp<V>>(std::move(get), std::move(set), to), duration);
}

}  // namespace eng

/*
 * Drives tweens through whole engine frames and compares the values they write with numbers worked
 * out by hand. The fixture gives each test a clean engine, an object and a component whose plain
 * fields serve as tween targets; a test builds a tween, runs a number of frames and then reads the
 * fields, the callback counters and the handle. Nothing moves between frames, because tweens
 * advance only in the engine's tweens phase or through an explicit Complete or Kill. Exact
 * comparisons are kept for start and end values, while values on the way mostly allow for float
 * rounding.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/life_token.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/tween.h"

using namespace eng;

namespace {

// Plain storage for the getters and setters of the tests. Being a component on the target object,
// it also serves as the tween's target, so its tweens can be counted, killed by target, or ended
// when the object is destroyed.
class Holder : public Component {
 public:
  float value = 0.0f;
  int count = 0;
  Color color = Color::white();
  std::string text;
};

class TweenTest : public ::testing::Test {
 protected:
  // The object is created after both resets, so it belongs to the fresh engine and no earlier
  // tween knows of it.
  void SetUp() override {
    Engine::Get().ResetForTests();
    Tweens::ResetForTests();
    obj = Object::Create("target");
    h = obj->AddComponent<Holder>();
  }
  // Tweens are dropped first. Many callbacks capture locals of the test body by reference, and
  // those locals are gone by now, so no further frame may run a leftover tween.
  void TearDown() override {
    Tweens::ResetForTests();
    Engine::Get().ResetForTests();
  }
  // 0.25 s frames keep the clocks exact.
  static void Frames(int n, float dt = 0.25f) {
    // A quarter of a second has an exact binary form, so four frames add up to exactly 1.0 and a 1
    // s tween ends on the fourth frame, not one later.
    for (int i = 0; i < n; ++i) Engine::Get().RunFrame(dt);
  }
  // Sets no ease, so the default one applies unless the caller chains SetEase. The component is
  // passed as the target, which is what lets CountOf(h) and KillAll(h) find the tween.
  Tween FloatTo(float to, float duration) {
    // The local copy lets the lambdas capture the component pointer by value; naming h inside them
    // would capture the fixture instead.
    Holder* p = h;
    return Tw::To<float>(p, [p] { return p->value; }, [p](float v) { p->value = v; }, to, duration);
  }
  Object* obj = nullptr;
  Holder* h = nullptr;
};

}  // namespace

TEST(EaseTest, EveryEaseStartsAtZeroAndEndsAtOne) {
  // Walks the enum by number, which relies on the eases being numbered from 0 without gaps up to
  // kEaseCount.
  for (int i = 0; i < kEaseCount; ++i) {
    Ease e = static_cast<Ease>(i);
    EXPECT_EQ(EaseValue(e, 0.0f), 0.0f) << EaseName(e);
    EXPECT_EQ(EaseValue(e, 1.0f), 1.0f) << EaseName(e);
    // Input outside 0..1 is clamped, so a frame that runs past the end of a tween still gives
    // exactly 1, even for eases that overshoot on the way.
    EXPECT_EQ(EaseValue(e, -0.5f), 0.0f) << EaseName(e);
    EXPECT_EQ(EaseValue(e, 2.0f), 1.0f) << EaseName(e);
    // Continuous at the ends: no jump next to 0 or 1.
    EXPECT_NEAR(EaseValue(e, 1e-4f), 0.0f, 0.01f) << EaseName(e);
    EXPECT_NEAR(EaseValue(e, 1.0f - 1e-4f), 1.0f, 0.01f) << EaseName(e);
  }
  EXPECT_FLOAT_EQ(EaseValue(Ease::Linear, 0.3f), 0.3f);
  // At half time InQuad gives 0.5 * 0.5 = 0.25, and OutQuad is its mirror image, 1 - 0.25 = 0.75.
  // InOutCubic is symmetric and so passes through the middle.
  EXPECT_FLOAT_EQ(EaseValue(Ease::InQuad, 0.5f), 0.25f);
  EXPECT_FLOAT_EQ(EaseValue(Ease::OutQuad, 0.5f), 0.75f);
  EXPECT_FLOAT_EQ(EaseValue(Ease::InOutCubic, 0.5f), 0.5f);
  EXPECT_GT(EaseValue(Ease::OutBack, 0.7f), 1.0f);  // overshoots
  EXPECT_LT(EaseValue(Ease::InBack, 0.2f), 0.0f);
  // NaN compares false with everything and would slip through a simple clamp, so it has its own
  // check: it must come out as 0 and not spread into the tweened value.
  EXPECT_EQ(EaseValue(Ease::Linear, std::nanf("")), 0.0f);
  EXPECT_EQ(kDefaultEase, Ease::OutQuad);
}

// Half-way through, OutQuad gives 0.75, so the value is 0.7 * 0.75 = 0.525. The end is compared
// with EXPECT_EQ because the last step must give the target itself, not a sum that rounds close to
// it.
TEST_F(TweenTest, DefaultEaseIsOutQuadAndEndValueIsExact) {
  FloatTo(0.7f, 1.0f);
  Frames(2);
  EXPECT_FLOAT_EQ(h->value, 0.7f * 0.75f);
  Frames(2);
  EXPECT_EQ(h->value, 0.7f);
}

// Covers the ways to end a tween early: Kill() leaves the value where it is and skips OnComplete,
// while Complete() and Kill(true) jump to the end value and call it once.
TEST_F(TweenTest, KillDoesNotCompleteButCompleteDoes) {
  int completes = 0;
  Tween t = FloatTo(10.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++completes; });
  Frames(2);
  EXPECT_FLOAT_EQ(h->value, 5.0f);
  t.Kill();
  EXPECT_FALSE(t.IsActive());
  Frames(4);
  EXPECT_FLOAT_EQ(h->value, 5.0f);
  EXPECT_EQ(completes, 0);

  // Starts from 5, where the killed tween left the value, and is cut short after one frame to show
  // that Complete does not wait for the remaining time.
  Tween u = FloatTo(20.0f, 1.0f).OnComplete([&] { ++completes; });
  Frames(1);
  u.Complete();
  EXPECT_EQ(h->value, 20.0f);
  EXPECT_EQ(completes, 1);
  u.Complete();  // inert now
  // The handle outlives its tween. Complete and Kill on a finished one do nothing, so the counter
  // stays at 1.
  u.Kill(true);
  Frames(4);
  EXPECT_EQ(completes, 1);

  // Completing one that has not started yet (still in its delay) starts it first.
  h->value = 1.0f;
  Tween w = FloatTo(3.0f, 1.0f).SetDelay(5.0f).OnComplete([&] { ++completes; });
  // No frame has run, so the tween is still in its 5 s delay. It has to read its start value and
  // then jump to 3 within this one call.
  w.Kill(true);
  EXPECT_EQ(h->value, 3.0f);
  EXPECT_EQ(completes, 2);
}

TEST_F(TweenTest, RealTimeTweensRunWhileTheGameIsPaused) {
  Holder* p = h;
  float real = 0.0f;
  // SetUpdate(true) puts the tween on unscaled time, so a time scale of 0 does not stop it. The
  // same choice is the third argument of DelayedCall below.
  Tw::To<float>(p, [&] { return real; }, [&](float v) { real = v; }, 1.0f, 1.0f).SetEase(Ease::Linear).SetUpdate(true);
  FloatTo(1.0f, 1.0f).SetEase(Ease::Linear);
  bool delayedReal = false, delayedGame = false;
  Tweens::DelayedCall(0.5f, [&] { delayedReal = true; }, true);
  Tweens::DelayedCall(0.5f, [&] { delayedGame = true; });
  Time::SetTimeScale(0.0f);
  // Half a second of real time passes while game time stands still: the real-time tween is half
  // done and its delayed call has fired, but the game-time pair has not moved.
  Frames(2);
  EXPECT_FLOAT_EQ(real, 0.5f);
  EXPECT_EQ(h->value, 0.0f);
  EXPECT_TRUE(delayedReal);
  EXPECT_FALSE(delayedGame);
  Time::SetTimeScale(1.0f);
  // Game time counts only from here, so the paused half second is not caught up: the game tween
  // reaches 0.5, not 1, and the delayed call fires now.
  Frames(2);
  EXPECT_TRUE(delayedGame);
  EXPECT_FLOAT_EQ(h->value, 0.5f);
}

TEST_F(TweenTest, LoopsEndOnTheRightValue) {
  struct Case {
    int loops;
    LoopType type;
    float mid;  // value at 0.75 s (second loop, half-way)
    float end;
  };
  // A yoyo with an even number of loops ends back at the start value, one with an odd number at
  // the target. At 0.75 s both types read 5 in their second loop, so it is the end value that
  // tells them apart; the single loop has already finished at 10.
  const Case cases[] = {
      {1, LoopType::Restart, 10.0f, 10.0f},
      {2, LoopType::Restart, 5.0f, 10.0f},
      {2, LoopType::Yoyo, 5.0f, 0.0f},
      {3, LoopType::Yoyo, 5.0f, 10.0f},
  };
  for (const Case& c : cases) {
    // Each case starts without tweens and from value 0, because the start value is read from the
    // field.
    Tweens::ResetForTests();
    h->value = 0.0f;
    int completes = 0;
    Tween t = FloatTo(10.0f, 0.5f).SetEase(Ease::Linear).SetLoops(c.loops, c.type).OnComplete([&] { ++completes; });
    Frames(3);
    EXPECT_FLOAT_EQ(h->value, c.mid) << c.loops;
    // Brings the total to 1.75 s, past the 1.5 s that the longest case, three loops of 0.5 s,
    // needs. The extra time also shows that OnComplete is not repeated.
    Frames(4);
    EXPECT_EQ(h->value, c.end) << c.loops;
    EXPECT_EQ(completes, 1) << c.loops;
    EXPECT_FALSE(t.IsActive());
  }
}

TEST_F(TweenTest, EndlessLoopsNeverComplete) {
  int completes = 0;
  // A loop count of -1 means no end, so OnComplete has no moment to fire, not even when the tween
  // is finished by hand below.
  Tween t = FloatTo(10.0f, 0.5f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo).OnComplete([&] { ++completes; });
  // 41 frames make 10.25 s, which is 20 full loops of 0.5 s and half of the next. Counted from 0
  // that is loop 20, an even one, so the yoyo is running forwards and passes 5 on its way to 10.
  Frames(41);
  EXPECT_TRUE(t.IsActive());
  EXPECT_FLOAT_EQ(h->value, 5.0f);  // 10.25 s: half-way through loop 20
  EXPECT_EQ(completes, 0);
  // Complete still ends an endless tween. During this forward loop the value goes to 10 and the
  // handle becomes inactive, but the callback stays silent.
  t.Complete();
  EXPECT_EQ(h->value, 10.0f);
  EXPECT_EQ(completes, 0);
  EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, IntTweensRoundHalfAwayFromZeroAndEndExactly) {
  struct Case {
    int from, to;
    std::vector<int> frames;  // after each 0.25 s of a 1 s linear tween
  };
  // Halves go away from zero on both sides: 2.5 becomes 3 and -2.5 becomes -3. Truncation would
  // give 2 and -2. The last case has equal ends and must hold its value without drifting.
  const Case cases[] = {
      {0, 10, {3, 5, 8, 10}},   // 2.5 -> 3, 7.5 -> 8
      {0, -10, {-3, -5, -8, -10}},
      {1, 2, {1, 2, 2, 2}},     // 1.25, 1.5 -> 2, 1.75
      {5, 5, {5, 5, 5, 5}},
  };
  for (const Case& c : cases) {
    Tweens::ResetForTests();
    h->count = c.from;
    Holder* p = h;
    Tw::To<int>(p, [p] { return p->count; }, [p](int v) { p->count = v; }, c.to, 1.0f).SetEase(Ease::Linear);
    for (size_t i = 0; i < c.frames.size(); ++i) {
      Frames(1);
      EXPECT_EQ(h->count, c.frames[i]) << c.from << "->" << c.to << " frame " << i;
    }
  }
  // Overshooting eases still land on the end value.
  h->count = 0;
  Holder* p = h;
  // The duration of 0.6 s is no multiple of the frame, so the third frame, at 0.75 s, passes the
  // end. The elastic swing above the target must not be left in the rounded result. The tween of
  // the last case above has finished by now and no longer writes count.
  Tw::To<int>(p, [p] { return p->count; }, [p](int v) { p->count = v; }, 7, 0.6f).SetEase(Ease::OutElastic);
  Frames(3);
  EXPECT_EQ(h->count, 7);
}

// Each value type is mixed part by part. At half time (0,0) to (4,-4) gives (2,-2), (1,1,1) to
// (3,3,3) gives (2,2,2), and white fading to zero has an alpha of 0.5.
TEST_F(TweenTest, VectorAndColourValueTweens) {
  Vector2 v2;
  Vector3 v3(1, 1, 1);
  Holder* p = h;
  Tw::To<Vector2>(p, [&] { return v2; }, [&](Vector2 v) { v2 = v; }, Vector2(4, -4), 1.0f).SetEase(Ease::Linear);
  Tw::To<Vector3>(p, [&] { return v3; }, [&](Vector3 v) { v3 = v; }, Vector3(3, 3, 3), 1.0f).SetEase(Ease::Linear);
  Tw::To<Color>(p, [p] { return p->color; }, [p](Color c) { p->color = c; }, Color(0, 0, 0, 0), 1.0f)
      .SetEase(Ease::Linear);
  Frames(2);
  EXPECT_TRUE(v2 == Vector2(2, -2));
  EXPECT_TRUE(v3 == Vector3(2, 2, 2));
  EXPECT_FLOAT_EQ(h->color.a, 0.5f);
  Frames(2);
  EXPECT_EQ(v2.x, 4.0f);
  EXPECT_EQ(h->color.r, 0.0f);

  // Fade changes alpha only, reading the colour fresh each step.
  h->color = Color(1, 0, 0, 1);
  Tw::Fade(p, [p] { return p->color; }, [p](Color c) { p->color = c; }, 0.0f, 1.0f).SetEase(Ease::Linear);
  Frames(1);
  // If the fade wrote back a whole colour remembered from its start, green would return to 0 on
  // the next frame. It must read the current colour and replace only the alpha.
  h->color.g = 1.0f;  // someone else tints it meanwhile
  Frames(1);
  EXPECT_FLOAT_EQ(h->color.a, 0.5f);
  EXPECT_EQ(h->color.g, 1.0f);
}

TEST_F(TweenTest, TweenMadeBeforeThePhaseAdvancesThatFrameOneMadeDuringItNext) {
  FloatTo(1.0f, 1.0f).SetEase(Ease::Linear);
  Frames(1);
  EXPECT_FLOAT_EQ(h->value, 0.25f);

  float second = 0.0f;
  Holder* p = h;
  // A delay of 0 still waits for the tweens phase, which makes it a handy way to create a tween in
  // the middle of that phase.
  Tweens::DelayedCall(0.0f, [&, p] {
    Tw::To<float>(p, [&] { return second; }, [&](float v) { second = v; }, 1.0f, 1.0f).SetEase(Ease::Linear);
  });
  Frames(1);  // the delayed call runs during the tweens phase
  // The new tween is not advanced in the phase that created it. Otherwise second would already be
  // 0.25 here, and the result would depend on the order in which tweens are walked.
  EXPECT_EQ(second, 0.0f);
  Frames(1);
  EXPECT_FLOAT_EQ(second, 0.25f);
}

TEST_F(TweenTest, StartValuesAreReadWhenTheTweenStarts) {
  h->value = 0.0f;
  // The getter is called when the delay is over, not when the tween is built. After two frames the
  // 0.5 s delay is just used up, so the tween starts from 6 with no time run; half a second later
  // it is at 6 + (10 - 6) * 0.5 = 8. A start value read at creation would give 5.
  FloatTo(10.0f, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f);
  Frames(1);
  h->value = 6.0f;  // moved during the delay
  Frames(1);        // delay over: starts from 6
  EXPECT_EQ(h->value, 6.0f);
  Frames(2);
  EXPECT_FLOAT_EQ(h->value, 8.0f);
}

TEST_F(TweenTest, DelayedCalls) {
  std::vector<std::string> log;
  Tweens::DelayedCall(0.5f, [&] { log.push_back("half"); });
  // A negative delay acts like zero: the call waits for the next tweens phase and never runs
  // inside DelayedCall itself.
  Tweens::DelayedCall(-1.0f, [&] { log.push_back("now"); });
  Tween killed = Tweens::DelayedCall(0.25f, [&] { log.push_back("killed"); });
  // The token records the object's current life. BumpLife below makes it stale, so the call is
  // dropped although the object still exists.
  Tweens::DelayedCall(0.25f, [&] { log.push_back("bound"); }, false, LifeToken::Of(obj));
  EXPECT_TRUE(log.empty());  // even s <= 0 waits for the tweens phase
  killed.Kill();
  obj->BumpLife();  // the object went back to its pool
  Frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"now"}));
  Frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"now", "half"}));
  // By now 1.5 s have passed, well beyond every delay. The count of 0 shows that the killed and
  // the stale call were removed too, not merely kept from firing.
  Frames(4);
  EXPECT_EQ(log.size(), 2u);
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, LifeTokenEndsTweenSilently) {
  int completes = 0;
  // One frame takes the value to 2.5. Once the life is bumped the tween writes nothing more and
  // skips OnComplete, so a pooled object's next user is not moved by the previous user's tween.
  Tween t = FloatTo(10.0f, 1.0f).SetEase(Ease::Linear).SetLife(LifeToken::Of(obj)).OnComplete([&] { ++completes; });
  Frames(1);
  obj->BumpLife();
  Frames(4);
  EXPECT_FLOAT_EQ(h->value, 2.5f);
  EXPECT_EQ(completes, 0);
  EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, DestroyedTargetEndsSilently) {
  int completes = 0, updates = 0;
  Holder* p = h;
  bool setterAfterDeath = false;
  bool dead = false;
  // The setter records any call made after the target's death, so a late write shows up as a
  // failed check.
  Tween t = Tw::To<float>(
                p, [p] { return p->value; },
                [p, &dead, &setterAfterDeath](float v) {
                  if (dead) setterAfterDeath = true;
                  p->value = v;
                },
                1.0f, 1.0f)
                .OnUpdate([&] { ++updates; })
                .OnComplete([&] { ++completes; });
  Transform* tr = obj->transform();
  // A second tween on the transform covers the built-in transform kinds, which end with the object
  // just as the hand-made setter does.
  Tween move = Tw::LocalMove(tr, Vector3(5, 0, 0), 1.0f).OnComplete([&] { ++completes; });
  Frames(1);
  // Capturing starts just before the destruction, so the count of zero at the end covers the
  // destruction and the frames after it.
  LogCapture logs;
  Object::DestroyImmediate(obj);
  dead = true;
  Frames(4);
  EXPECT_FALSE(setterAfterDeath);
  // The single update comes from the one frame before the object was destroyed.
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(completes, 0);
  EXPECT_FALSE(t.IsActive());
  EXPECT_FALSE(move.IsActive());
  EXPECT_EQ(logs.Count(LogLevel::Error) + logs.Count(LogLevel::Exception), 0);
}

// Targets are matched by pointer identity. The transform, the component and the object belong
// together but count as three separate targets, so killing the tweens of one leaves those of the
// others running.
TEST_F(TweenTest, KillAllKillsTweensMadeOnExactlyThatTarget) {
  Transform* tr = obj->transform();
  int completes = 0;
  Tw::LocalMove(tr, Vector3(4, 0, 0), 1.0f).OnComplete([&] { ++completes; });
  Tw::Scale(tr, 2.0f, 1.0f);
  FloatTo(1.0f, 1.0f);  // on the component, not the transform
  // A delayed call has no target of its own; SetTarget gives it one, so that KillAll(obj) can find
  // it later.
  Tween onObject = Tweens::DelayedCall(1.0f, [] {}).SetTarget(obj);
  EXPECT_EQ(Tweens::CountOf(tr), 2);
  // With true as second argument the tweens are completed before they go, so position and scale
  // stand at their end values although no frame has run. The result is the number of tweens
  // killed.
  EXPECT_EQ(Tweens::KillAll(tr, true), 2);
  EXPECT_EQ(tr->localPosition().x, 4.0f);
  EXPECT_EQ(tr->localScale().y, 2.0f);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(Tweens::CountOf(h), 1);
  EXPECT_TRUE(onObject.IsActive());
  EXPECT_EQ(Tweens::KillAll(h), 1);
  EXPECT_EQ(Tweens::KillAll(obj), 1);
  EXPECT_EQ(Tweens::ActiveCount(), 0);
  EXPECT_EQ(Tweens::KillAll(nullptr), 0);
}

TEST_F(TweenTest, TransformKindsEndExactly) {
  Transform* tr = obj->transform();
  Object* parent = Object::Create("parent");
  parent->transform()->SetLocalPosition(Vector3(10, 0, 0));
  // False keeps the local pose, so the child's world position becomes the parent's (10,0,0). Move
  // works in world space: the target (12,3,0) ends as local (2,3,0).
  obj->transform()->SetParent(parent->transform(), false);
  Tw::Move(tr, Vector3(12, 3, 0), 1.0f);
  // Angles are read back in the range 0 to 360, so half of the -10 degree turn shows as 355 and
  // not as -5.
  Tw::LocalRotateZ(tr, 350.0f, 1.0f).SetEase(Ease::Linear);  // shortest: -10 degrees
  Tw::Scale(tr, Vector3(2, 3, 1), 1.0f).SetEase(Ease::OutBack);
  Frames(2);
  EXPECT_NEAR(tr->localEulerAngles().z, 355.0f, 1e-3f);
  Frames(2);
  EXPECT_TRUE(tr->position() == Vector3(12, 3, 0));
  EXPECT_TRUE(tr->localPosition() == Vector3(2, 3, 0));
  EXPECT_NEAR(tr->localEulerAngles().z, 350.0f, 1e-3f);
  EXPECT_EQ(tr->localScale().x, 2.0f);
  EXPECT_EQ(tr->localScale().y, 3.0f);

  // Axis moves leave the other axes to whoever else moves them.
  Tw::LocalMoveX(tr, 0.0f, 1.0f);
  // Runs together with the x move from (2,3,0). If either wrote all three axes from its own start,
  // it would undo the other's progress and the pair would not meet at zero.
  Tw::LocalMoveY(tr, 0.0f, 1.0f);
  Frames(4);
  EXPECT_TRUE(tr->localPosition() == Vector3(0, 0, 0));

  // Rotation to a target the long way round is taken the short way.
  tr->SetLocalRotation(Quaternion::Euler(0, 0, 10));
  // From 10 to 300 degrees is +290 one way and -70 the other. The short way is at 10 - 35 = -25
  // half-way, which reads as 335.
  Tw::LocalRotate(tr, Vector3(0, 0, 300), 1.0f).SetEase(Ease::Linear);
  Frames(2);
  EXPECT_NEAR(tr->localEulerAngles().z, 335.0f, 1e-2f);
  Frames(2);
  EXPECT_TRUE(tr->localRotation() == Quaternion::Euler(0, 0, 300));

  // Without the shortest way a z tween spins the whole difference.
  tr->SetLocalRotation(Quaternion::identity());
  std::vector<float> angles;
  // The last argument turns the shortest way off. 720 degrees in four frames is 180 per frame:
  // 180, 360, 540 and 720. OnUpdate runs after the new rotation is set, so each entry shows its
  // own frame.
  Tw::LocalRotateZ(tr, 720.0f, 1.0f, false).SetEase(Ease::Linear).OnUpdate([&] {
    angles.push_back(tr->localEulerAngles().z);
  });
  Frames(4);
  // Only the first and third entries are checked below. The other two are full turns, which
  // rounding may show as either 0 or 360.
  ASSERT_EQ(angles.size(), 4u);
  EXPECT_NEAR(angles[0], 180.0f, 1e-2f);  // 180
  EXPECT_NEAR(angles[2], 180.0f, 1e-2f);  // 540
}

TEST_F(TweenTest, PunchReturnsExactlyToTheStart) {
  Transform* tr = obj->transform();
  tr->SetLocalScale(Vector3(1.5f, 1.5f, 1));
  tr->SetLocalPosition(Vector3(0.3f, -2, 0));
  Tw::PunchScale(tr, Vector3(0.5f, 0.5f, 0), 1.0f, 10, 1.0f);
  Tw::PunchPosition(tr, Vector3(1, 0, 0), 1.0f, 3, 0.5f);
  float maxDev = 0.0f, minDev = 0.0f;
  // Sixty steps of 1/60 s may add up to slightly less than 1 s in floats, so one more frame
  // follows the loop to make sure that both punches have ended.
  for (int i = 0; i < 60; ++i) {
    Engine::Get().RunFrame(1.0f / 60);
    maxDev = std::max(maxDev, tr->localPosition().x - 0.3f);
    minDev = std::min(minDev, tr->localPosition().x - 0.3f);
  }
  Frames(1);
  EXPECT_EQ(tr->localScale().x, 1.5f);
  EXPECT_EQ(tr->localScale().z, 1.0f);
  EXPECT_EQ(tr->localPosition().x, 0.3f);
  EXPECT_EQ(tr->localPosition().y, -2.0f);
  // The punch has to swing clearly to the front and also past the start to the back. Without these
  // checks a punch that never moved would pass the exact end checks above.
  EXPECT_GT(maxDev, 0.3f);
  EXPECT_LT(minDev, 0.0f);
  EXPECT_GT(-minDev, 0.0f);
  // Half is the expected ratio for an elasticity of 0.5; the limit of 0.6 leaves room for frames
  // that miss the exact peaks.
  EXPECT_LT(-minDev, maxDev * 0.6f);  // backward lobes halved by the elasticity
}

TEST_F(TweenTest, ShakeStaysWithinStrengthAndRestoresTheStart) {
  // A fixed seed makes the random offsets the same in each run, so a failure can be repeated.
  Random::Seed(7);
  Transform* tr = obj->transform();
  tr->SetLocalPosition(Vector3(1, 2, 3));
  Tw::ShakePosition(tr, 1.0f, 0.5f);
  bool moved = false;
  for (int i = 0; i < 60; ++i) {
    Engine::Get().RunFrame(1.0f / 60);
    Vector3 d = tr->localPosition() - Vector3(1, 2, 3);
    // The small margin covers rounding when the start position is added and subtracted again. The
    // shake stays in the xy plane, so z must match without any margin.
    EXPECT_LE(d.magnitude(), 0.5f + 1e-5f);
    EXPECT_EQ(d.z, 0.0f);
    // Remembers that something happened, since a shake that does nothing would keep within every
    // limit.
    if (d.magnitude() > 0.01f) moved = true;
  }
  Frames(1);
  EXPECT_TRUE(moved);
  EXPECT_EQ(tr->localPosition(), Vector3(1, 2, 3));
  EXPECT_EQ(tr->localPosition().x, 1.0f);
}

TEST_F(TweenTest, TypingNeverShowsPartOfATag) {
  const std::string text = "Xin <color=#ff0000>chào</color> bạn<b>!</b>";
  // Tags count for nothing and a UTF-8 character counts once, whatever its length in bytes: "Xin "
  // is 4, "chào" 4, the space 1, "bạn" 3 and "!" 1, together 13.
  EXPECT_EQ(Tw::VisibleCharacters(text), 13);
  EXPECT_EQ(Tw::TypedPrefix(text, 0), "");
  // Tags that directly follow the last shown character come along with it. That is why 4
  // characters already include the opening colour tag and 8 include the closing one.
  EXPECT_EQ(Tw::TypedPrefix(text, 4), "Xin <color=#ff0000>");
  EXPECT_EQ(Tw::TypedPrefix(text, 5), "Xin <color=#ff0000>c");
  EXPECT_EQ(Tw::TypedPrefix(text, 8), "Xin <color=#ff0000>chào</color>");
  EXPECT_EQ(Tw::TypedPrefix(text, 11), "Xin <color=#ff0000>chào</color> bạ");
  EXPECT_EQ(Tw::TypedPrefix(text, 12), "Xin <color=#ff0000>chào</color> bạn<b>");
  EXPECT_EQ(Tw::TypedPrefix(text, 13), text);
  EXPECT_EQ(Tw::TypedPrefix("a < b", 2), "a ");  // a lone '<' is a character
  EXPECT_EQ(Tw::VisibleCharacters("a < b"), 5);

  std::vector<std::string> seen;
  Holder* p = h;
  Tw::Typing(p, [&](const std::string& s) { seen.push_back(s); }, text, 1.0f).SetEase(Ease::Linear);
  // 70 frames of 1/60 s run past the 1 s duration, so the last text seen must be the full one.
  for (int i = 0; i < 70; ++i) Engine::Get().RunFrame(1.0f / 60);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), text);
  size_t prevLen = 0;
  // Each snapshot is checked against the full text. For the last one text[s.size()] reads the
  // terminating zero, which std::string allows. A byte of the form 10xxxxxx at that place would
  // mean that the cut fell inside a character.
  for (const std::string& s : seen) {
    EXPECT_EQ(text.compare(0, s.size(), s), 0) << s;  // a prefix, in order
    EXPECT_GE(s.size(), prevLen);
    prevLen = s.size();
    // Never inside a tag: every '<' that opens a tag is closed.
    size_t open = s.rfind('<');
    if (open != std::string::npos && open + 1 < text.size() && text[open + 1] != ' ') {
      EXPECT_NE(s.find('>', open), std::string::npos) << s;
    }
    // Never half a UTF-8 character.
    EXPECT_NE(static_cast<unsigned char>(text[s.size()]) & 0xC0, 0x80) << s;
  }
}

TEST_F(TweenTest, SequencePlaysAppendJoinInsertIntervalsAndCallbacksInOrder) {
  std::vector<std::string> log;
  float a = 0, b = 0, c = 0;
  Holder* p = h;
  // Builds a member that logs its name with "+" on start and "-" on completion, so one list shows
  // the order of all events. The value pointer is captured by value, as the parameter itself is
  // gone when the tween runs.
  auto make = [&](float* v, float to, float d, const char* name) {
    return Tw::To<float>(p, [v] { return *v; }, [v](float x) { *v = x; }, to, d)
        .SetEase(Ease::Linear)
        .OnStart([&log, name] { log.push_back(std::string(name) + "+"); })
        .OnComplete([&log, name] { log.push_back(std::string(name) + "-"); });
  };
  int completes = 0;
  Sequence s = Tw::Sequence();
  // The times on the right are those before PrependInterval moves everything by 0.25 s. In the
  // finished sequence a runs from 0.25 to 0.75, b from 0.25 to 1.25, the callback sits at 1.25 and
  // c runs from 1.75 to 2.25. Join starts b together with a, and the next append goes behind the
  // longer of the two.
  s.Append(make(&a, 1, 0.5f, "a"))                          // 0 .. 0.5
      .Join(make(&b, 1, 1.0f, "b"))                         // 0 .. 1
      .AppendCallback([&] { log.push_back("cb@1"); })       // 1
      .AppendInterval(0.5f)                                 // 1 .. 1.5
      .Append(make(&c, 2, 0.5f, "c"))                       // 1.5 .. 2
      .Insert(0.25f, Tweens::DelayedCall(0.0f, [&] { log.push_back("ins@.25"); }))
      .PrependInterval(0.25f);                              // everything 0.25 later
  s.OnComplete([&] { ++completes; });
  EXPECT_FLOAT_EQ(s.duration(), 2.25f);
  EXPECT_EQ(Tweens::ActiveCount(), 1);  // members belong to the sequence

  Frames(1);  // 0.25
  // The clock stands exactly on the start of a and b: both have started, but no time has run in
  // them yet, so a is still 0.
  EXPECT_EQ(log, (std::vector<std::string>{"a+", "b+"}));
  EXPECT_EQ(a, 0.0f);
  Frames(1);  // 0.5
  EXPECT_FLOAT_EQ(a, 0.5f);
  EXPECT_FLOAT_EQ(b, 0.25f);
  EXPECT_EQ(log.back(), "ins@.25");
  Frames(2);  // 1.0
  EXPECT_EQ(a, 1.0f);
  EXPECT_FLOAT_EQ(b, 0.75f);
  Frames(1);  // 1.25
  EXPECT_EQ(b, 1.0f);
  // The end of b and the callback fall on the same moment. The member finishes first, so a
  // callback appended after it finds the final value.
  EXPECT_EQ(log, (std::vector<std::string>{"a+", "b+", "ins@.25", "a-", "b-", "cb@1"}));
  Frames(2);  // 1.75: interval, c just starting
  EXPECT_EQ(c, 0.0f);
  Frames(1);  // 2.0
  EXPECT_FLOAT_EQ(c, 1.0f);
  EXPECT_EQ(completes, 0);
  Frames(1);  // 2.25
  EXPECT_EQ(c, 2.0f);
  EXPECT_EQ(completes, 1);
  EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, SequenceLoopsRewindOrPlayBack) {
  // One loop lasts 1 s, x in the first half and y in the second, with the callback at the very
  // end. At 1.25 s Restart is a quarter second into a new forward pass (x = 2, y back at 0), while
  // Yoyo stands at the 0.75 s point on the way back (x = 4, y = 4).
  for (LoopType type : {LoopType::Restart, LoopType::Yoyo}) {
    Tweens::ResetForTests();
    float x = 0, y = 0;
    Holder* p = h;
    int callbacks = 0;
    Sequence s = Tw::Sequence()
                     .Append(Tw::To<float>(p, [&] { return x; }, [&](float v) { x = v; }, 4, 0.5f).SetEase(Ease::Linear))
                     .Append(Tw::To<float>(p, [&] { return y; }, [&](float v) { y = v; }, 8, 0.5f).SetEase(Ease::Linear))
                     .AppendCallback([&] { ++callbacks; });
    s.SetLoops(2, type);
    Frames(3);  // 0.75
    EXPECT_EQ(x, 4.0f);
    EXPECT_FLOAT_EQ(y, 4.0f);
    EXPECT_EQ(callbacks, 0);
    Frames(2);  // 1.25: the first loop's callback has fired
    EXPECT_EQ(callbacks, 1);
    if (type == LoopType::Restart) {
      EXPECT_FLOAT_EQ(x, 2.0f);
      EXPECT_EQ(y, 0.0f);  // rewound to its start
    } else {
      EXPECT_EQ(x, 4.0f);
      EXPECT_FLOAT_EQ(y, 4.0f);  // playing back
    }
    Frames(3);
    EXPECT_FALSE(s.IsActive());
    if (type == LoopType::Restart) {
      EXPECT_EQ(x, 4.0f);
      EXPECT_EQ(y, 8.0f);
      EXPECT_EQ(callbacks, 2);
    } else {
      // The backward pass takes both values to their starts and does not fire the callback again,
      // so it has run once, against twice for Restart.
      EXPECT_EQ(x, 0.0f);
      EXPECT_EQ(y, 0.0f);
      EXPECT_EQ(callbacks, 1);
    }
  }
}

TEST_F(TweenTest, KillingASequenceKillsItsMembersAndSkipsItsCallbacks) {
  bool called = false;
  int completes = 0;
  Tween member = FloatTo(1.0f, 1.0f);
  Sequence s = Tw::Sequence().Append(member).AppendCallback([&] { called = true; });
  s.OnComplete([&] { ++completes; });
  Frames(1);
  // The value is noted rather than calculated, since the test is only about it staying put after
  // the kill. The six frames that follow would take the sequence past its end.
  float at = h->value;
  s.Kill();
  Frames(6);
  EXPECT_EQ(h->value, at);
  EXPECT_FALSE(called);
  EXPECT_EQ(completes, 0);
  // A started sequence cannot be changed.
  Sequence t = Tw::Sequence().AppendInterval(1.0f);
  // One frame is enough to start the sequence, and from then on its timeline is fixed: Append logs
  // a warning and the sequence can still be completed as before.
  Frames(1);
  LogCapture logs;
  t.Append(FloatTo(2.0f, 1.0f));
  EXPECT_TRUE(logs.Contains(LogLevel::Warning, "already started"));
  t.Complete();
  EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, CallbackExceptionsAreLoggedAndTheTweenGoesOn) {
  LogCapture logs;
  int completes = 0;
  // OnUpdate throws from the first frame on, yet the value reaches 1 on the second. The third
  // frame shows that a completion callback that threw is not tried again.
  Tween t = FloatTo(1.0f, 0.5f)
                .OnUpdate([] { throw std::runtime_error("update broke"); })
                .OnComplete([&] {
                  ++completes;
                  throw std::runtime_error("complete broke");
                });
  Frames(3);
  EXPECT_EQ(h->value, 1.0f);
  EXPECT_EQ(completes, 1);
  EXPECT_TRUE(logs.Contains(LogLevel::Exception, "update broke"));
  EXPECT_TRUE(logs.Contains(LogLevel::Exception, "complete broke"));
  EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, PauseHoldsAndPlayResumes) {
  Tween t = FloatTo(1.0f, 1.0f).SetEase(Ease::Linear);
  Frames(1);
  t.Pause();
  EXPECT_TRUE(t.IsActive());
  // A paused tween is still active, as it can go on, but it is not playing. The second spent in
  // pause does not count: one frame before it and three after it make up the full duration.
  EXPECT_FALSE(t.IsPlaying());
  Frames(4);
  EXPECT_FLOAT_EQ(h->value, 0.25f);
  t.Play();
  Frames(3);
  EXPECT_EQ(h->value, 1.0f);
}

TEST_F(TweenTest, ZeroDurationEndsAtTheFirstAdvance) {
  int completes = 0;
  FloatTo(3.0f, 0.0f).OnComplete([&] { ++completes; });
  // Even without a duration nothing is written during the call that builds the tween. The setter
  // and OnComplete wait for the next tweens phase.
  EXPECT_EQ(h->value, 0.0f);
  Frames(1);
  EXPECT_EQ(h->value, 3.0f);
  EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, BadArgumentsAreRefused) {
  LogCapture logs;
  // Refused calls log an error and hand back an inactive handle instead of throwing, so code that
  // chains on the result keeps working.
  EXPECT_FALSE(Tw::Move(obj->transform(), Vector3(std::nanf(""), 0, 0), 1.0f).IsActive());
  EXPECT_FALSE(Tw::Move(nullptr, Vector3(), 1.0f).IsActive());
  EXPECT_FALSE(FloatTo(1.0f, std::nanf("")).IsActive());
  EXPECT_FALSE(Tweens::DelayedCall(1.0f, nullptr).IsActive());
  // A default-made handle refers to no tween. Setters and Kill do nothing on it.
  Tween none;
  none.SetEase(Ease::Linear).Kill();  // inert
  EXPECT_FALSE(none.IsActive());
  EXPECT_TRUE(logs.Contains(LogLevel::Error, "Tween refused"));
}

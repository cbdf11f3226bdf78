/*
 * Checks the engine's scalar, vector, quaternion, matrix and colour maths against values worked
 * out by hand. The helpers SameAngle, SameEuler and Near return gtest assertion results, so a
 * failure prints both operands; SameEuler applies SameAngle to each axis and so inherits its wrap
 * at 360. Rotations are compared either by their angles or by what they do to a vector, depending
 * on whether the angles are unique. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>

#include "engine/math/math.h"

using namespace eng;

namespace eng {
// Readable failure messages (found by argument-dependent lookup).
void PrintTo(const Vector3& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }
void PrintTo(const Color& c, std::ostream* os) { *os << "RGBA(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")"; }
}  // namespace eng

namespace {

// Angles compare modulo 360.
::testing::AssertionResult SameAngle(float a, float b, float tol = 0.01f) {
  // DeltaAngle takes the shorter way round, so 359.995 and 0 differ by 0.005 and pass the default
  // tolerance, where plain subtraction would give almost 360.
  float d = std::fabs(Mathf::DeltaAngle(a, b));
  if (d <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << a << " vs " << b;
}

::testing::AssertionResult SameEuler(Vector3 got, Vector3 want, float tol = 0.01f) {
  // Compares axis by axis, so two different triples that describe the same rotation fail here.
  // Where that can happen, compare the quaternions or a rotated vector.
  if (SameAngle(got.x, want.x, tol) && SameAngle(got.y, want.y, tol) && SameAngle(got.z, want.z, tol))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << got.x << ", " << got.y << ", " << got.z << ") vs (" << want.x
                                       << ", " << want.y << ", " << want.z << ")";
}

::testing::AssertionResult Near(Vector3 a, Vector3 b, float tol = 1e-4f) {
  // The tolerance limits the length of the difference vector, not each component by itself.
  if ((a - b).magnitude() <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                       << b.y << ", " << b.z << ")";
}

}  // namespace

TEST(MathClamp, NormalAndInvertedBounds) {
  struct Case { float v, min, max, want; };
  const Case cases[] = {
      {5, 0, 10, 5},   {-1, 0, 10, 0},  {11, 0, 10, 10}, {0, 0, 0, 0},
      // Inverted bounds: below min gives min, otherwise above max gives max.
      {-1, 0, -5, 0},  {3, 0, -5, -5},  {-7, 0, -5, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Mathf::Clamp(c.v, c.min, c.max), c.want) << c.v << " in [" << c.min << ", " << c.max << "]";
    // The integer overload must agree with the float one. Each value in the table is a whole
    // number, so the casts lose nothing.
    EXPECT_EQ(Mathf::Clamp(static_cast<int>(c.v), static_cast<int>(c.min), static_cast<int>(c.max)),
              static_cast<int>(c.want));
  }
  EXPECT_EQ(Mathf::Clamp01(1.5f), 1.0f);
  EXPECT_EQ(Mathf::Clamp01(-0.5f), 0.0f);
}

TEST(MathScalar, WrapAndDeltaAngle) {
  EXPECT_FLOAT_EQ(Mathf::WrapAngle360(-90.0f), 270.0f);
  EXPECT_FLOAT_EQ(Mathf::WrapAngle360(720.0f), 0.0f);
  // Near 360 neighbouring floats lie about 0.00003 apart, so -1e-7 + 360 rounds to 360 itself. The
  // wrap has to catch that to keep its result below 360.
  EXPECT_LT(Mathf::WrapAngle360(-1e-7f), 360.0f);
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(350.0f, 10.0f), 20.0f);
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(10.0f, 350.0f), -20.0f);
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(0.0f, 180.0f), 180.0f);
  // Equal ends would divide by zero; the answer is fixed at 0.
  EXPECT_FLOAT_EQ(Mathf::InverseLerp(2.0f, 2.0f, 5.0f), 0.0f);
  EXPECT_FLOAT_EQ(Mathf::Lerp(0.0f, 10.0f, 2.0f), 10.0f);
  EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(0.0f, 10.0f, 2.0f), 20.0f);
}

TEST(MathMoveTowards, ReachesTargetNeverNaN) {
  EXPECT_EQ(Mathf::MoveTowards(0.0f, 1.0f, 0.25f), 0.25f);
  EXPECT_EQ(Mathf::MoveTowards(0.0f, 1.0f, 5.0f), 1.0f);
  EXPECT_EQ(Mathf::MoveTowards(1.0f, -1.0f, 0.5f), 0.5f);

  Vector3 p{1, 2, 3};
  Vector3 same = Vector3::MoveTowards(p, p, 0.0f);  // distance 0 with a 0 step
  // Normalizing a zero distance would compute 0 / 0, and the NaN would then spread through every
  // later position.
  EXPECT_FALSE(std::isnan(same.x));
  EXPECT_EQ(same, p);
  EXPECT_EQ(Vector3::MoveTowards({0, 0, 0}, {3, 4, 0}, 10.0f), Vector3(3, 4, 0));
  // The distance is 5 and the step 2.5, so the point gets exactly half way. The step of 10 above
  // overshoots and must land on the target itself.
  EXPECT_TRUE(Near(Vector3::MoveTowards({0, 0, 0}, {3, 4, 0}, 2.5f), {1.5f, 2.0f, 0}));
  Vector2 q = Vector2::MoveTowards({1, 1}, {1, 1}, 0.0f);
  EXPECT_FALSE(std::isnan(q.x));
  EXPECT_EQ(Vector2::MoveTowards({0, 0}, {0, 2}, 0.5f), Vector2(0, 0.5f));
}

TEST(MathVector, NormalizeThresholdAndAngles) {
  // A length this small counts as zero, so the result is the zero vector rather than a direction
  // made of rounding noise.
  EXPECT_EQ(Vector3(1e-6f, 0, 0).normalized(), Vector3::zero());
  EXPECT_TRUE(Near(Vector3(0, 3, 4).normalized(), {0, 0.6f, 0.8f}));
  EXPECT_FLOAT_EQ(Vector2::Angle({1, 0}, {0, 1}), 90.0f);
  EXPECT_FLOAT_EQ(Vector2::Angle({0, 0}, {0, 1}), 0.0f);
  EXPECT_FLOAT_EQ(Vector2::SignedAngle({1, 0}, {0, -1}), -90.0f);
  // Reflection is v - 2(v·n)n: the dot product is -1, so (1, -1) + 2 * (0, 1) = (1, 1).
  EXPECT_EQ(Vector2::Reflect({1, -1}, {0, 1}), Vector2(1, 1));
}

TEST(MathSlerp, DirectionSlerpsLengthLerps) {
  Vector3 mid = Vector3::Slerp({1, 0, 0}, {0, 2, 0}, 0.5f);
  // The lengths 1 and 2 blend to 1.5 while the direction turns 45 of the 90 degrees. A straight
  // lerp would give (0.5, 1, 0), about 1.12 long.
  EXPECT_NEAR(mid.magnitude(), 1.5f, 1e-5f);
  EXPECT_NEAR(Vector3::Angle(mid, {1, 0, 0}), 45.0f, 1e-3f);
  // t is clamped.
  EXPECT_TRUE(Near(Vector3::Slerp({1, 0, 0}, {0, 2, 0}, 2.0f), {0, 2, 0}));
  EXPECT_TRUE(Near(Vector3::Slerp({1, 0, 0}, {0, 2, 0}, -1.0f), {1, 0, 0}));
  // Opposite directions still turn (no NaN), keeping the interpolated length.
  Vector3 half = Vector3::Slerp({2, 0, 0}, {-2, 0, 0}, 0.5f);
  EXPECT_NEAR(half.magnitude(), 2.0f, 1e-4f);
  // Half way between opposite directions must be perpendicular to both. Which perpendicular is
  // chosen is left open, so y and z are not checked.
  EXPECT_NEAR(half.x, 0.0f, 1e-4f);
  // A zero end falls back to a straight lerp.
  EXPECT_TRUE(Near(Vector3::Slerp({0, 0, 0}, {0, 4, 0}, 0.25f), {0, 1, 0}));
  // t = 1 lands on the end point, direction and length.
  EXPECT_TRUE(Near(Vector3::Slerp({0, 3, 0}, {3, 0, 0}, 1.0f), {3, 0, 0}));
}

TEST(MathQuaternion, EulerRoundTrips) {
  const Vector3 cases[] = {
      {0, 0, 0}, {0, 0, 30}, {0, 0, 359}, {0, 0, 180}, {30, 0, 0}, {0, 45, 0}, {10, 20, 30},
      {300, 200, 100}, {80, 10, 5}, {0, 180, 0}, {45, 90, 270},
  };
  for (Vector3 e : cases) {
    Vector3 back = Quaternion::Euler(e).eulerAngles();
    // Same rotation, and each angle read back in [0, 360).
    EXPECT_EQ(Quaternion::Euler(back), Quaternion::Euler(e)) << e.x << " " << e.y << " " << e.z;
    for (float a : {back.x, back.y, back.z}) {
      EXPECT_GE(a, 0.0f);
      EXPECT_LT(a, 360.0f);
    }
    // x in [-90, 90] and no other representation exists for these, so the angles match.
    EXPECT_TRUE(SameEuler(back, e, 0.05f)) << e.x << " " << e.y << " " << e.z;
  }
}

TEST(MathQuaternion, ZOnlyRotationRoundTripsExactlyEnough) {
  for (float z = 0; z < 360; z += 7.5f) EXPECT_TRUE(SameEuler(Quaternion::Euler(0, 0, z).eulerAngles(), {0, 0, z}));
}

TEST(MathQuaternion, FlipAboutXReadsBackAsYFlip) {
  for (float z : {0.0f, 30.0f, 200.0f, 315.0f}) {
    Vector3 back = Quaternion::Euler(180, 0, z).eulerAngles();
    // An x of 180 lies outside the range read back, so the flip moves to y. For z = 30 the
    // expected -150 matches 210, since SameEuler compares modulo 360.
    EXPECT_TRUE(SameEuler(back, {0, 180, z - 180})) << "z=" << z;
  }
}

TEST(MathQuaternion, GimbalLockKeepsTheRotation) {
  // With x at 90 or -90, y and z turn about the same axis and their split is not unique. Just x is
  // compared directly; the rest is judged by where a test vector ends up.
  for (Vector3 e : {Vector3{90, 30, 0}, Vector3{-90, 10, 20}, Vector3{90, 0, 45}}) {
    Quaternion q = Quaternion::Euler(e);
    Vector3 back = q.eulerAngles();
    EXPECT_TRUE(SameAngle(back.x, e.x, 0.1f));
    EXPECT_TRUE(Near(Quaternion::Euler(back) * Vector3(1, 2, 3), q * Vector3(1, 2, 3), 1e-2f));
  }
}

TEST(MathQuaternion, EulerOrderIsZThenXThenY) {
  Quaternion q = Quaternion::Euler(90, 90, 0);
  // x first turns +z to -y, then y leaves -y alone.
  EXPECT_TRUE(Near(q * Vector3::forward(), {0, -1, 0}));
  Quaternion r = Quaternion::Euler(0, 90, 90);
  // z turns +x to +y first; y then keeps +y.
  EXPECT_TRUE(Near(r * Vector3::right(), {0, 1, 0}));
}

TEST(MathQuaternion, LookRotation) {
  EXPECT_EQ(Quaternion::LookRotation(Vector3::zero()), Quaternion::identity());
  EXPECT_EQ(Quaternion::LookRotation(Vector3::forward()), Quaternion::identity());
  // The last two directions are parallel to the up axis, where a cross product with up is zero and
  // needs a fallback.
  const Vector3 dirs[] = {{1, 0, 0}, {0, 0, -1}, {1, 1, 1}, {-2, 0.5f, 3}, {0, 1, 0}, {0, -1, 0}};
  for (Vector3 d : dirs) {
    Quaternion q = Quaternion::LookRotation(d);
    EXPECT_TRUE(Near(q * Vector3::forward(), d.normalized())) << d.x << " " << d.y << " " << d.z;
    // The up axis stays as close to +y as the direction allows: no roll.
    Vector3 right = q * Vector3::right();
    EXPECT_NEAR(right.y, 0.0f, 1e-4f);
    // The dot product of a quaternion with itself is its squared length, so this demands a unit
    // rotation.
    EXPECT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-5f);
  }
  Quaternion flat = Quaternion::LookRotation({1, 0, 0});
  EXPECT_TRUE(Near(flat * Vector3::up(), {0, 1, 0}));
}

TEST(MathQuaternion, SlerpNlerpAndAngle) {
  Quaternion a = Quaternion::identity(), b = Quaternion::Euler(0, 0, 90);
  EXPECT_NEAR(Quaternion::Angle(a, b), 90.0f, 1e-3f);
  EXPECT_NEAR(Quaternion::Angle(a, Quaternion::Slerp(a, b, 0.5f)), 45.0f, 1e-3f);
  EXPECT_EQ(Quaternion::Slerp(a, b, 3.0f), b);
  EXPECT_EQ(Quaternion::Nlerp(a, b, 0.0f), a);
  // The short way: -q is the same rotation.
  Quaternion nb{-b.x, -b.y, -b.z, -b.w};
  // Without a sign check the blend would go the long way round from a to -b, although -b is the
  // same rotation as b.
  EXPECT_NEAR(Quaternion::Angle(a, Quaternion::Slerp(a, nb, 0.5f)), 45.0f, 1e-3f);
  EXPECT_EQ(Quaternion::RotateTowards(a, b, 30.0f), Quaternion::Euler(0, 0, 30));
  EXPECT_EQ(Quaternion::Inverse(b) * b, Quaternion::identity());
  EXPECT_TRUE(Near(Quaternion::AngleAxis(90, {0, 0, 1}) * Vector3::right(), {0, 1, 0}));
  // A zero axis cannot be normalized, so the result is no rotation.
  EXPECT_EQ(Quaternion::AngleAxis(45, Vector3::zero()), Quaternion::identity());
}

TEST(MathMatrix, TrsAndInverse) {
  Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(0, 0, 90), {2, 2, 1});
  // Scale comes first, then rotation, then translation: (1, 0, 0) becomes (2, 0, 0), then (0, 2,
  // 0), then (1, 4, 3).
  EXPECT_TRUE(Near(m.MultiplyPoint({1, 0, 0}), {1, 4, 3}));
  bool ok = false;
  Matrix4x4 inv = m.Inverse(&ok);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(Near(inv.MultiplyPoint({1, 4, 3}), {1, 0, 0}));
  // A zero scale on z makes the matrix singular. Inverse reports that through the flag, which the
  // call before had set to true.
  Matrix4x4::TRS({}, Quaternion::identity(), {1, 1, 0}).Inverse(&ok);
  EXPECT_FALSE(ok);
  // A 180-degree turn about y mirrors the drawing plane.
  EXPECT_LT(Matrix4x4::TRS({}, Quaternion::Euler(0, 180, 0), Vector3::one()).Det2(), 0.0f);
}

TEST(MathColor, Parse) {
  // An empty want means that the text must be refused. Short forms double each digit, so the last
  // 8 in #F008 becomes 0x88, or 136 of 255.
  struct Case { const char* text; std::optional<Color> want; };
  const Case cases[] = {
      {"#FF0000", Color(1, 0, 0, 1)},
      {"#ff000080", Color(1, 0, 0, 128 / 255.0f)},
      {"#F00", Color(1, 0, 0, 1)},
      {"#F008", Color(1, 0, 0, 0x88 / 255.0f)},
      {"#66331A", Color::FromBytes(0x66, 0x33, 0x1A)},
      {"#FFD200", Color::FromBytes(255, 210, 0)},
      {"red", Color(1, 0, 0, 1)},
      {"White", Color(1, 1, 1, 1)},
      {"yellow", Color::FromBytes(255, 255, 0)},
      {"green", Color::FromBytes(0, 128, 0)},
      {"lime", Color::FromBytes(0, 255, 0)},
      {"", std::nullopt},
      {"#", std::nullopt},
      {"#12345", std::nullopt},
      {"#GG0000", std::nullopt},
      {"FF0000", std::nullopt},
      {"notacolour", std::nullopt},
      {"#FF0000 ", std::nullopt},
  };
  for (const Case& c : cases) {
    auto got = Color::Parse(c.text);
    // Stops on a mismatch, so the comparison below dereferences both optionals only when both hold
    // a colour.
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.text;
    if (got) {
      EXPECT_EQ(*got, *c.want) << c.text;
    }
  }
}

TEST(MathColor, LerpEqualityAndBytes) {
  EXPECT_EQ(Color::Lerp(Color::black(), Color::white(), 0.5f), Color(0.5f, 0.5f, 0.5f, 1));
  EXPECT_EQ(Color::Lerp(Color::black(), Color::white(), 7.0f), Color::white());
  EXPECT_NE(Color(0, 0, 0, 1), Color(0, 0, 0.001f, 1));
  // Red sits in the lowest byte and alpha in the highest, which gives 0xFF0000FF for opaque red.
  EXPECT_EQ(Color(1, 0, 0, 1).ToRGBA32(), 0xFF0000FFu);
  // Each channel is clamped before packing: 2 becomes 255 and -1 becomes 0, so nothing spills into
  // a neighbouring byte.
  EXPECT_EQ(Color(2, -1, 0, 1).ToRGBA32(), 0xFF0000FFu);
}

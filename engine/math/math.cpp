/*
 * Builds, blends and decomposes rotations, composes and inverts 4x4 matrices, and converts colours
 * from text and to packed bytes. Euler and the vector Slerp build their turns with AngleAxis,
 * LookRotation goes through a 3x3 matrix, and both quaternion blends end in Normalize. Rotating a
 * vector and TRS assume a unit quaternion and don't check for one. Angles are degrees at the
 * interface and radians inside. A zero axis, zero forward or singular matrix gives an identity,
 * while text that names no colour gives nullopt.
 */
#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "engine/math/math.h"

namespace eng {

// Turns the direction at an even rate and blends the length separately: (2,0,0) to (0,4,0) at t =
// 0.5 points 45 degrees between them and is 3 long.
Vector3 Vector3::Slerp(Vector3 a, Vector3 b, float t) {
  t = Mathf::Clamp01(t);
  float la = a.magnitude(), lb = b.magnitude();
  // A vector this short has no usable direction, so blend in a straight line rather than divide by
  // its length.
  if (la < 1e-6f || lb < 1e-6f) return LerpUnclamped(a, b, t);
  Vector3 na = a / la, nb = b / lb;
  // Rounding can push the dot of two unit vectors just past 1, where acos returns NaN.
  float dot = Mathf::Clamp(Dot(na, nb), -1.0f, 1.0f);
  float theta = std::acos(dot);
  float len = la + (lb - la) * t;
  // Nearly parallel directions give a cross product too small to use as an axis; a straight blend,
  // renormalised, is as good over so small an angle.
  if (theta < 1e-5f) return LerpUnclamped(na, nb, t).normalized() * len;
  Vector3 axis = Cross(na, nb);
  // Small angles have returned above, so a vanishing cross product here means nearly opposite
  // directions.
  if (axis.sqrMagnitude() < 1e-12f) {
    // Opposite directions: turn about any axis perpendicular to a.
    axis = Cross(na, std::fabs(na.x) < 0.9f ? Vector3::right() : Vector3::up());
  }
  Quaternion q = Quaternion::AngleAxis(theta * t * Mathf::Rad2Deg, axis.normalized());
  return (q * na) * len;
}

// A quaternion stores the sine and cosine of half the angle: 90 degrees about z gives (0, 0,
// 0.707, 0.707).
Quaternion Quaternion::AngleAxis(float deg, Vector3 axis) {
  Vector3 n = axis.normalized();
  // normalized() returns an exact zero for a tiny axis, so comparing with 0 is enough.
  if (n.sqrMagnitude() == 0.0f) return identity();
  float h = deg * Mathf::Deg2Rad * 0.5f;
  float s = std::sin(h);
  return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

// The rightmost factor acts first, so this product order is what makes z apply before x and x
// before y; eulerAngles relies on the same order.
Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
  return AngleAxis(yDeg, Vector3::up()) * AngleAxis(xDeg, Vector3::right()) *
         AngleAxis(zDeg, Vector3::forward());
}

// Expands q * v * inverse(q) into two cross products, which holds only for a unit quaternion; any
// other length also distorts the vector.
Vector3 Quaternion::operator*(Vector3 v) const {
  Vector3 u{x, y, z};
  Vector3 t = Vector3::Cross(u, v) * 2.0f;
  return v + t * w + Vector3::Cross(u, t);
}

Quaternion Quaternion::Normalize(Quaternion q) {
  float m = std::sqrt(Dot(q, q));
  if (m < 1e-12f) return identity();
  return {q.x / m, q.y / m, q.z / m, q.w / m};
}

// The absolute value treats q and -q as one rotation. Above the cutoff the result snaps to 0, so
// rotations less than about 0.16 degrees apart count as equal.
float Quaternion::Angle(Quaternion a, Quaternion b) {
  float d = std::fmin(std::fabs(Dot(a, b)), 1.0f);
  return d > 0.9999990f ? 0.0f : std::acos(d) * 2.0f * Mathf::Rad2Deg;
}

Quaternion Quaternion::Nlerp(Quaternion a, Quaternion b, float t) {
  t = Mathf::Clamp01(t);
  // b and -b are the same rotation; the one on a's side gives the shorter way round.
  if (Dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
  return Normalize({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t});
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
  t = Mathf::Clamp01(t);
  float d = Dot(a, b);
  if (d < 0) { b = {-b.x, -b.y, -b.z, -b.w}; d = -d; }
  // sin(theta) nears 0 here and the weights below would divide by it. It also catches a dot that
  // rounding pushed above 1, which acos can't take.
  if (d > 0.9995f) return Nlerp(a, b, t);
  float theta = std::acos(d);
  float s = std::sin(theta);
  float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
  return Normalize({a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb});
}

// Turns by at most maxDeg: 90 degrees apart with maxDeg 30 is a Slerp at t = 1/3. A negative
// maxDeg gives t below 0, which Slerp clamps, so the rotation stays at `from`.
Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDeg) {
  float angle = Angle(from, to);
  // Also keeps the division below from seeing a zero angle.
  if (angle <= 0.0f) return to;
  return Slerp(from, to, std::fmin(1.0f, maxDeg / angle));
}

namespace {
// Expects a pure rotation, r[row][col], with no scale. Each branch takes the root for a component
// that is sure to be large and divides by it, so s (four times that component) stays away from 0.
// A half turn about x has diagonal (1, -1, -1) and trace -1, so it takes the second branch: s = 4,
// x = 1, w = 0.
Quaternion FromMatrix3(const float r[3][3]) {
  Quaternion q;
  float trace = r[0][0] + r[1][1] + r[2][2];
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2;
    q.w = 0.25f * s;
    q.x = (r[2][1] - r[1][2]) / s;
    q.y = (r[0][2] - r[2][0]) / s;
    q.z = (r[1][0] - r[0][1]) / s;
  } else if (r[0][0] > r[1][1] && r[0][0] > r[2][2]) {
    float s = std::sqrt(1.0f + r[0][0] - r[1][1] - r[2][2]) * 2;
    q.w = (r[2][1] - r[1][2]) / s;
    q.x = 0.25f * s;
    q.y = (r[0][1] + r[1][0]) / s;
    q.z = (r[0][2] + r[2][0]) / s;
  } else if (r[1][1] > r[2][2]) {
    float s = std::sqrt(1.0f + r[1][1] - r[0][0] - r[2][2]) * 2;
    q.w = (r[0][2] - r[2][0]) / s;
    q.x = (r[0][1] + r[1][0]) / s;
    q.y = 0.25f * s;
    q.z = (r[1][2] + r[2][1]) / s;
  } else {
    float s = std::sqrt(1.0f + r[2][2] - r[0][0] - r[1][1]) * 2;
    q.w = (r[1][0] - r[0][1]) / s;
    q.x = (r[0][2] + r[2][0]) / s;
    q.y = (r[1][2] + r[2][1]) / s;
    q.z = 0.25f * s;
  }
  return Quaternion::Normalize(q);
}
}  // namespace

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
  Vector3 f = forward.normalized();
  if (f.sqrMagnitude() == 0.0f) return identity();
  Vector3 r = Vector3::Cross(up, f);
  // The limit is the square of the 1e-5 cutoff in normalized(), so the Normalize below doesn't
  // collapse r to zero.
  if (r.sqrMagnitude() < 1e-10f) {
    // Up is parallel to forward: any perpendicular right will do.
    r = Vector3::Cross(std::fabs(f.y) < 0.9f ? Vector3::up() : Vector3::right(), f);
  }
  r.Normalize();
  // f and r are perpendicular unit vectors, so u is unit length too. It replaces the caller's up,
  // which need not be perpendicular to forward.
  Vector3 u = Vector3::Cross(f, r);
  float m[3][3] = {{r.x, u.x, f.x}, {r.y, u.y, f.y}, {r.z, u.z, f.z}};
  return FromMatrix3(m);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
  Vector3 a = from.normalized(), b = to.normalized();
  if (a.sqrMagnitude() == 0 || b.sqrMagnitude() == 0) return identity();
  float d = Vector3::Dot(a, b);
  // For opposite vectors the cross product and 1 + d both vanish, so the formula below has nothing
  // to normalise; make a half turn about any perpendicular axis instead.
  if (d < -0.999999f) {
    Vector3 axis = Vector3::Cross(Vector3::right(), a);
    if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up(), a);
    return AngleAxis(180.0f, axis);
  }
  Vector3 c = Vector3::Cross(a, b);
  // Normalising (cross, 1 + dot) halves the angle without trigonometry: at 90 degrees the parts
  // are 1 and 1, which become 0.707 each, the sine and cosine of 45.
  return Normalize({c.x, c.y, c.z, 1.0f + d});
}

Vector3 Quaternion::eulerAngles() const {
  Quaternion q = Normalize(*this);
  // Rotation matrix entries we need (R = Ry * Rx * Rz).
  float r02 = 2 * (q.x * q.z + q.w * q.y);
  float r22 = 1 - 2 * (q.x * q.x + q.y * q.y);
  float r12 = 2 * (q.y * q.z - q.w * q.x);
  float r10 = 2 * (q.x * q.y + q.w * q.z);
  float r11 = 1 - 2 * (q.x * q.x + q.z * q.z);
  float r00 = 1 - 2 * (q.y * q.y + q.z * q.z);
  float r20 = 2 * (q.x * q.z - q.w * q.y);
  float sp = Mathf::Clamp(-r12, -1.0f, 1.0f);
  float pitch = std::asin(sp);
  float yaw, roll;
  // With pitch at +-90 degrees, yaw and roll turn about the same axis and only their combination
  // is known; the other branch sets roll to 0 and puts it all in yaw.
  if (std::fabs(sp) < 0.999999f) {
    yaw = std::atan2(r02, r22);
    roll = std::atan2(r10, r11);
  } else {
    roll = 0.0f;
    yaw = std::atan2(-r20, r00);
  }
  // Wrapping makes a pitch of -30 read back as 330.
  return {Mathf::WrapAngle360(pitch * Mathf::Rad2Deg), Mathf::WrapAngle360(yaw * Mathf::Rad2Deg),
          Mathf::WrapAngle360(roll * Mathf::Rad2Deg)};
}

// Scales first, then rotates, then translates: each rotation column is multiplied by one scale
// factor. The bottom row keeps the 0, 0, 0, 1 of the default matrix.
Matrix4x4 Matrix4x4::TRS(Vector3 t, Quaternion q, Vector3 s) {
  Matrix4x4 r;
  float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  r.m[0][0] = (1 - 2 * (yy + zz)) * s.x;
  r.m[1][0] = (2 * (xy + wz)) * s.x;
  r.m[2][0] = (2 * (xz - wy)) * s.x;
  r.m[0][1] = (2 * (xy - wz)) * s.y;
  r.m[1][1] = (1 - 2 * (xx + zz)) * s.y;
  r.m[2][1] = (2 * (yz + wx)) * s.y;
  r.m[0][2] = (2 * (xz + wy)) * s.z;
  r.m[1][2] = (2 * (yz - wx)) * s.z;
  r.m[2][2] = (1 - 2 * (xx + yy)) * s.z;
  r.m[0][3] = t.x;
  r.m[1][3] = t.y;
  r.m[2][3] = t.z;
  return r;
}

// The product applies `o` first and this matrix second, so a parent goes on the left of its child.
Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
  Matrix4x4 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += m[i][k] * o.m[k][j];
      r.m[i][j] = s;
    }
  return r;
}

Matrix4x4 Matrix4x4::Inverse(bool* ok) const {
  // Gauss-Jordan with partial pivoting; matrices here are small and rarely inverted.
  double a[4][8];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      a[i][j] = m[i][j];
      a[i][j + 4] = (i == j) ? 1.0 : 0.0;
    }
  for (int c = 0; c < 4; ++c) {
    int p = c;
    for (int r = c + 1; r < 4; ++r)
      if (std::fabs(a[r][c]) > std::fabs(a[p][c])) p = r;
    // The threshold is absolute, so a scale of 0 on any axis ends here.
    if (std::fabs(a[p][c]) < 1e-12) {
      if (ok) *ok = false;
      return identity();
    }
    if (p != c)
      for (int j = 0; j < 8; ++j) std::swap(a[p][j], a[c][j]);
    double inv = 1.0 / a[c][c];
    for (int j = 0; j < 8; ++j) a[c][j] *= inv;
    // Clears this column in the rows above as well as below, so no back substitution is needed.
    for (int r = 0; r < 4; ++r) {
      if (r == c) continue;
      double f = a[r][c];
      if (f == 0.0) continue;
      for (int j = 0; j < 8; ++j) a[r][j] -= f * a[c][j];
    }
  }
  Matrix4x4 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.m[i][j] = static_cast<float>(a[i][j + 4]);
  if (ok) *ok = true;
  return r;
}

namespace {
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

// Names match in any letter case, but hex forms need the '#'. Surrounding spaces are not trimmed,
// so " red" gives nullopt.
std::optional<Color> Color::Parse(std::string_view text) {
  if (!text.empty() && text[0] == '#') {
    std::string_view h = text.substr(1);
    for (char c : h)
      if (HexDigit(c) < 0) return std::nullopt;
    // Times 17 repeats the digit, as short hex colours require: F becomes 0xFF (255) and 8 becomes
    // 0x88 (136).
    auto nib = [&](size_t i) { return HexDigit(h[i]) * 17 / 255.0f; };
    auto byte = [&](size_t i) { return (HexDigit(h[i]) * 16 + HexDigit(h[i + 1])) / 255.0f; };
    switch (h.size()) {
      case 3: return Color{nib(0), nib(1), nib(2), 1.0f};
      case 4: return Color{nib(0), nib(1), nib(2), nib(3)};
      case 6: return Color{byte(0), byte(2), byte(4), 1.0f};
      case 8: return Color{byte(0), byte(2), byte(4), byte(6)};
      default: return std::nullopt;
    }
  }
  std::string lower(text);
  // The unsigned char parameter matters: tolower is undefined for negative values, which a plain
  // char can hold for non-ASCII bytes.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  // The named colours of rich text (HTML values: "green" is #008000, "yellow" #FFFF00, which
  // differ from the Color::green() / yellow() constants).
  struct Named { const char* name; Color c; };
  static const Named kNames[] = {
      {"red", FromBytes(255, 0, 0)},        {"cyan", FromBytes(0, 255, 255)},
      {"blue", FromBytes(0, 0, 255)},       {"darkblue", FromBytes(0, 0, 160)},
      {"lightblue", FromBytes(173, 216, 230)}, {"purple", FromBytes(128, 0, 128)},
      {"yellow", FromBytes(255, 255, 0)},   {"lime", FromBytes(0, 255, 0)},
      {"fuchsia", FromBytes(255, 0, 255)},  {"white", FromBytes(255, 255, 255)},
      {"silver", FromBytes(192, 192, 192)}, {"grey", FromBytes(128, 128, 128)},
      {"gray", FromBytes(128, 128, 128)},   {"black", FromBytes(0, 0, 0)},
      {"orange", FromBytes(255, 165, 0)},   {"brown", FromBytes(165, 42, 42)},
      {"maroon", FromBytes(128, 0, 0)},     {"green", FromBytes(0, 128, 0)},
      {"olive", FromBytes(128, 128, 0)},    {"navy", FromBytes(0, 0, 128)},
      {"teal", FromBytes(0, 128, 128)},     {"aqua", FromBytes(0, 255, 255)},
      {"magenta", FromBytes(255, 0, 255)},  {"clear", clear()},
  };
  for (const auto& n : kNames)
    if (lower == n.name) return n.c;
  return std::nullopt;
}

// Clamps first so an out-of-range channel can't spill into its neighbour's byte. Opaque red packs
// to 0xFF0000FF, and 0.5 rounds to 128.
uint32_t Color::ToRGBA32() const {
  auto ch = [](float v) { return static_cast<uint32_t>(std::lround(Mathf::Clamp01(v) * 255.0f)); };
  return ch(r) | (ch(g) << 8) | (ch(b) << 16) | (ch(a) << 24);
}

}  // namespace eng

/*
 * Gives game code short calls for child lookup, activation, text and date conversion, vector
 * geometry and curve sampling. The paired overloads for objects and transforms share one body:
 * lookups by name end in the Transform version, while Show, Hide and IsActive end in the Object
 * version. An absent object gives null, false, zero or no action, so lookups can be nested without
 * a test between them. The only changing state kept here is the text buffer, which
 * AddSpaceBeforeUppercase clears before each use.
 */
#include "game/framework/static_variable.h"

#include <cctype>
#include <cmath>
#include <limits>

const std::string StaticVariable::DATA_PLAYER = "player.data";
const std::string StaticVariable::DATA_SOUND = "sound.data";
std::string StaticVariable::output;
const std::vector<std::string> StaticVariable::Months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// ---------------------------------------------------------------- scene objects

eng::Transform* StaticVariable::GetChild(eng::Object* object, int index) {
  if (!object || index < 0 || index >= object->transform()->childCount()) {
    eng::Log::Error("GetChild: index " + std::to_string(index) + " is past the children of " +
                    (object ? object->name() : std::string("an absent object")));
    return nullptr;
  }
  return object->transform()->GetChild(index);
}

eng::Transform* StaticVariable::FindChild(eng::Object* object, int index) {
  if (!object || index < 0 || index >= object->transform()->childCount()) return nullptr;
  return object->transform()->GetChild(index);
}

eng::Transform* StaticVariable::FindChildByParent(eng::Transform* parent, std::string_view name) {
  if (!parent) return nullptr;
  for (eng::Transform* c : parent->children())
    if (c->gameObject()->name() == name) return c;
  return nullptr;
}

eng::Transform* StaticVariable::FindChildByParent(eng::Object* parent, std::string_view name) {
  return parent ? FindChildByParent(parent->transform(), name) : nullptr;
}

bool StaticVariable::IsChild(eng::Transform* parent, std::string_view name) {
  return FindChildByParent(parent, name) != nullptr;
}

bool StaticVariable::IsChild(eng::Object* parent, std::string_view name) {
  return FindChildByParent(parent, name) != nullptr;
}

eng::Transform* StaticVariable::FindChildByRecursion(eng::Transform* parent, std::string_view name) {
  if (!parent) return nullptr;
  // Find goes first, so its match wins over a deeper one that the depth-first search would have
  // reached earlier.
  if (eng::Transform* t = parent->Find(name)) return t;
  return parent->FindDeep(name);
}

eng::Transform* StaticVariable::FindChildByRecursion(eng::Object* parent, std::string_view name) {
  return parent ? FindChildByRecursion(parent->transform(), name) : nullptr;
}

void StaticVariable::Show(eng::Object* object) {
  if (object && !object->activeInHierarchy()) object->SetActive(true);
}
void StaticVariable::Show(eng::Transform* transform) {
  if (transform) Show(transform->gameObject());
}
// An object under an inactive parent already counts as hidden, so its own flag is left alone; if
// that flag is on, the object appears again when the parent is activated.
void StaticVariable::Hide(eng::Object* object) {
  if (object && object->activeInHierarchy()) object->SetActive(false);
}
void StaticVariable::Hide(eng::Transform* transform) {
  if (transform) Hide(transform->gameObject());
}
bool StaticVariable::IsActive(const eng::Object* object) { return object && object->activeInHierarchy(); }
bool StaticVariable::IsActive(const eng::Transform* transform) {
  return transform && IsActive(transform->gameObject());
}
void StaticVariable::SetActive(eng::Transform* transform, bool active) {
  if (transform) transform->gameObject()->SetActive(active);
}

eng::Vector2 StaticVariable::position(const eng::Object* object) {
  // Zero is also a valid position, so a caller that must tell the two apart has to test the object
  // itself.
  if (!object) return eng::Vector2::zero();
  eng::Vector3 p = object->transform()->position();
  return {p.x, p.y};
}

void StaticVariable::SetPostions(eng::LineRenderer* line, const std::vector<eng::Vector3>& points) {
  if (!line) return;
  if (line->positionCount() != static_cast<int>(points.size())) line->set_positionCount(static_cast<int>(points.size()));
  line->SetPositions(points);
}

void StaticVariable::OpenUrl(const std::string& url) {
  // The desktop build has no store or browser hand-off here yet; record the request.
  eng::Log::Info("OpenUrl: " + url);
}

// With no success function neither callback runs. An exception of any type leads to error, but one
// thrown by error itself still reaches the caller.
void StaticVariable::PromiseFunction(const std::function<void()>& success, const std::function<void()>& error) {
  if (!success) return;
  try {
    success();
  } catch (...) {
    if (error) error();
  }
}

// ---------------------------------------------------------------- texts, colours, dates

std::string StaticVariable::AddSpaceBeforeUppercase(std::string_view text) {
  output.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    // std::isupper is undefined for negative values other than EOF, which a plain char can hold
    // for non-ASCII bytes, hence the unsigned copy.
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (i > 0 && std::isupper(c)) output.push_back(' ');
    output.push_back(static_cast<char>(c));
  }
  // Returns a copy, so a later call that clears the buffer leaves earlier results intact. Adjacent
  // capitals are split as well: "ABC" gives "A B C".
  return output;
}

eng::Color StaticVariable::toColor(std::string_view hex) {
  std::string html = "#" + std::string(hex);
  if (auto c = eng::Color::Parse(html)) return *c;
  eng::Log::Error("Invalid hexadecimal color value: " + std::string(hex));
  return eng::Color::white();
}

std::string StaticVariable::ConvertMonthIntToString(int month) {
  if (month < 1 || month > 12) {
    eng::Log::Error("ConvertMonthIntToString: no month " + std::to_string(month));
    return "";
  }
  return Months[static_cast<size_t>(month - 1)];
}

std::string StaticVariable::ConvertMonthIntToString(std::string_view month) {
  auto m = eng::TryParseInt(month);
  if (!m) {
    eng::Log::Error("ConvertMonthIntToString: not a month number: " + std::string(month));
    return "";
  }
  return ConvertMonthIntToString(*m);
}

int StaticVariable::ConvertDateTimeToDayOfWeek(const eng::DateTime& date) {
  return ConvertDateTimeToDayOfWeek(date.year, date.month, date.day);
}

int StaticVariable::ConvertDateTimeToDayOfWeek(int year, int month, int day) {
  // Sakamoto's method on the proleptic Gregorian calendar.
  static const int offsets[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // Guards the offsets index. The 0 returned here equals Sunday and nothing is logged, so callers
  // need a valid month beforehand; the day is not checked.
  if (month < 1 || month > 12) return 0;
  long long y = year;
  // January and February count with the previous year, so that a leap day affects only the dates
  // after it. For 1 January 2024, y is 2023 and the sum is 2023 + 505 - 20 + 5 + 0 + 1 = 2514,
  // which leaves 1, a Monday.
  if (month < 3) y -= 1;
  long long d = (y + y / 4 - y / 100 + y / 400 + offsets[month - 1] + day) % 7;
  // The remainder takes the sign of the dividend, so a negative year can give -6..-1; adding 7
  // brings it back into 0..6.
  return static_cast<int>(d < 0 ? d + 7 : d);
}

// ---------------------------------------------------------------- geometry

eng::Quaternion StaticVariable::ToRotation(eng::Vector3 eulerDegrees) {
  return eng::Quaternion::Euler(eulerDegrees);
}

eng::Vector3 StaticVariable::ToEulerAngles(eng::Quaternion rotation) {
  eng::Vector3 e = rotation.eulerAngles();
  return {eng::Mathf::WrapAngle360(e.x), eng::Mathf::WrapAngle360(e.y), eng::Mathf::WrapAngle360(e.z)};
}

eng::Vector2 StaticVariable::travelAlongCircle(eng::Vector2 pos, eng::Vector2 centre, float distance) {
  eng::Vector2 offset = pos - centre;
  float radius = offset.magnitude();
  // Written as a negated test so that a NaN radius is caught along with zero, before the division
  // below.
  if (!(radius > 0.0f)) return pos;
  // The arc's share of the circumference becomes the same share of a full turn. With radius 2 and
  // distance PI that is a quarter, or 90 degrees, and the offset (2, 0) turns to (0, -2). A
  // negative distance goes the other way round.
  float degrees = distance / (2.0f * eng::Mathf::PI * radius) * 360.0f;
  eng::Vector3 turned = eng::Quaternion::AngleAxis(degrees, {0, 0, -1}) * eng::Vector3(offset.x, offset.y, 0);
  return centre + eng::Vector2(turned.x, turned.y);
}

eng::Vector3 StaticVariable::PositionInCircumference(eng::Vector3 centre, float radius, float degrees) {
  return {centre.x + std::cos(degrees) * radius, centre.y, centre.z + std::sin(degrees) * radius};
}

eng::Vector3 StaticVariable::GetCirclePosition(double radius, eng::Vector3 centre) {
  int n = eng::Random::Range(5, 10);
  // k stays below n, so a full turn never repeats the point at angle 0.
  int k = eng::Random::Range(0, n);
  double angle = 2.0 * 3.14159265358979323846 / n * k;
  // The cut comes after the centre is added and goes toward zero, so points can lie slightly off
  // the circle. Radius 10 about the origin with n = 8 and k = 1 gives 7.07 on both axes, hence (7,
  // 7). The centre's z is not used; the result has z = 0.
  double x = std::trunc(std::cos(angle) * radius + centre.x);
  double y = std::trunc(std::sin(angle) * radius + centre.y);
  return {static_cast<float>(x), static_cast<float>(y), 0.0f};
}

eng::Vector3 StaticVariable::GetRandomDirection() {
  float angle = eng::Random::Range(0.0f, 360.0f);
  return eng::Quaternion::AngleAxis(angle, eng::Vector3::up()) * eng::Vector3::forward();
}

// ---------------------------------------------------------------- VectorExtensions

eng::Quaternion VectorExtensions::WithX(eng::Quaternion q, float xDeg) {
  eng::Vector3 e = q.eulerAngles();
  return eng::Quaternion::Euler(xDeg, e.y, e.z);
}
eng::Quaternion VectorExtensions::WithY(eng::Quaternion q, float yDeg) {
  eng::Vector3 e = q.eulerAngles();
  return eng::Quaternion::Euler(e.x, yDeg, e.z);
}
eng::Quaternion VectorExtensions::WithZ(eng::Quaternion q, float zDeg) {
  eng::Vector3 e = q.eulerAngles();
  return eng::Quaternion::Euler(e.x, e.y, zDeg);
}
eng::Quaternion VectorExtensions::AddZ(eng::Quaternion q, float zDeg) {
  eng::Vector3 e = q.eulerAngles();
  // The sum may pass 360: 350 + 20 gives 370, the same rotation as 10.
  return eng::Quaternion::Euler(e.x, e.y, e.z + zDeg);
}

// The incoming y is replaced, not shifted: defaultRange 2 with range 0.5 puts y between 1.5 and
// 2.5 whatever it was before.
eng::Vector3 VectorExtensions::RandomY(eng::Vector3 v, float defaultRange, float range) {
  return {v.x, defaultRange + eng::Random::Range(-range, range), v.z};
}

float VectorExtensions::BoxDistance(eng::Vector2 a, eng::Vector2 b) {
  // The larger axis difference decides: (0, 0) and (3, -4) are 4 apart. Points at an equal
  // distance form a square around the centre.
  return std::fmax(std::fabs(a.x - b.x), std::fabs(a.y - b.y));
}

// ---------------------------------------------------------------- PrimitiveExtensions

int PrimitiveExtensions::FloorTo(int value, int digit) {
  if (digit < 0) {
    eng::Log::Error("FloorTo: digit " + std::to_string(digit) + " has no whole multiple");
    return value;
  }
  // 10^10 is past the int range, and every int rounds to 0 against it.
  if (digit > 9) return 0;
  // digit is 0..9 here, so p ends at 1,000,000,000 at most, which a 32-bit int holds.
  int p = 1;
  for (int i = 0; i < digit; ++i) p *= 10;
  // Integer division drops the lower digits toward zero: 1234 / 100 is 12, and 12 * 100 is 1200.
  return (value / p) * p;
}

// ---------------------------------------------------------------- BezierCurve

const float BezierCurve::Factorial[17] = {
    1.0f,          1.0f,           2.0f,            6.0f,             24.0f,           120.0f,
    720.0f,        5040.0f,        40320.0f,        362880.0f,        3628800.0f,      39916800.0f,
    479001600.0f,  6227020800.0f,  87178291200.0f,  1307674368000.0f, 20922789888000.0f};

std::vector<eng::Vector3> BezierCurve::PointList3(float interval, const std::vector<eng::Vector3>& points) {
  std::vector<eng::Vector3> out;
  if (points.empty()) return out;
  // The degree is one less than the point count, so 17 points use Factorial[16], the last entry. A
  // longer curve needs a longer table as well as a new limit.
  if (points.size() > 17) {
    eng::Log::Error("PointList3: " + std::to_string(points.size()) + " control points, at most 17");
    return out;
  }
  // A tiny interval would take millions of samples; 1e-4 already gives ten thousand.
  if (!(interval >= 1e-4f) || !std::isfinite(interval)) {
    eng::Log::Error("PointList3: the interval must be at least 0.0001, got " + eng::ToText(interval));
    return out;
  }
  // Degree of the curve. A single control point gives degree 0, and every sample is then that
  // point.
  const int n = static_cast<int>(points.size()) - 1;
  // The small margin keeps out the sample one whole step past 1: interval 0.25 stops at t = 1 with
  // five samples. An interval that does not divide 1 gets one sample beyond it: 0.3 ends at t =
  // 1.2, on the curve's extension past its last control point.
  const float limit = 1.0f + interval - 0.0001f;
  // t is kept as k·interval rather than summed, so the last sample lands on 1 when the interval
  // divides it.
  for (int k = 0;; ++k) {
    float t = static_cast<float>(k) * interval;
    if (!(t <= limit)) break;
    eng::Vector3 p = eng::Vector3::zero();
    for (int i = 0; i <= n; ++i) {
      // n! / (i! (n - i)!), for example 6 / (1 * 2) = 3 for n = 3 and i = 1.
      float binomial = Factorial[n] / (Factorial[i] * Factorial[n - i]);
      // Weight of control point i; for three points at t = 0.5 the weights are 0.25, 0.5 and 0.25.
      // std::pow gives 1 for a zero exponent even on base 0, so t = 0 yields exactly the first
      // point. Past t = 1 the base 1 - t is negative, which std::pow accepts because the exponents
      // are whole numbers.
      float bernstein = binomial * std::pow(t, static_cast<float>(i)) * std::pow(1.0f - t, static_cast<float>(n - i));
      p += points[static_cast<size_t>(i)] * bernstein;
    }
    out.push_back(p);
  }
  return out;
}

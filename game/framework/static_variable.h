// Small stateless helpers the whole game uses: child lookup and activation shortcuts, texts,
// colours, dates and geometry (StaticVariable); component edits of vectors and rotations
// (VectorExtensions); a colour with a new alpha (ColorExtensions); integer rounding
// (PrimitiveExtensions); Bezier sampling (BezierCurve). Main thread only: AddSpaceBeforeUppercase
// reuses one shared text buffer.
//
// Where a lookup would index past the end (a child, a month, a curve of too many points) the result
// is none, "" or an empty list, with a log line, instead of a crash.
#pragma once

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/enum_table.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/text.h"
#include "engine/math/math.h"
#include "engine/render/line_renderer.h"

class StaticVariable {
 public:
  // Base names of the two save files.
  static const std::string DATA_PLAYER;  // "player.data"
  static const std::string DATA_SOUND;   // "sound.data"
  // Shared buffer of AddSpaceBeforeUppercase.
  static std::string output;
  static const std::vector<std::string> Months;

  // ---- scene objects

  // The child at that index; none (logged) past the child count.
  static eng::Transform* GetChild(eng::Object* object, int index);
  // The child at that index; none when the object is absent or the index is out of range.
  static eng::Transform* FindChild(eng::Object* object, int index);
  // The first direct child with exactly this name; none for an absent parent or no match.
  static eng::Transform* FindChildByParent(eng::Object* parent, std::string_view name);
  static eng::Transform* FindChildByParent(eng::Transform* parent, std::string_view name);
  // Whether a direct child has exactly this name.
  static bool IsChild(eng::Transform* parent, std::string_view name);
  static bool IsChild(eng::Object* parent, std::string_view name);
  // A name or "a/b" path below the parent; failing that, the first match depth-first over the
  // children in order.
  static eng::Transform* FindChildByRecursion(eng::Transform* parent, std::string_view name);
  static eng::Transform* FindChildByRecursion(eng::Object* parent, std::string_view name);
  // Component T on the parent itself, else depth-first over the children in order (inactive
  // children included); none when nothing has it.
  template <class T>
  static T* FindChildByRecursion(eng::Transform* parent) {
    if (!parent) return nullptr;
    return parent->gameObject()->GetComponentInChildren<T>(true);
  }
  template <class T>
  static T* FindChildByRecursion(eng::Object* parent) {
    return parent ? FindChildByRecursion<T>(parent->transform()) : nullptr;
  }

  // Activate when not active in the hierarchy / deactivate when active in it.
  static void Show(eng::Object* object);
  static void Show(eng::Transform* transform);
  static void Hide(eng::Object* object);
  static void Hide(eng::Transform* transform);
  // False when absent, else active in the hierarchy.
  static bool IsActive(const eng::Object* object);
  static bool IsActive(const eng::Transform* transform);
  // Sets the object's own active flag.
  static void SetActive(eng::Transform* transform, bool active);
  // (x, y) of the world position; zero for an absent object.
  static eng::Vector2 position(const eng::Object* object);

  // Sets the point count of the line when it differs, then every point.
  static void SetPostions(eng::LineRenderer* line, const std::vector<eng::Vector3>& points);

  // Asks the platform to open the address.
  static void OpenUrl(const std::string& url);
  // Runs success; when it throws, runs error (when given) instead of passing the failure on.
  static void PromiseFunction(const std::function<void()>& success, const std::function<void()>& error);

  // ---- texts, colours, dates

  // One space before every upper-case letter but the first character ("TankT90" -> "Tank T90").
  static std::string AddSpaceBeforeUppercase(std::string_view text);
  // "#" + hex as an HTML colour; logs "Invalid hexadecimal color value: " + hex and gives white.
  static eng::Color toColor(std::string_view hex);
  // 1 gives "Jan"; outside 1..12 (or a text that is not a number) gives "" (logged).
  static std::string ConvertMonthIntToString(int month);
  static std::string ConvertMonthIntToString(std::string_view month);
  // Sunday 0 to Saturday 6.
  static int ConvertDateTimeToDayOfWeek(const eng::DateTime& date);
  static int ConvertDateTimeToDayOfWeek(int year, int month, int day);

  // ---- geometry

  static eng::Quaternion ToRotation(eng::Vector3 eulerDegrees);
  static eng::Vector3 ToEulerAngles(eng::Quaternion rotation);
  // pos moved along its circle around centre by the arc length `distance` (clockwise seen from
  // the camera). A point on the centre has no circle and stays where it is.
  static eng::Vector2 travelAlongCircle(eng::Vector2 pos, eng::Vector2 centre, float distance);
  // A point of a horizontal circle: (c.x + cos(degrees)·r, c.y, c.z + sin(degrees)·r).
  static eng::Vector3 PositionInCircumference(eng::Vector3 centre, float radius, float degrees);
  // One of n (5..9) evenly spaced points of a circle, each coordinate cut to a whole number.
  static eng::Vector3 GetCirclePosition(double radius, eng::Vector3 centre);
  // Forward turned about up by a random 0..360 degrees.
  static eng::Vector3 GetRandomDirection();

  // ---- arrays and lists

  template <class T>
  static std::vector<T> Add(const std::vector<T>& array, const T& item) {
    std::vector<T> out = array;
    out.push_back(item);
    return out;
  }
  // The same array when an element equals the item, else a copy with the item last.
  template <class T>
  static std::vector<T> OnlyAdd(const std::vector<T>& array, const T& item) {
    for (const T& e : array)
      if (Compare(e, item)) return array;
    return Add(array, item);
  }
  template <class T>
  static bool Compare(const T& x, const T& y) {
    return x == y;
  }
  // A uniformly random element; an empty array gives the default (logged).
  template <class T>
  static T GetOnce(const std::vector<T>& array) {
    if (array.empty()) {
      eng::Log::Error("GetOnce: the array is empty");
      return T{};
    }
    return array[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(array.size())))];
  }
  // Each element on the log, in order.
  template <class T>
  static void Log(const std::vector<T>& array) {
    for (const T& e : array) eng::Log::Info(eng::Format("{0}", e));
  }
  // In place: the last element moves to the front. An empty array gives none.
  template <class T>
  static std::vector<T>* SetToFirst(std::vector<T>& array) {
    if (array.empty()) return nullptr;
    std::rotate(array.rbegin(), array.rbegin() + 1, array.rend());
    return &array;
  }
  // In place: the first element moves to the end. An empty array gives none.
  template <class T>
  static std::vector<T>* SetToLast(std::vector<T>& array) {
    if (array.empty()) return nullptr;
    std::rotate(array.begin(), array.begin() + 1, array.end());
    return &array;
  }
  // In place: element i swaps with a random index in [i, n), for i = 0 .. n - 2.
  template <class T>
  static void Shuffle(std::vector<T>& list) {
    int n = static_cast<int>(list.size());
    for (int i = 0; i + 1 < n; ++i) {
      int j = eng::Random::Range(i, n);
      std::swap(list[static_cast<size_t>(i)], list[static_cast<size_t>(j)]);
    }
  }
  // A case-insensitive parse of the text as a value of T; the default for an empty text or one
  // that does not parse.
  template <eng::HasEnumNames T>
  static T ToEnum(std::string_view text, T defaultValue) {
    if (text.empty()) return defaultValue;
    return eng::EnumParseIgnoreCase(text, defaultValue);
  }
};

class VectorExtensions {
 public:
  static eng::Vector3 WithX(eng::Vector3 v, float x) { return {x, v.y, v.z}; }
  static eng::Vector3 WithY(eng::Vector3 v, float y) { return {v.x, y, v.z}; }
  static eng::Vector3 WithZ(eng::Vector3 v, float z) { return {v.x, v.y, z}; }
  static eng::Vector2 WithX(eng::Vector2 v, float x) { return {x, v.y}; }
  static eng::Vector2 WithY(eng::Vector2 v, float y) { return {v.x, y}; }
  static eng::Vector3 AddX(eng::Vector3 v, float x) { return {v.x + x, v.y, v.z}; }
  static eng::Vector3 AddY(eng::Vector3 v, float y) { return {v.x, v.y + y, v.z}; }

  // The rotation rebuilt from its Euler angles (degrees, each in 0..360) with one angle replaced.
  static eng::Quaternion WithX(eng::Quaternion q, float xDeg);
  static eng::Quaternion WithY(eng::Quaternion q, float yDeg);
  static eng::Quaternion WithZ(eng::Quaternion q, float zDeg);
  static eng::Quaternion AddZ(eng::Quaternion q, float zDeg);

  static eng::Vector2 Create(float x, float y) { return {x, y}; }
  static eng::Vector2 Vector(float x, float y) { return {x, y}; }
  // v with y = defaultRange + a random value in [-range, range].
  static eng::Vector3 RandomY(eng::Vector3 v, float defaultRange, float range);
  // max(|dx|, |dy|): the square distance of the wound painting.
  static float BoxDistance(eng::Vector2 a, eng::Vector2 b);
};

class ColorExtensions {
 public:
  static eng::Color WithAlpha(eng::Color c, float a) { return {c.r, c.g, c.b, a}; }
};

class PrimitiveExtensions {
 public:
  // value rounded toward zero to a multiple of 10^digit (1234, 2 -> 1200; -1234, 2 -> -1200).
  // A negative digit has no whole multiple and gives the value unchanged (logged); a multiple
  // beyond the int range gives 0.
  static int FloorTo(int value, int digit);
};

class BezierCurve {
 public:
  // 0! .. 16!: curves of up to 17 control points.
  static const float Factorial[17];

  // Samples at t = 0, interval, 2·interval, ... while t <= 1 + interval - 0.0001. An interval that
  // is not a positive number, or more than 17 points, gives an empty list (logged).
  static std::vector<eng::Vector3> PointList3(float interval, const std::vector<eng::Vector3>& points);
};

// JSON records on nlohmann::ordered_json. A plain struct lists its fields once:
//
//   struct Player { int gold = 0; float volume = 1; std::string name; Sound last = Sound::Click; };
//   ENG_JSON_RECORD(Player, gold, volume, name, last)
//
// Written in declaration order, compact; enums as their integer values, bools as true/false, floats
// at the shortest text that reads back to the same float ("0.1", not "0.10000000149011612").
// Reading fills a record that already holds its defaults: missing keys keep them, unknown keys are
// ignored, a value of the wrong type (or out of range) is an error. Write the macro at namespace
// scope in the record's own namespace (to_json / from_json are found by argument-dependent lookup).
// ToJsonCompact and FromJson never throw.
#pragma once

#include <cmath>
#include <charconv>
#include <cstdint>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

namespace eng {

using OrderedJson = nlohmann::ordered_json;

// A float as the double whose shortest text is the float's shortest text, so 0.1f is stored as 0.1
// and reads back as exactly 0.1f.
inline double JsonFloat(float f) {
  if (!std::isfinite(f)) return 0.0;
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, f);
  double d = 0;
  std::from_chars(buf, r.ptr, d);
  return d;
}

namespace json_detail {

struct RecordError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T> struct IsStringMap : std::false_type {};
template <class T, class C, class A> struct IsStringMap<std::map<std::string, T, C, A>> : std::true_type {};

template <class T>
OrderedJson ToValue(const T& v) {
  if constexpr (std::is_same_v<T, bool>) {
    return OrderedJson(v);
  } else if constexpr (std::is_same_v<T, float>) {
    // JSON has no NaN or infinity; such a value would make the whole file unreadable.
    return OrderedJson(JsonFloat(v));
  } else if constexpr (std::is_same_v<T, double>) {
    return OrderedJson(std::isfinite(v) ? v : 0.0);
  } else if constexpr (std::is_enum_v<T>) {
    return OrderedJson(static_cast<std::underlying_type_t<T>>(v));
  } else if constexpr (IsVector<T>::value) {
    OrderedJson a = OrderedJson::array();
    for (const auto& e : v) a.push_back(ToValue(e));
    return a;
  } else if constexpr (IsStringMap<T>::value) {
    OrderedJson o = OrderedJson::object();
    for (const auto& [k, e] : v) o[k] = ToValue(e);
    return o;
  } else {
    return OrderedJson(v);
  }
}

template <class I>
I ReadInteger(const OrderedJson& j) {
  if (!j.is_number_integer()) throw RecordError("expected an integer");
  if (j.is_number_unsigned()) {
    auto u = j.get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<I>::max())) throw RecordError("integer out of range");
    return static_cast<I>(u);
  }
  auto s = j.get<int64_t>();
  if constexpr (std::is_signed_v<I>) {
    if (s < static_cast<int64_t>(std::numeric_limits<I>::min()) ||
        (sizeof(I) < sizeof(int64_t) && s > static_cast<int64_t>(std::numeric_limits<I>::max())))
      throw RecordError("integer out of range");
  } else {
    if (s < 0 || static_cast<uint64_t>(s) > static_cast<uint64_t>(std::numeric_limits<I>::max()))
      throw RecordError("integer out of range");
  }
  return static_cast<I>(s);
}

template <class T>
void FromValue(const OrderedJson& j, T& out) {
  if constexpr (std::is_same_v<T, bool>) {
    if (!j.is_boolean()) throw RecordError("expected true or false");
    out = j.get<bool>();
  } else if constexpr (std::is_integral_v<T>) {
    out = ReadInteger<T>(j);
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!j.is_number()) throw RecordError("expected a number");
    double d = j.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<T>::max()))
      throw RecordError("number out of range");
    out = static_cast<T>(d);
  } else if constexpr (std::is_enum_v<T>) {
    out = static_cast<T>(ReadInteger<std::underlying_type_t<T>>(j));
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!j.is_string()) throw RecordError("expected a string");
    out = j.get<std::string>();
  } else if constexpr (IsVector<T>::value) {
    if (!j.is_array()) throw RecordError("expected an array");
    T result;
    result.reserve(j.size());
    for (const auto& e : j) {
      typename T::value_type item{};
      FromValue(e, item);
      result.push_back(std::move(item));
    }
    out = std::move(result);
  } else if constexpr (IsStringMap<T>::value) {
    if (!j.is_object()) throw RecordError("expected an object");
    T result;
    for (const auto& [k, e] : j.items()) {
      typename T::mapped_type item{};
      FromValue(e, item);
      result[k] = std::move(item);
    }
    out = std::move(result);
  } else {
    // A nested record (or any type nlohmann reads): filled in place, keeping its defaults.
    j.get_to(out);
  }
}

template <class T>
void ReadField(const OrderedJson& j, const char* key, T& out) {
  auto it = j.find(key);
  if (it == j.end()) return;
  try {
    FromValue(*it, out);
  } catch (const std::exception& e) {
    throw RecordError(std::string(key) + ": " + e.what());
  }
}

inline void RequireObject(const OrderedJson& j, const char* type) {
  if (!j.is_object()) throw RecordError(std::string(type) + " must be a JSON object");
}

}  // namespace json_detail

template <class T>
OrderedJson ToJson(const T& v) {
  return json_detail::ToValue(v);
}

// Compact JSON text; invalid UTF-8 in strings is replaced rather than thrown.
template <class T>
std::string ToJsonCompact(const T& v) {
  try {
    return ToJson(v).dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
  } catch (const std::exception&) {
    return "{}";
  }
}

// Reads `j` (a parsed value) into `out`, which keeps its values for missing keys. A failure leaves `out` unchanged,
// fills `error` when given and returns false.
template <class T>
bool FromJsonValue(const OrderedJson& j, T& out, std::string* error = nullptr) {
  try {
    if (!j.is_object()) throw json_detail::RecordError("the top level must be a JSON object");
    T tmp = out;
    json_detail::FromValue(j, tmp);
    out = std::move(tmp);
    return true;
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return false;
  }
}

// Parses `text` and reads it into `out`, as FromJsonValue.
template <class T>
bool FromJson(std::string_view text, T& out, std::string* error = nullptr) {
  OrderedJson j;
  try {
    j = OrderedJson::parse(text.begin(), text.end());
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return false;
  }
  return FromJsonValue(j, out, error);
}

}  // namespace eng

#define ENG_JSON_WRITE_FIELD_(f) j[#f] = ::eng::json_detail::ToValue(v.f);
#define ENG_JSON_READ_FIELD_(f) ::eng::json_detail::ReadField(j, #f, v.f);

// Defines to_json and from_json for a record; see the top of this file.
#define ENG_JSON_RECORD(Type, ...)                                                      \
  [[maybe_unused]] inline void to_json(::eng::OrderedJson& j, const Type& v) {          \
    j = ::eng::OrderedJson::object();                                                   \
    NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(ENG_JSON_WRITE_FIELD_, __VA_ARGS__))       \
  }                                                                                     \
  [[maybe_unused]] inline void from_json(const ::eng::OrderedJson& j, Type& v) {        \
    ::eng::json_detail::RequireObject(j, #Type);                                        \
    NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(ENG_JSON_READ_FIELD_, __VA_ARGS__))        \
  }

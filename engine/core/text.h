// Text helpers: positional formatting ("{0}", "{1:F2}", "{0:yyyyMMdd_Hmmss}"), number text that is
// the same on every machine (no locale), and small string utilities. Nothing here throws: a bad
// format logs an error and leaves the faulty placeholder as it was written.
#pragma once

#include <chrono>
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/enum_table.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"

namespace eng {

// A calendar date and time of day, as shown to players and used in file names.
struct DateTime {
  int year = 1970, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0, millisecond = 0;
  static DateTime FromTimePoint(std::chrono::system_clock::time_point tp);     // local time
  static DateTime FromTimePointUtc(std::chrono::system_clock::time_point tp);  // UTC
  bool operator==(const DateTime&) const = default;
};

// Date patterns: yyyy yy MM M dd d HH H hh h mm m ss s fff ff f tt; '...' and "..." are literal,
// \x escapes x; anything else is copied.
std::string FormatDate(const DateTime& d, std::string_view pattern);

// Default number text. Floats: 7 significant digits, trailing zeros dropped (11 * 1.2f -> "13.2").
// Doubles: the shortest text that reads back exactly ("0.0015"). "NaN", "Infinity", "-Infinity".
std::string ToText(float v);
std::string ToText(double v);
std::string ToText(long double v) = delete;
std::string ToText(int v);
std::string ToText(long v);
std::string ToText(long long v);
std::string ToText(unsigned v);
std::string ToText(unsigned long v);
std::string ToText(unsigned long long v);
inline std::string ToText(bool v) { return v ? "True" : "False"; }
// Vectors and colours as "(1.00, 2.00)" and "RGBA(1.000, 0.000, 0.000, 1.000)".
std::string ToText(Vector2 v);
std::string ToText(Vector3 v);
std::string ToText(Color c);

// One formatting argument, already reduced to the few kinds the formatter knows.
struct FormatArg {
  enum class Kind { Int, UInt, Float, Double, Bool, Text, Date } kind = Kind::Text;
  long long i = 0;
  unsigned long long u = 0;
  double d = 0;
  bool b = false;
  std::string_view text;    // Text: points at the argument or at `owned`
  std::string owned;        // text made for the argument (enum names, ToString(), vectors)
  DateTime date;

  FormatArg() = default;
  FormatArg(const FormatArg&) = delete;
  FormatArg& operator=(const FormatArg&) = delete;
};

namespace text_detail {

template <class T>
concept HasToString = requires(const T& t) {
  { t.ToString() } -> std::convertible_to<std::string>;
};

template <class T>
void MakeArg(FormatArg& a, const T& v) {
  using D = std::decay_t<T>;
  if constexpr (std::is_same_v<D, bool>) {
    a.kind = FormatArg::Kind::Bool;
    a.b = v;
  } else if constexpr (std::is_same_v<D, char>) {
    a.owned.assign(1, v);
    a.text = a.owned;
  } else if constexpr (std::is_integral_v<D> && std::is_signed_v<D>) {
    a.kind = FormatArg::Kind::Int;
    a.i = v;
  } else if constexpr (std::is_integral_v<D>) {
    a.kind = FormatArg::Kind::UInt;
    a.u = v;
  } else if constexpr (std::is_same_v<D, float>) {
    a.kind = FormatArg::Kind::Float;
    a.d = v;
  } else if constexpr (std::is_same_v<D, double>) {
    a.kind = FormatArg::Kind::Double;
    a.d = v;
  } else if constexpr (std::is_enum_v<D>) {
    if constexpr (HasEnumNames<D>) {
      a.owned = EnumName(v);
      a.text = a.owned;
    } else {
      using U = std::underlying_type_t<D>;
      MakeArg(a, static_cast<std::conditional_t<std::is_signed_v<U>, long long, unsigned long long>>(v));
    }
  } else if constexpr (std::is_array_v<T>) {
    a.text = std::string_view(v);  // a string literal
  } else if constexpr (std::is_same_v<D, const char*> || std::is_same_v<D, char*>) {
    a.text = v ? std::string_view(v) : std::string_view();
  } else if constexpr (std::is_convertible_v<const D&, std::string_view>) {
    a.text = std::string_view(v);
  } else if constexpr (std::is_same_v<D, DateTime>) {
    a.kind = FormatArg::Kind::Date;
    a.date = v;
  } else if constexpr (std::is_same_v<D, std::chrono::system_clock::time_point>) {
    a.kind = FormatArg::Kind::Date;
    a.date = DateTime::FromTimePoint(v);
  } else if constexpr (std::is_same_v<D, Vector2> || std::is_same_v<D, Vector3> || std::is_same_v<D, Color>) {
    a.owned = ToText(v);
    a.text = a.owned;
  } else if constexpr (HasToString<D>) {
    a.owned = v.ToString();
    a.text = a.owned;
  } else {
    static_assert(sizeof(D) == 0, "Format: unsupported argument type");
  }
}

std::string FormatArgs(std::string_view fmt, const FormatArg* args, size_t count);

}  // namespace text_detail

// Positional formatting: "{index[,width][:spec]}". Specs: F<n> fixed decimals, N<n> fixed with
// thousands separators, D<n> zero-padded integer, a date pattern for dates; a negative width pads on
// the right. "{{" and "}}" are literal braces. Arguments: integers, float, double, bool ("True" /
// "False"), strings, enums (names when they have a table, else numbers), DateTime and
// system_clock::time_point (local time), Vector2/3, Color, and any type with ToString().
template <class... Args>
std::string Format(std::string_view fmt, const Args&... args) {
  if constexpr (sizeof...(Args) == 0) {
    return text_detail::FormatArgs(fmt, nullptr, 0);
  } else {
    FormatArg packed[sizeof...(Args)];
    size_t i = 0;
    (text_detail::MakeArg(packed[i++], args), ...);
    return text_detail::FormatArgs(fmt, packed, sizeof...(Args));
  }
}

// Number text with a fixed count of decimals ("F2"), locale-free.
std::string ToFixed(double v, int decimals);

std::vector<std::string> Split(std::string_view text, char separator);  // keeps empty parts
bool StartsWith(std::string_view text, std::string_view prefix);
bool EndsWith(std::string_view text, std::string_view suffix);
// ASCII case folding; other bytes (UTF-8) compare exactly.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
std::string ToLower(std::string_view text);
std::string ToUpper(std::string_view text);
// Strips ASCII white space at both ends.
std::string_view Trim(std::string_view text);
std::string Replace(std::string_view text, std::string_view from, std::string_view to);

// The whole text must be a decimal integer with an optional sign that fits in an int; no white
// space, no exponent, no throw.
std::optional<int> TryParseInt(std::string_view text);
// The whole text must be a finite decimal number ("-1.5", "2e3", ".5"); NaN and infinities are
// refused.
std::optional<float> TryParseFloat(std::string_view text);
std::optional<double> TryParseDouble(std::string_view text);
// Rounds to nearest, ties to even (0.5 -> 0, 1.5 -> 2, 2.5 -> 2), saturating at the int range;
// NaN gives 0. Used for percentages.
int RoundHalfEvenToInt(double v);

}  // namespace eng

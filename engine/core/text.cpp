/*
 * Turns numbers, dates, vectors and colours into text, fills positional placeholders, and parses
 * numbers back out of text. FormatArgs walks the format once and hands the argument of a valid
 * placeholder to FormatOne, which picks a converter by the argument's kind and the spec letter:
 * FormatDate for dates, ToFixed and Grouped for decimals, Padded for zero-filled integers. Number
 * text comes from std::to_chars and std::from_chars, which ignore the locale. The placeholder
 * parser itself relies on Trim and TryParseInt, so changing what those accept also changes which
 * formats are valid.
 */
#include "engine/core/text.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <ctime>

#include "engine/core/log.h"

namespace eng {

namespace {

// Callers test std::isfinite first; a finite v would come out here as an infinity.
std::string NonFinite(double v) {
  if (std::isnan(v)) return "NaN";
  return v > 0 ? "Infinity" : "-Infinity";
}

// "1e+07" -> "1E+07", as players have always seen exponents.
std::string UpperExponent(const char* b, const char* e) {
  std::string s(b, e);
  for (char& c : s)
    if (c == 'e') c = 'E';
  return s;
}

// Drops the sign of a number whose digits are all zero ("-0.00" -> "0.00").
void DropNegativeZero(std::string& s) {
  // Small negatives reach this after rounding: -0.001 at two decimals is "-0.00", which then loses
  // its sign.
  if (s.empty() || s[0] != '-') return;
  if (s.find_first_not_of("0.,", 1) == std::string::npos) s.erase(0, 1);
}

template <class T>
std::string IntText(T v) {
  // The longest 64-bit integer takes 20 characters with its sign, so to_chars cannot run out of
  // room.
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// Puts a comma wherever the count of integer digits still to come is a multiple of three:
// "1234567.50" has 7 digits, so commas go in before i = 1 and i = 4, giving "1,234,567.50". The i
// > 0 test keeps "123" from starting with a comma.
std::string Grouped(const std::string& fixed) {
  // fixed: optional '-', digits, optional '.' and decimals.
  size_t start = fixed[0] == '-' ? 1 : 0;
  size_t dot = fixed.find('.');
  size_t intEnd = dot == std::string::npos ? fixed.size() : dot;
  std::string out = fixed.substr(0, start);
  size_t digits = intEnd - start;
  for (size_t i = 0; i < digits; ++i) {
    if (i > 0 && (digits - i) % 3 == 0) out += ',';
    out += fixed[start + i];
  }
  out += fixed.substr(intEnd);
  return out;
}

// Counts code points by skipping UTF-8 continuation bytes (10xxxxxx), so a two-byte letter counts
// as one when FormatArgs pads a column.
int Utf8Length(std::string_view s) {
  int n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

constexpr const char* kMonthShort[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr const char* kMonthLong[] = {"January", "February", "March",     "April",   "May",      "June",
                                      "July",    "August",   "September", "October", "November", "December"};
// Sunday comes first because FormatDate computes its weekday index counting from Sunday.
constexpr const char* kDayShort[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kDayLong[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// The width counts digits without the sign, so -5 at width 3 gives "-005". Longer numbers are
// never cut.
std::string Padded(long long v, int width) {
  std::string s = IntText(v < 0 ? -v : v);
  if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<size_t>(width) - s.size(), '0');
  if (v < 0) s.insert(0, 1, '-');
  return s;
}

// std::tm counts years from 1900 and months from 0; DateTime holds the calendar year and months
// from 1.
DateTime FromTm(const std::tm& t, int ms) {
  return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, ms};
}

void SplitTimePoint(std::chrono::system_clock::time_point tp, std::time_t& secs, int& ms) {
  using namespace std::chrono;
  // floor, not a cast that truncates towards zero, keeps ms in 0..999 before 1970 too: -0.25 s
  // becomes second -1 plus 750 ms.
  auto s = floor<seconds>(tp);
  secs = static_cast<std::time_t>(s.time_since_epoch().count());
  ms = static_cast<int>(duration_cast<milliseconds>(tp - s).count());
}

// Parses an optional count after a spec letter ("F2" -> 2); `def` when there is none.
std::optional<int> SpecCount(std::string_view spec, int def) {
  if (spec.size() == 1) return def;
  auto n = TryParseInt(spec.substr(1));
  // TryParseInt accepts a sign, so "F+2" and "F-0" have to be refused by looking at the character
  // itself. The limit of 60 matches the clamp in ToFixed.
  if (!n || *n < 0 || *n > 60 || spec[1] == '+' || spec[1] == '-') return std::nullopt;
  return *n;
}

}  // namespace

DateTime DateTime::FromTimePoint(std::chrono::system_clock::time_point tp) {
  std::time_t secs;
  int ms;
  SplitTimePoint(tp, secs, ms);
  std::tm t{};
  // localtime_r fills the caller's own std::tm, so concurrent calls do not share a result buffer
  // as they could with localtime.
  localtime_r(&secs, &t);
  return FromTm(t, ms);
}

DateTime DateTime::FromTimePointUtc(std::chrono::system_clock::time_point tp) {
  std::time_t secs;
  int ms;
  SplitTimePoint(tp, secs, ms);
  std::tm t{};
  gmtime_r(&secs, &t);
  return FromTm(t, ms);
}

std::string FormatDate(const DateTime& d, std::string_view p) {
  std::string out;
  size_t i = 0;
  while (i < p.size()) {
    char c = p[i];
    if (c == '\'' || c == '"') {
      size_t end = p.find(c, i + 1);
      // An unclosed quote makes the rest of the pattern literal. i then lands past the end, which
      // the loop condition accepts.
      if (end == std::string_view::npos) end = p.size();
      out.append(p.substr(i + 1, end - i - 1));
      i = end + 1;
      continue;
    }
    if (c == '\\') {
      if (i + 1 < p.size()) out += p[i + 1];
      i += 2;
      continue;
    }
    // The length of a run of one letter selects the form, so "MMM" is handled as a single item
    // rather than three.
    size_t run = 1;
    while (i + run < p.size() && p[i + run] == c) ++run;
    int n = static_cast<int>(run);
    switch (c) {
      case 'y':
        // One or two letters give the year within its century: 2005 is "5" for y and "05" for yy.
        // Longer runs give the full year, zero-padded to the run length.
        if (n <= 2) out += Padded(d.year % 100, n);
        else out += Padded(d.year, n);
        break;
      case 'M':
        if (n <= 2) out += Padded(d.month, n);
        else if (d.month >= 1 && d.month <= 12) out += (n == 3 ? kMonthShort : kMonthLong)[d.month - 1];
        break;
      case 'd':
        if (n <= 2) {
          out += Padded(d.day, n);
        } else {
          using namespace std::chrono;
          year_month_day ymd{year{d.year}, month{static_cast<unsigned>(d.month)}, day{static_cast<unsigned>(d.day)}};
          // A date that does not exist, such as 31 February, has no weekday and adds no text.
          if (ymd.ok()) {
            // 1970-01-01 was a Thursday (4, counting from Sunday).
            long long days = sys_days{ymd}.time_since_epoch().count();
            // days % 7 is negative for dates before 1970, down to -6. Adding 11 (the Thursday
            // offset 4 plus a full week) keeps the sum positive: day -1 gives (-1 + 11) % 7 = 3,
            // Wednesday.
            auto wd = static_cast<size_t>(((days % 7) + 11) % 7);
            out += (n == 3 ? kDayShort : kDayLong)[wd];
          }
        }
        break;
      case 'H': out += Padded(d.hour, std::min(n, 2)); break;
      // On the 12-hour clock both 0 and 12 show as 12, and 13 shows as 1.
      case 'h': out += Padded(d.hour % 12 == 0 ? 12 : d.hour % 12, std::min(n, 2)); break;
      case 'm': out += Padded(d.minute, std::min(n, 2)); break;
      case 's': out += Padded(d.second, std::min(n, 2)); break;
      case 'f': {
        std::string ms = Padded(d.millisecond, 3);
        // These are decimals of a second, so they are cut or extended on the right: 45 ms is
        // "045", giving "0" for f, "04" for ff and "04500" for fffff.
        ms.resize(static_cast<size_t>(n), '0');
        out += ms;
        break;
      }
      case 't': out += (d.hour < 12 ? std::string("AM") : std::string("PM")).substr(0, n == 1 ? 1 : 2); break;
      default: out.append(run, c); break;
    }
    i += run;
  }
  return out;
}

std::string ToText(float v) {
  if (!std::isfinite(v)) return NonFinite(v);
  char buf[64];
  // Seven significant digits hide the binary error of a float. Values from 1e7 up no longer fit
  // them and switch to an exponent: 9999999 stays as it is, 10000000 becomes "1E+07".
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 7);
  return UpperExponent(buf, r.ptr);
}

std::string ToText(double v) {
  if (!std::isfinite(v)) return NonFinite(v);
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return UpperExponent(buf, r.ptr);
}

// long and long long are distinct types even where they have the same size, so each integer type
// has its own overload to keep calls unambiguous.
std::string ToText(int v) { return IntText(v); }
std::string ToText(long v) { return IntText(v); }
std::string ToText(long long v) { return IntText(v); }
std::string ToText(unsigned v) { return IntText(v); }
std::string ToText(unsigned long v) { return IntText(v); }
std::string ToText(unsigned long long v) { return IntText(v); }

std::string ToText(Vector2 v) { return "(" + ToFixed(v.x, 2) + ", " + ToFixed(v.y, 2) + ")"; }
std::string ToText(Vector3 v) {
  return "(" + ToFixed(v.x, 2) + ", " + ToFixed(v.y, 2) + ", " + ToFixed(v.z, 2) + ")";
}
std::string ToText(Color c) {
  return "RGBA(" + ToFixed(c.r, 3) + ", " + ToFixed(c.g, 3) + ", " + ToFixed(c.b, 3) + ", " + ToFixed(c.a, 3) + ")";
}

std::string ToFixed(double v, int decimals) {
  if (!std::isfinite(v)) return NonFinite(v);
  // The clamp also bounds the buffers: the largest double has 309 integer digits, and with a sign,
  // a point and 60 + 41 decimals that makes 412 characters, under 512.
  decimals = std::clamp(decimals, 0, 60);
  // to_chars rounds an exact tie to even ("0.125" -> "0.12"); players have always seen ties
  // rounded away from zero ("0.13"). A tie is exact, so 40 more digits show it: a 5, then zeros.
  char wide[512];
  auto w = std::to_chars(wide, wide + sizeof wide, v, std::chars_format::fixed, decimals + 41);
  if (w.ec != std::errc()) return ToText(v);
  std::string_view all(wide, static_cast<size_t>(w.ptr - wide));
  size_t dot = all.find('.');
  std::string s;
  std::string_view tail = all.substr(dot + 1 + static_cast<size_t>(decimals));
  // 0.125 at two decimals leaves a tail of "5000..." and is a tie. 1.005 is stored slightly below
  // its decimal form, so its tail starts with "4999..." and ordinary rounding gives "1.00".
  if (tail[0] == '5' && tail.find_first_not_of('0', 1) == std::string_view::npos) {
    s.assign(all.substr(0, decimals > 0 ? dot + 1 + static_cast<size_t>(decimals) : dot));
    // Add one unit in the last place to the magnitude.
    size_t i = s.size();
    bool carry = true;
    while (carry && i > 0) {
      --i;
      if (s[i] == '.' ) continue;
      // Stepping back over the sign leaves carry set, so the new leading digit is inserted after
      // the '-'.
      if (s[i] == '-') { ++i; break; }
      if (s[i] == '9') {
        s[i] = '0';
      } else {
        ++s[i];
        carry = false;
      }
    }
    // The carry ran through every digit: 9.5 at no decimals starts as "9", turns into "0" and
    // gains a leading 1, "10". In the same way -9.5 gives "-10".
    if (carry) s.insert(s[0] == '-' ? 1 : 0, 1, '1');
  } else {
    char buf[512];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    s.assign(buf, r.ptr);
  }
  DropNegativeZero(s);
  return s;
}

namespace text_detail {

namespace {

// Text of one argument under a format code; nullopt when the code does not apply to the argument.
std::optional<std::string> FormatOne(const FormatArg& a, std::string_view spec) {
  using K = FormatArg::Kind;
  const bool numeric = a.kind == K::Int || a.kind == K::UInt || a.kind == K::Float || a.kind == K::Double;
  if (spec.empty()) {
    switch (a.kind) {
      case K::Int: return IntText(a.i);
      case K::UInt: return IntText(a.u);
      // The float was widened to double when packed. Casting back selects the seven-digit text; as
      // a double, 0.1f would read 0.10000000149011612.
      case K::Float: return ToText(static_cast<float>(a.d));
      case K::Double: return ToText(a.d);
      case K::Bool: return ToText(a.b);
      case K::Text: return std::string(a.text);
      case K::Date: return FormatDate(a.date, "MM/dd/yyyy HH:mm:ss");
    }
  }
  if (a.kind == K::Date) return FormatDate(a.date, spec);
  // Text and bools ignore the spec, so "{0:F2}" with a string prints the string and logs no error.
  if (a.kind == K::Text) return std::string(a.text);
  if (a.kind == K::Bool) return ToText(a.b);
  if (!numeric) return std::nullopt;
  double dv = a.kind == K::Int ? static_cast<double>(a.i) : a.kind == K::UInt ? static_cast<double>(a.u) : a.d;
  char letter = spec[0];
  switch (letter) {
    case 'F': case 'f': {
      auto n = SpecCount(spec, 2);
      if (!n) return std::nullopt;
      return ToFixed(dv, *n);
    }
    case 'N': case 'n': {
      auto n = SpecCount(spec, 2);
      if (!n) return std::nullopt;
      std::string s = ToFixed(dv, *n);
      // Infinity must not reach Grouped, which would take its letters for digits and return
      // "In,fin,ity".
      if (!std::isfinite(dv)) return s;
      return Grouped(s);
    }
    case 'D': case 'd': {
      auto n = SpecCount(spec, 0);
      if (!n) return std::nullopt;
      if (a.kind == K::Int) return Padded(a.i, *n);
      // Padded takes a signed long long, so unsigned values are padded here; those in the upper
      // half of the range would otherwise turn negative.
      if (a.kind == K::UInt) {
        std::string s = IntText(a.u);
        if (static_cast<int>(s.size()) < *n) s.insert(0, static_cast<size_t>(*n) - s.size(), '0');
        return s;
      }
      return std::nullopt;
    }
    case 'G': case 'g': case 'R': case 'r':
      if (spec.size() != 1) return std::nullopt;
      return FormatOne(a, {});
    default:
      return std::nullopt;
  }
}

}  // namespace

std::string FormatArgs(std::string_view fmt, const FormatArg* args, size_t count) {
  std::string out;
  out.reserve(fmt.size() + 16 * count);
  // The log key is built from the format alone, so different faults in one format share a key.
  auto fault = [&](std::string_view what) {
    Log::LogOnce(LogLevel::Error, "format:" + std::string(fmt),
                 "Format: " + std::string(what) + " in \"" + std::string(fmt) + "\"");
  };
  size_t i = 0;
  while (i < fmt.size()) {
    char c = fmt[i];
    if (c == '}') {
      if (i + 1 < fmt.size() && fmt[i + 1] == '}') {
        out += '}';
        i += 2;
      } else {
        fault("unmatched '}'");
        out += '}';
        ++i;
      }
      continue;
    }
    if (c != '{') {
      out += c;
      ++i;
      continue;
    }
    if (i + 1 < fmt.size() && fmt[i + 1] == '{') {
      out += '{';
      i += 2;
      continue;
    }
    // The placeholder ends at the first '}', even inside a quoted part of a date pattern. In
    // "{0:F2}}}" the remaining "}}" is then read as a literal brace.
    size_t close = fmt.find('}', i + 1);
    if (close == std::string_view::npos) {
      fault("unclosed '{'");
      out.append(fmt.substr(i));
      break;
    }
    std::string_view inner = fmt.substr(i + 1, close - i - 1);
    std::string_view whole = fmt.substr(i, close - i + 1);
    // Moved on before the checks, so each `continue` below resumes after this placeholder.
    i = close + 1;
    std::string_view spec;
    // The spec is split off at the first colon before the comma is looked for, so it may contain
    // both: "{0:HH:mm}" and "{0:MMM d, yyyy}" work.
    if (size_t colon = inner.find(':'); colon != std::string_view::npos) {
      spec = inner.substr(colon + 1);
      inner = inner.substr(0, colon);
    }
    int width = 0;
    if (size_t comma = inner.find(','); comma != std::string_view::npos) {
      auto w = TryParseInt(Trim(inner.substr(comma + 1)));
      if (!w || *w > 1000 || *w < -1000) {
        fault("bad width");
        out.append(whole);
        continue;
      }
      width = *w;
      inner = inner.substr(0, comma);
    }
    auto index = TryParseInt(Trim(inner));
    if (!index || *index < 0 || inner.empty() || inner[0] == '+' || inner[0] == '-') {
      fault("bad placeholder");
      out.append(whole);
      continue;
    }
    if (static_cast<size_t>(*index) >= count) {
      fault("placeholder {" + std::to_string(*index) + "} without an argument");
      out.append(whole);
      continue;
    }
    std::optional<std::string> text = FormatOne(args[*index], spec);
    if (!text) {
      fault("spec '" + std::string(spec) + "' does not apply");
      // An empty spec has a result for every kind, so the value still appears, in its default
      // form.
      text = FormatOne(args[*index], {});
    }
    // Text longer than the width is kept whole. "{0,5}" with 42 puts three spaces before it,
    // "{0,-5}" three after it.
    int pad = std::abs(width) - Utf8Length(*text);
    if (pad > 0 && width > 0) out.append(static_cast<size_t>(pad), ' ');
    out += *text;
    if (pad > 0 && width < 0) out.append(static_cast<size_t>(pad), ' ');
  }
  return out;
}

}  // namespace text_detail

// The result has one part more than there are separators: "a,,b" gives three, "a," ends with an
// empty part, and empty text gives one empty part.
std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    size_t pos = text.find(separator, start);
    if (pos == std::string_view::npos) {
      parts.emplace_back(text.substr(start));
      return parts;
    }
    parts.emplace_back(text.substr(start, pos - start));
    start = pos + 1;
  }
}

bool StartsWith(std::string_view text, std::string_view prefix) { return text.starts_with(prefix); }
bool EndsWith(std::string_view text, std::string_view suffix) { return text.ends_with(suffix); }

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (enum_detail::Lower(a[i]) != enum_detail::Lower(b[i])) return false;
  return true;
}

std::string ToLower(std::string_view text) { return enum_detail::LowerCopy(text); }

std::string ToUpper(std::string_view text) {
  std::string r(text);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

// The result is a view into the caller's text and is valid only as long as that text is.
std::string_view Trim(std::string_view text) {
  constexpr std::string_view ws = " \t\n\r\v\f";
  size_t b = text.find_first_not_of(ws);
  if (b == std::string_view::npos) return {};
  size_t e = text.find_last_not_of(ws);
  return text.substr(b, e - b + 1);
}

std::string Replace(std::string_view text, std::string_view from, std::string_view to) {
  // An empty `from` is found at every position without moving start forward, so the loop would
  // never end.
  if (from.empty()) return std::string(text);
  std::string out;
  size_t start = 0;
  while (true) {
    size_t pos = text.find(from, start);
    if (pos == std::string_view::npos) break;
    out.append(text.substr(start, pos - start));
    out.append(to);
    // Scanning resumes after the match and inserted text is not searched again, so replacing "a"
    // by "aa" ends.
    start = pos + from.size();
  }
  out.append(text.substr(start));
  return out;
}

namespace {
// Strips one leading '+', which from_chars does not take; "+-1" stays refused.
bool StripPlus(std::string_view& text) {
  if (!text.empty() && text[0] == '+') {
    text.remove_prefix(1);
    if (text.empty() || text[0] == '-' || text[0] == '+') return false;
  }
  return !text.empty();
}
}  // namespace

std::optional<int> TryParseInt(std::string_view text) {
  if (!StripPlus(text)) return std::nullopt;
  int v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  // from_chars stops at the first character it cannot use; comparing r.ptr with the end refuses
  // "12a" and "1.5". A number too large for an int is reported through r.ec.
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
  return v;
}

template <class T>
static std::optional<T> ParseReal(std::string_view text) {
  if (!StripPlus(text)) return std::nullopt;
  T v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
  // from_chars itself accepts "inf" and "nan", so the finite test is what refuses them.
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<float> TryParseFloat(std::string_view text) { return ParseReal<float>(text); }
std::optional<double> TryParseDouble(std::string_view text) { return ParseReal<double>(text); }

int RoundHalfEvenToInt(double v) {
  if (std::isnan(v)) return 0;
  // The limits come before the cast, because converting an out-of-range double to int is
  // undefined.
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  double f = std::floor(v);
  double diff = v - f;
  // f is the lower neighbour, also for negatives: -2.5 has f = -3, which is odd, so the tie moves
  // up to -2; -1.5 has f = -2, which is even and stays.
  if (diff > 0.5 || (diff == 0.5 && std::fmod(f, 2.0) != 0.0)) f += 1.0;
  return static_cast<int>(f);
}

}  // namespace eng

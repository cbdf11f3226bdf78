/*
 * Feeds the text, enum and log helpers fixed inputs and compares what comes back with literal
 * results. Most tests build a table of got/want rows and loop over it, so one failing row does not
 * hide the next. The enum tables declared first are shared by the formatting tests and the enum
 * tests, so a changed row shows up in both. The log tests work on process-wide state, which is why
 * they call ResetForTests and read lines back through LogCapture objects that must be alive while
 * the lines are written.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/enum_table.h"
#include "engine/core/log.h"
#include "engine/core/text.h"

// Enum tables declared the three ways the game does: global namespace, a namespace, a class.
enum class GlobalSound { Click, Boom, Whoosh };
// EnumCount is expected to give 3 for this table, so a new row means changing that check too.
ENG_ENUM_NAMES(GlobalSound, {GlobalSound::Click, "Click"}, {GlobalSound::Boom, "Boom"},
               {GlobalSound::Whoosh, "Whoosh"})

namespace util_test {
// The values are negative and have gaps, so a name has to be found by value; using the value as an
// index into the table would fail for -3 and 100.
enum class Sparse : int { Neg = -3, Zero = 0, Five = 5, Hundred = 100 };
// The row order here differs from the numeric order, and EnumValues must return it as written:
// Hundred, Neg, Zero, Five.
ENG_ENUM_NAMES(Sparse, {Sparse::Hundred, "Hundred"}, {Sparse::Neg, "Neg"}, {Sparse::Zero, "Zero"},
               {Sparse::Five, "Five"})

struct Holder {
  // The underlying type is a character type, so a careless conversion would print the character
  // with code 2 instead of the digit "2".
  enum Kind : unsigned char { First = 1, Second = 2 };
};
// Second has no row, which gives the tests a declared enumerator that must fall back to its
// number.
ENG_ENUM_NAMES(Holder::Kind, {Holder::First, "First"})

enum class Untabled { A = 7 };

// Has neither an enum table nor a conversion to string, so Format can reach its text through
// ToString alone.
struct Named {
  std::string ToString() const { return "named!"; }
};
}  // namespace util_test

using namespace eng;
using util_test::Sparse;

TEST(UtilFormat, Cases) {
  struct Case { std::string got, want; };
  // Fixed-point ties round away from zero: 2.5 gives "3" and -0.125 gives "-0.13". The stored
  // binary value decides what is a tie: 9.95f lies just below 9.95 and gives "9.9", while 99.995f
  // lies just above and carries over to "100.00". A result that rounds to zero loses its minus
  // sign. Without a spec a float shows at most seven significant digits and a double as many as it
  // needs to read back the same. A positive width pads on the left, a negative one on the right,
  // and longer text is not cut.
  const Case cases[] = {
      {Format("{0} / {1}", 3, 10), "3 / 10"},
      {Format("{1}-{0}-{1}", "a", "b"), "b-a-b"},
      {Format("no placeholders"), "no placeholders"},
      {Format("{{0}} is {0}", 5), "{0} is 5"},
      {Format("}}{{"), "}{"},
      {Format("{0:F2}", 3.14159), "3.14"},
      {Format("{0:F2}", 2), "2.00"},
      {Format("{0:F0}", 2.5), "3"},
      {Format("{0:F2}", 0.125f), "0.13"},
      {Format("{0:F2}", -0.125), "-0.13"},
      {Format("{0:F2}", 9.995), "9.99"},  // 9.995 is stored below the tie
      {Format("{0:F1}", 9.95f), "9.9"},
      {Format("{0:F2}", 99.995f), "100.00"},
      {Format("{0:F2}", -0.001), "0.00"},
      {Format("{0:F}", 1.0), "1.00"},
      {Format("{0:N0}", 1234567), "1,234,567"},
      {Format("{0:N2}", -1234.5), "-1,234.50"},
      {Format("{0:D3}", 7), "007"},
      {Format("{0:D3}", -7), "-007"},
      {Format("{0}", 11 * 1.2f), "13.2"},
      {Format("{0}", 0.1f), "0.1"},
      {Format("{0}", 1500 / 1000000.0), "0.0015"},
      {Format("{0}", 0.1 + 0.2), "0.30000000000000004"},
      {Format("{0}", 1e21), "1E+21"},
      {Format("{0}", 12345678.0f), "1.234568E+07"},
      {Format("{0}", 0.0f / 0.0f), "NaN"},
      {Format("{0} {1}", true, false), "True False"},
      {Format("{0}", std::string("str")), "str"},
      {Format("{0}", std::string_view("view")), "view"},
      {Format("{0}", static_cast<const char*>(nullptr)), ""},
      {Format("{0}", 'x'), "x"},
      {Format("{0}", -42LL), "-42"},
      {Format("{0}", 4000000000u), "4000000000"},
      {Format("{0}|{1}", GlobalSound::Boom, 2), "Boom|2"},
      {Format("{0}", Sparse::Neg), "Neg"},
      {Format("{0}", util_test::Untabled::A), "7"},
      {Format("{0}", static_cast<Sparse>(42)), "42"},
      {Format("{0}", util_test::Named{}), "named!"},
      {Format("{0}", Vector2(1, 2.5f)), "(1.00, 2.50)"},
      {Format("[{0,5}]", 42), "[   42]"},
      {Format("[{0,-5}]", "ab"), "[ab   ]"},
      {Format("[{0,3}]", "long"), "[long]"},
      {Format("Xin chào {0}", "Việt"), "Xin chào Việt"},
      {Format("<color=#FFD200>{0}</color>", 450), "<color=#FFD200>450</color>"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(UtilFormat, FaultyPlaceholdersStayAndLog) {
  // The capture has to exist before the table below is built, because the Format calls in its rows
  // are what write the errors.
  LogCapture cap;
  Log::ResetForTests();
  struct Case { std::string got, want; };
  // Two kinds of fault end differently. A placeholder that cannot be resolved stays in the output
  // as written, so "a {1} b" with a single argument comes back unchanged, while a good index with
  // an unusable spec still prints the argument in its default form.
  const Case cases[] = {
      {Format("a {1} b", 1), "a {1} b"},
      {Format("a {x} b", 1), "a {x} b"},
      {Format("a {-1} b", 1), "a {-1} b"},
      {Format("a {0", 1), "a {0"},
      {Format("a } b", 1), "a } b"},
      {Format("{0:Q9}", 5), "5"},        // unknown spec: default text
      {Format("{0:F2}", "text"), "text"},  // spec on a string is ignored
      {Format("{}", 1), "{}"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
  // A lower bound over eight rows: it leaves room for a faulty row that logs nothing, such as a
  // spec ignored on a string.
  EXPECT_GE(cap.Count(LogLevel::Error), 6);
}

TEST(UtilFormat, Dates) {
  // The fields run from year down to millisecond. The one-digit values make padding visible: H
  // gives "9" where HH gives "09", and fff turns 12 into "012".
  DateTime d{2024, 3, 7, 9, 5, 4, 12};
  EXPECT_EQ(Format("Screenshot_{0:yyyyMMdd_Hmmss}.png", d), "Screenshot_20240307_90504.png");
  EXPECT_EQ(Format("{0:yyyy-MM-dd HH:mm:ss.fff}", d), "2024-03-07 09:05:04.012");
  // Hour 15 becomes 3 with h, and tt supplies the PM that tells it from 3 in the morning.
  EXPECT_EQ(Format("{0:d/M/yy h tt}", DateTime{2024, 3, 7, 15, 0, 0, 0}), "7/3/24 3 PM");
  EXPECT_EQ(Format("{0:ddd dddd MMM MMMM}", d), "Thu Thursday Mar March");
  // Quoted text and a character after a backslash are copied literally, so of the two H letters
  // just the last one turns into the hour.
  EXPECT_EQ(Format("{0:'yyyy' \\H H}", d), "yyyy H 9");

  using namespace std::chrono;
  auto tp = sys_days{year{2001} / 2 / 3} + hours{4} + minutes{5} + seconds{6} + milliseconds{789};
  DateTime u = DateTime::FromTimePointUtc(tp);
  EXPECT_EQ(u, (DateTime{2001, 2, 3, 4, 5, 6, 789}));
  // A time_point argument is shown in local time.
  EXPECT_EQ(Format("{0:yyyyMMdd_Hmmss}", system_clock::time_point(tp)),
            FormatDate(DateTime::FromTimePoint(tp), "yyyyMMdd_Hmmss"));
  // Before 1970 the milliseconds still count forward within the second.
  auto before = sys_days{year{1969} / 12 / 31} + hours{23} + minutes{59} + seconds{59} + milliseconds{250};
  // This moment is -750 ms from the epoch. Division that truncates toward zero would give second 0
  // of 1970 with -750 ms left over; rounding down gives 23:59:59 and 250 ms.
  EXPECT_EQ(DateTime::FromTimePointUtc(before), (DateTime{1969, 12, 31, 23, 59, 59, 250}));
}

TEST(UtilText, NumberText) {
  EXPECT_EQ(ToText(13.2f), "13.2");
  EXPECT_EQ(ToText(100.0f), "100");
  EXPECT_EQ(ToText(-0.5f), "-0.5");
  // One third shows the digit limits: seven for a float, sixteen here for a double.
  EXPECT_EQ(ToText(1.0f / 3.0f), "0.3333333");
  EXPECT_EQ(ToText(1.0 / 3.0), "0.3333333333333333");
  EXPECT_EQ(ToText(-1.0 / 0.0), "-Infinity");
  EXPECT_EQ(ToText(240), "240");
  EXPECT_EQ(ToFixed(1.005, 2), "1.00");  // stored as 1.00499999...
}

TEST(UtilText, TryParseInt) {
  struct Case { const char* text; std::optional<int> want; };
  // Accepted text is one optional sign followed by ASCII digits up to the very end, with leading
  // zeros allowed. Blanks, a second sign, hex and non-ASCII digits are refused. A value outside
  // int gives nullopt, not a clamped number. INT_MIN has a magnitude one larger than INT_MAX, so
  // it cannot be parsed as a positive int and then negated.
  const Case cases[] = {
      {"0", 0}, {"42", 42}, {"-42", -42}, {"+7", 7}, {"007", 7},
      {"2147483647", INT_MAX}, {"-2147483648", INT_MIN},
      {"2147483648", std::nullopt}, {"-2147483649", std::nullopt}, {"99999999999999999999", std::nullopt},
      {"", std::nullopt}, {"-", std::nullopt}, {"+", std::nullopt}, {"+-1", std::nullopt}, {"--1", std::nullopt},
      {" 1", std::nullopt}, {"1 ", std::nullopt}, {"1.5", std::nullopt}, {"1e3", std::nullopt},
      {"0x10", std::nullopt}, {"12abc", std::nullopt}, {"١٢", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(TryParseInt(c.text), c.want) << '"' << c.text << '"';
}

TEST(UtilText, TryParseFloat) {
  struct Case { const char* text; std::optional<float> want; };
  // The point may lack digits on one side, but a comma is refused. 1e50 is a valid number that
  // exceeds the float range, so it counts as a failure and does not become infinity; the words for
  // NaN and infinity are refused as well.
  const Case cases[] = {
      {"1.5", 1.5f}, {"-2", -2.0f}, {"+0.25", 0.25f}, {".5", 0.5f}, {"5.", 5.0f}, {"1e3", 1000.0f},
      {"", std::nullopt}, {"abc", std::nullopt}, {"1.5x", std::nullopt}, {"nan", std::nullopt},
      {"inf", std::nullopt}, {"-infinity", std::nullopt}, {"1e50", std::nullopt}, {" 1", std::nullopt},
      {"1,5", std::nullopt}, {"+-1", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(TryParseFloat(c.text), c.want) << '"' << c.text << '"';
  EXPECT_EQ(TryParseDouble("0.0015"), 0.0015);
}

TEST(UtilText, RoundHalfEven) {
  struct Case { double v; int want; };
  // Ties go to the even neighbour, so 57.5 and 58.5 both give 58, unlike the F specs of Format.
  // Values beyond int are clamped to its ends and NaN gives 0.
  const Case cases[] = {
      {0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2}, {0.49999999, 0}, {2.6, 3},
      {57.5, 58}, {58.5, 58}, {1e12, INT_MAX}, {-1e12, INT_MIN}, {0.0 / 0.0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(RoundHalfEvenToInt(c.v), c.want) << c.v;
}

TEST(UtilText, StringHelpers) {
  EXPECT_EQ(Split("a|b|c", '|'), (std::vector<std::string>{"a", "b", "c"}));
  // The result has one piece more than there are separators: three commas give four pieces, with
  // empty ones kept. That is also why empty input gives one empty string and not an empty list.
  EXPECT_EQ(Split("a,,b,", ','), (std::vector<std::string>{"a", "", "b", ""}));
  EXPECT_EQ(Split("", ','), (std::vector<std::string>{""}));
  EXPECT_EQ(Split("none", ','), (std::vector<std::string>{"none"}));
  EXPECT_TRUE(StartsWith("TitanHulk", "Titan"));
  EXPECT_FALSE(StartsWith("Tit", "Titan"));
  EXPECT_TRUE(StartsWith("x", ""));
  EXPECT_TRUE(EndsWith("Clone(Clone)", "(Clone)"));
  EXPECT_FALSE(EndsWith("a", "ab"));
  EXPECT_TRUE(EqualsIgnoreCase("Hello", "hELLO"));
  EXPECT_FALSE(EqualsIgnoreCase("Hello", "Hell"));
  EXPECT_FALSE(EqualsIgnoreCase("é", "É"));  // only ASCII folds
  // Bytes outside ASCII pass through untouched, so UTF-8 letters stay whole.
  EXPECT_EQ(ToLower("AbC-É"), "abc-É");
  EXPECT_EQ(ToUpper("abc"), "ABC");
  EXPECT_EQ(Trim("  \t x y \n"), "x y");
  EXPECT_EQ(Trim("   "), "");
  EXPECT_EQ(Replace("a.b.c", ".", "::"), "a::b::c");
  // An empty search text matches nothing; treating it as a match at each position would never
  // advance.
  EXPECT_EQ(Replace("abc", "", "x"), "abc");
}

TEST(UtilEnum, NamesAndParses) {
  EXPECT_EQ(EnumName(GlobalSound::Whoosh), "Whoosh");
  EXPECT_EQ(EnumName(Sparse::Neg), "Neg");
  EXPECT_EQ(EnumName(Sparse::Hundred), "Hundred");
  EXPECT_EQ(EnumName(static_cast<Sparse>(6)), "6");
  EXPECT_EQ(EnumName(util_test::Holder::First), "First");
  EXPECT_EQ(EnumName(util_test::Holder::Second), "2");  // a char-sized enum prints as a number
  // EnumTryName lets a caller tell a missing row from a real name, which the number text of
  // EnumName cannot do.
  EXPECT_EQ(EnumTryName(static_cast<Sparse>(6)), std::nullopt);

  EXPECT_EQ(EnumParse<GlobalSound>("Boom"), GlobalSound::Boom);
  EXPECT_EQ(EnumParse<GlobalSound>("boom"), std::nullopt);
  EXPECT_EQ(EnumParse<GlobalSound>("Boom "), std::nullopt);
  EXPECT_EQ(EnumParse<GlobalSound>(""), std::nullopt);
  EXPECT_EQ(EnumParse<Sparse>("Five"), Sparse::Five);

  EXPECT_EQ(EnumParseIgnoreCase("bOOm", GlobalSound::Click), GlobalSound::Boom);
  EXPECT_EQ(EnumParseIgnoreCase("WHOOSH", GlobalSound::Click), GlobalSound::Whoosh);
  // The second argument is the result when no name matches, so this parser has no failure value of
  // its own.
  EXPECT_EQ(EnumParseIgnoreCase("nope", GlobalSound::Whoosh), GlobalSound::Whoosh);
  EXPECT_EQ(EnumParseIgnoreCase("", Sparse::Zero), Sparse::Zero);

  // Declaration order, not value order.
  EXPECT_EQ(EnumValues<Sparse>(), (std::vector<Sparse>{Sparse::Hundred, Sparse::Neg, Sparse::Zero, Sparse::Five}));
  EXPECT_EQ(EnumCount<GlobalSound>(), 3);
  static_assert(HasEnumNames<GlobalSound>);
  static_assert(!HasEnumNames<util_test::Untabled>);
}

TEST(UtilLog, CaptureLevelsAndOnce) {
  Log::ResetForTests();
  Log::SetStderr(false);
  // Captures nest: a line logged while both are alive lands in both, and clearing or destroying
  // the inner one leaves the outer entries alone. That makes four for the outer one: three from
  // the block and one after it.
  LogCapture outer;
  {
    LogCapture inner;
    Log::Debug("debug line");  // below the default level, still captured
    Log::Info("Xin chào <color=red>x</color>");
    Log::Warning("warned");
    EXPECT_EQ(inner.size(), 3u);
    EXPECT_TRUE(inner.Contains("<color=red>x</color>"));
    EXPECT_TRUE(inner.Contains(LogLevel::Debug, "debug"));
    EXPECT_FALSE(inner.Contains(LogLevel::Info, "debug"));
    EXPECT_EQ(inner.Count(LogLevel::Warning), 1);
    inner.Clear();
    EXPECT_EQ(inner.size(), 0u);
  }
  Log::Error("after inner");
  EXPECT_EQ(outer.size(), 4u);
  EXPECT_EQ(outer.entries()[1].text, "Xin chào <color=red>x</color>");
  EXPECT_EQ(outer.entries()[3].level, LogLevel::Error);

  // LogOnce goes by its key, so three calls with the same key add one line and another key adds
  // its own.
  for (int i = 0; i < 3; ++i) Log::LogOnce(LogLevel::Warning, "util-test-key", "only once");
  Log::LogOnce(LogLevel::Warning, "util-test-other", "other key");
  EXPECT_EQ(outer.Count(LogLevel::Warning), 3);  // "warned", "only once", "other key"

  EXPECT_EQ(Log::MinLevel(), LogLevel::Info);
  Log::SetMinLevel(LogLevel::Error);
  EXPECT_EQ(Log::MinLevel(), LogLevel::Error);
  // The minimum level is global; without this reset the Error level set above would carry over
  // into later tests.
  Log::ResetForTests();
}

TEST(UtilLog, ThreadsLogSafely) {
  Log::SetStderr(false);
  LogCapture cap;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      // The thread index is captured by value, since the loop variable changes while earlier
      // threads are still running.
      for (int i = 0; i < 200; ++i) Log::Info(Format("thread {0} line {1}", t, i));
    });
  // Joining first means the count below sees 4 x 200 = 800 finished calls, and the capture
  // outlives the writers.
  for (auto& th : threads) th.join();
  EXPECT_EQ(cap.Count(LogLevel::Info), 800);
  Log::ResetForTests();
}

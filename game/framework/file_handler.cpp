/*
 * Turns names into paths inside one folder, reads and writes text there, picks apart simple texts,
 * and computes with dates as plain second counts. An empty path is the failure signal between the
 * file functions: GetPath returns it and the others refuse it without touching the disk. The time
 * functions all read Now(), which g_clock can replace, then convert calendar fields to seconds and
 * back through a pair of inverse day formulas.
 */
#include "game/framework/file_handler.h"

#include <cctype>

#include "engine/core/files.h"

// ---------------------------------------------------------------- FileHandler

std::string FileHandler::GetPath(const std::string& name) {
  // A name is a file of the folder, never a way out of it.
  const bool escapes = name.empty() || name.front() == '/' || name == ".." || name.rfind("../", 0) == 0 ||
                       name.find("/../") != std::string::npos ||
                       (name.size() >= 3 && name.compare(name.size() - 3, 3, "/..") == 0);
  // The test is on whole path segments: "a/../b" is refused, while "a..b" passes.
  if (escapes) {
    eng::Log::Error("FileHandler: \"" + name + "\" is not a file name of the data folder");
    return "";
  }
  return eng::DataFolders::InstallData() + "/" + name;
}

bool FileHandler::SaveFile(const std::string& content, const std::string& name) {
  std::string path = GetPath(name);
  eng::Log::Info(path);
  return WriteFile(path, content);
}

bool FileHandler::WriteFile(const std::string& path, const std::string& content) {
  if (path.empty()) return false;
  return eng::File::WriteAllText(path, content);
}

bool FileHandler::Exists(const std::string& path) { return !path.empty() && eng::File::Exists(path); }

std::optional<std::string> FileHandler::ReadFile(const std::string& path) {
  // A refused name arrives here as "" and so reads like a missing file: an empty text, not
  // nullopt.
  if (!Exists(path)) return std::string();
  return eng::File::TryReadAllText(path);
}

// Cleaning comes before the search, so a marker holding a space or a quote cannot match. With
// {"id": 42, "n": 1}, first "id:" and last ",n", the cleaned text is {id:42,n:1}; the markers sit
// at 1 and 6, and the two characters from 4 give "42".
std::string FileHandler::Between(const std::string& text, const std::string& first, const std::string& last) {
  std::string clean;
  clean.reserve(text.size());
  for (char c : text)
    if (!std::isspace(static_cast<unsigned char>(c)) && c != '"') clean += c;
  const size_t a = clean.find(first);
  const size_t b = clean.find(last);
  if (a == std::string::npos || b == std::string::npos || b < a + first.size()) {
    eng::Log::Error("FileHandler.Between: \"" + first + "\" ... \"" + last + "\" not found in that order");
    return "";
  }
  return clean.substr(a + first.size(), b - a - first.size());
}

// Colon and comma separate alike, and pairs are formed by position: pieces 0 and 1, then 2 and 3.
// Empty pieces are skipped, so "a::1" reads as "a:1".
std::map<std::string, std::string> FileHandler::GetDict(const std::string& text) {
  std::vector<std::string> pieces;
  std::string piece;
  for (char c : text) {
    if (c == ':' || c == ',') {
      if (!piece.empty()) pieces.push_back(piece);
      piece.clear();
    } else {
      piece += c;
    }
  }
  // The last piece has no separator after it to push it.
  if (!piece.empty()) pieces.push_back(piece);
  std::map<std::string, std::string> out;
  for (size_t i = 0; i + 1 < pieces.size(); i += 2) out[pieces[i]] = pieces[i + 1];
  if (pieces.size() % 2 != 0) eng::Log::Error("FileHandler.GetDict: the key \"" + pieces.back() + "\" has no value");
  return out;
}

// ---------------------------------------------------------------- StaticTimerHelper

namespace {
// Empty means the system clock; Now() tests this on each call.
StaticTimerHelper::Clock g_clock;
constexpr long long kDay = 86400;

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // falls at the year's end.
  y -= m <= 2;
  // Division cuts toward zero, so negative years are shifted first to round down: -1 gives era -1,
  // keeping yoe within 0 to 399.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 719468 moves day 0 from 0000-03-01 to 1970-01-01. That date has era 4 and doe 135080, and
  // 584388 + 135080 - 719468 is 0.
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

eng::DateTime LocalNow() { return eng::DateTime::FromTimePoint(StaticTimerHelper::Now()); }
eng::DateTime UtcNow() { return eng::DateTime::FromTimePointUtc(StaticTimerHelper::Now()); }
// Whole-number division drops the time of day: 90000 / 86400 * 86400 is 86400.
long long TodayStart() { return StaticTimerHelper::SecondsSinceEpoch(LocalNow()) / kDay * kDay; }
}  // namespace

std::chrono::system_clock::time_point StaticTimerHelper::Now() {
  return g_clock ? g_clock() : std::chrono::system_clock::now();
}

void StaticTimerHelper::SetClockForTests(Clock clock) { g_clock = std::move(clock); }

long long StaticTimerHelper::SecondsSinceEpoch(const eng::DateTime& d) {
  return DaysFromCivil(d.year, static_cast<unsigned>(d.month), static_cast<unsigned>(d.day)) * kDay +
         d.hour * 3600LL + d.minute * 60LL + d.second;
}

eng::DateTime StaticTimerHelper::FromSecondsSinceEpoch(long long s) {
  // Rounds down so that rest stays within 0 to 86399: -1 gives day -1 and rest 86399, which is
  // 23:59:59 on 1969-12-31.
  long long days = s >= 0 ? s / kDay : -((-s + kDay - 1) / kDay);
  long long rest = s - days * kDay;
  // Civil date from days (the inverse of DaysFromCivil).
  long long z = days + 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March as 0, so 10 and 11 are January and February, and the year below gains
  // one for them.
  const unsigned mp = (5 * doy + 2) / 153;
  eng::DateTime d;
  d.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  d.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  d.year = static_cast<int>(static_cast<long long>(yoe) + era * 400 + (d.month <= 2));
  d.hour = static_cast<int>(rest / 3600);
  d.minute = static_cast<int>(rest % 3600 / 60);
  d.second = static_cast<int>(rest % 60);
  return d;
}

long long StaticTimerHelper::CurrentTimeInSecond() { return SecondsSinceEpoch(LocalNow()); }

long long StaticTimerHelper::CurrentNextTimeInSecond(int minute) { return CurrentTimeInSecond() + 60LL * minute; }

// The last second of today, 23:59:59, not the current time.
long long StaticTimerHelper::CurrentTimeDayInSecond() { return TodayStart() + kDay - 1; }

long long StaticTimerHelper::CurrenTimeInDay() { return CurrentTimeInSecond() / kDay; }

// From 1970 on, the added second never changes the quotient, since the rest of the sum is a
// multiple of kDay.
long long StaticTimerHelper::CurrenTimeAddDay(int day) { return (TodayStart() + 1 + kDay * day) / kDay; }

long long StaticTimerHelper::CurrentSecondInDay() {
  const eng::DateTime now = LocalNow();
  return now.hour * 3600LL + now.minute * 60LL + now.second;
}

// Negative once the date has passed.
long long StaticTimerHelper::GetCurrentSecondToTargetDay(const eng::DateTime& date) {
  return SecondsSinceEpoch(date) - SecondsSinceEpoch(LocalNow());
}

long long StaticTimerHelper::GetCurrentSecondToTargetDayUtc(const eng::DateTime& date) {
  return SecondsSinceEpoch(date) - SecondsSinceEpoch(UtcNow());
}

// The seconds count from today's midnight, not from now: 3661 gives 01:01:01 today and 90000 gives
// 01:00:00 tomorrow.
eng::DateTime StaticTimerHelper::ConvertSecondToDateTime(int seconds) {
  return FromSecondsSinceEpoch(TodayStart() + seconds);
}

// General file, JSON and clock utilities of the framework's toolbox: text and JSON files in the
// application's install data folder, JSON wrapping of arrays and single values, and clock
// arithmetic in seconds and days since 1970-01-01 00:00 on the local clock. Nothing in the game
// calls them yet. Failures never throw: they are logged and come back as an empty result. Main
// thread only.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/json_record.h"
#include "engine/core/log.h"
#include "engine/core/text.h"

class FileHandler {
 public:
  // The install data folder + "/" + name; "" (logged) for a name that would leave the folder.
  static std::string GetPath(const std::string& name);
  // Logs the path and writes the text there; false when the write failed.
  static bool SaveFile(const std::string& content, const std::string& name);
  // Creates or replaces the file with the text; false (logged) when it failed.
  static bool WriteFile(const std::string& path, const std::string& content);
  static bool Exists(const std::string& path);
  // "" for a missing file; nullopt (logged) when an existing file cannot be read.
  static std::optional<std::string> ReadFile(const std::string& path);

  // The type's default for a missing, empty or "{}" file (and, logged, for one that does not parse).
  template <class T>
  static T ReadFromJSON(const std::string& name) {
    std::string text = ReadFile(GetPath(name)).value_or("");
    T value{};
    if (text.empty() || text == "{}") return value;
    std::string error;
    if (!eng::FromJson(text, value, &error)) {
      eng::Log::Error("FileHandler: " + name + " is not readable JSON: " + error);
      return T{};
    }
    return value;
  }
  template <class T>
  static std::vector<T> ReadListFromJSON(const std::string& name);
  template <class T>
  static bool SaveToJSON(const T& value, const std::string& name) {
    return WriteFile(GetPath(name), eng::ToJsonCompact(value));
  }
  template <class T>
  static bool SaveToJSON(const std::vector<T>& list, const std::string& name);

  // The text without tabs, line breaks, white space and double quotes; of that, the part after the
  // first `first` up to the first `last`. "" (logged) when either is missing or last comes first.
  static std::string Between(const std::string& text, const std::string& first, const std::string& last);
  // "a:1,b:2" -> {a: 1, b: 2}; a repeated key takes the later value; a key without a value is
  // dropped (logged).
  static std::map<std::string, std::string> GetDict(const std::string& text);
};

namespace file_helpers_detail {
template <class T>
struct DataWrapper {
  T Data{};
};
template <class T>
void to_json(eng::OrderedJson& j, const DataWrapper<T>& v) {
  j = eng::OrderedJson::object();
  j["Data"] = eng::json_detail::ToValue(v.Data);
}
template <class T>
void from_json(const eng::OrderedJson& j, DataWrapper<T>& v) {
  eng::json_detail::RequireObject(j, "Wrapper");
  eng::json_detail::ReadField(j, "Data", v.Data);
}
template <class T>
struct ArrayWrapper {
  T array{};
};
template <class T>
void to_json(eng::OrderedJson& j, const ArrayWrapper<T>& v) {
  j = eng::OrderedJson::object();
  j["array"] = eng::json_detail::ToValue(v.array);
}
template <class T>
void from_json(const eng::OrderedJson& j, ArrayWrapper<T>& v) {
  eng::json_detail::RequireObject(j, "Wrapper");
  eng::json_detail::ReadField(j, "array", v.array);
}
// Parses text into a default-made T; the default (logged) when it does not parse.
template <class T>
T Parse(const std::string& text, const char* who) {
  T out{};
  std::string error;
  if (!eng::FromJson(text, out, &error)) {
    eng::Log::Error(std::string(who) + ": not readable JSON: " + error);
    return T{};
  }
  return out;
}
}  // namespace file_helpers_detail

// Arrays and single values wrapped in an object with the one key "Data".
class JsonHelper {
 public:
  template <class T>
  using Wrapper = file_helpers_detail::DataWrapper<T>;
  template <class T>
  using WrapperArray = file_helpers_detail::DataWrapper<std::vector<T>>;

  template <class T>
  static std::string ToJson(const std::vector<T>& array, bool prettyPrint = false) {
    WrapperArray<T> w{array};
    return prettyPrint ? eng::ToJson(w).dump(4) : eng::ToJsonCompact(w);
  }
  template <class T>
  static std::vector<T> FromJson(const std::string& json) {
    return file_helpers_detail::Parse<WrapperArray<T>>(json, "JsonHelper").Data;
  }
  template <class T>
  static T getJson(const std::string& json) {
    return file_helpers_detail::Parse<Wrapper<T>>("{ \"Data\": " + json + "}", "JsonHelper").Data;
  }
  template <class T>
  static std::vector<T> getJsonArray(const std::string& json) {
    return file_helpers_detail::Parse<WrapperArray<T>>("{ \"Data\": " + json + "}", "JsonHelper").Data;
  }
};

// The same with the key "array"; getJson first drops every "error" from the text.
class StaticJsonHelper {
 public:
  template <class T>
  using Wrapper = file_helpers_detail::ArrayWrapper<std::vector<T>>;
  template <class T>
  using Wrapper2 = file_helpers_detail::ArrayWrapper<T>;

  template <class T>
  static T getJson(const std::string& json) {
    return file_helpers_detail::Parse<Wrapper2<T>>("{ \"array\": " + eng::Replace(json, "error", "") + "}",
                                                   "StaticJsonHelper")
        .array;
  }
  template <class T>
  static std::vector<T> getJsonArray(const std::string& json) {
    return file_helpers_detail::Parse<Wrapper<T>>("{ \"array\": " + json + "}", "StaticJsonHelper").array;
  }
};

template <class T>
std::vector<T> FileHandler::ReadListFromJSON(const std::string& name) {
  std::string text = ReadFile(GetPath(name)).value_or("");
  if (text.empty() || text == "{}") return {};
  return JsonHelper::FromJson<T>(text);
}

template <class T>
bool FileHandler::SaveToJSON(const std::vector<T>& list, const std::string& name) {
  std::string path = GetPath(name);
  eng::Log::Info(path);
  return WriteFile(path, JsonHelper::ToJson(list));
}

// Clock arithmetic. The epoch is 1970-01-01 00:00 on the local clock, so the counts are local
// time, not universal time; every count is cut toward zero.
class StaticTimerHelper {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;

  static long long CurrentTimeInSecond();
  static long long CurrentNextTimeInSecond(int minute);
  static long long CurrentTimeDayInSecond();
  static long long CurrenTimeInDay();
  static long long CurrenTimeAddDay(int day);
  static long long CurrentSecondInDay();
  // Seconds from now to the date (a local date and time); the Utc form counts from now in
  // universal time.
  static long long GetCurrentSecondToTargetDay(const eng::DateTime& date);
  static long long GetCurrentSecondToTargetDayUtc(const eng::DateTime& date);
  static eng::DateTime ConvertSecondToDateTime(int seconds);
  static std::chrono::seconds ConverSecondToTimeSpan(int seconds) { return std::chrono::seconds(seconds); }

  // Seconds from 1970-01-01 00:00 to this date and time on the same clock.
  static long long SecondsSinceEpoch(const eng::DateTime& d);
  static eng::DateTime FromSecondsSinceEpoch(long long s);

  // The clock the helpers read: the system clock, unless a test set another (nullptr puts it back).
  static std::chrono::system_clock::time_point Now();
  static void SetClockForTests(Clock clock);
};

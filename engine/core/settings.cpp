#include "engine/core/settings.h"

#include <cmath>
#include <map>
#include <mutex>
#include <variant>

#include "engine/core/files.h"
#include "engine/core/json_record.h"
#include "engine/core/log.h"

// File layout: {"Data": {"int": 1}, "VolumeNormal": {"float": 0.5}, "Language": {"string": "English"}}
// One object per key, so a key has exactly one type and the file reads well by hand.
//
// Every Set writes through atomically (File::WriteAllText). Save files are only trusted when the
// "Data" key says they exist: a key lost to a crash before a deferred save would make the next start
// ignore the valid save files and overwrite them with a fresh record.

namespace eng {

namespace {

using Value = std::variant<int, float, std::string>;

enum class Backing { DataFolder, File, Memory };

struct Store {
  std::mutex mutex;
  bool loaded = false;
  Backing backing = Backing::DataFolder;
  std::string file;  // for Backing::File
  std::map<std::string, Value> values;
  // The file could neither be read nor moved aside: it is left alone, never written over.
  bool handsOff = false;
};

// A sorted object, not OrderedJson: its insert scans every key, which makes a large file
// quadratic to load. The keys are kept sorted anyway.
using Json = nlohmann::json;

Store& S() {
  static Store s;
  return s;
}

std::string PathLocked(Store& s) {
  switch (s.backing) {
    case Backing::DataFolder: return DataFolders::Data() + "/settings.json";
    case Backing::File: return s.file;
    case Backing::Memory: return {};
  }
  return {};
}

bool SaveLocked(Store& s) {
  std::string path = PathLocked(s);
  if (path.empty()) return true;
  if (s.handsOff) {
    Log::LogOnce(LogLevel::Error, "settings-hands-off", "Settings are not stored: " + path + " is unreadable and kept");
    return false;
  }
  Json j = Json::object();
  for (const auto& [key, v] : s.values) {
    Json e = Json::object();
    if (auto* i = std::get_if<int>(&v)) e["int"] = *i;
    else if (auto* f = std::get_if<float>(&v)) e["float"] = JsonFloat(*f);
    else e["string"] = std::get<std::string>(v);
    j[key] = std::move(e);
  }
  return File::WriteAllText(path, j.dump(2, ' ', false, Json::error_handler_t::replace) + "\n");
}

// One entry, or nullopt when it is not in our layout.
std::optional<Value> ReadEntry(const Json& e) {
  if (!e.is_object() || e.size() != 1) return std::nullopt;
  auto it = e.begin();
  const Json& v = it.value();
  if (it.key() == "int" && v.is_number_integer()) {
    if (v.is_number_unsigned() ? v.get<uint64_t>() > static_cast<uint64_t>(INT32_MAX)
                               : (v.get<int64_t>() < INT32_MIN || v.get<int64_t>() > INT32_MAX))
      return std::nullopt;
    return Value(static_cast<int>(v.get<int64_t>()));
  }
  if (it.key() == "float" && v.is_number()) {
    double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > 3.4028234663852886e38) return std::nullopt;
    return Value(static_cast<float>(d));
  }
  if (it.key() == "string" && v.is_string()) return Value(v.get<std::string>());
  return std::nullopt;
}

void LoadLocked(Store& s) {
  s.loaded = true;
  s.handsOff = false;
  s.values.clear();
  std::string path = PathLocked(s);
  if (path.empty()) return;
  std::optional<std::string> text = File::TryReadAllText(path);
  if (!text) {
    // Missing is a first run; a file we may not read (permissions) still holds the player's keys.
    if (File::Exists(path)) {
      Log::Error("Stored settings in " + path + " cannot be read; moved aside as .bad, starting empty");
      if (!File::MoveAside(path, ".bad")) s.handsOff = true;
    }
    return;
  }
  Json j = Json::parse(*text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    // Kept for the player (or us) to inspect; never silently overwritten.
    Log::Error("Stored settings in " + path + " are unreadable; moved aside as .bad, starting empty");
    File::MoveAside(path, ".bad");
    return;
  }
  bool damaged = false;
  for (const auto& [key, e] : j.items()) {
    if (auto v = ReadEntry(e)) {
      s.values[key] = std::move(*v);
    } else {
      Log::Warning("Stored setting \"" + key + "\" has an unknown form; dropped");
      damaged = true;
    }
  }
  if (damaged) {
    // Keep the original aside and write the readable keys back at once, so they are not lost if
    // nothing is set before the next start.
    Log::Error("Stored settings in " + path + " were partly unreadable; the original is kept as .bad");
    if (File::MoveAside(path, ".bad")) SaveLocked(s);
  }
}

Store& Loaded(std::unique_lock<std::mutex>& lock) {
  Store& s = S();
  lock = std::unique_lock(s.mutex);
  if (!s.loaded) LoadLocked(s);
  return s;
}

template <class T>
T Get(const std::string& key, T def) {
  std::unique_lock<std::mutex> lock;
  Store& s = Loaded(lock);
  auto it = s.values.find(key);
  if (it == s.values.end()) return def;
  if (auto* v = std::get_if<T>(&it->second)) return *v;
  return def;
}

void Set(const std::string& key, Value v) {
  std::unique_lock<std::mutex> lock;
  Store& s = Loaded(lock);
  auto it = s.values.find(key);
  if (it != s.values.end() && it->second == v) return;  // unchanged: no write
  s.values[key] = std::move(v);
  SaveLocked(s);
}

}  // namespace

int Settings::GetInt(const std::string& key, int def) { return Get<int>(key, def); }
float Settings::GetFloat(const std::string& key, float def) { return Get<float>(key, def); }
std::string Settings::GetString(const std::string& key, std::string def) { return Get<std::string>(key, std::move(def)); }

void Settings::SetInt(const std::string& key, int v) { Set(key, Value(v)); }

void Settings::SetFloat(const std::string& key, float v) {
  if (!std::isfinite(v)) {
    Log::Error("Refused a non-finite value for the setting \"" + key + "\"");
    return;
  }
  Set(key, Value(v));
}

void Settings::SetString(const std::string& key, const std::string& v) { Set(key, Value(v)); }

bool Settings::HasKey(const std::string& key) {
  std::unique_lock<std::mutex> lock;
  Store& s = Loaded(lock);
  return s.values.count(key) != 0;
}

void Settings::DeleteKey(const std::string& key) {
  std::unique_lock<std::mutex> lock;
  Store& s = Loaded(lock);
  if (s.values.erase(key)) SaveLocked(s);
}

void Settings::DeleteAll() {
  std::unique_lock<std::mutex> lock;
  Store& s = Loaded(lock);
  s.values.clear();
  SaveLocked(s);
}

bool Settings::Save() {
  std::unique_lock<std::mutex> lock;
  Store& s = Loaded(lock);
  return SaveLocked(s);
}

void Settings::Load() {
  Store& s = S();
  std::lock_guard lock(s.mutex);
  LoadLocked(s);
}

std::string Settings::FilePath() {
  Store& s = S();
  std::lock_guard lock(s.mutex);
  return PathLocked(s);
}

void Settings::ResetForTests(std::optional<std::string> file) {
  Store& s = S();
  std::lock_guard lock(s.mutex);
  s.values.clear();
  s.loaded = false;
  s.handsOff = false;
  s.backing = file ? Backing::File : Backing::Memory;
  s.file = file.value_or(std::string());
}

void Settings::ResetToDataFolderForTests() {
  Store& s = S();
  std::lock_guard lock(s.mutex);
  s.values.clear();
  s.loaded = false;
  s.handsOff = false;
  s.backing = Backing::DataFolder;
  s.file.clear();
}

}  // namespace eng

/*
 * Sends log messages to standard error, an optional file and any live captures, all through one
 * shared state behind one mutex. Write is the meeting point: it copies the message to the captures
 * first, then applies the minimum level before printing. The mutex is not recursive, so code
 * holding it must not log; LogOnce and SetFile release it before they do.
 */
#include "engine/core/log.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <unordered_set>

#include "engine/core/files.h"

namespace eng {

namespace {

// The mutex guards all of these fields and also the entries inside each registered capture.
struct LogState {
  std::mutex mutex;
  LogLevel minLevel = LogLevel::Info;
  bool toStderr = true;
  std::FILE* file = nullptr;
  std::vector<LogCapture*> captures;
  std::unordered_set<std::string> onceKeys;
};

// Never destroyed: objects logging from their destructors at exit must still find it.
LogState& State() {
  static LogState* s = new LogState();
  return *s;
}

// The line is built whole and written in one call, then flushed so that it has left the process's
// buffer if a crash follows.
void WriteLine(std::FILE* f, LogLevel level, std::string_view text) {
  std::string line;
  line.reserve(text.size() + 12);
  line += '[';
  line += Log::LevelName(level);
  line += "] ";
  line += text;
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), f);
  std::fflush(f);
}

}  // namespace

const char* Log::LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "Debug";
    case LogLevel::Info: return "Info";
    case LogLevel::Warning: return "Warning";
    case LogLevel::Error: return "Error";
    case LogLevel::Exception: return "Exception";
  }
  return "?";
}

void Log::Write(LogLevel level, std::string_view text) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  // Comes before the level test, so a capture sees Debug messages even while the minimum is Info.
  for (LogCapture* c : s.captures) c->entries_.push_back({level, std::string(text)});
  if (level < s.minLevel) return;
  if (s.toStderr) WriteLine(stderr, level, text);
  if (s.file) WriteLine(s.file, level, text);
}

void Log::LogOnce(LogLevel level, std::string_view key, std::string_view text) {
  {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // The key decides, not the text: a second message under the same key is dropped even if it
    // reads differently. The key is used up even when the level is too low to print.
    if (!s.onceKeys.emplace(key).second) return;
  }
  Write(level, text);
}

void Log::SetMinLevel(LogLevel level) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.minLevel = level;
}

LogLevel Log::MinLevel() {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  return s.minLevel;
}

// An empty path closes the current file and stops file logging; a relative one is placed in the
// data folder.
bool Log::SetFile(const std::string& path) {
  std::FILE* opened = nullptr;
  std::string full;
  if (!path.empty()) {
    std::filesystem::path p(path);
    // Resolved before taking the lock: the data folder may log while it is set up.
    full = p.is_absolute() ? p.string() : (std::filesystem::path(DataFolders::Data()) / p).string();
    opened = std::fopen(full.c_str(), "ae");
  }
  {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // The old file is closed even when the new one failed to open, so the error below reaches only
    // standard error and captures.
    if (s.file) std::fclose(s.file);
    s.file = opened;
  }
  if (!path.empty() && !opened) {
    Error("Could not open the log file " + full);
    return false;
  }
  return true;
}

void Log::SetStderr(bool on) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.toStderr = on;
}

// An open log file and registered captures are left as they are.
void Log::ResetForTests() {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.onceKeys.clear();
  s.minLevel = LogLevel::Info;
  s.toStderr = true;
}

LogCapture::LogCapture() {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.captures.push_back(this);
}

// Unregistering waits for the lock, so no Write is still adding to this capture when its entries
// are destroyed.
LogCapture::~LogCapture() {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.captures.erase(std::remove(s.captures.begin(), s.captures.end(), this), s.captures.end());
}

// Returns a copy, because another thread may add entries once the lock is released.
std::vector<LogEntry> LogCapture::entries() const {
  std::lock_guard lock(State().mutex);
  return entries_;
}

bool LogCapture::Contains(std::string_view substr) const {
  std::lock_guard lock(State().mutex);
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const LogEntry& e) { return e.text.find(substr) != std::string::npos; });
}

// The level must match exactly: asking for Warning does not find an Error.
bool LogCapture::Contains(LogLevel level, std::string_view substr) const {
  std::lock_guard lock(State().mutex);
  return std::any_of(entries_.begin(), entries_.end(), [&](const LogEntry& e) {
    return e.level == level && e.text.find(substr) != std::string::npos;
  });
}

int LogCapture::Count(LogLevel level) const {
  std::lock_guard lock(State().mutex);
  return static_cast<int>(
      std::count_if(entries_.begin(), entries_.end(), [&](const LogEntry& e) { return e.level == level; }));
}

size_t LogCapture::size() const {
  std::lock_guard lock(State().mutex);
  return entries_.size();
}

void LogCapture::Clear() {
  std::lock_guard lock(State().mutex);
  entries_.clear();
}

}  // namespace eng

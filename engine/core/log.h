// The engine's log: five levels, exact UTF-8 text, sinks to stderr, to a file and to any live
// LogCapture. Every call is thread-safe (one mutex); Debug is off by default because some callers
// log every frame.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Debug, Info, Warning, Error, Exception };

struct LogEntry {
  LogLevel level = LogLevel::Info;
  std::string text;
};

struct Log {
  // Writes to the sinks when level >= MinLevel(); live captures see every entry whatever the level.
  static void Write(LogLevel level, std::string_view text);
  static void Debug(std::string_view text) { Write(LogLevel::Debug, text); }
  static void Info(std::string_view text) { Write(LogLevel::Info, text); }
  static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  static void Error(std::string_view text) { Write(LogLevel::Error, text); }
  static void Exception(std::string_view text) { Write(LogLevel::Exception, text); }
  // Logs `text` the first time `key` is seen in this process, and nothing after that; for faults
  // that could otherwise flood the log once per frame.
  static void LogOnce(LogLevel level, std::string_view key, std::string_view text);

  static void SetMinLevel(LogLevel level);
  static LogLevel MinLevel();
  // Also appends every line to this file. A relative path is taken inside the data folder; an
  // empty path closes the file sink. Returns false (and logs) when the file cannot be opened.
  static bool SetFile(const std::string& path);
  static void SetStderr(bool on);
  static const char* LevelName(LogLevel level);

  // Forgets the LogOnce keys and restores the default level (Info) and the stderr sink.
  static void ResetForTests();
};

// Collects every entry logged while it is alive (any level, exact text), for tests. Captures nest:
// each live capture gets every entry. Safe to read while other threads log.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogEntry> entries() const;
  bool Contains(std::string_view substr) const;
  // Same, only among entries of one level.
  bool Contains(LogLevel level, std::string_view substr) const;
  int Count(LogLevel level) const;
  size_t size() const;
  void Clear();

 private:
  friend struct Log;
  std::vector<LogEntry> entries_;  // guarded by the log's mutex
};

}  // namespace eng

// LogSystem: colour-tagged lines ("<color=green>...</color>") written as ordinary log lines, and a
// caller report. The tags stay plain text in the log.
#pragma once

#include <source_location>
#include <string>
#include <string_view>

#include "engine/core/text.h"

class LogSystem {
 public:
  static void LogByColor(std::string_view text, std::string_view colour);
  static void LogSuccess(std::string_view text) { LogByColor(text, "green"); }
  static void LogWarning(std::string_view text) { LogByColor(text, "yellow"); }
  static void LogError(std::string_view text) { LogByColor(text, "red"); }
  // Any value's text.
  template <class T>
  static void LogErrorObject(const T& value) {
    LogError(eng::Format("{0}", value));
  }
  // Four lines: the message, the member name, the source file path and the line number.
  static void ShowCallerInfo(std::string_view message, std::string_view memberName, std::string_view sourceFilePath,
                             int sourceLineNumber);
  static void ShowCallerInfo(std::string_view message, std::source_location where = std::source_location::current()) {
    ShowCallerInfo(message, where.function_name(), where.file_name(), static_cast<int>(where.line()));
  }
};

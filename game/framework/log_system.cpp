/*
 * Builds coloured or caller-report text and passes each finished line to the engine's info log, so
 * the warning and error helpers also write at info level.
 */
#include "game/framework/log_system.h"

#include "engine/core/log.h"

void LogSystem::LogByColor(std::string_view text, std::string_view colour) {
  std::string line;
  // The tags add 16 characters (7 + 1 + 8), so the line is built without regrowing.
  line.reserve(text.size() + colour.size() + 17);
  line.append("<color=").append(colour).append(">").append(text).append("</color>");
  eng::Log::Info(line);
}

void LogSystem::ShowCallerInfo(std::string_view message, std::string_view memberName, std::string_view sourceFilePath,
                               int sourceLineNumber) {
  eng::Log::Info("message: " + std::string(message));
  eng::Log::Info("member name: " + std::string(memberName));
  eng::Log::Info("source file path: " + std::string(sourceFilePath));
  eng::Log::Info(eng::Format("source line number: {0}", sourceLineNumber));
}

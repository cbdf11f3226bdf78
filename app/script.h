// Run scripts (--script FILE): timed touches, mouse, keys, screenshots, pauses and quit, one per
// line with the frame number first. Parsing is separate from running so tests can check lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/input/input.h"

namespace app {

// What a script does besides input, in file order within a frame.
struct ScriptAction {
  enum class Kind { Screenshot, Quit, Pause, Resume };
  int frame = 0;
  Kind kind = Kind::Quit;
  std::string path;  // Screenshot
};

struct RunScript {
  std::vector<eng::InputScript::Event> input;
  std::vector<ScriptAction> actions;
  // The highest frame any line names (a key press counts the frame of its release), 0 if none.
  int lastFrame = 0;

  // Actions due on this frame, in file order.
  std::vector<const ScriptAction*> ActionsAt(int frame) const;
  // Queues the input events on the engine's script queue.
  void QueueInput() const;
};

struct ScriptParseResult {
  bool ok = true;
  RunScript script;
  int errorLine = 0;      // 1-based
  std::string error;      // "<source>:<line>: <what is wrong>"
};

// The largest frame number a script may name (about 39 hours at 60 frames a second).
constexpr int kMaxScriptFrame = 1 << 23;

// Parses a whole script; `source` names it in error messages. Stops at the first bad line.
ScriptParseResult ParseScript(std::string_view text, std::string_view source = "script");

}  // namespace app

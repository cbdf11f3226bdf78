/*
 * Parses the timed script that drives a run. ParseScript cuts the text into lines and gives each
 * to a fresh LineParser, which appends input events and program actions to one shared RunScript.
 * The first bad line ends the parse with its number and discards everything collected so far. On
 * success both lists are sorted by frame, and the run loop then asks ActionsAt for each frame's
 * actions.
 */
#include "app/script.h"

#include <algorithm>
#include <optional>

#include "engine/core/text.h"

namespace app {

namespace {

using eng::InputScript;
using eng::KeyCode;
using eng::Vector2;

constexpr int kMaxFingerId = 255;

// The returned views point into the given line, so its text must outlive them. Carriage returns
// count as blanks, which lets files with Windows line ends parse the same.
std::vector<std::string_view> Tokens(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    // False only when trailing blanks ran to the end of the line, where no token is left.
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

// Parses one line into `out`; returns an error message, empty when fine.
class LineParser {
 public:
  LineParser(std::string_view line, RunScript& out) : out_(out) {
    size_t hash = line.find('#');
    // Without a '#', hash is npos and substr keeps the whole line. The cut comes before splitting,
    // so a '#' starts a comment even inside a screenshot's file name.
    body_ = line.substr(0, hash);
    tok_ = Tokens(body_);
  }

  std::string Parse() {
    // Blank and comment-only lines are valid and add nothing.
    if (tok_.empty()) return {};
    auto frame = eng::TryParseInt(tok_[0]);
    if (!frame) return "the line must start with a frame number, not \"" + std::string(tok_[0]) + "\"";
    if (*frame < 1 || *frame > kMaxScriptFrame)
      return "frame " + std::string(tok_[0]) + " is out of range (1 to " + std::to_string(kMaxScriptFrame) + ")";
    frame_ = *frame;
    if (tok_.size() < 2) return "a command must follow the frame number";
    std::string cmd = eng::ToLower(tok_[1]);
    // The last frame this line needs; the key command moves it one further.
    int last = frame_;

    InputScript::Event e;
    e.frame = frame_;
    if (cmd == "down" || cmd == "move") {
      // Want counts the frame number and the command too, so 5 means three arguments. It has to
      // run before Finger and Position, which index the tokens without checking that they exist.
      if (auto err = Want(5, "<finger> <x> <y>"); !err.empty()) return err;
      if (auto err = Finger(2, e.id); !err.empty()) return err;
      if (auto err = Position(3, e.position); !err.empty()) return err;
      e.kind = cmd == "down" ? InputScript::Kind::TouchDown : InputScript::Kind::TouchMove;
      out_.input.push_back(e);
    } else if (cmd == "up") {
      // "up F" lifts where the finger is; "up F X Y" moves there first.
      if (tok_.size() != 3 && tok_.size() != 5) return "up takes <finger> [<x> <y>]";
      if (auto err = Finger(2, e.id); !err.empty()) return err;
      if (tok_.size() == 5) {
        if (auto err = Position(3, e.position); !err.empty()) return err;
        // "12 up 0 300 200" yields a TouchMove and then a TouchUp, both on frame 12 at (300, 200).
        // The stable sort in ParseScript keeps them in that order.
        InputScript::Event move = e;
        move.kind = InputScript::Kind::TouchMove;
        out_.input.push_back(move);
      }
      e.kind = InputScript::Kind::TouchUp;
      out_.input.push_back(e);
    } else if (cmd == "key" || cmd == "keydown" || cmd == "keyup") {
      if (auto err = Want(3, "<key name>"); !err.empty()) return err;
      auto k = eng::EnumTableOf<KeyCode>().ParseIgnoreCase(tok_[2]);
      // None has a name in the key table too, but it is no key that could be pressed.
      if (!k || *k == KeyCode::None) return "unknown key \"" + std::string(tok_[2]) + "\"";
      e.key = *k;
      if (cmd == "keyup") {
        e.kind = InputScript::Kind::KeyUp;
        out_.input.push_back(e);
      } else {
        e.kind = InputScript::Kind::KeyDown;
        out_.input.push_back(e);
        if (cmd == "key") {  // a press: released on the next frame
          e.kind = InputScript::Kind::KeyUp;
          e.frame = frame_ + 1;
          out_.input.push_back(e);
          // "10 key" with a key name presses on frame 10 and releases on 11, so lastFrame must
          // reach 11. A headless run without --frames stops at lastFrame and would otherwise miss
          // the release.
          last = frame_ + 1;
        }
      }
    } else if (cmd == "mousedown" || cmd == "mouseup") {
      if (auto err = Want(5, "<button> <x> <y>"); !err.empty()) return err;
      if (auto err = Button(2, e.id); !err.empty()) return err;
      if (auto err = Position(3, e.position); !err.empty()) return err;
      e.kind = cmd == "mousedown" ? InputScript::Kind::MouseDown : InputScript::Kind::MouseUp;
      out_.input.push_back(e);
    } else if (cmd == "mousemove") {
      if (auto err = Want(4, "<x> <y>"); !err.empty()) return err;
      if (auto err = Position(2, e.position); !err.empty()) return err;
      e.kind = InputScript::Kind::MouseMove;
      out_.input.push_back(e);
    } else if (cmd == "scroll") {
      if (auto err = Want(4, "<dx> <dy>"); !err.empty()) return err;
      // The scroll amounts travel in the event's position field, so Position parses them like
      // coordinates.
      if (auto err = Position(2, e.position); !err.empty()) return err;
      e.kind = InputScript::Kind::Scroll;
      out_.input.push_back(e);
    } else if (cmd == "screenshot") {
      // The rest of the line is the file name, so it may hold spaces.
      size_t at = static_cast<size_t>(tok_[1].data() - body_.data()) + tok_[1].size();
      // The command token is a view into body_, so the pointer difference above is its offset. In
      // "5 screenshot my shot.png" it starts at 2 and is 10 long, so the name is taken from 12 on
      // and trimmed to "my shot.png", its case untouched.
      std::string path(eng::Trim(body_.substr(at)));
      if (path.empty()) return "screenshot needs a file name";
      out_.actions.push_back({frame_, ScriptAction::Kind::Screenshot, path});
    } else if (cmd == "quit" || cmd == "pause" || cmd == "resume") {
      // Extra words are refused, so a mistyped line is reported instead of half obeyed.
      if (auto err = Want(2, ""); !err.empty()) return err;
      auto kind = cmd == "quit" ? ScriptAction::Kind::Quit
                  : cmd == "pause" ? ScriptAction::Kind::Pause : ScriptAction::Kind::Resume;
      out_.actions.push_back({frame_, kind, {}});
    } else {
      return "unknown command \"" + std::string(tok_[1]) + "\"";
    }
    // Reached only by lines that parsed. Taking the maximum lets the script's lines come in any
    // frame order.
    out_.lastFrame = std::max(out_.lastFrame, last);
    return {};
  }

 private:
  // Returns empty text when the line has exactly n tokens. It reads tok_[1] for the message, so
  // Parse calls it only after checking that a command is present.
  std::string Want(size_t n, std::string_view usage) {
    if (tok_.size() == n) return {};
    std::string cmd(tok_[1]);
    if (usage.empty()) return cmd + " takes no arguments";
    return cmd + " takes " + std::string(usage);
  }
  // Like Button and Position, writes its result only on success and otherwise returns the message
  // for the user.
  std::string Finger(size_t i, int& id) {
    auto v = eng::TryParseInt(tok_[i]);
    if (!v || *v < 0 || *v > kMaxFingerId)
      return "finger id \"" + std::string(tok_[i]) + "\" must be a whole number from 0 to " +
             std::to_string(kMaxFingerId);
    id = *v;
    return {};
  }
  std::string Button(size_t i, int& b) {
    std::string t = eng::ToLower(tok_[i]);
    if (t == "0" || t == "left") b = 0;
    else if (t == "1" || t == "right") b = 1;
    else if (t == "2" || t == "middle") b = 2;
    else return "mouse button \"" + std::string(tok_[i]) + "\" must be 0/left, 1/right or 2/middle";
    return {};
  }
  // Reads two tokens, i and i + 1. When both are bad, the x value is the one reported.
  std::string Position(size_t i, Vector2& p) {
    auto x = eng::TryParseFloat(tok_[i]);
    auto y = eng::TryParseFloat(tok_[i + 1]);
    if (!x) return "\"" + std::string(tok_[i]) + "\" is not a number";
    if (!y) return "\"" + std::string(tok_[i + 1]) + "\" is not a number";
    p = {*x, *y};
    return {};
  }

  RunScript& out_;
  // This and tok_ are views into the script text, which ParseScript's caller keeps alive while the
  // parser runs.
  std::string_view body_;
  std::vector<std::string_view> tok_;
  int frame_ = 0;
};

}  // namespace

// The pointers lead into actions, so they hold only while this RunScript exists and its list is
// unchanged. Actions of one frame come back in file order, and a frame without any gives an empty
// list.
std::vector<const ScriptAction*> RunScript::ActionsAt(int frame) const {
  std::vector<const ScriptAction*> out;
  for (const auto& a : actions)
    if (a.frame == frame) out.push_back(&a);
  return out;
}

void RunScript::QueueInput() const {
  // Events are queued with the script's own frame numbers, with no starting frame added.
  for (const auto& e : input) eng::Input::Script().Add(e);
}

ScriptParseResult ParseScript(std::string_view text, std::string_view source) {
  ScriptParseResult r;
  int lineNo = 0;
  size_t pos = 0;
  // The test includes pos == size, so empty text and the end after a final newline each count as
  // one empty line, which parses to nothing.
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    ++lineNo;
    std::string err = LineParser(line, r.script).Parse();
    if (!err.empty()) {
      r.ok = false;
      r.errorLine = lineNo;
      r.error = std::string(source) + ":" + std::to_string(lineNo) + ": " + err;
      // Earlier lines have already added events; clearing them keeps a caller from running half a
      // script.
      r.script = RunScript{};
      return r;
    }
    if (end == text.size()) break;
    pos = end + 1;
  }
  // Input events in frame order; lines of one frame keep their file order.
  std::stable_sort(r.script.input.begin(), r.script.input.end(),
                   [](const auto& a, const auto& b) { return a.frame < b.frame; });
  // Stability matters here: a screenshot and a quit on the same frame must run in the order they
  // were written.
  std::stable_sort(r.script.actions.begin(), r.script.actions.end(),
                   [](const auto& a, const auto& b) { return a.frame < b.frame; });
  return r;
}

}  // namespace app

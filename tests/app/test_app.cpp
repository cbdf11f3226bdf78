// The program: script lines, command-line errors, and whole headless runs in-process.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/options.h"
#include "app/script.h"
#include "engine/core/engine.h"
#include "engine/core/settings.h"
#include "engine/input/input.h"

namespace {

namespace fs = std::filesystem;
using app::ParseScript;
using app::ScriptAction;
using eng::InputScript;
using eng::KeyCode;

// A headless run shows the loading screen first; by this frame the play scene's main screen is up
// and takes touches (3 s of bar, 1 s to fill it up, half a second of fade).
constexpr int kPlayFrame = 300;

// The newline at the end lets calls be joined with + into a whole script.
std::string Line(int frame, const std::string& command) { return std::to_string(frame) + " " + command + "\n"; }

// ---------------------------------------------------------------- script lines

TEST(AppScript, GoodLinesBecomeTimedEvents) {
  // The text mixes in what the parser has to tolerate: blank lines, comments after a command, a
  // Windows line ending, names in either case, and a mouse button given by name or by number.
  const char* text =
      "# a comment line\n"
      "\n"
      "30 down 0 640 360   # trailing comment\n"
      "31 move 0 650.5 360\n"
      "40 up 0\n"
      "41 up 1 10 20\n"
      "50 key F11\n"
      "52 keydown space\n"
      "53 keyup Space\n"
      "55 mousedown right 1 2\n"
      "56 mouseup 0 3 4\n"
      "57 mousemove 5 6\n"
      "58 scroll 0 -1.5\n"
      "60 screenshot out dir/shot 1.png\n"
      "61 pause\n"
      "62 resume\n"
      "70 QUIT\r\n";
  auto r = ParseScript(text, "t.txt");
  ASSERT_TRUE(r.ok) << r.error;
  const auto& in = r.script.input;
  using K = InputScript::Kind;
  // Two commands expand: "key" presses at 50 and releases at 51, and an "up" with a position first
  // moves the finger there in the same frame. That turns eleven input lines into thirteen events.
  struct Want {
    int frame;
    K kind;
    int id;
    KeyCode key;
    eng::Vector2 pos;
  } want[] = {
      {30, K::TouchDown, 0, KeyCode::None, {640, 360}}, {31, K::TouchMove, 0, KeyCode::None, {650.5f, 360}},
      {40, K::TouchUp, 0, KeyCode::None, {}},           {41, K::TouchMove, 1, KeyCode::None, {10, 20}},
      {41, K::TouchUp, 1, KeyCode::None, {10, 20}},     {50, K::KeyDown, 0, KeyCode::F11, {}},
      {51, K::KeyUp, 0, KeyCode::F11, {}},              {52, K::KeyDown, 0, KeyCode::Space, {}},
      {53, K::KeyUp, 0, KeyCode::Space, {}},            {55, K::MouseDown, 1, KeyCode::None, {1, 2}},
      {56, K::MouseUp, 0, KeyCode::None, {3, 4}},       {57, K::MouseMove, 0, KeyCode::None, {5, 6}},
      {58, K::Scroll, 0, KeyCode::None, {0, -1.5f}},
  };
  // Stops the test on a wrong count, since the loop below indexes both lists together.
  ASSERT_EQ(in.size(), std::size(want));
  for (size_t i = 0; i < in.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(in[i].frame, want[i].frame);
    EXPECT_EQ(in[i].kind, want[i].kind);
    if (want[i].kind == K::KeyDown || want[i].kind == K::KeyUp) {
      EXPECT_EQ(in[i].key, want[i].key);
    } else {
      EXPECT_EQ(in[i].id, want[i].id);
    }
    // The position of a TouchUp is not compared, because a bare "up" names none.
    if (want[i].kind != K::TouchUp && want[i].kind != K::KeyDown && want[i].kind != K::KeyUp) {
      EXPECT_EQ(in[i].position, want[i].pos);
    }
  }
  const auto& acts = r.script.actions;
  ASSERT_EQ(acts.size(), 4u);
  EXPECT_EQ(acts[0].kind, ScriptAction::Kind::Screenshot);
  // The file name runs to the end of the line, so the spaces inside it are kept.
  EXPECT_EQ(acts[0].path, "out dir/shot 1.png");
  EXPECT_EQ(acts[1].kind, ScriptAction::Kind::Pause);
  EXPECT_EQ(acts[2].kind, ScriptAction::Kind::Resume);
  EXPECT_EQ(acts[3].kind, ScriptAction::Kind::Quit);
  EXPECT_EQ(acts[3].frame, 70);
  // Actions count towards the last frame too: the last input is at 58, but the quit is at 70.
  EXPECT_EQ(r.script.lastFrame, 70);
}

// The two events of frame 5 must keep their file order, or the finger would move before it goes
// down. A sort that is not stable could swap them.
TEST(AppScript, LinesOutOfOrderAreSortedByFrameKeepingFileOrderWithinAFrame) {
  auto r = ParseScript("9 up 0\n5 down 0 1 1\n5 move 0 2 2\n", "t");
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.script.input.size(), 3u);
  EXPECT_EQ(r.script.input[0].kind, InputScript::Kind::TouchDown);
  EXPECT_EQ(r.script.input[1].kind, InputScript::Kind::TouchMove);
  EXPECT_EQ(r.script.input[2].frame, 9);
}

// The release that "key" adds at frame 11 counts towards the end of the script. A headless run
// stops at that frame, so counting only the press would end the run before the key comes up.
TEST(AppScript, AKeyPressCountsItsReleaseFrame) {
  auto r = ParseScript("10 key a\n", "t");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.script.lastFrame, 11);
}

TEST(AppScript, BadLinesReportTheirNumber) {
  struct Case {
    const char* text;
    int line;
    const char* mentions;
  } cases[] = {
      {"down 0 1 1", 1, "frame number"},
      {"# ok\n0 down 0 1 1", 2, "out of range"},
      {"-3 quit", 1, "out of range"},
      {"99999999999 quit", 1, "frame number"},
      {"5", 1, "command"},
      {"\n\n5 jump", 3, "unknown command"},
      {"5 down 0 1", 1, "down takes"},
      {"5 down 0 1 2 3", 1, "down takes"},
      {"5 down x 1 2", 1, "finger id"},
      {"5 down -1 1 2", 1, "finger id"},
      {"5 down 0 1 nan", 1, "not a number"},
      {"5 move 0 inf 2", 1, "not a number"},
      {"5 up", 1, "up takes"},
      {"5 up 0 1", 1, "up takes"},
      {"5 key", 1, "key takes"},
      {"5 key NoSuchKey", 1, "unknown key"},
      {"5 key None", 1, "unknown key"},
      {"5 mousedown 3 1 1", 1, "mouse button"},
      {"5 scroll 1", 1, "scroll takes"},
      {"5 screenshot", 1, "file name"},
      {"5 screenshot   # only a comment", 1, "file name"},
      {"5 quit now", 1, "no arguments"},
      {"1 down 0 1 1\n2 up 0\n3 key F99", 3, "F99"},
  };
  for (const auto& c : cases) {
    auto r = ParseScript(c.text, "my.script");
    SCOPED_TRACE(c.text);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errorLine, c.line);
    // rfind() with position 0 tests for a prefix: every message starts with file and line, as in
    // "my.script:3: ".
    EXPECT_EQ(r.error.rfind("my.script:" + std::to_string(c.line) + ": ", 0), 0u) << r.error;
    EXPECT_NE(r.error.find(c.mentions), std::string::npos) << r.error;
    EXPECT_TRUE(r.script.input.empty()) << "nothing of a bad script is kept";
  }
}

// The whole unsigned 64-bit range is accepted, and one past the maximum is refused rather than
// wrapped round. Signs, exponents and spaces on either side are refused as well.
TEST(AppOptions, Seed) {
  EXPECT_EQ(app::ParseSeed("0"), 0u);
  EXPECT_EQ(app::ParseSeed("18446744073709551615"), UINT64_MAX);
  for (const char* bad : {"", "-1", "+1", "1e3", "18446744073709551616", " 5", "5 "})
    EXPECT_FALSE(app::ParseSeed(bad)) << bad;
}

// The whole text must be two plain numbers around one x of either case. Zero, very small and very
// large sides are refused, as is anything left over after the second number.
TEST(AppOptions, Size) {
  EXPECT_EQ(app::ParseSize("1280x720"), (std::pair{1280, 720}));
  EXPECT_EQ(app::ParseSize("640X480"), (std::pair{640, 480}));
  for (const char* bad : {"", "1280", "x720", "1280x", "0x720", "1280x-1", "10x10", "99999x720", "12a0x720",
                          "1280x720x3", " 1280x720"})
    EXPECT_FALSE(app::ParseSize(bad)) << bad;
}

// ---------------------------------------------------------------- whole runs

class AppRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // Engine and input state belong to the whole process, so they are reset before and after each
    // test to keep one run from leaking into the next.
    eng::Engine::Get().ResetForTests();
    eng::Input::ResetForTests();
    // The test's own name is part of the folder name, so tests do not share files. The folder is
    // emptied first in case an earlier run left something behind.
    dir_ = fs::temp_directory_path() /
           ("ragyard-app-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    eng::Engine::Get().ResetForTests();
    eng::Input::ResetForTests();
    std::error_code ec;
    // The overload with an error code does not throw, so a failed clean-up cannot fail the test.
    fs::remove_all(dir_, ec);
  }

  // Runs the program with these arguments (after the program name); stderr is kept in err_.
  // Every run gets a data folder of its own unless the case names one, so tests never write to
  // the user's.
  int Run(std::vector<std::string> args) {
    if (std::find(args.begin(), args.end(), "--data-dir") == args.end())
      args.insert(args.begin(), {"--data-dir", Path("data")});
    // Inserted last so that it ends up in front, where main() would find the program name.
    args.insert(args.begin(), "ragyard");
    std::vector<char*> argv;
    // The pointers refer to the strings inside args, so this comes after the last insertion; a
    // later one could move the strings and leave the pointers dangling.
    for (auto& a : args) argv.push_back(a.data());
    // argv ends with a null pointer that argc does not count, as for a real main().
    argv.push_back(nullptr);
    ::testing::internal::CaptureStderr();
    int code = app::Run(static_cast<int>(args.size()), argv.data());
    err_ = ::testing::internal::GetCapturedStderr();
    // Lets one test call Run() several times, each starting from a fresh engine.
    eng::Engine::Get().ResetForTests();
    return code;
  }
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  void Write(const char* name, const std::string& text) const { std::ofstream(dir_ / name) << text; }
  static nlohmann::json ReadJson(const std::string& path) {
    std::ifstream f(path);
    return nlohmann::json::parse(f);  // throws (fails the test) on bad JSON
  }
  // First object with this name anywhere in the dump, or null.
  static const nlohmann::json* FindObject(const nlohmann::json& list, const std::string& name) {
    for (const auto& o : list) {
      // Depth first, an object before its children. The result points into the JSON passed in, so
      // that document has to outlive it.
      if (o.at("name") == name) return &o;
      if (const auto* c = FindObject(o.at("children"), name)) return c;
    }
    return nullptr;
  }
  static bool IsPng(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    char sig[8] = {};
    f.read(sig, 8);
    // A file shorter than eight bytes makes the read fail, which turns f false before the
    // signature is compared.
    return f && std::string(sig, 8) == std::string("\x89PNG\r\n\x1a\n", 8);
  }

  fs::path dir_;
  // Holds the errors of the latest Run() only; each run replaces the text.
  std::string err_;
};

// Exit code 2 stands for arguments or a script that are refused before the run starts, unlike code
// 1 for a run that could not do its work.
TEST_F(AppRun, BadOptionsExitNonZeroWithAMessage) {
  Write("bad.script", "1 down 0 1 1\n2 wiggle\n");
  struct Case {
    std::vector<std::string> args;
    const char* mentions;
  } cases[] = {
      {{"--no-such-option"}, "no-such-option"},
      {{"--frames"}, "--frames"},
      {{"--frames", "0"}, "--frames"},
      {{"--frames", "ten"}, "--frames"},
      {{"--seed", "-4"}, "--seed"},
      {{"--seed", "18446744073709551616"}, "--seed"},
      {{"--seed", "0x10"}, "--seed"},
      {{"--size", "100"}, "WxH"},
      {{"--size", "0x0"}, "WxH"},
      {{"--script", Path("missing.script")}, "missing.script"},
      {{"--headless", "--script", Path("bad.script")}, "bad.script:2: unknown command"},
      {{"stray"}, "stray"},
      {{"--dump", ""}, "empty"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    // Headless, so a case that wrongly parses cannot open a window and run forever.
    c.args.insert(c.args.begin(), "--headless");
    EXPECT_EQ(Run(c.args), 2);
    EXPECT_NE(err_.find(c.mentions), std::string::npos) << err_;
  }
}

TEST_F(AppRun, HelpExitsZero) {
  ::testing::internal::CaptureStdout();
  // The help text is expected on standard output, which Run() does not capture, so the test
  // captures it itself.
  EXPECT_EQ(Run({"--help"}), 0);
  std::string out = ::testing::internal::GetCapturedStdout();
  for (const char* opt : {"--headless", "--frames", "--seed", "--data-dir", "--script", "--screenshot", "--dump", "--size"})
    EXPECT_NE(out.find(opt), std::string::npos) << opt;
}

TEST_F(AppRun, HeadlessRunStartsOnTheLoadingScreenAndReachesThePlayScene) {
  std::string dump = Path("dump.json");
  // Five frames are far too few to fill the loading bar, so the dump must show the start scene and
  // none of the play scene's objects.
  ASSERT_EQ(Run({"--headless", "--frames", "5", "--dump", dump, "--data-dir", Path("data"), "--size", "320x180"}), 0)
      << err_;
  nlohmann::json early = ReadJson(dump);
  EXPECT_EQ(early.at("sceneIndex"), 0) << "the start scene comes first";
  ASSERT_NE(FindObject(early.at("objects"), "LoadingCanvas"), nullptr);
  EXPECT_EQ(FindObject(early.at("objects"), "Main Camera"), nullptr);

  std::string shot = Path("shot.png");
  // The same data folder is used again, so this run starts with whatever settings the first one
  // stored.
  ASSERT_EQ(Run({"--headless", "--frames", std::to_string(kPlayFrame), "--screenshot", shot, "--dump", dump,
                 "--data-dir", Path("data"), "--size", "320x180"}),
            0)
      << err_;
  EXPECT_TRUE(IsPng(shot));
  nlohmann::json j = ReadJson(dump);
  EXPECT_EQ(j.at("frame"), kPlayFrame);
  EXPECT_EQ(j.at("sceneIndex"), 1);
  const auto& objects = j.at("objects");
  const auto* cam = FindObject(objects, "Main Camera");
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(cam->at("tag"), "MainCamera");
  // The whole list is compared, so an added, missing or reordered component fails the test.
  EXPECT_EQ(cam->at("components"), nlohmann::json::array({"Camera", "ViewFraming"}));
  const auto* arena = FindObject(objects, "Arena");
  ASSERT_NE(arena, nullptr);
  int walls = 0;
  // The comparison adds 1 for each child with that name; other children of the arena do not count.
  for (const auto& c : arena->at("children")) walls += c.at("name") == "Block Box";
  EXPECT_EQ(walls, 4);
  ASSERT_NE(FindObject(objects, "SpawnSystem"), nullptr);
  const auto* loading = FindObject(objects, "LoadingCanvas");
  ASSERT_NE(loading, nullptr) << "the loading screen outlives the switch to the play scene";
  EXPECT_EQ(loading->at("activeInHierarchy"), false) << "and is gone once the play scene is up";
}

TEST_F(AppRun, ScriptDrivesTheRunAndItsEndStopsAHeadlessRun) {
  // A tap on the main screen's Play enters the sandbox; key 1 picks the test crate; a touch in the
  // sky over the arena then drops one there.
  const int f = kPlayFrame;
  // The final move comes with no finger down. It sets the script's last frame to f + 60, which
  // leaves the crate time to appear after the touch at f + 40 before the dump is written.
  Write("run.script",
        Line(f + 3, "down 0 160 80") + Line(f + 4, "up 0") + Line(f + 10, "key 1") + Line(f + 40, "down 0 160 120") +
            Line(f + 41, "up 0") + Line(f + 42, "screenshot " + Path("mid.png")) + Line(f + 60, "move 0 170 120"));
  std::string dump = Path("dump.json");
  ASSERT_EQ(Run({"--headless", "--script", Path("run.script"), "--dump", dump, "--size", "320x180", "--data-dir",
                 Path("data")}),
            0)
      << err_;
  EXPECT_TRUE(IsPng(Path("mid.png")));
  nlohmann::json j = ReadJson(dump);
  EXPECT_EQ(j.at("frame"), f + 60) << "without --frames a headless run ends with its script";
  const auto* crate = FindObject(j.at("objects"), "Wood");
  ASSERT_NE(crate, nullptr) << "the scripted touch spawned nothing";
  EXPECT_EQ(crate->at("activeInHierarchy"), true);

  // What was heard, and when: a headless run has no device and records it all the same.
  const auto& audio = j.at("audio");
  EXPECT_EQ(audio.at("device"), "");
  // Returns the first match in the order of the list, or null if the clip was never heard. The
  // pointer refers into j.
  auto first = [&](const std::string& kind, const std::string& clip) -> const nlohmann::json* {
    for (const auto& e : audio.at("events"))
      if (e.at("kind") == kind && e.at("clip") == clip) return &e;
    return nullptr;
  };
  const nlohmann::json* music = first("play", "Login");
  ASSERT_NE(music, nullptr);
  EXPECT_EQ(music->at("loop"), true);
  EXPECT_LE(music->at("frame").get<int>(), 2) << "the music starts with the scene";
  for (const char* clip : {"Click", "SpawnedRagdoll", "Spawned"}) {
    const nlohmann::json* e = first("oneshot", clip);
    ASSERT_NE(e, nullptr) << clip;
    // No click or spawn sound may come before the tap on Play at f + 3, that is frame 303.
    EXPECT_GE(e->at("frame").get<int>(), f + 3) << clip << " before the tap that made it";
  }
  // The crate's sound has a tighter limit, the touch that drops it at frame 340. The loop above
  // has already made sure that this event exists.
  EXPECT_GE(first("oneshot", "Spawned")->at("frame").get<int>(), f + 40);
}

// Both limits are given and the earlier one wins: the quit at frame 4 ends the run long before
// frame 100.
TEST_F(AppRun, ScriptQuitEndsTheRunBeforeTheFrameLimit) {
  Write("quit.script", "4 quit\n");
  std::string dump = Path("dump.json");
  ASSERT_EQ(Run({"--headless", "--frames", "100", "--script", Path("quit.script"), "--dump", dump}), 0) << err_;
  EXPECT_EQ(ReadJson(dump).at("frame"), 4);
}

// A script holding only a comment has no last frame to stop at, so it must fall back to the same
// default as a run without a script.
TEST_F(AppRun, HeadlessWithoutFramesOrScriptStopsAtTheDefault) {
  Write("empty.script", "# nothing but a comment\n");
  for (bool withScript : {false, true}) {
    std::vector<std::string> args = {"--headless", "--size", "32x32", "--dump", Path("dump.json")};
    if (withScript) args.insert(args.end(), {"--script", Path("empty.script")});
    ASSERT_EQ(Run(args), 0) << err_;
    EXPECT_EQ(ReadJson(Path("dump.json")).at("frame"), app::kDefaultHeadlessFrames);
  }
}

// Input a user or a broken disk can hand the program: each case ends with a message and the
// documented exit code, never a crash, a hang or a failure passed off as success.
TEST_F(AppRun, BadInputGivesAMessageAndTheDocumentedExitCode) {
  Write("file", "x");
  fs::create_directories(dir_ / "folder");
  // The explicit length is needed because the text contains zero bytes, at which a plain C string
  // would end. The literal is split after \x7f so that the E is not read as another hex digit.
  Write("garbage.script", std::string("\x7f" "ELF\x02\x01\x00\xff\xfe\n\x00\x01 down", 16));
  // A coordinate of 1,048,576 digits is far beyond what a float can hold, so it must be refused as
  // a bad line.
  Write("long.script", "5 down 0 1 " + std::string(1 << 20, '7') + "\n");
  // One more than the largest 32-bit signed int, so a parser that wraps round would see a negative
  // frame.
  Write("frame.script", "2147483648 quit\n");
  Write("nan.script", "3 down 0 nan 5\n");
  Write("lostshot.script", "2 screenshot " + Path("missing") + "/shot.png\n");
  Write("dirshot.script", "2 screenshot " + Path("folder") + "\n");
  // Opening a pipe for writing blocks until somebody reads from it, and nobody does here. The dump
  // has to be refused without waiting, or the test would hang.
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0644), 0);
  // On Linux every write to /dev/full fails as if the disk were full, which tests errors that come
  // after a successful open. Systems without it use the folder case instead.
  const bool haveFull = fs::exists("/dev/full");
  struct Case {
    std::vector<std::string> args;
    // 2 for a script that cannot be accepted, 1 for a screenshot, dump or data folder that cannot
    // be used.
    int code;
    const char* mentions;
  } cases[] = {
      {{"--script", Path("garbage.script")}, 2, "garbage.script:1"},
      {{"--script", Path("long.script")}, 2, "long.script:1"},
      {{"--script", Path("frame.script")}, 2, "frame.script:1"},
      {{"--script", Path("nan.script")}, 2, "not a number"},
      {{"--script", Path("folder")}, 2, "folder"},
      {{"--frames", "3", "--screenshot", Path("missing") + "/shot.png"}, 1, "cannot write the screenshot"},
      {{"--frames", "3", "--screenshot", Path("folder")}, 1, "cannot write the screenshot"},
      {{"--script", Path("lostshot.script")}, 1, "screenshot of the script"},
      {{"--script", Path("dirshot.script")}, 1, "screenshot of the script"},
      {{"--frames", "3", "--dump", Path("fifo")}, 1, "cannot write the dump"},
      {{"--frames", "3", "--dump", Path("folder")}, 1, "cannot write the dump"},
      {{"--frames", "3", "--data-dir", Path("file")}, 1, "data folder"},
      {{"--frames", "3", "--screenshot", haveFull ? "/dev/full" : Path("folder")}, 1, "cannot write the screenshot"},
      {{"--frames", "3", "--dump", haveFull ? "/dev/full" : Path("folder")}, 1, "cannot write the dump"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    c.args.insert(c.args.begin(), {"--headless", "--size", "64x64"});
    EXPECT_EQ(Run(c.args), c.code) << err_;
    EXPECT_NE(err_.find(c.mentions), std::string::npos) << err_;
  }
  // The pipe must still be a pipe: a writer that puts a finished file in its place would have
  // replaced it.
  EXPECT_TRUE(fs::is_fifo(Path("fifo")));
  EXPECT_FALSE(fs::exists(Path("missing"))) << "a folder was made for a screenshot";
  if (haveFull) {
    // The same holds for the device, which must not be replaced by an ordinary file or removed.
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
  }
}

// Stored settings in any state let the game start; what cannot be read is kept aside, a link is
// written through and stays a link.
TEST_F(AppRun, DamagedOrOddSettingsFilesStillStart) {
  std::string huge = "{";
  // Builds 50,000 valid entries, with a comma before each one but the first. The file is large but
  // sound, so it must be read and not set aside.
  for (int i = 0; i < 50000; ++i) huge += (i ? "," : "") + ("\"key" + std::to_string(i) + "\":{\"int\":1}");
  huge += "}";
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
    // True for ordinary files whose content is not a JSON object; they are moved to
    // settings.json.bad. Folders, links and pipes must stay what they are. Reading /dev/zero to
    // its end or waiting on the pipe would never finish, so those cases also guard against a hang.
    bool keptAside;
  } cases[] = {
      {"empty", [](const fs::path& p) { std::ofstream(p) << ""; }, true},
      {"truncated", [](const fs::path& p) { std::ofstream(p) << "{\"Data\": {\"int\": 1"; }, true},
      {"of the wrong type", [](const fs::path& p) { std::ofstream(p) << "[1, 2, 3]"; }, true},
      {"binary", [](const fs::path& p) { std::ofstream(p) << std::string("\x89PNG\r\n\x1a\n\0\0", 10); }, true},
      {"huge", [&](const fs::path& p) { std::ofstream(p) << huge; }, false},
      {"a folder", [](const fs::path& p) { fs::create_directories(p); }, false},
      {"a link to /dev/null", [](const fs::path& p) { fs::create_symlink("/dev/null", p); }, false},
      {"a link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, false},
      {"a pipe", [](const fs::path& p) { ::mkfifo(p.c_str(), 0644); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path data = dir_ / "data";
    // Deletes a link itself and not what it points to, so the device files of the link cases are
    // left alone.
    fs::remove_all(data);
    fs::create_directories(data);
    c.make(data / "settings.json");
    // symlink_status() does not follow links, so a link is recorded as a link. Following it would
    // compare the device and miss a link that was replaced.
    const auto type = fs::symlink_status(data / "settings.json").type();
    // A tap on Play writes a setting or two on the way into the sandbox.
    Write("play.script", "3 down 0 32 16\n4 up 0\n30 quit\n");
    // Settings outlive a single run within this process. Without this, later cases would work with
    // values already loaded and never read their own file.
    eng::Settings::ResetToDataFolderForTests();  // as a fresh process starts
    EXPECT_EQ(Run({"--headless", "--size", "64x64", "--script", Path("play.script")}), 0) << err_;
    EXPECT_EQ(fs::exists(data / "settings.json.bad"), c.keptAside);
    if (!c.keptAside) {
      EXPECT_EQ(fs::symlink_status(data / "settings.json").type(), type) << "replaced by another kind";
    }
  }
}

// A path below a plain file can never be created, whatever rights the user has, so these cases
// also fail as intended when the tests run as root.
TEST_F(AppRun, UnusableFoldersAndFilesAreFailures) {
  Write("file", "x");
  EXPECT_EQ(Run({"--headless", "--frames", "1", "--dump", Path("file") + "/sub/dump.json"}), 1);
  EXPECT_NE(err_.find("cannot write the dump"), std::string::npos) << err_;
  EXPECT_EQ(Run({"--headless", "--frames", "1", "--screenshot", Path("file") + "/shot.png"}), 1);
  EXPECT_NE(err_.find("cannot write the screenshot"), std::string::npos) << err_;
  EXPECT_EQ(Run({"--headless", "--frames", "1", "--data-dir", Path("file") + "/data"}), 1);
  EXPECT_NE(err_.find("data folder"), std::string::npos) << err_;
}

}  // namespace

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>

#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/settings.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// A fresh folder under the system's temporary folder, removed with everything in it.
struct TempDir {
  std::string path;
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "ragyard-util-XXXXXX").string();
    path = ::mkdtemp(tmpl.data()) ? tmpl : std::string();
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  std::string operator/(const std::string& name) const { return path + "/" + name; }
};

// Sets (or unsets) an environment variable for the scope of a test and restores it.
struct EnvGuard {
  std::string name;
  std::optional<std::string> old;
  EnvGuard(const char* n, const char* value) : name(n) {
    if (const char* v = std::getenv(n)) old = v;
    if (value) ::setenv(n, value, 1);
    else ::unsetenv(n);
  }
  ~EnvGuard() {
    if (old) ::setenv(name.c_str(), old->c_str(), 1);
    else ::unsetenv(name.c_str());
  }
};

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Spit(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// Names in a folder that look like our temporary files.
int TempFilesIn(const std::string& folder) {
  int n = 0;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().find(".tmp-") != std::string::npos) ++n;
  return n;
}

}  // namespace

TEST(UtilDataFolders, XdgRules) {
  const std::string tmpFallback = "/tmp/ragyard-" + std::to_string(::getuid());
  struct Case { const char* xdg; const char* home; std::string want; bool warns; };
  const Case cases[] = {
      {nullptr, "/home/ann", "/home/ann/.local/share/ragyard", false},
      {"", "/home/ann", "/home/ann/.local/share/ragyard", false},
      {"relative/data", "/home/ann", "/home/ann/.local/share/ragyard", true},
      {"./data", "/home/ann", "/home/ann/.local/share/ragyard", true},
      {"/srv/xdg", "/home/ann", "/srv/xdg/ragyard", false},
      {"/srv/xdg/", "/home/ann", "/srv/xdg/ragyard", false},
      {nullptr, "relative-home", tmpFallback, true},
      {nullptr, "", tmpFallback, true},
      {nullptr, nullptr, tmpFallback, true},
      {"rel", nullptr, tmpFallback, true},
  };
  for (const Case& c : cases) {
    EnvGuard xdg("XDG_DATA_HOME", c.xdg);
    EnvGuard home("HOME", c.home);
    LogCapture cap;
    EXPECT_EQ(DataFolders::DefaultDataFolder(), c.want) << (c.xdg ? c.xdg : "(unset)") << " / "
                                                        << (c.home ? c.home : "(unset)");
    EXPECT_EQ(cap.Count(LogLevel::Warning) > 0, c.warns);
  }
}

TEST(UtilDataFolders, InitCreatesFolders) {
  TempDir t;
  {
    EnvGuard xdg("XDG_DATA_HOME", t.path.c_str());
    ASSERT_TRUE(DataFolders::Init(std::nullopt));
    EXPECT_EQ(DataFolders::Data(), t / "ragyard");
    EXPECT_TRUE(fs::is_directory(t / "ragyard"));
  }
  // An override is made absolute and created, parents included.
  std::string cwd = fs::current_path().string();
  fs::current_path(t.path);
  bool ok = DataFolders::Init(std::string("a/b/../c"));
  fs::current_path(cwd);
  ASSERT_TRUE(ok);
  EXPECT_EQ(DataFolders::Data(), t / "a/c");
  EXPECT_TRUE(fs::is_directory(t / "a/c"));
  EXPECT_FALSE(fs::exists(t / "a/c/save"));
  EXPECT_EQ(DataFolders::Persistent(), t / "a/c/save");
  EXPECT_TRUE(fs::is_directory(t / "a/c/save"));

  // A folder that cannot be made (a file is in the way) is a logged failure.
  Spit(t / "file", "x");
  LogCapture cap;
  EXPECT_FALSE(DataFolders::Init(t / "file/sub"));
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "data folder"));

  std::string install = DataFolders::InstallData();
  EXPECT_TRUE(fs::path(install).is_absolute());
  EXPECT_TRUE(fs::is_directory(install));
}

TEST(UtilFile, ReadWriteAndList) {
  TempDir t;
  std::string p = t / "sub/dir/a.txt";
  EXPECT_FALSE(File::Exists(p));
  EXPECT_EQ(File::ReadAllText(p), "");
  EXPECT_EQ(File::TryReadAllText(p), std::nullopt);
  ASSERT_TRUE(File::WriteAllText(p, "Xin chào"));  // parents created
  EXPECT_TRUE(File::Exists(p));
  EXPECT_FALSE(File::Exists(t / "sub"));  // a folder is not a file
  EXPECT_EQ(File::ReadAllText(p), "Xin chào");
  EXPECT_EQ(Slurp(p), "Xin chào");  // no byte-order mark written
  ASSERT_TRUE(File::WriteAllText(p, ""));
  EXPECT_EQ(File::TryReadAllText(p), std::string());

  Spit(t / "bom.txt", "\xEF\xBB\xBF{}");
  EXPECT_EQ(File::ReadAllText(t / "bom.txt"), "{}");

  std::string binary("a\0b\xff", 4);
  ASSERT_TRUE(File::WriteAllText(t / "bin", binary));
  EXPECT_EQ(File::ReadAllText(t / "bin"), binary);

  Spit(t / "c.txt", "c");
  EXPECT_EQ(File::ListFiles(t.path), (std::vector<std::string>{t / "bin", t / "bom.txt", t / "c.txt"}));
  EXPECT_TRUE(File::ListFiles(t / "missing").empty());

  EXPECT_TRUE(File::Delete(t / "c.txt"));
  EXPECT_FALSE(File::Exists(t / "c.txt"));
  EXPECT_TRUE(File::Delete(t / "c.txt"));  // already gone is fine
  LogCapture cap;
  EXPECT_FALSE(File::Delete(t / "sub"));  // a folder is refused, logged
  EXPECT_GT(cap.Count(LogLevel::Error), 0);
  EXPECT_TRUE(File::EnsureFolder(t / "x/y"));
  EXPECT_FALSE(File::EnsureFolder(t / "bin/y"));
}

TEST(UtilFile, MoveAsideNeverReplacesAKeptFile) {
  TempDir t;
  std::string p = t / "save";
  for (const char* content : {"one", "two", "three"}) {
    Spit(p, content);
    ASSERT_TRUE(File::MoveAside(p, ".bad"));
    EXPECT_FALSE(File::Exists(p));
  }
  EXPECT_EQ(Slurp(t / "save.bad"), "one");
  EXPECT_EQ(Slurp(t / "save.bad.1"), "two");
  EXPECT_EQ(Slurp(t / "save.bad.2"), "three");
  LogCapture cap;
  EXPECT_FALSE(File::MoveAside(t / "missing", ".bad"));
  EXPECT_GT(cap.Count(LogLevel::Error), 0);
}

TEST(UtilFile, LeftoverTempFileNeverReplacesTheTarget) {
  TempDir t;
  std::string p = t / "settings.json";
  ASSERT_TRUE(File::WriteAllText(p, "original"));
  // What a crash mid-write leaves: a partial temporary file beside the target, with the names this
  // process would pick first.
  for (int i = 0; i < 4; ++i)
    Spit(t / (".settings.json.tmp-" + std::to_string(::getpid()) + "-" + std::to_string(i)), "parti");
  EXPECT_EQ(File::ReadAllText(p), "original");
  ASSERT_TRUE(File::WriteAllText(p, "second full text"));
  EXPECT_EQ(File::ReadAllText(p), "second full text");
  // The stale ones are left alone, never renamed into place.
  EXPECT_EQ(TempFilesIn(t.path), 4);
}

TEST(UtilFile, FailedWriteKeepsTheOldFile) {
  TempDir t;
  std::string p = t / "data";
  ASSERT_TRUE(File::WriteAllText(p, "old contents"));

  // The rename fails: the target is a folder.
  ASSERT_TRUE(File::EnsureFolder(t / "folder"));
  {
    LogCapture cap;
    EXPECT_FALSE(File::WriteAllText(t / "folder", "x"));
    EXPECT_GT(cap.Count(LogLevel::Error), 0);
  }
  EXPECT_EQ(TempFilesIn(t.path), 0);

  // The write itself fails half way: a file size limit (works as root too).
  std::string big(100000, 'n');
  struct rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 1000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  bool wrote;
  {
    LogCapture cap;
    Log::SetStderr(false);
    wrote = File::WriteAllText(p, big);
    Log::SetStderr(true);
  }
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(wrote);
  EXPECT_EQ(File::ReadAllText(p), "old contents");
  EXPECT_EQ(TempFilesIn(t.path), 0);
}

// What a write does to each kind of thing at the path: a link keeps being a link, a device or a pipe
// is written in place (never replaced by a regular file), and what cannot take the text fails at
// once instead of blocking.
TEST(UtilFile, WritesGoThroughToWhatThePathNames) {
  TempDir t;
  Spit(t / "real.json", "old");
  fs::create_symlink(t / "real.json", t / "link.json");
  ASSERT_TRUE(File::WriteAllText(t / "link.json", "new"));
  EXPECT_TRUE(fs::is_symlink(t / "link.json")) << "the link was replaced";
  EXPECT_EQ(Slurp(t / "real.json"), "new");

  // A relative link whose target does not exist yet: the target is made where the link points.
  fs::create_directories(t / "sub");
  fs::create_symlink("../made.json", t / "sub/dangling.json");
  ASSERT_TRUE(File::WriteAllText(t / "sub/dangling.json", "made"));
  EXPECT_TRUE(fs::is_symlink(t / "sub/dangling.json"));
  EXPECT_EQ(Slurp(t / "made.json"), "made");

  ASSERT_EQ(::mkfifo((t / "fifo").c_str(), 0644), 0);
  LogCapture cap;
  EXPECT_FALSE(File::WriteAllText(t / "fifo", "nobody reads")) << "a pipe without a reader must not block";
  EXPECT_TRUE(fs::is_fifo(t / "fifo"));
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "nothing reads from it"));

  fs::create_directories(t / "folder");
  EXPECT_FALSE(File::WriteAllText(t / "folder", "x"));
  EXPECT_TRUE(fs::is_directory(t / "folder"));

  if (fs::exists("/dev/null")) {
    fs::create_symlink("/dev/null", t / "null.json");
    EXPECT_TRUE(File::WriteAllText(t / "null.json", "gone"));
    EXPECT_TRUE(fs::is_symlink(t / "null.json"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
  }
  if (fs::exists("/dev/full")) {
    EXPECT_FALSE(File::WriteAllText("/dev/full", "no room")) << "a full device is a failed write";
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
  }
  EXPECT_EQ(TempFilesIn(t.path), 0);
  EXPECT_EQ(TempFilesIn(t / "sub"), 0);
}

// Only temporary files of our own writes whose writer is gone are removed at start.
TEST(UtilFile, StaleTempFilesOfDeadWritersAreRemoved) {
  TempDir t;
  // A process id that is surely not running: a child that has exited and been reaped.
  pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ASSERT_GT(dead, 0);
  ::waitpid(dead, nullptr, 0);
  const std::string d = std::to_string(dead), me = std::to_string(::getpid());
  struct Case {
    std::string name;
    bool removed;
  } cases[] = {
      {".settings.json.tmp-" + d + "-0", true},
      {".0123456789.tmp-" + d + "-17", true},
      {".settings.json.tmp-" + me + "-3", false},  // a live writer may still rename it into place
      {"settings.json", false},
      {"settings.json.tmp-" + d + "-0", false},  // not hidden: not one of ours
      {".settings.json.tmp-" + d, false},
      {".settings.json.tmp-" + d + "-x", false},
      {".settings.json.tmp--1", false},
      {".notes.txt", false},
  };
  for (const auto& c : cases) Spit(t / c.name, "x");
  fs::create_symlink(t / "settings.json", t / (".link.tmp-" + d + "-1"));
  EXPECT_EQ(File::RemoveStaleTempFiles(t.path), 2);
  for (const auto& c : cases) EXPECT_EQ(fs::exists(t / c.name), !c.removed) << c.name;
  EXPECT_TRUE(fs::is_symlink(t / (".link.tmp-" + d + "-1"))) << "links are never ours";

  // A start does it in the data folder and its save folder.
  fs::create_directories(t / "save");
  Spit(t / ("save/.123.tmp-" + d + "-0"), "half a record");
  ASSERT_TRUE(DataFolders::Init(t.path));
  EXPECT_FALSE(fs::exists(t / ("save/.123.tmp-" + d + "-0")));
  EXPECT_FALSE(fs::exists(t / (".settings.json.tmp-" + d + "-0")));
}

// A writer killed at any moment leaves the old text or the new one, whole, and the next start
// leaves no temporary file behind.
TEST(UtilFile, AWriterKilledMidWriteLeavesAWholeFile) {
  TempDir t;
  const std::string path = t / "record";
  // Big enough that a kill often lands inside a write.
  const std::string a(1 << 20, 'a'), b(1 << 20, 'b');
  ASSERT_TRUE(File::WriteAllText(path, a));
  std::mt19937 rng(2024);
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      Log::SetStderr(false);
      for (int i = 0;; ++i) File::WriteAllText(path, i % 2 ? a : b);
    }
    ::usleep(std::uniform_int_distribution<useconds_t>(500, 40000)(rng));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    const std::string text = Slurp(path);
    EXPECT_TRUE(text == a || text == b) << "a torn file of " << text.size() << " bytes";
  }
  ASSERT_TRUE(DataFolders::Init(t.path));
  EXPECT_EQ(TempFilesIn(t.path), 0);
}

class UtilSettings : public ::testing::Test {
 protected:
  void SetUp() override { Settings::ResetForTests(file()); }
  void TearDown() override { Settings::ResetForTests(); }
  std::string file() const { return dir / "settings.json"; }
  // A restart: the store forgets everything and reads the file again on next use.
  void Restart() { Settings::ResetForTests(file()); }
  TempDir dir;
};

TEST_F(UtilSettings, RoundTripAcrossRestart) {
  Settings::SetInt("Data", 1);
  Settings::SetFloat("VolumeNormal", 0.1f);
  Settings::SetString("Language", "Tiếng Việt");
  Settings::SetInt("Negative", -5);
  Restart();
  EXPECT_EQ(Settings::GetInt("Data"), 1);
  EXPECT_EQ(Settings::GetFloat("VolumeNormal", 1.0f), 0.1f);
  EXPECT_EQ(Settings::GetString("Language"), "Tiếng Việt");
  EXPECT_EQ(Settings::GetInt("Negative"), -5);
  EXPECT_TRUE(Settings::HasKey("Data"));
  EXPECT_FALSE(Settings::HasKey("Missing"));
  EXPECT_EQ(Settings::GetInt("Missing", 7), 7);
  EXPECT_EQ(Settings::GetFloat("Missing", 1.0f), 1.0f);
  EXPECT_EQ(Settings::GetString("Missing", "def"), "def");
}

TEST_F(UtilSettings, TypeMismatchGivesTheDefault) {
  Settings::SetInt("i", 3);
  Settings::SetFloat("f", 2.5f);
  Settings::SetString("s", "text");
  EXPECT_EQ(Settings::GetFloat("i", -1.0f), -1.0f);
  EXPECT_EQ(Settings::GetString("i", "d"), "d");
  EXPECT_EQ(Settings::GetInt("f", -1), -1);
  EXPECT_EQ(Settings::GetInt("s", -1), -1);
  // Setting another type replaces the value.
  Settings::SetString("i", "now text");
  EXPECT_EQ(Settings::GetInt("i", -1), -1);
  EXPECT_EQ(Settings::GetString("i"), "now text");
}

TEST_F(UtilSettings, EverySetWritesThrough) {
  Settings::SetInt("Data", 1);
  // On disk at once, without Save().
  EXPECT_NE(Slurp(file()).find("\"Data\""), std::string::npos);
  Settings::DeleteKey("Data");
  EXPECT_EQ(Slurp(file()).find("\"Data\""), std::string::npos);
  Settings::SetInt("a", 1);
  Settings::SetInt("b", 2);
  Settings::DeleteAll();
  Restart();
  EXPECT_FALSE(Settings::HasKey("a"));
  EXPECT_FALSE(Settings::HasKey("b"));
  EXPECT_EQ(TempFilesIn(dir.path), 0);
}

TEST_F(UtilSettings, NonFiniteFloatRefused) {
  Settings::SetFloat("f", 1.0f);
  LogCapture cap;
  Settings::SetFloat("f", std::numeric_limits<float>::quiet_NaN());
  Settings::SetFloat("f", std::numeric_limits<float>::infinity());
  EXPECT_EQ(Settings::GetFloat("f"), 1.0f);
  EXPECT_EQ(cap.Count(LogLevel::Error), 2);
}

TEST_F(UtilSettings, CorruptFileIsMovedAside) {
  for (const char* bad : {"{\"Data\": {\"int\": 1", "[1, 2]", "\"text\"", "\xff\xfe garbage"}) {
    Spit(file(), bad);
    Restart();
    LogCapture cap;
    EXPECT_FALSE(Settings::HasKey("Data")) << bad;
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "moved aside")) << bad;
    EXPECT_FALSE(fs::exists(file()));
    // Later Sets write a fresh file; the damaged one stays for inspection.
    Settings::SetInt("Fresh", 1);
    EXPECT_TRUE(fs::exists(file()));
  }
  EXPECT_EQ(Slurp(file() + ".bad"), "{\"Data\": {\"int\": 1");
  EXPECT_EQ(Slurp(file() + ".bad.1"), "[1, 2]");
  EXPECT_EQ(Slurp(file() + ".bad.3"), "\xff\xfe garbage");
}

// A file we may not read still holds the player's keys: it is moved aside, never written over.
TEST_F(UtilSettings, AnUnreadableFileIsKeptNotOverwritten) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop root from reading";
  const std::string stored = "{\"Data\": {\"int\": 1}, \"Coins\": {\"int\": 900}}\n";
  Spit(file(), stored);
  ::chmod(file().c_str(), 0);
  Restart();
  LogCapture cap;
  EXPECT_FALSE(Settings::HasKey("Coins"));
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "cannot be read"));
  Settings::SetInt("Fresh", 1);
  ::chmod((file() + ".bad").c_str(), 0644);
  EXPECT_EQ(Slurp(file() + ".bad"), stored);
}

// Many keys (a file grown by some tool) load whole, each with its own value, and save back sorted.
TEST_F(UtilSettings, ALargeFileLoadsEveryKey) {
  std::string text = "{";
  for (int i = 0; i < 20000; ++i) text += (i ? ", " : "") + ("\"k" + std::to_string(i) + "\": {\"int\": " + std::to_string(i * 7) + "}");
  Spit(file(), text + ", \"k5\": {\"int\": -1}}");
  Restart();
  EXPECT_EQ(Settings::GetInt("k19999"), 19999 * 7);
  EXPECT_EQ(Settings::GetInt("k5"), -1) << "a repeated key: the last one wins";
  Settings::SetInt("k0", 1);
  Restart();
  EXPECT_EQ(Settings::GetInt("k0"), 1);
  EXPECT_EQ(Settings::GetInt("k12345"), 12345 * 7);
  const std::string saved = Slurp(file());
  EXPECT_LT(saved.find("\"k10\""), saved.find("\"k2\"")) << "keys are written in sorted order";
}

TEST_F(UtilSettings, DamagedEntriesAreDroppedAndTheRestKept) {
  const std::string original =
      R"({"Data": {"int": 1}, "Odd": {"int": "x"}, "Big": {"int": 99999999999}, "Two": {"int": 1, "float": 2},)"
      R"( "Vol": {"float": 0.5}, "Name": {"string": "a"}})";
  Spit(file(), original);
  Restart();
  LogCapture cap;
  EXPECT_EQ(Settings::GetInt("Data"), 1);
  EXPECT_EQ(Settings::GetFloat("Vol"), 0.5f);
  EXPECT_EQ(Settings::GetString("Name"), "a");
  EXPECT_FALSE(Settings::HasKey("Odd"));
  EXPECT_FALSE(Settings::HasKey("Big"));
  EXPECT_FALSE(Settings::HasKey("Two"));
  EXPECT_EQ(cap.Count(LogLevel::Warning), 3);
  // The original is kept, and the readable keys were written back at once.
  EXPECT_EQ(Slurp(file() + ".bad"), original);
  Restart();
  EXPECT_EQ(Settings::GetInt("Data"), 1);
}

TEST_F(UtilSettings, InMemoryAndDataFolderBacking) {
  Settings::ResetForTests();
  Settings::SetInt("mem", 5);
  EXPECT_EQ(Settings::GetInt("mem"), 5);
  EXPECT_EQ(Settings::FilePath(), "");
  EXPECT_FALSE(fs::exists(file()));

  DataFolders::SetForTests(dir / "data");
  Settings::ResetToDataFolderForTests();
  EXPECT_EQ(Settings::FilePath(), dir / "data/settings.json");
  Settings::SetInt("Data", 1);
  EXPECT_TRUE(File::Exists(dir / "data/settings.json"));
  // Out of the save folder, which the game may empty.
  EXPECT_FALSE(fs::exists(dir / "data/save/settings.json"));
}

TEST_F(UtilSettings, FileLayout) {
  Settings::SetInt("Data", 1);
  Settings::SetFloat("VolumeNormal", 0.1f);
  Settings::SetString("Language", "English");
  EXPECT_EQ(Slurp(file()),
            "{\n  \"Data\": {\n    \"int\": 1\n  },\n  \"Language\": {\n    \"string\": \"English\"\n  },\n"
            "  \"VolumeNormal\": {\n    \"float\": 0.1\n  }\n}\n");
}

TEST(UtilLogFile, LinesGoToTheFileInTheDataFolder) {
  TempDir t;
  DataFolders::SetForTests(t.path);
  Log::SetStderr(false);
  ASSERT_TRUE(Log::SetFile("ragyard.log"));  // relative: inside the data folder
  Log::Info("first line");
  Log::Debug("not shown at the default level");
  Log::Warning("Không tìm thấy");
  ASSERT_TRUE(Log::SetFile(""));  // closes it
  Log::Info("after close");
  EXPECT_EQ(Slurp(t / "ragyard.log"), "[Info] first line\n[Warning] Không tìm thấy\n");
  LogCapture cap;
  EXPECT_FALSE(Log::SetFile(t / "missing-folder/x.log"));
  EXPECT_EQ(cap.Count(LogLevel::Error), 1);
  Log::ResetForTests();
}

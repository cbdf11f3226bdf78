// A whole run of the program keeps the player's records: a record made by another tool is used as
// it stands, and a run ended by a quit or a termination signal leaves save files that decode to its
// records, through the game's own reader and through the openssl command line.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "engine/core/build_config.h"
#include "engine/core/files.h"
#include "engine/core/settings.h"
#include "game/framework/runtime_storage_data.h"

namespace {

namespace fs = std::filesystem;

std::optional<std::string> Shell(const std::string& command) {
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return std::nullopt;
  std::string out;
  char buf[512];
  while (size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
  if (::pclose(pipe) != 0) return std::nullopt;
  return out;
}

class AppRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("ragyard-records-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data");
    // The save paths of that data folder, as the program computes them.
    eng::DataFolders::SetForTests((dir_ / "data").string());
    RuntimeStorageData::ResetForTests();
    player_ = RuntimeStorageData::_dataPlayer();
    sound_ = RuntimeStorageData::_dataSound();
    fs::create_directories(fs::path(player_).parent_path());
  }
  void TearDown() override {
    RuntimeStorageData::ResetForTests();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  static std::string Program() { return (fs::read_symlink("/proc/self/exe").parent_path() / "ragyard").string(); }

  // Starts the program headless on the test's data folder; returns its process id.
  pid_t Start(const std::vector<std::string>& extra) {
    std::vector<std::string> args = {Program(), "--headless", "--size", "320x180", "--data-dir", (dir_ / "data").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    pid_t pid = ::fork();
    if (pid == 0) {
      ::setenv("SDL_VIDEODRIVER", "dummy", 1);
      ::setenv("SDL_AUDIODRIVER", "dummy", 1);
      std::freopen("/dev/null", "w", stderr);
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    return pid;
  }
  static int Wait(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  // A player record enciphered by openssl, as another tool would write it.
  bool WriteWithOpenSsl(const std::string& json) {
    std::ofstream(dir_ / "record.json") << json;
    std::ofstream(dir_ / "pass.txt") << RAGYARD_SAVE_PASSPHRASE;
    return Shell("openssl base64 -A < '" + (dir_ / "record.json").string() + "' | openssl enc -des-ede -K " + Key() +
                 " -nosalt -a -A > '" + player_ + "'")
        .has_value();
  }
  std::optional<std::string> ReadWithOpenSsl(const std::string& path) {
    std::ofstream(dir_ / "pass.txt") << RAGYARD_SAVE_PASSPHRASE;
    return Shell("openssl enc -d -des-ede -K " + Key() + " -nosalt -a -A < '" + path + "' | openssl base64 -d -A");
  }
  std::string Key() const {
    auto k = Shell("openssl md5 -r < '" + (dir_ / "pass.txt").string() + "' | cut -d' ' -f1");
    return k ? k->substr(0, 32) : "";
  }
  static bool HaveOpenSsl() { return std::system("openssl version > /dev/null 2>&1") == 0; }

  fs::path dir_;
  std::string player_, sound_;
};

TEST_F(AppRecords, ARunEndedByAQuitOrASignalLeavesItsRecords) {
  if (!HaveOpenSsl()) GTEST_SKIP() << "openssl command line not installed";
  ASSERT_TRUE(WriteWithOpenSsl(R"({"Id":"tool","Gold":4321,"Language":"France","TitanSkills":["SkillThird"],)"
                               R"("ItemLevels":[]})"));
  std::ofstream(dir_ / "quit.script") << "320 quit\n";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int signal;  // 0: the run ends itself
  };
  const Case cases[] = {
      {"quit", {"--script", (dir_ / "quit.script").string()}, 0},
      {"SIGTERM", {"--frames", "1000000"}, SIGTERM},
      {"SIGINT", {"--frames", "1000000"}, SIGINT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(sound_);
    fs::remove(dir_ / "data" / "settings.json");
    pid_t pid = Start(c.args);
    ASSERT_GT(pid, 0);
    if (c.signal) {
      // Once the shell has started (it notes in the settings that saves exist), the run is past its
      // set-up and hears signals; a little later the loading screen is up.
      for (int i = 0; i < 200 && !fs::exists(dir_ / "data" / "settings.json"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      ::kill(pid, c.signal);
    }
    EXPECT_EQ(Wait(pid), 0) << "a clean end";
    ASSERT_TRUE(fs::exists(sound_)) << "the sound record is written";
    std::string problem;
    auto player = RuntimeStorageData::Decode<PlayerSerializable>(player_, &problem);
    ASSERT_TRUE(player) << problem;
    EXPECT_EQ(player->Id, "tool");
    EXPECT_EQ(player->Gold, 4321) << "the tool's record was used as it stands";
    EXPECT_EQ(player->Language, "France");
    EXPECT_EQ(player->TitanSkills, (std::vector<std::string>{"SkillThird"}));
    auto sound = RuntimeStorageData::Decode<SoundSerializable>(sound_, &problem);
    ASSERT_TRUE(sound) << problem;
    EXPECT_EQ(*sound, SoundSerializable{});
    auto json = ReadWithOpenSsl(player_);
    ASSERT_TRUE(json);
    EXPECT_EQ(*json, R"({"Id":"tool","Gold":4321,"Language":"France","TitanSkills":["SkillThird"],"ItemLevels":[]})");
  }
}

}  // namespace

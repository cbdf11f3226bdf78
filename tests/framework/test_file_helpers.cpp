// The framework's file, JSON, clock, image and screenshot helpers.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/core/files.h"
#include "engine/render/display.h"
#include "engine/ui/ui_builder.h"
#include "game/framework/dev_helpers.h"
#include "game/framework/file_handler.h"
#include "tests/framework/spine_fixture.h"

namespace {

namespace fs = std::filesystem;

// The member defaults are what the JSON readers return for missing or unreadable input, and the
// defaulted equality lets the tests compare whole records.
struct Point {
  int x = 0;
  std::string name;
  bool operator==(const Point&) const = default;
};
// The order of the fields here is the order of the keys in the written text, which the tests
// compare literally.
ENG_JSON_RECORD(Point, x, name)

class FileHelpersTest : public SpineTest {
 protected:
  void SetUp() override {
    SpineTest::SetUp();
    // The process id keeps test processes running at the same time apart; remove_all then clears
    // what an earlier process with the same id may have left behind.
    folder_ = fs::temp_directory_path() / ("ragyard-helpers-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    eng::DataFolders::SetForTests(folder_.string());
  }
  void TearDown() override {
    // The fake clock is process-wide, so it is taken off here even when a test stops early on a
    // failed ASSERT.
    StaticTimerHelper::SetClockForTests(nullptr);
    std::error_code ec;
    // The error_code form reports a failed removal without throwing, so the base TearDown still
    // runs.
    fs::remove_all(folder_, ec);
    SpineTest::TearDown();
  }
  // A file of the install data folder, removed at the end.
  std::string InstallFile(const std::string& name) {
    // The path is noted before anything is written, so the file is removed even if the test stops
    // halfway.
    made_.push_back(FileHandler::GetPath(name));
    return made_.back();
  }
  void Cleanup() {
    // Removing a path that was never created is no error for fs::remove.
    for (const auto& p : made_) fs::remove(p);
  }
  ~FileHelpersTest() override { Cleanup(); }

  fs::path folder_;
  std::vector<std::string> made_;
};

TEST_F(FileHelpersTest, TextAndJsonFilesOfTheDataFolder) {
  const std::string name = "ragyard-helpers-" + std::to_string(::getpid()) + ".json";
  const std::string path = InstallFile(name);
  EXPECT_EQ(path, eng::DataFolders::InstallData() + "/" + name);
  EXPECT_EQ(FileHandler::ReadFile(path), std::string()) << "a missing file reads empty";
  EXPECT_EQ(FileHandler::ReadFromJSON<Point>(name), Point{}) << "missing: the default";
  ASSERT_TRUE(FileHandler::WriteFile(path, "{}"));
  EXPECT_EQ(FileHandler::ReadFromJSON<Point>(name), Point{}) << "\"{}\": the default";
  ASSERT_TRUE(FileHandler::SaveToJSON(Point{3, "c"}, name));
  EXPECT_EQ(FileHandler::ReadFromJSON<Point>(name), (Point{3, "c"}));
  // A list is stored inside an object under the key "Data", and ReadListFromJSON unwraps it again.
  // The same file is overwritten at each step, so the order of these steps matters.
  ASSERT_TRUE(FileHandler::SaveToJSON(std::vector<Point>{{1, "a"}, {2, "b"}}, name));
  EXPECT_EQ(*FileHandler::ReadFile(path), R"({"Data":[{"x":1,"name":"a"},{"x":2,"name":"b"}]})");
  EXPECT_EQ(FileHandler::ReadListFromJSON<Point>(name), (std::vector<Point>{{1, "a"}, {2, "b"}}));
  ASSERT_TRUE(FileHandler::SaveFile("not json", name));
  eng::LogCapture log;
  EXPECT_EQ(FileHandler::ReadFromJSON<Point>(name), Point{}) << "unreadable JSON: the default";
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "is not readable JSON"));
}

TEST_F(FileHelpersTest, ANameNeverLeadsOutOfTheDataFolder) {
  // Covers an empty name, an absolute path and ".." in several positions. Even "a/..", which leads
  // back to the folder itself, is refused. GetPath reports a refusal as an empty string and
  // SaveFile as false.
  for (const char* bad : {"", "/etc/passwd", "..", "../x", "a/../../x", "a/.."}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(FileHandler::GetPath(bad), "");
    EXPECT_FALSE(FileHandler::SaveFile("x", bad));
  }
  // A regular file standing where a folder is needed makes the write fail whatever the user's
  // permissions are.
  std::ofstream(folder_ / "plain") << "a file, not a folder";
  EXPECT_FALSE(FileHandler::WriteFile((folder_ / "plain" / "file").string(), "x")) << "a failure is passed on";
}

TEST(JsonHelpers, WrapArraysAndValues) {
  EXPECT_EQ(JsonHelper::ToJson(std::vector<int>{1, 2, 3}), R"({"Data":[1,2,3]})");
  EXPECT_EQ(JsonHelper::FromJson<int>(R"({"Data":[1,2,3]})"), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(JsonHelper::getJson<Point>(R"({"x":4,"name":"d"})"), (Point{4, "d"}));
  // getJsonArray reads a bare array, while FromJson expects the "Data" wrapper.
  EXPECT_EQ(JsonHelper::getJsonArray<int>("[5, 6]"), (std::vector<int>{5, 6}));
  // The word is cut out of the raw text before parsing: "errorsome error" becomes "some ", with
  // the trailing blank kept. The array reader below leaves it in.
  EXPECT_EQ(StaticJsonHelper::getJson<Point>(R"({"x":7,"name":"errorsome error"})"), (Point{7, "some "}))
      << "every \"error\" is dropped first";
  EXPECT_EQ(StaticJsonHelper::getJsonArray<std::string>(R"(["error", "b"])"), (std::vector<std::string>{"error", "b"}));
  eng::LogCapture log;
  EXPECT_TRUE(JsonHelper::FromJson<int>("[broken").empty());
  EXPECT_EQ(JsonHelper::getJson<int>("\"text\""), 0);
  // One error for the broken array and one for the text that is no int; both still return an empty
  // or zero value.
  EXPECT_EQ(log.Count(eng::LogLevel::Error), 2);
}

TEST(FileHandlerText, BetweenAndGetDict) {
  // Quotes and white space, including the blank inside "x y", are dropped before the search. The
  // text becomes {a:xy,b:2}, so the marker "a:" matches although the input has a quote and a blank
  // between a and the colon.
  EXPECT_EQ(FileHandler::Between("{\n\t\"a\" : \"x y\",\r\n \"b\": 2}", "a:", ","), "xy");
  EXPECT_EQ(FileHandler::Between("<<value>>", "<<", ">>"), "value");
  eng::LogCapture log;
  EXPECT_EQ(FileHandler::Between("b then a", "a", "b"), "") << "last before first";
  EXPECT_EQ(FileHandler::Between("abc", "x", "c"), "");
  EXPECT_EQ(log.Count(eng::LogLevel::Error), 2);

  EXPECT_EQ(FileHandler::GetDict("a:1,b:2"), (std::map<std::string, std::string>{{"a", "1"}, {"b", "2"}}));
  // The empty entry between the commas is skipped, and the second a replaces the first.
  EXPECT_EQ(FileHandler::GetDict("a:1,,a:3"), (std::map<std::string, std::string>{{"a", "3"}})) << "the later value";
  EXPECT_EQ(FileHandler::GetDict("a:1,b"), (std::map<std::string, std::string>{{"a", "1"}})) << "a key without a value";
  EXPECT_TRUE(FileHandler::GetDict("").empty());
}

// A local time point at this wall-clock time.
std::chrono::system_clock::time_point Local(int y, int mo, int d, int h, int mi, int s) {
  std::tm t{};
  // std::tm counts years from 1900 and months from 0, so March 2026 is stored as 126 and 2.
  t.tm_year = y - 1900;
  t.tm_mon = mo - 1;
  t.tm_mday = d;
  t.tm_hour = h;
  t.tm_min = mi;
  t.tm_sec = s;
  // -1 lets mktime work out whether daylight saving time applies on that date.
  t.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&t));
}

TEST_F(FileHelpersTest, ClockArithmeticOnTheLocalClock) {
  // Freezes the clock at 01:02:03, which is 3600 + 120 + 3 = 3723 seconds into the day, the number
  // the checks below build on.
  StaticTimerHelper::SetClockForTests([] { return Local(2026, 3, 14, 1, 2, 3); });
  const long long day = 20526;  // 2026-03-14 is day 20526 since 1970-01-01
  EXPECT_EQ(StaticTimerHelper::CurrentSecondInDay(), 3723);
  EXPECT_EQ(StaticTimerHelper::CurrenTimeInDay(), day);
  EXPECT_EQ(StaticTimerHelper::CurrentTimeInSecond(), day * 86400 + 3723);
  // The argument counts minutes: 10 adds 600 seconds.
  EXPECT_EQ(StaticTimerHelper::CurrentNextTimeInSecond(10), day * 86400 + 3723 + 600);
  // Gives the last second of the current day, 86399, and not the first of the next.
  EXPECT_EQ(StaticTimerHelper::CurrentTimeDayInSecond(), day * 86400 + 86399);
  EXPECT_EQ(StaticTimerHelper::CurrenTimeAddDay(3), day + 3);
  // Counts to midnight at the end of the day: 86400 - 3723 = 82677 seconds.
  EXPECT_EQ(StaticTimerHelper::GetCurrentSecondToTargetDay({2026, 3, 15, 0, 0, 0}), 86400 - 3723);
  // The seconds are laid onto the date of the current day, so 43200 gives noon on 14 March.
  const eng::DateTime noon = StaticTimerHelper::ConvertSecondToDateTime(12 * 3600);
  EXPECT_EQ(noon, (eng::DateTime{2026, 3, 14, 12, 0, 0}));
  EXPECT_EQ(StaticTimerHelper::ConverSecondToTimeSpan(90).count(), 90);
  const eng::DateTime utc = eng::DateTime::FromTimePointUtc(StaticTimerHelper::Now());
  EXPECT_EQ(StaticTimerHelper::GetCurrentSecondToTargetDayUtc(utc), 0);
  for (long long s : {0LL, 86399LL, 951782400LL, -1LL})
    EXPECT_EQ(StaticTimerHelper::SecondsSinceEpoch(StaticTimerHelper::FromSecondsSinceEpoch(s)), s) << s;
}

TEST_F(FileHelpersTest, AnImageComesOnlyFromALocalFile) {
  // A headless display gives SaveScreenshotNow something to write, which makes a real PNG to copy
  // from.
  ASSERT_TRUE(eng::Display::OpenHeadless(64, 32));
  eng::Display::SaveScreenshotNow((folder_ / "source.png").string());
  eng::Object* o = eng::Object::Create("ImageHandler");
  auto* images = o->AddComponent<ImageHandler>();
  // A null log means the row expects success and no message is looked up.
  struct Case {
    std::string url, file;
    bool written;
    const char* log;
  };
  std::ofstream(folder_ / "text.txt") << "not an image";
  const Case cases[] = {
      {"file://" + (folder_ / "source.png").string(), "copy.png", true, nullptr},
      {(folder_ / "source.png").string(), "plain.png", true, nullptr},
      {"https://example.com/a.png", "net.png", false, "Cannot connect to destination host"},
      {"file://" + (folder_ / "missing.png").string(), "missing.png", false, "404"},
      {"file://" + (folder_ / "text.txt").string(), "text.png", false, "is not an image"},
      {"file://" + (folder_ / "source.png").string(), "../out.png", false, "not a plain file name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    eng::LogCapture log;
    images->downloadImage(c.url, c.file);
    // The download finishes in the frames after the call, not inside it.
    Frames(2);
    const fs::path out = folder_ / c.file;
    EXPECT_EQ(fs::exists(out), c.written);
    if (c.log) {
      EXPECT_TRUE(log.Contains(eng::LogLevel::Error, c.log));
    }
    if (c.written) {
      std::ifstream f(out, std::ios::binary);
      char sig[4] = {};
      f.read(sig, 4);
      // A PNG file starts with one non-text byte followed by the letters PNG, hence the offset of
      // one.
      EXPECT_EQ(std::string(sig + 1, 3), "PNG");
    }
  }
  // This is where "../out.png" would have landed had the name been joined to the folder unchecked.
  EXPECT_FALSE(fs::exists(folder_.parent_path() / "out.png"));
  eng::Display::Close();
}

TEST_F(FileHelpersTest, AScreenshotGoesToTheDataFolderWithTheDateInItsName) {
  ASSERT_TRUE(eng::Display::OpenHeadless(64, 32));
  StaticTimerHelper::SetClockForTests([] { return Local(2026, 12, 24, 9, 5, 7); });
  eng::Object* o = eng::Object::Create("ScreenShotManager");
  auto* shots = o->AddComponent<ScreenShotManager>();
  eng::LogCapture log;
  shots->TakeScreenShot();
  // The picture is written while a frame runs, so the file and the log lines can be checked only
  // after this.
  Frames(1);
  // The hour has no leading zero while minutes and seconds do, so 09:05:07 becomes 90507.
  EXPECT_EQ(shots->lastPath(), eng::DataFolders::Data() + "/Screenshot_20261224_90507.png");
  EXPECT_TRUE(fs::exists(shots->lastPath()));
  EXPECT_TRUE(log.Contains("Screen Shot Captured"));
  EXPECT_TRUE(log.Contains(eng::DataFolders::Persistent()));
  eng::Display::Close();
}

TEST_F(FileHelpersTest, TestSceneShowsTheColourAndItsTint) {
  eng::Object* canvas = eng::UiBuilder::MakeCanvas("Tint")->gameObject();
  auto* left = eng::UiBuilder::MakePanel(canvas, "Left", eng::UiRect::Fill(), eng::Color::black());
  auto* right = eng::UiBuilder::MakePanel(canvas, "Right", eng::UiRect::Fill(), eng::Color::black());
  auto* scene = canvas->AddComponent<TestScene>();
  scene->leftImage = left;
  scene->rightImage = right;
  scene->originalColor = eng::Color(1, 0, 0, 1);
  // The original colour has no green, so the green of the tinted image equals the strength after
  // clamping to 0..1: 0.5 stays, 2 becomes 1 and -1 becomes 0.
  for (auto [strength, g] : {std::pair{0.5f, 0.5f}, {2.0f, 1.0f}, {-1.0f, 0.0f}}) {
    scene->tintStrength = strength;
    // The scene picks up the new strength during a frame, so one has to run before the colours are
    // read.
    Frames(1);
    EXPECT_EQ(left->color(), eng::Color(1, 0, 0, 1));
    EXPECT_NEAR(right->color().g, g, 1e-5f) << strength;
  }
}

}  // namespace

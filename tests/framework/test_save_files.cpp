/*
 * Checks how the player and sound records are saved, read back and protected against damage. A
 * record becomes compact JSON, then Base64, then triple DES cipher text that is Base64 again; it
 * is written to a temporary file, synced and renamed over the old one. The records are static, so
 * SaveFileTest gives a test its own folder and clears them, and ResetForTests followed by ReadData
 * acts as a restart of the game. Damaged files are moved aside and replaced by fresh records.
 * SaveFileOpenSslTest repeats the pipeline with the openssl command, so the format is not checked
 * by the game's code alone.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/build_config.h"
#include "engine/core/crypto.h"
#include "engine/core/files.h"
#include "game/framework/hash_lib.h"
#include "game/framework/runtime_storage_data.h"
#include "game/framework/settings_override.h"
#include "game/framework/static_variable.h"
#include "tests/framework/spine_fixture.h"

namespace {

namespace fs = std::filesystem;
using DATATYPE = RuntimeStorageData::DATATYPE;

// Reads in binary so that the bytes can be compared exactly. A file that cannot be opened gives an
// empty string, not an error.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Writes straight to the path, without the temporary file the game uses, so that a test can plant
// damaged content. The folder must exist, because ofstream makes none.
void WriteFile(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

// Runs a shell command and gives its standard output; nullopt when it failed.
std::optional<std::string> Shell(const std::string& command) {
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return std::nullopt;
  std::string out;
  char buf[512];
  while (size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
  // pclose waits for the command to end and gives its exit status; for a pipeline the shell
  // reports the status of the last command.
  if (::pclose(pipe) != 0) return std::nullopt;
  return out;
}

bool HaveOpenSsl() { return std::system("openssl version > /dev/null 2>&1") == 0; }

// Gives a test an empty data folder and clears the static records before and after it.
class SaveFileTest : public SpineTest {
 protected:
  void SetUp() override {
    SpineTest::SetUp();
    // The process id and the test name keep runs that go on at the same time out of each other's
    // files.
    folder = fs::temp_directory_path() /
             ("ragyard-saves-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run with the same process id may have left behind.
    fs::remove_all(folder);
    fs::create_directories(folder);
    // Must come before a test asks for a save path, because the paths are built from DataFolders.
    eng::DataFolders::SetForTests(folder.string());
    RuntimeStorageData::ResetForTests();
  }
  void TearDown() override {
    RuntimeStorageData::ResetForTests();
    fs::remove_all(folder);
    SpineTest::TearDown();
  }

  fs::path SaveFolder() const { return fs::path(eng::DataFolders::Persistent()); }
  std::vector<std::string> SaveFolderNames() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(SaveFolder())) names.push_back(e.path().filename().string());
    // A directory iterator promises no order, so the names are sorted to make them comparable.
    std::sort(names.begin(), names.end());
    return names;
  }

  // Gold and Language differ from their defaults of 0 and English, so a record that was silently
  // made fresh cannot pass for this one.
  static PlayerSerializable SamplePlayer() {
    PlayerSerializable p;
    p.Gold = 450;
    p.Language = "Spanish";
    p.TitanSkills = {"TitanDrill_1"};
    p.ItemLevels.emplace_back(PoolName::Mode2_SawBlade, 2);
    return p;
  }

  fs::path folder;
};

TEST_F(SaveFileTest, FirstStartHasFreshRecordsAndNoFiles) {
  RuntimeStorageData::ReadData();
  ASSERT_TRUE(RuntimeStorageData::IsReady());
  EXPECT_EQ(RuntimeStorageData::Player->Gold, 0);
  EXPECT_EQ(RuntimeStorageData::Player->Language, "English");
  EXPECT_TRUE(RuntimeStorageData::Sound->isSound);
  EXPECT_FLOAT_EQ(RuntimeStorageData::Sound->volumeSound, 1.0f);
  EXPECT_TRUE(SaveFolderNames().empty());
}

TEST_F(SaveFileTest, BothRecordsSurviveARoundTrip) {
  RuntimeStorageData::CreateData();
  *RuntimeStorageData::Player = SamplePlayer();
  RuntimeStorageData::Sound->isMusic = false;
  RuntimeStorageData::Sound->volumeSound = 0.35f;
  // Copies, because ResetForTests below clears the static records they are compared with.
  PlayerSerializable player = *RuntimeStorageData::Player;
  SoundSerializable sound = *RuntimeStorageData::Sound;
  eng::LogCapture log;
  ASSERT_TRUE(RuntimeStorageData::SaveAllData());
  EXPECT_TRUE(log.Contains("<color=green>Save all data in game</color>"));
  EXPECT_FALSE(log.Contains("Spanish")) << "record contents never reach the log";
  EXPECT_FALSE(log.Contains("450"));

  RuntimeStorageData::ResetForTests();
  RuntimeStorageData::ReadData();
  // The records were cleared before ReadData, so what is compared here can only come from the
  // files.
  EXPECT_EQ(*RuntimeStorageData::Player, player);
  EXPECT_EQ(*RuntimeStorageData::Sound, sound);
  ASSERT_NE(RuntimeStorageData::Player->GetItemData(PoolName::Mode2_SawBlade), nullptr);
  EXPECT_EQ(RuntimeStorageData::Player->GetItemData(PoolName::Mode2_SawBlade)->Level, 2);
}

// Save, load and save again: the files come out byte for byte the same.
TEST_F(SaveFileTest, SavingWhatWasLoadedGivesIdenticalFiles) {
  RuntimeStorageData::CreateData();
  *RuntimeStorageData::Player = SamplePlayer();
  // The two escaped bytes are one UTF-8 character; the hyphen after them ends the second escape.
  RuntimeStorageData::Player->Id = "f00d-\xc3\xa9-id";  // non-ASCII text survives too
  // 0.1 has no exact binary form, so text with too few digits, or a different rounding on reading,
  // would change the file.
  RuntimeStorageData::Sound->volumeMusic = 0.1f;
  ASSERT_TRUE(RuntimeStorageData::SaveAllData());
  const std::string player = ReadFile(RuntimeStorageData::_dataPlayer());
  const std::string sound = ReadFile(RuntimeStorageData::_dataSound());
  // More than one round, so a small change that appears only after a reload is caught as well.
  for (int generation = 0; generation < 3; ++generation) {
    RuntimeStorageData::ResetForTests();
    RuntimeStorageData::ReadData();
    ASSERT_TRUE(RuntimeStorageData::SaveAllData());
    EXPECT_EQ(ReadFile(RuntimeStorageData::_dataPlayer()), player) << "generation " << generation;
    EXPECT_EQ(ReadFile(RuntimeStorageData::_dataSound()), sound) << "generation " << generation;
  }
  EXPECT_EQ(SaveFolderNames().size(), 2u) << "nothing kept aside, no temporary file left";
}

// White space after the record, as an editor or another tool leaves it, is no damage.
TEST_F(SaveFileTest, TrailingWhiteSpaceAfterARecordIsAccepted) {
  RuntimeStorageData::CreateData();
  RuntimeStorageData::Player->Gold = 321;
  ASSERT_TRUE(RuntimeStorageData::SaveAllData());
  const std::string path = RuntimeStorageData::_dataPlayer();
  const std::string record = ReadFile(path);
  for (const char* tail : {"\n", "\r\n", "\n\n", " \t\r\n"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(tail)));
    // Starts again from the same saved bytes, so one tail does not pile up on another.
    WriteFile(path, record + tail);
    RuntimeStorageData::ResetForTests();
    RuntimeStorageData::ReadData();
    EXPECT_EQ(RuntimeStorageData::Player->Gold, 321);
    EXPECT_FALSE(fs::exists(path + ".bad"));
  }
  // White space inside the record still is damage: the strict reader is not loosened.
  WriteFile(path, record.substr(0, 8) + "\n" + record.substr(8));
  RuntimeStorageData::ResetForTests();
  RuntimeStorageData::ReadData();
  // 0 instead of 321 shows that the damaged record was dropped as a whole.
  EXPECT_EQ(RuntimeStorageData::Player->Gold, 0);
  EXPECT_TRUE(fs::exists(path + ".bad"));
}

// Save files that are not files: read as missing (a fresh record), never a hang or a crash; a
// link to a device is written through and stays a link.
TEST_F(SaveFileTest, SaveFilesThatAreLinksToDevicesOrFoldersGiveFreshRecords) {
  const std::string path = RuntimeStorageData::_dataPlayer();
  fs::create_directories(SaveFolder());
  // /dev/null is empty at once, while the other two give bytes without end. A reader that simply
  // went on to the end of the file would not return from them.
  for (const char* device : {"/dev/null", "/dev/zero", "/dev/urandom"}) {
    if (!fs::exists(device)) continue;
    SCOPED_TRACE(device);
    // Removes the link itself and not the device it points to.
    fs::remove(path);
    fs::create_symlink(device, path);
    RuntimeStorageData::ResetForTests();
    RuntimeStorageData::ReadData();
    EXPECT_EQ(RuntimeStorageData::Player->Gold, 0);
    RuntimeStorageData::Player->Gold = 5;
    // The result is not checked, since what counts here is that the call returns and the link is
    // not replaced by a plain file.
    RuntimeStorageData::SaveAllData();
    EXPECT_TRUE(fs::is_symlink(path));
  }
  fs::remove(path);
  // From here on a folder stands at the path: reading treats it as missing, and saving has to
  // report failure and leave it in place.
  fs::create_directories(path);
  RuntimeStorageData::ResetForTests();
  RuntimeStorageData::ReadData();
  EXPECT_EQ(RuntimeStorageData::Player->Gold, 0);
  EXPECT_FALSE(RuntimeStorageData::SaveData(path, RuntimeStorageData::Player));
  EXPECT_TRUE(fs::is_directory(path));
}

TEST_F(SaveFileTest, FileNamesAreDecimalDigestsInThePersistentFolder) {
  std::string sound = RuntimeStorageData::_dataSound();
  std::string player = RuntimeStorageData::_dataPlayer();
  EXPECT_NE(sound, player);
  EXPECT_EQ(RuntimeStorageData::_path(), eng::DataFolders::Persistent() + "/");
  for (const std::string& p : {sound, player}) {
    std::string name = fs::path(p).filename().string();
    // The name is made from 16 digest bytes written without padding, one to three digits each, so
    // its length lies between 16 and 48.
    EXPECT_GE(name.size(), 16u);
    EXPECT_LE(name.size(), 48u);
    EXPECT_EQ(name.find_first_not_of("0123456789"), std::string::npos) << name;
  }
  EXPECT_EQ(RuntimeStorageData::GetPath(DATATYPE::NULL_), "");
  // The bytes 0, 255 and 10 are written one after another as 0, 255 and 10. The length of 3 is
  // given because the leading zero byte would otherwise end the string at once.
  EXPECT_EQ(HashLib::BytesToString(std::string("\x00\xff\x0a", 3)), "025510");
}

TEST_F(SaveFileTest, MissingKeysKeepDefaultsAndUnknownKeysAreIgnored) {
  // Shoes and Extra are unknown, one at the top and one inside a list entry; Language and
  // TitanSkills are left out.
  std::string json = R"({"Gold":7,"Shoes":"red","ItemLevels":[{"Id":126,"Level":3,"Extra":1}]})";
  // Builds the file content by hand in the order the game uses, with the Base64 step inside the
  // cipher.
  auto cipher = HashLib::EncryptAndDeviceID(HashLib::Base64Encode(json));
  ASSERT_TRUE(cipher);
  WriteFile(RuntimeStorageData::_dataPlayer(), *cipher);
  // This form returns the record and leaves the static Player alone.
  auto p = RuntimeStorageData::ReadData<PlayerSerializable>(DATATYPE::PLAYER);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->Gold, 7);
  EXPECT_EQ(p->Language, "English");
  EXPECT_TRUE(p->TitanSkills.empty());
  ASSERT_EQ(p->ItemLevels.size(), 1u);
  // The enum is stored as its number, and 126 is Mode2_SpikeTrap.
  EXPECT_EQ(p->ItemLevels[0], PlayerSerializable::ItemLevel(PoolName::Mode2_SpikeTrap, 3));
}

TEST_F(SaveFileTest, AnUnreadableFileGivesAFreshRecordAndIsKeptAside) {
  auto wrongKey = [] {
    // The same pipeline under another pass phrase.
    std::string key(16, 'k');
    auto c = eng::Crypto::TripleDesEncrypt(key, HashLib::Base64Encode(R"({"Gold":99})"));
    // Base64 around the cipher bytes, as in a real file, so the outer layer decodes and the
    // failure comes from the key.
    return eng::Crypto::Base64Encode(*c);
  };
  // Holds 99 gold, so the 0 expected below shows that nothing from a damaged file got through.
  auto goodCipher = *HashLib::EncryptAndDeviceID(HashLib::Base64Encode(R"({"Gold":99})"));
  struct Case {
    const char* what;
    std::string content;
  };
  // The damage is met at different steps: the outer Base64, the cipher, the inner Base64, the JSON
  // parser and the type of a field. The empty file has nothing to decode at all.
  std::vector<Case> cases{
      {"not Base64", "this is not base64 !!"},
      {"enciphered with another key", wrongKey()},
      {"truncated", goodCipher.substr(0, goodCipher.size() / 2)},
      {"inner text not Base64", *HashLib::EncryptAndDeviceID("%%%")},
      {"inner text not JSON", *HashLib::EncryptAndDeviceID(HashLib::Base64Encode("{Gold:"))},
      {"a field of the wrong type", *HashLib::EncryptAndDeviceID(HashLib::Base64Encode(R"({"Gold":"lots"})"))},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Also clears the .bad file of the case before, which would otherwise satisfy the check below.
    fs::remove_all(SaveFolder());
    fs::create_directories(SaveFolder());
    std::string path = RuntimeStorageData::_dataPlayer();
    WriteFile(path, c.content);
    eng::LogCapture log;
    RuntimeStorageData::ReadData();
    ASSERT_TRUE(RuntimeStorageData::Player);
    EXPECT_EQ(RuntimeStorageData::Player->Gold, 0);
    EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "Could not read"));
    // The damaged file is renamed, which frees its name for the next save.
    EXPECT_FALSE(fs::exists(path));
    ASSERT_TRUE(fs::exists(path + ".bad")) << "the player's file is kept, not overwritten";
    EXPECT_EQ(ReadFile(path + ".bad"), c.content);
    RuntimeStorageData::SaveAllData();
    // The save writes a new file under the usual name and must leave the copy kept aside
    // unchanged.
    EXPECT_EQ(ReadFile(path + ".bad"), c.content);
    EXPECT_TRUE(fs::exists(path));
  }
}

TEST_F(SaveFileTest, OneMissingFileLeavesTheOtherRecordRead) {
  RuntimeStorageData::CreateData();
  RuntimeStorageData::Sound->isVibrate = false;
  RuntimeStorageData::Player->Gold = 12;
  RuntimeStorageData::SaveAllData();
  fs::remove(RuntimeStorageData::_dataPlayer());
  // There is no reset before this call, so Gold going from 12 to 0 also shows that ReadData
  // replaces the record held in memory.
  RuntimeStorageData::ReadData();
  EXPECT_FALSE(RuntimeStorageData::Sound->isVibrate);
  EXPECT_EQ(RuntimeStorageData::Player->Gold, 0);
}

TEST_F(SaveFileTest, ACrashBeforeTheRenameLeavesTheOldFileIntact) {
  RuntimeStorageData::CreateData();
  RuntimeStorageData::Player->Gold = 100;
  RuntimeStorageData::SaveAllData();
  std::string old = ReadFile(RuntimeStorageData::_dataPlayer());
  // What a crash mid-save leaves: a half-written temporary file beside the real one.
  std::string base = fs::path(RuntimeStorageData::_dataPlayer()).filename().string();
  // The leftover has a name of its own, so reading does not take it for the record, and its ten
  // characters would not decode to one.
  WriteFile(SaveFolder() / ("." + base + ".tmp-999999-0"), old.substr(0, 10));
  RuntimeStorageData::ResetForTests();
  RuntimeStorageData::ReadData();
  EXPECT_EQ(RuntimeStorageData::Player->Gold, 100);
  EXPECT_EQ(ReadFile(RuntimeStorageData::_dataPlayer()), old);
}

TEST_F(SaveFileTest, AFailedWriteIsLoggedAndKeepsWhatWasThere) {
  RuntimeStorageData::CreateData();
  // A folder where the file should be: the rename over it fails.
  fs::create_directories(fs::path(RuntimeStorageData::_dataPlayer()) / "keep");
  eng::LogCapture log;
  // The result is false as soon as one record fails, even though the sound file is written.
  EXPECT_FALSE(RuntimeStorageData::SaveAllData());
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "Could not write"));
  // The inner folder keeps the outer one from being empty, so it could not be replaced without
  // losing something visible.
  EXPECT_TRUE(fs::exists(fs::path(RuntimeStorageData::_dataPlayer()) / "keep"));
  EXPECT_TRUE(fs::exists(RuntimeStorageData::_dataSound())) << "the other record is still saved";
}

// Each record is saved on its own: the sound file failing still leaves the player file written.
TEST_F(SaveFileTest, ThePlayerFileIsWrittenWhenTheSoundFileFails) {
  RuntimeStorageData::CreateData();
  RuntimeStorageData::Player->Gold = 321;
  fs::create_directories(fs::path(RuntimeStorageData::_dataSound()) / "keep");
  eng::LogCapture log;
  EXPECT_FALSE(RuntimeStorageData::SaveAllData());
  ASSERT_TRUE(fs::exists(RuntimeStorageData::_dataPlayer())) << "one failed record stopped the other";
  // Cleared first, so the 321 below has to come from the file.
  RuntimeStorageData::Player.reset();
  RuntimeStorageData::Player = RuntimeStorageData::ReadData<PlayerSerializable>(DATATYPE::PLAYER);
  ASSERT_TRUE(RuntimeStorageData::Player);
  EXPECT_EQ(RuntimeStorageData::Player->Gold, 321);
}

// Durable: the new bytes are synced in the temporary file before it is renamed over the record,
// so a power cut leaves either the old record or the whole new one.
TEST_F(SaveFileTest, TheTemporaryFileIsSyncedBeforeTheRename) {
  RuntimeStorageData::CreateData();
  // A first save, so that there is an old record for the steps below to be compared with.
  RuntimeStorageData::SaveAllData();
  const std::string target = RuntimeStorageData::_dataPlayer();
  const std::string before = ReadFile(target);
  RuntimeStorageData::Player->Gold = 777;
  struct Step {
    std::string step, path, targetHeld;
  };
  std::vector<Step> steps;
  // Called at each step with its name and path. The hook reads the record at that moment, which
  // shows whether the old bytes were still in place.
  eng::File::stepsSeenForTests = [&](std::string_view step, const std::string& path) {
    steps.push_back({std::string(step), path, ReadFile(target)});
  };
  RuntimeStorageData::SaveData(target, RuntimeStorageData::Player);
  // The hook is static and refers to local variables, so it must be cleared before they go out of
  // scope or a later save would call into them.
  eng::File::stepsSeenForTests = nullptr;
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[0].step, "sync");
  EXPECT_NE(steps[0].path, target) << "the sync must be of the temporary file";
  EXPECT_EQ(fs::path(steps[0].path).parent_path(), fs::path(target).parent_path()) << "same folder, so the rename is atomic";
  // At the sync the record still holds the old bytes, so the rename, which comes second, is the
  // step that replaces it.
  EXPECT_EQ(steps[0].targetHeld, before) << "the record was replaced before the new bytes were synced";
  EXPECT_EQ(steps[1].step, "rename");
  EXPECT_EQ(steps[1].path, target);
  EXPECT_NE(ReadFile(target), before);
}

TEST_F(SaveFileTest, AnEmptyRecordWritesNothing) {
  // An empty optional counts as success, so a caller does not mistake "nothing to save" for a
  // failed write.
  EXPECT_TRUE(RuntimeStorageData::SaveData(RuntimeStorageData::_path() + "empty", std::optional<SoundSerializable>{}));
  EXPECT_TRUE(SaveFolderNames().empty());
  // A default is given only when the record type belongs to the data type asked for; a sound
  // record for PLAYER gives an empty optional.
  EXPECT_FALSE(RuntimeStorageData::GetDataDefault<SoundSerializable>(DATATYPE::PLAYER));
  EXPECT_TRUE(RuntimeStorageData::GetDataDefault<SoundSerializable>(DATATYPE::SOUND));
}

TEST_F(SaveFileTest, DeletingFiles) {
  RuntimeStorageData::CreateData();
  RuntimeStorageData::SaveAllData();
  eng::LogCapture log;
  RuntimeStorageData::DeleteData(DATATYPE::PLAYER);
  EXPECT_TRUE(log.Contains("<color=green>Delete " + RuntimeStorageData::_dataPlayer() + " success!</color>"));
  // The file is already gone, so the second call ends with a message in red and does not throw.
  RuntimeStorageData::DeleteData(DATATYPE::PLAYER);
  EXPECT_TRUE(log.Contains("<color=red>Can't delete " + RuntimeStorageData::_dataPlayer() +
                           " because it's not found!</color>"));
  // The player file is missing at this point, which must not stop the sound file from being
  // deleted.
  RuntimeStorageData::DeletaData();
  EXPECT_TRUE(SaveFolderNames().empty());
}

TEST_F(SaveFileTest, PlayerIdIsARandomIdentifierMadeOnce) {
  PlayerSerializable a, b;
  // Two separate records get the same identifier, because it is drawn once and kept in
  // eng::Settings; the reset below is what leads to a new one.
  EXPECT_EQ(a.Id, b.Id);
  // 32 hexadecimal digits and 4 hyphens.
  ASSERT_EQ(a.Id.size(), 36u);
  EXPECT_EQ(a.Id[14], '4') << "a version 4 identifier";
  // Position 19 holds the variant of the identifier, which for this kind is 8, 9, a or b.
  EXPECT_NE(std::string("89ab").find(a.Id[19]), std::string::npos);
  eng::Settings::ResetForTests();
  EXPECT_NE(PlayerSerializable().Id, a.Id) << "a new installation draws a new one";
}

TEST_F(SaveFileTest, JsonIsCompactInFieldOrderWithEnumsAsIntegers) {
  PlayerSerializable p = SamplePlayer();
  // Replaces the random identifier, which would make the text differ from one installation to the
  // next.
  p.Id = "id";
  // The exact text matters, because the identical files checked above depend on a fixed field
  // order and spacing. Mode2_SawBlade is written as 125.
  EXPECT_EQ(eng::ToJsonCompact(p),
            R"({"Id":"id","Gold":450,"Language":"Spanish","TitanSkills":["TitanDrill_1"],)"
            R"("ItemLevels":[{"Id":125,"Level":2}]})");
  // Whole floats keep their decimal part, 1.0 and not 1.
  EXPECT_EQ(eng::ToJsonCompact(SoundSerializable{}),
            R"({"isSound":true,"volumeSound":1.0,"isMusic":true,"volumeMusic":1.0,"isVibrate":true})");
}

TEST_F(SaveFileTest, CoinArithmeticRefusesWhatWouldGoNegativeOrOverflow) {
  constexpr int kMax = std::numeric_limits<int>::max();
  struct Case {
    int balance, change;
    std::optional<int> result;
  };
  // 449 - 450 = -1 is refused, while 450 - 450 = 0 is allowed, so a player can spend the last
  // coin. Adding 1 to the largest int would overflow, which is undefined for signed integers, so
  // the check must come before the sum or use a wider type. The smallest int is a case of its own,
  // since its negation does not fit an int.
  for (Case c : {Case{449, -450, std::nullopt}, Case{450, -450, 0}, Case{10, 29, 39}, Case{kMax, 1, std::nullopt},
                 Case{kMax - 5, 5, kMax}, Case{0, std::numeric_limits<int>::min(), std::nullopt}}) {
    EXPECT_EQ(CoinBalanceAfter(c.balance, c.change), c.result) << c.balance << " + " << c.change;
  }
}

TEST_F(SaveFileTest, SettingsOverrideKeepsBooleansAsOneOrZero) {
  EXPECT_FALSE(SettingsOverride::GetBool("Language"));
  EXPECT_TRUE(SettingsOverride::GetBool("Language", true));
  SettingsOverride::SetBool("Data", true);
  // The fallback of -1 differs from both stored values, so a key that was not written would show.
  EXPECT_EQ(eng::Settings::GetInt("Data", -1), 1);
  SettingsOverride::SetBool("Data", false);
  EXPECT_EQ(eng::Settings::GetInt("Data", -1), 0);
  eng::Settings::SetInt("Data", 5);
  // A stored number other than 1 can also read as true; here it is 5.
  EXPECT_TRUE(SettingsOverride::GetBool("Data"));
}

// ---- files made and read by an independent tool

class SaveFileOpenSslTest : public SaveFileTest {
 protected:
  void SetUp() override {
    SaveFileTest::SetUp();
    // A skip in SetUp keeps the test body from running, so the tests below can count on the tool
    // being there.
    if (!HaveOpenSsl()) GTEST_SKIP() << "openssl command line not installed";
    // Written without a line end, because the digest is taken over the exact bytes of the file.
    WriteFile(folder / "pass.txt", RAGYARD_SAVE_PASSPHRASE);
  }
  // The cipher key as hex, from the tool's own MD5.
  std::string Key() const {
    auto k = Shell("openssl md5 -r < '" + (folder / "pass.txt").string() + "' | cut -d' ' -f1");
    // The tool prints the digest first, and 32 hexadecimal digits are the 16 bytes that des-ede
    // takes as its key; cutting there also drops the line end. If the command fails the key is
    // empty.
    return k ? k->substr(0, 32) : "";
  }
};

TEST_F(SaveFileOpenSslTest, AFileMadeByOpenSslIsRead) {
  WriteFile(folder / "record.json",
            R"({"Id":"from-tool","Gold":450,"Language":"Spanish","TitanSkills":["A","B"],)"
            R"("ItemLevels":[{"Id":125,"Level":2}]})");
  // The base name that is digested together with the pass phrase to give the file name.
  WriteFile(folder / "name.txt", StaticVariable::DATA_PLAYER);
  std::string f = folder.string();
  // File name: the digest bytes of pass phrase + base name in unpadded decimal.
  auto name = Shell("cat '" + f + "/pass.txt' '" + f + "/name.txt' | openssl md5 -binary | od -An -tu1 | tr -d ' \\n'");
  ASSERT_TRUE(name);
  // The name computed by the tool must match before the file is written, or the game would look
  // elsewhere and find no record.
  EXPECT_EQ(fs::path(RuntimeStorageData::_dataPlayer()).filename().string(), *name);
  fs::create_directories(SaveFolder());
  // The JSON is put into Base64 first; the cipher step then encodes its own output again through
  // -a. The option -A keeps the text on one line, as the strict reader allows no line breaks
  // inside.
  auto made = Shell("openssl base64 -A < '" + f + "/record.json' | openssl enc -des-ede -K " + Key() +
                    " -nosalt -a -A > '" + (SaveFolder() / *name).string() + "'");
  ASSERT_TRUE(made);

  RuntimeStorageData::ReadData();
  ASSERT_TRUE(RuntimeStorageData::Player);
  EXPECT_EQ(RuntimeStorageData::Player->Id, "from-tool");
  EXPECT_EQ(RuntimeStorageData::Player->Gold, 450);
  EXPECT_EQ(RuntimeStorageData::Player->Language, "Spanish");
  EXPECT_EQ(RuntimeStorageData::Player->TitanSkills, (std::vector<std::string>{"A", "B"}));
  ASSERT_EQ(RuntimeStorageData::Player->ItemLevels.size(), 1u);
  EXPECT_EQ(RuntimeStorageData::Player->ItemLevels[0].Id, PoolName::Mode2_SawBlade);
}

TEST_F(SaveFileOpenSslTest, OurFileIsReadByOpenSsl) {
  RuntimeStorageData::CreateData();
  // 0.5 is exact in binary, so the text expected below does not depend on rounding.
  RuntimeStorageData::Sound->volumeMusic = 0.5f;
  RuntimeStorageData::Sound->isVibrate = false;
  ASSERT_TRUE(RuntimeStorageData::SaveAllData());
  std::string content = ReadFile(RuntimeStorageData::_dataSound());
  // The record has to be one line, because -A makes the tool read its input as a single line.
  EXPECT_EQ(content.find('\n'), std::string::npos);
  EXPECT_NE(content.substr(0, 3), "\xEF\xBB\xBF") << "no byte-order mark";
  // Undoes the layers from the outside: Base64 and cipher in the first command, the inner Base64
  // in the second.
  auto json = Shell("openssl enc -d -des-ede -K " + Key() + " -nosalt -a -A < '" + RuntimeStorageData::_dataSound() +
                    "' | openssl base64 -d -A");
  ASSERT_TRUE(json);
  EXPECT_EQ(*json, R"({"isSound":true,"volumeSound":1.0,"isMusic":true,"volumeMusic":0.5,"isVibrate":false})");
}

}  // namespace

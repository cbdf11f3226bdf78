/*
 * Fills the two in-memory records from files or with defaults, writes them back and deletes save
 * files. The paths come from one shared struct that is filled at the first request and kept until
 * ResetForTests, so the persistent folder must be settled before then. GetPath maps a record type
 * to its path for reading and deleting, while saving takes the paths directly.
 */
#include "game/framework/runtime_storage_data.h"

#include "game/framework/log_system.h"
#include "game/framework/static_variable.h"

namespace {
struct Paths {
  bool made = false;
  std::string folder, sound, player;
};

Paths g_paths;

Paths& ThePaths() {
  Paths& p = g_paths;
  if (!p.made) {
    p.made = true;
    p.folder = OptimizeComponent::GetStringOptimize({eng::DataFolders::Persistent(), "/"});
    p.sound = p.folder + HashLib::GetHashStringAndDeviceID(StaticVariable::DATA_SOUND);
    p.player = p.folder + HashLib::GetHashStringAndDeviceID(StaticVariable::DATA_PLAYER);
  }
  return p;
}
}  // namespace

const std::string& RuntimeStorageData::_path() { return ThePaths().folder; }
const std::string& RuntimeStorageData::_dataSound() { return ThePaths().sound; }
const std::string& RuntimeStorageData::_dataPlayer() { return ThePaths().player; }

std::string RuntimeStorageData::GetPath(DATATYPE type) {
  switch (type) {
    case DATATYPE::SOUND: return _dataSound();
    case DATATYPE::PLAYER: return _dataPlayer();
    // NULL_ and unknown values give an empty path, which ReadData and DeleteData both take as no
    // file.
    default: return "";
  }
}

void RuntimeStorageData::ReadData() {
  Sound = ReadData<SoundSerializable>(DATATYPE::SOUND);
  Player = ReadData<PlayerSerializable>(DATATYPE::PLAYER);
  LogSystem::LogSuccess("Load all data in game");
}

void RuntimeStorageData::CreateData() {
  Sound = SoundSerializable{};
  Player = PlayerSerializable{};
  LogSystem::LogSuccess("Load all data in game");
}

bool RuntimeStorageData::SaveAllData() {
  // Both results are stored before they are combined, so a failed sound write does not skip the
  // player write.
  bool sound = SaveData(_dataSound(), Sound);
  bool player = SaveData(_dataPlayer(), Player);
  LogSystem::LogSuccess("Save all data in game");
  return sound && player;
}

void RuntimeStorageData::DeleteData(DATATYPE type) {
  std::string path = GetPath(type);
  if (path.empty() || !eng::File::Exists(path)) {
    LogSystem::LogError("Can't delete " + path + " because it's not found!");
    return;
  }
  if (eng::File::Delete(path)) LogSystem::LogSuccess("Delete " + path + " success!");
}

void RuntimeStorageData::DeletaData() {
  for (const std::string& path : eng::File::ListFiles(eng::DataFolders::Persistent()))
    if (eng::File::Delete(path)) LogSystem::LogSuccess("Delete " + path + " success!");
}

void RuntimeStorageData::ResetForTests() {
  Sound.reset();
  Player.reset();
  // The next path request sees made as false and builds all three again.
  g_paths = Paths{};
}

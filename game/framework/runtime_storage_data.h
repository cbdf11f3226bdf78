// RuntimeStorageData: holds the two save records for the whole run and reads, creates and writes
// their files in the persistent data folder.
//
// File format, from the record outwards: compact JSON (field order, enumerations as integers) ->
// Base64 of its UTF-8 -> Triple-DES (see HashLib) of that Base64 text -> Base64. The file name is
// HashLib::GetHashStringAndDeviceID(base name), with no extension.
//
// Reading never leaves a record empty: a file that cannot be read gives a fresh record, and the
// unreadable file is first moved aside (suffix ".bad"), so whatever a player had is kept. Writing
// replaces a file atomically and never throws: a failed write is logged and the old file stays.
// Record contents are never written to the log. Main thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/files.h"
#include "engine/core/json_record.h"
#include "engine/core/log.h"
#include "game/framework/hash_lib.h"
#include "game/framework/save_records.h"

class RuntimeStorageData {
 public:
  // Which record. (NULL itself is taken by the C library.)
  enum class DATATYPE : int { NULL_ = 0, SOUND = 1, PLAYER = 2 };

  static inline std::optional<SoundSerializable> Sound;
  static inline std::optional<PlayerSerializable> Player;

  // Both records from their files (a missing or unreadable file gives a fresh record).
  static void ReadData();
  // Both records fresh, no file read.
  static void CreateData();
  // Both records to their files; false when a write failed (logged, the old files stay).
  static bool SaveAllData();
  // Both records are loaded.
  static bool IsReady() { return Sound.has_value() && Player.has_value(); }
  static std::string GetPath(DATATYPE type);

  // The persistent folder + "/", and the two file paths, computed on first use.
  static const std::string& _path();
  static const std::string& _dataSound();
  static const std::string& _dataPlayer();

  template <class T>
  static std::optional<T> ReadData(DATATYPE type) {
    std::string path = GetPath(type);
    if (!path.empty() && eng::File::Exists(path)) return ReadDataExist<T>(path, type);
    return GetDataDefault<T>(type);
  }

  template <class T>
  static std::optional<T> ReadDataExist(const std::string& path, DATATYPE type) {
    std::string problem;
    if (auto record = Decode<T>(path, &problem)) return record;
    eng::Log::Error("Could not read " + path + ": " + problem);
    // Kept, not overwritten: the fresh record will be saved under this name.
    eng::File::MoveAside(path, ".bad");
    return GetDataDefault<T>(type);
  }
  template <class T>
  static std::optional<T> ReadDataExist(const std::string& path) {
    return ReadDataExist<T>(path, TypeOf<T>());
  }

  // A fresh record of the type's kind; nothing (logged) when T is not the record of that type.
  template <class T>
  static std::optional<T> GetDataDefault(DATATYPE type) {
    if (type == TypeOf<T>() && type != DATATYPE::NULL_) return T{};
    eng::Log::Error("GetDataDefault: no record of this kind for type " + std::to_string(static_cast<int>(type)));
    return std::nullopt;
  }
  template <class T>
  static std::optional<T> ReadNew(DATATYPE type) {
    return GetDataDefault<T>(type);
  }

  // Writes the record's file; nothing for no record or an empty record. False when it failed.
  template <class T>
  static bool SaveData(const std::string& path, const std::optional<T>& record) {
    if (!record) return true;
    return SaveData(path, *record);
  }
  template <class T>
  static bool SaveData(const std::string& path, const T& record) {
    std::string json = eng::ToJsonCompact(record);
    if (json.empty() || json == "{}") return true;
    auto cipher = HashLib::EncryptAndDeviceID(HashLib::Base64Encode(json));
    if (!cipher) {
      eng::Log::Error("Could not encipher the record for " + path);
      return false;
    }
    return eng::File::WriteAllText(path, *cipher);
  }

  // The record in a file, or nullopt with the reason (the file, its Base64, its cipher or its JSON).
  template <class T>
  static std::optional<T> Decode(const std::string& path, std::string* problem) {
    auto text = eng::File::TryReadAllText(path);
    if (!text) {
      *problem = "the file cannot be read";
      return std::nullopt;
    }
    return DecodeText<T>(*text, problem);
  }

  // The record in a file's bytes, as Decode.
  template <class T>
  static std::optional<T> DecodeText(std::string_view text, std::string* problem) {
    // An editor or another tool may leave a newline (or CR LF) after the record: not damage.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '\t'))
      text.remove_suffix(1);
    auto base64 = HashLib::DecryptAndDeviceID(text);
    if (!base64) {
      *problem = "it is not a save of this game (bad Base64, key or padding)";
      return std::nullopt;
    }
    auto json = HashLib::Base64Decode(*base64);
    if (!json) {
      *problem = "its inner text is not Base64";
      return std::nullopt;
    }
    T record{};
    std::string error;
    if (!eng::FromJson(*json, record, &error)) {
      *problem = "bad JSON: " + error;
      return std::nullopt;
    }
    return record;
  }

  // Deletes that record's file.
  static void DeleteData(DATATYPE type);
  // Deletes every file in the save folder.
  static void DeletaData();

  // Forgets the records and the computed paths (the data folder may have changed).
  static void ResetForTests();

 private:
  template <class T>
  static constexpr DATATYPE TypeOf() {
    if constexpr (std::is_same_v<T, SoundSerializable>) return DATATYPE::SOUND;
    else if constexpr (std::is_same_v<T, PlayerSerializable>) return DATATYPE::PLAYER;
    else return DATATYPE::NULL_;
  }
};

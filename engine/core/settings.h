// Stored settings: a small key -> int, float or string store that survives restarts, kept in
// <data>/settings.json. Loaded on first use; every change is written through at once, atomically.
// Thread-safe (one mutex), though the game uses it from the main thread.
#pragma once

#include <optional>
#include <string>

namespace eng {

struct Settings {
  // The default is returned when the key is missing or holds another type.
  static int GetInt(const std::string& key, int def = 0);
  static float GetFloat(const std::string& key, float def = 0.0f);
  static std::string GetString(const std::string& key, std::string def = "");
  // Setting a key replaces its value whatever type it held. Non-finite floats are refused (logged).
  static void SetInt(const std::string& key, int v);
  static void SetFloat(const std::string& key, float v);
  static void SetString(const std::string& key, const std::string& v);
  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();
  // Writes the store now (Set* already do). False when the write failed (logged).
  static bool Save();
  // Reads the file again, replacing what is in memory.
  static void Load();
  // The backing file, or "" for an in-memory store.
  static std::string FilePath();

  // Empties the store and backs it by `file` (loaded on next use), or keeps it in memory only
  // when no file is given.
  static void ResetForTests(std::optional<std::string> file = std::nullopt);
  // Empties the store and backs it by <data>/settings.json again, as at start-up.
  static void ResetToDataFolderForTests();
};

}  // namespace eng

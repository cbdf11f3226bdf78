// Where the game keeps its files, and file operations that never throw and never leave a damaged
// file behind. DataFolders owns the folder paths; File is stateless.
#pragma once

#include <functional>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

struct DataFolders {
  // Sets the data folder: the override (made absolute) when given, else the user's data folder
  // (DefaultDataFolder). The folder is created, and temporary files left there (and in its save
  // folder) by interrupted writes are removed. False (logged) when it cannot be created or written.
  static bool Init(std::optional<std::string> dataDirOverride);
  // <data>; set up with Init(nullopt) on first use when nobody called Init.
  static const std::string& Data();
  // <data>/save, created on demand. Only save files live here: the game may empty it.
  static std::string Persistent();
  // The folder holding the executable (read-only data shipped with it).
  static std::string InstallData();
  // $XDG_DATA_HOME/ragyard when XDG_DATA_HOME is set, non-empty and absolute (the XDG rules say to
  // ignore a relative one); else $HOME/.local/share/ragyard when HOME is absolute; else
  // /tmp/ragyard-<uid>, with a warning. Creates nothing.
  static std::string DefaultDataFolder();
  static void SetForTests(const std::string& folder);
};

struct File {
  // True for an existing regular file (a symbolic link to one counts).
  static bool Exists(const std::string& path);
  // The whole file as bytes (a UTF-8 byte-order mark is dropped); "" when missing or unreadable.
  static std::string ReadAllText(const std::string& path);
  // Same, telling a missing or unreadable file (nullopt; unreadable is logged) from an empty one.
  static std::optional<std::string> TryReadAllText(const std::string& path);
  // Replaces the file atomically: writes a temporary file in the same folder, syncs it, renames it
  // over the target and syncs the folder. On any failure the old file is left as it was, the
  // temporary file is removed, the failure is logged and false returned. Creates missing folders.
  // A symbolic link is followed (the link stays, its target is replaced); a device, pipe or socket
  // is written in place, and a pipe nobody reads is a failure rather than a wait.
  static bool WriteAllText(const std::string& path, std::string_view text);
  // Deletes the temporary files in `folder` that WriteAllText left when its process died mid-write
  // (those of live processes stay); nothing else is touched. Returns how many went.
  static int RemoveStaleTempFiles(const std::string& folder);
  // Test seam: when set, told of WriteAllText's durable steps as they complete: "sync" with the
  // temporary file's path once its bytes are synced, "rename" with the target once it is in place.
  static inline std::function<void(std::string_view step, const std::string& path)> stepsSeenForTests;
  // False only when an existing file could not be removed (logged); a missing file is fine.
  static bool Delete(const std::string& path);
  // Full paths of the regular files directly in `folder`, sorted; empty when it does not exist.
  static std::vector<std::string> ListFiles(const std::string& folder);
  // Renames `path` to path + suffix, or path + suffix + ".1", ".2"... when those are taken: an
  // older kept file is never replaced. False (logged) when `path` is missing or cannot be moved.
  static bool MoveAside(const std::string& path, const std::string& suffix);
  // Creates the folder and its parents; true when it exists as a folder afterwards.
  static bool EnsureFolder(const std::string& path);
};

}  // namespace eng

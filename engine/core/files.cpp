/*
 * Picks the game's data folder and does its file work, reporting trouble through return values and
 * log lines. Init, SetForTests or the first call to Data fills one process-wide folder record,
 * which Persistent builds on; the record has no lock, so Init belongs before any threads that use
 * it. A write to a regular file follows links, fills a hidden temporary file beside the target,
 * syncs it and renames it into place. The process id in the temporary name ties writing to
 * cleaning: Init sweeps the data and save folders for names whose writer is gone.
 */
#include "engine/core/files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/core/log.h"

namespace fs = std::filesystem;

namespace eng {

namespace {

struct FolderState {
  bool initialised = false;
  std::string data;
};

FolderState& Folders() {
  static FolderState s;
  return s;
}

std::string ErrnoText(int e) { return std::strerror(e); }

// Unset, empty and relative values all give false, so callers need no separate null check.
bool IsAbsoluteEnv(const char* v) { return v && v[0] == '/'; }

// Absolute and without "." or ".." parts, so logs and comparisons see one spelling.
std::string MakeAbsolute(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::absolute(fs::path(path), ec);
  // Making a path absolute can fail, for instance when the working folder has been deleted; the
  // path then stays as given and is only tidied.
  if (ec) p = fs::path(path);
  p = p.lexically_normal();
  // Normalising keeps a trailing slash, so it is cut here: "/a/b/../c/" becomes "/a/c/" and then
  // "/a/c". The size test keeps the root "/" whole.
  std::string s = p.string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

// One write may take only part of the text, so the loop goes on from where it stopped: if 4 of 10
// bytes go out, p moves by 4 and 6 are left. On false, errno holds the reason, which callers put
// in their log line.
bool WriteFully(int fd, std::string_view text) {
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write of nothing sets no errno and could repeat forever, so it is turned into an I/O
    // error.
    if (n == 0) {
      errno = EIO;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

// Where a write to `path` really goes: a symbolic link is followed to what it names, so the link
// itself is kept (a missing target is created beside where the link points).
std::string ResolveLinks(const std::string& path) {
  fs::path p(path);
  // Bounded like the kernel's own limit, so a loop of links ends.
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st {};
    // The walk ends at the first name that is missing or is not a link, which is how a dangling
    // link yields the path to create.
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    std::error_code ec;
    fs::path next = fs::read_symlink(p, ec);
    if (ec) break;
    // A relative link counts from the folder holding the link: "/a/l" pointing to "../b/f" becomes
    // "/a/../b/f", tidied to "/b/f" on return.
    p = next.is_absolute() ? next : p.parent_path() / next;
  }
  return p.lexically_normal().string();
}

// A device, a pipe or a socket the user named: written in place (there is nothing to replace
// atomically). Opened without blocking so a pipe nobody reads fails at once instead of hanging.
bool WriteThrough(const std::string& path, std::string_view text) {
  int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    int e = errno;
    Log::Error("Could not write " + path + ": " + (e == ENXIO ? std::string("nothing reads from it") : ErrnoText(e)));
    return false;
  }
  int flags = ::fcntl(fd, F_GETFL);
  // Only the open should refuse to wait. With the flag left on, a slow reader with a full pipe
  // would make the write fail with EAGAIN.
  if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  bool ok = WriteFully(fd, text);
  // Kept before close, which may change errno. A close error is reported only when the write
  // itself succeeded, so the first cause wins.
  int e = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    e = errno;
  }
  if (!ok) Log::Error("Could not write " + path + ": " + ErrnoText(e));
  return ok;
}

// The temporary files WriteAllText makes: "." + name + ".tmp-" + process id + "-" + counter.
// Returns the writer's process id, or 0 when the name is not one of them.
pid_t TempFileWriter(const std::string& name) {
  if (name.size() < 2 || name[0] != '.') return 0;
  // Searching from the end lets the base name contain ".tmp-" itself. For ".a.tmp-812-0" the tag
  // is at 2, the smallest position that leaves a non-empty base name, and the rest is "812-0".
  size_t tag = name.rfind(".tmp-");
  if (tag == std::string::npos || tag < 2) return 0;
  std::string_view rest = std::string_view(name).substr(tag + 5);
  size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash + 1 == rest.size()) return 0;
  auto digits = [](std::string_view d) { return d.find_first_not_of("0123456789") == std::string_view::npos; };
  // At most nine digits are accepted, so the value stays within 999999999 and neither the
  // conversion nor a 32-bit pid_t can overflow.
  if (!digits(rest.substr(0, dash)) || !digits(rest.substr(dash + 1)) || dash > 9) return 0;
  return static_cast<pid_t>(std::stol(std::string(rest.substr(0, dash))));
}

// Signal 0 delivers nothing and only checks the process. EPERM means it exists but belongs to
// another user, so it counts as alive.
bool ProcessAlive(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

// A rename changes the folder, not the file, so the folder needs its own sync for the new name to
// survive a power loss.
void SyncFolder(const std::string& folder) {
  int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return;
  // Some file systems refuse fsync on a folder; the rename itself has already happened.
  (void)::fsync(dfd);
  ::close(dfd);
}

}  // namespace

// ---- DataFolders ----

std::string DataFolders::DefaultDataFolder() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] != '\0') {
    if (IsAbsoluteEnv(xdg)) return MakeAbsolute(std::string(xdg) + "/ragyard");
    Log::Warning(std::string("Ignoring the relative XDG_DATA_HOME \"") + xdg + "\"");
  }
  const char* home = std::getenv("HOME");
  if (IsAbsoluteEnv(home)) return MakeAbsolute(std::string(home) + "/.local/share/ragyard");
  std::string tmp = "/tmp/ragyard-" + std::to_string(::getuid());
  Log::Warning("HOME is not an absolute path; keeping data in " + tmp);
  return tmp;
}

bool DataFolders::Init(std::optional<std::string> dataDirOverride) {
  std::string folder;
  if (dataDirOverride && !dataDirOverride->empty()) folder = MakeAbsolute(*dataDirOverride);
  else folder = DefaultDataFolder();
  FolderState& s = Folders();
  // Recorded before the folder is created or checked, so after a failed Init, Data still returns
  // this path and does not try again.
  s.data = folder;
  s.initialised = true;
  if (!File::EnsureFolder(folder)) {
    Log::Error("Could not create the data folder " + folder);
    return false;
  }
  // Settings and saves are written into it: a folder we cannot write would lose every change.
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    Log::Error("Cannot write in the data folder " + folder + ": " + ErrnoText(errno));
    return false;
  }
  Log::Info("Data folder: " + folder);
  File::RemoveStaleTempFiles(folder);
  File::RemoveStaleTempFiles(folder + "/save");
  return true;
}

// The reference is to the shared record, so a later Init or SetForTests changes the text behind
// it.
const std::string& DataFolders::Data() {
  FolderState& s = Folders();
  if (!s.initialised) Init(std::nullopt);
  return s.data;
}

// The path is returned even when the folder cannot be made; the fixed key keeps repeated calls
// from logging that again.
std::string DataFolders::Persistent() {
  std::string p = Data() + "/save";
  if (!File::EnsureFolder(p)) Log::LogOnce(LogLevel::Error, "persistent-folder", "Could not create " + p);
  return p;
}

std::string DataFolders::InstallData() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) {
    Log::LogOnce(LogLevel::Warning, "install-folder", "Cannot find the executable; install data from the working folder");
    return MakeAbsolute(".");
  }
  return exe.parent_path().string();
}

// Skips the write check and the temporary file sweep that Init does.
void DataFolders::SetForTests(const std::string& folder) {
  FolderState& s = Folders();
  s.data = MakeAbsolute(folder);
  s.initialised = true;
  File::EnsureFolder(s.data);
}

// ---- File ----

bool File::Exists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(path, ec);
}

std::optional<std::string> File::TryReadAllText(const std::string& path) {
  // Missing files and anything that is not a regular file stop here without a log line, so a pipe
  // is not opened and waited on.
  if (!Exists(path)) return std::nullopt;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    Log::Error("Could not read " + path + ": " + ErrnoText(errno));
    return std::nullopt;
  }
  std::string text;
  char buf[65536];
  while (true) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      ::close(fd);
      Log::Error("Could not read " + path + ": " + ErrnoText(e));
      return std::nullopt;
    }
    if (n == 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  // Drops the three-byte mark; a file holding nothing else reads as an empty string, not as
  // nullopt.
  if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  return text;
}

std::string File::ReadAllText(const std::string& path) { return TryReadAllText(path).value_or(std::string()); }

bool File::WriteAllText(const std::string& named, std::string_view text) {
  if (named.empty()) {
    Log::Error("WriteAllText: empty path");
    return false;
  }
  const std::string path = ResolveLinks(named);
  // When stat fails, usually because the target does not exist yet, control goes on to the normal
  // path that creates it.
  if (struct stat st {}; ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    if (!S_ISDIR(st.st_mode)) return WriteThrough(path, text);
    Log::Error("Could not write " + named + ": it is a folder");
    return false;
  }
  fs::path target(path);
  std::string folder = target.has_parent_path() ? target.parent_path().string() : std::string(".");
  if (!EnsureFolder(folder)) {
    Log::Error("Could not write " + path + ": cannot create its folder");
    return false;
  }
  // A unique temporary name: a stale one left by a crash is never reused or renamed into place.
  static std::atomic<unsigned> counter{0};
  std::string base = target.filename().string();
  std::string tmp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    // The file sits beside its target because rename cannot cross file systems. Process 812
    // writing "/d/a.json" with the counter at 0 uses "/d/.a.json.tmp-812-0". TempFileWriter parses
    // this pattern, so the two must change together.
    tmp = folder + "/." + base + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    // Only a taken name is worth another try with the next counter value; other errors would just
    // repeat.
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    Log::Error("Could not write " + path + ": " + ErrnoText(errno));
    return false;
  }
  // Reads errno first, since close and unlink may overwrite it. Call it straight after the failing
  // step.
  auto fail = [&](const char* step) {
    int e = errno;
    if (fd >= 0) ::close(fd);
    ::unlink(tmp.c_str());
    Log::Error("Could not write " + path + " (" + step + "): " + ErrnoText(e));
    return false;
  };
  if (!WriteFully(fd, text)) return fail("write");
  // The bytes must be on disk before the rename; otherwise a power loss could leave the target's
  // name on an empty or partial file.
  if (::fsync(fd) != 0) return fail("sync");
  if (stepsSeenForTests) stepsSeenForTests("sync", tmp);
  int closed = ::close(fd);
  // Cleared before the result is checked, so that fail does not close the descriptor a second
  // time.
  fd = -1;
  if (closed != 0) return fail("close");
  if (::rename(tmp.c_str(), path.c_str()) != 0) return fail("rename");
  if (stepsSeenForTests) stepsSeenForTests("rename", path);
  SyncFolder(folder);
  return true;
}

int File::RemoveStaleTempFiles(const std::string& folder) {
  int removed = 0;
  std::error_code ec;
  fs::directory_iterator it(folder, ec), end;
  if (ec) return 0;
  for (; it != end; it.increment(ec)) {
    if (ec) break;
    std::error_code e2;
    // is_regular_file follows links, so links need their own test to be left alone.
    if (!it->is_regular_file(e2) || it->is_symlink(e2)) continue;
    pid_t writer = TempFileWriter(it->path().filename().string());
    // A live writer (another copy of the game, or this one) may still rename its file into place.
    if (writer <= 0 || ProcessAlive(writer)) continue;
    if (::unlink(it->path().c_str()) == 0) {
      ++removed;
      Log::Info("Removed a temporary file left by an interrupted write: " + it->path().string());
    }
  }
  return removed;
}

bool File::Delete(const std::string& path) {
  // A file that is already gone counts as deleted, so repeating the call is harmless.
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
  Log::Error("Could not delete " + path + ": " + ErrnoText(errno));
  return false;
}

std::vector<std::string> File::ListFiles(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code ec;
  fs::directory_iterator it(folder, ec), end;
  if (ec) return files;
  for (; it != end; it.increment(ec)) {
    if (ec) break;
    std::error_code e2;
    if (it->is_regular_file(e2)) files.push_back(it->path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

bool File::MoveAside(const std::string& path, const std::string& suffix) {
  std::error_code ec;
  // Looks at the name itself without following it, so a dangling link can be moved aside too.
  if (!fs::exists(fs::symlink_status(path, ec))) {
    Log::Error("MoveAside: " + path + " does not exist");
    return false;
  }
  for (int i = 0; i < 10000; ++i) {
    // With suffix ".bad", "s.json" goes to "s.json.bad", then "s.json.bad.1", then "s.json.bad.2".
    std::string dest = path + suffix + (i == 0 ? std::string() : "." + std::to_string(i));
    // No-replace rename: two runs moving files aside at once still never clobber each other.
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, dest.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EEXIST) continue;
    if (errno == EINVAL || errno == ENOSYS) {
      // File system without no-replace renames: check, then rename.
      if (fs::exists(fs::symlink_status(dest, ec))) continue;
      if (::rename(path.c_str(), dest.c_str()) == 0) return true;
    }
    Log::Error("Could not move " + path + " aside: " + ErrnoText(errno));
    return false;
  }
  Log::Error("Could not move " + path + " aside: every name is taken");
  return false;
}

bool File::EnsureFolder(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  fs::create_directories(path, ec);
  // Judged by what is there afterwards, because create_directories also returns false for a folder
  // that already existed. A regular file at the path gives false.
  return fs::is_directory(path, ec);
}

}  // namespace eng

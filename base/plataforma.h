// Everything the converter asks of the operating system, in one thin layer: files by path,
// durable writes and renames, temporary folders, locks, local time and the user's date and
// time formats. plataforma_posix.cpp and plataforma_windows.cpp implement it; nothing else
// includes a system header.
#pragma once
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace tov::os {

// Text and paths: a narrow string given to std::filesystem on Windows is read in the ANSI
// code page, so every path made from UTF-8 text, and every text made from a path, goes
// through these two.
inline std::filesystem::path pathFromUtf8(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}
inline std::string pathToUtf8(const std::filesystem::path& path) {
  const std::u8string u = path.u8string();
  return std::string(u.begin(), u.end());
}

// The path made absolute as the system does it (on Windows GetFullPathNameW, so "Z:nueva" is
// taken from drive Z's current folder); links are not resolved: this is the path to show.
std::filesystem::path absolutePath(const std::filesystem::path& path);
// The file the path names in the end: absolute, with "." and "..", and every link that exists
// followed. For telling whether two paths are one file, not for showing.
std::filesystem::path resolvedPath(const std::filesystem::path& path);
// The longest path, in characters of the system's own width, that every call this program
// makes accepts (Windows: MAX_PATH less its terminator; a \\?\ prefix does not lift it for
// all of them).
std::size_t longestPath();

// Two names of one folder level, compared as the file system does (case-blind on Windows).
bool sameName(const std::filesystem::path& a, const std::filesystem::path& b);
// `path` is `folder` or lies inside it; both already resolved.
bool pathWithin(const std::filesystem::path& path, const std::filesystem::path& folder);

// The program's arguments after its name, as UTF-8 (on Windows read from the wide command
// line, not from the ANSI argv).
std::vector<std::string> argumentsUtf8(int argc, char** argv);
// The console shows UTF-8 text as it is (on Windows: code page 65001, binary output).
void consoleUtf8();

struct CloseFile {
  void operator()(std::FILE* f) const noexcept { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, CloseFile>;

// The only way this program creates a file: `path` made new and open for writing, never
// through a link. Anything already there under that name (a file, a folder, a link, whatever
// it points to) makes it fail with file_exists, untouched. When `like` is a regular file the
// new one gets its permissions and owner where allowed (Windows: its hidden and system
// attributes), so a file replaced by a rename keeps them.
File createNewFile(const std::filesystem::path& path, const std::filesystem::path& like,
                   std::error_code& ec);

// What was written to the stream reaches the disk (fflush, then fsync or FlushFileBuffers).
std::error_code flushToDisk(std::FILE* file);

// The folder's own entries (new names, renames, removals) reach the disk. Where the system
// does this with the files themselves, nothing is done.
std::error_code flushFolder(const std::filesystem::path& folder);

// Renames `from` over `to` in one step, replacing a file that is there.
std::error_code replaceFile(const std::filesystem::path& from, const std::filesystem::path& to);

// A new empty folder in the system's temporary folder, named `prefix` and a random tail.
std::filesystem::path createTempFolder(std::string_view prefix, std::error_code& ec);

enum class LockMode { Shared, Exclusive };

// A file or folder held open with a lock on it, released when it closes, so a process that
// dies never leaves one behind.
class HeldLock {
 public:
  HeldLock() = default;
  HeldLock(HeldLock&& o) noexcept;
  HeldLock& operator=(HeldLock&& o) noexcept;
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
  ~HeldLock();

  bool held() const { return handle_ != kNone; }
  // The whole file, read through the locked handle.
  std::error_code readAll(std::string& bytes) const;
  // `size` bytes from `offset`, read through the locked handle; fewer when the file ends first.
  std::error_code readRange(std::uint64_t offset, std::size_t size, std::string& bytes) const;
  // What the handle holds: a regular file or not (a device, a pipe), and the size of a regular
  // one (0 otherwise). Asked of the open handle, so a name replaced since cannot deceive it.
  std::error_code status(bool& regular, std::uint64_t& size) const;

 private:
  friend HeldLock lockFile(const std::filesystem::path&, LockMode, std::error_code&);
  friend HeldLock lockFolder(const std::filesystem::path&, std::error_code&, std::string&);
  static constexpr std::intptr_t kNone = -1;
  explicit HeldLock(std::intptr_t handle) : handle_(handle) {}
  void release() noexcept;
  std::intptr_t handle_ = kNone;
  std::filesystem::path removeOnRelease_;  // removed while still locked, then closed
};

// The error a lock gives when another holder's lock stands in the way.
inline bool isBusy(const std::error_code& ec) {
  return ec == std::errc::resource_unavailable_try_again;
}

// The whole file locked: shared (a read lock) or exclusive (a write lock where the file can
// be written; a read-only file gets a read lock, which still keeps every exclusive one out).
HeldLock lockFile(const std::filesystem::path& path, LockMode mode, std::error_code& ec);
// True when someone holds a lock on the file that an exclusive lock would conflict with.
bool fileLockedByOther(const std::filesystem::path& path);
// The folder held by one process at a time: a lock on the first byte of kFolderLockFile in
// it, the same byte-range lock on both systems, so that a Linux converter and a Windows one
// under Wine on the same folder keep each other out. The file goes with the lock. Anything
// else at its name (a link, a folder, a FIFO) and a file another user left that nobody
// holds are removed, never followed; `removed` then says what it was, in Spanish. A file
// that is held gives busy; one that cannot be removed, permission_denied.
inline constexpr const char* kFolderLockFile = ".transorvant-bloqueo";
HeldLock lockFolder(const std::filesystem::path& folder, std::error_code& ec, std::string& removed);
// The name of the user who owns the file ("" when it cannot be told).
std::string fileOwner(const std::filesystem::path& path);

// Where this program keeps what it leaves for the user between runs: on Linux
// $XDG_STATE_HOME/transorvant when that is absolute, else ~/.local/state/transorvant; on Windows
// %LOCALAPPDATA%\TransOrvantVeluna. Not created here.
std::filesystem::path userStateFolder();

// Broken-down local time.
std::tm localTime(std::time_t t);
// "date time": the user's regional short date of `date` and long time of `time` (on POSIX
// the LC_TIME formats D_FMT and T_FMT of the environment), UTF-8.
std::string userDateTime(std::time_t date, std::time_t time);

}  // namespace tov::os

#include "base/plataforma.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <array>
#include <random>
#include <utility>

namespace fs = std::filesystem;

namespace tov::os {
namespace {

std::error_code lastError() { return {static_cast<int>(GetLastError()), std::system_category()}; }

// Another process holds the file with share modes or a byte-range lock that stand in our way.
bool heldByOther(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

std::error_code busy() { return std::make_error_code(std::errc::resource_unavailable_try_again); }

std::string utf8(const wchar_t* text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return {};
  std::string r(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, r.data(), n, nullptr, nullptr);
  r.resize(static_cast<std::size_t>(n - 1));
  return r;
}

SYSTEMTIME systemTime(std::time_t t) {
  const std::tm tm = localTime(t);
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(tm.tm_year + 1900);
  st.wMonth = static_cast<WORD>(tm.tm_mon + 1);
  st.wDayOfWeek = static_cast<WORD>(tm.tm_wday);
  st.wDay = static_cast<WORD>(tm.tm_mday);
  st.wHour = static_cast<WORD>(tm.tm_hour);
  st.wMinute = static_cast<WORD>(tm.tm_min);
  st.wSecond = static_cast<WORD>(tm.tm_sec);
  return st;
}

HANDLE asHandle(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }

// The whole file, however it grows.
constexpr DWORD kWholeLow = MAXDWORD;
constexpr DWORD kWholeHigh = MAXDWORD;

}  // namespace

fs::path absolutePath(const fs::path& path) {
  if (path.empty()) return path;
  const DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (n == 0) return path;
  std::wstring r(n, L'\0');
  const DWORD written = GetFullPathNameW(path.c_str(), n, r.data(), nullptr);
  if (written == 0 || written >= n) return path;
  r.resize(written);
  return fs::path(r);
}

std::size_t longestPath() { return MAX_PATH - 1; }

bool sameName(const fs::path& a, const fs::path& b) {
  const std::wstring& x = a.native();
  const std::wstring& y = b.native();
  return CompareStringOrdinal(x.data(), static_cast<int>(x.size()), y.data(), static_cast<int>(y.size()),
                              TRUE) == CSTR_EQUAL;
}

std::vector<std::string> argumentsUtf8(int, char**) {
  int n = 0;
  LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &n);
  std::vector<std::string> r;
  for (int i = 1; args && i < n; ++i) r.push_back(utf8(args[i]));
  if (args) LocalFree(args);
  return r;
}

void consoleUtf8() {
  SetConsoleOutputCP(CP_UTF8);
  // Text mode would turn every \n into \r\n a second time in JSON meant for scripts.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

File createNewFile(const fs::path& path, const fs::path& like, std::error_code& ec) {
  DWORD attributes = 0;
  if (!like.empty()) {
    const DWORD a = GetFileAttributesW(like.c_str());
    if (a != INVALID_FILE_ATTRIBUTES && !(a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
      attributes = a & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                       FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
  }
  // CREATE_NEW never opens what is there; the reparse flag keeps a link from being followed
  // should one appear between the checks of the system.
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         (attributes ? attributes : FILE_ATTRIBUTE_NORMAL) | FILE_FLAG_OPEN_REPARSE_POINT,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // A folder of that name is refused as "denied"; it is there all the same.
    const bool taken = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ||
                         (error == ERROR_ACCESS_DENIED && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES);
    ec = taken ? std::make_error_code(std::errc::file_exists)
             : std::error_code(static_cast<int>(error), std::system_category());
    return {};
  }
  const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(h), _O_WRONLY | _O_BINARY);
  if (fd < 0) {
    ec = std::error_code(errno, std::generic_category());
    CloseHandle(h);
    DeleteFileW(path.c_str());
    return {};
  }
  File f(_fdopen(fd, "wb"));
  if (!f) {
    ec = std::error_code(errno, std::generic_category());
    _close(fd);
    DeleteFileW(path.c_str());
    return {};
  }
  ec.clear();
  return f;
}

std::error_code flushToDisk(std::FILE* file) {
  if (std::fflush(file) != 0) return {errno, std::generic_category()};
  const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  if (h == INVALID_HANDLE_VALUE || !FlushFileBuffers(h)) return lastError();
  return {};
}

// A rename with MOVEFILE_WRITE_THROUGH is on the disk when it returns; the folder has no
// handle of its own to flush.
std::error_code flushFolder(const fs::path&) { return {}; }

std::error_code replaceFile(const fs::path& from, const fs::path& to) {
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return {};
  const DWORD error = GetLastError();
  if (heldByOther(error)) return busy();
  return {static_cast<int>(error), std::system_category()};
}

fs::path createTempFolder(std::string_view prefix, std::error_code& ec) {
  const fs::path tempDir = fs::temp_directory_path(ec);
  if (ec) return {};
  std::random_device random;
  constexpr const char* kHex = "0123456789abcdef";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name(prefix);
    for (int i = 0; i < 8; ++i) name += kHex[random() % 16];
    fs::path where = tempDir / fs::path(std::u8string(name.begin(), name.end()));
    if (CreateDirectoryW(where.c_str(), nullptr)) {
      ec.clear();
      return where;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) {
      ec = lastError();
      return {};
    }
  }
  ec = std::make_error_code(std::errc::file_exists);
  return {};
}

void HeldLock::release() noexcept {
  // Closing the handle drops its byte-range locks and its share modes.
  if (handle_ != kNone) CloseHandle(asHandle(handle_));
  handle_ = kNone;
}

std::error_code HeldLock::readAll(std::string& bytes) const {
  const HANDLE h = asHandle(handle_);
  bytes.clear();
  LARGE_INTEGER fileSize{};
  if (GetFileSizeEx(h, &fileSize) && fileSize.QuadPart > 0)
    bytes.reserve(static_cast<std::size_t>(fileSize.QuadPart));
  std::array<char, 65536> buf;
  for (ULONGLONG pos = 0;;) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(pos);
    at.OffsetHigh = static_cast<DWORD>(pos >> 32);
    DWORD got = 0;
    if (!ReadFile(h, buf.data(), static_cast<DWORD>(buf.size()), &got, &at)) {
      if (GetLastError() == ERROR_HANDLE_EOF) return {};
      return lastError();
    }
    if (got == 0) return {};
    bytes.append(buf.data(), got);
    pos += got;
  }
}

std::error_code HeldLock::readRange(std::uint64_t offset, std::size_t size, std::string& bytes) const {
  const HANDLE h = asHandle(handle_);
  constexpr std::size_t kChunk = std::size_t(1) << 30;  // ReadFile counts in a DWORD
  bytes.resize(size);
  std::size_t done = 0;
  while (done < size) {
    const std::uint64_t pos = offset + done;
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(pos);
    at.OffsetHigh = static_cast<DWORD>(pos >> 32);
    const std::size_t left = size - done;
    DWORD got = 0;
    if (!ReadFile(h, bytes.data() + done, static_cast<DWORD>(left < kChunk ? left : kChunk), &got,
                  &at)) {
      const DWORD error = GetLastError();
      if (error == ERROR_HANDLE_EOF) break;
      bytes.clear();
      return {static_cast<int>(error), std::system_category()};
    }
    if (got == 0) break;  // the file ends first
    done += got;
  }
  bytes.resize(done);
  return {};
}

std::error_code HeldLock::status(bool& regular, std::uint64_t& size) const {
  const HANDLE h = asHandle(handle_);
  // NUL and consoles are character handles, pipes pipe handles; only a file on disk is regular.
  regular = GetFileType(h) == FILE_TYPE_DISK;
  size = 0;
  if (!regular) return {};
  LARGE_INTEGER fileSize{};
  if (!GetFileSizeEx(h, &fileSize)) return lastError();
  size = static_cast<std::uint64_t>(fileSize.QuadPart);
  return {};
}

// Exclusive: no one else may open the file at all while we hold it, and a byte-range lock
// keeps out programs that ask for sharing but respect locks. Shared: others may read.
HeldLock lockFile(const fs::path& path, LockMode mode, std::error_code& ec) {
  const bool exclusive = mode == LockMode::Exclusive;
  HANDLE h = CreateFileW(path.c_str(), exclusive ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ,
                         exclusive ? 0 : FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE && exclusive && GetLastError() == ERROR_ACCESS_DENIED)
    h = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                    nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    ec = heldByOther(error) ? busy() : std::error_code(static_cast<int>(error), std::system_category());
    return {};
  }
  OVERLAPPED at{};
  const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
  if (!LockFileEx(h, flags, 0, kWholeLow, kWholeHigh, &at)) {
    const DWORD error = GetLastError();
    CloseHandle(h);
    ec = heldByOther(error) ? busy() : std::error_code(static_cast<int>(error), std::system_category());
    return {};
  }
  ec.clear();
  return HeldLock(reinterpret_cast<std::intptr_t>(h));
}

bool fileLockedByOther(const fs::path& path) {
  // Asking for everything without sharing fails while anyone holds the file in any way.
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return heldByOther(GetLastError());
  OVERLAPPED at{};
  const bool unlocked = LockFileEx(h, LOCKFILE_FAIL_IMMEDIATELY | LOCKFILE_EXCLUSIVE_LOCK, 0,
                                kWholeLow, kWholeHigh, &at);
  if (unlocked) UnlockFileEx(h, 0, kWholeLow, kWholeHigh, &at);
  CloseHandle(h);
  return !unlocked;
}

HeldLock lockFolder(const fs::path& folder, std::error_code& ec, std::string& removed) {
  const fs::path file = folder / kFolderLockFile;
  // A few turns: the file locked may be one its last holder has just removed.
  for (int attempt = 0; attempt < 8; ++attempt) {
    // A folder or a link at our own name goes as what it is, never followed.
    const DWORD attrs = GetFileAttributesW(file.c_str());
    if (attrs != INVALID_FILE_ATTRIBUTES &&
        (attrs & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
      const bool isFolder = attrs & FILE_ATTRIBUTE_DIRECTORY;
      if (!(isFolder ? RemoveDirectoryW(file.c_str()) : DeleteFileW(file.c_str()))) {
        ec = lastError();
        return {};
      }
      if (removed.empty())
        removed = attrs & FILE_ATTRIBUTE_REPARSE_POINT ? "un enlace" : "una carpeta";
      continue;
    }
    // Shared opening: the lock, not the share modes, keeps the others out, as on Linux. A link
    // in its place is opened as itself, never followed.
    HANDLE h = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      // Denied: the holder's file is marked for removal, which it is while held.
      ec = heldByOther(error) || error == ERROR_ACCESS_DENIED
               ? busy()
               : std::error_code(static_cast<int>(error), std::system_category());
      return {};
    }
    OVERLAPPED at{};
    if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
      const DWORD error = GetLastError();
      CloseHandle(h);
      ec = heldByOther(error) ? busy() : std::error_code(static_cast<int>(error), std::system_category());
      return {};
    }
    // Still the file of that name: not one its last holder removed (on Linux, unlinked; on
    // Windows, marked for removal) before we locked it.
    BY_HANDLE_FILE_INFORMATION info{};
    FILE_STANDARD_INFO standard{};
    const bool current = GetFileInformationByHandle(h, &info) && info.nNumberOfLinks > 0 &&
                         GetFileInformationByHandleEx(h, FileStandardInfo, &standard, sizeof standard) &&
                         !standard.DeletePending;
    if (current) {
      // Removed when the handle closes, also when the process dies.
      FILE_DISPOSITION_INFO dispose{TRUE};
      SetFileInformationByHandle(h, FileDispositionInfo, &dispose, sizeof dispose);
      ec.clear();
      return HeldLock(reinterpret_cast<std::intptr_t>(h));
    }
    CloseHandle(h);
    Sleep(1);
  }
  ec = busy();
  return {};
}

// Owners of files are not how Windows users tell a lock apart: the lock file is removed when
// its holder's handle closes, even when the process dies.
std::string fileOwner(const fs::path&) { return {}; }

fs::path userStateFolder() {
  std::array<wchar_t, 32768> where{};
  const DWORD n = GetEnvironmentVariableW(L"LOCALAPPDATA", where.data(), static_cast<DWORD>(where.size()));
  if (n == 0 || n >= where.size()) return fs::temp_directory_path() / L"TransOrvantVeluna";
  return fs::path(where.data()) / L"TransOrvantVeluna";
}

std::tm localTime(std::time_t t) {
  std::tm tm{};
  localtime_s(&tm, &t);
  return tm;
}

std::string userDateTime(std::time_t date, std::time_t time) {
  const SYSTEMTIME d = systemTime(date);
  const SYSTEMTIME t = systemTime(time);
  std::array<wchar_t, 128> dateText{}, timeText{};
  if (!GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &d, nullptr, dateText.data(),
                       static_cast<int>(dateText.size()), nullptr) ||
      !GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &t, nullptr, timeText.data(),
                       static_cast<int>(timeText.size())))
    return {};
  return utf8(dateText.data()) + " " + utf8(timeText.data());
}

}  // namespace tov::os

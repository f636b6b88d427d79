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

std::error_code ultimo() { return {static_cast<int>(GetLastError()), std::system_category()}; }

// Another process holds the file with share modes or a byte-range lock that stand in our way.
bool retenido(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

std::error_code enUso() { return std::make_error_code(std::errc::resource_unavailable_try_again); }

std::string utf8(const wchar_t* texto) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, texto, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return {};
  std::string r(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, texto, -1, r.data(), n, nullptr, nullptr);
  r.resize(static_cast<std::size_t>(n - 1));
  return r;
}

SYSTEMTIME sistema(std::time_t t) {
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

HANDLE comoHandle(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }

// The whole file, however it grows.
constexpr DWORD kTodoBajo = MAXDWORD;
constexpr DWORD kTodoAlto = MAXDWORD;

}  // namespace

fs::path absolutePath(const fs::path& path) {
  if (path.empty()) return path;
  const DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (n == 0) return path;
  std::wstring r(n, L'\0');
  const DWORD escritos = GetFullPathNameW(path.c_str(), n, r.data(), nullptr);
  if (escritos == 0 || escritos >= n) return path;
  r.resize(escritos);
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
  LPWSTR* argumentos = CommandLineToArgvW(GetCommandLineW(), &n);
  std::vector<std::string> r;
  for (int i = 1; argumentos && i < n; ++i) r.push_back(utf8(argumentos[i]));
  if (argumentos) LocalFree(argumentos);
  return r;
}

void consoleUtf8() {
  SetConsoleOutputCP(CP_UTF8);
  // Text mode would turn every \n into \r\n a second time in JSON meant for scripts.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

File createNewFile(const fs::path& path, const fs::path& like, std::error_code& ec) {
  DWORD atributos = 0;
  if (!like.empty()) {
    const DWORD a = GetFileAttributesW(like.c_str());
    if (a != INVALID_FILE_ATTRIBUTES && !(a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
      atributos = a & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                       FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
  }
  // CREATE_NEW never opens what is there; the reparse flag keeps a link from being followed
  // should one appear between the checks of the system.
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         (atributos ? atributos : FILE_ATTRIBUTE_NORMAL) | FILE_FLAG_OPEN_REPARSE_POINT,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // A folder of that name is refused as "denied"; it is there all the same.
    const bool hayAlgo = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ||
                         (error == ERROR_ACCESS_DENIED && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES);
    ec = hayAlgo ? std::make_error_code(std::errc::file_exists)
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
  if (h == INVALID_HANDLE_VALUE || !FlushFileBuffers(h)) return ultimo();
  return {};
}

// A rename with MOVEFILE_WRITE_THROUGH is on the disk when it returns; the folder has no
// handle of its own to flush.
std::error_code flushFolder(const fs::path&) { return {}; }

std::error_code replaceFile(const fs::path& from, const fs::path& to) {
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return {};
  const DWORD error = GetLastError();
  if (retenido(error)) return enUso();
  return {static_cast<int>(error), std::system_category()};
}

fs::path createTempFolder(std::string_view prefix, std::error_code& ec) {
  const fs::path temporal = fs::temp_directory_path(ec);
  if (ec) return {};
  std::random_device azar;
  constexpr const char* kHex = "0123456789abcdef";
  for (int intento = 0; intento < 100; ++intento) {
    std::string nombre(prefix);
    for (int i = 0; i < 8; ++i) nombre += kHex[azar() % 16];
    fs::path ruta = temporal / fs::path(std::u8string(nombre.begin(), nombre.end()));
    if (CreateDirectoryW(ruta.c_str(), nullptr)) {
      ec.clear();
      return ruta;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) {
      ec = ultimo();
      return {};
    }
  }
  ec = std::make_error_code(std::errc::file_exists);
  return {};
}

void HeldLock::release() noexcept {
  // Closing the handle drops its byte-range locks and its share modes.
  if (handle_ != kNone) CloseHandle(comoHandle(handle_));
  handle_ = kNone;
}

std::error_code HeldLock::readAll(std::string& bytes) const {
  const HANDLE h = comoHandle(handle_);
  bytes.clear();
  LARGE_INTEGER tamano{};
  if (GetFileSizeEx(h, &tamano) && tamano.QuadPart > 0)
    bytes.reserve(static_cast<std::size_t>(tamano.QuadPart));
  std::array<char, 65536> buf;
  for (ULONGLONG pos = 0;;) {
    OVERLAPPED desde{};
    desde.Offset = static_cast<DWORD>(pos);
    desde.OffsetHigh = static_cast<DWORD>(pos >> 32);
    DWORD leidos = 0;
    if (!ReadFile(h, buf.data(), static_cast<DWORD>(buf.size()), &leidos, &desde)) {
      if (GetLastError() == ERROR_HANDLE_EOF) return {};
      return ultimo();
    }
    if (leidos == 0) return {};
    bytes.append(buf.data(), leidos);
    pos += leidos;
  }
}

std::error_code HeldLock::readRange(std::uint64_t offset, std::size_t size, std::string& bytes) const {
  const HANDLE h = comoHandle(handle_);
  constexpr std::size_t kTrozo = std::size_t(1) << 30;  // ReadFile counts in a DWORD
  bytes.resize(size);
  std::size_t hecho = 0;
  while (hecho < size) {
    const std::uint64_t pos = offset + hecho;
    OVERLAPPED desde{};
    desde.Offset = static_cast<DWORD>(pos);
    desde.OffsetHigh = static_cast<DWORD>(pos >> 32);
    const std::size_t falta = size - hecho;
    DWORD leidos = 0;
    if (!ReadFile(h, bytes.data() + hecho, static_cast<DWORD>(falta < kTrozo ? falta : kTrozo), &leidos,
                  &desde)) {
      const DWORD error = GetLastError();
      if (error == ERROR_HANDLE_EOF) break;
      bytes.clear();
      return {static_cast<int>(error), std::system_category()};
    }
    if (leidos == 0) break;  // the file ends first
    hecho += leidos;
  }
  bytes.resize(hecho);
  return {};
}

std::error_code HeldLock::status(bool& regular, std::uint64_t& size) const {
  const HANDLE h = comoHandle(handle_);
  // NUL and consoles are character handles, pipes pipe handles; only a file on disk is regular.
  regular = GetFileType(h) == FILE_TYPE_DISK;
  size = 0;
  if (!regular) return {};
  LARGE_INTEGER tamano{};
  if (!GetFileSizeEx(h, &tamano)) return ultimo();
  size = static_cast<std::uint64_t>(tamano.QuadPart);
  return {};
}

// Exclusive: no one else may open the file at all while we hold it, and a byte-range lock
// keeps out programs that ask for sharing but respect locks. Shared: others may read.
HeldLock lockFile(const fs::path& path, LockMode mode, std::error_code& ec) {
  const bool exclusivo = mode == LockMode::Exclusive;
  HANDLE h = CreateFileW(path.c_str(), exclusivo ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ,
                         exclusivo ? 0 : FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE && exclusivo && GetLastError() == ERROR_ACCESS_DENIED)
    h = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                    nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    ec = retenido(error) ? enUso() : std::error_code(static_cast<int>(error), std::system_category());
    return {};
  }
  OVERLAPPED desde{};
  const DWORD banderas = LOCKFILE_FAIL_IMMEDIATELY | (exclusivo ? LOCKFILE_EXCLUSIVE_LOCK : 0);
  if (!LockFileEx(h, banderas, 0, kTodoBajo, kTodoAlto, &desde)) {
    const DWORD error = GetLastError();
    CloseHandle(h);
    ec = retenido(error) ? enUso() : std::error_code(static_cast<int>(error), std::system_category());
    return {};
  }
  ec.clear();
  return HeldLock(reinterpret_cast<std::intptr_t>(h));
}

bool fileLockedByOther(const fs::path& path) {
  // Asking for everything without sharing fails while anyone holds the file in any way.
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return retenido(GetLastError());
  OVERLAPPED desde{};
  const bool libre = LockFileEx(h, LOCKFILE_FAIL_IMMEDIATELY | LOCKFILE_EXCLUSIVE_LOCK, 0,
                                kTodoBajo, kTodoAlto, &desde);
  if (libre) UnlockFileEx(h, 0, kTodoBajo, kTodoAlto, &desde);
  CloseHandle(h);
  return !libre;
}

HeldLock lockFolder(const fs::path& folder, std::error_code& ec, std::string& removed) {
  const fs::path archivo = folder / kFolderLockFile;
  // A few turns: the file locked may be one its last holder has just removed.
  for (int intento = 0; intento < 8; ++intento) {
    // A folder or a link at our own name goes as what it is, never followed.
    const DWORD visto = GetFileAttributesW(archivo.c_str());
    if (visto != INVALID_FILE_ATTRIBUTES &&
        (visto & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
      const bool carpeta = visto & FILE_ATTRIBUTE_DIRECTORY;
      if (!(carpeta ? RemoveDirectoryW(archivo.c_str()) : DeleteFileW(archivo.c_str()))) {
        ec = ultimo();
        return {};
      }
      if (removed.empty())
        removed = visto & FILE_ATTRIBUTE_REPARSE_POINT ? "un enlace" : "una carpeta";
      continue;
    }
    // Shared opening: the lock, not the share modes, keeps the others out, as on Linux. A link
    // in its place is opened as itself, never followed.
    HANDLE h = CreateFileW(archivo.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      // Denied: the holder's file is marked for removal, which it is while held.
      ec = retenido(error) || error == ERROR_ACCESS_DENIED
               ? enUso()
               : std::error_code(static_cast<int>(error), std::system_category());
      return {};
    }
    OVERLAPPED desde{};
    if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &desde)) {
      const DWORD error = GetLastError();
      CloseHandle(h);
      ec = retenido(error) ? enUso() : std::error_code(static_cast<int>(error), std::system_category());
      return {};
    }
    // Still the file of that name: not one its last holder removed (on Linux, unlinked; on
    // Windows, marked for removal) before we locked it.
    BY_HANDLE_FILE_INFORMATION info{};
    FILE_STANDARD_INFO estandar{};
    const bool vigente = GetFileInformationByHandle(h, &info) && info.nNumberOfLinks > 0 &&
                         GetFileInformationByHandleEx(h, FileStandardInfo, &estandar, sizeof estandar) &&
                         !estandar.DeletePending;
    if (vigente) {
      // Removed when the handle closes, also when the process dies.
      FILE_DISPOSITION_INFO borrar{TRUE};
      SetFileInformationByHandle(h, FileDispositionInfo, &borrar, sizeof borrar);
      ec.clear();
      return HeldLock(reinterpret_cast<std::intptr_t>(h));
    }
    CloseHandle(h);
    Sleep(1);
  }
  ec = enUso();
  return {};
}

// Owners of files are not how Windows users tell a lock apart: the lock file is removed when
// its holder's handle closes, even when the process dies.
std::string fileOwner(const fs::path&) { return {}; }

fs::path userStateFolder() {
  std::array<wchar_t, 32768> ruta{};
  const DWORD n = GetEnvironmentVariableW(L"LOCALAPPDATA", ruta.data(), static_cast<DWORD>(ruta.size()));
  if (n == 0 || n >= ruta.size()) return fs::temp_directory_path() / L"TransOrvantVeluna";
  return fs::path(ruta.data()) / L"TransOrvantVeluna";
}

std::tm localTime(std::time_t t) {
  std::tm tm{};
  localtime_s(&tm, &t);
  return tm;
}

std::string userDateTime(std::time_t date, std::time_t time) {
  const SYSTEMTIME d = sistema(date);
  const SYSTEMTIME t = sistema(time);
  std::array<wchar_t, 128> fecha{}, hora{};
  if (!GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &d, nullptr, fecha.data(),
                       static_cast<int>(fecha.size()), nullptr) ||
      !GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &t, nullptr, hora.data(),
                       static_cast<int>(hora.size())))
    return {};
  return utf8(fecha.data()) + " " + utf8(hora.data());
}

}  // namespace tov::os

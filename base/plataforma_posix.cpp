#include "base/plataforma.h"

#include <fcntl.h>
#include <limits.h>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

// Open-file-description locks belong to the open file, not to the process: they conflict
// between two opens even inside one process, and they go away when the descriptor closes.
// Classic POSIX record locks would be dropped by any unrelated close() of the same file in
// this process.
#ifndef F_OFD_SETLK
#error "Table locks need open-file-description locks (F_OFD_SETLK)"
#endif

namespace fs = std::filesystem;

namespace tov::os {
namespace {

std::error_code lastError() { return {errno, std::generic_category()}; }

// Takes the lock `fl` on `fd`; when it cannot, closes `fd` and says why in `ec` (busy when
// another holder stands in the way).
bool takeLock(int fd, struct flock fl, std::error_code& ec) {
  if (::fcntl(fd, F_OFD_SETLK, &fl) == 0) return true;
  const int err = errno;
  ::close(fd);
  ec = err == EAGAIN || err == EACCES ? std::make_error_code(std::errc::resource_unavailable_try_again)
                                      : std::error_code(err, std::generic_category());
  return false;
}

struct flock wholeFile(short type) {
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);  // l_pid must be 0 for OFD locks
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 0;  // to the end, however the file grows
  return fl;
}

// The locale-encoded text of strftime as UTF-8.
std::string toUtf8(const std::string& text, const char* encoding) {
  bool ascii = true;
  for (unsigned char c : text) ascii = ascii && c < 0x80;
  if (ascii || std::string_view(encoding) == "UTF-8") return text;
  iconv_t cd = iconv_open("UTF-8", encoding);
  if (cd == reinterpret_cast<iconv_t>(-1)) return text;
  std::string result(text.size() * 4 + 4, '\0');
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  char* out = result.data();
  std::size_t outLeft = result.size();
  const bool ok = iconv(cd, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1);
  iconv_close(cd);
  if (!ok) return text;
  result.resize(result.size() - outLeft);
  return result;
}

// The environment's regional settings (LC_ALL, LC_TIME, LANG), whatever the process locale
// is; C when they name a locale that is not installed.
class UserLocale {
 public:
  UserLocale() {
    loc_ = newlocale(LC_TIME_MASK | LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (!loc_) loc_ = newlocale(LC_TIME_MASK | LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
  }
  ~UserLocale() {
    if (loc_) freelocale(loc_);
  }
  UserLocale(const UserLocale&) = delete;
  UserLocale& operator=(const UserLocale&) = delete;

  std::string format(nl_item item, std::time_t t) const {
    std::tm tm = localTime(t);
    std::array<char, 256> buf{};
    const std::size_t n = strftime_l(buf.data(), buf.size(), nl_langinfo_l(item, loc_), &tm, loc_);
    return toUtf8(std::string(buf.data(), n), nl_langinfo_l(CODESET, loc_));
  }

 private:
  locale_t loc_ = static_cast<locale_t>(0);
};

}  // namespace

fs::path absolutePath(const fs::path& path) {
  std::error_code ec;
  fs::path r = fs::absolute(path, ec);
  return ec ? path : r;
}

bool sameName(const fs::path& a, const fs::path& b) { return a.native() == b.native(); }

std::size_t longestPath() { return PATH_MAX - 1; }

std::vector<std::string> argumentsUtf8(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

void consoleUtf8() {}

File createNewFile(const fs::path& path, const fs::path& like, std::error_code& ec) {
  struct stat old {};
  const bool keep = !like.empty() && ::lstat(like.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  const mode_t mode = keep ? (old.st_mode & 07777) : 0666;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) {
    ec = lastError();
    return {};
  }
  if (keep) {
    // Only root may give a file away; anyone else keeps the file as their own, and so does
    // root when the owner cannot be given back.
    if (::geteuid() == 0 && ::fchown(fd, old.st_uid, old.st_gid) != 0) errno = 0;
    // The mode asked of open() went through the umask: the old file's is given back whole.
    (void)::fchmod(fd, mode);
  }
  File f(::fdopen(fd, "wb"));
  if (!f) {
    ec = lastError();
    ::close(fd);
    ::unlink(path.c_str());
    return {};
  }
  ec.clear();
  return f;
}

std::error_code flushToDisk(std::FILE* file) {
  if (std::fflush(file) != 0) return lastError();
  if (::fsync(::fileno(file)) != 0) return lastError();
  return {};
}

std::error_code flushFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return lastError();
  std::error_code ec;
  if (::fsync(fd) != 0) ec = lastError();
  ::close(fd);
  return ec;
}

std::error_code replaceFile(const fs::path& from, const fs::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return lastError();
  return {};
}

fs::path createTempFolder(std::string_view prefix, std::error_code& ec) {
  std::string pattern = (fs::temp_directory_path(ec) / (std::string(prefix) + "XXXXXX")).string();
  if (ec) return {};
  if (!::mkdtemp(pattern.data())) {
    ec = lastError();
    return {};
  }
  return pattern;
}

void HeldLock::release() noexcept {
  if (handle_ != kNone) {
    // Removed before the lock goes: whoever locks the old file next sees it is gone.
    if (!removeOnRelease_.empty()) ::unlink(removeOnRelease_.c_str());
    ::close(static_cast<int>(handle_));  // closing releases the lock
  }
  handle_ = kNone;
  removeOnRelease_.clear();
}

std::error_code HeldLock::readAll(std::string& bytes) const {
  const int fd = static_cast<int>(handle_);
  bytes.clear();
  // One allocation for the whole file: large tables are read once when opened.
  struct stat st {};
  if (::fstat(fd, &st) == 0 && st.st_size > 0) bytes.reserve(static_cast<std::size_t>(st.st_size));
  char buf[65536];
  for (off_t pos = 0;;) {
    const ssize_t n = ::pread(fd, buf, sizeof buf, pos);
    if (n < 0) {
      if (errno == EINTR) continue;
      return lastError();
    }
    if (n == 0) return {};
    bytes.append(buf, std::size_t(n));
    pos += n;
  }
}

std::error_code HeldLock::readRange(std::uint64_t offset, std::size_t size, std::string& bytes) const {
  const int fd = static_cast<int>(handle_);
  bytes.resize(size);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd, bytes.data() + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      const std::error_code ec = lastError();
      bytes.clear();
      return ec;
    }
    if (n == 0) break;  // the file ends first
    done += std::size_t(n);
  }
  bytes.resize(done);
  return {};
}

std::error_code HeldLock::status(bool& regular, std::uint64_t& size) const {
  struct stat st {};
  if (::fstat(static_cast<int>(handle_), &st) != 0) return lastError();
  regular = S_ISREG(st.st_mode);
  size = regular ? static_cast<std::uint64_t>(st.st_size) : 0;
  return {};
}

HeldLock lockFile(const fs::path& path, LockMode mode, std::error_code& ec) {
  const bool exclusive = mode == LockMode::Exclusive;
  // Non-blocking: a FIFO put in a table's place must not hold the run waiting for a writer.
  int fd = ::open(path.c_str(), (exclusive ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 && exclusive && errno == EACCES) fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    ec = lastError();
    return {};
  }
  // A write lock needs a descriptor open for writing.
  const bool writable = exclusive && (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDWR;
  struct flock fl = wholeFile(writable ? F_WRLCK : F_RDLCK);
  if (!takeLock(fd, fl, ec)) return {};
  ec.clear();
  return HeldLock(fd);
}

bool fileLockedByOther(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock fl = wholeFile(F_WRLCK);
  const bool ok = ::fcntl(fd, F_OFD_GETLK, &fl) == 0;
  ::close(fd);
  return ok && fl.l_type != F_UNLCK;
}

HeldLock lockFolder(const fs::path& folder, std::error_code& ec, std::string& removed) {
  const fs::path file = folder / kFolderLockFile;
  // Our own name held by something else: it goes as what it is, never followed.
  const auto removeEntry = [&](const char* what) {
    const bool ok = ::unlink(file.c_str()) == 0 || errno == ENOENT ||
                    (errno == EISDIR && ::rmdir(file.c_str()) == 0);
    if (!ok) ec = lastError();
    else if (removed.empty()) removed = what;
    return ok;
  };
  // A few turns: the file locked may be one its last holder has just removed.
  for (int attempt = 0; attempt < 8; ++attempt) {
    struct stat seen {};
    if (::lstat(file.c_str(), &seen) == 0 && !S_ISREG(seen.st_mode)) {
      const char* what = S_ISLNK(seen.st_mode)   ? "un enlace"
                        : S_ISDIR(seen.st_mode) ? "una carpeta"
                        : S_ISFIFO(seen.st_mode) ? "una tubería con nombre"
                                                  : "un archivo especial";
      if (!removeEntry(what)) return {};
      continue;
    }
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0 && errno == ELOOP) continue;  // a link planted since our look
    if (fd < 0 && errno == EACCES) {
      // Another user's lock file. Held, it is a real lock; left by a run that died, it is
      // replaced wherever the folder lets us remove it.
      const int reader = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
      if (reader >= 0) {
        struct flock fl = wholeFile(F_WRLCK);
        fl.l_len = 1;
        const bool asked = ::fcntl(reader, F_OFD_GETLK, &fl) == 0;
        ::close(reader);
        if (asked && fl.l_type != F_UNLCK) {
          ec = std::make_error_code(std::errc::resource_unavailable_try_again);
          return {};
        }
      }
      if (::unlink(file.c_str()) != 0 && errno != ENOENT) {
        ec = std::make_error_code(std::errc::permission_denied);
        return {};
      }
      if (removed.empty()) removed = "un archivo de bloqueo de otro usuario que nadie tenía";
      continue;
    }
    if (fd < 0) {
      ec = lastError();
      return {};
    }
    struct stat opened {}, onDisk {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
      ::close(fd);
      continue;  // swapped for something else since our look: looked at again
    }
    // Anyone who comes next, after a kill or a power cut, can open it again: in a folder
    // shared by several users a file only its owner could open would stop all the others.
    if (opened.st_uid == ::geteuid() && (opened.st_mode & 0666) != 0666) (void)::fchmod(fd, 0666);
    struct flock fl = wholeFile(F_WRLCK);
    fl.l_len = 1;  // the byte Windows' LockFileEx takes too
    if (!takeLock(fd, fl, ec)) return {};
    if (::lstat(file.c_str(), &onDisk) == 0 && onDisk.st_dev == opened.st_dev &&
        onDisk.st_ino == opened.st_ino) {
      HeldLock lock(fd);
      lock.removeOnRelease_ = file;
      ec.clear();
      return lock;
    }
    ::close(fd);
  }
  ec = std::make_error_code(std::errc::resource_unavailable_try_again);
  return {};
}

std::string fileOwner(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return {};
  std::array<char, 4096> buf{};
  struct passwd pw {}, *found = nullptr;
  if (::getpwuid_r(st.st_uid, &pw, buf.data(), buf.size(), &found) == 0 && found)
    return pw.pw_name;
  return "el usuario " + std::to_string(st.st_uid);
}

fs::path userStateFolder() {
  // A relative value is ignored, as the XDG rules say: it would follow the current folder.
  if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/')
    return fs::path(state) / "transorvant";
  if (const char* home = std::getenv("HOME"); home && *home)
    return fs::path(home) / ".local" / "state" / "transorvant";
  return fs::temp_directory_path() / "transorvant";
}

std::tm localTime(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

std::string userDateTime(std::time_t date, std::time_t time) {
  const UserLocale user;
  return user.format(D_FMT, date) + " " + user.format(T_FMT, time);
}

}  // namespace tov::os

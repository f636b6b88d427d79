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

std::error_code ultimo() { return {errno, std::generic_category()}; }

// Takes the lock `fl` on `fd`; when it cannot, closes `fd` and says why in `ec` (busy when
// another holder stands in the way).
bool tomarBloqueo(int fd, struct flock fl, std::error_code& ec) {
  if (::fcntl(fd, F_OFD_SETLK, &fl) == 0) return true;
  const int err = errno;
  ::close(fd);
  ec = err == EAGAIN || err == EACCES ? std::make_error_code(std::errc::resource_unavailable_try_again)
                                      : std::error_code(err, std::generic_category());
  return false;
}

struct flock todoElArchivo(short tipo) {
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);  // l_pid must be 0 for OFD locks
  fl.l_type = tipo;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 0;  // to the end, however the file grows
  return fl;
}

// The locale-encoded text of strftime as UTF-8.
std::string aUtf8(const std::string& texto, const char* codificacion) {
  bool ascii = true;
  for (unsigned char c : texto) ascii = ascii && c < 0x80;
  if (ascii || std::string_view(codificacion) == "UTF-8") return texto;
  iconv_t cd = iconv_open("UTF-8", codificacion);
  if (cd == reinterpret_cast<iconv_t>(-1)) return texto;
  std::string salida(texto.size() * 4 + 4, '\0');
  char* in = const_cast<char*>(texto.data());
  std::size_t quedan = texto.size();
  char* out = salida.data();
  std::size_t libre = salida.size();
  const bool ok = iconv(cd, &in, &quedan, &out, &libre) != static_cast<std::size_t>(-1);
  iconv_close(cd);
  if (!ok) return texto;
  salida.resize(salida.size() - libre);
  return salida;
}

// The environment's regional settings (LC_ALL, LC_TIME, LANG), whatever the process locale
// is; C when they name a locale that is not installed.
class LocaleUsuario {
 public:
  LocaleUsuario() {
    loc_ = newlocale(LC_TIME_MASK | LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (!loc_) loc_ = newlocale(LC_TIME_MASK | LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
  }
  ~LocaleUsuario() {
    if (loc_) freelocale(loc_);
  }
  LocaleUsuario(const LocaleUsuario&) = delete;
  LocaleUsuario& operator=(const LocaleUsuario&) = delete;

  std::string formatear(nl_item formato, std::time_t t) const {
    std::tm tm = localTime(t);
    std::array<char, 256> buf{};
    const std::size_t n = strftime_l(buf.data(), buf.size(), nl_langinfo_l(formato, loc_), &tm, loc_);
    return aUtf8(std::string(buf.data(), n), nl_langinfo_l(CODESET, loc_));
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
  struct stat antes {};
  const bool copiar = !like.empty() && ::lstat(like.c_str(), &antes) == 0 && S_ISREG(antes.st_mode);
  const mode_t modo = copiar ? (antes.st_mode & 07777) : 0666;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, modo);
  if (fd < 0) {
    ec = ultimo();
    return {};
  }
  if (copiar) {
    // Only root may give a file away; anyone else keeps the file as their own, and so does
    // root when the owner cannot be given back.
    if (::geteuid() == 0 && ::fchown(fd, antes.st_uid, antes.st_gid) != 0) errno = 0;
    // The mode asked of open() went through the umask: the old file's is given back whole.
    (void)::fchmod(fd, modo);
  }
  File f(::fdopen(fd, "wb"));
  if (!f) {
    ec = ultimo();
    ::close(fd);
    ::unlink(path.c_str());
    return {};
  }
  ec.clear();
  return f;
}

std::error_code flushToDisk(std::FILE* file) {
  if (std::fflush(file) != 0) return ultimo();
  if (::fsync(::fileno(file)) != 0) return ultimo();
  return {};
}

std::error_code flushFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return ultimo();
  std::error_code ec;
  if (::fsync(fd) != 0) ec = ultimo();
  ::close(fd);
  return ec;
}

std::error_code replaceFile(const fs::path& from, const fs::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return ultimo();
  return {};
}

fs::path createTempFolder(std::string_view prefix, std::error_code& ec) {
  std::string plantilla = (fs::temp_directory_path(ec) / (std::string(prefix) + "XXXXXX")).string();
  if (ec) return {};
  if (!::mkdtemp(plantilla.data())) {
    ec = ultimo();
    return {};
  }
  return plantilla;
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
      return ultimo();
    }
    if (n == 0) return {};
    bytes.append(buf, std::size_t(n));
    pos += n;
  }
}

std::error_code HeldLock::readRange(std::uint64_t offset, std::size_t size, std::string& bytes) const {
  const int fd = static_cast<int>(handle_);
  bytes.resize(size);
  std::size_t hecho = 0;
  while (hecho < size) {
    const ssize_t n = ::pread(fd, bytes.data() + hecho, size - hecho, static_cast<off_t>(offset + hecho));
    if (n < 0) {
      if (errno == EINTR) continue;
      const std::error_code ec = ultimo();
      bytes.clear();
      return ec;
    }
    if (n == 0) break;  // the file ends first
    hecho += std::size_t(n);
  }
  bytes.resize(hecho);
  return {};
}

std::error_code HeldLock::status(bool& regular, std::uint64_t& size) const {
  struct stat st {};
  if (::fstat(static_cast<int>(handle_), &st) != 0) return ultimo();
  regular = S_ISREG(st.st_mode);
  size = regular ? static_cast<std::uint64_t>(st.st_size) : 0;
  return {};
}

HeldLock lockFile(const fs::path& path, LockMode mode, std::error_code& ec) {
  const bool exclusivo = mode == LockMode::Exclusive;
  // Non-blocking: a FIFO put in a table's place must not hold the run waiting for a writer.
  int fd = ::open(path.c_str(), (exclusivo ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 && exclusivo && errno == EACCES) fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    ec = ultimo();
    return {};
  }
  // A write lock needs a descriptor open for writing.
  const bool escritura = exclusivo && (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDWR;
  struct flock fl = todoElArchivo(escritura ? F_WRLCK : F_RDLCK);
  if (!tomarBloqueo(fd, fl, ec)) return {};
  ec.clear();
  return HeldLock(fd);
}

bool fileLockedByOther(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock fl = todoElArchivo(F_WRLCK);
  const bool ok = ::fcntl(fd, F_OFD_GETLK, &fl) == 0;
  ::close(fd);
  return ok && fl.l_type != F_UNLCK;
}

HeldLock lockFolder(const fs::path& folder, std::error_code& ec, std::string& removed) {
  const fs::path archivo = folder / kFolderLockFile;
  // Our own name held by something else: it goes as what it is, never followed.
  const auto retirar = [&](const char* que) {
    const bool ok = ::unlink(archivo.c_str()) == 0 || errno == ENOENT ||
                    (errno == EISDIR && ::rmdir(archivo.c_str()) == 0);
    if (!ok) ec = ultimo();
    else if (removed.empty()) removed = que;
    return ok;
  };
  // A few turns: the file locked may be one its last holder has just removed.
  for (int intento = 0; intento < 8; ++intento) {
    struct stat visto {};
    if (::lstat(archivo.c_str(), &visto) == 0 && !S_ISREG(visto.st_mode)) {
      const char* que = S_ISLNK(visto.st_mode)   ? "un enlace"
                        : S_ISDIR(visto.st_mode) ? "una carpeta"
                        : S_ISFIFO(visto.st_mode) ? "una tubería con nombre"
                                                  : "un archivo especial";
      if (!retirar(que)) return {};
      continue;
    }
    int fd = ::open(archivo.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0 && errno == ELOOP) continue;  // a link planted since our look
    if (fd < 0 && errno == EACCES) {
      // Another user's lock file. Held, it is a real lock; left by a run that died, it is
      // replaced wherever the folder lets us remove it.
      const int lectura = ::open(archivo.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
      if (lectura >= 0) {
        struct flock fl = todoElArchivo(F_WRLCK);
        fl.l_len = 1;
        const bool consultado = ::fcntl(lectura, F_OFD_GETLK, &fl) == 0;
        ::close(lectura);
        if (consultado && fl.l_type != F_UNLCK) {
          ec = std::make_error_code(std::errc::resource_unavailable_try_again);
          return {};
        }
      }
      if (::unlink(archivo.c_str()) != 0 && errno != ENOENT) {
        ec = std::make_error_code(std::errc::permission_denied);
        return {};
      }
      if (removed.empty()) removed = "un archivo de bloqueo de otro usuario que nadie tenía";
      continue;
    }
    if (fd < 0) {
      ec = ultimo();
      return {};
    }
    struct stat propio {}, enDisco {};
    if (::fstat(fd, &propio) != 0 || !S_ISREG(propio.st_mode)) {
      ::close(fd);
      continue;  // swapped for something else since our look: looked at again
    }
    // Anyone who comes next, after a kill or a power cut, can open it again: in a folder
    // shared by several users a file only its owner could open would stop all the others.
    if (propio.st_uid == ::geteuid() && (propio.st_mode & 0666) != 0666) (void)::fchmod(fd, 0666);
    struct flock fl = todoElArchivo(F_WRLCK);
    fl.l_len = 1;  // the byte Windows' LockFileEx takes too
    if (!tomarBloqueo(fd, fl, ec)) return {};
    if (::lstat(archivo.c_str(), &enDisco) == 0 && enDisco.st_dev == propio.st_dev &&
        enDisco.st_ino == propio.st_ino) {
      HeldLock bloqueo(fd);
      bloqueo.removeOnRelease_ = archivo;
      ec.clear();
      return bloqueo;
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
  struct passwd pw {}, *hallado = nullptr;
  if (::getpwuid_r(st.st_uid, &pw, buf.data(), buf.size(), &hallado) == 0 && hallado)
    return pw.pw_name;
  return "el usuario " + std::to_string(st.st_uid);
}

fs::path userStateFolder() {
  // A relative value is ignored, as the XDG rules say: it would follow the current folder.
  if (const char* estado = std::getenv("XDG_STATE_HOME"); estado && *estado == '/')
    return fs::path(estado) / "transorvant";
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
  const LocaleUsuario usuario;
  return usuario.formatear(D_FMT, date) + " " + usuario.formatear(T_FMT, time);
}

}  // namespace tov::os

/*
 * Wraps os::lockFile in a per-table lock and reads the file through that locked handle. Conflicts
 * throw ErrorEnUso and other failures throw ErrorTabla.
 */
#include "formats/dbase_bloqueo.h"

#include "base/errores.h"

namespace tov::dbase {

Lock::Lock(const std::filesystem::path& path, bool exclusive) : path_(path) {
  std::error_code ec;
  lock_ = os::lockFile(path, exclusive ? os::LockMode::Exclusive : os::LockMode::Shared, ec);
  // Checked before the generic error, so a busy file gives ErrorEnUso instead of ErrorTabla.
  if (os::isBusy(ec)) throw ErrorEnUso("La tabla " + os::pathToUtf8(path) + " está en uso por otro programa");
  if (ec) throw ErrorTabla("No se puede abrir la tabla " + os::pathToUtf8(path) + ": " + ec.message());
}

std::string Lock::readAll() const {
  std::string bytes;
  if (std::error_code ec = lock_.readAll(bytes))
    throw ErrorTabla("No se puede leer la tabla " + os::pathToUtf8(path_) + ": " + ec.message());
  return bytes;
}

}  // namespace tov::dbase

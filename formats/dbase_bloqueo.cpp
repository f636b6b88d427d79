#include "formats/dbase_bloqueo.h"

#include "base/errores.h"

namespace tov::dbase {

Lock::Lock(const std::filesystem::path& path, bool exclusive) : path_(path) {
  std::error_code ec;
  lock_ = os::lockFile(path, exclusive ? os::LockMode::Exclusive : os::LockMode::Shared, ec);
  if (os::isBusy(ec)) throw ErrorEnUso("La tabla " + path.string() + " está en uso por otro programa");
  if (ec) throw ErrorTabla("No se puede abrir la tabla " + path.string() + ": " + ec.message());
}

std::string Lock::readAll() const {
  std::string bytes;
  if (std::error_code ec = lock_.readAll(bytes))
    throw ErrorTabla("No se puede leer la tabla " + path_.string() + ": " + ec.message());
  return bytes;
}

}  // namespace tov::dbase

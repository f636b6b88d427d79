#include "formats/dbase_bloqueo.h"

#include "base/errores.h"

namespace tov::dbase {

Bloqueo::Bloqueo(const std::filesystem::path& ruta, bool exclusivo) : ruta_(ruta) {
  std::error_code ec;
  bloqueo_ = os::lockFile(ruta, exclusivo ? os::LockMode::Exclusive : os::LockMode::Shared, ec);
  if (os::isBusy(ec)) throw ErrorEnUso("La tabla " + ruta.string() + " está en uso por otro programa");
  if (ec) throw ErrorTabla("No se puede abrir la tabla " + ruta.string() + ": " + ec.message());
}

std::string Bloqueo::leerTodo() const {
  std::string bytes;
  if (std::error_code ec = bloqueo_.readAll(bytes))
    throw ErrorTabla("No se puede leer la tabla " + ruta_.string() + ": " + ec.message());
  return bytes;
}

}  // namespace tov::dbase

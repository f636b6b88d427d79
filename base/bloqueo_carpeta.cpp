#include "base/bloqueo_carpeta.h"

#include "base/errores.h"

namespace tov {

BloqueoCarpeta::BloqueoCarpeta(const std::filesystem::path& carpeta) {
  std::error_code ec;
  bloqueo_ = os::lockFolder(carpeta, ec);
  if (os::isBusy(ec))
    throw ErrorEnUso("La carpeta de trabajo " + carpeta.string() + " está en uso por otra conversión");
  if (ec)
    throw ErrorArchivo("No se puede abrir la carpeta de trabajo " + carpeta.string() + ": " +
                       ec.message());
}

}  // namespace tov

/*
 * Takes the work folder's lock through os::lockFolder when it is constructed, and turns each way
 * that can fail into a typed error with a Spanish message that names the folder. Later, informar
 * tells the report about anything that had to be removed from the lock file's name.
 */
#include "base/bloqueo_carpeta.h"

#include "base/errores.h"
#include "base/informe.h"

namespace tov {

BloqueoCarpeta::BloqueoCarpeta(const std::filesystem::path& carpeta) : carpeta_(carpeta) {
  std::error_code ec;
  // lockFolder fills both ec and retirado_. The checks below run in order, busy first, so a folder
  // held by another run gives ErrorEnUso rather than a general file error.
  bloqueo_ = os::lockFolder(carpeta, ec, retirado_);
  const std::string ruta = os::pathToUtf8(carpeta);
  if (os::isBusy(ec))
    throw ErrorEnUso("La carpeta de trabajo " + ruta + " está en uso por otra conversión");
  // Permission denied is taken to mean a lock file left by an interrupted run that this user
  // cannot delete. Its owner is named only when fileOwner returns a non-empty name.
  if (ec == std::errc::permission_denied) {
    const std::filesystem::path archivo = carpeta / os::kFolderLockFile;
    const std::string dueno = os::fileOwner(archivo);
    throw ErrorArchivo("No se puede tomar la carpeta de trabajo " + ruta + ": el archivo de bloqueo " +
                       os::pathToUtf8(archivo) + (dueno.empty() ? "" : " es de " + dueno + ",") +
                       " quedó de una conversión interrumpida y no se puede borrar. Nadie lo está "
                       "usando: bórrelo (o pida que lo borre su dueño o el administrador) y vuelva "
                       "a convertir");
  }
  if (ec)
    throw ErrorArchivo("No se puede abrir la carpeta de trabajo " + ruta + ": " + ec.message());
}

void BloqueoCarpeta::informar(Informe& informe) const {
  // Nothing stood at the lock's name, so there is nothing to report.
  if (retirado_.empty()) return;
  informe.avisar("escenario_extrano", "En la carpeta de trabajo había " + retirado_ +
                                          " con el nombre " + std::string(os::kFolderLockFile) +
                                          ", el del archivo de bloqueo del convertidor: se ha "
                                          "retirado sin seguir ningún enlace");
}

}  // namespace tov

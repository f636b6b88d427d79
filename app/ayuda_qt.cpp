#include <QDesktopServices>
#include <QUrl>

#include "app/ayuda.h"
#include "app/rutas_qt.h"

namespace tov {

bool abrirAyuda(const std::filesystem::path& carpeta) {
  const auto ruta = archivoAyuda(carpeta);
  if (!ruta) return false;
  QDesktopServices::openUrl(QUrl::fromLocalFile(rutaQt(*ruta)));
  return true;
}

}  // namespace tov

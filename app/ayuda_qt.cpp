/*
 * Resolves the help with ayudaQueAbrir and opens it as a local file URL in the desktop's viewer.
 */
#include <QDesktopServices>
#include <QUrl>

#include "app/ayuda.h"
#include "app/rutas_qt.h"

namespace tov {

void abrirAyuda(const std::filesystem::path& carpeta) {
  QDesktopServices::openUrl(QUrl::fromLocalFile(rutaQt(ayudaQueAbrir(carpeta))));
}

}  // namespace tov

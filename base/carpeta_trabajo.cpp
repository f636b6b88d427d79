/*
 * Chooses the default work folder: a fixed path on Windows, and a path inside the Wine prefix
 * elsewhere. Checks that the converter's deepest file will fit the system's path limit. Creates
 * the folder for a run and remembers which missing folders above it were made, so the destructor
 * removes them unless conservar is called first.
 */
#include "base/carpeta_trabajo.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>

#include "base/errores.h"
#include "base/plataforma.h"
#include "base/sistema_archivos.h"

namespace fs = std::filesystem;

namespace tov {

fs::path carpetaTrabajoPorDefecto() {
#ifdef _WIN32
  return fs::path("C:\\XCAMBIO");
#else
  fs::path prefijo;
  // An empty WINEPREFIX or HOME counts as unset. With neither set, the prefix is relative to the
  // current folder.
  if (const char* wine = std::getenv("WINEPREFIX"); wine && *wine)
    prefijo = wine;
  else if (const char* home = std::getenv("HOME"); home && *home)
    prefijo = fs::path(home) / ".wine";
  else
    prefijo = ".wine";
  return prefijo / "drive_c" / "XCAMBIO";
#endif
}

fs::path prefijoWineNuevo(const fs::path& carpeta) {
#ifdef _WIN32
  (void)carpeta;
  return {};
#else
  // Only the default folder is checked. When its drive_c is missing, the prefix is new, and
  // drive_c's parent is returned.
  if (carpeta != carpetaTrabajoPorDefecto()) return {};
  std::error_code ec;
  const fs::path drive = carpeta.parent_path();
  return fs::exists(drive, ec) ? fs::path() : drive.parent_path();
#endif
}

void comprobarLongitudCarpeta(const fs::path& carpeta) {
  constexpr std::string_view kMasLargoDentro = "/.transorvant/anterior/DIASHORAST.DBF";
  auto ruta = os::absolutePath(carpeta).native();
#ifdef _WIN32
  // The long-path prefix does not make room in every call that lists a folder.
  constexpr std::wstring_view kLargo = L"\\\\?\\";
  if (ruta.compare(0, kLargo.size(), kLargo) == 0) ruta.erase(0, kLargo.size());
#endif
  // Example: a 200-character folder path plus the 37-character suffix gives 237, which is compared
  // with os::longestPath(). The message then reports the limit minus 37.
  const std::size_t total = ruta.size() + kMasLargoDentro.size();
  if (total > os::longestPath())
    throw ErrorArchivo("La ruta de la carpeta de trabajo " + os::pathToUtf8(carpeta) + " es demasiado larga: tiene " +
                       std::to_string(ruta.size()) + " caracteres y el sistema admite " +
                       std::to_string(os::longestPath() - kMasLargoDentro.size()) +
                       " como mucho para lo que el convertidor crea dentro. Elija una carpeta de ruta más corta");
}

CarpetaTrabajoCreada::CarpetaTrabajoCreada(const fs::path& carpeta, SistemaArchivos& archivos) {
  comprobarLongitudCarpeta(carpeta);
  std::error_code ec;
  // The folder already exists: nothing is created and creadas_ stays empty, so the destructor
  // removes nothing.
  if (fs::is_directory(carpeta, ec)) return;
  if (fs::exists(fs::symlink_status(carpeta, ec)))
    throw ErrorArchivo("La carpeta de trabajo " + os::pathToUtf8(carpeta) +
                       " no es una carpeta: hay un archivo con ese nombre");
  std::vector<fs::path> faltan;
  // Walks upward with symlink_status, so a dangling link counts as present. Each missing path is
  // collected innermost first, and the walk stops at the first existing path or at the root.
  for (fs::path p = carpeta; !p.empty() && !fs::exists(fs::symlink_status(p, ec));) {
    faltan.push_back(p);
    const fs::path arriba = p.parent_path();
    if (arriba == p) break;
    p = arriba;
  }
  archivos.crearCarpeta(carpeta);
  // creadas_ is set only after crearCarpeta returns, so a throw from it leaves nothing for the
  // destructor to remove.
  creadas_ = std::move(faltan);
}

CarpetaTrabajoCreada::~CarpetaTrabajoCreada() {
  // Without following links, and only while empty: what someone else put there stays.
  for (const fs::path& p : creadas_) {
    std::error_code ec;
    // Stops at the first path that is not an empty real folder. The folders above it then hold
    // that one, so they are not empty either.
    if (!fs::is_directory(fs::symlink_status(p, ec)) || !fs::is_empty(p, ec) || ec) return;
    if (!fs::remove(p, ec)) return;
  }
}

}  // namespace tov

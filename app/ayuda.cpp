#include "app/ayuda.h"

#include <system_error>

#include "base/errores.h"
#include "base/plataforma.h"

namespace tov {

std::vector<std::filesystem::path> candidatosAyuda(const std::filesystem::path& carpeta,
                                                   SistemaAyuda sistema) {
  std::vector<std::filesystem::path> rutas = {carpeta / kArchivoAyuda};
  if (sistema == SistemaAyuda::Windows) {
    rutas.push_back(carpeta / kAyudaPropiaChm);
    // The installer puts documents in a folder of their own, since the host's folder may hold
    // files of the same names; the zip keeps the page beside the program.
    rutas.push_back(carpeta / "transorvant-doc" / kAyudaPropiaHtml);
    rutas.push_back(carpeta / kAyudaPropiaHtml);
  } else {
    // Installed: /usr/bin/transorvant and /usr/share/transorvant/ayuda.html; built: beside it.
    rutas.push_back(carpeta.parent_path() / "share" / "transorvant" / kAyudaPropiaHtml);
    rutas.push_back(carpeta / kAyudaPropiaHtml);
  }
  return rutas;
}

std::optional<std::filesystem::path> archivoAyuda(const std::filesystem::path& carpeta,
                                                  SistemaAyuda sistema) {
  for (const std::filesystem::path& ruta : candidatosAyuda(carpeta, sistema)) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(ruta, ec)) return ruta;
  }
  return std::nullopt;
}

std::filesystem::path ayudaQueAbrir(const std::filesystem::path& carpeta, SistemaAyuda sistema) {
  if (auto ruta = archivoAyuda(carpeta, sistema)) return *ruta;
  throw Error("No se encuentra la ayuda: no hay " + std::string(kArchivoAyuda) +
              " ni la ayuda de TransOrvantVeluna junto al programa, en " + os::pathToUtf8(carpeta) +
              ". Vuelva a instalar el programa para recuperarla.");
}

}  // namespace tov

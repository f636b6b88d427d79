/*
 * Runs one conversion request: checks that the document is a regular file, converts it into the
 * work folder on the real file system while gathering the table changes, and warns when the Wine
 * prefix had to be newly made.
 */
#include "centre_to_timetable/bexportar.h"

#include <system_error>

#include "base/carpeta_trabajo.h"
#include "base/plataforma.h"
#include "base/sistema_archivos.h"
#include "centre_to_timetable/conversion.h"

namespace tov {

std::optional<ResultadoEjecucion> faltaEntrada(const SolicitudExportar& solicitud) {
  std::error_code ec;
  // An empty path counts as missing, and so does any error from is_regular_file, which then
  // returns false.
  if (!solicitud.documento.empty() && std::filesystem::is_regular_file(solicitud.documento, ec))
    return std::nullopt;
  return resultadoSinEntrada("No existe archivo", solicitud.documento);
}

ResultadoEjecucion exportar(const SolicitudExportar& solicitud) {
  if (auto falta = faltaEntrada(solicitud)) return std::move(*falta);
  // Looked at before the run creates the folder.
  const std::filesystem::path prefijo = prefijoWineNuevo(solicitud.carpetaTrabajo);
  Cambios cambios;
  const Conversion conversion{solicitud.carpetaTrabajo, SistemaArchivos::real(), nullptr, &cambios,
                              solicitud.tablasAnteriores};
  Informe informe = convertirCentro(solicitud.documento, conversion);
  // A non-empty prefix, taken before the conversion ran, means that Wine folder did not exist yet.
  if (!prefijo.empty())
    informe.avisar("prefijo_wine_nuevo",
                   "La carpeta de Wine " + os::pathToUtf8(prefijo) +
                       " no existía: compruebe WINEPREFIX, porque un Orvantis que use otra no "
                       "verá estas tablas");
  ResultadoEjecucion r = resultadoCompletado(std::move(informe), solicitud.documento);
  r.cambios = std::move(cambios);
  return r;
}

}  // namespace tov

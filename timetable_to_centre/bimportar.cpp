/*
 * Runs the way back in one call: an input check, then the result document, then the optional
 * timetable pages. faltaEntrada runs first, so when an input is missing nothing is written.
 * exportarSolucion fills the week data only when pages were asked for, and a failure while writing
 * pages becomes a warning in the report rather than an exception.
 */
#include "timetable_to_centre/bimportar.h"

#include <exception>
#include <system_error>

#include "base/plataforma.h"
#include "base/sistema_archivos.h"
#include "timetable_to_centre/exportacion_solucion.h"
#include "timetable_to_centre/paginas_horario.h"

namespace tov {

// When an input is missing but the document is a regular file, the missing one is SOLUC.DBF in the
// work folder; otherwise the document path is named. Passing error_code keeps is_regular_file from
// throwing.
std::optional<ResultadoEjecucion> faltaEntrada(const SolicitudImportar& solicitud) {
  if (existeEntradaSolucion(solicitud.documento, solicitud.carpetaTrabajo)) return std::nullopt;
  std::error_code ec;
  const bool hayDocumento =
      !solicitud.documento.empty() && std::filesystem::is_regular_file(solicitud.documento, ec);
  return resultadoSinEntrada("No existe archivo XML o Solución.",
                             hayDocumento ? solicitud.carpetaTrabajo / "SOLUC.DBF" : solicitud.documento);
}

// When salida is empty, the destination comes from rutaResultado(documento). horario stays empty
// when no pages were asked for or writing them failed.
ResultadoEjecucion importar(const SolicitudImportar& solicitud) {
  if (auto falta = faltaEntrada(solicitud)) return std::move(*falta);
  const std::filesystem::path destino =
      solicitud.salida.empty() ? rutaResultado(solicitud.documento) : solicitud.salida;
  const std::filesystem::path& paginas = solicitud.paginas;
  DatosHorario semana;
  Informe informe = exportarSolucion(solicitud.documento, solicitud.carpetaTrabajo,
                                     SistemaArchivos::real(), destino,
                                     paginas.empty() ? nullptr : &semana);
  std::filesystem::path horario;
  if (!paginas.empty()) {
    // The document is written by now: pages that cannot be written do not undo the run.
    try {
      horario = escribirPaginasHorario(paginas, semana, SistemaArchivos::real());
    } catch (const std::exception& e) {
      informe.avisar("horario_no_escrito", "Las páginas del horario no se han escrito en " +
                                               os::pathToUtf8(paginas) + ": " + e.what());
    }
  }
  return resultadoCompletado(std::move(informe), solicitud.documento, destino, horario);
}

}  // namespace tov

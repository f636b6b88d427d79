#include "timetable_to_centre/bimportar.h"

#include <exception>

#include "base/plataforma.h"
#include "base/sistema_archivos.h"
#include "timetable_to_centre/exportacion_solucion.h"
#include "timetable_to_centre/paginas_horario.h"

namespace tov {

ResultadoEjecucion BImportarClick(EstadoPrograma& estado, Interfaz& ui,
                                  const std::filesystem::path& salida) {
  ui.mostrarMensaje(
      "Deberá Abrir el fichero XML de LUMBRA-Zetra,\r\n"
      "desde el cual realizó la Importación a Orvantis");
  // A cancelled dialog keeps the document chosen earlier by either run.
  if (auto elegido = ui.elegirArchivo(estado.FicheroXML)) estado.FicheroXML = *elegido;
  if (!existeEntradaSolucion(estado.FicheroXML, estado.carpetaTrabajo)) {
    // The document when it is the one missing, otherwise the host's solution.
    std::error_code ec;
    const bool hayDocumento =
        !estado.FicheroXML.empty() && std::filesystem::is_regular_file(estado.FicheroXML, ec);
    return terminarSinEntrada(estado, ui, "No existe archivo XML o Solución.",
                              hayDocumento ? estado.carpetaTrabajo / "SOLUC.DBF" : estado.FicheroXML);
  }
  const std::filesystem::path destino = salida.empty() ? rutaResultado(estado.FicheroXML) : salida;
  const std::filesystem::path paginas = ui.carpetaHorario();
  Informe informe;
  std::filesystem::path horario;
  {
    // Errors leave through here with the pointer restored and the status unchanged.
    CursorOcupado cursor(ui);
    DatosHorario semana;
    informe = exportarSolucion(estado.FicheroXML, estado.carpetaTrabajo, SistemaArchivos::real(),
                               destino, paginas.empty() ? nullptr : &semana);
    if (!paginas.empty()) {
      semana.resumenInforme = informe.resumen();
      // The document is written by now: pages that cannot be written do not undo the run.
      try {
        horario = escribirPaginasHorario(paginas, semana, SistemaArchivos::real());
      } catch (const std::exception& e) {
        informe.avisar("horario_no_escrito", "Las páginas del horario no se han escrito en " +
                                                 os::pathToUtf8(paginas) + ": " + e.what());
      }
    }
  }
  return terminarCompletado(estado, ui, "importar", std::move(informe),
                            "Documento escrito: " + os::pathToUtf8(destino), destino, horario);
}

}  // namespace tov

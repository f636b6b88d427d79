#include "timetable_to_centre/bimportar.h"

#include "base/sistema_archivos.h"
#include "timetable_to_centre/exportacion_solucion.h"

namespace tov {

ResultadoEjecucion BImportarClick(EstadoPrograma& estado, Interfaz& ui,
                                  const std::filesystem::path& salida) {
  ui.mostrarMensaje(
      "Deberá Abrir el fichero XML de LUMBRA-Zetra,\r\n"
      "desde el cual realizó la Importación a Orvantis");
  // A cancelled dialog keeps the document chosen earlier by either run.
  if (auto elegido = ui.elegirArchivo(estado.FicheroXML)) estado.FicheroXML = *elegido;
  if (!existeEntradaSolucion(estado.FicheroXML, estado.carpetaTrabajo))
    return terminarSinEntrada(estado, ui, "No existe archivo XML o Solución.");
  const std::filesystem::path destino = salida.empty() ? rutaResultado(estado.FicheroXML) : salida;
  Informe informe;
  {
    // Errors leave through here with the pointer restored and the status unchanged.
    CursorOcupado cursor(ui);
    informe = exportarSolucion(estado.FicheroXML, estado.carpetaTrabajo, SistemaArchivos::real(),
                               destino);
  }
  return terminarCompletado(estado, ui, std::move(informe), destino);
}

}  // namespace tov

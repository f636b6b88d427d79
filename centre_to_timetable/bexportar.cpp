#include "centre_to_timetable/bexportar.h"

#include <system_error>

#include "base/carpeta_trabajo.h"
#include "base/plataforma.h"
#include "base/sistema_archivos.h"
#include "centre_to_timetable/conversion.h"

namespace tov {

ResultadoEjecucion BExportarClick(EstadoPrograma& estado, Interfaz& ui) {
  if (auto elegido = ui.elegirArchivo(estado.FicheroXML)) estado.FicheroXML = *elegido;
  std::error_code ec;
  if (estado.FicheroXML.empty() || !std::filesystem::is_regular_file(estado.FicheroXML, ec))
    return terminarSinEntrada(estado, ui, "No existe archivo", estado.FicheroXML);
  const std::filesystem::path prefijo = prefijoWineNuevo(estado.carpetaTrabajo);
  Informe informe;
  {
    CursorOcupado cursor(ui);
    const Conversion conversion{estado.carpetaTrabajo, SistemaArchivos::real()};
    informe = convertirCentro(estado.FicheroXML, conversion, estado.ListaCodigos,
                              estado.ListaNombres, estado.ListBoxPlanti);
  }
  if (!prefijo.empty())
    informe.avisar("prefijo_wine_nuevo",
                   "La carpeta de Wine " + os::pathToUtf8(prefijo) +
                       " no existía: compruebe WINEPREFIX, porque un Orvantis que use otra no "
                       "verá estas tablas");
  return terminarCompletado(estado, ui, "exportar", std::move(informe),
                            "Tablas escritas en " + os::pathToUtf8(estado.carpetaTrabajo));
}

}  // namespace tov

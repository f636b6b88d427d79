#include "centre_to_timetable/conversion.h"

#include <system_error>

#include "base/errores.h"
#include "base/sistema_archivos.h"
#include "base/bloqueo_carpeta.h"
#include "base/carpeta_trabajo.h"
#include "base/sustitucion_tablas.h"
#include "centre_to_timetable/cambios_tablas.h"
#include "formats/documento_xml.h"

namespace fs = std::filesystem;

namespace tov {

namespace {

// What the builders note down for each other during one run.
struct ListasDeLaConversion {
  ListaCatalogo ListaCodigos;
  ListaCatalogo ListaNombres;
  std::vector<std::string> ListBoxPlanti;
};

}  // namespace

Informe convertirCentro(const fs::path& xml, const Conversion& conversion) {
  ListasDeLaConversion listas;
  return convertirCentro(xml, conversion, listas.ListaCodigos, listas.ListaNombres,
                         listas.ListBoxPlanti);
}

Informe convertirCentro(const fs::path& xml, const Conversion& conversion,
                        ListaCatalogo& ListaCodigos, ListaCatalogo& ListaNombres,
                        std::vector<std::string>& ListBoxPlanti) {
  SistemaArchivos& archivos = conversion.archivos;
  const auto& generadores =
      conversion.generadores ? *conversion.generadores : generadoresDeLaConversion();

  // A document that cannot be used stops the run before anything is touched. The builders
  // read elements and attributes only: the text between them is not built.
  XmlDocument DocXML = XmlDocument::load(xml, XmlDocument::Keep::Elements);

  CarpetaTrabajoCreada carpeta(conversion.carpeta, archivos);
  BloqueoCarpeta bloqueo(conversion.carpeta);
  Informe informe;
  bloqueo.informar(informe);
  SustitucionTablas sustitucion(conversion.carpeta, archivos, informe);

  ListaCodigos.vaciar();
  ListaNombres.vaciar();
  Contexto ctx{DocXML, sustitucion.nuevo(), ListaCodigos, ListaNombres, ListBoxPlanti, informe,
               archivos};
  for (const auto& g : generadores) g.generar(ctx);

  if (conversion.cambios) {
    // The tables the builders kept are compared as they hold them, not read again.
    std::map<std::string, std::string, std::less<>> escritas;
    for (auto& [nombre, tabla] : ctx.tablas)
      if (auto bytes = std::move(tabla).takeBytes()) escritas.emplace(nombre, std::move(*bytes));
    *conversion.cambios = compararTablas(
        conversion.anteriores.empty() ? conversion.carpeta : conversion.anteriores,
        sustitucion.nuevo(), std::move(escritas));
  }
  sustitucion.confirmar();
  carpeta.conservar();
  return informe;
}

}  // namespace tov

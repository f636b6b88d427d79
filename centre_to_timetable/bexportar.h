// The run of the first direction as one call: from the school's XML document to the work
// tables. The shells ask the user and show the result; errors leave as exceptions.
#pragma once
#include <filesystem>
#include <optional>

#include "base/fin_de_ejecucion.h"

namespace tov {

struct SolicitudExportar {
  std::filesystem::path documento;       // the centre document to convert
  std::filesystem::path carpetaTrabajo;  // where the tables go, created when missing
  // The folder whose tables the new ones are compared with; empty: the work folder. A dry
  // run writes into a folder of its own and compares with the real one.
  std::filesystem::path tablasAnteriores = {};
};

// Nothing when the document is there; otherwise the "no input" result naming it.
std::optional<ResultadoEjecucion> faltaEntrada(const SolicitudExportar& solicitud);

// Converts the document, or returns the "no input" result without touching anything.
ResultadoEjecucion exportar(const SolicitudExportar& solicitud);

}  // namespace tov

// The run of the way back as one call: from the solved timetable SOLUC to an XML document.
// The shells ask the user and show the result; errors leave as exceptions.
#pragma once
#include <filesystem>
#include <optional>

#include "base/fin_de_ejecucion.h"

namespace tov {

struct SolicitudImportar {
  std::filesystem::path documento;       // the centre document the tables came from
  std::filesystem::path carpetaTrabajo;  // holds SOLUC and the tables of the first direction
  // Where the result document goes; empty: beside the document, named ResultadoOrvant<name>.
  std::filesystem::path salida;
  // Where the solved week's pages go; empty: no pages.
  std::filesystem::path paginas;
};

// Nothing when the document and SOLUC are there; otherwise the "no input" result naming the
// document when it is the one missing, else SOLUC.
std::optional<ResultadoEjecucion> faltaEntrada(const SolicitudImportar& solicitud);

// Writes the result document (and the pages, when asked), or returns the "no input" result
// without touching anything.
ResultadoEjecucion importar(const SolicitudImportar& solicitud);

}  // namespace tov

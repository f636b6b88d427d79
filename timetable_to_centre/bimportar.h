// The click on BImportar: from the solved timetable SOLUC back to an XML document. The window
// and the command line both run it; errors leave as exceptions for the shell to report.
#pragma once
#include <filesystem>

#include "base/estado_programa.h"
#include "base/fin_de_ejecucion.h"
#include "base/interfaz.h"

namespace tov {

// `salida` is where the result document goes; empty: beside the document, named
// ResultadoOrvant<name>.
ResultadoEjecucion BImportarClick(EstadoPrograma& estado, Interfaz& ui,
                                  const std::filesystem::path& salida = {});

}  // namespace tov

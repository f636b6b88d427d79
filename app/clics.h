// The clicks on BExportar and BImportar: the window asks for the document, calls the core's
// run and shows its result; in host mode it keeps the status and closes. Qt-free: the
// widgets come through Interfaz, and errors leave as exceptions for the window's error box.
#pragma once
#include <filesystem>
#include <string>

#include "app/estado_programa.h"
#include "app/interfaz.h"
#include "base/fin_de_ejecucion.h"

namespace tov {

ResultadoEjecucion BExportarClick(EstadoPrograma& estado, Interfaz& ui);
ResultadoEjecucion BImportarClick(EstadoPrograma& estado, Interfaz& ui);

// Where a run's report is offered to be saved: "informe-<direccion>-YYYY-MM-DD.txt" beside
// the document, so the report stays with what it speaks of.
std::filesystem::path informePropuesto(const std::filesystem::path& documento,
                                       const std::string& direccion);

}  // namespace tov

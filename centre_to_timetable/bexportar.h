// The click on BExportar: from the school's XML document to the work tables. The window and
// the command line both run it; errors leave as exceptions for the shell to report.
#pragma once
#include "base/estado_programa.h"
#include "base/fin_de_ejecucion.h"
#include "base/interfaz.h"

namespace tov {

ResultadoEjecucion BExportarClick(EstadoPrograma& estado, Interfaz& ui);

}  // namespace tov

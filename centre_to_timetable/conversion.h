// The conversion run: the centre document into a fresh set of work tables, all or nothing.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "base/cambios.h"
#include "base/informe.h"
#include "centre_to_timetable/contexto.h"

namespace tov {

class SistemaArchivos;

struct Generador {
  std::string nombre;
  void (*generar)(Contexto&);
};

// The seven builders in the order the run calls them.
const std::vector<Generador>& generadoresDeLaConversion();

struct Conversion {
  std::filesystem::path carpeta;  // the work folder, created when missing
  SistemaArchivos& archivos;      // every write, move and removal of the run
  const std::vector<Generador>* generadores = nullptr;  // nullptr: the seven builders
  // When given, filled with what the new tables change in the old ones, compared just before
  // they are replaced: those of `anteriores`, or of the work folder when it is empty.
  Cambios* cambios = nullptr;
  std::filesystem::path anteriores = {};
};

// The run with lists of its own: the catalogue lists and the session templates live as long
// as the run and no longer.
Informe convertirCentro(const std::filesystem::path& xml, const Conversion& conversion);

// Loads the document, empties the catalogue lists, runs the builders into a staging folder
// inside the work folder and, when all have finished, puts their tables in place of the old
// ones. Any error leaves the work folder exactly as it was and is thrown.
Informe convertirCentro(const std::filesystem::path& xml, const Conversion& conversion,
                        ListaCatalogo& ListaCodigos, ListaCatalogo& ListaNombres,
                        std::vector<std::string>& ListBoxPlanti);

}  // namespace tov

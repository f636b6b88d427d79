// The command-line tool run in-process, with what it printed and its exit status.
#pragma once
#include <sstream>
#include <string>
#include <vector>

#include "cli/orden.h"

namespace tov::prueba {

struct ResultadoCli {
  int estado;
  std::string out, err;
};

inline ResultadoCli ordenCli(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  int estado = ejecutarOrden(args, out, err);
  return {estado, out.str(), err.str()};
}

// The rows of `tabla --json`: one a line, each an array.
inline std::vector<std::string> filasJson(const std::string& salida) {
  std::vector<std::string> filas;
  std::istringstream in(salida);
  for (std::string linea; std::getline(in, linea);) {
    if (linea.empty() || linea[0] != '[') continue;
    if (linea.back() == ',') linea.pop_back();
    filas.push_back(linea);
  }
  return filas;
}

}  // namespace tov::prueba

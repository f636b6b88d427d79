// transorvant-cli tabla on the seven work tables of a real export of the test school, checked
// against what Free Pascal's TDbf, an independent dBase engine, lists of the same files.
#include <gtest/gtest.h>

#include <sstream>

#include "apoyo/carpeta_temporal.h"
#include "apoyo/orden_cli.h"
#include "apoyo/salida_de_orden.h"
#include "cli/json.h"
#include "formats/windows1252.h"

namespace fs = std::filesystem;
using namespace tov;
using namespace tov::prueba;

namespace {

// The level, the "campos" array and the rows as the JSON answer must give them, built from
// the TDbf listing: "nivel N", "campo NAME TYPE WIDTH DECIMALS" lines, then "fila" and one
// "NAME=value" line per field (value empty when null, logicals T/F, text in Windows-1252).
struct SegunTdbf {
  std::string nivel;
  std::string campos;
  std::vector<std::string> filas;
};

std::string valorJson(char tipo, const std::string& v) {
  if (v.empty()) return "null";
  switch (tipo) {
    case 'L': return v == "T" ? "true" : "false";
    case 'N': case 'F': case 'I': case '+': case 'O': return v;
    default: return json::cadena(windows1252ToUtf8(v));
  }
}

SegunTdbf segunTdbf(const std::string& listado) {
  SegunTdbf s;
  std::vector<char> tipos;
  std::istringstream in(listado);
  std::string linea, fila;
  std::size_t campo = 0;
  const auto cerrarFila = [&] {
    if (!fila.empty()) s.filas.push_back(fila + "]");
  };
  while (std::getline(in, linea)) {
    std::istringstream palabras(linea);
    std::string primera;
    palabras >> primera;
    if (primera == "nivel") {
      palabras >> s.nivel;
    } else if (primera == "campo") {
      std::string nombre, tipo, ancho, decimales;
      palabras >> nombre >> tipo >> ancho >> decimales;
      s.campos += std::string(s.campos.empty() ? "[" : ",") + "{\"nombre\":" + json::cadena(nombre) +
                  ",\"tipo\":" + json::cadena(tipo) + ",\"ancho\":" + ancho +
                  ",\"decimales\":" + decimales + "}";
      tipos.push_back(tipo.at(0));
    } else if (linea == "fila") {
      cerrarFila();
      fila = "[";
      campo = 0;
    } else {
      const std::string valor = linea.substr(linea.find('=') + 1);
      fila += (campo ? "," : "") + valorJson(tipos.at(campo), valor);
      ++campo;
    }
  }
  cerrarFila();
  s.campos += "]";
  return s;
}

TEST(CliTablaTdbf, LasSieteTablasDeUnaExportacionComoLasListaTdbf) {
#ifndef TOV_LECTOR_TDBF
  GTEST_SKIP() << "fpc no está instalado: no hay lector TDbf";
#else
  CarpetaTemporal dir;
  const fs::path trabajo = dir / "XCAMBIO";
  const ResultadoCli exportar =
      ordenCli({"exportar", std::string(TOV_DATOS) + "/ies_ejemplo.xml", "--carpeta", trabajo.string()});
  ASSERT_EQ(exportar.estado, 0) << exportar.err;
  for (const char* tabla : {"ASIGNOMT", "PROFT", "AULAT", "GRUPOST", "DIASHORAST", "COUNTSES", "ASIGT"}) {
    SCOPED_TRACE(tabla);
    int salida = -1;
    const std::string listado = salidaDeOrden(
        std::string(TOV_LECTOR_TDBF) + " '" + trabajo.string() + "' " + tabla + ".DBF", salida);
    ASSERT_EQ(salida, 0) << listado;
    const SegunTdbf tdbf = segunTdbf(listado);
    EXPECT_FALSE(tdbf.filas.empty()) << "the school fills every table";

    const ResultadoCli r = ordenCli({"tabla", (trabajo / (std::string(tabla) + ".DBF")).string(), "--json"});
    ASSERT_EQ(r.estado, 0) << r.err;
    EXPECT_NE(r.out.find(",\"nivel\":" + tdbf.nivel + ","), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(",\"campos\":" + tdbf.campos + ",\"filas\":["), std::string::npos) << r.out;
    EXPECT_EQ(filasJson(r.out), tdbf.filas);
  }
#endif
}

}  // namespace

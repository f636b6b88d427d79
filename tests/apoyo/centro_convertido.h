// A school taken the whole way: its document converted by the first direction into a
// temporary work folder, so that the tables are exactly what the builders write; then a
// SOLUC placed over them and the way back run with the week gathered for the pages.
#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "apoyo/carpeta_temporal.h"
#include "apoyo/mundo_solucion.h"
#include "base/sistema_archivos.h"
#include "centre_to_timetable/bexportar.h"
#include "formats/tabla_dbase.h"
#include "timetable_to_centre/exportacion_solucion.h"

namespace tov::prueba {

class CentroConvertido {
 public:
  CarpetaTemporal tmp;
  std::filesystem::path trabajo = tmp / "XCAMBIO";
  std::filesystem::path xml = tmp / "centro.xml";
  std::filesystem::path resultado = tmp / "ResultadoOrvantcentro.xml";

  explicit CentroConvertido(const std::string& documento) {
    escribirArchivo(xml, documento);
    if (!exportar({xml, trabajo}).completado) throw std::runtime_error("conversión no hecha");
  }
  explicit CentroConvertido(const std::filesystem::path& documento) {
    std::filesystem::copy_file(documento, xml);
    if (!exportar({xml, trabajo}).completado) throw std::runtime_error("conversión no hecha");
  }

  // One column of a table, row by row, as stored (Windows-1252).
  std::vector<std::string> columna(const std::string& tabla, const std::string& campo) const {
    DbfTable t = DbfTable::open(trabajo, tabla, Access::Shared, SistemaArchivos::real());
    std::vector<std::string> v;
    for (t.first(); !t.eof(); t.next()) v.push_back(t.text(campo));
    t.close();
    return v;
  }
  // The short code a table gave to a school code: `clave` looked up in `campoClave`.
  std::string codigo(const std::string& tabla, const std::string& campoClave,
                     const std::string& clave, const std::string& campo) const {
    const auto claves = columna(tabla, campoClave), codigos = columna(tabla, campo);
    for (std::size_t i = 0; i < claves.size(); ++i)
      if (claves[i] == clave) return codigos[i];
    throw std::runtime_error(tabla + " no tiene " + clave);
  }
  // GRUPOST's code of the k-th group of the document (rows follow the document).
  std::string grupo(std::size_t k) const { return columna("GRUPOST", "ABREV").at(k); }
  std::string materia(const std::string& codigoEscolar) const {
    return codigo("ASIGNOMT", "ABREV_GESTION", codigoEscolar, "COD");
  }

  void soluc(const std::vector<FilaSoluc>& filas) { escribirSoluc(trabajo, filas); }

  // The way back, with the week for the pages.
  Informe volver(DatosHorario& semana) {
    return exportarSolucion(xml, trabajo, SistemaArchivos::real(), resultado, &semana);
  }
};

}  // namespace tov::prueba

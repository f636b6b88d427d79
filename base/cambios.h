// What an export changes in the work tables it replaces: for each table, the rows added,
// removed and changed (which fields, old and new value), by the table's own key. Texts UTF-8.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace tov {

struct CampoCambiado {
  std::string campo;  // the field's name, e.g. "NOMBRE"
  std::string antes;
  std::string despues;
};

// A row as a head of studies knows it: its code and its name.
struct FilaCambiada {
  std::string codigo;
  std::string nombre;
  std::vector<CampoCambiado> campos;  // only for a changed row
};

// How a table's rows are counted in words: "1 profesor nuevo", "2 aulas nuevas".
struct PalabrasTabla {
  std::string_view singular;
  std::string_view plural;
  bool femenino = false;
};

struct CambiosTabla {
  std::string tabla;     // "PROFT"
  std::string clave;     // ASCII, for scripts: "profesores"
  std::string titulo;    // "Profesores"
  PalabrasTabla palabras;  // views of the catalogue's literals
  std::vector<FilaCambiada> nuevas;
  std::vector<FilaCambiada> quitadas;
  std::vector<FilaCambiada> cambiadas;

  bool vacia() const { return nuevas.empty() && quitadas.empty() && cambiadas.empty(); }
};

// An old table that could not be compared, and why.
struct TablaIlegible {
  std::string tabla;
  std::string motivo;
};

struct Cambios {
  enum class Estado {
    SinComparar,         // a run that replaces no tables (the way back)
    PrimeraExportacion,  // the folder held none of the tables
    Comparadas,
  };
  Estado estado = Estado::SinComparar;
  std::vector<CambiosTabla> tablas;  // in the order the host's user meets them
  std::vector<TablaIlegible> ilegibles;

  // "Cambios respecto a las tablas anteriores: 1 profesor menos, 1 aula nueva"; on a first
  // export, that there was nothing to compare with; empty when not compared.
  std::string resumen() const;
  // The section for the details and the saved report: the summary, then every table with
  // changes. Without `completa`, each list stops after a few rows with how many more there
  // are. Empty when not compared.
  std::string seccion(bool completa) const;

  static constexpr std::size_t kFilasEnDetalles = 20;
};

}  // namespace tov

#include "centre_to_timetable/cambios_tablas.h"

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/errores.h"
#include "base/plataforma.h"
#include "base/texto_ascii.h"
#include "formats/dbase_listado.h"

namespace fs = std::filesystem;

namespace tov {
namespace {

struct Descripcion {
  const char* tabla;
  const char* clave;
  const char* titulo;
  PalabrasTabla palabras;
  std::vector<const char*> campoClave;  // the fields whose values, together, name a row
  const char* campoNombre;               // nullptr: the name is made from other tables
};

// In the order a head of studies checks them: people and places, then what is taught.
const std::vector<Descripcion>& descripciones() {
  static const std::vector<Descripcion> d = {
      {"PROFT", "profesores", "Profesores", {"profesor", "profesores", false}, {"ABREV"}, "NOMBRE"},
      {"AULAT", "aulas", "Aulas", {"aula", "aulas", true}, {"ABREV"}, "NOMBRE"},
      {"GRUPOST", "grupos", "Grupos", {"grupo", "grupos", false}, {"ABREV"}, "DESCRIP"},
      {"ASIGNOMT", "materias", "Materias y actividades", {"materia", "materias", true}, {"COD"},
       "NOMBRE"},
      {"DIASHORAST", "sesiones", "Sesiones de la semana", {"sesión", "sesiones", true}, {"DIHO"},
       nullptr},
      {"ASIGT", "cargas", "Materias de cada grupo", {"carga", "cargas", true}, {"CGRUP", "CASIG"},
       nullptr},
  };
  return d;
}

// A table's rows that are not deleted, every value as text, and where each key is.
struct Leida {
  std::vector<std::string> campos;
  std::vector<std::vector<std::string>> filas;
  std::vector<std::string> claves;  // per row; a repeated key gets " #2", " #3"...
  std::unordered_map<std::string, std::size_t> indice;

  std::optional<std::size_t> campo(std::string_view nombre) const {
    for (std::size_t i = 0; i < campos.size(); ++i)
      if (asciiEqualNoCase(campos[i], nombre)) return i;
    return std::nullopt;
  }
  std::string valor(std::size_t fila, std::string_view nombre) const {
    const auto c = campo(nombre);
    return c ? filas[fila][*c] : std::string();
  }
  // The value of `nombre` in the row whose key is `clave`; empty when there is none.
  std::string buscar(const std::string& clave, std::string_view nombre) const {
    const auto it = indice.find(clave);
    return it == indice.end() ? std::string() : valor(it->second, nombre);
  }
};

Leida leer(const fs::path& archivo, const Descripcion& d) {
  const dbase::DbfListing t = dbase::DbfListing::open(archivo);
  Leida l;
  for (std::size_t f = 0; f < t.fields().size(); ++f) l.campos.push_back(t.fieldName(f));
  std::vector<std::size_t> clave;
  for (const char* c : d.campoClave) {
    const auto i = l.campo(c);
    if (!i) throw ErrorTabla("La tabla " + os::pathToUtf8(archivo) + " no tiene el campo " + c);
    clave.push_back(*i);
  }
  l.filas.reserve(t.records());
  l.claves.reserve(t.records());
  l.indice.reserve(t.records());
  for (std::size_t r = 0; r < t.records(); ++r) {
    if (t.deleted(r)) continue;
    std::vector<std::string> fila;
    fila.reserve(l.campos.size());
    for (std::size_t f = 0; f < l.campos.size(); ++f) fila.push_back(t.value(r, f).text);
    std::string k;
    for (std::size_t i = 0; i < clave.size(); ++i) k += (i ? "/" : "") + fila[clave[i]];
    // A key the host repeated: its rows are paired in file order.
    std::string unica = k;
    for (int n = 2; l.indice.count(unica); ++n) unica = k + " #" + std::to_string(n);
    l.indice.emplace(unica, l.filas.size());
    l.claves.push_back(std::move(unica));
    l.filas.push_back(std::move(fila));
  }
  return l;
}

// The old tables by bare upper-case name, found in any letter case. The exact name wins when
// the folder holds more than one.
std::unordered_map<std::string, fs::path> tablasEn(const fs::path& carpeta) {
  std::unordered_map<std::string, fs::path> encontradas;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(carpeta, ec)) {
    const std::string nombre = os::pathToUtf8(e.path().filename());
    for (const Descripcion& d : descripciones()) {
      const std::string exacto = std::string(d.tabla) + ".DBF";
      if (!asciiEqualNoCase(nombre, exacto)) continue;
      auto [it, nueva] = encontradas.emplace(d.tabla, e.path());
      if (!nueva && nombre == exacto) it->second = e.path();
    }
  }
  return encontradas;
}

// The names a head of studies knows, made from the tables read so far.
struct Nombres {
  const Leida* gruposNuevos = nullptr;
  const Leida* gruposAnteriores = nullptr;
  const Leida* materiasNuevas = nullptr;
  const Leida* materiasAnteriores = nullptr;

  static std::string de(const Leida* a, const Leida* b, const std::string& codigo,
                        const char* campo) {
    std::string n = a ? a->buscar(codigo, campo) : std::string();
    if (n.empty() && b) n = b->buscar(codigo, campo);
    return n;
  }
};

std::string nombreFila(const Descripcion& d, const Leida& l, std::size_t fila, const Nombres& n) {
  if (d.campoNombre) return l.valor(fila, d.campoNombre);
  if (std::string_view(d.tabla) == "DIASHORAST") {
    std::string s = l.valor(fila, "TEXTODIA");
    const std::string desde = l.valor(fila, "HORADESDE"), hasta = l.valor(fila, "HORAHASTA");
    if (!desde.empty() || !hasta.empty()) s += (s.empty() ? "" : " ") + desde + "-" + hasta;
    return s;
  }
  // ASIGT: "Matemáticas en 1º ESO A", each part its code when its table has no name for it.
  const std::string materia = l.valor(fila, "CASIG"), grupo = l.valor(fila, "CGRUP");
  std::string nm = Nombres::de(n.materiasNuevas, n.materiasAnteriores, materia, "NOMBRE");
  std::string ng = Nombres::de(n.gruposNuevos, n.gruposAnteriores, grupo, "DESCRIP");
  return (nm.empty() ? materia : nm) + " en " + (ng.empty() ? grupo : ng);
}

CambiosTabla comparar(const Descripcion& d, const Leida& nueva, const Leida& anterior,
                      const Nombres& nombres) {
  CambiosTabla c{d.tabla, d.clave, d.titulo, d.palabras, {}, {}, {}};
  // Fields both layouts have, the key's aside: the host may add or drop some.
  std::vector<std::pair<std::size_t, std::size_t>> comunes;
  for (std::size_t f = 0; f < nueva.campos.size(); ++f) {
    bool esClave = false;
    for (const char* k : d.campoClave) esClave |= asciiEqualNoCase(nueva.campos[f], k);
    if (esClave) continue;
    if (const auto g = anterior.campo(nueva.campos[f])) comunes.emplace_back(f, *g);
  }
  const auto fila = [&](const Leida& l, std::size_t i) {
    return FilaCambiada{l.claves[i], nombreFila(d, l, i, nombres), {}};
  };
  std::vector<bool> vista(anterior.filas.size(), false);
  for (std::size_t i = 0; i < nueva.filas.size(); ++i) {
    const auto it = anterior.indice.find(nueva.claves[i]);
    if (it == anterior.indice.end()) {
      c.nuevas.push_back(fila(nueva, i));
      continue;
    }
    vista[it->second] = true;
    const auto& antes = anterior.filas[it->second];
    const auto& despues = nueva.filas[i];
    std::vector<CampoCambiado> campos;
    for (const auto& [f, g] : comunes)
      if (despues[f] != antes[g]) campos.push_back({nueva.campos[f], antes[g], despues[f]});
    if (campos.empty()) continue;
    FilaCambiada cambiada = fila(nueva, i);
    cambiada.campos = std::move(campos);
    c.cambiadas.push_back(std::move(cambiada));
  }
  for (std::size_t j = 0; j < anterior.filas.size(); ++j)
    if (!vista[j]) c.quitadas.push_back(fila(anterior, j));
  return c;
}

}  // namespace

Cambios compararTablas(const fs::path& anteriores, const fs::path& nuevas) {
  Cambios cambios;
  const auto encontradas = tablasEn(anteriores);
  if (encontradas.empty()) {
    cambios.estado = Cambios::Estado::PrimeraExportacion;
    return cambios;
  }
  cambios.estado = Cambios::Estado::Comparadas;
  // Kept while the later tables are named from them.
  std::unordered_map<std::string, Leida> nuevasLeidas, anterioresLeidas;
  Nombres nombres;
  for (const Descripcion& d : descripciones()) {
    Leida nueva, anterior;
    try {
      nueva = leer(nuevas / (std::string(d.tabla) + ".DBF"), d);
      if (const auto it = encontradas.find(d.tabla); it != encontradas.end()) {
        std::error_code ec;
        // Read-only, but still never through a link: its target is not the run's to read.
        if (fs::is_symlink(fs::symlink_status(it->second, ec)))
          throw ErrorTabla("La tabla " + os::pathToUtf8(it->second) +
                           " es un enlace: no se ha seguido");
        anterior = leer(it->second, d);
      }
      // A table missing from a folder that holds others is compared as empty: every row new.
    } catch (const std::exception& e) {
      cambios.ilegibles.push_back({d.tabla, e.what()});
      continue;
    }
    cambios.tablas.push_back(comparar(d, nueva, anterior, nombres));
    const std::string tabla = d.tabla;
    if (tabla == "GRUPOST" || tabla == "ASIGNOMT") {
      const Leida* n = &(nuevasLeidas[tabla] = std::move(nueva));
      const Leida* a = &(anterioresLeidas[tabla] = std::move(anterior));
      (tabla == "GRUPOST" ? nombres.gruposNuevos : nombres.materiasNuevas) = n;
      (tabla == "GRUPOST" ? nombres.gruposAnteriores : nombres.materiasAnteriores) = a;
    }
  }
  return cambios;
}

}  // namespace tov

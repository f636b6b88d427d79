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
  // The fields whose values, together, name a row: the first choice both tables have.
  std::vector<std::vector<const char*>> claves;
  const char* campoNombre;  // nullptr: the name is made from other tables
};

// In the order a head of studies checks them: people and places, then what is taught.
const std::vector<Descripcion>& descripciones() {
  static const std::vector<Descripcion> d = {
      {"PROFT", "profesores", "Profesores", {"profesor", "profesores", false}, {{"ABREV"}}, "NOMBRE"},
      {"AULAT", "aulas", "Aulas", {"aula", "aulas", true}, {{"ABREV"}}, "NOMBRE"},
      {"GRUPOST", "grupos", "Grupos", {"grupo", "grupos", false}, {{"ABREV"}}, "DESCRIP"},
      {"ASIGNOMT", "materias", "Materias y actividades", {"materia", "materias", true}, {{"COD"}},
       "NOMBRE"},
      {"DIASHORAST", "sesiones", "Sesiones de la semana", {"sesión", "sesiones", true}, {{"DIHO"}},
       nullptr},
      // CGRUP keeps only four characters of the group's code, so that groups 1ESOA and 1ESOB
      // share it; ASIG_GESTION keeps it whole.
      {"ASIGT", "cargas", "Materias de cada grupo", {"carga", "cargas", true},
       {{"ASIG_GESTION", "CASIG"}, {"CGRUP", "CASIG"}}, nullptr},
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
};

bool tieneCampo(const dbase::DbfListing& t, std::string_view nombre) {
  for (std::size_t f = 0; f < t.fields().size(); ++f)
    if (asciiEqualNoCase(t.fieldName(f), nombre)) return true;
  return false;
}

// The first choice of key whose fields both tables have. ErrorTabla naming the old table and
// the field it lacks when there is none.
const std::vector<const char*>& elegirClave(const Descripcion& d, const dbase::DbfListing& nueva,
                                            const dbase::DbfListing* anterior) {
  for (const auto& clave : d.claves) {
    bool sirve = true;
    for (const char* c : clave)
      sirve = sirve && tieneCampo(nueva, c) && (!anterior || tieneCampo(*anterior, c));
    if (sirve) return clave;
  }
  const dbase::DbfListing& falta = anterior ? *anterior : nueva;
  for (const char* c : d.claves.back())
    if (!tieneCampo(falta, c))
      throw ErrorTabla("La tabla " + os::pathToUtf8(falta.file()) + " no tiene el campo " + c);
  throw ErrorTabla("La tabla " + os::pathToUtf8(falta.file()) + " no tiene los campos de su clave");
}

Leida leer(const dbase::DbfListing& t, const std::vector<const char*>& campoClave) {
  Leida l;
  for (std::size_t f = 0; f < t.fields().size(); ++f) l.campos.push_back(t.fieldName(f));
  std::vector<std::size_t> clave;
  for (const char* c : campoClave) clave.push_back(*l.campo(c));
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

// The first `n` characters of UTF-8 text.
std::string primerosCaracteres(const std::string& texto, std::size_t n) {
  std::size_t i = 0;
  for (std::size_t c = 0; i < texto.size() && c < n; ++c)
    do ++i; while (i < texto.size() && (static_cast<unsigned char>(texto[i]) & 0xC0) == 0x80);
  return texto.substr(0, i);
}

// Names by a code, from the new table first, then the old one; a code two rows share names
// neither.
class Nombres {
 public:
  void anadir(const Leida& l, const std::vector<const char*>& campos, const char* nombre,
              std::size_t ancho = std::string::npos) {
    std::vector<std::optional<std::size_t>> c;
    for (const char* campo : campos) c.push_back(l.campo(campo));
    const auto n = l.campo(nombre);
    if (!n) return;
    std::unordered_map<std::string, std::string> propios;
    for (const auto& fila : l.filas) {
      std::string clave;
      for (const auto& i : c) clave += (i ? primerosCaracteres(fila[*i], ancho) : "") + "\x1F";
      auto [it, nuevo] = propios.emplace(clave, fila[*n]);
      if (!nuevo && it->second != fila[*n]) it->second.clear();
    }
    for (auto& [clave, valor] : propios) nombres_.emplace(clave, std::move(valor));
  }
  std::string buscar(const std::string& clave) const {
    const auto it = nombres_.find(clave);
    return it == nombres_.end() ? std::string() : it->second;
  }

 private:
  std::unordered_map<std::string, std::string> nombres_;
};

// A group by the fields ASIGT and GRUPOST share; a subject by its school code as ASIGT cuts it.
const std::vector<const char*> kCamposGrupo = {"TURNO", "NIVEL", "CURSO", "GRUPO"};
constexpr std::size_t kAnchoCasig = 4;

struct NombresCargas {
  Nombres grupos, materias;
};

std::string nombreFila(const Descripcion& d, const Leida& l, std::size_t fila,
                       const NombresCargas& n) {
  if (d.campoNombre) return l.valor(fila, d.campoNombre);
  if (std::string_view(d.tabla) == "DIASHORAST") {
    std::string s = l.valor(fila, "TEXTODIA");
    const std::string desde = l.valor(fila, "HORADESDE"), hasta = l.valor(fila, "HORAHASTA");
    if (!desde.empty() || !hasta.empty()) s += (s.empty() ? "" : " ") + desde + "-" + hasta;
    return s;
  }
  // ASIGT: "Matemáticas en 1º ESO A", each part its code when no table names it alone.
  const std::string materia = l.valor(fila, "CASIG");
  std::string grupo = l.valor(fila, "ASIG_GESTION");
  if (grupo.empty()) grupo = l.valor(fila, "CGRUP");
  std::string claveGrupo;
  for (const char* c : kCamposGrupo) claveGrupo += l.valor(fila, c) + "\x1F";
  const std::string nm = n.materias.buscar(materia + "\x1F");
  const std::string ng = n.grupos.buscar(claveGrupo);
  return (nm.empty() ? materia : nm) + " en " + (ng.empty() ? grupo : ng);
}

CambiosTabla comparar(const Descripcion& d, const std::vector<const char*>& clave,
                      const Leida& nueva, const Leida& anterior, const NombresCargas& nombres) {
  CambiosTabla c{d.tabla, d.clave, d.titulo, d.palabras, {}, {}, {}};
  // Fields both layouts have, the key's aside: the host may add or drop some.
  std::vector<std::pair<std::size_t, std::size_t>> comunes;
  for (std::size_t f = 0; f < nueva.campos.size(); ++f) {
    bool esClave = false;
    for (const char* k : clave) esClave |= asciiEqualNoCase(nueva.campos[f], k);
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
  NombresCargas nombres;
  for (const Descripcion& d : descripciones()) {
    Leida nueva, anterior;
    std::vector<const char*> clave;
    try {
      const dbase::DbfListing tablaNueva =
          dbase::DbfListing::open(nuevas / (std::string(d.tabla) + ".DBF"));
      std::optional<dbase::DbfListing> tablaAnterior;
      if (const auto it = encontradas.find(d.tabla); it != encontradas.end()) {
        std::error_code ec;
        // Read-only, but still never through a link: its target is not the run's to read.
        if (fs::is_symlink(fs::symlink_status(it->second, ec)))
          throw ErrorTabla("La tabla " + os::pathToUtf8(it->second) +
                           " es un enlace: no se ha seguido");
        tablaAnterior = dbase::DbfListing::open(it->second);
      }
      // A table missing from a folder that holds others is compared as empty: every row new.
      clave = elegirClave(d, tablaNueva, tablaAnterior ? &*tablaAnterior : nullptr);
      nueva = leer(tablaNueva, clave);
      if (tablaAnterior) anterior = leer(*tablaAnterior, clave);
    } catch (const std::exception& e) {
      cambios.ilegibles.push_back({d.tabla, e.what()});
      continue;
    }
    const std::string_view tabla = d.tabla;
    if (tabla == "GRUPOST") {
      nombres.grupos.anadir(nueva, kCamposGrupo, "DESCRIP");
      nombres.grupos.anadir(anterior, kCamposGrupo, "DESCRIP");
    } else if (tabla == "ASIGNOMT") {
      nombres.materias.anadir(nueva, {"ABREV_GESTION"}, "NOMBRE", kAnchoCasig);
      nombres.materias.anadir(anterior, {"ABREV_GESTION"}, "NOMBRE", kAnchoCasig);
    }
    cambios.tablas.push_back(comparar(d, clave, nueva, anterior, nombres));
  }
  return cambios;
}

}  // namespace tov

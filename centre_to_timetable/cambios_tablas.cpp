#include "centre_to_timetable/cambios_tablas.h"

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/errores.h"
#include "base/plataforma.h"
#include "base/texto_ascii.h"
#include "formats/dbase_listado.h"
#include "formats/dbase_valores.h"
#include "formats/windows1252.h"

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
  const char* campoNombre;  // nullptr: the name is made from other fields or tables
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

constexpr char kSeparador = '\x1F';  // between the parts of a key: no code holds it

std::optional<std::size_t> campoDe(const dbase::DbfListing& t, std::string_view nombre) {
  for (std::size_t f = 0; f < t.fields().size(); ++f)
    if (asciiEqualNoCase(t.fields()[f].name, nombre)) return f;
  return std::nullopt;
}

// A field's value as text (UTF-8); empty when the table has no such field.
std::string valorDe(const dbase::DbfListing& t, std::size_t fila, std::string_view campo) {
  const auto f = campoDe(t, campo);
  return f ? t.value(fila, *f).text : std::string();
}

// One side of a comparison: the table as stored and the fields of its key.
struct Lado {
  dbase::DbfListing tabla;
  std::vector<std::size_t> clave;

  // The key's stored bytes, each part without the blanks around it; short enough to stay in
  // the string itself for every key the run writes.
  void claveDe(std::size_t fila, std::string& k) const {
    k.clear();
    for (std::size_t i = 0; i < clave.size(); ++i) {
      if (i) k += kSeparador;
      k += dbase::trim(tabla.stored(fila, clave[i]));
    }
  }
  // The key as the user reads it: "1ESOA/MAT".
  std::string codigo(std::size_t fila) const {
    std::string k;
    claveDe(fila, k);
    for (char& ch : k)
      if (ch == kSeparador) ch = '/';
    return windows1252ToUtf8(k);
  }
};

// The first choice of key whose fields both tables have. ErrorTabla naming the old table and
// the field it lacks when there is none.
const std::vector<const char*>& elegirClave(const Descripcion& d, const dbase::DbfListing& nueva,
                                            const dbase::DbfListing* anterior) {
  for (const auto& clave : d.claves) {
    bool sirve = true;
    for (const char* c : clave)
      sirve = sirve && campoDe(nueva, c) && (!anterior || campoDe(*anterior, c));
    if (sirve) return clave;
  }
  const dbase::DbfListing& falta = anterior ? *anterior : nueva;
  for (const char* c : d.claves.back())
    if (!campoDe(falta, c))
      throw ErrorTabla("La tabla " + os::pathToUtf8(falta.file()) + " no tiene el campo " + c);
  throw ErrorTabla("La tabla " + os::pathToUtf8(falta.file()) + " no tiene los campos de su clave");
}

Lado lado(dbase::DbfListing tabla, const std::vector<const char*>& campos) {
  Lado l{std::move(tabla), {}};
  for (const char* c : campos) l.clave.push_back(*campoDe(l.tabla, c));
  return l;
}

// The first `n` characters of Windows-1252 text as UTF-8.
std::string primeros(std::string_view texto, std::size_t n) {
  return windows1252ToUtf8(texto.substr(0, std::min(n, texto.size())));
}

// Names by a code, from the new table first, then the old one; a code two rows share with
// different names names neither. Made only when a load is shown.
class Nombres {
 public:
  void anadir(const dbase::DbfListing& t, const std::vector<const char*>& campos,
              const char* nombre, std::size_t ancho = std::string::npos) {
    std::vector<std::optional<std::size_t>> c;
    for (const char* campo : campos) c.push_back(campoDe(t, campo));
    const auto n = campoDe(t, nombre);
    if (!n) return;
    std::unordered_map<std::string, std::string> propios;
    for (std::size_t r = 0; r < t.records(); ++r) {
      if (t.deleted(r)) continue;
      std::string clave;
      for (const auto& i : c)
        clave += (i ? primeros(dbase::trim(t.stored(r, *i)), ancho) : std::string()) + kSeparador;
      std::string valor = t.value(r, *n).text;
      auto [it, nuevo] = propios.emplace(std::move(clave), valor);
      if (!nuevo && it->second != valor) it->second.clear();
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

// What names a load's group and subject: the tables, kept until the loads are compared.
struct FuentesNombres {
  std::vector<const dbase::DbfListing*> grupos, materias;  // new first
  std::optional<Nombres> gruposPorCampos, materiasPorCodigo;

  void preparar() {
    if (gruposPorCampos) return;
    gruposPorCampos.emplace();
    materiasPorCodigo.emplace();
    for (const auto* t : grupos) gruposPorCampos->anadir(*t, kCamposGrupo, "DESCRIP");
    for (const auto* t : materias) materiasPorCodigo->anadir(*t, {"ABREV_GESTION"}, "NOMBRE", kAnchoCasig);
  }
};

std::string nombreFila(const Descripcion& d, const dbase::DbfListing& t, std::size_t fila,
                       FuentesNombres& fuentes) {
  if (d.campoNombre) return valorDe(t, fila, d.campoNombre);
  if (std::string_view(d.tabla) == "DIASHORAST") {
    std::string s = valorDe(t, fila, "TEXTODIA");
    const std::string desde = valorDe(t, fila, "HORADESDE"), hasta = valorDe(t, fila, "HORAHASTA");
    if (!desde.empty() || !hasta.empty()) s += (s.empty() ? "" : " ") + desde + "-" + hasta;
    return s;
  }
  // ASIGT: "Matemáticas en 1º ESO A", each part its code when no table names it alone.
  fuentes.preparar();
  const std::string materia = valorDe(t, fila, "CASIG");
  std::string grupo = valorDe(t, fila, "ASIG_GESTION");
  if (grupo.empty()) grupo = valorDe(t, fila, "CGRUP");
  std::string claveGrupo;
  for (const char* c : kCamposGrupo) {
    const auto f = campoDe(t, c);
    if (f) appendWindows1252AsUtf8(claveGrupo, dbase::trim(t.stored(fila, *f)));
    claveGrupo += kSeparador;
  }
  const std::string nm = fuentes.materiasPorCodigo->buscar(materia + kSeparador);
  const std::string ng = fuentes.gruposPorCampos->buscar(claveGrupo);
  return (nm.empty() ? materia : nm) + " en " + (ng.empty() ? grupo : ng);
}

constexpr std::size_t kNinguna = static_cast<std::size_t>(-1);

// The same key in two rows, each maybe of its own table: part by part, blanks aside.
bool mismaClave(const Lado& a, std::size_t fa, const Lado& b, std::size_t fb) {
  for (std::size_t i = 0; i < a.clave.size(); ++i)
    if (dbase::trim(a.tabla.stored(fa, a.clave[i])) != dbase::trim(b.tabla.stored(fb, b.clave[i])))
      return false;
  return true;
}

std::size_t hashClave(const Lado& l, std::size_t fila) {
  std::size_t h = 0;
  for (std::size_t campo : l.clave)
    h = h * 1000003u ^ std::hash<std::string_view>{}(dbase::trim(l.tabla.stored(fila, campo)));
  return h;
}

// The old rows by key, in one flat table of row numbers (no allocation per row: a big school's
// ASIGT has tens of thousands). A key the host repeated chains its rows in file order, and each
// new row of that key takes the next one not yet taken.
class IndiceAnterior {
 public:
  explicit IndiceAnterior(const Lado& anterior) : l_(anterior) {
    const dbase::DbfListing& t = l_.tabla;
    std::size_t n = 16;
    while (n < 2 * t.records()) n *= 2;
    huecos_.assign(n, kNinguna);
    siguiente_.assign(t.records(), kNinguna);
    turno_.assign(t.records(), kNinguna);
    std::vector<std::size_t> cola(t.records(), kNinguna);
    for (std::size_t r = 0; r < t.records(); ++r) {
      if (t.deleted(r)) continue;
      std::size_t& hueco = buscarHueco(l_, r);
      if (hueco == kNinguna) {
        hueco = r;
        turno_[r] = cola[r] = r;
      } else {
        siguiente_[cola[hueco]] = r;
        cola[hueco] = r;
      }
    }
  }
  // The next old row not yet taken whose key is that of `fila` in `nueva`.
  std::size_t tomar(const Lado& nueva, std::size_t fila, const std::vector<bool>& tomadas) {
    const std::size_t cabeza = buscarHueco(nueva, fila);
    if (cabeza == kNinguna) return kNinguna;
    std::size_t r = turno_[cabeza];
    while (r != kNinguna && tomadas[r]) r = siguiente_[r];
    turno_[cabeza] = r == kNinguna ? kNinguna : siguiente_[r];
    return r;
  }

 private:
  std::size_t& buscarHueco(const Lado& l, std::size_t fila) {
    const std::size_t mascara = huecos_.size() - 1;
    for (std::size_t i = hashClave(l, fila) & mascara;; i = (i + 1) & mascara)
      if (huecos_[i] == kNinguna || mismaClave(l, fila, l_, huecos_[i])) return huecos_[i];
  }
  const Lado& l_;
  std::vector<std::size_t> huecos_;     // a chain's first row, or kNinguna
  std::vector<std::size_t> siguiente_;  // the next row of the same key
  std::vector<std::size_t> turno_;      // per chain's first row, the next row not yet taken
};

CambiosTabla comparar(const Descripcion& d, const Lado& nueva, const Lado* anterior,
                      FuentesNombres& fuentes) {
  CambiosTabla c{d.tabla, d.clave, d.titulo, d.palabras, {}, {}, {}};
  const dbase::DbfListing& tn = nueva.tabla;
  const auto fila = [&](const Lado& l, std::size_t r) {
    return FilaCambiada{l.codigo(r), nombreFila(d, l.tabla, r, fuentes), {}};
  };
  if (!anterior) {
    for (std::size_t r = 0; r < tn.records(); ++r)
      if (!tn.deleted(r)) c.nuevas.push_back(fila(nueva, r));
    return c;
  }
  const dbase::DbfListing& ta = anterior->tabla;
  // Fields both layouts have, the key's aside: the host may add or drop some.
  std::vector<std::pair<std::size_t, std::size_t>> comunes;
  for (std::size_t f = 0; f < tn.fields().size(); ++f) {
    bool esClave = false;
    for (std::size_t k : nueva.clave) esClave |= k == f;
    if (esClave) continue;
    if (const auto g = campoDe(ta, tn.fields()[f].name)) comunes.emplace_back(f, *g);
  }
  // A new export of much the same document writes its rows in the same order: while every old
  // row so far has been paired in its place, the one in the same place is tried first, and the
  // index is made the first time it does not match (from then on, it alone pairs, so that a
  // repeated key keeps its file order).
  std::optional<IndiceAnterior> indice;
  std::vector<bool> emparejada(ta.records(), false);
  for (std::size_t r = 0; r < tn.records(); ++r) {
    if (tn.deleted(r)) continue;
    std::size_t a = r;
    if (indice || a >= ta.records() || ta.deleted(a) || !mismaClave(nueva, r, *anterior, a)) {
      if (!indice) indice.emplace(*anterior);
      a = indice->tomar(nueva, r, emparejada);
    }
    if (a == kNinguna) {
      c.nuevas.push_back(fila(nueva, r));
      continue;
    }
    emparejada[a] = true;
    std::vector<CampoCambiado> campos;
    for (const auto& [f, g] : comunes) {
      // The stored bytes first: equal rows, nearly all of them, are never decoded.
      if (tn.stored(r, f) == ta.stored(a, g)) continue;
      std::string antes = ta.value(a, g).text, despues = tn.value(r, f).text;
      if (antes != despues)
        campos.push_back({windows1252ToUtf8(tn.fields()[f].name), std::move(antes), std::move(despues)});
    }
    if (campos.empty()) continue;
    FilaCambiada cambiada = fila(nueva, r);
    cambiada.campos = std::move(campos);
    c.cambiadas.push_back(std::move(cambiada));
  }
  for (std::size_t a = 0; a < ta.records(); ++a)
    if (!ta.deleted(a) && !emparejada[a]) c.quitadas.push_back(fila(*anterior, a));
  return c;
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

}  // namespace

Cambios compararTablas(const fs::path& anteriores, const fs::path& nuevas,
                       std::map<std::string, std::string, std::less<>> escritas) {
  Cambios cambios;
  const auto encontradas = tablasEn(anteriores);
  if (encontradas.empty()) {
    cambios.estado = Cambios::Estado::PrimeraExportacion;
    return cambios;
  }
  cambios.estado = Cambios::Estado::Comparadas;
  // GRUPOST and ASIGNOMT stay read until the loads are named from them.
  std::deque<dbase::DbfListing> guardadas;
  FuentesNombres fuentes;
  for (const Descripcion& d : descripciones()) {
    std::optional<Lado> nueva, anterior;
    bool igual = false;
    try {
      const fs::path archivoNuevo = nuevas / (std::string(d.tabla) + ".DBF");
      const auto escrita = escritas.find(d.tabla);
      dbase::DbfListing tablaNueva =
          escrita == escritas.end()
              ? dbase::DbfListing::open(archivoNuevo)
              : dbase::DbfListing::fromBytes(archivoNuevo, std::move(escrita->second));
      std::optional<dbase::DbfListing> tablaAnterior;
      if (const auto it = encontradas.find(d.tabla); it != encontradas.end()) {
        std::error_code ec;
        // Read-only, but still never through a link: its target is not the run's to read.
        if (fs::is_symlink(fs::symlink_status(it->second, ec)))
          throw ErrorTabla("La tabla " + os::pathToUtf8(it->second) +
                           " es un enlace: no se ha seguido");
        // A table written as it was, as most are when much the same document is exported
        // again, is read in blocks to see that, and never held whole.
        tablaAnterior = tablaNueva.openUnlessSame(it->second);
        igual = !tablaAnterior;
      }
      // A table missing from a folder that holds others is compared as empty: every row new.
      const auto& clave = elegirClave(d, tablaNueva, tablaAnterior ? &*tablaAnterior : nullptr);
      nueva = lado(std::move(tablaNueva), clave);
      if (tablaAnterior) anterior = lado(std::move(*tablaAnterior), clave);
    } catch (const std::exception& e) {
      cambios.ilegibles.push_back({d.tabla, e.what()});
      continue;
    }
    cambios.tablas.push_back(igual ? CambiosTabla{d.tabla, d.clave, d.titulo, d.palabras, {}, {}, {}}
                                   : comparar(d, *nueva, anterior ? &*anterior : nullptr, fuentes));
    const std::string_view tabla = d.tabla;
    if (tabla == "GRUPOST" || tabla == "ASIGNOMT") {
      auto& lista = tabla == "GRUPOST" ? fuentes.grupos : fuentes.materias;
      lista.push_back(&guardadas.emplace_back(std::move(nueva->tabla)));
      if (anterior) lista.push_back(&guardadas.emplace_back(std::move(anterior->tabla)));
    }
  }
  return cambios;
}

}  // namespace tov

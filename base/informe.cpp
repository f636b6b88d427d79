/*
 * Collects a run's warnings by kind, counts them per level and writes them as Spanish text. Each
 * entry stores its kind's position in tiposDeAviso. Its arguments are stored as views into a
 * monotonic arena that the Informe owns, which is why a copy rebuilds every entry through anotar.
 * escribir groups entries by kind in the order kinds first appear and lists them under each level.
 * texto caches the grouped text until the next anotar or filas.
 */
#include "base/informe.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <new>
#include <unordered_map>

namespace tov {

// escribir capitalises a name by shifting its first byte, so every name here starts with an ASCII
// lower-case letter.
std::string_view nombreNivel(Nivel nivel) {
  switch (nivel) {
    case Nivel::NoEscritos: return "datos no escritos";
    case Nivel::Cambiados: return "datos cambiados";
    case Nivel::Comprobaciones: return "comprobaciones";
    case Nivel::Rutina: return "rutina";
  }
  return {};
}

const std::vector<TipoAviso>& tiposDeAviso() {
  // A kind's position in this list is the class stored with each of its entries. The level given
  // here decides which heading its entries appear under.
  static const std::vector<TipoAviso> tipos = {
      {"materia_no_escrita", Nivel::NoEscritos, "materias no escritas en ASIGNOMT"},
      {"actividad_no_escrita", Nivel::NoEscritos, "actividades no escritas en ASIGNOMT"},
      {"materia_sin_codigo", Nivel::NoEscritos, "materias de grupo sin código, no escritas en ASIGT"},
      {"tutor_desconocido", Nivel::NoEscritos, "tutores no guardados en GRUPOST"},
      {"sesion_omitida", Nivel::NoEscritos, "sesiones no escritas en DIASHORAST"},
      {"fila_descartada", Nivel::NoEscritos, "filas de SOLUC no escritas"},
      {"profesor_vacio", Nivel::NoEscritos, "actividades escritas sin codigoProfesor"},
      {"aula_vacia", Nivel::NoEscritos, "actividades escritas sin codigoAula"},
      {"horario_no_escrito", Nivel::NoEscritos, "páginas del horario no escritas"},
      {"informe_no_escrito", Nivel::NoEscritos, "informes no guardados"},
      {"codigo_cambiado", Nivel::Cambiados, "códigos cambiados para que no se repitan"},
      {"departamento_desconocido", Nivel::Cambiados, "departamentos que no coinciden con ninguno"},
      {"carga_redondeada", Nivel::Cambiados, "cargas horarias redondeadas"},
      {"caracter_sustituido", Nivel::Cambiados, "caracteres sustituidos por '?'"},
      {"duracion_no_positiva", Nivel::Cambiados, "sesiones de duración cero o negativa"},
      {"codificacion_cambiada", Nivel::Cambiados, "documentos escritos en otra codificación"},
      {"escenario_extrano", Nivel::Cambiados, "restos ajenos eliminados de la carpeta de trabajo"},
      {"recuperacion_ignorada", Nivel::Cambiados, "entradas de recuperación no usadas"},
      {"prefijo_wine_nuevo", Nivel::Comprobaciones, "carpetas de Wine que no existían"},
      {"clases_sin_asigt", Nivel::Comprobaciones, "clases colocadas sin fila en ASIGT"},
      {"asigt_sin_clases", Nivel::Comprobaciones, "materias de ASIGT sin ninguna clase colocada"},
      {"asigt_distinta", Nivel::Comprobaciones, "materias con otras sesiones que las de ASIGT"},
      {"asigt_sin_comprobar", Nivel::Comprobaciones, "comprobaciones con ASIGT no hechas"},
      {"asigt_sin_grupo", Nivel::Comprobaciones, "filas de ASIGT sin un grupo de GRUPOST"},
      {"texto_cortado", Nivel::Rutina, "textos recortados al ancho de su campo"},
      {"codigo_recortado", Nivel::Rutina, "códigos recortados a cuatro caracteres en ASIGT"},
      {"tarea_sin_aula", Nivel::Rutina, "tareas escritas sin codigoAula (la fila no tiene aula)"},
  };
  return tipos;
}

namespace {

// The kind's place in tiposDeAviso(), or the unknown mark. Kinds are looked up by name for every
// entry, so by a table built once rather than by comparing every name in turn.
std::uint8_t claseDe(std::string_view tipo, std::uint8_t desconocido) {
  // The map is built once, on first use, from the static list, whose names outlive the map's
  // views.
  static const auto indice = [] {
    std::unordered_map<std::string_view, std::uint8_t> m;
    const auto& tipos = tiposDeAviso();
    for (std::size_t i = 0; i < tipos.size(); ++i)
      m.emplace(tipos[i].tipo, static_cast<std::uint8_t>(i));
    return m;
  }();
  auto it = indice.find(tipo);
  return it == indice.end() ? desconocido : it->second;
}

// Used for any class past the end of the list. It counts as Cambiados and is shown with a generic
// summary.
const TipoAviso kDesconocido{"", Nivel::Cambiados, "otros avisos"};

const TipoAviso& tipoDeClase(std::uint8_t clase) {
  return clase < tiposDeAviso().size() ? tiposDeAviso()[clase] : kDesconocido;
}

void anadirNumero(std::string& out, std::size_t n) {
  // 24 characters hold any 64-bit size_t in decimal, which needs at most 20 digits.
  char cifras[24];
  auto r = std::to_chars(cifras, cifras + sizeof cifras, n);
  out.append(cifras, r.ptr);
}

}  // namespace

const TipoAviso& tipoDeAviso(std::string_view tipo) {
  // 0xFF is past the end of the list, so an unknown name resolves to kDesconocido.
  return tipoDeClase(claseDe(tipo, 0xFF));
}

std::string Aviso::mensaje() const {
  std::string out;
  anadirMensaje(out);
  return out;
}

void Aviso::anadirMensaje(std::string& out) const {
  // A redactor writes the sentence from the arguments. Without one, the first argument is the
  // message. With neither, nothing is written.
  if (redactor) redactor(out, *this);
  else if (numDatos > 0) out += datos[0];
}

Informe::Informe(const Informe& otro)
    : tablas_(otro.tablas_),
      claves_(otro.claves_),
      texto_(otro.texto_),
      textoAlDia_(otro.textoAlDia_) {
  // The entries are given again, so that the copy's texts live in the copy.
  avisos_.reserve(otro.avisos_.size());
  clases_.reserve(otro.clases_.size());
  // anotar clears textoAlDia_, so the source's flag is restored afterwards; the copied texto_ then
  // still counts as current.
  const bool alDia = textoAlDia_;
  for (const Aviso& a : otro.avisos_) anotar(a.tipo, a.redactor, a.argumentos(), a.linea, a.fila);
  textoAlDia_ = alDia;
}

Informe& Informe::operator=(const Informe& otro) {
  if (this != &otro) *this = Informe(otro);
  return *this;
}

std::string_view Informe::guardar(std::string_view texto) {
  // An empty text needs no storage: the empty view is returned and no arena is created.
  if (texto.empty()) return {};
  if (!textos_) textos_ = std::make_unique<std::pmr::monotonic_buffer_resource>();
  char* copia = static_cast<char*>(textos_->allocate(texto.size(), 1));
  std::memcpy(copia, texto.data(), texto.size());
  return {copia, texto.size()};
}

void Informe::anotar(std::string_view tipo, Redactor redactor,
                     std::span<const std::string_view> datos, int linea, int fila) {
  // Entries of one kind come in runs of thousands: the last kind is tried before the table.
  const std::uint8_t clase = tipo == ultimoTipo_ ? ultimaClase_ : claseDe(tipo, kTipoDesconocido);
  const TipoAviso& catalogo = tipoDeClase(clase);
  // A known kind's name is the catalogue's own; only an unknown one is kept here.
  const std::string_view nombre = clase == kTipoDesconocido ? guardar(tipo) : catalogo.tipo;
  if (clase != kTipoDesconocido) {
    ultimoTipo_ = catalogo.tipo;
    ultimaClase_ = clase;
  }
  // The views and the bytes they show in one piece of the store: views first, for alignment.
  std::size_t bytes = 0;
  for (std::string_view d : datos) bytes += d.size();
  std::string_view* vistas = nullptr;
  if (!datos.empty()) {
    if (!textos_) textos_ = std::make_unique<std::pmr::monotonic_buffer_resource>();
    vistas = static_cast<std::string_view*>(textos_->allocate(
        datos.size() * sizeof(std::string_view) + bytes, alignof(std::string_view)));
  }
  // With no arguments, vistas is null and the loop below does not run.
  char* texto = reinterpret_cast<char*>(vistas + datos.size());
  for (std::size_t k = 0; k < datos.size(); ++k) {
    // An empty argument's data pointer may be null, so nothing is copied for it.
    if (!datos[k].empty()) std::memcpy(texto, datos[k].data(), datos[k].size());
    new (vistas + k) std::string_view(texto, datos[k].size());
    texto += datos[k].size();
  }
  avisos_.push_back(
      {nombre, linea, fila, redactor, vistas, static_cast<std::uint32_t>(datos.size())});
  clases_.push_back(clase);
  // The counter is chosen by the catalogue's level, so unknown kinds count under Cambiados.
  ++cuentas_[static_cast<std::size_t>(catalogo.nivel)];
  textoAlDia_ = false;
}

void Informe::avisar(std::string_view tipo, std::string_view mensaje, int linea) {
  anotar(tipo, nullptr, {&mensaje, 1}, linea, 0);
}

void Informe::avisarFila(std::string_view tipo, std::string_view mensaje, int fila) {
  anotar(tipo, nullptr, {&mensaje, 1}, 0, fila);
}

void Informe::avisar(std::string_view tipo, Redactor redactor,
                     std::initializer_list<std::string_view> argumentos, int linea) {
  anotar(tipo, redactor, {argumentos.begin(), argumentos.size()}, linea, 0);
}

void Informe::avisarFila(std::string_view tipo, Redactor redactor,
                         std::initializer_list<std::string_view> argumentos, int fila) {
  anotar(tipo, redactor, {argumentos.begin(), argumentos.size()}, 0, fila);
}

const std::string& Informe::claveTabla(const std::string& tabla) const {
  // A linear search over the few keyed tables. When no key was set for the table, the argument
  // itself is returned.
  for (const auto& [t, clave] : claves_)
    if (t == tabla) return clave;
  return tabla;
}

void Informe::filas(const std::string& tabla, long numero, std::string clave) {
  textoAlDia_ = false;
  // A table given a key again adds another pair, and claveTabla returns the first pair that
  // matches.
  if (!clave.empty()) claves_.emplace_back(tabla, std::move(clave));
  auto it = std::find_if(tablas_.begin(), tablas_.end(),
                         [&](const auto& t) { return t.first == tabla; });
  // A table that is already listed has its count replaced and keeps its first position.
  if (it != tablas_.end())
    it->second = numero;
  else
    tablas_.emplace_back(tabla, numero);
}

std::array<std::size_t, kNiveles> Informe::cuentas() const { return cuentas_; }

std::string Informe::resumen() const {
  // Singular and plural of each level's words.
  static constexpr std::string_view kPalabras[kNiveles][2] = {
      {"dato no escrito", "datos no escritos"},
      {"cambiado", "cambiados"},
      {"comprobación", "comprobaciones"},
      {"de rutina", "de rutina"}};
  const auto n = cuentas();
  std::string r;
  for (std::size_t i = 0; i < kNiveles; ++i) {
    if (n[i] == 0) continue;
    if (!r.empty()) r += " · ";
    // Example: 3 entries at NoEscritos and 1 at Rutina read "3 datos no escritos · 1 de rutina". A
    // level with no entries is left out.
    r += std::to_string(n[i]) + " " + std::string(kPalabras[i][n[i] == 1 ? 0 : 1]);
  }
  // A report with no entries at any level reads "sin avisos".
  return r.empty() ? "sin avisos" : r;
}

std::string Informe::escribir(bool agrupar) const {
  // The kinds in first-seen order, each with its entries in order; a kind has one level, so
  // the kinds of a level keep that order too.
  struct Grupo {
    std::uint8_t clase;
    std::string_view tipo;
    Nivel nivel;
    std::vector<std::uint32_t> entradas;
  };
  std::vector<Grupo> grupos;
  // One place for each possible uint8_t class. SIZE_MAX means the class has no group yet.
  std::array<std::size_t, 256> grupoDe;
  grupoDe.fill(SIZE_MAX);
  for (std::size_t i = 0; i < avisos_.size(); ++i) {
    const std::uint8_t clase = clases_[i];
    std::size_t g = grupoDe[clase];
    if (clase == kTipoDesconocido) {  // rare: kinds nobody declared, told apart by name
      g = SIZE_MAX;
      for (std::size_t k = 0; k < grupos.size(); ++k)
        if (grupos[k].clase == clase && grupos[k].tipo == avisos_[i].tipo) g = k;
    }
    if (g == SIZE_MAX) {
      g = grupos.size();
      grupos.push_back({clase, avisos_[i].tipo, tipoDeClase(clase).nivel, {}});
      // Unknown kinds are never stored in grupoDe, because several different names share their one
      // class.
      if (clase != kTipoDesconocido) grupoDe[clase] = g;
    }
    grupos[g].entradas.push_back(static_cast<std::uint32_t>(i));
  }
  // A kind is shortened only when agrupar is set and it has more than kSinAgrupar entries. It then
  // shows only its first kEjemplos entries.
  const auto resumido = [&](const Grupo& g) { return agrupar && g.entradas.size() > kSinAgrupar; };

  // Room for the whole text at once: a full report of a large school runs to megabytes.
  std::size_t largo = 0;
  // The size is only an estimate. Reserving it avoids repeated regrowth, and an estimate that is
  // too low just lets the string grow.
  for (const auto& [tabla, numero] : tablas_) largo += tabla.size() + 32;
  largo += kNiveles * 64;
  for (const Grupo& g : grupos) {
    const std::size_t n = resumido(g) ? kEjemplos : g.entradas.size();
    largo += resumido(g) ? 160 : 0;
    for (std::size_t k = 0; k < n; ++k) {
      const Aviso& a = avisos_[g.entradas[k]];
      largo += 5 + (a.redactor ? 96 : 0);  // a written sentence is longer than its arguments
      for (std::string_view d : a.argumentos()) largo += d.size();
    }
  }
  std::string out;
  out.reserve(largo);

  for (const auto& [tabla, numero] : tablas_) {
    out += tabla;
    out += ": ";
    out += std::to_string(numero);
    out += numero == 1 ? " fila\n" : " filas\n";
  }
  // Levels are written in enum order, and a level without entries gets no heading.
  for (std::size_t nivel = 0; nivel < kNiveles; ++nivel) {
    if (cuentas_[nivel] == 0) continue;
    std::string titulo(nombreNivel(static_cast<Nivel>(nivel)));
    titulo[0] = static_cast<char>(titulo[0] - 'a' + 'A');
    out += '\n';
    out += titulo;
    out += " (";
    anadirNumero(out, cuentas_[nivel]);
    out += "):\n";
    for (const Grupo& g : grupos) {
      if (static_cast<std::size_t>(g.nivel) != nivel) continue;
      if (!resumido(g)) {
        for (std::uint32_t i : g.entradas) {
          out += "- ";
          avisos_[i].anadirMensaje(out);
          out += '\n';
        }
        continue;
      }
      out += "- ";
      anadirNumero(out, g.entradas.size());
      out += ' ';
      out += tipoDeClase(g.clase).resumen;
      out += "; los primeros:\n";
      // Example: 250 entries give "- 250 <summary>; los primeros:", then the first kEjemplos
      // entries indented, then "(y N más)" with N = 250 − kEjemplos.
      for (std::size_t k = 0; k < kEjemplos; ++k) {
        out += "    ";
        avisos_[g.entradas[k]].anadirMensaje(out);
        out += '\n';
      }
      out += "    (y ";
      anadirNumero(out, g.entradas.size() - kEjemplos);
      out += " más)\n";
    }
  }
  return out;
}

std::string Informe::texto() const {
  // anotar and filas clear textoAlDia_, so the grouped text is rebuilt only after one of them has
  // changed the report.
  if (!textoAlDia_) {
    texto_ = escribir(true);
    textoAlDia_ = true;
  }
  return texto_;
}
// The complete text is never cached; it is rebuilt on every call.
std::string Informe::textoCompleto() const { return escribir(false); }

}  // namespace tov

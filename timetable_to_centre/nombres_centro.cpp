#include "timetable_to_centre/nombres_centro.h"

#include "base/errores.h"
#include "formats/documento_xml.h"
#include "formats/tabla_dbase.h"
#include "formats/windows1252.h"

namespace tov {
namespace {

// Widths of the table fields a row is checked against its element with.
constexpr std::size_t kAnchoTurno = 1, kAnchoNivel = 5, kAnchoCurso = 3, kAnchoGrupo = 2;
constexpr std::size_t kAnchoNombre = 40;         // PROFT's NOMBRE
constexpr std::size_t kAnchoGestionAula = 20;  // AULAT's ABREV_GESTION

std::string utf8(const XmlNode& n, const char* atributo) {
  return utf16ToUtf8(n.attributeWide(atributo));
}

// A value as a text field stores it: cut to the field, then without trailing blanks.
std::string comoCampo(std::string_view s, std::size_t ancho) {
  std::string r(s.substr(0, ancho));
  while (!r.empty() && r.back() == ' ') r.pop_back();
  return r;
}

// Code -> name of a list of Codigo/Denominacion elements; the first of a repeated code wins,
// as the builders' lookups do.
void leerCatalogo(const XmlDocument& d, const char* ruta,
                  std::unordered_map<std::string, std::string>& nombres) {
  for (const XmlNode& n : d.selectNodes(ruta)) nombres.emplace(n.attribute("Codigo"), utf8(n, "Denominacion"));
}

}  // namespace

std::string apellidosYNombre(std::string_view nombre, std::string_view apellido1,
                             std::string_view apellido2) {
  std::string apellidos(apellido1);
  if (!apellido2.empty()) {
    if (!apellidos.empty()) apellidos += ' ';
    apellidos += apellido2;
  }
  if (nombre.empty()) return apellidos;
  if (apellidos.empty()) return std::string(nombre);
  return apellidos + ", " + std::string(nombre);
}

std::string apellidosPrimero(std::string_view t) {
  const std::size_t coma = t.find(", ");
  if (coma == std::string_view::npos) return std::string(t);
  std::string_view apellidos = t.substr(coma + 2);
  while (!apellidos.empty() && apellidos.back() == ' ') apellidos.remove_suffix(1);
  const std::size_t blanco = apellidos.find(' ');
  // The two surnames are not told apart again: only the given name moves to the end.
  return apellidosYNombre(t.substr(0, coma), apellidos.substr(0, blanco),
                          blanco == std::string_view::npos ? std::string_view() : apellidos.substr(blanco + 1));
}

CentroLeido leerCentro(const XmlDocument& d) {
  CentroLeido c;
  leerCatalogo(d, "/Centro/Materias/Materia", c.materias);
  leerCatalogo(d, "/Centro/TiposActividad/TipoActividad", c.actividades);
  std::unordered_map<std::string, std::string> departamentos, ensenanzas;
  leerCatalogo(d, "/Centro/Departamentos/Departamento", departamentos);
  leerCatalogo(d, "/Centro/Ensenanzas/Ensenanza", ensenanzas);

  std::unordered_map<std::string, std::string> profesorPorCodigo;
  for (const XmlNode& n : d.selectNodes("/Centro/Profesores/Profesor")) {
    CentroLeido::Profesor p;
    p.nombreEnTabla = n.attribute("Nombre") + ", " + n.attribute("Apellido1") + " " + n.attribute("Apellido2");
    p.nombre = apellidosYNombre(utf8(n, "Nombre"), utf8(n, "Apellido1"), utf8(n, "Apellido2"));
    const std::string dep = n.attribute("CodigoDep");
    const auto it = departamentos.find(dep);
    p.departamento = it != departamentos.end() ? it->second : utf8(n, "CodigoDep");
    profesorPorCodigo.emplace(n.attribute("Codigo"), p.nombre);
    c.profesores.push_back(std::move(p));
  }
  for (const XmlNode& n : d.selectNodes("/Centro/Aulas/Aula"))
    c.aulas.push_back({n.attribute("Codigo"), utf8(n, "Denominacion")});
  for (const XmlNode& n : d.selectNodes("/Centro/Grupos/Grupo")) {
    CentroLeido::Grupo g;
    g.codigo = n.attribute("Codigo");
    g.turno = n.attribute("Turno");
    g.nivel = n.attribute("CodigoEnsenanza");
    g.curso = n.attribute("Curso");
    g.letra = n.attribute("Letra");
    g.nombre = utf8(n, "Denominacion");
    if (const auto e = ensenanzas.find(g.nivel); e != ensenanzas.end()) g.ensenanza = e->second;
    if (const auto t = profesorPorCodigo.find(n.attribute("CodigoTutor")); t != profesorPorCodigo.end())
      g.tutor = t->second;
    c.grupos.push_back(std::move(g));
  }
  return c;
}

CorrespondenciaCentro CorrespondenciaCentro::de(const CentroLeido& centro, DbfTable& grupost,
                                                DbfTable& proft, DbfTable& aulat) {
  CorrespondenciaCentro r;
  // The k-th row of a table stands for the k-th element when `coincide` says it still does.
  auto emparejar = [](DbfTable& t, std::size_t elementos, auto&& coincide,
                      std::vector<std::optional<std::size_t>>& salida) {
    if (elementos == 0) return;
    try {
      salida.assign(t.recordCount() + 1, std::nullopt);
      std::size_t k = 0;
      for (t.first(); !t.eof() && k < elementos; t.next(), ++k)
        if (coincide(t, k)) salida[t.recordNumber()] = k;
    } catch (const ErrorTabla&) {
      // A table without the fields compared: its names come from the table itself.
      salida.clear();
    }
  };
  emparejar(grupost, centro.grupos.size(), [&](DbfTable& t, std::size_t k) {
    const CentroLeido::Grupo& g = centro.grupos[k];
    return t.text("TURNO") == comoCampo(g.turno, kAnchoTurno) &&
           t.text("NIVEL") == comoCampo(g.nivel, kAnchoNivel) &&
           t.text("CURSO") == comoCampo(g.curso, kAnchoCurso) &&
           t.text("GRUPO") == comoCampo(g.letra, kAnchoGrupo);
  }, r.grupo);
  emparejar(proft, centro.profesores.size(), [&](DbfTable& t, std::size_t k) {
    return t.text("NOMBRE") == comoCampo(centro.profesores[k].nombreEnTabla, kAnchoNombre);
  }, r.profesor);
  emparejar(aulat, centro.aulas.size(), [&](DbfTable& t, std::size_t k) {
    return t.text("ABREV_GESTION") == comoCampo(centro.aulas[k].codigo, kAnchoGestionAula);
  }, r.aula);
  return r;
}

}  // namespace tov

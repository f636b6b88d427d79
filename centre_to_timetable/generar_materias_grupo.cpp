// The group subject load: one ASIGT row for each subject a group is taught, with its weekly
// hours turned into sessions of the lengths the session grid found.
#include <charconv>
#include <string>
#include <utility>
#include <unordered_map>
#include <vector>

#include "base/errores.h"
#include "centre_to_timetable/carga_horaria.h"
#include "centre_to_timetable/generadores.h"
#include "formats/tabla_dbase.h"
#include "centre_to_timetable/tabla_disenos.h"
#include "formats/windows1252.h"

namespace tov {
namespace {

const char* const kTabla = "ASIGT";
// CASIG and CGRUP are four characters wide; longer school codes are cut.
constexpr std::size_t kAnchoCodigo = 4;

struct MateriaGrupo {
  XmlNode nodo;
  std::string codigo;    // Windows-1252, as written to CASIG
  std::u16string grupo;  // trimmed Codigo of the Grupo that holds it
  Carga carga;
};

// Every MateriaGrupo of the document in document order, each with its load worked out, so
// that a bad Horas stops the run even where the element would never be written.
std::vector<MateriaGrupo> leerMaterias(Contexto& ctx) {
  std::vector<MateriaGrupo> materias;
  const std::vector<XmlNode> nodos =
      ctx.DocXML.selectNodes("/Centro/Grupos/Grupo/MateriasGrupo/MateriaGrupo");
  materias.reserve(nodos.size());
  for (const XmlNode& nodo : nodos) {
    // The MateriasGrupo above it, then its Grupo.
    const XmlNode suGrupo = nodo.parent().parent();
    MateriaGrupo m{nodo, ctx.leer(nodo, "Codigo"), suGrupo.attributeWide("Codigo"), {}};
    // Read once, in Windows-1252: the wide text is needed only to name a bad value.
    const std::string horas8 = nodo.attribute("Horas");
    if (!leerHoras(horas8))
      throw ErrorDatos("Horas no válidas en la materia " +
                       utf16ToUtf8(nodo.attributeWide("Codigo")) + " del grupo " +
                       utf16ToUtf8(m.grupo) + " (línea " + std::to_string(nodo.line()) + "): '" +
                       utf16ToUtf8(nodo.attributeWide("Horas")) + "'");
    m.carga = calcularCarga(horas8, ctx.Duracion1, ctx.Duracion2, ctx.Duracion3);
    if (m.codigo.empty())
      ctx.informe.avisar("materia_sin_codigo",
                         "La materia del grupo " + utf16ToUtf8(m.grupo) + " (línea " +
                             std::to_string(nodo.line()) + ") no tiene código y no se escribe",
                         nodo.line());
    materias.push_back(std::move(m));
  }
  return materias;
}

// Group code -> positions in `materias` of its subjects with a code, in document order:
// the rows that walking every subject for every group would keep.
std::unordered_map<std::u16string, std::vector<std::size_t>> indicePorGrupo(
    const std::vector<MateriaGrupo>& materias) {
  std::unordered_map<std::u16string, std::vector<std::size_t>> indice;
  for (std::size_t i = 0; i < materias.size(); ++i)
    if (!materias[i].codigo.empty()) indice[materias[i].grupo].push_back(i);
  return indice;
}

// Why the load fell back to whole hours, naming the lengths that were tried.
std::string motivoRedondeo(const Contexto& ctx) {
  std::string tried;
  for (int d : {ctx.Duracion1, ctx.Duracion2, ctx.Duracion3}) {
    if (d == 0) break;
    tried += (tried.empty() ? "" : ", ") + std::to_string(d);
  }
  return tried.empty() ? "la rejilla de sesiones no dio duraciones"
                       : "las horas no dan un número entero de sesiones de " + tried + " minutos";
}

// A whole load as digits, whatever its size.
std::string entero(float carga) {
  char digitos[64];
  auto r = std::to_chars(digitos, digitos + sizeof digitos, static_cast<double>(carga),
                         std::chars_format::fixed, 0);
  return std::string(digitos, r.ptr);
}

struct Grupo {
  XmlNode nodo;
  std::string codigo, turno, ensenanza, curso, letra;
};

// The fields of ASIGT that the builder writes, resolved once for the whole table.
struct CamposAsigt {
  explicit CamposAsigt(const DbfTable& t)
      : CASIG(t.field("CASIG")), CGRUP(t.field("CGRUP")), TURNO(t.field("TURNO")),
        NIVEL(t.field("NIVEL")), CURSO(t.field("CURSO")), GRUPO(t.field("GRUPO")),
        HORAS(t.field("HORAS")), SESIONES(t.field("SESIONES")), CTAREA(t.field("CTAREA")),
        ASIG_GESTION(t.field("ASIG_GESTION")) {}
  DbfField CASIG, CGRUP, TURNO, NIVEL, CURSO, GRUPO, HORAS, SESIONES, CTAREA, ASIG_GESTION;
};

// "ASIGT fila 3: materia MATE1 del grupo 1ESOA (línea 40)": the row, the subject's and the
// group's codes (Windows-1252) and the subject's line.
void nombrarFila(std::string& out, std::string_view fila, std::string_view materia,
                 std::string_view grupo, int linea) {
  out += "ASIGT fila ";
  out += fila;
  out += ": materia ";
  appendWindows1252AsUtf8(out, materia);
  out += " del grupo ";
  appendWindows1252AsUtf8(out, grupo);
  out += " (línea ";
  out += std::to_string(linea);
  out += ")";
}

// The arguments: the row in digits, the subject's code and the group's code; each code
// longer than its field is named cut.
void redactarCodigoRecortado(std::string& out, const Aviso& aviso) {
  const auto d = aviso.argumentos();
  const std::string_view materia = d[1], grupo = d[2];
  nombrarFila(out, d[0], materia, grupo, aviso.linea);
  out += ": el código se guarda recortado a cuatro caracteres en ";
  bool primero = true;
  for (auto [campo, codigo] : {std::pair{"CASIG", materia}, std::pair{"CGRUP", grupo}}) {
    if (codigo.size() <= kAnchoCodigo) continue;
    if (!primero) out += " y ";
    primero = false;
    out += campo;
    out += " '";
    appendWindows1252AsUtf8(out, codigo.substr(0, kAnchoCodigo));
    out += "'";
  }
}

void escribirFila(Contexto& ctx, DbfTable& tabla, const CamposAsigt& c, long fila,
                  const Grupo& g, const MateriaGrupo& m) {
  const float carga = m.carga.sesiones;
  tabla.append();
  tabla.setText(c.CASIG, m.codigo);
  tabla.setText(c.CGRUP, g.codigo);
  tabla.setText(c.TURNO, g.turno);
  tabla.setText(c.NIVEL, g.ensenanza);
  tabla.setText(c.CURSO, g.curso);
  tabla.setText(c.GRUPO, g.letra);
  tabla.setFloat(c.HORAS, carga);
  tabla.setText(c.SESIONES, cadenaSesiones(carga));
  tabla.setText(c.CTAREA, "CCM");
  tabla.setText(c.ASIG_GESTION, g.codigo);
  tabla.post();

  char cifras[24];
  const std::string_view numero(cifras, std::to_chars(cifras, cifras + sizeof cifras, fila).ptr);
  if (m.carga.redondeada) {
    std::string mensaje;
    nombrarFila(mensaje, numero, m.codigo, g.codigo, m.nodo.line());
    mensaje += ": " + motivoRedondeo(ctx) + "; se escriben las horas redondeadas hacia arriba (" +
               entero(carga) + ")";
    ctx.informe.avisar("carga_redondeada", mensaje, m.nodo.line());
  }
  // These fields keep the school's own codes, not the short ones; a cut code is what the
  // host will have to match by hand.
  if (m.codigo.size() > kAnchoCodigo || g.codigo.size() > kAnchoCodigo)
    ctx.informe.avisar("codigo_recortado", redactarCodigoRecortado, {numero, m.codigo, g.codigo},
                       m.nodo.line());
}

}  // namespace

void GenerarMateriasGrupo(Contexto& ctx) {
  // The tables of subjects and groups that the load refers to must be there; they are not
  // read. Those of this run are in memory, out of anybody's reach; files, as when this
  // step runs on its own, stay locked for the whole step so nothing changes them meanwhile.
  TablaLeida asignaturas(ctx, "ASIGNOMT", Access::Exclusive);
  TablaLeida grupos(ctx, "GRUPOST", Access::Exclusive);

  DbfTable tabla = DbfTable::createOpen(ctx.carpeta, kTabla, disenos::ASIGT, {}, ctx.archivos);
  const CamposAsigt campos(tabla);

  long filas = 0;
  const std::vector<XmlNode> nodos = ctx.DocXML.selectNodes("/Centro/Grupos/Grupo");
  // A single Grupo is read as well: a one-group school still has its subjects.
  if (!nodos.empty()) {
    const std::vector<MateriaGrupo> materias = leerMaterias(ctx);
    const auto indice = indicePorGrupo(materias);
    tabla.reserve(materias.size());  // a row per subject; more only where groups share a code
    for (const XmlNode& nodo : nodos) {
      Grupo g{nodo,
              ctx.leer(nodo, "Codigo"),
              ctx.leer(nodo, "Turno"),
              ctx.leer(nodo, "CodigoEnsenanza"),
              ctx.leer(nodo, "Curso"),
              ctx.leer(nodo, "Letra")};
      // Compared as the school system's text once it has been through the code page, so a
      // code with a character Windows-1252 lacks matches no subject.
      auto it = indice.find(fromWindows1252(g.codigo));
      if (it == indice.end()) continue;
      for (std::size_t i : it->second) escribirFila(ctx, tabla, campos, ++filas, g, materias[i]);
    }
  }
  tabla.save();
  ctx.conservar(kTabla, std::move(tabla));  // compared with the old ASIGT as it is
  grupos.cerrar();
  asignaturas.cerrar();
  ctx.informe.filas(kTabla, filas);
}

}  // namespace tov

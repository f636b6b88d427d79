// GRUPOST: one row per group, with a short code unique in the table, the course of study
// in the description, and the tutor when PROFT knows that teacher.
#include <unordered_map>
#include <unordered_set>

#include "base/sistema_archivos.h"
#include "centre_to_timetable/codigo_cambiado.h"
#include "centre_to_timetable/codigos_almacenados.h"
#include "centre_to_timetable/generadores.h"
#include "centre_to_timetable/lectura_elemento.h"
#include "centre_to_timetable/lectura_indice.h"
#include "centre_to_timetable/tabla_disenos.h"
#include "formats/windows1252.h"

namespace tov {
namespace {
constexpr std::string_view kTabla = "GRUPOST";
using disenos::kAnchoAbrev;
constexpr std::size_t kPrefijoBusqueda = 3;

// The teachers' codes as PROFT holds them, read once: a tutor is a teacher when some row's
// ABREV equals it exactly, as a case-sensitive locate would find.
class Tutores {
 public:
  explicit Tutores(DbfTable& proft) {
    const DbfField ABREV = proft.field("ABREV");
    for (proft.first(); !proft.eof(); proft.next()) {
      std::string abrev = proft.text(ABREV);
      parecidos_.try_emplace(foldCase(abrev), abrev);
      exactos_.insert(std::move(abrev));
    }
  }

  bool esProfesor(const std::string& tutor) const { return exactos_.count(tutor) != 0; }

  // Why a code that is not a teacher's is not one, for the report.
  std::string porQueNo(const std::string& tutor) const {
    if (tutor.size() > kAnchoAbrev) {
      std::string porque = "tiene más de cuatro caracteres y ningún código de PROFT es tan largo";
      if (const std::string cabeza(primeros(tutor, kAnchoAbrev)); exactos_.count(cabeza))
        porque += " (PROFT tiene " + entreComillas(cabeza) + ", quizá ese profesor)";
      return porque;
    }
    if (auto it = parecidos_.find(foldCase(tutor)); it != parecidos_.end())
      return "solo coincide con el profesor " + entreComillas(it->second) +
             " si no se distinguen mayúsculas y minúsculas";
    return "no es el código de ningún profesor de PROFT";
  }

 private:
  std::unordered_set<std::string> exactos_;
  std::unordered_map<std::string, std::string> parecidos_;  // folded code -> first ABREV
};

}  // namespace

void GenerarGrupos(Contexto& ctx) {
  DbfTable tabla = DbfTable::createOpen(ctx.carpeta, kTabla, disenos::GRUPOST, {}, ctx.archivos);
  CodigosUsados usados;
  CodigosAlmacenados almacenados;
  IndiceDenominaciones ensenanzas(ctx.DocXML, "/Centro/Ensenanzas/Ensenanza");

  // The PROFT of this run; a file is opened exclusive, as the window's component holds it.
  TablaLeida proft(ctx, "PROFT", Access::Exclusive);
  const Tutores tutores(*proft);
  const DbfField ABREV = tabla.field("ABREV");
  const DbfField TUTOR = tabla.field("TUTOR");
  auto campo = [&](std::string_view nombre) {
    return campoTexto(tabla, kTabla, disenos::GRUPOST, nombre);
  };
  const CampoTexto TURNO = campo("TURNO"), NIVEL = campo("NIVEL"), CURSO = campo("CURSO"),
                   GRUPO = campo("GRUPO"), DESCRIP = campo("DESCRIP");

  const std::vector<XmlNode> grupos = ctx.DocXML.selectNodes("/Centro/Grupos/Grupo");
  tabla.reserve(grupos.size());
  for (const XmlNode& g : grupos) {
    const std::string quien = nombrarElemento(g);
    const std::string original = ctx.leer(g, "Codigo");
    const std::string denominacion = ctx.leer(g, "Denominacion");
    const std::string nivel = ctx.leer(g, "CodigoEnsenanza");
    const std::string turno = ctx.leer(g, "Turno");
    const std::string curso = ctx.leer(g, "Curso");
    const std::string letra = ctx.leer(g, "Letra");

    std::string tutor = ctx.leer(g, "CodigoTutor");
    if (!tutor.empty() && !tutores.esProfesor(tutor)) {
      ctx.informe.avisar("tutor_desconocido",
                         quien + ": el tutor " + entreComillas(tutor) + " no se guarda: " +
                             tutores.porQueNo(tutor),
                         g.line());
      tutor.clear();
    }

    std::string descrip = denominacion;
    if (!nivel.empty())
      if (const std::string* ensenanza = ensenanzas.buscar(ctx, nivel))
        descrip += " (" + *ensenanza + ")";

    // Codes longer than four characters are squeezed; the squeezed code is not tested again.
    std::string codigo = original;
    const bool repetido = usados.contiene(codigo);
    if (repetido) codigo = BuscarCodigoLibre(primeros(codigo, kPrefijoBusqueda), usados);
    const std::string buscado = codigo;
    codigo = AcortarCodigo(codigo);
    usados.anadir(codigo);
    const std::string guardado = almacenados.guardar(codigo, original, quien);

    tabla.append();
    tabla.setText(ABREV, guardado);
    escribirTexto(ctx, tabla, kTabla, TURNO, g, turno);
    escribirTexto(ctx, tabla, kTabla, NIVEL, g, nivel);
    escribirTexto(ctx, tabla, kTabla, CURSO, g, curso);
    escribirTexto(ctx, tabla, kTabla, GRUPO, g, letra);
    escribirTexto(ctx, tabla, kTabla, DESCRIP, g, descrip);
    tabla.setText(TUTOR, tutor);
    tabla.post();

    if (guardado != original)
      avisarCodigoCambiado(ctx.informe,
                           {quien, kTabla, "otro grupo", original, original, repetido ? buscado : "",
                            codigo, codigo, guardado},
                           g.line());
  }

  ctx.informe.filas(std::string(kTabla), static_cast<long>(tabla.recordCount()));
  tabla.save();
  ctx.conservar(kTabla, std::move(tabla));  // for GenerarMateriasGrupo
  proft.cerrar();
}

}  // namespace tov

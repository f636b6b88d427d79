// PROFT: one row per teacher, with a short code unique in the table and the name of the
// teacher's department.
#include "centre_to_timetable/codigo_cambiado.h"
#include "centre_to_timetable/codigos_almacenados.h"
#include "centre_to_timetable/generadores.h"
#include "centre_to_timetable/lectura_elemento.h"
#include "centre_to_timetable/lectura_indice.h"
#include "centre_to_timetable/tabla_disenos.h"

namespace tov {
namespace {
constexpr std::string_view kTabla = "PROFT";
using disenos::kAnchoAbrev;
// Prefix of the suffix search for a code already given out.
constexpr std::size_t kPrefijoBusqueda = 3;
}  // namespace

// Writes PROFT from the Profesor elements in document order, one row each, and keeps the table
// open for later builders.
void GenerarProfesores(Contexto& ctx) {
  DbfTable tabla = DbfTable::createOpen(ctx.carpeta, kTabla, disenos::PROFT, {}, ctx.archivos);
  CodigosUsados usados;
  CodigosAlmacenados almacenados;
  IndiceDenominaciones departamentos(ctx.DocXML, "/Centro/Departamentos/Departamento");
  const DbfField ABREV = tabla.field("ABREV");
  const CampoTexto NOMBRE = campoTexto(tabla, kTabla, disenos::PROFT, "NOMBRE");
  const CampoTexto DEPART = campoTexto(tabla, kTabla, disenos::PROFT, "DEPART");

  const std::vector<XmlNode> profesores = ctx.DocXML.selectNodes("/Centro/Profesores/Profesor");
  tabla.reserve(profesores.size());
  for (const XmlNode& p : profesores) {
    const std::string quien = nombrarElemento(p);
    const std::string original = ctx.leer(p, "Codigo");
    // For example, Nombre "Ana", Apellido1 "Ruiz" and Apellido2 "Gil" give "Ana, Ruiz Gil".
    const std::string nombre = ctx.leer(p, "Nombre") + ", " + ctx.leer(p, "Apellido1") + " " +
                               ctx.leer(p, "Apellido2");

    std::string depart = ctx.leer(p, "CodigoDep");
    // An empty CodigoDep leaves DEPART empty with no warning; a code with no matching department
    // is written as it is, with a warning.
    if (!depart.empty()) {
      if (const std::string* denominacion = departamentos.buscar(ctx, depart))
        depart = *denominacion;
      else
        ctx.informe.avisar("departamento_desconocido",
                           quien + ": ningún departamento tiene el código " +
                               entreComillas(depart) + "; DEPART guarda el código",
                           p.line());
    }

    // The list holds the code whole; the field keeps its first four characters.
    std::string codigo = original;
    const bool repetido = usados.contiene(codigo);
    // A repeated code is replaced by what BuscarCodigoLibre returns from its first
    // kPrefijoBusqueda (3) characters and the set of used codes; repetido keeps this for the
    // warning.
    if (repetido) codigo = BuscarCodigoLibre(primeros(codigo, kPrefijoBusqueda), usados);
    // The whole code enters the set, not its four-character cut, so later repeats are compared on
    // full codes.
    usados.anadir(codigo);
    const std::string_view abrev = primeros(codigo, kAnchoAbrev);
    // What guardar returns is what ABREV holds and what is compared with the original code below.
    const std::string guardado = almacenados.guardar(abrev, original, quien);

    tabla.append();
    tabla.setText(ABREV, guardado);
    escribirTexto(ctx, tabla, kTabla, NOMBRE, p, nombre);
    escribirTexto(ctx, tabla, kTabla, DEPART, p, depart);
    tabla.post();

    // This fires both for repeats and for codes longer than four characters that were only cut;
    // the repeat slot stays empty when there was no repeat.
    if (guardado != original)
      avisarCodigoCambiado(ctx.informe,
                           {quien, kTabla, "otro profesor", original, original, repetido ? codigo : "",
                            codigo, abrev, guardado},
                           p.line());
  }

  ctx.informe.filas(std::string(kTabla), static_cast<long>(tabla.recordCount()));
  tabla.save();
  ctx.conservar(kTabla, std::move(tabla));  // GenerarGrupos checks tutors against it
}

}  // namespace tov

// AULAT: one row per room, with a short code unique in the table; a room without a code
// takes one from its name.
#include "centre_to_timetable/codigo_cambiado.h"
#include "centre_to_timetable/codigos_almacenados.h"
#include "centre_to_timetable/generadores.h"
#include "centre_to_timetable/lectura_elemento.h"
#include "centre_to_timetable/tabla_disenos.h"

namespace tov {
namespace {
constexpr std::string_view kTabla = "AULAT";
using disenos::kAnchoAbrev;
// Prefix of the search for a code already given out, and of the second search that
// brings a longer code back to four characters.
constexpr std::size_t kPrefijoBusqueda = 3;
constexpr std::size_t kPrefijoSegunda = 2;
}  // namespace

void GenerarAulas(Contexto& ctx) {
  DbfTable tabla = DbfTable::createOpen(ctx.carpeta, kTabla, disenos::AULAT, {}, ctx.archivos);
  CodigosUsados usados;
  CodigosAlmacenados almacenados;
  const DbfField ABREV = tabla.field("ABREV");
  const CampoTexto NOMBRE = campoTexto(tabla, kTabla, disenos::AULAT, "NOMBRE");
  const CampoTexto ABREV_GESTION = campoTexto(tabla, kTabla, disenos::AULAT, "ABREV_GESTION");

  const std::vector<XmlNode> aulas = ctx.DocXML.selectNodes("/Centro/Aulas/Aula");
  tabla.reserve(aulas.size());
  for (const XmlNode& a : aulas) {
    const std::string quien = nombrarElemento(a);
    const std::string nombre = ctx.leer(a, "Denominacion");
    const std::string original = ctx.leer(a, "Codigo");
    const std::string propio = original.empty() ? std::string(primeros(nombre, kAnchoAbrev))
                                                : original;

    std::string codigo = propio;
    const bool repetido = usados.contiene(codigo);
    if (repetido) codigo = BuscarCodigoLibre(primeros(codigo, kPrefijoBusqueda), usados);
    const std::string primera = codigo;
    const bool largo = codigo.size() > kAnchoAbrev;
    if (largo) codigo = BuscarCodigoLibre(primeros(codigo, kPrefijoSegunda), usados);
    usados.anadir(codigo);
    const std::string_view abrev = primeros(codigo, kAnchoAbrev);
    const std::string guardado = almacenados.guardar(abrev, propio, quien);

    tabla.append();
    tabla.setText(ABREV, guardado);
    escribirTexto(ctx, tabla, kTabla, NOMBRE, a, nombre);
    escribirTexto(ctx, tabla, kTabla, ABREV_GESTION, a, original);
    tabla.post();

    if (guardado != original)
      avisarCodigoCambiado(ctx.informe,
                           {quien, kTabla, "otra aula", original, propio, repetido ? primera : "",
                            codigo, abrev, guardado},
                           a.line());
  }

  ctx.informe.filas(std::string(kTabla), static_cast<long>(tabla.recordCount()));
  tabla.save();
  ctx.conservar(kTabla, std::move(tabla));  // compared with the old AULAT as it is
}

}  // namespace tov

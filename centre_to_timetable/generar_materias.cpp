// ASIGNOMT: the subjects, then the activity types, each under a short code that no other
// row of the catalogue has.
#include <optional>
#include <utility>

#include "centre_to_timetable/generadores.h"
#include "centre_to_timetable/lectura_elemento.h"
#include "centre_to_timetable/tabla_disenos.h"

namespace tov {
namespace {

constexpr std::string_view kTabla = "ASIGNOMT";
// CODLARGO holds the start of the name: eight UTF-16 units, taken before conversion.
constexpr std::size_t kLargoCodLargo = 8;
// The first characters of a code that may not repeat a code already written.
constexpr std::size_t kCabezaCodigo = 4;

// A name met before leads to the first four characters as candidate, which the first test
// has already found taken; so only two reasons remain. Appended to the notice being built.
void porQueNoSeEscribe(std::string& mensaje, bool cabezaTomada, std::string_view C,
                       std::string_view candidato) {
  if (cabezaTomada && C.size() > kCabezaCodigo) {
    mensaje += "sus cuatro primeros caracteres ";
    anadirEntreComillas(mensaje, primeros(C, kCabezaCodigo));
    mensaje += " ya son el código de otra fila";
  } else {
    mensaje += cabezaTomada ? "su código " : "su código corto ";
    anadirEntreComillas(mensaje, cabezaTomada ? C : candidato);
    mensaje += " ya es el código de otra fila";
  }
}

// The arguments of both notices below: the element's three PartesNombre, its code and the
// short code it was to take (Windows-1252).
constexpr std::size_t kArgCodigo = 3, kArgCandidato = 4, kArgCabeza = 5;

// A sixth argument, not empty when the code's first four characters were taken.
void redactarNoEscrita(std::string& out, const Aviso& aviso) {
  const auto d = aviso.argumentos();
  redactarNombre(out, d.first(3), aviso.linea);
  out += " no se escribe en ASIGNOMT: ";
  porQueNoSeEscribe(out, !d[kArgCabeza].empty(), d[kArgCodigo], d[kArgCandidato]);
}

void redactarCodigoCambiado(std::string& out, const Aviso& aviso) {
  const auto d = aviso.argumentos();
  redactarNombre(out, d.first(3), aviso.linea);
  out += ": el código ";
  anadirEntreComillas(out, d[kArgCodigo]);
  out += " se guarda en ASIGNOMT como ";
  anadirEntreComillas(out, d[kArgCandidato]);
}

// Writes the elements at `ruta` into the open ASIGNOMT under the catalogue rules.
void escribirCatalogo(Contexto& ctx, DbfTable& tabla, std::string_view ruta, bool esTarea) {
  const DbfField COD = tabla.field("COD");
  const DbfField CODLARGO = tabla.field("CODLARGO");
  const DbfField ESTAREA = tabla.field("ESTAREA");
  const CampoTexto NOMBRE = campoTexto(tabla, kTabla, disenos::ASIGNOMT, "NOMBRE");
  const CampoTexto ABREV_GESTION = campoTexto(tabla, kTabla, disenos::ASIGNOMT, "ABREV_GESTION");
  const auto elementos = ctx.DocXML.selectNodes(ruta);
  ctx.ListaCodigos.reservar(elementos.size());
  ctx.ListaNombres.reservar(elementos.size());
  for (const XmlNode& e : elementos) {
    const std::string C = ctx.leer(e, "Codigo");
    const std::string N = ctx.leer(e, "Denominacion");
    // Each UTF-16 unit is one Windows-1252 byte, so the start of the converted name is the
    // conversion of the name's start.
    const std::string_view codLargo = std::string_view(N).substr(0, kLargoCodLargo);

    // The first four characters are tested before the name is looked at, whatever code
    // the name then leads to.
    const bool cabezaTomada = ctx.ListaCodigos.contiene(primeros(C, kCabezaCodigo));
    const bool nombreNuevo = !ctx.ListaNombres.contiene(N);
    std::string candidato;
    if (nombreNuevo) {
      ctx.ListaNombres.anadir(N);
      candidato = AcortarCodigo(C);
    } else {
      candidato = std::string(primeros(C, kCabezaCodigo));
    }
    if (cabezaTomada || ctx.ListaCodigos.contiene(candidato)) {
      const PartesNombre p = partesNombre(e);
      ctx.informe.avisar(esTarea ? "actividad_no_escrita" : "materia_no_escrita",
                         redactarNoEscrita,
                         {p.nombre, p.codigo, p.codificacion, C, candidato,
                          cabezaTomada ? "sí" : ""},
                         e.line());
      continue;
    }
    ctx.ListaCodigos.anadir(candidato);

    tabla.append();
    tabla.setText(COD, candidato);
    tabla.setText(CODLARGO, codLargo);
    escribirTexto(ctx, tabla, kTabla, NOMBRE, e, N);
    tabla.setLogical(ESTAREA, esTarea);
    escribirTexto(ctx, tabla, kTabla, ABREV_GESTION, e, C);
    tabla.post();

    if (candidato != C) {
      const PartesNombre p = partesNombre(e);
      ctx.informe.avisar("codigo_cambiado", redactarCodigoCambiado,
                         {p.nombre, p.codigo, p.codificacion, C, candidato}, e.line());
    }
  }
}

}  // namespace

void GenerarMaterias(Contexto& ctx) {
  DbfTable tabla = DbfTable::createOpen(ctx.carpeta, kTabla, disenos::ASIGNOMT, {}, ctx.archivos);
  escribirCatalogo(ctx, tabla, "/Centro/Materias/Materia", false);
  ctx.informe.filas(std::string(kTabla), static_cast<long>(tabla.recordCount()));
  // Not written yet: GenerarTiposActividad finishes the table and writes it once.
  ctx.conservar(kTabla, std::move(tabla));
}

void GenerarTiposActividad(Contexto& ctx) {
  // Continues the table and the lists that GenerarMaterias left in this run; on its own,
  // the table in the folder.
  std::optional<DbfTable> conservada = ctx.retirar(kTabla);
  DbfTable tabla = conservada ? std::move(*conservada)
                              : DbfTable::open(ctx.carpeta, kTabla, Access::Shared, ctx.archivos);
  escribirCatalogo(ctx, tabla, "/Centro/TiposActividad/TipoActividad", true);
  ctx.informe.filas(std::string(kTabla), static_cast<long>(tabla.recordCount()));
  tabla.save();
  ctx.conservar(kTabla, std::move(tabla));  // for GenerarMateriasGrupo
}

}  // namespace tov

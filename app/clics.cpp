#include "app/clics.h"

#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>
#include <utility>

#include "base/plataforma.h"
#include "centre_to_timetable/bexportar.h"
#include "timetable_to_centre/bimportar.h"

namespace tov {
namespace {

// No input: the message naming the missing file, then in host mode the status -1 and the
// window closed (which hands the status to the host).
ResultadoEjecucion terminarSinEntrada(EstadoPrograma& estado, Interfaz& ui, ResultadoEjecucion r) {
  Mensaje m;
  m.texto = r.mensaje;
  m.informativo = "No se encuentra: " + os::pathToUtf8(r.entrada);
  ui.mostrarMensaje(m);
  if (estado.modoAnfitrion()) {
    estado.EstadoTransformado = -1;
    ui.cerrarVentana();
  }
  return r;
}

// What each work table holds, for a reader who does not know the tables by name.
std::string tablaConContenido(const std::string& tabla) {
  static constexpr std::pair<std::string_view, std::string_view> kContenidos[] = {
      {"ASIGNOMT", "materias y actividades"}, {"PROFT", "profesores"},
      {"AULAT", "aulas"},                     {"GRUPOST", "grupos"},
      {"DIASHORAST", "sesiones de la semana"}, {"COUNTSES", "duraciones de las sesiones"},
      {"ASIGT", "materias de cada grupo"}};
  for (const auto& [nombre, contenido] : kContenidos)
    if (tabla == nombre) return tabla + " (" + std::string(contenido) + ")";
  return tabla;
}

// "YYYY-MM-DD" of today, local time: it sorts the saved reports by day.
std::string fechaDeHoy() {
  const std::tm hoy = os::localTime(std::time(nullptr));
  char fecha[40];
  std::snprintf(fecha, sizeof fecha, "%04d-%02d-%02d", hoy.tm_year + 1900, hoy.tm_mon + 1,
                hoy.tm_mday);
  return fecha;
}

}  // namespace

std::filesystem::path informePropuesto(const std::filesystem::path& documento,
                                       const std::string& direccion) {
  return documento.parent_path() / os::pathFromUtf8("informe-" + direccion + "-" + fechaDeHoy() + ".txt");
}

namespace {

// "Proceso finalizado" with the summary of the run and its report.
void mostrarFinalizado(const EstadoPrograma& estado, Interfaz& ui, const char* direccion,
                       const ResultadoEjecucion& r, const std::string& destino) {
  const Informe& informe = r.informe;
  std::string filas;
  for (const auto& [tabla, n] : informe.tablas())
    filas += (filas.empty() ? "" : " · ") + tablaConContenido(tabla) + " " + std::to_string(n);
  std::string resumen = destino + "\n" + filas + "\n" + informe.resumen() +
                        (informe.avisos().empty() ? "" : " (ver detalles)") +
                        "\nDocumento convertido: " + os::pathToUtf8(estado.FicheroXML);
  // What the export changed in the tables it replaced: one line here, a section of its own
  // after the report's levels in the details and the saved report.
  if (const std::string cambios = r.cambios.resumen(); !cambios.empty()) resumen += "\n" + cambios;
  const std::string completo = r.textoInformeCompleto();
  const std::filesystem::path guardado = ui.guardarUltimoInforme(direccion, completo);
  if (!guardado.empty()) resumen += "\nInforme guardado en: " + os::pathToUtf8(guardado);
  if (!r.horario.empty())
    resumen += "\nHorario en páginas web: " + os::pathToUtf8(r.horario.parent_path());
  const bool faltanDatos = informe.cuentas()[static_cast<std::size_t>(Nivel::NoEscritos)] > 0;
  ui.mostrarMensaje(Mensaje{"Proceso finalizado", resumen, r.textoInforme(),
                            completo, r.horario,
                            faltanDatos ? Icono::aviso : Icono::informacion,
                            informePropuesto(estado.FicheroXML, direccion)});
}

// A completed run: status 1, the summary (`destino` says what was written where) with the
// report as its detail, and in host mode the window closed once the user has acknowledged it.
ResultadoEjecucion terminarCompletado(EstadoPrograma& estado, Interfaz& ui, const char* direccion,
                                      ResultadoEjecucion r, const std::string& destino) {
  estado.EstadoTransformado = 1;
  mostrarFinalizado(estado, ui, direccion, r, destino);
  if (estado.modoAnfitrion()) ui.cerrarVentana();
  return r;
}

}  // namespace

ResultadoEjecucion BExportarClick(EstadoPrograma& estado, Interfaz& ui) {
  // A cancelled dialog keeps the document chosen earlier by either run.
  if (auto elegido = ui.elegirArchivo(estado.FicheroXML)) estado.FicheroXML = *elegido;
  const SolicitudExportar solicitud{estado.FicheroXML, estado.carpetaTrabajo};
  // Looked at before the pointer: the box for a missing document comes without it.
  if (auto falta = faltaEntrada(solicitud)) return terminarSinEntrada(estado, ui, std::move(*falta));
  ResultadoEjecucion r;
  {
    // Errors leave through here with the pointer restored and the status unchanged.
    CursorOcupado cursor(ui);
    r = exportar(solicitud);
  }
  // The document may have gone between the look and the run.
  if (!r.completado) return terminarSinEntrada(estado, ui, std::move(r));
  return terminarCompletado(estado, ui, "exportar", std::move(r),
                            "Tablas escritas en " + os::pathToUtf8(estado.carpetaTrabajo));
}

ResultadoEjecucion BImportarClick(EstadoPrograma& estado, Interfaz& ui) {
  ui.mostrarMensaje(
      "Deberá Abrir el fichero XML de LUMBRA-Zetra,\r\n"
      "desde el cual realizó la Importación a Orvantis");
  if (auto elegido = ui.elegirArchivo(estado.FicheroXML)) estado.FicheroXML = *elegido;
  SolicitudImportar solicitud{estado.FicheroXML, estado.carpetaTrabajo, {}, {}};
  if (auto falta = faltaEntrada(solicitud)) return terminarSinEntrada(estado, ui, std::move(*falta));
  solicitud.paginas = ui.carpetaHorario();
  ResultadoEjecucion r;
  {
    CursorOcupado cursor(ui);
    r = importar(solicitud);
  }
  if (!r.completado) return terminarSinEntrada(estado, ui, std::move(r));
  const std::string destino = "Documento escrito: " + os::pathToUtf8(r.salida);
  return terminarCompletado(estado, ui, "importar", std::move(r), destino);
}

}  // namespace tov

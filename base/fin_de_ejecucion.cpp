/*
 * Ends a run in one of two ways and returns a ResultadoEjecucion. terminarSinEntrada is for a
 * missing input and sets EstadoTransformado to -1 in host mode. terminarCompletado is for a
 * finished run and sets it to 1. Both show their message through Interfaz, but terminarCompletado
 * shows it only when the shell displays messages. Both close the window in host mode.
 */
#include "base/fin_de_ejecucion.h"

#include "base/plataforma.h"

namespace tov {

ResultadoEjecucion terminarSinEntrada(EstadoPrograma& estado, Interfaz& ui, const char* mensaje,
                                      const std::filesystem::path& falta) {
  // The message names the missing file, converted to UTF-8.
  ui.mostrarMensaje(Mensaje{mensaje, "No se encuentra: " + os::pathToUtf8(falta), {}, {}, {}});
  if (estado.modoAnfitrion()) {
    // In host mode, -1 marks the missing input and the window closes after the message.
    estado.EstadoTransformado = -1;
    ui.cerrarVentana();
  }
  ResultadoEjecucion r;
  r.mensaje = mensaje;
  r.entrada = falta;
  return r;
}

namespace {

// "Proceso finalizado" with the summary of the run and its report.
void mostrarFinalizado(const EstadoPrograma& estado, Interfaz& ui, const char* direccion,
                       const Informe& informe, const std::string& destino,
                       const std::filesystem::path& horario) {
  // Builds one line of "TABLA n" pairs joined by " · ", in the order the report recorded the
  // tables.
  std::string filas;
  for (const auto& [tabla, n] : informe.tablas())
    filas += (filas.empty() ? "" : " · ") + tabla + " " + std::to_string(n);
  std::string resumen = destino + "\n" + filas + "\n" + informe.resumen() +
                        (informe.avisos().empty() ? "" : " (ver detalles)") +
                        "\nDocumento convertido: " + os::pathToUtf8(estado.FicheroXML);
  const std::string completo = informe.textoCompleto();
  // The full report is saved before anything is shown, so its path can go into the summary. An
  // empty path means it was not saved, and that line is left out.
  const std::filesystem::path guardado = ui.guardarUltimoInforme(direccion, completo);
  if (!guardado.empty()) resumen += "\nInforme guardado en: " + os::pathToUtf8(guardado);
  if (!horario.empty())
    resumen += "\nHorario en páginas web: " + os::pathToUtf8(horario.parent_path());
  // The message's details get the grouped text, while the complete text goes along for saving.
  ui.mostrarMensaje(Mensaje{"Proceso finalizado", resumen, informe.texto(), completo, horario});
}

}  // namespace

ResultadoEjecucion terminarCompletado(EstadoPrograma& estado, Interfaz& ui, const char* direccion,
                                      Informe informe, const std::string& destino,
                                      std::filesystem::path salida,
                                      const std::filesystem::path& horario) {
  estado.EstadoTransformado = 1;
  // The report's texts run to tens of megabytes on a big school: built only for a shell
  // that shows them.
  if (ui.muestraMensajes()) mostrarFinalizado(estado, ui, direccion, informe, destino, horario);
  if (estado.modoAnfitrion()) ui.cerrarVentana();
  ResultadoEjecucion r;
  r.completado = true;
  r.mensaje = "Proceso finalizado";
  // The report is moved into the result only after mostrarFinalizado has finished reading it.
  r.informe = std::move(informe);
  r.entrada = estado.FicheroXML;
  r.salida = std::move(salida);
  r.horario = horario;
  return r;
}

}  // namespace tov

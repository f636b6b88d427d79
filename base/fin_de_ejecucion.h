// How both runs end, for the user and for the host.
#pragma once
#include <filesystem>
#include <string>

#include "base/estado_programa.h"
#include "base/informe.h"
#include "base/interfaz.h"

namespace tov {

// What a run of either direction gave, for a shell that reports more than the boxes do.
struct ResultadoEjecucion {
  bool completado = false;        // false: there was no input, `mensaje` says which
  std::string mensaje;            // the box's text
  Informe informe;                // of a completed run
  std::filesystem::path entrada;  // the document converted, or the one that was missing
  std::filesystem::path salida;   // the way back's result document
};

// No input to convert: the message, then in host mode the status -1 and the window closed
// (which hands the status to the host).
inline ResultadoEjecucion terminarSinEntrada(EstadoPrograma& estado, Interfaz& ui,
                                             const char* mensaje) {
  ui.mostrarMensaje(mensaje);
  if (estado.modoAnfitrion()) {
    estado.EstadoTransformado = -1;
    ui.cerrarVentana();
  }
  ResultadoEjecucion r;
  r.mensaje = mensaje;
  r.entrada = estado.FicheroXML;
  return r;
}

// A completed run: status 1, "Proceso finalizado" with the report as its detail, and in host
// mode the window closed once the user has acknowledged it.
inline ResultadoEjecucion terminarCompletado(EstadoPrograma& estado, Interfaz& ui, Informe informe,
                                             std::filesystem::path salida = {}) {
  estado.EstadoTransformado = 1;
  ui.mostrarMensaje("Proceso finalizado", informe.texto());
  if (estado.modoAnfitrion()) ui.cerrarVentana();
  ResultadoEjecucion r;
  r.completado = true;
  r.mensaje = "Proceso finalizado";
  r.informe = std::move(informe);
  r.entrada = estado.FicheroXML;
  r.salida = std::move(salida);
  return r;
}

}  // namespace tov

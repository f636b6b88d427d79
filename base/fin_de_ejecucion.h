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
  std::filesystem::path entrada;  // the document converted, or the file that was missing
  std::filesystem::path salida;   // the way back's result document
  std::filesystem::path horario;  // the solved week's index.html, when its pages were written
};

// No input to convert: the message naming the missing file, then in host mode the status -1
// and the window closed (which hands the status to the host).
ResultadoEjecucion terminarSinEntrada(EstadoPrograma& estado, Interfaz& ui, const char* mensaje,
                                      const std::filesystem::path& falta);

// A completed run: status 1, "Proceso finalizado" with a summary (`destino` says what was
// written where) and the report as its detail, and in host mode the window closed once the
// user has acknowledged it.
ResultadoEjecucion terminarCompletado(EstadoPrograma& estado, Interfaz& ui, const char* direccion,
                                      Informe informe, const std::string& destino,
                                      std::filesystem::path salida = {},
                                      const std::filesystem::path& horario = {});

}  // namespace tov

// What a run of either direction gives back to the shell that asked for it. The core only
// reports; the shells decide what to show, what to close and what status to keep.
#pragma once
#include <filesystem>
#include <string>
#include <utility>

#include "base/cambios.h"
#include "base/informe.h"

namespace tov {

struct ResultadoEjecucion {
  bool completado = false;        // false: there was no input, `mensaje` says which
  std::string mensaje;            // "Proceso finalizado", or what was missing
  Informe informe;                // of a completed run
  std::filesystem::path entrada;  // the document converted, or the file that was missing
  std::filesystem::path salida;   // the way back's result document
  std::filesystem::path horario;  // the solved week's index.html, when its pages were written
  Cambios cambios;                // what an export changed in the tables it replaced

  // The report as shown (a kind with many entries gathered) and as saved (every entry), each
  // followed by what the export changed.
  std::string textoInforme() const { return informe.texto() + cambios.seccion(false); }
  std::string textoInformeCompleto() const { return informe.textoCompleto() + cambios.seccion(true); }
};

// No input to convert: `mensaje` as the user has always read it, and the file missing.
inline ResultadoEjecucion resultadoSinEntrada(const char* mensaje, std::filesystem::path falta) {
  ResultadoEjecucion r;
  r.mensaje = mensaje;
  r.entrada = std::move(falta);
  return r;
}

inline ResultadoEjecucion resultadoCompletado(Informe informe, std::filesystem::path entrada,
                                              std::filesystem::path salida = {},
                                              std::filesystem::path horario = {}) {
  ResultadoEjecucion r;
  r.completado = true;
  r.mensaje = "Proceso finalizado";
  r.informe = std::move(informe);
  r.entrada = std::move(entrada);
  r.salida = std::move(salida);
  r.horario = std::move(horario);
  return r;
}

}  // namespace tov

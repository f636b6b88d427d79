// The seam to the user for the command line: the document comes from the arguments, so the
// file dialog is always "cancelled" (the entry keeps the document it was given), and the
// boxes are left to the shell, which reports the run's result as text or JSON.
#pragma once
#include "base/interfaz.h"

namespace tov {

class InterfazConsola final : public Interfaz {
 public:
  std::optional<std::filesystem::path> elegirArchivo(const std::filesystem::path&) override {
    return std::nullopt;
  }
  void mostrarMensaje(const Mensaje&) override {}
  bool muestraMensajes() const override { return false; }
  void mostrarError(const std::string&) override {}
  void cursorOcupado() override {}
  void cursorNormal() override {}
  void cerrarVentana() override {}
  std::filesystem::path carpetaHorario() override { return horario; }

  std::filesystem::path horario;  // --horario CARPETA
};

}  // namespace tov

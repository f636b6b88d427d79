// The window's seam with scripted answers: writes down every call; the dialog answers what
// the test says.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/interfaz.h"

namespace tov::prueba {

class InterfazGuionada : public Interfaz {
 public:
  std::optional<std::filesystem::path> respuesta;  // nothing: the user cancels
  std::vector<std::string> llamadas;
  std::string informativo;  // of the last box
  std::string detalle;      // of the last box
  Icono icono = Icono::ninguno;                // of the last box
  std::filesystem::path informePropuesto;      // of the last box

  std::optional<std::filesystem::path> elegirArchivo(const std::filesystem::path& recordado) override {
    llamadas.push_back("dialogo: " + recordado.string());
    return respuesta;
  }
  void mostrarMensaje(const Mensaje& m) override {
    llamadas.push_back("mensaje: " + m.texto);
    informativo = m.informativo;
    detalle = m.detalle;
    icono = m.icono;
    informePropuesto = m.informePropuesto;
  }
  void mostrarError(const std::string& texto) override { llamadas.push_back("error: " + texto); }
  void cursorOcupado() override { llamadas.push_back("ocupado"); }
  void cursorNormal() override { llamadas.push_back("normal"); }
  void cerrarVentana() override { llamadas.push_back("cerrar"); }
};

}  // namespace tov::prueba

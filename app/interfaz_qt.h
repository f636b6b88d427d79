// The seam of the clicks, implemented with the real widgets of the main window.
#pragma once
#include <QMessageBox>
#include <string>

#include "app/interfaz.h"

namespace tov {

class TMForm;

// The title of the boxes built in caja, including the one that confirms a saved report.
inline constexpr char kTituloAplicacion[] = "TransOrvantVeluna";

class InterfazQt final : public Interfaz {
 public:
  explicit InterfazQt(TMForm& ventana) : ventana_(ventana) {}

  std::optional<std::filesystem::path> elegirArchivo(
      const std::filesystem::path& recordado) override;
  void mostrarMensaje(const Mensaje& mensaje) override;
  void mostrarError(const std::string& texto) override;
  void cursorOcupado() override;
  void cursorNormal() override;
  void cerrarVentana() override;
  std::filesystem::path carpetaHorario() override;
  std::filesystem::path guardarUltimoInforme(const std::string& direccion,
                                             const std::string& texto) override;

 private:
  // Builds one modal box from a Mensaje with the given icon and returns once it is closed;
  // mostrarMensaje and mostrarError both go through it.
  void caja(QMessageBox::Icon icono, const Mensaje& mensaje);

  // Held by reference, so the window must outlive this object; boxes and dialogs are prepared
  // against it, and cerrarVentana closes it.
  TMForm& ventana_;
};

}  // namespace tov

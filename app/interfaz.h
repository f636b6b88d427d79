// What the window's clicks need from the user's side. The window implements it with real
// widgets; tests implement it with scripted answers. Qt-free, so those tests need no Qt.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace tov {

// The icon of a box: none (the design's plain boxes), a clean run, or a run that left data out.
enum class Icono { ninguno, informacion, aviso };

// A box for the user: its own text (as the program has always said it) and what goes with it.
struct Mensaje {
  std::string texto;
  std::string informativo;      // below the text: the summary of a run, or what is missing
  std::string detalle;          // the run report, unfolded on demand
  std::string informeCompleto;  // every entry, for "Guardar informe…"; empty: no report
  std::filesystem::path horario;  // the solved week's index.html, to offer "Ver el horario"
  Icono icono = Icono::ninguno;
  std::filesystem::path informePropuesto;  // where "Guardar informe…" proposes to save it
};

class Interfaz {
 public:
  virtual ~Interfaz() = default;
  // The "Archivo XML" dialog; `recordado` is the path confirmed last (may be empty).
  // Returns the confirmed path, or nothing when the user cancels.
  virtual std::optional<std::filesystem::path> elegirArchivo(
      const std::filesystem::path& recordado) = 0;
  // A plain modal box with one "Aceptar" button.
  virtual void mostrarMensaje(const Mensaje& mensaje) = 0;
  void mostrarMensaje(const std::string& texto) {
    Mensaje m;
    m.texto = texto;
    mostrarMensaje(m);
  }
  // The error report: the same box with an error icon.
  virtual void mostrarError(const std::string& texto) = 0;
  virtual void cursorOcupado() = 0;
  virtual void cursorNormal() = 0;
  // Closes the main window (which, in host mode, writes the status and ends the process).
  virtual void cerrarVentana() = 0;
  // Where the way back writes the solved week's pages; nothing: no pages.
  virtual std::filesystem::path carpetaHorario() { return {}; }
  // Keeps the last report of a direction ("exportar", "importar") where the user finds it
  // after the window has gone; the file written, or nothing when none is kept.
  virtual std::filesystem::path guardarUltimoInforme(const std::string& direccion,
                                                     const std::string& texto) {
    (void)direccion;
    (void)texto;
    return {};
  }
};

// The busy pointer for the length of a run, given back on every path.
class CursorOcupado {
 public:
  explicit CursorOcupado(Interfaz& ui) : ui_(ui) { ui_.cursorOcupado(); }
  ~CursorOcupado() { ui_.cursorNormal(); }
  CursorOcupado(const CursorOcupado&) = delete;
  CursorOcupado& operator=(const CursorOcupado&) = delete;

 private:
  Interfaz& ui_;
};

}  // namespace tov

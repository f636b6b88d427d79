// Where the host's work tables live, and the work folder made for one run.
#pragma once
#include <filesystem>
#include <vector>

namespace tov {

class SistemaArchivos;

// C:\XCAMBIO on Windows; elsewhere XCAMBIO in the C: drive of the Wine prefix
// (${WINEPREFIX:-$HOME/.wine}/drive_c/XCAMBIO), where a host run under Wine sees C:\XCAMBIO.
std::filesystem::path carpetaTrabajoPorDefecto();

// On Linux, the Wine prefix of the default work folder when it has no drive_c yet: tables
// written there are invisible to a host run under another prefix. Empty otherwise.
std::filesystem::path prefijoWineNuevo(const std::filesystem::path& carpeta);

// Throws ErrorArchivo, before anything is written, when the names the converter makes inside
// the folder (.transorvant\anterior\DIASHORAST.DBF the longest) would pass the longest path
// the system takes.
void comprobarLongitudCarpeta(const std::filesystem::path& carpeta);

// Creates the work folder, and the folders above it, when missing. A run that fails removes
// every folder it created, innermost first, as long as it is still empty, so that nothing
// is left behind.
class CarpetaTrabajoCreada {
 public:
  // Throws ErrorArchivo when something other than a folder has the folder's name, or when
  // its path is too long (comprobarLongitudCarpeta).
  CarpetaTrabajoCreada(const std::filesystem::path& carpeta, SistemaArchivos& archivos);
  ~CarpetaTrabajoCreada();
  CarpetaTrabajoCreada(const CarpetaTrabajoCreada&) = delete;
  CarpetaTrabajoCreada& operator=(const CarpetaTrabajoCreada&) = delete;

  // The run completed: the folders stay.
  void conservar() { creadas_.clear(); }

 private:
  std::vector<std::filesystem::path> creadas_;  // innermost first
};

}  // namespace tov

// The file layer under every file the converter writes, moves or removes. Real runs use
// SistemaArchivos::real(); fault-injection tests pass a layer that fails the n-th call.
#pragma once
#include <filesystem>
#include <string_view>
#include <system_error>

namespace tov {

class SistemaArchivos {
 public:
  virtual ~SistemaArchivos() = default;
  // Creates `ruta` new and exclusively (never through a link), writes the bytes and flushes
  // them to the disk. `destino` is the file it will become: it lends its permissions, and
  // errors name it. Anything already at `ruta` gives ErrorArchivo with code file_exists.
  virtual void crearNuevo(const std::filesystem::path& ruta, std::string_view bytes,
                          const std::filesystem::path& destino) = 0;
  virtual void renombrar(const std::filesystem::path& de, const std::filesystem::path& a) = 0;
  // Removes a file or an empty folder; a missing one is no error.
  virtual void eliminar(const std::filesystem::path& ruta) = 0;
  virtual void crearCarpeta(const std::filesystem::path& ruta) = 0;
  // Flushes the folder's entries (names created, moved or removed) to the disk.
  virtual void sincronizarCarpeta(const std::filesystem::path& carpeta) = 0;

  // Writes the whole file, flushed: into a new file of a random name beside it, renamed over
  // `ruta` (a link there is replaced, never written through). On failure `ruta` is as it was
  // and nothing is left. Errors name `ruta`, never the temporary name.
  void escribir(const std::filesystem::path& ruta, std::string_view bytes);
  // escribir(), then the folder flushed: a reader sees the old file or the new one, never half
  // of one, even after a power cut.
  void guardarAtomico(const std::filesystem::path& ruta, std::string_view bytes);

  static SistemaArchivos& real();
};

// The names a write uses before its rename ("~tov", eight hex digits, ".tmp"): random, so
// nobody can plant anything at the next one, and short, so a long name never needs more room
// than its own. A save killed half-way can leave one; in the converter's own folders they
// are removed as leftovers.
bool esNombreTemporal(std::string_view nombre);

// Whether a file can be created in `carpeta` now: one of those temporary names is created
// and removed. The error the system gave, if any.
std::error_code probarEscritura(const std::filesystem::path& carpeta);

}  // namespace tov

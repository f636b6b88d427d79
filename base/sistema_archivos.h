// The file layer under every file the converter writes, moves or removes. Real runs use
// SistemaArchivos::real(); fault-injection tests pass a layer that fails the n-th call.
#pragma once
#include <filesystem>
#include <functional>
#include <string_view>
#include <system_error>

namespace tov {

// Where a new file's bytes go, piece by piece, as they are made.
class SalidaArchivo {
 public:
  virtual void escribir(std::string_view bytes) = 0;

 protected:
  ~SalidaArchivo() = default;
};

// What makes a new file's bytes: called once, with the file open, it writes them all.
using ContenidoArchivo = std::function<void(SalidaArchivo&)>;
// The contents of a file whose bytes are at hand (they must outlive the write).
ContenidoArchivo bytesDados(std::string_view bytes);

class SistemaArchivos;

// A file written whole and flushed under a temporary name beside the file it will become,
// waiting to be put in place. Dropped without being put in place, the temporary file goes.
class EscrituraPreparada {
 public:
  EscrituraPreparada(EscrituraPreparada&& otra) noexcept;
  EscrituraPreparada& operator=(EscrituraPreparada&&) = delete;
  ~EscrituraPreparada();
  // Renames it over its destination (a link there is replaced, never written through). On
  // failure the destination is as it was and nothing is left; errors name the destination.
  void colocar();
  // colocar(), then the folder flushed: a reader sees the old file or the new one, never half
  // of one, even after a power cut.
  void colocarYAsegurar();

 private:
  friend class SistemaArchivos;
  EscrituraPreparada(SistemaArchivos& archivos, std::filesystem::path temporal,
                     std::filesystem::path ruta);
  SistemaArchivos* archivos_;
  std::filesystem::path temporal_;  // empty once placed or moved from
  std::filesystem::path ruta_;
};

class SistemaArchivos {
 public:
  virtual ~SistemaArchivos() = default;
  // Creates `ruta` new and exclusively (never through a link), writes what `contenido` gives
  // as it gives it and flushes it to the disk. `destino` is the file it will become: it lends
  // its permissions, and errors name it. Anything already at `ruta` gives ErrorArchivo with
  // code file_exists, before `contenido` is called. Whatever `contenido` throws removes the
  // file and goes on.
  virtual void crearNuevo(const std::filesystem::path& ruta, const ContenidoArchivo& contenido,
                          const std::filesystem::path& destino) = 0;
  virtual void renombrar(const std::filesystem::path& de, const std::filesystem::path& a) = 0;
  // Removes a file or an empty folder; a missing one is no error.
  virtual void eliminar(const std::filesystem::path& ruta) = 0;
  virtual void crearCarpeta(const std::filesystem::path& ruta) = 0;
  // Flushes the folder's entries (names created, moved or removed) to the disk.
  virtual void sincronizarCarpeta(const std::filesystem::path& carpeta) = 0;

  // The whole file made by `contenido`, flushed, under a new file of a random name beside
  // `ruta`, to be put in place once the caller knows it wants it: a large file can be written
  // as it is made instead of being held whole first. Errors name `ruta`, never the temporary
  // name.
  EscrituraPreparada preparar(const std::filesystem::path& ruta, const ContenidoArchivo& contenido);
  // Writes the whole file, flushed: preparar(), then colocar().
  void escribir(const std::filesystem::path& ruta, std::string_view bytes);
  // escribir(), then the folder flushed.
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

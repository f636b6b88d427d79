// The file layer under every file the converter writes, moves or removes. Real runs use
// SistemaArchivos::real(); fault-injection tests pass a layer that fails the n-th call.
#pragma once
#include <filesystem>
#include <string_view>

namespace tov {

class SistemaArchivos {
 public:
  virtual ~SistemaArchivos() = default;
  // Writes the whole file, replacing it, and flushes it to the disk. Throws ErrorArchivo
  // naming the path.
  virtual void escribir(const std::filesystem::path& ruta, std::string_view bytes) = 0;
  virtual void renombrar(const std::filesystem::path& de, const std::filesystem::path& a) = 0;
  // Removes a file or an empty folder; a missing one is no error.
  virtual void eliminar(const std::filesystem::path& ruta) = 0;
  virtual void crearCarpeta(const std::filesystem::path& ruta) = 0;
  // Flushes the folder's entries (names created, moved or removed) to the disk.
  virtual void sincronizarCarpeta(const std::filesystem::path& carpeta) = 0;

  // Writes rutaTemporal(ruta) and renames it over `ruta`, so a reader sees the old file or the
  // new one, never half of one, even after a power cut. On failure `ruta` is as it was and the
  // temporary file is gone.
  void guardarAtomico(const std::filesystem::path& ruta, std::string_view bytes);

  static SistemaArchivos& real();
};

// Where a file is written before it is renamed over `destino`: one short fixed name per file
// in the same folder ("~", eight hex digits, ".tmp"), so that a save killed half-way leaves a
// file the next save replaces, and a long name never needs more room than its own.
std::filesystem::path rutaTemporal(const std::filesystem::path& destino);

}  // namespace tov

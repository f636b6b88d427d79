#include "base/sistema_archivos.h"

#include <cstdint>
#include <cstdio>
#include <system_error>

#include "base/errores.h"
#include "base/plataforma.h"

namespace tov {
namespace {

class SistemaReal final : public SistemaArchivos {
 public:
  void escribir(const std::filesystem::path& ruta, std::string_view bytes) override {
    const auto fallo = [&](const std::error_code& ec) {
      return ErrorArchivo("No se puede escribir " + ruta.string() + ": " + ec.message());
    };
    std::error_code ec;
    os::File f = os::openFile(ruta, "wb", ec);
    if (!f) throw fallo(ec);
    if (std::fwrite(bytes.data(), 1, bytes.size(), f.get()) != bytes.size())
      throw fallo({errno, std::generic_category()});
    // On the disk before anyone renames it into place: after a power cut a renamed file
    // could otherwise be empty.
    if (std::error_code ec = os::flushToDisk(f.get())) throw fallo(ec);
    if (std::fclose(f.release()) != 0) throw fallo({errno, std::generic_category()});
  }
  void renombrar(const std::filesystem::path& de, const std::filesystem::path& a) override {
    if (std::error_code ec = os::replaceFile(de, a)) {
      // Taken by another program between our look and the move.
      if (os::isBusy(ec)) throw ErrorEnUso("El archivo " + de.string() + " está en uso por otro programa");
      throw ErrorArchivo("No se puede mover " + de.string() + " a " + a.string() + ": " + ec.message());
    }
  }
  void eliminar(const std::filesystem::path& ruta) override {
    std::error_code ec;
    std::filesystem::remove(ruta, ec);
    if (ec) throw ErrorArchivo("No se puede eliminar " + ruta.string() + ": " + ec.message());
  }
  void crearCarpeta(const std::filesystem::path& ruta) override {
    std::error_code ec;
    std::filesystem::create_directories(ruta, ec);
    if (ec) throw ErrorArchivo("No se puede crear la carpeta " + ruta.string() + ": " + ec.message());
  }
  void sincronizarCarpeta(const std::filesystem::path& carpeta) override {
    if (std::error_code ec = os::flushFolder(carpeta))
      throw ErrorArchivo("No se puede asegurar en el disco la carpeta " + carpeta.string() + ": " +
                         ec.message());
  }
};

}  // namespace

std::filesystem::path rutaTemporal(const std::filesystem::path& destino) {
  std::uint32_t h = 2166136261u;  // FNV-1a: the same name gives the same temporary name
  for (char c : os::pathToUtf8(destino.filename())) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  char nombre[16];
  std::snprintf(nombre, sizeof nombre, "~%08x.tmp", static_cast<unsigned>(h));
  return destino.parent_path() / nombre;
}

void SistemaArchivos::guardarAtomico(const std::filesystem::path& ruta, std::string_view bytes) {
  const std::filesystem::path temporal = rutaTemporal(ruta);
  try {
    escribir(temporal, bytes);
    renombrar(temporal, ruta);
  } catch (...) {
    std::error_code ec;
    std::filesystem::remove(temporal, ec);
    throw;
  }
  // The new file is whole and in place; flushing its folder makes the rename survive a power
  // cut. There is no old file left to go back to, so a folder the system will not flush is
  // not reported as a failed save.
  const auto carpeta = ruta.parent_path();
  (void)os::flushFolder(carpeta.empty() ? std::filesystem::path(".") : carpeta);
}

SistemaArchivos& SistemaArchivos::real() {
  static SistemaReal real;  // stateless
  return real;
}

}  // namespace tov

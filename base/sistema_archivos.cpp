#include "base/sistema_archivos.h"

#include <cstdint>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

#include "base/errores.h"
#include "base/plataforma.h"

namespace tov {
namespace {

// A random temporary name beside `destino`.
std::filesystem::path nombreTemporal(const std::filesystem::path& destino) {
  static constexpr char kHex[] = "0123456789abcdef";
  thread_local std::mt19937 azar{std::random_device{}()};
  std::string nombre = "~tov";
  for (int i = 0; i < 8; ++i) nombre += kHex[azar() % 16];
  nombre += ".tmp";
  return destino.parent_path() / nombre;
}

ErrorArchivo falloAlEscribir(const std::filesystem::path& destino, const std::error_code& ec) {
  return ErrorArchivo("No se puede escribir " + os::pathToUtf8(destino) + ": " + ec.message(), ec);
}

// The bytes of a new file straight to it, counted.
class Volcado final : public SalidaArchivo {
 public:
  Volcado(std::FILE* f, const std::filesystem::path& destino) : f_(f), destino_(destino) {}
  void escribir(std::string_view bytes) override {
    if (bytes.empty()) return;
    if (std::fwrite(bytes.data(), 1, bytes.size(), f_) != bytes.size())
      throw falloAlEscribir(destino_, {errno, std::generic_category()});
    escritos_ += bytes.size();
  }
  std::size_t escritos() const { return escritos_; }

 private:
  std::FILE* f_;
  const std::filesystem::path& destino_;
  std::size_t escritos_ = 0;
};

class SistemaReal final : public SistemaArchivos {
 public:
  void crearNuevo(const std::filesystem::path& ruta, const ContenidoArchivo& contenido,
                  const std::filesystem::path& destino) override {
    // Made before the file, so that it runs after the file is closed: Windows does not remove
    // a file that is still open.
    struct Borrar {
      const std::filesystem::path& ruta;
      bool activo = false;
      ~Borrar() {
        std::error_code ec;
        if (activo) std::filesystem::remove(ruta, ec);
      }
    } borrar{ruta};
    std::error_code ec;
    os::File f = os::createNewFile(ruta, destino, ec);
    if (!f) throw falloAlEscribir(destino, ec);  // not ours to remove
    borrar.activo = true;
    Volcado volcado(f.get(), destino);
    contenido(volcado);
    // On the disk before it is renamed into place: after a power cut a renamed file could
    // otherwise be empty. An empty file (a marker) has no data: its name reaches the disk
    // with its folder.
    if (volcado.escritos() > 0)
      if (std::error_code e = os::flushToDisk(f.get())) throw falloAlEscribir(destino, e);
    if (std::fclose(f.release()) != 0) throw falloAlEscribir(destino, {errno, std::generic_category()});
    borrar.activo = false;
  }
  void renombrar(const std::filesystem::path& de, const std::filesystem::path& a) override {
    if (std::error_code ec = os::replaceFile(de, a)) {
      // Taken by another program between our look and the move.
      if (os::isBusy(ec)) throw ErrorEnUso("El archivo " + os::pathToUtf8(de) + " está en uso por otro programa");
      throw ErrorArchivo("No se puede mover " + os::pathToUtf8(de) + " a " + os::pathToUtf8(a) + ": " +
                             ec.message(), ec);
    }
  }
  void eliminar(const std::filesystem::path& ruta) override {
    std::error_code ec;
    std::filesystem::remove(ruta, ec);
    if (ec) throw ErrorArchivo("No se puede eliminar " + os::pathToUtf8(ruta) + ": " + ec.message());
  }
  void crearCarpeta(const std::filesystem::path& ruta) override {
    std::error_code ec;
    std::filesystem::create_directories(ruta, ec);
    if (ec) throw ErrorArchivo("No se puede crear la carpeta " + os::pathToUtf8(ruta) + ": " + ec.message());
  }
  void sincronizarCarpeta(const std::filesystem::path& carpeta) override {
    if (std::error_code ec = os::flushFolder(carpeta))
      throw ErrorArchivo("No se puede asegurar en el disco la carpeta " + os::pathToUtf8(carpeta) + ": " +
                         ec.message());
  }
};

}  // namespace

bool esNombreTemporal(std::string_view nombre) {
  if (nombre.size() != 16 || nombre.substr(0, 4) != "~tov" || nombre.substr(12) != ".tmp") return false;
  return nombre.substr(4, 8).find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

std::error_code probarEscritura(const std::filesystem::path& carpeta) {
  std::error_code ec;
  for (int intento = 0; intento < 100; ++intento) {
    const std::filesystem::path prueba = nombreTemporal(carpeta / "x");
    if (os::File f = os::createNewFile(prueba, {}, ec)) {
      f.reset();
      std::filesystem::remove(prueba, ec);
      return {};
    }
    if (ec != std::errc::file_exists) return ec;
  }
  return ec;
}

ContenidoArchivo bytesDados(std::string_view bytes) {
  return [bytes](SalidaArchivo& salida) { salida.escribir(bytes); };
}

EscrituraPreparada SistemaArchivos::preparar(const std::filesystem::path& ruta,
                                             const ContenidoArchivo& contenido) {
  // A clash is someone's file of that name, or a link planted there: another name is drawn,
  // as long as nothing has been asked of `contenido` yet.
  bool empezado = false;
  const ContenidoArchivo vigilado = [&](SalidaArchivo& salida) {
    empezado = true;
    contenido(salida);
  };
  for (int intento = 0;; ++intento) {
    std::filesystem::path temporal = nombreTemporal(ruta);
    try {
      crearNuevo(temporal, vigilado, ruta);
    } catch (const ErrorArchivo& e) {
      if (empezado || e.codigo() != std::errc::file_exists || intento == 99) throw;
      continue;
    }
    return EscrituraPreparada(*this, std::move(temporal), ruta);
  }
}

void SistemaArchivos::escribir(const std::filesystem::path& ruta, std::string_view bytes) {
  preparar(ruta, bytesDados(bytes)).colocar();
}

void SistemaArchivos::guardarAtomico(const std::filesystem::path& ruta, std::string_view bytes) {
  preparar(ruta, bytesDados(bytes)).colocarYAsegurar();
}

EscrituraPreparada::EscrituraPreparada(SistemaArchivos& archivos, std::filesystem::path temporal,
                                       std::filesystem::path ruta)
    : archivos_(&archivos), temporal_(std::move(temporal)), ruta_(std::move(ruta)) {}

EscrituraPreparada::EscrituraPreparada(EscrituraPreparada&& otra) noexcept
    : archivos_(otra.archivos_), temporal_(std::move(otra.temporal_)), ruta_(std::move(otra.ruta_)) {
  otra.temporal_.clear();
}

EscrituraPreparada::~EscrituraPreparada() {
  std::error_code ec;
  if (!temporal_.empty()) std::filesystem::remove(temporal_, ec);
}

void EscrituraPreparada::colocar() {
  if (temporal_.empty()) throw std::logic_error("colocar: nothing prepared");
  const std::filesystem::path temporal = std::move(temporal_);
  temporal_.clear();
  try {
    archivos_->renombrar(temporal, ruta_);
  } catch (...) {
    // Whatever stopped the move, the temporary file goes, and the error names the destination.
    std::error_code ec;
    std::filesystem::remove(temporal, ec);
    try {
      throw;
    } catch (const ErrorEnUso&) {
      throw ErrorEnUso("El archivo " + os::pathToUtf8(ruta_) + " está en uso por otro programa");
    } catch (const ErrorArchivo& e) {
      if (!e.codigo()) throw;
      throw ErrorArchivo("No se puede escribir " + os::pathToUtf8(ruta_) + ": " + e.codigo().message(),
                         e.codigo());
    }
  }
}

void EscrituraPreparada::colocarYAsegurar() {
  colocar();
  // The new file is whole and in place; flushing its folder makes the rename survive a power
  // cut. There is no old file left to go back to, so a folder the system will not flush is
  // not reported as a failed save.
  const auto carpeta = ruta_.parent_path();
  (void)os::flushFolder(carpeta.empty() ? std::filesystem::path(".") : carpeta);
}

SistemaArchivos& SistemaArchivos::real() {
  static SistemaReal real;  // stateless
  return real;
}

}  // namespace tov

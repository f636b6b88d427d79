#include "app/carpeta_recordada.h"

#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "base/plataforma.h"
#include "base/sistema_archivos.h"

namespace tov {
namespace {

// One line: the folder as UTF-8, the same text on both systems.
constexpr char kArchivo[] = "carpeta-documentos.txt";

}  // namespace

std::filesystem::path carpetaRecordada(const std::filesystem::path& carpetaEstado) {
  std::ifstream f(carpetaEstado / kArchivo, std::ios::binary);
  if (!f) return {};
  std::string texto{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  while (!texto.empty() && (texto.back() == '\n' || texto.back() == '\r')) texto.pop_back();
  if (texto.empty()) return {};
  const std::filesystem::path carpeta = os::pathFromUtf8(texto);
  std::error_code ec;
  // A folder removed or unplugged since: the caller falls back to its own first place.
  if (!carpeta.is_absolute() || !std::filesystem::is_directory(carpeta, ec)) return {};
  return carpeta;
}

void recordarCarpeta(const std::filesystem::path& carpetaEstado, const std::filesystem::path& carpeta) {
  SistemaArchivos::real().crearCarpeta(carpetaEstado);
  SistemaArchivos::real().guardarAtomico(carpetaEstado / kArchivo,
                                         os::pathToUtf8(os::absolutePath(carpeta)) + "\n");
}

}  // namespace tov

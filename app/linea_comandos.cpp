/*
 * Parses host mode's command line. Exactly two parameters make a mode word, read
 * case-insensitively, and a window handle. convertirEntero reads the handle as hexadecimal by
 * putting the '$' marker in front of it. convertirEntero takes an optional sign, then the marker,
 * then digits. It builds the value in 64 bits and throws the same Error for any bad digit or value
 * out of range.
 */
#include "app/linea_comandos.h"

#include <limits>

#include "base/errores.h"
#include "base/texto_ascii.h"

namespace tov {
namespace {

// The marker of hexadecimal digits that the host's handle is given (it comes without one).
constexpr char kMarcaHexadecimal = '$';

[[noreturn]] void noEsEntero(std::string_view texto) {
  throw Error("'" + std::string(texto) + "' no es un valor entero válido");
}

int valorDigito(char c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9') v = c - '0';
  else if (base == 16 && c >= 'a' && c <= 'f') v = c - 'a' + 10;
  else if (base == 16 && c >= 'A' && c <= 'F') v = c - 'A' + 10;
  return v;
}

}  // namespace

std::int32_t convertirEntero(std::string_view texto) {
  std::string_view resto = texto;
  bool negativo = false;
  int base = 10;
  if (!resto.empty() && (resto.front() == '-' || resto.front() == '+')) {
    negativo = resto.front() == '-';
    resto.remove_prefix(1);
  }
  if (!resto.empty() && resto.front() == kMarcaHexadecimal) {
    base = 16;
    resto.remove_prefix(1);
  }
  if (resto.empty()) noEsEntero(texto);
  // Hexadecimal may use all 32 bits; decimal stays within the signed range.
  const std::uint64_t limite =
      base == 16 ? std::numeric_limits<std::uint32_t>::max()
                 : std::uint64_t{std::numeric_limits<std::int32_t>::max()} + (negativo ? 1 : 0);
  std::uint64_t valor = 0;
  for (char c : resto) {
    int d = valorDigito(c, base);
    if (d < 0) noEsEntero(texto);
    valor = valor * static_cast<unsigned>(base) + static_cast<unsigned>(d);
    if (valor > limite) noEsEntero(texto);
  }
  // The sign is applied to unsigned bits so that it wraps: "-$1" gives FFFFFFFF, which reads back
  // as -1, and "-2147483648" passes because the decimal limit grew by one.
  auto bits = static_cast<std::uint32_t>(valor);
  if (negativo) bits = 0u - bits;
  return static_cast<std::int32_t>(bits);
}

ModoInicio leerLineaComandos(const std::vector<std::string>& parametros) {
  ModoInicio modo;
  if (parametros.size() != 2) return modo;
  // The handle comes without a marker, so it is always read as hexadecimal: "1A" gives 26.
  modo.manejador = convertirEntero(std::string(1, kMarcaHexadecimal) + parametros[1]);
  modo.anfitrion = true;
  // Any other word keeps Mitad::ambas but still leaves host mode set.
  const std::string palabra = asciiLowercase(parametros[0]);
  if (palabra == "importar") modo.mitad = Mitad::importar;
  if (palabra == "exportar") modo.mitad = Mitad::exportar;
  return modo;
}

}  // namespace tov

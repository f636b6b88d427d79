#include "app/archivo_ini.h"

#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "base/errores.h"
#include "base/plataforma.h"
#include "base/texto_ascii.h"

namespace tov {
namespace {

// Windows' own ini files, and what the host reads best.
constexpr std::string_view kFinLineaNuevo = "\r\n";

// Blanks that the private-profile functions skip around names and values.
bool esBlanco(char c) { return c == ' ' || c == '\t'; }

std::string_view recortar(std::string_view s) {
  while (!s.empty() && esBlanco(s.front())) s.remove_prefix(1);
  while (!s.empty() && esBlanco(s.back())) s.remove_suffix(1);
  return s;
}

// One line of the file: [inicio, fin) its text, [fin, siguiente) its line break (may be empty).
struct Linea {
  std::size_t inicio, fin, siguiente;
};

std::vector<Linea> partirLineas(std::string_view t) {
  std::vector<Linea> lineas;
  std::size_t i = 0;
  while (i < t.size()) {
    std::size_t nl = t.find('\n', i);
    if (nl == std::string_view::npos) {
      // A CR that ends the text is this line's break: once a line is added after it, it
      // becomes the CR of a CRLF, and the line must read the same before and after.
      std::size_t fin = t.back() == '\r' ? t.size() - 1 : t.size();
      lineas.push_back({i, fin, t.size()});
      break;
    }
    std::size_t fin = nl > i && t[nl - 1] == '\r' ? nl - 1 : nl;
    lineas.push_back({i, fin, nl + 1});
    i = nl + 1;
  }
  return lineas;
}

std::string_view finDeLinea(std::string_view t) {
  std::size_t nl = t.find('\n');
  if (nl == std::string_view::npos) return kFinLineaNuevo;
  return nl > 0 && t[nl - 1] == '\r' ? std::string_view("\r\n") : std::string_view("\n");
}

// What the text's last line needs before a line is added after it: a whole break when it
// has none, the LF of a CRLF when it ends in a lone CR.
std::string_view cierrePendiente(std::string_view t, const Linea& ultima, std::string_view fin) {
  if (ultima.siguiente != t.size()) return {};
  if (ultima.fin == ultima.siguiente) return fin;
  return t[ultima.siguiente - 1] == '\r' ? std::string_view("\n") : std::string_view();
}

// The section's name when the line is a header "[name]", else nothing.
bool esCabecera(std::string_view linea, std::string_view& nombre) {
  std::string_view s = recortar(linea);
  if (s.empty() || s.front() != '[') return false;
  std::size_t cierre = s.find(']');
  nombre = recortar(s.substr(1, cierre == std::string_view::npos ? s.npos : cierre - 1));
  return true;
}

// The editing rule on 8-bit text (ANSI, UTF-8 or the working form of UTF-16).
std::string fijarEnTexto(std::string_view t, std::string_view seccion, std::string_view clave,
                         std::string_view valor) {
  const std::string_view fin = finDeLinea(t);
  const std::string nuevaLinea = std::string(clave) + "=" + std::string(valor);
  const std::vector<Linea> lineas = partirLineas(t);

  std::size_t i = 0;
  std::string_view nombre;
  while (i < lineas.size() &&
         !(esCabecera(t.substr(lineas[i].inicio, lineas[i].fin - lineas[i].inicio), nombre) &&
           asciiEqualNoCase(nombre, seccion)))
    ++i;

  if (i == lineas.size()) {  // no such section: append it
    std::string r(t);
    if (!lineas.empty()) r += cierrePendiente(t, lineas.back(), fin);
    r += "[" + std::string(seccion) + "]";
    r += fin;
    r += nuevaLinea;
    r += fin;
    return r;
  }

  std::size_t ultimaConTexto = i;  // the header at least
  for (std::size_t j = i + 1; j < lineas.size(); ++j) {
    std::string_view linea = t.substr(lineas[j].inicio, lineas[j].fin - lineas[j].inicio);
    if (esCabecera(linea, nombre)) break;
    if (recortar(linea).empty()) continue;
    ultimaConTexto = j;
    std::size_t igual = linea.find('=');
    if (igual == std::string_view::npos || !asciiEqualNoCase(recortar(linea.substr(0, igual)), clave))
      continue;
    // Replace the value only: the key as written, the '=' and the blanks after it stay.
    std::size_t desde = lineas[j].inicio + igual + 1;
    while (desde < lineas[j].fin && esBlanco(t[desde])) ++desde;
    std::string r(t.substr(0, desde));
    r += valor;
    r += t.substr(lineas[j].fin);
    return r;
  }

  const Linea& ultima = lineas[ultimaConTexto];
  std::string r(t.substr(0, ultima.siguiente));
  r += cierrePendiente(t, ultima, fin);  // the file's last line had no (whole) break
  r += nuevaLinea;
  r += fin;
  r += t.substr(ultima.siguiente);
  return r;
}

constexpr std::string_view kBomUtf8 = "\xEF\xBB\xBF";
constexpr std::string_view kBomUtf16Le = "\xFF\xFE";
constexpr std::string_view kBomUtf16Be = "\xFE\xFF";

unsigned octeto(char c) { return static_cast<unsigned char>(c); }

ErrorArchivo utf16Ilegible() {
  return ErrorArchivo("El texto UTF-16 no se puede reescribir sin perder bytes");
}

// UTF-16 is edited as CESU-8: each 16-bit unit encoded alone as UTF-8 would encode it. ASCII
// stays ASCII for the rule, every other unit (an unpaired surrogate too) becomes bytes >= 0x80
// that encode back to the very same unit.
std::string desdeUtf16(std::string_view b, bool grande) {
  std::string r;
  r.reserve(b.size());
  for (std::size_t i = 0; i + 1 < b.size(); i += 2) {
    const unsigned u = grande ? octeto(b[i]) << 8 | octeto(b[i + 1]) : octeto(b[i + 1]) << 8 | octeto(b[i]);
    if (u < 0x80) {
      r += char(u);
    } else if (u < 0x800) {
      r += char(0xC0 | u >> 6);
      r += char(0x80 | (u & 0x3F));
    } else {
      r += char(0xE0 | u >> 12);
      r += char(0x80 | (u >> 6 & 0x3F));
      r += char(0x80 | (u & 0x3F));
    }
  }
  return r;
}

std::string aUtf16(std::string_view t, bool grande) {
  std::string r;
  r.reserve(t.size() * 2);
  for (std::size_t i = 0; i < t.size();) {
    const unsigned c = octeto(t[i]);
    const std::size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 0;
    // Only a caller's own non-ASCII text can be outside the working form.
    if (n == 0 || t.size() - i < n) throw utf16Ilegible();
    unsigned u = n == 1 ? c : c & (n == 2 ? 0x1F : 0x0F);
    for (std::size_t k = 1; k < n; ++k) {
      if ((octeto(t[i + k]) & 0xC0) != 0x80) throw utf16Ilegible();
      u = u << 6 | (octeto(t[i + k]) & 0x3F);
    }
    r += char(grande ? u >> 8 : u & 0xFF);
    r += char(grande ? u & 0xFF : u >> 8);
    i += n;
  }
  return r;
}

}  // namespace

std::string fijarValorIni(std::string_view contenido, std::string_view seccion,
                          std::string_view clave, std::string_view valor) {
  // The encodings the profile functions tell by their BOM; without one the bytes are ANSI
  // (or UTF-8) and are edited as they are.
  std::string_view bom = contenido.substr(0, 3) == kBomUtf8 ? kBomUtf8 : contenido.substr(0, 2);
  const bool utf16 = bom == kBomUtf16Le || bom == kBomUtf16Be;
  if (!utf16 && bom != kBomUtf8) bom = {};
  const std::string_view texto = contenido.substr(bom.size());
  std::string r(bom);
  if (!utf16) return r += fijarEnTexto(texto, seccion, clave, valor);
  // A half unit at the end has no place once lines are added after it: refused, not guessed.
  if (texto.size() % 2 != 0) throw utf16Ilegible();
  const bool grande = bom == kBomUtf16Be;
  return r += aUtf16(fijarEnTexto(desdeUtf16(texto, grande), seccion, clave, valor), grande);
}

void escribirValorIni(const std::filesystem::path& ruta, std::string_view seccion,
                      std::string_view clave, std::string_view valor, SistemaArchivos& archivos) {
  const std::string noSePuede = "Unable to write to " + os::pathToUtf8(ruta);
  std::error_code ec;
  const std::filesystem::file_status estado = std::filesystem::status(ruta, ec);
  if (estado.type() == std::filesystem::file_type::none) throw ErrorArchivo(noSePuede);
  std::string contenido;
  if (std::filesystem::exists(estado)) {
    if (!std::filesystem::is_regular_file(estado)) throw ErrorArchivo(noSePuede);
    // Read-only is told by the permission bits, not by opening: root may open anything, and
    // replacing the file would also drop the protection.
    using std::filesystem::perms;
    if ((estado.permissions() & (perms::owner_write | perms::group_write | perms::others_write)) ==
        perms::none)
      throw ErrorArchivo(noSePuede);
    std::ifstream f(ruta, std::ios::binary);
    if (!f) throw ErrorArchivo(noSePuede);
    contenido.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    if (f.bad()) throw ErrorArchivo(noSePuede);
  }
  // Written aside and moved over the old file, so the host never reads half a file.
  try {
    archivos.guardarAtomico(ruta, fijarValorIni(contenido, seccion, clave, valor));
  } catch (const Error&) {
    throw ErrorArchivo(noSePuede);
  }
}

}  // namespace tov

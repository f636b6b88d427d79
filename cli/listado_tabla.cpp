#include "cli/listado_tabla.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/plataforma.h"
#include "cli/json.h"
#include "formats/windows1252.h"

namespace tov {
namespace {

using dbase::Shown;
using dbase::ShownValue;

// What text and CSV show for a value.
std::string mostrado(const ShownValue& v) {
  switch (v.kind) {
    case Shown::Null: return "";
    case Shown::Memo: return "(memo)";  // its text is in the .DBT, which is not read
    case Shown::Invalid: return "(no válido: " + v.text + ")";
    case Shown::Unknown: return "0x" + v.text;
    default: return v.text;
  }
}

std::string json(const ShownValue& v) {
  switch (v.kind) {
    case Shown::Null: return "null";
    case Shown::Number: return v.text;  // shortest decimal, never an exponent: a JSON number
    case Shown::Logical: return v.text == "T" ? "true" : "false";
    default: return json::cadena(mostrado(v));
  }
}

std::string letra(char tipo) { return windows1252ToUtf8(std::string(1, tipo)); }

bool numerico(char tipo) { return std::string_view("NFI+O").find(tipo) != std::string_view::npos; }

// Characters on screen of UTF-8 text: every byte that does not continue a sequence.
std::size_t anchoEnPantalla(const std::string& s) {
  return std::size_t(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// A control character would break the row's line: shown as '?'.
std::string enUnaLinea(std::string s) {
  std::replace_if(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }, '?');
  return s;
}

// Columns padded to their widest cell, numbers to the right; the last one is not padded.
void escribirColumnas(const std::vector<std::vector<std::string>>& filas,
                      const std::vector<bool>& aLaDerecha, std::ostream& out) {
  std::vector<std::size_t> anchos(aLaDerecha.size(), 0);
  for (const auto& f : filas)
    for (std::size_t c = 0; c < f.size(); ++c) anchos[c] = std::max(anchos[c], anchoEnPantalla(f[c]));
  for (const auto& f : filas) {
    std::string linea;
    for (std::size_t c = 0; c < f.size(); ++c) {
      const std::string relleno(anchos[c] - anchoEnPantalla(f[c]), ' ');
      if (c > 0) linea += "  ";
      linea += aLaDerecha[c] ? relleno + f[c] : f[c] + relleno;
    }
    while (!linea.empty() && linea.back() == ' ') linea.pop_back();
    out << linea << "\n";
  }
}

void comoTexto(const dbase::DbfListing& t, std::ostream& out) {
  const auto& campos = t.fields();
  const std::size_t borradas = t.deletedCount();
  char version[8];
  std::snprintf(version, sizeof version, "0x%02X", unsigned(t.version()));
  out << "Tabla: " << os::pathToUtf8(t.file()) << "\n"
      << "Nivel: " << t.level() << " (byte de versión " << version << ")\n"
      << "Filas: " << t.records() - borradas;
  if (borradas > 0) out << " (y " << borradas << " borradas, que no se muestran)";
  out << "\n\n";

  std::vector<std::vector<std::string>> diseno = {{"Campo", "Tipo", "Ancho", "Decimales"}};
  for (std::size_t c = 0; c < campos.size(); ++c)
    diseno.push_back({enUnaLinea(t.fieldName(c)), enUnaLinea(letra(campos[c].type)),
                      std::to_string(campos[c].width), std::to_string(campos[c].decimals)});
  escribirColumnas(diseno, {false, false, true, true}, out);
  out << "\n";

  // The physical record number first: the one the converter's messages give for a row.
  std::vector<std::vector<std::string>> filas(1, {"Fila"});
  std::vector<bool> aLaDerecha = {true};
  for (std::size_t c = 0; c < campos.size(); ++c) {
    filas[0].push_back(enUnaLinea(t.fieldName(c)));
    aLaDerecha.push_back(numerico(campos[c].type));
  }
  for (std::size_t r = 0; r < t.records(); ++r) {
    if (t.deleted(r)) continue;
    std::vector<std::string> fila = {std::to_string(r + 1)};
    for (std::size_t c = 0; c < campos.size(); ++c) fila.push_back(enUnaLinea(mostrado(t.value(r, c))));
    filas.push_back(std::move(fila));
  }
  escribirColumnas(filas, aLaDerecha, out);
}

// RFC 4180: quoted when it holds a comma, a quote or a line break; quotes doubled. A text
// that a spreadsheet would take for a formula (it begins with = + - @, a tab or a carriage
// return) gets an apostrophe first, as OWASP advises against CSV injection; numbers never do.
std::string celdaCsv(std::string s, bool esTexto) {
  if (esTexto && !s.empty() && std::string_view("=+-@\t\r").find(s[0]) != std::string_view::npos)
    s.insert(0, 1, '\'');
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string q = "\"";
  for (char c : s) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

void comoCsv(const dbase::DbfListing& t, std::ostream& out) {
  const std::size_t n = t.fields().size();
  const auto linea = [&](auto&& celda) {
    for (std::size_t c = 0; c < n; ++c) out << (c ? "," : "") << celda(c);
    out << "\r\n";  // RFC 4180 ends every line with CRLF
  };
  linea([&](std::size_t c) { return celdaCsv(t.fieldName(c), true); });
  for (std::size_t r = 0; r < t.records(); ++r)
    if (!t.deleted(r))
      linea([&](std::size_t c) {
        const ShownValue v = t.value(r, c);
        return celdaCsv(mostrado(v), v.kind != Shown::Number);
      });
}

void comoJson(const dbase::DbfListing& t, std::ostream& out) {
  const auto& campos = t.fields();
  const std::string archivo = os::pathToUtf8(t.file());
  out << "{\"resultado\":\"finalizado\",\"archivo\":" << json::cadena(archivo);
  // A name that is not UTF-8 shows U+FFFD in "archivo"; its exact bytes go beside it.
  if (!json::esUtf8(archivo)) out << ",\"archivo_bytes\":" << json::cadena(json::bytesEscapados(archivo));
  out << ",\"nivel\":" << t.level() << ",\"version\":" << unsigned(t.version())
      << ",\"borradas\":" << t.deletedCount() << ",\"campos\":[";
  for (std::size_t c = 0; c < campos.size(); ++c)
    out << (c ? "," : "") << "{\"nombre\":" << json::cadena(t.fieldName(c))
        << ",\"tipo\":" << json::cadena(letra(campos[c].type)) << ",\"ancho\":" << campos[c].width
        << ",\"decimales\":" << campos[c].decimals << "}";
  // One row a line: long tables stay readable and easy to cut with line tools.
  out << "],\"filas\":[";
  bool primera = true;
  for (std::size_t r = 0; r < t.records(); ++r) {
    if (t.deleted(r)) continue;
    out << (primera ? "\n[" : ",\n[");
    for (std::size_t c = 0; c < campos.size(); ++c) out << (c ? "," : "") << json(t.value(r, c));
    out << "]";
    primera = false;
  }
  out << (primera ? "" : "\n") << "]}\n";
}

}  // namespace

void escribirTabla(const dbase::DbfListing& tabla, FormatoTabla formato, std::ostream& out) {
  switch (formato) {
    case FormatoTabla::Texto: return comoTexto(tabla, out);
    case FormatoTabla::Csv: return comoCsv(tabla, out);
    case FormatoTabla::Json: return comoJson(tabla, out);
  }
}

}  // namespace tov

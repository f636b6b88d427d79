/*
 * Turns a Cambios record into Spanish text. resumen gives a one-line count of added, removed and
 * changed rows per table, and seccion gives a longer section that starts with that line and then
 * lists each row. The helpers build the agreeing adjectives and the counts. Both texts are empty
 * when the run compared nothing.
 */
#include "base/cambios.h"

#include <algorithm>

namespace tov {
namespace {

constexpr std::string_view kTitulo = "Cambios respecto a las tablas anteriores";

// "nuevo", "nuevas"...: the adjective agreeing with the table's word and the count.
std::string concordar(std::string_view raiz, const PalabrasTabla& p, std::size_t n) {
  // Agreement example: concordar("nuev", {femenino = true}, 2) gives "nuevas", and with femenino
  // false and n 1 it gives "nuevo". A count of 0 takes the plural too.
  std::string s(raiz);
  s += p.femenino ? 'a' : 'o';
  if (n != 1) s += 's';
  return s;
}

std::string contar(std::size_t n, const PalabrasTabla& p) {
  return std::to_string(n) + " " + std::string(n == 1 ? p.singular : p.plural);
}

void anadirFila(std::string& out, const FilaCambiada& f) {
  out += f.codigo;
  if (!f.nombre.empty()) {
    out += " ";
    out += f.nombre;
  }
  for (std::size_t i = 0; i < f.campos.size(); ++i) {
    const CampoCambiado& c = f.campos[i];
    out += i == 0 ? ": " : "; ";
    // Example: "NOMBRE «Ana» → «Ana María»". Every field after the first is joined with "; ".
    out += c.campo + " «" + c.antes + "» → «" + c.despues + "»";
  }
}

void anadirLista(std::string& out, const std::vector<FilaCambiada>& filas, std::string_view raiz,
                 const PalabrasTabla& palabras, bool completa) {
  // The label before each row is always singular, e.g. "- nuevo: ".
  const std::string que = concordar(raiz, palabras, 1);
  // Example: with 25 rows and completa false, 20 are shown. The tail then reads "(y 5 nuevos
  // más)", because concordar is called with 2 to force the plural.
  const std::size_t mostradas =
      completa ? filas.size() : std::min(filas.size(), Cambios::kFilasEnDetalles);
  for (std::size_t i = 0; i < mostradas; ++i) {
    out += "- " + que + ": ";
    anadirFila(out, filas[i]);
    out += '\n';
  }
  if (mostradas < filas.size())
    out += "    (y " + std::to_string(filas.size() - mostradas) + " " +
           concordar(raiz, palabras, 2) + " más)\n";
}

}  // namespace

std::string Cambios::resumen() const {
  if (estado == Estado::SinComparar) return {};
  if (estado == Estado::PrimeraExportacion)
    return "Primera exportación a esta carpeta: no había tablas anteriores con que comparar";
  std::string partes;
  const auto anadir = [&](const std::string& parte) {
    if (!partes.empty()) partes += ", ";
    partes += parte;
  };
  for (const CambiosTabla& t : tablas) {
    if (!t.nuevas.empty())
      anadir(contar(t.nuevas.size(), t.palabras) + " " + concordar("nuev", t.palabras, t.nuevas.size()));
    // Removed rows take the invariable "menos", so no agreement is needed.
    if (!t.quitadas.empty()) anadir(contar(t.quitadas.size(), t.palabras) + " menos");
    if (!t.cambiadas.empty())
      anadir(contar(t.cambiadas.size(), t.palabras) + " " +
             concordar("cambiad", t.palabras, t.cambiadas.size()));
  }
  std::string r(kTitulo);
  // A compared run in which no table has changes reads "...: ninguno".
  r += partes.empty() ? ": ninguno" : ": " + partes;
  if (!ilegibles.empty()) {
    r += "; no se ha";
    // The verb agrees with the count: "no se ha podido comparar" for one table and "no se han
    // podido comparar" for several. The table names follow, joined by commas.
    r += ilegibles.size() == 1 ? " podido comparar " : "n podido comparar ";
    for (std::size_t i = 0; i < ilegibles.size(); ++i) r += (i ? ", " : "") + ilegibles[i].tabla;
  }
  return r;
}

std::string Cambios::seccion(bool completa) const {
  if (estado == Estado::SinComparar) return {};
  std::string out = "\n" + resumen() + "\n";
  for (const CambiosTabla& t : tablas) {
    // A table with no changes gets no heading.
    if (t.vacia()) continue;
    out += "\n" + t.titulo + " (" + t.tabla + "):\n";
    anadirLista(out, t.nuevas, "nuev", t.palabras, completa);
    anadirLista(out, t.quitadas, "quitad", t.palabras, completa);
    anadirLista(out, t.cambiadas, "cambiad", t.palabras, completa);
  }
  if (!ilegibles.empty()) {
    out += "\nTablas anteriores que no se han podido comparar:\n";
    for (const TablaIlegible& i : ilegibles) out += "- " + i.tabla + ": " + i.motivo + "\n";
  }
  return out;
}

}  // namespace tov

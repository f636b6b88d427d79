/*
 * Names XML elements in report messages and writes text fields that report overflow. partesNombre
 * reads an element's name and Codigo, redactarNombre joins them into text, and nombrarElemento
 * does both at once. The warnings carry the parts as arguments, so redactarNombre and
 * redactarTextoCortado build the text only when the report writes the entry. campoTexto resolves a
 * field and its width from a layout, and escribirTexto uses that width to check each value before
 * setting it.
 */
#include "centre_to_timetable/lectura_elemento.h"

#include <algorithm>
#include <charconv>

#include "base/errores.h"
#include "formats/windows1252.h"

namespace tov {

PartesNombre partesNombre(const XmlNode& nodo) {
  PartesNombre partes{nodo.name(), {}, {}};
  // The code as Windows-1252 and back is the document's own text whenever no character was
  // lost on the way; only then is the wide text read.
  std::u16string perdidos;
  // Characters of Codigo that Windows-1252 lacks are collected in perdidos; if it is empty, the
  // Windows-1252 text is exact.
  partes.codigo = nodo.attribute("Codigo", &perdidos);
  if (!perdidos.empty()) {
    partes.codigo = utf16ToUtf8(nodo.attributeWide("Codigo"));
    // The mark makes redactarNombre append the code unchanged instead of converting it from
    // Windows-1252.
    partes.codificacion = kCodigoUtf8;
  }
  return partes;
}

void redactarNombre(std::string& out, std::span<const std::string_view> partes, int linea) {
  // partes needs at least three views, in PartesNombre order.
  const std::string_view nombre = partes[0], codigo = partes[1], codificacion = partes[2];
  out += nombre;
  if (codigo.empty()) {
    out += " sin código";
  } else {
    out += ' ';
    if (codificacion == kCodigoUtf8) out += codigo;
    else appendWindows1252AsUtf8(out, codigo);
  }
  out += " (línea ";
  char cifras[16];
  out.append(cifras, std::to_chars(cifras, cifras + sizeof cifras, linea).ptr);
  out += ')';
}

std::string nombrarElemento(const XmlNode& nodo) {
  const PartesNombre p = partesNombre(nodo);
  std::string texto;
  texto.reserve(128);  // room for the sentence that usually follows
  redactarNombre(texto, std::initializer_list<std::string_view>{p.nombre, p.codigo, p.codificacion},
                 nodo.line());
  return texto;
}

void anadirEntreComillas(std::string& out, std::string_view texto) {
  out += "«";
  appendWindows1252AsUtf8(out, texto);
  out += "»";
}

std::string entreComillas(std::string_view texto) {
  std::string out;
  out.reserve(texto.size() + 8);
  anadirEntreComillas(out, texto);
  return out;
}

CampoTexto campoTexto(const DbfTable& tabla, std::string_view nombreTabla,
                      const std::vector<FieldDef>& diseno, std::string_view campo) {
  // The name must match exactly. The width comes from the layout, not from the opened table.
  auto def = std::find_if(diseno.begin(), diseno.end(),
                          [&](const FieldDef& f) { return f.name == campo; });
  if (def == diseno.end())
    throw ErrorTabla("La tabla " + std::string(nombreTabla) + " no tiene el campo " +
                     std::string(campo));
  return {tabla.field(campo), std::string(campo), static_cast<std::size_t>(def->width)};
}

namespace {

// The arguments: the element's three PartesNombre, the field, the table, the width in digits
// and the whole value in Windows-1252.
void redactarTextoCortado(std::string& out, const Aviso& aviso) {
  const auto d = aviso.argumentos();
  // Argument positions are fixed by escribirTexto: 0-2 are the name parts, then the field, the
  // table, the width in digits and the whole value.
  const std::string_view campo = d[3], tabla = d[4], ancho = d[5], valor = d[6];
  std::size_t cabe = 0;
  // The width comes back from its digits to cut the value: a 45-character DEPART value in a
  // 40-wide field shows its first 40.
  std::from_chars(ancho.data(), ancho.data() + ancho.size(), cabe);
  redactarNombre(out, d.first(3), aviso.linea);
  out += ": ";
  out += campo;
  out += " de ";
  out += tabla;
  out += " guarda solo ";
  out += ancho;
  out += " caracteres: «";
  appendWindows1252AsUtf8(out, valor);
  out += "» queda «";
  appendWindows1252AsUtf8(out, valor.substr(0, cabe));
  out += "»";
}

}  // namespace

void escribirTexto(Contexto& ctx, DbfTable& tabla, std::string_view nombreTabla,
                   const CampoTexto& campo, const XmlNode& nodo, std::string_view valor) {
  // The byte length of the Windows-1252 value is compared, and a value exactly as long as the
  // field is not reported.
  if (valor.size() > campo.ancho) {
    // The parts are read only on overflow, so rows that fit cost no naming.
    const PartesNombre p = partesNombre(nodo);
    char cifras[24];
    const std::string_view ancho(cifras,
                                 std::to_chars(cifras, cifras + sizeof cifras, campo.ancho).ptr);
    ctx.informe.avisar("texto_cortado", redactarTextoCortado,
                       {p.nombre, p.codigo, p.codificacion, campo.nombre, nombreTabla, ancho, valor},
                       nodo.line());
  }
  // setText gets the whole value whether or not it fits.
  tabla.setText(campo.campo, valor);
}

}  // namespace tov

#include "centre_to_timetable/lectura_elemento.h"

#include <algorithm>

#include "base/errores.h"
#include "formats/windows1252.h"

namespace tov {

std::string nombrarElemento(const XmlNode& nodo) {
  std::string texto = nodo.name();
  texto.reserve(128);  // room for the sentence that usually follows
  // The code as Windows-1252 and back is the document's own text whenever no character was
  // lost on the way; only then is the wide text read.
  std::u16string perdidos;
  const std::string codigo = nodo.attribute("Codigo", &perdidos);
  if (codigo.empty()) {
    texto += " sin código";
  } else {
    texto += ' ';
    if (perdidos.empty()) appendWindows1252AsUtf8(texto, codigo);
    else texto += utf16ToUtf8(nodo.attributeWide("Codigo"));
  }
  texto += " (línea ";
  texto += std::to_string(nodo.line());
  texto += ')';
  return texto;
}

std::string entreComillas(std::string_view texto) {
  std::string out = "«";
  out.reserve(texto.size() + 8);
  appendWindows1252AsUtf8(out, texto);
  out += "»";
  return out;
}

CampoTexto campoTexto(const DbfTable& tabla, std::string_view nombreTabla,
                      const std::vector<FieldDef>& diseno, std::string_view campo) {
  auto def = std::find_if(diseno.begin(), diseno.end(),
                          [&](const FieldDef& f) { return f.name == campo; });
  if (def == diseno.end())
    throw ErrorTabla("La tabla " + std::string(nombreTabla) + " no tiene el campo " +
                     std::string(campo));
  return {tabla.field(campo), std::string(campo), static_cast<std::size_t>(def->width)};
}

void escribirTexto(Contexto& ctx, DbfTable& tabla, std::string_view nombreTabla,
                   const CampoTexto& campo, const XmlNode& nodo, std::string_view valor) {
  if (valor.size() > campo.ancho) {
    std::string mensaje = nombrarElemento(nodo);
    mensaje.reserve(mensaje.size() + 2 * valor.size() + 96);
    mensaje += ": ";
    mensaje += campo.nombre;
    mensaje += " de ";
    mensaje += nombreTabla;
    mensaje += " guarda solo ";
    mensaje += std::to_string(campo.ancho);
    mensaje += " caracteres: «";
    appendWindows1252AsUtf8(mensaje, valor);
    mensaje += "» queda «";
    appendWindows1252AsUtf8(mensaje, valor.substr(0, campo.ancho));
    mensaje += "»";
    ctx.informe.avisar("texto_cortado", std::move(mensaje), nodo.line());
  }
  tabla.setText(campo.campo, valor);
}

}  // namespace tov

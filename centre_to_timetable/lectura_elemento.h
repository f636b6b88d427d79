// Small pieces the builders share: how the report names an element, and text fields that
// note in the report when a value does not fit.
#pragma once
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "centre_to_timetable/contexto.h"
#include "formats/tabla_dbase.h"

namespace tov {

// "Profesor PEREZ (línea 12)", or "Aula sin código (línea 30)": UTF-8, the code as the
// document writes it (no character lost).
std::string nombrarElemento(const XmlNode& nodo);

// What nombrarElemento() is made of, read now and joined only when the report writes the
// entry: a big school names hundreds of thousands of elements that nobody reads one by one.
// Given to an entry as three arguments, in this order.
struct PartesNombre {
  std::string nombre;             // the element's name, UTF-8
  std::string codigo;             // its Codigo, Windows-1252, or UTF-8 when Windows-1252 lacks
  std::string_view codificacion;  // a character of it: kCodigoUtf8 then, else empty
};
constexpr std::string_view kCodigoUtf8 = "utf8";
PartesNombre partesNombre(const XmlNode& nodo);
// Appends nombrarElemento()'s text from the three arguments of PartesNombre and the line.
void redactarNombre(std::string& out, std::span<const std::string_view> partes, int linea);

// «texto» in UTF-8 for a Windows-1252 text.
std::string entreComillas(std::string_view texto);
void anadirEntreComillas(std::string& out, std::string_view texto);

// A text field of a table being built, resolved once: its handle, and its name and width
// for the report.
struct CampoTexto {
  DbfField campo;
  std::string nombre;
  std::size_t ancho = 0;
};

// The field `campo` of `tabla`, whose layout is `diseno`; ErrorTabla when either lacks it.
CampoTexto campoTexto(const DbfTable& tabla, std::string_view nombreTabla,
                      const std::vector<FieldDef>& diseno, std::string_view campo);

// Sets a text field of the current row; when the value is longer than the field, the
// table keeps its start and the report says so.
void escribirTexto(Contexto& ctx, DbfTable& tabla, std::string_view nombreTabla,
                   const CampoTexto& campo, const XmlNode& nodo, std::string_view valor);

}  // namespace tov

/*
 * Gives the builders their shared services. It reads an attribute and reports each character that
 * Windows-1252 lacks, and it keeps open tables by name so a later builder can read or take them.
 * TablaLeida uses a kept table before it opens the file in the folder.
 */
#include "centre_to_timetable/contexto.h"

#include "formats/windows1252.h"

namespace tov {

std::string Contexto::leer(const XmlNode& nodo, std::string_view atributo) {
  std::u16string perdidos;
  std::string valor = nodo.attribute(atributo, &perdidos);
  // `perdidos` holds the characters written as '?'; a notice is given only when at least one was
  // lost.
  if (!perdidos.empty()) {
    std::string quien = nodo.name();
    // The element is named by its node name, followed by its Codigo when it has one.
    if (std::u16string codigo = nodo.attributeWide("Codigo"); !codigo.empty())
      quien += " " + utf16ToUtf8(codigo);
    std::string mensaje = quien + " (línea " + std::to_string(nodo.line()) + "): ";
    mensaje += perdidos.size() == 1 ? "el carácter " + utf16ToUtf8(perdidos) +
                                          " no existe en Windows-1252 y se escribe ?"
                                    : "los caracteres " + utf16ToUtf8(perdidos) +
                                          " no existen en Windows-1252 y se escriben ?";
    mensaje += " (" + std::string(atributo) + ")";
    informe.avisar("caracter_sustituido", std::move(mensaje), nodo.line());
  }
  return valor;
}

void Contexto::conservar(std::string_view nombre, DbfTable tabla) {
  // An entry already kept under this name is overwritten by move; emplace alone would leave the
  // old table in place.
  if (auto it = tablas.find(nombre); it != tablas.end())
    it->second = std::move(tabla);
  else
    tablas.emplace(std::string(nombre), std::move(tabla));
}

std::optional<DbfTable> Contexto::retirar(std::string_view nombre) {
  auto it = tablas.find(nombre);
  if (it == tablas.end()) return std::nullopt;
  // The table is moved out before the entry is erased, because erasing destroys it.
  std::optional<DbfTable> tabla(std::move(it->second));
  tablas.erase(it);
  return tabla;
}

TablaLeida::TablaLeida(Contexto& ctx, std::string_view nombre, Access acceso) {
  // A kept table is only borrowed here and is owned by the context; only a file opened into
  // `propia_` belongs to this reader.
  if (auto it = ctx.tablas.find(nombre); it != ctx.tablas.end()) {
    tabla_ = &it->second;
  } else {
    propia_.emplace(DbfTable::open(ctx.carpeta, nombre, acceso, ctx.archivos));
    tabla_ = &*propia_;
  }
}

void TablaLeida::cerrar() {
  // Only the file opened here is closed; a kept table stays open for later builders.
  if (propia_) propia_->close();
}

}  // namespace tov

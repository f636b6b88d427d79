// The host's settings file (Orvantis.ini), written as the Windows private-profile
// writer does: one key set, every other byte of the file left as it was.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

#include "base/sistema_archivos.h"

namespace tov {

// The bytes of `contenido` with `clave`=`valor` set in `[seccion]`. Section and key match
// without regard to letter case (first occurrence wins); an existing value is replaced in
// place; a missing key goes after the last non-blank line of its section; a missing section
// goes at the end of the text. Added lines use the text's own line ending, CRLF when it has
// none. The text keeps its encoding: UTF-16LE or UTF-16BE after their BOM (every unit kept,
// unpaired surrogates too), UTF-8 after its BOM, else 8-bit bytes as they are. Throws
// ErrorArchivo for UTF-16 with an odd number of bytes, which cannot be rewritten whole.
std::string fijarValorIni(std::string_view contenido, std::string_view seccion,
                          std::string_view clave, std::string_view valor);

// Reads the file (absent: empty), sets the key and saves it aside and then over the old one.
// Throws ErrorArchivo "Unable to write to <ruta>" on any failure, and for a read-only file
// (no write bit), which is left untouched.
void escribirValorIni(const std::filesystem::path& ruta, std::string_view seccion,
                      std::string_view clave, std::string_view valor,
                      SistemaArchivos& archivos = SistemaArchivos::real());

}  // namespace tov

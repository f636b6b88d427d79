// The order `tabla`: a dBase table's layout and rows as text for people, as CSV or as JSON.
// The table is read by formats/ (dbase_listado); this only writes what it read.
#pragma once
#include <ostream>

#include "formats/dbase_listado.h"

namespace tov {

enum class FormatoTabla { Texto, Csv, Json };

// Every record that is not deleted, in file order, as the conversion reads them. Text and CSV
// show a memo as "(memo)", a value that is not one of its type as "(no válido: …)" and a
// value of an unknown type as its bytes in hexadecimal ("0x…"); JSON gives the same texts as
// strings, numbers as numbers, logicals as true/false and blanks as null. In CSV, a cell
// that is not a number and begins with = + - @, a tab or a carriage return gets a leading
// apostrophe, so that a spreadsheet does not run it. JSON is always UTF-8: a file name that
// is not gives U+FFFD in "archivo" and its exact bytes in "archivo_bytes" (json::bytesEscapados).
void escribirTabla(const dbase::DbfListing& tabla, FormatoTabla formato, std::ostream& out);

}  // namespace tov

// The warning that a code of the document is kept in a work table as another, with the steps
// that led there in the order they happened. Rooms, groups and teachers tell it alike.
#pragma once
#include <string_view>

namespace tov {

class Informe;

struct CodigoCambiado {
  std::string_view quien;     // the element, as the report names it
  std::string_view tabla;     // "AULAT"
  std::string_view otro;      // "otra aula": the one who may already hold a code
  std::string_view original;  // the document's code; empty when it gives none
  std::string_view buscado;   // the code asked for: the document's or one taken from the name
  std::string_view libre;     // the free code a repeat gave; empty when there was no repeat
  std::string_view acortado;  // the code once a long one was shortened (else as before)
  std::string_view abrev;     // its first four characters, all the field holds
  std::string_view guardado;  // what the table keeps at last
};

void avisarCodigoCambiado(Informe& informe, const CodigoCambiado& c, int linea);

}  // namespace tov

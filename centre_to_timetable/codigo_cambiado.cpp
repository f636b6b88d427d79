/*
 * Builds the report's warning that a code was stored as another. It joins one reason per step that
 * changed the code, in the order the steps happened, and names the element, the table and the
 * final code.
 */
#include "centre_to_timetable/codigo_cambiado.h"

#include <string>

#include "base/informe.h"
#include "centre_to_timetable/lectura_elemento.h"

namespace tov {

void avisarCodigoCambiado(Informe& informe, const CodigoCambiado& c, int linea) {
  std::string porque;
  // Joins the reasons with "; ", so the first one has no separator before it.
  const auto paso = [&](const std::string& texto) {
    if (!porque.empty()) porque += "; ";
    porque += texto;
  };
  if (c.original.empty()) paso("tomado del nombre: " + entreComillas(c.buscado));
  if (!c.libre.empty())
    paso(std::string(c.otro) + " ya tenía " + entreComillas(c.buscado) + "; le toca " +
         entreComillas(c.libre));
  // Shortening starts from the free code when a repeat gave one, otherwise from the code asked
  // for.
  const std::string_view antes = c.libre.empty() ? c.buscado : c.libre;
  if (c.acortado != antes)
    paso(entreComillas(antes) + " tiene más de cuatro caracteres y se acorta a " +
         entreComillas(c.acortado));
  // These differ only while the shortened code is still longer than four characters.
  if (c.abrev != c.acortado) paso("solo caben cuatro caracteres");
  // A difference here means the table's own check found the four characters already taken.
  if (c.guardado != c.abrev)
    paso(entreComillas(c.abrev) + " ya es el código de " + std::string(c.otro) + " de la tabla");

  informe.avisar("codigo_cambiado",
                 std::string(c.quien) + ": " +
                     (c.original.empty() ? std::string("no tiene código y")
                                         : "el código " + entreComillas(c.original)) +
                     " se guarda en " + std::string(c.tabla) + " como " + entreComillas(c.guardado) +
                     " (" + porque + ")",
                 linea);
}

}  // namespace tov

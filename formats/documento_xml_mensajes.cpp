/*
 * Turns the first error libxml2 reported, copied into a ParseError, into one Spanish line.
 * parseErrorSentence picks a sentence by error code and fills in the tag, attribute, entity or
 * encoding name and the opening line when libxml2 gave them. whereInFile adds the file, line and
 * optional column, and parseErrorMessage joins the two and appends libxml2's own detail. The two
 * helpers in the anonymous namespace shape only the optional parts, so that a sentence still reads
 * whole when libxml2 named nothing.
 */
#include "formats/documento_xml_mensajes.h"

#include <libxml/xmlerror.h>

namespace tov {

namespace {

// "la etiqueta <Grupo>" when libxml2 named it, "una etiqueta" when it did not.
std::string tag(const std::string& name, const char* article, const char* without) {
  // With name "Grupo" and article "la etiqueta" this gives "la etiqueta <Grupo>"; an empty name
  // falls back to `without`, so the caller's sentence stays grammatical either way.
  return name.empty() ? std::string(without) : std::string(article) + " <" + name + ">";
}

// " de la línea N", when libxml2 gave the line a tag was opened on.
std::string openedOn(int line) {
  return line > 0 ? " de la línea " + std::to_string(line) : std::string();
}

}  // namespace

std::string parseErrorSentence(const ParseError& e) {
  const std::string& n1 = e.name1;
  // Codes that mean the same thing to the user share a case, and every case returns, so nothing
  // falls through into the next sentence; each optional name is checked for emptiness before it is
  // quoted.
  switch (e.code) {
    case XML_ERR_DOCUMENT_EMPTY:
      return "El documento está vacío o no empieza por una etiqueta.";
    case XML_ERR_DOCUMENT_END:
    case XML_ERR_EXTRA_CONTENT:
      return "Sobra contenido después de cerrar el elemento raíz (¿una etiqueta de cierre de "
             "más, o dos documentos seguidos?).";
    case XML_ERR_TAG_NOT_FINISHED:
    case XML_ERR_LTSLASH_REQUIRED:
      // e.number is libxml2's int1, which for these tag codes holds the line the unclosed tag was
      // opened on.
      return "El documento termina antes de tiempo: falta cerrar " +
             tag(n1, "la etiqueta", "una etiqueta") + openedOn(e.number) +
             " (¿se copió incompleto?).";
    case XML_ERR_TAG_NAME_MISMATCH:
      // The detailed sentence needs both the opened and the closing name; with either one missing,
      // the general mismatch sentence is used.
      if (n1.empty() || e.name2.empty()) return "Las etiquetas de apertura y cierre no casan.";
      return "Las etiquetas no casan: se abrió <" + n1 + ">" + openedOn(e.number) +
             " y se cierra </" + e.name2 + ">.";
    case XML_ERR_GT_REQUIRED:
      return n1.empty() ? std::string("Falta el > que cierra una etiqueta.")
                        : "La etiqueta <" + n1 + ">" + openedOn(e.number) +
                              " no termina bien: falta su > o sobra algo dentro (¿una comilla "
                              "sin cerrar?).";
    case XML_ERR_INVALID_CHAR:
    case XML_ERR_INVALID_ENCODING:
      // libxml2 lists the bytes it could not decode: the file is not in its encoding.
      if (n1.rfind("Bytes:", 0) == 0 || e.code == XML_ERR_INVALID_ENCODING)
        return "Hay un carácter no válido: el documento no está escrito en la codificación que "
               "declara (si no declara ninguna, debe ser UTF-8).";
      return "Hay un carácter no válido (un carácter de control o uno que XML no admite).";
    case XML_ERR_INVALID_HEX_CHARREF:
    case XML_ERR_INVALID_DEC_CHARREF:
    case XML_ERR_INVALID_CHARREF:
      return "Hay una referencia a un carácter (&#…;) mal escrita o a un carácter que XML no "
             "admite.";
    case XML_ERR_UNDECLARED_ENTITY:
    case XML_WAR_UNDECLARED_ENTITY:
      return n1.empty() ? std::string("Se usa una entidad que el documento no declara.")
                        : "Se usa la entidad &" + n1 + "; que el documento no declara.";
    case XML_ERR_ENTITYREF_NO_NAME:
    case XML_ERR_ENTITYREF_SEMICOL_MISSING:
      return "Hay un & que no empieza una entidad completa: un & como texto se escribe &amp;.";
    case XML_ERR_NAME_REQUIRED:
      return "Falta un nombre o no es válido: una etiqueta o un atributo empieza por un carácter "
             "que no se admite, o hay un & suelto (se escribe &amp;).";
    case XML_ERR_LT_IN_ATTRIBUTE:
      return "Hay un < dentro del valor de un atributo (se escribe &lt;), o falta cerrar las "
             "comillas de un atributo.";
    case XML_ERR_ATTRIBUTE_NOT_STARTED:
      return "El valor de un atributo no está entre comillas.";
    case XML_ERR_ATTRIBUTE_NOT_FINISHED:
      return "Falta cerrar las comillas del valor de un atributo.";
    case XML_ERR_ATTRIBUTE_WITHOUT_VALUE:
      return n1.empty() ? std::string("Un atributo no tiene valor.")
                        : "El atributo " + n1 + " no tiene valor (se escribe " + n1 +
                              "=\"…\").";
    case XML_ERR_ATTRIBUTE_REDEFINED:
    case XML_NS_ERR_ATTRIBUTE_REDEFINED:
      return n1.empty() ? std::string("Un atributo aparece dos veces en la misma etiqueta.")
                        : "El atributo " + n1 + " aparece dos veces en la misma etiqueta.";
    case XML_ERR_SPACE_REQUIRED:
      return "Falta un espacio dentro de una etiqueta o declaración (por ejemplo, entre dos "
             "atributos).";
    case XML_ERR_EQUAL_REQUIRED:
      return "Falta el = entre el nombre de un atributo y su valor.";
    case XML_ERR_COMMENT_NOT_FINISHED:
      return "Un comentario <!-- no se cierra con -->.";
    case XML_ERR_HYPHEN_IN_COMMENT:
      return "Un comentario contiene --, que no se admite entre <!-- y -->.";
    case XML_ERR_CDATA_NOT_FINISHED:
      return "Una sección <![CDATA[ no se cierra con ]]>.";
    case XML_ERR_MISPLACED_CDATA_END:
      return "El texto contiene ]]>, que solo puede cerrar una sección <![CDATA[.";
    case XML_ERR_RESERVED_XML_NAME:
      return "La declaración <?xml …?> no está al principio del documento (¿hay líneas o "
             "espacios antes?).";
    case XML_ERR_UNKNOWN_ENCODING:
    case XML_ERR_UNSUPPORTED_ENCODING:
      return n1.empty() ? std::string("El documento declara una codificación que no se puede leer.")
                        : "El documento declara la codificación " + n1 +
                              ", que no se puede leer.";
    case XML_ERR_ENTITY_LOOP:
      return "Las entidades del documento se llaman a sí mismas o crecen sin medida: se "
             "rechaza como una bomba de entidades.";
    case XML_NS_ERR_UNDEFINED_NAMESPACE:
      return n1.empty() ? std::string("Se usa un prefijo sin declarar su espacio de nombres.")
                        : "Se usa el prefijo " + n1 + ": sin declarar su espacio de nombres (xmlns:" +
                              n1 + "=\"…\").";
    case XML_ERR_NO_MEMORY:
      return "No hay memoria suficiente para leer el documento.";
    // Any code not listed, including warnings other than the undeclared entity, gets the general
    // sentence, so the function always returns text.
    default:
      return "El documento no es XML bien formado.";
  }
}

std::string whereInFile(std::string_view file, int line, int column) {
  std::string text = "Archivo: " + std::string(file) + ", línea " + std::to_string(line);
  if (column > 0) text += ", columna " + std::to_string(column);
  return text + ".";
}

std::string parseErrorMessage(const ParseError& error, std::string_view file) {
  std::string text = parseErrorSentence(error) + " " + whereInFile(file, error.line, error.column);
  // An empty detail adds nothing, not even the label.
  if (!error.detail.empty()) text += " Detalle: " + error.detail;
  return text;
}

}  // namespace tov

// What the user reads when the centre document is not well-formed: a Spanish sentence that
// says what is wrong, then the file, line and column, then libxml2's own words after
// "Detalle: ". The same message from every kind of load.
#include <gtest/gtest.h>

#include "apoyo/carpeta_temporal.h"
#include "base/errores.h"
#include "formats/documento_xml.h"

namespace fs = std::filesystem;
using namespace tov;
using namespace tov::prueba;

namespace {

// nombre names the test. frase must be the exact opening of the message, linea the reported line,
// and detalle a substring found after ". Detalle: ".
struct Caso {
  const char* nombre;
  std::string xml;
  std::string frase;    // the whole Spanish sentence, which opens the message
  int linea;            // where libxml2 found the problem
  std::string detalle;  // part of libxml2's English message
};

// Named in ctest's list and in failures by its name, not by its bytes.
void PrintTo(const Caso& c, std::ostream* os) { *os << c.nombre; }

// Turns the path into its UTF-8 bytes in a std::string, the form the message is built in, so
// non-ASCII folder names compare byte for byte.
std::string nombre(const fs::path& p) {
  const std::u8string u8 = p.u8string();
  return std::string(u8.begin(), u8.end());
}

class MensajeXml : public testing::TestWithParam<Caso> {};

// Every keep mode must throw ErrorXml with the same message. A load that succeeds is recorded as a
// failure, and the loop moves on rather than checking an empty message.
TEST_P(MensajeXml, FraseEnEspanolArchivoLineaYDetalle) {
  const Caso& c = GetParam();
  CarpetaTemporal tmp;
  const fs::path archivo = tmp / "centro.xml";
  escribirArchivo(archivo, c.xml);
  for (auto keep : {XmlDocument::Keep::Everything, XmlDocument::Keep::Elements,
                    XmlDocument::Keep::RootAndOutside}) {
    SCOPED_TRACE(static_cast<int>(keep));
    std::string m;
    try {
      XmlDocument::load(archivo, keep);
      ADD_FAILURE() << "the document loaded";
      continue;
    } catch (const ErrorXml& e) {
      m = e.what();
    }
    // rfind from position 0 matches only at index 0, so this checks the message's opening: the
    // sentence, " Archivo: ", the path, the line and "columna ". The column value itself is left
    // unchecked.
    EXPECT_EQ(m.rfind(c.frase + " Archivo: " + nombre(archivo) + ", línea " +
                          std::to_string(c.linea) + ", columna ",
                      0),
              0u)
        << m;
    // The detail is searched only from the separator on, so a fragment that also appears in the
    // Spanish sentence cannot pass the check by itself.
    const auto detalle = m.find(". Detalle: ");
    ASSERT_NE(detalle, std::string::npos) << m;
    EXPECT_NE(m.find(c.detalle, detalle), std::string::npos) << m;
    // The message must stay one line even where libxml2's own text ends in a newline.
    EXPECT_EQ(m.find('\n'), std::string::npos) << "one line: " << m;
  }
}

const Caso kCasos[] = {
    {"solo_espacios", "  \n  \n",
     "El documento está vacío o no empieza por una etiqueta.", 3,
     "Start tag expected, '<' not found"},
    {"copiado_a_medias",
     "<Centro>\n  <Profesores>\n    <Profesor Codigo=\"ANA\"/>\n    <Profesor Codigo=\"LUI\"/>\n",
     "El documento termina antes de tiempo: falta cerrar la etiqueta <Profesores> de la línea 2 "
     "(¿se copió incompleto?).",
     5, "Premature end of data in tag Profesores line 2"},
    {"etiquetas_que_no_casan", "<Centro>\n<Grupos>\n<Grupo Codigo=\"1A\">\n</Grupos>\n</Centro>\n",
     "Las etiquetas no casan: se abrió <Grupo> de la línea 3 y se cierra </Grupos>.", 4,
     "Opening and ending tag mismatch: Grupo line 3 and Grupos"},
    {"dos_documentos_seguidos", "<Centro/>\n<Centro/>\n",
     "Sobra contenido después de cerrar el elemento raíz (¿una etiqueta de cierre de más, o dos "
     "documentos seguidos?).",
     2, "Extra content at the end of the document"},
    {"caracter_de_control", "<Centro>\n<Materias>\n<Materia>\x01</Materia></Materias></Centro>",
     "Hay un carácter no válido (un carácter de control o uno que XML no admite).", 3,
     "PCDATA invalid Char value 1"},
    {"dice_utf16_y_es_utf8", "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<Centro/>\n",
     "Hay un carácter no válido: el documento no está escrito en la codificación que declara (si "
     "no declara ninguna, debe ser UTF-8).",
     1, "Document labelled UTF-16 but has UTF-8 content"},
    {"entidad_de_html", "<Centro>\n<Profesor Nombre=\"Jos&eacute;\"/>\n</Centro>\n",
     "Se usa la entidad &eacute; que el documento no declara.", 2, "Entity 'eacute' not defined"},
    {"ampersand_suelto", "<Centro>\n<Materia Denominacion=\"Física & Química\"/>\n</Centro>\n",
     "Falta un nombre o no es válido: una etiqueta o un atributo empieza por un carácter que no "
     "se admite, o hay un & suelto (se escribe &amp;).",
     2, "xmlParseEntityRef: no name"},
    {"entidad_sin_punto_y_coma", "<Centro>\n<Materia Denominacion=\"Física &amp Química\"/>\n</Centro>\n",
     "Hay un & que no empieza una entidad completa: un & como texto se escribe &amp;.", 2,
     "EntityRef: expecting ';'"},
    {"atributo_sin_comillas", "<Centro>\n<Aulas>\n<Aula Codigo=A1/>\n</Aulas>\n</Centro>\n",
     "El valor de un atributo no está entre comillas.", 3, "AttValue: \" or ' expected"},
    {"atributo_repetido", "<Centro>\n<Aula Codigo=\"A1\" Codigo=\"A2\"/>\n</Centro>\n",
     "El atributo Codigo aparece dos veces en la misma etiqueta.", 2, "Attribute Codigo redefined"},
    {"menor_que_en_un_atributo", "<Centro>\n<Materia Denominacion=\"1 < 2\"/>\n</Centro>\n",
     "Hay un < dentro del valor de un atributo (se escribe &lt;), o falta cerrar las comillas de "
     "un atributo.",
     2, "Unescaped '<' not allowed in attributes values"},
    {"comillas_sin_cerrar_al_final", "<Centro>\n<Aula Codigo=\"A1",
     "Falta cerrar las comillas del valor de un atributo.", 2, "AttValue: ' expected"},
    {"atributo_sin_valor", "<Centro>\n<Aula Codigo/>\n</Centro>\n",
     "El atributo Codigo no tiene valor (se escribe Codigo=\"…\").", 2,
     "value for attribute Codigo"},
    {"atributos_pegados", "<Centro>\n<Aula Codigo=\"A1\"Denominacion=\"Uno\"/>\n</Centro>\n",
     "Falta un espacio dentro de una etiqueta o declaración (por ejemplo, entre dos atributos).", 2,
     "attributes construct error"},
    {"etiqueta_sin_cerrar_al_final", "<Centro>\n<Aulas>\n<Aula Codigo=\"A1\"\n",
     "La etiqueta <Aula> de la línea 3 no termina bien: falta su > o sobra algo dentro (¿una "
     "comilla sin cerrar?).",
     4, "Couldn't find end of Start Tag Aula line 3"},
    {"comentario_sin_cerrar", "<Centro>\n<!-- pendiente </Centro>\n",
     "Un comentario <!-- no se cierra con -->.", 3, "Comment not terminated"},
    {"declaracion_tras_una_linea", "\n<?xml version=\"1.0\"?>\n<Centro/>\n",
     "La declaración <?xml …?> no está al principio del documento (¿hay líneas o espacios "
     "antes?).",
     2, "XML declaration allowed only at the start of the document"},
    // A code without a sentence of its own: the general one, libxml2 says the rest.
    {"otro_fallo", "<?xml version=\"1.0\" standalone=\"quizas\"?>\n<Centro/>\n",
     "El documento no es XML bien formado.", 1, "standalone accepts only 'yes' or 'no'"},
};

// Test names come from nombre, so each must be unique and hold only letters, digits and
// underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Casos, MensajeXml, testing::ValuesIn(kCasos),
                         [](const auto& info) { return std::string(info.param.nombre); });

}  // namespace

// Writing a loaded document back: the root replaced by a new element holding an empty
// container, the nodes outside the old root kept, and serialised content put inside the
// container in the document's encoding. Every kind of load must write the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "apoyo/carpeta_temporal.h"
#include "formats/documento_xml.h"
#include "formats/windows1252.h"

using namespace tov;
using namespace tov::prueba;

namespace {

using Keep = XmlDocument::Keep;

struct CasoEscritura {
  const char* nombre;
  std::string entrada;
  std::string contenido;  // UTF-8 markup for the container; empty leaves it empty
  std::string salida;
};

class Escritura : public testing::TestWithParam<CasoEscritura> {};

TEST_P(Escritura, ReplacesTheRootAndPutsTheContentInTheContainer) {
  const CasoEscritura& c = GetParam();
  for (Keep keep : {Keep::Everything, Keep::Elements, Keep::RootAndOutside}) {
    SCOPED_TRACE(static_cast<int>(keep));
    CarpetaTemporal tmp;
    escribirArchivo(tmp / "centro.xml", c.entrada);
    XmlDocument doc = XmlDocument::load(tmp / "centro.xml", keep);
    const XmlDocument::Attribute atributos[] = {{"Codigo", "a&b<\"c\"\t"}, {"Nombre", "Peña"}};
    doc.replaceRoot("Centro", atributos, "horario");
    EXPECT_EQ(doc.serialize(c.contenido), c.salida);
    // Writing does not change the document: a second write gives the same bytes.
    EXPECT_EQ(doc.serialize(c.contenido), c.salida);
    // Written in pieces, the content encoded a line at a time: the same bytes.
    if (!c.contenido.empty()) {
      const XmlDocument::Frame marco = doc.frame();
      std::string piezas = marco.before;
      for (std::size_t desde = 0; desde < c.contenido.size();) {
        const std::size_t fin = std::min(c.contenido.find('\n', desde + 1), c.contenido.size());
        doc.encodeContent(piezas, std::string_view(c.contenido).substr(desde, fin - desde));
        desde = fin;
      }
      EXPECT_EQ(piezas + marco.close, c.salida);
    }
    // The new root is read like a loaded one.
    EXPECT_EQ(doc.root().name(), "Centro");
    EXPECT_EQ(doc.root().attribute("Nombre"), "Pe\xF1" "a");
  }
}

// UTF-8 text as UTF-16, little-endian after a byte order mark.
std::string utf16(const std::string& utf8) {
  std::string bytes = "\xFF\xFE";
  for (char16_t u : utf8ToUtf16(utf8)) {
    bytes += static_cast<char>(u & 0xFF);
    bytes += static_cast<char>(u >> 8);
  }
  return bytes;
}

const std::string kCuerpo =
    "<Centro Codigo=\"1\" Viejo=\"x\"><!-- dentro --><Materias><Materia Codigo=\"M\"/></Materias>"
    "texto</Centro>";

INSTANTIATE_TEST_SUITE_P(
    Casos, Escritura,
    testing::Values(
        CasoEscritura{"SinContenidoElContenedorQuedaVacio",
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- antes -->\n" + kCuerpo +
                          "\n<?despues x?>\n",
                      "",
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- antes -->\n<?despues x?>\n"
                      "<Centro Codigo=\"a&amp;b&lt;&quot;c&quot;&#9;\" Nombre=\"Pe\xC3\xB1" "a\">\n"
                      "  <horario/>\n"
                      "</Centro>\n"},
        CasoEscritura{"ElContenidoVaDentroDelContenedor",
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + kCuerpo,
                      "\n    <a x=\"\xE2\x82\xAC\"/>\n    <b/>",
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<Centro Codigo=\"a&amp;b&lt;&quot;c&quot;&#9;\" Nombre=\"Pe\xC3\xB1" "a\">\n"
                      "  <horario>\n"
                      "    <a x=\"\xE2\x82\xAC\"/>\n"
                      "    <b/>\n"
                      "  </horario>\n"
                      "</Centro>\n"},
        CasoEscritura{"SinDeclaracionSeEscribeEnUtf8ConDeclaracion",
                      kCuerpo,
                      "\n    <a/>",
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<Centro Codigo=\"a&amp;b&lt;&quot;c&quot;&#9;\" Nombre=\"Pe\xC3\xB1" "a\">\n"
                      "  <horario>\n"
                      "    <a/>\n"
                      "  </horario>\n"
                      "</Centro>\n"},
        // Latin-1 lacks the euro sign: a character reference, in the content as in the rest.
        CasoEscritura{"ElContenidoSeCodificaComoElResto",
                      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n" + kCuerpo,
                      "\n    <a x=\"\xC3\xB1\xE2\x82\xAC\"/>",
                      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
                      "<Centro Codigo=\"a&amp;b&lt;&quot;c&quot;&#9;\" Nombre=\"Pe\xF1" "a\">\n"
                      "  <horario>\n"
                      "    <a x=\"\xF1&#8364;\"/>\n"
                      "  </horario>\n"
                      "</Centro>\n"},
        // Two bytes a character, and one byte order mark, at the start of the file only.
        CasoEscritura{"EnUtf16LaMarcaDeOrdenVaUnaVez",
                      utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n" + kCuerpo),
                      "\n    <a x=\"\xE2\x82\xAC\"/>\n    <b/>",
                      utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
                            "<Centro Codigo=\"a&amp;b&lt;&quot;c&quot;&#9;\" Nombre=\"Pe\xC3\xB1" "a\">\n"
                            "  <horario>\n"
                            "    <a x=\"\xE2\x82\xAC\"/>\n"
                            "    <b/>\n"
                            "  </horario>\n"
                            "</Centro>\n")}),
    [](const auto& info) { return std::string(info.param.nombre); });

}  // namespace

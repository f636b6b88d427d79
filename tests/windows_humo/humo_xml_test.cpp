// libxml2 as cross-built for Windows: parsing from memory and from a file whose name is not
// ASCII, and which encodings it converts without iconv.
#include <libxml/encoding.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

struct LiberarDoc {
  void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using Doc = std::unique_ptr<xmlDoc, LiberarDoc>;

Doc leer(const std::string& xml) {
  return Doc(xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "humo.xml", nullptr,
                           XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
}

std::string nombre(const xmlNode* n) { return reinterpret_cast<const char*>(n->name); }

std::string atributo(xmlNode* n, const char* nombre) {
  xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(nombre));
  if (!v) return "<ninguno>";
  std::string s = reinterpret_cast<const char*>(v);
  xmlFree(v);
  return s;
}

}  // namespace

TEST(HumoXml, LeeLaRaizDeUnDocumentoEnMemoria) {
  Doc doc = leer("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                 "<centro nombre=\"Pe\xC3\xB1" "aflor \xE2\x82\xAC\"><grupo/></centro>");
  ASSERT_TRUE(doc);
  xmlNode* raiz = xmlDocGetRootElement(doc.get());
  ASSERT_NE(raiz, nullptr);
  EXPECT_EQ(nombre(raiz), "centro");
  EXPECT_EQ(atributo(raiz, "nombre"), "Pe\xC3\xB1" "aflor \xE2\x82\xAC");
  ASSERT_NE(xmlFirstElementChild(raiz), nullptr);
  EXPECT_EQ(nombre(xmlFirstElementChild(raiz)), "grupo");
}

TEST(HumoXml, RechazaUnDocumentoMalFormado) {
  EXPECT_FALSE(leer("<centro><grupo></centro>"));
}

// Built-in converters: ISO-8859-1 always, ISO-8859-15 through the ISO8859X tables.
TEST(HumoXml, ConvierteLatin1YLatin9AUtf8) {
  Doc latin1 = leer("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><c n=\"Pe\xF1" "aflor\"/>");
  ASSERT_TRUE(latin1);
  EXPECT_EQ(atributo(xmlDocGetRootElement(latin1.get()), "n"), "Pe\xC3\xB1" "aflor");

  Doc latin9 = leer("<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?><c n=\"\xA4\"/>");
  ASSERT_TRUE(latin9);
  EXPECT_EQ(atributo(xmlDocGetRootElement(latin9.get()), "n"), "\xE2\x82\xAC");
}

// Without iconv there is no windows-1252 converter: such files must be converted by the
// program before libxml2 sees them. If this fails, libxml2 gained one and the notes change.
TEST(HumoXml, NoTieneConversorWindows1252) {
  xmlCharEncodingHandler* h = xmlFindCharEncodingHandler("windows-1252");
  EXPECT_EQ(h, nullptr);
  if (h) xmlCharEncCloseFunc(h);
  EXPECT_FALSE(leer("<?xml version=\"1.0\" encoding=\"windows-1252\"?><c n=\"\x80\"/>"));
}

// libxml2 takes file names in UTF-8 and opens them with the wide Windows API.
TEST(HumoXml, LeeUnFicheroConNombreNoAscii) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / "tov_humo_xml";
  std::filesystem::create_directories(dir);
  const std::filesystem::path ruta = dir / std::filesystem::path(u8"Pe\u00f1aflor \u20ac.xml");
  {
    std::ofstream f(ruta, std::ios::binary);
    f << "<?xml version=\"1.0\"?><horario/>";
  }
  const std::u8string u8ruta = ruta.u8string();
  const std::string utf8(u8ruta.begin(), u8ruta.end());
  Doc doc(xmlReadFile(utf8.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR));
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(doc);
  EXPECT_EQ(nombre(xmlDocGetRootElement(doc.get())), "horario");
}

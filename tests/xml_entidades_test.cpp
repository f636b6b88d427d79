// What internal entities add to an attribute is bounded: a value that references make larger
// than 1 MB is refused with the element, the file and the line named, in every kind of load;
// below the bound the value reads whole. What they add to the whole document is bounded too,
// at 64 MB, and refused while loading. Literal text is not bounded.
#include <gtest/gtest.h>

#include <fstream>

#include "apoyo/carpeta_temporal.h"
#include "base/errores.h"
#include "formats/documento_xml.h"

using namespace tov;
using namespace tov::prueba;

namespace {

// A Materia whose Denominacion is `veces` references to an entity of `largo` characters.
std::string documento(int veces, int largo) {
  std::string refs;
  for (int i = 0; i < veces; ++i) refs += "&e;";
  return "<?xml version=\"1.0\"?>\n<!DOCTYPE Centro [<!ENTITY e \"" + std::string(largo, 'x') +
         "\">]>\n<Centro>\n<Materias>\n<Materia Codigo=\"M\" Denominacion=\"" + refs +
         "\"/>\n</Materias>\n</Centro>\n";
}

struct Caso {
  int veces, largo;
  bool rechazado;
};

TEST(EntidadesInternas, LoQueAnadenAUnAtributoTieneUnLimite) {
  CarpetaTemporal tmp;
  for (const Caso c : {Caso{500, 1000, false}, Caso{1048, 1000, false}, Caso{1049, 1000, true},
                       Caso{16000, 1000, true}}) {
    for (auto keep : {XmlDocument::Keep::Everything, XmlDocument::Keep::Elements}) {
      SCOPED_TRACE(std::to_string(c.veces) + " x " + std::to_string(c.largo));
      escribirArchivo(tmp / "centro.xml", documento(c.veces, c.largo));
      XmlDocument doc = XmlDocument::load(tmp / "centro.xml", keep);
      const auto materias = doc.selectNodes("/Centro/Materias/Materia");
      ASSERT_EQ(materias.size(), 1u);
      if (!c.rechazado) {
        EXPECT_EQ(materias[0].attribute("Denominacion").size(), std::size_t(c.veces) * c.largo);
        continue;
      }
      try {
        materias[0].attribute("Denominacion");
        ADD_FAILURE() << "expected the value to be refused";
      } catch (const ErrorXml& e) {
        const std::u8string archivo = (tmp / "centro.xml").u8string();
        EXPECT_EQ(std::string(e.what()),
                  "Las entidades añaden más de 1 MB a un atributo del elemento Materia: el "
                  "documento se rechaza como una bomba de entidades. Archivo: " +
                      std::string(archivo.begin(), archivo.end()) + ", línea 5.");
      }
    }
  }
}

// Whole-document bound. An entity of 900,000 characters, each Materia referencing it once in
// Denominacion: 74 of them add 66,600,000 characters, under the 64 MB (67,108,864) bound; the
// 75th crosses it. Literal text around the reference, a plain attribute and character
// references would cross it too if they were counted.
constexpr int kLargoEntidad = 900000;
constexpr int kLiteral = 20000;

std::string documentoDeMuchas(int materias) {
  const std::string literal(kLiteral, 'y');
  std::string xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE Centro [<!ENTITY e \"" +
                    std::string(kLargoEntidad, 'x') + "\">]>\n<Centro>\n<Materias>\n";
  for (int i = 0; i < materias; ++i)  // Materia i on line 5 + i
    xml += "<Materia Codigo=\"M" + std::to_string(i) + "\" Denominacion=\"" + literal + "&e;" +
           literal + "\" Nota=\"&#233;&amp;" + literal + "\"/>\n";
  return xml + "</Materias>\n</Centro>\n";
}

std::string nombre(const std::filesystem::path& p) {
  const std::u8string u8 = p.u8string();
  return std::string(u8.begin(), u8.end());
}

TEST(EntidadesInternas, LoQueAnadenAlDocumentoEnteroTieneUnLimite) {
  CarpetaTemporal tmp;
  const auto archivo = tmp / "centro.xml";
  for (auto keep : {XmlDocument::Keep::Everything, XmlDocument::Keep::Elements,
                    XmlDocument::Keep::RootAndOutside}) {
    SCOPED_TRACE(static_cast<int>(keep));
    escribirArchivo(archivo, documentoDeMuchas(75));
    try {
      XmlDocument::load(archivo, keep);
      ADD_FAILURE() << "expected the document to be refused while loading";
    } catch (const ErrorXml& e) {
      EXPECT_EQ(std::string(e.what()),
                "Las entidades del documento añaden en total más de 64 MB de texto a sus "
                "atributos: se rechaza como una bomba de entidades. Archivo: " +
                    nombre(archivo) + ", línea 79.");
    }

    escribirArchivo(archivo, documentoDeMuchas(74));
    XmlDocument doc = XmlDocument::load(archivo, keep);
    if (keep == XmlDocument::Keep::RootAndOutside) continue;
    const auto materias = doc.selectNodes("/Centro/Materias/Materia");
    ASSERT_EQ(materias.size(), 74u);
    for (const XmlNode& m : {materias.front(), materias.back()}) {
      const std::string d = m.attribute("Denominacion");
      EXPECT_EQ(d.size(), std::size_t(2 * kLiteral + kLargoEntidad));
      EXPECT_EQ(d.find_first_not_of('x', kLiteral), std::size_t(kLiteral + kLargoEntidad));
      EXPECT_EQ(m.attribute("Nota").substr(0, 2), "\xE9&");
    }
  }
}

// A document as large without entities: its literal text alone passes 64 MB and is read whole.
TEST(EntidadesInternas, UnDocumentoGrandeSinEntidadesSeLee) {
  CarpetaTemporal tmp;
  const std::string valor(10000, 'z');
  constexpr int kMaterias = 6800;  // 68,000,000 characters of attributes
  {
    std::ofstream f(tmp / "centro.xml", std::ios::binary);
    f << "<Centro>\n<Materias>\n";
    for (int i = 0; i < kMaterias; ++i)
      f << "<Materia Codigo=\"M" << i << "\" Denominacion=\"" << valor << "\"/>\n";
    f << "</Materias>\n</Centro>\n";
  }
  XmlDocument doc = XmlDocument::load(tmp / "centro.xml", XmlDocument::Keep::Elements);
  const auto materias = doc.selectNodes("/Centro/Materias/Materia");
  ASSERT_EQ(materias.size(), std::size_t(kMaterias));
  EXPECT_EQ(materias.back().attribute("Denominacion").size(), valor.size());
}

TEST(EntidadesInternas, UnTextoLiteralGrandeSeLeeEntero) {
  CarpetaTemporal tmp;
  const std::string grande(3 << 20, 'y');
  escribirArchivo(tmp / "centro.xml", "<Centro><Materias><Materia Denominacion=\"" + grande +
                                          "\"/></Materias></Centro>");
  XmlDocument doc = XmlDocument::load(tmp / "centro.xml", XmlDocument::Keep::Elements);
  EXPECT_EQ(doc.selectNodes("/Centro/Materias/Materia")[0].attribute("Denominacion").size(),
            grande.size());
}

}  // namespace

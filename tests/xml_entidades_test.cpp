// What internal entities add to an attribute is bounded: a value that references make larger
// than 1 MB is refused with the element and its line named, in every kind of load; below the
// bound the value reads whole. Literal text is not bounded.
#include <gtest/gtest.h>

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
        EXPECT_NE(std::string(e.what()).find("Materia (línea 5)"), std::string::npos) << e.what();
      }
    }
  }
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

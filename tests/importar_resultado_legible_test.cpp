// The result document is always one that libxml2 reads back: in the encoding the centre
// document declared, or in UTF-8 with its declaration changed when that one cannot be written
// back (UTF-7). Its temporary name is short and fixed, so a long document name fits and a save
// killed half-way leaves nothing the next one does not replace.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>

#include "apoyo/mundo_solucion.h"
#include "base/informe.h"
#include "base/sistema_archivos.h"
#include "formats/documento_xml.h"
#include "timetable_to_centre/documento_horario.h"
#include "timetable_to_centre/exportacion_solucion.h"

namespace fs = std::filesystem;
using namespace tov;
using namespace tov::prueba;

namespace {

// "<?xml ... encoding=E?><Centro ... Nombre="IES Peñalara" .../>" with ñ given as bytes.
std::string documento(const std::string& codificacion, const std::string& enie) {
  return "<?xml version=\"1.0\" encoding=\"" + codificacion +
         "\"?>\n<Centro Codigo=\"1\" Nombre=\"IES Pe" + enie +
         "alara\" CursoEscolar=\"2026\" Version=\"1\"><Materias/></Centro>\n";
}

std::string utf16le(const std::string& ascii, char16_t enie) {
  std::string r = "\xFF\xFE";  // byte order mark
  for (char c : ascii) {
    const char16_t u = c == '\x01' ? enie : static_cast<unsigned char>(c);
    r += static_cast<char>(u & 0xFF);
    r += static_cast<char>(u >> 8);
  }
  return r;
}

struct Caso {
  const char* nombre;
  std::string bytes;
  const char* salida;  // encoding the result declares
  bool cambiada;
};

bool avisado(const Informe& informe, const std::string& tipo) {
  for (const auto& a : informe.avisos())
    if (a.tipo == tipo) return true;
  return false;
}

TEST(ResultadoLegible, CadaResultadoSeLeeDeVueltaConLibxml2) {
  std::vector<Caso> casos = {
      {"UTF-8", documento("UTF-8", "\xC3\xB1"), "UTF-8", false},
      {"ISO-8859-1", documento("ISO-8859-1", "\xF1"), "ISO-8859-1", false},
      {"ISO-8859-15", documento("ISO-8859-15", "\xF1"), "ISO-8859-15", false},
      {"windows-1252", documento("windows-1252", "\xF1"), "windows-1252", false},
      {"UTF-16", utf16le(documento("UTF-16", "\x01"), u'\u00F1'), "UTF-16", false},
  };
#ifndef _WIN32  // without iconv (Windows) a UTF-7 document is refused when it is read
  casos.push_back({"UTF-7", documento("UTF-7", "+APE-"), "UTF-8", true});
#endif
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    MundoSolucion m;
    escribirArchivo(m.xml, c.bytes);
    m.soluc({{"MAT", "CCM", "1", "1", "1A", "P1", "A1"}});
    const Informe informe =
        exportarSolucion(m.xml, m.trabajo, SistemaArchivos::real(), m.resultado);
    EXPECT_EQ(avisado(informe, "codificacion_cambiada"), c.cambiada);
    const std::string resultado = leerArchivo(m.resultado);
    XmlDocument leido = XmlDocument::load(m.resultado);  // throws when libxml2 cannot read it
    EXPECT_EQ(leido.root().attribute("Nombre"), "IES Pe\xF1" "alara");  // Windows-1252
    EXPECT_EQ(leido.declaredEncoding(), c.salida);
  }
}

TEST(ResultadoLegible, UnNombreLargoCabeYNoQuedaNingunTemporal) {
  MundoSolucion m;
  // 255 bytes is the longest name most file systems take; the result's name uses them all.
  const std::string nombre(255 - std::string("ResultadoOrvant").size() - 4, 'n');
  const fs::path xml = m.datos / (nombre + ".xml");
  fs::copy_file(m.xml, xml);
  m.soluc({{"MAT", "CCM", "1", "1", "1A", "P1", "A1"}});
  const fs::path resultado = rutaResultado(xml);
  ASSERT_EQ(resultado.filename().string().size(), 255u);
  // Older versions wrote first to a name anyone could foresee (FNV-1a of the result's name),
  // through a link planted there. Now that name is nobody's business: what it points to stays.
  std::uint32_t h = 2166136261u;
  for (unsigned char c : resultado.filename().string()) h = (h ^ c) * 16777619u;
  char previsible[16];
  std::snprintf(previsible, sizeof previsible, "~%08x.tmp", static_cast<unsigned>(h));
  const fs::path victima = m.tmp / "victima";
  escribirArchivo(victima, "del usuario");
#ifdef _WIN32  // links need rights a Windows user seldom has: a file stands for one
  escribirArchivo(m.datos / previsible, "ajeno");
#else
  fs::create_symlink(victima, m.datos / previsible);
#endif
  exportarSolucion(xml, m.trabajo, SistemaArchivos::real(), resultado);
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(resultado)));
  EXPECT_EQ(leerArchivo(victima), "del usuario");
  for (const auto& e : fs::directory_iterator(m.datos))
    EXPECT_FALSE(esNombreTemporal(e.path().filename().string())) << e.path();
}

}  // namespace

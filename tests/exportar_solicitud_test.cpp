// The first direction as one call of the core: a missing document is named and nothing is
// touched; a converted one fills the work folder and the result says so.
#include "centre_to_timetable/bexportar.h"

#include <gtest/gtest.h>

#include "apoyo/carpeta_temporal.h"

namespace fs = std::filesystem;
using namespace tov;
using namespace tov::prueba;

namespace {

TEST(Exportar, NamesAMissingDocumentAndTouchesNothing) {
  CarpetaTemporal tmp;
  fs::create_directories(tmp / "carpeta.xml");
  // Three forms of a missing document: no path at all, a path to nothing, and a folder whose name
  // ends in .xml.
  const fs::path casos[] = {fs::path(), tmp / "no_esta.xml", tmp / "carpeta.xml"};
  for (const fs::path& documento : casos) {
    SCOPED_TRACE(documento.string());
    const SolicitudExportar s{documento, tmp / "XCAMBIO"};
    // faltaEntrada gives a failed result when the document is missing, and exportar must return
    // the same fields without creating the work folder.
    const auto falta = faltaEntrada(s);
    ASSERT_TRUE(falta.has_value());
    const ResultadoEjecucion r = exportar(s);
    for (const ResultadoEjecucion* x : {&*falta, &r}) {
      EXPECT_FALSE(x->completado);
      EXPECT_EQ(x->mensaje, "No existe archivo");
      EXPECT_EQ(x->entrada, documento);
    }
    EXPECT_FALSE(fs::exists(tmp / "XCAMBIO"));
  }
}

TEST(Exportar, ConvertsAndReportsTheTablesWritten) {
  CarpetaTemporal tmp;
  // A sample document from the test data folder, which must pass the input check and convert
  // fully.
  const fs::path documento = std::string(TOV_DATOS) + "/ies_ejemplo.xml";
  const SolicitudExportar s{documento, tmp / "XCAMBIO"};
  EXPECT_FALSE(faltaEntrada(s).has_value());

  const ResultadoEjecucion r = exportar(s);

  ASSERT_TRUE(r.completado);
  EXPECT_EQ(r.mensaje, "Proceso finalizado");
  EXPECT_EQ(r.entrada, documento);
  // A completed conversion reports no output path, and each of the seven tables is written as a
  // .DBF file in the work folder.
  EXPECT_TRUE(r.salida.empty());
  for (const char* t : {"ASIGNOMT", "PROFT", "AULAT", "GRUPOST", "DIASHORAST", "COUNTSES", "ASIGT"}) {
    EXPECT_TRUE(fs::exists(tmp / "XCAMBIO" / (std::string(t) + ".DBF"))) << t;
  }
  EXPECT_FALSE(r.informe.tablas().empty());
}

}  // namespace

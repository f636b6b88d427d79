// The sample school's report: every kind it gives is a known kind with its own level, and the
// serious entries come before the routine ones.
#include <gtest/gtest.h>

#include "apoyo/carpeta_temporal.h"
#include "base/informe.h"
#include "base/sistema_archivos.h"
#include "centre_to_timetable/conversion.h"

using namespace tov;
using namespace tov::prueba;

TEST(InformeEjemplo, CadaAvisoEsDeUnTipoConocido) {
  CarpetaTemporal tmp;
  const Conversion c{tmp / "XCAMBIO", SistemaArchivos::real()};
  ListaCatalogo codigos, nombres;
  std::vector<std::string> plantillas;
  const Informe informe = convertirCentro(std::string(TOV_DATOS) + "/ies_ejemplo.xml", c, codigos,
                                          nombres, plantillas);
  ASSERT_FALSE(informe.avisos().empty());
  for (const Aviso& a : informe.avisos())
    EXPECT_EQ(tipoDeAviso(a.tipo).tipo, a.tipo) << "kind without a level: " << a.tipo;
  const auto n = informe.cuentas();
  EXPECT_GT(n[static_cast<std::size_t>(Nivel::NoEscritos)], 0u);
  EXPECT_GT(n[static_cast<std::size_t>(Nivel::Rutina)], 0u);
  const std::string texto = informe.texto();
  EXPECT_LT(texto.find("Datos no escritos"), texto.find("Rutina")) << texto;
}

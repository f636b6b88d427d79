// A work table the host holds open, in whatever sharing mode, stops the run with the in-use
// message and changes nothing; once the host lets go, the next run replaces it.
#include <windows.h>

#include <gtest/gtest.h>

#include "apoyo/carpeta_temporal.h"
#include "apoyo/instantanea.h"
#include "base/errores.h"
#include "base/informe.h"
#include "base/sistema_archivos.h"
#include "centre_to_timetable/conversion.h"

namespace fs = std::filesystem;
using namespace tov;
using namespace tov::prueba;

namespace {

struct Comparticion {
  const char* nombre;
  DWORD acceso;
  DWORD modo;
};

const Comparticion kModos[] = {
    {"sinCompartir", GENERIC_READ, 0},
    {"soloLectura", GENERIC_READ, FILE_SHARE_READ},
    {"lecturaYEscritura", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE},
    {"todo", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE},
};

class TablaRetenida : public testing::TestWithParam<Comparticion> {};

TEST_P(TablaRetenida, LaConversionSeDetieneSinTocarNada) {
  CarpetaTemporal tmp;
  const fs::path trabajo = tmp / "XCAMBIO";
  const fs::path xml = fs::path(TOV_DATOS) / "ies_ejemplo.xml";
  ListaCatalogo codigos, nombres;
  std::vector<std::string> plantillas;
  const Conversion c{trabajo, SistemaArchivos::real()};
  convertirCentro(xml, c, codigos, nombres, plantillas);  // the tables of an earlier run
  const Instantanea antes = instantanea(trabajo);

  for (const char* tabla : {"PROFT.DBF", "COUNTSES.MDX"}) {
    SCOPED_TRACE(tabla);
    HANDLE anfitrion = CreateFileW((trabajo / tabla).c_str(), GetParam().acceso, GetParam().modo,
                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(anfitrion, INVALID_HANDLE_VALUE);
    try {
      convertirCentro(xml, c, codigos, nombres, plantillas);
      ADD_FAILURE() << "the run went on while the host held " << tabla;
    } catch (const ErrorEnUso& e) {
      const std::string texto = e.what();
      EXPECT_NE(texto.find("está en uso por otro programa"), std::string::npos) << texto;
      EXPECT_NE(texto.find(tabla), std::string::npos) << "names the table: " << texto;
    } catch (const std::exception& e) {
      ADD_FAILURE() << "not the in-use error: " << e.what();
    }
    CloseHandle(anfitrion);
    EXPECT_EQ(instantanea(trabajo), antes);
  }
  // Let go, the table is replaced by the next run.
  EXPECT_NO_THROW(convertirCentro(xml, c, codigos, nombres, plantillas));
}

INSTANTIATE_TEST_SUITE_P(Modos, TablaRetenida, testing::ValuesIn(kModos),
                         [](const auto& info) { return std::string(info.param.nombre); });

}  // namespace

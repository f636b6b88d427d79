// The window program before any window: --version and --help need no display, and with no
// display it says so in Spanish, names the command-line tool and ends with status 1 (Qt
// alone would abort in English with 134).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "apoyo/carpeta_temporal.h"
#include "apoyo/proceso.h"

namespace tov {
namespace {

using namespace std::chrono_literals;
using prueba::CarpetaTemporal;
using prueba::leerArchivo;

struct CasoArranque {
  const char* nombre;
  std::vector<std::string> parametros;
  std::map<std::string, std::string> entorno;
  int estado;
  const char* primeraLinea;  // how standard output's first line starts; "" for no output
  const char* enErrores;     // on standard error; "": no word of the missing display
};

std::ostream& operator<<(std::ostream& os, const CasoArranque& c) { return os << c.nombre; }

// No display of any kind: X11's and Wayland's variables empty, Qt left to choose.
const std::map<std::string, std::string> kSinPantalla = {
    {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}};
std::map<std::string, std::string> con(std::map<std::string, std::string> mas) {
  for (const auto& [k, v] : kSinPantalla) mas.emplace(k, v);
  return mas;
}

class Arranque : public testing::TestWithParam<CasoArranque> {};

TEST_P(Arranque, withoutAWindow) {
  const CasoArranque& c = GetParam();
  CarpetaTemporal tmp;
  prueba::Proceso proceso(std::filesystem::path(TOV_BIN) / "transorvant", c.parametros, c.entorno,
                          tmp / "errores.txt");
  const std::string linea = proceso.leerLinea();
  const auto salida = proceso.esperar(30s);
  const std::string errores = leerArchivo(tmp / "errores.txt");
  ASSERT_TRUE(salida.has_value()) << errores;
  EXPECT_EQ(*salida, c.estado) << errores;
  if (*c.primeraLinea) {
    EXPECT_EQ(linea.rfind(c.primeraLinea, 0), 0u) << linea;
  } else {
    EXPECT_EQ(linea, "");
  }
  if (*c.enErrores) {
    EXPECT_NE(errores.find(c.enErrores), std::string::npos) << errores;
    EXPECT_EQ(errores.find("could not connect"), std::string::npos) << "Qt's own words:\n" << errores;
  } else {
    EXPECT_EQ(errores.find("transorvant-cli"), std::string::npos) << errores;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Arranque,
    testing::Values(
        CasoArranque{"sinPantalla", {}, kSinPantalla, 1, "",
                     "no hay pantalla donde abrir la ventana (DISPLAY está vacío). Para convertir "
                     "sin ventana use transorvant-cli (transorvant-cli --help)."},
        CasoArranque{"modoAnfitrionSinPantalla", {"exportar", "1A2B"}, kSinPantalla, 1, "",
                     "use transorvant-cli"},
        CasoArranque{"pantallaQueNoExiste", {}, con({{"DISPLAY", ":987"}}), 1, "",
                     "(no se puede abrir la pantalla :987). Para convertir sin ventana use transorvant-cli"},
        CasoArranque{"pantallaPedidaComoOpcionDeQt", {"-display", ":986"}, kSinPantalla, 1, "",
                     "(no se puede abrir la pantalla :986)"},
        CasoArranque{"versionSinPantalla", {"--version"}, kSinPantalla, 0, "transorvant ", ""},
        CasoArranque{"ayudaSinPantalla", {"--help"}, kSinPantalla, 0,
                     "Uso: transorvant                          abre la ventana con las dos conversiones",
                     ""},
        CasoArranque{"fueraDePantallaSiSeDaLaPlataforma", {},
                     {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", "offscreen"},
                      {"TOV_PRUEBA_PULSAR", "BClose"}},
                     0, "", ""}),
    [](const auto& info) { return std::string(info.param.nombre); });

}  // namespace
}  // namespace tov

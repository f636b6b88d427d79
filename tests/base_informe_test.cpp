// The report's levels and the gathering of kinds that repeat: serious entries first, routine
// ones folded into a count with examples, every entry kept for a saved report.
#include "base/informe.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>

using namespace tov;

namespace {

struct Caso {
  const char* nombre;
  std::vector<std::pair<std::string, int>> avisos;  // kind, how many
  std::vector<std::string> contiene;                 // in texto(), in this order
  std::vector<std::string> noContiene;
  std::string resumen;
};

std::string mensaje(const std::string& tipo, int i) { return tipo + " número " + std::to_string(i); }

class Niveles : public testing::TestWithParam<Caso> {};

TEST_P(Niveles, TextoOrdenadoYAgrupado) {
  const Caso& c = GetParam();
  Informe informe;
  informe.filas("PROFT", 3);
  for (const auto& [tipo, n] : c.avisos)
    for (int i = 1; i <= n; ++i) informe.avisar(tipo, mensaje(tipo, i), i);
  const std::string texto = informe.texto();
  std::size_t desde = 0;
  for (const auto& parte : c.contiene) {
    const std::size_t en = texto.find(parte, desde);
    ASSERT_NE(en, std::string::npos) << "'" << parte << "' missing or out of order in:\n" << texto;
    desde = en + parte.size();
  }
  for (const auto& parte : c.noContiene) EXPECT_EQ(texto.find(parte), std::string::npos) << texto;
  EXPECT_EQ(informe.resumen(), c.resumen);
  // The full text keeps every entry, gathered or not.
  const std::string completo = informe.textoCompleto();
  for (const auto& [tipo, n] : c.avisos)
    for (int i = 1; i <= n; ++i)
      EXPECT_NE(completo.find("- " + mensaje(tipo, i) + "\n"), std::string::npos) << completo;
}

INSTANTIATE_TEST_SUITE_P(
    Informe, Niveles,
    testing::Values(
        Caso{"sin avisos", {}, {"PROFT: 3 filas\n"}, {"Rutina", "Datos"}, "sin avisos"},
        Caso{"los graves antes que la rutina aunque lleguen después",
             {{"texto_cortado", 2}, {"codigo_cambiado", 1}, {"tutor_desconocido", 1}},
             {"Datos no escritos (1):\n- tutor_desconocido número 1\n",
              "Datos cambiados (1):\n- codigo_cambiado número 1\n",
              "Rutina (2):\n- texto_cortado número 1\n- texto_cortado número 2\n"},
             {},
             "1 datos no escritos · 1 cambiados · 2 de rutina"},
        Caso{"cinco de un tipo se listan todos",
             {{"codigo_recortado", 5}},
             {"- codigo_recortado número 5\n"},
             {"los primeros"},
             "5 de rutina"},
        Caso{"seis de un tipo se agrupan con tres ejemplos",
             {{"codigo_recortado", 6}, {"texto_cortado", 1}},
             {"Rutina (7):\n",
              "- 6 códigos recortados a cuatro caracteres en ASIGT; los primeros:\n"
              "    codigo_recortado número 1\n    codigo_recortado número 2\n"
              "    codigo_recortado número 3\n    (y 3 más)\n",
              "- texto_cortado número 1\n"},
             {"codigo_recortado número 4"},
             "7 de rutina"},
        Caso{"comprobaciones del camino de vuelta",
             {{"asigt_distinta", 2}, {"fila_descartada", 1}},
             {"Datos no escritos (1):", "Comprobaciones (2):\n- asigt_distinta número 1\n"},
             {},
             "1 datos no escritos · 2 comprobaciones"},
        Caso{"un tipo desconocido no se esconde",
             {{"tipo_nuevo", 1}},
             {"Datos cambiados (1):\n- tipo_nuevo número 1\n"},
             {},
             "1 cambiados"}),
    [](const auto& info) {
      std::string n;
      for (const char* p = info.param.nombre; *p; ++p)
        n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return n;
    });

TEST(Informe, CadaTipoTieneUnSoloNivelYUnResumen) {
  std::set<std::string_view> vistos;
  for (const TipoAviso& t : tiposDeAviso()) {
    EXPECT_TRUE(vistos.insert(t.tipo).second) << "repeated kind " << t.tipo;
    EXPECT_FALSE(t.resumen.empty()) << t.tipo;
    EXPECT_EQ(tipoDeAviso(t.tipo).nivel, t.nivel);
  }
}

// The README's table of kinds is what an administrator reads: every kind the report can
// give is in it.
TEST(Informe, ElReadmeNombraCadaTipo) {
  std::ifstream f(std::filesystem::path(TOV_DATOS) / ".." / ".." / "README.md");
  ASSERT_TRUE(f) << "README.md";
  const std::string readme{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  for (const TipoAviso& t : tiposDeAviso())
    EXPECT_NE(readme.find("`" + std::string(t.tipo) + "`"), std::string::npos) << t.tipo;
}

// The entries' texts live in the report: a copy keeps its own, a move takes them along,
// and neither depends on the strings they were given.
TEST(Informe, UnaCopiaOUnTrasladoConservaLosTextos) {
  auto original = std::make_unique<Informe>();
  original->avisar("codigo_cambiado", std::string("el código «MATAC» se guarda como «MAAC»"), 3);
  original->avisarFila(std::string("tipo_nuevo"), "un aviso de un tipo que el catálogo no tiene", 9);
  const Informe copia = *original;
  Informe asignada;
  asignada.avisar("texto_cortado", "se pierde al asignar");
  asignada = *original;
  const Informe trasladada = std::move(*original);
  original.reset();
  for (const Informe* i : std::initializer_list<const Informe*>{&copia, &asignada, &trasladada}) {
    ASSERT_EQ(i->avisos().size(), 2u);
    EXPECT_EQ(i->avisos()[0].tipo, "codigo_cambiado");
    EXPECT_EQ(i->avisos()[0].mensaje, "el código «MATAC» se guarda como «MAAC»");
    EXPECT_EQ(i->avisos()[0].linea, 3);
    EXPECT_EQ(i->avisos()[1].tipo, "tipo_nuevo");
    EXPECT_EQ(i->avisos()[1].fila, 9);
    EXPECT_EQ(i->cuentas()[static_cast<std::size_t>(Nivel::Cambiados)], 2u);
    EXPECT_EQ(i->cuentas()[static_cast<std::size_t>(Nivel::Rutina)], 0u);
    EXPECT_NE(i->texto().find("«MAAC»"), std::string::npos);
  }
}

TEST(Informe, LasFilasDeSolucNoSonLineas) {
  Informe informe;
  informe.avisarFila("fila_descartada", "Fila 7 de SOLUC no escrita", 7);
  ASSERT_EQ(informe.avisos().size(), 1u);
  EXPECT_EQ(informe.avisos()[0].fila, 7);
  EXPECT_EQ(informe.avisos()[0].linea, 0);
}

}  // namespace

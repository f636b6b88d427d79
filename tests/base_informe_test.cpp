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
#include <string_view>
#include <vector>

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

// A sentence made from its arguments as the converter's kinds make theirs: the line, then
// each argument between marks, bytes as given.
void redactarPrueba(std::string& out, const Aviso& a) {
  out += "línea ";
  out += std::to_string(a.linea);
  out += ":";
  for (std::string_view d : a.argumentos()) {
    out += " «";
    out += d;
    out += "»";
  }
}

// The same sentence written when the entry is given, as every kind once was.
std::string redactadoAhora(const std::vector<std::string_view>& datos, int linea) {
  Aviso a;
  a.linea = linea;
  a.datos = datos.data();
  a.numDatos = static_cast<std::uint32_t>(datos.size());
  std::string out;
  redactarPrueba(out, a);
  return out;
}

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
             "1 dato no escrito · 1 cambiado · 2 de rutina"},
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
             "1 dato no escrito · 2 comprobaciones"},
        Caso{"un tipo desconocido no se esconde",
             {{"tipo_nuevo", 1}},
             {"Datos cambiados (1):\n- tipo_nuevo número 1\n"},
             {},
             "1 cambiado"},
        Caso{"una comprobación en singular",
             {{"asigt_sin_clases", 1}, {"codigo_cambiado", 3}, {"fila_descartada", 2}},
             {"Comprobaciones (1):\n- asigt_sin_clases número 1\n"},
             {},
             "2 datos no escritos · 3 cambiados · 1 comprobación"}),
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
  original->avisar("codigo_recortado", redactarPrueba,
                   {std::string("ASIGT fila 4"), std::string("MAT\xC9"), std::string()}, 11);
  const std::string recortado = redactadoAhora({"ASIGT fila 4", "MAT\xC9", ""}, 11);
  const Informe copia = *original;
  Informe asignada;
  asignada.avisar("texto_cortado", "se pierde al asignar");
  asignada = *original;
  auto trasladada = std::make_unique<Informe>(std::move(*original));
  original.reset();
  const auto comprobar = [&](const Informe* i) {
    ASSERT_EQ(i->avisos().size(), 3u);
    EXPECT_EQ(i->avisos()[0].tipo, "codigo_cambiado");
    EXPECT_EQ(i->avisos()[0].mensaje(), "el código «MATAC» se guarda como «MAAC»");
    EXPECT_EQ(i->avisos()[0].linea, 3);
    EXPECT_EQ(i->avisos()[1].tipo, "tipo_nuevo");
    EXPECT_EQ(i->avisos()[1].fila, 9);
    EXPECT_EQ(i->cuentas()[static_cast<std::size_t>(Nivel::Cambiados)], 2u);
    EXPECT_EQ(i->cuentas()[static_cast<std::size_t>(Nivel::Rutina)], 1u);
    EXPECT_NE(i->texto().find("«MAAC»"), std::string::npos);
    // A written-later entry keeps its sentence, made from the copy's own arguments.
    EXPECT_EQ(i->avisos()[2].tipo, "codigo_recortado");
    EXPECT_EQ(i->avisos()[2].mensaje(), recortado);
    EXPECT_EQ(i->avisos()[2].linea, 11);
    EXPECT_NE(i->textoCompleto().find("- " + recortado + "\n"), std::string::npos);
  };
  comprobar(trasladada.get());
  // The original's store leaves with the report it was moved into: the copies still read.
  trasladada.reset();
  for (const Informe* i : std::initializer_list<const Informe*>{&copia, &asignada}) comprobar(i);
}

struct CasoDiferido {
  const char* nombre;
  std::string uno, dos, tres;
  int linea;
  friend void PrintTo(const CasoDiferido& c, std::ostream* os) { *os << c.nombre; }
};

class Diferido : public testing::TestWithParam<CasoDiferido> {};

// The arguments are kept byte for byte (accents, Windows-1252 bytes, a NUL, nothing at all),
// and every text of the report reads as if the sentence had been written at once.
TEST_P(Diferido, EscribeLoMismoQueLaFraseHecha) {
  const CasoDiferido& c = GetParam();
  Informe diferido, hecho;
  {
    // Arguments that die before the report is read: the report keeps its own.
    const std::string uno = c.uno, dos = c.dos, tres = c.tres;
    diferido.avisar("texto_cortado", redactarPrueba, {uno, dos, tres}, c.linea);
  }
  hecho.avisar("texto_cortado", redactadoAhora({c.uno, c.dos, c.tres}, c.linea), c.linea);
  ASSERT_EQ(diferido.avisos().size(), 1u);
  const Aviso& a = diferido.avisos()[0];
  ASSERT_EQ(a.argumentos().size(), 3u);
  EXPECT_EQ(a.argumentos()[0], c.uno);
  EXPECT_EQ(a.argumentos()[1], c.dos);
  EXPECT_EQ(a.argumentos()[2], c.tres);
  EXPECT_EQ(a.linea, c.linea);
  EXPECT_EQ(a.mensaje(), hecho.avisos()[0].mensaje());
  EXPECT_EQ(diferido.texto(), hecho.texto());
  EXPECT_EQ(diferido.textoCompleto(), hecho.textoCompleto());
  EXPECT_EQ(diferido.resumen(), hecho.resumen());
}

INSTANTIATE_TEST_SUITE_P(
    Informe, Diferido,
    testing::Values(
        CasoDiferido{"ascii", "Materia", "MATE1", "NOMBRE", 12},
        CasoDiferido{"acentos_utf8", "Profesor", "PEÑA", "Educación Plástica «1º»", 7},
        CasoDiferido{"bytes_windows1252", "Grupo", "\xD1O\x80", "\xE1\xE9\xED\xF3\xFA", 1},
        CasoDiferido{"vacios", "", "", "", 0},
        CasoDiferido{"uno_vacio_en_medio", "Aula", "", "sin código", 30},
        CasoDiferido{"nul_dentro", "Aula", std::string("A\0B", 3), "fin", 2},
        CasoDiferido{"largo", std::string(5000, 'x'), "y", std::string(70000, 'z'), 99999}),
    [](const auto& info) { return std::string(info.param.nombre); });

// Counts the sentences written, to see which entries a text needed.
std::size_t redactadas = 0;
void redactarContando(std::string& out, const Aviso& a) {
  ++redactadas;
  redactarPrueba(out, a);
}

struct CasoAgrupado {
  std::size_t entradas;
  std::size_t escritasEnTexto;  // sentences texto() writes
  friend void PrintTo(const CasoAgrupado& c, std::ostream* os) { *os << c.entradas; }
};

class Agrupado : public testing::TestWithParam<CasoAgrupado> {};

// A gathered kind writes only the examples it shows, in the order they came; the full text
// writes every one.
TEST_P(Agrupado, EscribeSoloLosEjemplos) {
  const CasoAgrupado& c = GetParam();
  Informe informe;
  for (std::size_t i = 1; i <= c.entradas; ++i)
    informe.avisar("codigo_recortado", redactarContando, {"fila " + std::to_string(i)},
                   static_cast<int>(i));
  redactadas = 0;
  const std::string texto = informe.texto();
  EXPECT_EQ(redactadas, c.escritasEnTexto);
  std::size_t desde = 0;
  for (std::size_t i = 1; i <= c.escritasEnTexto; ++i) {
    const std::string frase = redactadoAhora({"fila " + std::to_string(i)}, static_cast<int>(i));
    const std::size_t en = texto.find(frase + "\n", desde);
    ASSERT_NE(en, std::string::npos) << "'" << frase << "' missing or out of order in:\n" << texto;
    desde = en + frase.size();
  }
  const std::string siguiente =
      redactadoAhora({"fila " + std::to_string(c.escritasEnTexto + 1)},
                     static_cast<int>(c.escritasEnTexto + 1));
  EXPECT_EQ(texto.find(siguiente), std::string::npos) << texto;

  redactadas = 0;
  const std::string completo = informe.textoCompleto();
  EXPECT_EQ(redactadas, c.entradas);
  for (std::size_t i = 1; i <= c.entradas; ++i)
    EXPECT_NE(completo.find("- " + redactadoAhora({"fila " + std::to_string(i)}, static_cast<int>(i)) +
                            "\n"),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Informe, Agrupado,
    testing::Values(CasoAgrupado{1, 1}, CasoAgrupado{Informe::kSinAgrupar, Informe::kSinAgrupar},
                    CasoAgrupado{Informe::kSinAgrupar + 1, Informe::kEjemplos},
                    CasoAgrupado{2000, Informe::kEjemplos}),
    [](const auto& info) { return "entradas_" + std::to_string(info.param.entradas); });

TEST(Informe, LasFilasDeSolucNoSonLineas) {
  Informe informe;
  informe.avisarFila("fila_descartada", "Fila 7 de SOLUC no escrita", 7);
  ASSERT_EQ(informe.avisos().size(), 1u);
  EXPECT_EQ(informe.avisos()[0].fila, 7);
  EXPECT_EQ(informe.avisos()[0].linea, 0);
}

}  // namespace

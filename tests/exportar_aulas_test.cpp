// AULAT: rooms' short codes (unique in the table), taken from the name when the room has
// no code.
#include <gtest/gtest.h>

#include "apoyo/entorno_generador.h"
#include "apoyo/escuela_ejemplo.h"
#include "apoyo/filas_tabla.h"
#include "centre_to_timetable/generadores.h"

using namespace tov;
using namespace tov::prueba;

namespace {

// Column order matters: the checks below read the row fields by position, 0 for ABREV up to 4 for
// ABREV_GESTION.
const std::vector<std::string> kCampos = {"ABREV", "NOMBRE", "EDIFICIO", "MAXALUM",
                                          "ABREV_GESTION"};

struct Sala {
  std::string codigo;  // "-" for no Codigo attribute at all
  std::string nombre;
};

// Builds the Aulas element for the generator's input, one room per line. A code of "-" leaves the
// Codigo attribute out, while "" writes it empty, so the cases can test both ways of having no
// code.
std::string aulas(const std::vector<Sala>& salas) {
  std::string s = "<Aulas>";
  for (const auto& a : salas)
    s += "<Aula" + (a.codigo == "-" ? std::string() : " Codigo=\"" + a.codigo + "\"") +
         " Denominacion=\"" + a.nombre + "\"/>\n";
  return s + "</Aulas>";
}

// Makes `hasta` rooms coded from 1 upward, all named "Aula"; numeradas("ABC", 9) gives ABC1
// through ABC9, which fills the codes a later search would want.
std::vector<Sala> numeradas(const std::string& prefijo, int hasta) {
  std::vector<Sala> v;
  for (int i = 1; i <= hasta; ++i) v.push_back({prefijo + std::to_string(i), "Aula"});
  return v;
}

// Appends every further vector, in argument order, to a copy of the first, so a case can put
// prefix rooms, numbered runs and a final room together.
template <typename... V>
std::vector<Sala> unir(std::vector<Sala> a, const V&... resto) {
  (a.insert(a.end(), resto.begin(), resto.end()), ...);
  return a;
}

struct Caso {
  const char* nombre;
  std::vector<Sala> salas;
  std::vector<Fila> ultimas;  // the last rows of the table: ABREV, NOMBRE, ABREV_GESTION
  // Lets gtest print a failing case by its name rather than dumping the struct.
  friend void PrintTo(const Caso& c, std::ostream* os) { *os << c.nombre; }
};

class Aulas : public testing::TestWithParam<Caso> {};

TEST_P(Aulas, WritesTheRowsOfTheRules) {
  const Caso& c = GetParam();
  EntornoGenerador e(aulas(c.salas));
  GenerarAulas(e.ctx);
  const std::vector<Fila> filas = filasDe(e.carpeta.ruta(), "AULAT", kCampos);
  // One row per room is required before the tail is taken, so the indexes below stay within the
  // table.
  ASSERT_EQ(filas.size(), c.salas.size());
  for (const Fila& f : filas) {
    EXPECT_EQ(f[2], "") << "EDIFICIO";
    EXPECT_EQ(f[3], "") << "MAXALUM";
  }
  // Only the last rows are compared, since the earlier rooms just occupy codes: in AbcDiez there
  // are 11 rooms and 2 expected rows, so the loop starts at index 9 (ABC9 and the final ABC room).
  std::vector<Fila> ultimas;
  for (std::size_t i = filas.size() - c.ultimas.size(); i < filas.size(); ++i)
    ultimas.push_back({filas[i][0], filas[i][1], filas[i][4]});
  EXPECT_EQ(ultimas, c.ultimas);
}

// The name lambda makes each case's nombre its test name, so the names must be unique and valid as
// identifiers.
INSTANTIATE_TEST_SUITE_P(
    Casos, Aulas,
    testing::Values(
        Caso{"A12DosVeces", {{"A12", "Uno"}, {"A12", "Dos"}},
             {{"A12", "Uno", "A12"}, {"A121", "Dos", "A12"}}},
        Caso{"CodigosLargos", {{"AULA12", "Doce"}, {"AULA13", "Trece"}},
             {{"AU1", "Doce", "AULA12"}, {"AU2", "Trece", "AULA13"}}},
        Caso{"MayusculasNoDistinguen", {{"B1", "Be"}, {"b1", "be"}},
             {{"B1", "Be", "B1"}, {"b11", "be", "b1"}}},
        Caso{"CodigoDelNombre",
             {{"", "Laboratorio"}, {"-", "  Laboratorio de física "}},
             {{"Labo", "Laboratorio", ""}, {"Lab1", "Laboratorio de física", ""}}},
        Caso{"SinCodigoNiNombre", {{"", ""}, {"-", " "}, {"", ""}},
             {{"", "", ""}, {"1", "", ""}, {"2", "", ""}}},
        Caso{"NombreCorto", {{"", "Gim"}, {"", "Gim"}}, {{"Gim", "Gim", ""}, {"Gim1", "Gim", ""}}},
        // ABC10 from the first search goes to the second: AB1.
        Caso{"AbcDiez", unir(std::vector<Sala>{{"ABC", "Aula"}}, numeradas("ABC", 9),
                             std::vector<Sala>{{"ABC", "Otra"}}),
             {{"ABC9", "Aula", "ABC9"}, {"AB1", "Otra", "ABC"}}},
        // The second search gives AB100, stored as AB10, which the room AB10 has: the row
        // takes the first free code from ABX.
        Caso{"SegundaBusquedaDeCinco",
             unir(numeradas("AB", 99), std::vector<Sala>{{"ABXYZ", "Nueva"}}),
             {{"AB99", "Aula", "AB99"}, {"ABX1", "Nueva", "ABXYZ"}}},
        Caso{"UnaSola", {{"GIM", "Gimnasio"}}, {{"GIM", "Gimnasio", "GIM"}}},
        Caso{"NombreYCodigoCortados",
             {{"SALA-DE-USOS-MULTIPLES-1", "Sala de usos múltiples del edificio principal"},
              {"X", "x"}},
             {{"SA1", "Sala de usos múltiples del edificio prin", "SALA-DE-USOS-MULTIPL"},
              {"X", "x", "X"}}}),
    [](const auto& info) { return std::string(info.param.nombre); });

// Of the four rooms, only the one without a code and the second A12 should be reported; the room
// OK and the first A12 keep their codes and add no warning.
TEST(Aulas, ReportNamesDerivedAndChangedCodes) {
  EntornoGenerador e(aulas({{"", "Laboratorio"}, {"A12", "a"}, {"A12", "b"}, {"OK", "c"}}));
  GenerarAulas(e.ctx);
  std::vector<std::string> mensajes;
  // Every warning present must be a code change; the count check below then rules out extra ones.
  for (const Aviso& a : e.informe.avisos()) {
    EXPECT_EQ(a.tipo, "codigo_cambiado");
    mensajes.emplace_back(a.mensaje());
  }
  // On a wrong count the whole report text is printed, to show which warnings came out.
  ASSERT_EQ(mensajes.size(), 2u) << e.informe.texto();
  EXPECT_NE(mensajes[0].find("Aula sin código (línea 3): no tiene código y se guarda en AULAT "
                             "como «Labo»"),
            std::string::npos)
      << mensajes[0];
  EXPECT_NE(mensajes[1].find("Aula A12 (línea 5): el código «A12» se guarda en AULAT como "
                             "«A121»"),
            std::string::npos)
      << mensajes[1];
}

TEST(Aulas, TestSchool) {
  EscuelaEjemplo escuela;
  GenerarAulas(escuela.ctx);
  const std::vector<Fila> esperadas = {
      {"A101", "Aula 1.01", "", "", "A101"},
      {"A102", "Aula 1.02", "", "", "A102"},
      {"A103", "Aula 1.03", "", "", "A103"},
      {"A201", "Aula 2.01", "", "", "A201"},
      {"A202", "Aula 2.02", "", "", "A202"},
      {"A203", "Aula 2.03", "", "", "A203"},
      {"LA1", "Laboratorio de Física y Química", "", "", "LABFQ"},
      {"LA2", "Laboratorio de Biología", "", "", "LABBG"},
      {"INF1", "Aula de Informática 1", "", "", "INF1"},
      {"TA1", "Taller de Tecnología", "", "", "TALLER"},
      {"MUS", "Aula de Música", "", "", "MUS"},
      {"PL1", "Aula de Plástica", "", "", "PLAST"},
      {"GIM", "Gimnasio", "", "", "GIM"},
      {"BIB", "Biblioteca", "", "", "BIB"},
  };
  // The whole table is compared in order, so this also checks that EDIFICIO and MAXALUM stay blank
  // and that each room keeps its own code in ABREV_GESTION.
  EXPECT_EQ(filasDe(escuela.carpeta.ruta(), "AULAT", kCampos), esperadas);
}

}  // namespace

// ASIGNOMT: subjects and activity types under the catalogue's short-code rules.
#include <gtest/gtest.h>

#include <algorithm>

#include "apoyo/entorno_generador.h"
#include "apoyo/escuela_ejemplo.h"
#include "apoyo/filas_tabla.h"
#include "centre_to_timetable/generadores.h"

using namespace tov;
using namespace tov::prueba;

namespace {

// These are the five ASIGNOMT columns read back, in the order each Caso row lists its values.
// TestSchool reads a sixth column, CODTAREA, so its rows are one value longer.
const std::vector<std::string> kCampos = {"COD", "CODLARGO", "NOMBRE", "ESTAREA",
                                          "ABREV_GESTION"};

// The subject generator runs first, so activity types are then judged against the codes and names
// already met as subjects; GuardiaTrasGuar depends on this. Only after both runs are the ASIGNOMT
// rows read back from the environment's folder.
std::vector<Fila> generarCatalogo(EntornoGenerador& e) {
  GenerarMaterias(e.ctx);
  GenerarTiposActividad(e.ctx);
  return filasDe(e.carpeta.ruta(), "ASIGNOMT", kCampos);
}

// This counts the report entries whose kind matches tipo exactly, and returns 0 when none match.
long avisosDe(const Informe& informe, std::string_view tipo) {
  return std::count_if(informe.avisos().begin(), informe.avisos().end(),
                       [&](const Aviso& a) { return a.tipo == tipo; });
}

// A case holds one XML body and the rows and dropped-element count expected after both generators
// run.
struct Caso {
  const char* nombre;
  const char* cuerpo;
  std::vector<Fila> filas;  // COD, CODLARGO, NOMBRE, ESTAREA, ABREV_GESTION
  long noEscritas;          // elements the report names as not written
  // gtest names each parameter by its case name alone in failure output.
  friend void PrintTo(const Caso& c, std::ostream* os) { *os << c.nombre; }
};

class Catalogo : public testing::TestWithParam<Caso> {};

TEST_P(Catalogo, WritesTheRowsOfTheRules) {
  const Caso& c = GetParam();
  EntornoGenerador e(c.cuerpo);
  // Long codes follow the short-code rule that these cases trace. A code of four characters or
  // fewer is kept, as with MAT and GUAR. A longer code is dropped if its first four characters are
  // already another row's code. Otherwise it takes those first four characters if its name was met
  // before. If the name is new, it takes its first two plus last two characters, so LENGUA becomes
  // LEUA. It is dropped if that result is already taken.
  EXPECT_EQ(generarCatalogo(e), c.filas);
  // Subjects and activity types are dropped under different entry kinds, so both are summed. On a
  // mismatch the whole report text is printed.
  EXPECT_EQ(avisosDe(e.informe, "materia_no_escrita") + avisosDe(e.informe, "actividad_no_escrita"),
            c.noEscritas)
      << e.informe.texto();
  // The check must come first: calling back() on an empty vector is undefined.
  ASSERT_FALSE(e.informe.tablas().empty());
  // The last table entry pairs the name ASIGNOMT with the expected row count, so SinNada expects
  // ("ASIGNOMT", 0).
  EXPECT_EQ(e.informe.tablas().back(),
            (std::pair<std::string, long>("ASIGNOMT", static_cast<long>(c.filas.size()))));
}

// In MateYMate2, ALG99's first four characters ALG9 are free, and its name was met through MATE2,
// so it gets ALG9 rather than AL99. In GuardiaTrasGuar, GUARDIA falls because GUAR is taken.
// MayusculasDistintas shows codes are compared case-sensitively here. In CodigosEnBlanco both
// missing codes become empty, so the second one is dropped. In RecortesYCortes the code is trimmed
// of spaces, tab and newline to MATEMATICAS1 and squeezed to MAS1.
INSTANTIATE_TEST_SUITE_P(
    Casos, Catalogo,
    testing::Values(
        Caso{"Mate1Mate2",
             R"(<Materias><Materia Codigo="MATE1" Denominacion="Matemáticas I"/>
                <Materia Codigo="MATE2" Denominacion="Matemáticas II"/></Materias>)",
             {{"MAE1", "Matemáti", "Matemáticas I", "F", "MATE1"},
              {"MAE2", "Matemáti", "Matemáticas II", "F", "MATE2"}},
             0},
        // MATE2 falls on its first four characters; its name is still recorded, so the
        // later ALG99 of the same name takes its first four characters, not its squeeze.
        Caso{"MateYMate2",
             R"(<Materias><Materia Codigo="MATE" Denominacion="Matemáticas"/>
                <Materia Codigo="MATE2" Denominacion="Álgebra"/>
                <Materia Codigo="ALG99" Denominacion="Álgebra"/></Materias>)",
             {{"MATE", "Matemáti", "Matemáticas", "F", "MATE"},
              {"ALG9", "Álgebra", "Álgebra", "F", "ALG99"}},
             1},
        Caso{"LenguaDosVeces",
             R"(<Materias><Materia Codigo="LENGUA" Denominacion="Lengua"/>
                <Materia Codigo="LENGUA" Denominacion="Lengua castellana"/></Materias>)",
             {{"LEUA", "Lengua", "Lengua", "F", "LENGUA"}}, 1},
        Caso{"FisicaYFisMismoNombre",
             R"(<Materias><Materia Codigo="FISICA" Denominacion="Física"/>
                <Materia Codigo="FIS" Denominacion="Física"/></Materias>)",
             {{"FICA", "Física", "Física", "F", "FISICA"}, {"FIS", "Física", "Física", "F", "FIS"}},
             0},
        Caso{"MismoElementoDosVeces",
             R"(<Materias><Materia Codigo="HIS" Denominacion="Historia"/>
                <Materia Codigo="HIS" Denominacion="Historia"/></Materias>)",
             {{"HIS", "Historia", "Historia", "F", "HIS"}}, 1},
        Caso{"GuardiaTrasGuar",
             R"(<Materias><Materia Codigo="GUAR" Denominacion="Guarnición"/>
                <Materia Codigo="LAT" Denominacion="Latín"/></Materias>
                <TiposActividad><TipoActividad Codigo="GUARDIA" Denominacion="Guardia"/>
                <TipoActividad Codigo="LATINX" Denominacion="Latín"/></TiposActividad>)",
             {{"GUAR", "Guarnici", "Guarnición", "F", "GUAR"},
              {"LAT", "Latín", "Latín", "F", "LAT"},
              // The name was met as a subject: first four characters, not LAX.
              {"LATI", "Latín", "Latín", "T", "LATINX"}},
             1},
        Caso{"MayusculasDistintas",
             R"(<Materias><Materia Codigo="MAT" Denominacion="Matemáticas"/>
                <Materia Codigo="mat" Denominacion="Matemáticas aplicadas"/></Materias>)",
             {{"MAT", "Matemáti", "Matemáticas", "F", "MAT"},
              {"mat", "Matemáti", "Matemáticas aplicadas", "F", "mat"}},
             0},
        Caso{"CodigosEnBlanco",
             R"(<Materias><Materia Codigo="  " Denominacion="Sin código"/>
                <Materia Denominacion="Otra sin código"/>
                <Materia Codigo="X" Denominacion="Equis"/></Materias>)",
             {{"", "Sin códi", "Sin código", "F", ""}, {"X", "Equis", "Equis", "F", "X"}}, 1},
        // Lists of one element are read.
        Caso{"UnaSolaMateriaYUnaSolaActividad",
             R"(<Materias><Materia Codigo="MAT" Denominacion="Matemáticas"/></Materias>
                <TiposActividad><TipoActividad Codigo="GUAR" Denominacion="Guardia"/></TiposActividad>)",
             {{"MAT", "Matemáti", "Matemáticas", "F", "MAT"},
              {"GUAR", "Guardia", "Guardia", "T", "GUAR"}},
             0},
        Caso{"SinActividades",
             R"(<Materias><Materia Codigo="MAT" Denominacion="Matemáticas"/>
                <Materia Codigo="ING" Denominacion="Inglés"/></Materias><TiposActividad/>)",
             {{"MAT", "Matemáti", "Matemáticas", "F", "MAT"},
              {"ING", "Inglés", "Inglés", "F", "ING"}},
             0},
        Caso{"SinNada", "", {}, 0},
        // Trimmed values; NOMBRE keeps 40 characters and ABREV_GESTION 10.
        Caso{"RecortesYCortes",
             "<Materias><Materia Codigo=\" \t MATEMATICAS1\n\" Denominacion=\"  Matemáticas "
             "Aplicadas a las Ciencias Sociales I \"/></Materias>",
             {{"MAS1", "Matemáti", "Matemáticas Aplicadas a las Ciencias Soc", "F",
               "MATEMATICA"}},
             0}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST(Catalogo, ReportNamesWhyAnElementIsNotWritten) {
  EntornoGenerador e(R"(<Materias>
<Materia Codigo="MATE" Denominacion="Matemáticas"/>
<Materia Codigo="MATE2" Denominacion="Otra"/>
<Materia Codigo="MATEXX" Denominacion="Matemáticas"/>
<Materia Codigo="MAXE" Denominacion="Más"/>
<Materia Codigo="MAXXXE" Denominacion="Menos"/>
</Materias>)");
  GenerarMaterias(e.ctx);
  std::vector<std::string> noEscritas;
  std::vector<int> lineas;
  for (const Aviso& a : e.informe.avisos())
    if (a.tipo == "materia_no_escrita") {
      noEscritas.emplace_back(a.mensaje());
      lineas.push_back(a.linea);
    }
  // MAXE is kept because it is four characters. MAXXXE's first four characters, MAXX, are free and
  // its name is new, so it squeezes to MAXE, which is taken.
  ASSERT_EQ(noEscritas.size(), 3u) << e.informe.texto();
  EXPECT_EQ(lineas, (std::vector<int>{5, 6, 8}));
  // MATE2 and MATEXX: their first four characters; MAXXXE: its squeeze MAXE.
  EXPECT_NE(noEscritas[0].find("Materia MATE2 (línea 5)"), std::string::npos) << noEscritas[0];
  EXPECT_NE(noEscritas[0].find("cuatro primeros caracteres «MATE»"), std::string::npos);
  EXPECT_NE(noEscritas[1].find("cuatro primeros caracteres «MATE»"), std::string::npos)
      << noEscritas[1];
  EXPECT_NE(noEscritas[2].find("código corto «MAXE»"), std::string::npos) << noEscritas[2];
}

// MATE has four characters, so it changes nothing and gets no entry. LENGUA becomes LEUA. MACS1
// has both its name cut and its code squeezed to MAS1, and the expected order puts the cut before
// the code change.
TEST(Catalogo, ReportsCutNamesAndChangedCodes) {
  EntornoGenerador e(R"(<Materias>
<Materia Codigo="LENGUA" Denominacion="Lengua"/>
<Materia Codigo="MACS1" Denominacion="Matemáticas Aplicadas a las Ciencias Sociales I"/>
</Materias>)");
  GenerarMaterias(e.ctx);
  std::vector<std::string> tipos;
  // Joining kind and line as kind@line lets one comparison check kinds, lines and their order
  // together.
  for (const Aviso& a : e.informe.avisos()) tipos.push_back(std::string(a.tipo) + "@" + std::to_string(a.linea));
  EXPECT_EQ(tipos, (std::vector<std::string>{"codigo_cambiado@4", "texto_cortado@5",
                                             "codigo_cambiado@5"}));
  EXPECT_NE(e.informe.avisos()[0].mensaje().find("«LENGUA» se guarda en ASIGNOMT como «LEUA»"),
            std::string::npos)
      << e.informe.avisos()[0].mensaje();
}

// CODLARGO keeps the first eight characters of the name, so the π shows as ? in both CODLARGO and
// NOMBRE. Yet exactly one substitution entry is expected.
TEST(Catalogo, CharacterOutsideWindows1252BecomesAQuestionMarkAndIsReported) {
  EntornoGenerador e(R"(<Materias><Materia Codigo="PI" Denominacion="Número π"/></Materias>)");
  EXPECT_EQ(generarCatalogo(e), (std::vector<Fila>{{"PI", "Número ?", "Número ?", "F", "PI"}}));
  EXPECT_EQ(avisosDe(e.informe, "caracter_sustituido"), 1) << e.informe.texto();
}

struct Frase {
  const char* nombre;
  const char* cuerpo;  // on one line: the document's line 3
  const char* tipo;
  std::string frase;  // the first entry of that kind, whole
  friend void PrintTo(const Frase& c, std::ostream* os) { *os << c.nombre; }
};

class FraseDelInforme : public testing::TestWithParam<Frase> {};

// The report's sentences word for word, as the user reads them: they are written only when
// the report is shown, from what the entry kept.
TEST_P(FraseDelInforme, SeLeeEntera) {
  const Frase& c = GetParam();
  EntornoGenerador e(c.cuerpo);
  generarCatalogo(e);
  const auto& avisos = e.informe.avisos();
  const auto a = std::find_if(avisos.begin(), avisos.end(),
                              [&](const Aviso& x) { return x.tipo == c.tipo; });
  ASSERT_NE(a, avisos.end()) << e.informe.textoCompleto();
  EXPECT_EQ(a->mensaje(), c.frase);
  EXPECT_EQ(a->linea, 3);
  EXPECT_NE(e.informe.textoCompleto().find("- " + c.frase + "\n"), std::string::npos);
}

// ÑOÑO1 squeezes by characters, not bytes: ÑO plus O1 gives ÑOO1. Ω is replaced before the
// squeeze, so ?1234 becomes ?134. A missing code prints "sin código" in the name and «» as the
// code. PROYECTOÁÉ12 has 12 characters, and ABREV_GESTION keeps the first 10.
INSTANTIATE_TEST_SUITE_P(
    Casos, FraseDelInforme,
    testing::Values(
        Frase{"CodigoCambiado", R"(<Materias><Materia Codigo="LENGUA" Denominacion="Lengua"/></Materias>)",
              "codigo_cambiado",
              "Materia LENGUA (línea 3): el código «LENGUA» se guarda en ASIGNOMT como «LEUA»"},
        Frase{"CodigoConAcentos",
              R"(<Materias><Materia Codigo="ÑOÑO1" Denominacion="Ñu"/></Materias>)",
              "codigo_cambiado",
              "Materia ÑOÑO1 (línea 3): el código «ÑOÑO1» se guarda en ASIGNOMT como «ÑOO1»"},
        // The name keeps the document's own character; the codes are what the table got.
        Frase{"CodigoFueraDeWindows1252",
              R"(<Materias><Materia Codigo="Ω1234" Denominacion="Omega"/></Materias>)",
              "codigo_cambiado",
              "Materia Ω1234 (línea 3): el código «?1234» se guarda en ASIGNOMT como «?134»"},
        Frase{"CabezaTomada",
              R"(<Materias><Materia Codigo="MATE" Denominacion="Matemáticas"/><Materia Codigo="MATE2" Denominacion="Otra"/></Materias>)",
              "materia_no_escrita",
              "Materia MATE2 (línea 3) no se escribe en ASIGNOMT: sus cuatro primeros caracteres "
              "«MATE» ya son el código de otra fila"},
        Frase{"MismoCodigo",
              R"(<Materias><Materia Codigo="MATE" Denominacion="Matemáticas"/><Materia Codigo="MATE" Denominacion="Otra"/></Materias>)",
              "materia_no_escrita",
              "Materia MATE (línea 3) no se escribe en ASIGNOMT: su código «MATE» ya es el código "
              "de otra fila"},
        Frase{"CodigoCorto",
              R"(<Materias><Materia Codigo="MAXE" Denominacion="Más"/><Materia Codigo="MAXXXE" Denominacion="Menos"/></Materias>)",
              "materia_no_escrita",
              "Materia MAXXXE (línea 3) no se escribe en ASIGNOMT: su código corto «MAXE» ya es el "
              "código de otra fila"},
        Frase{"SinCodigo",
              R"(<Materias><Materia Denominacion="Una"/><Materia Denominacion="Otra"/></Materias>)",
              "materia_no_escrita",
              "Materia sin código (línea 3) no se escribe en ASIGNOMT: su código «» ya es el código "
              "de otra fila"},
        Frase{"NombreCortado",
              R"(<Materias><Materia Codigo="MACS1" Denominacion="Matemáticas Aplicadas a las Ciencias Sociales I"/></Materias>)",
              "texto_cortado",
              "Materia MACS1 (línea 3): NOMBRE de ASIGNOMT guarda solo 40 caracteres: "
              "«Matemáticas Aplicadas a las Ciencias Sociales I» queda "
              "«Matemáticas Aplicadas a las Ciencias Soc»"},
        Frase{"CodigoCortadoEnSuCampo",
              R"(<Materias><Materia Codigo="PROYECTOÁÉ12" Denominacion="P"/></Materias>)",
              "texto_cortado",
              "Materia PROYECTOÁÉ12 (línea 3): ABREV_GESTION de ASIGNOMT guarda solo 10 "
              "caracteres: «PROYECTOÁÉ12» queda «PROYECTOÁÉ»"}),
    [](const auto& info) { return std::string(info.param.nombre); });

// A new run empties the lists first; the table comes out the same.
TEST(Catalogo, TwoRunsGiveTheSameTable) {
  EntornoGenerador e(R"(<Materias><Materia Codigo="LENGUA" Denominacion="Lengua"/>
      <Materia Codigo="LENGUA2" Denominacion="Lengua"/><Materia Codigo="MAT" Denominacion="M"/>
      </Materias><TiposActividad><TipoActividad Codigo="GUARDIA" Denominacion="Guardia"/>
      <TipoActividad Codigo="MATX" Denominacion="M"/></TiposActividad>)");
  const std::vector<Fila> primera = generarCatalogo(e);
  // Both lists are emptied by hand between the two runs of generarCatalogo. Only that second run
  // is compared with the first.
  e.ctx.ListaCodigos.vaciar();
  e.ctx.ListaNombres.vaciar();
  const std::vector<Fila> segunda = generarCatalogo(e);
  EXPECT_EQ(segunda, primera);
  // LENGUA2's first four characters LENG are free and its name Lengua was already met, so it gets
  // LENG. GUARDIA has a new name and squeezes to GUIA. MATX has four characters and is kept; its
  // ESTAREA is T, not F.
  EXPECT_EQ(primera, (std::vector<Fila>{{"LEUA", "Lengua", "Lengua", "F", "LENGUA"},
                                        {"LENG", "Lengua", "Lengua", "F", "LENGUA2"},
                                        {"MAT", "M", "M", "F", "MAT"},
                                        {"GUIA", "Guardia", "Guardia", "T", "GUARDIA"},
                                        {"MATX", "M", "M", "T", "MATX"}}));
}

// The test school, row by row: the rule squeezes long codes, and GUARBIB falls on GUAR.
TEST(Catalogo, TestSchool) {
  EscuelaEjemplo escuela;
  GenerarMaterias(escuela.ctx);
  GenerarTiposActividad(escuela.ctx);
  // The 31 subjects (F) come before the 6 activity types (T), and CODTAREA is empty in every row.
  // Long codes squeeze as usual: COORDTIC becomes COIC and ATPAD becomes ATAD.
  const std::vector<Fila> esperadas = {
      {"LCL", "Lengua C", "Lengua Castellana y Literatura", "", "F", "LCL"},
      {"MAT", "Matemáti", "Matemáticas", "", "F", "MAT"},
      {"MAAC", "Matemáti", "Matemáticas Académicas", "", "F", "MATAC"},
      {"ING", "Inglés", "Inglés", "", "F", "ING"},
      {"FRA2", "Francés", "Francés (Segunda Lengua Extranjera)", "", "F", "FRA2"},
      {"BIEO", "Biología", "Biología y Geología", "", "F", "BIOGEO"},
      {"FIIM", "Física y", "Física y Química", "", "F", "FISQUIM"},
      {"GEIS", "Geografí", "Geografía e Historia", "", "F", "GEOHIS"},
      {"EDIS", "Educació", "Educación Física", "", "F", "EDFIS"},
      {"TENO", "Tecnolog", "Tecnología y Digitalización", "", "F", "TECNO"},
      {"MUCA", "Música", "Música", "", "F", "MUSICA"},
      {"EPVA", "Educació", "Educación Plástica, Visual y Audiovisual", "", "F", "EPVA"},
      {"REL", "Religión", "Religión Católica", "", "F", "REL"},
      {"ATDU", "Atención", "Atención Educativa", "", "F", "ATEDU"},
      {"TUT", "Tutoría", "Tutoría", "", "F", "TUT"},
      {"LAT", "Latín", "Latín", "", "F", "LAT"},
      {"GRI", "Griego", "Griego", "", "F", "GRI"},
      {"FIL", "Filosofí", "Filosofía", "", "F", "FIL"},
      {"MA1B", "Matemáti", "Matemáticas I", "", "F", "MAT1B"},
      {"MAS1", "Matemáti", "Matemáticas Aplicadas a las Ciencias Soc", "", "F", "MACS1"},
      {"FIQ1", "Física y", "Física y Química (Bachillerato)", "", "F", "FISQ1"},
      {"DTC1", "Dibujo T", "Dibujo Técnico I", "", "F", "DTEC1"},
      {"HMC", "Historia", "Historia del Mundo Contemporáneo", "", "F", "HMC"},
      {"ECO", "Economía", "Economía", "", "F", "ECO"},
      {"MA2B", "Matemáti", "Matemáticas II", "", "F", "MAT2B"},
      {"QU2B", "Química", "Química", "", "F", "QUI2B"},
      {"BI2B", "Biología", "Biología", "", "F", "BIO2B"},
      {"HES", "Historia", "Historia de España", "", "F", "HES"},
      {"HFIL", "Historia", "Historia de la Filosofía", "", "F", "HFIL"},
      {"LC2B", "Lengua C", "Lengua Castellana y Literatura II", "", "F", "LCL2B"},
      {"IN2B", "Inglés I", "Inglés II", "", "F", "ING2B"},
      {"GUAR", "Guardia", "Guardia", "", "T", "GUAR"},
      {"GREC", "Guardia", "Guardia de recreo", "", "T", "GREC"},
      {"REDP", "Reunión", "Reunión de departamento", "", "T", "REDP"},
      {"JDEP", "Jefatura", "Jefatura de departamento", "", "T", "JDEP"},
      {"ATAD", "Atención", "Atención a padres y madres", "", "T", "ATPAD"},
      {"COIC", "Coordina", "Coordinación TIC", "", "T", "COORDTIC"},
  };
  EXPECT_EQ(filasDe(escuela.carpeta.ruta(), "ASIGNOMT",
                    {"COD", "CODLARGO", "NOMBRE", "CODTAREA", "ESTAREA", "ABREV_GESTION"}),
            esperadas);
  // Exactly one activity type and no subject are dropped from the test school.
  EXPECT_EQ(avisosDe(escuela.informe, "actividad_no_escrita"), 1) << escuela.informe.texto();
  EXPECT_EQ(avisosDe(escuela.informe, "materia_no_escrita"), 0);
}

}  // namespace

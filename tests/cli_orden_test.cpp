// transorvant-cli: exit codes, the dry run, and the one-object JSON answer.
#include "apoyo/orden_cli.h"

#include <gtest/gtest.h>

#include <algorithm>


#include "apoyo/carpeta_temporal.h"
#include "apoyo/instantanea.h"

namespace fs = std::filesystem;
using namespace tov;
using namespace tov::prueba;

namespace {

// Two Materia and two Sesion elements: the tests below expect ASIGNOMT and DIASHORAST to count 2,
// as many as these.
const char* kCentro = R"(<?xml version="1.0" encoding="UTF-8"?>
<Centro Codigo="28000001" Nombre="IES Prueba" CursoEscolar="2026-2027" Version="1">
  <Materias>
    <Materia Codigo="MAT" Denominacion="Matemáticas"/>
    <Materia Codigo="LEN" Denominacion="Lengua"/>
  </Materias>
  <Profesores>
    <Profesor Codigo="ANA" Nombre="Ana" Apellido1="Pérez" Apellido2="Gil" CodigoDep=""/>
  </Profesores>
  <Sesiones>
    <Sesion Dia="L" HoraInicio="08:00" HoraFin="08:55"/>
    <Sesion Dia="M" HoraInicio="08:00" HoraFin="08:55"/>
  </Sesiones>
</Centro>
)";

TEST(Cli, UsageErrorsAndHelp) {
  struct Caso {
    std::vector<std::string> args;
    int estado;
  };
  // Status 2 covers no words, an unknown order, a missing file, an extra file, --carpeta with no
  // value and an unknown option; --help gives 0 alone or after an order.
  for (const Caso& c : {Caso{{}, 2}, Caso{{"convertir", "x.xml"}, 2}, Caso{{"exportar"}, 2},
                        Caso{{"exportar", "a.xml", "b.xml"}, 2},
                        Caso{{"exportar", "a.xml", "--carpeta"}, 2},
                        Caso{{"exportar", "a.xml", "--rapido"}, 2}, Caso{{"--help"}, 0},
                        Caso{{"exportar", "--help"}, 0}}) {
    ResultadoCli s = ordenCli(c.args);
    SCOPED_TRACE(testing::PrintToString(c.args));
    EXPECT_EQ(s.estado, c.estado);
    if (c.estado == 0) {
      EXPECT_NE(s.out.find("Uso:"), std::string::npos);
    } else {
      // One line that says what is wrong and where to read more, not the whole help.
      EXPECT_EQ(std::count(s.err.begin(), s.err.end(), '\n'), 1) << s.err;
      EXPECT_NE(s.err.find("transorvant-cli --help"), std::string::npos) << s.err;
      EXPECT_EQ(s.err.find("Uso:"), std::string::npos) << s.err;
      EXPECT_TRUE(s.out.empty()) << s.out;
    }
  }
}

// With --json every outcome is one object on standard output, usage errors too.
TEST(Cli, UsageErrorsInJson) {
  // --json before a bad option, alongside the conflicting --csv, or with the file missing: each
  // still makes the usage answer a JSON object.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"exportar", "a.xml", "--json", "--rapido"},
        std::vector<std::string>{"tabla", "x.dbf", "--csv", "--json"},
        std::vector<std::string>{"importar", "--json"}}) {
    SCOPED_TRACE(testing::PrintToString(args));
    const ResultadoCli s = ordenCli(args);
    EXPECT_EQ(s.estado, 2);
    EXPECT_EQ(s.out.rfind("{\"resultado\":\"uso\",\"mensaje\":\"", 0), 0u) << s.out;
    // One newline in all, so the answer is a single line.
    EXPECT_EQ(std::count(s.out.begin(), s.out.end(), '\n'), 1) << s.out;
  }
}

TEST(Cli, NoInputFile) {
  CarpetaTemporal tmp;
  ResultadoCli s = ordenCli({"exportar", (tmp / "no-existe.xml").string(), "--carpeta",
                       (tmp / "XCAMBIO").string(), "--json"});
  EXPECT_EQ(s.estado, 3);
  // The message is followed by the JSON closing quote, so it carries no path.
  EXPECT_NE(s.err.find("No existe archivo"), std::string::npos);
  EXPECT_EQ(s.out.rfind("{\"resultado\":\"sin_entrada\",", 0), 0u) << s.out;
  EXPECT_NE(s.out.find("\"mensaje\":\"No existe archivo\""), std::string::npos) << s.out;
  // The work folder is never created when the input is missing.
  EXPECT_FALSE(fs::exists(tmp / "XCAMBIO"));
}

TEST(Cli, ADocumentThatIsNotWellFormedIsAnErrorAndTouchesNothing) {
  CarpetaTemporal tmp;
  // <Materias> is never closed. The work folder already holds a PROFT.DBF, so the snapshot shows
  // that even an existing table is left as it was.
  escribirArchivo(tmp / "roto.xml", "<Centro><Materias></Centro>");
  fs::create_directories(tmp / "XCAMBIO");
  escribirArchivo(tmp / "XCAMBIO" / "PROFT.DBF", "viejo");
  Instantanea antes = instantanea(tmp / "XCAMBIO");
  ResultadoCli s = ordenCli({"exportar", (tmp / "roto.xml").string(), "--json", "--carpeta",
                       (tmp / "XCAMBIO").string()});
  EXPECT_EQ(s.estado, 1);
  // The Spanish sentence first, libxml2's words kept after it, on the console and in JSON.
  const std::string frase = "Las etiquetas no casan: se abrió <Materias> de la línea 1 y se cierra </Centro>.";
  const std::string detalle = "Detalle: Opening and ending tag mismatch: Materias line 1 and Centro";
  // stderr must begin with the Spanish sentence, then the path and the line.
  EXPECT_EQ(s.err.rfind(frase + " Archivo: " + (tmp / "roto.xml").string() + ", línea 1", 0), 0u)
      << s.err;
  EXPECT_NE(s.err.find(detalle), std::string::npos) << s.err;
  EXPECT_EQ(s.out.rfind("{\"resultado\":\"error\",", 0), 0u) << s.out;
  EXPECT_NE(s.out.find("\"mensaje\":\"" + frase + " Archivo: "), std::string::npos) << s.out;
  // The libxml2 detail ends "mensaje", and the object closes right after it.
  EXPECT_NE(s.out.find(detalle + "\"}"), std::string::npos) << s.out;
  // The first newline is the last character, so there is one line only.
  EXPECT_EQ(s.out.find('\n'), s.out.size() - 1) << "exactly one JSON object on one line";
  EXPECT_EQ(instantanea(tmp / "XCAMBIO"), antes);
}

TEST(Cli, ExportWritesTheTablesAndReportsThem) {
  CarpetaTemporal tmp;
  escribirArchivo(tmp / "centro.xml", kCentro);
  ResultadoCli s = ordenCli({"exportar", (tmp / "centro.xml").string(), "--carpeta",
                       (tmp / "XCAMBIO").string(), "--json"});
  ASSERT_EQ(s.estado, 0) << s.err;
  // Each table must both exist as a .DBF file and appear as a key in the JSON answer.
  for (const char* t : {"ASIGNOMT", "PROFT", "AULAT", "GRUPOST", "ASIGT", "DIASHORAST", "COUNTSES"}) {
    EXPECT_TRUE(fs::exists(tmp / "XCAMBIO" / (std::string(t) + ".DBF"))) << t;
    EXPECT_NE(s.out.find("\"" + std::string(t) + "\":"), std::string::npos) << s.out;
  }
  EXPECT_EQ(s.out.rfind("{\"resultado\":\"finalizado\",", 0), 0u) << s.out;
  EXPECT_NE(s.out.find("\"ASIGNOMT\":2"), std::string::npos) << s.out;
  EXPECT_NE(s.out.find("\"DIASHORAST\":2"), std::string::npos) << s.out;
  EXPECT_NE(s.out.find("\"avisos\":["), std::string::npos) << s.out;
}

TEST(Cli, DryRunChangesNothing) {
  CarpetaTemporal tmp;
  escribirArchivo(tmp / "centro.xml", kCentro);
  // The snapshot covers the whole temporary folder, so even creating XCAMBIO would count as a
  // change.
  Instantanea antes = instantanea(tmp.ruta());
  ResultadoCli s = ordenCli({"exportar", (tmp / "centro.xml").string(), "--comprobar", "--carpeta",
                       (tmp / "XCAMBIO").string()});
  ASSERT_EQ(s.estado, 0) << s.err;
  // The dry run still counts the rows it would write.
  EXPECT_NE(s.out.find("ASIGNOMT: 2 filas"), std::string::npos) << s.out;
  EXPECT_EQ(instantanea(tmp.ruta()), antes) << "not even the work folder is created";
}

}  // namespace

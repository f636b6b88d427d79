// What an export changes in the tables it replaces, as --json's "cambios" object and the text
// output tell it: a table of edits to a small document, the dry run as a preview that touches
// nothing, the first export, and old tables that cannot be compared.
#include "apoyo/orden_cli.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "apoyo/carpeta_temporal.h"
#include "apoyo/instantanea.h"
#include "base/sistema_archivos.h"
#include "formats/tabla_dbase.h"

namespace fs = std::filesystem;
using namespace tov;
using namespace tov::prueba;

namespace {

const char* kCentro = R"(<?xml version="1.0" encoding="UTF-8"?>
<Centro Codigo="28000001" Nombre="IES Prueba" CursoEscolar="2026-2027" Version="1">
  <Materias>
    <Materia Codigo="MAT" Denominacion="Matemáticas"/>
    <Materia Codigo="LEN" Denominacion="Lengua"/>
  </Materias>
  <Profesores>
    <Profesor Codigo="ANA" Nombre="Ana" Apellido1="Pérez" Apellido2="Gil" CodigoDep=""/>
    <Profesor Codigo="LUIS" Nombre="Luis" Apellido1="Ruiz" Apellido2="Sanz" CodigoDep=""/>
  </Profesores>
  <Aulas>
    <Aula Codigo="A1" Denominacion="Aula 1"/>
  </Aulas>
  <Ensenanzas>
    <Ensenanza Codigo="ESO" Denominacion="Secundaria"/>
  </Ensenanzas>
  <Grupos>
    <Grupo Codigo="1ESOA" Denominacion="1º ESO A" CodigoEnsenanza="ESO" Turno="M" Curso="1" Letra="A" CodigoTutor="ANA">
      <MateriasGrupo>
        <MateriaGrupo Codigo="MAT" Horas="04,00"/>
        <MateriaGrupo Codigo="LEN" Horas="03,00"/>
      </MateriasGrupo>
    </Grupo>
  </Grupos>
  <Sesiones>
    <Sesion Dia="L" HoraInicio="08:00" HoraFin="08:55"/>
    <Sesion Dia="M" HoraInicio="08:00" HoraFin="08:55"/>
  </Sesiones>
</Centro>
)";

// The compared tables, by the key --json gives each.
const std::vector<std::pair<std::string, std::string>> kTablas = {
    {"profesores", "PROFT"}, {"aulas", "AULAT"},      {"grupos", "GRUPOST"},
    {"materias", "ASIGNOMT"}, {"sesiones", "DIASHORAST"}, {"cargas", "ASIGT"}};
const std::string kSinCambios = R"("nuevos":[],"quitados":[],"cambiados":[])";

struct Edicion {
  std::string desde, hasta;  // the document's text `desde` becomes `hasta`
};

std::string editar(std::string doc, const std::vector<Edicion>& ediciones) {
  for (const Edicion& e : ediciones) {
    const auto pos = doc.find(e.desde);
    if (pos == std::string::npos) throw std::runtime_error("No está en el documento: " + e.desde);
    doc.replace(pos, e.desde.size(), e.hasta);
  }
  return doc;
}

// The "cambios" object of a --json answer, which comes last in it.
std::string objetoCambios(const std::string& salida) {
  const auto pos = salida.find(",\"cambios\":");
  if (pos == std::string::npos || salida.size() < pos + 3) return {};
  return salida.substr(pos + 1, salida.size() - pos - 3);  // without the answer's "}\n"
}

struct Trabajo {
  CarpetaTemporal tmp;
  fs::path xml = tmp / "centro.xml";
  fs::path carpeta = tmp / "XCAMBIO";

  ResultadoCli exportar(const std::string& documento, std::vector<std::string> extra = {}) {
    escribirArchivo(xml, documento);
    std::vector<std::string> args = {"exportar", xml.string(), "--carpeta", carpeta.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return ordenCli(args);
  }
};

struct Caso {
  const char* nombre;
  std::vector<Edicion> ediciones;
  std::map<std::string, std::string> tablas;  // key -> its three lists; the others stay empty
  const char* resumen;
};

TEST(Cambios, EditsToTheDocumentAsTheJsonTellsThem) {
  const std::string luis =
      R"(    <Profesor Codigo="LUIS" Nombre="Luis" Apellido1="Ruiz" Apellido2="Sanz" CodigoDep=""/>)"
      "\n";
  const std::string sesionMartes = R"(    <Sesion Dia="M" HoraInicio="08:00" HoraFin="08:55"/>)";
  const Caso casos[] = {
      {"el mismo documento", {}, {}, "Cambios respecto a las tablas anteriores: ninguno"},
      {"un profesor se va",
       {{luis, ""}},
       {{"profesores", R"("nuevos":[],"quitados":[{"codigo":"LUIS","nombre":"Luis, Ruiz Sanz"}],"cambiados":[])"}},
       "Cambios respecto a las tablas anteriores: 1 profesor menos"},
      {"llega un sustituto",
       {{luis, luis + R"(    <Profesor Codigo="EVA" Nombre="Eva" Apellido1="Sol" Apellido2="Mar" CodigoDep=""/>)" "\n"}},
       {{"profesores", R"("nuevos":[{"codigo":"EVA","nombre":"Eva, Sol Mar"}],"quitados":[],"cambiados":[])"}},
       "Cambios respecto a las tablas anteriores: 1 profesor nuevo"},
      {"un profesor cambia de nombre",
       {{R"(Nombre="Ana")", R"(Nombre="Ana María")"}},
       {{"profesores",
         R"("nuevos":[],"quitados":[],"cambiados":[{"codigo":"ANA","nombre":"Ana María, Pérez Gil","campos":[{"campo":"NOMBRE","antes":"Ana, Pérez Gil","despues":"Ana María, Pérez Gil"}]}])"}},
       "Cambios respecto a las tablas anteriores: 1 profesor cambiado"},
      {"un aula nueva",
       {{R"(<Aula Codigo="A1" Denominacion="Aula 1"/>)",
         R"(<Aula Codigo="A1" Denominacion="Aula 1"/><Aula Codigo="LAB" Denominacion="Laboratorio"/>)"}},
       {{"aulas", R"("nuevos":[{"codigo":"LAB","nombre":"Laboratorio"}],"quitados":[],"cambiados":[])"}},
       "Cambios respecto a las tablas anteriores: 1 aula nueva"},
      // The new group's code shares its first four characters with the old one's, all that
      // CGRUP keeps: its loads are its own, not a second 1ESOA's.
      {"un grupo se divide",
       {{"  </Grupos>",
         R"(    <Grupo Codigo="1ESOB" Denominacion="1º ESO B" CodigoEnsenanza="ESO" Turno="M" Curso="1" Letra="B" CodigoTutor="LUIS">
      <MateriasGrupo>
        <MateriaGrupo Codigo="MAT" Horas="04,00"/>
      </MateriasGrupo>
    </Grupo>
  </Grupos>)"}},
       {{"grupos", R"j("nuevos":[{"codigo":"1EOB","nombre":"1º ESO B (Secundaria)"}],"quitados":[],"cambiados":[])j"},
        {"cargas", R"j("nuevos":[{"codigo":"1ESOB/MAT","nombre":"Matemáticas en 1º ESO B (Secundaria)"}],"quitados":[],"cambiados":[])j"}},
       "Cambios respecto a las tablas anteriores: 1 grupo nuevo, 1 carga nueva"},
      {"cambian las horas de una materia",
       {{R"(<MateriaGrupo Codigo="MAT" Horas="04,00"/>)", R"(<MateriaGrupo Codigo="MAT" Horas="05,00"/>)"}},
       {{"cargas",
         R"j("nuevos":[],"quitados":[],"cambiados":[{"codigo":"1ESOA/MAT","nombre":"Matemáticas en 1º ESO A (Secundaria)","campos":[{"campo":"HORAS","antes":"4","despues":"5"},{"campo":"SESIONES","antes":"1111","despues":"11111"}]}])j"}},
       "Cambios respecto a las tablas anteriores: 1 carga cambiada"},
      {"el grupo deja una materia",
       {{R"(<MateriaGrupo Codigo="LEN" Horas="03,00"/>)", ""}},
       {{"cargas", R"j("nuevos":[],"quitados":[{"codigo":"1ESOA/LEN","nombre":"Lengua en 1º ESO A (Secundaria)"}],"cambiados":[])j"}},
       "Cambios respecto a las tablas anteriores: 1 carga menos"},
      {"una sesión más en la semana",
       {{sesionMartes, sesionMartes + R"(<Sesion Dia="X" HoraInicio="08:00" HoraFin="08:55"/>)"}},
       {{"sesiones", R"("nuevos":[{"codigo":"31","nombre":"Miércoles 08:00-08:55"}],"quitados":[],"cambiados":[])"}},
       "Cambios respecto a las tablas anteriores: 1 sesión nueva"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Trabajo t;
    ASSERT_EQ(t.exportar(kCentro).estado, 0);
    const std::string editado = editar(kCentro, c.ediciones);

    // The preview first: the same answer, and the work folder byte for byte as it was.
    const Instantanea antes = instantanea(t.carpeta);
    const ResultadoCli ensayo = t.exportar(editado, {"--comprobar", "--json"});
    const ResultadoCli ensayoTexto = t.exportar(editado, {"--comprobar"});
    EXPECT_EQ(instantanea(t.carpeta), antes);
    const ResultadoCli real = t.exportar(editado, {"--json"});
    ASSERT_EQ(real.estado, 0) << real.err;
    ASSERT_EQ(ensayo.estado, 0) << ensayo.err;

    const std::string cambios = objetoCambios(real.out);
    EXPECT_EQ(objetoCambios(ensayo.out), cambios);
    EXPECT_NE(cambios.find(std::string(R"("resumen":")") + c.resumen + "\""), std::string::npos)
        << cambios;
    EXPECT_NE(cambios.find(R"("primera_exportacion":false)"), std::string::npos) << cambios;
    EXPECT_NE(cambios.find(R"("no_comparadas":[])"), std::string::npos) << cambios;
    for (const auto& [clave, tabla] : kTablas) {
      const auto it = c.tablas.find(clave);
      const std::string esperado = "\"" + clave + "\":{\"tabla\":\"" + tabla + "\"," +
                                   (it == c.tablas.end() ? kSinCambios : it->second) + "}";
      EXPECT_NE(cambios.find(esperado), std::string::npos) << esperado << "\nen\n" << cambios;
    }
    // The text output: the summary line, after the report.
    EXPECT_NE(ensayoTexto.out.find(std::string("\n\n") + c.resumen + "\n"), std::string::npos)
        << ensayoTexto.out;
  }
}

// A first export, and a folder holding only what is not one of the run's tables, have nothing
// to compare with: the summary says so.
TEST(Cambios, FirstExportSaysSo) {
  for (const bool conOtrosArchivos : {false, true}) {
    SCOPED_TRACE(conOtrosArchivos ? "carpeta con otros archivos" : "carpeta nueva");
    Trabajo t;
    if (conOtrosArchivos) {
      fs::create_directories(t.carpeta);
      escribirArchivo(t.carpeta / "SOLUC.DBF", "no es de la exportación");
      escribirArchivo(t.carpeta / "Orvantis.ini", "[Estado]\n");
    }
    const ResultadoCli texto = t.exportar(kCentro, {"--comprobar"});
    EXPECT_NE(texto.out.find("\nPrimera exportación a esta carpeta: no había tablas anteriores con que "
                             "comparar\n"),
              std::string::npos)
        << texto.out;
    const ResultadoCli json = t.exportar(kCentro, {"--json"});
    ASSERT_EQ(json.estado, 0) << json.err;
    EXPECT_EQ(objetoCambios(json.out),
              R"("cambios":{"primera_exportacion":true,"resumen":"Primera exportación a esta carpeta: )"
              R"(no había tablas anteriores con que comparar","tablas":{},"no_comparadas":[]})");
  }
}

// PROFT with a field the host added, without DEPART, holding ANA as the run writes her and
// someone the document no longer has.
void proftAntigua(const fs::path& carpeta) {
  DbfTable t = DbfTable::createOpen(carpeta, "PROFT",
                                    {{"ABREV", FieldType::Text, 4},
                                     {"NOMBRE", FieldType::Text, 40},
                                     {"TELEFONO", FieldType::Text, 12}},
                                    {}, SistemaArchivos::real());
  for (const auto& [abrev, nombre] : {std::pair{"ANA", "Ana, P\xE9rez Gil"}, std::pair{"OLGA", "Olga, Paz"}}) {
    t.append();
    t.setText("ABREV", abrev);
    t.setText("NOMBRE", nombre);
    t.setText("TELEFONO", "600000000");
    t.post();
  }
  t.close();
}

// PROFT as the run writes it, but with ANA twice: the new ANA is paired with the first.
void proftRepetida(const fs::path& carpeta) {
  DbfTable t = DbfTable::createOpen(carpeta, "PROFT",
                                    {{"ABREV", FieldType::Text, 4},
                                     {"NOMBRE", FieldType::Text, 40},
                                     {"DEPART", FieldType::Text, 40}},
                                    {}, SistemaArchivos::real());
  for (const char* nombre : {"Ana, P\xE9rez Gil", "Ana, Otra", "Luis, Ruiz Sanz"}) {
    t.append();
    t.setText("ABREV", nombre[0] == 'L' ? "LUIS" : "ANA");
    t.setText("NOMBRE", nombre);
    t.post();
  }
  t.close();
}

// AULAT of a layout without its key.
void aulatSinClave(const fs::path& carpeta) {
  DbfTable::create(carpeta, "AULAT", {{"NOMBRE", FieldType::Text, 40}}, {}, SistemaArchivos::real());
}

// An old table that cannot be read, or not by its key, is named; the others are compared and
// the run goes on. One of an older layout is compared by the fields both have; a key the host
// repeated pairs its rows in order.
TEST(Cambios, OldTablesThatCannotBeRead) {
  struct CasoIlegible {
    const char* nombre;
    void (*preparar)(const fs::path& carpeta);
    const char* ilegible;  // nullptr: every table compared
    const char* profesores;
  };
  const CasoIlegible casos[] = {
      {"PROFT no es una tabla",
       [](const fs::path& c) { escribirArchivo(c / "PROFT.DBF", "esto no es una tabla dBase"); },
       "PROFT", nullptr},
      {"AULAT sin su campo clave", aulatSinClave, "AULAT", nullptr},
      {"PROFT de otro diseño", proftAntigua, nullptr,
       R"("nuevos":[{"codigo":"LUIS","nombre":"Luis, Ruiz Sanz"}],"quitados":[{"codigo":"OLGA","nombre":"Olga, Paz"}],"cambiados":[])"},
      {"PROFT con un código repetido", proftRepetida, nullptr,
       R"("nuevos":[],"quitados":[{"codigo":"ANA","nombre":"Ana, Otra"}],"cambiados":[])"},
#ifndef _WIN32
      {"PROFT es un enlace",
       [](const fs::path& c) {
         fs::rename(c / "PROFT.DBF", c.parent_path() / "fuera.dbf");
         fs::create_symlink(c.parent_path() / "fuera.dbf", c / "PROFT.DBF");
       },
       "PROFT", nullptr},
#endif
  };
  for (const CasoIlegible& c : casos) {
    SCOPED_TRACE(c.nombre);
    Trabajo t;
    ASSERT_EQ(t.exportar(kCentro).estado, 0);
    c.preparar(t.carpeta);
    const std::string fuera = leerArchivo(t.tmp / "fuera.dbf");
    const ResultadoCli r = t.exportar(kCentro, {"--json"});
    ASSERT_EQ(r.estado, 0) << r.err;
    const std::string cambios = objetoCambios(r.out);
    if (c.ilegible) {
      EXPECT_NE(cambios.find(std::string(R"("no_comparadas":[{"tabla":")") + c.ilegible + "\""),
                std::string::npos)
          << cambios;
      EXPECT_NE(cambios.find(std::string("no se ha podido comparar ") + c.ilegible), std::string::npos)
          << cambios;
      EXPECT_EQ(cambios.find(std::string(R"({"tabla":")") + c.ilegible + R"(","nuevos")"),
                std::string::npos)
          << cambios;
    } else {
      EXPECT_NE(cambios.find(R"("no_comparadas":[])"), std::string::npos) << cambios;
    }
    // The other tables are still compared: nothing changed in them.
    EXPECT_NE(cambios.find(R"("cargas":{"tabla":"ASIGT",)" + kSinCambios + "}"), std::string::npos)
        << cambios;
    if (c.profesores) {
      EXPECT_NE(cambios.find(std::string(R"("profesores":{"tabla":"PROFT",)") + c.profesores + "}"),
                std::string::npos)
          << cambios;
    }
    // The run replaced the table all the same, and what a link named was not touched.
    EXPECT_NE(leerArchivo(t.carpeta / "PROFT.DBF").find("Ruiz Sanz"), std::string::npos);
    EXPECT_EQ(leerArchivo(t.tmp / "fuera.dbf"), fuera);
  }
}

}  // namespace

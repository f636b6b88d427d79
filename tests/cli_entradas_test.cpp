// What users' files and machines do to a conversion: every bad input and every decided error
// gives a Spanish message that names the file, element or row, the right exit status, and
// leaves everything stored as it was.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "apoyo/carpeta_temporal.h"
#include "apoyo/instantanea.h"
#include "apoyo/mundo_solucion.h"
#include "apoyo/orden_cli.h"
#include "apoyo/tabla_retenida.h"
#include "base/sistema_archivos.h"
#include "formats/tabla_dbase.h"

namespace fs = std::filesystem;
using namespace tov;
using namespace tov::prueba;

namespace {

const char* kCentro = R"(<?xml version="1.0" encoding="UTF-8"?>
<Centro Codigo="28000001" Nombre="IES Álamo" CursoEscolar="2026-2027" Version="1">
  <Materias>
    <Materia Codigo="MAT" Denominacion="Matemáticas"/>
    <Materia Codigo="LEN" Denominacion="Lengua"/>
  </Materias>
  <Profesores>
    <Profesor Codigo="ANA" Nombre="Ana" Apellido1="Pérez" Apellido2="Gil" CodigoDep=""/>
  </Profesores>
  <Aulas><Aula Codigo="A1" Denominacion="Aula 1"/></Aulas>
  <Grupos>
    <Grupo Codigo="1A" Denominacion="1º A" CodigoEnsenanza="ESO" Turno="M" Curso="1" Letra="A" CodigoTutor="ANA">
      <MateriasGrupo><MateriaGrupo Codigo="MAT" Horas="03,00"/></MateriasGrupo>
    </Grupo>
  </Grupos>
  <Sesiones>
    <Sesion Dia="L" HoraInicio="08:00" HoraFin="08:55"/>
    <Sesion Dia="M" HoraInicio="08:00" HoraFin="08:55"/>
  </Sesiones>
</Centro>
)";

// A school converted once, with a SOLUC solved for it: the state a user's machine is in.
struct Mundo {
  // tmp must stay the first member: members are built in declaration order, and datos, xml and
  // trabajo are all derived from it.
  CarpetaTemporal tmp;
  fs::path datos = tmp / "datos";
  fs::path xml = datos / "centro.xml";
  fs::path trabajo = tmp / "XCAMBIO";

  // Exports the document to build the work folder, then writes a one-row SOLUC; a failed export is
  // recorded with ADD_FAILURE rather than stopping, so the case still runs and reports its own
  // checks too.
  Mundo() {
    fs::create_directories(datos);
    escribirArchivo(xml, kCentro);
    ResultadoCli s = ordenCli({"exportar", xml.string(), "--carpeta", trabajo.string()});
    if (s.estado != 0) ADD_FAILURE() << s.err;
    escribirSoluc(trabajo, {{"MAT", "CCM", "1", "1", "1A", "ANA", "A1"}});
  }
  std::vector<std::string> orden(const char* que) const {
    return {que, xml.string(), "--carpeta", trabajo.string()};
  }
  // The snapshot covers everything under tmp (document, data folder and work folder), so any file
  // the run writes, removes or changes makes the two snapshots differ.
  Instantanea foto() const { return instantanea(tmp.ruta()); }
};

// estado defaults to 1, and every case listed below keeps that default.
struct Caso {
  const char* nombre;
  const char* orden;  // "exportar" or "importar"
  std::function<void(Mundo&)> preparar;
  // Each fragment is looked for separately in the error output, so a case can check pieces of a
  // message without fixing its whole wording.
  std::vector<std::string> dice;  // fragments of the message; "{xml}", "{trabajo}" expand
  int estado = 1;
};

// Replaces every occurrence of each key, searching again from the start after each replacement,
// e.g. "Archivo: {xml}, línea 3" becomes the full document path followed by ", línea 3".
std::string expandir(std::string s, const Mundo& m) {
  for (auto [clave, valor] : {std::pair<std::string, std::string>{"{xml}", m.xml.string()},
                              {"{trabajo}", m.trabajo.string()}}) {
    for (auto p = s.find(clave); p != std::string::npos; p = s.find(clave))
      s.replace(p, clave.size(), valor);
  }
  return s;
}

// Changes only the first occurrence of de, always starting again from kCentro rather than the file
// on disk; de must be present, since replace with the npos from a failed find throws
// std::out_of_range.
void reemplazarEnDocumento(Mundo& m, const std::string& de, const std::string& a) {
  std::string doc = kCentro;
  doc.replace(doc.find(de), de.size(), a);
  escribirArchivo(m.xml, doc);
}

// A centre whose `materias` subjects each name an entity of 900,000 characters once: past 74
// of them, more than 64 MB in all. Subject i is on line 5 + i.
std::string centroConEntidades(int materias) {
  std::string doc = "<?xml version=\"1.0\"?>\n<!DOCTYPE Centro [<!ENTITY e \"" +
                    std::string(900000, 'x') +
                    "\">]>\n<Centro Codigo=\"1\" Nombre=\"x\" CursoEscolar=\"x\" Version=\"1\">\n"
                    "<Materias>\n";
  for (int i = 0; i < materias; ++i)
    doc += "<Materia Codigo=\"M" + std::to_string(i) + "\" Denominacion=\"&e;\"/>\n";
  return doc + "</Materias>\n</Centro>\n";
}

const std::vector<Caso>& casos() {
  static const std::vector<Caso> c = {
      {"documento mal formado", "exportar",
       [](Mundo& m) { escribirArchivo(m.xml, "<Centro>\n<Materias>\n</Centro>\n"); },
       {"Las etiquetas no casan: se abrió <Materias> de la línea 2 y se cierra </Centro>. "
        "Archivo: {xml}, línea 3, columna 10. Detalle: Opening and ending tag mismatch"}},
      {"raiz que no es Centro", "exportar",
       [](Mundo& m) { escribirArchivo(m.xml, "<?xml version=\"1.0\"?>\n<Escuela/>\n"); },
       {"El archivo {xml} no es un documento de centro: el elemento raíz es Escuela, no Centro"}},
      {"raiz sin Version al volver", "importar",
       [](Mundo& m) { reemplazarEnDocumento(m, " Version=\"1\"", ""); },
       {"{xml}", "Version"}},
      {"Horas que no son un numero", "exportar",
       [](Mundo& m) { reemplazarEnDocumento(m, "\"03,00\"", "\"tres\""); },
       {"Horas no válidas en la materia MAT del grupo 1A (línea 13): 'tres'"}},
      {"hora de sesion mal escrita", "exportar",
       [](Mundo& m) { reemplazarEnDocumento(m, "\"08:55\"/>\n    <Sesion Dia=\"M\"", "\"8h55\"/>\n    <Sesion Dia=\"M\""); },
       {"Hora no válida en la sesión de la línea 17: '8h55'"}},
      {"mil millones de risas", "exportar",
       [](Mundo& m) {
         // l0 is "risa" and each later entity is ten references to the one before, so &l10; would
         // expand to 10^10 copies of "risa", 40,000,000,000 characters, from a file of a few
         // hundred bytes.
         std::string doc = "<?xml version=\"1.0\"?>\n<!DOCTYPE Centro [\n<!ENTITY l0 \"risa\">\n";
         for (int i = 1; i <= 10; ++i) {
           std::string r = "&l" + std::to_string(i - 1) + ";";
           std::string v;
           for (int k = 0; k < 10; ++k) v += r;
           doc += "<!ENTITY l" + std::to_string(i) + " \"" + v + "\">\n";
         }
         doc += "]>\n<Centro><Materias><Materia Codigo=\"&l10;\"/></Materias></Centro>\n";
         escribirArchivo(m.xml, doc);
       },
       {"bomba de entidades. Archivo: {xml}, línea"}},
      {"entidades que suman mas de 64 MB", "exportar",
       [](Mundo& m) { escribirArchivo(m.xml, centroConEntidades(75)); },
       {"Las entidades del documento añaden en total más de 64 MB de texto a sus atributos: se "
        "rechaza como una bomba de entidades. Archivo: {xml}, línea 79."}},
      {"entidades que suman mas de 64 MB al volver", "importar",
       [](Mundo& m) { escribirArchivo(m.xml, centroConEntidades(75)); },
       {"más de 64 MB", "Archivo: {xml}, línea 79."}},
      {"entidad externa", "exportar",
       [](Mundo& m) {
         escribirArchivo(m.datos / "secreto.txt", "secreto");
         escribirArchivo(m.xml,
                         "<?xml version=\"1.0\"?>\n<!DOCTYPE Centro [\n<!ENTITY s SYSTEM \"secreto.txt\">\n]>\n"
                         "<Centro><Materias><Materia Codigo=\"&s;\"/></Materias></Centro>\n");
       },
       {"El documento usa entidades externas (otros archivos o direcciones), que no se admiten. "
        "Archivo: {xml}, línea 5."}},
      {"SOLUC sin el campo PROF", "importar",
       [](Mundo& m) {
         // The table has every SOLUC field but PROF and gets one row, so reading meets the missing
         // field rather than an empty table.
         DbfTable::create(m.trabajo, "SOLUC",
                          {{"ASIG", FieldType::Text, 4}, {"TAREA", FieldType::Text, 4},
                           {"DIA", FieldType::Text, 2}, {"HORA", FieldType::Text, 3},
                           {"CODGRUPO", FieldType::Text, 4}, {"AULA", FieldType::Text, 4}},
                          {},
                          SistemaArchivos::real());
         DbfTable t = DbfTable::open(m.trabajo, "SOLUC", Access::Shared, SistemaArchivos::real());
         t.append();
         t.setText("ASIG", "MAT");
         t.setText("DIA", "1");
         t.setText("HORA", "1");
         t.setText("CODGRUPO", "1A");
         t.post();
         t.close();
       },
       {"SOLUC", "PROF"}},
      {"DIA que no es un numero", "importar",
       [](Mundo& m) { escribirSoluc(m.trabajo, {{"MAT", "CCM", "x", "1", "1A", "ANA", "A1"}}); },
       {"SOLUC", "DIA", "'x'"}},
      {"SOLUC truncada", "importar",
       [](Mundo& m) {
         // Keeps only the first 40 bytes, cutting the table inside its header, before the field
         // list is complete.
         std::string bytes = leerArchivo(m.trabajo / "SOLUC.DBF");
         escribirArchivo(m.trabajo / "SOLUC.DBF", bytes.substr(0, 40));
       },
       {"SOLUC.DBF"}},
      {"carpeta de trabajo que no se puede escribir", "exportar",
       [](Mundo& m) {
         // A folder where the new ASIGNOMT.DBF must go: no rename replaces it, not even as root.
         fs::remove(m.trabajo / "ASIGNOMT.DBF");
         fs::create_directories(m.trabajo / "ASIGNOMT.DBF" / "dentro");
       },
       {"ASIGNOMT.DBF"}},
      {"un archivo donde va la carpeta de trabajo", "exportar",
       [](Mundo& m) {
         // The work folder's path now names a regular file, so the message has to name that path.
         fs::remove_all(m.trabajo);
         escribirArchivo(m.trabajo, "no soy una carpeta");
       },
       {"{trabajo}"}},
  };
  // Built once as a static; ValuesIn takes its own copies of the cases.
  return c;
}

class EntradasMalas : public testing::TestWithParam<Caso> {};

TEST_P(EntradasMalas, ElMensajeDiceDondeYNadaSePierde) {
  const Caso& c = GetParam();
  Mundo m;
  c.preparar(m);
  // The snapshot is taken after preparar, so only changes made by the run itself can make the
  // final comparison fail.
  Instantanea antes = m.foto();
  ResultadoCli s = ordenCli(m.orden(c.orden));
  EXPECT_EQ(s.estado, c.estado) << s.err;
  for (const auto& fragmento : c.dice)
    EXPECT_NE(s.err.find(expandir(fragmento, m)), std::string::npos)
        << "falta «" << expandir(fragmento, m) << "» en: " << s.err;
  EXPECT_EQ(m.foto(), antes);
}

// Test names may hold only letters, digits and '_'; each other byte, including each byte of an
// accented letter, becomes '_'. The cast keeps isalnum away from negative char values.
INSTANTIATE_TEST_SUITE_P(Casos, EntradasMalas, testing::ValuesIn(casos()),
                         [](const auto& info) {
                           std::string n;
                           for (char ch : std::string(info.param.nombre))
                             n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return n;
                         });

TEST(TablaRetenida, PorOtroProgramaDetieneAmbasDireccionesSinCambiarNada) {
  struct Uso {
    const char* orden;
    const char* tabla;
  };
  // Each direction is stopped at a different table, PROFT when exporting and GRUPOST when
  // importing.
  for (const Uso& u : {Uso{"exportar", "PROFT"}, Uso{"importar", "GRUPOST"}}) {
    SCOPED_TRACE(u.orden);
    Mundo m;
    Instantanea antes = m.foto();
    auto soltar = retenerTabla(m.trabajo, u.tabla);
    // soltar() runs right after the held run and before the checks, so the table is free again for
    // the retry at the end.
    ResultadoCli s = ordenCli(m.orden(u.orden));
    soltar();
    EXPECT_EQ(s.estado, 5) << "in use: try again later";
    EXPECT_NE(s.err.find("La tabla " + (m.trabajo / u.tabla).string()), std::string::npos) << s.err;
    EXPECT_NE(s.err.find("está en uso por otro programa"), std::string::npos) << s.err;
    EXPECT_EQ(m.foto(), antes);
    // The second run succeeding shows the refusal came only from the held table, not from a change
    // left behind by the first run.
    EXPECT_EQ(ordenCli(m.orden(u.orden)).estado, 0) << "once the table is free the run completes";
  }
}

// Spaces, accents and Ñ go into the data folder, the document's name and the work folder, through
// both directions.
TEST(NombresYRutas, ConEspaciosAcentosYEne) {
  CarpetaTemporal tmp;
  fs::path carpeta = tmp / "Centro Ñandú";
  fs::path xml = carpeta / "IES Álamo.xml";
  fs::path trabajo = tmp / "Trabajo común";
  fs::create_directories(carpeta);
  escribirArchivo(xml, kCentro);
  ResultadoCli ida = ordenCli({"exportar", xml.string(), "--carpeta", trabajo.string()});
  ASSERT_EQ(ida.estado, 0) << ida.err;
  escribirSoluc(trabajo, {{"MAT", "CCM", "1", "1", "1A", "ANA", "A1"}});
  ResultadoCli vuelta = ordenCli({"importar", xml.string(), "--carpeta", trabajo.string()});
  ASSERT_EQ(vuelta.estado, 0) << vuelta.err;
  // The result sits next to the document, named "ResultadoOrvant" followed by the document's own
  // file name, accents and spaces kept.
  std::string resultado = leerArchivo(carpeta / "ResultadoOrvantIES Álamo.xml");
  EXPECT_NE(resultado.find("codigoGrupo=\"1A\""), std::string::npos) << resultado;
  EXPECT_NE(resultado.find("Nombre=\"IES Álamo\""), std::string::npos) << resultado;
}

}  // namespace

// The solution export: the two walks over SOLUC with their rules and lookups, SOLUC tables
// written by other programs, the run report with its ASIGT check, and the run's frame
// (tables closed on every path, nothing saved on an error, the output replaced whole).
#include "timetable_to_centre/exportacion_solucion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "base/errores.h"
#include "base/sistema_archivos.h"
#include "apoyo/archivos_fallidos.h"
#include "apoyo/mundo_solucion.h"

namespace fs = std::filesystem;
using namespace tov;
using namespace tov::prueba;

namespace {

// The closing root tag, checked at the end of the output to show a file was written whole, and
// used after the empty horario to match the tail of the document.
const std::string kFinCentro = "</Centro>\n";

// Runs the export on the world's document, working folder and result path; tests pass an
// ArchivosFallidos here to make one of the file system's calls fail.
Informe exportar(MundoSolucion& m, SistemaArchivos& archivos = SistemaArchivos::real()) {
  return exportarSolucion(m.xml, m.trabajo, archivos, m.resultado);
}

// Every notice's type in report order, so a test can assert the whole list at once, duplicates
// included.
std::vector<std::string> tiposDeAviso(const Informe& informe) {
  std::vector<std::string> tipos;
  for (const auto& a : informe.avisos()) tipos.emplace_back(a.tipo);
  return tipos;
}

// The first notice of that type on that SOLUC row, or null when there is none; `fila` is 1-based,
// as in the message's "Fila N de SOLUC".
const Aviso* aviso(const Informe& informe, const std::string& tipo, int fila) {
  for (const auto& a : informe.avisos())
    if (a.tipo == tipo && a.fila == fila) return &a;
  return nullptr;
}

// The count the report gives for that table name, or -1 when it has no such entry, so a missing
// entry fails any comparison with a real count.
long filas(const Informe& informe, const std::string& tabla) {
  for (const auto& [t, n] : informe.tablas())
    if (t == tabla) return n;
  return -1;
}

// SOLUC rows to load and the actividad lines expected from them, in the order they must appear in
// the output.
struct CasoFilas {
  const char* nombre;
  std::vector<FilaSoluc> soluc;
  std::vector<std::string> esperadas;
};

class Filas : public testing::TestWithParam<CasoFilas> {};

// Every case runs with DIA and HORA as text fields and as numeric fields.
TEST_P(Filas, GiveTheseActivities) {
  // Each case runs twice, so DIA and HORA must give the same session whether the fields hold text
  // or numbers.
  for (TiposSoluc tipos : {TiposSoluc::Texto, TiposSoluc::Numero}) {
    SCOPED_TRACE(tipos == TiposSoluc::Texto ? "DIA y HORA de texto" : "DIA y HORA numéricos");
    MundoSolucion m;
    m.soluc(GetParam().soluc, tipos);
    exportar(m);
    EXPECT_EQ(actividadesDe(leerArchivo(m.resultado)), GetParam().esperadas);
    EXPECT_TRUE(m.tablasCerradas());
  }
}

// The cases pin down these rules: a row is a task only when ASIG equals TAREA exactly, case
// included; every class is written before any task, each in SOLUC order; DIA or HORA 0 drops the
// row; an unknown group drops a class but keeps a task; an unknown subject drops both; an unknown
// teacher or room empties only that field of that row; DIA 1 to 7 give L, M, X, J, V, S, D and 8
// gives an empty dia. DIA 2 and HORA 5 give M 11:00-11:55.
INSTANTIATE_TEST_SUITE_P(
    Casos, Filas,
    testing::Values(
        CasoFilas{"ClaseYTarea",
                  {{"MAT", "CLA", "1", "1", "1A", "P1", "A1"},
                   {"GUAR", "GUAR", "2", "5", "GUARD", "P2", "A1"}},
                  {actividad("CLA", "P1", "1A", "MATEMATICA", "AULA-101", "L", "08:00", "08:55"),
                   actividad("GUAR", "P2", "GUARD", "", "AULA-101", "M", "11:00", "11:55")}},
        CasoFilas{"TodasLasClasesAntesQueLasTareasEnElOrdenDeSoluc",
                  {{"GUAR", "GUAR", "1", "2", "1A", "P1", "A1"},
                   {"LEN", "CLA", "1", "2", "2B", "P2", "A1"},
                   {"GUAR", "GUAR", "1", "1", "2B", "P1", "A1"},
                   {"MAT", "CLA", "1", "1", "1A", "P1", "A1"}},
                  {actividad("CLA", "P2", "2B", "LENGUA", "AULA-101", "L", "08:55", "09:50"),
                   actividad("CLA", "P1", "1A", "MATEMATICA", "AULA-101", "L", "08:00", "08:55"),
                   actividad("GUAR", "P1", "1A", "", "AULA-101", "L", "08:55", "09:50"),
                   actividad("GUAR", "P1", "2B", "", "AULA-101", "L", "08:00", "08:55")}},
        CasoFilas{"DiaOHoraCeroNoDanNada",
                  {{"MAT", "CLA", "0", "1", "1A", "P1", "A1"},
                   {"MAT", "CLA", "1", "0", "1A", "P1", "A1"},
                   {"GUAR", "GUAR", "0", "1", "1A", "P1", "A1"},
                   {"GUAR", "GUAR", "1", "0", "1A", "P1", "A1"}},
                  {}},
        CasoFilas{"AsigDistintaSoloEnMayusculasEsClase",
                  {{"GUAR", "guar", "1", "1", "1A", "P1", "A1"}},
                  {actividad("guar", "P1", "1A", "GUARDIA", "AULA-101", "L", "08:00", "08:55")}},
        CasoFilas{"GrupoDesconocidoQuitaLaClasePeroNoLaTarea",
                  {{"MAT", "CLA", "1", "1", "9Z", "P1", "A1"},
                   {"GUAR", "GUAR", "1", "1", "9Z", "P1", "A1"}},
                  {actividad("GUAR", "P1", "9Z", "", "AULA-101", "L", "08:00", "08:55")}},
        CasoFilas{"MateriaDesconocidaQuitaClaseYTarea",
                  {{"XXX", "CLA", "1", "1", "1A", "P1", "A1"},
                   {"OTRA", "OTRA", "1", "1", "1A", "P1", "A1"}},
                  {}},
        CasoFilas{"ProfesorOAulaDesconocidosQuedanVaciosSinArrastre",
                  {{"MAT", "CLA", "1", "1", "1A", "P1", "A1"},
                   {"MAT", "CLA", "1", "2", "1A", "PX", "AX"},
                   {"MAT", "CLA", "2", "5", "1A", "P2", ""},
                   {"GUAR", "GUAR", "1", "1", "1A", "", "A1"}},
                  {actividad("CLA", "P1", "1A", "MATEMATICA", "AULA-101", "L", "08:00", "08:55"),
                   actividad("CLA", "", "1A", "MATEMATICA", "", "L", "08:55", "09:50"),
                   actividad("CLA", "P2", "1A", "MATEMATICA", "", "M", "11:00", "11:55"),
                   actividad("GUAR", "", "1A", "", "AULA-101", "L", "08:00", "08:55")}},
        CasoFilas{"SesionSinFilaEnDiashorastNoDaNada",
                  {{"MAT", "CLA", "2", "1", "1A", "P1", "A1"},
                   {"GUAR", "GUAR", "1", "9", "1A", "P1", "A1"}},
                  {}},
        CasoFilas{"LetrasDeLosDias",
                  {{"MAT", "CLA", "3", "1", "1A", "P1", "A1"},
                   {"MAT", "CLA", "4", "1", "1A", "P1", "A1"},
                   {"MAT", "CLA", "5", "1", "1A", "P1", "A1"},
                   {"MAT", "CLA", "6", "1", "1A", "P1", "A1"},
                   {"MAT", "CLA", "7", "1", "1A", "P1", "A1"},
                   {"MAT", "CLA", "8", "1", "1A", "P1", "A1"}},
                  {actividad("CLA", "P1", "1A", "MATEMATICA", "AULA-101", "X", "08:00", "08:55"),
                   actividad("CLA", "P1", "1A", "MATEMATICA", "AULA-101", "J", "08:00", "08:55"),
                   actividad("CLA", "P1", "1A", "MATEMATICA", "AULA-101", "V", "08:00", "08:55"),
                   actividad("CLA", "P1", "1A", "MATEMATICA", "AULA-101", "S", "08:00", "08:55"),
                   actividad("CLA", "P1", "1A", "MATEMATICA", "AULA-101", "D", "08:00", "08:55"),
                   actividad("CLA", "P1", "1A", "MATEMATICA", "AULA-101", "", "08:00", "08:55")}},
        CasoFilas{"SinFilasCandidatas", {}, {}}),
    [](const auto& info) { return std::string(info.param.nombre); });

// " 2" and "5 " are trimmed before they form the key, so the row lands on the same session as DIA
// 2, HORA 5: M 11:00-11:55.
TEST(Exportacion, SessionKeyComesFromTheTrimmedTexts) {
  MundoSolucion m;
  m.soluc({{"MAT", "CLA", " 2", "5 ", "1A", "P1", "A1"}});
  exportar(m);
  EXPECT_EQ(actividadesDe(leerArchivo(m.resultado)),
            std::vector<std::string>{
                actividad("CLA", "P1", "1A", "MATEMATICA", "AULA-101", "M", "11:00", "11:55")});
}

// The comments before and after the old root come first, the new root follows them, Codigo loses
// its spaces, and the Grupos child is not carried over.
TEST(Exportacion, NoCandidateRowsStillWriteTheNewRootWithAnEmptyHorario) {
  MundoSolucion m("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- antes -->\n"
                  "<Centro Codigo=\" 28001 \" Nombre=\"IES Sierra\" CursoEscolar=\"2025/2026\" "
                  "Version=\"3\"><Grupos/></Centro>\n<!-- despues -->\n");
  // A row with DIA and HORA 0 is read and counted, yet gives no activity.
  m.soluc({{"MAT", "CLA", "0", "0", "1A", "P1", "A1"}});
  Informe informe = exportar(m);
  const std::string salida = leerArchivo(m.resultado);
  // rfind at position 0 tests a prefix: the stamp's value varies, so the text is checked up to the
  // opening quote of FechaExportacion and again from Version on.
  EXPECT_EQ(salida.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- antes -->\n"
                         "<!-- despues -->\n<Centro Codigo=\"28001\" Nombre=\"IES Sierra\" "
                         "CursoEscolar=\"2025/2026\" FechaExportacion=\"",
                         0),
            0u)
      << salida;
  EXPECT_NE(salida.find("\" Version=\"3\">\n  <horario/>\n" + kFinCentro), std::string::npos)
      << salida;
  EXPECT_EQ(filas(informe, "SOLUC leída"), 1);
  EXPECT_EQ(filas(informe, "actividad (clases)"), 0);
  EXPECT_EQ(filas(informe, "actividad (tareas)"), 0);
}

TEST(Exportacion, ReportNamesDroppedRowsAndEmptyCodes) {
  // Rows are numbered from 1 in SOLUC order; the trailing comments give each row's number and what
  // the report should say of it.
  MundoSolucion m;
  m.soluc({{"MAT", "CLA", "1", "1", "1A", "P1", "A1"},     // 1 written
           {"MAT", "CLA", "0", "1", "1A", "P1", "A1"},     // 2 day 0
           {"MAT", "CLA", "1", "0", "1A", "P1", "A1"},     // 3 session 0
           {"MAT", "CLA", "1", "1", "9Z", "P1", "A1"},     // 4 group
           {"XXX", "CLA", "1", "1", "1A", "P1", "A1"},     // 5 subject
           {"MAT", "CLA", "2", "1", "1A", "PX", "AX"},     // 6 session not in the grid
           {"MAT", "CLA", "1", "2", "1A", "PX", "AX"},     // 7 written, empty teacher and room
           {"GUAR", "GUAR", "1", "1", "9Z", "", "A1"}});   // 8 task, no teacher
  Informe informe = exportar(m);
  // All eight rows count as read, dropped ones included.
  EXPECT_EQ(filas(informe, "SOLUC leída"), 8);
  // Rows 1 and 7 are the classes written; row 8 is the only task.
  EXPECT_EQ(filas(informe, "actividad (clases)"), 2);
  EXPECT_EQ(filas(informe, "actividad (tareas)"), 1);

  struct Esperado {
    const char* tipo;
    int fila;
    const char* texto;
  };
  // Row 6 is named by its session key, DIA text then HORA text: "2" and "1" give '21', which the
  // grid lacks.
  const Esperado esperados[] = {
      {"fila_descartada", 2, "DIA es 0"},
      {"fila_descartada", 3, "HORA es 0"},
      {"fila_descartada", 4, "grupo '9Z' no está en GRUPOST"},
      {"fila_descartada", 5, "materia 'XXX' no está en ASIGNOMT"},
      {"fila_descartada", 6, "sesión '21'"},
      {"profesor_vacio", 7, "profesor 'PX' no está en PROFT"},
      {"aula_vacia", 7, "aula 'AX' no está en AULAT"},
      {"profesor_vacio", 8, "no tiene código"},
  };
  for (const Esperado& e : esperados) {
    SCOPED_TRACE(std::string(e.tipo) + " " + std::to_string(e.fila));
    const Aviso* a = aviso(informe, e.tipo, e.fila);
    ASSERT_NE(a, nullptr) << informe.texto();
    EXPECT_NE(a->mensaje().find(e.texto), std::string::npos) << a->mensaje();
    EXPECT_NE(a->mensaje().find("Fila " + std::to_string(e.fila) + " de SOLUC"), std::string::npos);
  }
  // A dropped row says nothing about its teacher or room.
  EXPECT_EQ(aviso(informe, "profesor_vacio", 6), nullptr);
  const std::vector<std::string> tipos = tiposDeAviso(informe);
  // Rows 2 to 6, one notice each.
  EXPECT_EQ(std::count(tipos.begin(), tipos.end(), std::string("fila_descartada")), 5);
}

// A duty with no room is how the host writes it: routine. A room that was lost is not.
TEST(Exportacion, RoomlessTaskIsRoutineAndALostRoomIsNot) {
  struct Caso {
    FilaSoluc fila;
    const char* tipo;
    Nivel nivel;
  };
  // Only a task with an empty AULA is routine; an unknown room, or a class with no room, is a room
  // the output loses.
  const Caso casos[] = {
      {{"GUAR", "GUAR", "1", "1", "1A", "P1", ""}, "tarea_sin_aula", Nivel::Rutina},
      {{"GUAR", "GUAR", "1", "1", "1A", "P1", "AX"}, "aula_vacia", Nivel::NoEscritos},
      {{"MAT", "CLA", "1", "1", "1A", "P1", ""}, "aula_vacia", Nivel::NoEscritos},
      {{"MAT", "CLA", "1", "1", "1A", "P1", "AX"}, "aula_vacia", Nivel::NoEscritos},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.fila.ASIG + " aula '" + c.fila.AULA + "'");
    MundoSolucion m;
    m.soluc({c.fila});
    Informe informe = exportar(m);
    // The other of the two types must not appear on the same row, so each row gets exactly one of
    // them.
    const std::string otro = std::string(c.tipo) == "aula_vacia" ? "tarea_sin_aula" : "aula_vacia";
    const Aviso* a = aviso(informe, c.tipo, 1);
    ASSERT_NE(a, nullptr) << informe.texto();
    EXPECT_EQ(aviso(informe, otro, 1), nullptr) << informe.texto();
    EXPECT_EQ(a->nivel(), c.nivel);
    EXPECT_NE(a->mensaje().find("codigoAula vacío"), std::string::npos) << a->mensaje();
  }
}

TEST(Exportacion, ComparesPlacedLessonsWithAsigt) {
  MundoSolucion m;
  // ASIGT asks 1A for 2 of MATE, 2 of LENG (1.5 rounded up) and none of FRAN, 2B for 1 of
  // MATE. Placed: 1A MATE 2 (matches), 1A LENG 1 (differs), 2B LENG 1 (no ASIGT row), 2B
  // MATE none, 1A FRAN none (consistent). Tasks are not counted.
  m.asigt({{"MATE", "M", "ESO", "1", "A", 2.0},
           {"LENG", "M", "ESO", "1", "A", 1.5},
           {"MATE", "M", "ESO", "2", "B", 1.0},
           {"FRAN", "M", "ESO", "1", "A", 0.0}});
  // Rows 1 and 2 place two MAT lessons for 1A, row 3 one LEN for 1A, row 4 one LEN for 2B; row 5
  // is a task and is left out of the counts.
  m.soluc({{"MAT", "CLA", "1", "1", "1A", "P1", "A1"},
           {"MAT", "CLA", "1", "2", "1A", "P1", "A1"},
           {"LEN", "CLA", "2", "5", "1A", "P1", "A1"},
           {"LEN", "CLA", "3", "1", "2B", "P1", "A1"},
           {"GUAR", "GUAR", "4", "1", "2B", "P1", "A1"}});
  Informe informe = exportar(m);
  std::vector<std::string> asigt;
  // Teacher and room notices are set aside so only the ASIGT check's notices remain.
  for (const auto& a : informe.avisos())
    if (a.tipo != "profesor_vacio" && a.tipo != "aula_vacia") asigt.push_back(std::string(a.tipo) + ": " + std::string(a.mensaje()));
  // Exactly three, in this order: the difference first, then lessons with no row, then rows with
  // no lessons; FRAN with 0 hours and none placed gives nothing.
  ASSERT_EQ(asigt.size(), 3u) << informe.texto();
  EXPECT_EQ(asigt[0],
            "asigt_distinta: Sesiones colocadas distintas de las de ASIGT (turno M, nivel ESO, "
            "curso 1, grupo A, materia LENG): 1 sesión colocada y ASIGT pide 2");
  EXPECT_EQ(asigt[1],
            "clases_sin_asigt: Clases sin fila en ASIGT (turno M, nivel ESO, curso 2, grupo B, "
            "materia LENG): 1 sesión colocada, la primera en la fila 4 de SOLUC");
  EXPECT_EQ(asigt[2],
            "asigt_sin_clases: ASIGT pide 1 sesión (turno M, nivel ESO, curso 2, grupo B, "
            "materia MATE, fila 3 de ASIGT) y no hay ninguna colocada");
  // Where the first lesson is: a row of SOLUC, never a line of the document.
  for (const auto& [tipo, fila] : {std::pair{"asigt_distinta", 3}, {"clases_sin_asigt", 4}}) {
    const Aviso* a = aviso(informe, tipo, fila);
    ASSERT_NE(a, nullptr) << tipo;
    EXPECT_EQ(a->linea, 0) << tipo;
  }
}

TEST(Exportacion, AsigtThatCannotBeReadOnlyLosesTheCheck) {
  MundoSolucion m;
  // An ASIGT whose only field is OTRO: the table opens, but the check finds none of the fields it
  // needs.
  DbfTable::create(m.trabajo, "ASIGT", {{"OTRO", FieldType::Text, 4}}, {},
                   SistemaArchivos::real());
  {
    // One row is added so the table is not empty when the run reads it.
    DbfTable t = DbfTable::open(m.trabajo, "ASIGT", Access::Shared, SistemaArchivos::real());
    t.append();
    t.setText("OTRO", "x");
    t.post();
    t.close();
  }
  m.soluc({{"MAT", "CLA", "1", "1", "1A", "P1", "A1"}});
  Informe informe = exportar(m);
  // The failed check is the only notice, and the export still writes the class.
  EXPECT_EQ(tiposDeAviso(informe), std::vector<std::string>{"asigt_sin_comprobar"});
  EXPECT_EQ(actividadesDe(leerArchivo(m.resultado)).size(), 1u);
}

// SOLUC tables as other programs write them, byte by byte.
struct CampoCrudo {
  const char* nombre;
  char tipo;
  int ancho;
  int decimales;
};

// Writes `v` little-endian over two bytes already in `b` at `off`; the buffer must be long enough.
void le16(std::string& b, std::size_t off, std::uint16_t v) {
  b[off] = static_cast<char>(v & 0xFF);
  b[off + 1] = static_cast<char>(v >> 8);
}
// Writes `v` little-endian over four bytes already in `b`, lowest byte first.
void le32(std::string& b, std::size_t off, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[off + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A dBase IV (version 0x03, 32-byte descriptors) or dBase 7 (version 0x04, 68-byte header,
// 48-byte descriptors, driver DBWINUS0) file; each record starts with its deletion flag.
std::string tablaCruda(bool nivel7, const std::vector<CampoCrudo>& campos,
                       const std::vector<std::string>& registros) {
  // Level 7 has a longer header, room for the driver name at offset 32, and wider descriptors
  // whose type, width and decimals sit at 32, 33 and 34 instead of 11, 16 and 17.
  const std::size_t cabecera = nivel7 ? 68 : 32;
  const std::size_t descriptor = nivel7 ? 48 : 32;
  // The record length starts at 1 for the deletion flag, then adds each field's width.
  std::size_t registro = 1;
  for (const auto& c : campos) registro += static_cast<std::size_t>(c.ancho);
  std::string b(cabecera, '\0');
  b[0] = nivel7 ? 0x04 : 0x03;
  // Bytes 1 to 3 are year since 1900, month and day.
  b[1] = 126;  // 2026-12-11
  b[2] = 12;
  b[3] = 11;
  le32(b, 4, static_cast<std::uint32_t>(registros.size()));
  // Header length counts the header, every descriptor and the 0x0D terminator: level 4 with eight
  // fields gives 32 + 32 * 8 + 1 = 289.
  le16(b, 8, static_cast<std::uint16_t>(cabecera + descriptor * campos.size() + 1));
  le16(b, 10, static_cast<std::uint16_t>(registro));
  if (nivel7) std::memcpy(&b[32], "DBWINUS0", 8);
  for (const auto& c : campos) {
    std::string d(descriptor, '\0');
    // The name is copied without its NUL; the descriptor's zero fill ends it.
    std::memcpy(d.data(), c.nombre, std::strlen(c.nombre));
    d[nivel7 ? 32 : 11] = c.tipo;
    d[nivel7 ? 33 : 16] = static_cast<char>(c.ancho);
    d[nivel7 ? 34 : 17] = static_cast<char>(c.decimales);
    b += d;
  }
  // 0x0D closes the descriptor list.
  b += '\x0D';
  for (const auto& r : registros) {
    // Every record must be exactly the record length; a wrong one fails the test but is still
    // appended.
    EXPECT_EQ(r.size(), registro);
    b += r;
  }
  // 0x1A is the end-of-file mark after the last record.
  b += '\x1A';
  return b;
}

// Pads a text field on the right and a number field on the left to the field's width; the value
// must not be longer than the width.
std::string texto(const std::string& v, int ancho) { return v + std::string(ancho - v.size(), ' '); }
std::string derecha(const std::string& v, int ancho) { return std::string(ancho - v.size(), ' ') + v; }
// I: big-endian, value XOR 0x80000000.
std::string entero7(std::int32_t v) {
  // Flipping the top bit makes the big-endian bytes sort like the signed values: 2 becomes
  // 0x80000002, written 80 00 00 02.
  const std::uint32_t u = static_cast<std::uint32_t>(v) ^ 0x80000000u;
  return {static_cast<char>(u >> 24), static_cast<char>(u >> 16), static_cast<char>(u >> 8),
          static_cast<char>(u)};
}
// O: big-endian double, sign bit set for values >= 0, every bit inverted for negatives.
std::string doble7(double v) {
  // Example: 5.0 has bits 0x4014000000000000; with the sign bit set it becomes 0xC014000000000000,
  // written C0 14 00 00 00 00 00 00.
  std::uint64_t u = std::bit_cast<std::uint64_t>(v);
  u = v >= 0 ? u ^ 0x8000000000000000ull : ~u;
  std::string s(8, '\0');
  for (int i = 0; i < 8; ++i) s[i] = static_cast<char>(u >> (56 - 8 * i));
  return s;
}

TEST(SolucDeOtroPrograma, LevelFourWithNumericFields) {
  MundoSolucion m;
  // A field the run does not read sits between the ones it does; record 2 is deleted.
  const std::vector<CampoCrudo> campos = {{"ASIG", 'C', 4, 0},  {"TAREA", 'C', 4, 0},
                                          {"SEMANA", 'N', 2, 0}, {"DIA", 'N', 2, 0},
                                          {"HORA", 'N', 4, 1},  {"CODGRUPO", 'C', 4, 0},
                                          {"PROF", 'C', 4, 0},  {"AULA", 'C', 4, 0}};
  // A record: deletion flag, ASIG, TAREA, SEMANA fixed at 1, DIA, HORA with one decimal, group,
  // and P1 and A1 for teacher and room.
  auto fila = [](char flag, const char* asig, const char* tarea, const char* dia,
                 const char* hora, const char* grupo) {
    return std::string(1, flag) + texto(asig, 4) + texto(tarea, 4) + derecha("1", 2) +
           derecha(dia, 2) + derecha(hora, 4) + texto(grupo, 4) + texto("P1", 4) +
           texto("A1", 4);
  };
  escribirArchivo(m.trabajo / "SOLUC.DBF",
                  tablaCruda(false, campos,
                             {fila(' ', "MAT", "CLA", "2", "5.0", "1A"),
                              fila('*', "LEN", "CLA", "1", "1.0", "1A"),
                              fila(' ', "GUAR", "GUAR", "1", "2.0", "2B"),
                              fila(' ', "MAT", "CLA", "0", "1.0", "1A")}));
  Informe informe = exportar(m);
  EXPECT_EQ(actividadesDe(leerArchivo(m.resultado)),
            (std::vector<std::string>{
                actividad("CLA", "P1", "1A", "MATEMATICA", "AULA-101", "M", "11:00", "11:55"),
                actividad("GUAR", "P1", "2B", "", "AULA-101", "L", "08:55", "09:50")}));
  // The deleted record is not counted among the rows read.
  EXPECT_EQ(filas(informe, "SOLUC leída"), 3);
  // The row with DIA 0 is named 4, its place in the file with the deleted record counted.
  EXPECT_NE(aviso(informe, "fila_descartada", 4), nullptr) << informe.texto();  // physical row
}

TEST(SolucDeOtroPrograma, LevelSevenWithIntegerAndDoubleFields) {
  MundoSolucion m;
  const std::vector<CampoCrudo> campos = {{"ASIG", 'C', 4, 0},     {"TAREA", 'C', 4, 0},
                                          {"DIA", 'I', 4, 0},      {"HORA", 'O', 8, 0},
                                          {"CODGRUPO", 'C', 4, 0}, {"PROF", 'C', 4, 0},
                                          {"AULA", 'C', 4, 0}};
  // Each record starts with a blank flag, so none is deleted.
  auto fila = [](const char* asig, const char* tarea, std::int32_t dia, double hora) {
    return std::string(" ") + texto(asig, 4) + texto(tarea, 4) + entero7(dia) + doble7(hora) +
           texto("1A", 4) + texto("P2", 4) + texto("A1", 4);
  };
  escribirArchivo(m.trabajo / "SOLUC.DBF",
                  tablaCruda(true, campos,
                             {fila("MAT", "CLA", 2, 5.0), fila("GUAR", "GUAR", 1, 1.0),
                              fila("LEN", "CLA", 1, 0.0), fila("LEN", "CLA", 1, 2.0)}));
  // The LEN row with HORA 0.0 is dropped; the classes still come before the task that was second
  // in the file.
  exportar(m);
  EXPECT_EQ(actividadesDe(leerArchivo(m.resultado)),
            (std::vector<std::string>{
                actividad("CLA", "P2", "1A", "MATEMATICA", "AULA-101", "M", "11:00", "11:55"),
                actividad("CLA", "P2", "1A", "LENGUA", "AULA-101", "L", "08:55", "09:50"),
                actividad("GUAR", "P2", "1A", "", "AULA-101", "L", "08:00", "08:55")}));
}

// The run's frame.
TEST(Exportacion, ReplacesAnExistingOutput) {
  MundoSolucion m;
  m.soluc({{"MAT", "CLA", "1", "1", "1A", "P1", "A1"}});
  // The earlier result must be replaced whole, not appended to.
  escribirArchivo(m.resultado, "resultado anterior");
  exportar(m);
  const std::string salida = leerArchivo(m.resultado);
  EXPECT_EQ(actividadesDe(salida).size(), 1u);
  EXPECT_EQ(salida.substr(salida.size() - kFinCentro.size()), kFinCentro);
}

TEST(Exportacion, AnErrorSavesNothingAndClosesEveryTable) {
  struct Caso {
    const char* nombre;
    // A null document means the world's default one; a null table removes no table.
    const char* documento;  // nullptr: the default one
    const char* tablaQueFalta;
    std::string solucDia;
    const char* enElMensaje;
  };
  const Caso casos[] = {
      {"documento mal formado", "<Centro Codigo=\"1\"", nullptr, "1", "Detalle: "},
      {"raíz que no es Centro",
       "<Escuela Codigo=\"1\" Nombre=\"x\" CursoEscolar=\"x\" Version=\"1\"/>", nullptr, "1",
       "Centro"},
      {"raíz sin Version", "<Centro Codigo=\"1\" Nombre=\"x\" CursoEscolar=\"x\"/>", nullptr,
       "1", "atributo Version"},
      // Tables open in the run's order: the first one missing is the one named.
      {"faltan GRUPOST y AULAT", nullptr, "GRUPOST", "1", "GRUPOST"},
      {"falta ASIGT", nullptr, "ASIGT", "1", "ASIGT"},
      {"DIA que no es un número", nullptr, nullptr, "X", "DIA"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    MundoSolucion m(c.documento ? c.documento : kCentroPorDefecto);
    m.soluc({{"MAT", "CLA", c.solucDia, "1", "1A", "P1", "A1"}});
    // Both GRUPOST and AULAT are removed, yet only GRUPOST may be named, since the run stops at
    // the first missing table.
    if (c.tablaQueFalta) fs::remove(m.trabajo / (std::string(c.tablaQueFalta) + ".DBF"));
    if (c.tablaQueFalta && c.tablaQueFalta == std::string("GRUPOST")) fs::remove(m.trabajo / "AULAT.DBF");
    escribirArchivo(m.resultado, "resultado anterior");
    try {
      exportar(m);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.enElMensaje), std::string::npos) << e.what();
      // No case's message may mention AULAT, including those where it still exists.
      EXPECT_EQ(std::string(e.what()).find("AULAT"), std::string::npos) << e.what();
    }
    // No error case may touch the earlier result.
    EXPECT_EQ(leerArchivo(m.resultado), "resultado anterior");
    // The folder still holds exactly two entries, so no temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(m.datos), fs::directory_iterator()), 2);
    EXPECT_TRUE(m.tablasCerradas());
  }
}

TEST(Exportacion, ATableHeldByAnotherStopsTheRun) {
  MundoSolucion m;
  m.soluc({{"MAT", "CLA", "1", "1", "1A", "P1", "A1"}});
  {
    // While this handle holds PROFT, the run stops with ErrorEnUso; the block closes it before the
    // checks that follow.
    DbfTable otro = DbfTable::open(m.trabajo, "PROFT", Access::Shared, SistemaArchivos::real());
    EXPECT_THROW(exportar(m), ErrorEnUso);
  }
  EXPECT_FALSE(fs::exists(m.resultado));
  EXPECT_TRUE(m.tablasCerradas());
}

TEST(Exportacion, AFailedSaveLeavesTheOldOutputAndNoTemporaryFile) {
  // `fallo` numbers which call of the file system fails: 1 the write of the temporary file, 2 its
  // rename.
  for (int fallo : {1, 2}) {  // writing the temporary file, renaming it
    SCOPED_TRACE(fallo);
    MundoSolucion m;
    m.soluc({{"MAT", "CLA", "1", "1", "1A", "P1", "A1"}});
    escribirArchivo(m.resultado, "resultado anterior");
    ArchivosFallidos archivos(fallo);
    EXPECT_THROW(exportar(m, archivos), ErrorArchivo);
    EXPECT_TRUE(archivos.fallo());
    EXPECT_EQ(leerArchivo(m.resultado), "resultado anterior");
    EXPECT_EQ(std::distance(fs::directory_iterator(m.datos), fs::directory_iterator()), 2);
    EXPECT_TRUE(m.tablasCerradas());
  }
}

TEST(Exportacion, OutputPathAndInput) {
  // The result goes in the document's own folder, its name prefixed with ResultadoOrvant.
  EXPECT_EQ(rutaResultado("/datos/centro.xml"), fs::path("/datos/ResultadoOrvantcentro.xml"));
  EXPECT_EQ(rutaResultado("centro.xml"), fs::path("ResultadoOrvantcentro.xml"));

  MundoSolucion m;
  EXPECT_FALSE(existeEntradaSolucion(m.xml, m.trabajo));  // no SOLUC yet
  // A lower-case name on disk still counts as SOLUC.
  escribirArchivo(m.trabajo / "soluc.dbf", "");  // as a host on a case-sensitive system names it
  EXPECT_TRUE(existeEntradaSolucion(m.xml, m.trabajo));
  // SOLUC alone is not enough: the document itself must exist, and an empty path never does.
  EXPECT_FALSE(existeEntradaSolucion(m.datos / "otro.xml", m.trabajo));
  EXPECT_FALSE(existeEntradaSolucion("", m.trabajo));
}

}  // namespace

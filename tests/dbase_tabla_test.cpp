// The level-7 table engine: bytes it writes, operations, errors and the file layer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <clocale>
#include <ctime>
#include <functional>
#include <map>

#include "apoyo/archivos_fallidos.h"
#include "apoyo/carpeta_temporal.h"
#include "base/plataforma.h"
#include "base/errores.h"
#include "dbase_muestras.h"
#include "formats/indice_mdx.h"
#include "formats/indice_mdx_formato.h"
#include "formats/tabla_dbase.h"
#include "centre_to_timetable/tabla_disenos.h"

namespace tov {
namespace {

using prueba::CarpetaTemporal;
using prueba::leerArchivo;
using prueba::leerDato;
using ::testing::HasSubstr;

// Builds a run of n blanks, used to pad the expected records field by field.
std::string sp(int n) { return std::string(std::size_t(n), ' '); }
// Reads a little-endian 16-bit number at off: low byte first, so bytes 0x55, 0x00 give 85 and
// 0x00, 0x01 give 256.
unsigned u16(const std::string& b, std::size_t off) {
  return std::uint8_t(b[off]) | std::uint8_t(b[off + 1]) << 8;
}

// Expected bytes of each layout's first sample row, worked out field by field:
// deletion flag, then each field left-aligned (text) or right-aligned (numbers) with blanks.
struct FilaDorada {
  // Layout name, checked against the sample at the same position so the two arrays cannot drift
  // apart silently.
  const char* tabla;
  // The whole record as stored: one deletion-flag byte (a blank for a live row) followed by every
  // field at its full width.
  std::string registro;
};

// Must list the layouts in the same order as prueba::muestras(), because the test pairs them by
// index and asserts the names match.
const FilaDorada kDoradas[] = {
    {"ASIGNOMT", std::string(" ") + "MAT " + "Matem\xE1ti" + "Matem\xE1ticas" + sp(29) + sp(12) +
                     "F" + "M01" + sp(7)},
    {"PROFT", std::string(" ") + "AB  " + "Jos\xE9 Mar\xED" "a Ib\xE1\xF1\xE9z" + sp(23) +
                  "Lengua Castellana" + sp(23)},
    {"AULAT", std::string(" ") + "A1  " + "Aula de M\xFAsica" + sp(26) + " " + sp(11) + "AULA-01" + sp(13)},
    {"GRUPOST", std::string(" ") + "1ESA" + "M" + "ESO  " + "1  " + "A " + "1\xBA ESO A" + sp(32) + "AB  "},
    {"ASIGT", std::string(" ") + "MAT " + "AB  " + "1ESA" + "A1  " + "M" + "ESO  " + "1  " + "A " +
                  sp(14) + "2.5000" + "3" + sp(19) + sp(4) + "M01" + sp(7)},
    {"DIASHORAST", std::string(" ") + "25" + sp(8) + sp(10) + "2" + sp(19) + "Martes" + sp(14) + "5" +
                       sp(7) + "11:30 - 12:25" + sp(2) + "11:30" + sp(3) + "12:25" + sp(3) + "55" +
                       sp(6) + sp(11) + sp(20)},
    {"COUNTSES", std::string(" ") + "55" + sp(8) + sp(10) + "3"},
};

// Writes each sample through the engine, then checks the level-7 header fields and compares only
// the first record with its golden bytes.
TEST(DbaseTabla, UnaFilaDeCadaDisenoTieneLosBytesEsperados) {
  CarpetaTemporal dir;
  const auto ms = prueba::muestras();
  for (std::size_t k = 0; k < ms.size(); ++k) {
    SCOPED_TRACE(ms[k].tabla);
    ASSERT_STREQ(ms[k].tabla, kDoradas[k].tabla);
    prueba::crearMuestra(dir.ruta(), ms[k]);
    const std::string b = leerArchivo(dir / (std::string(ms[k].tabla) + ".DBF"));
    const std::size_t campos = ms[k].campos->size();
    // The header length sits at offset 8 and the record length at offset 10; together they locate
    // the first record and predict the file size.
    const std::size_t hl = u16(b, 8), rl = u16(b, 10);
    EXPECT_EQ(b[0], '\x04');                  // level 7 without memo
    // 68 fixed bytes, 48 per field descriptor and one terminator byte: a layout with three fields
    // gives 68 + 144 + 1 = 213.
    EXPECT_EQ(hl, 68 + 48 * campos + 1);      // fixed part, descriptors, terminator
    EXPECT_EQ(b[hl - 1], '\x0D');
    EXPECT_EQ(b.substr(32, 8), "DBWINUS0");   // Windows-1252
    EXPECT_EQ(b[29], '\0');
    // Byte 28 must be 1 exactly when the sample has index definitions, i.e. when the table
    // declares a production index.
    EXPECT_EQ(b[28], ms[k].indices.empty() ? '\0' : '\x01');
    // Header, every sample row at rl bytes, and one end-of-file byte, e.g. two rows of 85 bytes
    // after a 213-byte header make 384.
    EXPECT_EQ(b.size(), hl + ms[k].filas.size() * rl + 1);
    EXPECT_EQ(b.back(), '\x1A');
    // Compares only the first row; later rows are exercised by the other tests.
    EXPECT_EQ(b.substr(hl, rl), kDoradas[k].registro);
  }
}

// Reads the descriptors straight from the file: each is 48 bytes from offset 68, name first, then
// type, width and decimals at +32, +33 and +34.
TEST(DbaseTabla, LosCamposNumericosSonN11yN20_4) {
  CarpetaTemporal dir;
  DbfTable::create(dir.ruta(), "ASIGT", disenos::ASIGT, {}, SistemaArchivos::real());
  DbfTable::create(dir.ruta(), "AULAT", disenos::AULAT, {}, SistemaArchivos::real());
  const std::string asigt = leerArchivo(dir / "ASIGT.DBF");
  // Zero-based descriptor 8 starts at 68 + 8 * 48 = 452.
  const std::size_t horas = 68 + 8 * 48;  // ninth descriptor
  EXPECT_EQ(asigt.substr(horas, 6), std::string("HORAS\0", 6));
  // 'N' with width 0x14 = 20 and 4 decimals.
  EXPECT_EQ(asigt.substr(horas + 32, 3), "N\x14\x04");
  const std::string aulat = leerArchivo(dir / "AULAT.DBF");
  const std::size_t maxalum = 68 + 3 * 48;
  EXPECT_EQ(aulat.substr(maxalum, 8), std::string("MAXALUM\0", 8));
  // 'N' with width 0x0B = 11 and no decimals.
  EXPECT_EQ(aulat.substr(maxalum + 32, 3), std::string("N\x0B\0", 3));
}

// The same five rows that TDbf 7 wrote into the fixture give the same file, except where
// we decided otherwise: the date of the last update (ours is today), and the driver
// name: DBWINUS0 where TDbf writes DBWINWE0, both meaning Windows-1252.
TEST(DbaseTabla, CountsesIgualQueElDeTdbf7SalvoFechaYDriver) {
  CarpetaTemporal dir;
  DbfTable::create(dir.ruta(), "COUNTSES", disenos::COUNTSES, disenos::COUNTSES_INDICES,
                   SistemaArchivos::real());
  {
    DbfTable t = DbfTable::open(dir.ruta(), "COUNTSES", Access::Shared, SistemaArchivos::real(),
                                disenos::COUNTSES_INDICES);
    // Rows go in ascending DURACION order with repeated NSES values, so the index pages must also
    // come out identical.
    const std::pair<const char*, long long> filas[] = {{"50", 3}, {"55", 1}, {"60", 12}, {"65", 1}, {"70", 3}};
    for (auto [d, n] : filas) {
      t.append();
      t.setText("DURACION", d);
      t.setInteger("NSES", n);
      t.post();
    }
    t.close();
  }
  std::string nuestro = leerArchivo(dir / "COUNTSES.DBF");
  std::string suyo = leerDato(TOV_FIXTURES "/dbase/level7-tdbf7-numeric/COUNTSES.DBF");
  // Equal sizes are required first so the byte loop below can index both strings.
  ASSERT_EQ(nuestro.size(), suyo.size());
  EXPECT_EQ(nuestro.substr(32, 8), "DBWINUS0");
  EXPECT_EQ(suyo.substr(32, 8), "DBWINWE0");
  // Blanks the update date (bytes 1 to 3) and the eight-byte driver name (32 to 39) in both files;
  // every other byte must match.
  for (std::size_t i : {1, 2, 3, 32, 33, 34, 35, 36, 37, 38, 39}) nuestro[i] = suyo[i] = 0;
  for (std::size_t i = 0; i < suyo.size(); ++i)
    EXPECT_EQ(int(std::uint8_t(nuestro[i])), int(std::uint8_t(suyo[i]))) << "byte " << i;
}

// The header date is three bytes: years since 1900, month 1 to 12, day. For example 124, 5, 17 for
// a year of 2024.
TEST(DbaseTabla, LaFechaDeLaCabeceraEsLaDeHoy) {
  auto hoy = [] {
    const std::tm tm = os::localTime(std::time(nullptr));
    return std::string{char(tm.tm_year), char(tm.tm_mon + 1), char(tm.tm_mday)};
  };
  CarpetaTemporal dir;
  // Taking the date before and after create lets the test pass when create runs across midnight.
  const std::string antes = hoy();
  DbfTable::create(dir.ruta(), "PROFT", disenos::PROFT, {}, SistemaArchivos::real());
  const std::string despues = hoy();
  const std::string fecha = leerArchivo(dir / "PROFT.DBF").substr(1, 3);
  EXPECT_TRUE(fecha == antes || fecha == despues);
}

// Each test starts from an empty PROFT in its own temporary folder, created by SetUp.
class TablaProft : public ::testing::Test {
 protected:
  void SetUp() override {
    DbfTable::create(dir.ruta(), "PROFT", disenos::PROFT, {}, SistemaArchivos::real());
  }
  // Opens shared without index definitions, so the table has no production index to maintain.
  DbfTable abrir() {
    return DbfTable::open(dir.ruta(), "PROFT", Access::Shared, SistemaArchivos::real());
  }
  // Appends one row with ABREV and NOMBRE set and posts it; other fields stay blank.
  void fila(DbfTable& t, const std::string& abrev, const std::string& nombre) {
    t.append();
    t.setText("ABREV", abrev);
    t.setText("NOMBRE", nombre);
    t.post();
  }
  CarpetaTemporal dir;
};

// NOMBRE is 40 wide: longer text is cut to its first 40 characters on write rather than refused.
TEST_F(TablaProft, UnNombreDe45CaracteresGuardaLos40Primeros) {
  const std::string nombre = "Maria de los Angeles Gonzalez-Bustamante Ruiz";
  ASSERT_EQ(nombre.size(), 45u);
  DbfTable t = abrir();
  fila(t, "AB", nombre);
  t.close();
  DbfTable r = abrir();
  EXPECT_EQ(r.text("NOMBRE"), nombre.substr(0, 40));
}

TEST_F(TablaProft, UnCodigoDeDosLetrasVuelveIgualYSeEncuentra) {
  {
    DbfTable t = abrir();
    fila(t, "XY", "Uno");
    fila(t, "AB", "Dos");
    t.close();
  }
  DbfTable t = abrir();
  ASSERT_TRUE(t.locate("ABREV", "AB"));
  EXPECT_EQ(t.text("ABREV"), "AB");
  EXPECT_EQ(t.text("NOMBRE"), "Dos");
  // Record numbers count from 1 in file order, so the second posted row is 2.
  EXPECT_EQ(t.recordNumber(), 2u);
}

// locate matches the whole stored value exactly: case counts, a trailing blank in the search text
// does not match, and neither a shorter prefix nor an empty text finds a non-blank code.
TEST_F(TablaProft, LocateDistingueMayusculasYNoAceptaPrefijos) {
  DbfTable t = abrir();
  fila(t, "AB", "Uno");
  fila(t, "ABC", "Dos");
  struct Caso {
    const char* buscado;
    bool encontrado;
    const char* nombre;
  } casos[] = {{"ab", false, ""}, {"A", false, ""},  {"AB ", false, ""}, {"Ab", false, ""},
               {"AB", true, "Uno"}, {"ABC", true, "Dos"}, {"", false, ""}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.buscado);
    // Every case starts at row 1 so a failed search can be checked to leave the position
    // untouched.
    t.first();
    EXPECT_EQ(t.locate("ABREV", c.buscado), c.encontrado);
    if (c.encontrado) EXPECT_EQ(t.text("NOMBRE"), c.nombre);
    else EXPECT_EQ(t.recordNumber(), 1u);  // a failed search leaves the row where it was
  }
}

// Among equal keys locate lands on the lowest record number, and its search structure keeps up
// with later appends and edits without being rebuilt by hand.
TEST_F(TablaProft, LocateDevuelveLaPrimeraCoincidenciaYSigueLosCambios) {
  DbfTable t = abrir();
  fila(t, "AB", "Uno");
  fila(t, "CD", "Dos");
  fila(t, "AB", "Tres");
  ASSERT_TRUE(t.locate("ABREV", "AB"));  // builds the search index
  EXPECT_EQ(t.recordNumber(), 1u);
  // DEPART was never written in any row, so only the blank value is found, at row 1.
  EXPECT_FALSE(t.locate("DEPART", "x"));
  EXPECT_TRUE(t.locate("DEPART", ""));  // empty text finds a blank field
  EXPECT_EQ(t.recordNumber(), 1u);

  fila(t, "EF", "Cuatro");  // appended after the index was built
  EXPECT_TRUE(t.locate("ABREV", "EF"));
  EXPECT_EQ(t.recordNumber(), 4u);

  ASSERT_TRUE(t.locate("ABREV", "AB"));
  // edit applies to the current row, here row 1 as just located.
  t.edit();
  t.setText("ABREV", "ZZ");
  t.post();  // the first AB is now row 3
  ASSERT_TRUE(t.locate("ABREV", "AB"));
  EXPECT_EQ(t.recordNumber(), 3u);
  EXPECT_TRUE(t.locate("ABREV", "ZZ"));
  EXPECT_EQ(t.text("NOMBRE"), "Uno");

  t.first();
  t.edit();
  // Row 1 changed to CD now equals row 2; the lower record number wins.
  t.setText("ABREV", "CD");  // now ties with row 2 and comes first
  t.post();
  ASSERT_TRUE(t.locate("ABREV", "CD"));
  EXPECT_EQ(t.recordNumber(), 1u);
}

// A walk by first/next, an edit stored by moving on, and an append dropped because it was never
// posted.
TEST_F(TablaProft, RecorridoEnOrdenYEdicion) {
  {
    DbfTable t = abrir();
    fila(t, "A", "Uno");
    fila(t, "B", "Dos");
    t.close();
  }
  {
    // The table name may carry the .DBF extension; the engine does not add a second one.
    DbfTable t = DbfTable::open(dir.ruta(), "PROFT.DBF", Access::Exclusive,
                                SistemaArchivos::real());  // name with extension
    t.first();
    t.next();
    t.edit();
    t.setText("DEPART", "Ciencias");
    t.next();  // moving on stores the edit
    EXPECT_TRUE(t.eof());
    t.append();
    t.setText("ABREV", "C");  // never posted: dropped on close
    t.close();
    EXPECT_FALSE(t.isOpen());
  }
  DbfTable t = abrir();
  // Only the two posted rows were saved; the unposted append left no trace.
  EXPECT_EQ(t.recordCount(), 2u);
  std::vector<std::string> vistos;
  for (t.first(); !t.eof(); t.next()) vistos.push_back(t.text("ABREV") + "/" + t.text("DEPART"));
  EXPECT_THAT(vistos, ::testing::ElementsAre("A/", "B/Ciencias"));
}

// Fields the samples left as Ninguno must read blank as text and as zero when read as a number,
// including the numeric MAXALUM.
TEST(DbaseTabla, LosCamposNuncaEscritosQuedanEnBlanco) {
  CarpetaTemporal dir;
  for (const auto& m : prueba::muestras()) prueba::crearMuestra(dir.ruta(), m);
  const std::pair<const char*, const char*> nunca[] = {{"ASIGNOMT", "CODTAREA"}, {"AULAT", "EDIFICIO"},
                                                       {"AULAT", "MAXALUM"},     {"DIASHORAST", "CODDIHO"},
                                                       {"DIASHORAST", "SESION_ORDEN"}};
  for (auto [tabla, campo] : nunca) {
    SCOPED_TRACE(std::string(tabla) + "." + campo);
    DbfTable t = DbfTable::open(dir.ruta(), tabla, Access::Shared, SistemaArchivos::real());
    for (t.first(); !t.eof(); t.next()) {
      EXPECT_EQ(t.text(campo), "");
      EXPECT_EQ(t.integer(campo), 0);
      EXPECT_EQ(t.real(campo), 0.0);
    }
  }
}

// textView gives what text gives, for every kind of field and for blank ones; a character
// field is viewed in the row itself, other fields in the buffer.
TEST(DbaseTabla, TextViewDaLoMismoQueText) {
  CarpetaTemporal dir;
  DbfTable::create(dir.ruta(), "ASIGT", disenos::ASIGT, {}, SistemaArchivos::real());
  DbfTable t = DbfTable::open(dir.ruta(), "ASIGT", Access::Exclusive, SistemaArchivos::real());
  t.append();
  t.setText("CASIG", "MAT");
  t.setText("SESIONES", "1111");
  t.setFloat("HORAS", 2.5);
  t.post();
  // A row appended and posted with nothing set, so every field's blank case is covered.
  t.append();  // a row never written: every field blank
  t.post();
  for (t.first(); !t.eof(); t.next()) {
    for (const FieldDef& f : disenos::ASIGT) {
      SCOPED_TRACE(f.name + " fila " + std::to_string(t.recordNumber()));
      std::string buffer;
      const std::string_view vista = t.textView(t.field(f.name), buffer);
      EXPECT_EQ(vista, t.text(f.name));
      // Identifies where the view points by address: into buffer, or elsewhere (inside the row).
      const bool enElBuffer = !buffer.empty() && vista.data() == buffer.data();
      // Non-text fields with a value are formatted into the buffer; text fields and blank values
      // never use it.
      EXPECT_EQ(enElBuffer, f.type != FieldType::Text && !vista.empty());
    }
  }
}

TEST(DbaseTabla, NumerosEnSuFormaDecimalMasCorta) {
  CarpetaTemporal dir;
  DbfTable::create(dir.ruta(), "ASIGT", disenos::ASIGT, {}, SistemaArchivos::real());
  DbfTable t = DbfTable::open(dir.ruta(), "ASIGT", Access::Shared, SistemaArchivos::real());
  struct Caso {
    double horas;
    const char* texto;
    long long entero;
  } casos[] = {{3, "3", 3}, {2.5, "2.5", 3}, {0.25, "0.25", 0}, {-1.5, "-1.5", -2}, {0, "0", 0}, {1234.5678, "1234.5678", 1235}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.texto);
    t.append();
    t.setFloat("HORAS", c.horas);
    t.post();
    EXPECT_EQ(t.text("HORAS"), c.texto);
    EXPECT_EQ(t.real("HORAS"), c.horas);
    EXPECT_EQ(t.integer("HORAS"), c.entero);
  }
  t.append();
  // setText on a numeric field parses the text as a number.
  t.setText("HORAS", "7");
  t.setText("SESIONES", "12");
  t.post();
  EXPECT_EQ(t.real("HORAS"), 7.0);
  EXPECT_EQ(t.integer("SESIONES"), 12);  // a text field holding digits reads as a number
  EXPECT_EQ(t.real("SESIONES"), 12.0);
}

// Under a locale whose decimal point is a comma, the engine must still write and parse a dot and
// refuse a comma.
TEST(DbaseTabla, NumerosIndependientesDelLocaleDelProceso) {
  if (!std::setlocale(LC_ALL, "es_ES.UTF-8")) GTEST_SKIP() << "falta el locale es_ES.UTF-8";
  // Resets the process locale to "C" on every exit from the test, including a failed assertion or
  // a skip after this point.
  struct Restaurar {
    ~Restaurar() { std::setlocale(LC_ALL, "C"); }
  } restaurar;
  ASSERT_EQ(std::string(std::localeconv()->decimal_point), ",");
  CarpetaTemporal dir;
  DbfTable::create(dir.ruta(), "ASIGT", disenos::ASIGT, {}, SistemaArchivos::real());
  {
    DbfTable t = DbfTable::open(dir.ruta(), "ASIGT", Access::Shared, SistemaArchivos::real());
    t.append();
    t.setFloat("HORAS", 2.5);
    // SESIONES is a text field, so non-numeric text is accepted there.
    t.setText("SESIONES", "x");
    t.post();
    t.append();
    t.setText("HORAS", "1.25");
    t.post();
    t.append();
    // The row appended here is never posted, so close drops it and only two rows reach the file.
    EXPECT_THROW(t.setText("HORAS", "2,5"), ErrorTabla);
    t.close();
  }
  const std::string b = leerArchivo(dir / "ASIGT.DBF");
  // HORAS is N(20,4): 14 blanks plus the six characters of 2.5000 fill its 20 bytes.
  EXPECT_NE(b.find(sp(14) + "2.5000"), std::string::npos);
  EXPECT_NE(b.find(sp(14) + "1.2500"), std::string::npos);
  DbfTable t = DbfTable::open(dir.ruta(), "ASIGT", Access::Shared, SistemaArchivos::real());
  t.first();
  EXPECT_EQ(t.real("HORAS"), 2.5);
  EXPECT_EQ(t.text("HORAS"), "2.5");
  t.next();
  EXPECT_EQ(t.real("HORAS"), 1.25);
  EXPECT_EQ(t.text("HORAS"), "1.25");
}

// Each error message carries the table's full path, the one-based row and the field name, plus the
// offending text when parsing fails.
TEST(DbaseTabla, LosErroresNombranTablaFilaYCampo) {
  CarpetaTemporal dir;
  DbfTable::create(dir.ruta(), "ASIGT", disenos::ASIGT, {}, SistemaArchivos::real());
  DbfTable t = DbfTable::open(dir.ruta(), "ASIGT", Access::Shared, SistemaArchivos::real());
  const std::string ruta = (dir / "ASIGT.DBF").string();
  t.append();
  // A non-numeric text in row 1 that the integer and real cases then try to read as a number.
  t.setText("SESIONES", "abc");
  t.post();
  t.append();
  t.post();
  t.first();
  struct Caso {
    const char* nombre;
    std::function<void()> accion;
    std::string mensaje;
  } casos[] = {
      {"campo inexistente", [&] { t.text("CAMPO"); }, "La tabla " + ruta + " no tiene el campo CAMPO"},
      {"texto que no es número", [&] { t.integer("SESIONES"); },
       "Fila 1 de " + ruta + ": el campo SESIONES no es un número: 'abc'"},
      {"real de un texto", [&] { t.real("SESIONES"); },
       "Fila 1 de " + ruta + ": el campo SESIONES no es un número: 'abc'"},
      {"número escrito como texto", [&] { t.edit(); t.setText("HORAS", "dos"); },
       "Fila 1 de " + ruta + ": el campo HORAS no es un número: 'dos'"},
      {"número demasiado ancho", [&] { t.edit(); t.setFloat("HORAS", 1e18); }, "no cabe en el campo HORAS"},
      {"lógico en un texto", [&] { t.edit(); t.setLogical("CASIG", true); }, "campo CASIG"},
      {"escribir sin editar", [&] { t.post(); t.setText("CASIG", "X"); }, "no está en edición"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    try {
      c.accion();
      ADD_FAILURE() << "no error";
    } catch (const ErrorTabla& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.mensaje));
    }
  }
  // With two rows, two next calls from row 1 leave the table at end of file with no current row.
  t.next();
  t.next();
  EXPECT_TRUE(t.eof());
  EXPECT_THROW(t.text("CASIG"), ErrorTabla);  // no current row
}

// The error names the full path with .DBF appended, not only the table name.
TEST(DbaseTabla, AbrirUnaTablaQueNoExisteEsUnError) {
  CarpetaTemporal dir;
  try {
    DbfTable::open(dir.ruta(), "SOLUC", Access::Exclusive, SistemaArchivos::real());
    FAIL();
  } catch (const ErrorTabla& e) {
    EXPECT_THAT(e.what(), HasSubstr((dir / "SOLUC.DBF").string()));
  }
}

// create removes a stale MDX even for a layout without indices, empties an existing table, and for
// an indexed layout writes a fresh MDX in place of the old bytes.
TEST(DbaseTabla, CrearBorraLaTablaYElIndiceViejos) {
  CarpetaTemporal dir;
  prueba::escribirArchivo(dir / "PROFT.MDX", "indice viejo");
  prueba::escribirArchivo(dir / "COUNTSES.MDX", "indice viejo");
  {
    DbfTable::create(dir.ruta(), "PROFT", disenos::PROFT, {}, SistemaArchivos::real());
    DbfTable t = DbfTable::open(dir.ruta(), "PROFT", Access::Shared, SistemaArchivos::real());
    t.append();
    t.setText("ABREV", "X");
    t.post();
    t.close();
  }
  DbfTable::create(dir.ruta(), "PROFT", disenos::PROFT, {}, SistemaArchivos::real());
  EXPECT_FALSE(std::filesystem::exists(dir / "PROFT.MDX"));
  EXPECT_EQ(DbfTable::open(dir.ruta(), "PROFT", Access::Shared,
                           SistemaArchivos::real()).recordCount(), 0u);

  DbfTable::create(dir.ruta(), "COUNTSES", disenos::COUNTSES, disenos::COUNTSES_INDICES,
                   SistemaArchivos::real());
  const std::string mdx = leerArchivo(dir / "COUNTSES.MDX");
  ASSERT_FALSE(mdx.empty());
  EXPECT_NE(mdx, "indice viejo");
  // The first byte of the new production index is the version, 3.
  EXPECT_EQ(mdx[0], '\x03');  // a fresh production index of version 3
}

// Equal NSES values in two rows: locate on the numeric field with text "3" returns the first in
// record order.
TEST(DbaseTabla, DosFilasDeCountsesConElMismoNses) {
  CarpetaTemporal dir;
  DbfTable::create(dir.ruta(), "COUNTSES", disenos::COUNTSES, disenos::COUNTSES_INDICES,
                   SistemaArchivos::real());
  {
    DbfTable t = DbfTable::open(dir.ruta(), "COUNTSES", Access::Shared, SistemaArchivos::real(),
                                disenos::COUNTSES_INDICES);
    for (auto [d, n] : {std::pair{"55", 3}, {"60", 3}}) {
      t.append();
      t.setText("DURACION", d);
      t.setInteger("NSES", n);
      t.post();
    }
    t.close();
  }
  // Opened without index definitions; locate still works.
  DbfTable t = DbfTable::open(dir.ruta(), "COUNTSES", Access::Shared, SistemaArchivos::real());
  ASSERT_TRUE(t.locate("NSES", "3"));
  EXPECT_EQ(t.text("DURACION"), "55");
  ASSERT_TRUE(t.locate("DURACION", "60"));
  EXPECT_EQ(t.integer("NSES"), 3);
}

// A handle is found once, whatever the letter case of the name, and then names the same
// field for every row and every operation.
TEST_F(TablaProft, UnCampoSeBuscaUnaVezYSirveParaCadaFila) {
  DbfTable t = abrir();
  const std::pair<const char*, const char*> casos[] = {{"ABREV", "AB"}, {"abrev", "CD"}, {"Abrev", "EF"}};
  for (auto [nombre, valor] : casos) {
    SCOPED_TRACE(nombre);
    const DbfField campo = t.field(nombre);
    t.append();
    t.setText(campo, valor);
    t.post();
    EXPECT_EQ(t.text("ABREV"), valor);
    EXPECT_EQ(t.text(campo), valor);
    EXPECT_EQ(t.text("NOMBRE"), "");
  }
  const DbfField abrev = t.field("ABREV");
  ASSERT_TRUE(t.locate(abrev, "CD"));
  EXPECT_EQ(t.recordNumber(), 2u);
  t.close();

  DbfTable r = abrir();
  // A lowercase lookup after reopening still names NOMBRE.
  const DbfField nombre = r.field("nombre");
  std::vector<std::string> vistos;
  for (r.first(); !r.eof(); r.next()) vistos.push_back(r.text(r.field("ABREV")) + "/" + r.text(nombre));
  EXPECT_THAT(vistos, ::testing::ElementsAre("AB/", "CD/", "EF/"));
}

// A handle that names no field of the table is refused, never read past the record.
TEST_F(TablaProft, UnCampoQueLaTablaNoTieneEsUnError) {
  DbfTable::create(dir.ruta(), "ASIGT", disenos::ASIGT, {}, SistemaArchivos::real());
  DbfTable asigt = DbfTable::open(dir.ruta(), "ASIGT", Access::Shared, SistemaArchivos::real());
  DbfTable t = abrir();
  fila(t, "AB", "Uno");
  const std::string ruta = (dir / "PROFT.DBF").string();
  struct Caso {
    const char* nombre;
    std::function<void()> accion;
    std::string mensaje;
  } casos[] = {
      {"nombre que no está", [&] { t.field("HORAS"); }, "La tabla " + ruta + " no tiene el campo HORAS"},
      {"campo sin buscar", [&] { t.text(DbfField()); }, "La tabla " + ruta + " no tiene el campo"},
      {"campo de otra tabla más ancha", [&] { t.text(asigt.field("ASIG_GESTION")); },
       "La tabla " + ruta + " no tiene el campo"},
      {"escritura con campo de otra tabla", [&] { t.edit(); t.setText(asigt.field("ASIG_GESTION"), "x"); },
       "La tabla " + ruta + " no tiene el campo"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    try {
      c.accion();
      ADD_FAILURE() << "no error";
    } catch (const ErrorTabla& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.mensaje));
    }
  }
}

// Only close() saves. A table left any other way, with rows posted or not, drops its
// changes and its lock: the file stays byte for byte as it was.
TEST_F(TablaProft, SinCloseElArchivoQuedaComoEstaba) {
  {
    DbfTable t = abrir();
    fila(t, "AB", "Uno");
    t.close();
  }
  const std::string antes = leerArchivo(dir / "PROFT.DBF");
  // Appends and posts a row, edits and posts row 1, and leaves an unposted append, so both saved
  // and pending changes are abandoned.
  auto cambiar = [this](DbfTable& t) {
    fila(t, "CD", "Dos");
    t.first();
    t.edit();
    t.setText("NOMBRE", "Cambiado");
    t.post();
    t.append();
    t.setText("ABREV", "EF");  // never posted
  };
  struct Caso {
    const char* nombre;
    std::function<void()> abandonar;
  } casos[] = {
      {"destruida al salir de su ámbito", [&] {
         DbfTable t = abrir();
         cambiar(t);
       }},
      {"una excepción sale por su ámbito", [&] {
         try {
           DbfTable t = abrir();
           cambiar(t);
           throw ErrorDatos("fallo a mitad de la tabla");
         } catch (const ErrorDatos&) {
         }
       }},
      {"otra tabla movida encima", [&] {
         DbfTable::create(dir.ruta(), "AULAT", disenos::AULAT, {}, SistemaArchivos::real());
         DbfTable t = abrir();
         cambiar(t);
         // Move-assigning drops PROFT's changes and releases its lock before AULAT takes its
         // place.
         t = DbfTable::open(dir.ruta(), "AULAT", Access::Shared, SistemaArchivos::real());
         EXPECT_FALSE(DbfTable::isHeldByOther(dir / "PROFT.DBF"));
         // Closes the AULAT table that now lives in t, so no lock survives into the next case.
         t.close();
       }},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    c.abandonar();
    EXPECT_EQ(leerArchivo(dir / "PROFT.DBF"), antes);
    EXPECT_FALSE(DbfTable::isHeldByOther(dir / "PROFT.DBF"));
  }
  DbfTable t = abrir();
  EXPECT_EQ(t.recordCount(), 1u);
  EXPECT_EQ(t.text("NOMBRE"), "Uno");
}

// The engine knows no table: the caller hands over the index tags, and only a table whose
// header says it has a production index gets T.MDX written.
TEST(DbaseTabla, ElIndiceSeEscribeConLasDefinicionesQueDaQuienAbre) {
  struct Caso {
    const char* nombre;
    std::vector<IndexDef> alCrear;
    std::vector<IndexDef> alAbrir;
    bool hayIndice;
    std::size_t registrosEnIndice;
  } casos[] = {
      {"con índice y sus definiciones", disenos::COUNTSES_INDICES, disenos::COUNTSES_INDICES, true, 3},
      {"con índice y sin definiciones", disenos::COUNTSES_INDICES, {}, true, 0},
      {"sin índice aunque se den definiciones", {}, disenos::COUNTSES_INDICES, false, 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    CarpetaTemporal dir;
    DbfTable::create(dir.ruta(), "COUNTSES", disenos::COUNTSES, c.alCrear, SistemaArchivos::real());
    DbfTable t = DbfTable::open(dir.ruta(), "COUNTSES", Access::Shared, SistemaArchivos::real(),
                                c.alAbrir);
    // Rows are posted in NSES order 3, 1, 2, so a tag holding all three entries had to be
    // maintained as rows arrived.
    for (long long n : {3, 1, 2}) {
      t.append();
      t.setText("DURACION", std::to_string(50 + n));
      t.setInteger("NSES", n);
      t.post();
    }
    t.close();
    ASSERT_EQ(std::filesystem::exists(dir / "COUNTSES.MDX"), c.hayIndice);
    if (!c.hayIndice) continue;
    const std::string mdx = leerArchivo(dir / "COUNTSES.MDX");
    // walkTag reads the NSES tag's entries out of the raw MDX bytes; the file name is passed for
    // error messages.
    const auto registros = mdx::walkTag(
        std::span(reinterpret_cast<const std::uint8_t*>(mdx.data()), mdx.size()), "NSES", "COUNTSES.MDX");
    EXPECT_EQ(registros.size(), c.registrosEnIndice);
  }
}

// Every write goes through the file layer; a failure leaves the table on disk as it was
// and the table closed.
TEST(DbaseTabla, UnaEscrituraFallidaDejaLaTablaAnterior) {
  CarpetaTemporal dir;
  DbfTable::create(dir.ruta(), "PROFT", disenos::PROFT, {}, SistemaArchivos::real());
  {
    // The number counts file-layer operations up to the one that fails; here the first one, which
    // is close writing the data file.
    prueba::ArchivosFallidos falla(1);
    DbfTable t = DbfTable::open(dir.ruta(), "PROFT", Access::Exclusive, falla);
    t.append();
    t.setText("ABREV", "AB");
    t.post();
    EXPECT_THROW(t.close(), ErrorArchivo);
    EXPECT_FALSE(t.isOpen());
    EXPECT_FALSE(DbfTable::isHeldByOther(dir / "PROFT.DBF"));
  }
  EXPECT_EQ(DbfTable::open(dir.ruta(), "PROFT", Access::Shared,
                           SistemaArchivos::real()).recordCount(), 0u);

  // create removes the old DBF and MDX first, so the third operation is writing the new data file.
  prueba::ArchivosFallidos fallaCreacion(3);  // two removals, then the data file
  EXPECT_THROW(DbfTable::create(dir.ruta(), "AULAT", disenos::AULAT, {}, fallaCreacion),
                                ErrorArchivo);
  EXPECT_TRUE(fallaCreacion.fallo());
}

// A file layer that counts the files written, by the name each becomes.
class ArchivosContados : public SistemaArchivos {
 public:
  void crearNuevo(const std::filesystem::path& r, const ContenidoArchivo& b,
                  const std::filesystem::path& destino) override {
    ++escritos[destino.filename().string()];
    real().crearNuevo(r, b, destino);
  }
  void renombrar(const std::filesystem::path& de, const std::filesystem::path& a) override {
    real().renombrar(de, a);
  }
  void eliminar(const std::filesystem::path& r) override { real().eliminar(r); }
  void crearCarpeta(const std::filesystem::path& r) override { real().crearCarpeta(r); }
  void sincronizarCarpeta(const std::filesystem::path& r) override {
    real().sincronizarCarpeta(r);
  }
  std::map<std::string, int> escritos;
};

// A table's or index's bytes with the day of writing blanked: two files written by two
// paths may straddle midnight.
std::string sinFecha(std::string b, bool indice) {
  // The data file's date is at byte 1; an index has another at kOffUpdated. For a data file both
  // entries are 1 and the same bytes are blanked twice.
  const std::size_t fechas[] = {1, indice ? std::size_t(mdx::layout::kOffUpdated) : 1};
  for (std::size_t f : fechas)
    if (b.size() >= f + 3) b.replace(f, 3, 3, '\0');
  return b;
}

// A table created open is in memory only until it is saved; then each of its files is
// written once, with the bytes of a table created empty, reopened and written.
TEST(DbaseTabla, CreadaAbiertaSeEscribeUnaVezComoCreadaYReabierta) {
  for (const prueba::Muestra& m : prueba::muestras()) {
    SCOPED_TRACE(m.tabla);
    const std::string dbf = std::string(m.tabla) + ".DBF", mdx = std::string(m.tabla) + ".MDX";
    CarpetaTemporal antes, ahora;
    prueba::crearMuestra(antes.ruta(), m);

    ArchivosContados contados;
    DbfTable t = DbfTable::createOpen(ahora.ruta(), m.tabla, *m.campos, m.indices, contados);
    EXPECT_TRUE(t.isOpen());
    prueba::escribirFilas(t, m);
    // createOpen touches no file until save; the check on disk below confirms the data file does
    // not exist yet.
    EXPECT_TRUE(contados.escritos.empty());
    EXPECT_FALSE(std::filesystem::exists(ahora / dbf));

    t.save();
    std::map<std::string, int> unaVez = {{dbf, 1}};
    if (!m.indices.empty()) unaVez[mdx] = 1;
    EXPECT_EQ(contados.escritos, unaVez);

    // Still open and readable, with nothing left to write.
    ASSERT_TRUE(t.isOpen());
    EXPECT_EQ(t.recordCount(), m.filas.size());
    const std::string& primerCampo = (*m.campos)[0].name;
    t.first();
    // Every sample's first field holds a string in its first and last rows; std::get would throw
    // otherwise.
    EXPECT_EQ(t.text(primerCampo), std::get<std::string>(m.filas[0][0]));
    EXPECT_TRUE(t.locate(primerCampo, std::get<std::string>(m.filas.back()[0])));
    // A second save and the close find nothing changed, so the write counts stay at one.
    t.save();
    t.close();
    EXPECT_FALSE(t.isOpen());
    EXPECT_EQ(contados.escritos, unaVez);

    EXPECT_EQ(sinFecha(leerArchivo(ahora / dbf), false), sinFecha(leerArchivo(antes / dbf), false));
    if (!m.indices.empty()) {
      EXPECT_EQ(sinFecha(leerArchivo(ahora / mdx), true), sinFecha(leerArchivo(antes / mdx), true));
    }
  }
}

// Created open and abandoned: the old files are gone and nothing new is written.
TEST(DbaseTabla, CreadaAbiertaAbandonadaNoEscribe) {
  CarpetaTemporal dir;
  for (const char* viejo : {"COUNTSES.DBF", "COUNTSES.MDX"}) prueba::escribirArchivo(dir / viejo, "viejo");
  ArchivosContados contados;
  {
    DbfTable t = DbfTable::createOpen(dir.ruta(), "COUNTSES", disenos::COUNTSES,
                                      disenos::COUNTSES_INDICES, contados);
    t.append();
    t.setText("DURACION", "55");
    t.post();
  }
  EXPECT_TRUE(contados.escritos.empty());
  EXPECT_FALSE(std::filesystem::exists(dir / "COUNTSES.DBF"));
  EXPECT_FALSE(std::filesystem::exists(dir / "COUNTSES.MDX"));
}

// A table written by save and then changed again is written again on close, with the change.
TEST(DbaseTabla, GuardadaYCambiadaSeEscribeAlCerrar) {
  CarpetaTemporal dir;
  ArchivosContados contados;
  DbfTable t = DbfTable::createOpen(dir.ruta(), "PROFT", disenos::PROFT, {}, contados);
  t.save();
  EXPECT_EQ(DbfTable::open(dir.ruta(), "PROFT", Access::Shared, SistemaArchivos::real())
                .recordCount(), 0u);
  t.append();
  t.setText("ABREV", "AB");
  t.post();
  t.close();
  EXPECT_EQ(contados.escritos, (std::map<std::string, int>{{"PROFT.DBF", 2}}));
  DbfTable leida = DbfTable::open(dir.ruta(), "PROFT", Access::Shared, SistemaArchivos::real());
  EXPECT_EQ(leida.recordCount(), 1u);
  EXPECT_EQ(leida.text("ABREV"), "AB");
  // save on a closed table is an error rather than a silent no-op.
  EXPECT_THROW(t.save(), ErrorTabla);  // closed
}

}  // namespace
}  // namespace tov

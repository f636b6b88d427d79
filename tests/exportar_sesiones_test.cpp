// The session grid: the template entry and its times, the rows of DIASHORAST in time
// order, the COUNTSES tally in order of first occurrence, and the session lengths.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "base/errores.h"
#include "apoyo/entorno_generador.h"
#include "centre_to_timetable/generadores.h"
#include "centre_to_timetable/plantilla_sesion.h"
#include "base/sistema_archivos.h"
#include "formats/tabla_dbase.h"

namespace fs = std::filesystem;
using namespace tov;
using namespace tov::prueba;

namespace {

// ---- The template entry ----

TEST(PlantillaSesion, TimesAreNormalisedOrRefused) {
  struct Caso {
    const char* hora;
    std::optional<std::string> normal;
  };
  // Each case pairs an input with the normalised text expected back, or with no value where the
  // input must be refused.
  for (const Caso& c : std::vector<Caso>{{"08:00", "08:00"},
                                         {"8:05", "08:05"},
                                         {"08:00:59", "08:00"},
                                         {"25:99", "25:99"},  // digits are not range-checked
                                         {"", {}},
                                         {"8", {}},
                                         {"0800", {}},
                                         {"08.00", {}},
                                         {"8:0", {}},
                                         {"08:000", {}},
                                         {"08:00:3", {}},
                                         {"08:00:00:00", {}},
                                         {"1:2:3", {}},
                                         {"a8:00", {}},
                                         {"108:00", {}}}) {
    // The cases accept one or two hour digits and exactly two minute digits, with an optional
    // two-digit seconds part that is dropped without rounding ("08:00:59" gives "08:00"). A
    // one-digit hour is zero-padded ("8:05" gives "08:05"). A missing colon, another separator, a
    // third field, a one-digit minute or any non-digit is refused.
    SCOPED_TRACE(c.hora);
    EXPECT_EQ(normalizarHora(c.hora), c.normal);
  }
}

TEST(PlantillaSesion, EntryHasItsFieldsAtFixedPositions) {
  const std::string e = entradaPlantilla(1, "08:00", "08:55");
  // The day digit is at position 0, the start at 1 to 5, the end at 6 to 10 and a space at 11,
  // then the 11-character "start-end" text: 1 + 5 + 5 + 1 + 11 = 23 characters.
  EXPECT_EQ(e, "108:0008:55 08:00-08:55");
  EXPECT_EQ(e.size(), 23u);
  // leerEntrada reads the fields back from those positions and derives the length from them: 08:55
  // minus 08:00 is 535 - 480 = 55 minutes.
  Periodo p = leerEntrada(e);
  EXPECT_EQ(p.dia, 1);
  EXPECT_EQ(p.inicio, "08:00");
  EXPECT_EQ(p.fin, "08:55");
  EXPECT_EQ(p.texto, "08:00-08:55");
  EXPECT_EQ(p.minutos, 55);
  // An end before the start is not wrapped past midnight: 01:00 is 60 minutes and 23:30 is 1410,
  // so the length is 60 - 1410 = -1350.
  EXPECT_EQ(leerEntrada(entradaPlantilla(7, "23:30", "01:00")).minutos, 60 - 23 * 60 - 30);
}

TEST(PlantillaSesion, ListStaysSortedByDayStartEnd) {
  std::vector<std::string> lista;
  // Entries are added one at a time, and the list ends sorted by day, then start, then end. The
  // repeated day-1 09:00 entry is kept twice. Because every field sits at a fixed width, the
  // expected order is also plain string order.
  for (auto [d, i, f] : std::vector<std::tuple<int, const char*, const char*>>{
           {2, "08:00", "08:55"}, {1, "09:00", "09:55"}, {1, "08:00", "09:00"},
           {1, "08:00", "08:55"}, {1, "09:00", "09:55"}})
    anadirEntrada(lista, entradaPlantilla(d, i, f));
  EXPECT_EQ(lista, (std::vector<std::string>{
                       "108:0008:55 08:00-08:55", "108:0009:00 08:00-09:00",
                       "109:0009:55 09:00-09:55", "109:0009:55 09:00-09:55",
                       "208:0008:55 08:00-08:55"}));
}

// ---- The builder ----

std::string sesion(const std::string& dia, const std::string& inicio, const std::string& fin) {
  // Each element ends in a newline, so every element sits on its own line; the line numbers
  // expected in the warning and error tests rely on this.
  return "<Sesion Dia=\"" + dia + "\" HoraInicio=\"" + inicio + "\" HoraFin=\"" + fin + "\"/>\n";
}

// Monday periods back to back from 08:00 with these lengths.
std::string lunes(const std::vector<int>& duraciones) {
  std::string xml;
  // Minutes since midnight; each period starts where the last one ended, so {55, 30} gives
  // 08:00-08:55 then 08:55-09:25.
  int t = 8 * 60;
  auto hhmm = [](int m) {
    char b[16];
    // Hours and minutes come from the minute count, zero-padded to two digits: 535 becomes
    // "08:55".
    std::snprintf(b, sizeof b, "%02d:%02d", m / 60, m % 60);
    return std::string(b);
  };
  for (int d : duraciones) {
    xml += sesion("L", hhmm(t), hhmm(t + d));
    t += d;
  }
  return xml;
}

// One DIASHORAST row with every column read as text. The defaulted comparison lets a whole table
// be checked with one EXPECT_EQ, and PrintTo makes a failing row readable.
struct FilaDias {
  std::string diho, dia, textodia, hora, textohor, desde, hasta, minutos;
  bool operator==(const FilaDias&) const = default;
};
void PrintTo(const FilaDias& f, std::ostream* os) {
  *os << "{" << f.diho << " " << f.dia << " " << f.textodia << " " << f.hora << " " << f.textohor
      << " " << f.desde << " " << f.hasta << " " << f.minutos << "}";
}

struct Cuenta {
  std::string duracion;
  long long nses;
  bool operator==(const Cuenta&) const = default;
};
void PrintTo(const Cuenta& c, std::ostream* os) { *os << "{" << c.duracion << " x" << c.nses << "}"; }

// Rows are read from the first to the end of file, so comparing whole vectors checks their order
// as well as their contents.
std::vector<FilaDias> leerDias(const fs::path& carpeta) {
  DbfTable t = DbfTable::open(carpeta, "DIASHORAST", Access::Shared, SistemaArchivos::real());
  std::vector<FilaDias> filas;
  for (t.first(); !t.eof(); t.next()) {
    filas.push_back({t.text("DIHO"), t.text("DIA"), t.text("TEXTODIA"), t.text("HORA"),
                     t.text("TEXTOHOR"), t.text("HORADESDE"), t.text("HORAHASTA"),
                     t.text("MINUTOS")});
    // Never written by this builder.
    EXPECT_EQ(t.text("CODDIHO"), "");
    EXPECT_EQ(t.text("SESION_ORDEN"), "");
    EXPECT_EQ(t.text("PLANTILLA"), "");
  }
  return filas;
}

std::vector<Cuenta> leerCuentas(const fs::path& carpeta) {
  DbfTable t = DbfTable::open(carpeta, "COUNTSES", Access::Shared, SistemaArchivos::real());
  std::vector<Cuenta> filas;
  for (t.first(); !t.eof(); t.next()) filas.push_back({t.text("DURACION"), t.integer("NSES")});
  return filas;
}

// Builds the row expected for a period. DIHO is the day digit followed by the period's ordinal, so
// HORA is DIHO with the day digits cut off ("110" for day 1 gives "10"). TEXTOHOR joins the two
// times with a hyphen.
FilaDias fila(std::string diho, int dia, std::string desde, std::string hasta, int minutos) {
  // The array is indexed by day number 1 to 7, with index 0 empty. The literal "S\xE1" "bado" is
  // split because a hex escape would otherwise take in the letters b, a and d as further hex
  // digits.
  static const char* nombres[] = {"", "Lunes", "Martes", "Mi\xE9rcoles", "Jueves",
                                  "Viernes", "S\xE1" "bado", "Domingo"};
  std::string d = std::to_string(dia);
  return {diho,  d,     nombres[dia], diho.substr(d.size()), desde + "-" + hasta,
          desde, hasta, std::to_string(minutos)};
}

// Per case: the Sesion elements, the DIASHORAST rows and COUNTSES tally expected, and the three
// lengths expected in Duracion1 to Duracion3.
struct CasoRejilla {
  const char* nombre;
  std::string sesiones;  // the Sesion elements
  std::vector<FilaDias> dias;
  std::vector<Cuenta> cuentas;
  std::array<int, 3> duraciones;
};
void PrintTo(const CasoRejilla& c, std::ostream* os) { *os << c.nombre; }

// The ten rows expected for Monday periods 08:00-08:55 to 17:00-17:55, numbered "11" to "110".
std::vector<FilaDias> diezLunes() {
  std::vector<FilaDias> f;
  for (int i = 0; i < 10; ++i) {
    char a[16], b[16];
    std::snprintf(a, sizeof a, "%02d:00", 8 + i);
    std::snprintf(b, sizeof b, "%02d:55", 8 + i);
    f.push_back(fila("1" + std::to_string(i + 1), 1, a, b, 55));
  }
  return f;
}

class Rejilla : public testing::TestWithParam<CasoRejilla> {};

TEST_P(Rejilla, WritesRowsTallyAndLengths) {
  const CasoRejilla& c = GetParam();
  EntornoGenerador e("<Sesiones>\n" + c.sesiones + "</Sesiones>");
  e.ctx.Duracion1 = e.ctx.Duracion2 = e.ctx.Duracion3 = 99;  // left from an earlier run
  // With all three preset to 99, the expected values show the builder overwrites each one, leaving
  // 0 where fewer than three lengths exist, as in NoSessions.
  GenerarSesiones(e.ctx);
  EXPECT_EQ(leerDias(e.carpeta.ruta()), c.dias);
  EXPECT_EQ(leerCuentas(e.carpeta.ruta()), c.cuentas);
  EXPECT_EQ((std::array<int, 3>{e.ctx.Duracion1, e.ctx.Duracion2, e.ctx.Duracion3}),
            c.duraciones);
  // The builder also fills the template list, one entry per DIASHORAST row.
  EXPECT_EQ(e.ctx.ListBoxPlanti.size(), c.dias.size());
  // Only COUNTSES is given an index file; DIASHORAST must have none.
  EXPECT_TRUE(fs::exists(e.carpeta / "COUNTSES.MDX"));
  EXPECT_FALSE(fs::exists(e.carpeta / "DIASHORAST.MDX"));
  // The report lists both tables in the order written, each with its number of rows.
  EXPECT_EQ(e.informe.tablas(),
            (std::vector<std::pair<std::string, long>>{{"DIASHORAST", long(c.dias.size())},
                                                       {"COUNTSES", long(c.cuentas.size())}}));
}

// Across the cases the first letter of Dia picks the day, L M X J V S D for 1 to 7, so "Miércoles"
// counts as M, day 2. Rows are sorted by day and start and numbered from 1 within each day. The
// tally keeps every distinct length in order of first occurrence, while only the first three
// lengths, zero and negative included, reach Duracion1 to Duracion3. Elements with a blank,
// lowercase, unknown or missing Dia are skipped before their times are read, so "x" there raises
// no error.
INSTANTIATE_TEST_SUITE_P(
    Casos, Rejilla,
    testing::Values(
        CasoRejilla{"OutOfOrderPeriodsAreNumberedInTimeOrder",
                    sesion("L", "09:00", "09:55") + sesion("L", "08:00", "08:55") +
                        sesion("M", "08:00", "08:55"),
                    {fila("11", 1, "08:00", "08:55", 55), fila("12", 1, "09:00", "09:55", 55),
                     fila("21", 2, "08:00", "08:55", 55)},
                    {{"55", 3}},
                    {55, 0, 0}},
        CasoRejilla{"DuplicatesGetConsecutiveOrdinals",
                    sesion("V", "10:00", "11:00") + sesion("V", "10:00", "11:00"),
                    {fila("51", 5, "10:00", "11:00", 60), fila("52", 5, "10:00", "11:00", 60)},
                    {{"60", 2}},
                    {60, 0, 0}},
        CasoRejilla{"OnlyTheFirstLetterOfDiaCounts",
                    sesion("Mi\xC3\xA9rcoles", "08:00", "08:55") + sesion("X", "08:00", "08:55") +
                        sesion("Domingo", "08:00", "08:55") + sesion("J", "08:00", "08:55") +
                        sesion("S", "08:00", "08:55"),
                    {fila("21", 2, "08:00", "08:55", 55), fila("31", 3, "08:00", "08:55", 55),
                     fila("41", 4, "08:00", "08:55", 55), fila("61", 6, "08:00", "08:55", 55),
                     fila("71", 7, "08:00", "08:55", 55)},
                    {{"55", 5}},
                    {55, 0, 0}},
        CasoRejilla{"LengthsInOrderOfFirstOccurrence", lunes({55, 55, 30, 55, 60}),
                    {fila("11", 1, "08:00", "08:55", 55), fila("12", 1, "08:55", "09:50", 55),
                     fila("13", 1, "09:50", "10:20", 30), fila("14", 1, "10:20", "11:15", 55),
                     fila("15", 1, "11:15", "12:15", 60)},
                    {{"55", 3}, {"30", 1}, {"60", 1}},
                    {55, 30, 60}},
        CasoRejilla{"OnlyThreeLengthsAreKept", lunes({50, 40, 30, 20}),
                    {fila("11", 1, "08:00", "08:50", 50), fila("12", 1, "08:50", "09:30", 40),
                     fila("13", 1, "09:30", "10:00", 30), fila("14", 1, "10:00", "10:20", 20)},
                    {{"50", 1}, {"40", 1}, {"30", 1}, {"20", 1}},
                    {50, 40, 30}},
        CasoRejilla{"AllOfOneLength", lunes({55, 55}),
                    {fila("11", 1, "08:00", "08:55", 55), fila("12", 1, "08:55", "09:50", 55)},
                    {{"55", 2}},
                    {55, 0, 0}},
        CasoRejilla{"ZeroAndNegativeLengthsAreTallied",
                    sesion("L", "08:00", "08:00") + sesion("L", "10:00", "09:00") +
                        sesion("M", "12:00", "12:00"),
                    {fila("11", 1, "08:00", "08:00", 0), fila("12", 1, "10:00", "09:00", -60),
                     fila("21", 2, "12:00", "12:00", 0)},
                    {{"0", 2}, {"-60", 1}},
                    {0, -60, 0}},
        CasoRejilla{"OneSessionIsRead", sesion("J", "08:00", "09:00"),
                    {fila("41", 4, "08:00", "09:00", 60)},
                    {{"60", 1}},
                    {60, 0, 0}},
        CasoRejilla{"NoSessions", "", {}, {}, {0, 0, 0}},
        CasoRejilla{"ShortAndLongTimesAreNormalised",
                    sesion("L", "8:00", "08:55:30") + sesion("L", "08:55:00", "9:50"),
                    {fila("11", 1, "08:00", "08:55", 55), fila("12", 1, "08:55", "09:50", 55)},
                    {{"55", 2}},
                    {55, 0, 0}},
        CasoRejilla{"BlankOrUnknownDaysArePassedOverWithoutReadingTimes",
                    sesion("", "08:00", "08:55") + sesion(" \t", "x", "") +
                        sesion("lunes", "x", "") + sesion("Q", "", "") +
                        "<Sesion HoraInicio=\"08:00\" HoraFin=\"08:55\"/>\n" +
                        sesion("L", "08:00", "08:55"),
                    {fila("11", 1, "08:00", "08:55", 55)},
                    {{"55", 1}},
                    {55, 0, 0}}),
    [](const testing::TestParamInfo<CasoRejilla>& i) { return std::string(i.param.nombre); });

// Ten periods in one day show that the ordinal is appended as a plain decimal number: the tenth
// gets DIHO "110" and HORA "10", with no padding of the first nine.
TEST(RejillaDiez, TenthPeriodHasDihoOneTen) {
  std::string xml;
  for (int i = 9; i >= 0; --i) {  // listed backwards, numbered forwards
    char a[16], b[16];
    std::snprintf(a, sizeof a, "%02d:00", 8 + i);
    std::snprintf(b, sizeof b, "%02d:55", 8 + i);
    xml += sesion("L", a, b);
  }
  EntornoGenerador e("<Sesiones>\n" + xml + "</Sesiones>");
  GenerarSesiones(e.ctx);
  std::vector<FilaDias> dias = leerDias(e.carpeta.ruta());
  EXPECT_EQ(dias, diezLunes());
  ASSERT_EQ(dias.size(), 10u);
  EXPECT_EQ(dias[9].diho, "110");
  EXPECT_EQ(dias[9].hora, "10");
}

TEST(RejillaInforme, NamesPassedOverSessionsAndShortLengthsWithTheirLines) {
  // Two elements are skipped and two have lengths of zero or less. The 10:00-10:55 one is positive
  // and raises nothing, so exactly four warnings are expected, in document order, each carrying
  // the line marked beside its element.
  EntornoGenerador e("<Sesiones>\n" +                     // line 3
                     sesion("", "08:00", "08:55") +       // line 4
                     sesion("lunes", "08:00", "08:55") +  // line 5
                     sesion("L", "08:00", "08:00") +      // line 6
                     sesion("L", "09:00", "08:30") +      // line 7
                     sesion("L", "10:00", "10:55") +      // line 8
                     "</Sesiones>");
  GenerarSesiones(e.ctx);
  const auto& avisos = e.informe.avisos();
  ASSERT_EQ(avisos.size(), 4u);
  EXPECT_EQ(avisos[0].tipo, "sesion_omitida");
  EXPECT_EQ(avisos[0].linea, 4);
  EXPECT_EQ(avisos[1].tipo, "sesion_omitida");
  EXPECT_EQ(avisos[1].linea, 5);
  // A skipped session's message quotes the Dia value as written.
  EXPECT_NE(avisos[1].mensaje().find("'lunes'"), std::string::npos) << avisos[1].mensaje();
  EXPECT_EQ(avisos[2].tipo, "duracion_no_positiva");
  EXPECT_EQ(avisos[2].linea, 6);
  // Length warnings state the minutes: 08:00 to 08:00 is 0, and 09:00 to 08:30 is 510 - 540 = -30.
  EXPECT_NE(avisos[2].mensaje().find("0 minutos"), std::string::npos) << avisos[2].mensaje();
  EXPECT_EQ(avisos[3].tipo, "duracion_no_positiva");
  EXPECT_EQ(avisos[3].linea, 7);
  EXPECT_NE(avisos[3].mensaje().find("-30 minutos"), std::string::npos) << avisos[3].mensaje();
}

// One bad Sesion element and the exact ErrorDatos message it must produce.
struct HoraMala {
  std::string sesion;
  std::string mensaje;
};
void PrintTo(const HoraMala& h, std::ostream* os) { *os << h.sesion; }

class RejillaHoraMala : public testing::TestWithParam<HoraMala> {};

TEST_P(RejillaHoraMala, StopsNamingTheLineAndTheText) {
  // The bad element is on line 5, after a good one.
  EntornoGenerador e("<Sesiones>\n" + sesion("L", "08:00", "08:55") + GetParam().sesion +
                     "</Sesiones>");
  // Unlike an unknown day, a bad time on a known day stops the builder with ErrorDatos; FAIL marks
  // the case where it returns normally.
  try {
    GenerarSesiones(e.ctx);
    FAIL() << "no error";
  } catch (const ErrorDatos& err) {
    EXPECT_EQ(std::string(err.what()), GetParam().mensaje);
  }
}

// The message quotes the time after surrounding spaces are trimmed (" 8h " gives '8h'), shows an
// empty or missing time as '' and passes non-ASCII bytes through unchanged; either time can be the
// bad one.
INSTANTIATE_TEST_SUITE_P(
    Casos, RejillaHoraMala,
    testing::Values(
        HoraMala{sesion("M", "", "08:55"), "Hora no válida en la sesión de la línea 5: ''"},
        HoraMala{sesion("M", "08:00", ""), "Hora no válida en la sesión de la línea 5: ''"},
        HoraMala{"<Sesion Dia=\"M\" HoraInicio=\"08:00\"/>\n",
                 "Hora no válida en la sesión de la línea 5: ''"},
        HoraMala{sesion("M", " 8h ", "09:00"), "Hora no válida en la sesión de la línea 5: '8h'"},
        HoraMala{sesion("M", "08:00", "08:00:00:00"),
                 "Hora no válida en la sesión de la línea 5: '08:00:00:00'"},
        HoraMala{sesion("M", "08:00", "\xE2\x82\xAC" "8:00"),
                 "Hora no válida en la sesión de la línea 5: '\xE2\x82\xAC" "8:00'"}));

TEST(RejillaSegundaVuelta, StartsFromAnEmptyTemplateAndFreshTables) {
  EntornoGenerador primera("<Sesiones>\n" + lunes({55, 55, 30}) + "</Sesiones>");
  GenerarSesiones(primera.ctx);
  // Leftovers of another program: an index file the grid table must not keep.
  escribirArchivo(primera.carpeta / "DIASHORAST.MDX", "indice viejo");

  EntornoGenerador segunda("<Sesiones>\n" + sesion("X", "12:00", "12:30") + "</Sesiones>");
  // The second document is run against the first run's folder and template list. The check is that
  // the builder empties the list, rewrites both tables rather than appending, removes the stale
  // DIASHORAST index and resets Duracion2 to 0.
  Contexto ctx{segunda.doc,        primera.carpeta.ruta(), segunda.codigos,
               segunda.nombres,    primera.plantillas,     segunda.informe,
               segunda.ctx.archivos};
  GenerarSesiones(ctx);
  EXPECT_EQ(leerDias(primera.carpeta.ruta()),
            (std::vector<FilaDias>{fila("31", 3, "12:00", "12:30", 30)}));
  EXPECT_EQ(leerCuentas(primera.carpeta.ruta()), (std::vector<Cuenta>{{"30", 1}}));
  // Only the new entry remains; the three from the first run are gone.
  EXPECT_EQ(primera.plantillas, (std::vector<std::string>{"312:0012:30 12:00-12:30"}));
  EXPECT_EQ(ctx.Duracion1, 30);
  EXPECT_EQ(ctx.Duracion2, 0);
  EXPECT_FALSE(fs::exists(primera.carpeta / "DIASHORAST.MDX"));
}

}  // namespace

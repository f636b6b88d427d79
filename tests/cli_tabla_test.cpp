// transorvant-cli tabla: every reference table that other programs wrote, listed with the
// values their description gives; each kind of value in text, CSV and JSON; bad tables and a
// table held by another program; the order's options.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <functional>

#include "apoyo/carpeta_temporal.h"
#include "apoyo/instantanea.h"
#include "apoyo/orden_cli.h"
#ifndef _WIN32
#include <iconv.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <thread>

#include "apoyo/tabla_retenida.h"
#endif
#include "base/plataforma.h"
#include "base/sistema_archivos.h"
#include "cli/json.h"
#include "formats/tabla_dbase.h"

namespace fs = std::filesystem;
using namespace tov;
using namespace tov::prueba;

namespace {

const fs::path kFix = fs::path(TOV_FIXTURES) / "dbase";

bool tiene(const std::string& texto, const std::string& parte) {
  return texto.find(parte) != std::string::npos;
}

// What the reference README says of each table (and, where it says nothing of a column, what
// its bytes hold): level, layout and the live rows.
struct Referencia {
  const char* archivo;
  int nivel;
  const char* campos;  // the JSON "campos" array
  std::vector<std::string> filas;
  std::size_t numFilas = 0;  // when the rows are too many to write out: only their count
  std::size_t borradas = 0;
};

const char* kCountsesI =
    R"([{"nombre":"DURACION","tipo":"C","ancho":10,"decimales":0},{"nombre":"NSES","tipo":"I","ancho":4,"decimales":0}])";
const char* kNums =
    R"([{"nombre":"I","tipo":"I","ancho":4,"decimales":0},{"nombre":"O","tipo":"O","ancho":8,"decimales":0}])";
const char* kLevel4 =
    R"([{"nombre":"DURACION","tipo":"C","ancho":10,"decimales":0},{"nombre":"NSES","tipo":"N","ancho":9,"decimales":0},)"
    R"({"nombre":"FLT","tipo":"N","ancho":18,"decimales":8}])";
const char* kLongname =
    R"([{"nombre":"ABREV_GESTION","tipo":"C","ancho":15,"decimales":0},{"nombre":"SESION_ORDEN","tipo":"I","ancho":4,"decimales":0},)"
    R"({"nombre":"ASIG_GESTION","tipo":"L","ancho":1,"decimales":0},{"nombre":"FLOATFLD","tipo":"N","ancho":18,"decimales":8},)"
    R"({"nombre":"STAMP","tipo":"@","ancho":8,"decimales":0},{"nombre":"AUTO","tipo":"+","ancho":4,"decimales":0}])";
const char* kCountsesN4 =
    R"([{"nombre":"DURACION","tipo":"C","ancho":10,"decimales":0},{"nombre":"NSES","tipo":"N","ancho":4,"decimales":0}])";

const std::vector<std::string> kFilasNums = {"[0,0]", "[1,3]", "[-1,2.5]", "[3,-1.5]", "[null,null]"};
const std::vector<std::string> kFilasCountses = {R"(["50 MIN",4])", R"(["100 MIN",3])",
                                                 R"(["150 MIN",2])", R"(["200 MIN",1])"};

const std::vector<Referencia>& referencias() {
  static const std::vector<Referencia> r = {
      {"level7-tdbf-debian/COUNTSES.DBF", 7, kCountsesI, kFilasCountses},
      {"level7-tdbf7/COUNTSES.DBF", 7, kCountsesI, kFilasCountses},
      {"level7-tdbf7-numeric/COUNTSES.DBF", 7,
       R"([{"nombre":"DURACION","tipo":"C","ancho":10,"decimales":0},{"nombre":"NSES","tipo":"N","ancho":11,"decimales":0}])",
       {R"(["50",3])", R"(["55",1])", R"(["60",12])", R"(["65",1])", R"(["70",3])"}},
      {"level4-xbase64/small/COUNTSES.DBF", 4, kCountsesN4,
       {R"(["60",3])", R"(["45",1])", R"(["90",12])", R"(["60",1])", R"(["30",3])"}},
      {"level4-xbase64/big/COUNTSES.DBF", 4, kCountsesN4, {}, 200},
      {"level7-tdbf-debian/NUMS.DBF", 7, kNums, kFilasNums},
      {"level7-tdbf7/NUMS.DBF", 7, kNums, kFilasNums},
      {"level7-tdbf-debian/LEVEL4.DBF", 4, kLevel4, {R"(["X",7,2.5])"}},
      {"level7-tdbf7/LEVEL4.DBF", 4, kLevel4, {R"(["X",7,2.5])"}},
      {"level7-tdbf-debian/LONGNAME.DBF", 7, kLongname,
       {R"(["ABC",3,true,2.5,"1970-01-01 00:00:00",0])", "[null,null,null,null,null,1]"}},
      // TDbf 7's @ value is known to be wrong: far beyond year 9999, shown with its day count.
      {"level7-tdbf7/LONGNAME.DBF", 7, kLongname,
       {R"j(["ABC",3,true,2.5,"(no válido: 622884826.699354)",0])j", "[null,null,null,null,null,1]"}},
      {"level7-public/phpxbase_dBaseVII_int.dbf", 7,
       R"([{"nombre":"INT","tipo":"I","ancho":4,"decimales":0}])",
       {"[1]", "[-1]", "[5000000]", "[-5000000]", "[2147483647]", "[-2147483647]"}},
      {"level7-public/phpxbase_dBaseVII_double.dbf", 7,
       R"([{"nombre":"double","tipo":"O","ancho":8,"decimales":0}])",
       {"[-199.99]", "[-74.62]", "[43.65]", "[150.48]", "[0]"}},
      {"level7-public/phpxbase_dBaseVII_ts.dbf", 7,
       R"([{"nombre":"TS","tipo":"@","ancho":8,"decimales":0}])",
       {R"(["1900-01-01 00:00:00"])", R"(["1900-01-02 00:00:00"])", R"(["1900-01-03 00:00:00"])",
        R"(["2000-01-01 00:00:00"])", R"(["2000-01-02 00:00:00"])", R"(["2000-01-03 00:00:00"])",
        R"(["2000-01-04 00:00:00"])", R"(["2000-01-05 00:00:00"])", R"(["2000-01-10 00:00:00"])"},
       0, 6},
      // Memo, binary and OLE fields point into the .DBT, which is not read; a block 0 is none.
      {"level7-public/phpxbase_dBaseVII.dbf", 7,
       R"([{"nombre":"NAME","tipo":"C","ancho":20,"decimales":0},{"nombre":"BIRTHDAY","tipo":"D","ancho":8,"decimales":0},)"
       R"({"nombre":"IS_MAN","tipo":"L","ancho":1,"decimales":0},{"nombre":"BIO","tipo":"M","ancho":10,"decimales":0},)"
       R"({"nombre":"MONEY","tipo":"N","ancho":20,"decimales":4},{"nombre":"IMAGE","tipo":"M","ancho":10,"decimales":0},)"
       R"({"nombre":"AUTO_INC","tipo":"+","ancho":4,"decimales":0},{"nombre":"INTEGER","tipo":"I","ancho":4,"decimales":0},)"
       R"({"nombre":"LARGE_INT","tipo":"N","ancho":20,"decimales":0},{"nombre":"DATETIME","tipo":"@","ancho":8,"decimales":0},)"
       R"({"nombre":"BLOB","tipo":"B","ancho":10,"decimales":0},{"nombre":"DBASE_OLE","tipo":"G","ancho":10,"decimales":0}])",
       {R"j(["Groot","1960-11-01",false,"(memo)",12.1235,"(memo)",0,1,4,"1800-01-01 01:01:01","(memo)",null])j",
        R"j(["Rocket Raccoon","1976-06-01",false,"(memo)",325.32,"(memo)",1,2,5,"1970-01-01 00:00:00","(memo)",null])j",
        R"j(["Star-Lord","1976-01-01",true,"(memo)",0,"(memo)",2,3,6,"2020-02-20 20:20:20","(memo)",null])j"}},
      // Its memo file is absent: ACTION is blank in every row, so nothing points into it.
      {"level7-public/javadbf_dbase_7.dbf", 7,
       R"([{"nombre":"ACTION","tipo":"M","ancho":10,"decimales":0},{"nombre":"DATE","tipo":"D","ancho":8,"decimales":0},)"
       R"({"nombre":"USER","tipo":"C","ancho":20,"decimales":0},{"nombre":"ID","tipo":"C","ancho":12,"decimales":0}])",
       {R"([null,"2015-02-23","DFG","1"])", R"([null,"2013-01-31","GFS","2"])", R"([null,"2014-10-28","HSJ","3"])"}},
  };
  return r;
}

TEST(CliTabla, CadaTablaDeReferenciaConSuNivelSuDisenoYSusFilas) {
  std::size_t vistas = 0;
  for (const Referencia& c : referencias()) {
    SCOPED_TRACE(c.archivo);
    const fs::path p = kFix / c.archivo;
    const ResultadoCli r = ordenCli({"tabla", p.string(), "--json"});
    ASSERT_EQ(r.estado, 0) << r.err;
    EXPECT_EQ(r.out.rfind("{\"resultado\":\"finalizado\",\"archivo\":" +
                              json::cadena(os::pathToUtf8(os::absolutePath(p))) +
                              ",\"nivel\":" + std::to_string(c.nivel) + ",",
                          0),
              0u)
        << r.out;
    EXPECT_TRUE(tiene(r.out, ",\"borradas\":" + std::to_string(c.borradas) + ",\"campos\":" +
                                 c.campos + ",\"filas\":[\n"))
        << r.out;
    const std::vector<std::string> filas = filasJson(r.out);
    if (c.numFilas > 0) {
      EXPECT_EQ(filas.size(), c.numFilas);
    } else {
      EXPECT_EQ(filas, c.filas);
    }
    ++vistas;
  }
  // Every table in the reference folder is in the list above.
  std::size_t tablas = 0;
  for (const auto& e : fs::recursive_directory_iterator(kFix)) {
    std::string ext = e.path().extension().string();
    for (char& ch : ext) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    tablas += ext == ".DBF";
  }
  EXPECT_EQ(vistas, tablas);
}

TEST(CliTabla, ElTextoParaPersonasYElCsv) {
  // The listing names the table by its absolute path, as the system writes it.
  const fs::path ts = os::absolutePath(kFix / "level7-public/phpxbase_dBaseVII_ts.dbf");
  const fs::path nums = os::absolutePath(kFix / "level7-tdbf-debian/NUMS.DBF");
  struct Caso {
    fs::path archivo;
    std::vector<std::string> args;
    std::string salida;
  };
  const Caso casos[] = {
      {nums, {},
       "Tabla: " + os::pathToUtf8(nums) + "\n"
       "Nivel: 7 (byte de versión 0x04)\n"
       "Filas: 5\n"
       "\n"
       "Campo  Tipo  Ancho  Decimales\n"
       "I      I         4          0\n"
       "O      O         8          0\n"
       "\n"
       "Fila   I     O\n"
       "   1   0     0\n"
       "   2   1     3\n"
       "   3  -1   2.5\n"
       "   4   3  -1.5\n"
       "   5\n"},
      // The six deleted records are left out; the others keep their record numbers.
      {ts, {},
       "Tabla: " + os::pathToUtf8(ts) + "\n"
       "Nivel: 7 (byte de versión 0x04)\n"
       "Filas: 9 (y 6 borradas, que no se muestran)\n"
       "\n"
       "Campo  Tipo  Ancho  Decimales\n"
       "TS     @         8          0\n"
       "\n"
       "Fila  TS\n"
       "   7  1900-01-01 00:00:00\n"
       "   8  1900-01-02 00:00:00\n"
       "   9  1900-01-03 00:00:00\n"
       "  10  2000-01-01 00:00:00\n"
       "  11  2000-01-02 00:00:00\n"
       "  12  2000-01-03 00:00:00\n"
       "  13  2000-01-04 00:00:00\n"
       "  14  2000-01-05 00:00:00\n"
       "  15  2000-01-10 00:00:00\n"},
      {nums, {"--csv"}, "I,O\r\n0,0\r\n1,3\r\n-1,2.5\r\n3,-1.5\r\n,\r\n"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.archivo.string() + testing::PrintToString(c.args));
    std::vector<std::string> args = {"tabla", c.archivo.string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ResultadoCli r = ordenCli(args);
    EXPECT_EQ(r.estado, 0) << r.err;
    EXPECT_EQ(r.out, c.salida);
  }
}

// Levels III, IV and 5 share the version byte 0x03; a dBase IV or 5 table names a code page
// or a production index in its header, or says it has a dBase IV memo file (0x8B).
TEST(CliTabla, ElNivelSaleDeLaCabecera) {
  struct Caso {
    std::uint8_t version, indice, idioma;
    int nivel;
  };
  const Caso casos[] = {
      {0x03, 1, 0x58, 4}, {0x03, 0, 0, 3}, {0x83, 0, 0, 3},
      {0x8B, 0, 0, 4},    {0x03, 0, 0x58, 4}, {0x03, 1, 0, 4},
  };
  const std::string nivel4 = leerDato(kFix / "level7-tdbf-debian/LEVEL4.DBF");
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << "versión " << int(c.version) << ", índice " << int(c.indice)
                                    << ", idioma " << int(c.idioma));
    CarpetaTemporal dir;
    std::string bytes = nivel4;
    bytes[0] = char(c.version);
    bytes[28] = char(c.indice);
    bytes[29] = char(c.idioma);
    escribirArchivo(dir / "N.DBF", bytes);
    const ResultadoCli r = ordenCli({"tabla", (dir / "N.DBF").string(), "--json"});
    EXPECT_EQ(r.estado, 0) << r.err;
    EXPECT_TRUE(tiene(r.out, ",\"nivel\":" + std::to_string(c.nivel) + ",\"version\":" +
                                 std::to_string(c.version) + ","))
        << r.out;
    EXPECT_EQ(filasJson(r.out), std::vector<std::string>{R"(["X",7,2.5])"});
  }
}

// A level-7 table made by the engine with C fields, whose type letters are then changed in
// place: values no writer of ours would store, as other programs may store them.
struct TablaRara {
  CarpetaTemporal dir;
  fs::path dbf = dir / "RARA.DBF";

  TablaRara(const std::vector<std::pair<std::string, int>>& campos, const std::string& tipos,
            const std::vector<std::vector<std::string>>& filas) {
    std::vector<FieldDef> defs;
    for (const auto& [nombre, ancho] : campos) defs.push_back({nombre, FieldType::Text, ancho});
    DbfTable::create(dir.ruta(), "RARA", defs, {}, SistemaArchivos::real());
    DbfTable t = DbfTable::open(dir.ruta(), "RARA", Access::Exclusive, SistemaArchivos::real());
    for (const auto& fila : filas) {
      t.append();
      for (std::size_t i = 0; i < fila.size(); ++i) t.setText(campos[i].first, fila[i]);
      t.post();
    }
    t.close();
    std::string bytes = leerArchivo(dbf);
    const std::size_t kTipo = 68 + 32;  // level-7 header, then the type at 32 in each descriptor
    for (std::size_t i = 0; i < tipos.size(); ++i) bytes[kTipo + 48 * i] = tipos[i];
    escribirArchivo(dbf, bytes);
  }
  void borrar(std::size_t fila) {  // 1-based
    std::string bytes = leerArchivo(dbf);
    const std::size_t cabecera = std::uint8_t(bytes[8]) | std::uint8_t(bytes[9]) << 8;
    const std::size_t registro = std::uint8_t(bytes[10]) | std::uint8_t(bytes[11]) << 8;
    bytes[cabecera + (fila - 1) * registro] = '*';
    escribirArchivo(dbf, bytes);
  }
};

TEST(CliTabla, CadaClaseDeValorEnLosTresFormatos) {
  // Text in Windows-1252 with a comma, quotes and a line break; a date and one that is not;
  // a number and an overflow; a memo block and none; a type this engine does not decode.
  TablaRara t({{"NOMBRE", 12}, {"FECHA", 8}, {"CANT", 5}, {"NOTA", 10}, {"RARO", 2}}, "CDNMY",
              {{"P\xE9rez, \"Pe\"", "20240229", "  -12", "0000000007", "\x01\xFF"},
               {"a\r\nb", "20230229", "*****", "0000000000", "  "},
               {"borrada", "", "", "", ""},
               {"", "", "", "", ""}});
  t.borrar(3);
  struct Caso {
    const char* opcion;
    std::string salida;
  };
  const Caso casos[] = {
      {"--json",
       "{\"resultado\":\"finalizado\",\"archivo\":" + json::cadena(t.dbf.string()) +
           ",\"nivel\":7,\"version\":4,\"borradas\":1,\"campos\":["
           R"({"nombre":"NOMBRE","tipo":"C","ancho":12,"decimales":0},{"nombre":"FECHA","tipo":"D","ancho":8,"decimales":0},)"
           R"({"nombre":"CANT","tipo":"N","ancho":5,"decimales":0},{"nombre":"NOTA","tipo":"M","ancho":10,"decimales":0},)"
           R"({"nombre":"RARO","tipo":"Y","ancho":2,"decimales":0}],"filas":[)"
           "\n[\"Pérez, \\\"Pe\\\"\",\"2024-02-29\",-12,\"(memo)\",\"0x01FF\"],"
           "\n[\"a\\r\\nb\",\"(no válido: 20230229)\",\"(no válido: *****)\",null,\"0x2020\"],"
           "\n[null,null,null,null,\"0x2020\"]\n]}\n"},
      {"--csv",
       "NOMBRE,FECHA,CANT,NOTA,RARO\r\n"
       "\"Pérez, \"\"Pe\"\"\",2024-02-29,-12,(memo),0x01FF\r\n"
       "\"a\r\nb\",(no válido: 20230229),(no válido: *****),,0x2020\r\n"
       ",,,,0x2020\r\n"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.opcion);
    const ResultadoCli r = ordenCli({"tabla", t.dbf.string(), c.opcion});
    EXPECT_EQ(r.estado, 0) << r.err;
    EXPECT_EQ(r.out, c.salida);
  }
  // For people, a line break inside a value must not start a new row.
  const ResultadoCli texto = ordenCli({"tabla", t.dbf.string()});
  EXPECT_TRUE(tiene(texto.out,
                    "\nFila  NOMBRE       FECHA                                CANT  NOTA    RARO\n"
                    "   1  Pérez, \"Pe\"  2024-02-29                            -12  (memo)  0x01FF\n"
                    "   2  a??b         (no válido: 20230229)  (no válido: *****)          0x2020\n"
                    "   4                                                                  0x2020\n"))
      << texto.out;
  EXPECT_TRUE(tiene(texto.out, "Filas: 3 (y 1 borradas, que no se muestran)\n")) << texto.out;
}

// Bad tables: the message names the file and says what is wrong; nothing around it changes.
struct Mala {
  const char* nombre;
  std::function<fs::path(const fs::path& dir)> preparar;  // gives the path to list
  int estado;
  std::string dice;  // after "{archivo}", the path given
};

std::string cabeceraDeCountses() { return leerDato(kFix / "level7-tdbf7-numeric/COUNTSES.DBF"); }

const std::vector<Mala>& malas() {
  static const std::vector<Mala> m = {
      {"no existe", [](const fs::path& d) { return d / "NOHAY.DBF"; }, 3, "No existe la tabla {archivo}"},
      {"una carpeta", [](const fs::path& d) {
         fs::create_directories(d / "CARPETA.DBF");
         return d / "CARPETA.DBF";
       }, 1, "La tabla {archivo} es una carpeta, no un archivo"},
      {"vacia", [](const fs::path& d) {
         escribirArchivo(d / "VACIA.DBF", "");
         return d / "VACIA.DBF";
       }, 1, "La tabla {archivo} está dañada: el archivo es más corto que una cabecera dBase"},
      {"cabecera truncada", [](const fs::path& d) {
         escribirArchivo(d / "CORTA.DBF", cabeceraDeCountses().substr(0, 100));
         return d / "CORTA.DBF";
       }, 1, "La tabla {archivo} está dañada: la cabecera dice medir 165 bytes y el archivo tiene 100"},
      {"filas truncadas", [](const fs::path& d) {
         escribirArchivo(d / "FILAS.DBF", cabeceraDeCountses().substr(0, 165 + 2 * 22 + 5));
         return d / "FILAS.DBF";
       }, 1, "La tabla {archivo} está dañada: la cabecera cuenta 5 registros y el archivo solo tiene datos para 2"},
      // Past the first 64 KiB the header is read alone: the count is checked against the size.
      {"filas de más en un archivo grande", [](const fs::path& d) {
         std::string bytes = cabeceraDeCountses().substr(0, 165);
         bytes[4] = char(0xA0), bytes[5] = char(0x86), bytes[6] = char(0x01), bytes[7] = 0;  // 100000
         escribirArchivo(d / "GRANDE.DBF", bytes + std::string(70000, ' '));
         return d / "GRANDE.DBF";
       }, 1, "La tabla {archivo} está dañada: la cabecera cuenta 100000 registros y el archivo solo tiene datos para 3181"},
      {"todo ceros", [](const fs::path& d) {
         escribirArchivo(d / "CEROS.DBF", std::string(4096, '\0'));
         return d / "CEROS.DBF";
       }, 1, "La tabla {archivo} está dañada: versión dBase desconocida (0)"},
      // Files of another kind are told as such, by what they start with, not as damaged tables.
      {"un documento XML", [](const fs::path& d) {
         escribirArchivo(d / "CENTRO.DBF", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Centro/>\n");
         return d / "CENTRO.DBF";
       }, 1, "El archivo {archivo} no es una tabla dBase: empieza por «<?xml»"},
      {"un texto corto", [](const fs::path& d) {
         escribirArchivo(d / "NOTA.DBF", "Hola");
         return d / "NOTA.DBF";
       }, 1, "El archivo {archivo} no es una tabla dBase: empieza por «Hola»"},
      {"una palabra larga", [](const fs::path& d) {
         escribirArchivo(d / "LARGA.DBF", "NOMBRE;APELLIDOS;DEPARTAMENTO\r\n");
         return d / "LARGA.DBF";
       }, 1, "El archivo {archivo} no es una tabla dBase: empieza por «NOMBRE;APELLIDOS…»"},
      {"un XML en UTF-16", [](const fs::path& d) {
         escribirArchivo(d / "U16.DBF", std::string("\xFF\xFE<\0?\0x\0m\0l\0", 12));
         return d / "U16.DBF";
       }, 1, "El archivo {archivo} no es una tabla dBase: empieza por los bytes FF FE 3C 00 3F 00 78 00"},
      {"un zip", [](const fs::path& d) {
         escribirArchivo(d / "HOJA.DBF", std::string("PK\x03\x04\x14\0\x06\0\x08\0", 10) + std::string(200, 'x'));
         return d / "HOJA.DBF";
       }, 1, "El archivo {archivo} no es una tabla dBase: empieza por los bytes 50 4B 03 04 14 00 06 00"},
      // A dBase version byte followed by a date no writer puts there.
      {"byte de versión seguido de texto", [](const fs::path& d) {
         escribirArchivo(d / "TEXTO.DBF", "\x03" + std::string(100, 'a'));
         return d / "TEXTO.DBF";
       }, 1, "El archivo {archivo} no es una tabla dBase: empieza por los bytes 03 61 61 61 61 61 61 61"},
  };
  return m;
}

std::string conArchivo(std::string s, const fs::path& p) {
  const std::string clave = "{archivo}";
  s.replace(s.find(clave), clave.size(), p.string());
  return s;
}

TEST(CliTabla, TablasMalasDicenQueArchivoYQueLePasa) {
  for (const Mala& c : malas()) {
    for (const bool conJson : {false, true}) {
      SCOPED_TRACE(std::string(c.nombre) + (conJson ? " --json" : ""));
      CarpetaTemporal dir;
      const fs::path p = c.preparar(dir.ruta());
      const Instantanea antes = instantanea(dir.ruta());
      std::vector<std::string> args = {"tabla", p.string()};
      if (conJson) args.push_back("--json");
      const ResultadoCli r = ordenCli(args);
      EXPECT_EQ(r.estado, c.estado);
      EXPECT_EQ(r.err, conArchivo(c.dice, p) + "\n");
      const std::string json =
          "{\"resultado\":\"" + std::string(c.estado == 3 ? "sin_entrada" : "error") +
          "\",\"archivo\":" + json::cadena(p.string()) +
          ",\"mensaje\":" + json::cadena(conArchivo(c.dice, p)) + "}\n";
      EXPECT_EQ(r.out, conJson ? json : "");
      EXPECT_EQ(instantanea(dir.ruta()), antes);
    }
  }
}

#ifndef _WIN32
// Exclusive use by another program stops the listing; shared use (another reader) does not,
// and the listing takes nothing from it: no write, no index made or changed.
TEST(CliTabla, UnaTablaRetenidaPorOtroPrograma) {
  CarpetaTemporal dir;
  for (const char* f : {"COUNTSES.DBF", "COUNTSES.mdx"})
    escribirArchivo(dir / f, leerDato(kFix / "level7-tdbf7-numeric" / f));
  const fs::path dbf = dir / "COUNTSES.DBF";
  const Instantanea antes = instantanea(dir.ruta());
  {
    auto soltar = retenerTabla(dir.ruta(), "COUNTSES", Access::Exclusive);
    const ResultadoCli r = ordenCli({"tabla", dbf.string()});
    soltar();
    EXPECT_EQ(r.estado, 5) << "in use: try again later";
    EXPECT_EQ(r.err, "La tabla " + dbf.string() + " está en uso por otro programa\n");
  }
  {
    auto soltar = retenerTabla(dir.ruta(), "COUNTSES", Access::Shared);
    const ResultadoCli r = ordenCli({"tabla", dbf.string(), "--csv"});
    EXPECT_TRUE(DbfTable::isHeldByOther(dbf)) << "the other reader still holds it";
    soltar();
    EXPECT_EQ(r.estado, 0) << r.err;
    EXPECT_EQ(r.out, "DURACION,NSES\r\n50,3\r\n55,1\r\n60,12\r\n65,1\r\n70,3\r\n");
  }
  EXPECT_EQ(instantanea(dir.ruta()), antes);
  EXPECT_FALSE(DbfTable::isHeldByOther(dbf)) << "the listing keeps no lock";
}
#endif

TEST(CliTabla, Opciones) {
  const std::string nums = (kFix / "level7-tdbf-debian/NUMS.DBF").string();
  struct Caso {
    std::vector<std::string> args;
    int estado;
    std::string dice;  // in stderr when it fails, in stdout otherwise
  };
  const Caso casos[] = {
      {{"TABLA", nums}, 0, "Filas: 5\n"},
      {{"Tabla", nums, "--json"}, 0, "{\"resultado\":\"finalizado\","},
      {{"tabla", nums, "--csv", "--json"}, 2, "Las opciones --csv y --json no se pueden usar juntas."},
      {{"tabla", nums, "--json", "--json"}, 2, "Opción repetida: --json"},
      {{"tabla", nums, "--csv", "--csv"}, 2, "Opción repetida: --csv"},
      {{"tabla", nums, "--CSV"}, 2, "Opción desconocida: --CSV"},
      {{"tabla"}, 2, "Falta el fichero de la tabla."},
      {{"tabla", nums, nums}, 2, "Sobra el argumento: " + nums},
      {{"tabla", nums, "--carpeta", "/tmp"}, 2, "La opción --carpeta no sirve con tabla."},
      {{"tabla", nums, "--comprobar"}, 2, "La opción --comprobar no sirve con tabla."},
      {{"exportar", "centro.xml", "--csv"}, 2, "La opción --csv solo sirve con tabla."},
      {{"tabla", nums, "--help"}, 0, "transorvant-cli tabla FICHERO.DBF [--csv | --json]"},
      {{"tabla", nums, "--help"}, 0, "lleva delante un apóstrofo (')"},
      {{"tabla", "--version"}, 0, "transorvant-cli 1."},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const ResultadoCli r = ordenCli(c.args);
    EXPECT_EQ(r.estado, c.estado) << r.err;
    EXPECT_TRUE(tiene(c.estado == 0 ? r.out : r.err, c.dice)) << r.out << r.err;
    if (c.estado == 2) {
      EXPECT_TRUE(tiene(r.err, "transorvant-cli --help")) << r.err;
    }
  }
}

// Every JSON string is UTF-8: a bad sequence becomes one U+FFFD as far as it went; valid
// text, the rarest code points included, passes as it is.
TEST(CliTabla, LasCadenasJsonSonSiempreUtf8) {
  const std::string f = "\xEF\xBF\xBD";  // U+FFFD
  struct Caso {
    std::string bytes, json;
  };
  const Caso casos[] = {
      {"", R"("")"},
      {"a\"b\\c\n\r\t\x01\x1F", R"("a\"b\\c\n\r\t\u0001\u001f")"},
      {"P\xC3\xA9rez \xE2\x82\xAC \xF0\x9F\x98\x80", "\"P\xC3\xA9rez \xE2\x82\xAC \xF0\x9F\x98\x80\""},
      {"\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF\xF4\x8F\xBF\xBF", "\"\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF\xF4\x8F\xBF\xBF\""},
      {"N\xFF.DBF", "\"N" + f + ".DBF\""},
      {"\x80", "\"" + f + "\""},                            // a continuation byte alone
      {"\xC0\x80", "\"" + f + f + "\""},                     // C0 never leads
      {"\xC1\xBF", "\"" + f + f + "\""},
      {"\xE0\x80\xAF", "\"" + f + "\""},                     // overlong '/'
      {"\xF0\x80\x80\x80", "\"" + f + "\""},                 // overlong NUL
      {"\xED\xA0\x80", "\"" + f + "\""},                     // a surrogate
      {"\xED\xBF\xBF", "\"" + f + "\""},
      {"\xF4\x90\x80\x80", "\"" + f + "\""},                 // above U+10FFFF
      {"\xF5\x80", "\"" + f + f + "\""},
      {"\xE2\x82", "\"" + f + "\""},                         // cut short at the end
      {"\xE2\x82" "A\xC3", "\"" + f + "A" + f + "\""},
      {"\xF0\x9F\x98\"", "\"" + f + "\\\"\""},               // cut short by a quote
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(json::cadena(c.bytes), c.json);
  }
}

// CSV opened in a spreadsheet: a text that begins like a formula gets an apostrophe first,
// then the quotes RFC 4180 asks for; a number is left as it is, and JSON and the text for
// people show the text unchanged.
TEST(CliTabla, ElCsvNoDejaFormulasParaLaHojaDeCalculo) {
  struct Caso {
    std::string texto, celda;
  };
  const Caso casos[] = {
      {"=1+2", "'=1+2"},     {"+A1", "'+A1"},       {"-B", "'-B"},
      {"@SUM(A1)", "'@SUM(A1)"}, {"\tX", "'\tX"},   {"\rX", "\"'\rX\""},
      {"=A,B", "\"'=A,B\""}, {"=\"x\"", "\"'=\"\"x\"\"\""}, {"a=b", "a=b"},
      {"'x", "'x"},          {"X-1", "X-1"},        {"", ""},
  };
  std::vector<std::vector<std::string>> filas;
  for (const Caso& c : casos) filas.push_back({c.texto, "  -12"});
  TablaRara t({{"XTEXTO", 12}, {"NUM", 5}}, "CN", filas);
  std::string bytes = leerArchivo(t.dbf);
  bytes[68] = '=';  // the first field's name, as a writer may have stored it
  escribirArchivo(t.dbf, bytes);

  std::string csv = "'=TEXTO,NUM\r\n";
  std::vector<std::string> json;
  for (const Caso& c : casos) {
    csv.append(c.celda).append(",-12\r\n");
    json.push_back(std::string("[").append(c.texto.empty() ? "null" : json::cadena(c.texto)).append(",-12]"));
  }
  const ResultadoCli r = ordenCli({"tabla", t.dbf.string(), "--csv"});
  EXPECT_EQ(r.estado, 0) << r.err;
  EXPECT_EQ(r.out, csv);
  const ResultadoCli j = ordenCli({"tabla", t.dbf.string(), "--json"});
  EXPECT_EQ(filasJson(j.out), json);
  EXPECT_TRUE(tiene(j.out, R"({"nombre":"=TEXTO",)")) << j.out;
  const ResultadoCli texto = ordenCli({"tabla", t.dbf.string()});
  EXPECT_TRUE(tiene(texto.out, "\n   1  =1+2      -12\n")) << texto.out;
}

#ifndef _WIN32
// UTF-8 as iconv reads it, which knows nothing of this program's decoder.
bool utf8Estricto(std::string s) {
  iconv_t cd = iconv_open("UTF-32LE", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string salida(4 * s.size() + 4, '\0');
  char* in = s.data();
  char* out = salida.data();
  std::size_t quedan = s.size(), libre = salida.size();
  const bool ok = iconv(cd, &in, &quedan, &out, &libre) != static_cast<std::size_t>(-1) && quedan == 0;
  iconv_close(cd);
  return ok;
}

// A name with a byte that is not UTF-8 (Linux allows any): the answer is still UTF-8, with
// U+FFFD in "archivo" and the exact bytes beside it; a table and an error alike.
TEST(CliTabla, UnNombreQueNoEsUtf8DaJsonEnUtf8) {
  for (const std::string& malo : {std::string("\xC3\xB1\xFF"), std::string("\xC0\x80")})
    ASSERT_FALSE(utf8Estricto("a" + malo)) << "the check itself must refuse bad UTF-8";
  CarpetaTemporal dir;
  const std::string carpeta = dir.ruta().string();  // ASCII
  const std::string nums = leerDato(kFix / "level7-tdbf-debian/NUMS.DBF");
  struct Caso {
    std::string nombre, contenido;
    int estado;
    std::string empieza;  // the answer's start
  };
  const std::string f = "\xEF\xBF\xBD";
  const Caso casos[] = {
      {"N\xFF\\A.DBF", nums, 0,
       "{\"resultado\":\"finalizado\",\"archivo\":\"" + carpeta + "/N" + f + "\\\\A.DBF\",\"archivo_bytes\":\"" +
           carpeta + "/N\\\\xFF\\\\x5CA.DBF\",\"nivel\":7,"},
      {"\xC3\x91.DBF", nums, 0, "{\"resultado\":\"finalizado\",\"archivo\":\"" + carpeta + "/\xC3\x91.DBF\",\"nivel\":7,"},
      {"V\xFF.DBF", "", 1, "{\"resultado\":\"error\",\"archivo\":\"" + carpeta + "/V" + f + ".DBF\",\"mensaje\":\"La tabla "},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::PrintToString(c.nombre));
    const fs::path p = dir / c.nombre;
    escribirArchivo(p, c.contenido);
    const ResultadoCli r = ordenCli({"tabla", p.string(), "--json"});
    EXPECT_EQ(r.estado, c.estado) << r.err;
    EXPECT_TRUE(utf8Estricto(r.out)) << r.out;
    EXPECT_EQ(r.out.rfind(c.empieza, 0), 0u) << r.out;
  }
}

// The order run in a child process, so that a listing that would hang or fill the memory
// fails the test instead of stopping it: the child is killed past kLimite or past kMemoriaKb
// of resident memory.
constexpr long kMemoriaKb = 200 * 1024;
constexpr auto kLimite = std::chrono::seconds(30);

struct EnHijo {
  std::optional<int> estado;  // nothing when it had to be killed
  std::string out, err;
  long picoKb = 0;  // its peak resident memory
};

long residenteKb(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  for (std::string linea; std::getline(f, linea);)
    if (linea.rfind("VmRSS:", 0) == 0) return std::atol(linea.c_str() + 6);
  return 0;
}

// What it printed is left in `dir`.
EnHijo enHijo(const std::vector<std::string>& args, const fs::path& dir) {
  const pid_t pid = fork();
  if (pid == 0) {
    const ResultadoCli r = ordenCli(args);
    escribirArchivo(dir / "salida.txt", r.out);
    escribirArchivo(dir / "errores.txt", r.err);
    _exit(r.estado);
  }
  EnHijo h;
  const auto fin = std::chrono::steady_clock::now() + kLimite;
  int estado = 0;
  struct rusage uso {};
  for (;;) {
    if (wait4(pid, &estado, WNOHANG, &uso) == pid) {
      h.estado = WIFEXITED(estado) ? WEXITSTATUS(estado) : 128 + WTERMSIG(estado);
      break;
    }
    if (residenteKb(pid) > kMemoriaKb || std::chrono::steady_clock::now() > fin) {
      kill(pid, SIGKILL);
      wait4(pid, &estado, 0, &uso);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  h.picoKb = uso.ru_maxrss;
  h.out = leerArchivo(dir / "salida.txt");
  h.err = leerArchivo(dir / "errores.txt");
  return h;
}

// A pipe would hold the open until a writer came, a device would be read for ever: both are
// refused before they are opened, through a link too.
TEST(CliTabla, LoQueNoEsUnArchivoNormalSeRechazaEnSeguida) {
  struct Caso {
    const char* nombre;
    std::function<fs::path(const fs::path& dir)> preparar;
  };
  const Caso casos[] = {
      {"una tubería", [](const fs::path& d) {
         if (mkfifo((d / "TUBO.DBF").c_str(), 0644) != 0) ADD_FAILURE() << "mkfifo";
         return d / "TUBO.DBF";
       }},
      {"un dispositivo", [](const fs::path&) { return fs::path("/dev/null"); }},
      {"un enlace a /dev/zero", [](const fs::path& d) {
         fs::create_symlink("/dev/zero", d / "CERO.DBF");
         return d / "CERO.DBF";
       }},
  };
  for (const Caso& c : casos) {
    for (const char* opcion : {"--csv", "--json"}) {
      SCOPED_TRACE(std::string(c.nombre) + " " + opcion);
      CarpetaTemporal dir;
      const fs::path p = c.preparar(dir.ruta());
      const EnHijo h = enHijo({"tabla", p.string(), opcion}, dir.ruta());
      if (!h.estado) {
        ADD_FAILURE() << "killed: still listing after " << kLimite.count() << " s or past " << kMemoriaKb
                      << " kB";
        continue;
      }
      EXPECT_EQ(*h.estado, 1);
      EXPECT_EQ(h.err, "La tabla " + p.string() + " no es un archivo normal\n");
    }
  }
}

// A one-row table at the start of a 2 GiB file (sparse: no disk is used): only the header and
// the row it counts are read, so memory does not grow with the file.
TEST(CliTabla, UnaTablaAlPrincipioDeUnArchivoEnormeSeLeeSinCargarlo) {
  TablaRara t({{"NOMBRE", 10}}, "C", {{"Ana"}});
  fs::resize_file(t.dbf, std::uintmax_t(2) << 30);
  const EnHijo h = enHijo({"tabla", t.dbf.string(), "--csv"}, t.dir.ruta());
  ASSERT_TRUE(h.estado.has_value()) << "killed: still listing after " << kLimite.count() << " s or past "
                                    << kMemoriaKb << " kB";
  EXPECT_EQ(*h.estado, 0) << h.err;
  EXPECT_LT(h.picoKb, kMemoriaKb);
  EXPECT_EQ(h.out, "NOMBRE\r\nAna\r\n");
}
#endif

}  // namespace

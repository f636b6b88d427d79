// transorvant-cli for scripts: order words in any case, --version, repeated options, the
// strict exit status, paths named in text and JSON, the missing SOLUC named, and the solved
// week's pages written with --horario.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "apoyo/carpeta_temporal.h"
#include "apoyo/mundo_solucion.h"
#include "apoyo/orden_cli.h"
#include "base/bloqueo_carpeta.h"
#include "cli/json.h"

namespace fs = std::filesystem;
using namespace tov;
using namespace tov::prueba;

namespace {

// True when parte occurs anywhere in texto; an empty parte is always found, since find("") returns
// 0.
bool tiene(const std::string& texto, const std::string& parte) {
  return texto.find(parte) != std::string::npos;
}

// One row of kCasos: its name for SCOPED_TRACE, the expected exit status, and two functions that
// get the same fresh MundoSolucion.
struct Caso {
  const char* nombre;
  // Called before the command runs, so besides building the words it may change the world first,
  // as the cases that remove SOLUC.DBF or write a plain file do.
  std::function<std::vector<std::string>(MundoSolucion&)> args;
  int estado;
  // Runs after the status check, with the world still alive, so it can look at the files the run
  // left behind.
  std::function<void(MundoSolucion&, const ResultadoCli&)> comprobar;
};

// A lesson of 1A with P1 in A1 on Monday's first session, and one whose group is unknown.
const std::vector<FilaSoluc> kSolucConUnaFilaPerdida = {
    {"MAT", "CCM", "1", "1", "1A", "P1", "A1"}, {"MAT", "CCM", "1", "2", "9Z", "P1", "A1"}};

// Builds "importar <xml> --carpeta <trabajo>" and appends the extra words in the order given;
// importar(m, {"--json"}) gives five words.
std::vector<std::string> importar(MundoSolucion& m, std::vector<std::string> mas) {
  std::vector<std::string> a = {"importar", m.xml.string(), "--carpeta", m.trabajo.string()};
  a.insert(a.end(), mas.begin(), mas.end());
  return a;
}

// Every row runs against two SOLUC rows, the second with the unknown group 9Z. That discarded row
// is why --estricto gives 4, why the JSON has a "no_escritos" warning, and why the report names
// "Fila 2 de SOLUC".
const Caso kCasos[] = {
    {"la orden en mayúsculas", [](MundoSolucion& m) {
       auto a = importar(m, {});
       // Only the order word changes case; the path and option words stay as importar builds them.
       a[0] = "IMPORTAR";
       return a;
     }, 0, [](MundoSolucion& m, const ResultadoCli&) { EXPECT_TRUE(fs::exists(m.resultado)); }},
    {"--version", [](MundoSolucion&) { return std::vector<std::string>{"--version"}; }, 0,
     [](MundoSolucion&, const ResultadoCli& r) { EXPECT_EQ(r.out.rfind("transorvant-cli 1.", 0), 0u) << r.out; }},
    {"una opción repetida", [](MundoSolucion& m) { return importar(m, {"--json", "--json"}); }, 2,
     [](MundoSolucion& m, const ResultadoCli& r) {
       // A repeated option is a usage error (2) caught before any work, so no result document
       // appears.
       EXPECT_TRUE(tiene(r.err, "Opción repetida: --json")) << r.err;
       EXPECT_FALSE(fs::exists(m.resultado));
     }},
    {"--horario con exportar", [](MundoSolucion& m) {
       // No --carpeta is given: --horario must be refused as a usage error naming the option,
       // whatever the work folder holds.
       return std::vector<std::string>{"exportar", m.xml.string(), "--horario", (m.tmp / "h").string()};
     }, 2, [](MundoSolucion&, const ResultadoCli& r) { EXPECT_TRUE(tiene(r.err, "--horario")) << r.err; }},
    {"datos no escritos sin --estricto", [](MundoSolucion& m) { return importar(m, {}); }, 0,
     [](MundoSolucion&, const ResultadoCli&) {}},
    {"datos no escritos con --estricto", [](MundoSolucion& m) { return importar(m, {"--estricto"}); }, 4,
     [](MundoSolucion& m, const ResultadoCli&) { EXPECT_TRUE(fs::exists(m.resultado)) << "the run completed"; }},
    {"el texto nombra la carpeta y el documento escrito", [](MundoSolucion& m) { return importar(m, {}); }, 0,
     [](MundoSolucion& m, const ResultadoCli& r) {
       // Both expected lines end in "\n", so the path must end the line and cannot be a prefix of
       // a longer path.
       EXPECT_TRUE(tiene(r.out, "Carpeta de trabajo: " + m.trabajo.string() + "\n")) << r.out;
       EXPECT_TRUE(tiene(r.out, "Documento escrito: " + m.resultado.string() + "\n")) << r.out;
     }},
    {"el JSON da claves estables, niveles y filas", [](MundoSolucion& m) { return importar(m, {"--json"}); }, 0,
     [](MundoSolucion& m, const ResultadoCli& r) {
       // json::cadena gives the quoted and escaped form, so the check also holds for paths with
       // backslashes or non-ASCII bytes.
       EXPECT_TRUE(tiene(r.out, "\"resultado_xml\":" + json::cadena(m.resultado.string()))) << r.out;
       // soluc is 2, both rows of kSolucConUnaFilaPerdida, the discarded one included.
       EXPECT_TRUE(tiene(r.out, "\"tablas\":{\"soluc\":2,\"clases\":1,\"tareas\":0}")) << r.out;
       // The discarded row is a warning object. Its "fila" is 2, the 1-based position of the 9Z
       // row, and closes the object.
       EXPECT_TRUE(tiene(r.out, "{\"nivel\":\"no_escritos\",\"tipo\":\"fila_descartada\",")) << r.out;
       EXPECT_TRUE(tiene(r.out, "\"fila\":2}")) << r.out;
     }},
    {"falta SOLUC y se nombra", [](MundoSolucion& m) {
       // SOLUC.DBF is removed after m.soluc wrote it. The full missing path must appear on stderr
       // and under the JSON key "falta".
       fs::remove(m.trabajo / "SOLUC.DBF");
       return importar(m, {"--json"});
     }, 3, [](MundoSolucion& m, const ResultadoCli& r) {
       EXPECT_TRUE(tiene(r.err, (m.trabajo / "SOLUC.DBF").string())) << r.err;
       EXPECT_TRUE(tiene(r.out, "\"falta\":" + json::cadena((m.trabajo / "SOLUC.DBF").string()))) << r.out;
     }},
    {"unas páginas que no se pueden escribir no deshacen el documento", [](MundoSolucion& m) {
       // A plain file at tmp/archivo makes tmp/archivo/horario impossible to create as a folder,
       // so writing the pages fails.
       escribirArchivo(m.tmp / "archivo", "no es una carpeta");
       return importar(m, {"--horario", (m.tmp / "archivo" / "horario").string(), "--json"});
     }, 0, [](MundoSolucion& m, const ResultadoCli& r) {
       // Status 0 without --estricto: the failed pages are only a warning, and the JSON then has
       // no "horario" key pointing to them.
       EXPECT_TRUE(fs::exists(m.resultado)) << "the document is written before the pages";
       EXPECT_TRUE(tiene(r.out, "\"tipo\":\"horario_no_escrito\"")) << r.out;
       EXPECT_FALSE(tiene(r.out, "\"horario\":")) << "no pages to point to";
     }},
    {"y con --estricto cuentan como no escritas", [](MundoSolucion& m) {
       // The world always has a discarded row, so status 4 alone would come even if the pages were
       // written; the message checked below is what ties this case to the pages.
       escribirArchivo(m.tmp / "archivo", "no es una carpeta");
       return importar(m, {"--horario", (m.tmp / "archivo" / "horario").string(), "--estricto"});
     }, 4, [](MundoSolucion& m, const ResultadoCli& r) {
       EXPECT_TRUE(fs::exists(m.resultado));
       // Stdout and stderr are joined, so the check holds whichever stream carries the sentence.
       EXPECT_TRUE(tiene(r.out + r.err, "Las páginas del horario no se han escrito en " +
                                            (m.tmp / "archivo" / "horario").string())) << r.out << r.err;
     }},
    {"--informe guarda el informe completo", [](MundoSolucion& m) {
       return importar(m, {"--informe", (m.tmp / "informe.txt").string()});
     }, 0, [](MundoSolucion& m, const ResultadoCli&) {
       // The report file holds the per-row line for the discarded 9Z row, which the console may
       // summarise.
       EXPECT_TRUE(tiene(leerArchivo(m.tmp / "informe.txt"), "Fila 2 de SOLUC no escrita"));
     }},
};

// Each case gets its own MundoSolucion, so a file removed or written by one case never reaches the
// next.
TEST(CliOpciones, TablaDeCasos) {
  for (const Caso& c : kCasos) {
    SCOPED_TRACE(c.nombre);
    MundoSolucion m;
    m.soluc(kSolucConUnaFilaPerdida);
    // c.args runs first and may change the world; only then does the command run.
    const ResultadoCli r = ordenCli(c.args(m));
    EXPECT_EQ(r.estado, c.estado) << r.out << r.err;
    c.comprobar(m, r);
  }
}

// What stops a run, as scripts are told it: a folder held by another conversion is "try again
// later" (5); a table the run needs that is missing is "no input" (3), as a missing document
// is, and the missing file is named in a sentence of its own.
TEST(CliOpciones, EnUsoYEntradasQueFaltan) {
  {
    MundoSolucion m;
    m.soluc(kSolucConUnaFilaPerdida);
    // The lock is held over the work folder while the command runs, as another conversion would
    // hold it.
    BloqueoCarpeta otra(m.trabajo);
    const ResultadoCli r = ordenCli(importar(m, {"--json"}));
    EXPECT_EQ(r.estado, 5) << r.err;
    // rfind(x, 0) == 0 means the output starts with x: "resultado" is the first key of the answer.
    EXPECT_EQ(r.out.rfind("{\"resultado\":\"en_uso\",", 0), 0u) << r.out;
    EXPECT_TRUE(tiene(r.err, "está en uso por otra conversión")) << r.err;
  }
  {
    MundoSolucion m;
    m.soluc(kSolucConUnaFilaPerdida);
    // A table other than SOLUC is missing: still status 3 with the path under "falta", and no
    // result document is written.
    fs::remove(m.trabajo / "GRUPOST.DBF");
    const ResultadoCli r = ordenCli(importar(m, {"--json"}));
    EXPECT_EQ(r.estado, 3) << r.err;
    EXPECT_EQ(r.out.rfind("{\"resultado\":\"sin_entrada\",", 0), 0u) << r.out;
    EXPECT_TRUE(tiene(r.out, "\"falta\":" + json::cadena((m.trabajo / "GRUPOST.DBF").string()))) << r.out;
    EXPECT_FALSE(fs::exists(m.resultado));
  }
  {
    MundoSolucion m;  // no SOLUC
    const ResultadoCli r = ordenCli(importar(m, {}));
    EXPECT_EQ(r.estado, 3);
    // The whole of stderr is compared: one sentence, the path, one newline and nothing else.
    EXPECT_EQ(r.err, "No existe archivo XML o Solución. Falta el archivo " + (m.trabajo / "SOLUC.DBF").string() + "\n");
  }
}

TEST(CliOpciones, ElHorarioMarcaLasDoblesColocaciones) {
  MundoSolucion m;
  // P1 placed twice on Monday's first session, in 1A and in 2B.
  m.soluc({{"MAT", "CCM", "1", "1", "1A", "P1", "A1"}, {"MAT", "CCM", "1", "1", "2B", "P1", ""},
           {"LEN", "CCM", "1", "2", "1A", "P2", "A1"}});
  const fs::path paginas = m.tmp / "horario";
  // --comprobar is a dry run. Pages still come from it, and the double placement is reported
  // without failing the run (status 0).
  const ResultadoCli r = ordenCli(importar(m, {"--horario", paginas.string(), "--comprobar"}));
  ASSERT_EQ(r.estado, 0) << r.err;
  EXPECT_TRUE(tiene(r.out, "Horario: " + (paginas / "index.html").string())) << r.out;
  for (const char* p : {"index.html", "grupos.html", "profesores.html", "aulas.html"})
    EXPECT_TRUE(fs::exists(paginas / p)) << p;
  const std::string indice = leerArchivo(paginas / "index.html");
  // "(1)" counts the one teacher-session clash, and both SOLUC rows involved, 1 and 2, are listed.
  EXPECT_TRUE(tiene(indice, "Dobles colocaciones (1)")) << indice;
  EXPECT_TRUE(tiene(indice, "Fila 1 de SOLUC")) << indice;
  EXPECT_TRUE(tiene(indice, "Fila 2 de SOLUC")) << indice;
  EXPECT_TRUE(tiene(leerArchivo(paginas / "profesores.html"), "⚠ conflicto"));
  EXPECT_FALSE(fs::exists(m.resultado)) << "a dry run writes no result document";
}

}  // namespace

#ifndef _WIN32  // the default work folder lives in a Wine prefix only on Linux
TEST(CliOpciones, UnPrefijoDeWineQueNoExistiaSeAvisaUnaVez) {
  CarpetaTemporal tmp;
  // An unset WINEPREFIX is saved as the empty string, and the empty string restores it as unset.
  const std::string antes = std::getenv("WINEPREFIX") ? std::getenv("WINEPREFIX") : "";
  // The prefix points at a folder that does not exist yet, inside the temporary folder.
  setenv("WINEPREFIX", (tmp / "prefijo").c_str(), 1);
  const std::string xml = std::string(TOV_DATOS) + "/ies_ejemplo.xml";
  // No --carpeta is given, so both runs use the default work folder under that prefix.
  const ResultadoCli primera = ordenCli({"exportar", xml, "--json"});
  const ResultadoCli segunda = ordenCli({"exportar", xml, "--json"});
  // The variable is restored before the checks, so later tests see the value it had.
  if (antes.empty()) unsetenv("WINEPREFIX"); else setenv("WINEPREFIX", antes.c_str(), 1);
  EXPECT_EQ(primera.estado, 0) << primera.err;
  EXPECT_TRUE(tiene(primera.out, "\"tipo\":\"prefijo_wine_nuevo\"")) << primera.out;
  // The first run created the prefix, so the second finds it and gives no warning.
  EXPECT_FALSE(tiene(segunda.out, "prefijo_wine_nuevo")) << "the prefix exists now";
}
#endif

namespace {

// The folder the command runs in, for one test: paths given relative to it.
class CarpetaActual {
 public:
  // The previous folder is taken before the change, so the destructor can go back to it.
  explicit CarpetaActual(const fs::path& carpeta) : antes_(fs::current_path()) {
    fs::current_path(carpeta);
  }
  ~CarpetaActual() {
    std::error_code ec;
    // This error_code overload does not throw, so a failure to go back never throws from a
    // destructor.
    fs::current_path(antes_, ec);
  }
  // Copies are deleted so that only one object restores the folder.
  CarpetaActual(const CarpetaActual&) = delete;
  CarpetaActual& operator=(const CarpetaActual&) = delete;

 private:
  fs::path antes_;
};

// Paths given relative to where the command runs come back absolute, in text and in JSON,
// on every outcome; `{T}` stands for the folder the command ran in.
TEST(CliRutas, RelativePathsAreShownAbsolute) {
  struct Caso {
    const char* nombre;
    std::vector<std::string> args;
    int estado;
    // Expected fragments of stdout; "{T}" is replaced at check time with the folder the command
    // ran in.
    std::vector<std::string> enSalida;
  };
  // Every argument path is relative, so each expected absolute path can only come from joining it
  // with the current folder.
  const Caso casos[] = {
      {"exportar en texto",
       {"exportar", "datos/centro.xml", "--carpeta", "NUEVA", "--informe", "inf.txt"},
       0,
       {"Carpeta de trabajo: {T}/NUEVA\n", "Informe guardado en: {T}/inf.txt\n"}},
      {"exportar en JSON",
       {"exportar", "datos/centro.xml", "--carpeta", "NUEVA", "--json"},
       0,
       {"\"carpeta\":\"{T}/NUEVA\""}},
      {"importar en texto",
       {"importar", "datos/centro.xml", "--carpeta", "XCAMBIO", "--horario", "web"},
       0,
       {"Carpeta de trabajo: {T}/XCAMBIO\n", "Documento escrito: {T}/datos/ResultadoOrvantcentro.xml\n",
        "Horario: {T}/web/"}},
      {"importar en JSON",
       {"importar", "datos/centro.xml", "--carpeta", "XCAMBIO", "--horario", "web", "--json"},
       0,
       {"\"carpeta\":\"{T}/XCAMBIO\"", "\"resultado_xml\":\"{T}/datos/ResultadoOrvantcentro.xml\"",
        "\"horario\":\"{T}/web/"}},
      {"documento que falta",
       {"importar", "datos/otro.xml", "--carpeta", "XCAMBIO", "--json"},
       3,
       {"\"falta\":\"{T}/datos/otro.xml\""}},
      {"tabla que falta",
       {"tabla", "XCAMBIO/NADA.DBF", "--json"},
       3,
       {"\"archivo\":\"{T}/XCAMBIO/NADA.DBF\""}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    MundoSolucion m;
    m.soluc({{"MAT", "CLA", "1", "1", "1A", "P1", "A1"}});
    ResultadoCli s;
    fs::path aqui;
    {
      // The block ends before the checks, so the current folder is restored before them and before
      // m goes out of scope.
      CarpetaActual cambio(m.tmp.ruta());
      // Read after the change, as fs::current_path reports it, not as m.tmp.ruta() spells it.
      aqui = fs::current_path();
      s = ordenCli(c.args);
    }
    EXPECT_EQ(s.estado, c.estado) << s.err;
    for (std::string esperado : c.enSalida) {
      // "{T}/a/b" is the path aqui/a/b as the system writes it, escaped in JSON.
      const std::size_t en = esperado.find("{T}");
      // The path runs up to the closing quote in JSON, the newline in text, or the end of the
      // fragment. For "Horario: {T}/web/" it is the end.
      const std::size_t fin = std::min(esperado.find_first_of("\"\n", en), esperado.size());
      fs::path ruta = aqui;
      // resto is what follows "{T}". "{T}/NUEVA" gives "/NUEVA"; "{T}/web/" gives "/web/".
      const std::string resto = esperado.substr(en + 3, fin - en - 3);
      // The parts between slashes are joined with the system separator. For "/web/": i=1, j=4 adds
      // "web"; then i=5 equals the size and the loop ends. The trailing slash is dropped, and the
      // result still matches as a prefix of the pages' path.
      for (std::size_t i = 1; i < resto.size();) {
        const std::size_t j = std::min(resto.find('/', i), resto.size());
        ruta /= resto.substr(i, j - i);
        i = j + 1;
      }
      std::string texto = os::pathToUtf8(ruta);
      // Fragments that start with a quote are JSON. json::cadena escapes the path as the answer
      // does, backslashes doubled for example, and substr strips the quotes it adds.
      if (esperado[0] == '"') texto = json::cadena(texto).substr(1, json::cadena(texto).size() - 2);
      esperado.replace(en, fin - en, texto);
      // Found anywhere in stdout, since each fragment is only part of a line or of the JSON
      // object.
      EXPECT_NE(s.out.find(esperado), std::string::npos) << esperado << "\n" << s.out;
    }
  }
}

}  // namespace

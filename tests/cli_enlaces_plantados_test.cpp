// What someone who can write beside the program's files can plant there: a link, a folder or a
// FIFO at every name the program creates, and report paths that would overwrite the run's own
// files. Whatever is planted, nothing outside is written and nothing is followed.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "app/archivo_ini.h"
#include "apoyo/carpeta_temporal.h"
#include "apoyo/mundo_solucion.h"
#include "apoyo/orden_cli.h"
#include "base/bloqueo_carpeta.h"
#include "base/errores.h"
#include "base/informe.h"
#include "base/sistema_archivos.h"

namespace fs = std::filesystem;
using namespace tov;
using namespace tov::prueba;

namespace {

bool tiene(const std::string& texto, const std::string& parte) {
  return texto.find(parte) != std::string::npos;
}

const std::string kVictima = "lo que el usuario guarda fuera\n";

struct Plantado {
  const char* nombre;
  // Where the link goes, in the world.
  std::function<fs::path(MundoSolucion&)> donde;
  // What the program does there; returns what it printed, for the checks.
  std::function<ResultadoCli(MundoSolucion&)> hacer;
  int estado;
  bool quedaArchivo;  // the name then holds a regular file of the program's
};

std::vector<std::string> importar(MundoSolucion& m, std::vector<std::string> mas = {}) {
  std::vector<std::string> a = {"importar", m.xml.string(), "--carpeta", m.trabajo.string()};
  a.insert(a.end(), mas.begin(), mas.end());
  return a;
}

const Plantado kPlantados[] = {
    {"el documento de resultado", [](MundoSolucion& m) { return m.resultado; },
     [](MundoSolucion& m) { return ordenCli(importar(m)); }, 0, true},
    {"una página del horario", [](MundoSolucion& m) { return m.tmp / "horario" / "index.html"; },
     [](MundoSolucion& m) { return ordenCli(importar(m, {"--horario", (m.tmp / "horario").string()})); }, 0,
     true},
    {"el informe", [](MundoSolucion& m) { return m.tmp / "informe.txt"; },
     [](MundoSolucion& m) { return ordenCli(importar(m, {"--informe", (m.tmp / "informe.txt").string()})); }, 0,
     true},
    {"el archivo de estado", [](MundoSolucion& m) { return m.tmp / "Orvantis.ini"; },
     [](MundoSolucion& m) {
       escribirValorIni(m.tmp / "Orvantis.ini", "Transformadores", "Transformado", "1");
       return ResultadoCli{0, "", ""};
     },
     0, true},
    {"el bloqueo de la carpeta", [](MundoSolucion& m) { return m.trabajo / ".transorvant-bloqueo"; },
     [](MundoSolucion& m) { return ordenCli(importar(m, {"--json"})); }, 0, false},
    {"una tabla a medio escribir", [](MundoSolucion& m) { return m.tmp / "nueva.dbf"; },
     [](MundoSolucion& m) {
       // The one step that creates files: it refuses any name that is taken.
       try {
         SistemaArchivos::real().crearNuevo(m.tmp / "nueva.dbf", bytesDados("bytes"), m.tmp / "NUEVA.DBF");
         return ResultadoCli{0, "", ""};
       } catch (const ErrorArchivo& e) {
         return ResultadoCli{e.codigo() == std::errc::file_exists ? 17 : 1, "", e.what()};
       }
     },
     17, false},
};

class EnlacePlantado : public testing::TestWithParam<Plantado> {};

TEST_P(EnlacePlantado, LoDeFueraQuedaIntacto) {
  const Plantado& c = GetParam();
  for (bool colgante : {false, true}) {
    SCOPED_TRACE(colgante ? "enlace a un archivo que no existe" : "enlace a un archivo del usuario");
    MundoSolucion m;
    m.soluc({{"MAT", "CCM", "1", "1", "1A", "P1", "A1"}});
    const fs::path fuera = m.tmp / "fuera";
    fs::create_directories(fuera);
    const fs::path victima = fuera / "victima";
    if (!colgante) escribirArchivo(victima, kVictima);
    const fs::path nombre = c.donde(m);
    fs::create_directories(nombre.parent_path());
    fs::create_symlink(victima, nombre);

    const ResultadoCli r = c.hacer(m);
    EXPECT_EQ(r.estado, c.estado) << r.err << r.out;
    if (colgante) {
      EXPECT_FALSE(fs::exists(fs::symlink_status(victima))) << "nothing created through the link";
    } else {
      EXPECT_EQ(leerArchivo(victima), kVictima);
    }
    if (c.quedaArchivo) {
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(nombre)));
    }
    EXPECT_FALSE(tiene(r.err + r.out, ".tmp")) << "no message names a temporary file";
    for (const auto& e : fs::recursive_directory_iterator(m.tmp.ruta()))
      EXPECT_FALSE(esNombreTemporal(e.path().filename().string())) << e.path();
  }
}

INSTANTIATE_TEST_SUITE_P(Casos, EnlacePlantado, testing::ValuesIn(kPlantados),
                         [](const auto& i) { return "caso" + std::to_string(i.index); });

// The lock file's name is the converter's own: what stands there goes, as what it is, and the
// report says so; a conversion is never blamed for it.
TEST(BloqueoExtrano, SeRetiraYSeAvisa) {
  struct Caso {
    const char* nombre;
    std::function<void(const fs::path&)> plantar;
  };
  const Caso casos[] = {
      {"una carpeta", [](const fs::path& p) { fs::create_directory(p); }},
      {"una tubería", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
      {"un enlace a una carpeta", [](const fs::path& p) {
         fs::create_directory(p.parent_path() / "otra");
         fs::create_directory_symlink(p.parent_path() / "otra", p);
       }},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    MundoSolucion m;
    m.soluc({{"MAT", "CCM", "1", "1", "1A", "P1", "A1"}});
    c.plantar(m.trabajo / ".transorvant-bloqueo");
    const ResultadoCli r = ordenCli(importar(m, {"--json"}));
    EXPECT_EQ(r.estado, 0) << r.err;
    EXPECT_TRUE(tiene(r.out, "\"tipo\":\"escenario_extrano\"")) << r.out;
    EXPECT_FALSE(tiene(r.err, "otra conversión")) << r.err;
    EXPECT_FALSE(fs::exists(fs::symlink_status(m.trabajo / ".transorvant-bloqueo")));
    EXPECT_TRUE(fs::is_regular_file(m.resultado));
  }
}

// A lock file another user left behind (a kill or a power cut) in a folder everybody writes:
// nobody holds it, so the next user takes the folder. Where the folder does not let anyone
// but its owner remove it, the message names the file, its owner and what to do.
TEST(BloqueoAjeno, UnoQueNadieTieneSeSustituye) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as two users";
  for (bool pegajosa : {false, true}) {
    SCOPED_TRACE(pegajosa ? "carpeta con el bit pegajoso" : "carpeta compartida");
    CarpetaTemporal tmp;
    fs::permissions(tmp.ruta(), fs::perms::all);
    const fs::path carpeta = tmp / "XCAMBIO";
    fs::create_directory(carpeta);
    fs::permissions(carpeta, fs::perms::all | (pegajosa ? fs::perms::sticky_bit : fs::perms::none));
    // The old program's file: root's, 0644, left behind.
    escribirArchivo(carpeta / ".transorvant-bloqueo", "");
    fs::permissions(carpeta / ".transorvant-bloqueo",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    int tubo[2];
    ASSERT_EQ(::pipe(tubo), 0);
    const pid_t hijo = ::fork();
    ASSERT_GE(hijo, 0);
    if (hijo == 0) {
      ::close(tubo[0]);
      std::string mensaje = "tomada";
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) _exit(3);
      try {
        BloqueoCarpeta b(carpeta);
      } catch (const std::exception& e) {
        mensaje = e.what();
      }
      (void)!::write(tubo[1], mensaje.data(), mensaje.size());
      _exit(0);
    }
    ::close(tubo[1]);
    std::string mensaje;
    char buf[512];
    for (ssize_t n; (n = ::read(tubo[0], buf, sizeof buf)) > 0;) mensaje.append(buf, std::size_t(n));
    ::close(tubo[0]);
    int estado = 0;
    ::waitpid(hijo, &estado, 0);
    ASSERT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0);
    if (!pegajosa) {
      EXPECT_EQ(mensaje, "tomada");
    } else {
      EXPECT_TRUE(tiene(mensaje, (carpeta / ".transorvant-bloqueo").string())) << mensaje;
      EXPECT_TRUE(tiene(mensaje, "es de root")) << mensaje;
      EXPECT_TRUE(tiene(mensaje, "bórrelo")) << mensaje;
      EXPECT_FALSE(tiene(mensaje, "otra conversión")) << mensaje;
    }
  }
}

// A report path that is one of the run's own files is refused before anything is done.
TEST(InformePropio, SeRechazaAntesDeConvertir) {
  struct Caso {
    const char* nombre;
    std::function<fs::path(MundoSolucion&)> informe;
    const char* dice;
  };
  const Caso casos[] = {
      {"el documento", [](MundoSolucion& m) { return m.xml; }, "sobre el documento que se convierte"},
      {"el documento por otro camino",
       [](MundoSolucion& m) { return m.datos / ".." / "datos" / "centro.xml"; }, "sobre el documento que se convierte"},
      {"un enlace al documento", [](MundoSolucion& m) {
         fs::create_symlink(m.xml, m.tmp / "enlace.txt");
         return m.tmp / "enlace.txt";
       }, "sobre el documento que se convierte"},
      {"el resultado", [](MundoSolucion& m) { return m.resultado; }, "sobre el documento de resultado"},
      {"la carpeta de trabajo", [](MundoSolucion& m) { return m.trabajo; }, "carpeta de trabajo"},
      {"una tabla", [](MundoSolucion& m) { return m.trabajo / "PROFT.DBF"; }, "carpeta de trabajo"},
      {"las páginas", [](MundoSolucion& m) { return m.tmp / "horario" / "i.txt"; }, "páginas del horario"},
      {"una carpeta que no existe", [](MundoSolucion& m) { return m.tmp / "no" / "i.txt"; }, "no existe la carpeta"},
      {"una carpeta", [](MundoSolucion& m) { return m.datos; }, "es una carpeta"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    MundoSolucion m;
    m.soluc({{"MAT", "CCM", "1", "1", "1A", "P1", "A1"}});
    const std::string xml = leerArchivo(m.xml);
    const std::string proft = leerArchivo(m.trabajo / "PROFT.DBF");
    const fs::path informe = c.informe(m);
    const ResultadoCli r = ordenCli(importar(
        m, {"--informe", informe.string(), "--horario", (m.tmp / "horario").string()}));
    EXPECT_EQ(r.estado, 2) << r.err;
    EXPECT_TRUE(tiene(r.err, c.dice)) << r.err;
    EXPECT_EQ(leerArchivo(m.xml), xml);
    EXPECT_EQ(leerArchivo(m.trabajo / "PROFT.DBF"), proft);
    EXPECT_FALSE(fs::exists(m.resultado)) << "nothing converted";
  }
  // exportar too: its document and its work folder.
  MundoSolucion m;
  const std::string xml = leerArchivo(m.xml);
  const ResultadoCli r = ordenCli({"exportar", m.xml.string(), "--carpeta", m.trabajo.string(),
                                   "--informe", m.xml.string()});
  EXPECT_EQ(r.estado, 2) << r.err;
  EXPECT_EQ(leerArchivo(m.xml), xml);
}

// A dry run that writes pages or a report says what it wrote.
TEST(Comprobar, DiceLoQueHaEscrito) {
  MundoSolucion m;
  m.soluc({{"MAT", "CCM", "1", "1", "1A", "P1", "A1"}});
  const ResultadoCli r = ordenCli(importar(
      m, {"--comprobar", "--horario", (m.tmp / "horario").string(), "--informe", (m.tmp / "i.txt").string()}));
  EXPECT_EQ(r.estado, 0) << r.err;
  EXPECT_FALSE(tiene(r.out, "no se ha cambiado nada")) << r.out;
  EXPECT_TRUE(tiene(r.out, "solo se han escrito el informe y las páginas del horario")) << r.out;
  EXPECT_TRUE(fs::exists(m.tmp / "i.txt"));
  EXPECT_TRUE(fs::exists(m.tmp / "horario" / "index.html"));
  EXPECT_FALSE(fs::exists(m.resultado));
}

}  // namespace

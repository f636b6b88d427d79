// A work folder anyone may write to: links inside the converter's own .transorvant, links at
// the tables' names, a forged recovery list, host files in another letter case and a file
// or link where .transorvant should be. Each case checks that a folder outside the work
// folder is byte for byte unchanged, how the run ends, and that the next run succeeds.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "apoyo/carpeta_temporal.h"
#include "apoyo/instantanea.h"
#include "base/carpeta_trabajo.h"
#include "base/plataforma.h"
#include "base/errores.h"
#include "base/informe.h"
#include "base/sistema_archivos.h"
#include "centre_to_timetable/conversion.h"

namespace fs = std::filesystem;
using namespace tov;
using namespace tov::prueba;

namespace {

struct Mundo {
  CarpetaTemporal tmp;
  fs::path xml = fs::path(TOV_DATOS) / "ies_ejemplo.xml";
  fs::path trabajo = tmp / "XCAMBIO";
  fs::path fuera = tmp / "compartido";  // somebody else's folder
  ListaCatalogo codigos, nombres;
  std::vector<std::string> plantillas;

  Mundo() {
    fs::create_directories(trabajo);
    fs::create_directories(fuera / "anterior");
    escribirArchivo(fuera / "PROFT.DBF", "la tabla de otro centro");
    escribirArchivo(fuera / "importante.txt", "no tocar");
    escribirArchivo(fuera / "anterior" / "ASIGT.DBF", "otra cosa");
  }
  Informe convertir() {
    const Conversion c{trabajo, SistemaArchivos::real()};
    return convertirCentro(xml, c, codigos, nombres, plantillas);
  }
  fs::path escenario() const { return trabajo / ".transorvant"; }
};

bool avisado(const Informe& informe, const std::string& tipo) {
  for (const auto& a : informe.avisos())
    if (a.tipo == tipo) return true;
  return false;
}

bool esArchivoReal(const fs::path& p) { return fs::is_regular_file(fs::symlink_status(p)); }

struct Caso {
  const char* nombre;
  std::function<void(Mundo&)> preparar;
  std::function<void(Mundo&, const Informe&)> comprobar;  // after the first run
};

const Caso kCasos[] = {
#ifndef _WIN32  // links need privileges on Windows, and Wine cannot make them
    {"un enlace a una carpeta ajena en .transorvant/nuevo",
     [](Mundo& m) {
       fs::create_directories(m.escenario());
       fs::create_directory_symlink(m.fuera, m.escenario() / "nuevo");
     },
     [](Mundo&, const Informe&) {}},
    {"un enlace a una carpeta ajena en .transorvant/anterior, sin hecho",
     [](Mundo& m) {
       fs::create_directories(m.escenario());
       fs::create_directory_symlink(m.fuera, m.escenario() / "anterior");
       escribirArchivo(m.escenario() / "lista", "A ASIGT.DBF\nN ASIGT.DBF\n");
     },
     [](Mundo& m, const Informe&) { EXPECT_TRUE(esArchivoReal(m.trabajo / "ASIGT.DBF")); }},
    {"enlaces dentro de .transorvant/anterior, sin hecho",
     [](Mundo& m) {
       fs::create_directories(m.escenario() / "anterior");
       fs::create_symlink(m.fuera / "PROFT.DBF", m.escenario() / "anterior" / "notas.txt");
       fs::create_directory_symlink(m.fuera, m.escenario() / "anterior" / "sub");
       escribirArchivo(m.escenario() / "lista", "");
     },
     [](Mundo& m, const Informe& informe) {
       EXPECT_TRUE(avisado(informe, "recuperacion_ignorada"));
       EXPECT_FALSE(fs::exists(fs::symlink_status(m.trabajo / "notas.txt")));
     }},
    {".transorvant es un enlace a una carpeta ajena",
     [](Mundo& m) { fs::create_directory_symlink(m.fuera, m.escenario()); },
     [](Mundo&, const Informe& informe) { EXPECT_TRUE(avisado(informe, "escenario_extrano")); }},
#endif
    {".transorvant es un archivo",
     [](Mundo& m) { escribirArchivo(m.escenario(), "no es una carpeta"); },
     [](Mundo&, const Informe& informe) { EXPECT_TRUE(avisado(informe, "escenario_extrano")); }},
    {"una lista falsificada con rutas absolutas y relativas",
     [](Mundo& m) {
       fs::create_directories(m.escenario() / "anterior");
       escribirArchivo(m.escenario() / "lista",
                       "N " + (m.fuera / "importante.txt").string() +
                           "\nN ../compartido/importante.txt\nA ../compartido/PROFT.DBF\n");
     },
     [](Mundo&, const Informe& informe) { EXPECT_TRUE(avisado(informe, "recuperacion_ignorada")); }},
#ifndef _WIN32
    {"un enlace relativo en el lugar de PROFT.DBF",
     [](Mundo& m) { fs::create_symlink("../compartido/PROFT.DBF", m.trabajo / "PROFT.DBF"); },
     [](Mundo& m, const Informe&) {
       EXPECT_TRUE(esArchivoReal(m.trabajo / "PROFT.DBF")) << "the link is replaced by the table";
     }},
    {"un enlace colgante en el lugar de ASIGT.DBF",
     [](Mundo& m) { fs::create_symlink("../no-existe/ASIGT.DBF", m.trabajo / "ASIGT.DBF"); },
     [](Mundo& m, const Informe&) { EXPECT_TRUE(esArchivoReal(m.trabajo / "ASIGT.DBF")); }},
#endif
    {"archivos del anfitrión en otra caja de letras",
     [](Mundo& m) {
       escribirArchivo(m.trabajo / "cursost.dbf", "cursos");
       escribirArchivo(m.trabajo / "Cursost.mdx", "indice de cursos");
       escribirArchivo(m.trabajo / "proft.dbf", "profesores viejos");
     },
     [](Mundo& m, const Informe&) {
       // By name as listed: where letter case is ignored, proft.dbf "exists" as PROFT.DBF.
       std::set<std::string> nombres;
       for (const auto& e : fs::directory_iterator(m.trabajo)) nombres.insert(e.path().filename().string());
       for (const char* viejo : {"cursost.dbf", "Cursost.mdx", "proft.dbf"})
         EXPECT_EQ(nombres.count(viejo), 0u) << viejo;
       EXPECT_EQ(nombres.count("PROFT.DBF"), 1u);
       EXPECT_TRUE(esArchivoReal(m.trabajo / "PROFT.DBF"));
     }},
};

TEST(CarpetaHostil, NadaFueraDeLaCarpetaSeTocaYLaSiguienteConversionFunciona) {
  for (const Caso& c : kCasos) {
    SCOPED_TRACE(c.nombre);
    Mundo m;
    c.preparar(m);
    const Instantanea fueraAntes = instantanea(m.fuera);
    Informe informe;
    ASSERT_NO_THROW(informe = m.convertir());
    EXPECT_EQ(instantanea(m.fuera), fueraAntes);
    EXPECT_FALSE(fs::exists(fs::symlink_status(m.escenario()))) << "nothing of ours is left";
    c.comprobar(m, informe);
    ASSERT_NO_THROW(m.convertir()) << "the next run succeeds";
    EXPECT_EQ(instantanea(m.fuera), fueraAntes);
  }
}

TEST(CarpetaHostil, UnaConversionFallidaQuitaLasCarpetasQueCreo) {
  CarpetaTemporal tmp;
  // A school whose Horas cannot be read stops in a builder, after the folders were made.
  const fs::path xml = tmp / "centro.xml";
  escribirArchivo(xml, R"(<?xml version="1.0" encoding="UTF-8"?>
<Centro Codigo="1" Nombre="IES" CursoEscolar="2026-2027" Version="1">
  <Materias><Materia Codigo="MAT" Denominacion="Mates"/></Materias>
  <Grupos><Grupo Codigo="1A" Denominacion="1A" CodigoEnsenanza="ESO" Turno="M" Curso="1" Letra="A">
    <MateriasGrupo><MateriaGrupo Codigo="MAT" Horas="dos"/></MateriasGrupo></Grupo></Grupos>
</Centro>
)");
  const Instantanea antes = instantanea(tmp.ruta());
  const Conversion c{tmp / "wine" / "drive_c" / "XCAMBIO", SistemaArchivos::real()};
  ListaCatalogo codigos, nombres;
  std::vector<std::string> plantillas;
  EXPECT_THROW(convertirCentro(xml, c, codigos, nombres, plantillas), ErrorDatos);
  EXPECT_EQ(instantanea(tmp.ruta()), antes) << "no wine/ and no drive_c/ left behind";
}

}  // namespace

namespace {

// A path of exactly `largo` characters under `raiz`, in names a file system takes.
fs::path rutaDeLargo(const fs::path& raiz, std::size_t largo) {
  fs::path p = os::absolutePath(raiz);
  std::size_t n = p.native().size();
  while (n < largo) {
    std::size_t paso = std::min<std::size_t>(201, largo - n);  // a separator and a name
    if (largo - n - paso == 1) --paso;                         // never leave room for an empty name
    p /= std::string(paso - 1, 'c');
    n += paso;
  }
  return p;
}

// A work folder whose path leaves no room for the converter's own names inside it (Windows:
// 260 characters in all) is refused before anything is made, not half-way through.
TEST(CarpetaHostil, UnaRutaDemasiadoLargaSeRechazaAntesDeCrearNada) {
  Mundo m;
  const std::size_t cabe = os::longestPath() - std::string("/.transorvant/anterior/DIASHORAST.DBF").size();
  EXPECT_NO_THROW(comprobarLongitudCarpeta(rutaDeLargo(m.tmp.ruta(), cabe)));
  EXPECT_THROW(comprobarLongitudCarpeta(rutaDeLargo(m.tmp.ruta(), cabe + 1)), ErrorArchivo);

  m.trabajo = rutaDeLargo(m.tmp / "lejos", cabe + 1);
  const Instantanea antes = instantanea(m.tmp.ruta());
  try {
    m.convertir();
    ADD_FAILURE() << "the run went ahead";
  } catch (const ErrorArchivo& e) {
    EXPECT_NE(std::string(e.what()).find("demasiado larga"), std::string::npos) << e.what();
  }
  EXPECT_EQ(instantanea(m.tmp.ruta()), antes) << "nothing made";
}

}  // namespace

// Both directions with a file layer that fails its n-th write, move or removal, for every n:
// the error names the file and nothing stored changes, or the run completes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/errores.h"
#include "apoyo/archivos_fallidos.h"
#include "apoyo/carpeta_temporal.h"
#include "apoyo/instantanea.h"
#include "apoyo/mundo_solucion.h"
#include "centre_to_timetable/conversion.h"
#include "timetable_to_centre/exportacion_solucion.h"

namespace fs = std::filesystem;
using namespace tov;
using namespace tov::prueba;

namespace {

const char* kCentro = R"(<?xml version="1.0" encoding="UTF-8"?>
<Centro Codigo="1" Nombre="IES Río" CursoEscolar="2026-2027" Version="1">
  <Materias><Materia Codigo="MAT" Denominacion="Matemáticas"/></Materias>
  <Profesores><Profesor Codigo="ANA" Nombre="Ana" Apellido1="Pérez" Apellido2="" CodigoDep=""/></Profesores>
  <Aulas><Aula Codigo="A1" Denominacion="Aula 1"/></Aulas>
  <Grupos>
    <Grupo Codigo="1A" Denominacion="1º A" CodigoEnsenanza="ESO" Turno="M" Curso="1" Letra="A" CodigoTutor="ANA">
      <MateriasGrupo><MateriaGrupo Codigo="MAT" Horas="02,00"/></MateriasGrupo>
    </Grupo>
  </Grupos>
  <Sesiones><Sesion Dia="L" HoraInicio="08:00" HoraFin="08:55"/></Sesiones>
</Centro>
)";

struct Mundo {
  CarpetaTemporal tmp;
  fs::path xml = tmp / "centro.xml";
  fs::path trabajo = tmp / "XCAMBIO";
  ListaCatalogo codigos, nombres;
  std::vector<std::string> plantillas;

  Mundo() {
    escribirArchivo(xml, kCentro);
    convertir(SistemaArchivos::real());  // tables of an earlier run, to be replaced
    escribirSoluc(trabajo, {{"MAT", "CCM", "1", "1", "1A", "ANA", "A1"}});
    escribirArchivo(rutaResultado(xml), "resultado anterior");  // replaced only by a whole one
  }
  void convertir(SistemaArchivos& archivos) {
    const Conversion c{trabajo, archivos};
    convertirCentro(xml, c, codigos, nombres, plantillas);
  }
};

template <class Ejecutar>
void paraCadaFallo(Ejecutar ejecutar) {
  int fallidas = 0;
  for (int n = 1; n < 1000; ++n) {
    SCOPED_TRACE("fallo en la llamada " + std::to_string(n));
    Mundo m;
    Instantanea antes = instantanea(m.tmp.ruta());
    ArchivosFallidos archivos(n);
    try {
      ejecutar(m, archivos);
    } catch (const ErrorArchivo& e) {
      ++fallidas;
      EXPECT_NE(std::string(e.what()).find(m.tmp.ruta().string()), std::string::npos) << e.what();
      EXPECT_EQ(instantanea(m.tmp.ruta()), antes) << e.what();
      continue;
    }
    if (!archivos.fallo()) break;  // n is past the run's last call
  }
  EXPECT_GT(fallidas, 1);
}

TEST(Fallos, ConversionConLosSieteGeneradores) {
  paraCadaFallo([](Mundo& m, SistemaArchivos& archivos) { m.convertir(archivos); });
}

TEST(Fallos, ExportacionDeLaSolucion) {
  paraCadaFallo([](Mundo& m, SistemaArchivos& archivos) {
    exportarSolucion(m.xml, m.trabajo, archivos, rutaResultado(m.xml));
  });
}

// A file layer whose n-th call ends the process on the spot, as a kill would.
class ArchivosMatados : public SistemaArchivos {
 public:
  explicit ArchivosMatados(int en) : en_(en) {}
  void escribir(const fs::path& r, std::string_view b) override { paso(); real().escribir(r, b); }
  void renombrar(const fs::path& de, const fs::path& a) override { paso(); real().renombrar(de, a); }
  void eliminar(const fs::path& r) override { paso(); real().eliminar(r); }
  void crearCarpeta(const fs::path& r) override { paso(); real().crearCarpeta(r); }
  void sincronizarCarpeta(const fs::path& r) override { paso(); real().sincronizarCarpeta(r); }

 private:
  void paso() {
    if (++llamadas_ == en_) _exit(0);
  }
  int en_;
  int llamadas_ = 0;
};

TEST(Fallos, ImportarTrasUnaConversionMatadaEnCadaPaso) {
  bool terminoSinMorir = false;
  for (int n = 1; n < 1000 && !terminoSinMorir; ++n) {
    SCOPED_TRACE("conversión matada en la llamada " + std::to_string(n));
    Mundo m;
    const pid_t hijo = fork();
    ASSERT_GE(hijo, 0);
    if (hijo == 0) {
      ArchivosMatados matar(n);
      try {
        m.convertir(matar);
      } catch (...) {
        _exit(2);
      }
      _exit(1);  // reached the end alive
    }
    int estado = 0;
    waitpid(hijo, &estado, 0);
    ASSERT_TRUE(WIFEXITED(estado));
    terminoSinMorir = WEXITSTATUS(estado) == 1;
    // The way back finishes or undoes the killed commit and reads one whole set of tables.
    ASSERT_NO_THROW(exportarSolucion(m.xml, m.trabajo, SistemaArchivos::real(), rutaResultado(m.xml)));
    EXPECT_FALSE(fs::exists(m.trabajo / ".transorvant"));
    for (const char* t : {"ASIGNOMT", "PROFT", "AULAT", "GRUPOST", "ASIGT", "DIASHORAST"})
      EXPECT_TRUE(fs::exists(m.trabajo / (std::string(t) + ".DBF"))) << t;
  }
  EXPECT_TRUE(terminoSinMorir) << "the run's calls were all tried";
}

}  // namespace

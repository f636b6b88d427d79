// Both directions with a file layer that fails its n-th write, move or removal, for every n:
// the error names the file and nothing stored changes, or the run completes.
#include <gtest/gtest.h>

#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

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
  void crearNuevo(const fs::path& r, const ContenidoArchivo& b, const fs::path& d) override {
    paso();
    real().crearNuevo(r, b, d);
  }
  void renombrar(const fs::path& de, const fs::path& a) override { paso(); real().renombrar(de, a); }
  void eliminar(const fs::path& r) override { paso(); real().eliminar(r); }
  void crearCarpeta(const fs::path& r) override { paso(); real().crearCarpeta(r); }
  void sincronizarCarpeta(const fs::path& r) override { paso(); real().sincronizarCarpeta(r); }

 private:
  void paso() {
    if (++llamadas_ != en_) return;
#ifdef _WIN32
    TerminateProcess(GetCurrentProcess(), 0);
#endif
    _exit(0);
  }
  int en_;
  int llamadas_ = 0;
};

// The conversion of `xml` into `trabajo` in another process, killed at its n-th file call:
// 0 killed, 1 it reached its end alive, 2 it threw.
int convertirEnOtroProcesoMatadoEn(int n, const fs::path& xml, const fs::path& trabajo);

// The other process's side: a conversion killed at the call the parent names.
void convertirHastaMorir(int n, const fs::path& xml, const fs::path& trabajo) {
  ArchivosMatados matar(n);
  ListaCatalogo codigos, nombres;
  std::vector<std::string> plantillas;
  try {
    const Conversion c{trabajo, matar};
    convertirCentro(xml, c, codigos, nombres, plantillas);
  } catch (...) {
    _exit(2);
  }
  _exit(1);  // reached the end alive
}

#ifdef _WIN32
// Windows has no fork: this test program runs itself again, told by its environment to be
// the conversion that dies.
int convertirEnOtroProcesoMatadoEn(int n, const fs::path& xml, const fs::path& trabajo) {
  wchar_t exe[MAX_PATH];
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring linea = L"\"" + std::wstring(exe) + L"\" --gtest_filter=Fallos.ConversionQueMuere";
  SetEnvironmentVariableW(L"TOV_MATAR_EN", std::to_wstring(n).c_str());
  SetEnvironmentVariableW(L"TOV_MATAR_XML", xml.wstring().c_str());
  SetEnvironmentVariableW(L"TOV_MATAR_CARPETA", trabajo.wstring().c_str());
  STARTUPINFOW inicio{};
  inicio.cb = sizeof inicio;
  PROCESS_INFORMATION proceso{};
  const BOOL lanzado = CreateProcessW(nullptr, linea.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                      nullptr, &inicio, &proceso);
  SetEnvironmentVariableW(L"TOV_MATAR_EN", nullptr);
  if (!lanzado) return -1;
  WaitForSingleObject(proceso.hProcess, INFINITE);
  DWORD salida = 0;
  GetExitCodeProcess(proceso.hProcess, &salida);
  CloseHandle(proceso.hProcess);
  CloseHandle(proceso.hThread);
  return static_cast<int>(salida);
}

TEST(Fallos, ConversionQueMuere) {
  const wchar_t* n = _wgetenv(L"TOV_MATAR_EN");
  if (!n) GTEST_SKIP() << "only as the process another test kills";
  convertirHastaMorir(std::stoi(std::wstring(n)), fs::path(_wgetenv(L"TOV_MATAR_XML")),
                      fs::path(_wgetenv(L"TOV_MATAR_CARPETA")));
}
#else
int convertirEnOtroProcesoMatadoEn(int n, const fs::path& xml, const fs::path& trabajo) {
  const pid_t hijo = fork();
  if (hijo < 0) return -1;
  if (hijo == 0) convertirHastaMorir(n, xml, trabajo);
  int estado = 0;
  waitpid(hijo, &estado, 0);
  return WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
}
#endif

TEST(Fallos, ImportarTrasUnaConversionMatadaEnCadaPaso) {
  bool terminoSinMorir = false;
  for (int n = 1; n < 1000 && !terminoSinMorir; ++n) {
    SCOPED_TRACE("conversión matada en la llamada " + std::to_string(n));
    Mundo m;
    const int salida = convertirEnOtroProcesoMatadoEn(n, m.xml, m.trabajo);
    ASSERT_TRUE(salida == 0 || salida == 1) << salida;
    terminoSinMorir = salida == 1;
    // The way back finishes or undoes the killed commit and reads one whole set of tables.
    ASSERT_NO_THROW(exportarSolucion(m.xml, m.trabajo, SistemaArchivos::real(), rutaResultado(m.xml)));
    EXPECT_FALSE(fs::exists(m.trabajo / ".transorvant"));
    for (const char* t : {"ASIGNOMT", "PROFT", "AULAT", "GRUPOST", "ASIGT", "DIASHORAST"})
      EXPECT_TRUE(fs::exists(m.trabajo / (std::string(t) + ".DBF"))) << t;
  }
  EXPECT_TRUE(terminoSinMorir) << "the run's calls were all tried";
}

}  // namespace

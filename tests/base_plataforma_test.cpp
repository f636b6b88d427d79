// The system seam's own rules: how a file is created, where the state folder is, and when one
// path lies inside another.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "apoyo/carpeta_temporal.h"
#include "base/plataforma.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;
using namespace tov;
using tov::prueba::CarpetaTemporal;
using tov::prueba::escribirArchivo;
using tov::prueba::leerArchivo;

namespace {

// Anything already at the name makes the creation fail, and what it is or names is untouched.
TEST(CrearArchivoNuevo, NadaQueYaExistaSeAbre) {
  struct Caso {
    const char* nombre;
    std::function<void(const fs::path& nombre, const fs::path& victima)> plantar;
  };
  std::vector<Caso> casos = {
      {"un archivo", [](const fs::path& n, const fs::path&) { escribirArchivo(n, "ajeno"); }},
      {"una carpeta", [](const fs::path& n, const fs::path&) { fs::create_directory(n); }},
#ifndef _WIN32
      {"un enlace", [](const fs::path& n, const fs::path& v) { fs::create_symlink(v, n); }},
      {"un enlace colgante", [](const fs::path& n, const fs::path& v) { fs::create_symlink(v.string() + "-no", n); }},
      {"una tubería", [](const fs::path& n, const fs::path&) { ASSERT_EQ(::mkfifo(n.c_str(), 0644), 0); }},
#endif
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    CarpetaTemporal tmp;
    const fs::path victima = tmp / "victima";
    escribirArchivo(victima, "del usuario");
    const fs::path nombre = tmp / "nuevo";
    c.plantar(nombre, victima);
    std::error_code ec;
    os::File f = os::createNewFile(nombre, {}, ec);
    EXPECT_FALSE(f);
    EXPECT_EQ(ec, std::errc::file_exists) << ec.message();
    EXPECT_EQ(leerArchivo(victima), "del usuario");
    EXPECT_FALSE(fs::exists(victima.string() + "-no"));
  }
}

#ifndef _WIN32
// The file it replaces lends its mode whatever the umask; a link lends nothing.
TEST(CrearArchivoNuevo, TomaLosPermisosDelQueSustituye) {
  CarpetaTemporal tmp;
  const mode_t antes = ::umask(022);
  for (const auto modo : {fs::perms(0600), fs::perms(0640), fs::perms(0666), fs::perms(0444)}) {
    SCOPED_TRACE(static_cast<int>(modo));
    const fs::path viejo = tmp / "viejo";
    fs::remove(viejo);
    escribirArchivo(viejo, "x");
    fs::permissions(viejo, modo);
    const fs::path nuevo = tmp / "nuevo";
    fs::remove(nuevo);
    std::error_code ec;
    ASSERT_TRUE(os::createNewFile(nuevo, viejo, ec)) << ec.message();
    EXPECT_EQ(fs::status(nuevo).permissions(), modo);
  }
  fs::remove(tmp / "nuevo");
  fs::create_symlink(tmp / "viejo", tmp / "enlace");
  std::error_code ec;
  ASSERT_TRUE(os::createNewFile(tmp / "nuevo", tmp / "enlace", ec));
  EXPECT_EQ(fs::status(tmp / "nuevo").permissions(), fs::perms(0644)) << "the default, under umask 022";
  ::umask(antes);
}

// A relative XDG_STATE_HOME would follow the current folder: ignored, as the XDG rules say.
TEST(CarpetaDeEstado, SoloUnXdgAbsolutoCuenta) {
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  const char* xdg = std::getenv("XDG_STATE_HOME");
  const std::string antes = xdg ? xdg : "";
  struct Caso {
    const char* valor;
    fs::path esperada;
  };
  const Caso casos[] = {
      {"/srv/estado", fs::path("/srv/estado") / "transorvant"},
      {"estado", fs::path(home) / ".local" / "state" / "transorvant"},
      {"./x/../y", fs::path(home) / ".local" / "state" / "transorvant"},
      {"", fs::path(home) / ".local" / "state" / "transorvant"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.valor);
    ::setenv("XDG_STATE_HOME", c.valor, 1);
    EXPECT_EQ(os::userStateFolder(), c.esperada);
  }
  if (xdg) ::setenv("XDG_STATE_HOME", antes.c_str(), 1);
  else ::unsetenv("XDG_STATE_HOME");
}
#endif

#ifdef _WIN32
// "Z:nueva" is nueva in drive Z's current folder, as Windows resolves it, also when it does
// not exist yet.
TEST(RutaAbsoluta, UnaRutaRelativaAUnaUnidad) {
  CarpetaTemporal tmp;
  const fs::path antes = fs::current_path();
  fs::current_path(tmp.ruta());
  const std::wstring unidad = tmp.ruta().native().substr(0, 2);  // "C:"
  EXPECT_EQ(os::absolutePath(unidad + L"nueva"), tmp.ruta() / L"nueva");
  fs::current_path(antes);
}
#endif

TEST(RutaDentro, PorPartesNoPorLetras) {
  const fs::path raiz = fs::path("/datos") / "XCAMBIO";
  struct Caso {
    fs::path ruta;
    bool dentro;
  };
  const Caso casos[] = {
      {raiz, true},
      {raiz / "PROFT.DBF", true},
      {raiz / "a" / "b", true},
      {fs::path("/datos") / "XCAMBIO2", false},
      {fs::path("/datos"), false},
      {fs::path("/otro") / "XCAMBIO", false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.ruta.string());
    EXPECT_EQ(os::pathWithin(c.ruta, raiz), c.dentro);
  }
#ifdef _WIN32
  EXPECT_TRUE(os::pathWithin(L"C:\\Datos\\xcambio\\proft.dbf", L"c:\\datos\\XCAMBIO"));
#else
  EXPECT_FALSE(os::pathWithin("/datos/xcambio/proft.dbf", raiz)) << "Linux names keep their case";
#endif
}

}  // namespace

/*
 * Checks which help file `archivoAyuda` picks for the program folder on each platform, and that
 * `ayudaQueAbrir` agrees with it. Each case builds a tree under a fresh temporary folder, where
 * `bin` always exists. Folders are made for names ending in '/' and files containing "ayuda" for
 * the rest. When no file should be found, `archivoAyuda` returns nullopt and `ayudaQueAbrir`
 * throws an `Error` whose message names the `bin` folder. Otherwise both must return the same
 * path.
 */
#include "app/ayuda.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "apoyo/carpeta_temporal.h"
#include "base/errores.h"
#include "base/plataforma.h"

namespace tov {
namespace {

namespace fs = std::filesystem;

// The program lives in <tmp>/bin; paths below are relative to <tmp>. A name ending in '/' is
// made as a folder, which is never a help file.
struct CasoAyuda {
  // Used both as the gtest name suffix and in printed failures, so it must be unique and contain
  // only letters, digits and underscores.
  const char* nombre;
  SistemaAyuda sistema;
  // Paths relative to the temporary folder, created before the lookup in the order given.
  std::vector<std::string> hay;
  // Expected path relative to the temporary folder; nullopt means nothing must be found and F1
  // must raise the error.
  std::optional<std::string> abre;
};

// Lets gtest print a failing parameter by its name rather than as raw bytes.
std::ostream& operator<<(std::ostream& os, const CasoAyuda& c) { return os << c.nombre; }

class QueAyudaAbre : public testing::TestWithParam<CasoAyuda> {};

TEST_P(QueAyudaAbre, laDelCentroPrimeroYLuegoLaPropia) {
  const CasoAyuda& c = GetParam();
  prueba::CarpetaTemporal dir;
  fs::create_directories(dir / "bin");
  for (const std::string& r : c.hay) {
    // A trailing '/' makes a folder with a help file's name, which lets the cases check that only
    // regular files count.
    if (r.back() == '/') {
      fs::create_directories(dir / r);
    } else {
      // Parents are made first so nested paths such as bin/transorvant-doc/ayuda.html can be
      // written.
      fs::create_directories((dir / r).parent_path());
      prueba::escribirArchivo(dir / r, "ayuda");
    }
  }
  const std::optional<fs::path> abre = archivoAyuda(dir / "bin", c.sistema);
  if (!c.abre) {
    EXPECT_EQ(abre, std::nullopt);
    // F1 then says so, naming the folder it looked in.
    try {
      ayudaQueAbrir(dir / "bin", c.sistema);
      ADD_FAILURE() << "se esperaba un error";
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()),
                "No se encuentra la ayuda: no hay ZETRA.chm ni la ayuda de TransOrvantVeluna junto "
                "al programa, en " + os::pathToUtf8(dir / "bin") +
                ". Vuelva a instalar el programa para recuperarla.");
    }
  } else {
    ASSERT_TRUE(abre.has_value());
    // `fs::equivalent` compares the files themselves, so a differently spelled path to the same
    // file still passes; it needs both to exist.
    EXPECT_TRUE(fs::equivalent(*abre, dir / *c.abre)) << abre->string();
    // `ayudaQueAbrir` must return exactly the path value that `archivoAyuda` found, not just an
    // equivalent one.
    EXPECT_EQ(ayudaQueAbrir(dir / "bin", c.sistema), *abre);
  }
}

// Short aliases keep each case on one or two lines.
const SistemaAyuda W = SistemaAyuda::Windows, L = SistemaAyuda::Linux;

// The cases fix the order of preference. On both platforms bin/ZETRA.chm wins. Windows then takes
// bin/transorvant.chm, then transorvant-doc/ayuda.html over bin/ayuda.html. Linux takes
// share/transorvant/ayuda.html over bin/ayuda.html and never its own .chm.
INSTANTIATE_TEST_SUITE_P(
    Casos, QueAyudaAbre,
    testing::Values(
        CasoAyuda{"windows_nada", W, {}, std::nullopt},
        CasoAyuda{"windows_solo_zetra", W, {"bin/ZETRA.chm"}, "bin/ZETRA.chm"},
        CasoAyuda{"windows_zetra_antes_que_la_propia", W,
                  {"bin/ZETRA.chm", "bin/transorvant.chm", "bin/ayuda.html"}, "bin/ZETRA.chm"},
        CasoAyuda{"windows_sin_zetra_la_propia_chm", W,
                  {"bin/transorvant.chm", "bin/ayuda.html"}, "bin/transorvant.chm"},
        CasoAyuda{"windows_una_carpeta_zetra_no_cuenta", W,
                  {"bin/ZETRA.chm/", "bin/transorvant.chm"}, "bin/transorvant.chm"},
        CasoAyuda{"windows_sin_chm_la_pagina_del_zip", W, {"bin/ayuda.html"}, "bin/ayuda.html"},
        CasoAyuda{"windows_sin_chm_la_pagina_instalada", W,
                  {"bin/transorvant-doc/ayuda.html"}, "bin/transorvant-doc/ayuda.html"},
        // In the host's folder an ayuda.html may be the host's own: ours is in transorvant-doc.
        CasoAyuda{"windows_en_la_carpeta_del_anfitrion_la_pagina_de_transorvant_doc", W,
                  {"bin/ayuda.html", "bin/transorvant-doc/ayuda.html"}, "bin/transorvant-doc/ayuda.html"},
        CasoAyuda{"windows_una_carpeta_propia_no_cuenta", W,
                  {"bin/transorvant.chm/", "bin/ayuda.html"}, "bin/ayuda.html"},
        CasoAyuda{"linux_nada", L, {}, std::nullopt},
        CasoAyuda{"linux_solo_zetra", L, {"bin/ZETRA.chm"}, "bin/ZETRA.chm"},
        CasoAyuda{"linux_zetra_antes_que_la_propia", L,
                  {"bin/ZETRA.chm", "share/transorvant/ayuda.html"}, "bin/ZETRA.chm"},
        CasoAyuda{"linux_instalada_en_share", L,
                  {"share/transorvant/ayuda.html", "bin/ayuda.html"}, "share/transorvant/ayuda.html"},
        CasoAyuda{"linux_compilada_junto_al_programa", L, {"bin/ayuda.html"}, "bin/ayuda.html"},
        // The .chm is Windows' own viewer's: Linux shows the page even when one is there.
        CasoAyuda{"linux_no_abre_el_chm_propio", L, {"bin/transorvant.chm"}, std::nullopt},
        CasoAyuda{"linux_una_carpeta_zetra_no_cuenta", L,
                  {"bin/ZETRA.chm/", "bin/ayuda.html"}, "bin/ayuda.html"}),
    [](const auto& info) { return std::string(info.param.nombre); });

}  // namespace
}  // namespace tov

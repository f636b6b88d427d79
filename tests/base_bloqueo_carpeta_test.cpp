// The work folder's lock: one holder at a time, its file gone with it, and what it finds in
// its file's place (a file a killed run left, a link) never stands in the way nor is followed.
#include "base/bloqueo_carpeta.h"

#include <gtest/gtest.h>

#include <optional>

#include "apoyo/carpeta_temporal.h"
#include "base/errores.h"

namespace fs = std::filesystem;
using namespace tov;
using namespace tov::prueba;

namespace {

struct CasoBloqueo {
  const char* nombre;
  // What is in the lock file's place before the run; `fuera` is a file outside the folder.
  void (*preparar)(const fs::path& carpeta, const fs::path& fuera);
};

const CasoBloqueo kCasos[] = {
    {"carpetaVacia", [](const fs::path&, const fs::path&) {}},
    {"archivoDeUnaEjecucionMuerta",
     [](const fs::path& carpeta, const fs::path&) {
       escribirArchivo(carpeta / os::kFolderLockFile, "");
     }},
#ifndef _WIN32
    {"enlaceAUnArchivoDeFuera",
     [](const fs::path& carpeta, const fs::path& fuera) {
       fs::create_symlink(fuera, carpeta / os::kFolderLockFile);
     }},
    {"enlaceRoto",
     [](const fs::path& carpeta, const fs::path& fuera) {
       fs::create_symlink(fuera.parent_path() / "no-existe", carpeta / os::kFolderLockFile);
     }},
#endif
};

class BloqueoCarpetaCasos : public testing::TestWithParam<CasoBloqueo> {};

TEST_P(BloqueoCarpetaCasos, UnSoloTitularYNadaQueDaDetras) {
  CarpetaTemporal tmp;
  const fs::path carpeta = tmp / "XCAMBIO";
  const fs::path fuera = tmp / "ajeno.txt";
  fs::create_directory(carpeta);
  escribirArchivo(fuera, "de otro");
  GetParam().preparar(carpeta, fuera);

  {
    std::optional<BloqueoCarpeta> primero;
    ASSERT_NO_THROW(primero.emplace(carpeta));
    // A second holder, even in this process, is kept out while the first holds.
    try {
      BloqueoCarpeta segundo(carpeta);
      ADD_FAILURE() << "two holders of one folder";
    } catch (const ErrorEnUso& e) {
      EXPECT_EQ(std::string(e.what()),
                "La carpeta de trabajo " + carpeta.string() + " está en uso por otra conversión");
    }
    primero.reset();
    EXPECT_FALSE(fs::exists(fs::symlink_status(carpeta / os::kFolderLockFile)))
        << "the lock file outlives its holder";
    // Free again once let go.
    BloqueoCarpeta tercero(carpeta);
  }
  EXPECT_TRUE(fs::is_empty(carpeta));
  EXPECT_EQ(leerArchivo(fuera), "de otro") << "a link was followed";
}

INSTANTIATE_TEST_SUITE_P(Casos, BloqueoCarpetaCasos, testing::ValuesIn(kCasos),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST(BloqueoCarpeta, UnaCarpetaQueNoExisteNoEstaEnUso) {
  CarpetaTemporal tmp;
  try {
    BloqueoCarpeta b(tmp / "no-existe");
    ADD_FAILURE() << "locked a folder that does not exist";
  } catch (const ErrorEnUso&) {
    ADD_FAILURE() << "a missing folder reported as in use";
  } catch (const ErrorArchivo& e) {
    EXPECT_NE(std::string(e.what()).find("No se puede abrir la carpeta de trabajo"), std::string::npos);
  }
}

}  // namespace

// A file written as it is made: whole and in place only when the caller places it; dropped,
// or stopped half-way by whatever makes its bytes, nothing of it is left.
#include "base/sistema_archivos.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "apoyo/carpeta_temporal.h"
#include "base/errores.h"

namespace fs = std::filesystem;
using namespace tov;
using namespace tov::prueba;

namespace {

std::vector<std::string> nombresEn(const fs::path& carpeta) {
  std::vector<std::string> v;
  for (const auto& e : fs::directory_iterator(carpeta)) v.push_back(e.path().filename().string());
  std::sort(v.begin(), v.end());
  return v;
}

struct CasoPreparada {
  const char* nombre;
  bool colocar;        // placed once made
  bool fallaAMedias;   // what makes the bytes throws after writing some
  const char* esperado;  // the destination afterwards
};

void PrintTo(const CasoPreparada& c, std::ostream* os) { *os << c.nombre; }

class Preparada : public testing::TestWithParam<CasoPreparada> {};

TEST_P(Preparada, OnlyAPlacedWholeFileReplacesTheOldOne) {
  const CasoPreparada& c = GetParam();
  CarpetaTemporal tmp;
  const fs::path destino = tmp / "resultado.xml";
  escribirArchivo(destino, "anterior");
  const ContenidoArchivo contenido = [&](SalidaArchivo& salida) {
    salida.escribir("uno ");
    salida.escribir("");
    salida.escribir("dos ");
    if (c.fallaAMedias) throw std::runtime_error("se acabó la tabla");
    salida.escribir("tres");
  };
  try {
    EscrituraPreparada escritura = SistemaArchivos::real().preparar(destino, contenido);
    EXPECT_FALSE(c.fallaAMedias);
    // Made and flushed, but not in place yet: a temporary file beside the old one.
    EXPECT_EQ(nombresEn(tmp.ruta()).size(), 2u);
    EXPECT_EQ(leerArchivo(destino), "anterior");
    if (c.colocar) escritura.colocarYAsegurar();
  } catch (const std::runtime_error& e) {
    EXPECT_TRUE(c.fallaAMedias) << e.what();
  }
  EXPECT_EQ(leerArchivo(destino), c.esperado);
  EXPECT_EQ(nombresEn(tmp.ruta()), std::vector<std::string>{"resultado.xml"});
}

INSTANTIATE_TEST_SUITE_P(Casos, Preparada,
                         testing::Values(CasoPreparada{"Colocada", true, false, "uno dos tres"},
                                         CasoPreparada{"NoColocada", false, false, "anterior"},
                                         CasoPreparada{"FallaAMedias", true, true, "anterior"}),
                         [](const auto& info) { return std::string(info.param.nombre); });

// A layer that makes the file, then reports the name as taken: the bytes have been asked for
// once already, and cannot be asked for again under another name.
class ArchivosQueChocanTarde : public SistemaArchivos {
 public:
  void crearNuevo(const fs::path& r, const ContenidoArchivo& contenido, const fs::path& d) override {
    real().crearNuevo(r, contenido, d);
    real().eliminar(r);
    throw ErrorArchivo("ya existe " + r.string(), std::make_error_code(std::errc::file_exists));
  }
  void renombrar(const fs::path& de, const fs::path& a) override { real().renombrar(de, a); }
  void eliminar(const fs::path& r) override { real().eliminar(r); }
  void crearCarpeta(const fs::path& r) override { real().crearCarpeta(r); }
  void sincronizarCarpeta(const fs::path& r) override { real().sincronizarCarpeta(r); }
};

TEST(PreparadaChoque, ANameTakenAfterTheBytesWereMadeIsAnErrorNotASecondTry) {
  CarpetaTemporal tmp;
  ArchivosQueChocanTarde archivos;
  int veces = 0;
  EXPECT_THROW(archivos.preparar(tmp / "resultado.xml",
                                 [&](SalidaArchivo& salida) {
                                   ++veces;
                                   salida.escribir("bytes");
                                 }),
               ErrorArchivo);
  EXPECT_EQ(veces, 1);
  EXPECT_TRUE(nombresEn(tmp.ruta()).empty());
}

}  // namespace

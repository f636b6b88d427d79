// The remembered folder of the documents: what one run keeps, the next one reads back.
#include "app/carpeta_recordada.h"

#include <gtest/gtest.h>

#include <functional>

#include "apoyo/carpeta_temporal.h"
#include "base/errores.h"
#include "base/plataforma.h"

namespace fs = std::filesystem;
using namespace tov;
using namespace tov::prueba;

namespace {

struct Caso {
  const char* nombre;
  // What earlier runs did in `estado` with the folders `a` and `b` (both exist); returns the
  // folder the next run must open in (empty: none kept).
  std::function<fs::path(const fs::path& estado, const fs::path& a, const fs::path& b)> antes;
};

TEST(CarpetaRecordada, TheNextRunReadsWhatTheLastOneKept) {
  const Caso casos[] = {
      {"nada guardado", [](auto&, auto&, auto&) { return fs::path(); }},
      {"una carpeta", [](auto& e, auto& a, auto&) { recordarCarpeta(e, a); return a; }},
      {"la última de dos", [](auto& e, auto& a, auto& b) {
         recordarCarpeta(e, a);
         recordarCarpeta(e, b);
         return b;
       }},
      {"la carpeta ya no existe", [](auto& e, auto&, auto& b) {
         recordarCarpeta(e, b);
         fs::remove(b);
         return fs::path();
       }},
      {"un archivo donde estaba la carpeta", [](auto& e, auto&, auto& b) {
         recordarCarpeta(e, b);
         fs::remove(b);
         escribirArchivo(b, "x");
         return fs::path();
       }},
      {"texto ajeno", [](auto& e, auto&, auto&) {
         fs::create_directories(e);
         escribirArchivo(e / "carpeta-documentos.txt", "relativa/sin/raiz\n");
         return fs::path();
       }},
      {"archivo vacío", [](auto& e, auto&, auto&) {
         fs::create_directories(e);
         escribirArchivo(e / "carpeta-documentos.txt", "");
         return fs::path();
       }},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    CarpetaTemporal tmp;
    // Not created beforehand: the first run makes it.
    const fs::path estado = tmp / "estado" / "transorvant";
    const fs::path a = tmp / os::pathFromUtf8("Documentos del año");
    const fs::path b = tmp / os::pathFromUtf8("Horarios ñ 2026");
    fs::create_directories(a);
    fs::create_directories(b);
    const fs::path esperada = c.antes(estado, a, b);
    EXPECT_EQ(carpetaRecordada(estado), esperada);
  }
}

TEST(CarpetaRecordada, AStateFolderThatCannotBeMadeIsAnError) {
  CarpetaTemporal tmp;
  escribirArchivo(tmp / "estado", "un archivo, no una carpeta");
  EXPECT_THROW(recordarCarpeta(tmp / "estado" / "transorvant", tmp.ruta()), Error);
  EXPECT_EQ(carpetaRecordada(tmp / "estado" / "transorvant"), fs::path());
}

}  // namespace

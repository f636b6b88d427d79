// libFuzzer target: the bytes as a table given to `tabla`: the listing's reader, every value
// read, then the text, CSV and JSON writers. Every answer must be UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "base/errores.h"
#include "cli/json.h"
#include "cli/listado_tabla.h"
#include "fuzz/caminos.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t n) {
  static const tov::fuzz::Carpeta carpeta;
  const std::filesystem::path dbf = carpeta.ruta() / "TABLA.DBF";
  tov::fuzz::guardar(dbf, {reinterpret_cast<const char*>(datos), n});
  try {
    const tov::dbase::DbfListing t = tov::dbase::DbfListing::open(dbf);
    for (std::size_t r = 0; r < t.records(); ++r) {
      (void)t.deleted(r);
      for (std::size_t c = 0; c < t.fields().size(); ++c) {
        const tov::dbase::ShownValue v = t.value(r, c);
        if (!tov::json::esUtf8(v.text)) {
          std::fprintf(stderr, "el valor %zu,%zu no es UTF-8\n", r + 1, c + 1);
          std::abort();
        }
      }
    }
    using tov::FormatoTabla;
    for (const FormatoTabla formato : {FormatoTabla::Texto, FormatoTabla::Csv, FormatoTabla::Json}) {
      std::ostringstream out;
      tov::escribirTabla(t, formato, out);
      if (!tov::json::esUtf8(out.str())) {
        std::fprintf(stderr, "la salida %d no es UTF-8\n", static_cast<int>(formato));
        std::abort();
      }
    }
  } catch (const tov::Error&) {
  }
  return 0;
}

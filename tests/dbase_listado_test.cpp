// Any table listed as it stands: what each type's value is taken for, and errors that name
// the file and the row.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "apoyo/carpeta_temporal.h"
#include "base/errores.h"
#include "base/sistema_archivos.h"
#include "formats/dbase_listado.h"
#include "formats/tabla_dbase.h"

namespace tov::dbase {
namespace {

namespace fs = std::filesystem;

const fs::path kFix = fs::path(TOV_FIXTURES) / "dbase";

// A text that looks like a placeholder stays text: the kind, not the text, says what it is.
TEST(DbaseListado, CadaTipoDaSuClaseDeValor) {
  const DbfListing t = DbfListing::open(kFix / "level7-public/phpxbase_dBaseVII.dbf");
  ASSERT_EQ(t.fields().size(), 12u);
  const Shown esperado[] = {Shown::Text,   Shown::Date,   Shown::Logical, Shown::Memo,
                            Shown::Number, Shown::Memo,   Shown::Number,  Shown::Number,
                            Shown::Number, Shown::DateTime, Shown::Memo,  Shown::Null};
  for (std::size_t c = 0; c < t.fields().size(); ++c) {
    SCOPED_TRACE(t.fieldName(c));
    EXPECT_EQ(t.value(0, c).kind, esperado[c]);
  }
  EXPECT_EQ(t.value(0, 3).text, "0000000001") << "the memo's block in the .DBT";
  EXPECT_EQ(t.value(2, 4).text, "0");
}

TEST(DbaseListado, UnaFilaQueNoExisteNombraArchivoYFila) {
  const fs::path p = kFix / "level7-tdbf-debian/NUMS.DBF";
  const DbfListing t = DbfListing::open(p);
  ASSERT_EQ(t.records(), 5u);
  try {
    t.value(5, 0);
    FAIL() << "no error";
  } catch (const ErrorTabla& e) {
    EXPECT_EQ(std::string(e.what()), "Fila 6 de " + p.string() + ": la tabla solo tiene 5 registros");
  }
  try {
    t.value(0, 2);
    FAIL() << "no error";
  } catch (const ErrorTabla& e) {
    EXPECT_EQ(std::string(e.what()), "La tabla " + p.string() + " no tiene el campo número 3");
  }
}


// A table larger than one block of the comparison, as the run writes one.
std::string tablaGrande(const fs::path& carpeta) {
  DbfTable t = DbfTable::createOpen(carpeta, "GRANDE",
                                    {{"COD", FieldType::Text, 10}, {"NOMBRE", FieldType::Text, 50}},
                                    {}, SistemaArchivos::real());
  for (int i = 0; i < 6000; ++i) {  // 6000 rows of 61 bytes: two blocks and a piece
    t.append();
    t.setText("COD", "C" + std::to_string(i));
    t.setText("NOMBRE", "Nombre " + std::to_string(i));
    t.post();
  }
  t.close();
  return prueba::leerArchivo(carpeta / "GRANDE.DBF");
}

struct CasoMismas {
  const char* nombre;
  std::function<void(std::string&)> cambiar;  // the file's bytes
  bool mismas;
};

// Another day's header is the same table; any change to a field or a record is not, wherever
// it lies, and neither is a record more.
TEST(DbaseListado, MismasFilasSeComparanABloques) {
  prueba::CarpetaTemporal tmp;
  const std::string bytes = tablaGrande(tmp.ruta());
  const Header h = readHeader(bytes, "GRANDE.DBF");
  const std::size_t cabecera = h.headerLength, registro = h.recordLength;
  ASSERT_EQ(registro, 61u);
  // Level 7 puts its first field's name after 68 bytes, the older levels after 32.
  const std::size_t primerCampo = (bytes[0] & 0x07) == 4 ? 68 : 32;
  const DbfListing nueva = DbfListing::fromBytes(tmp / "GRANDE.DBF", bytes.substr(0, bytes.size() - 1));
  ASSERT_EQ(nueva.records(), 6000u);
  const CasoMismas casos[] = {
      {"igual", [](std::string&) {}, true},
      {"otra fecha", [](std::string& b) { b[1] = 99; b[3] = 28; }, true},
      {"primera fila", [&](std::string& b) { b[cabecera + 1] = 'X'; }, false},
      {"ultima fila", [&](std::string& b) { b[cabecera + 5999 * registro + 20] = 'X'; }, false},
      {"fila borrada", [&](std::string& b) { b[cabecera + 4321 * registro] = '*'; }, false},
      {"otro campo", [&](std::string& b) { b[primerCampo] = 'K'; }, false},
      {"una fila mas",
       [&](std::string& b) {
         b.insert(b.size() - 1, std::string(registro, ' '));
         b[4] = static_cast<char>(6001 & 0xFF);
         b[5] = static_cast<char>(6001 >> 8);
       },
       false},
  };
  for (const CasoMismas& c : casos) {
    SCOPED_TRACE(c.nombre);
    std::string otra = bytes;
    c.cambiar(otra);
    prueba::escribirArchivo(tmp / "VIEJA.DBF", otra);
    const std::optional<DbfListing> vieja = nueva.openUnlessSame(tmp / "VIEJA.DBF");
    EXPECT_EQ(!vieja, c.mismas);
    if (!vieja) continue;
    // A different table is given whole, as open() reads it, from that one reading.
    const DbfListing abierta = DbfListing::open(tmp / "VIEJA.DBF");
    ASSERT_EQ(vieja->records(), abierta.records());
    ASSERT_EQ(vieja->fields().size(), abierta.fields().size());
    for (std::size_t r = 0; r < abierta.records(); ++r)
      for (std::size_t f = 0; f < abierta.fields().size(); ++f)
        ASSERT_EQ(vieja->stored(r, f), abierta.stored(r, f)) << r << " " << f;
    for (std::size_t r = 0; r < abierta.records(); ++r) ASSERT_EQ(vieja->deleted(r), abierta.deleted(r)) << r;
  }
  // Cut short, it is a damaged table, as its listing would say.
  prueba::escribirArchivo(tmp / "VIEJA.DBF", bytes.substr(0, cabecera + 100 * registro));
  EXPECT_THROW(nueva.openUnlessSame(tmp / "VIEJA.DBF"), ErrorTabla);
  EXPECT_THROW(DbfListing::open(tmp / "VIEJA.DBF"), ErrorTabla);
  // The bytes at hand list like the file.
  const DbfListing leida = DbfListing::open(tmp / "GRANDE.DBF");
  for (std::size_t r : {std::size_t{0}, std::size_t{5999}})
    for (std::size_t f = 0; f < 2; ++f) EXPECT_EQ(nueva.stored(r, f), leida.stored(r, f));
}

}  // namespace
}  // namespace tov::dbase

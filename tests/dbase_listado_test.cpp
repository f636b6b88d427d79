// Any table listed as it stands: what each type's value is taken for, and errors that name
// the file and the row.
#include <gtest/gtest.h>

#include "base/errores.h"
#include "formats/dbase_listado.h"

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

}  // namespace
}  // namespace tov::dbase

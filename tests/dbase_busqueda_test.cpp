// locate over tables of thousands of rows: the first row of each value, as a walk from the
// first row finds it, while rows are added and edited after the first search.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

#include "apoyo/carpeta_temporal.h"
#include "base/sistema_archivos.h"
#include "formats/tabla_dbase.h"
#include "centre_to_timetable/tabla_disenos.h"

namespace tov {
namespace {

// The first row (1-based record number) holding each ABREV, walking the table.
std::map<std::string, std::size_t> primeras(DbfTable& t, DbfField campo) {
  std::map<std::string, std::size_t> vistas;
  for (t.first(); !t.eof(); t.next()) vistas.emplace(t.text(campo), t.recordNumber());
  return vistas;
}

void comprobar(DbfTable& t, DbfField campo, const std::vector<std::string>& buscadas) {
  const auto esperadas = primeras(t, campo);
  for (const std::string& codigo : buscadas) {
    SCOPED_TRACE(codigo);
    const auto it = esperadas.find(codigo);
    ASSERT_EQ(t.locate(campo, codigo), it != esperadas.end());
    if (it != esperadas.end()) {
      EXPECT_EQ(t.recordNumber(), it->second);
      EXPECT_EQ(t.text(campo), codigo);
    }
  }
}

TEST(DbaseBusqueda, LaPrimeraFilaDeCadaValorEnTablasGrandesQueCrecen) {
  prueba::CarpetaTemporal dir;
  DbfTable::create(dir.ruta(), "PROFT", disenos::PROFT, {}, SistemaArchivos::real());
  DbfTable t = DbfTable::open(dir.ruta(), "PROFT", Access::Shared, SistemaArchivos::real());
  const DbfField ABREV = t.field("ABREV");
  std::mt19937 azar(7);
  std::vector<std::string> codigos;
  auto codigo = [&] {
    std::string c;
    for (int k = 0, n = 1 + int(azar() % 4); k < n; ++k) c += char('A' + azar() % 6);
    return c;
  };
  for (int i = 0; i < 3000; ++i) {  // many repeats: six letters, one to four of them
    t.append();
    codigos.push_back(codigo());
    t.setText(ABREV, codigos.back());
    t.post();
  }
  std::vector<std::string> buscadas = codigos;
  buscadas.insert(buscadas.end(), {"", "ZZZ", "a", "AAAAA", "A "});
  comprobar(t, ABREV, buscadas);

  // Rows added after the first search are found, and only where no earlier row has the value.
  for (int i = 0; i < 5000; ++i) {
    t.append();
    const std::string c = "N" + std::to_string(i % 4500);  // enough new values to outgrow the search
    buscadas.push_back(c);
    t.setText(ABREV, c);
    t.post();
  }
  comprobar(t, ABREV, buscadas);

  // An edit that changes the value moves the first match.
  ASSERT_TRUE(t.locate(ABREV, "N5"));
  t.edit();
  t.setText(ABREV, "EDIT");
  t.post();
  comprobar(t, ABREV, buscadas);
  EXPECT_TRUE(t.locate(ABREV, "EDIT"));
}

}  // namespace
}  // namespace tov

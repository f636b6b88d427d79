// Numbers in dBase fields: the digits written straight into a row match the correctly rounded
// text, and numeric fields read back as text, whole number and real the same whatever their
// digits look like.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <random>

#include "apoyo/carpeta_temporal.h"
#include "base/errores.h"
#include "base/sistema_archivos.h"
#include "formats/dbase_valores.h"
#include "formats/tabla_dbase.h"

namespace tov {
namespace {

// What putReal must write: the value rounded to the field's decimals, right-aligned.
std::string comoToChars(double v, int ancho, int decimales) {
  if (v == 0) v = 0;
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimales);
  std::string s(buf, r.ptr);
  if (s.size() > std::size_t(ancho)) return "<no cabe>";
  return std::string(std::size_t(ancho) - s.size(), ' ') + s;
}

std::string escrito(double v, int ancho, int decimales) {
  dbase::Field f;
  f.type = 'N';
  f.width = ancho;
  f.decimals = decimales;
  std::string b(std::size_t(ancho), '#');
  if (!dbase::putReal(f, v, b.data())) return "<no cabe>";
  return b;
}

TEST(DbaseNumeros, LasCifrasEscritasSonLasDelRedondeoCorrecto) {
  std::vector<double> valores = {0.0, -0.0, 2.5, -2.5, 0.25, -0.5, 3, 1234.5678, 0.1, 0.3, 1e-5,
                                 -1e-5, 0.00005, 0.00015, 1.00005, 2.675, 999999999.9999,
                                 1e14, 1e15, 1125899906842624.0, 1125899906842624.5, 9.2e18,
                                 -4503599627370496.0, 123456789012.3456, 5e-324};
  std::mt19937_64 azar(2024);
  for (int i = 0; i < 20000; ++i) {
    const double k = double(std::int64_t(azar() % 2000000001) - 1000000000);
    valores.push_back(k / 10000);                     // whole numbers of the last decimal
    valores.push_back(k / 3);                         // and values that are not
    valores.push_back(std::ldexp(k, -int(azar() % 60)));
  }
  for (double v : valores)
    for (int decimales : {0, 1, 2, 4, 6})
      for (int ancho : {5, 11, 20}) {
        ASSERT_EQ(escrito(v, ancho, decimales), comoToChars(v, ancho, decimales))
            << v << " N(" << ancho << "," << decimales << ")";
      }
}

// A level-III table with one N(6,2) field, each row holding these bytes as they stand.
void tablaConNumeros(const std::filesystem::path& archivo, const std::vector<std::string>& filas) {
  std::string b(32, '\0');
  b[0] = 0x03;
  b[1] = 124, b[2] = 5, b[3] = 17;
  b[4] = char(filas.size());
  b[8] = char(32 + 32 + 1);
  b[10] = char(1 + 6);
  std::string desc(32, '\0');
  std::memcpy(desc.data(), "HORAS", 5);
  desc[11] = 'N';
  desc[16] = 6;
  desc[17] = 2;
  b += desc;
  b += '\x0D';
  for (const auto& f : filas) b += " " + f;
  b += '\x1A';
  prueba::escribirArchivo(archivo, b);
}

TEST(DbaseNumeros, LosCamposNumericosSeLeenIgualSeanComoSeanSusCifras) {
  prueba::CarpetaTemporal dir;
  struct Caso {
    std::string bytes;
    const char* texto;
    long long entero;
    double real;
  };
  const Caso casos[] = {
      {"  2.50", "2.5", 3, 2.5},      {"  +007", "7", 7, 7},       {"    -0", "0", 0, 0},
      {"      ", "", 0, 0},           {"  1e3 ", "1000", 1000, 1000}, {" 12345", "12345", 12345, 12345},
      {std::string("5\0\0\0\0\0", 6), "5", 5, 5}, {" -1.50", "-1.5", -2, -1.5},
      {"   .25", "0.25", 0, 0.25},
  };
  std::vector<std::string> filas;
  for (const auto& c : casos) filas.push_back(c.bytes);
  filas.push_back("   ***");  // an overflow as some writers leave it
  tablaConNumeros(dir / "NUMS.DBF", filas);
  DbfTable t = DbfTable::open(dir.ruta(), "NUMS", Access::Shared, SistemaArchivos::real());
  const DbfField HORAS = t.field("HORAS");
  t.first();
  for (const auto& c : casos) {
    SCOPED_TRACE("'" + c.bytes + "'");
    ASSERT_FALSE(t.eof());
    EXPECT_EQ(t.text(HORAS), c.texto);
    EXPECT_EQ(t.integer(HORAS), c.entero);
    EXPECT_EQ(t.real(HORAS), c.real);
    t.next();
  }
  EXPECT_EQ(t.text(HORAS), "***");
  EXPECT_THROW(t.integer(HORAS), ErrorTabla);
  EXPECT_THROW(t.real(HORAS), ErrorTabla);
}

}  // namespace
}  // namespace tov

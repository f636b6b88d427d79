// The index behind the catalogue lists, the short-code search and a table's locate, checked
// against std::map on the texts that trip open addressing up: the empty text, bytes beyond
// ASCII and NUL, texts that differ in length only, and enough of them to grow the table many
// times. A text keeps the number it was first added with.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>
#include <string>

#include "base/indice_textos.h"

namespace tov {
namespace {

TEST(IndiceTextos, SameAnswersAsAnOrderedMap) {
  std::mt19937 azar(7);
  std::map<std::string, std::size_t> referencia;
  IndiceTextos conjunto;
  // Short texts from a small alphabet, so that many repeat and many share prefixes.
  const std::string letras("ab\0\xF1 ", 5);
  auto texto = [&] {
    std::string t(azar() % 6, ' ');
    for (char& c : t) c = letras[azar() % letras.size()];
    return t;
  };
  for (int i = 0; i < 20000; ++i) {
    const std::string t = texto();
    EXPECT_EQ(conjunto.anadir(t, std::uint32_t(i)), referencia.emplace(t, i).second) << i;
    const std::string otro = texto();
    const auto hay = referencia.find(otro);
    EXPECT_EQ(conjunto.buscar(otro),
              hay == referencia.end() ? std::nullopt : std::optional<std::size_t>(hay->second))
        << i;
  }
  EXPECT_EQ(conjunto.size(), referencia.size());
  for (const auto& [t, numero] : referencia) EXPECT_EQ(conjunto.buscar(t), numero);
}

TEST(IndiceTextos, EdgeTexts) {
  IndiceTextos c;
  EXPECT_FALSE(c.contiene("")) << "an empty set";
  struct Caso {
    std::string texto;
    std::string vecino;  // not inserted: must not be found
  };
  const Caso casos[] = {
      {"", " "},
      {std::string("A\0B", 3), "A"},
      {"MATE", "MATE "},
      {"mate", "Mate"},  // letter case is significant here
      {"\xD1" "A\xD1" "A", "\xF1" "A\xF1" "A"},
      {std::string(300, 'x'), std::string(299, 'x')},
  };
  for (const Caso& caso : casos) {
    EXPECT_TRUE(c.anadir(caso.texto));
    EXPECT_FALSE(c.anadir(caso.texto)) << "twice";
  }
  for (const Caso& caso : casos) {
    EXPECT_TRUE(c.contiene(caso.texto));
    EXPECT_FALSE(c.contiene(caso.vecino)) << caso.vecino;
  }
  EXPECT_EQ(c.size(), std::size(casos));
}

TEST(IndiceTextos, ReservedEmptiedAndFilledAgain) {
  IndiceTextos c;
  c.reservar(1000);
  for (int i = 0; i < 5000; ++i) ASSERT_TRUE(c.anadir("P" + std::to_string(i)));
  EXPECT_EQ(c.size(), 5000u);
  c.vaciar();
  EXPECT_EQ(c.size(), 0u);
  EXPECT_FALSE(c.contiene("P1"));
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(c.anadir("P" + std::to_string(i)));
  EXPECT_TRUE(c.contiene("P99"));
  EXPECT_FALSE(c.contiene("P100"));
}

}  // namespace
}  // namespace tov

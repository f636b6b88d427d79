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

TEST(TextIndex, SameAnswersAsAnOrderedMap) {
  std::mt19937 azar(7);
  std::map<std::string, std::size_t> referencia;
  TextIndex conjunto;
  // Short texts from a small alphabet, so that many repeat and many share prefixes.
  const std::string letras("ab\0\xF1 ", 5);
  auto texto = [&] {
    std::string t(azar() % 6, ' ');
    for (char& c : t) c = letras[azar() % letras.size()];
    return t;
  };
  for (int i = 0; i < 20000; ++i) {
    const std::string t = texto();
    EXPECT_EQ(conjunto.add(t, std::uint32_t(i)), referencia.emplace(t, i).second) << i;
    const std::string otro = texto();
    const auto hay = referencia.find(otro);
    EXPECT_EQ(conjunto.find(otro),
              hay == referencia.end() ? std::nullopt : std::optional<std::size_t>(hay->second))
        << i;
  }
  EXPECT_EQ(conjunto.size(), referencia.size());
  for (const auto& [t, numero] : referencia) EXPECT_EQ(conjunto.find(t), numero);
}

TEST(TextIndex, EdgeTexts) {
  TextIndex c;
  EXPECT_FALSE(c.contains("")) << "an empty set";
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
    EXPECT_TRUE(c.add(caso.texto));
    EXPECT_FALSE(c.add(caso.texto)) << "twice";
  }
  for (const Caso& caso : casos) {
    EXPECT_TRUE(c.contains(caso.texto));
    EXPECT_FALSE(c.contains(caso.vecino)) << caso.vecino;
  }
  EXPECT_EQ(c.size(), std::size(casos));
}

TEST(TextIndex, ReservedEmptiedAndFilledAgain) {
  TextIndex c;
  c.reserve(1000);
  for (int i = 0; i < 5000; ++i) ASSERT_TRUE(c.add("P" + std::to_string(i)));
  EXPECT_EQ(c.size(), 5000u);
  c.clear();
  EXPECT_EQ(c.size(), 0u);
  EXPECT_FALSE(c.contains("P1"));
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(c.add("P" + std::to_string(i)));
  EXPECT_TRUE(c.contains("P99"));
  EXPECT_FALSE(c.contains("P100"));
}

}  // namespace
}  // namespace tov

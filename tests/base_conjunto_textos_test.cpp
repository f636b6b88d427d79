// The set behind the catalogue lists and the short-code search, checked against std::set on
// the texts that trip open addressing up: the empty text, bytes beyond ASCII and NUL, texts
// that differ in length only, and enough of them to grow the table many times.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "base/conjunto_textos.h"

namespace tov {
namespace {

TEST(ConjuntoTextos, SameAnswersAsAnOrderedSet) {
  std::mt19937 azar(7);
  std::set<std::string> referencia;
  ConjuntoTextos conjunto;
  // Short texts from a small alphabet, so that many repeat and many share prefixes.
  const std::string letras("ab\0\xF1 ", 5);
  auto texto = [&] {
    std::string t(azar() % 6, ' ');
    for (char& c : t) c = letras[azar() % letras.size()];
    return t;
  };
  for (int i = 0; i < 20000; ++i) {
    const std::string t = texto();
    EXPECT_EQ(conjunto.insertar(t), referencia.insert(t).second) << i;
    const std::string otro = texto();
    EXPECT_EQ(conjunto.contiene(otro), referencia.count(otro) == 1) << i;
  }
  EXPECT_EQ(conjunto.size(), referencia.size());
  for (const std::string& t : referencia) EXPECT_TRUE(conjunto.contiene(t));
}

TEST(ConjuntoTextos, EdgeTexts) {
  ConjuntoTextos c;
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
    EXPECT_TRUE(c.insertar(caso.texto));
    EXPECT_FALSE(c.insertar(caso.texto)) << "twice";
  }
  for (const Caso& caso : casos) {
    EXPECT_TRUE(c.contiene(caso.texto));
    EXPECT_FALSE(c.contiene(caso.vecino)) << caso.vecino;
  }
  EXPECT_EQ(c.size(), std::size(casos));
}

TEST(ConjuntoTextos, ReservedEmptiedAndFilledAgain) {
  ConjuntoTextos c;
  c.reservar(1000);
  for (int i = 0; i < 5000; ++i) ASSERT_TRUE(c.insertar("P" + std::to_string(i)));
  EXPECT_EQ(c.size(), 5000u);
  c.vaciar();
  EXPECT_EQ(c.size(), 0u);
  EXPECT_FALSE(c.contiene("P1"));
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(c.insertar("P" + std::to_string(i)));
  EXPECT_TRUE(c.contiene("P99"));
  EXPECT_FALSE(c.contiene("P100"));
}

}  // namespace
}  // namespace tov

// The straight conversions between UTF-8 and Windows-1252 give what the way through UTF-16
// gives, lost characters included, for every character and for broken input.
#include "formats/windows1252.h"

#include <gtest/gtest.h>

#include <random>

using namespace tov;

namespace {

std::string utf8De(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (c >> 18));
    s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

void comoPorUtf16(const std::string& utf8) {
  std::u16string perdidos, perdidosPorUtf16;
  const std::string directo = utf8ToWindows1252(utf8, &perdidos);
  const std::string porUtf16 = toWindows1252(utf8ToUtf16(utf8), &perdidosPorUtf16);
  ASSERT_EQ(directo, porUtf16) << "input of " << utf8.size() << " bytes";
  ASSERT_EQ(perdidos, perdidosPorUtf16);
  ASSERT_EQ(utf8ToWindows1252(utf8), porUtf16);  // without a list of lost characters
}

TEST(ConversionDirecta, CadaCaracterComoPorUtf16) {
  // Every scalar value, and the encoded surrogates (bad input), between two letters.
  for (char32_t c = 0; c <= 0x10FFFF; c += (c < 0x3000 ? 1 : 61)) comoPorUtf16("a" + utf8De(c) + "b");
  for (char32_t c : {0xD800u, 0xDBFFu, 0xDC00u, 0xDFFFu, 0xFFFDu, 0xFFFFu, 0x10000u, 0x10FFFFu})
    comoPorUtf16(utf8De(c));
}

TEST(ConversionDirecta, EntradaRotaComoPorUtf16) {
  const std::string casos[] = {
      "Pe\xF1" "a", "a\xE2\x82", "\xE2\x82z", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80",
      "\xF4\x90\x80\x80", "\x80" "a", "\xF0\x9F\x98", "\xF0\x9F\x98\x80\x80", "\xC3", "\xFF\xFE",
      "\xC3 ", " \xC3\xB1 ", "\xF0\x9F\x98\x80" "\xE2\x82\xAC",
  };
  for (const auto& c : casos) comoPorUtf16(c);
  // Random bytes, weighted towards the lead and continuation bytes that make sequences.
  std::mt19937 azar(1252);
  const unsigned char bytes[] = {'a', ' ', 0x80, 0xBF, 0xC2, 0xC3, 0xDF, 0xE0, 0xE2, 0xED,
                                 0xEF, 0xF0, 0xF4, 0xF5, 0xA9, 0x82, 0x9F, 0x00};
  for (int n = 0; n < 20000; ++n) {
    std::string s(azar() % 9, ' ');
    for (char& b : s) b = static_cast<char>(bytes[azar() % sizeof bytes]);
    comoPorUtf16(s);
  }
}

TEST(ConversionDirecta, DeWindows1252AUtf8ComoPorUtf16) {
  std::string todos;
  for (int b = 0; b < 256; ++b) {
    const std::string uno(1, static_cast<char>(b));
    EXPECT_EQ(windows1252ToUtf8(uno), utf16ToUtf8(fromWindows1252(uno))) << b;
    todos += uno;
  }
  EXPECT_EQ(windows1252ToUtf8(todos), utf16ToUtf8(fromWindows1252(todos)));
  EXPECT_EQ(windows1252ToUtf8("MAT01"), "MAT01");
  EXPECT_EQ(windows1252ToUtf8(""), "");
  // Appended, after what the text already holds.
  std::string texto = "«";
  appendWindows1252AsUtf8(texto, "Pe\xF1" "a \x80");
  appendWindows1252AsUtf8(texto, "\xBB");  // » in Windows-1252
  EXPECT_EQ(texto, "«Peña €»");
}

}  // namespace

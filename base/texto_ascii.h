// Letter case of the ASCII letters only: for names that are ASCII by definition (file
// names of the tables, field and tag names, the host's mode word, encodings, ini keys).
// The Windows-1252 folding of codes is another thing (foldCase).
#pragma once
#include <string>
#include <string_view>

namespace tov {

constexpr char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }
constexpr char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

inline std::string asciiUppercase(std::string_view text) {
  std::string r(text);
  for (char& c : r) c = asciiUpper(c);
  return r;
}

inline std::string asciiLowercase(std::string_view text) {
  std::string r(text);
  for (char& c : r) c = asciiLower(c);
  return r;
}

constexpr bool asciiEqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (asciiUpper(a[i]) != asciiUpper(b[i])) return false;
  return true;
}

}  // namespace tov

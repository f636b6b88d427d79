// Just enough JSON for the command line's one-object answer.
#pragma once
#include <string>
#include <string_view>

namespace tov::json {

// A JSON string literal, quotes included, always valid UTF-8: a bad UTF-8 sequence in the
// text (a stray byte, an overlong form, a surrogate, a code point above U+10FFFF) becomes one
// U+FFFD as far as it went, as the program's other conversions from UTF-8 do.
std::string cadena(std::string_view utf8);

// Whether the bytes are well-formed UTF-8.
bool esUtf8(std::string_view bytes);

// The bytes in ASCII from which they can be told back exactly: every byte outside ASCII, and
// the backslash, written as \xHH (upper-case hexadecimal); for names that are not UTF-8.
std::string bytesEscapados(std::string_view bytes);

}  // namespace tov::json

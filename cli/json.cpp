/*
 * Builds the JSON pieces the command line prints. Both cadena and esUtf8 skip work for pure ASCII
 * text. Otherwise they round-trip the text through UTF-16, whose decoder turns each bad sequence
 * into U+FFFD, so a text that comes back changed was not well-formed UTF-8.
 */
#include "cli/json.h"

#include <algorithm>
#include <cstdio>

#include "formats/windows1252.h"

namespace tov::json {
namespace {

bool ascii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The text with every bad sequence as U+FFFD: the UTF-16 decoder already validates and
// replaces, and valid text comes back from it unchanged.
std::string valido(std::string_view utf8) { return utf16ToUtf8(utf8ToUtf16(utf8)); }

}  // namespace

// The ASCII check runs first so the common case avoids the two conversions; otherwise the bytes
// are UTF-8 exactly when the round trip changed nothing.
bool esUtf8(std::string_view bytes) { return ascii(bytes) || valido(bytes) == bytes; }

std::string bytesEscapados(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    // The backslash is escaped too, so each \x in the output starts an escape: byte 0xE9 becomes
    // \xE9 and a backslash becomes \x5C.
    if (c < 0x80 && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  return out;
}

std::string cadena(std::string_view utf8) {
  std::string texto;
  if (!ascii(utf8)) {
    texto = valido(utf8);
    // From here utf8 views texto, which outlives the loop below.
    utf8 = texto;
  }
  std::string out = "\"";
  for (unsigned char c : utf8) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

}  // namespace tov::json

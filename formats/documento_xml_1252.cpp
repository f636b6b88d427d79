#include "formats/documento_xml_1252.h"

#include <libxml/encoding.h>

#include <mutex>
#include <string>

#include "formats/windows1252.h"

namespace tov {
namespace {

// libxml2's converters: fill `out` up to *outlen from `in` up to *inlen, then say how much of
// each was used; -2 stops at a character the other side cannot take.
int fromCp1252(unsigned char* out, int* outlen, const unsigned char* in, int* inlen) {
  int used = 0, made = 0;
  while (used < *inlen) {
    const std::string utf8 = windows1252ToUtf8(std::string_view(reinterpret_cast<const char*>(in + used), 1));
    if (made + static_cast<int>(utf8.size()) > *outlen) break;
    for (char c : utf8) out[made++] = static_cast<unsigned char>(c);
    ++used;
  }
  *inlen = used;
  *outlen = made;
  return made;
}

int toCp1252(unsigned char* out, int* outlen, const unsigned char* in, int* inlen) {
  if (!in) {  // a flush: nothing is held back
    *outlen = 0;
    *inlen = 0;
    return 0;
  }
  int used = 0, made = 0, result = 0;
  while (used < *inlen && made < *outlen) {
    const unsigned char b = in[used];
    const int length = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    if (used + length > *inlen) break;  // the rest of the character comes with the next call
    std::u16string lost;
    const std::string single =
        utf8ToWindows1252(std::string_view(reinterpret_cast<const char*>(in + used), length), &lost);
    if (!lost.empty() || single.size() != 1) {
      result = -2;  // libxml2 writes it as a character reference and goes on
      break;
    }
    out[made++] = static_cast<unsigned char>(single[0]);
    used += length;
  }
  *inlen = used;
  *outlen = made;
  return result < 0 ? result : made;
}

}  // namespace

void ensureWindows1252Encoding() {
  static std::once_flag once;
  std::call_once(once, [] {
    xmlCharEncodingHandlerPtr existing = xmlFindCharEncodingHandler("windows-1252");
    if (existing) {
      xmlCharEncCloseFunc(existing);
      return;
    }
    // Registered handlers live for the whole process, as libxml2's own do.
    xmlNewCharEncodingHandler("WINDOWS-1252", fromCp1252, toCp1252);
    xmlAddEncodingAlias("WINDOWS-1252", "CP1252");
  });
}

}  // namespace tov

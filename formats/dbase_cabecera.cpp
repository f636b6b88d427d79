#include "formats/dbase_cabecera.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "base/errores.h"
#include "formats/windows1252.h"

namespace tov::dbase {
namespace {

std::uint32_t read32(std::string_view b, std::size_t off) {
  return std::uint32_t(std::uint8_t(b[off])) | std::uint32_t(std::uint8_t(b[off + 1])) << 8 |
         std::uint32_t(std::uint8_t(b[off + 2])) << 16 | std::uint32_t(std::uint8_t(b[off + 3])) << 24;
}
std::uint16_t read16(std::string_view b, std::size_t off) {
  return std::uint16_t(std::uint8_t(b[off]) | std::uint8_t(b[off + 1]) << 8);
}
void put32(std::string& b, std::size_t off, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[off + i] = char((v >> (8 * i)) & 0xFF);
}
void put16(std::string& b, std::size_t off, std::uint16_t v) {
  b[off] = char(v & 0xFF);
  b[off + 1] = char(v >> 8);
}

// Widths that the binary types must have: anything else would read outside the field.
int fixedWidth(char type) {
  switch (type) {
    case 'L': return 1;
    case 'D': return 8;
    case 'I': case '+': return 4;
    case 'O': case '@': return 8;
    default: return 0;
  }
}

[[noreturn]] void damaged(const std::string& path, const std::string& reason) {
  throw ErrorTabla("La tabla " + path + " está dañada: " + reason);
}

// Version bytes the xBase family writes (dBase II to 7, FoxBASE, FoxPro, Visual FoxPro, with
// and without memo files); 0 as well, since a block of zeros is what a crash leaves in a table.
constexpr std::uint8_t kXbaseVersions[] = {0x00, 0x02, 0x03, 0x04, 0x05, 0x07, 0x30, 0x31,
                                           0x32, 0x43, 0x63, 0x7B, 0x83, 0x8B, 0x8C, 0x8E,
                                           0xB3, 0xCB, 0xE5, 0xF5, 0xFB};
constexpr std::size_t kMaxMonth = 12, kMaxDay = 31;  // the update date's bytes
constexpr std::size_t kShownWord = 16;               // characters of a leading word shown
constexpr std::size_t kShownBytes = 8;               // bytes shown when there is no word
constexpr std::size_t kMinWord = 3;                  // shorter "words" are noise: show bytes

// Whether the first bytes can open a table at all; a file that fails this is some other kind
// of file (an XML document, a spreadsheet...), not a damaged table.
bool couldBeXbase(std::string_view a) {
  if (a.empty()) return true;  // too short to tell: reported as a truncated table
  if (std::find(std::begin(kXbaseVersions), std::end(kXbaseVersions),
                std::uint8_t(a[kOffVersion])) == std::end(kXbaseVersions))
    return false;
  if (a.size() > kOffDate + 2 &&
      (std::uint8_t(a[kOffDate + 1]) > kMaxMonth || std::uint8_t(a[kOffDate + 2]) > kMaxDay))
    return false;
  return true;
}

// What the file starts with, for a person: its first word when it is printable ASCII
// ("«<?xml»"), otherwise its first bytes in hexadecimal.
std::string describeStart(std::string_view a) {
  std::size_t word = 0;
  while (word < a.size() && word < kShownWord && a[word] > ' ' && a[word] < 0x7F) ++word;
  if (word >= kMinWord) {
    const bool more = word == kShownWord && word < a.size() && a[word] > ' ' && a[word] < 0x7F;
    return "empieza por «" + std::string(a.substr(0, word)) + (more ? "…" : "") + "»";
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string hex;
  for (std::size_t i = 0; i < a.size() && i < kShownBytes; ++i) {
    if (i) hex += ' ';
    hex += kHex[std::uint8_t(a[i]) >> 4];
    hex += kHex[std::uint8_t(a[i]) & 0xF];
  }
  return "empieza por los bytes " + hex;
}

}  // namespace

Header readHeader(std::string_view a, const std::string& path) { return readHeader(a, a.size(), path); }

Header readHeader(std::string_view a, std::uint64_t fileSize, const std::string& path) {
  if (!couldBeXbase(a))
    throw ErrorTabla("El archivo " + path + " no es una tabla dBase: " + describeStart(a));
  if (a.size() < kLevel3HeaderSize) damaged(path, "el archivo es más corto que una cabecera dBase");
  Header h;
  h.version = std::uint8_t(a[kOffVersion]);
  const std::uint8_t level = h.version & kLevelMask;
  if (level != kLevelBits3 && level != kLevelBits7)
    damaged(path, "versión dBase desconocida (" + std::to_string(h.version) + ")");
  const bool level7 = level == kLevelBits7;
  const std::size_t fixedPart = level7 ? kLevel7HeaderSize : kLevel3HeaderSize;
  const std::size_t descriptorSize = level7 ? kLevel7DescriptorSize : kLevel3DescriptorSize;
  h.date = {1900 + std::uint8_t(a[kOffDate]), std::uint8_t(a[kOffDate + 1]),
            std::uint8_t(a[kOffDate + 2])};
  h.recordCount = read32(a, kOffRecordCount);
  h.headerLength = read16(a, kOffHeaderLength);
  h.recordLength = read16(a, kOffRecordLength);
  h.productionIndex = a[kOffProductionIndex] != 0;
  h.language = std::uint8_t(a[kOffLanguage]);

  // The header length is authoritative: a level-7 field-properties block may follow the
  // terminator, and some writers leave padding there.
  if (h.headerLength > a.size())
    damaged(path, "la cabecera dice medir " + std::to_string(h.headerLength) +
                      " bytes y el archivo tiene " + std::to_string(a.size()));
  if (h.headerLength < fixedPart + 1) damaged(path, "la cabecera es demasiado corta");
  if (h.recordLength < 1) damaged(path, "la longitud de registro es 0");

  const std::size_t offType = level7 ? kOffType7 : kOffType3;
  const std::size_t offWidth = level7 ? kOffWidth7 : kOffWidth3;
  const std::size_t offDecimals = level7 ? kOffDecimals7 : kOffDecimals3;
  const std::size_t maxName = level7 ? kLevel7NameSize : kLevel3NameSize;
  std::size_t offset = 1;  // byte 0 of a record is the deletion flag
  for (std::size_t pos = fixedPart; pos < h.headerLength; pos += descriptorSize) {
    if (std::uint8_t(a[pos]) == kDescriptorsEnd) break;
    if (pos + descriptorSize > h.headerLength)
      damaged(path, "un descriptor de campo sobrepasa la cabecera");
    Field f;
    std::string_view name = a.substr(pos, maxName);
    f.name = std::string(name.substr(0, name.find('\0')));
    const std::string nameUtf8 = windows1252ToUtf8(f.name);
    f.type = a[pos + offType];
    f.width = std::uint8_t(a[pos + offWidth]);
    f.decimals = std::uint8_t(a[pos + offDecimals]);
    f.offset = offset;
    if (f.width == 0) damaged(path, "el campo " + nameUtf8 + " tiene ancho 0");
    if (int fixed = fixedWidth(f.type); fixed && f.width != fixed)
      damaged(path, "el campo " + nameUtf8 + " de tipo " + std::string(1, f.type) +
                        " tiene ancho " + std::to_string(f.width) + " y no " + std::to_string(fixed));
    offset += std::size_t(f.width);
    if (offset > h.recordLength)
      damaged(path, "el campo " + nameUtf8 + " sobrepasa el registro de " +
                        std::to_string(h.recordLength) + " bytes");
    h.fields.push_back(std::move(f));
  }
  if (h.fields.empty()) damaged(path, "no tiene campos");
  if (offset != h.recordLength)
    damaged(path, "la longitud de registro " + std::to_string(h.recordLength) +
                      " no coincide con la de sus campos (" + std::to_string(offset) + ")");
  const std::uint64_t data = fileSize - h.headerLength;
  if (h.recordCount > data / h.recordLength)
    damaged(path, "la cabecera cuenta " + std::to_string(h.recordCount) +
                      " registros y el archivo solo tiene datos para " +
                      std::to_string(data / h.recordLength));
  return h;
}

std::string writeLevel7Header(const Header& h) {
  const std::size_t headerLength = kLevel7HeaderSize + h.fields.size() * kLevel7DescriptorSize + 1;
  std::string b(headerLength, '\0');
  b[kOffVersion] = char(kLevel7Version);
  std::size_t recordLength = 1;
  for (const Field& f : h.fields) recordLength += std::size_t(f.width);
  put16(b, kOffHeaderLength, std::uint16_t(headerLength));
  put16(b, kOffRecordLength, std::uint16_t(recordLength));
  b[kOffProductionIndex] = h.productionIndex ? 1 : 0;
  // Byte 29 stays 0: level 7 names its driver below instead of a code-page byte.
  std::memcpy(b.data() + kOffLanguageDriver, kDriverWindows1252.data(), kDriverWindows1252.size());
  std::size_t pos = kLevel7HeaderSize;
  for (const Field& f : h.fields) {
    std::memcpy(b.data() + pos, f.name.data(), std::min(f.name.size(), kLevel7NameSize - 1));
    b[pos + kOffType7] = f.type;
    b[pos + kOffWidth7] = char(f.width);
    b[pos + kOffDecimals7] = char(f.decimals);
    // The rest (per-field MDX flag at 37, next autoincrement value) stays 0, as dBase 7
    // and TDbf leave it for C, L and N fields.
    pos += kLevel7DescriptorSize;
  }
  b[pos] = char(kDescriptorsEnd);
  updateHeader(b, h.recordCount, h.date);
  return b;
}

void updateHeader(std::string& b, std::uint32_t recordCount, Date date) {
  b[kOffDate] = char(date.year - 1900);
  b[kOffDate + 1] = char(date.month);
  b[kOffDate + 2] = char(date.day);
  put32(b, kOffRecordCount, recordCount);
}

}  // namespace tov::dbase

// The header of a .DBF file: the level-7 header this program writes, and the headers of
// dBase III, IV, 5 and 7 that it reads.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tov::dbase {

// Level-7 header, 68 bytes (dBase 7 file structure).
inline constexpr std::uint8_t kLevel7Version = 0x04;        // dBase 7, no memo file
inline constexpr std::size_t kLevel7HeaderSize = 68;        // fixed part before the descriptors
inline constexpr std::size_t kLevel7DescriptorSize = 48;    // field descriptor, 32-byte name
inline constexpr std::size_t kLevel7NameSize = 32;          // room for the name in a descriptor
// Older levels (III, IV, 5): 32-byte header and 32-byte descriptors with 11-byte names.
inline constexpr std::size_t kLevel3HeaderSize = 32;
inline constexpr std::size_t kLevel3DescriptorSize = 32;
inline constexpr std::size_t kLevel3NameSize = 11;

// The level is the low three bits of the version byte: 3 for III/IV/5 (0x03, 0x83, 0x8B...),
// 4 for dBase 7 (0x04, 0x8C).
inline constexpr std::uint8_t kLevelMask = 0x07;
inline constexpr std::uint8_t kLevelBits3 = 3;
inline constexpr std::uint8_t kLevelBits7 = 4;

// Offsets in the fixed header, shared by every level.
inline constexpr std::size_t kOffVersion = 0;           // level in the low three bits
inline constexpr std::size_t kOffDate = 1;              // last update: year-1900, month, day
inline constexpr std::size_t kOffRecordCount = 4;       // uint32 little-endian
inline constexpr std::size_t kOffHeaderLength = 8;      // uint16: where the records start
inline constexpr std::size_t kOffRecordLength = 10;     // uint16: deletion flag + fields
inline constexpr std::size_t kOffProductionIndex = 28;  // 1 when T.MDX belongs to the table
inline constexpr std::size_t kOffLanguage = 29;         // code-page byte of III/IV; 0 in level 7
inline constexpr std::size_t kOffLanguageDriver = 32;   // level 7: language driver name
inline constexpr std::size_t kLanguageDriverSize = 32;  // the name's slot, NUL padded
// Windows ANSI (1252) driver, the one the Borland engine names for US/Western Windows.
inline constexpr std::string_view kDriverWindows1252 = "DBWINUS0";

// Offsets in a level-7 descriptor (level 3 puts type at 11, width at 16, decimals at 17).
inline constexpr std::size_t kOffType7 = 32;
inline constexpr std::size_t kOffWidth7 = 33;
inline constexpr std::size_t kOffDecimals7 = 34;
inline constexpr std::size_t kOffFieldIndexFlag7 = 37;  // per-field MDX flag; dBase 7 leaves it 0
inline constexpr std::size_t kOffType3 = 11;
inline constexpr std::size_t kOffWidth3 = 16;
inline constexpr std::size_t kOffDecimals3 = 17;

inline constexpr std::uint8_t kDescriptorsEnd = 0x0D;  // ends the descriptor array
inline constexpr std::uint8_t kEndOfFile = 0x1A;       // after the last record
inline constexpr char kLiveRecord = ' ';               // deletion flag of a live record
inline constexpr char kDeletedRecord = '*';            // deletion flag of a deleted record

struct Field {
  std::string name;  // as stored, without the NUL padding
  char type = 'C';   // dBase type letter: C N F L D I O @ + M ...
  int width = 0;
  int decimals = 0;
  std::size_t offset = 0;  // within the record, the deletion flag being byte 0

  bool operator==(const Field&) const = default;
};

struct Date {
  int year = 0, month = 0, day = 0;
};

struct Header {
  std::uint8_t version = kLevel7Version;
  Date date;
  std::uint32_t recordCount = 0;
  std::size_t headerLength = 0;
  std::size_t recordLength = 0;
  bool productionIndex = false;
  std::uint8_t language = 0;  // byte 29: a dBase IV or 5 code page; dBase III leaves it 0
  std::vector<Field> fields;
};

// Parses the header of a whole file held in memory. Checks that every field lies inside
// the record, that the record length matches the fields, that the header and the records
// the header counts lie inside the file; throws ErrorTabla naming `path` otherwise.
Header readHeader(std::string_view file, const std::string& path);
// The same for a file of `fileSize` bytes of which `head` is the start, holding at least the
// whole header: the records counted are checked against `fileSize`.
Header readHeader(std::string_view head, std::uint64_t fileSize, const std::string& path);

// The level-7 header with its descriptors and terminator, for these fields (offsets and
// record length are computed here; recordCount and date are taken from `h`).
std::string writeLevel7Header(const Header& h);

// Rewrites the record count and the date of a header already in `bytes` (any level).
void updateHeader(std::string& bytes, std::uint32_t recordCount, Date date);

}  // namespace tov::dbase

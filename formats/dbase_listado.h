// Any dBase table of level III, IV, 5 or 7 as it stands on disk, for showing it: its layout
// and, for each record, each value typed and as text. Read-only: the header and the records
// it counts are read under a shared lock that is released before open() returns; nothing is
// written, no index touched.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "formats/dbase_cabecera.h"

namespace tov::dbase {

// What a shown value is, and what its text then holds.
enum class Shown {
  Null,      // blank or null in the file; text is empty
  Text,      // C: the stored text without trailing blanks and NULs
  Number,    // N F I + O: shortest decimal form, no exponent ("3", "-1.5")
  Logical,   // L: "T" or "F"
  Date,      // D: "YYYY-MM-DD"
  DateTime,  // @: "YYYY-MM-DD HH:MM:SS"
  Memo,      // M B G: the block number of a value kept in another file, not read here
  Invalid,   // stored, but not a value of its type: the text found (an @ gives its day count)
  Unknown,   // a type this engine does not decode: the bytes in upper-case hexadecimal
};

struct ShownValue {
  Shown kind = Shown::Null;
  std::string text;  // UTF-8 (the table's text is Windows-1252)
};

class DbfListing {
 public:
  // Reads the header of `file`, then only the records it counts (never the rest of the
  // file), under a shared lock. ErrorTabla when it is missing, a folder, not a regular file
  // (a pipe or a device, refused before it is opened), unreadable or not a dBase table (the
  // message names the file and says what is wrong); ErrorEnUso when another program holds
  // it exclusively.
  static DbfListing open(const std::filesystem::path& file);
  // The same for a table's bytes already at hand (as a table this run wrote holds them),
  // named `file` in messages: the same checks, nothing read.
  static DbfListing fromBytes(const std::filesystem::path& file, std::string bytes);

  // The table in `file`, as open() gives it, unless it has this one's fields and records byte
  // for byte, whatever the rest of its header says (its date): then none, and it was read in
  // blocks and never held whole. Read once either way; errors as open().
  std::optional<DbfListing> openUnlessSame(const std::filesystem::path& file) const;

  const std::filesystem::path& file() const { return file_; }
  // 7; 4 for dBase IV and 5 (they name a code page or a production index); else 3.
  int level() const;
  std::uint8_t version() const { return header_.version; }
  const std::vector<Field>& fields() const { return header_.fields; }
  std::string fieldName(std::size_t field) const;  // UTF-8

  // Records in file order, deleted ones included; `record` counts from 0.
  std::size_t records() const { return header_.recordCount; }
  bool deleted(std::size_t record) const;
  std::size_t deletedCount() const;
  ShownValue value(std::size_t record, std::size_t field) const;
  // The field's bytes as stored (Windows-1252 text, blanks included): for telling two
  // records apart without decoding their values. Both numbers must be in range.
  std::string_view stored(std::size_t record, std::size_t field) const;

 private:
  DbfListing() = default;
  std::filesystem::path file_;
  Header header_;
  std::string records_;  // the records the header counts, from the first one
};

}  // namespace tov::dbase

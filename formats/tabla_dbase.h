// dBase tables: writes level-7 tables (Windows-1252 text, driver DBWINUS0) and reads
// tables of dBase III, IV, 5 and 7, as the host may write them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tov {

class SistemaArchivos;

// Logical types of the work tables.
enum class FieldType { Text, Logical, Integer, Float };

struct FieldDef {
  std::string name;
  FieldType type;
  int width = 0;  // text only
};

// A production-index tag on one numeric field (ascending, duplicates allowed).
struct IndexDef {
  std::string tag;
  std::string field;
};

enum class Access { Shared, Exclusive };

// A field of an open table, resolved once by DbfTable::field and then used for every row.
// It stands for a position in that table's layout: use it with the table it came from.
// A default handle names no field; using it is an error.
class DbfField {
 public:
  DbfField() = default;

 private:
  friend class DbfTable;
  explicit DbfField(std::size_t index) : index_(index) {}
  std::size_t index_ = static_cast<std::size_t>(-1);
};

class DbfTable {
 public:
  // Deletes T.DBF, then T.MDX, in `folder` (failures ignored), and gives back the empty
  // level-7 table T.DBF with these fields (and these index tags), open in memory: nothing
  // is written until close() or save(), which write T.DBF (and T.MDX when indexes are
  // given) once through `files`. `name` is the bare table name, e.g. "PROFT". The new table
  // holds no lock, as there is no file yet; ErrorEnUso when another process holds T.DBF.
  [[nodiscard]] static DbfTable createOpen(const std::filesystem::path& folder,
                                           std::string_view name,
                                           const std::vector<FieldDef>& fields,
                                           const std::vector<IndexDef>& indexes,
                                           SistemaArchivos& files);

  // createOpen, then close: the empty table written at once.
  static void create(const std::filesystem::path& folder, std::string_view name,
                     const std::vector<FieldDef>& fields, const std::vector<IndexDef>& indexes,
                     SistemaArchivos& files);

  // Opens T.DBF; close() writes it back through `files`. Exclusive access fails with
  // ErrorEnUso ("La tabla <path> está en uso por otro programa") while another process
  // holds the table; shared access fails while another holds it exclusively. A missing or
  // corrupt file is ErrorTabla. When the header says the table has a production index,
  // `indexes` are its tags, rewritten on close; without them T.MDX is left alone.
  static DbfTable open(const std::filesystem::path& folder, std::string_view name, Access access,
                       SistemaArchivos& files, const std::vector<IndexDef>& indexes = {});

  // True when another process holds the file open through this engine (or by share modes).
  static bool isHeldByOther(const std::filesystem::path& dbfFile);
  // The file `fileName` in `folder`, matched without regard to case when the exact name is
  // absent (a host on a case-sensitive file system may write "soluc.dbf"); the exact path
  // when there is none.
  static std::filesystem::path findFile(const std::filesystem::path& folder, const std::string& fileName);

  DbfTable(DbfTable&&) noexcept;
  // Discards the pending changes of the table it replaces, as the destructor does.
  DbfTable& operator=(DbfTable&&) noexcept;
  // Discards pending changes and releases the lock; never writes. Call close() to save.
  ~DbfTable();

  // Writes pending changes (and the index) and releases the lock. Throws on failure.
  void close();
  // Writes pending changes (and the index) as close() does, lock given up first, but the
  // table stays open in memory: a run can write a table once and keep reading it.
  void save();
  // The table's bytes as its file holds them (less the end mark), taken out of it for a reader
  // of the whole table that should not read the file again; the table is left closed and
  // nothing is written. None when it holds changes not written yet: the file is not them.
  std::optional<std::string> takeBytes() &&;
  bool isOpen() const;

  const std::filesystem::path& file() const;
  std::size_t recordCount() const;

  // The field of that name, compared without ASCII letter case; the first field of the
  // name when the file repeats one. ErrorTabla when the table has none.
  DbfField field(std::string_view name) const;

  // Walk in row order over the records that are not deleted.
  void first();
  void next();
  bool eof() const;
  std::size_t recordNumber() const;  // 1-based physical record number of the current row

  // Room for this many more rows: a builder that knows how many it will append has the
  // table grow once instead of copying itself as it doubles.
  void reserve(std::size_t rows);

  // Append a blank row and stand on it; edit the current row; post stores it.
  void append();
  void edit();
  void post();

  void setText(DbfField field, std::string_view value);  // cut to width
  void setLogical(DbfField field, bool value);
  void setInteger(DbfField field, long long value);
  void setFloat(DbfField field, double value);

  // Text without trailing blanks or NULs; numbers in their shortest decimal form
  // ("3", "2.5"), blank numbers as "".
  std::string text(DbfField field) const;
  // The same without a copy where it can: a character field's stored bytes, valid until the
  // table moves or changes; any other field's text is put in `buffer` and viewed there.
  std::string_view textView(DbfField field, std::string& buffer) const;
  long long integer(DbfField field) const;  // blank reads as 0
  double real(DbfField field) const;        // blank reads as 0

  // First row in row order whose field equals `value` exactly (case-sensitive, whole
  // value; an empty value finds a blank field). Stands on it when found.
  bool locate(DbfField field, std::string_view value);

  // The same by name, resolved on each call: for one-off reads and writes.
  void setText(std::string_view name, std::string_view value) { setText(field(name), value); }
  void setLogical(std::string_view name, bool value) { setLogical(field(name), value); }
  void setInteger(std::string_view name, long long value) { setInteger(field(name), value); }
  void setFloat(std::string_view name, double value) { setFloat(field(name), value); }
  std::string text(std::string_view name) const { return text(field(name)); }
  long long integer(std::string_view name) const { return integer(field(name)); }
  double real(std::string_view name) const { return real(field(name)); }
  bool locate(std::string_view name, std::string_view value) { return locate(field(name), value); }

  struct Impl;

 private:
  explicit DbfTable(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace tov

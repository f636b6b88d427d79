#include "formats/dbase_listado.h"

#include <algorithm>
#include <string_view>

#include "base/errores.h"
#include "base/plataforma.h"
#include "formats/dbase_valores.h"
#include "formats/windows1252.h"

namespace fs = std::filesystem;

namespace tov::dbase {
namespace {

// Version bytes that only dBase IV writes: with a memo file (0x8B), with SQL tables (0x8E).
constexpr std::uint8_t kLevel4Memo = 0x8B;
constexpr std::uint8_t kLevel4Sql = 0x8E;
constexpr std::size_t kLongestHeader = 0xFFFF;  // the header length is a 16-bit field

bool digitsOnly(std::string_view s) { return s.find_first_not_of("0123456789") == std::string_view::npos; }

int toInt(std::string_view digits) {
  int n = 0;
  for (char c : digits) n = n * 10 + (c - '0');
  return n;
}

// D stores YYYYMMDD in ASCII; blanks or zeros mean no date.
ShownValue date(std::string_view bytes) {
  const std::string_view t = trim(bytes);
  if (t.empty() || t.find_first_not_of('0') == std::string_view::npos) return {};
  if (t.size() == 8 && digitsOnly(t)) {
    const int y = toInt(t.substr(0, 4)), m = toInt(t.substr(4, 2)), d = toInt(t.substr(6, 2));
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (y >= 1 && m >= 1 && m <= 12 && d >= 1 && d <= kDays[m - 1] - (m == 2 && !leap))
      return {Shown::Date, std::string(t.substr(0, 4)) + "-" + std::string(t.substr(4, 2)) + "-" +
                               std::string(t.substr(6, 2))};
  }
  return {Shown::Invalid, windows1252ToUtf8(t)};
}

// M, B and G hold the number of a block in the .DBT, in ASCII; blanks or 0 mean none.
ShownValue memo(std::string_view bytes) {
  const std::string_view t = trim(bytes);
  if (t.empty() || t.find_first_not_of('0') == std::string_view::npos) return {};
  return {Shown::Memo, windows1252ToUtf8(t)};
}

ShownValue hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string s;
  for (unsigned char c : bytes) {
    s += kDigits[c >> 4];
    s += kDigits[c & 0x0F];
  }
  return {Shown::Unknown, std::move(s)};
}

}  // namespace

namespace {

// A table's file, opened for reading under a shared lock after the checks every read makes.
class Lectura {
 public:
  explicit Lectura(const fs::path& file) : name_(os::pathToUtf8(file)) {
    std::error_code ec;
    // Links followed: what the open would reach is judged.
    const fs::file_status st = fs::status(file, ec);
    if (!fs::exists(st)) throw ErrorTabla("No existe la tabla " + name_);
    // Opened, a folder reads as an error of the system's, in its language.
    if (fs::is_directory(st)) throw ErrorTabla("La tabla " + name_ + " es una carpeta, no un archivo");
    // A pipe would hold the open until a writer came, a device never end: neither is opened.
    if (!fs::is_regular_file(st)) throw ErrorTabla(noNormal());

    // Shared: the host may keep reading the table while it is read, never writing it. The
    // lock is taken here, not through dbase::Lock, to read only parts of the file through it.
    lock_ = os::lockFile(file, os::LockMode::Shared, ec);
    if (os::isBusy(ec)) throw ErrorEnUso("La tabla " + name_ + " está en uso por otro programa");
    if (ec) throw ErrorTabla("No se puede abrir la tabla " + name_ + ": " + ec.message());
    bool regular = false;
    if (const std::error_code e = lock_.status(regular, size_)) throw noSeLee(e);
    if (!regular) throw ErrorTabla(noNormal());  // the name was replaced since it was looked at
  }

  const std::string& name() const { return name_; }
  // `n` bytes from `offset` into `bytes`; fewer when the file ends first.
  void read(std::uint64_t offset, std::uint64_t n, std::string& bytes) const {
    if (const std::error_code e = lock_.readRange(offset, std::size_t(n), bytes)) throw noSeLee(e);
  }
  // The header, which lies in the first 64 KiB; readHeader checks the records it counts
  // against the file's size, so that only they are read, however large the file.
  Header header(std::string& bytes) const {
    read(0, std::min<std::uint64_t>(size_, kLongestHeader), bytes);
    return readHeader(bytes, size_, name_);
  }

 private:
  std::string noNormal() const { return "La tabla " + name_ + " no es un archivo normal"; }
  ErrorTabla noSeLee(const std::error_code& e) const {
    return ErrorTabla("No se puede leer la tabla " + name_ + ": " + e.message());
  }
  std::string name_;
  os::HeldLock lock_;
  std::uint64_t size_ = 0;
};

}  // namespace

DbfListing DbfListing::open(const fs::path& file) {
  const Lectura lectura(file);
  std::string header;
  DbfListing t;
  t.file_ = file;
  t.header_ = lectura.header(header);
  lectura.read(t.header_.headerLength, std::uint64_t(t.header_.recordCount) * t.header_.recordLength,
               t.records_);
  // Cut short since its size was taken: the same check, on what was really there.
  readHeader(header, t.header_.headerLength + t.records_.size(), lectura.name());
  return t;
}

std::optional<DbfListing> DbfListing::openUnlessSame(const fs::path& file) const {
  const Lectura lectura(file);
  std::string header;
  DbfListing t;
  t.file_ = file;
  t.header_ = lectura.header(header);
  const Header& h = t.header_;
  bool igual = h.recordCount == header_.recordCount && h.recordLength == header_.recordLength &&
               h.fields == header_.fields;
  const std::uint64_t total = std::uint64_t(h.recordCount) * h.recordLength;
  if (!igual) t.records_.reserve(std::size_t(total));
  constexpr std::size_t kBloque = 256 * 1024;
  std::string bloque;
  for (std::uint64_t hecho = 0; hecho < total;) {
    const std::size_t n = std::size_t(std::min<std::uint64_t>(kBloque, total - hecho));
    lectura.read(h.headerLength + hecho, n, bloque);
    if (igual && std::string_view(bloque) == std::string_view(records_).substr(std::size_t(hecho), n)) {
      hecho += n;
      continue;
    }
    if (igual) {
      // Different from this block on: what came before is this table's own bytes.
      igual = false;
      t.records_.reserve(std::size_t(total));
      t.records_.assign(records_, 0, std::size_t(hecho));
    }
    t.records_ += bloque;
    hecho += n;
    if (bloque.size() < n) break;  // the file ends first
  }
  if (igual) return std::nullopt;
  // Cut short since its size was taken: the same check, on what was really there.
  readHeader(header, h.headerLength + t.records_.size(), lectura.name());
  return t;
}

DbfListing DbfListing::fromBytes(const fs::path& file, std::string bytes) {
  DbfListing t;
  t.file_ = file;
  t.header_ = readHeader(std::string_view(bytes).substr(0, kLongestHeader), bytes.size(),
                         os::pathToUtf8(file));
  // The records the header counts, moved to the front of the same buffer.
  bytes.erase(0, t.header_.headerLength);
  bytes.resize(std::size_t(t.header_.recordCount) * t.header_.recordLength);
  t.records_ = std::move(bytes);
  return t;
}

int DbfListing::level() const {
  if ((header_.version & kLevelMask) == kLevelBits7) return 7;
  const bool level4 = header_.version == kLevel4Memo || header_.version == kLevel4Sql ||
                      header_.language != 0 || header_.productionIndex;
  return level4 ? 4 : 3;
}

std::string DbfListing::fieldName(std::size_t field) const {
  return windows1252ToUtf8(header_.fields.at(field).name);
}

bool DbfListing::deleted(std::size_t record) const {
  return records_[record * header_.recordLength] == kDeletedRecord;
}

std::size_t DbfListing::deletedCount() const {
  std::size_t n = 0;
  for (std::size_t r = 0; r < records(); ++r) n += deleted(r);
  return n;
}

std::string_view DbfListing::stored(std::size_t record, std::size_t field) const {
  const Field& f = header_.fields[field];
  return std::string_view(records_).substr(record * header_.recordLength + f.offset,
                                           std::size_t(f.width));
}

ShownValue DbfListing::value(std::size_t record, std::size_t field) const {
  if (record >= records())
    throw ErrorTabla("Fila " + std::to_string(record + 1) + " de " + os::pathToUtf8(file_) +
                     ": la tabla solo tiene " + std::to_string(records()) + " registros");
  if (field >= header_.fields.size())
    throw ErrorTabla("La tabla " + os::pathToUtf8(file_) + " no tiene el campo número " +
                     std::to_string(field + 1));
  const Field& f = header_.fields[field];
  const std::string_view bytes =
      std::string_view(records_).substr(record * header_.recordLength + f.offset, std::size_t(f.width));
  switch (f.type) {
    case 'D': return date(bytes);
    case 'M': case 'B': case 'G': return memo(bytes);
    default: break;
  }
  const std::optional<Value> v = readValue(f, bytes);
  if (!v) return hex(bytes);
  if (v->blank) return {};
  if (v->invalid) return {Shown::Invalid, windows1252ToUtf8(v->text)};
  switch (f.type) {
    case 'C': return {Shown::Text, windows1252ToUtf8(v->text)};
    case 'L': return {Shown::Logical, v->text};
    case '@': return {Shown::DateTime, v->text};
    default: return {Shown::Number, v->text};  // N F I + O
  }
}

}  // namespace tov::dbase

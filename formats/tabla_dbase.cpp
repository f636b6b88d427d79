#include "formats/tabla_dbase.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <optional>
#include <unordered_set>

#include "base/errores.h"
#include "base/indice_textos.h"
#include "base/plataforma.h"
#include "base/sistema_archivos.h"
#include "base/texto_ascii.h"
#include "formats/dbase_bloqueo.h"
#include "formats/dbase_cabecera.h"
#include "formats/dbase_valores.h"
#include "formats/indice_mdx.h"
#include "formats/windows1252.h"

namespace fs = std::filesystem;

namespace tov {
namespace {

// Physical fields of the logical types. Whole numbers: N(11,0) holds every 32-bit value
// with its sign. Floating-point: N(20,4) is wide enough for any weekly load and keeps four
// decimals, which is what the Borland engine shows for a float it is handed.
constexpr int kIntegerWidth = 11;
constexpr int kFloatWidth = 20;
constexpr int kFloatDecimals = 4;
constexpr int kMaxTextWidth = 254;  // a C field's width is one byte; 255 is reserved by some readers

const char* const kDataExtension = ".DBF";
const char* const kIndexExtension = ".MDX";

std::string baseName(std::string_view name) {
  if (name.size() > 4 && asciiEqualNoCase(name.substr(name.size() - 4), kDataExtension))
    name.remove_suffix(4);
  return std::string(name);
}

dbase::Date today() {
  const std::tm tm = os::localTime(std::time(nullptr));
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

}  // namespace

fs::path DbfTable::findFile(const fs::path& folder, const std::string& fileName) {
  fs::path exact = folder / fileName;
  std::error_code ec;
  if (fs::exists(exact, ec)) return exact;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (asciiEqualNoCase(os::pathToUtf8(e.path().filename()), fileName)) return e.path();
  return exact;
}

namespace {

dbase::Field physicalField(const FieldDef& f) {
  dbase::Field c;
  c.name = f.name;
  switch (f.type) {
    case FieldType::Text: c.type = 'C'; c.width = f.width; break;
    case FieldType::Logical: c.type = 'L'; c.width = 1; break;
    case FieldType::Integer: c.type = 'N'; c.width = kIntegerWidth; break;
    case FieldType::Float: c.type = 'N'; c.width = kFloatWidth; c.decimals = kFloatDecimals; break;
  }
  return c;
}

std::string_view bytesOf(const std::vector<std::uint8_t>& v) {
  return std::string_view(reinterpret_cast<const char*>(v.data()), v.size());
}

}  // namespace

struct DbfTable::Impl {
  enum class State { Browse, Edit, Insert };

  fs::path path;
  std::string name;  // bare table name, for T.MDX
  SistemaArchivos* files = nullptr;  // never null: set from the reference open() is given
  // A table made by createOpen is open without a lock: its file does not exist yet.
  bool open = false;
  std::optional<dbase::Lock> lock;
  dbase::Header header;
  // The file as it will be written, less its end mark: the header, then every row with its
  // deletion flag, back to back. One block, written as it is on close.
  std::string image;
  std::size_t rows = 0;
  std::vector<IndexDef> indexes;
  // Per field, the first row of each of its texts: built by the first locate, which the way
  // back calls several times per SOLUC row in tables of thousands of rows.
  std::vector<std::optional<TextIndex>> searches;
  std::size_t pos = 0;
  State state = State::Browse;
  std::string buffer;
  bool changed = false;

  std::string pathText() const { return os::pathToUtf8(path); }
  std::size_t start(std::size_t i) const { return header.headerLength + i * header.recordLength; }
  std::string_view record(std::size_t i) const {
    return std::string_view(image).substr(start(i), header.recordLength);
  }
  bool live(std::size_t i) const { return image[start(i)] != dbase::kDeletedRecord; }

  std::string rowPrefix() const {
    return "Fila " + std::to_string(rowNumber()) + " de " + pathText() + ": ";
  }
  std::size_t rowNumber() const {
    if (state == State::Insert) return rows + 1;
    return pos < rows ? pos + 1 : 0;
  }

  // A linear scan: a work table has a dozen fields and callers resolve each one once.
  std::size_t fieldIndex(std::string_view fieldName) const {
    for (std::size_t i = 0; i < header.fields.size(); ++i)
      if (asciiEqualNoCase(header.fields[i].name, fieldName)) return i;
    throw ErrorTabla("La tabla " + pathText() + " no tiene el campo " +
                     windows1252ToUtf8(fieldName));
  }
  // A handle from another table may point past this one's fields. The checks below are on
  // every read and write of a field: their errors are built out of line, so that what stays
  // is a compare and a branch.
  std::size_t checked(DbfField f) const {
    if (f.index_ >= header.fields.size()) [[unlikely]]
      noSuchField(f.index_);
    return f.index_;
  }
  [[noreturn, gnu::noinline]] void noSuchField(std::size_t index) const {
    throw ErrorTabla("La tabla " + pathText() + " no tiene el campo número " +
                     std::to_string(index + 1));
  }
  std::string fieldName(std::size_t i) const { return windows1252ToUtf8(header.fields[i].name); }

  void requireOpen() const {
    if (!open) [[unlikely]]
      closed();
  }
  [[noreturn, gnu::noinline]] void closed() const {
    throw ErrorTabla("La tabla " + pathText() + " está cerrada");
  }

  std::string_view current() const {
    requireOpen();
    if (state != State::Browse) return buffer;
    if (pos >= rows) [[unlikely]]
      noRow();
    return std::string_view(image.data() + start(pos), header.recordLength);
  }
  [[noreturn, gnu::noinline]] void noRow() const {
    throw ErrorTabla("La tabla " + pathText() + " no está sobre ninguna fila");
  }

  dbase::Value valueOf(std::string_view rec, std::size_t i) const {
    const dbase::Field& c = header.fields[i];
    auto v = dbase::readValue(c, rec.substr(c.offset, std::size_t(c.width)));
    if (!v)
      throw ErrorTabla(rowPrefix() + "el campo " + fieldName(i) + " es de tipo " +
                       std::string(1, c.type) + ", que esta tabla no lee");
    return std::move(*v);
  }

  [[noreturn]] void notANumber(std::size_t i, const std::string& text) const {
    throw ErrorTabla(rowPrefix() + "el campo " + fieldName(i) + " no es un número: '" +
                     windows1252ToUtf8(text) + "'");
  }

  std::string& editable(std::size_t i) {
    requireOpen();
    if (state == State::Browse)
      throw ErrorTabla("La tabla " + pathText() + " no está en edición al escribir el campo " +
                       fieldName(i));
    return buffer;
  }
  // Where field i starts in the row being edited, when the row has room for it.
  char* inPlace(std::size_t i) {
    std::string& rec = editable(i);
    const dbase::Field& c = header.fields[i];
    return rec.size() >= c.offset + std::size_t(c.width) ? rec.data() + c.offset : nullptr;
  }
  void put(std::size_t i, const std::string& bytes) {
    const dbase::Field& c = header.fields[i];
    editable(i).replace(c.offset, std::size_t(c.width), bytes);
  }
  [[noreturn]] void doesNotFit(std::size_t i, const std::string& value) const {
    throw ErrorTabla(rowPrefix() + "el valor " + value + " no cabe en el campo " + fieldName(i) +
                     " (" + std::string(1, header.fields[i].type) + " de ancho " +
                     std::to_string(header.fields[i].width) + ")");
  }
  [[noreturn]] void notWritable(std::size_t i, const std::string& what) const {
    throw ErrorTabla(rowPrefix() + "el campo " + fieldName(i) + " de tipo " +
                     std::string(1, header.fields[i].type) + " no admite " + what);
  }

  void goFrom(std::size_t i) {
    while (i < rows && !live(i)) ++i;
    pos = i;
  }

  void post() {
    if (state == State::Browse) return;
    // Rows sit back to back: one of another length would shift every row after it.
    if (buffer.size() != header.recordLength)
      throw ErrorTabla(rowPrefix() + "la fila tiene " + std::to_string(buffer.size()) +
                       " bytes en lugar de " + std::to_string(header.recordLength));
    if (state == State::Insert) {
      image += buffer;
      pos = rows++;
      for (std::size_t f = 0; f < searches.size(); ++f)
        if (searches[f]) searches[f]->add(valueOf(buffer, f).text, std::uint32_t(pos));
    } else {
      for (std::size_t f = 0; f < searches.size(); ++f)
        if (searches[f] && valueOf(record(pos), f).text != valueOf(buffer, f).text)
          searches[f].reset();  // the first match may move anywhere: rebuild on next use
      image.replace(start(pos), header.recordLength, buffer);
    }
    state = State::Browse;
    changed = true;
  }

  std::vector<std::uint8_t> index(const IndexDef& def, dbase::Date d) const {
    const std::size_t i = fieldIndex(def.field);
    std::vector<double> keys;
    for (std::size_t r = 0; r < rows; ++r) {
      if (!live(r)) continue;
      dbase::Value v = valueOf(record(r), i);
      keys.push_back(v.blank || !v.number ? 0.0 : *v.number);
    }
    return mdx::buildNumericIndex(def.tag, name, keys, {d.year, d.month, d.day});
  }

  void write() {
    const dbase::Date d = today();
    dbase::updateHeader(image, std::uint32_t(rows), d);
    image += char(dbase::kEndOfFile);
    struct WithoutMark {
      std::string& image;
      ~WithoutMark() { image.pop_back(); }
    } withoutMark{image};
    files->escribir(path, image);
    for (const auto& def : indexes)
      files->escribir(path.parent_path() / (name + kIndexExtension), bytesOf(index(def, d)));
  }

  // Gives up the lock and whatever was not written: what the destructor does.
  void discard() {
    state = State::Browse;
    changed = false;
    open = false;
    lock.reset();
  }

  // Writes what changed, the lock given up first: on Windows an exclusive open shares
  // nothing, not even with a second open of our own that rewrites the file. Tables are only
  // written in the run's own staging folder, where no other program looks.
  void saveAndUnlock() {
    // An unposted row is dropped, as a dataset that is closed while editing cancels.
    state = State::Browse;
    lock.reset();
    if (!changed) return;
    write();
    changed = false;
  }
};

DbfTable DbfTable::createOpen(const fs::path& folder, std::string_view name,
                              const std::vector<FieldDef>& fields,
                              const std::vector<IndexDef>& indexes, SistemaArchivos& files) {
  const std::string base = baseName(name);
  const fs::path dbf = folder / (base + kDataExtension);
  const fs::path mdx = folder / (base + kIndexExtension);
  if (dbase::Lock::heldByOther(dbf))
    throw ErrorEnUso("La tabla " + os::pathToUtf8(dbf) + " está en uso por otro programa");
  // Old files go first, the data file before its index; a removal that fails shows up
  // as a failure to write the new file.
  for (const auto& old : {dbf, mdx}) {
    try {
      files.eliminar(old);
    } catch (const ErrorArchivo&) {
    }
  }

  dbase::Header header;
  header.date = today();
  header.productionIndex = !indexes.empty();
  std::unordered_set<std::string> seen;
  for (const FieldDef& f : fields) {
    const std::string n = windows1252ToUtf8(f.name);
    if (f.name.empty() || f.name.size() >= dbase::kLevel7NameSize)
      throw ErrorTabla("La tabla " + os::pathToUtf8(dbf) + " no puede tener un campo llamado '" + n + "'");
    if (!seen.insert(asciiUppercase(f.name)).second)
      throw ErrorTabla("La tabla " + os::pathToUtf8(dbf) + " repite el campo " + n);
    if (f.type == FieldType::Text && (f.width < 1 || f.width > kMaxTextWidth))
      throw ErrorTabla("La tabla " + os::pathToUtf8(dbf) + " no puede tener el campo " + n + " de ancho " +
                       std::to_string(f.width));
    header.fields.push_back(physicalField(f));
  }
  for (const IndexDef& ix : indexes)
    if (!seen.count(asciiUppercase(ix.field)))
      throw ErrorTabla("La tabla " + os::pathToUtf8(dbf) + " no tiene el campo " + ix.field +
                       " del índice " + ix.tag);

  auto impl = std::make_unique<Impl>();
  impl->name = base;
  impl->path = dbf;
  impl->files = &files;
  impl->open = true;
  // Read back as open() reads a file, so a new table and a reopened one are alike.
  impl->image = dbase::writeLevel7Header(header);
  impl->header = dbase::readHeader(impl->image, impl->pathText());
  impl->searches.resize(impl->header.fields.size());
  impl->indexes = indexes;
  impl->changed = true;  // an empty table is still written
  return DbfTable(std::move(impl));
}

void DbfTable::create(const fs::path& folder, std::string_view name, const std::vector<FieldDef>& fields,
                      const std::vector<IndexDef>& indexes, SistemaArchivos& files) {
  createOpen(folder, name, fields, indexes, files).close();
}

DbfTable DbfTable::open(const fs::path& folder, std::string_view name, Access access,
                        SistemaArchivos& files, const std::vector<IndexDef>& indexes) {
  auto impl = std::make_unique<Impl>();
  impl->name = baseName(name);
  impl->path = findFile(folder, impl->name + kDataExtension);
  impl->files = &files;
  std::error_code ec;
  if (!fs::is_regular_file(impl->path, ec)) {
    const std::string ruta = os::pathToUtf8(impl->path);
    if (!fs::exists(fs::symlink_status(impl->path, ec))) throw ErrorFaltaTabla("No existe la tabla " + ruta, ruta);
    throw ErrorTabla("No existe la tabla " + ruta);
  }
  impl->lock.emplace(impl->path, access == Access::Exclusive);
  impl->open = true;
  impl->image = impl->lock->readAll();
  impl->header = dbase::readHeader(impl->image, impl->pathText());
  impl->rows = impl->header.recordCount;
  impl->image.resize(impl->start(impl->rows));  // without the end mark and what follows
  impl->searches.resize(impl->header.fields.size());
  // Only a table that says it has a production index gets one written.
  if (impl->header.productionIndex) impl->indexes = indexes;
  impl->goFrom(0);
  return DbfTable(std::move(impl));
}

bool DbfTable::isHeldByOther(const fs::path& dbfFile) { return dbase::Lock::heldByOther(dbfFile); }

DbfTable::DbfTable(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
DbfTable::DbfTable(DbfTable&&) noexcept = default;
DbfTable& DbfTable::operator=(DbfTable&& o) noexcept {
  if (this != &o) {
    if (impl_) impl_->discard();
    impl_ = std::move(o.impl_);
  }
  return *this;
}

// Never writes: a table still open here is being abandoned, often by an exception, and
// half a run's changes must not reach the file.
DbfTable::~DbfTable() {
  if (impl_) impl_->discard();
}

void DbfTable::close() {
  if (!impl_ || !impl_->open) return;
  // Closed even when the write fails: the caller's error says the table was not saved.
  impl_->open = false;
  impl_->saveAndUnlock();
}

void DbfTable::save() {
  impl_->requireOpen();
  impl_->saveAndUnlock();
}

std::optional<std::string> DbfTable::takeBytes() && {
  if (!impl_ || impl_->changed || impl_->state != Impl::State::Browse) return std::nullopt;
  std::string bytes = std::move(impl_->image);
  impl_->image.clear();
  impl_->rows = 0;
  impl_->discard();
  return bytes;
}

bool DbfTable::isOpen() const { return impl_ && impl_->open; }
const fs::path& DbfTable::file() const { return impl_->path; }

std::size_t DbfTable::recordCount() const {
  std::size_t n = 0;
  for (std::size_t i = 0; i < impl_->rows; ++i) n += impl_->live(i);
  return n;
}

DbfField DbfTable::field(std::string_view name) const { return DbfField(impl_->fieldIndex(name)); }

void DbfTable::first() {
  impl_->requireOpen();
  impl_->post();
  impl_->goFrom(0);
}

void DbfTable::next() {
  impl_->requireOpen();
  impl_->post();
  if (impl_->pos < impl_->rows) impl_->goFrom(impl_->pos + 1);
}

bool DbfTable::eof() const {
  return impl_->state != Impl::State::Insert && impl_->pos >= impl_->rows;
}

std::size_t DbfTable::recordNumber() const { return impl_->rowNumber(); }

void DbfTable::reserve(std::size_t rows) {
  impl_->requireOpen();
  // One more byte for the end mark added when the table is written.
  impl_->image.reserve(impl_->start(impl_->rows + rows) + 1);
}

void DbfTable::append() {
  impl_->requireOpen();
  impl_->post();
  // Every field blank, in the buffer that the previous row used.
  std::size_t widths = 0;
  for (const auto& c : impl_->header.fields) widths += std::size_t(c.width);
  impl_->buffer.assign(1, dbase::kLiveRecord);
  impl_->buffer.append(widths, ' ');
  impl_->state = Impl::State::Insert;
}

void DbfTable::edit() {
  if (impl_->state != Impl::State::Browse) return;
  impl_->buffer.assign(impl_->current());
  impl_->state = Impl::State::Edit;
}

void DbfTable::post() {
  impl_->requireOpen();
  impl_->post();
}

void DbfTable::setText(DbfField field, std::string_view value) {
  const std::size_t i = impl_->checked(field);
  const dbase::Field& c = impl_->header.fields[i];
  switch (c.type) {
    case 'C': {
      // Cut to the field and padded with blanks, written in place: the most frequent write.
      std::string& rec = impl_->editable(i);
      const std::size_t width = std::size_t(c.width);
      if (rec.size() < c.offset + width) {
        impl_->put(i, dbase::textBytes(c, value));
        return;
      }
      const std::size_t n = std::min(value.size(), width);
      value.copy(rec.data() + c.offset, n);
      std::fill_n(rec.data() + c.offset + n, width - n, ' ');
      return;
    }
    case 'N':
    case 'F': {
      if (value.find_first_not_of(' ') == std::string_view::npos) {
        impl_->put(i, dbase::blankBytes(c));
        return;
      }
      std::optional<std::string> b;
      if (auto e = dbase::parseInteger(value)) b = dbase::integerBytes(c, *e);
      else if (auto d = dbase::parseReal(value)) b = dbase::realBytes(c, *d);
      else impl_->notANumber(i, std::string(value));
      if (!b) impl_->doesNotFit(i, windows1252ToUtf8(value));
      impl_->put(i, *b);
      return;
    }
    case 'L':
      if (value.empty()) impl_->put(i, " ");
      else if (std::string_view("TtYy").find(value[0]) != std::string_view::npos) impl_->put(i, "T");
      else if (std::string_view("FfNn").find(value[0]) != std::string_view::npos) impl_->put(i, "F");
      else impl_->notWritable(i, "el texto '" + windows1252ToUtf8(value) + "'");
      return;
    default:
      impl_->notWritable(i, "escritura");
  }
}

void DbfTable::setLogical(DbfField field, bool value) {
  const std::size_t i = impl_->checked(field);
  if (impl_->header.fields[i].type != 'L') impl_->notWritable(i, "un valor lógico");
  impl_->put(i, dbase::logicalBytes(value));
}

void DbfTable::setInteger(DbfField field, long long value) {
  const std::size_t i = impl_->checked(field);
  const dbase::Field& c = impl_->header.fields[i];
  if (c.type == 'C') return impl_->put(i, dbase::textBytes(c, std::to_string(value)));
  if (c.type != 'N' && c.type != 'F') impl_->notWritable(i, "un número");
  // Digits straight into the row: no text in between for the most frequent numbers.
  if (char* dest = impl_->inPlace(i)) {
    if (!dbase::putInteger(c, value, dest)) impl_->doesNotFit(i, std::to_string(value));
    return;
  }
  auto b = dbase::integerBytes(c, value);
  if (!b) impl_->doesNotFit(i, std::to_string(value));
  impl_->put(i, *b);
}

void DbfTable::setFloat(DbfField field, double value) {
  const std::size_t i = impl_->checked(field);
  const dbase::Field& c = impl_->header.fields[i];
  if (c.type == 'C' && std::isfinite(value))
    return impl_->put(i, dbase::textBytes(c, dbase::shortestNumber(value)));
  if (c.type != 'N' && c.type != 'F') impl_->notWritable(i, "un número");
  const auto noCabe = [&] {
    impl_->doesNotFit(i, std::isfinite(value) ? dbase::shortestNumber(value) : "no finito");
  };
  if (char* dest = impl_->inPlace(i)) {
    if (!dbase::putReal(c, value, dest)) noCabe();
    return;
  }
  auto b = dbase::realBytes(c, value);
  if (!b) noCabe();
  impl_->put(i, *b);
}

namespace {

// A character field read straight from the record: the stored bytes without the trailing
// blanks and NULs, as readValue gives them.
std::string_view storedText(std::string_view record, const dbase::Field& c) {
  std::string_view t = record.substr(c.offset, std::size_t(c.width));
  while (!t.empty() && (t.back() == ' ' || t.back() == '\0')) t.remove_suffix(1);
  return t;
}

}  // namespace

std::string_view DbfTable::textView(DbfField field, std::string& buffer) const {
  const dbase::Field& c = impl_->header.fields[impl_->checked(field)];
  if (c.type != 'C') return buffer = text(field);
  return storedText(impl_->current(), c);
}

std::string DbfTable::text(DbfField field) const {
  const std::size_t i = impl_->checked(field);
  const dbase::Field& c = impl_->header.fields[i];
  if (c.type == 'C') return std::string(storedText(impl_->current(), c));
  if (c.type == 'N' || c.type == 'F') {
    // A whole number, the usual content, in its shortest form straight from its digits.
    const std::string_view bytes = impl_->current().substr(c.offset, std::size_t(c.width));
    if (auto e = dbase::parseInteger(bytes)) {
      char digits[24];
      const auto r = std::to_chars(digits, digits + sizeof digits, *e);
      return std::string(digits, r.ptr);
    }
  }
  return impl_->valueOf(impl_->current(), i).text;
}

long long DbfTable::integer(DbfField field) const {
  const std::size_t i = impl_->checked(field);
  const dbase::Field& num = impl_->header.fields[i];
  if (num.type == 'N' || num.type == 'F') {
    // Whole digits, the usual content, read without the text form.
    if (auto e = dbase::parseInteger(impl_->current().substr(num.offset, std::size_t(num.width))))
      return *e;
  }
  const dbase::Value v = impl_->valueOf(impl_->current(), i);
  if (v.blank) return 0;
  if (v.integer) return *v.integer;
  std::optional<double> d = v.number;
  if (!d) {
    if (auto e = dbase::parseInteger(v.text)) return *e;
    d = dbase::parseReal(v.text);
  }
  // A fractional value is rounded, as a dataset reads a float field as an integer.
  if (!d || std::fabs(*d) >= 9.2e18) impl_->notANumber(i, v.text);
  return std::llround(*d);
}

double DbfTable::real(DbfField field) const {
  const std::size_t i = impl_->checked(field);
  const dbase::Field& num = impl_->header.fields[i];
  if (num.type == 'N' || num.type == 'F') {
    // Read as readValue reads it, without the text form: whole digits first, then any number.
    const std::string_view bytes = impl_->current().substr(num.offset, std::size_t(num.width));
    if (auto e = dbase::parseInteger(bytes)) return double(*e);
    if (auto d = dbase::parseReal(bytes)) return *d;
  }
  const dbase::Value v = impl_->valueOf(impl_->current(), i);
  if (v.blank) return 0;
  if (v.number) return *v.number;
  if (auto d = dbase::parseReal(v.text)) return *d;
  impl_->notANumber(i, v.text);
}

bool DbfTable::locate(DbfField field, std::string_view value) {
  impl_->requireOpen();
  const std::size_t i = impl_->checked(field);
  impl_->post();
  auto& search = impl_->searches[i];
  if (!search) {
    search.emplace().reserve(impl_->rows);
    for (std::size_t r = 0; r < impl_->rows; ++r)
      if (impl_->live(r)) search->add(impl_->valueOf(impl_->record(r), i).text, std::uint32_t(r));
  }
  const std::optional<std::size_t> row = search->find(value);
  if (!row) return false;
  impl_->pos = *row;
  return true;
}

}  // namespace tov

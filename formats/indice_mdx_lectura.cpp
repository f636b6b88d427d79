// Our own reader of .MDX files: walks one tag's tree and checks it on the way, so that
// tests can tell a well-formed index from a damaged one.
#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_set>

#include "base/errores.h"
#include "base/texto_ascii.h"
#include "formats/indice_mdx.h"
#include "formats/indice_mdx_formato.h"

namespace tov::mdx {

using namespace layout;

namespace {

// node() fails once a descent reaches this depth, so the recursion stays shallow whatever a
// damaged file's pointers say.
constexpr int kMaxLevels = 16;  // far beyond any real tree; stops a loop of pointers

// The stored name ends at its first NUL or at the end of the slot. With an 11-byte slot holding
// "COUNT" and NULs, n is 5 and only "COUNT" matches, in any case.
bool sameName(const std::uint8_t* p, std::size_t slot, std::string_view name) {
  std::size_t n = 0;
  while (n < slot && p[n] != 0) ++n;
  if (n != name.size()) return false;
  return asciiEqualNoCase(std::string_view(reinterpret_cast<const char*>(p), n), name);
}

// Order of two dBase IV BCD keys: negatives < zero < positives; for the same sign the
// exponent byte decides, then the packed digits. Byte 1 counts digits and is not compared,
// since writers disagree on it (Xbase64 counts digits, TDbf counts bytes of digits).
int compareBcd(const std::uint8_t* a, const std::uint8_t* b, std::size_t length) {
  // All digit bytes zero means zero, whatever the sign bit or exponent byte say, so a negative
  // zero ranks with zero.
  auto signClass = [length](const std::uint8_t* k) {
    bool zero = std::all_of(k + kOffDigits, k + length, [](std::uint8_t x) { return x == 0; });
    if (zero) return 0;
    return (k[1] & kNegativeSign) ? -1 : 1;
  };
  const int ca = signClass(a), cb = signClass(b);
  // Different classes order by class alone, and two zeros are equal.
  if (ca != cb || ca == 0) return ca < cb ? -1 : ca > cb ? 1 : 0;
  // With the same sign, the exponent byte (0x34 plus digits before the point) ranks magnitude
  // first. For 5 against 12 it is 0x35 against 0x36, so 5 comes first. Equal exponents then
  // compare the packed digits byte by byte.
  int r = a[0] != b[0] ? (a[0] < b[0] ? -1 : 1)
                       : std::memcmp(a + kOffDigits, b + kOffDigits, length - kOffDigits);
  r = r < 0 ? -1 : r > 0 ? 1 : 0;
  // For negatives the magnitude order is reversed, so -12 comes before -5.
  return ca < 0 ? -r : r;
}

// tag() finds the tag, tree() reads its header, and node() recurses from the root. visited_,
// previous_ and records_ build up over one walk, so each Walk serves a single call.
class Walk {
 public:
  Walk(std::span<const std::uint8_t> f, std::string fileName) : f_(f), fileName_(std::move(fileName)) {}

  [[noreturn]] void fail(const std::string& what) const {
    throw ErrorTabla("El índice " + fileName_ + " está dañado: " + what);
  }

  const std::uint8_t* bytes(std::size_t offset, std::size_t length, const char* what) const {
    // Written as a subtraction so that offset + length cannot overflow.
    if (offset > f_.size() || length > f_.size() - offset)
      fail(std::string(what) + " queda fuera del archivo");
    return f_.data() + offset;
  }

  std::vector<std::uint32_t> tag(std::string_view name) {
    const std::uint8_t* h = bytes(0, kPage, "la cabecera");
    if (h[kOffVersion] != kLevel7Version && h[kOffVersion] != kLevel4Version)
      fail("versión " + std::to_string(h[kOffVersion]) + " desconocida");
    // Every node and tag header is read as block_ bytes. It must be a whole number of pages and
    // agree with the pages-per-block field.
    block_ = read16(h + kOffBytesPerBlock);
    if (block_ < kPage || block_ % kPage != 0 || read16(h + kOffPagesPerBlock) * kPage != block_)
      fail("tamaño de bloque " + std::to_string(block_) + " no válido");
    // The entry length alone picks the layout: 43 bytes is level 7, 32 is level 4.
    const TagEntryLayout* d = h[kOffTagEntryLength] == kLevel7TagEntryLength   ? &kLevel7TagEntry
                              : h[kOffTagEntryLength] == kLevel4TagEntryLength ? &kLevel4TagEntry
                                                                               : nullptr;
    if (!d) fail("entradas de etiqueta de " + std::to_string(h[kOffTagEntryLength]) + " bytes");
    const std::size_t used = read16(h + kOffTagsUsed);
    if (used > h[kOffMaxTags]) fail("más etiquetas que sitio para ellas");

    for (std::size_t i = 0; i < used; ++i) {
      // Slot 0 is reserved, so a level 7 tag 0 starts at 512 + 43 = 555.
      const std::uint8_t* e = bytes(kOffTagTable + (i + 1) * d->length, d->length, "la tabla de etiquetas");
      if (!sameName(e + kOffTagName, d->nameSize, name)) continue;
      // The first tag whose name matches is walked, and later ones are never looked at.
      return tree(read32(e + kOffTagHeaderPage));
    }
    throw ErrorTabla("El índice " + fileName_ + " no tiene la etiqueta " + std::string(name));
  }

 private:
  struct Bounds {
    const std::uint8_t* low = nullptr;   // every key here is >= this one (when set)
    const std::uint8_t* high = nullptr;  // and <= this one
  };

  const std::uint8_t* block(std::uint32_t page, const char* what) const {
    // Page 0 is the file header, so no tag header or node can sit there.
    if (page == 0) fail(std::string(what) + " apunta a la cabecera");
    return bytes(std::size_t(page) * kPage, block_, what);
  }

  std::vector<std::uint32_t> tree(std::uint32_t headerPage) {
    const std::uint8_t* c = block(headerPage, "la cabecera de la etiqueta");
    // Keys of any other type are compared with memcmp.
    numeric_ = c[kOffKeyType] == kNumericType;
    keyLength_ = read16(c + kOffKeyLength);
    entryLength_ = read16(c + kOffEntryLength);
    maxKeys_ = read16(c + kOffMaxKeys);
    // Nodes must fit a block. For numeric keys, 8 + 63 * 16 = 1016 bytes, within 1024.
    if (keyLength_ == 0 || entryLength_ < 4 + keyLength_ || maxKeys_ == 0 ||
        kOffEntries + std::size_t(maxKeys_) * entryLength_ > block_)
      fail("la cabecera de la etiqueta no describe nodos posibles");
    if (numeric_ && keyLength_ != kNumericKeySize)
      fail("clave numérica de " + std::to_string(keyLength_) + " bytes");
    node(read32(c + kOffRoot), 0, {});
    return records_;
  }

  int compare(const std::uint8_t* a, const std::uint8_t* b) const {
    if (numeric_) return compareBcd(a, b, keyLength_);
    return std::memcmp(a, b, keyLength_);
  }

  void node(std::uint32_t page, int level, Bounds bounds) {
    if (level >= kMaxLevels) fail("el árbol tiene demasiados niveles");
    // A page seen before is rejected, which also ends any cycle of pointers.
    if (!visited_.insert(page).second)
      fail("el bloque de la página " + std::to_string(page) + " aparece dos veces en el árbol");
    const std::uint8_t* b = block(page, "un nodo del árbol");
    const std::uint32_t n = read32(b + kOffKeyCount);
    if (n > maxKeys_) fail("el nodo de la página " + std::to_string(page) + " dice tener " + std::to_string(n) + " claves");
    auto entry = [&](std::size_t i) { return b + kOffEntries + i * entryLength_; };
    // TDbf's rule, which every writer we know follows: an interior node is not full and has
    // a pointer after its last key.
    const bool interior = n < maxKeys_ && read32(entry(n)) != 0;
    // An interior node also has an entry after its last key, so n + 1 entries must fit.
    if (interior && kOffEntries + (std::size_t(n) + 1) * entryLength_ > block_)
      fail("el nodo de la página " + std::to_string(page) + " no cabe en su bloque");

    if (!interior) {
      for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint8_t* e = entry(i);
        const std::uint32_t record = read32(e);
        if (record == 0) fail("una hoja apunta al registro 0");
        const std::uint8_t* key = e + 4;
        // previous_ carries the last key across leaves, so order is checked over the whole tree,
        // not just within one node. Equal keys pass.
        if (previous_ && compare(previous_, key) > 0) fail("las claves no están en orden");
        // Both bounds are inclusive, since key i of a parent is the greatest key under pointer i.
        if ((bounds.low && compare(key, bounds.low) < 0) || (bounds.high && compare(key, bounds.high) > 0))
          fail("una clave queda fuera de los límites de su nodo padre");
        previous_ = key;
        records_.push_back(record);
      }
      return;
    }
    for (std::uint32_t i = 0; i <= n; ++i) {
      const std::uint8_t* e = entry(i);
      // Child i lies between key i-1 and key i. The first child inherits the parent's low bound
      // and the last, keyless pointer inherits its high bound. With n = 2: [low,k0], [k0,k1],
      // [k1,high].
      Bounds child{i == 0 ? bounds.low : entry(i - 1) + 4, i == n ? bounds.high : e + 4};
      node(read32(e), level + 1, child);
    }
  }

  std::span<const std::uint8_t> f_;
  std::string fileName_;
  std::size_t block_ = 0;
  bool numeric_ = false;
  std::size_t keyLength_ = 0, entryLength_ = 0, maxKeys_ = 0;
  std::unordered_set<std::uint32_t> visited_;
  // Points into the file's bytes, so the span must outlive the walk.
  const std::uint8_t* previous_ = nullptr;
  std::vector<std::uint32_t> records_;
};

}  // namespace

std::vector<std::uint32_t> walkTag(std::span<const std::uint8_t> file, std::string_view tagName,
                                   std::string_view fileName) {
  // A fresh Walk each call, since its visited pages and records build up over a walk.
  return Walk(file, std::string(fileName)).tag(tagName);
}

}  // namespace tov::mdx

/*
 * Builds a single-tag numeric index file in memory. bcdKey turns each double into a fixed-size
 * packed decimal key. layOutNumericTree sorts the records by value and assigns pages to a B-tree
 * built bottom up, and numericIndexHeader fills the file header, tag table and tag header from
 * that layout. buildNumericIndex then copies one block per tree node to its page, found by
 * multiplying the page number by kPage.
 */
#include "formats/indice_mdx.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>
#include <string>

#include "base/errores.h"
#include "formats/indice_mdx_formato.h"

namespace tov::mdx {

using namespace layout;

namespace {

// Shortest text that reads back as the same double, also for inf and nan; used only in error
// messages.
std::string valueText(double v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

void putDate(std::uint8_t* p, Date d) {
  p[0] = std::uint8_t(d.year - 1900);
  p[1] = std::uint8_t(d.month);
  p[2] = std::uint8_t(d.day);
}

using Key = std::array<std::uint8_t, kNumericKeySize>;
using Node = NumericTree::Node;

std::vector<std::uint8_t> blockOf(const Node& n, bool leaf) {
  std::vector<std::uint8_t> b(kBlock, 0);
  // A leaf stores a key with every record pointer. An interior node stores one key fewer than it
  // has child pointers, so its last entry holds only the pointer, even though layOutNumericTree
  // gives it a key per child.
  const std::size_t keyCount = leaf ? n.pointers.size() : n.pointers.size() - 1;
  write32(&b[kOffKeyCount], std::uint32_t(keyCount));
  for (std::size_t i = 0; i < n.pointers.size(); ++i) {
    std::uint8_t* e = &b[kOffEntries + i * kNumericEntrySize];
    write32(e, n.pointers[i]);
    if (i < keyCount) std::copy(n.keys[i].begin(), n.keys[i].end(), e + 4);
  }
  return b;
}

// Splits `total` items into `parts` runs whose lengths differ by one at most.
std::vector<std::size_t> split(std::size_t total, std::size_t parts) {
  // parts must not be zero; both callers pass at least one. For example, split(10, 3) gives 4, 3,
  // 3: the remainder goes one each to the first runs.
  std::vector<std::size_t> lengths(parts, total / parts);
  for (std::size_t i = 0; i < total % parts; ++i) ++lengths[i];
  return lengths;
}

std::string indexFileName(std::string_view dbfBaseName) {
  return std::string(dbfBaseName) + ".MDX";
}

// Both names go into fixed slots that keep a NUL at least.
void checkNames(std::string_view tagName, std::string_view dbfBaseName) {
  const std::string fileName = indexFileName(dbfBaseName);
  if (dbfBaseName.empty() || dbfBaseName.size() >= kDbfNameSize)
    throw ErrorTabla("El índice " + fileName + " no admite el nombre de tabla '" + std::string(dbfBaseName) + "'");
  if (tagName.empty() || tagName.size() >= kLevel7TagEntry.nameSize)
    throw ErrorTabla("El índice " + fileName + " no admite la etiqueta '" + std::string(tagName) + "'");
}

}  // namespace

std::array<std::uint8_t, 12> bcdKey(double value) {
  Key k{};
  if (!std::isfinite(value))
    throw ErrorTabla("El valor " + valueText(value) + " no puede ser una clave de índice numérica");
  if (value == 0.0) {
    // Zero has no digits: exponent byte alone, no sign even for -0.
    k[0] = kZeroExponent;
    k[1] = kLengthBits;
    return k;
  }
  // 15 significant digits in scientific form, "d.dddddddddddddde+XX", independent of locale.
  char buf[40];
  auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific,
                         kMaxDigits - 1);
  std::string_view text(buf, std::size_t(r.ptr - buf));
  const std::size_t e = text.find('e');
  std::string digits;
  for (char c : text.substr(0, e))
    if (c != '.') digits += c;
  int exponent = 0;
  std::from_chars(text.data() + e + 1 + (text[e + 1] == '+'), text.data() + text.size(), exponent);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int beforePoint = exponent + 1;
  // The exponent byte is kZeroExponent plus beforePoint, so beforePoint must keep it within 0 to
  // 255; values too large or too small for that are rejected rather than wrapped.
  if (beforePoint < -int(kZeroExponent) || beforePoint > 0xFF - int(kZeroExponent))
    throw ErrorTabla("El valor " + valueText(value) + " no cabe en una clave de índice numérica");

  k[0] = std::uint8_t(kZeroExponent + beforePoint);
  // For -123.45 the digits, without the point and trailing zeros, are "12345" and the exponent is
  // 2, so beforePoint is 3. The exponent byte is kZeroExponent + 3, and bytes is 3 because an odd
  // count rounds up. The length byte is 3 * 8 + kLengthBits with the sign bit, and the digit bytes
  // are 0x12 0x34 0x50, each pair's first digit in the high nibble.
  const std::size_t bytes = (digits.size() + 1) / 2;
  k[1] = std::uint8_t(bytes * 8 + kLengthBits);
  if (value < 0) k[1] |= kNegativeSign;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    const auto d = std::uint8_t(digits[i] - '0');
    k[kOffDigits + i / 2] |= (i % 2 == 0) ? std::uint8_t(d << 4) : d;
  }
  return k;
}

NumericTree layOutNumericTree(const std::vector<double>& keys, std::string_view fileName) {
  // Keys in order; equal keys keep record order.
  std::vector<Key> bcd(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // A key that cannot be encoded is reported with its 1-based record number and the index file's
    // name in front of bcdKey's message.
    try {
      bcd[i] = bcdKey(keys[i]);
    } catch (const ErrorTabla& e) {
      throw ErrorTabla("Índice " + std::string(fileName) + ", registro " + std::to_string(i + 1) +
                       ": " + e.what());
    }
  }
  std::vector<std::uint32_t> order(keys.size());
  std::iota(order.begin(), order.end(), 0u);
  // The order compares the doubles, not the packed keys, and stable_sort keeps equal values, 0 and
  // -0 among them, in record order.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b]; });

  // Page numbers: header blocks, the tag header, one block TDbf 7 leaves unused after it
  // (kept so that our file matches its layout block for block), then the nodes level by level.
  NumericTree tree;
  tree.tagPage = kHeaderBlocks * kPagesPerBlock;
  tree.firstTreePage = tree.tagPage + 2 * kPagesPerBlock;
  std::uint32_t nextPage = tree.firstTreePage;

  // The tree, bottom up: leaves as full as they can be, evenly filled; then interior levels
  // until a single node is left. An empty index is one empty leaf.
  tree.levels.emplace_back();
  {
    // The ceiling of records over kMaxNumericKeys, never less than one, means no leaf overflows
    // and the leaves differ by one key at most; with no records, split(0, 1) yields one empty
    // leaf.
    const std::size_t leafCount = std::max<std::size_t>(1, (order.size() + kMaxNumericKeys - 1) / kMaxNumericKeys);
    std::size_t nextItem = 0;
    for (std::size_t length : split(order.size(), leafCount)) {
      Node leaf;
      leaf.page = nextPage;
      nextPage += kPagesPerBlock;
      for (std::size_t i = 0; i < length; ++i, ++nextItem) {
        leaf.pointers.push_back(order[nextItem] + 1);  // records count from 1
        leaf.keys.push_back(bcd[order[nextItem]]);
      }
      tree.levels[0].push_back(std::move(leaf));
    }
  }
  // Each pass adds one level above the last until a level has a single node, the root; levels[0]
  // holds the leaves.
  while (tree.levels.back().size() > 1) {
    const auto& below = tree.levels.back();
    const std::size_t childrenPerNode = kMaxInteriorKeys + 1;
    const std::size_t nodeCount = (below.size() + childrenPerNode - 1) / childrenPerNode;
    std::vector<Node> level;
    std::size_t child = 0;
    for (std::size_t length : split(below.size(), nodeCount)) {
      Node n;
      n.page = nextPage;
      nextPage += kPagesPerBlock;
      for (std::size_t i = 0; i < length; ++i, ++child) {
        n.pointers.push_back(below[child].page);
        // A level below is never empty here: interior levels exist only with two or more leaves,
        // and split then gives every leaf at least one key.
        n.keys.push_back(below[child].keys.back());  // greatest key below this pointer
      }
      level.push_back(std::move(n));
    }
    tree.levels.push_back(std::move(level));
  }
  tree.filePages = nextPage;
  return tree;
}

std::vector<std::uint8_t> numericIndexHeader(const NumericTree& tree, std::string_view tagName,
                                             std::string_view dbfBaseName, Date date) {
  checkNames(tagName, dbfBaseName);
  const std::uint32_t treeBlocks = (tree.filePages - tree.firstTreePage) / kPagesPerBlock;
  // Only the header blocks, the tag header block and the unused block, all zeroed, so unwritten
  // fields stay zero.
  std::vector<std::uint8_t> f(std::size_t(tree.firstTreePage) * kPage, 0);

  // File header and tag table.
  f[kOffVersion] = kLevel7Version;
  putDate(&f[kOffCreated], date);
  std::copy(dbfBaseName.begin(), dbfBaseName.end(), &f[kOffDbfName]);
  write16(&f[kOffPagesPerBlock], kPagesPerBlock);
  write16(&f[kOffBytesPerBlock], kBlock);
  f[kOffProduction] = 1;
  f[kOffMaxTags] = kMaxTags;
  f[kOffTagEntryLength] = kLevel7TagEntryLength;
  write16(&f[kOffTagsUsed], 1);
  f[kOffLanguage] = kLanguageWindows1252;
  write32(&f[kOffFilePages], tree.filePages);
  write32(&f[kOffFirstFree], 0);
  putDate(&f[kOffUpdated], date);
  f[kOffTagTableMark] = 1;

  std::uint8_t* tag = &f[kOffTagTable + kLevel7TagEntry.length];  // slot 0 is reserved
  write32(tag + kOffTagHeaderPage, tree.tagPage);
  std::copy(tagName.begin(), tagName.end(), tag + kOffTagName);
  tag[kLevel7TagEntry.offFormat] = kFieldFormat;
  tag[kLevel7TagEntry.offReserved] = kTagReserved;
  tag[kLevel7TagEntry.offType] = kNumericType;

  // Tag header. Its page counter is TDbf's: the header's pages plus two per tree block.
  std::uint8_t* tagHeader = &f[std::size_t(tree.tagPage) * kPage];
  write32(tagHeader + kOffRoot, tree.levels.back().front().page);
  write32(tagHeader + kOffTagPages, kHeaderBlocks * kPagesPerBlock + treeBlocks * kPagesPerBlock);
  tagHeader[kOffKeyFormat] = 0;
  tagHeader[kOffKeyType] = kNumericType;
  write16(tagHeader + kOffKeyLength, kNumericKeySize);
  write16(tagHeader + kOffMaxKeys, kMaxNumericKeys);
  write16(tagHeader + kOffEntryLength, kNumericEntrySize);
  write16(tagHeader + kOffTagVersion, kTagVersion);
  std::copy(tagName.begin(), tagName.end(), tagHeader + kOffExpression);  // the tag is named after its field
  tagHeader[kOffHasExpression] = 1;
  return f;
}

std::vector<std::uint8_t> buildNumericIndex(std::string_view tagName, std::string_view dbfBaseName,
                                            const std::vector<double>& keys, Date date) {
  // Names are checked before any key is encoded; numericIndexHeader checks them again for callers
  // that use it alone.
  checkNames(tagName, dbfBaseName);
  const NumericTree tree = layOutNumericTree(keys, indexFileName(dbfBaseName));
  std::vector<std::uint8_t> f = numericIndexHeader(tree, tagName, dbfBaseName, date);
  // Growing to filePages makes room for every node, and each node's kBlock bytes go at its page's
  // byte offset.
  f.resize(std::size_t(tree.filePages) * kPage, 0);
  for (std::size_t level = 0; level < tree.levels.size(); ++level)
    for (const Node& n : tree.levels[level]) {
      const auto b = blockOf(n, level == 0);
      std::copy(b.begin(), b.end(), &f[std::size_t(n.page) * kPage]);
    }
  return f;
}

}  // namespace tov::mdx

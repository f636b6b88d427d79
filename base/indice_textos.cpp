#include "base/indice_textos.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace tov {
namespace {

// FNV-1a, its bits folded: most texts are codes of a few characters.
std::uint32_t hashOf(std::string_view text) {
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  return static_cast<std::uint32_t>(h ^ (h >> 29));
}

// Slots for `n` texts at most half full: a code that is not there, the common question of
// the short-code search, then ends its probe within a few slots.
std::size_t slotsFor(std::size_t n) { return std::bit_ceil(std::max<std::size_t>(16, 2 * n)); }

}  // namespace

std::size_t TextIndex::slotOf(std::string_view text, std::uint32_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& c = slots_[i];
    if (c.data == nullptr) return i;
    if (c.hash == hash && c.length == text.size() && std::memcmp(c.data, text.data(), c.length) == 0)
      return i;
  }
}

std::optional<std::size_t> TextIndex::find(std::string_view text) const {
  if (count_ == 0) return std::nullopt;
  const Slot& c = slots_[slotOf(text, hashOf(text))];
  if (c.data == nullptr) return std::nullopt;
  return c.number;
}

bool TextIndex::add(std::string_view text, std::uint32_t number) {
  if (slotsFor(count_ + 1) > slots_.size()) grow(slotsFor(count_ + 1));
  const std::uint32_t hash = hashOf(text);
  Slot& c = slots_[slotOf(text, hash)];
  if (c.data != nullptr) return false;
  if (!texts_) texts_ = std::make_unique<std::pmr::monotonic_buffer_resource>();
  char* copy = static_cast<char*>(texts_->allocate(std::max<std::size_t>(text.size(), 1), 1));
  std::memcpy(copy, text.data(), text.size());
  c = {copy, static_cast<std::uint32_t>(text.size()), hash, number};
  ++count_;
  return true;
}

void TextIndex::reserve(std::size_t n) {
  if (slotsFor(count_ + n) > slots_.size()) grow(slotsFor(count_ + n));
}

void TextIndex::grow(std::size_t slots) {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(slots, Slot{});
  const std::size_t mask = slots - 1;
  for (const Slot& c : old) {
    if (c.data == nullptr) continue;
    std::size_t i = c.hash & mask;
    while (slots_[i].data != nullptr) i = (i + 1) & mask;
    slots_[i] = c;
  }
}

void TextIndex::clear() {
  slots_.clear();
  count_ = 0;
  texts_.reset();
}

}  // namespace tov

// Texts, each with the number given when it was first added, asked with a string_view: one
// flat table of slots and the texts back to back in a few large blocks. The catalogue lists
// of a big district hold over a hundred thousand codes and names, and the way back looks a
// code up several times per SOLUC row in tables of thousands of rows: a node and a string per
// text would cost more in allocations and cache misses than the lookups themselves.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <optional>
#include <string_view>
#include <vector>

namespace tov {

class TextIndex {
 public:
  // The number given with `text` when it was added, if it was.
  std::optional<std::size_t> find(std::string_view text) const;
  bool contains(std::string_view text) const { return find(text).has_value(); }
  // Adds `text` with `number` unless it is there already, whose number then stays; false
  // then.
  bool add(std::string_view text, std::uint32_t number = 0);
  // Room for `n` more texts without growing the table on the way.
  void reserve(std::size_t n);
  void clear();
  std::size_t size() const { return count_; }

 private:
  struct Slot {
    const char* data = nullptr;  // null: free; the empty text points at a byte of its own
    std::uint32_t length = 0;      // attribute values and fields are bounded far below 4 GB
    std::uint32_t hash = 0;       // as much of it as a table of under 2^32 slots uses
    std::uint32_t number = 0;
  };
  std::size_t slotOf(std::string_view text, std::uint32_t hash) const;  // its slot or a free one
  void grow(std::size_t slots);

  std::vector<Slot> slots_;  // a power of two, at most half taken
  std::size_t count_ = 0;
  std::unique_ptr<std::pmr::monotonic_buffer_resource> texts_;
};

}  // namespace tov

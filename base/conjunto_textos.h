// A set of byte strings asked with a string_view: one flat table of slots and the texts back
// to back in a few large blocks. The catalogue lists of a big district hold over a hundred
// thousand codes and names, asked several times each; a node and a string per member cost
// more in allocations and cache misses than the lookups themselves.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <string_view>
#include <vector>

namespace tov {

class ConjuntoTextos {
 public:
  bool contiene(std::string_view texto) const;
  // False when the text was already there.
  bool insertar(std::string_view texto);
  // Room for `n` more texts without growing the table on the way.
  void reservar(std::size_t n);
  void vaciar();
  std::size_t size() const { return cuantos_; }

 private:
  // Sixteen bytes: a text's length fits in 32 bits (attribute values are bounded far below),
  // and so does the part of its hash that a table of fewer than 2^32 slots uses.
  struct Casilla {
    const char* datos = nullptr;  // null: free; the empty text points at a byte of its own
    std::uint32_t largo = 0;
    std::uint32_t hash = 0;
  };
  std::size_t buscar(std::string_view texto, std::uint32_t hash) const;  // its slot or a free one
  void crecer(std::size_t casillas);

  std::vector<Casilla> casillas_;  // a power of two, at most 7/8 taken
  std::size_t cuantos_ = 0;
  std::unique_ptr<std::pmr::monotonic_buffer_resource> textos_;
};

}  // namespace tov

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

class IndiceTextos {
 public:
  // The number given with `texto` when it was added, if it was.
  std::optional<std::size_t> buscar(std::string_view texto) const;
  bool contiene(std::string_view texto) const { return buscar(texto).has_value(); }
  // Adds `texto` with `numero` unless it is there already, whose number then stays; false
  // then.
  bool anadir(std::string_view texto, std::uint32_t numero = 0);
  // Room for `n` more texts without growing the table on the way.
  void reservar(std::size_t n);
  void vaciar();
  std::size_t size() const { return cuantos_; }

 private:
  struct Casilla {
    const char* datos = nullptr;  // null: free; the empty text points at a byte of its own
    std::uint32_t largo = 0;      // attribute values and fields are bounded far below 4 GB
    std::uint32_t hash = 0;       // as much of it as a table of under 2^32 slots uses
    std::uint32_t numero = 0;
  };
  std::size_t casilla(std::string_view texto, std::uint32_t hash) const;  // its slot or a free one
  void crecer(std::size_t casillas);

  std::vector<Casilla> casillas_;  // a power of two, at most half taken
  std::size_t cuantos_ = 0;
  std::unique_ptr<std::pmr::monotonic_buffer_resource> textos_;
};

}  // namespace tov

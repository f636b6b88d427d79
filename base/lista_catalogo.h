// The catalogue lists ListaCodigos and ListaNombres, program-wide and emptied at the start
// of every conversion run; the short-code search of the first direction reads them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/indice_textos.h"

namespace tov {

// Hash that lets a map keyed by std::string be asked with a string_view without a copy.
struct HashTexto {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// Where the last suffix search of each prefix stopped. Lists only ever grow, so every
// number below that point is still taken and the next search may start there.
using ReanudarBusqueda = std::unordered_map<std::string, std::uint64_t, HashTexto, std::equal_to<>>;

// ListaCodigos and ListaNombres: whole Windows-1252 texts, letter case significant.
class ListaCatalogo {
 public:
  bool contiene(std::string_view texto) const { return textos_.contains(texto); }
  void anadir(std::string_view texto) { textos_.add(texto); }
  // Room for `n` more texts: a builder that knows how many it may add grows the table once.
  void reservar(std::size_t n) { textos_.reserve(n); }
  void vaciar() {
    textos_.clear();
    reanudar_.clear();
  }
  std::size_t size() const { return textos_.size(); }
  // Where the suffix searches over this list stopped, by prefix; emptied with the list.
  ReanudarBusqueda& reanudacion() const { return reanudar_; }

 private:
  TextIndex textos_;
  mutable ReanudarBusqueda reanudar_;
};

}  // namespace tov

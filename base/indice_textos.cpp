#include "base/indice_textos.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace tov {
namespace {

// FNV-1a, its bits folded: most texts are codes of a few characters.
std::uint32_t hashDe(std::string_view texto) {
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : texto) h = (h ^ c) * 1099511628211ull;
  return static_cast<std::uint32_t>(h ^ (h >> 29));
}

// Slots for `n` texts at most half full: a code that is not there, the common question of
// the short-code search, then ends its probe within a few slots.
std::size_t casillasPara(std::size_t n) { return std::bit_ceil(std::max<std::size_t>(16, 2 * n)); }

}  // namespace

std::size_t IndiceTextos::casilla(std::string_view texto, std::uint32_t hash) const {
  const std::size_t mascara = casillas_.size() - 1;
  for (std::size_t i = hash & mascara;; i = (i + 1) & mascara) {
    const Casilla& c = casillas_[i];
    if (c.datos == nullptr) return i;
    if (c.hash == hash && c.largo == texto.size() && std::memcmp(c.datos, texto.data(), c.largo) == 0)
      return i;
  }
}

std::optional<std::size_t> IndiceTextos::buscar(std::string_view texto) const {
  if (cuantos_ == 0) return std::nullopt;
  const Casilla& c = casillas_[casilla(texto, hashDe(texto))];
  if (c.datos == nullptr) return std::nullopt;
  return c.numero;
}

bool IndiceTextos::anadir(std::string_view texto, std::uint32_t numero) {
  if (casillasPara(cuantos_ + 1) > casillas_.size()) crecer(casillasPara(cuantos_ + 1));
  const std::uint32_t hash = hashDe(texto);
  Casilla& c = casillas_[casilla(texto, hash)];
  if (c.datos != nullptr) return false;
  if (!textos_) textos_ = std::make_unique<std::pmr::monotonic_buffer_resource>();
  char* copia = static_cast<char*>(textos_->allocate(std::max<std::size_t>(texto.size(), 1), 1));
  std::memcpy(copia, texto.data(), texto.size());
  c = {copia, static_cast<std::uint32_t>(texto.size()), hash, numero};
  ++cuantos_;
  return true;
}

void IndiceTextos::reservar(std::size_t n) {
  if (casillasPara(cuantos_ + n) > casillas_.size()) crecer(casillasPara(cuantos_ + n));
}

void IndiceTextos::crecer(std::size_t casillas) {
  std::vector<Casilla> antes = std::move(casillas_);
  casillas_.assign(casillas, Casilla{});
  const std::size_t mascara = casillas - 1;
  for (const Casilla& c : antes) {
    if (c.datos == nullptr) continue;
    std::size_t i = c.hash & mascara;
    while (casillas_[i].datos != nullptr) i = (i + 1) & mascara;
    casillas_[i] = c;
  }
}

void IndiceTextos::vaciar() {
  casillas_.clear();
  cuantos_ = 0;
  textos_.reset();
}

}  // namespace tov

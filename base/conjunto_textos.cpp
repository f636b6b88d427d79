/*
 * A hash set that uses open addressing with linear probing. buscar finds a text's slot or the
 * first free one. insertar grows the table before probing, so a free slot is always reached. Texts
 * are copied into a monotonic arena and released only together by vaciar.
 */
#include "base/conjunto_textos.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>

namespace tov {
namespace {

std::uint32_t hashDe(std::string_view texto) {
  return static_cast<std::uint32_t>(std::hash<std::string_view>{}(texto));
}

// Slots for `n` texts at most 7/8 full.
std::size_t casillasPara(std::size_t n) { return std::bit_ceil(std::max<std::size_t>(16, n + n / 7 + 1)); }

}  // namespace

std::size_t ConjuntoTextos::buscar(std::string_view texto, std::uint32_t hash) const {
  const std::size_t mascara = casillas_.size() - 1;
  // The probe wraps through the mask and always ends, because the table is kept at most 7/8 full.
  for (std::size_t i = hash & mascara;; i = (i + 1) & mascara) {
    const Casilla& c = casillas_[i];
    if (c.datos == nullptr) return i;
    if (c.hash == hash && c.largo == texto.size() && std::memcmp(c.datos, texto.data(), c.largo) == 0)
      return i;
  }
}

bool ConjuntoTextos::contiene(std::string_view texto) const {
  // An empty set may have no slots at all, so it is answered before buscar masks with the table
  // size.
  if (cuantos_ == 0) return false;
  return casillas_[buscar(texto, hashDe(texto))].datos != nullptr;
}

bool ConjuntoTextos::insertar(std::string_view texto) {
  // Grows before probing. Example: with 111 texts in 128 slots, adding one asks for
  // casillasPara(112) = bit_ceil(112 + 16 + 1 = 129) = 256, so the table doubles. No size below 16
  // is ever used.
  if (casillas_.empty() || casillasPara(cuantos_ + 1) > casillas_.size())
    crecer(casillasPara(cuantos_ + 1));
  const std::uint32_t hash = hashDe(texto);
  Casilla& c = casillas_[buscar(texto, hash)];
  if (c.datos != nullptr) return false;
  if (!textos_) textos_ = std::make_unique<std::pmr::monotonic_buffer_resource>();
  // At least one byte is allocated, so even the empty text gets a non-null pointer and is not
  // mistaken for a free slot.
  char* copia = static_cast<char*>(textos_->allocate(std::max<std::size_t>(texto.size(), 1), 1));
  std::memcpy(copia, texto.data(), texto.size());
  c = {copia, static_cast<std::uint32_t>(texto.size()), hash};
  ++cuantos_;
  return true;
}

void ConjuntoTextos::reservar(std::size_t n) {
  if (casillasPara(cuantos_ + n) > casillas_.size()) crecer(casillasPara(cuantos_ + n));
}

void ConjuntoTextos::crecer(std::size_t casillas) {
  // Reinserts each slot using its stored hash, without hashing again. The texts stay where they
  // are in the arena; only the slots move.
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

void ConjuntoTextos::vaciar() {
  casillas_.clear();
  cuantos_ = 0;
  // Dropping the arena frees every copied text at once.
  textos_.reset();
}

}  // namespace tov

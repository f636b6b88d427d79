// The run report: rows written per table and every element or row that a rule dropped or
// bent, for the user to check. Each kind of entry has one level, so the serious ones are
// not lost among the routine ones. Texts are UTF-8.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <memory_resource>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tov {

enum class Nivel {
  NoEscritos,      // an element, row or value that reaches no table or result
  Cambiados,       // a code changed or cut where codes must be unique, a value rounded...
  Comprobaciones,  // what the way back finds about the solution
  Rutina,          // a text cut to its field, a code cut to four in ASIGT
};
constexpr std::size_t kNiveles = 4;

// "datos no escritos", "datos cambiados", "comprobaciones", "rutina".
std::string_view nombreNivel(Nivel nivel);

// One kind of entry: its machine name, its level and how a gathered line names it.
struct TipoAviso {
  std::string_view tipo;
  Nivel nivel;
  std::string_view resumen;  // plural, e.g. "textos recortados al ancho de su campo"
};
// Every kind the converter reports.
const std::vector<TipoAviso>& tiposDeAviso();
// The kind's entry; an unknown kind counts as "datos cambiados" so it is never hidden.
const TipoAviso& tipoDeAviso(std::string_view tipo);

struct Aviso;
// Appends an entry's sentence to `out`, made from the entry's arguments. A plain function: an
// entry stays a few words, and a copied report writes the same sentences.
using Redactor = void (*)(std::string& out, const Aviso& aviso);

// An entry as the report keeps it: its kind, where it was found, and what its sentence is made
// of. The sentence is written only when asked for: a big school gives hundreds of thousands of
// entries and most are only counted. Its texts live in the report: valid as long as the report
// that gave them (which may be moved, not copied, without losing them).
struct Aviso {
  std::string_view tipo;  // short machine name, e.g. "materia_no_escrita"
  int linea = 0;          // line in the XML document; 0 when none
  int fila = 0;           // row in SOLUC; 0 when none
  Redactor redactor = nullptr;  // none: the one argument is the sentence itself
  const std::string_view* datos = nullptr;
  std::uint32_t numDatos = 0;

  Nivel nivel() const { return tipoDeAviso(tipo).nivel; }
  std::span<const std::string_view> argumentos() const { return {datos, numDatos}; }
  // The Spanish sentence for the user.
  std::string mensaje() const;
  void anadirMensaje(std::string& out) const;
};

class Informe {
 public:
  Informe() = default;
  Informe(const Informe& otro);
  Informe& operator=(const Informe& otro);
  Informe(Informe&&) noexcept = default;
  Informe& operator=(Informe&&) noexcept = default;
  ~Informe() = default;

  void avisar(std::string_view tipo, std::string_view mensaje, int linea = 0);
  void avisarFila(std::string_view tipo, std::string_view mensaje, int fila);
  // An entry whose sentence `redactor` writes from `argumentos` (copied into the report) only
  // when it is shown or saved: for the kinds a big school reports by the thousand.
  void avisar(std::string_view tipo, Redactor redactor,
              std::initializer_list<std::string_view> argumentos, int linea = 0);
  // The same for an entry found on a row of SOLUC.
  void avisarFila(std::string_view tipo, Redactor redactor,
                  std::initializer_list<std::string_view> argumentos, int fila);
  // Records (or replaces) the number of rows written to a table, keeping first-seen order.
  // `clave` is a stable ASCII name for scripts when `tabla` is words for people.
  void filas(const std::string& tabla, long numero, std::string clave = {});
  // The key given with the table's rows, or the table's own name.
  const std::string& claveTabla(const std::string& tabla) const;

  const std::vector<Aviso>& avisos() const { return avisos_; }
  const std::vector<std::pair<std::string, long>>& tablas() const { return tablas_; }
  std::array<std::size_t, kNiveles> cuentas() const;

  // Readable text: one line per table, then the entries by level; a kind with many entries
  // is gathered into one line with its count and its first examples.
  std::string texto() const;
  // The same with every entry, for a saved report.
  std::string textoCompleto() const;
  // "3 datos no escritos · 12 cambiados · 1 comprobación · 184 de rutina", levels with no
  // entry left out, each in the singular for one; "sin avisos" when there is none.
  std::string resumen() const;

  // Entries of one kind beyond this many are gathered in texto().
  static constexpr std::size_t kSinAgrupar = 5;
  static constexpr std::size_t kEjemplos = 3;

 private:
  std::string escribir(bool agrupar) const;
  void anotar(std::string_view tipo, Redactor redactor, std::span<const std::string_view> datos,
              int linea, int fila);
  // A copy of `texto` in the report's own store.
  std::string_view guardar(std::string_view texto);
  // The entries' arguments and texts, back to back in a few large blocks: a big school's
  // report has hundreds of thousands of entries, and a string each cost as much to free as to
  // make.
  std::unique_ptr<std::pmr::monotonic_buffer_resource> textos_;
  std::vector<Aviso> avisos_;
  // Beside each entry, its kind's place in tiposDeAviso() (kTipoDesconocido for any other):
  // the text and the counts never look a kind up by its name again.
  static constexpr std::uint8_t kTipoDesconocido = 0xFF;
  std::vector<std::uint8_t> clases_;
  std::string_view ultimoTipo_;  // the catalogue's name of the last known kind given
  std::uint8_t ultimaClase_ = kTipoDesconocido;
  std::array<std::size_t, kNiveles> cuentas_{};
  std::vector<std::pair<std::string, long>> tablas_;
  std::vector<std::pair<std::string, std::string>> claves_;  // table, key
  // texto(), built once for a report that no longer changes: a run asks for it more than once.
  mutable std::string texto_;
  mutable bool textoAlDia_ = false;
};

}  // namespace tov

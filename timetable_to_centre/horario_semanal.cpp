/*
 * Turns the solved placements into one week grid per group, teacher and room, and finds the
 * overlapping placements of each owner. Construccion reads the centre's grid once: it collects the
 * days, the day-and-session pairs and the sorted distinct sessions, and works out each placement's
 * minutes and whether it falls outside the grid. rejillas is then called once per kind of owner.
 * It groups the placements by owner code, finds each owner's conflicts and then fills that owner's
 * cells. The conflict step sets marcadas_, which the grid step reads, so the two must run in that
 * order for each owner, and the flags are cleared before the next kind. construirHorario runs the
 * three kinds and joins their conflicts.
 */
#include "timetable_to_centre/horario_semanal.h"

#include <algorithm>
#include <climits>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace tov {
namespace {

// A session's times in minutes; `valida` when both read as H:MM or HH:MM. Sessions whose
// times do not read sort after the others, by their text.
struct Tiempo {
  bool valido = false;
  int inicio = 0;
  int fin = 0;  // never before inicio + 1, so that a session of no length still overlaps itself
};

// Returns an all-zero, invalid Tiempo when either text does not read, so invalid sessions are
// ordered only by their text.
Tiempo tiempo(const std::string& inicio, const std::string& fin) {
  Tiempo t;
  t.valido = leerHora(inicio, t.inicio) && leerHora(fin, t.fin);
  if (!t.valido) return {};
  // For example, "08:00"–"08:00" gives inicio 480 and fin 481, so the session still overlaps an
  // identical one.
  t.fin = std::max(t.fin, t.inicio + 1);
  return t;
}

// Strict ordering: valid times come before invalid ones, then by start, then by end, then by the
// raw texts. "8:00" and "08:00" have the same minutes but differ as text, so they still get a
// fixed order.
bool antes(const Tiempo& ta, const std::string& ia, const std::string& fa, const Tiempo& tb,
           const std::string& ib, const std::string& fb) {
  if (ta.valido != tb.valido) return ta.valido;
  if (ta.valido && ta.inicio != tb.inicio) return ta.inicio < tb.inicio;
  if (ta.valido && ta.fin != tb.fin) return ta.fin < tb.fin;
  if (ia != ib) return ia < ib;
  return fa < fb;
}

bool antes(const Franja& a, const Franja& b) {
  return antes(tiempo(a.inicio, a.fin), a.inicio, a.fin, tiempo(b.inicio, b.fin), b.inicio, b.fin);
}

void ordenarFranjas(std::vector<Franja>& franjas) {
  std::sort(franjas.begin(), franjas.end(),
            [](const Franja& a, const Franja& b) { return antes(a, b); });
  // std::unique compares the texts, so "8:00" and "08:00" stay two rows. Equal texts are
  // equivalent under antes, so the sort leaves them next to each other.
  franjas.erase(std::unique(franjas.begin(), franjas.end()), franjas.end());
}

std::string clave(const std::string& inicio, const std::string& fin) {
  std::string k;
  k.reserve(inicio.size() + fin.size() + 1);
  k += inicio;
  // The separator keeps two different pairs from giving the same key, as "1"+"23" and "12"+"3"
  // would if simply joined.
  k += '\x1f';
  k += fin;
  return k;
}

std::string claveSesion(int dia, const std::string& inicio, const std::string& fin) {
  return std::to_string(dia) + '\x1f' + clave(inicio, fin);
}

// The key a list of names is sorted by: case and Spanish accents aside, ñ after n, and runs
// of digits by value, so that "2º B" comes before "10º A" and "Álvarez" before "Bravo".
std::string claveOrden(std::string_view s) {
  std::string k;
  k.reserve(s.size() + 4);
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // Leading zeros are skipped. The count of the remaining digits, capped at 40 so it stays one
    // character, comes before the digits. For example, "2º B" gives "12…" and "10º A" gives
    // "210…", and '1' < '2'.
    if (c >= '0' && c <= '9') {
      std::size_t j = i;
      while (j < s.size() && s[j] == '0') ++j;
      std::size_t fin = j;
      while (fin < s.size() && s[fin] >= '0' && s[fin] <= '9') ++fin;
      k += static_cast<char>('0' + std::min<std::size_t>(fin - j, 40));
      k.append(s.substr(j, fin - j));
      i = fin;
      continue;
    }
    if (c >= 'A' && c <= 'Z') {
      k += static_cast<char>(c - 'A' + 'a');
      ++i;
      continue;
    }
    // 0xC3 opens the two-byte UTF-8 form of these Latin letters. Setting bit 0x20 turns the
    // upper-case second byte (0x80–0x9F) into the lower-case one (0xA0–0xBF). "n~" sorts ñ after n
    // followed by any letter, because '~' is above 'z'.
    if (c == 0xC3 && i + 1 < s.size()) {
      const unsigned char d = static_cast<unsigned char>(s[i + 1]) | 0x20;  // lower case
      const char* base = nullptr;
      if (d >= 0xA0 && d <= 0xA5)
        base = "a";
      else if (d == 0xA7)
        base = "c";
      else if (d >= 0xA8 && d <= 0xAB)
        base = "e";
      else if (d >= 0xAC && d <= 0xAF)
        base = "i";
      else if (d == 0xB1)
        base = "n~";
      else if (d >= 0xB2 && d <= 0xB6)
        base = "o";
      else if (d >= 0xB9 && d <= 0xBC)
        base = "u";
      if (base) {
        k += base;
        i += 2;
        continue;
      }
    }
    k += static_cast<char>(c);
    ++i;
  }
  return k;
}

// The last return is reached only for a value outside the three enumerators.
const Colocacion::Ref& referencia(const Colocacion& c, TipoRejilla tipo) {
  switch (tipo) {
    case TipoRejilla::Grupo: return c.grupo;
    case TipoRejilla::Profesor: return c.profesor;
    case TipoRejilla::Aula: return c.aula;
  }
  return c.grupo;
}

// One owner's placements and, for groups, its incomplete loads, both as indices into DatosHorario.
struct Titular {
  Colocacion::Ref ref;
  std::vector<std::size_t> colocaciones;
  std::vector<std::size_t> cargas;
};

class Construccion {
 public:
  // Days keep their first-seen order without repeats. franjas_ is the union of every day's
  // sessions, sorted, and gives the rows. plantilla_ is built once and copied for every owner
  // whose placements all fit the grid.
  explicit Construccion(const DatosHorario& d) : d_(d) {
    for (const DiaRejilla& dia : d.dias) {
      if (std::find(dias_.begin(), dias_.end(), dia.numero) == dias_.end())
        dias_.push_back(dia.numero);
      for (const Franja& f : dia.franjas) {
        sesiones_.insert(claveSesion(dia.numero, f.inicio, f.fin));
        franjas_.push_back(f);
      }
    }
    ordenarFranjas(franjas_);
    for (std::size_t i = 0; i < franjas_.size(); ++i)
      filas_.emplace(clave(franjas_[i].inicio, franjas_[i].fin), i);
    plantilla_ = celdasVacias(franjas_, dias_);

    tiempos_.reserve(d.colocaciones.size());
    fuera_.reserve(d.colocaciones.size());
    for (const Colocacion& c : d.colocaciones) {
      tiempos_.push_back(tiempo(c.inicio, c.fin));
      // A placement counts as outside when it is flagged so, or when its day lacks that session,
      // even if another day has it.
      fuera_.push_back(!c.enRejilla || !sesiones_.count(claveSesion(c.dia, c.inicio, c.fin)));
    }
    marcadas_.assign(d.colocaciones.size(), 0);
  }

  const std::vector<char>& fuera() const { return fuera_; }

  // Conflicts are searched before the grid of the same owner is filled, because rejilla reads the
  // flags that conflicto sets.
  std::vector<Rejilla> rejillas(TipoRejilla tipo, std::vector<Conflicto>& conflictos) {
    std::vector<Titular> titulares = reunir(tipo);
    std::vector<Rejilla> salida;
    salida.reserve(titulares.size());
    for (Titular& t : titulares) {
      buscarConflictos(tipo, t, conflictos);
      salida.push_back(rejilla(tipo, t));
    }
    // Flags of this kind of owner are cleared for the next kind.
    std::fill(marcadas_.begin(), marcadas_.end(), 0);
    return salida;
  }

 private:
  std::vector<Titular> reunir(TipoRejilla tipo) const {
    std::vector<Titular> titulares;
    std::unordered_map<std::string, std::size_t> indice;
    auto titular = [&](const Colocacion::Ref& ref) -> Titular& {
      // The first reference to a code makes the entry. Later references only fill its name when it
      // is still empty.
      auto [it, nuevo] = indice.emplace(ref.codigo, titulares.size());
      if (nuevo) titulares.push_back({ref, {}, {}});
      Titular& t = titulares[it->second];
      if (t.ref.nombre.empty()) t.ref.nombre = ref.nombre;
      return t;
    };
    for (std::size_t i = 0; i < d_.colocaciones.size(); ++i) {
      const Colocacion::Ref& ref = referencia(d_.colocaciones[i], tipo);
      if (!ref.codigo.empty()) titular(ref).colocaciones.push_back(i);
    }
    // A group with nothing placed still gets its (empty) grid, to show what it lacks.
    if (tipo == TipoRejilla::Grupo)
      for (std::size_t i = 0; i < d_.cargasIncompletas.size(); ++i)
        if (!d_.cargasIncompletas[i].grupo.codigo.empty())
          titular(d_.cargasIncompletas[i].grupo).cargas.push_back(i);

    std::vector<std::pair<std::string, std::size_t>> orden;
    orden.reserve(titulares.size());
    for (std::size_t i = 0; i < titulares.size(); ++i) {
      const Colocacion::Ref& r = titulares[i].ref;
      orden.emplace_back(claveOrden(r.nombre.empty() ? r.codigo : r.nombre), i);
    }
    // Ties on the name key are broken by code, so the order does not depend on the order of the
    // input.
    std::sort(orden.begin(), orden.end(), [&](const auto& a, const auto& b) {
      if (a.first != b.first) return a.first < b.first;
      return titulares[a.second].ref.codigo < titulares[b.second].ref.codigo;
    });
    std::vector<Titular> ordenados;
    ordenados.reserve(titulares.size());
    for (const auto& [k, i] : orden) ordenados.push_back(std::move(titulares[i]));
    return ordenados;
  }

  // Where a day's column goes: the grid's days first, in its order, then the others by number.
  long long posicionDia(int dia) const {
    const auto it = std::find(dias_.begin(), dias_.end(), dia);
    if (it != dias_.end()) return it - dias_.begin();
    // Days outside the grid go after every grid day. dia - INT_MIN is never negative and keeps
    // their order without overflow in long long. With 5 grid days, day 8 gets 6 + (8 - INT_MIN).
    return static_cast<long long>(dias_.size()) + 1 + (static_cast<long long>(dia) - INT_MIN);
  }

  // Sorts by column, then by time, then by index. It then grows runs of placements on one day,
  // each linked to the run by an overlap. With 8:00–9:00, 8:30–9:30 and 9:15–10:00, finMaximo goes
  // 540, then 570 because 510 < 540, and 555 < 570 joins the third. A following 10:00–11:00 breaks
  // the run, since 600 < 600 is false.
  void buscarConflictos(TipoRejilla tipo, const Titular& t, std::vector<Conflicto>& conflictos) {
    std::vector<std::size_t> v = t.colocaciones;
    std::sort(v.begin(), v.end(), [&](std::size_t a, std::size_t b) {
      const Colocacion &ca = d_.colocaciones[a], &cb = d_.colocaciones[b];
      const long long da = posicionDia(ca.dia), db = posicionDia(cb.dia);
      if (da != db) return da < db;
      if (antes(tiempos_[a], ca.inicio, ca.fin, tiempos_[b], cb.inicio, cb.fin)) return true;
      if (antes(tiempos_[b], cb.inicio, cb.fin, tiempos_[a], ca.inicio, ca.fin)) return false;
      return a < b;
    });
    std::size_t desde = 0;
    while (desde < v.size()) {
      std::size_t hasta = desde + 1;
      const Tiempo& t0 = tiempos_[v[desde]];
      bool hayValido = t0.valido;
      int finMaximo = t0.fin;
      while (hasta < v.size()) {
        const Colocacion& a = d_.colocaciones[v[hasta - 1]];
        const Colocacion& b = d_.colocaciones[v[hasta]];
        const Tiempo& tb = tiempos_[v[hasta]];
        if (b.dia != a.dia) break;
        const bool misma = a.inicio == b.inicio && a.fin == b.fin;
        // A placement with unreadable times joins a run only when its texts equal those of the
        // placement before it.
        if (!misma && !(tb.valido && hayValido && tb.inicio < finMaximo)) break;
        if (tb.valido) {
          // While the run has no valid time yet, the first valid end replaces finMaximo instead of
          // being compared with it.
          finMaximo = hayValido ? std::max(finMaximo, tb.fin) : tb.fin;
          hayValido = true;
        }
        ++hasta;
      }
      // A run of a single placement is not a conflict.
      if (hasta - desde > 1) conflictos.push_back(conflicto(tipo, t, v, desde, hasta));
      desde = hasta;
    }
  }

  Conflicto conflicto(TipoRejilla tipo, const Titular& t, const std::vector<std::size_t>& v,
                      std::size_t desde, std::size_t hasta) {
    Conflicto c;
    c.tipo = tipo;
    c.titular = t.ref;
    c.dia = d_.colocaciones[v[desde]].dia;
    c.inicio = d_.colocaciones[v[desde]].inicio;
    // The sort puts the earliest start first. ultimo tracks the placement with the latest valid
    // end, and its text becomes the conflict's end.
    std::size_t ultimo = v[desde];
    for (std::size_t k = desde; k < hasta; ++k) {
      const std::size_t i = v[k];
      marcadas_[i] = 1;
      c.colocaciones.push_back(i);
      const Tiempo &ti = tiempos_[i], &tu = tiempos_[ultimo];
      if (ti.valido && (!tu.valido || ti.fin > tu.fin)) ultimo = i;
    }
    c.fin = d_.colocaciones[ultimo].fin;
    std::sort(c.colocaciones.begin(), c.colocaciones.end(), [&](std::size_t a, std::size_t b) {
      const int fa = d_.colocaciones[a].filaSoluc, fb = d_.colocaciones[b].filaSoluc;
      return fa != fb ? fa < fb : a < b;
    });
    return c;
  }

  std::vector<Celda> celdasVacias(const std::vector<Franja>& franjas,
                                  const std::vector<int>& dias) const {
    // Row by row. A cell has no session when its day lacks that row's session.
    std::vector<Celda> celdas(franjas.size() * dias.size());
    for (std::size_t f = 0; f < franjas.size(); ++f)
      for (std::size_t c = 0; c < dias.size(); ++c)
        celdas[f * dias.size() + c].sinSesion =
            !sesiones_.count(claveSesion(dias[c], franjas[f].inicio, franjas[f].fin));
    return celdas;
  }

  Rejilla rejilla(TipoRejilla tipo, Titular& t) const {
    Rejilla r;
    r.tipo = tipo;
    r.titular = std::move(t.ref);
    r.cargasIncompletas = std::move(t.cargas);
    r.dias = dias_;

    // Days and sessions that only placements outside the grid bring.
    std::vector<int> otrosDias;
    std::vector<Franja> otrasFranjas;
    for (std::size_t i : t.colocaciones) {
      const Colocacion& c = d_.colocaciones[i];
      if (std::find(r.dias.begin(), r.dias.end(), c.dia) == r.dias.end() &&
          std::find(otrosDias.begin(), otrosDias.end(), c.dia) == otrosDias.end())
        otrosDias.push_back(c.dia);
      // Repeated extra sessions are removed by ordenarFranjas once they are merged with franjas_.
      if (!filas_.count(clave(c.inicio, c.fin))) otrasFranjas.push_back({c.inicio, c.fin});
    }
    const std::unordered_map<std::string, std::size_t>* filas = &filas_;
    std::unordered_map<std::string, std::size_t> filasPropias;
    // When nothing of this owner lies outside the grid, the shared rows and template are reused.
    if (otrosDias.empty() && otrasFranjas.empty()) {
      r.franjas = franjas_;
      r.celdas = plantilla_;
    } else {
      std::sort(otrosDias.begin(), otrosDias.end());
      r.dias.insert(r.dias.end(), otrosDias.begin(), otrosDias.end());
      r.franjas = franjas_;
      r.franjas.insert(r.franjas.end(), otrasFranjas.begin(), otrasFranjas.end());
      ordenarFranjas(r.franjas);
      for (std::size_t f = 0; f < r.franjas.size(); ++f)
        filasPropias.emplace(clave(r.franjas[f].inicio, r.franjas[f].fin), f);
      filas = &filasPropias;
      r.celdas = celdasVacias(r.franjas, r.dias);
    }

    for (std::size_t i : t.colocaciones) {
      const Colocacion& c = d_.colocaciones[i];
      // at() finds every placement: each session is either in filas_ or was added to filasPropias,
      // and each day is in r.dias.
      const std::size_t fila = filas->at(clave(c.inicio, c.fin));
      const std::size_t columna = std::find(r.dias.begin(), r.dias.end(), c.dia) - r.dias.begin();
      Celda& celda = r.celdas[fila * r.dias.size() + columna];
      (c.tarea ? celda.tareas : celda.clases).push_back({i, marcadas_[i] != 0, fuera_[i] != 0});
    }
    return r;
  }

  const DatosHorario& d_;
  std::vector<int> dias_;
  std::vector<Franja> franjas_;
  std::unordered_map<std::string, std::size_t> filas_;
  std::unordered_set<std::string> sesiones_;
  std::vector<Celda> plantilla_;
  std::vector<Tiempo> tiempos_;
  std::vector<char> fuera_;
  std::vector<char> marcadas_;
};

}  // namespace

// Blanks around are trimmed. One or two hour digits come before ':' and exactly two minute digits
// after it. Anything after the minutes must start with ':'. "8:05" gives 485 and "8:5" fails.
// Hours have no upper limit, so "25:00" gives 1500.
bool leerHora(std::string_view t, int& minutos) {
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  const std::size_t dosPuntos = t.find(':');
  if (dosPuntos == std::string_view::npos || dosPuntos == 0 || dosPuntos > 2) return false;
  const std::string_view h = t.substr(0, dosPuntos), m = t.substr(dosPuntos + 1, 2);
  if (m.size() != 2) return false;
  // Seconds ("08:00:00") are allowed and ignored.
  if (t.size() > dosPuntos + 3 && t[dosPuntos + 3] != ':') return false;
  int hh = 0, mm = 0;
  for (char c : h) {
    if (c < '0' || c > '9') return false;
    hh = hh * 10 + (c - '0');
  }
  for (char c : m) {
    if (c < '0' || c > '9') return false;
    mm = mm * 10 + (c - '0');
  }
  if (mm > 59) return false;
  minutos = hh * 60 + mm;
  return true;
}

// True when any lesson or task in the cell belongs to a conflict of the grid's owner.
bool Celda::conflicto() const {
  auto marcada = [](const Entrada& e) { return e.conflicto; };
  return std::any_of(clases.begin(), clases.end(), marcada) ||
         std::any_of(tareas.begin(), tareas.end(), marcada);
}

// Each kind runs with the flags left clear by the kind before it. Conflicts are joined as
// teachers, then groups, then rooms, and the outside placements are listed in input order.
HorarioSemanal construirHorario(const DatosHorario& datos) {
  Construccion c(datos);
  HorarioSemanal h;
  std::vector<Conflicto> deGrupos, deProfesores, deAulas;
  h.grupos = c.rejillas(TipoRejilla::Grupo, deGrupos);
  h.profesores = c.rejillas(TipoRejilla::Profesor, deProfesores);
  h.aulas = c.rejillas(TipoRejilla::Aula, deAulas);
  h.conflictos = std::move(deProfesores);
  for (auto* lista : {&deGrupos, &deAulas})
    h.conflictos.insert(h.conflictos.end(), std::make_move_iterator(lista->begin()),
                        std::make_move_iterator(lista->end()));
  for (std::size_t i = 0; i < c.fuera().size(); ++i)
    if (c.fuera()[i]) h.fueraDeRejilla.push_back(i);
  return h;
}

// Days 1 to 7 map to index dia - 1. Any other number gives an empty letter.
std::string letraDelDia(int dia) {
  static const char* const letras[] = {"L", "M", "X", "J", "V", "S", "D"};
  return dia >= 1 && dia <= 7 ? letras[dia - 1] : "";
}

std::string nombreDelDia(int dia) {
  static const char* const nombres[] = {"Lunes",   "Martes", "Miércoles", "Jueves",
                                        "Viernes", "Sábado", "Domingo"};
  return dia >= 1 && dia <= 7 ? nombres[dia - 1] : "Día " + std::to_string(dia);
}

}  // namespace tov

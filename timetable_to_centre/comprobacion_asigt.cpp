/*
 * Compares the sessions placed in the solved timetable with those ASIGT asks for, per group and
 * subject. The constructor walks GRUPOST once and indexes each record by its four-field key, and
 * by that key plus its school code. colocar is called for each placed class. comprobar then walks
 * ASIGT, adds each row's hours to the same group-subject pairs and writes the warnings, and faltas
 * reads the pairs afterwards. Once an ErrorTabla is stored in fallo_, colocar does nothing,
 * comprobar writes a single warning, and faltas returns an empty list.
 */
#include "timetable_to_centre/comprobacion_asigt.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <span>

#include "base/errores.h"
#include "formats/tabla_dbase.h"
#include "formats/windows1252.h"

namespace tov {
namespace {

// ASIGT's CASIG holds the school's subject code cut to the width of the field.
constexpr std::size_t kAnchoCasig = 4;
// ASIGT's ASIG_GESTION holds the group's school code cut to the width of the field.
constexpr std::size_t kAnchoAsigGestion = 10;
// Separates the parts of a key; no text field of a work table holds it.
constexpr char kSeparador = '\x1f';

// A text field as the table engine reads it: cut to the field, then without trailing blanks.
std::string_view cortado(std::string_view texto, std::size_t ancho) {
  // The cut happens before blanks are stripped: ("MAT01", 4) gives "MAT0", and ("AB  CD", 4) gives
  // "AB".
  texto = texto.substr(0, ancho);
  while (!texto.empty() && texto.back() == ' ') texto.remove_suffix(1);
  return texto;
}

// A count as the report's sentences write it.
struct Numero {
  // 24 chars hold any long long in base ten.
  explicit Numero(long long n) { fin = std::to_chars(cifras, cifras + sizeof cifras, n).ptr; }
  Numero(const Numero&) = delete;  // `fin` points into its own digits
  // The view points into this object, so it is valid only while this Numero exists.
  operator std::string_view() const { return {cifras, std::size_t(fin - cifras)}; }
  char cifras[24];
  char* fin;
};

// Only the exact text "1" is singular: "1" gives "1 sesión", while "0" or "2" gives "sesiones".
void sesiones(std::string& out, std::string_view n) {
  out.append(n).append(n == "1" ? " sesión" : " sesiones");
}
void colocadas(std::string& out, std::string_view n) {
  out.append(n).append(n == "1" ? " sesión colocada" : " sesiones colocadas");
}

// A pair's sentences, written when the report is shown or saved: a big school's timetable
// can differ from ASIGT in tens of thousands of pairs. The arguments start with the group's
// description (UTF-8) and the subject's code (Windows-1252).
void nombrarPar(std::string& out, std::span<const std::string_view> d) {
  // The description is appended as it is; only the subject code is converted from Windows-1252.
  out.append(d[0]).append(", materia ");
  appendWindows1252AsUtf8(out, d[1]);
}

// The group, subject and placed count come from the arguments, and the first SOLUC row comes from
// aviso.fila.
void redactarClasesSinAsigt(std::string& out, const Aviso& aviso) {
  const auto d = aviso.argumentos();  // group, subject, placed
  out += "Clases sin fila en ASIGT (";
  nombrarPar(out, d);
  out += "): ";
  colocadas(out, d[2]);
  out.append(", la primera en la fila ").append(Numero(aviso.fila)).append(" de SOLUC");
}

// Here the ASIGT row arrives as the fourth argument, because this warning is not tied to a SOLUC
// row.
void redactarAsigtSinClases(std::string& out, const Aviso& aviso) {
  const auto d = aviso.argumentos();  // group, subject, asked for, ASIGT row
  out += "ASIGT pide ";
  sesiones(out, d[2]);
  out += " (";
  nombrarPar(out, d);
  out.append(", fila ").append(d[3]).append(" de ASIGT) y no hay ninguna colocada");
}

void redactarAsigtDistinta(std::string& out, const Aviso& aviso) {
  const auto d = aviso.argumentos();  // group, subject, placed, asked for
  out += "Sesiones colocadas distintas de las de ASIGT (";
  nombrarPar(out, d);
  out += "): ";
  colocadas(out, d[2]);
  out.append(" y ASIGT pide ").append(d[3]);
}

}  // namespace

// Fields are looked up before any record is read, so a missing field ends construction with fallo_
// set. The vectors get recordCount + 1 slots so record numbers can index them directly.
ComprobacionAsigt::ComprobacionAsigt(DbfTable& grupost, const DbfTable& asigt,
                                     const std::vector<std::string>& codigos) {
  auto campos = [](const DbfTable& t) {
    return Campos{t.field("TURNO"), t.field("NIVEL"), t.field("CURSO"), t.field("GRUPO")};
  };
  try {
    grupo_ = campos(grupost);
    asigt_ = campos(asigt);
    CASIG_ = asigt.field("CASIG");
    ASIG_GESTION_ = asigt.field("ASIG_GESTION");
    HORAS_ = asigt.field("HORAS");
    const DbfField ABREV = grupost.field("ABREV");
    grupos_.resize(grupost.recordCount() + 1);
    porGrupo_.resize(grupos_.size());
    for (grupost.first(); !grupost.eof(); grupost.next()) {
      const std::size_t r = grupost.recordNumber();
      Grupo& g = grupos_[r];
      g.abrev = grupost.text(ABREV);
      // A non-empty codigos[r] wins over ABREV, and either is cut to 10 chars: a code
      // "ABCDEFGHIJKL" becomes "ABCDEFGHIJ".
      g.codigo = cortado(r < codigos.size() && !codigos[r].empty() ? codigos[r] : g.abrev,
                         kAnchoAsigGestion);
      std::string k;
      claveDeGrupo(grupost, grupo_, k);
      g.descripcion = describir(k);
      // The key ends with a separator, so the appended code cannot run into the last field.
      // Records sharing a key pile up in one list, which comprobar treats as ambiguous.
      porClavesYCodigo_[k + g.codigo].push_back(r);
      porClaves_[std::move(k)].push_back(r);
    }
  } catch (const ErrorTabla& e) {
    fallo_ = e.what();
  }
}

// Each field is followed by kSeparador, so an empty field still keeps its place in the key.
void ComprobacionAsigt::claveDeGrupo(const DbfTable& t, const Campos& c, std::string& k) {
  k.clear();
  for (DbfField f : {c.TURNO, c.NIVEL, c.CURSO, c.GRUPO}) {
    k += t.textView(f, partes_[5]);
    k += kSeparador;
  }
}

// Splits the key at each separator, labelling the four fields in turn; the key's trailing
// separator is consumed by the last step.
std::string ComprobacionAsigt::describir(std::string_view clave) {
  static const char* const nombres[] = {"turno ", ", nivel ", ", curso ", ", grupo "};
  std::string d;
  for (const char* n : nombres) {
    const std::size_t fin = clave.find(kSeparador);
    d.append(n).append(clave.substr(0, fin));
    clave.remove_prefix(fin + 1);
  }
  return windows1252ToUtf8(d);
}

// Equal texts get the same index and a new text is appended, so a pair stores small stable indices
// instead of strings.
std::uint32_t ComprobacionAsigt::texto(std::string_view t) {
  if (const auto lugar = lugarDeTexto_.find(t)) return static_cast<std::uint32_t>(*lugar);
  const auto lugar = static_cast<std::uint32_t>(textos_.size());
  lugarDeTexto_.add(t, lugar);
  textos_.emplace_back(t);
  return lugar;
}

// Searches only this group's pairs, and on first use creates a pair with zero counts.
ComprobacionAsigt::Par& ComprobacionAsigt::par(std::size_t registroGrupo, std::string_view codigo) {
  const std::uint32_t c = texto(codigo);
  auto& delGrupo = porGrupo_[registroGrupo];
  for (const std::uint32_t k : delGrupo)
    if (pares_[k].codigo == c) return pares_[k];
  delGrupo.push_back(static_cast<std::uint32_t>(pares_.size()));
  Par& p = pares_.emplace_back();
  p.registroGrupo = static_cast<std::uint32_t>(registroGrupo);
  p.codigo = c;
  return p;
}

// Pairs are keyed by the subject cut to CASIG's width, so a placed "MATE1" and ASIGT's "MATE" meet
// in one pair. materia keeps the first placement's full text.
void ComprobacionAsigt::colocar(const DbfTable& grupo, std::string_view abrevGestion,
                                int filaSoluc) {
  if (!fallo_.empty()) return;
  const std::size_t registroGrupo = grupo.recordNumber();
  if (registroGrupo >= grupos_.size()) return;  // not a row of the table walked at the start
  Par& p = par(registroGrupo, cortado(abrevGestion, kAnchoCasig));
  // Only the first placement records its SOLUC row and subject text.
  if (p.colocadas++ == 0) {
    p.primeraFilaSoluc = filaSoluc;
    p.materia = texto(abrevGestion);
  }
}

// Repeated ASIGT rows for one pair add up, and the first of them is the row reported.
void ComprobacionAsigt::comprobar(DbfTable& asigt, Informe& informe) {
  if (fallo_.empty()) {
    try {
      static const std::vector<std::size_t> ninguno;
      for (asigt.first(); !asigt.eof(); asigt.next()) {
        const int fila = static_cast<int>(asigt.recordNumber());
        const std::string_view gestion = asigt.textView(ASIG_GESTION_, partes_[4]);
        // An empty ASIG_GESTION (a table not written by the conversion) leaves the four keys.
        claveDeGrupo(asigt, asigt_, clave_);
        const std::size_t largoClaves = clave_.size();
        clave_ += gestion;
        // An empty ASIG_GESTION matches on the four fields alone; otherwise the code must match
        // too.
        const auto& indice = gestion.empty() ? porClaves_ : porClavesYCodigo_;
        const auto encontrados = indice.find(clave_);
        const std::vector<std::size_t>& candidatos =
            encontrados == indice.end() ? ninguno : encontrados->second;
        const std::string_view casig = asigt.textView(CASIG_, partes_[0]);
        // Zero or several matching groups give a SinGrupo entry, and the row touches no pair.
        if (candidatos.size() != 1) {
          SinGrupo s;
          s.filaAsigt = fila;
          s.descripcion = describir(std::string_view(clave_).substr(0, largoClaves)) +
                          ", ASIG_GESTION " + windows1252ToUtf8(gestion) + ", materia " +
                          windows1252ToUtf8(casig);
          for (std::size_t r : candidatos) s.grupos.push_back(grupos_[r].abrev);
          sinGrupo_.push_back(std::move(s));
          continue;
        }
        Par& p = par(candidatos.front(), casig);
        // HORAS is rounded up, so 2.5 asks for 3 sessions.
        p.pedidas += static_cast<long>(std::ceil(asigt.real(HORAS_)));
        // The CASIG text is used only when no placement set the subject first.
        if (p.materia == kNinguno) p.materia = texto(casig);
        if (!p.enAsigt) p.primeraFilaAsigt = fila;
        p.enAsigt = true;
      }
    } catch (const ErrorTabla& e) {
      fallo_ = e.what();
    }
  }
  if (!fallo_.empty()) {
    informe.avisar("asigt_sin_comprobar",
                   "No se han podido comparar las clases colocadas con ASIGT: " + fallo_);
    return;
  }
  for (const SinGrupo& s : sinGrupo_) {
    std::string grupos;
    for (const std::string& g : s.grupos) grupos += (grupos.empty() ? "" : ", ") + windows1252ToUtf8(g);
    informe.avisar("asigt_sin_grupo",
                   "La fila " + std::to_string(s.filaAsigt) + " de ASIGT (" + s.descripcion +
                       (s.grupos.empty() ? ") no corresponde a ningún grupo de GRUPOST"
                                         : ") corresponde a más de un grupo de GRUPOST: " + grupos));
  }
  // Equal counts give no warning. A pair asking for 0 sessions with none placed gives none either.
  for (const Par& p : pares_) {
    const std::string_view grupo = grupos_[p.registroGrupo].descripcion;
    if (!p.enAsigt) {
      informe.avisarFila("clases_sin_asigt", redactarClasesSinAsigt,
                         {grupo, textos_[p.codigo], Numero(p.colocadas)}, p.primeraFilaSoluc);
    } else if (p.colocadas == 0) {
      // A subject that asks for nothing is consistent with nothing placed.
      if (p.pedidas > 0)
        informe.avisar("asigt_sin_clases", redactarAsigtSinClases,
                       {grupo, textos_[p.codigo], Numero(p.pedidas), Numero(p.primeraFilaAsigt)});
    } else if (p.colocadas != p.pedidas) {
      informe.avisarFila("asigt_distinta", redactarAsigtDistinta,
                         {grupo, textos_[p.codigo], Numero(p.colocadas), Numero(p.pedidas)},
                         p.primeraFilaSoluc);
    }
  }
}

// Only pairs found in ASIGT that have fewer placed sessions than asked for are listed. pedidas and
// enAsigt are set only by comprobar, so this is meaningful after it runs.
std::vector<ComprobacionAsigt::Falta> ComprobacionAsigt::faltas() const {
  std::vector<Falta> r;
  if (!fallo_.empty()) return r;
  for (const Par& p : pares_)
    if (p.enAsigt && p.colocadas < p.pedidas)
      r.push_back({grupos_[p.registroGrupo].abrev, textos_[p.materia], p.colocadas, p.pedidas,
                   p.registroGrupo});
  return r;
}

}  // namespace tov

#include "timetable_to_centre/comprobacion_asigt.h"

#include <algorithm>
#include <cmath>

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
std::string cortado(std::string_view texto, std::size_t ancho) {
  std::string s(texto.substr(0, ancho));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string sesiones(long n) { return std::to_string(n) + (n == 1 ? " sesión" : " sesiones"); }
std::string colocadas(long n) {
  return std::to_string(n) + (n == 1 ? " sesión colocada" : " sesiones colocadas");
}

}  // namespace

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
    for (grupost.first(); !grupost.eof(); grupost.next()) {
      const std::size_t r = grupost.recordNumber();
      Grupo& g = grupos_[r];
      g.abrev = grupost.text(ABREV);
      g.codigo = cortado(r < codigos.size() && !codigos[r].empty() ? codigos[r] : g.abrev,
                         kAnchoAsigGestion);
      std::string k = claveDeGrupo(grupost, grupo_);
      g.descripcion = describir(k);
      porClavesYCodigo_[k + g.codigo].push_back(r);
      porClaves_[std::move(k)].push_back(r);
    }
  } catch (const ErrorTabla& e) {
    fallo_ = e.what();
  }
}

std::string ComprobacionAsigt::claveDeGrupo(const DbfTable& t, const Campos& c) {
  std::string k;
  for (DbfField f : {c.TURNO, c.NIVEL, c.CURSO, c.GRUPO}) {
    k += t.textView(f, partes_[5]);
    k += kSeparador;
  }
  return k;
}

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

ComprobacionAsigt::Par& ComprobacionAsigt::par(std::size_t registroGrupo, std::string_view asig) {
  // One key buffer for every placed row: most rows find a pair already seen.
  clave_ = std::to_string(registroGrupo);
  clave_ += kSeparador;
  clave_ += asig;
  auto [it, nuevo] = indice_.try_emplace(clave_, pares_.size());
  if (nuevo) {
    Par p;
    p.registroGrupo = registroGrupo;
    p.descripcion = grupos_[registroGrupo].descripcion + ", materia " + windows1252ToUtf8(asig);
    pares_.push_back(std::move(p));
  }
  return pares_[it->second];
}

void ComprobacionAsigt::colocar(const DbfTable& grupo, std::size_t registroMateria,
                                std::string_view abrevGestion, int filaSoluc) {
  if (!fallo_.empty()) return;
  const std::size_t registroGrupo = grupo.recordNumber();
  if (registroGrupo >= grupos_.size()) return;  // not a row of the table walked at the start
  if (porRegistros_.size() <= registroGrupo) porRegistros_.resize(registroGrupo + 1);
  auto& conocidos = porRegistros_[registroGrupo];
  auto conocido = std::find_if(conocidos.begin(), conocidos.end(),
                               [&](const auto& c) { return c.first == registroMateria; });
  if (conocido == conocidos.end()) {
    const Par& encontrado = par(registroGrupo, cortado(abrevGestion, kAnchoCasig));
    conocido = conocidos.insert(conocidos.end(),
                                {registroMateria, static_cast<std::size_t>(&encontrado - pares_.data())});
  }
  Par& p = pares_[conocido->second];
  if (p.colocadas++ == 0) {
    p.primeraFilaSoluc = filaSoluc;
    p.materia = std::string(abrevGestion);
  }
}

void ComprobacionAsigt::comprobar(DbfTable& asigt, Informe& informe) {
  if (fallo_.empty()) {
    try {
      for (asigt.first(); !asigt.eof(); asigt.next()) {
        const int fila = static_cast<int>(asigt.recordNumber());
        const std::string_view gestion = asigt.textView(ASIG_GESTION_, partes_[4]);
        // An empty ASIG_GESTION (a table not written by the conversion) leaves the four keys.
        const std::string k = claveDeGrupo(asigt, asigt_);
        const auto& indice = gestion.empty() ? porClaves_ : porClavesYCodigo_;
        const auto encontrados = indice.find(gestion.empty() ? k : k + std::string(gestion));
        static const std::vector<std::size_t> ninguno;
        const std::vector<std::size_t>& candidatos =
            encontrados == indice.end() ? ninguno : encontrados->second;
        const std::string_view casig = asigt.textView(CASIG_, partes_[0]);
        if (candidatos.size() != 1) {
          SinGrupo s;
          s.filaAsigt = fila;
          s.descripcion = describir(k) + ", ASIG_GESTION " + windows1252ToUtf8(gestion) +
                          ", materia " + windows1252ToUtf8(casig);
          for (std::size_t r : candidatos) s.grupos.push_back(grupos_[r].abrev);
          sinGrupo_.push_back(std::move(s));
          continue;
        }
        const std::string asig(casig);
        Par& p = par(candidatos.front(), asig);
        p.pedidas += static_cast<long>(std::ceil(asigt.real(HORAS_)));
        if (p.materia.empty()) p.materia = asig;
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
  for (const Par& p : pares_) {
    if (!p.enAsigt) {
      informe.avisar("clases_sin_asigt",
                     "Clases sin fila en ASIGT (" + p.descripcion + "): " +
                         colocadas(p.colocadas) + ", la primera en la fila " +
                         std::to_string(p.primeraFilaSoluc) + " de SOLUC",
                     p.primeraFilaSoluc);
    } else if (p.colocadas == 0) {
      // A subject that asks for nothing is consistent with nothing placed.
      if (p.pedidas > 0)
        informe.avisar("asigt_sin_clases",
                       "ASIGT pide " + sesiones(p.pedidas) + " (" + p.descripcion +
                           ", fila " + std::to_string(p.primeraFilaAsigt) +
                           " de ASIGT) y no hay ninguna colocada");
    } else if (p.colocadas != p.pedidas) {
      informe.avisar("asigt_distinta",
                     "Sesiones colocadas distintas de las de ASIGT (" + p.descripcion + "): " +
                         colocadas(p.colocadas) + " y ASIGT pide " + std::to_string(p.pedidas),
                     p.primeraFilaSoluc);
    }
  }
}

std::vector<ComprobacionAsigt::Falta> ComprobacionAsigt::faltas() const {
  std::vector<Falta> r;
  if (!fallo_.empty()) return r;
  for (const Par& p : pares_)
    if (p.enAsigt && p.colocadas < p.pedidas)
      r.push_back({grupos_[p.registroGrupo].abrev, p.materia, p.colocadas, p.pedidas, p.registroGrupo});
  return r;
}

}  // namespace tov

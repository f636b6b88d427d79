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

ComprobacionAsigt::ComprobacionAsigt(const DbfTable& grupost, const DbfTable& asigt) {
  auto campos = [](const DbfTable& t) {
    return Campos{t.field("TURNO"), t.field("NIVEL"), t.field("CURSO"), t.field("GRUPO")};
  };
  try {
    grupo_ = campos(grupost);
    asigt_ = campos(asigt);
    CASIG_ = asigt.field("CASIG");
    CGRUP_ = asigt.field("CGRUP");
    ABREV_ = grupost.field("ABREV");
    HORAS_ = asigt.field("HORAS");
  } catch (const ErrorTabla& e) {
    fallo_ = e.what();
  }
}

ComprobacionAsigt::Par& ComprobacionAsigt::par(std::string_view turno, std::string_view nivel,
                                               std::string_view curso, std::string_view grupo,
                                               std::string_view asig) {
  // One key buffer for every placed row: most rows find a pair already seen.
  clave_.clear();
  for (std::string_view parte : {turno, nivel, curso, grupo}) {
    clave_ += parte;
    clave_ += kSeparador;
  }
  clave_ += asig;
  auto [it, nuevo] = indice_.try_emplace(clave_, pares_.size());
  if (nuevo) {
    Par p;
    std::string descripcion;
    descripcion.append("turno ").append(turno).append(", nivel ").append(nivel);
    descripcion.append(", curso ").append(curso).append(", grupo ").append(grupo);
    descripcion.append(", materia ").append(asig);
    p.descripcion = windows1252ToUtf8(descripcion);
    pares_.push_back(std::move(p));
  }
  return pares_[it->second];
}

void ComprobacionAsigt::colocar(const DbfTable& grupo, std::size_t registroMateria,
                                std::string_view abrevGestion, int filaSoluc) {
  if (!fallo_.empty()) return;
  try {
    const std::size_t registroGrupo = grupo.recordNumber();
    if (porRegistros_.size() <= registroGrupo) porRegistros_.resize(registroGrupo + 1);
    auto& conocidos = porRegistros_[registroGrupo];
    auto conocido = std::find_if(conocidos.begin(), conocidos.end(),
                                 [&](const auto& c) { return c.first == registroMateria; });
    if (conocido == conocidos.end()) {
      const Par& encontrado =
          par(grupo.textView(grupo_.TURNO, partes_[0]), grupo.textView(grupo_.NIVEL, partes_[1]),
              grupo.textView(grupo_.CURSO, partes_[2]), grupo.textView(grupo_.GRUPO, partes_[3]),
              cortado(abrevGestion, kAnchoCasig));
      conocido = conocidos.insert(conocidos.end(),
                                  {registroMateria, static_cast<std::size_t>(&encontrado - pares_.data())});
    }
    Par& p = pares_[conocido->second];
    if (p.colocadas++ == 0) {
      p.primeraFilaSoluc = filaSoluc;
      p.grupo = grupo.text(ABREV_);
      p.materia = std::string(abrevGestion);
    }
  } catch (const ErrorTabla& e) {
    fallo_ = e.what();
  }
}

void ComprobacionAsigt::comprobar(DbfTable& asigt, Informe& informe) {
  if (fallo_.empty()) {
    try {
      for (asigt.first(); !asigt.eof(); asigt.next()) {
        Par& p = par(asigt.textView(asigt_.TURNO, partes_[0]), asigt.textView(asigt_.NIVEL, partes_[1]),
                     asigt.textView(asigt_.CURSO, partes_[2]), asigt.textView(asigt_.GRUPO, partes_[3]),
                     asigt.textView(CASIG_, partes_[4]));
        p.pedidas += static_cast<long>(std::ceil(asigt.real(HORAS_)));
        if (p.grupo.empty()) p.grupo = asigt.text(CGRUP_);
        if (p.materia.empty()) p.materia = asigt.text(CASIG_);
        if (!p.enAsigt) p.primeraFilaAsigt = static_cast<int>(asigt.recordNumber());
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
    if (p.enAsigt && p.colocadas < p.pedidas) r.push_back({p.grupo, p.materia, p.colocadas, p.pedidas});
  return r;
}

}  // namespace tov

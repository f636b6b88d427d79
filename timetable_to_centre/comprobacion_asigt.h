// A check beyond the export itself: the lessons placed for each group and subject against
// the sessions that ASIGT asks for. An ASIGT row finds its group among GRUPOST's rows by
// TURNO, NIVEL, CURSO and GRUPO (which ASIGT repeats from GRUPOST) and ASIG_GESTION (the
// group's school code up to ten characters), never by CGRUP, which holds that code cut to
// four characters and so names groups that do not exist; its subject by the school code cut
// to four characters (which is what ASIGT's CASIG holds). A row that finds no group, or
// more than one, is set apart and named.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/indice_textos.h"
#include "base/informe.h"
#include "formats/tabla_dbase.h"

namespace tov {

class ComprobacionAsigt {
 public:
  // Finds the fields of both tables that the check reads and walks GRUPOST once; a table
  // without them loses the check (a notice at comprobar), never the export. `codigos` gives,
  // by GRUPOST's 1-based record number, the group's school code (Windows-1252) where the
  // document names it; any other group is known by its ABREV.
  ComprobacionAsigt(DbfTable& grupost, const DbfTable& asigt,
                    const std::vector<std::string>& codigos = {});

  // One written lesson: `grupo` stands on its GRUPOST row; `abrevGestion` is the subject's
  // ABREV_GESTION from ASIGNOMT; `filaSoluc` its row in SOLUC.
  void colocar(const DbfTable& grupo, std::string_view abrevGestion, int filaSoluc);

  // Walks ASIGT and adds a notice for every group and subject whose placed lessons differ
  // from the rounded-up HORAS, and for every one found on one side only. A table that
  // cannot be read for the check gives a notice, never an error.
  void comprobar(DbfTable& asigt, Informe& informe);

  // After comprobar: every group and subject whose placed lessons fall short of what ASIGT
  // asks for, codes in Windows-1252.
  struct Falta {
    std::string grupo, materia;
    long colocadas = 0, pedidas = 0;
    std::size_t registroGrupo = 0;  // in GRUPOST
  };
  std::vector<Falta> faltas() const;

  // After comprobar: the ASIGT rows that found no group (`grupos` 0) or several.
  struct SinGrupo {
    int filaAsigt = 0;
    std::string descripcion;  // UTF-8
    std::vector<std::string> grupos;  // the ABREV of each group it could be, Windows-1252
  };
  const std::vector<SinGrupo>& sinGrupo() const { return sinGrupo_; }

 private:
  // A big school has a hundred thousand pairs of a group and a subject, and a few dozen
  // subject codes: a pair names its codes by their place in textos_.
  struct Par {
    std::uint32_t registroGrupo = 0;  // in GRUPOST
    std::uint32_t codigo = 0;   // the subject's code cut as CASIG holds it: what makes the pair
    // The subject's code as its first lesson's ABREV_GESTION holds it, or as CASIG does.
    std::uint32_t materia = kNinguno;
    int primeraFilaSoluc = 0;
    int primeraFilaAsigt = 0;
    bool enAsigt = false;
    long colocadas = 0;
    long pedidas = 0;
  };
  static constexpr std::uint32_t kNinguno = UINT32_MAX;
  Par& par(std::size_t registroGrupo, std::string_view codigo);
  std::uint32_t texto(std::string_view t);
  struct Campos;
  // TURNO, NIVEL, CURSO and GRUPO of the current row, each followed by a separator, into `k`.
  void claveDeGrupo(const DbfTable& t, const Campos& c, std::string& k);
  static std::string describir(std::string_view clave);
  struct Grupo {
    std::string abrev, codigo;  // codigo cut to ASIG_GESTION's width
    std::string descripcion;    // "turno M, nivel ESO, curso 1, grupo A", UTF-8
  };

  struct Campos {
    DbfField TURNO, NIVEL, CURSO, GRUPO;
  };
  Campos grupo_;
  Campos asigt_;
  DbfField CASIG_, HORAS_, ASIG_GESTION_;  // of ASIGT

  std::vector<Grupo> grupos_;  // by GRUPOST record number; ABREV empty for a deleted row
  // The records of the groups that share TURNO, NIVEL, CURSO and GRUPO, by those four.
  std::unordered_map<std::string, std::vector<std::size_t>> porClaves_;
  // The same, with the group's code after the four: what a row with ASIG_GESTION looks up.
  std::unordered_map<std::string, std::vector<std::size_t>> porClavesYCodigo_;
  std::vector<SinGrupo> sinGrupo_;

  std::vector<Par> pares_;  // first-seen order, so the report reads in table order
  // By GRUPOST record, its pairs: a group has a few dozen subjects at most, and a short scan
  // finds one sooner than any table.
  std::vector<std::vector<std::uint32_t>> porGrupo_;
  std::vector<std::string> textos_;  // the subject codes seen, Windows-1252
  TextIndex lugarDeTexto_;
  std::string clave_;  // the key being looked up, kept to reuse its buffer
  std::string partes_[6];  // where key parts that are not character fields are viewed
  std::string fallo_;  // why the check could not be made, when it could not
};

}  // namespace tov

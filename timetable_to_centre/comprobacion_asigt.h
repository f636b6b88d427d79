// A check beyond the export itself: the lessons placed for each group and subject against
// the sessions that ASIGT asks for. A lesson meets its ASIGT rows through the group's
// TURNO, NIVEL, CURSO and GRUPO (which ASIGT repeats from GRUPOST) and the subject's
// school code cut to four characters (which is what ASIGT's CASIG holds).
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/informe.h"
#include "formats/tabla_dbase.h"

namespace tov {

class ComprobacionAsigt {
 public:
  // Finds the fields of both tables that the check reads; a table without them loses the
  // check (a notice at comprobar), never the export.
  ComprobacionAsigt(const DbfTable& grupost, const DbfTable& asigt);

  // One written lesson: `grupo` stands on its GRUPOST row; `abrevGestion` is the subject's
  // ABREV_GESTION from ASIGNOMT, read from its record `registroMateria`; `filaSoluc` its row
  // in SOLUC.
  void colocar(const DbfTable& grupo, std::size_t registroMateria, std::string_view abrevGestion,
               int filaSoluc);

  // Walks ASIGT and adds a notice for every group and subject whose placed lessons differ
  // from the rounded-up HORAS, and for every one found on one side only. A table that
  // cannot be read for the check gives a notice, never an error.
  void comprobar(DbfTable& asigt, Informe& informe);

  // After comprobar: every group and subject whose placed lessons fall short of what ASIGT
  // asks for, codes in Windows-1252.
  struct Falta {
    std::string grupo, materia;
    long colocadas = 0, pedidas = 0;
  };
  std::vector<Falta> faltas() const;

 private:
  struct Par {
    std::string descripcion;  // UTF-8, for the notices
    std::string grupo;        // GRUPOST's ABREV when a lesson was placed, else ASIGT's CGRUP
    std::string materia;      // as CASIG holds it
    long colocadas = 0;
    long pedidas = 0;
    bool enAsigt = false;
    int primeraFilaSoluc = 0;
    int primeraFilaAsigt = 0;
  };
  Par& par(std::string_view turno, std::string_view nivel, std::string_view curso,
           std::string_view grupo, std::string_view asig);

  struct Campos {
    DbfField TURNO, NIVEL, CURSO, GRUPO;
  };
  Campos grupo_;
  Campos asigt_;
  DbfField CASIG_, HORAS_, CGRUP_;  // of ASIGT
  DbfField ABREV_;                  // of GRUPOST

  std::vector<Par> pares_;  // first-seen order, so the report reads in table order
  std::unordered_map<std::string, std::size_t> indice_;
  // By GRUPOST record, the pairs its lessons found, by ASIGNOMT record. The tables do not
  // change during a run, so the same two records always make the same key; a group has a
  // few subjects, each placed several times, and a short scan beats building the key again.
  std::vector<std::vector<std::pair<std::size_t, std::size_t>>> porRegistros_;
  std::string clave_;  // the key being looked up, kept to reuse its buffer
  std::string partes_[5];  // where key parts that are not character fields are viewed
  std::string fallo_;  // why the check could not be made, when it could not
};

}  // namespace tov

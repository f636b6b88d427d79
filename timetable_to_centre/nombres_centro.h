// The school's own names, whole, for the way back. The work tables keep 40 characters of a
// name and four of a code; the centre document that the run loads anyway has them all. Each
// table row is paired with the document element it was written from (the builders append
// one row per element, in document order) only when the row still agrees with it, so a
// document edited since the conversion falls back to the tables, never to a wrong name.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tov {

class XmlDocument;
class DbfTable;

// What the document says; codes and the values the tables compare in Windows-1252, names
// in UTF-8 (characters the code page lacks are kept).
struct CentroLeido {
  struct Grupo {
    std::string codigo, turno, nivel, curso, letra;  // Windows-1252
    std::string nombre, ensenanza, tutor;            // UTF-8; tutor as "Apellidos, Nombre"
  };
  struct Profesor {
    std::string nombreEnTabla;  // Windows-1252, "Nombre, Apellido1 Apellido2" as PROFT builds it
    std::string nombre;         // UTF-8, "Apellido1 Apellido2, Nombre"
    std::string departamento;   // UTF-8: its name, or its code when no department has it
  };
  struct Aula {
    std::string codigo;  // Windows-1252
    std::string nombre;  // UTF-8
  };
  std::vector<Grupo> grupos;
  std::vector<Profesor> profesores;
  std::vector<Aula> aulas;
  // By the school's code (Windows-1252, whole): the name, UTF-8.
  std::unordered_map<std::string, std::string> materias, actividades;
};

// Reads the lists from a document loaded with its elements.
CentroLeido leerCentro(const XmlDocument& documento);

// "Apellido1 Apellido2, Nombre", leaving out what is empty.
std::string apellidosYNombre(std::string_view nombre, std::string_view apellido1,
                             std::string_view apellido2);
// PROFT's "Nombre, Apellido1 Apellido2" turned round; a text without ", " as it is.
std::string apellidosPrimero(std::string_view nombreEnTabla);

// Table rows paired with the document's elements, by 1-based record number.
struct CorrespondenciaCentro {
  std::vector<std::optional<std::size_t>> grupo, profesor, aula;  // indices in CentroLeido

  // Walks GRUPOST, PROFT and AULAT once each; a table without the fields compared pairs nothing.
  static CorrespondenciaCentro de(const CentroLeido& centro, DbfTable& grupost, DbfTable& proft,
                                  DbfTable& aulat);
  static const std::size_t* en(const std::vector<std::optional<std::size_t>>& v, std::size_t registro) {
    return registro < v.size() && v[registro] ? &*v[registro] : nullptr;
  }
};

}  // namespace tov

// The solved week as timetable grids, one per group, teacher and room, with the double
// placements found on the way. No output format here: the pages are written from these
// grids by paginas_horario. All text is UTF-8.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tov {

// One session of the grid, times as "HH:MM".
struct Franja {
  std::string inicio;
  std::string fin;
  bool operator==(const Franja&) const = default;
};

// One day of the centre's session grid. The letter and the name follow from the number
// (1 = L, Lunes ... 7 = D, Domingo), so they are not kept twice.
struct DiaRejilla {
  int numero = 0;
  std::vector<Franja> franjas;
};

// One written row of SOLUC: a lesson, or a task when `tarea` is set.
struct Colocacion {
  struct Ref {
    std::string codigo;  // the school system's code; empty when the row had none
    std::string nombre;  // the school's name for it; the code is shown when empty
  };
  bool tarea = false;
  int filaSoluc = 0;
  int dia = 0;
  std::string inicio, fin;
  Ref grupo, materia, profesor, aula;  // for a task, `materia` names the task
  bool enRejilla = true;               // false when its session is not in the grid
};

struct FilaDescartada {
  int fila = 0;
  std::string motivo;
};

// A group and subject with fewer placed sessions than it asks for.
struct CargaIncompleta {
  Colocacion::Ref grupo, materia;
  long colocadas = 0;
  long pedidas = 0;
};

// What a sheet's header says of its owner beyond the name: a group's course of study and
// tutor, a teacher's department.
struct FichaTitular {
  std::string detalle;  // course of study, or department
  std::string tutor;    // groups only
};

// An ASIGT row that names no group of GRUPOST, or several (`grupos`, their codes).
struct FilaAsigtSinGrupo {
  int filaAsigt = 0;
  std::string descripcion;
  std::vector<std::string> grupos;
};

struct DatosHorario {
  std::string nombreCentro;
  std::string cursoEscolar;
  std::string fechaExportacion;
  std::string resumenInforme;
  std::vector<std::string> lineasInforme;  // shown as given; may be empty
  std::vector<DiaRejilla> dias;            // in the order the columns take
  std::vector<Colocacion> colocaciones;
  std::vector<FilaDescartada> descartadas;
  std::vector<CargaIncompleta> cargasIncompletas;
  std::vector<FilaAsigtSinGrupo> asigtSinGrupo;
  std::unordered_map<std::string, FichaTitular> fichasGrupo, fichasProfesor;  // by code
};

enum class TipoRejilla { Grupo, Profesor, Aula };

// One placement in a cell, by its index in DatosHorario::colocaciones.
struct Entrada {
  std::size_t colocacion = 0;
  bool conflicto = false;       // part of a double placement of this grid's owner
  bool fueraDeRejilla = false;  // its session is not in the grid
};

struct Celda {
  bool sinSesion = false;  // the column's day has no such session in the grid
  std::vector<Entrada> clases;
  std::vector<Entrada> tareas;
  bool conflicto() const;
};

// Columns are days, rows sessions; `celdas` goes row by row.
struct Rejilla {
  TipoRejilla tipo = TipoRejilla::Grupo;
  Colocacion::Ref titular;
  std::vector<int> dias;
  std::vector<Franja> franjas;
  std::vector<Celda> celdas;
  std::vector<std::size_t> cargasIncompletas;  // indices in DatosHorario; groups only

  const Celda& celda(std::size_t fila, std::size_t columna) const {
    return celdas[fila * dias.size() + columna];
  }
};

// Placements of one owner on one day whose times overlap, each linked to the next one by an
// overlap (a chain 8:00-9:00, 8:30-9:30, 9:15-10:00 is one double placement).
struct Conflicto {
  TipoRejilla tipo = TipoRejilla::Grupo;
  Colocacion::Ref titular;
  int dia = 0;
  std::string inicio, fin;                // from the earliest start to the latest end
  std::vector<std::size_t> colocaciones;  // indices in DatosHorario, in SOLUC row order
};

struct HorarioSemanal {
  // Each list sorted by name (accents and case aside, numbers by value), then code.
  std::vector<Rejilla> grupos, profesores, aulas;
  std::vector<Conflicto> conflictos;        // teachers, then groups, then rooms
  std::vector<std::size_t> fueraDeRejilla;  // indices in DatosHorario, in input order
};

// Builds the three sets of grids. A placement goes into the grid of each of its group,
// teacher and room whose code is not empty, tasks included. Rows are the distinct sessions
// of the whole week sorted by start, then end; columns the grid's days in its order. A
// placement whose day or session the grid lacks adds that column or row to its own grids
// only. Two placements of the same owner on the same day conflict when their times overlap
// (start before the other's end; the same session always does; touching ones do not),
// lessons and tasks alike. The result refers to `datos` by index.
HorarioSemanal construirHorario(const DatosHorario& datos);

// A time of day "H:MM" or "HH:MM" (seconds allowed and ignored, blanks around) in minutes.
bool leerHora(std::string_view texto, int& minutos);

// "L".."D" and "Lunes".."Domingo"; empty and "Día n" for a number out of 1..7.
std::string letraDelDia(int dia);
std::string nombreDelDia(int dia);

}  // namespace tov

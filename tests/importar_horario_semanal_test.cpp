// The week's grids per group, teacher and room: where each placement lands, cells with no
// session, placements outside the session grid, double placements and unmet loads.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "timetable_to_centre/horario_semanal.h"

using namespace tov;

namespace {

// Three consecutive sessions; each ends exactly when the next begins, so they touch without
// overlapping.
const Franja k0800{"08:00", "08:55"};
const Franja k0855{"08:55", "09:50"};
const Franja k0950{"09:50", "10:45"};

// Monday (1) and Tuesday (2), each with the first two sessions; days use the numbers that
// letraDelDia turns into L, M and so on.
std::vector<DiaRejilla> lunesYMartes() { return {{1, {k0800, k0855}}, {2, {k0800, k0855}}}; }

// A lesson of MAT; an empty code leaves that grid out. Names stay empty (the code is shown).
Colocacion clase(int fila, int dia, Franja f, std::string grupo, std::string profesor,
                 std::string aula) {
  // filaSoluc is the number that the descriptions print for each placement, so the cases identify
  // placements by it.
  Colocacion c;
  c.filaSoluc = fila;
  c.dia = dia;
  c.inicio = f.inicio;
  c.fin = f.fin;
  c.grupo.codigo = std::move(grupo);
  c.materia = {"MAT", "Matemáticas"};
  c.profesor.codigo = std::move(profesor);
  c.aula.codigo = std::move(aula);
  return c;
}

Colocacion tarea(int fila, int dia, Franja f, std::string profesor, std::string aula) {
  // A task has no group; it reuses clase with an empty group code, which keeps it out of the group
  // grids.
  Colocacion c = clase(fila, dia, f, "", std::move(profesor), std::move(aula));
  // The tarea flag files the placement under a cell's tareas instead of its clases, which prints
  // as "tareas 2".
  c.tarea = true;
  c.materia = {"GUAR", "Guardia"};
  return c;
}

DatosHorario semana(std::vector<DiaRejilla> dias, std::vector<Colocacion> colocaciones,
                    std::vector<CargaIncompleta> cargas = {}) {
  DatosHorario d;
  d.dias = std::move(dias);
  d.colocaciones = std::move(colocaciones);
  d.cargasIncompletas = std::move(cargas);
  return d;
}

Colocacion fueraDeRejilla(Colocacion c) {
  // This is the caller marking a placement as outside the grid; the cases expect construirHorario
  // to keep that mark even when the session exists.
  c.enRejilla = false;
  return c;
}

// Only the names are set; the codes stay, so the grids sort by these names but are still printed
// by code.
Colocacion conNombres(Colocacion c, std::string grupo, std::string profesor) {
  c.grupo.nombre = std::move(grupo);
  c.profesor.nombre = std::move(profesor);
  return c;
}

// One line per grid ("grupo 1A: L M | 08:00-08:55 08:55-09:50", then its unmet loads), then
// one per cell that is not an empty cell with a session. Entries are their SOLUC rows, with
// [conflicto] and [fuera] when so marked.
std::vector<std::string> describir(const DatosHorario& d, const HorarioSemanal& h) {
  std::vector<std::string> lineas;
  // Entries point into d.colocaciones by index; each prints its SOLUC row followed by its marks,
  // for example "clases 7[conflicto] 3[conflicto]".
  auto entradas = [&](const char* que, const std::vector<Entrada>& v) {
    std::string s = que;
    for (const Entrada& e : v) {
      s += " " + std::to_string(d.colocaciones[e.colocacion].filaSoluc);
      if (e.conflicto) s += "[conflicto]";
      if (e.fueraDeRejilla) s += "[fuera]";
    }
    return s;
  };
  // Group grids print first, then teacher grids, then room grids, each kind in the order
  // construirHorario returns them. The expected lists therefore check the order too, as in
  // OrdenDeLosNombres, where names sort with accents aside, numbers by value and a missing name by
  // its code.
  for (const auto& [tipo, rejillas] : {std::pair{"grupo", &h.grupos},
                                       std::pair{"profesor", &h.profesores},
                                       std::pair{"aula", &h.aulas}}) {
    for (const Rejilla& r : *rejillas) {
      const std::string quien = std::string(tipo) + " " + r.titular.codigo;
      std::string cabecera = quien + ":";
      // Columns are the grid's days in its own order, so the header "X L" shows that day 3 came
      // first in DiasConSesionesDistintas.
      for (int dia : r.dias) cabecera += " " + letraDelDia(dia);
      cabecera += " |";
      for (const Franja& f : r.franjas) cabecera += " " + f.inicio + "-" + f.fin;
      // A grid's unmet loads are indices into d.cargasIncompletas, each printed as " | carga LEN
      // 2/4" (placed out of asked).
      for (std::size_t i : r.cargasIncompletas) {
        const CargaIncompleta& c = d.cargasIncompletas[i];
        cabecera += " | carga " + c.materia.codigo + " " + std::to_string(c.colocadas) + "/" +
                    std::to_string(c.pedidas);
      }
      lineas.push_back(cabecera);
      // Sessions form the outer loop and days the inner one, so cells print session by session;
      // that is why "X 08:55-09:50" comes before "L 08:55-09:50".
      for (std::size_t f = 0; f < r.franjas.size(); ++f)
        for (std::size_t c = 0; c < r.dias.size(); ++c) {
          // celda(f, c) is the cell in session row f and day column c.
          const Celda& celda = r.celda(f, c);
          std::vector<std::string> partes;
          if (celda.sinSesion) partes.push_back("sin sesión");
          if (!celda.clases.empty()) partes.push_back(entradas("clases", celda.clases));
          if (!celda.tareas.empty()) partes.push_back(entradas("tareas", celda.tareas));
          // An empty cell that does have a session prints nothing, while a cell with no session
          // prints even with no entries (the gap in HuecoEntreDosClases).
          if (partes.empty()) continue;
          std::string linea = quien + " " + letraDelDia(r.dias[c]) + " " + r.franjas[f].inicio +
                              "-" + r.franjas[f].fin + ":";
          // The first part follows the colon after a space, and the rest are joined by "; ".
          for (std::size_t i = 0; i < partes.size(); ++i) linea += (i ? "; " : " ") + partes[i];
          lineas.push_back(linea);
        }
    }
  }
  return lineas;
}

// One line per conflict, in the order h.conflictos holds them. Each line gives the conflict's
// whole span and its rows. In CadenaDeSolapes three chained lessons print as "08:00-10:00: filas 4
// 5 6", though they were placed as 6, 5, 4.
std::vector<std::string> describirConflictos(const DatosHorario& d, const HorarioSemanal& h) {
  std::vector<std::string> lineas;
  for (const Conflicto& c : h.conflictos) {
    const char* tipo = c.tipo == TipoRejilla::Grupo      ? "grupo"
                       : c.tipo == TipoRejilla::Profesor ? "profesor"
                                                         : "aula";
    std::string s = std::string(tipo) + " " + c.titular.codigo + " " + letraDelDia(c.dia) + " " +
                    c.inicio + "-" + c.fin + ": filas";
    for (std::size_t i : c.colocaciones) s += " " + std::to_string(d.colocaciones[i].filaSoluc);
    lineas.push_back(s);
  }
  return lineas;
}

struct CasoRejillas {
  const char* nombre;
  DatosHorario datos;
  std::vector<std::string> rejillas;
  std::vector<std::string> conflictos;
  std::vector<int> fuera;  // SOLUC rows
};

// Makes gtest name a failing case by its nombre rather than by its bytes.
void PrintTo(const CasoRejillas& c, std::ostream* os) { *os << c.nombre; }

class Rejillas : public testing::TestWithParam<CasoRejillas> {};

TEST_P(Rejillas, AreBuiltAsExpected) {
  const CasoRejillas& caso = GetParam();
  // One build per case; the grids, the conflicts and the rows outside the grid are compared
  // separately, so a failure shows which one differs.
  const HorarioSemanal h = construirHorario(caso.datos);
  EXPECT_EQ(describir(caso.datos, h), caso.rejillas);
  EXPECT_EQ(describirConflictos(caso.datos, h), caso.conflictos);
  std::vector<int> fuera;
  // fueraDeRejilla holds placement indices in the order the build reports them;
  // ClasesEnDiasQueLaRejillaNoTiene expects {5, 4}, which is the order of those placements in its
  // input.
  for (std::size_t i : h.fueraDeRejilla) fuera.push_back(caso.datos.colocaciones[i].filaSoluc);
  EXPECT_EQ(fuera, caso.fuera);
}

// Fields of each case are name, input, expected grid lines, expected conflict lines and expected
// rows outside the grid. In UnaTareaApartDeLasClases the task appears only in its teacher's grid,
// because it has no group and its room code is empty. In GrupoColocadoDosVeces, each lesson that
// lacks a teacher or a room only appears in the grids it has. Sessions that touch, such as
// 08:00-08:55 and 08:55-09:50, are expected to be no conflict. In SesionLargaQueCubreOtras, a
// session starting at 10:00 stays apart from one ending at 10:00.
INSTANTIATE_TEST_SUITE_P(
    Casos, Rejillas,
    testing::Values(
        CasoRejillas{"UnaClase",
                     semana(lunesYMartes(), {clase(1, 2, k0855, "1A", "P1", "A1")}),
                     {"grupo 1A: L M | 08:00-08:55 08:55-09:50",
                      "grupo 1A M 08:55-09:50: clases 1",
                      "profesor P1: L M | 08:00-08:55 08:55-09:50",
                      "profesor P1 M 08:55-09:50: clases 1",
                      "aula A1: L M | 08:00-08:55 08:55-09:50",
                      "aula A1 M 08:55-09:50: clases 1"},
                     {},
                     {}},
        CasoRejillas{"UnaTareaApartDeLasClases",
                     semana(lunesYMartes(),
                            {clase(1, 1, k0800, "1A", "P1", "A1"), tarea(2, 1, k0855, "P1", "")}),
                     {"grupo 1A: L M | 08:00-08:55 08:55-09:50",
                      "grupo 1A L 08:00-08:55: clases 1",
                      "profesor P1: L M | 08:00-08:55 08:55-09:50",
                      "profesor P1 L 08:00-08:55: clases 1",
                      "profesor P1 L 08:55-09:50: tareas 2",
                      "aula A1: L M | 08:00-08:55 08:55-09:50",
                      "aula A1 L 08:00-08:55: clases 1"},
                     {},
                     {}},
        CasoRejillas{"ProfesorColocadoDosVeces",
                     semana(lunesYMartes(), {clase(7, 1, k0800, "2B", "P1", "A2"),
                                             clase(3, 1, k0800, "1A", "P1", "A1")}),
                     {"grupo 1A: L M | 08:00-08:55 08:55-09:50",
                      "grupo 1A L 08:00-08:55: clases 3",
                      "grupo 2B: L M | 08:00-08:55 08:55-09:50",
                      "grupo 2B L 08:00-08:55: clases 7",
                      "profesor P1: L M | 08:00-08:55 08:55-09:50",
                      "profesor P1 L 08:00-08:55: clases 7[conflicto] 3[conflicto]",
                      "aula A1: L M | 08:00-08:55 08:55-09:50",
                      "aula A1 L 08:00-08:55: clases 3",
                      "aula A2: L M | 08:00-08:55 08:55-09:50",
                      "aula A2 L 08:00-08:55: clases 7"},
                     {"profesor P1 L 08:00-08:55: filas 3 7"},
                     {}},
        CasoRejillas{"GrupoColocadoDosVeces",
                     semana(lunesYMartes(), {clase(4, 2, k0800, "1A", "P1", ""),
                                             clase(5, 2, k0800, "1A", "", "A2")}),
                     {"grupo 1A: L M | 08:00-08:55 08:55-09:50",
                      "grupo 1A M 08:00-08:55: clases 4[conflicto] 5[conflicto]",
                      "profesor P1: L M | 08:00-08:55 08:55-09:50",
                      "profesor P1 M 08:00-08:55: clases 4",
                      "aula A2: L M | 08:00-08:55 08:55-09:50",
                      "aula A2 M 08:00-08:55: clases 5"},
                     {"grupo 1A M 08:00-08:55: filas 4 5"},
                     {}},
        CasoRejillas{"AulaColocadaDosVecesConClaseYTarea",
                     semana(lunesYMartes(),
                            {tarea(9, 1, k0855, "P2", "A1"), clase(8, 1, k0855, "1A", "P1", "A1")}),
                     {"grupo 1A: L M | 08:00-08:55 08:55-09:50",
                      "grupo 1A L 08:55-09:50: clases 8",
                      "profesor P1: L M | 08:00-08:55 08:55-09:50",
                      "profesor P1 L 08:55-09:50: clases 8",
                      "profesor P2: L M | 08:00-08:55 08:55-09:50",
                      "profesor P2 L 08:55-09:50: tareas 9",
                      "aula A1: L M | 08:00-08:55 08:55-09:50",
                      "aula A1 L 08:55-09:50: clases 8[conflicto]; tareas 9[conflicto]"},
                     {"aula A1 L 08:55-09:50: filas 8 9"},
                     {}},
        // The session in the middle stays an empty cell, not one without a session.
        CasoRejillas{"HuecoEntreDosClases",
                     semana({{1, {k0800, k0855, k0950}}},
                            {clase(1, 1, k0950, "1A", "", ""), clase(2, 1, k0800, "1A", "", "")}),
                     {"grupo 1A: L | 08:00-08:55 08:55-09:50 09:50-10:45",
                      "grupo 1A L 08:00-08:55: clases 2",
                      "grupo 1A L 09:50-10:45: clases 1"},
                     {},
                     {}},
        // Columns keep the grid's order; rows are the week's sessions by start, then end.
        CasoRejillas{"DiasConSesionesDistintas",
                     semana({{3, {{"09:00", "10:00"}, k0800}}, {1, {k0855, k0800}}},
                            {clase(1, 3, {"09:00", "10:00"}, "1A", "", ""),
                             clase(2, 1, k0855, "1A", "", "")}),
                     {"grupo 1A: X L | 08:00-08:55 08:55-09:50 09:00-10:00",
                      "grupo 1A X 08:55-09:50: sin sesión",
                      "grupo 1A L 08:55-09:50: clases 2",
                      "grupo 1A X 09:00-10:00: clases 1",
                      "grupo 1A L 09:00-10:00: sin sesión"},
                     {},
                     {}},
        // A group with nothing placed still has its grid, with what it lacks.
        CasoRejillas{"CargasIncompletas",
                     semana({{1, {k0800}}}, {clase(1, 1, k0800, "1A", "", "")},
                            {{{"3C", "3º C"}, {"MAT", "Matemáticas"}, 0, 3},
                             {{"1A", ""}, {"LEN", "Lengua"}, 2, 4}}),
                     {"grupo 1A: L | 08:00-08:55 | carga LEN 2/4",
                      "grupo 1A L 08:00-08:55: clases 1",
                      "grupo 3C: L | 08:00-08:55 | carga MAT 0/3"},
                     {},
                     {}},
        // Only the grids of the stray lesson get its row; the other group keeps the week's.
        CasoRejillas{
            "ClaseEnUnaSesionQueLaRejillaNoTiene",
            semana(lunesYMartes(), {fueraDeRejilla(clase(9, 1, {"15:00", "15:55"}, "1A", "", "")),
                                    clase(10, 1, k0800, "2B", "", "")}),
            {"grupo 1A: L M | 08:00-08:55 08:55-09:50 15:00-15:55",
             "grupo 1A L 15:00-15:55: sin sesión; clases 9[fuera]",
             "grupo 1A M 15:00-15:55: sin sesión",
             "grupo 2B: L M | 08:00-08:55 08:55-09:50",
             "grupo 2B L 08:00-08:55: clases 10"},
            {},
            {9}},
        // The caller's word is kept: its session may be missing from the centre's grid only.
        CasoRejillas{
            "ClaseQueElLlamanteDaPorFueraDeLaRejilla",
            semana(lunesYMartes(), {fueraDeRejilla(clase(11, 2, k0800, "2B", "", ""))}),
            {"grupo 2B: L M | 08:00-08:55 08:55-09:50", "grupo 2B M 08:00-08:55: clases 11[fuera]"},
            {},
            {11}},
        // Days the grid lacks are found even when the caller did not mark the lesson, and
        // come after the grid's days by number.
        CasoRejillas{"ClasesEnDiasQueLaRejillaNoTiene",
                     semana(lunesYMartes(), {clase(5, 7, k0800, "1A", "", ""),
                                             clase(4, 6, k0800, "1A", "", ""),
                                             clase(3, 1, k0800, "1A", "", "")}),
                     {"grupo 1A: L M S D | 08:00-08:55 08:55-09:50",
                      "grupo 1A L 08:00-08:55: clases 3",
                      "grupo 1A S 08:00-08:55: sin sesión; clases 4[fuera]",
                      "grupo 1A D 08:00-08:55: sin sesión; clases 5[fuera]",
                      "grupo 1A S 08:55-09:50: sin sesión",
                      "grupo 1A D 08:55-09:50: sin sesión"},
                     {},
                     {5, 4}},
        // A long session overlaps the two short ones it spans; sessions that only touch do not.
        CasoRejillas{"HorasQueSeSolapanYHorasQueSeTocan",
                     semana({{1, {k0800, k0855, {"08:00", "09:50"}}}},
                            {clase(1, 1, {"08:00", "09:50"}, "", "P1", ""),
                             clase(2, 1, k0855, "", "P1", ""),
                             clase(3, 1, k0800, "", "P2", ""),
                             clase(4, 1, k0855, "", "P2", "")}),
                     {"profesor P1: L | 08:00-08:55 08:00-09:50 08:55-09:50",
                      "profesor P1 L 08:00-09:50: clases 1[conflicto]",
                      "profesor P1 L 08:55-09:50: clases 2[conflicto]",
                      "profesor P2: L | 08:00-08:55 08:00-09:50 08:55-09:50",
                      "profesor P2 L 08:00-08:55: clases 3",
                      "profesor P2 L 08:55-09:50: clases 4"},
                     {"profesor P1 L 08:00-09:50: filas 1 2"},
                     {}},
        // Three lessons linked by overlaps are one double placement, from first start to last end.
        CasoRejillas{"CadenaDeSolapes",
                     semana({{1, {{"08:00", "09:00"}, {"08:30", "09:30"}, {"09:15", "10:00"}}}},
                            {clase(6, 1, {"09:15", "10:00"}, "", "P1", ""),
                             clase(5, 1, {"08:30", "09:30"}, "", "P1", ""),
                             clase(4, 1, {"08:00", "09:00"}, "", "P1", "")}),
                     {"profesor P1: L | 08:00-09:00 08:30-09:30 09:15-10:00",
                      "profesor P1 L 08:00-09:00: clases 4[conflicto]",
                      "profesor P1 L 08:30-09:30: clases 5[conflicto]",
                      "profesor P1 L 09:15-10:00: clases 6[conflicto]"},
                     {"profesor P1 L 08:00-10:00: filas 4 5 6"},
                     {}},
        // A long session links the short ones it spans, though they do not overlap each other;
        // the one that starts as it ends stays apart.
        CasoRejillas{"SesionLargaQueCubreOtras",
                     semana({{1,
                              {{"08:00", "10:00"},
                               {"08:15", "08:45"},
                               {"09:00", "09:30"},
                               {"10:00", "10:30"}}}},
                            {clase(1, 1, {"08:00", "10:00"}, "", "P1", ""),
                             clase(2, 1, {"08:15", "08:45"}, "", "P1", ""),
                             clase(3, 1, {"09:00", "09:30"}, "", "P1", ""),
                             clase(4, 1, {"10:00", "10:30"}, "", "P1", "")}),
                     {"profesor P1: L | 08:00-10:00 08:15-08:45 09:00-09:30 10:00-10:30",
                      "profesor P1 L 08:00-10:00: clases 1[conflicto]",
                      "profesor P1 L 08:15-08:45: clases 2[conflicto]",
                      "profesor P1 L 09:00-09:30: clases 3[conflicto]",
                      "profesor P1 L 10:00-10:30: clases 4"},
                     {"profesor P1 L 08:00-10:00: filas 1 2 3"},
                     {}},
        // Same slot on different days is no conflict.
        CasoRejillas{"MismaSesionOtroDia",
                     semana(lunesYMartes(),
                            {clase(1, 1, k0800, "", "P1", ""), clase(2, 2, k0800, "", "P1", "")}),
                     {"profesor P1: L M | 08:00-08:55 08:55-09:50",
                      "profesor P1 L 08:00-08:55: clases 1",
                      "profesor P1 M 08:00-08:55: clases 2"},
                     {},
                     {}},
        // Names sort with accents and case aside, ñ after n, numbers by value; no name, the code.
        CasoRejillas{"OrdenDeLosNombres",
                     semana({{1, {k0800}}},
                            {conNombres(clase(1, 1, k0800, "10A", "P1", ""), "10º A", "Ñúñez"),
                             conNombres(clase(2, 1, k0800, "2B", "P2", ""), "2º B", "bravo"),
                             conNombres(clase(3, 1, k0800, "ZZ", "P3", ""), "", "Álvarez"),
                             conNombres(clase(4, 1, k0800, "1A", "P4", ""), "1º A", "Nuño")}),
                     {"grupo 1A: L | 08:00-08:55",
                      "grupo 1A L 08:00-08:55: clases 4",
                      "grupo 2B: L | 08:00-08:55",
                      "grupo 2B L 08:00-08:55: clases 2",
                      "grupo 10A: L | 08:00-08:55",
                      "grupo 10A L 08:00-08:55: clases 1",
                      "grupo ZZ: L | 08:00-08:55",
                      "grupo ZZ L 08:00-08:55: clases 3",
                      "profesor P3: L | 08:00-08:55",
                      "profesor P3 L 08:00-08:55: clases 3",
                      "profesor P2: L | 08:00-08:55",
                      "profesor P2 L 08:00-08:55: clases 2",
                      "profesor P4: L | 08:00-08:55",
                      "profesor P4 L 08:00-08:55: clases 4",
                      "profesor P1: L | 08:00-08:55",
                      "profesor P1 L 08:00-08:55: clases 1"},
                     {},
                     {}},
        CasoRejillas{"SinColocaciones", semana(lunesYMartes(), {}), {}, {}, {}}),
    [](const auto& info) { return std::string(info.param.nombre); });

// Days 1 to 7 run from Monday to Sunday, with X for Wednesday. Days 0 and 8 fall outside that
// range and give an empty letter and the name "Día N".
TEST(Dias, LettersAndNamesInSpanish) {
  std::vector<std::string> vistos;
  // Each day prints as letter, space, name, so an empty letter shows as a leading space.
  for (int d = 0; d <= 8; ++d) vistos.push_back(letraDelDia(d) + " " + nombreDelDia(d));
  EXPECT_EQ(vistos,
            (std::vector<std::string>{" Día 0",
                                      "L Lunes",
                                      "M Martes",
                                      "X Miércoles",
                                      "J Jueves",
                                      "V Viernes",
                                      "S Sábado",
                                      "D Domingo",
                                      " Día 8"}));
}

}  // namespace

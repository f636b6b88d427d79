// The names on the way back come whole from the school's document, not from the tables'
// 40 characters; teachers read surname first and sort by surname as Spanish sorts (accents
// aside, ñ after n); a document edited since the conversion gives way to the tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apoyo/centro_convertido.h"
#include "timetable_to_centre/horario_semanal.h"
#include "timetable_to_centre/nombres_centro.h"

using namespace tov;
using namespace tov::prueba;

namespace {

// A small school whose subject, task, department, teacher, room and course-of-study names are
// longer than 40 characters. One group's tutor code, NADIE, matches no teacher, and the surnames
// Nuño and Nuno test where ñ sorts.
const char* const kDocumento =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Centro Codigo=\"1\" Nombre=\"IES Prueba\" CursoEscolar=\"2026-2027\" Version=\"3\">\n"
    "<Materias><Materia Codigo=\"MACS1\" Denominacion=\"Matemáticas Aplicadas a las Ciencias Sociales I\"/>"
    "<Materia Codigo=\"LCL\" Denominacion=\"Lengua\"/></Materias>\n"
    "<TiposActividad><TipoActividad Codigo=\"GUAR\" Denominacion=\"Guardia\"/>"
    "<TipoActividad Codigo=\"ATPAD\" Denominacion=\"Atención a padres, madres y tutores legales del alumnado\"/></TiposActividad>\n"
    "<Departamentos><Departamento Codigo=\"MAT\" Denominacion=\"Matemáticas y Ciencias de la Computación Aplicadas\"/>"
    "<Departamento Codigo=\"LEN\" Denominacion=\"Lengua\"/></Departamentos>\n"
    "<Profesores>"
    "<Profesor Codigo=\"AZP\" Nombre=\"Ana\" Apellido1=\"Zamora\" Apellido2=\"Paz\" CodigoDep=\"LEN\"/>"
    "<Profesor Codigo=\"BAS\" Nombre=\"Bruno\" Apellido1=\"Álvarez\" Apellido2=\"Soto\" CodigoDep=\"MAT\"/>"
    "<Profesor Codigo=\"CNG\" Nombre=\"Carmen\" Apellido1=\"Nuño\" Apellido2=\"Gil\" CodigoDep=\"LEN\"/>"
    "<Profesor Codigo=\"DNG\" Nombre=\"Diego\" Apellido1=\"Nuno\" Apellido2=\"Gil\" CodigoDep=\"LEN\"/>"
    "<Profesor Codigo=\"EOB\" Nombre=\"María Eugenia del Pilar\" Apellido1=\"Ocaña\" Apellido2=\"Bermúdez de Castro y Fernández\" CodigoDep=\"MAT\"/>"
    "</Profesores>\n"
    "<Aulas><Aula Codigo=\"LABFQ\" Denominacion=\"Laboratorio de Física y Química del edificio norte\"/>"
    "<Aula Codigo=\"A1\" Denominacion=\"Aula 1\"/></Aulas>\n"
    "<Ensenanzas><Ensenanza Codigo=\"ESO\" Denominacion=\"Educación Secundaria Obligatoria\"/>"
    "<Ensenanza Codigo=\"BACHHCS\" Denominacion=\"Bachillerato de Humanidades y Ciencias Sociales\"/></Ensenanzas>\n"
    "<Grupos>"
    "<Grupo Codigo=\"1ESOA\" Denominacion=\"1º ESO A\" CodigoEnsenanza=\"ESO\" Turno=\"M\" Curso=\"1\" Letra=\"A\" CodigoTutor=\"BAS\">"
    "<MateriasGrupo><MateriaGrupo Codigo=\"LCL\" Horas=\"01,00\"/></MateriasGrupo></Grupo>"
    "<Grupo Codigo=\"1BHCSA\" Denominacion=\"1º Bachillerato A\" CodigoEnsenanza=\"BACHHCS\" Turno=\"M\" Curso=\"1\" Letra=\"A\" CodigoTutor=\"NADIE\">"
    "<MateriasGrupo><MateriaGrupo Codigo=\"MACS1\" Horas=\"01,00\"/></MateriasGrupo></Grupo>"
    "</Grupos>\n<Sesiones><Sesion Dia=\"L\" HoraInicio=\"08:00\" HoraFin=\"09:00\"/>"
    "<Sesion Dia=\"L\" HoraInicio=\"09:00\" HoraFin=\"10:00\"/></Sesiones>\n</Centro>\n";

// Every teacher and room in use, lessons for both groups and one task.
std::vector<FilaSoluc> colocaciones(const CentroConvertido& c) {
  // The codes are taken from the converted centre, as the conversion wrote them; the laboratory's
  // code is read from the AULAT table rather than written out.
  const std::string macs = c.materia("MACS1"), lcl = c.materia("LCL"), atpad = c.materia("ATPAD");
  const std::string g0 = c.grupo(0), g1 = c.grupo(1);
  const std::string labfq = c.codigo("AULAT", "ABREV_GESTION", "LABFQ", "ABREV");
  // The first two groups get one lesson each. The three ATPAD rows have no group and differ only
  // in the teacher, so every teacher and both rooms appear in some grid.
  return {{lcl, "CLA", "1", "1", g0, "AZP", "A1"},      {macs, "CLA", "1", "1", g1, "BAS", labfq},
          {atpad, atpad, "1", "2", "", "CNG", "A1"},    {atpad, atpad, "1", "2", "", "DNG", "A1"},
          {atpad, atpad, "1", "2", "", "EOB", "A1"}};
}

// Keeps the built grids together with the data read back, since the cases read names from either
// one.
struct Vista {
  HorarioSemanal h;
  DatosHorario d;
};

// When no grid has the code, this returns a readable marker instead of an empty name, so a failure
// shows which code was missing.
std::string nombreDe(const std::vector<Rejilla>& rejillas, const std::string& codigo) {
  for (const Rejilla& r : rejillas)
    if (r.titular.codigo == codigo) return r.titular.nombre;
  return "(sin horario " + codigo + ")";
}

std::vector<std::string> nombres(const std::vector<Rejilla>& rejillas) {
  std::vector<std::string> v;
  for (const Rejilla& r : rejillas) v.push_back(r.titular.nombre);
  return v;
}

struct CasoNombre {
  const char* que;
  // A plain function pointer; the cases' lambdas capture nothing, so they convert to it.
  std::string (*leer)(const Vista&);
  std::string esperado;
};

void PrintTo(const CasoNombre& c, std::ostream* os) { *os << c.que; }

class Nombres : public testing::TestWithParam<CasoNombre> {
 protected:
  // Converts the document, writes the solution rows, reads them back with volver and builds the
  // grids. The converted centre is local to this function; only the vista outlives it.
  static void SetUpTestSuite() {
    CentroConvertido c{std::string(kDocumento)};
    c.soluc(colocaciones(c));
    vista_ = new Vista;
    c.volver(vista_->d);
    vista_->h = construirHorario(vista_->d);
  }
  static void TearDownTestSuite() { delete vista_; }
  static Vista* vista_;
};
Vista* Nombres::vista_ = nullptr;

TEST_P(Nombres, AreTakenWholeFromTheDocument) {
  EXPECT_EQ(GetParam().leer(*vista_), GetParam().esperado);
}

TEST_F(Nombres, TeachersSortBySurnameAsSpanishDoes) {
  // Surname first, then a comma and the given names. Sorting sets accents aside, so Álvarez leads,
  // and puts ñ after n, so Nuño follows Nuno.
  EXPECT_EQ(nombres(vista_->h.profesores),
            (std::vector<std::string>{"Álvarez Soto, Bruno", "Nuno Gil, Diego", "Nuño Gil, Carmen",
                                      "Ocaña Bermúdez de Castro y Fernández, María Eugenia del Pilar",
                                      "Zamora Paz, Ana"}));
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Nombres,
    testing::Values(
        CasoNombre{"Grupo", [](const Vista& v) { return nombreDe(v.h.grupos, "1EOA"); }, "1º ESO A"},
        CasoNombre{"EnsenanzaDelGrupo",
                   [](const Vista& v) { return v.d.fichasGrupo.at("1BSA").detalle; },
                   "Bachillerato de Humanidades y Ciencias Sociales"},
        CasoNombre{"Tutor", [](const Vista& v) { return v.d.fichasGrupo.at("1EOA").tutor; },
                   "Álvarez Soto, Bruno"},
        CasoNombre{"TutorQueNoEsProfesor",
                   [](const Vista& v) { return v.d.fichasGrupo.at("1BSA").tutor; }, ""},
        CasoNombre{"Materia",
                   [](const Vista& v) {
                     // Takes the subject of the first placement of group 1BSA; if there is none,
                     // the empty string fails the check.
                     for (const Colocacion& c : v.d.colocaciones)
                       if (c.grupo.codigo == "1BSA") return c.materia.nombre;
                     return std::string();
                   },
                   "Matemáticas Aplicadas a las Ciencias Sociales I"},
        CasoNombre{"Tarea", [](const Vista& v) { return v.d.colocaciones.back().materia.nombre; },
                   "Atención a padres, madres y tutores legales del alumnado"},
        CasoNombre{"ProfesorLargo", [](const Vista& v) { return nombreDe(v.h.profesores, "EOB"); },
                   "Ocaña Bermúdez de Castro y Fernández, María Eugenia del Pilar"},
        CasoNombre{"Departamento",
                   [](const Vista& v) { return v.d.fichasProfesor.at("BAS").detalle; },
                   "Matemáticas y Ciencias de la Computación Aplicadas"},
        CasoNombre{"Aula",
                   [](const Vista& v) {
                     // There are two rooms, so the name that is not "Aula 1" belongs to the
                     // laboratory.
                     for (const Rejilla& r : v.h.aulas)
                       if (r.titular.nombre != "Aula 1") return r.titular.nombre;
                     return std::string();
                   },
                   "Laboratorio de Física y Química del edificio norte"}),
    [](const auto& info) { return std::string(info.param.que); });

// The document edited after the conversion: a row that no longer agrees with its element
// keeps the table's name (a teacher's turned round), never the element's.
TEST(NombresDeLasTablas, WhenTheDocumentNoLongerAgrees) {
  CentroConvertido c{std::string(kDocumento)};
  c.soluc(colocaciones(c));
  // Three edits make three table rows stop agreeing with their elements: a teacher's given name, a
  // group's shift, and a room's code.
  std::string editado = kDocumento;
  for (const auto& [antes, despues] :
       {std::pair<std::string, std::string>{"Nombre=\"Ana\" Apellido1=\"Zamora\"", "Nombre=\"Eva\" Apellido1=\"Zamora\""},
        {"Denominacion=\"1º ESO A\" CodigoEnsenanza=\"ESO\" Turno=\"M\"", "Denominacion=\"1º ESO A\" CodigoEnsenanza=\"ESO\" Turno=\"T\""},
        {"Aula Codigo=\"LABFQ\"", "Aula Codigo=\"LAB-FQ\""}})
    editado.replace(editado.find(antes), antes.size(), despues);
  // The document is overwritten after soluc and before volver, so only the reading back sees the
  // edits.
  escribirArchivo(c.xml, editado);
  DatosHorario d;
  c.volver(d);
  const HorarioSemanal h = construirHorario(d);
  // The teacher's name comes from the table, turned round to put the surname first, not from the
  // edited element.
  EXPECT_EQ(nombreDe(h.profesores, "AZP"), "Zamora Paz, Ana");
  // The group's name is the table's, cut short as the table holds it.
  EXPECT_EQ(nombreDe(h.grupos, "1EOA"), "1º ESO A (Educación Secundaria Obligator");
  // Both rooms now carry their table names, the laboratory's cut short, because its edited code
  // matches no element.
  EXPECT_EQ(nombres(h.aulas), (std::vector<std::string>{"Aula 1", "Laboratorio de Física y Química del edif"}));
}

struct CasoApellidos {
  const char* tabla;
  const char* esperado;
};

TEST(NombresDeLasTablas, PutTheSurnamesFirst) {
  // A table name is the given name, a comma, then the surnames. Each case expects the surnames
  // first, a trailing space dropped, the comma dropped when either side is empty, and a name with
  // no comma left as it is.
  for (const CasoApellidos& c : {CasoApellidos{"Ana, Pérez Gil", "Pérez Gil, Ana"},
                                 CasoApellidos{"Ana, Pérez ", "Pérez, Ana"},
                                 CasoApellidos{", Pérez Gil", "Pérez Gil"},
                                 CasoApellidos{"Ana, ", "Ana"},
                                 CasoApellidos{"Sin coma", "Sin coma"}})
    EXPECT_EQ(apellidosPrimero(c.tabla), c.esperado) << c.tabla;
}

}  // namespace

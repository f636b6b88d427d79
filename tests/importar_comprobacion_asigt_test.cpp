// ASIGT's rows against the groups they belong to, on tables the first direction wrote: a row
// finds its group by TURNO, NIVEL, CURSO, GRUPO and ASIG_GESTION, never by CGRUP (the code
// cut to four characters), and a row that finds none or several is set apart, never charged
// to a group that does not exist. The report and the pages see the same matching.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "apoyo/centro_convertido.h"
#include "timetable_to_centre/horario_semanal.h"

using namespace tov;
using namespace tov::prueba;

namespace {

struct MateriaDeGrupo {
  const char* codigo;
  const char* horas;
};

struct GrupoDoc {
  const char* codigo;
  const char* ensenanza;
  const char* curso;
  const char* letra;
  std::vector<MateriaDeGrupo> materias;
};

std::string documento(const std::vector<GrupoDoc>& grupos) {
  std::string d =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<Centro Codigo=\"1\" Nombre=\"IES Prueba\" CursoEscolar=\"2026-2027\" Version=\"3\">\n"
      "<Materias><Materia Codigo=\"MAT\" Denominacion=\"Matemáticas\"/>"
      "<Materia Codigo=\"LCL\" Denominacion=\"Lengua\"/></Materias>\n"
      "<Profesores><Profesor Codigo=\"P1\" Nombre=\"Ana\" Apellido1=\"Gil\" Apellido2=\"Paz\"/>"
      "<Profesor Codigo=\"P2\" Nombre=\"Luis\" Apellido1=\"Sanz\" Apellido2=\"Mir\"/></Profesores>\n"
      "<Aulas><Aula Codigo=\"A1\" Denominacion=\"Aula 1\"/><Aula Codigo=\"A2\" Denominacion=\"Aula 2\"/></Aulas>\n"
      "<Ensenanzas><Ensenanza Codigo=\"ESO\" Denominacion=\"Secundaria\"/>"
      "<Ensenanza Codigo=\"BACH\" Denominacion=\"Bachillerato\"/></Ensenanzas>\n<Grupos>\n";
  for (const GrupoDoc& g : grupos) {
    d += std::string("<Grupo Codigo=\"") + g.codigo + "\" Denominacion=\"Grupo " + g.codigo +
         "\" CodigoEnsenanza=\"" + g.ensenanza + "\" Turno=\"M\" Curso=\"" + g.curso +
         "\" Letra=\"" + g.letra + "\" CodigoTutor=\"P1\"><MateriasGrupo>";
    for (const MateriaDeGrupo& m : g.materias)
      d += std::string("<MateriaGrupo Codigo=\"") + m.codigo + "\" Horas=\"" + m.horas + "\"/>";
    d += "</MateriasGrupo></Grupo>\n";
  }
  d += "</Grupos>\n<Sesiones>";
  for (const char* dia : {"L", "M", "X"})
    for (const char* horas : {"HoraInicio=\"08:00\" HoraFin=\"09:00\"", "HoraInicio=\"09:00\" HoraFin=\"10:00\""})
      d += std::string("<Sesion Dia=\"") + dia + "\" " + horas + "/>";
  return d + "</Sesiones>\n</Centro>\n";
}

// `veces` lessons of a subject (school code) for the k-th group of the document.
struct Colocadas {
  std::size_t grupo;
  const char* materia;
  int veces;
};

// A group and subject whose placed lessons fall short, by the group's place in the document.
struct Falta {
  std::size_t grupo;
  const char* materia;
  bool operator<(const Falta& o) const {
    return grupo != o.grupo ? grupo < o.grupo : std::string(materia) < o.materia;
  }
  bool operator==(const Falta& o) const { return grupo == o.grupo && std::string(materia) == o.materia; }
};
void PrintTo(const Falta& f, std::ostream* os) { *os << "grupo " << f.grupo << " " << f.materia; }

struct CasoAsigt {
  const char* nombre;
  std::vector<GrupoDoc> grupos;
  std::vector<Colocadas> colocadas;
  void (*cambiarAsigt)(CentroConvertido&);  // after the conversion; may be null
  std::vector<std::string> avisos;          // the check's notices, in order
  std::vector<Falta> faltas;
  // Of each row set apart, how many groups it could be.
  std::vector<std::size_t> sinGrupo;
};

void PrintTo(const CasoAsigt& c, std::ostream* os) { *os << c.nombre; }

std::vector<std::string> avisosDeAsigt(const Informe& informe) {
  static const std::set<std::string> tipos = {"clases_sin_asigt", "asigt_sin_clases",
                                              "asigt_distinta", "asigt_sin_grupo"};
  std::vector<std::string> v;
  for (const auto& a : informe.avisos())
    if (tipos.count(std::string(a.tipo))) v.emplace_back(a.tipo);
  return v;
}

class Asigt : public testing::TestWithParam<CasoAsigt> {};

TEST_P(Asigt, RowsFindTheirGroupByItsKeysAndItsWholeCode) {
  const CasoAsigt& caso = GetParam();
  CentroConvertido c(documento(caso.grupos));
  if (caso.cambiarAsigt) caso.cambiarAsigt(c);
  std::vector<FilaSoluc> filas;
  for (const Colocadas& col : caso.colocadas)
    for (int i = 0; i < col.veces; ++i)
      filas.push_back({c.materia(col.materia), "CLA", std::to_string(1 + i / 2),
                       std::to_string(1 + i % 2), c.grupo(col.grupo), "P1", "A1"});
  c.soluc(filas);
  DatosHorario semana;
  const Informe informe = c.volver(semana);

  EXPECT_EQ(avisosDeAsigt(informe), caso.avisos) << informe.texto();

  const std::vector<std::string> abrev = c.columna("GRUPOST", "ABREV");
  std::vector<Falta> faltas;
  for (const CargaIncompleta& f : semana.cargasIncompletas) {
    const auto k = std::find(abrev.begin(), abrev.end(), f.grupo.codigo);
    ASSERT_NE(k, abrev.end()) << "a load charged to a group GRUPOST does not have: " << f.grupo.codigo;
    faltas.push_back({std::size_t(k - abrev.begin()), f.materia.codigo == "MAT" ? "MAT" : "LCL"});
  }
  std::sort(faltas.begin(), faltas.end());
  EXPECT_EQ(faltas, caso.faltas);

  // Exactly the school's groups get a timetable.
  std::set<std::string> rejillas;
  for (const Rejilla& r : construirHorario(semana).grupos) rejillas.insert(r.titular.codigo);
  std::set<std::string> esperadas;
  for (const Colocadas& col : caso.colocadas) esperadas.insert(abrev[col.grupo]);
  for (const Falta& f : caso.faltas) esperadas.insert(abrev[f.grupo]);
  EXPECT_EQ(rejillas, esperadas);

  std::vector<std::size_t> sinGrupo;
  for (const FilaAsigtSinGrupo& f : semana.asigtSinGrupo) sinGrupo.push_back(f.grupos.size());
  EXPECT_EQ(sinGrupo, caso.sinGrupo);
}

// A row added to ASIGT by hand, with the keys of 1ESOA but a code no group has.
void filaAjena(CentroConvertido& c) {
  DbfTable t = DbfTable::open(c.trabajo, "ASIGT", Access::Shared, SistemaArchivos::real());
  t.append();
  for (const auto& [campo, valor] : {std::pair{"CASIG", "MAT"}, {"CGRUP", "1ESO"}, {"TURNO", "M"},
                                    {"NIVEL", "ESO"}, {"CURSO", "1"}, {"GRUPO", "A"},
                                    {"ASIG_GESTION", "1ESOZ"}})
    t.setText(campo, valor);
  t.setFloat("HORAS", 2);
  t.post();
  t.close();
}

const std::vector<MateriaDeGrupo> kMatYLengua = {{"MAT", "02,00"}, {"LCL", "02,00"}};

INSTANTIATE_TEST_SUITE_P(
    Casos, Asigt,
    testing::Values(
        // 1ESOA and 1ESOB are 1EOA and 1EOB in GRUPOST and both 1ESO in CGRUP.
        CasoAsigt{"CodigosLargos",
                  {{"1ESOA", "ESO", "1", "A", kMatYLengua}, {"1ESOB", "ESO", "1", "B", kMatYLengua}},
                  {{0, "MAT", 2}, {0, "LCL", 2}, {1, "MAT", 2}},
                  nullptr,
                  {"asigt_sin_clases"},
                  {{1, "LCL"}},
                  {}},
        // Same shift, level, course and letter: only ASIG_GESTION tells them apart.
        CasoAsigt{"CodigosQueCompartenSusCuatroPrimeros",
                  {{"1BACH-CT", "BACH", "1", "A", {{"MAT", "02,00"}}},
                   {"1BACH-HCS", "BACH", "1", "A", {{"MAT", "02,00"}}}},
                  {{0, "MAT", 2}, {1, "MAT", 1}},
                  nullptr,
                  {"asigt_distinta"},
                  {{1, "MAT"}},
                  {}},
        CasoAsigt{"FilaQueNoCorrespondeANingunGrupo",
                  {{"1ESOA", "ESO", "1", "A", {{"MAT", "02,00"}}},
                   {"2ESOA", "ESO", "2", "A", {{"MAT", "02,00"}}}},
                  {{0, "MAT", 2}, {1, "MAT", 2}},
                  filaAjena,
                  {"asigt_sin_grupo"},
                  {},
                  {0}},
        // Codes equal in their first ten characters, keys equal: each row could be either.
        CasoAsigt{"FilaQueCorrespondeADosGrupos",
                  {{"1BACHILLER-A", "BACH", "1", "A", {{"MAT", "02,00"}}},
                   {"1BACHILLER-B", "BACH", "1", "A", {{"MAT", "02,00"}}}},
                  {{0, "MAT", 2}, {1, "MAT", 2}},
                  nullptr,
                  {"asigt_sin_grupo", "asigt_sin_grupo", "clases_sin_asigt", "clases_sin_asigt"},
                  {},
                  {2, 2}}),
    [](const auto& info) { return std::string(info.param.nombre); });

}  // namespace

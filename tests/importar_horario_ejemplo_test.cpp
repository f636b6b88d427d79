// The sample school the whole way, with the complete solution stored beside it
// (ies_ejemplo_SOLUC.DBF): its pages show exactly its groups, teachers and rooms, with the
// names the document gives them, teachers surname first, each group's tutor; the ASIGT check
// finds nothing to say; and the groups' page prints one sheet per group.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "apoyo/centro_convertido.h"
#include "apoyo/chromium.h"
#include "formats/documento_xml.h"
#include "formats/windows1252.h"
#include "timetable_to_centre/bimportar.h"
#include "timetable_to_centre/nombres_centro.h"
#include "timetable_to_centre/paginas_horario.h"

namespace fs = std::filesystem;
using namespace tov;
using namespace tov::prueba;

namespace {

const fs::path kDocumento = fs::path(TOV_DATOS) / "ies_ejemplo.xml";

std::string utf8(const XmlNode& n, const char* atributo) { return utf16ToUtf8(n.attributeWide(atributo)); }

// The index's links of one list ("Grupos", "Profesorado", "Aulas"): each one's text before
// its code.
std::vector<std::string> enlacesDeLaLista(const std::string& indice, const std::string& titulo) {
  std::vector<std::string> v;
  std::size_t p = indice.find("<h3>" + titulo + " (");
  if (p == std::string::npos) return v;
  // The list ends at the first "</ul>" after its heading, so links of the lists after it are not
  // taken.
  const std::size_t fin = indice.find("</ul>", p);
  // When no link is left, find returns npos, which is never less than fin, so the loop stops there
  // as well.
  while ((p = indice.find("<li><a href=", p)) < fin) {
    // Searching from p + 4 passes over "<li>", so the '>' found closes the anchor's opening tag
    // and the text starts just after it.
    const std::size_t desde = indice.find('>', p + 4) + 1;
    // The text ends at " <small>" when that comes before "</a>", so the code shown after the name
    // is left out. For example, "<a href=x>Aula 1 <small>A1</small></a>" gives "Aula 1"; a link
    // without one ends at its own "</a>".
    const std::size_t hasta = std::min(indice.find(" <small>", desde), indice.find("</a>", desde));
    v.push_back(indice.substr(desde, hasta - desde));
    // The next search starts from the end of this text, so each link is taken once.
    p = hasta;
  }
  return v;
}

// Sorting a copy lets two lists be compared by their contents and counts, whatever order the page
// gives them in.
std::vector<std::string> ordenados(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

class Ejemplo : public testing::Test {
 protected:
  // Runs once for the whole suite. It converts the document, places the stored solution in the
  // work folder as SOLUC.DBF before importar runs, and then imports, writing the pages under
  // tmp/horario.
  static void SetUpTestSuite() {
    centro_ = new CentroConvertido(kDocumento);
    fs::copy_file(fs::path(TOV_DATOS) / "ies_ejemplo_SOLUC.DBF", centro_->trabajo / "SOLUC.DBF");
    resultado_ = new ResultadoEjecucion(
        importar({centro_->xml, centro_->trabajo, {}, centro_->tmp / "horario"}));
  }
  // The result is deleted before the converted centre whose folders it refers to.
  static void TearDownTestSuite() {
    delete resultado_;
    delete centro_;
  }
  // Reads one generated page from the output folder that was given to importar.
  static std::string pagina(const char* nombre) { return leerArchivo(centro_->tmp / "horario" / nombre); }

  static CentroConvertido* centro_;
  static ResultadoEjecucion* resultado_;
  // Each test parses the document again, keeping elements only, for the expected names; the
  // converted centre and the import result are shared.
  const XmlDocument doc_ = XmlDocument::load(kDocumento, XmlDocument::Keep::Elements);
};
CentroConvertido* Ejemplo::centro_ = nullptr;
ResultadoEjecucion* Ejemplo::resultado_ = nullptr;

TEST_F(Ejemplo, TheSolutionIsCompleteAndTheCheckFindsNothing) {
  // A hard stop, so that the warnings are not read from an import that did not finish.
  ASSERT_TRUE(resultado_->completado);
  // No row dropped, no empty code, every ASIGT session placed and nothing beyond them.
  EXPECT_TRUE(resultado_->informe.avisos().empty()) << resultado_->informe.texto();
}

TEST_F(Ejemplo, PagesShowExactlyTheSchoolsGroupsTeachersAndRooms) {
  const std::string indice = pagina("index.html");
  std::vector<std::string> grupos, profesores, aulas;
  for (const XmlNode& n : doc_.selectNodes("/Centro/Grupos/Grupo")) grupos.push_back(utf8(n, "Denominacion"));
  for (const XmlNode& n : doc_.selectNodes("/Centro/Profesores/Profesor"))
    profesores.push_back(apellidosYNombre(utf8(n, "Nombre"), utf8(n, "Apellido1"), utf8(n, "Apellido2")));
  for (const XmlNode& n : doc_.selectNodes("/Centro/Aulas/Aula")) aulas.push_back(utf8(n, "Denominacion"));
  // Twelve groups confirms that the document read is the sample school before any lists are
  // compared.
  ASSERT_EQ(grupos.size(), 12u);
  // Sorted comparisons check membership and count only; the order of the teachers is checked
  // separately below.
  EXPECT_EQ(ordenados(enlacesDeLaLista(indice, "Grupos")), ordenados(grupos));
  EXPECT_EQ(ordenados(enlacesDeLaLista(indice, "Profesorado")), ordenados(profesores));
  EXPECT_EQ(ordenados(enlacesDeLaLista(indice, "Aulas")), ordenados(aulas));
  // Surnames first, in Spanish order: accents aside, so Aguilar leads and Ocaña follows Navarro.
  const std::vector<std::string> lista = enlacesDeLaLista(indice, "Profesorado");
  ASSERT_FALSE(lista.empty());
  EXPECT_EQ(lista.front(), "Aguilar Cañete, Raúl");
  EXPECT_LT(std::find(lista.begin(), lista.end(), "Navarro Aranda, Concepción"),
            std::find(lista.begin(), lista.end(), "Ocaña Bermúdez, Tomás"));
}

TEST_F(Ejemplo, EachGroupsSheetNamesItWholeWithItsCourseOfStudyAndTutor) {
  const std::string html = pagina("grupos.html");
  // Maps teacher codes to surname-first names and course-of-study codes to their names, so each
  // group's codes can be turned into the text its sheet should show.
  std::map<std::string, std::string> profesorPorCodigo, ensenanzas;
  for (const XmlNode& n : doc_.selectNodes("/Centro/Profesores/Profesor"))
    profesorPorCodigo[utf8(n, "Codigo")] = apellidosYNombre(utf8(n, "Nombre"), utf8(n, "Apellido1"), utf8(n, "Apellido2"));
  for (const XmlNode& n : doc_.selectNodes("/Centro/Ensenanzas/Ensenanza"))
    ensenanzas[utf8(n, "Codigo")] = utf8(n, "Denominacion");
  int conTutor = 0;
  for (const XmlNode& n : doc_.selectNodes("/Centro/Grupos/Grupo")) {
    // The name is escaped as HTML so that the search matches the way the page writes it.
    const std::string titulo = "<h2>Horario de " + escaparHtml(utf8(n, "Denominacion")) + "</h2>";
    const std::size_t hoja = html.find(titulo);
    ASSERT_NE(hoja, std::string::npos) << titulo;
    // The header runs from the group's heading to the next "</header>", so the course and tutor
    // must appear on that group's own sheet, not on a later one.
    const std::string cabecera = html.substr(hoja, html.find("</header>", hoja) - hoja);
    // at() throws when a group names a course of study the document lacks, which fails the test.
    EXPECT_NE(cabecera.find(escaparHtml(ensenanzas.at(utf8(n, "CodigoEnsenanza")))), std::string::npos) << cabecera;
    const auto tutor = profesorPorCodigo.find(utf8(n, "CodigoTutor"));
    if (tutor == profesorPorCodigo.end()) {
      EXPECT_EQ(cabecera.find("Tutor/a"), std::string::npos) << cabecera;  // VACANTE3 is nobody
    } else {
      EXPECT_NE(cabecera.find("Tutor/a: " + escaparHtml(tutor->second)), std::string::npos) << cabecera;
      ++conTutor;
    }
  }
  // Eleven of the twelve groups have a tutor who is one of the teachers.
  EXPECT_EQ(conTutor, 11);
}

// The sample school's week breaks from 11:15 to 11:45: every sheet shows it as a band
// between the third and the fourth session, and nowhere else.
TEST_F(Ejemplo, TheBreakIsABandWithItsTimesOnEverySheet) {
  for (const char* nombre : {"grupos.html", "profesores.html", "aulas.html"}) {
    const std::string html = pagina(nombre);
    std::size_t hojas = 0, bandas = 0, bienPuestas = 0;
    // Sheets are counted by the start of their section tag, so classes added after "hoja rejilla"
    // still match.
    for (std::size_t p = html.find("<section class=\"hoja rejilla"); p != std::string::npos;
         p = html.find("<section class=\"hoja rejilla", p + 1))
      ++hojas;
    for (std::size_t p = html.find("<tr class=\"recreo\">"); p != std::string::npos;
         p = html.find("<tr class=\"recreo\">", p + 1)) {
      ++bandas;
      // A band is well placed when the nearest session before it starts at 10:15, the next one
      // starts at 11:45, and the label with the break's times lies between the band and that next
      // session.
      const std::size_t antes = html.rfind("data-inicio=", p), despues = html.find("data-inicio=", p);
      if (html.compare(antes, 19, "data-inicio=\"10:15\"") == 0 &&
          html.compare(despues, 19, "data-inicio=\"11:45\"") == 0 &&
          html.find("Recreo · 11:15–11:45", p) < despues)
        ++bienPuestas;
    }
    EXPECT_GT(hojas, 0u) << nombre;
    // There must be exactly one band per sheet, and every band must be well placed.
    EXPECT_EQ(bandas, hojas) << nombre;
    EXPECT_EQ(bienPuestas, hojas) << nombre;
  }
}

TEST_F(Ejemplo, TheGroupsPagePrintsOneSheetPerGroup) {
  if (!hayChromium()) GTEST_SKIP() << "chromium no está instalado (./test lo instala)";
  // Prints the groups' page to PDF using its own profile folder; an empty result means printing
  // failed.
  const std::string pdf = pdfDeChromium(centro_->tmp / "horario" / "grupos.html", centro_->tmp / "perfil");
  ASSERT_FALSE(pdf.empty()) << "chromium no ha impreso";
  // The number of PDF pages must equal the number of groups: one printed sheet per group.
  EXPECT_EQ(paginasDelPdf(pdf), doc_.selectNodes("/Centro/Grupos/Grupo").size());
}

}  // namespace

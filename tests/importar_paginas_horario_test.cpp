// The timetable pages: every text from the data escaped, anchors that any code can take, and
// a real browser that reads each placement back from the cell it belongs to.
#include <gtest/gtest.h>
#include <libxml/HTMLparser.h>
#include <libxml/tree.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "apoyo/carpeta_temporal.h"
#include "apoyo/chromium.h"
#include "apoyo/salida_de_orden.h"
#include "timetable_to_centre/paginas_horario.h"

namespace fs = std::filesystem;
using namespace tov;
using namespace tov::prueba;

namespace {

const Franja k0830{"08:30", "09:25"};
const Franja k0925{"09:25", "10:20"};
const Franja k1020{"10:20", "11:15"};

// Copies each argument into a fresh Colocacion. The session's times come from the Franja, and
// enRejilla keeps the value Colocacion gives it by default. The tests pass SOLUC rows numbered 1,
// 2, 3… in list order, and the browser test relies on that numbering.
Colocacion colocacion(int fila, int dia, Franja f, Colocacion::Ref grupo, Colocacion::Ref materia,
                      Colocacion::Ref profesor, Colocacion::Ref aula, bool tarea = false) {
  Colocacion c;
  c.tarea = tarea;
  c.filaSoluc = fila;
  c.dia = dia;
  c.inicio = f.inicio;
  c.fin = f.fin;
  c.grupo = std::move(grupo);
  c.materia = std::move(materia);
  c.profesor = std::move(profesor);
  c.aula = std::move(aula);
  return c;
}

// One day, numbered 1, with a single session and a single placement that fills it, on SOLUC row 1.
// Each escaping case changes one field of this week and then looks for it on one page.
DatosHorario semanaBasica() {
  DatosHorario d;
  d.nombreCentro = "IES Río";
  d.cursoEscolar = "2026-2027";
  d.fechaExportacion = "05/09/2026 10:42";
  d.resumenInforme = "1 actividad escrita";
  d.dias = {{1, {k0830}}};
  d.colocaciones = {colocacion(
      1, 1, k0830, {"1A", "1º A"}, {"MAT", "Matemáticas"}, {"ANA", "Ana Pérez"}, {"A1", "Aula 1"})};
  return d;
}

// Finds a generated page by its file name. A missing page records a non-fatal failure and yields
// an empty string, so the caller's search for the escaped text fails as well.
std::string pagina(const std::vector<Pagina>& paginas, const std::string& nombre) {
  for (const Pagina& p : paginas)
    if (p.nombre == nombre) return p.html;
  ADD_FAILURE() << "no hay página " << nombre;
  return {};
}

// --- Escaping --------------------------------------------------------------------------

struct CasoEscape {
  const char* nombre;
  // Changes exactly one text of the basic week to one holding characters that HTML treats as
  // special.
  void (*cambiar)(DatosHorario&);
  const char* pagina;
  const char* escapado;  // must appear
  const char* crudo;     // must not
};

// Lets gtest print a case by its name instead of by the bytes of the struct.
void PrintTo(const CasoEscape& c, std::ostream* os) { *os << c.nombre; }

class Escape : public testing::TestWithParam<CasoEscape> {};

// Both checks are needed. The escaped form must be present, which proves the text reached the
// page, and the raw form must be absent, which proves it was not also written unescaped.
TEST_P(Escape, TextFromTheDataIsEscaped) {
  DatosHorario d = semanaBasica();
  GetParam().cambiar(d);
  const std::string html = pagina(paginasHorario(d), GetParam().pagina);
  EXPECT_NE(html.find(GetParam().escapado), std::string::npos) << html;
  EXPECT_EQ(html.find(GetParam().crudo), std::string::npos);
}

// The last lambda names each test after CasoEscape::nombre, so every nombre must be a valid
// test-name identifier.
INSTANTIATE_TEST_SUITE_P(
    Casos, Escape,
    testing::Values(
        CasoEscape{"NombreDelCentro",
                   [](DatosHorario& d) { d.nombreCentro = "<script>alert(\"x\")</script> & 'y'"; },
                   "index.html",
                   "&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; &#39;y&#39;",
                   "<script>alert("},
        CasoEscape{"NombreDelGrupoEnSuTitulo",
                   [](DatosHorario& d) { d.colocaciones[0].grupo.nombre = "1º <b>A</b> & \"B\""; },
                   "grupos.html",
                   "Horario de 1º &lt;b&gt;A&lt;/b&gt; &amp; &quot;B&quot;</h2>",
                   "<b>A</b>"},
        CasoEscape{"CodigoDelGrupoEnUnAtributo",
                   [](DatosHorario& d) { d.colocaciones[0].grupo.codigo = "1\"A' onclick=\"x"; },
                   "grupos.html",
                   "data-codigo=\"1&quot;A&#39; onclick=&quot;x\"",
                   "onclick=\"x"},
        CasoEscape{
            "MateriaEnUnaCelda",
            [](DatosHorario& d) { d.colocaciones[0].materia.nombre = "<script>robar()</script>"; },
            "profesores.html",
            "<b>&lt;script&gt;robar()&lt;/script&gt; <small>MAT</small></b>",
            "<script>robar"},
        CasoEscape{"AulaEnLaCeldaDeUnGrupo",
                   [](DatosHorario& d) { d.colocaciones[0].aula.nombre = "Lab <i>&</i>"; },
                   "grupos.html",
                   "Lab &lt;i&gt;&amp;&lt;/i&gt;",
                   "<i>&</i>"},
        CasoEscape{"LineaDelInforme",
                   [](DatosHorario& d) { d.lineasInforme = {"Fila 3: <img src=x onerror=y>"}; },
                   "index.html",
                   "<li>Fila 3: &lt;img src=x onerror=y&gt;</li>",
                   "<img src=x"},
        CasoEscape{"MotivoDeUnaFilaDescartada",
                   [](DatosHorario& d) {
                     // Row 7 of SOLUC, discarded with a reason that quotes a group code.
                     d.descartadas = {{7, "el grupo '<9Z>' no está"}};
                   },
                   "index.html",
                   "el grupo &#39;&lt;9Z&gt;&#39; no está",
                   "'<9Z>'"},
        CasoEscape{"MateriaDeUnaCargaIncompleta",
                   [](DatosHorario& d) {
                     // Both the subject's name and its code carry characters to escape, and the
                     // expected text checks each of them in its own place.
                     d.cargasIncompletas = {{{"1A", "1º A"}, {"L&L", "Lengua & <Lit>"}, 1, 4}};
                   },
                   "index.html",
                   "Lengua &amp; &lt;Lit&gt; <small>L&amp;L</small>",
                   "<Lit>"},
        CasoEscape{"HorasDeLaRejilla",
                   [](DatosHorario& d) {
                     // The session's end and the placement's end are changed together, so the
                     // placement still falls in that session. The attribute that is checked is the
                     // row's data-fin on the rooms page.
                     d.dias[0].franjas[0].fin = "09:25<x>";
                     d.colocaciones[0].fin = "09:25<x>";
                   },
                   "aulas.html",
                   "data-fin=\"09:25&lt;x&gt;\"",
                   "<x>"}),
    [](const auto& info) { return std::string(info.param.nombre); });

// Only &, <, >, " and ' are replaced. Non-ASCII UTF-8 text such as ñ and «» passes through
// unchanged.
TEST(Escape, AllFiveCharacters) {
  EXPECT_EQ(escaparHtml("a&b<c>d\"e'f ñ«»"), "a&amp;b&lt;c&gt;d&quot;e&#39;f ñ«»");
}

// One anchor case: the kind of grid, the code as given, and the id expected for it.
struct CasoAncla {
  const char* nombre;
  TipoRejilla tipo;
  const char* codigo;
  const char* ancla;
};

void PrintTo(const CasoAncla& c, std::ostream* os) { *os << c.nombre; }

class Anclas : public testing::TestWithParam<CasoAncla> {};

// Judging by the expectations, the id is a prefix for the kind (g-, p- or a-) followed by the
// code. Letters, digits and '-' are kept, and every other byte becomes '_' plus two hex digits.
// For example, "1º A" is 1, C2 BA (the UTF-8 bytes of º), 20 (space) and A, giving g-1_C2_BA_20A.
TEST_P(Anclas, TakeAnyCode) {
  EXPECT_EQ(anclaRejilla(GetParam().tipo, GetParam().codigo), GetParam().ancla);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Anclas,
    testing::Values(CasoAncla{"LetrasYCifras", TipoRejilla::Grupo, "1ESO-A", "g-1ESO-A"},
                    CasoAncla{"Profesor", TipoRejilla::Profesor, "ANA", "p-ANA"},
                    CasoAncla{"Aula", TipoRejilla::Aula, "A1", "a-A1"},
                    CasoAncla{"EspacioYUtf8", TipoRejilla::Grupo, "1º A", "g-1_C2_BA_20A"},
                    // The escape byte itself is escaped, so "a_20" and "a " stay apart.
                    CasoAncla{"GuionBajo", TipoRejilla::Grupo, "a_20", "g-a_5F20"},
                    CasoAncla{"Comillas", TipoRejilla::Aula, "\"<'>", "a-_22_3C_27_3E"}),
    [](const auto& info) { return std::string(info.param.nombre); });

// --- A real browser ----------------------------------------------------------------------

// The document as the browser built it, after reading the file.
std::string domDeChromium(const fs::path& pagina, const fs::path& perfil) {
  // Runs chromium headless on the file and prints the DOM it built. timeout caps a hung browser at
  // 180 seconds, and the profile folder is passed with --user-data-dir. Both paths are wrapped in
  // single quotes so that spaces survive the shell, and stderr is discarded so that only the DOM
  // is captured.
  const std::string orden =
      "timeout 180 chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run "
      "--disable-background-networking --disable-component-update --disable-sync "
      "--user-data-dir='" +
      perfil.string() + "' --dump-dom 'file://" + pagina.string() + "' 2>/dev/null";
  // salidaDeOrden fills estado. A nonzero status records a failure, yet whatever output came back
  // is still returned and parsed.
  int estado = 0;
  std::string dom = salidaDeOrden(orden, estado);
  EXPECT_EQ(estado, 0) << orden;
  return dom;
}

// xmlGetProp returns a copy that must be released with xmlFree. A missing attribute yields an
// empty string, which looks the same as an empty value, so tieneAtributo exists to tell the two
// apart.
std::string atributo(xmlNode* n, const char* nombre) {
  xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(nombre));
  if (!v) return {};
  std::string s(reinterpret_cast<const char*>(v));
  xmlFree(v);
  return s;
}

bool tieneAtributo(xmlNode* n, const char* nombre) {
  return xmlHasProp(n, reinterpret_cast<const xmlChar*>(nombre)) != nullptr;
}

// The text of the node and of all its descendants, joined together. The result is freed after
// copying.
std::string contenido(xmlNode* n) {
  xmlChar* v = xmlNodeGetContent(n);
  std::string s(v ? reinterpret_cast<const char*>(v) : "");
  xmlFree(v);
  return s;
}

// Only element nodes match, compared by exact name. libxml2's HTML parser lowercases tag names, so
// callers pass lowercase names.
bool es(xmlNode* n, const char* etiqueta) {
  return n->type == XML_ELEMENT_NODE &&
         xmlStrcmp(n->name, reinterpret_cast<const xmlChar*>(etiqueta)) == 0;
}

// The class attribute is split on whitespace and compared token by token, so "t" matches class="p
// t" but not class="tarea".
bool tieneClase(xmlNode* n, const std::string& clase) {
  std::stringstream s(atributo(n, "class"));
  for (std::string c; s >> c;)
    if (c == clase) return true;
  return false;
}

// Pre-order walk over n, every sibling after it, and all their element descendants. Passing
// x->children therefore covers everything inside x but not x itself. The walk skips non-element
// nodes.
template <class F>
void recorrer(xmlNode* n, F&& f) {
  for (; n; n = n->next) {
    if (n->type != XML_ELEMENT_NODE) continue;
    f(n);
    recorrer(n->children, f);
  }
}

// Matching elements in document order. Callers depend on this order for columns and titles.
std::vector<xmlNode*> todos(xmlNode* raiz, const char* etiqueta) {
  std::vector<xmlNode*> v;
  recorrer(raiz, [&](xmlNode* n) {
    if (es(n, etiqueta)) v.push_back(n);
  });
  return v;
}

// One placement where the browser shows it: the grid's owner, the day of its column (from
// the header), the times of its row (from the row's header), its SOLUC row, and its text.
struct Vista {
  std::string codigo;
  int dia;
  std::string inicio, fin;
  int fila;
  bool tarea;
  bool fuera;
  auto clave() const { return std::tie(codigo, dia, inicio, fin, fila, tarea, fuera); }
  bool operator<(const Vista& o) const { return clave() < o.clave(); }
  bool operator==(const Vista& o) const { return clave() == o.clave(); }
};

// A cell is identified by its grid's code, its day and its row's times, which is enough to tell
// cells apart within one page.
struct CeldaVista {
  std::string codigo;
  int dia;
  std::string inicio, fin;
  auto clave() const { return std::tie(codigo, dia, inicio, fin); }
  bool operator<(const CeldaVista& o) const { return clave() < o.clave(); }
  bool operator==(const CeldaVista& o) const { return clave() == o.clave(); }
};

struct Lectura {
  // Sorted by leerRejillas. textos keeps document order instead.
  std::vector<Vista> colocaciones;
  std::vector<std::pair<int, std::string>> textos;  // SOLUC row, text shown
  // sinSesion holds the cells with class "ss", conflicto the cells whose text warns of a conflict,
  // and todas every cell that was read.
  std::set<CeldaVista> sinSesion, conflicto, todas;
  std::vector<std::string> titulos;
  std::vector<std::pair<std::string, std::string>> cabeceras;  // grid's code, its usual room
  std::set<std::string> anclas;  // the grids' ids
};

// The index's links to grids ("grupos.html#g-1A"): all of them, those of its lists of
// grids, and its text.
struct Indice {
  std::set<std::string> enlaces, enlacesDeLasListas;
  std::string texto;
};

// A DOM that chromium dumped, read by libxml2's HTML parser; nothing when it cannot be read.
using DomHtml = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;
// HTML_PARSE_NONET keeps the parser off the network, the other flags silence its messages, and
// UTF-8 is imposed. A null result records a failure, and both readers then return empty results.
DomHtml analizarDom(const std::string& dom) {
  DomHtml doc(htmlReadMemory(dom.data(), static_cast<int>(dom.size()), nullptr, "UTF-8",
                             HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET),
              &xmlFreeDoc);
  if (!doc) ADD_FAILURE() << "DOM ilegible";
  return doc;
}

// enlaces takes every href holding a '#', anywhere in the index. enlacesDeLasListas takes every
// href inside a ul of class "enlaces", whether or not it has a '#'.
Indice leerIndice(const std::string& dom) {
  Indice i;
  const DomHtml doc = analizarDom(dom);
  if (!doc) return i;
  for (xmlNode* a : todos(xmlDocGetRootElement(doc.get()), "a"))
    if (atributo(a, "href").find('#') != std::string::npos) i.enlaces.insert(atributo(a, "href"));
  for (xmlNode* ul : todos(xmlDocGetRootElement(doc.get()), "ul"))
    if (tieneClase(ul, "enlaces"))
      for (xmlNode* a : todos(ul->children, "a")) i.enlacesDeLasListas.insert(atributo(a, "href"));
  i.texto = contenido(xmlDocGetRootElement(doc.get()));
  return i;
}

// Only sections carrying data-codigo are grids. The day of each column comes from the th cells
// with data-dia, in order. Inside each tr, a th with data-inicio sets the row's times, and each td
// then takes the next column's day by position. The times are reset for every tr, so a cell that
// comes before a row header has empty times.
Lectura leerRejillas(const std::string& dom) {
  Lectura l;
  const DomHtml doc = analizarDom(dom);
  if (!doc) return l;
  for (xmlNode* seccion : todos(xmlDocGetRootElement(doc.get()), "section")) {
    if (!tieneAtributo(seccion, "data-codigo")) continue;
    const std::string codigo = atributo(seccion, "data-codigo");
    l.anclas.insert(atributo(seccion, "id"));
    for (xmlNode* h2 : todos(seccion->children, "h2")) l.titulos.push_back(contenido(h2));
    for (xmlNode* span : todos(seccion->children, "span"))
      if (tieneClase(span, "habitual")) l.cabeceras.emplace_back(codigo, contenido(span));
    std::vector<int> columnas;
    for (xmlNode* th : todos(seccion->children, "th"))
      if (tieneAtributo(th, "data-dia")) columnas.push_back(std::stoi(atributo(th, "data-dia")));
    for (xmlNode* tr : todos(seccion->children, "tr")) {
      std::string inicio, fin;
      std::size_t columna = 0;
      for (xmlNode* c = tr->children; c; c = c->next) {
        if (es(c, "th") && tieneAtributo(c, "data-inicio")) {
          inicio = atributo(c, "data-inicio");
          fin = atributo(c, "data-fin");
        }
        if (!es(c, "td")) continue;
        // More td cells than day headers means the page and its header disagree. The rest of the
        // row is skipped so that columns[] is never read past its end.
        if (columna >= columnas.size()) {
          ADD_FAILURE() << "más celdas que días en " << codigo;
          break;
        }
        const CeldaVista celda{codigo, columnas[columna++], inicio, fin};
        l.todas.insert(celda);
        if (tieneClase(c, "ss")) l.sinSesion.insert(celda);
        // A conflict is recognised by the warning text the browser shows, not by a class.
        if (contenido(c).find("⚠ conflicto") != std::string::npos) l.conflicto.insert(celda);
        // Each p carrying data-f is one placement. data-f holds its SOLUC row, class "t" marks a
        // task, and the out-of-grid warning in its text sets fuera.
        for (xmlNode* p : todos(c->children, "p")) {
          if (!tieneAtributo(p, "data-f")) continue;
          const int fila = std::stoi(atributo(p, "data-f"));
          const std::string texto = contenido(p);
          l.colocaciones.push_back({codigo,
                                    celda.dia,
                                    inicio,
                                    fin,
                                    fila,
                                    tieneClase(p, "t"),
                                    texto.find("⚠ fuera de la rejilla") != std::string::npos});
          l.textos.emplace_back(fila, texto);
        }
      }
    }
  }
  // Sorting makes the comparison with the expected list independent of the order of cells on the
  // page.
  std::sort(l.colocaciones.begin(), l.colocaciones.end());
  return l;
}

// A small school whose names need escaping and every kind of cell: lessons, a task, a double
// placement, a day with fewer sessions, a session only one day has, a lesson outside the grid.
DatosHorario escuela() {
  // The expected values later in the file depend on these rows. Day 2 lacks the 10:20 session, and
  // day 3's second session runs 09:25–11:15. Rows 4 and 5 put 2B in LAB at the same time, row 7 is
  // a task with no group and no room, and row 8 falls on Tuesday at 10:20.
  DatosHorario d;
  d.nombreCentro = "IES «Río Órbigo» & Cía";
  d.cursoEscolar = "2026-2027";
  d.fechaExportacion = "05/09/2026 10:42";
  d.resumenInforme = "SOLUC: 8 filas leídas";
  d.dias = {{1, {k0830, k0925, k1020}}, {2, {k0830, k0925}}, {3, {k0830, {"09:25", "11:15"}}}};
  const Colocacion::Ref g1{"1A", "1º ESO \"A\" <b>"}, g2{"2B", "2º Bachillerato «Ciencias»"};
  const Colocacion::Ref mat{"MAT", "Matemáticas"}, len{"LCL", "Lengua <script>x()</script>"},
      guar{"GUAR", "Guardia"};
  const Colocacion::Ref ana{"ANA", "Ana Pérez Muñoz"}, bego{"BOI", "Begoña O'Neill Íñiguez"},
      jose{"JAN", "José Ángel Núñez & Cía"};
  const Colocacion::Ref a1{"A1", "Aula 1.01"}, lab{"LAB", "Laboratorio de Química"}, sinAula{};
  d.colocaciones = {
      colocacion(1, 1, k0830, g1, mat, ana, a1),
      colocacion(2, 1, k0925, g1, len, bego, a1),
      colocacion(3, 1, k0830, g2, len, bego, lab),
      colocacion(4, 2, k0830, g2, mat, ana, lab),
      colocacion(5, 2, k0830, g2, len, jose, lab),  // the group and the room twice
      colocacion(6, 3, {"09:25", "11:15"}, g1, mat, ana, a1),
      colocacion(7, 1, k1020, {}, guar, jose, sinAula, true),
      colocacion(8, 2, k1020, g1, len, bego, a1),  // Tuesday has no third session
  };
  // Row 8 is also marked as outside the grid, on top of falling in a session that Tuesday lacks.
  d.colocaciones.back().enRejilla = false;
  return d;
}

// A solution gone wrong gives tens of thousands of warnings: the index lists the first ones
// of each kind, in order, says how many there are and where the rest are marked.
TEST(Indice, LongWarningListsShowTheFirstRowsAndTheCount) {
  // For each i, one teacher is placed twice at the same time with two different groups, giving n
  // double placements. Group "a" also gets an incomplete load, and one row is discarded. That
  // gives n entries in each of the three lists, with n = kFilasPorLista + 7.
  DatosHorario d;
  d.dias = {{1, {k0830}}};
  const std::size_t n = kFilasPorLista + 7;
  for (std::size_t i = 0; i < n; ++i) {
    const std::string k = std::to_string(i);
    const Colocacion::Ref profesor{"P" + k, "Profesor " + k}, mat{"MAT", "Matemáticas"};
    d.colocaciones.push_back(colocacion(int(2 * i + 1), 1, k0830, {"G" + k + "a", "G"}, mat, profesor, {}));
    d.colocaciones.push_back(colocacion(int(2 * i + 2), 1, k0830, {"G" + k + "b", "G"}, mat, profesor, {}));
    d.cargasIncompletas.push_back({{"G" + k + "a", "G"}, mat, 1, 2});
    d.descartadas.push_back({int(i + 1), "motivo " + k});
  }
  // The first page is taken as the index.
  const std::string indice = paginasHorario(d).front().html;
  const std::string dice = "Se muestran las primeras " + std::to_string(kFilasPorLista) + " de " +
                           std::to_string(n) + ".";
  struct Lista {
    const char* titulo;
    std::string ultimaMostrada, primeraOculta;
  };
  const std::string ultima = std::to_string(kFilasPorLista - 1), oculta = std::to_string(kFilasPorLista);
  // The trailing '<' or '"' ends each needle, so for example "Profesor 1<" cannot match inside
  // "Profesor 10<". Indices are 0-based, so kFilasPorLista - 1 is the last entry shown and
  // kFilasPorLista is the first one hidden.
  for (const Lista& l : {Lista{"Dobles colocaciones", "Profesor " + ultima + "<", "Profesor " + oculta + "<"},
                         Lista{"Grupos con sesiones sin colocar", "#g-G" + ultima + "a\"", "#g-G" + oculta + "a\""},
                         Lista{"Filas de SOLUC descartadas", "motivo " + ultima + "<", "motivo " + oculta + "<"}}) {
    SCOPED_TRACE(l.titulo);
    // Each list's heading carries its full count in parentheses, here n and not the number shown.
    const std::size_t desde = indice.find(std::string(l.titulo) + " (" + std::to_string(n) + ")");
    ASSERT_NE(desde, std::string::npos);
    const std::size_t hasta = indice.find("</table>", desde);
    const std::string tabla = indice.substr(desde, hasta - desde);
    std::size_t filas = 0;
    // Only body rows begin with "<tr><td", so the header row is not counted.
    for (std::size_t p = tabla.find("<tr><td"); p != std::string::npos; p = tabla.find("<tr><td", p + 1)) ++filas;
    EXPECT_EQ(filas, kFilasPorLista);
    EXPECT_NE(tabla.find(l.ultimaMostrada), std::string::npos);
    EXPECT_EQ(tabla.find(l.primeraOculta), std::string::npos);
    // The note must begin right after "</table>" and its newline, with nothing in between.
    EXPECT_EQ(indice.find("<p class=\"nota\">" + dice, hasta), hasta + std::string("</table>\n").size())
        << "the count follows its table";
  }
  // The first note after the out-of-grid heading must be the same one found after the
  // discarded-rows heading, so the out-of-grid list adds no note of its own. Every placement here
  // falls in the single session.
  EXPECT_EQ(indice.find("Se muestran", indice.find("Colocaciones en sesiones que la rejilla no tiene")),
            indice.find("Se muestran", indice.find("Filas de SOLUC descartadas")))
      << "a list within the limit says nothing more";
}

TEST(Navegador, ReadsEveryPlacementBackFromItsCell) {
  // The test is skipped, not failed, on machines without chromium.
  if (!hayChromium()) GTEST_SKIP() << "chromium no está instalado (./test lo instala)";
  const DatosHorario d = escuela();
  CarpetaTemporal tmp;
  // Every page is written into one folder, so links such as grupos.html#g-1A resolve between the
  // files.
  for (const Pagina& p : paginasHorario(d)) escribirArchivo(tmp / p.nombre, p.html);

  // The sessions the grid has, as (day, start, end). A placement outside this set should be shown
  // as out of the grid.
  std::set<std::tuple<int, std::string, std::string>> sesiones;
  for (const DiaRejilla& dia : d.dias)
    for (const Franja& f : dia.franjas) sesiones.emplace(dia.numero, f.inicio, f.fin);

  struct Tipo {
    const char* pagina;
    // propia is the member that owns the grids of a page, and otras are the two members shown
    // inside each cell. conflictos holds the exact cells expected to warn. Only group 2B and room
    // LAB are doubled, on Tuesday at 08:30.
    Colocacion::Ref Colocacion::*propia;
    std::vector<Colocacion::Ref Colocacion::*> otras;
    std::set<CeldaVista> conflictos;
  };
  const Tipo tipos[] = {
      {"grupos.html",
       &Colocacion::grupo,
       {&Colocacion::profesor, &Colocacion::aula},
       {{"2B", 2, "08:30", "09:25"}}},
      {"profesores.html", &Colocacion::profesor, {&Colocacion::grupo, &Colocacion::aula}, {}},
      {"aulas.html",
       &Colocacion::aula,
       {&Colocacion::grupo, &Colocacion::profesor},
       {{"LAB", 2, "08:30", "09:25"}}},
  };
  std::set<std::string> anclas;  // every grid, as a link to it
  for (const Tipo& tipo : tipos) {
    SCOPED_TRACE(tipo.pagina);
    // The same profile folder is reused by every chromium run.
    const Lectura l = leerRejillas(domDeChromium(tmp / tipo.pagina, tmp / "perfil"));

    std::vector<Vista> esperadas;
    for (const Colocacion& c : d.colocaciones) {
      const Colocacion::Ref& propia = c.*tipo.propia;
      // Placements without an owner of this kind get no grid here. Row 7 therefore appears only
      // among the teachers.
      if (propia.codigo.empty()) continue;
      // Row 8 is out of the grid on both counts. Row 6 is not, because day 3 has a 09:25–11:15
      // session.
      const bool fuera = !c.enRejilla || !sesiones.count({c.dia, c.inicio, c.fin});
      esperadas.push_back({propia.codigo, c.dia, c.inicio, c.fin, c.filaSoluc, c.tarea, fuera});
    }
    std::sort(esperadas.begin(), esperadas.end());
    EXPECT_EQ(l.colocaciones, esperadas);

    // The room most of a group's or teacher's lessons take (more than one), named once in
    // the sheet's header instead of in each cell. This week has no ties.
    std::map<std::string, std::string> habitual;
    // Rooms are counted per owner over non-task placements that have a room. A room is the usual
    // one only if it is used more than once, and the strict '>' keeps the first room in code order
    // on a tie. Worked through: 1A has A1 four times, 2B has LAB three times, ANA and BOI have A1
    // twice, and JAN's single LAB lesson names no usual room.
    if (tipo.propia != &Colocacion::aula) {
      std::map<std::string, std::map<std::string, int>> cuentas;
      for (const Colocacion& c : d.colocaciones)
        if (!c.tarea && !c.aula.codigo.empty()) ++cuentas[(c.*tipo.propia).codigo][c.aula.codigo];
      for (const auto& [titular, porAula] : cuentas)
        for (const auto& [aula, n] : porAula)
          if (n > 1 && (habitual[titular].empty() || n > porAula.at(habitual[titular]))) habitual[titular] = aula;
    }
    // Each cell's text holds the names as given and the codes of the subject and the others.
    for (const auto& [fila, texto] : l.textos) {
      // SOLUC row k is element k-1, as escuela builds it.
      const Colocacion& c = d.colocaciones[fila - 1];
      for (const Colocacion::Ref* r : {&c.materia, &(c.*tipo.otras[0]), &(c.*tipo.otras[1])}) {
        // The usual room is named in the header and left out of the cell, so its name and code
        // must be absent. Every other reference must appear. An empty name or code counts as
        // found, since searching for an empty string always succeeds.
        const bool enCabecera = r == &c.aula && habitual[(c.*tipo.propia).codigo] == r->codigo;
        EXPECT_EQ(texto.find(r->nombre) != std::string::npos, !enCabecera || r->nombre.empty()) << texto;
        EXPECT_EQ(texto.find(r->codigo) != std::string::npos, !enCabecera || r->codigo.empty()) << texto;
      }
    }
    for (const auto& [titular, aula] : habitual) {
      // habitual[] lookups above create empty entries for owners with no usual room, and these are
      // skipped here.
      if (aula.empty()) continue;
      std::string nombre;
      for (const Colocacion& c : d.colocaciones)
        if (c.aula.codigo == aula) nombre = c.aula.nombre;
      // The header span must read "Aula: " followed by the room's name, a space and its code. The
      // name is taken from any placement using that room.
      EXPECT_NE(std::find(l.cabeceras.begin(), l.cabeceras.end(), std::pair{titular, "Aula: " + nombre + " " + aula}),
                l.cabeceras.end()) << titular;
    }
    // A cell is marked "ss" exactly when its day lacks that row's session, as with Tuesday's 10:20
    // cell.
    for (const CeldaVista& celda : l.todas)
      EXPECT_EQ(l.sinSesion.count(celda) == 1,
                !sesiones.count({celda.dia, celda.inicio, celda.fin}))
          << celda.codigo << " " << celda.dia << " " << celda.inicio;
    EXPECT_EQ(l.conflicto, tipo.conflictos);
    // Anchors are stored as page#id, the form the index's links take.
    for (const std::string& ancla : l.anclas) anclas.insert(tipo.pagina + ("#" + ancla));
    if (tipo.propia == &Colocacion::grupo) {
      // Titles are compared as the browser decoded them, in section order, so the entities written
      // for quotes and angle brackets must come back as the original characters.
      EXPECT_EQ(l.titulos,
                (std::vector<std::string>{"Horario de 1º ESO \"A\" <b>",
                                          "Horario de 2º Bachillerato «Ciencias»"}));
    }
  }

  // The index's lists link every grid, and every link in it leads to one.
  const Indice indice = leerIndice(domDeChromium(tmp / "index.html", tmp / "perfil"));
  // The lists link every grid, and every link with a '#' anywhere in the index must lead to one.
  EXPECT_EQ(indice.enlacesDeLasListas, anclas);
  for (const std::string& enlace : indice.enlaces) EXPECT_EQ(anclas.count(enlace), 1u) << enlace;
  // Two groups, three teachers and two rooms. Empty codes produce no grid.
  EXPECT_EQ(anclas,
            (std::set<std::string>{"grupos.html#g-1A",
                                   "grupos.html#g-2B",
                                   "profesores.html#p-ANA",
                                   "profesores.html#p-BOI",
                                   "profesores.html#p-JAN",
                                   "aulas.html#a-A1",
                                   "aulas.html#a-LAB"}));
  // The counts in the headings are for this week: one out-of-grid placement (row 8) and no
  // discarded rows.
  for (const char* aviso : {"Horarios de IES «Río Órbigo» & Cía",
                            "Dobles colocaciones (2)",
                            "Colocaciones en sesiones que la rejilla no tiene (1)",
                            "Filas de SOLUC descartadas (0)"})
    EXPECT_NE(indice.texto.find(aviso), std::string::npos) << aviso;
}

}  // namespace

namespace {

// Grids that each push the sheet in one way: a long line of unplaced sessions, a dense week
// with two placements in every cell, long names everywhere.
struct CasoHoja {
  const char* nombre;
  // Adds the placements or loads of one case to the given group.
  void (*anadir)(DatosHorario&, const Colocacion::Ref& grupo);
};

// Very long names stress how the printed sheet is laid out.
const Colocacion::Ref kProfesor{"ANA", "Ocaña Bermúdez de Castro y Fernández, María Eugenia del Pilar"};
const Colocacion::Ref kAula{"LAB", "Laboratorio de Física y Química del edificio norte"};

// Six identical days of ten 55-minute sessions starting at 08:00, with a 30-minute gap from the
// fourth session on. For h = 3 the start is 480 + 165 + 30 = 675 minutes, which is 11:15. Each
// case becomes group G1, G2… with a long group record, and its placements or loads are added.
DatosHorario semanaParaImprimir(const std::vector<CasoHoja>& casos) {
  DatosHorario d;
  d.nombreCentro = "IES Guadalquivir de Peñaflor";
  d.cursoEscolar = "2025-2026";
  d.fechaExportacion = "05/09/2026 10:42";
  DiaRejilla dia;
  for (int h = 0; h < 10; ++h) {
    const int inicio = 8 * 60 + h * 55 + (h >= 3 ? 30 : 0);
    auto hhmm = [](int m) {
      char b[6];
      // "HH:MM" plus the terminator fills the 6 bytes. The % 100 keeps the hour within two digits,
      // and the latest value here, 1060 minutes, gives 17:40.
      std::snprintf(b, sizeof b, "%02d:%02d", m / 60 % 100, m % 60);
      return std::string(b);
    };
    dia.franjas.push_back({hhmm(inicio), hhmm(inicio + 55)});
  }
  for (int n = 1; n <= 6; ++n) {
    dia.numero = n;
    d.dias.push_back(dia);
  }
  int k = 0;
  for (const CasoHoja& c : casos) {
    const Colocacion::Ref g{"G" + std::to_string(++k), std::string("1º ESO ") + c.nombre};
    d.fichasGrupo[g.codigo] = {"Educación Secundaria Obligatoria para personas adultas, modalidad semipresencial",
                               kProfesor.nombre};
    c.anadir(d, g);
  }
  return d;
}

// porCelda placements go into every session of every day. Subjects MACS0, MACS1… differ within a
// cell, and row numbers continue from the current count, so they stay unique across groups.
void colocarSemana(DatosHorario& d, const Colocacion::Ref& g, int porCelda) {
  for (const DiaRejilla& dia : d.dias)
    for (const Franja& f : dia.franjas)
      for (int i = 0; i < porCelda; ++i)
        d.colocaciones.push_back(colocacion(int(d.colocaciones.size() + 1), dia.numero, f, g,
                                            {"MACS" + std::to_string(i), "Matemáticas Aplicadas a las Ciencias Sociales " + std::to_string(i)},
                                            kProfesor, kAula));
}

TEST(Impresion, EveryGroupPrintsOnExactlyOneSheet) {
  if (!hayChromium()) GTEST_SKIP() << "chromium no está instalado (./test lo instala)";
  // One group per case. The last case has no placements at all, yet a sheet is still expected for
  // it.
  const std::vector<CasoHoja> casos = {
      {"con una semana sencilla", [](DatosHorario& d, const Colocacion::Ref& g) { colocarSemana(d, g, 1); }},
      {"con muchas materias sin colocar",
       [](DatosHorario& d, const Colocacion::Ref& g) {
         colocarSemana(d, g, 1);
         for (int i = 0; i < 30; ++i)
           d.cargasIncompletas.push_back({g, {"M" + std::to_string(i), "Materia optativa de nombre largo número " + std::to_string(i)}, 1, 4});
       }},
      {"con dos clases en cada celda", [](DatosHorario& d, const Colocacion::Ref& g) { colocarSemana(d, g, 2); }},
      {"sin nada colocado",
       [](DatosHorario& d, const Colocacion::Ref& g) {
         d.cargasIncompletas.push_back({g, {"MAT", "Matemáticas"}, 0, 4});
       }},
  };
  const DatosHorario d = semanaParaImprimir(casos);
  CarpetaTemporal tmp;
  for (const Pagina& p : paginasHorario(d)) escribirArchivo(tmp / p.nombre, p.html);
  const std::string pdf = pdfDeChromium(tmp / "grupos.html", tmp / "perfil");
  ASSERT_FALSE(pdf.empty()) << "chromium no ha impreso";
  // One PDF page per case means each group's grid fits on exactly one sheet.
  EXPECT_EQ(paginasDelPdf(pdf), casos.size());
}

}  // namespace

namespace {

// A large school: the grids of each kind spread over parts of a few MB, each grid in exactly
// one of them, and every link of the index leads to the part that holds its grid.
TEST(Partes, LargePagesAreSplitAndTheIndexLinksEachGridInItsPart) {
  DatosHorario d;
  d.dias = {{1, {k0830, k0925, k1020}}, {2, {k0830, k0925, k1020}}, {3, {k0830, k0925, k1020}}};
  // Each group has its own teacher and room and nine placements, so each kind has 1500 grids.
  const std::size_t grupos = 1500;
  for (std::size_t g = 0; g < grupos; ++g) {
    const std::string k = std::to_string(g);
    for (const DiaRejilla& dia : d.dias)
      for (const Franja& f : dia.franjas)
        d.colocaciones.push_back(colocacion(int(d.colocaciones.size() + 1), dia.numero, f, {"G" + k, "Grupo " + k},
                                            {"MAT", "Matemáticas Aplicadas a las Ciencias Sociales"},
                                            {"P" + k, "Profesor " + k}, {"A" + k, "Aula " + k}));
  }
  const std::vector<Pagina> paginas = paginasHorario(d);
  std::map<std::string, const std::string*> porNombre;
  std::map<std::string, std::size_t> partes;
  for (const Pagina& p : paginas) {
    porNombre[p.nombre] = &p.html;
    // The kind is the name up to the first '-' or '.', so grupos.html and grupos-2.html both count
    // as parts of grupos.
    const std::string tipo = p.nombre.substr(0, p.nombre.find_first_of("-."));
    ++partes[tipo];
    // A part is closed after the grid that takes it past the limit: a grid is a few KB.
    EXPECT_LT(p.html.size(), kBytesPorPagina + 20000) << p.nombre;
  }
  EXPECT_GT(partes["grupos"], 1u);
  EXPECT_GT(partes["profesores"], 1u);
  EXPECT_EQ(porNombre.count("grupos-2.html"), 1u);

  // Every grid once over all parts.
  std::map<std::string, int> veces;
  for (const Pagina& p : paginas)
    for (std::size_t i = p.html.find("<section class=\"hoja rejilla"); i != std::string::npos;
         i = p.html.find("<section class=\"hoja rejilla", i + 1)) {
      // The id taken is the first ` id="` after the start of the section. The + 5 skips those five
      // characters.
      const std::size_t id = p.html.find(" id=\"", i) + 5;
      ++veces[p.html.substr(id, p.html.find('"', id) - id)];
    }
  // The prefixes g-, p- and a- keep ids distinct across kinds, so 3 × 1500 distinct ids are
  // expected, each seen once.
  EXPECT_EQ(veces.size(), 3 * grupos);
  for (const auto& [ancla, n] : veces) EXPECT_EQ(n, 1) << ancla;

  // Each link of the index's lists reaches its grid.
  const std::string& indice = *porNombre.at("index.html");
  std::size_t enlaces = 0;
  for (std::size_t i = indice.find("<li><a href=\""); i != std::string::npos; i = indice.find("<li><a href=\"", i + 1)) {
    // 13 is the length of `<li><a href="`. The file is the text before '#', and the anchor is the
    // text between '#' and the closing quote.
    const std::size_t desde = i + 13, almohadilla = indice.find('#', desde), fin = indice.find('"', desde);
    const std::string archivo = indice.substr(desde, almohadilla - desde);
    const std::string ancla = indice.substr(almohadilla + 1, fin - almohadilla - 1);
    // ASSERT stops the test before dereferencing a page that does not exist.
    ASSERT_EQ(porNombre.count(archivo), 1u) << archivo;
    EXPECT_NE(porNombre.at(archivo)->find(" id=\"" + ancla + "\""), std::string::npos) << archivo << "#" << ancla;
    ++enlaces;
  }
  // Exactly one link per grid over the three kinds.
  EXPECT_EQ(enlaces, 3 * grupos);
}

}  // namespace

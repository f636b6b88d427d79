/*
 * Turns the week's timetable into static HTML pages: an index first, then each kind's grids
 * (groups, teachers, rooms), with every kind cut into parts by size. Escritor appends markup to
 * one output string, sending data through the escaping overloads, and keeps the usual room of the
 * grid being written as state shared by rejilla and the cells it writes. paginasHorario writes
 * every kind's parts first, noting which part holds each grid that is not in its first part, and
 * only then fills the reserved first slot with the index, whose links read those notes. A grid's
 * id and every link to it are both built by anclaRejilla, so the two always agree.
 * escribirPaginasHorario saves each page to a folder as a whole file.
 */
#include "timetable_to_centre/paginas_horario.h"

#include "base/sistema_archivos.h"

#include <algorithm>
#include <unordered_map>
#include <cstdint>
#include <span>
#include <string>
#include <utility>

namespace fs = std::filesystem;

namespace tov {
namespace {

// "HH:MM" in minutes; -1 when it does not read so.
int minutos(std::string_view t) {
  // Stays -1 when leerHora refuses the text, so callers can test for a negative result before
  // comparing times.
  int m = -1;
  return leerHora(t, m) ? m : -1;
}

// Light greys only, patterns and words for every mark: the sheets go to black-and-white
// printers and are read from a wall.
constexpr const char* kEstilo = R"css(
@page { size: A4 landscape; margin: 9mm; }
* { box-sizing: border-box; }
body { margin: 0; padding: 12px 20px 40px; background: #eceae4; color: #111;
  font: 10pt/1.3 "DejaVu Sans", "Liberation Sans", Arial, sans-serif; }
a { color: #0b3d91; }
small { font-size: 7.5pt; color: #555; font-weight: normal; white-space: nowrap; }
.nav { max-width: 1320px; margin: 0 auto 12px; font-size: 10pt; }
.nav a { margin-right: 14px; }
.hoja { background: #fff; max-width: 1320px; margin: 0 auto 24px; padding: 16px 22px 12px;
  border: 1px solid #bbb; box-shadow: 0 1px 4px rgba(0,0,0,.15); }
/* A large school's page holds thousands of grids: the browser lays out only those in view. */
.rejilla { content-visibility: auto; contain-intrinsic-size: auto 620px; }
.rejilla > header { display: flex; justify-content: space-between; align-items: flex-end;
  gap: 24px; border-bottom: 3px solid #111; padding-bottom: 6px; margin-bottom: 10px; }
.rejilla h2 { font-size: 21pt; margin: 0; line-height: 1.1; }
.rejilla .quien { margin: 2px 0 0; font-size: 10pt; color: #333; letter-spacing: .03em; }
.rejilla .centro { margin: 0; text-align: right; font-size: 9pt; color: #333; }
.rejilla .centro b { font-size: 11pt; color: #111; }
table.horario { width: 100%; border-collapse: collapse; table-layout: fixed; }
.horario th, .horario td { border: 1px solid #555; padding: 4px 6px; vertical-align: top; }
.horario thead th { background: #dcdcdc; font-size: 10.5pt; text-transform: uppercase;
  letter-spacing: .06em; padding: 6px; border-bottom: 2px solid #111; }
.horario thead th.hora, .horario tbody th { width: 68px; }
.horario tbody th { background: #f2f2f2; text-align: center; vertical-align: middle;
  font-size: 10pt; font-variant-numeric: tabular-nums; }
.horario tbody th span { display: block; font-weight: normal; font-size: 8.5pt; color: #444; }
.horario td { height: 62px; font-size: 9pt; line-height: 1.25; overflow-wrap: anywhere; }
.horario td.ss { background: repeating-linear-gradient(135deg, #fff 0 5px, #e2e2e2 5px 7px);
  vertical-align: middle; }
.vacia { display: block; text-align: center; color: #444; font-size: 8pt; font-style: italic; }
.horario td.cf { border: 4px double #000;
  background: repeating-linear-gradient(45deg, #fff 0 6px, #e9e9e9 6px 8px); }
.c, .t { margin: 0; }
/* A tint and a stripe per subject, the same on every page; light enough that black print
   stays readable, and the subject's name is always written in the cell. */
.c { border-left: 4px solid var(--b, #777); background: var(--f, transparent); padding-left: 4px; }
.m0 { --f: #fde9e7; --b: #c0392b; } .m1 { --f: #e7f0fd; --b: #2e6bc6; }
.m2 { --f: #e8f7ea; --b: #2e8b47; } .m3 { --f: #fdf5e2; --b: #c8901a; }
.m4 { --f: #f1e9fb; --b: #7d4cc2; } .m5 { --f: #e4f6f6; --b: #1f8a8a; }
.m6 { --f: #fbe8f2; --b: #b8427c; } .m7 { --f: #eef3e3; --b: #6d8a22; }
.m8 { --f: #fbeee4; --b: #b8642a; } .m9 { --f: #e8ecf5; --b: #4a5d8c; }
.m10 { --f: #f3efe6; --b: #85704a; } .m11 { --f: #eaf4fb; --b: #3a86b4; }
tr.recreo th { height: auto; padding: 1px 6px; font-size: 7.5pt; font-weight: normal;
  background: #e9e9e9; letter-spacing: .12em; text-transform: uppercase; color: #333; }
.c + .c, .c + .t, .t + .t { border-top: 1px dashed #777; margin-top: 4px; padding-top: 4px; }
.c b, .t b { font-size: 10.5pt; }
.t { border-left: 3px solid #777; padding-left: 5px; font-style: italic; }
.marca { font-style: normal; font-size: 7pt; font-weight: bold; text-transform: uppercase;
  border: 1px solid #333; border-radius: 2px; padding: 0 3px; margin-right: 3px; }
.fr { outline: 2px dashed #000; outline-offset: 1px; }
.aviso { display: block; font-weight: bold; font-size: 8pt; font-style: normal;
  text-transform: uppercase; margin: 0 0 3px; }
.faltan { margin: 8px 0 0; font-size: 9pt; }
.pie { margin: 6px 0 0; font-size: 7.5pt; color: #555; display: flex; justify-content: space-between; }
.portada h1 { font-size: 24pt; margin: 0 0 4px; }
.portada p { margin: 0 0 4px; }
.indice h2 { border-bottom: 2px solid #111; margin: 22px 0 8px; font-size: 15pt; }
.indice h3 { margin: 16px 0 6px; font-size: 12pt; }
table.lista { border-collapse: collapse; width: 100%; font-size: 9pt; }
.lista th, .lista td { border: 1px solid #999; padding: 3px 6px; text-align: left; vertical-align: top; }
.lista th { background: #e6e6e6; }
.lista td.n { width: 1%; text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }
.nota { font-size: 9pt; color: #333; }
ul.enlaces { columns: 16em; padding-left: 18px; margin: 4px 0; }
/* A large school's index holds tens of thousands of links and rows: the browser lays out
   only the lists in view. */
ul.enlaces, table.lista { content-visibility: auto; contain-intrinsic-size: auto 1200px; }
ul.enlaces li { break-inside: avoid; }
#filtro { font: inherit; padding: 4px 8px; width: 22em; max-width: 100%; }
@media print {
  body { background: #fff; padding: 0; }
  .nav, #filtro { display: none; }
  h2, h3 { break-after: avoid; }
  .hoja { max-width: none; margin: 0; padding: 0; border: 0; box-shadow: none; }
  /* One sheet per timetable whatever it holds: the sheet is the page's height and clips
     what would spill onto a second one. */
  .rejilla { break-after: page; break-inside: avoid; content-visibility: visible;
    height: 186mm; overflow: hidden; }
  .rejilla:last-of-type { break-after: auto; }
  ul.enlaces, table.lista { content-visibility: visible; }
  table.horario { height: 150mm; }
  .con-faltan table.horario { height: 140mm; }
  .faltan { font-size: 7.5pt; margin-top: 4px; display: -webkit-box; -webkit-box-orient: vertical;
    -webkit-line-clamp: 2; overflow: hidden; }
  .horario tr { break-inside: avoid; }
  .horario tr.recreo th { height: 4mm; font-size: 6.5pt; padding: 0 4px; }
  .horario td { height: auto; padding: 3px 4px; font-size: 8pt; line-height: 1.18; }
  .c b, .t b { font-size: 9pt; }
  .densa .horario td { font-size: 7pt; padding: 2px 3px; line-height: 1.1; }
  .densa .c + .c, .densa .c + .t, .densa .t + .t { margin-top: 2px; padding-top: 2px; }
  .densa .aviso { margin: 0 0 1px; font-size: 6.5pt; }
  .densa .c b, .densa .t b { font-size: 8pt; }
  .densa h2 { font-size: 17pt; }
  a { color: inherit; text-decoration: none; }
  * { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
}
)css";

// Shows the index's link lists again filtered by what is typed, accents and case aside.
constexpr const char* kFiltro = R"js(
(function () {
  var f = document.getElementById('filtro');
  if (!f || !''.normalize) return;
  f.hidden = false;
  function n(s) { return s.normalize('NFD').replace(/[\u0300-\u036f]/g, '').toLowerCase(); }
  var li = [].slice.call(document.querySelectorAll('ul.enlaces li'));
  var t = li.map(function (e) { return n(e.textContent); });
  f.addEventListener('input', function () {
    var q = n(f.value.trim());
    li.forEach(function (e, i) { e.hidden = q !== '' && t[i].indexOf(q) < 0; });
  });
})();
)js";

// Replaces the five characters that HTML gives meaning to, so a name can stand in element content
// and in single- or double-quoted attribute values; every other byte, UTF-8 included, is copied
// unchanged.
void escapar(std::string& o, std::string_view texto) {
  for (char c : texto) {
    switch (c) {
      case '&': o += "&amp;"; break;
      case '<': o += "&lt;"; break;
      case '>': o += "&gt;"; break;
      case '"': o += "&quot;"; break;
      case '\'': o += "&#39;"; break;
      default: o += c;
    }
  }
}

// The name when there is one, else the code; both empty gives an empty text, which callers test to
// leave the reference out.
const std::string& mostrado(const Colocacion::Ref& r) {
  return r.nombre.empty() ? r.codigo : r.nombre;
}

const char* tipoEnSingular(TipoRejilla tipo) {
  switch (tipo) {
    case TipoRejilla::Grupo: return "Grupo";
    case TipoRejilla::Profesor: return "Profesor/a";
    case TipoRejilla::Aula: return "Aula";
  }
  // Reached only by a value outside the three enumerators; it writes nothing rather than a wrong
  // word.
  return "";
}

const char* tipoEnPlural(TipoRejilla tipo) {
  switch (tipo) {
    case TipoRejilla::Grupo: return "Grupos";
    case TipoRejilla::Profesor: return "Profesorado";
    case TipoRejilla::Aula: return "Aulas";
  }
  return "";
}

// Text from the data, escaped when written.
struct Texto {
  // A view, not a copy: the text it points to must live until the << that writes it returns, which
  // is so for the temporaries used in one expression.
  std::string_view s;
};
// "Name <small>CODE</small>", or the one of them there is.
struct NombreYCodigo {
  // Holds a reference, so it is built and written in the same expression.
  const Colocacion::Ref& r;
};
// "1 grupo", "3 grupos".
struct Cantidad {
  // Count written in digits; uno is chosen only for exactly 1, so 0 reads "0 grupos".
  long n;
  const char* uno;
  const char* varios;
};
// The page of each grid that is not in its kind's first page, by code.
using Reparto = std::unordered_map<std::string, std::string>;

// A link to an owner's grid, its name and code as the text.
struct Enlace {
  // Chooses which kind's page and anchor prefix the link uses; the same code can exist under two
  // kinds.
  TipoRejilla tipo;
  const Colocacion::Ref& r;
};

// Appends one page's HTML to a caller's string through chained <<; the data and the string are
// held by reference and must outlive it. Literal const char* text goes in as it is, while
// everything read from the data goes through Texto or NombreYCodigo to be escaped.
class Escritor {
 public:
  Escritor(const DatosHorario& d, std::string& o, const Reparto* reparto = nullptr)
      : d_(d), o_(o), reparto_(reparto) {}

  // Unescaped: meant for markup written in this file and for texts like anclaRejilla's, whose
  // characters are only letters, digits, '-' and '_'.
  Escritor& operator<<(const char* s) {
    o_ += s;
    return *this;
  }
  Escritor& operator<<(long n) {
    o_ += std::to_string(n);
    return *this;
  }
  Escritor& operator<<(Texto t) {
    escapar(o_, t.s);
    return *this;
  }
  Escritor& operator<<(NombreYCodigo n) {
    *this << Texto{mostrado(n.r)};
    // The code is added in small type only when both are present and differ; a ref whose name
    // equals its code shows it once.
    if (!n.r.nombre.empty() && !n.r.codigo.empty() && n.r.codigo != n.r.nombre)
      *this << " <small>" << Texto{n.r.codigo} << "</small>";
    return *this;
  }
  Escritor& operator<<(Cantidad c) { return *this << c.n << " " << (c.n == 1 ? c.uno : c.varios); }
  Escritor& operator<<(Enlace e) {
    o_ += "<a href=\"";
    const std::string* parte = nullptr;
    if (reparto_) {
      // reparto_ points at three maps, one per kind, read with the kind's integer value, the same
      // way paginasHorario fills them.
      const Reparto& r = reparto_[static_cast<int>(e.tipo)];
      if (const auto it = r.find(e.r.codigo); it != r.end()) parte = &it->second;
    }
    // A grid missing from the map is in its kind's first part, which is the page paginaDeRejillas
    // names.
    o_ += parte ? *parte : paginaDeRejillas(e.tipo);
    o_ += '#';
    // Must equal the id that rejilla gives the grid's section, or the link lands at the page's
    // top.
    o_ += anclaRejilla(e.tipo, e.r.codigo);
    return *this << "\">" << NombreYCodigo{e.r} << "</a>";
  }

  void cabecera(const std::string& titulo) {
    *this << "<!DOCTYPE html>\n<html lang=\"es\">\n<head>\n<meta charset=\"utf-8\">\n"
             "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>"
          << Texto{titulo};
    // Centre and school year are appended to the title only when present, so an empty one leaves
    // no stray separator.
    if (!d_.nombreCentro.empty()) *this << " · " << Texto{d_.nombreCentro};
    if (!d_.cursoEscolar.empty()) *this << " · " << Texto{d_.cursoEscolar};
    *this << "</title>\n<style>" << kEstilo << "</style>\n</head>\n<body>\n"
          << "<nav class=\"nav\"><a href=\"index.html\">Índice</a>"
             "<a href=\"grupos.html\">Grupos</a><a href=\"profesores.html\">Profesorado</a>"
             "<a href=\"aulas.html\">Aulas</a></nav>\n";
  }

  // Writes one grid as a printable sheet: header with owner and centre, a row per session and a
  // column per day, break bands between sessions, the unplaced loads and a footer.
  void rejilla(const Rejilla& r) {
    // Many sessions or days: smaller print, so that the grid still fits its sheet.
    const bool densa = r.franjas.size() > 8 || r.dias.size() > 5 ||
                       std::any_of(r.celdas.begin(), r.celdas.end(), [](const Celda& c) {
                         // Two or more entries sharing a cell need the smaller print as much as a
                         // long week does.
                         return c.clases.size() + c.tareas.size() > 1;
                       });
    // Set before any cell is written, since colocacion reads it to leave out the usual room; room
    // grids never have one, their own room being the owner.
    aulaHabitual_ = r.tipo == TipoRejilla::Aula ? nullptr : aulaHabitual(r);
    *this << "<section class=\"hoja rejilla" << (densa ? " densa" : "")
          << (r.cargasIncompletas.empty() ? "" : " con-faltan") << "\" id=\""
          << anclaRejilla(r.tipo, r.titular.codigo).c_str() << "\" data-codigo=\""
          << Texto{r.titular.codigo} << "\">\n"
          << "<header><div><h2>Horario de " << Texto{mostrado(r.titular)} << "</h2>"
          << "<p class=\"quien\">" << tipoEnSingular(r.tipo) << " · código "
          << Texto{r.titular.codigo};
    // Writes inside the still open "quien" paragraph, so it must come before that paragraph is
    // closed.
    ficha(r);
    if (aulaHabitual_) *this << "<br><span class=\"habitual\">Aula: " << NombreYCodigo{*aulaHabitual_} << "</span>";
    *this << "</p></div>"
          << "<p class=\"centro\"><b>" << Texto{d_.nombreCentro} << "</b><br>Curso "
          << Texto{d_.cursoEscolar} << "</p></header>\n"
          << "<table class=\"horario\">\n<thead><tr><th class=\"hora\">Hora</th>";
    // The header's columns follow r.dias, the same order celda's column index c uses below.
    for (int dia : r.dias)
      *this << "<th data-dia=\"" << long{dia} << "\">" << nombreDelDia(dia).c_str() << "</th>";
    *this << "</tr></thead>\n<tbody>\n";
    for (std::size_t f = 0; f < r.franjas.size(); ++f) {
      const Franja& franja = r.franjas[f];
      *this << "<tr><th data-inicio=\"" << Texto{franja.inicio} << "\" data-fin=\""
            << Texto{franja.fin} << "\">" << Texto{franja.inicio} << "<span>" << Texto{franja.fin}
            << "</span></th>";
      // r.celda(f, c) gives the cell of session f on the c-th listed day; every row gets one cell
      // per day, empty ones included, to keep the table square.
      for (std::size_t c = 0; c < r.dias.size(); ++c) celda(r.tipo, r.celda(f, c));
      *this << "</tr>\n";
      // A gap before the next session is a break: a thin band with its times.
      if (f + 1 < r.franjas.size() && minutos(franja.fin) >= 0 &&
          minutos(franja.fin) < minutos(r.franjas[f + 1].inicio))
        *this << "<tr class=\"recreo\"><th colspan=\"" << long(r.dias.size() + 1) << "\">Recreo · "
              << Texto{franja.fin} << "–" << Texto{r.franjas[f + 1].inicio} << "</th></tr>\n";
    }
    *this << "</tbody>\n</table>\n";
    if (!r.cargasIncompletas.empty()) {
      *this << "<p class=\"faltan\"><b>Sesiones sin colocar:</b> ";
      for (std::size_t k = 0; k < r.cargasIncompletas.size(); ++k) {
        // The grid keeps indices into the shared list, not copies, so the same load can be listed
        // under several grids.
        const CargaIncompleta& c = d_.cargasIncompletas[r.cargasIncompletas[k]];
        *this << (k ? "; " : "") << NombreYCodigo{c.materia} << ", " << c.colocadas << " de "
              << c.pedidas << " colocadas";
      }
      *this << ".</p>\n";
    }
    *this << "<p class=\"pie\"><span>Exportado el " << Texto{d_.fechaExportacion} << "</span><span>"
          << tipoEnSingular(r.tipo) << " " << Texto{mostrado(r.titular)}
          << "</span></p>\n</section>\n";
  }

  // The course of study and tutor of a group, the department of a teacher.
  void ficha(const Rejilla& r) {
    // For a room grid this picks the teachers' map, but the next test returns before anything from
    // it is used.
    const auto& fichas = r.tipo == TipoRejilla::Grupo ? d_.fichasGrupo : d_.fichasProfesor;
    const auto it = fichas.find(r.titular.codigo);
    if (r.tipo == TipoRejilla::Aula || it == fichas.end()) return;
    const FichaTitular& f = it->second;
    // A group's detail follows a plain separator, a teacher's is labelled as the department.
    if (!f.detalle.empty())
      *this << (r.tipo == TipoRejilla::Grupo ? " · " : " · Departamento: ") << Texto{f.detalle};
    if (!f.tutor.empty()) *this << "<br><span class=\"tutor\">Tutor/a: " << Texto{f.tutor} << "</span>";
  }

  // Writes the index body: a cover, the conversion's summary and report lines, totals, the five
  // warning lists and, per kind, a link to every grid, followed by the filter script.
  void indice(const HorarioSemanal& h) {
    *this << "<main class=\"hoja indice\">\n<header class=\"portada\"><h1>Horarios"
          << (d_.nombreCentro.empty() ? "" : " de ") << Texto{d_.nombreCentro} << "</h1><p>Curso "
          << Texto{d_.cursoEscolar} << " · exportado el " << Texto{d_.fechaExportacion}
          << "</p></header>\n"
          << "<h2>Resumen</h2>\n<p>" << Texto{d_.resumenInforme} << "</p>\n";
    if (!d_.lineasInforme.empty()) {
      *this << "<ul class=\"informe\">\n";
      for (const std::string& l : d_.lineasInforme) *this << "<li>" << Texto{l} << "</li>\n";
      *this << "</ul>\n";
    }
    long clases = 0, tareas = 0;
    // The conditional is an lvalue, so one ++ counts each placement as either a task or a lesson,
    // never both.
    for (const Colocacion& c : d_.colocaciones) ++(c.tarea ? tareas : clases);
    *this << "<p class=\"nota\">" << Cantidad{long(h.grupos.size()), "grupo", "grupos"} << ", "
          << Cantidad{long(h.profesores.size()), "profesor", "profesores"} << ", "
          << Cantidad{long(h.aulas.size()), "aula", "aulas"} << "; "
          << Cantidad{clases, "clase", "clases"} << " y " << Cantidad{tareas, "tarea", "tareas"}
          << " colocadas.</p>\n";

    *this << "<h2>Avisos</h2>\n";
    // The warning lists in a fixed order; each writes its own heading and count even when empty.
    conflictos(h);
    cargas();
    sinGrupo();
    fuera(h);
    descartadas();

    *this << "<h2>Horarios</h2>\n<p><input id=\"filtro\" type=\"search\" hidden "
             "placeholder=\"Buscar grupo, profesor o aula\" aria-label=\"Buscar\"></p>\n";
    // Kinds in the order group, teacher, room; an empty kind gets no heading, and the heading's
    // word comes from the first grid's kind.
    for (const auto* lista : {&h.grupos, &h.profesores, &h.aulas}) {
      if (lista->empty()) continue;
      *this << "<h3>" << tipoEnPlural(lista->front().tipo) << " (" << long(lista->size())
            << ")</h3>\n<ul class=\"enlaces\">\n";
      for (const Rejilla& r : *lista) *this << "<li>" << Enlace{r.tipo, r.titular} << "</li>\n";
      *this << "</ul>\n";
    }
    *this << "</main>\n<script>" << kFiltro << "</script>\n";
  }

 private:
  // The cell's class says whether it is outside any session (ss) and whether it holds a conflict
  // (cf); both can hold at once.
  void celda(TipoRejilla tipo, const Celda& c) {
    const bool conflicto = c.conflicto();
    *this << (c.sinSesion ? (conflicto ? "<td class=\"ss cf\">" : "<td class=\"ss\">")
                          : (conflicto ? "<td class=\"cf\">" : "<td>"));
    // The warning is written before the entries so it is read first in the cell.
    if (conflicto) *this << "<span class=\"aviso\">⚠ conflicto</span>";
    // Lessons are written before tasks, whatever their order in the data.
    for (const Entrada& e : c.clases) colocacion(tipo, e);
    for (const Entrada& e : c.tareas) colocacion(tipo, e);
    // The "Sin sesión" word is written only when nothing was placed there; a placement in such a
    // cell is shown instead.
    if (c.sinSesion && c.clases.empty() && c.tareas.empty())
      *this << "<span class=\"vacia\">Sin sesión</span>";
    *this << "</td>";
  }

  // The subject (or task) first, then the two of group, teacher and room that the grid is
  // not about.
  void colocacion(TipoRejilla tipo, const Entrada& e) {
    // Entrada carries an index into the shared placement list, not the placement itself.
    const Colocacion& c = d_.colocaciones[e.colocacion];
    *this << (c.tarea ? "<p class=\"t" : "<p class=\"c m") << (c.tarea ? "" : colorDe(c.materia.codigo))
          << (e.fueraDeRejilla ? " fr" : "")
          << "\" data-f=\"" << long{c.filaSoluc} << "\">";
    if (e.fueraDeRejilla) *this << "<span class=\"aviso\">⚠ fuera de la rejilla</span>";
    if (c.tarea) *this << "<span class=\"marca\">Tarea</span>";
    *this << "<b>" << NombreYCodigo{c.materia} << "</b>";
    const std::pair<TipoRejilla, const Colocacion::Ref*> otros[] = {
        {TipoRejilla::Grupo, &c.grupo},
        {TipoRejilla::Profesor, &c.profesor},
        {TipoRejilla::Aula, &c.aula}};
    // Goes over all three references and writes the two the grid is not about; for a teacher's
    // grid, group then room.
    for (const auto& [otro, r] : otros) {
      // The sheet's usual room is named once, in its header.
      if (otro == TipoRejilla::Aula && aulaHabitual_ && r->codigo == aulaHabitual_->codigo) continue;
      // A ref with neither name nor code writes nothing, not even the line break.
      if (otro != tipo && !mostrado(*r).empty()) *this << "<br>" << NombreYCodigo{*r};
    }
    *this << "</p>";
  }

  // The room most of a grid's lessons take, when one takes more than one lesson; ties go to
  // the first met.
  const Colocacion::Ref* aulaHabitual(const Rejilla& r) const {
    // A short list searched linearly, kept in first-seen order; the order is what lets ties go to
    // the first room met.
    std::vector<std::pair<const Colocacion::Ref*, long>> cuentas;
    // Only lessons are counted, not tasks, and rooms without a code are skipped.
    for (const Celda& c : r.celdas)
      for (const Entrada& e : c.clases) {
        const Colocacion::Ref& aula = d_.colocaciones[e.colocacion].aula;
        if (aula.codigo.empty()) continue;
        auto it = std::find_if(cuentas.begin(), cuentas.end(),
                               [&](const auto& p) { return p.first->codigo == aula.codigo; });
        if (it == cuentas.end()) cuentas.push_back({&aula, 1});
        else ++it->second;
      }
    const std::pair<const Colocacion::Ref*, long>* mejor = nullptr;
    for (const auto& p : cuentas)
      if (!mejor || p.second > mejor->second) mejor = &p;
    // A best room with a single lesson is not called usual, so a grid with every room used once
    // names none in its header.
    return mejor && mejor->second > 1 ? mejor->first : nullptr;
  }

  // One of twelve tints, from the subject's code, so that it is the same on every page.
  static const char* colorDe(std::string_view codigo) {
    static const char* const clases[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"};
    // The FNV-1a offset basis and prime; the hash depends only on the code's bytes, so a subject
    // gets the same m0 to m11 class on every page and every run.
    std::uint32_t h = 2166136261u;  // FNV-1a
    for (char ch : codigo) h = (h ^ static_cast<unsigned char>(ch)) * 16777619u;
    // The remainder 0 to 11 picks one of the twelve .mN classes the style sheet defines.
    return clases[h % 12];
  }

  void nada(const char* palabra) { *this << "<p class=\"nota\">" << palabra << ".</p>\n"; }

  // Linked when the owner has a grid, that is when it has a code.
  void quizaEnlace(TipoRejilla tipo, const Colocacion::Ref& r) {
    // Anchors are made from codes, so a ref without one has no grid to point to and is written as
    // text.
    if (r.codigo.empty())
      *this << NombreYCodigo{r};
    else
      *this << Enlace{tipo, r};
  }

  void conflictos(const HorarioSemanal& h) {
    *this << "<h3>Dobles colocaciones (" << long(h.conflictos.size()) << ")</h3>\n";
    // Returning the void call lets an empty list end with its "Ninguna" note and no table.
    if (h.conflictos.empty()) return nada("Ninguna");
    *this << "<p class=\"nota\">El mismo profesor, grupo o aula colocado dos veces a la vez: el "
             "mismo día, en la misma sesión o en sesiones que se solapan. Un grupo con dos clases "
             "a la vez puede ser un desdoble o una optativa: compruébelo.</p>\n"
             "<table class=\"lista\"><thead><tr><th>Quién</th><th>Día</th><th>Horas</th>"
             "<th>Colocaciones</th></tr></thead><tbody>\n";
    // primeras caps the rows written; resto below states how many there were in all.
    for (const Conflicto& c : primeras(h.conflictos)) {
      *this << "<tr><td>" << tipoEnSingular(c.tipo) << " " << Enlace{c.tipo, c.titular}
            << "</td><td>" << nombreDelDia(c.dia).c_str() << "</td><td>" << Texto{c.inicio} << "–"
            << Texto{c.fin} << "</td><td>";
      for (std::size_t k = 0; k < c.colocaciones.size(); ++k) {
        const Colocacion& col = d_.colocaciones[c.colocaciones[k]];
        *this << (k ? "<br>" : "") << "Fila " << long{col.filaSoluc}
              << " de SOLUC: " << (col.tarea ? "tarea " : "") << Texto{mostrado(col.materia)};
        // Each placement's group, teacher and room are added only when they show something.
        for (const Colocacion::Ref* r : {&col.grupo, &col.profesor, &col.aula})
          if (!mostrado(*r).empty()) *this << " · " << Texto{mostrado(*r)};
      }
      *this << "</td></tr>\n";
    }
    *this << "</tbody></table>\n";
    // resto writes its note only when the list went over the cap.
    resto(h.conflictos.size(), "Todas están marcadas con «⚠ conflicto» en los horarios.");
  }

  void cargas() {
    *this << "<h3>Grupos con sesiones sin colocar (" << long(d_.cargasIncompletas.size())
          << ")</h3>\n";
    if (d_.cargasIncompletas.empty()) return nada("Ninguno");
    *this << "<table class=\"lista\"><thead><tr><th>Grupo</th><th>Materia</th><th>Colocadas</th>"
             "<th>Pedidas</th><th>Faltan</th></tr></thead><tbody>\n";
    for (const CargaIncompleta& c : primeras(d_.cargasIncompletas)) {
      *this << "<tr><td>";
      quizaEnlace(TipoRejilla::Grupo, c.grupo);
      *this << "</td><td>" << NombreYCodigo{c.materia} << "</td><td class=\"n\">" << c.colocadas
            << "</td><td class=\"n\">" << c.pedidas << "</td><td class=\"n\">"
            << c.pedidas - c.colocadas << "</td></tr>\n";
    }
    *this << "</tbody></table>\n";
    resto(d_.cargasIncompletas.size(),
          "Todos están, con lo que les falta, al pie de su horario («Sesiones sin colocar»).");
  }

  void sinGrupo() {
    *this << "<h3>Filas de ASIGT sin un grupo (" << long(d_.asigtSinGrupo.size()) << ")</h3>\n";
    if (d_.asigtSinGrupo.empty()) return nada("Ninguna");
    *this << "<p class=\"nota\">Una fila de ASIGT se reconoce por turno, nivel, curso, grupo y "
             "ASIG_GESTION; estas no corresponden a ningún grupo, o a más de uno, y no se "
             "cuentan en ningún horario.</p>\n"
             "<table class=\"lista\"><thead><tr><th>Fila</th><th>Fila de ASIGT</th>"
             "<th>Grupos posibles</th></tr></thead><tbody>\n";
    for (const FilaAsigtSinGrupo& f : primeras(d_.asigtSinGrupo)) {
      *this << "<tr><td class=\"n\">" << long{f.filaAsigt} << "</td><td>" << Texto{f.descripcion}
            << "</td><td>";
      // A row matching no group writes "ninguno"; several matches are listed, comma-separated.
      if (f.grupos.empty()) *this << "ninguno";
      for (std::size_t k = 0; k < f.grupos.size(); ++k)
        *this << (k ? ", " : "") << Texto{f.grupos[k]};
      *this << "</td></tr>\n";
    }
    *this << "</tbody></table>\n";
    resto(d_.asigtSinGrupo.size(), "Todas están en el informe de la conversión.");
  }

  void fuera(const HorarioSemanal& h) {
    *this << "<h3>Colocaciones en sesiones que la rejilla no tiene ("
          << long(h.fueraDeRejilla.size()) << ")</h3>\n";
    if (h.fueraDeRejilla.empty()) return nada("Ninguna");
    *this << "<table class=\"lista\"><thead><tr><th>Fila de SOLUC</th><th>Día</th><th>Horas</th>"
             "<th>Materia</th><th>Grupo</th><th>Profesor/a</th><th>Aula</th></tr></thead>"
             "<tbody>\n";
    // fueraDeRejilla holds indices into d_.colocaciones, resolved on the next line.
    for (std::size_t i : primeras(h.fueraDeRejilla)) {
      const Colocacion& c = d_.colocaciones[i];
      *this << "<tr><td class=\"n\">" << long{c.filaSoluc} << "</td><td>"
            << nombreDelDia(c.dia).c_str() << "</td><td>" << Texto{c.inicio} << "–" << Texto{c.fin}
            << "</td><td>" << (c.tarea ? "Tarea: " : "") << NombreYCodigo{c.materia} << "</td><td>";
      quizaEnlace(TipoRejilla::Grupo, c.grupo);
      *this << "</td><td>";
      quizaEnlace(TipoRejilla::Profesor, c.profesor);
      *this << "</td><td>";
      quizaEnlace(TipoRejilla::Aula, c.aula);
      *this << "</td></tr>\n";
    }
    *this << "</tbody></table>\n";
    resto(h.fueraDeRejilla.size(), "Todas están marcadas con «⚠ fuera de la rejilla» en los horarios.");
  }

  void descartadas() {
    *this << "<h3>Filas de SOLUC descartadas (" << long(d_.descartadas.size()) << ")</h3>\n";
    if (d_.descartadas.empty()) return nada("Ninguna");
    *this << "<table class=\"lista\"><thead><tr><th>Fila</th><th>Motivo</th></tr></thead>"
             "<tbody>\n";
    for (const FilaDescartada& f : primeras(d_.descartadas))
      *this << "<tr><td class=\"n\">" << long{f.fila} << "</td><td>" << Texto{f.motivo}
            << "</td></tr>\n";
    *this << "</tbody></table>\n";
    resto(d_.descartadas.size(), "Todas están en el informe de la conversión.");
  }

  // A list of tens of thousands of rows takes a browser minutes to lay out, and nobody reads
  // it on the index: the first ones are shown, and where every one of them is marked.
  template <typename Lista>
  static std::span<const typename Lista::value_type> primeras(const Lista& lista) {
    // A view over the first kFilasPorLista elements, or all of them when fewer; the list needs
    // contiguous storage through data().
    return {lista.data(), std::min(lista.size(), kFilasPorLista)};
  }
  void resto(std::size_t total, const char* dondeEstan) {
    // At most the cap means every row was shown, so no note is written.
    if (total <= kFilasPorLista) return;
    *this << "<p class=\"nota\">Se muestran las primeras " << long(kFilasPorLista) << " de "
          << long(total) << ". " << dondeEstan << "</p>\n";
  }

  // A reference: the data must outlive the writer.
  const DatosHorario& d_;
  // The string every << appends to; the writer owns nothing of it.
  std::string& o_;
  const Colocacion::Ref* aulaHabitual_ = nullptr;  // of the grid being written
  // When set, it points at the first of three maps, one per kind.
  const Reparto* reparto_;  // by TipoRejilla; null in a grid page, whose links are the index's
};

// About what one placement takes in a grid, to reserve each page once.
constexpr std::size_t kBytesPorColocacion = 200;
// A grid's fixed part (header, day columns, footer) is reckoned apart from its placements.
constexpr std::size_t kBytesPorRejilla = 2500;

// "grupos.html", then "grupos-2.html", "grupos-3.html"...
std::string nombreDeParte(TipoRejilla tipo, std::size_t parte) {
  // The first part keeps the kind's plain name, the one every link without a noted part uses.
  if (parte == 1) return paginaDeRejillas(tipo);
  std::string n = paginaDeRejillas(tipo);
  // Inserts before the last five characters, ".html": "grupos.html" becomes "grupos-2.html".
  n.insert(n.size() - 5, "-" + std::to_string(parte));
  return n;
}

// The grids of one kind in parts of about kBytesPorPagina each: a browser lays out a page of
// a few MB at once, and tens of MB take it many seconds. `reparto` learns each grid's part.
std::vector<Pagina> paginasDeTipo(const DatosHorario& d, const std::vector<Rejilla>& rejillas,
                                  TipoRejilla tipo, Reparto& reparto) {
  // Parts in order; the count so far gives the next part's number.
  std::vector<Pagina> partes;
  std::size_t i = 0;
  // do-while: a kind with no grids still gets one page, which says there is nothing to show.
  do {
    Pagina p{nombreDeParte(tipo, partes.size() + 1), {}};
    // Reserves the smaller of a quarter over the page limit and an estimate for the whole kind;
    // the estimate counts every placement of the data, not just this kind's.
    p.html.reserve(std::min(kBytesPorPagina + kBytesPorPagina / 4,
                            8192 + rejillas.size() * kBytesPorRejilla + d.colocaciones.size() * kBytesPorColocacion));
    // No reparto here: a grid page's writer reads no map.
    Escritor e(d, p.html);
    e.cabecera(std::string("Horarios · ") + tipoEnPlural(tipo));
    // Every part after the first links back to the one before.
    if (!partes.empty())
      e << "<p class=\"nav\">Parte " << long(partes.size() + 1) << ". Viene de <a href=\""
        << partes.back().nombre.c_str() << "\">" << partes.back().nombre.c_str() << "</a>.</p>\n";
    if (rejillas.empty()) e << "<main class=\"hoja\"><p>No hay horarios que mostrar.</p></main>\n";
    // Grids are added while the page is under the limit, but the first grid of a part always goes
    // in, so a grid larger than the limit still takes a part of its own and the loop always moves
    // on.
    for (const std::size_t desde = i; i < rejillas.size() && (p.html.size() < kBytesPorPagina || i == desde); ++i) {
      e.rejilla(rejillas[i]);
      // Only grids in the second part or later are noted; the first part is what Enlace falls back
      // to.
      if (!partes.empty()) reparto.emplace(rejillas[i].titular.codigo, p.nombre);
    }
    if (i < rejillas.size()) {
      // Named now with the number the next turn will give it, partes.size() + 1 once this part is
      // pushed.
      const std::string siguiente = nombreDeParte(tipo, partes.size() + 2);
      e << "<p class=\"nav\">Sigue en <a href=\"" << siguiente.c_str() << "\">" << siguiente.c_str()
        << "</a>.</p>\n";
    }
    e << "</body>\n</html>\n";
    partes.push_back(std::move(p));
  } while (i < rejillas.size());
  return partes;
}

}  // namespace

std::string escaparHtml(std::string_view texto) {
  std::string o;
  // The result is at least as long as the input.
  o.reserve(texto.size());
  escapar(o, texto);
  return o;
}

std::string paginaDeRejillas(TipoRejilla tipo) {
  switch (tipo) {
    case TipoRejilla::Grupo: return "grupos.html";
    case TipoRejilla::Profesor: return "profesores.html";
    case TipoRejilla::Aula: return "aulas.html";
  }
  return {};
}

std::string anclaRejilla(TipoRejilla tipo, std::string_view codigo) {
  static const char* const hex = "0123456789ABCDEF";
  // The prefix keeps a group, a teacher and a room sharing a code apart.
  std::string a = tipo == TipoRejilla::Grupo ? "g-" : tipo == TipoRejilla::Profesor ? "p-" : "a-";
  for (char ch : codigo) {
    const unsigned char c = static_cast<unsigned char>(ch);
    // Letters, digits and '-' pass; any other byte, '_' included, becomes '_' and two hex digits,
    // so different codes give different anchors: "1 A" becomes "g-1_20A".
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-') {
      a += ch;
    } else {
      a += '_';
      a += hex[c >> 4];
      a += hex[c & 15];
    }
  }
  return a;
}

std::vector<Pagina> paginasHorario(const DatosHorario& datos, const HorarioSemanal& horario) {
  // Slot 0 is kept for the index, written last but listed first.
  std::vector<Pagina> paginas(1);
  // One map per kind, filled while the grid pages are built and read by the index's links.
  Reparto reparto[3];
  for (const auto& [tipo, lista] : {std::pair{TipoRejilla::Grupo, &horario.grupos},
                                    std::pair{TipoRejilla::Profesor, &horario.profesores},
                                    std::pair{TipoRejilla::Aula, &horario.aulas}}) {
    // Each kind's parts are appended in group, teacher, room order.
    for (Pagina& p : paginasDeTipo(datos, *lista, tipo, reparto[static_cast<int>(tipo)]))
      paginas.push_back(std::move(p));
  }
  // The index last, once every grid's page is known; it goes first all the same.
  Pagina& indice = paginas.front();
  indice.nombre = "index.html";
  // A fixed base plus about 300 bytes per warning row and per link, counted over whole lists even
  // though the index writes only the first rows of each warning list.
  indice.html.reserve(32768 + 300 * (horario.conflictos.size() + datos.cargasIncompletas.size() +
                                     horario.fueraDeRejilla.size() + datos.descartadas.size() +
                                     horario.grupos.size() + horario.profesores.size() +
                                     horario.aulas.size()));
  // Given the maps, the index's links go to the part that holds each grid.
  Escritor e(datos, indice.html, reparto);
  e.cabecera("Horarios");
  e.indice(horario);
  e << "</body>\n</html>\n";
  return paginas;
}

std::vector<Pagina> paginasHorario(const DatosHorario& datos) {
  // Builds the week's timetable from the data first, then writes its pages.
  return paginasHorario(datos, construirHorario(datos));
}

fs::path escribirPaginasHorario(const fs::path& carpeta, const DatosHorario& datos,
                                SistemaArchivos& archivos) {
  // The folder is made before any page is saved in it.
  archivos.crearCarpeta(carpeta);
  for (const Pagina& p : paginasHorario(datos)) {
    // Each page is saved as a whole, index first.
    archivos.guardarAtomico(carpeta / p.nombre, p.html);
  }
  // The index's path, the page to open first.
  return carpeta / "index.html";
}

}  // namespace tov

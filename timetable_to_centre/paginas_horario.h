// The solved week as printable web pages: an index with the run's warnings and links, and
// one page of grids each for groups, teachers and rooms. The pages need nothing else (the
// style is inline, no network) and print one grid per A4 landscape sheet, readable in black
// and white.
#pragma once
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "timetable_to_centre/horario_semanal.h"

namespace tov {

struct Pagina {
  std::string nombre;  // file name: index.html, grupos.html (grupos-2.html...), profesores.html, aulas.html
  std::string html;    // UTF-8
};

// Rows each warning list of the index shows at most; the rest are marked in the grids.
inline constexpr std::size_t kFilasPorLista = 1000;

// A page of grids is closed once it passes this size, and the next grids go to the next part
// (grupos-2.html, grupos-3.html...): a browser lays a few MB out at once, tens take seconds.
inline constexpr std::size_t kBytesPorPagina = 2 * 1000 * 1000;

// The pages, index first, then the grids of groups, teachers and rooms, each kind in as many
// parts as its size asks; from `horario` as construirHorario built it from `datos`. The
// index links every grid in the part that holds it.
std::vector<Pagina> paginasHorario(const DatosHorario& datos, const HorarioSemanal& horario);
// The same, building the grids on the way.
std::vector<Pagina> paginasHorario(const DatosHorario& datos);

class SistemaArchivos;

// Writes the pages into `carpeta` (created when missing), each saved whole; returns the path
// of index.html.
std::filesystem::path escribirPaginasHorario(const std::filesystem::path& carpeta,
                                             const DatosHorario& datos, SistemaArchivos& archivos);

// `texto` with & < > " ' as character references, for text and quoted attribute values.
std::string escaparHtml(std::string_view texto);

// The first page of the grids of one kind, and the anchor of one owner's grid in it: "g-",
// "p-" or "a-" followed by the code with every byte but A-Z a-z 0-9 and '-' written as "_XX"
// (hex), so that any two codes give two anchors and none needs escaping in a link.
std::string paginaDeRejillas(TipoRejilla tipo);
std::string anclaRejilla(TipoRejilla tipo, std::string_view codigo);

}  // namespace tov

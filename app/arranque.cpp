/*
 * Answers the window program's early command-line cases before Qt makes any window: a lone
 * --version or --help (or -h) writes to the output stream and ends with 0, and a display that
 * cannot be reached writes one Spanish line to the error stream and ends with 1. On Linux-like
 * systems the display comes from Qt's -platform and -display options or the environment, and a
 * trial XCB connection decides; on Windows and Apple systems a window is taken as always possible.
 * Nothing returned means the caller goes on to build the window.
 */
#include "app/arranque.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#if !defined(_WIN32) && !defined(__APPLE__)
#include <xcb/xcb.h>
#endif

namespace tov {
namespace {

constexpr char kAyuda[] =
    "Uso: transorvant                          abre la ventana con las dos conversiones\n"
    "     transorvant exportar|importar <ventana>\n"
    "                                          modo anfitrión: la mitad pedida, dentro de la\n"
    "                                          ventana del programa de horarios (su identificador\n"
    "                                          en hexadecimal)\n"
    "     transorvant --version | --help\n"
    "Para convertir sin ventana (scripts, equipos sin pantalla): transorvant-cli --help\n";

constexpr char kSinPantalla[] =
    "transorvant: no hay pantalla donde abrir la ventana%s. Para convertir sin ventana use "
    "transorvant-cli (transorvant-cli --help).\n";

#if !defined(_WIN32) && !defined(__APPLE__)
std::string variable(const char* nombre) {
  const char* v = std::getenv(nombre);
  return v ? v : "";
}

// The value after Qt's own option `-nombre` on the command line, or nothing.
std::string opcionQt(int argc, char** argv, std::string_view nombre) {
  // Stops one short of the last argument so a value always follows the match; the first match
  // wins, and an option given last with no value yields nothing.
  for (int i = 1; i + 1 < argc; ++i)
    if (nombre == argv[i]) return argv[i + 1];
  return {};
}

// Why no window can be opened here ("" when one can). Qt would abort with its own English
// message and status 134 instead.
std::string motivoSinPantalla(int argc, char** argv) {
  std::string plataforma = opcionQt(argc, argv, "-platform");
  if (plataforma.empty()) plataforma = variable("QT_QPA_PLATFORM");
  // rfind at position 0 is a prefix test: "xcb:x" starts with "xcb".
  const auto empieza = [&](std::string_view p) { return plataforma.rfind(p, 0) == 0; };
  // Platforms that need no display of ours (offscreen, vnc...) are Qt's business.
  if (!plataforma.empty() && !empieza("xcb") && !empieza("wayland")) return {};
  // A Wayland session counts as a display unless xcb is asked for.
  if (!variable("WAYLAND_DISPLAY").empty() && !empieza("xcb")) return {};
  std::string pantalla = opcionQt(argc, argv, "-display");
  if (pantalla.empty()) pantalla = variable("DISPLAY");
  if (pantalla.empty()) return " (DISPLAY está vacío)";
  // A failed connection still needs disconnecting; xcb_connection_has_error reports the failure.
  xcb_connection_t* conexion = xcb_connect(pantalla.c_str(), nullptr);
  const bool falla = xcb_connection_has_error(conexion) != 0;
  xcb_disconnect(conexion);
  return falla ? " (no se puede abrir la pantalla " + pantalla + ")" : std::string();
}
#else
// Windows always has its desktop.
std::string motivoSinPantalla(int, char**) { return {}; }
#endif

}  // namespace

std::optional<int> atenderSinVentana(int argc, char** argv, std::ostream& out, std::ostream& err) {
  if (argc == 2 && std::string_view(argv[1]) == "--version") {
    out << "transorvant " << TOV_VERSION << "\n";
    return 0;
  }
  if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    out << kAyuda;
    return 0;
  }
  const std::string motivo = motivoSinPantalla(argc, argv);
  if (motivo.empty()) return std::nullopt;
  // snprintf cuts the line at 511 bytes should the display name be very long.
  char linea[512];
  std::snprintf(linea, sizeof linea, kSinPantalla, motivo.c_str());
  err << linea;
  return 1;
}

}  // namespace tov

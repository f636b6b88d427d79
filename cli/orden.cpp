#include "cli/orden.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

#include "base/carpeta_trabajo.h"
#include "base/errores.h"
#include "base/estado_programa.h"
#include "base/plataforma.h"
#include "centre_to_timetable/bexportar.h"
#include "cli/interfaz_consola.h"
#include "cli/json.h"
#include "timetable_to_centre/bimportar.h"
#include "timetable_to_centre/exportacion_solucion.h"

namespace fs = std::filesystem;

namespace tov {
namespace {

constexpr const char* kAyuda =
    "Uso:\n"
    "  transorvant-cli exportar FICHERO.xml [--carpeta DIR] [--comprobar] [--json]\n"
    "      Convierte el documento XML de Lumbra-Zetra en las tablas de Orvantis.\n"
    "  transorvant-cli importar FICHERO.xml [--carpeta DIR] [--comprobar] [--json]\n"
    "      Convierte la solución de Orvantis (SOLUC) en un documento XML para Lumbra-Zetra,\n"
    "      escrito junto al documento como ResultadoOrvant<nombre del documento>.\n"
    "\n"
    "Opciones:\n"
    "  --carpeta DIR  carpeta de trabajo (por omisión, la de Orvantis: C:\\XCAMBIO)\n"
    "  --comprobar    ensayo: lo hace todo en una carpeta temporal, muestra el informe\n"
    "                 y no cambia nada en la carpeta de trabajo ni junto al documento\n"
    "  --json         responde con un único objeto JSON\n"
    "  --help         muestra esta ayuda\n"
    "\n"
    "Estado de salida: 0 completado, 1 error, 2 uso incorrecto, 3 no hay entrada.\n";

struct Opciones {
  std::string orden;
  fs::path fichero;
  fs::path carpeta;
  bool comprobar = false;
  bool json = false;
};

// A folder of our own outside the work folder, removed with what it holds.
class CarpetaEnsayo {
 public:
  CarpetaEnsayo() {
    std::error_code ec;
    ruta_ = os::createTempFolder("transorvant-", ec);
    if (ec) throw ErrorArchivo("No se puede crear una carpeta temporal: " + ec.message());
  }
  ~CarpetaEnsayo() {
    std::error_code ec;
    fs::remove_all(ruta_, ec);
  }
  const fs::path& ruta() const { return ruta_; }

 private:
  fs::path ruta_;
};

std::optional<Opciones> leerOpciones(const std::vector<std::string>& args, std::string& fallo) {
  Opciones o;
  if (args.empty()) {
    fallo = "Falta la orden (exportar o importar).";
    return std::nullopt;
  }
  o.orden = args[0];
  if (o.orden != "exportar" && o.orden != "importar") {
    fallo = "Orden desconocida: " + o.orden;
    return std::nullopt;
  }
  bool conCarpeta = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--comprobar") {
      o.comprobar = true;
    } else if (a == "--json") {
      o.json = true;
    } else if (a == "--carpeta") {
      if (i + 1 >= args.size()) {
        fallo = "Falta la carpeta después de --carpeta.";
        return std::nullopt;
      }
      o.carpeta = os::pathFromUtf8(args[++i]);
      conCarpeta = true;
    } else if (a.rfind("--", 0) == 0) {
      fallo = "Opción desconocida: " + a;
      return std::nullopt;
    } else if (o.fichero.empty()) {
      o.fichero = os::pathFromUtf8(a);
    } else {
      fallo = "Sobra el argumento: " + a;
      return std::nullopt;
    }
  }
  if (o.fichero.empty()) {
    fallo = "Falta el fichero XML.";
    return std::nullopt;
  }
  if (!conCarpeta) o.carpeta = carpetaTrabajoPorDefecto();
  return o;
}

void escribirJson(std::ostream& out, const std::string& resultado, const Opciones& o,
                  const Informe* informe, const std::string& mensaje) {
  out << "{\"resultado\":" << json::cadena(resultado)
      << ",\"carpeta\":" << json::cadena(os::pathToUtf8(o.carpeta));
  if (o.comprobar) out << ",\"comprobacion\":true";
  if (!mensaje.empty()) out << ",\"mensaje\":" << json::cadena(mensaje);
  if (informe) {
    out << ",\"tablas\":{";
    bool primera = true;
    for (const auto& [tabla, filas] : informe->tablas()) {
      out << (primera ? "" : ",") << json::cadena(tabla) << ":" << filas;
      primera = false;
    }
    out << "},\"avisos\":[";
    primera = true;
    for (const auto& a : informe->avisos()) {
      out << (primera ? "" : ",") << "{\"tipo\":" << json::cadena(a.tipo)
          << ",\"mensaje\":" << json::cadena(a.mensaje);
      if (a.linea > 0) out << ",\"linea\":" << a.linea;
      out << "}";
      primera = false;
    }
    out << "]";
  }
  out << "}\n";
}

// Both orders run the window's entry: a dry run gives it a folder of its own, as the work
// folder of exportar or as the place of importar's result.
ResultadoEjecucion ejecutar(const Opciones& o) {
  EstadoPrograma estado;
  estado.FicheroXML = o.fichero;
  estado.carpetaTrabajo = o.carpeta;
  InterfazConsola consola;
  if (!o.comprobar)
    return o.orden == "exportar" ? BExportarClick(estado, consola) : BImportarClick(estado, consola);
  CarpetaEnsayo ensayo;
  if (o.orden == "exportar") {
    estado.carpetaTrabajo = ensayo.ruta();
    return BExportarClick(estado, consola);
  }
  return BImportarClick(estado, consola, ensayo.ruta() / rutaResultado(o.fichero).filename());
}

}  // namespace

int ejecutarOrden(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  for (const auto& a : args) {
    if (a == "--help" || a == "-h") {
      out << kAyuda;
      return kCompletado;
    }
  }
  std::string fallo;
  auto opciones = leerOpciones(args, fallo);
  if (!opciones) {
    err << fallo << "\n\n" << kAyuda;
    return kUso;
  }
  const Opciones& o = *opciones;
  try {
    const ResultadoEjecucion r = ejecutar(o);
    if (!r.completado) {
      err << r.mensaje << ": " << os::pathToUtf8(o.fichero) << "\n";
      if (o.json) escribirJson(out, "sin_entrada", o, nullptr, r.mensaje);
      return kSinEntrada;
    }
    if (o.json) {
      escribirJson(out, "finalizado", o, &r.informe, "");
    } else {
      out << r.informe.texto();
      out << (o.comprobar ? "Comprobación finalizada: no se ha cambiado nada.\n"
                          : "Proceso finalizado\n");
    }
    return kCompletado;
  } catch (const std::exception& e) {
    err << e.what() << "\n";
    if (o.json) escribirJson(out, "error", o, nullptr, e.what());
    return kError;
  }
}

}  // namespace tov

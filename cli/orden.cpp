/*
 * Turns the command-line words into checked options, then either lists one dBase table or runs the
 * export or import conversion, for a dry run in a temporary folder of its own. ejecutarOrden first
 * scans for help and version, then has leerOpciones parse the words and makes the paths absolute.
 * It refuses a report path that would collide with the run's files, then runs the conversion,
 * saves the report and prints the outcome. The outcome is written as text, or as one JSON object
 * per answer built by escribirJson, and each outcome maps to one SalidaCli exit status.
 */
#include "cli/orden.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

#include "base/carpeta_trabajo.h"
#include "base/errores.h"
#include "base/plataforma.h"
#include "base/sistema_archivos.h"
#include "base/texto_ascii.h"
#include "centre_to_timetable/bexportar.h"
#include "cli/json.h"
#include "cli/listado_tabla.h"
#include "formats/dbase_listado.h"
#include "timetable_to_centre/bimportar.h"
#include "timetable_to_centre/exportacion_solucion.h"

namespace fs = std::filesystem;

namespace tov {
namespace {

// The default work folder is put into the text when it is built, so the help shows the folder this
// machine would really use.
std::string ayuda() {
  return "Uso:\n"
         "  transorvant-cli exportar FICHERO.xml [opciones]\n"
         "      Convierte el documento XML de Lumbra-Zetra en las tablas de Orvantis.\n"
         "  transorvant-cli importar FICHERO.xml [opciones]\n"
         "      Convierte la solución de Orvantis (SOLUC) en un documento XML para Lumbra-Zetra,\n"
         "      escrito junto al documento como ResultadoOrvant<nombre del documento>.\n"
         "  transorvant-cli tabla FICHERO.DBF [--csv | --json]\n"
         "      Muestra una tabla dBase de nivel III, IV, 5 o 7 (las de la carpeta de trabajo, por\n"
         "      ejemplo): su nivel, sus campos (nombre, tipo, ancho y decimales) y sus filas, con\n"
         "      el texto en UTF-8. Solo lee: no cambia la tabla ni su índice .MDX, y Orvantis puede\n"
         "      tenerla abierta a la vez, salvo en uso exclusivo. Las filas borradas no se muestran,\n"
         "      como no las lee la conversión. Fechas como AAAA-MM-DD, fecha y hora como\n"
         "      AAAA-MM-DD HH:MM:SS, lógicos como T o F; un memo (M, B, G) como (memo), porque su\n"
         "      texto está en el archivo .DBT, que no se lee; un valor que no es de su tipo como\n"
         "      (no válido: lo que hay); un campo de tipo desconocido como sus bytes en\n"
         "      hexadecimal (0x...).\n"
         "\n"
         "Opciones:\n"
         "  --carpeta DIR      carpeta de trabajo (por omisión, la de Orvantis:\n"
         "                     " + os::pathToUtf8(carpetaTrabajoPorDefecto()) + ")\n"
         "  --comprobar        ensayo: lo hace todo en una carpeta temporal, muestra el informe\n"
         "                     y no cambia nada en la carpeta de trabajo ni junto al documento\n"
         "                     (exportar: dice qué cambiaría en las tablas de la carpeta)\n"
         "  --informe FICHERO  guarda el informe completo (texto UTF-8) en FICHERO\n"
         "  --estricto         termina con estado 4 si algún dato no se ha escrito\n"
         "  --horario CARPETA  (importar) escribe en CARPETA el horario resuelto como páginas\n"
         "                     web: index.html, grupos.html, profesores.html y aulas.html\n"
         "  --json             responde con un único objeto JSON (con tabla: archivo, nivel,\n"
         "                     version, borradas, campos y filas, una lista de valores por fila)\n"
         "  --csv              (tabla) una línea con los nombres de los campos y una por fila\n"
         "                     (RFC 4180, UTF-8); un texto que empieza por =, +, -, @, tabulador\n"
         "                     o retorno de carro lleva delante un apóstrofo (') para que una\n"
         "                     hoja de cálculo no lo tome por una fórmula\n"
         "  --version          muestra la versión\n"
         "  --help             muestra esta ayuda\n"
         "\n"
         "Estado de salida: 0 completado, 1 error, 2 uso incorrecto, 3 no hay entrada (falta el\n"
         "documento o una tabla que la conversión necesita), 4 completado con datos no escritos\n"
         "(solo con --estricto), 5 en uso por otra conversión u otro programa (inténtelo más tarde).\n";
}

// Filled only by leerOpciones. An empty informe or horario means the option was not given. For
// tabla, carpeta stays empty, because that order returns before the default folder is set.
struct Opciones {
  std::string orden;
  fs::path fichero;
  fs::path carpeta;
  fs::path informe;
  fs::path horario;
  bool comprobar = false;
  bool json = false;
  bool csv = false;
  bool estricto = false;
};

// A folder of our own outside the work folder, removed with what it holds.
class CarpetaEnsayo {
 public:
  // Throws so that a dry run never starts without its own folder; ejecutarOrden's last handler
  // turns this into status 1 when ErrorArchivo is a std::exception.
  CarpetaEnsayo() {
    std::error_code ec;
    ruta_ = os::createTempFolder("transorvant-", ec);
    if (ec) throw ErrorArchivo("No se puede crear una carpeta temporal: " + ec.message());
  }
  // Uses the error_code overload so that the destructor never throws; a folder that cannot be
  // removed is left behind without a word.
  ~CarpetaEnsayo() {
    std::error_code ec;
    fs::remove_all(ruta_, ec);
  }
  const fs::path& ruta() const { return ruta_; }

 private:
  fs::path ruta_;
};

// Returns nullopt with fallo set to one sentence for the first problem found. For example,
// "exportar doc.xml --json --json" stops at the second word with "Opción repetida: --json". The
// order word is taken in any letter case, but options must match exactly.
std::optional<Opciones> leerOpciones(const std::vector<std::string>& args, std::string& fallo) {
  Opciones o;
  if (args.empty()) {
    fallo = "Falta la orden (exportar, importar o tabla).";
    return std::nullopt;
  }
  // In any letter case, as host mode takes its mode word.
  o.orden = asciiLowercase(args[0]);
  if (o.orden != "exportar" && o.orden != "importar" && o.orden != "tabla") {
    fallo = "Orden desconocida: " + args[0];
    return std::nullopt;
  }
  // Every word starting with "--" seen so far: used to reject repeats and, for tabla, any option
  // other than --csv and --json.
  std::vector<std::string> vistas;
  bool conCarpeta = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.rfind("--", 0) == 0) {
      if (std::find(vistas.begin(), vistas.end(), a) != vistas.end()) {
        fallo = "Opción repetida: " + a;
        return std::nullopt;
      }
      vistas.push_back(a);
    }
    // Consumes the next word as the option's value by advancing i, whatever it looks like. So
    // "--informe --json" sets informe to a path named "--json" and does not turn on JSON.
    const auto valor = [&](fs::path& destino) {
      if (i + 1 >= args.size()) {
        fallo = "Falta el valor después de " + a + ".";
        return false;
      }
      destino = os::pathFromUtf8(args[++i]);
      return true;
    };
    if (a == "--comprobar") {
      o.comprobar = true;
    } else if (a == "--json") {
      o.json = true;
    } else if (a == "--csv") {
      o.csv = true;
    } else if (a == "--estricto") {
      o.estricto = true;
    } else if (a == "--carpeta") {
      if (!valor(o.carpeta)) return std::nullopt;
      conCarpeta = true;
    } else if (a == "--informe") {
      if (!valor(o.informe)) return std::nullopt;
    } else if (a == "--horario") {
      if (!valor(o.horario)) return std::nullopt;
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
    fallo = o.orden == "tabla" ? "Falta el fichero de la tabla." : "Falta el fichero XML.";
    return std::nullopt;
  }
  if (o.orden == "tabla") {
    // Only the output's shape applies: the table is read where it is, nothing is written.
    for (const std::string& v : vistas) {
      // Checked on the words as written, so "tabla x.dbf --carpeta D" is refused even though its
      // value was already read.
      if (v != "--csv" && v != "--json") {
        fallo = "La opción " + v + " no sirve con tabla.";
        return std::nullopt;
      }
    }
    if (o.csv && o.json) {
      fallo = "Las opciones --csv y --json no se pueden usar juntas.";
      return std::nullopt;
    }
    return o;
  }
  // Checked after the tabla branch has returned, so it only concerns exportar and importar.
  if (o.csv) {
    fallo = "La opción --csv solo sirve con tabla.";
    return std::nullopt;
  }
  if (!o.horario.empty() && o.orden != "importar") {
    fallo = "La opción --horario solo sirve con importar.";
    return std::nullopt;
  }
  // The default folder is set only when --carpeta was absent, so an explicit folder is never
  // replaced.
  if (!conCarpeta) o.carpeta = carpetaTrabajoPorDefecto();
  return o;
}

// The JSON keys for each report level; the empty view is only reached for a value outside the four
// listed.
std::string_view claveNivel(Nivel nivel) {
  switch (nivel) {
    case Nivel::NoEscritos: return "no_escritos";
    case Nivel::Cambiados: return "cambiados";
    case Nivel::Comprobaciones: return "comprobaciones";
    case Nivel::Rutina: return "rutina";
  }
  return {};
}

// Writes "clave":[…] with one object per row. The "campos" list, holding each field's before and
// after values, is left out for a row that has no field entries.
void escribirFilas(std::ostream& out, const char* clave, const std::vector<FilaCambiada>& filas) {
  out << json::cadena(clave) << ":[";
  for (std::size_t i = 0; i < filas.size(); ++i) {
    const FilaCambiada& f = filas[i];
    out << (i ? "," : "") << "{\"codigo\":" << json::cadena(f.codigo)
        << ",\"nombre\":" << json::cadena(f.nombre);
    if (!f.campos.empty()) {
      out << ",\"campos\":[";
      for (std::size_t k = 0; k < f.campos.size(); ++k)
        out << (k ? "," : "") << "{\"campo\":" << json::cadena(f.campos[k].campo)
            << ",\"antes\":" << json::cadena(f.campos[k].antes)
            << ",\"despues\":" << json::cadena(f.campos[k].despues) << "}";
      out << "]";
    }
    out << "}";
  }
  out << "]";
}

// "cambios": whether there was anything to compare with, then per table its rows added,
// removed and changed, and the old tables that could not be read.
void escribirCambios(std::ostream& out, const Cambios& c) {
  // primera_exportacion is true only in the PrimeraExportacion state.
  const bool primera = c.estado == Cambios::Estado::PrimeraExportacion;
  out << ",\"cambios\":{\"primera_exportacion\":" << (primera ? "true" : "false")
      << ",\"resumen\":" << json::cadena(c.resumen()) << ",\"tablas\":{";
  for (std::size_t i = 0; i < c.tablas.size(); ++i) {
    const CambiosTabla& t = c.tablas[i];
    out << (i ? "," : "") << json::cadena(t.clave) << ":{\"tabla\":" << json::cadena(t.tabla) << ",";
    escribirFilas(out, "nuevos", t.nuevas);
    out << ",";
    escribirFilas(out, "quitados", t.quitadas);
    out << ",";
    escribirFilas(out, "cambiados", t.cambiadas);
    out << "}";
  }
  // Tables whose earlier version could not be read are listed with their reason under
  // "no_comparadas", apart from the compared ones.
  out << "},\"no_comparadas\":[";
  for (std::size_t i = 0; i < c.ilegibles.size(); ++i)
    out << (i ? "," : "") << "{\"tabla\":" << json::cadena(c.ilegibles[i].tabla)
        << ",\"mensaje\":" << json::cadena(c.ilegibles[i].motivo) << "}";
  out << "]}";
}

// Writes one whole object ending in a newline. r is null for failures that have no result. "falta"
// appears only for an incomplete result, and tables, warnings and changes only for a completed
// one. resultado_xml is left out in a dry run because the result lies in the temporary folder,
// which is removed by then.
void escribirJson(std::ostream& out, const std::string& resultado, const Opciones& o,
                  const ResultadoEjecucion* r, const std::string& mensaje) {
  out << "{\"resultado\":" << json::cadena(resultado)
      << ",\"carpeta\":" << json::cadena(os::pathToUtf8(o.carpeta));
  if (o.comprobar) out << ",\"comprobacion\":true";
  if (!mensaje.empty()) out << ",\"mensaje\":" << json::cadena(mensaje);
  if (r && !r->completado) out << ",\"falta\":" << json::cadena(os::pathToUtf8(r->entrada));
  if (r && r->completado) {
    if (!r->salida.empty() && !o.comprobar)
      out << ",\"resultado_xml\":" << json::cadena(os::pathToUtf8(r->salida));
    if (!r->horario.empty()) out << ",\"horario\":" << json::cadena(os::pathToUtf8(r->horario));
    const Informe& informe = r->informe;
    out << ",\"tablas\":{";
    bool primera = true;
    // Each table's key mapped to the row count that the report gives for it.
    for (const auto& [tabla, filas] : informe.tablas()) {
      out << (primera ? "" : ",") << json::cadena(informe.claveTabla(tabla)) << ":" << filas;
      primera = false;
    }
    out << "},\"avisos\":[";
    primera = true;
    std::string frase;  // one buffer for every entry's sentence
    for (const auto& a : informe.avisos()) {
      frase.clear();
      a.anadirMensaje(frase);
      out << (primera ? "" : ",") << "{\"nivel\":" << json::cadena(claveNivel(a.nivel()))
          << ",\"tipo\":" << json::cadena(a.tipo) << ",\"mensaje\":" << json::cadena(frase);
      // Line and row are written only when positive, so a warning without a place has neither key.
      if (a.linea > 0) out << ",\"linea\":" << a.linea;
      if (a.fila > 0) out << ",\"fila\":" << a.fila;
      out << "}";
      primera = false;
    }
    out << "]";
    // "cambios" appears only when the run compared against earlier tables at all.
    if (r->cambios.estado != Cambios::Estado::SinComparar) escribirCambios(out, r->cambios);
  }
  out << "}\n";
}

// A report path that would overwrite what the run reads or writes, or that cannot be written:
// refused before anything is done. Empty when it may be used.
std::string fallaInforme(const Opciones& o) {
  // Both paths are resolved before comparing, so another spelling of the same file is still
  // caught. The checks run in order and the first refusal wins: for example, a report under the
  // work folder is refused before the folder's existence is even looked at.
  const fs::path informe = os::resolvedPath(o.informe);
  const std::string nombre = os::pathToUtf8(o.informe);
  if (os::pathWithin(informe, os::resolvedPath(o.fichero)))
    return "El informe no puede guardarse sobre el documento que se convierte: " + nombre;
  // Only importar writes a result document next to the input, so only then can the report collide
  // with it.
  if (o.orden == "importar" && os::pathWithin(informe, os::resolvedPath(rutaResultado(o.fichero))))
    return "El informe no puede guardarse sobre el documento de resultado: " + nombre;
  if (os::pathWithin(informe, os::resolvedPath(o.carpeta)))
    return "El informe no puede guardarse en la carpeta de trabajo ni dentro de ella: " + nombre;
  if (!o.horario.empty() && os::pathWithin(informe, os::resolvedPath(o.horario)))
    return "El informe no puede guardarse en la carpeta de las páginas del horario: " + nombre;
  std::error_code ec;
  // The error_code overloads make a failing check read as "not a folder" instead of throwing.
  if (fs::is_directory(informe, ec)) return "El informe no puede guardarse en " + nombre + ": es una carpeta";
  const fs::path carpeta = informe.parent_path();
  if (!fs::is_directory(carpeta, ec))
    return "El informe no puede guardarse en " + nombre + ": no existe la carpeta " + os::pathToUtf8(carpeta);
  // A trial write in the target folder, so that a report that cannot be saved is refused before
  // the conversion changes anything.
  if (std::error_code e = probarEscritura(carpeta))
    return "El informe no puede guardarse en " + nombre + ": " + e.message();
  return {};
}

// Both orders call the core's run with the document and folder given: a dry run gives it a
// folder of its own, as the work folder of exportar or as the place of importar's result.
ResultadoEjecucion ejecutar(const Opciones& o) {
  if (o.orden == "exportar") {
    SolicitudExportar solicitud{o.fichero, o.carpeta};
    if (!o.comprobar) return exportar(solicitud);
    // The temporary folder lives only until this function returns, so any path into it in the
    // result no longer exists afterwards. The printers therefore skip the written document in a
    // dry run.
    CarpetaEnsayo ensayo;
    solicitud.carpetaTrabajo = ensayo.ruta();
    // The preview of what the export would change: the real folder's tables, only read.
    solicitud.tablasAnteriores = o.carpeta;
    return exportar(solicitud);
  }
  // horario is passed through in a dry run as well, so the web pages are still written to the
  // folder given. The final message accounts for this.
  SolicitudImportar solicitud{o.fichero, o.carpeta, {}, o.horario};
  if (!o.comprobar) return importar(solicitud);
  CarpetaEnsayo ensayo;
  // The result gets the same file name that rutaResultado gives, but inside the temporary folder
  // instead of next to the document.
  solicitud.salida = ensayo.ruta() / rutaResultado(o.fichero).filename();
  return importar(solicitud);
}

// A missing table is "no input" (3), as a missing document is; any other failure is an error.
int ordenTabla(const Opciones& o, std::ostream& out, std::ostream& err) {
  // Only opens and lists the table, so it ignores the work folder, report and strict options,
  // which leerOpciones already refused for tabla.
  try {
    const dbase::DbfListing tabla = dbase::DbfListing::open(o.fichero);
    escribirTabla(tabla, o.json ? FormatoTabla::Json : o.csv ? FormatoTabla::Csv : FormatoTabla::Texto,
                  out);
    return kCompletado;
  } catch (const std::exception& e) {
    std::error_code ec;
    // Whether the file is missing is decided after the failure, by looking at the disk, so a
    // missing table gives 3 whatever the thrown message says.
    const bool falta = !fs::exists(o.fichero, ec);
    // ErrorEnUso comes from the table's lock when another holder's lock conflicts, and gives
    // status 5.
    const bool enUso = dynamic_cast<const ErrorEnUso*>(&e) != nullptr;
    err << e.what() << "\n";
    if (o.json)
      out << "{\"resultado\":" << json::cadena(falta ? "sin_entrada" : enUso ? "en_uso" : "error")
          << ",\"archivo\":" << json::cadena(os::pathToUtf8(o.fichero))
          << ",\"mensaje\":" << json::cadena(e.what()) << "}\n";
    return falta ? kSinEntrada : enUso ? kEnUso : kError;
  }
}

}  // namespace

int ejecutarOrden(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // Scanned before any parsing and in any position, so "exportar --nada --help" still prints the
  // help and returns 0.
  for (const auto& a : args) {
    if (a == "--help" || a == "-h") {
      out << ayuda();
      return kCompletado;
    }
    if (a == "--version") {
      out << "transorvant-cli " << TOV_VERSION << "\n";
      return kCompletado;
    }
  }
  // One line that says what is wrong; with --json also one object on standard output.
  const bool conJson = std::find(args.begin(), args.end(), "--json") != args.end();
  const auto usoIncorrecto = [&](const std::string& fallo) {
    err << fallo << " Más información: transorvant-cli --help\n";
    if (conJson)
      out << "{\"resultado\":\"uso\",\"mensaje\":" << json::cadena(fallo) << "}\n";
    return kUso;
  };
  std::string fallo;
  auto opciones = leerOpciones(args, fallo);
  if (!opciones) return usoIncorrecto(fallo);
  Opciones& o = *opciones;
  // Every path printed or put in JSON is absolute: a script reading the answer need not know
  // the folder the command ran in.
  o.fichero = os::absolutePath(o.fichero);
  // Returns before carpeta is made absolute, since tabla never uses it.
  if (o.orden == "tabla") return ordenTabla(o, out, err);
  o.carpeta = os::absolutePath(o.carpeta);
  if (!o.informe.empty()) o.informe = os::absolutePath(o.informe);
  if (!o.horario.empty()) o.horario = os::absolutePath(o.horario);
  // Runs after the paths are absolute and before any conversion; a refused report path is a usage
  // error with status 2.
  if (!o.informe.empty())
    if (const std::string f = fallaInforme(o); !f.empty()) return usoIncorrecto(f);
  try {
    ResultadoEjecucion r = ejecutar(o);
    if (!r.completado) {
      // The window's sentence as it stands, and the missing file in a sentence of its own.
      err << r.mensaje << (r.mensaje.empty() || r.mensaje.back() == '.' ? "" : ".")
          << " Falta el archivo " << os::pathToUtf8(r.entrada) << "\n";
      if (o.json) escribirJson(out, "sin_entrada", o, &r, r.mensaje);
      return kSinEntrada;
    }
    // The conversion is done: a report that cannot be saved is told, and changes nothing else.
    bool informeGuardado = false;
    if (!o.informe.empty()) {
      try {
        // Saved after the conversion so that it holds the full text. A failure only adds an
        // informe_no_escrito warning to r.informe before printing, so the warning appears in the
        // output and the status is not changed by it.
        SistemaArchivos::real().guardarAtomico(o.informe, r.textoInformeCompleto());
        informeGuardado = true;
      } catch (const std::exception& e) {
        r.informe.avisar("informe_no_escrito", std::string("El informe no se ha guardado: ") + e.what());
      }
    }
    if (o.json) {
      escribirJson(out, "finalizado", o, &r, "");
    } else {
      out << r.textoInforme() << "\n";
      out << "Carpeta de trabajo: " << os::pathToUtf8(o.carpeta) << "\n";
      if (!o.comprobar && !r.salida.empty())
        out << "Documento escrito: " << os::pathToUtf8(r.salida) << "\n";
      if (informeGuardado) out << "Informe guardado en: " << os::pathToUtf8(o.informe) << "\n";
      if (!r.horario.empty()) out << "Horario: " << os::pathToUtf8(r.horario) << "\n";
      // A dry run ends by naming exactly what it did write outside the work folder: nothing, the
      // report, the pages, or both.
      if (!o.comprobar)
        out << "Proceso finalizado\n";
      else if (!informeGuardado && r.horario.empty())
        out << "Comprobación finalizada: no se ha cambiado nada.\n";
      else
        out << "Comprobación finalizada: la carpeta de trabajo y el documento no se han cambiado; "
            << (informeGuardado && !r.horario.empty() ? "solo se han escrito el informe y las páginas del horario"
                : informeGuardado                     ? "solo se ha escrito el informe"
                                                      : "solo se han escrito las páginas del horario")
            << ".\n";
    }
    // Counts the entries at the NoEscritos level; a positive count gives 4 only with --estricto,
    // and otherwise 0.
    const bool faltanDatos = r.informe.cuentas()[static_cast<std::size_t>(Nivel::NoEscritos)] > 0;
    return o.estricto && faltanDatos ? kDatosNoEscritos : kCompletado;
  } catch (const ErrorFaltaTabla& e) {
    err << e.what() << "\n";
    if (o.json) {
      ResultadoEjecucion falta;
      falta.entrada = os::pathFromUtf8(e.ruta());
      escribirJson(out, "sin_entrada", o, &falta, e.what());
    }
    return kSinEntrada;
  } catch (const ErrorEnUso& e) {
    err << e.what() << "\n";
    if (o.json) escribirJson(out, "en_uso", o, nullptr, e.what());
    return kEnUso;
  } catch (const std::exception& e) {
    err << e.what() << "\n";
    if (o.json) escribirJson(out, "error", o, nullptr, e.what());
    return kError;
  }
}

}  // namespace tov

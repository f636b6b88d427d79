#include "base/sustitucion_tablas.h"

#include <algorithm>
#include <fstream>
#include <system_error>

#include "base/errores.h"
#include "base/informe.h"
#include "base/plataforma.h"
#include "base/sistema_archivos.h"
#include "base/texto_ascii.h"

namespace fs = std::filesystem;

namespace tov {
namespace {

constexpr const char* kEscenario = ".transorvant";

// The manifest lists, one per line, "A <name>" for an old file that is moved aside and
// "N <name>" for a new file that is put in place, so that recovery can tell a new file
// from an old one that was never moved.
struct Lista {
  std::vector<std::string> antiguos;
  std::vector<std::string> nuevos;

  std::string texto() const {
    std::string t;
    for (const auto& a : antiguos) t += "A " + a + "\n";
    for (const auto& n : nuevos) t += "N " + n + "\n";
    return t;
  }
  // Only lines that name a replaced file are taken; the others are reported, never used.
  static Lista leer(const fs::path& ruta, Informe& informe) {
    Lista l;
    std::ifstream f(ruta, std::ios::binary);
    std::string linea;
    while (std::getline(f, linea)) {
      if (!linea.empty() && linea.back() == '\r') linea.pop_back();
      if (linea.empty()) continue;
      const std::string nombre = linea.size() > 2 ? linea.substr(2) : std::string();
      if ((linea[0] != 'A' && linea[0] != 'N') || linea[1] != ' ' ||
          !SustitucionTablas::esSustituido(nombre)) {
        informe.avisar("recuperacion_ignorada",
                       "La lista de la conversión interrumpida nombra «" + linea +
                           "», que no es una de las tablas: no se ha usado");
        continue;
      }
      (linea[0] == 'A' ? l.antiguos : l.nuevos).push_back(nombre);
    }
    return l;
  }
};

fs::file_status estado(const fs::path& p) {
  std::error_code ec;
  return fs::symlink_status(p, ec);  // of the link itself, never of what it points to
}

bool existe(const fs::path& p) { return fs::exists(estado(p)); }
bool esCarpetaReal(const fs::path& p) { return fs::is_directory(estado(p)); }

bool contiene(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

// Removes a tree without following links: a link is removed as a link, whatever it names.
void borrarArbol(SistemaArchivos& archivos, const fs::path& raiz) {
  if (!existe(raiz)) return;
  if (esCarpetaReal(raiz)) {
    std::vector<fs::path> hijos;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(raiz, ec)) hijos.push_back(e.path());
    for (const auto& h : hijos) borrarArbol(archivos, h);
  }
  archivos.eliminar(raiz);
}

// The entries of `carpeta` that are replaced files, in any letter case, sorted.
std::vector<std::string> sustituidosEn(const fs::path& carpeta) {
  std::vector<std::string> nombres;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(carpeta, ec)) {
    std::string nombre = os::pathToUtf8(e.path().filename());
    if (SustitucionTablas::esSustituido(nombre)) nombres.push_back(std::move(nombre));
  }
  if (ec) throw ErrorArchivo("No se puede leer la carpeta " + os::pathToUtf8(carpeta) + ": " + ec.message());
  std::sort(nombres.begin(), nombres.end());
  return nombres;
}

// Empties the staging folder. The old files go first: anterior/ without hecho would mean
// "put them back".
void limpiar(SistemaArchivos& archivos, const fs::path& escenario) {
  borrarArbol(archivos, escenario / "anterior");
  borrarArbol(archivos, escenario / "nuevo");
  borrarArbol(archivos, escenario / "lista");
  borrarArbol(archivos, escenario / "hecho");
  // What a write killed before its rename left.
  std::vector<fs::path> temporales;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(escenario, ec))
    if (esNombreTemporal(os::pathToUtf8(e.path().filename()))) temporales.push_back(e.path());
  for (const auto& t : temporales) borrarArbol(archivos, t);
  if (fs::is_empty(escenario, ec)) archivos.eliminar(escenario);
}

}  // namespace

const std::vector<std::string>& SustitucionTablas::archivosSustituidos() {
  static const std::vector<std::string> nombres = [] {
    std::vector<std::string> v;
    for (const char* t : {"ASIGNOMT", "PROFT", "AULAT", "GRUPOST", "ASIGT", "DIASHORAST",
                          "COUNTSES", "CURSOST"}) {
      v.push_back(std::string(t) + ".DBF");
      v.push_back(std::string(t) + ".MDX");
    }
    return v;
  }();
  return nombres;
}

bool SustitucionTablas::esSustituido(const std::string& nombre) {
  for (const auto& s : archivosSustituidos())
    if (asciiEqualNoCase(nombre, s)) return true;
  return false;
}

void recuperarCarpetaTrabajo(const fs::path& carpeta, SistemaArchivos& archivos, Informe& informe) {
  const fs::path escenario = carpeta / kEscenario;
  const fs::file_status st = estado(escenario);
  if (!fs::exists(st)) return;
  if (!fs::is_directory(st)) {
    // Our own name taken by a link or a file: removed as such, never followed.
    archivos.eliminar(escenario);
    informe.avisar("escenario_extrano",
                   std::string("En la carpeta de trabajo había ") +
                       (fs::is_symlink(st) ? "un enlace" : "un archivo") +
                       " llamado .transorvant, el nombre de la carpeta propia del convertidor: "
                       "se ha eliminado");
    return;
  }
  const fs::path anterior = escenario / "anterior";
  if (esCarpetaReal(anterior) && !existe(escenario / "hecho")) {
    // Killed before every new file was in place: take the new ones out, put the old back.
    Lista lista = Lista::leer(escenario / "lista", informe);
    for (const auto& n : lista.nuevos) {
      const bool eraAntiguo = contiene(lista.antiguos, n);
      if (!eraAntiguo || existe(anterior / n)) borrarArbol(archivos, carpeta / n);
    }
    for (const auto& a : sustituidosEn(anterior)) archivos.renombrar(anterior / a, carpeta / a);
    archivos.sincronizarCarpeta(carpeta);
  }
  std::error_code ec;
  if (esCarpetaReal(anterior))
    for (const auto& e : fs::directory_iterator(anterior, ec))
      if (!SustitucionTablas::esSustituido(os::pathToUtf8(e.path().filename())))
        informe.avisar("recuperacion_ignorada",
                       "En .transorvant/anterior había «" + os::pathToUtf8(e.path().filename()) +
                           "», que no es una de las tablas: se ha eliminado sin seguirlo");
  limpiar(archivos, escenario);
}

SustitucionTablas::SustitucionTablas(fs::path carpeta, SistemaArchivos& archivos, Informe& informe)
    : carpeta_(std::move(carpeta)),
      escenario_(carpeta_ / kEscenario),
      nuevo_(escenario_ / "nuevo"),
      anterior_(escenario_ / "anterior"),
      archivos_(archivos) {
  recuperarCarpetaTrabajo(carpeta_, archivos_, informe);
  archivos_.crearCarpeta(nuevo_);
}

SustitucionTablas::~SustitucionTablas() {
  if (!confirmado_) borrarEscenario();
}

void SustitucionTablas::borrarEscenario() noexcept {
  try {
    limpiarEscenario();
  } catch (const std::exception&) {
    // What is left is staging only; the next run's recovery removes it.
  }
}

void SustitucionTablas::limpiarEscenario() { limpiar(archivos_, escenario_); }

void SustitucionTablas::confirmar() {
  Lista lista;
  for (const auto& nombre : sustituidosEn(carpeta_)) {
    const fs::path viejo = carpeta_ / nombre;
    const fs::file_status st = estado(viejo);
    // A folder of the user's with a table's name is left alone. A link is moved aside as a
    // link: what it points to is never written.
    if (fs::is_directory(st))
      throw ErrorArchivo("No se puede sustituir " + os::pathToUtf8(viejo) + ": no es un archivo");
    // Indexes too: the host may hold one open (on Windows, not even renamed while held).
    if (!fs::is_symlink(st) && os::fileLockedByOther(viejo))
      throw ErrorEnUso("La tabla " + os::pathToUtf8(viejo) + " está en uso por otro programa");
    lista.antiguos.push_back(nombre);
  }
  lista.nuevos = sustituidosEn(nuevo_);

  std::vector<std::string> movidos, colocados;
  try {
    // Staging's own entries need no flush: the new files' data is on the disk already, and
    // their names count only once they are in the work folder, which is flushed before hecho.
    archivos_.escribir(escenario_ / "lista", lista.texto());
    archivos_.sincronizarCarpeta(escenario_);
    archivos_.crearCarpeta(anterior_);
    for (const auto& a : lista.antiguos) {
      archivos_.renombrar(carpeta_ / a, anterior_ / a);
      movidos.push_back(a);
    }
    for (const auto& n : lista.nuevos) {
      archivos_.renombrar(nuevo_ / n, carpeta_ / n);
      colocados.push_back(n);
    }
    // The new names must be on the disk before hecho says they are.
    archivos_.sincronizarCarpeta(carpeta_);
    archivos_.escribir(escenario_ / "hecho", "");
    archivos_.sincronizarCarpeta(escenario_);
  } catch (const std::exception& e) {
    std::string mensaje = e.what();
    try {
      for (auto it = colocados.rbegin(); it != colocados.rend(); ++it)
        archivos_.eliminar(carpeta_ / *it);
      for (auto it = movidos.rbegin(); it != movidos.rend(); ++it)
        archivos_.renombrar(anterior_ / *it, carpeta_ / *it);
    } catch (const std::exception& deshacer) {
      // Keep the staging folder: the next run's recovery puts the old files back.
      confirmado_ = true;
      throw ErrorArchivo(mensaje + ". No se pudieron devolver las tablas anteriores (" +
                         deshacer.what() + "); se devolverán en la próxima conversión.");
    }
    throw;
  }
  confirmado_ = true;
  // Every new file is in place; a failure from here on only leaves staging, which the next
  // run's recovery removes.
  borrarEscenario();
}

}  // namespace tov

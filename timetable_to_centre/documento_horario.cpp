#include "timetable_to_centre/documento_horario.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "base/errores.h"
#include "base/plataforma.h"
#include "base/sistema_archivos.h"
#include "formats/windows1252.h"

namespace fs = std::filesystem;

namespace tov {
namespace {

// Each actividad on a line of its own inside horario.
constexpr std::string_view kSangriaActividad = "\n    ";

// Each Windows-1252 byte as libxml2's serialiser writes it in an attribute value, in UTF-8
// before the output encoding: the markup characters as entities, the line breaks and the tab
// as character references (so that a reader does not normalise them to blanks), the rest as
// the character itself.
class EscapeAtributo {
 public:
  EscapeAtributo() {
    for (int b = 1; b < 256; ++b) tabla_[b] = windows1252ToUtf8(std::string(1, static_cast<char>(b)));
    tabla_['&'] = "&amp;";
    tabla_['<'] = "&lt;";
    tabla_['>'] = "&gt;";
    tabla_['"'] = "&quot;";
    tabla_['\n'] = "&#10;";
    tabla_['\r'] = "&#13;";
    tabla_['\t'] = "&#9;";
    for (int b = 1; b < 256; ++b) tal_cual_[b] = tabla_[b] == std::string(1, static_cast<char>(b));
  }

  void anadir(std::string& destino, std::string_view valor1252) const {
    // Runs of bytes written as they are go in with one append: codes and times are nearly
    // all such bytes, and a million lines of them are appended on a big school.
    const char* p = valor1252.data();
    const char* const fin = p + valor1252.size();
    while (p != fin) {
      const char* tramo = p;
      while (p != fin && tal_cual_[static_cast<unsigned char>(*p)]) ++p;
      destino.append(tramo, p);
      if (p == fin) return;
      const unsigned char b = static_cast<unsigned char>(*p++);
      // The value is handed to libxml2 as a C string: it ends at a NUL byte.
      if (b == 0) return;
      destino += tabla_[b];
    }
  }

 private:
  std::array<std::string, 256> tabla_;
  std::array<bool, 256> tal_cual_{};  // the bytes tabla_ writes as themselves
};

const EscapeAtributo& escapeAtributo() {
  static const EscapeAtributo escape;
  return escape;
}

}  // namespace

std::string fechaExportacion(std::time_t fecha, std::time_t hora) {
  std::string texto = os::userDateTime(fecha, hora);
  if (texto.empty()) throw Error("No se puede dar formato a la fecha de exportación");
  return texto;
}

std::string fechaExportacionAhora() {
  const std::time_t fecha = std::time(nullptr);
  const std::time_t hora = std::time(nullptr);
  return fechaExportacion(fecha, hora);
}

DocumentoHorario::DocumentoHorario(XmlDocument cargado, std::string_view fechaExportacionUtf8)
    : doc_(std::move(cargado)) {
  // Its root is Centro: a loaded document has been checked for that.
  const XmlNode raiz = doc_.root();
  const std::string archivo = os::pathToUtf8(doc_.file());
  struct Campo {
    const char* nombre;
    std::string CabeceraCentro::*valor;
  };
  for (const Campo& c : {Campo{"Codigo", &CabeceraCentro::Codigo},
                         Campo{"Nombre", &CabeceraCentro::Nombre},
                         Campo{"CursoEscolar", &CabeceraCentro::CursoEscolar},
                         Campo{"Version", &CabeceraCentro::Version}}) {
    if (!raiz.hasAttribute(c.nombre))
      throw ErrorXml("El documento " + archivo + " no tiene el atributo " + c.nombre +
                     " en su elemento raíz Centro (línea " + std::to_string(raiz.line()) + ")");
    cabecera_.*c.valor = raiz.attribute(c.nombre);
  }

  // FechaExportacion is already UTF-8; the header values are Windows-1252.
  const std::string codigo = windows1252ToUtf8(cabecera_.Codigo);
  const std::string nombre = windows1252ToUtf8(cabecera_.Nombre);
  const std::string curso = windows1252ToUtf8(cabecera_.CursoEscolar);
  const std::string version = windows1252ToUtf8(cabecera_.Version);
  const XmlDocument::Attribute atributos[] = {{"Codigo", codigo},
                                              {"Nombre", nombre},
                                              {"CursoEscolar", curso},
                                              {"FechaExportacion", fechaExportacionUtf8},
                                              {"Version", version}};
  doc_.replaceRoot("Centro", atributos, "horario");
}

namespace {
// The lines leave for the file in blocks of about this size: large enough to be written in a
// few calls, small enough that a big timetable's lines are never all in memory.
constexpr std::size_t kBloque = 1 << 20;
}  // namespace

void DocumentoHorario::reservar(std::size_t actividades) {
  // A typical actividad line; a block and its last line when the lines are written as they come.
  constexpr std::size_t kBytesPorActividad = 192;
  lineas_.reserve(std::min(actividades * kBytesPorActividad, kBloque + 64 * 1024));
}

void DocumentoHorario::agregarActividad(const Actividad& a) {
  const EscapeAtributo& escape = escapeAtributo();
  using namespace std::string_view_literals;
  lineas_ += kSangriaActividad;
  lineas_ += "<actividad"sv;
  for (const auto& [nombre, valor] : {std::pair<std::string_view, const std::string*>{" tipo=\"", &a.tipo},
                                      {" codigoProfesor=\"", &a.codigoProfesor},
                                      {" codigoGrupo=\"", &a.codigoGrupo},
                                      {" codigoMateria=\"", &a.codigoMateria},
                                      {" codigoAula=\"", &a.codigoAula},
                                      {" dia=\"", &a.dia},
                                      {" HoraInicio=\"", &a.HoraInicio},
                                      {" HoraFin=\"", &a.HoraFin}}) {
    lineas_ += nombre;
    escape.anadir(lineas_, *valor);
    lineas_ += '"';
  }
  lineas_ += "/>"sv;
  ++actividades_;
  if (salida_ && lineas_.size() >= kBloque) vaciar();
}

std::string DocumentoHorario::serializar() const { return doc_.serialize(lineas_); }

void DocumentoHorario::guardar(const fs::path& destino, SistemaArchivos& archivos) const {
  archivos.guardarAtomico(destino, serializar());
}

EscrituraPreparada DocumentoHorario::escribir(const fs::path& destino, SistemaArchivos& archivos,
                                              const std::function<void()>& actividades) {
  return archivos.preparar(destino, [&](SalidaArchivo& salida) {
    const XmlDocument::Frame marco = doc_.frame();
    salida_ = &salida;
    marco_ = &marco;
    empezado_ = false;
    struct Soltar {
      DocumentoHorario& d;
      ~Soltar() {
        d.salida_ = nullptr;
        d.marco_ = nullptr;
      }
    } soltar{*this};
    actividades();
    // No actividad at all: horario stays an empty element, as serializar() writes it.
    if (!empezado_ && lineas_.empty()) return salida.escribir(doc_.serialize());
    vaciar();
    salida.escribir(marco.close);
  });
}

void DocumentoHorario::vaciar() {
  if (!empezado_) {
    salida_->escribir(marco_->before);
    empezado_ = true;
  }
  if (marco_->contentAsIs) {
    salida_->escribir(lineas_);
  } else {
    codificadas_.clear();
    doc_.encodeContent(codificadas_, lineas_);
    salida_->escribir(codificadas_);
  }
  lineas_.clear();
}

}  // namespace tov

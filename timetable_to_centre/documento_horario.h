// The timetable document for the school system: the loaded centre document with its root
// replaced by a new Centro that holds the solved timetable, saved atomically. The actividad
// elements, a large school's hundreds of thousands, are not built as nodes: they are made as
// their serialised lines, byte for byte as libxml2's serialiser would write them, and go to
// the file in blocks while the rows are read.
#pragma once
#include <ctime>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "base/sistema_archivos.h"
#include "formats/documento_xml.h"

namespace tov {


// The school's identification, as read from the loaded root (trimmed, Windows-1252).
struct CabeceraCentro {
  std::string Codigo;
  std::string Nombre;
  std::string CursoEscolar;
  std::string Version;
};

// The eight values of one actividad element, Windows-1252; empty ones are written empty.
struct Actividad {
  std::string tipo;
  std::string codigoProfesor;
  std::string codigoGrupo;
  std::string codigoMateria;
  std::string codigoAula;
  std::string dia;
  std::string HoraInicio;
  std::string HoraFin;
};

// "date time" in the user's regional formats: on POSIX the LC_TIME formats of the
// environment (D_FMT and T_FMT), on Windows the short date and long time. UTF-8.
std::string fechaExportacion(std::time_t fecha, std::time_t hora);
// The same for now: the date is taken from the clock first, the time after it.
std::string fechaExportacionAhora();

class DocumentoHorario {
 public:
  // Reads the header from the loaded root and puts the new Centro (five attributes and an
  // empty horario) in its place; every node outside the root stays where it was. Throws
  // ErrorXml naming the file when the root lacks Codigo, Nombre, CursoEscolar or Version.
  DocumentoHorario(XmlDocument cargado, std::string_view fechaExportacionUtf8);

  const CabeceraCentro& cabecera() const { return cabecera_; }
  // The encoding the loaded document declared, and the one the result is written in.
  std::string codificacionDeclarada() const { return doc_.declaredEncoding(); }
  std::string codificacionDeSalida() const { return doc_.outputEncoding(); }

  // Room for about this many actividad elements, so that a timetable grows in place.
  void reservar(std::size_t actividades);

  // Appends one actividad to horario.
  void agregarActividad(const Actividad& actividad);
  std::size_t actividades() const { return actividades_; }

  // The whole file: in the encoding that the kept XML declaration names, or UTF-8 with a
  // declaration when the loaded document had none.
  std::string serializar() const;

  // Writes a temporary file beside `destino` and renames it over `destino`: a failure
  // leaves an existing file as it was and no temporary file behind.
  void guardar(const std::filesystem::path& destino, SistemaArchivos& archivos) const;

  // The same file, written under a temporary name beside `destino` while `actividades`
  // appends the actividad elements: they leave for the file in blocks as they come, so that
  // a large timetable is never held whole. The caller puts the write in place once the run
  // has succeeded; dropped, or when anything throws, it leaves nothing. Afterwards the
  // document holds none of the lines it wrote.
  EscrituraPreparada escribir(const std::filesystem::path& destino, SistemaArchivos& archivos,
                              const std::function<void()>& actividades);

 private:
  XmlDocument doc_;
  CabeceraCentro cabecera_;
  // Sends the lines held to the file being written, after the document's start the first time.
  void vaciar();

  std::string lineas_;  // the actividad lines, UTF-8, each with its line break and indentation
  std::size_t actividades_ = 0;
  // While escribir runs: where the lines go, what goes around them, whether the start has gone.
  SalidaArchivo* salida_ = nullptr;
  const XmlDocument::Frame* marco_ = nullptr;
  bool empezado_ = false;
  std::string codificadas_;  // a block in the output's encoding, when that is not UTF-8
};

}  // namespace tov

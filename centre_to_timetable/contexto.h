// What every builder of the conversion run is given.
#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/informe.h"
#include "centre_to_timetable/codigos_cortos.h"
#include "formats/documento_xml.h"
#include "formats/tabla_dbase.h"

namespace tov {

class SistemaArchivos;

struct Contexto {
  const XmlDocument& DocXML;
  // Folder the builders write their tables into (the run's staging folder).
  std::filesystem::path carpeta;
  ListaCatalogo& ListaCodigos;
  ListaCatalogo& ListaNombres;
  // The session builder's template list, kept in ascending order.
  std::vector<std::string>& ListBoxPlanti;
  Informe& informe;
  SistemaArchivos& archivos;
  // Session lengths left by GenerarSesiones for GenerarMateriasGrupo.
  int Duracion1 = 0;
  int Duracion2 = 0;
  int Duracion3 = 0;
  // Tables a builder made and a later one reads or continues, by bare name, kept open in
  // memory: each is written once and never read back from the staging folder.
  std::map<std::string, DbfTable, std::less<>> tablas{};

  // Keeps `tabla` for the builders after this one, in place of any kept under that name.
  void conservar(std::string_view nombre, DbfTable tabla);
  // Takes out the table an earlier builder kept, if any.
  std::optional<DbfTable> retirar(std::string_view nombre);

  // Reads an attribute as the builders do (trimmed, Windows-1252) and notes in the
  // report every character that became '?'. `que` names the element for the user,
  // e.g. "Aula A€1".
  std::string leer(const XmlNode& nodo, std::string_view atributo);
};

// A table a builder reads: the one an earlier builder of the run kept, or else, for a
// builder run on its own, the file in the folder opened with `acceso` for this builder.
class TablaLeida {
 public:
  TablaLeida(Contexto& ctx, std::string_view nombre, Access acceso);
  DbfTable& operator*() { return *tabla_; }
  DbfTable* operator->() { return tabla_; }
  // Closes a file opened here, releasing its lock; a kept table stays kept.
  void cerrar();

 private:
  std::optional<DbfTable> propia_;
  DbfTable* tabla_;
};

}  // namespace tov

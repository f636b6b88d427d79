#include "timetable_to_centre/exportacion_solucion.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <system_error>
#include <vector>

#include "base/sistema_archivos.h"
#include "base/texto_ascii.h"
#include "base/bloqueo_carpeta.h"
#include "base/carpeta_trabajo.h"
#include "base/sustitucion_tablas.h"
#include "formats/documento_xml.h"
#include "formats/tabla_dbase.h"
#include "formats/windows1252.h"
#include "timetable_to_centre/comprobacion_asigt.h"
#include "timetable_to_centre/documento_horario.h"
#include "timetable_to_centre/nombres_centro.h"

namespace fs = std::filesystem;

namespace tov {
namespace {

constexpr const char* kPrefijoResultado = "ResultadoOrvant";
constexpr const char* kSolucion = "SOLUC.DBF";

// The seven tables of the run, opened exclusively in this order (members are initialised
// in declaration order); the ones already open close again if a later one fails.
struct TablasSolucion {
  TablasSolucion(const fs::path& c, SistemaArchivos& a)
      : SOLUC(abrir(c, "SOLUC", a)),
        GRUPOST(abrir(c, "GRUPOST", a)),
        PROFT(abrir(c, "PROFT", a)),
        AULAT(abrir(c, "AULAT", a)),
        ASIGNOMT(abrir(c, "ASIGNOMT", a)),
        DIASHORAST(abrir(c, "DIASHORAST", a)),
        ASIGT(abrir(c, "ASIGT", a)) {}

  static DbfTable abrir(const fs::path& carpeta, const char* nombre, SistemaArchivos& archivos) {
    return DbfTable::open(carpeta, nombre, Access::Exclusive, archivos);
  }

  void cerrar() {
    for (DbfTable* t : {&SOLUC, &GRUPOST, &PROFT, &AULAT, &ASIGNOMT, &DIASHORAST, &ASIGT})
      t->close();
  }

  DbfTable SOLUC;
  DbfTable GRUPOST;
  DbfTable PROFT;
  DbfTable AULAT;
  DbfTable ASIGNOMT;
  DbfTable DIASHORAST;
  DbfTable ASIGT;
};

enum class Pasada { Clases, Tareas };

std::string letraDia(long long dia) {
  switch (dia) {
    case 1: return "L";
    case 2: return "M";
    case 3: return "X";
    case 4: return "J";
    case 5: return "V";
    case 6: return "S";
    case 7: return "D";
    default: return {};
  }
}

std::string citado(std::string_view valor1252) { return "'" + windows1252ToUtf8(valor1252) + "'"; }

// The fields the export reads, resolved once when the tables are open.
struct CamposSolucion {
  explicit CamposSolucion(const TablasSolucion& t)
      : ASIG(t.SOLUC.field("ASIG")),
        TAREA(t.SOLUC.field("TAREA")),
        DIA(t.SOLUC.field("DIA")),
        HORA(t.SOLUC.field("HORA")),
        CODGRUPO(t.SOLUC.field("CODGRUPO")),
        PROF(t.SOLUC.field("PROF")),
        AULA(t.SOLUC.field("AULA")),
        grupoABREV(t.GRUPOST.field("ABREV")),
        materiaCOD(t.ASIGNOMT.field("COD")),
        materiaABREV_GESTION(t.ASIGNOMT.field("ABREV_GESTION")),
        profesorABREV(t.PROFT.field("ABREV")),
        aulaABREV(t.AULAT.field("ABREV")),
        aulaABREV_GESTION(t.AULAT.field("ABREV_GESTION")),
        DIHO(t.DIASHORAST.field("DIHO")),
        HORADESDE(t.DIASHORAST.field("HORADESDE")),
        HORAHASTA(t.DIASHORAST.field("HORAHASTA")) {}

  DbfField ASIG, TAREA, DIA, HORA, CODGRUPO, PROF, AULA;  // SOLUC
  DbfField grupoABREV;
  DbfField materiaCOD, materiaABREV_GESTION;
  DbfField profesorABREV;
  DbfField aulaABREV, aulaABREV_GESTION;
  DbfField DIHO, HORADESDE, HORAHASTA;  // DIASHORAST
};

// The school's names of what a written row places, for the week's pages: read only when the
// pages are wanted.
struct NombresHorario {
  explicit NombresHorario(const TablasSolucion& t)
      : grupo(t.GRUPOST.field("DESCRIP")),
        materia(t.ASIGNOMT.field("NOMBRE")),
        profesor(t.PROFT.field("NOMBRE")),
        aula(t.AULAT.field("NOMBRE")) {}
  DbfField grupo, materia, profesor, aula;
};

Colocacion::Ref ref(const std::string& codigo1252, const std::string& nombre1252) {
  return {windows1252ToUtf8(codigo1252), windows1252ToUtf8(nombre1252)};
}

// By GRUPOST record, the school code of the group the document names for it.
std::vector<std::string> codigosDeGrupo(const CentroLeido& centro, const CorrespondenciaCentro& c) {
  std::vector<std::string> codigos(c.grupo.size());
  for (std::size_t r = 0; r < c.grupo.size(); ++r)
    if (c.grupo[r]) codigos[r] = centro.grupos[*c.grupo[r]].codigo;
  return codigos;
}

class Exportacion {
 public:
  Exportacion(TablasSolucion& t, DocumentoHorario& doc, Informe& informe, DatosHorario* horario,
              const CentroLeido& centro, const CorrespondenciaCentro& pares)
      : t_(t), c_(t), doc_(doc), informe_(informe),
        comprobacion_(t.GRUPOST, t.ASIGT, codigosDeGrupo(centro, pares)), horario_(horario),
        centro_(centro), pares_(pares) {
    if (horario_) nombres_.emplace(t);
  }

  long recorrer(Pasada pasada) {
    long leidas = 0, escritas = 0;
    DbfTable& s = t_.SOLUC;
    for (s.first(); !s.eof(); s.next()) {
      ++leidas;
      const std::string_view asig = s.textView(c_.ASIG, asig_);
      const std::string_view tarea = s.textView(c_.TAREA, tarea_);
      // Exact comparison: "Mat" and "MAT" make a lesson, not a task.
      if ((asig == tarea) != (pasada == Pasada::Tareas)) continue;
      if (tratar(pasada, asig, tarea)) ++escritas;
    }
    leidas_ = leidas;
    return escritas;
  }

  long leidas() const { return leidas_; }
  ComprobacionAsigt& comprobacion() { return comprobacion_; }

 private:
  // One candidate row; false when a rule drops it.
  bool tratar(Pasada pasada, std::string_view asig, std::string_view tarea) {
    DbfTable& s = t_.SOLUC;
    fila_ = static_cast<int>(s.recordNumber());
    clase_ = pasada == Pasada::Clases;
    const long long dia = s.integer(c_.DIA);
    const double hora = s.real(c_.HORA);
    if (dia == 0) return descartar("su DIA es 0");
    if (hora == 0) return descartar("su HORA es 0");

    Actividad a;  // every value starts empty for each row
    a.tipo.assign(tarea);
    a.dia = letraDia(dia);

    if (clase_) {
      const std::string_view grupo = s.textView(c_.CODGRUPO, grupo_);
      if (!t_.GRUPOST.locate(c_.grupoABREV, grupo))
        return descartar("el grupo " + citado(grupo) + " no está en GRUPOST");
      a.codigoGrupo = t_.GRUPOST.text(c_.grupoABREV);
    }
    if (!t_.ASIGNOMT.locate(c_.materiaCOD, asig))
      return descartar((clase_ ? "la materia " : "la actividad ") + citado(asig) +
                       " no está en ASIGNOMT");
    if (clase_) a.codigoMateria = t_.ASIGNOMT.text(c_.materiaABREV_GESTION);

    // Notices for empty codes wait until the row is known to be written.
    struct Vacio {
      std::string tipo, mensaje;
      int fila;
    };
    std::vector<Vacio> vacios;
    const std::string_view prof = s.textView(c_.PROF, prof_);
    if (t_.PROFT.locate(c_.profesorABREV, prof))
      a.codigoProfesor = t_.PROFT.text(c_.profesorABREV);
    else
      vacios.push_back({"profesor_vacio", codigoVacio("codigoProfesor", "el profesor", prof, "PROFT"),
                        fila_});
    const std::string_view aula = s.textView(c_.AULA, aula_);
    if (t_.AULAT.locate(c_.aulaABREV, aula))
      a.codigoAula = t_.AULAT.text(c_.aulaABREV_GESTION);
    else
      // A duty with no room is the host's normal way; a room code that is not in AULAT is lost.
      vacios.push_back({!clase_ && aula.empty() ? "tarea_sin_aula" : "aula_vacia",
                        codigoVacio("codigoAula", "el aula", aula, "AULAT"), fila_});

    const std::string diaTexto = s.text(c_.DIA);
    const std::string horaTexto = s.text(c_.HORA);
    const std::string clave =
        std::string(trimControl(std::string_view(diaTexto))) +
        std::string(trimControl(std::string_view(horaTexto)));
    if (!t_.DIASHORAST.locate(c_.DIHO, clave))
      return descartar("la sesión " + citado(clave) + " (DIA " + citado(diaTexto) + ", HORA " +
                       citado(horaTexto) + ") no está en DIASHORAST");
    a.HoraInicio = t_.DIASHORAST.text(c_.HORADESDE);
    a.HoraFin = t_.DIASHORAST.text(c_.HORAHASTA);

    if (!clase_) a.codigoGrupo = s.text(c_.CODGRUPO);  // tasks keep the host's group code
    doc_.agregarActividad(a);
    if (horario_) anotar(a, dia);
    for (Vacio& v : vacios) informe_.avisarFila(std::move(v.tipo), std::move(v.mensaje), v.fila);
    if (clase_)
      comprobacion_.colocar(t_.GRUPOST, a.codigoMateria, fila_);
    return true;
  }

  bool descartar(const std::string& motivo) {
    informe_.avisarFila("fila_descartada",
                        "Fila " + std::to_string(fila_) + " de SOLUC no escrita (" +
                            (clase_ ? "clase" : "tarea") + "): " + motivo,
                        fila_);
    if (horario_) horario_->descartadas.push_back({fila_, motivo});
    return false;
  }

  // The written row for the week's pages, with the school's names: whole from the document
  // where it names the row's group, subject, teacher or room, else as the tables keep them.
  // A code that was not found leaves the table on another row, so its name is only taken
  // when found.
  void anotar(const Actividad& a, long long dia) {
    Colocacion c;
    c.tarea = !clase_;
    c.filaSoluc = fila_;
    c.dia = static_cast<int>(dia);
    c.inicio = windows1252ToUtf8(a.HoraInicio);
    c.fin = windows1252ToUtf8(a.HoraFin);
    if (clase_) c.grupo = grupo(a.codigoGrupo);
    else c.grupo = ref(a.codigoGrupo, {});
    c.materia = materia(clase_ ? a.codigoMateria : a.tipo);
    if (!a.codigoProfesor.empty()) c.profesor = profesor(a.codigoProfesor);
    if (!a.codigoAula.empty()) c.aula = aula(a.codigoAula);
    horario_->colocaciones.push_back(std::move(c));
  }

  Colocacion::Ref grupo(const std::string& codigo) {
    Colocacion::Ref r{windows1252ToUtf8(codigo), {}};
    if (const std::size_t* k = CorrespondenciaCentro::en(pares_.grupo, t_.GRUPOST.recordNumber())) {
      const CentroLeido::Grupo& g = centro_.grupos[*k];
      r.nombre = g.nombre;
      if (!horario_->fichasGrupo.count(r.codigo))
        horario_->fichasGrupo.emplace(r.codigo, FichaTitular{g.ensenanza, g.tutor});
    } else {
      r.nombre = windows1252ToUtf8(t_.GRUPOST.text(nombres_->grupo));
    }
    return r;
  }

  Colocacion::Ref materia(const std::string& codigo) {
    // ABREV_GESTION keeps ten characters of the school's code: a longer one is not looked up.
    const std::string gestion = t_.ASIGNOMT.text(c_.materiaABREV_GESTION);
    const auto& catalogo = clase_ ? centro_.materias : centro_.actividades;
    if (const auto it = catalogo.find(gestion); it != catalogo.end())
      return {windows1252ToUtf8(codigo), it->second};
    return ref(codigo, t_.ASIGNOMT.text(nombres_->materia));
  }

  Colocacion::Ref profesor(const std::string& codigo) {
    Colocacion::Ref r{windows1252ToUtf8(codigo), {}};
    if (const std::size_t* k = CorrespondenciaCentro::en(pares_.profesor, t_.PROFT.recordNumber())) {
      const CentroLeido::Profesor& p = centro_.profesores[*k];
      r.nombre = p.nombre;
      if (!horario_->fichasProfesor.count(r.codigo))
        horario_->fichasProfesor.emplace(r.codigo, FichaTitular{p.departamento, {}});
    } else {
      r.nombre = apellidosPrimero(windows1252ToUtf8(t_.PROFT.text(nombres_->profesor)));
    }
    return r;
  }

  Colocacion::Ref aula(const std::string& codigo) {
    if (const std::size_t* k = CorrespondenciaCentro::en(pares_.aula, t_.AULAT.recordNumber()))
      return {windows1252ToUtf8(codigo), centro_.aulas[*k].nombre};
    return ref(codigo, t_.AULAT.text(nombres_->aula));
  }

  std::string codigoVacio(const char* atributo, const char* que, std::string_view codigo,
                          const char* tabla) const {
    const std::string porque = codigo.empty() ? std::string("la fila no tiene código")
                                              : std::string(que) + " " + citado(codigo) +
                                                    " no está en " + tabla;
    return "Fila " + std::to_string(fila_) + " de SOLUC (" + (clase_ ? "clase" : "tarea") +
           "): " + atributo + " vacío porque " + porque;
  }

  TablasSolucion& t_;
  const CamposSolucion c_;
  DocumentoHorario& doc_;
  Informe& informe_;
  ComprobacionAsigt comprobacion_;
  DatosHorario* horario_;
  const CentroLeido& centro_;
  const CorrespondenciaCentro& pares_;
  std::optional<NombresHorario> nombres_;
  long leidas_ = 0;
  // Where a SOLUC value that is not a character field is put to be viewed.
  std::string asig_, tarea_, grupo_, prof_, aula_;
  int fila_ = 0;
  bool clase_ = true;
};

}  // namespace

fs::path rutaResultado(const fs::path& xml) {
  fs::path nombre(kPrefijoResultado);
  nombre += xml.filename();
  return xml.parent_path() / nombre;
}

bool existeEntradaSolucion(const fs::path& xml, const fs::path& carpeta) {
  std::error_code ec;
  if (xml.empty() || !fs::is_regular_file(xml, ec)) return false;
  return fs::is_regular_file(DbfTable::findFile(carpeta, kSolucion), ec);
}

namespace {

// The session grid as DIASHORAST holds it: days in the order they first appear, each with its
// slots in row order.
std::vector<DiaRejilla> rejillaDeSesiones(DbfTable& diashorast) {
  const DbfField DIA = diashorast.field("DIA"), DIHO = diashorast.field("DIHO"),
                 DESDE = diashorast.field("HORADESDE"), HASTA = diashorast.field("HORAHASTA");
  std::vector<DiaRejilla> dias;
  for (diashorast.first(); !diashorast.eof(); diashorast.next()) {
    // DIHO starts with the day's digit when DIA was left blank.
    std::string texto = diashorast.text(DIA);
    if (texto.empty()) texto = diashorast.text(DIHO).substr(0, 1);
    int numero = 0;
    std::from_chars(texto.data(), texto.data() + texto.size(), numero);
    if (numero < 1 || numero > 7) continue;
    auto it = std::find_if(dias.begin(), dias.end(), [&](const DiaRejilla& d) { return d.numero == numero; });
    if (it == dias.end()) it = dias.insert(dias.end(), DiaRejilla{numero, {}});
    it->franjas.push_back({windows1252ToUtf8(diashorast.text(DESDE)), windows1252ToUtf8(diashorast.text(HASTA))});
  }
  return dias;
}

}  // namespace

Informe exportarSolucion(const fs::path& xml, const fs::path& carpeta, SistemaArchivos& archivos,
                         const fs::path& salida, DatosHorario* horario) {
  comprobarLongitudCarpeta(carpeta);
  // No conversion may replace the tables while they are read.
  BloqueoCarpeta bloqueo(carpeta);
  // A conversion killed during its commit is finished or undone first: the tables read
  // here must be one consistent set.
  Informe informe;
  bloqueo.informar(informe);
  recuperarCarpetaTrabajo(carpeta, archivos, informe);
  TablasSolucion tablas(carpeta, archivos);
  // The new document keeps only the root's attributes and what lies outside the root; the
  // lists inside are read first for the school's names and group codes (their members'
  // own children, such as a group's subjects, are not needed and not built).
  const std::string sello = fechaExportacionAhora();
  XmlDocument cargado = XmlDocument::load(xml, XmlDocument::Keep::TopElements);
  const CentroLeido centro = leerCentro(cargado);
  const CorrespondenciaCentro pares =
      CorrespondenciaCentro::de(centro, tablas.GRUPOST, tablas.PROFT, tablas.AULAT);
  DocumentoHorario documento(std::move(cargado), sello);

  documento.reservar(tablas.SOLUC.recordCount());
  if (const std::string declarada = documento.codificacionDeclarada();
      !declarada.empty() && !asciiEqualNoCase(declarada, documento.codificacionDeSalida()))
    informe.avisar("codificacion_cambiada",
                   "El documento declara la codificación " + declarada +
                       ", en la que no se puede escribir un documento que otros programas lean: "
                       "el resultado se escribe en " + documento.codificacionDeSalida() +
                       " y su declaración lo dice");
  if (horario) {
    horario->nombreCentro = windows1252ToUtf8(documento.cabecera().Nombre);
    horario->cursoEscolar = windows1252ToUtf8(documento.cabecera().CursoEscolar);
    horario->fechaExportacion = sello;
    horario->dias = rejillaDeSesiones(tablas.DIASHORAST);
  }
  Exportacion exportacion(tablas, documento, informe, horario, centro, pares);
  long clases = 0, tareas = 0;
  // The document is written beside its destination as the rows are read, and put in place
  // only once everything else has gone well.
  EscrituraPreparada resultado = documento.escribir(salida, archivos, [&] {
    clases = exportacion.recorrer(Pasada::Clases);
    tareas = exportacion.recorrer(Pasada::Tareas);
  });
  exportacion.comprobacion().comprobar(tablas.ASIGT, informe);
  if (horario)
    for (const auto& f : exportacion.comprobacion().faltas()) {
      // A group with nothing placed is named here, since no lesson named it.
      const std::size_t* k = CorrespondenciaCentro::en(pares.grupo, f.registroGrupo);
      Colocacion::Ref grupo = ref(f.grupo, {});
      if (k) grupo.nombre = centro.grupos[*k].nombre;
      Colocacion::Ref materia = ref(f.materia, {});
      if (const auto m = centro.materias.find(f.materia); m != centro.materias.end())
        materia.nombre = m->second;
      horario->cargasIncompletas.push_back({std::move(grupo), std::move(materia), f.colocadas, f.pedidas});
    }
  if (horario)
    for (const auto& s : exportacion.comprobacion().sinGrupo()) {
      FilaAsigtSinGrupo f{s.filaAsigt, s.descripcion, {}};
      for (const std::string& g : s.grupos) f.grupos.push_back(windows1252ToUtf8(g));
      horario->asigtSinGrupo.push_back(std::move(f));
    }
  tablas.cerrar();

  resultado.colocarYAsegurar();
  informe.filas("SOLUC leída", exportacion.leidas(), "soluc");
  informe.filas("actividad (clases)", clases, "clases");
  informe.filas("actividad (tareas)", tareas, "tareas");
  if (horario) horario->resumenInforme = informe.resumen();
  return informe;
}

}  // namespace tov

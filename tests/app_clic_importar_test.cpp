// The click on BImportar through the window's seam: the messages, the remembered document,
// the missing-input path, the status, the busy pointer and closing in host mode.
#include "app/clics.h"

#include <gtest/gtest.h>

#include <regex>

#include "base/errores.h"
#include "apoyo/interfaz_guionada.h"
#include "apoyo/mundo_solucion.h"

namespace fs = std::filesystem;
using namespace tov;
using namespace tov::prueba;

namespace {

// Every click records this message first, before the dialog opens, whatever happens afterwards.
const std::string kAviso =
    "mensaje: Deberá Abrir el fichero XML de LUMBRA-Zetra,\r\n"
    "desde el cual realizó la Importación a Orvantis";

// One row of the click table: what the window and folder hold beforehand, and what the click must
// leave behind.
struct Caso {
  const char* nombre;
  bool anfitrion;
  bool conversionAntes;  // FicheroXML left by an earlier run in the same window
  bool eligeDocumento;
  bool hayDocumento;
  // Whether a SOLUC table with one class row is written before the click.
  bool haySoluc;
  // Expected `EstadoTransformado`: 1 when the tables were written; on failure, 0 alone and -1 in
  // host mode.
  int estado;
  // Whether the output file `m.resultado` must exist afterwards.
  bool escribe;
  // Whether "cerrar" must be recorded last; the table sets it only in host mode.
  bool cierra;
};

// Cancelling the dialog still converts when an earlier conversion left a document remembered,
// because that document is used.
TEST(BImportar, DialogInputAndStatus) {
  const Caso casos[] = {
      {"cancela en la primera ejecución", false, false, false, true, true, 0, false, false},
      {"cancela en la primera ejecución, anfitrión", true, false, false, true, true, -1, false, true},
      {"cancela tras una conversión", false, true, false, true, true, 1, true, false},
      {"elige el documento", false, false, true, true, true, 1, true, false},
      {"elige el documento, anfitrión", true, false, true, true, true, 1, true, true},
      {"falta SOLUC", false, false, true, true, false, 0, false, false},
      {"falta SOLUC, anfitrión", true, false, true, true, false, -1, false, true},
      {"el documento recordado ya no existe", true, true, false, false, true, -1, false, true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    MundoSolucion m;
    // Fields in order as `FilaSoluc` takes them; this one is a complete class row, so a finished
    // run writes exactly one row.
    if (c.haySoluc) m.soluc({{"MAT", "CLA", "1", "1", "1A", "P1", "A1"}});
    if (!c.hayDocumento) fs::remove(m.xml);
    EstadoPrograma estado;
    estado.carpetaTrabajo = m.trabajo;
    estado.NumParametros = c.anfitrion ? 2 : 0;
    // The remembered document is also offered as the dialog's starting path, as the expected
    // "dialogo: " entry below shows.
    if (c.conversionAntes) estado.FicheroXML = m.xml;
    InterfazGuionada ui;
    // With no `respuesta` the scripted dialog behaves as a cancel.
    if (c.eligeDocumento) ui.respuesta = m.xml;

    BImportarClick(estado, ui);

    EXPECT_EQ(estado.EstadoTransformado, c.estado);
    EXPECT_EQ(estado.FicheroXML, c.conversionAntes || c.eligeDocumento ? m.xml : fs::path());
    EXPECT_EQ(fs::exists(m.resultado), c.escribe);
    // The expected order is warning, dialog, then the busy pointer set and restored around the
    // work, then the closing message.
    std::vector<std::string> esperadas = {
        kAviso, "dialogo: " + (c.conversionAntes ? m.xml.string() : std::string())};
    if (c.escribe)
      esperadas.insert(esperadas.end(), {"ocupado", "normal", "mensaje: Proceso finalizado"});
    else
      esperadas.push_back("mensaje: No existe archivo XML o Solución.");
    if (c.cierra) esperadas.push_back("cerrar");
    EXPECT_EQ(ui.llamadas, esperadas);
    if (c.escribe) {
      // The detail text counts the single class row written from SOLUC.
      EXPECT_NE(ui.detalle.find("actividad (clases): 1 fila"), std::string::npos);
    }
    // The tables must end closed on success and on every failure path alike.
    EXPECT_TRUE(m.tablasCerradas());
  }
}

// The finished box: a warning icon only when data was left out, the summary's counts in the
// singular for one, and the report offered beside the document under the direction and date.
TEST(BImportar, FinishedBoxIconAndSummary) {
  // One SOLUC row and what the finished box must show for it.
  struct CasoCaja {
    const char* nombre;
    FilaSoluc fila;
    Icono icono;
    const char* enResumen;
  };
  // Only rows that leave data unwritten (a class without a room, a discarded row) raise the
  // warning icon; a duty without a room counts as routine.
  const CasoCaja casos[] = {
      {"clase completa", {"MAT", "CLA", "1", "1", "1A", "P1", "A1"}, Icono::informacion,
       "SOLUC leída 1 · actividad (clases) 1 · actividad (tareas) 0\n"},
      {"guardia sin aula", {"GUAR", "GUAR", "1", "1", "1A", "P1", ""}, Icono::informacion,
       "1 de rutina"},
      {"clase sin aula", {"MAT", "CLA", "1", "1", "1A", "P1", ""}, Icono::aviso,
       "1 dato no escrito"},
      {"fila descartada", {"MAT", "CLA", "0", "1", "1A", "P1", "A1"}, Icono::aviso,
       "1 dato no escrito"},
  };
  for (const CasoCaja& c : casos) {
    SCOPED_TRACE(c.nombre);
    MundoSolucion m;
    m.soluc({c.fila});
    EstadoPrograma estado;
    estado.carpetaTrabajo = m.trabajo;
    InterfazGuionada ui;
    ui.respuesta = m.xml;
    BImportarClick(estado, ui);
    // ASSERT stops this case if the run did not finish, since the box fields would then be stale.
    ASSERT_EQ(ui.llamadas.back(), "mensaje: Proceso finalizado");
    EXPECT_EQ(ui.icono, c.icono) << ui.informativo;
    EXPECT_NE(ui.informativo.find(c.enResumen), std::string::npos) << ui.informativo;
    EXPECT_EQ(ui.informePropuesto.parent_path(), m.xml.parent_path());
    const std::string nombre = ui.informePropuesto.filename().string();
    // Checks only the shape of the date (two-digit month and day in loose ranges), not that it is
    // today's.
    EXPECT_TRUE(std::regex_match(nombre, std::regex(R"(informe-importar-20\d\d-[01]\d-[0-3]\d\.txt)")))
        << nombre;
  }
}

// A malformed document makes the click throw `ErrorXml`. The pointer is still restored and no
// closing message is shown. The window stays open even in host mode, and the status stays 0.
TEST(BImportar, AnErrorRestoresThePointerAndLeavesStatusAndWindow) {
  for (bool anfitrion : {false, true}) {
    SCOPED_TRACE(anfitrion ? "anfitrión" : "solo");
    MundoSolucion m("<Centro Codigo=\"1\"");  // not well-formed
    m.soluc({{"MAT", "CLA", "1", "1", "1A", "P1", "A1"}});
    EstadoPrograma estado;
    estado.carpetaTrabajo = m.trabajo;
    estado.NumParametros = anfitrion ? 2 : 0;
    InterfazGuionada ui;
    ui.respuesta = m.xml;
    // The exception comes out of the click itself; nothing inside it turns the failure into a
    // message.
    EXPECT_THROW(BImportarClick(estado, ui), ErrorXml);
    EXPECT_EQ(estado.EstadoTransformado, 0);
    // "normal" after "ocupado" proves the pointer is restored while the exception unwinds.
    EXPECT_EQ(ui.llamadas,
              (std::vector<std::string>{kAviso, "dialogo: ", "ocupado", "normal"}));
    EXPECT_FALSE(fs::exists(m.resultado));
    EXPECT_TRUE(m.tablasCerradas());
  }
}

}  // namespace

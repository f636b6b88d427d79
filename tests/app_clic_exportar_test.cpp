// The click on BExportar through the window's seam: the remembered document, the
// missing-input path, the status, the busy pointer, the summary and closing in host mode.
#include "app/clics.h"

#include <gtest/gtest.h>

#include "apoyo/carpeta_temporal.h"
#include "apoyo/interfaz_guionada.h"
#include "base/errores.h"
#include "base/plataforma.h"

namespace fs = std::filesystem;
using namespace tov;
using namespace tov::prueba;

namespace {

struct Mundo {
  CarpetaTemporal tmp;
  fs::path xml = tmp / "centro.xml";
  fs::path trabajo = tmp / "XCAMBIO";

  explicit Mundo(const char* documento = nullptr) {
    if (documento) escribirArchivo(xml, documento);
    else fs::copy_file(std::string(TOV_DATOS) + "/ies_ejemplo.xml", xml);
  }
  bool hayTablas() const { return fs::exists(trabajo / "ASIGNOMT.DBF"); }
};

struct Caso {
  const char* nombre;
  bool anfitrion;
  bool conversionAntes;  // FicheroXML left by an earlier run in the same window
  bool eligeDocumento;
  bool hayDocumento;
  int estado;
  bool escribe;
  bool cierra;
};

TEST(BExportar, DialogInputAndStatus) {
  const Caso casos[] = {
      {"cancela en la primera ejecución", false, false, false, true, 0, false, false},
      {"cancela en la primera ejecución, anfitrión", true, false, false, true, -1, false, true},
      {"cancela tras una conversión", false, true, false, true, 1, true, false},
      {"elige el documento, anfitrión", true, false, true, true, 1, true, true},
      {"el documento elegido no existe", false, false, true, false, 0, false, false},
      {"el documento recordado ya no existe", true, true, false, false, -1, false, true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Mundo m;
    if (!c.hayDocumento) fs::remove(m.xml);
    EstadoPrograma estado;
    estado.carpetaTrabajo = m.trabajo;
    estado.NumParametros = c.anfitrion ? 2 : 0;
    if (c.conversionAntes) estado.FicheroXML = m.xml;
    InterfazGuionada ui;
    if (c.eligeDocumento) ui.respuesta = m.xml;

    const ResultadoEjecucion r = BExportarClick(estado, ui);

    const fs::path documento = c.conversionAntes || c.eligeDocumento ? m.xml : fs::path();
    EXPECT_EQ(estado.EstadoTransformado, c.estado);
    EXPECT_EQ(estado.FicheroXML, documento);
    EXPECT_EQ(m.hayTablas(), c.escribe);
    EXPECT_EQ(r.completado, c.escribe);
    EXPECT_EQ(r.entrada, documento);
    std::vector<std::string> esperadas = {"dialogo: " + (c.conversionAntes ? m.xml.string() : std::string())};
    if (c.escribe)
      esperadas.insert(esperadas.end(), {"ocupado", "normal", "mensaje: Proceso finalizado"});
    else
      esperadas.push_back("mensaje: No existe archivo");
    if (c.cierra) esperadas.push_back("cerrar");
    EXPECT_EQ(ui.llamadas, esperadas);
    if (c.escribe) {
      EXPECT_EQ(ui.informativo.rfind("Tablas escritas en " + os::pathToUtf8(m.trabajo) + "\n", 0), 0u)
          << ui.informativo;
      EXPECT_NE(ui.informativo.find("\nDocumento convertido: " + os::pathToUtf8(m.xml)), std::string::npos)
          << ui.informativo;
      EXPECT_FALSE(ui.detalle.empty());
      // The tables by name, for the IT staff, and what each holds, for everyone else.
      for (const char* tabla : {"ASIGNOMT (materias y actividades) ", " · PROFT (profesores) ",
                                " · AULAT (aulas) ", " · GRUPOST (grupos) ",
                                " · ASIGT (materias de cada grupo) "})
        EXPECT_NE(ui.informativo.find(tabla), std::string::npos) << tabla << "\n" << ui.informativo;
      EXPECT_EQ(ui.informePropuesto.parent_path(), m.xml.parent_path());
      EXPECT_EQ(ui.informePropuesto.filename().string().rfind("informe-exportar-", 0), 0u);
    } else {
      EXPECT_EQ(ui.informativo, "No se encuentra: " + os::pathToUtf8(documento));
    }
  }
}

TEST(BExportar, AnErrorRestoresThePointerAndLeavesStatusAndWindow) {
  for (bool anfitrion : {false, true}) {
    SCOPED_TRACE(anfitrion ? "anfitrión" : "solo");
    Mundo m("<Centro Codigo=\"1\"");  // not well-formed
    EstadoPrograma estado;
    estado.carpetaTrabajo = m.trabajo;
    estado.NumParametros = anfitrion ? 2 : 0;
    InterfazGuionada ui;
    ui.respuesta = m.xml;
    EXPECT_THROW(BExportarClick(estado, ui), ErrorXml);
    EXPECT_EQ(estado.EstadoTransformado, 0);
    EXPECT_EQ(ui.llamadas, (std::vector<std::string>{"dialogo: ", "ocupado", "normal"}));
    EXPECT_FALSE(m.hayTablas());
  }
}

// A second export says in the box what it changed in the tables it replaced, and the details
// end with a section of their own; the first one says there was nothing to compare with.
TEST(BExportar, TheBoxSaysWhatTheExportChanged) {
  Mundo m;
  EstadoPrograma estado;
  estado.carpetaTrabajo = m.trabajo;
  InterfazGuionada ui;
  ui.respuesta = m.xml;
  BExportarClick(estado, ui);
  EXPECT_NE(ui.informativo.find("\nPrimera exportación a esta carpeta: no había tablas anteriores"),
            std::string::npos)
      << ui.informativo;

  // Nuria González Oñate (MDR's neighbour, named nowhere else) leaves.
  std::string doc = leerArchivo(m.xml);
  const auto inicio = doc.find("    <Profesor Codigo=\"NGO\"");
  ASSERT_NE(inicio, std::string::npos);
  doc.erase(inicio, doc.find('\n', inicio) + 1 - inicio);
  escribirArchivo(m.xml, doc);
  BExportarClick(estado, ui);
  const std::string linea = "Cambios respecto a las tablas anteriores: 1 profesor menos";
  const auto enCaja = ui.informativo.find("\n" + linea);
  ASSERT_NE(enCaja, std::string::npos) << ui.informativo;
  const std::string_view tras = std::string_view(ui.informativo).substr(enCaja + 1 + linea.size());
  EXPECT_TRUE(tras.empty() || tras[0] == '\n') << ui.informativo;  // the whole line, no more
  const auto seccion = ui.detalle.find("\n" + linea + "\n\nProfesores (PROFT):\n- quitado: NGO ");
  ASSERT_NE(seccion, std::string::npos) << ui.detalle;
  // After the report's levels: nothing of them follows.
  for (const char* nivel : {"Datos no escritos (", "Datos cambiados (", "Rutina ("})
    EXPECT_EQ(ui.detalle.find(nivel, seccion), std::string::npos) << nivel;
}

}  // namespace

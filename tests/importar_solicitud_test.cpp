// The way back as one call of the core: what is missing is named, the result document goes
// where it is asked, and pages that cannot be written do not undo the run.
#include "timetable_to_centre/bimportar.h"

#include <gtest/gtest.h>

#include "apoyo/mundo_solucion.h"

namespace fs = std::filesystem;
using namespace tov;
using namespace tov::prueba;

namespace {

// Which input a case expects to be named as missing; Nada is the only value for which the run is
// expected to complete and write the result.
enum class Falta { Nada, Documento, Soluc, Ruta };

TEST(Importar, NamesWhatIsMissingAndTouchesNothing) {
  const struct {
    const char* nombre;
    bool hayDocumento;
    bool haySoluc;
    bool sinRuta;  // no document was ever given
    Falta falta;
  } casos[] = {
      {"todo está", true, true, false, Falta::Nada},
      {"falta SOLUC", true, false, false, Falta::Soluc},
      {"falta el documento", false, true, false, Falta::Documento},
      {"faltan los dos", false, false, false, Falta::Documento},
      {"sin documento", true, true, true, Falta::Ruta},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    MundoSolucion m;
    if (c.haySoluc) m.soluc({{"MAT", "CLA", "1", "1", "1A", "P1", "A1"}});
    if (!c.hayDocumento) fs::remove(m.xml);
    // An empty path stands for the document when no document was given; with no output or pages
    // path, a completed run writes to m.resultado and leaves r.horario empty.
    const SolicitudImportar s{c.sinRuta ? fs::path() : m.xml, m.trabajo, {}, {}};

    // faltaEntrada is the check that can run before importar; each refused case expects both calls
    // to give the same message and the same entrada path.
    const auto falta = faltaEntrada(s);
    const ResultadoEjecucion r = importar(s);

    EXPECT_EQ(falta.has_value(), c.falta != Falta::Nada);
    EXPECT_EQ(r.completado, c.falta == Falta::Nada);
    EXPECT_EQ(fs::exists(m.resultado), c.falta == Falta::Nada);
    if (c.falta == Falta::Nada) {
      EXPECT_EQ(r.mensaje, "Proceso finalizado");
      EXPECT_EQ(r.entrada, m.xml);
      EXPECT_EQ(r.salida, m.resultado);
      EXPECT_TRUE(r.horario.empty());
      continue;
    }
    // The path named as missing is SOLUC.DBF in the work folder, or the document, or an empty
    // path. With both files gone it is the document, so the document is checked before SOLUC.
    const fs::path esperada = c.falta == Falta::Soluc       ? m.trabajo / "SOLUC.DBF"
                              : c.falta == Falta::Documento ? m.xml
                                                            : fs::path();
    // The check before the run and the refused run itself are held to the same message, the same
    // path and an empty warning list.
    for (const ResultadoEjecucion* x : {&*falta, &r}) {
      EXPECT_EQ(x->mensaje, "No existe archivo XML o Solución.");
      EXPECT_EQ(x->entrada, esperada);
      EXPECT_TRUE(x->informe.avisos().empty());
    }
    // A refused run must leave the world's tables closed, not only leave the result unwritten.
    EXPECT_TRUE(m.tablasCerradas());
  }
}

// With both paths given, the result goes only to salida and the pages go into their own folder
// with index.html as the entry reported in r.horario.
TEST(Importar, WritesWhereAskedAndThePagesBeside) {
  MundoSolucion m;
  m.soluc({{"MAT", "CLA", "1", "1", "1A", "P1", "A1"}});
  const fs::path salida = m.tmp / "ensayo" / "resultado.xml";
  fs::create_directories(salida.parent_path());
  const fs::path paginas = m.tmp / "paginas";

  const ResultadoEjecucion r = importar({m.xml, m.trabajo, salida, paginas});

  ASSERT_TRUE(r.completado);
  EXPECT_EQ(r.salida, salida);
  EXPECT_TRUE(fs::exists(salida));
  EXPECT_FALSE(fs::exists(m.resultado));
  EXPECT_EQ(r.horario, paginas / "index.html");
  EXPECT_TRUE(fs::exists(r.horario));
  for (const Aviso& a : r.informe.avisos()) EXPECT_NE(a.tipo, "horario_no_escrito");
}

// A regular file where the pages folder should be makes the pages impossible to write. The run
// still completes, writes the document at its default place and adds exactly one
// horario_no_escrito warning.
TEST(Importar, PagesThatCannotBeWrittenLeaveTheDocumentAndAWarning) {
  MundoSolucion m;
  m.soluc({{"MAT", "CLA", "1", "1", "1A", "P1", "A1"}});
  const fs::path paginas = m.tmp / "paginas";
  escribirArchivo(paginas, "un archivo donde iría la carpeta");

  const ResultadoEjecucion r = importar({m.xml, m.trabajo, {}, paginas});

  ASSERT_TRUE(r.completado);
  EXPECT_TRUE(fs::exists(m.resultado));
  EXPECT_TRUE(r.horario.empty());
  int avisos = 0;
  for (const Aviso& a : r.informe.avisos()) avisos += a.tipo == "horario_no_escrito";
  EXPECT_EQ(avisos, 1);
}

}  // namespace

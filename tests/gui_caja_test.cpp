// The finished box as the user meets it, read back from its live widgets: Qt's own words in
// Spanish whatever the locale, the icon, the details reachable by keyboard, the report saved
// where the box proposes and said where, the fonts, and paths with the system's separator.
// Runs on Linux and, under Wine, on Windows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "app/MainForm.h"
#include "app/aplicacion.h"
#include "app/interfaz_qt.h"
#include "app/rutas_qt.h"
#include "apoyo/aplicacion_qt.h"
#include "apoyo/carpeta_temporal.h"
#include "base/plataforma.h"

namespace tov {
namespace {

using prueba::CarpetaTemporal;

// An English environment: the Spanish must come from the program, not from the locale; and
// Qt's own file dialog, which a test can drive, on every platform.
void entornoIngles() {
  qputenv("LANG", "C");
  qputenv("LC_ALL", "C");
  qputenv("LANGUAGE", "C");
  QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

QApplication& aplicacion() {
  return prueba::aplicacionDePrueba("gui_caja_test", entornoIngles);
}

// What the user does in the modal windows, one step per window as it comes up; each step acts
// on the window (through queued clicks, so the step returns before the next window runs).
struct Paso {
  std::function<bool(QWidget*)> es;
  std::function<void(QWidget*)> hacer;
};

class Guion {
 public:
  explicit Guion(std::vector<Paso> pasos) : pasos_(std::move(pasos)) {
    QObject::connect(&reloj_, &QTimer::timeout, [this] { mirar(); });
    reloj_.start(20);
    // A step that never comes must not hang the test: every modal window is closed.
    QObject::connect(&limite_, &QTimer::timeout, [this] {
      agotado_ = true;
      if (QWidget* w = QApplication::activeModalWidget()) w->close();
    });
    limite_.start(30000);
  }
  bool terminado() const { return siguiente_ == pasos_.size() && !agotado_; }
  std::size_t pasosHechos() const { return siguiente_; }

 private:
  void mirar() {
    QWidget* w = QApplication::activeModalWidget();
    if (!w || siguiente_ >= pasos_.size() || !w->isVisible()) return;
    if (!pasos_[siguiente_].es(w)) return;
    pasos_[siguiente_++].hacer(w);
  }
  std::vector<Paso> pasos_;
  std::size_t siguiente_ = 0;
  bool agotado_ = false;
  QTimer reloj_, limite_;
};

void pulsar(QAbstractButton* b) { QMetaObject::invokeMethod(b, "click", Qt::QueuedConnection); }

QMessageBox* caja(QWidget* w, const char* nombre = "") {
  auto* c = qobject_cast<QMessageBox*>(w);
  return c && c->objectName() == QLatin1String(nombre) ? c : nullptr;
}

// Qt's button that unfolds the details: the one the program did not add.
QPushButton* botonDetalles(QMessageBox& c) {
  for (QPushButton* b : c.findChildren<QPushButton*>())
    if (b->text() != QStringLiteral("Aceptar") && b->text() != QStringLiteral("Guardar informe…"))
      return b;
  return nullptr;
}

QPushButton* botonDe(QMessageBox& c, const QString& texto) {
  for (QAbstractButton* b : c.buttons())
    if (b->text() == texto) return qobject_cast<QPushButton*>(b);
  return nullptr;
}

class Caja : public testing::Test {
 protected:
  void SetUp() override {
    aplicacion();
    MForm_ = std::make_unique<TMForm>(std::vector<std::string>{}, tmp_.ruta());
    ui_ = std::make_unique<InterfazQt>(*MForm_);
  }
  Mensaje finalizado(Icono icono) const {
    return Mensaje{"Proceso finalizado", "PROFT (profesores) 3", "PROFT: 3 filas\n",
                   "PROFT: 3 filas\ncompleto\n", {}, icono,
                   tmp_ / os::pathFromUtf8("Año 2026") / "informe-exportar-2026-12-12.txt"};
  }
  CarpetaTemporal tmp_;
  std::unique_ptr<TMForm> MForm_;
  std::unique_ptr<InterfazQt> ui_;
};

// Every button the box shows reads in Spanish, Qt's own included, before and after unfolding.
TEST_F(Caja, QtsOwnWordsAreSpanishWhateverTheLocale) {
  QStringList antes, despues;
  Guion guion({{[](QWidget* w) { return caja(w); },
                [&](QWidget* w) {
                  QMessageBox& c = *caja(w);
                  for (const QPushButton* b : c.findChildren<QPushButton*>()) antes << b->text();
                  pulsar(botonDetalles(c));
                }},
               {[](QWidget* w) { return caja(w) && caja(w)->findChild<QTextEdit*>()->isVisible(); },
                [&](QWidget* w) {
                  QMessageBox& c = *caja(w);
                  for (const QPushButton* b : c.findChildren<QPushButton*>()) despues << b->text();
                  pulsar(botonDe(c, QStringLiteral("Aceptar")));
                }}});
  ui_->mostrarMensaje(finalizado(Icono::informacion));
  ASSERT_TRUE(guion.terminado()) << "pasos hechos: " << guion.pasosHechos();
  // Child order is Qt's business: the texts are compared as sets.
  antes.sort();
  despues.sort();
  EXPECT_EQ(antes.join('|').toStdString(), "Aceptar|Guardar informe…|Mostrar los detalles...");
  EXPECT_EQ(despues.join('|').toStdString(), "Aceptar|Guardar informe…|Ocultar los detalles...");
  for (const QString& ingles : {QStringLiteral("Show"), QStringLiteral("Hide"), QStringLiteral("Details"),
                                QStringLiteral("OK"), QStringLiteral("Save")})
    EXPECT_FALSE((antes + despues).join(' ').contains(ingles)) << ingles.toStdString();
}

TEST_F(Caja, IconSaysWhetherDataWasLeftOut) {
  struct CasoIcono {
    Icono icono;
    QMessageBox::Icon qt;
  };
  for (const CasoIcono c : {CasoIcono{Icono::informacion, QMessageBox::Information},
                            CasoIcono{Icono::aviso, QMessageBox::Warning},
                            CasoIcono{Icono::ninguno, QMessageBox::NoIcon}}) {
    QMessageBox::Icon visto = QMessageBox::Critical;
    Guion guion({{[](QWidget* w) { return caja(w); }, [&](QWidget* w) {
                    visto = caja(w)->icon();
                    pulsar(botonDe(*caja(w), QStringLiteral("Aceptar")));
                  }}});
    ui_->mostrarMensaje(finalizado(c.icono));
    ASSERT_TRUE(guion.terminado());
    EXPECT_EQ(visto, c.qt);
  }
}

// Tab reaches the unfolded report, which can then be scrolled and copied by keyboard.
TEST_F(Caja, TabReachesTheDetails) {
  std::vector<std::string> recorrido;
  bool alcanzado = false;
  Guion guion({{[](QWidget* w) { return caja(w); },
                [&](QWidget* w) { pulsar(botonDetalles(*caja(w))); }},
               {[](QWidget* w) { return caja(w) && caja(w)->findChild<QTextEdit*>()->isVisible(); },
                [&](QWidget* w) {
                  QMessageBox& c = *caja(w);
                  c.activateWindow();
                  for (int i = 0; i < 8 && !alcanzado; ++i) {
                    QWidget* foco = QApplication::focusWidget() ? QApplication::focusWidget() : &c;
                    recorrido.push_back(foco->metaObject()->className());
                    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
                    QApplication::sendEvent(foco, &tab);
                    alcanzado = qobject_cast<QTextEdit*>(QApplication::focusWidget()) != nullptr;
                  }
                  pulsar(botonDe(c, QStringLiteral("Aceptar")));
                }}});
  ui_->mostrarMensaje(finalizado(Icono::informacion));
  ASSERT_TRUE(guion.terminado());
  std::string visto;
  for (const auto& r : recorrido) visto += r + " ";
  EXPECT_TRUE(alcanzado) << "Tab pasó por: " << visto;
}

// "Guardar informe…" proposes the direction and date beside the document, saves there and
// says where.
TEST_F(Caja, SavedReportIsProposedBesideTheDocumentAndTold) {
  const Mensaje m = finalizado(Icono::informacion);
  std::filesystem::create_directories(m.informePropuesto.parent_path());
  QString propuesto, dicho;
  Guion guion(
      {{[](QWidget* w) { return caja(w); },
        [&](QWidget* w) { pulsar(botonDe(*caja(w), QStringLiteral("Guardar informe…"))); }},
       {[](QWidget* w) { return qobject_cast<QFileDialog*>(w) != nullptr; },
        [&](QWidget* w) {
          auto* dialogo = qobject_cast<QFileDialog*>(w);
          propuesto = dialogo->selectedFiles().value(0);
          QMetaObject::invokeMethod(dialogo, "accept", Qt::QueuedConnection);
        }},
       {[](QWidget* w) { return caja(w, "InformeGuardado"); },
        [&](QWidget* w) {
          dicho = caja(w, "InformeGuardado")->text();
          pulsar(caja(w, "InformeGuardado")->buttons().value(0));
        }},
       {[](QWidget* w) { return caja(w); },
        [&](QWidget* w) { pulsar(botonDe(*caja(w), QStringLiteral("Aceptar"))); }}});
  ui_->mostrarMensaje(m);
  ASSERT_TRUE(guion.terminado()) << "pasos hechos: " << guion.pasosHechos();
  EXPECT_EQ(rutaDe(propuesto), m.informePropuesto) << propuesto.toStdString();
  EXPECT_EQ(prueba::leerArchivo(m.informePropuesto), m.informeCompleto);
  EXPECT_EQ(dicho, QStringLiteral("Informe guardado en:\n") + rutaQt(m.informePropuesto))
      << dicho.toStdString();
}

// Every face of the chain is sans-serif, and a box's text is set in one of them.
TEST_F(Caja, BoxesAreSetInASansSerifFace) {
  EXPECT_EQ(QApplication::font().families(), familiasSinSerifa());
  EXPECT_EQ(QApplication::font().styleHint(), QFont::SansSerif);
  QString familia;
  Guion guion({{[](QWidget* w) { return caja(w); }, [&](QWidget* w) {
                  familia = QFontInfo(caja(w)->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->font()).family();
                  pulsar(botonDe(*caja(w), QStringLiteral("Aceptar")));
                }}});
  ui_->mostrarMensaje(finalizado(Icono::informacion));
  ASSERT_TRUE(guion.terminado());
  EXPECT_TRUE(familiasSinSerifa().contains(familia)) << familia.toStdString();
}

// Paths from Qt's widgets read with the system's own separator.
TEST(Rutas, PathsFromQtUseTheSystemsSeparator) {
  struct CasoRuta {
    const char* deQt;
    const char* mostrada;
  };
#ifdef _WIN32
  const CasoRuta casos[] = {{"Z:/home/ana/ies_ejemplo.xml", "Z:\\home\\ana\\ies_ejemplo.xml"},
                            {"C:\\users\\ana/Documents/centro.xml", "C:\\users\\ana\\Documents\\centro.xml"}};
#else
  const CasoRuta casos[] = {{"/home/ana/ies_ejemplo.xml", "/home/ana/ies_ejemplo.xml"},
                            {"/home/ana/año 2026/centro.xml", "/home/ana/año 2026/centro.xml"}};
#endif
  for (const CasoRuta& c : casos)
    EXPECT_EQ(os::pathToUtf8(rutaDe(QString::fromUtf8(c.deQt))), c.mostrada);
}

}  // namespace
}  // namespace tov

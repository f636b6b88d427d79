// The main window by keyboard: Enter runs the focused button as Space does, the focus ring
// shows from the start, and each button tells a screen reader what it does. Runs on Linux
// and, under Wine, on Windows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QPushButton>
#include <memory>

#include "app/MainForm.h"
#include "app/aplicacion.h"
#include "apoyo/aplicacion_qt.h"
#include "apoyo/carpeta_temporal.h"

namespace tov {
namespace {

using prueba::CarpetaTemporal;

QApplication& aplicacion() { return prueba::aplicacionDePrueba("gui_teclado_test"); }

class Teclado : public testing::Test {
 protected:
  void SetUp() override {
    aplicacion();
    MForm_ = std::make_unique<TMForm>(std::vector<std::string>{}, tmp_.ruta());
    MForm_->show();
    MForm_->activateWindow();
    QElapsedTimer t;
    t.start();
    while (!MForm_->isActiveWindow() && t.elapsed() < 5000) QApplication::processEvents();
  }
  QPushButton* boton(const char* nombre) { return MForm_->findChild<QPushButton*>(nombre); }
  CarpetaTemporal tmp_;
  std::unique_ptr<TMForm> MForm_;
};

TEST_F(Teclado, EnterOnAFocusedButtonClicksIt) {
  ASSERT_TRUE(MForm_->isActiveWindow());
  for (const char* nombre : {"BClose", "Button1", "BExportar", "BImportar"}) {
    for (const Qt::Key tecla : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
      SCOPED_TRACE(std::string(nombre) + (tecla == Qt::Key_Return ? " Intro"
                                           : tecla == Qt::Key_Enter ? " Intro numérico"
                                                                    : " Espacio"));
      QPushButton* b = boton(nombre);
      ASSERT_NE(b, nullptr);
      // Only the click is counted: what the button runs is another test's business.
      b->disconnect();
      int pulsado = 0;
      QObject::connect(b, &QPushButton::clicked, [&] { ++pulsado; });
      b->setFocus();
      QKeyEvent baja(QEvent::KeyPress, tecla, tecla == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
      QKeyEvent sube(QEvent::KeyRelease, tecla, tecla == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
      QApplication::sendEvent(b, &baja);
      QApplication::sendEvent(b, &sube);
      EXPECT_EQ(pulsado, 1);
    }
  }
}

// The focused button looks different from the same button without focus, before any Tab.
TEST_F(Teclado, FocusRingShowsFromTheStart) {
  ASSERT_TRUE(MForm_->isActiveWindow());
  for (const char* nombre : {"BClose", "BExportar", "BImportar"}) {
    SCOPED_TRACE(nombre);
    QPushButton* b = boton(nombre);
    b->setFocus();
    ASSERT_TRUE(b->hasFocus());
    const QImage conFoco = b->grab().toImage();
    boton(nombre == std::string("BClose") ? "Button1" : "BClose")->setFocus();
    ASSERT_FALSE(b->hasFocus());
    const QImage sinFoco = b->grab().toImage();
    EXPECT_NE(conFoco, sinFoco);
  }
}

TEST_F(Teclado, EachButtonSaysWhatItDoes) {
  struct CasoNombre {
    const char* boton;
    const char* nombre;
  };
  const CasoNombre casos[] = {{"BExportar", "Exportar: de Lumbra-Zetra a Orvantis"},
                              {"BImportar", "Importar: de Orvantis a Lumbra-Zetra"},
                              {"BClose", "Salir"},
                              {"Button1", "Ayuda (F1)"}};
  for (const CasoNombre& c : casos) {
    SCOPED_TRACE(c.boton);
    EXPECT_EQ(boton(c.boton)->accessibleName().toStdString(), c.nombre);
  }
  // The design's captions stay as they were.
  EXPECT_EQ(boton("BExportar")->text(), boton("BImportar")->text());
}

}  // namespace
}  // namespace tov

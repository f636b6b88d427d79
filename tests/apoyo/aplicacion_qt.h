// The one QApplication of a window test program, made as the window program makes its own.
#pragma once
#include <QApplication>

#include "app/aplicacion.h"

namespace tov::prueba {

// `antes` runs once, before the application exists: what must be set before Qt starts.
inline QApplication& aplicacionDePrueba(const char* nombre, void (*antes)() = nullptr) {
  static int argc = 1;
  static char* argv[] = {const_cast<char*>(nombre), nullptr};
  static QApplication* app = [antes] {
    if (antes) antes();
    auto* a = new QApplication(argc, argv);
    prepararAplicacion(*a);
    return a;
  }();
  return *app;
}

}  // namespace tov::prueba

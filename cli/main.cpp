// transorvant-cli: the conversions without the window, for IT staff and scripts.
#include <clocale>
#include <iostream>
#include <string>
#include <vector>

#include "base/plataforma.h"
#include "cli/orden.h"

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");  // as the window does: regional formats for the export stamp
  tov::os::consoleUtf8();
  return tov::ejecutarOrden(tov::os::argumentsUtf8(argc, argv), std::cout, std::cerr);
}

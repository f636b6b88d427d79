// Test aid: holds a work folder the way a conversion does until its standard input closes,
// so that a converter of the other platform can be run against it.
//   sostener_carpeta CARPETA   prints "retenida" once held; exit 3 when in use
#include <iostream>
#include <string>
#include <vector>

#include "base/bloqueo_carpeta.h"
#include "base/errores.h"
#include "base/plataforma.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args = tov::os::argumentsUtf8(argc, argv);
  if (args.size() != 1) {
    std::cerr << "uso: sostener_carpeta CARPETA\n";
    return 2;
  }
  try {
    tov::BloqueoCarpeta bloqueo(tov::os::pathFromUtf8(args[0]));
    std::cout << "retenida" << std::endl;
    std::string linea;
    while (std::getline(std::cin, linea)) {
    }
  } catch (const tov::ErrorEnUso& e) {
    std::cerr << e.what() << std::endl;
    return 3;
  } catch (const std::exception& e) {
    std::cerr << e.what() << std::endl;
    return 1;
  }
  return 0;
}

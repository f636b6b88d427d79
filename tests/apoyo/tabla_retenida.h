// A table held the way another program would hold it: a child process opens it and keeps it
// open until the returned function is called. POSIX only (fork).
#pragma once
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "base/sistema_archivos.h"
#include "formats/tabla_dbase.h"

namespace tov::prueba {

inline std::function<void()> retenerTabla(const std::filesystem::path& carpeta, const std::string& tabla,
                                          Access acceso = Access::Exclusive) {
  int tubo[2];
  if (pipe(tubo) != 0) return [] {};
  pid_t hijo = fork();
  if (hijo == 0) {
    DbfTable t = DbfTable::open(carpeta, tabla, acceso, SistemaArchivos::real());
    char c = 'x';
    (void)!write(tubo[1], &c, 1);
    pause();
    _exit(0);
  }
  char c;
  (void)!read(tubo[0], &c, 1);
  return [=] {
    kill(hijo, SIGKILL);
    waitpid(hijo, nullptr, 0);
    close(tubo[0]);
    close(tubo[1]);
  };
}

}  // namespace tov::prueba

// Holds the work folder for one run, so that two converters never write it at once.
#pragma once
#include <filesystem>

#include <string>

#include "base/plataforma.h"

namespace tov {

class Informe;

class BloqueoCarpeta {
 public:
  // Throws ErrorEnUso ("La carpeta de trabajo <path> está en uso por otra conversión")
  // at once when another run holds it.
  // Something that was not our lock file at its name is removed; informar() tells the report.
  explicit BloqueoCarpeta(const std::filesystem::path& carpeta);

  void informar(Informe& informe) const;

 private:
  std::filesystem::path carpeta_;
  std::string retirado_;  // what stood at the lock file's name, when anything did
  os::HeldLock bloqueo_;
};

}  // namespace tov

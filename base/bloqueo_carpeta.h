// Holds the work folder for one run, so that two converters never write it at once.
#pragma once
#include <filesystem>

#include "base/plataforma.h"

namespace tov {

class BloqueoCarpeta {
 public:
  // Throws ErrorEnUso ("La carpeta de trabajo <path> está en uso por otra conversión")
  // at once when another run holds it.
  explicit BloqueoCarpeta(const std::filesystem::path& carpeta);

 private:
  os::HeldLock bloqueo_;
};

}  // namespace tov

// The lock that makes "shared" and "exclusive" real between processes: a lock on the whole
// .DBF, held from open to close.
#pragma once
#include <filesystem>
#include <string>

#include "base/plataforma.h"

namespace tov::dbase {

class Bloqueo {
 public:
  // Opens the file and locks it: a write lock when exclusive, a read lock when shared.
  // Throws ErrorEnUso when another holder's lock conflicts, ErrorTabla when the file
  // cannot be opened.
  Bloqueo(const std::filesystem::path& ruta, bool exclusivo);

  // The whole file, read through the locked handle.
  std::string leerTodo() const;

  // True when some other holder has a lock on the file that a write lock would conflict
  // with. A missing file is not held.
  static bool retenidoPorOtro(const std::filesystem::path& ruta) { return os::fileLockedByOther(ruta); }

 private:
  std::filesystem::path ruta_;
  os::HeldLock bloqueo_;
};

}  // namespace tov::dbase

// The lock that makes "shared" and "exclusive" real between processes: a lock on the whole
// .DBF, held from open to close.
#pragma once
#include <filesystem>
#include <string>

#include "base/plataforma.h"

namespace tov::dbase {

class Lock {
 public:
  // Opens the file and locks it: a write lock when exclusive, a read lock when shared.
  // Throws ErrorEnUso when another holder's lock conflicts, ErrorTabla when the file
  // cannot be opened.
  Lock(const std::filesystem::path& path, bool exclusive);

  // The whole file, read through the locked handle.
  std::string readAll() const;

  // True when some other holder has a lock on the file that a write lock would conflict
  // with. A missing file is not held.
  static bool heldByOther(const std::filesystem::path& path) { return os::fileLockedByOther(path); }

 private:
  std::filesystem::path path_;
  os::HeldLock lock_;
};

}  // namespace tov::dbase

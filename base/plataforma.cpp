// What the seam does the same way on every system; the rest is in plataforma_posix.cpp and
// plataforma_windows.cpp.
#include "base/plataforma.h"

#include <utility>

namespace tov::os {

std::filesystem::path resolvedPath(const std::filesystem::path& path) {
  const std::filesystem::path full = absolutePath(path);
  std::error_code ec;
  std::filesystem::path r = std::filesystem::weakly_canonical(full, ec);
  return ec ? full.lexically_normal() : r;
}

bool pathWithin(const std::filesystem::path& path, const std::filesystem::path& folder) {
  auto p = path.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
    if (f->empty()) continue;  // the trailing separator of "dir/"
    if (p == path.end() || !sameName(*p, *f)) return false;
  }
  return true;
}

HeldLock::HeldLock(HeldLock&& o) noexcept
    : handle_(std::exchange(o.handle_, kNone)), removeOnRelease_(std::move(o.removeOnRelease_)) {
  o.removeOnRelease_.clear();
}

HeldLock& HeldLock::operator=(HeldLock&& o) noexcept {
  if (this != &o) {
    release();
    handle_ = std::exchange(o.handle_, kNone);
    removeOnRelease_ = std::move(o.removeOnRelease_);
    o.removeOnRelease_.clear();
  }
  return *this;
}

HeldLock::~HeldLock() { release(); }

}  // namespace tov::os

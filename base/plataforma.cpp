// What the seam does the same way on every system; the rest is in plataforma_posix.cpp and
// plataforma_windows.cpp.
#include "base/plataforma.h"

#include <utility>

namespace tov::os {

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

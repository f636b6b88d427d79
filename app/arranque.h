// What the window program answers before any window exists: --version and --help, and a
// Spanish line instead of Qt's abort when there is no display to open a window on.
#pragma once
#include <optional>
#include <ostream>

namespace tov {

// The exit status when the process ends here without a window (0 after --version or --help,
// 1 when there is no display), or nothing when the window can be made.
std::optional<int> atenderSinVentana(int argc, char** argv, std::ostream& out, std::ostream& err);

}  // namespace tov

// What a run's new tables change in the ones they replace, compared by each table's key:
// teachers, rooms, groups, subjects and activities, the session grid and the groups' loads.
#pragma once
#include <filesystem>

#include "base/cambios.h"

namespace tov {

// Compares the tables in `nuevas` (the run's staging folder) with those of the same names, in
// any letter case, in `anteriores`. The old ones are only read, each once and under a shared
// lock; a link is never followed. A table that cannot be read is named in the result and the
// others are compared: nothing here stops a run. No table of the run in `anteriores` (or no
// such folder) is a first export.
Cambios compararTablas(const std::filesystem::path& anteriores,
                       const std::filesystem::path& nuevas);

}  // namespace tov

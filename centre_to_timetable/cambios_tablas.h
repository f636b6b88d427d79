// What a run's new tables change in the ones they replace, compared by each table's key:
// teachers, rooms, groups, subjects and activities, the session grid and the groups' loads.
#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "base/cambios.h"

namespace tov {

// Compares the tables in `nuevas` (the run's staging folder) with those of the same names, in
// any letter case, in `anteriores`. The old ones are only read, each once and under a shared
// lock; a link is never followed. A table that cannot be read is named in the result and the
// others are compared: nothing here stops a run. No table of the run in `anteriores` (or no
// such folder) is a first export. `escritas` holds, by bare name, the bytes of new tables the
// run still has in memory: those are compared as they are, not read from `nuevas` again.
Cambios compararTablas(const std::filesystem::path& anteriores,
                       const std::filesystem::path& nuevas,
                       std::map<std::string, std::string, std::less<>> escritas = {});

}  // namespace tov

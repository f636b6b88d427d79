// Windows-1252 for libxml2 where it has no converter of its own (a build without iconv, as on
// Windows): documents that declare it are read and written back through this program's table.
// For formats/ only.
#pragma once

namespace tov {

// Registers the converter once, and only when libxml2 lacks one for "windows-1252".
void ensureWindows1252Encoding();

}  // namespace tov
